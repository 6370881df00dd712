#include "kit/app_combo_box.h"

#include <QWheelEvent>

namespace torvana {

AppComboBox::AppComboBox(QWidget *parent) : QComboBox(parent)
{
    // Not Qt::WheelFocus: a wheel passing over the box must not make it the target.
    setFocusPolicy(Qt::StrongFocus);
}

void AppComboBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        // Ignored, the event goes on to the scrolling parent.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace torvana

#include "kit/app_combo_box.h"

#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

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

void setComboOptions(QComboBox *box, const QList<ComboOption> &options, const QString &current)
{
    const QSignalBlocker block(box);
    bool same = box->count() == options.size();
    for (int i = 0; same && i < options.size(); ++i)
        same = box->itemText(i) == options.at(i).first && box->itemData(i).toString() == options.at(i).second;
    if (!same) {
        box->clear();
        for (const ComboOption &option : options)
            box->addItem(option.first, option.second);
    }
    box->setCurrentIndex(std::max(0, box->findData(current)));
}

} // namespace torvana

/*
 * Waits for the event loop, climbs the parents to the nearest QScrollArea, settles the layouts and
 * then scrolls.
 */
#include "kit/scroll_reveal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

namespace torvana {

void revealInScrollArea(QWidget *widget, int margin)
{
    if (!widget)
        return;
    const QPointer<QWidget> target(widget);
    // The widget as context drops the call if it is deleted before the timer fires.
    QTimer::singleShot(0, widget, [target, margin] {
        if (!target)
            return;
        QScrollArea *area = nullptr;
        for (QWidget *parent = target->parentWidget(); parent && !area; parent = parent->parentWidget())
            area = qobject_cast<QScrollArea *>(parent);
        if (!area)
            return;
        // A widget placed a moment ago has its place only once the layouts have run.
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Handling the layout requests can run code that deletes the widget, hence the second
        // check.
        if (target)
            area->ensureWidgetVisible(target, 0, margin);
    });
}

} // namespace torvana

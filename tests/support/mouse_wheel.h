#pragma once

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace torvana::test {

// Turns the mouse wheel by the notches (positive: away from the user, up) over the point
// of the widget, as the system delivers it: to the deepest widget under the point, passed
// on to its parents while none takes it, giving the wheel focus on the way.
inline void turnWheel(QWidget *widget, int notches, QPoint at = QPoint(), bool sideways = false)
{
    const QPoint local = at.isNull() ? widget->rect().center() : at;
    QWidget *target = widget->childAt(local);
    if (!target)
        target = widget;
    const QPoint targetLocal = target->mapFrom(widget, local);
    const QPoint delta = sideways ? QPoint(120 * notches, 0) : QPoint(0, 120 * notches);
    QWheelEvent event(QPointF(targetLocal), QPointF(target->mapToGlobal(targetLocal)), QPoint(), delta,
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only a spontaneous wheel event travels up to the parents.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}

} // namespace torvana::test

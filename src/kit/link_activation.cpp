/*
 * Lets hand-drawn controls share one definition of a link activation. The isLinkActivation() tests
 * just judge an event and runLinkTap() does not consult them, so the calling code has to combine
 * the two.
 */
#include "kit/link_activation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace torvana {

void runLinkTap(const QWidget *widget, const std::function<void()> &action)
{
    // An empty action is skipped, since calling an empty std::function throws.
    if (action && widget->isEnabled()) {
        const auto run = action;
        run();
    }
}

bool isLinkActivation(const QWidget *widget, const QMouseEvent *event)
{
    // The widget that took the press also gets the release outside its bounds, so dragging off
    // cancels the tap.
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

bool isLinkActivation(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

} // namespace torvana

/*
 * Watches a widget's events through an event filter and keeps two flags, hover and keyboard focus,
 * for its painting code to read. The tracker is a child of the widget, so it is deleted with it.
 */
#include "kit/interaction_tracker.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace torvana {

InteractionTracker::InteractionTracker(QWidget *widget) : QObject(widget), m_widget(widget)
{
    widget->installEventFilter(this);
}

bool InteractionTracker::keyboardFocus() const
{
    // The flag tells how focus arrived; hasFocus() confirms that the widget still holds it.
    return m_keyboardFocus && m_widget->hasFocus();
}

bool InteractionTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Enter:
            m_hovered = true;
            m_widget->update();
            break;
        case QEvent::Leave:
            m_hovered = false;
            m_widget->update();
            break;
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Other reasons, such as a click or a window activation, clear the flag.
            m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
            break;
        }
        case QEvent::FocusOut:
            m_keyboardFocus = false;
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the widget still receives the event.
    return QObject::eventFilter(watched, event);
}

} // namespace torvana

/*
 * Watches a widget and its window with an event filter, and the text scale through a signal. Both
 * paths end in check(), which calls back only when a value differs from the last one seen. The
 * constructor records the starting values without calling back, so the owner must set up its first
 * look itself.
 */
#include "kit/viewport_tracker.h"

#include "platform/display_settings.h"

#include <QEvent>
#include <QWidget>

namespace torvana {

ViewportTracker::ViewportTracker(QWidget *owner, std::function<void()> onChange)
    : QObject(owner), m_owner(owner), m_onChange(std::move(onChange)), m_class(viewportClass(owner)),
      m_textScale(DisplaySettings::instance().textScale())
{
    owner->installEventFilter(this);
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, &ViewportTracker::check);
    rebind();
}

void ViewportTracker::rebind()
{
    QWidget *window = m_owner->window();
    if (window == m_window)
        return;
    // When the owner is its own window, one filter serves both roles; removing it would also lose
    // the owner's parent and show events.
    if (m_window && m_window != m_owner)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window != m_owner)
        m_window->installEventFilter(this);
}

void ViewportTracker::check()
{
    const AppViewportClass now = viewportClass(m_owner);
    const double scale = DisplaySettings::instance().textScale();
    if (now == m_class && scale == m_textScale)
        return;
    // Stored before the callback, so current() already gives the new class inside it.
    m_class = now;
    m_textScale = scale;
    if (m_onChange)
        m_onChange();
}

bool ViewportTracker::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_owner && (type == QEvent::ParentChange || type == QEvent::Show)) {
        rebind();
        check();
    } else if (watched == m_window && type == QEvent::Resize) {
        check();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace torvana

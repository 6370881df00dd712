/*
 * Sends a heartbeat at once and then on a repeating timer; m_timer is set only while that timer
 * runs. Going to the background cancels it, but returning merely records the flag, so start must
 * be called again. After dispose, start does nothing.
 */
#include "core/presence_heartbeat.h"

#include "core/core_data_api.h"
#include "core/session_state.h"

#include <QTimer>

namespace torvana {

PresenceHeartbeat::PresenceHeartbeat(AppController &controller, const SessionState &session)
    : m_controller(controller), m_session(session)
{
}

PresenceHeartbeat::~PresenceHeartbeat() = default;

bool PresenceHeartbeat::setAppActive(bool active)
{
    if (active == m_appActive)
        return false;
    m_appActive = active;
    if (!active)
        cancel();
    return true;
}

void PresenceHeartbeat::start()
{
    // Repeated calls replace the timer instead of adding a second one.
    cancel();
    if (m_disposed || !m_session.token || !m_appActive)
        return;
    send();
    m_timer = new QTimer(this);
    m_timer->setInterval(kInterval);
    connect(m_timer, &QTimer::timeout, this, [this] { send(); });
    m_timer->start();
}

void PresenceHeartbeat::cancel()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // Deferred: the timer may be the one whose tick led here.
    m_timer->deleteLater();
    m_timer = nullptr;
}

void PresenceHeartbeat::dispose()
{
    m_disposed = true;
    cancel();
}

QCoro::Task<void> PresenceHeartbeat::send()
{
    // Checked at each tick, as the session may have ended since start.
    if (!m_session.token || !m_appActive)
        co_return;
    try {
        co_await postPresenceHeartbeat(m_controller);
    } catch (...) {
    }
}

} // namespace torvana

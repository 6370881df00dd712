#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>

class QTimer;

namespace torvana {

class AppController;
class SessionState;

// Tells the service every 25 seconds that the signed-in user is here, while the
// application is in the foreground. Failures are ignored; a rejected token ends
// the session through the controller's request like any other call.
class PresenceHeartbeat : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kInterval{25000};

    PresenceHeartbeat(AppController &controller, const SessionState &session);
    ~PresenceHeartbeat() override;

    // The running timer, or none.
    QTimer *timer() const { return m_timer; }
    bool appActive() const { return m_appActive; }

    // Whether the application is in the foreground; going to the background stops the beat.
    // Answers whether that changed anything.
    bool setAppActive(bool active);
    // Beats at once and then every interval; nothing without a session, in the background or after dispose().
    void start();
    void cancel();
    void dispose();

    QCoro::Task<void> send();

private:
    AppController &m_controller;
    const SessionState &m_session;
    QTimer *m_timer = nullptr;
    bool m_appActive = true;
    bool m_disposed = false;
};

} // namespace torvana

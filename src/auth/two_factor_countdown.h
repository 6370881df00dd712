#pragma once

#include "core/app_lifecycle_state.h"

#include <QDateTime>
#include <QObject>

#include <chrono>

class QTimer;

namespace torvana {

class AppLifecycleSource;

// The running time of a two-factor challenge. It ticks once a second and counts whole
// seconds by the clock, so a late tick catches up and a return from the background
// subtracts the time spent away.
class TwoFactorCountdown : public QObject
{
    Q_OBJECT

public:
    explicit TwoFactorCountdown(QObject *parent = nullptr);

    // The tick interval of countdowns created from now on; tests set a long one and tick by hand.
    static std::chrono::milliseconds tickInterval();
    static void setTickInterval(std::chrono::milliseconds interval);

    // Starts over from the challenge's lifetime.
    void reset(int seconds);
    // Counts down by the whole seconds since the last update. With requireProgress
    // (a timer tick) at least one second goes; without (a return to the foreground)
    // less than a second changes nothing.
    void update(bool requireProgress = true);

    int remainingSeconds() const { return m_remaining; }
    bool isTicking() const;
    QDateTime lastUpdate() const { return m_lastUpdate; }
    // Follows the application's state; the countdown catches up when it is active again.
    AppLifecycleSource *lifecycle() const { return m_lifecycle; }

    // "Noch 4:05 Minuten gültig." or, once over, "Die Zwei-Faktor-Anfrage ist abgelaufen."
    static QString text(int remainingSeconds, bool expired);

public slots:
    void tick() { update(true); }

signals:
    void changed();

private:
    void handleLifecycle(AppLifecycleState state);

    QTimer *m_timer;
    AppLifecycleSource *m_lifecycle;
    int m_remaining = 0;
    QDateTime m_lastUpdate;
};

} // namespace torvana

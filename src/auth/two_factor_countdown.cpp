/*
 * Counts a number of seconds down to zero, using timer ticks as the prompt and the clock as the
 * measure. Both the ticks and a return to the foreground go through update, which subtracts the
 * time since m_lastUpdate and emits changed when the remainder drops. Listeners get no value with
 * the signal and read remainingSeconds themselves.
 */
#include "auth/two_factor_countdown.h"

#include "core/clock.h"
#include "platform/app_lifecycle_source.h"

#include <QTimer>

namespace torvana {

namespace {
// One value shared by all countdowns; each reads it once, in its constructor, so a later change
// leaves existing timers alone.
std::chrono::milliseconds &interval()
{
    static std::chrono::milliseconds value{1000};
    return value;
}
} // namespace

TwoFactorCountdown::TwoFactorCountdown(QObject *parent)
    : QObject(parent), m_timer(new QTimer(this)), m_lifecycle(new AppLifecycleSource(this))
{
    m_timer->setInterval(interval());
    connect(m_timer, &QTimer::timeout, this, &TwoFactorCountdown::tick);
    connect(m_lifecycle, &AppLifecycleSource::stateChanged, this, &TwoFactorCountdown::handleLifecycle);
}

std::chrono::milliseconds TwoFactorCountdown::tickInterval()
{
    return interval();
}

void TwoFactorCountdown::setTickInterval(std::chrono::milliseconds value)
{
    interval() = value;
}

bool TwoFactorCountdown::isTicking() const
{
    return m_timer->isActive();
}

void TwoFactorCountdown::reset(int seconds)
{
    m_timer->stop();
    m_remaining = seconds;
    m_lastUpdate = Clock::now();
    m_timer->start();
    emit changed();
}

void TwoFactorCountdown::update(bool requireProgress)
{
    if (m_remaining <= 0)
        return;
    const QDateTime now = Clock::now();
    const qint64 elapsed = m_lastUpdate.msecsTo(now) / 1000;
    // Moved forward even when nothing is subtracted. If the clock was set back, elapsed is
    // negative: a tick still takes one second, a resume takes none, and the next measurement
    // starts from the new time.
    m_lastUpdate = now;
    const qint64 step = requireProgress ? std::max<qint64>(1, elapsed) : elapsed;
    if (step <= 0)
        return;
    // With 3 seconds left and 10 elapsed the result is 0, not -7.
    const int next = int(std::max<qint64>(0, m_remaining - step));
    if (next == m_remaining)
        return;
    if (next == 0)
        m_timer->stop();
    // Stored, and the timer stopped at zero, before the signal goes out, so a listener already
    // sees the final state.
    m_remaining = next;
    emit changed();
}

void TwoFactorCountdown::handleLifecycle(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed)
        update(false);
}

// The flag decides, not the seconds: a challenge declared void reads as expired even with time
// left.
QString TwoFactorCountdown::text(int remainingSeconds, bool expired)
{
    if (expired)
        return QStringLiteral("Die Zwei-Faktor-Anfrage ist abgelaufen.");
    return QStringLiteral("Noch %1:%2 Minuten gültig.")
        .arg(remainingSeconds / 60)
        .arg(remainingSeconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace torvana

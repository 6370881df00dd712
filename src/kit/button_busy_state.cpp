/*
 * Switches a button between its usual look and a blocked one with a turning ring. setBusy()
 * records the state and apply() carries it to the button, the spin and the icon; after that each
 * advanced() from the spin redraws the ring until busy ends. The enabled state is worked out from
 * m_available and m_busy together, so change it through setAvailable() and not on the button
 * itself.
 */
#include "kit/button_busy_state.h"

#include "kit/busy_indicator.h"
#include "kit/busy_spin.h"
#include "kit/theme_tokens.h"

#include <QAbstractButton>

#include <algorithm>

namespace torvana {

ButtonBusyState::ButtonBusyState(QAbstractButton *button, Ring ring)
    : QObject(button), m_button(button), m_ring(ring), m_spin(new BusySpin(button))
{
    connect(m_spin, &BusySpin::advanced, this, [this] {
        if (m_busy)
            showRing();
        emit changed();
    });
}

void ButtonBusyState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    // Saved before showRing() replaces the icon. The early return above keeps a second
    // setBusy(true) from saving the ring as the idle icon.
    if (busy && !m_hasIdleIcon)
        m_idleIcon = m_button->icon();
    m_busy = busy;
    apply();
}

void ButtonBusyState::setAvailable(bool available)
{
    m_available = available;
    m_button->setEnabled(m_available && !m_busy);
}

void ButtonBusyState::setIdleIcon(const QIcon &icon)
{
    m_idleIcon = icon;
    m_hasIdleIcon = true;
    if (!m_busy && m_ring == Ring::icon)
        m_button->setIcon(icon);
}

void ButtonBusyState::setRingColor(const QColor &color)
{
    m_ringColor = color;
    if (m_busy)
        showRing();
    emit changed();
}

QColor ButtonBusyState::ringColor() const
{
    if (m_ringColor)
        return *m_ringColor;
    if (m_button->property("variant").toString() == QStringLiteral("filled"))
        return colors::muted;
    return themePrimaryTones(m_button).primary;
}

double ButtonBusyState::phase() const
{
    return m_spin->phase();
}

void ButtonBusyState::apply()
{
    m_button->setEnabled(m_available && !m_busy);
    m_spin->setActive(m_busy);
    if (m_busy)
        showRing();
    else if (m_ring == Ring::icon)
        m_button->setIcon(m_idleIcon);
    emit changed();
}

void ButtonBusyState::showRing()
{
    if (m_ring != Ring::icon)
        return;
    const QSize size = m_button->iconSize();
    // Rendered at twice the size or more: a ratio of 1.0 becomes 2.0, while 3.0 stays.
    const double ratio = std::max(2.0, m_button->devicePixelRatioF());
    m_button->setIcon(busyRingIcon(std::min(size.width(), size.height()), ringColor(), phase(), ratio));
}

} // namespace torvana

#include "kit/busy_spin.h"

#include "platform/display_settings.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

namespace torvana {

BusySpin::BusySpin(QWidget *widget)
    : QObject(widget), m_widget(widget), m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kTurnMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &BusySpin::advanced);
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, &BusySpin::follow);
    widget->installEventFilter(this);
}

void BusySpin::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    follow();
}

bool BusySpin::isTurning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

double BusySpin::phase() const
{
    return isTurning() ? m_animation->currentValue().toDouble() : 0.0;
}

bool BusySpin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget)
        return false;
    if (event->type() == QEvent::Show) {
        follow();
    } else if (event->type() == QEvent::Hide) {
        // Nothing to redraw on a hidden widget; it may also be on its way out, half destroyed.
        m_animation->stop();
    }
    return false;
}

void BusySpin::follow()
{
    // A hidden ring must not keep a timer running, and a still one draws its start.
    const bool turn = m_active && m_widget->isVisible() && !DisplaySettings::instance().reduceMotion();
    if (turn == isTurning())
        return;
    if (turn)
        m_animation->start();
    else
        m_animation->stop();
    emit advanced();
}

} // namespace torvana

/*
 * Keeps the selected state of one navigation button and runs a progress value between 0 and 1 when
 * that state changes. Clicks leave the state alone; it changes through setSelected, which either
 * jumps to the end value or starts the animation, whose steps store the value and repaint.
 */
#include "shell/shell_nav_item.h"

#include "platform/display_settings.h"

#include <QVariantAnimation>

namespace torvana {

namespace {
constexpr int kAnimationMs = 140;
} // namespace

ShellNavItem::ShellNavItem(const ShellDestination &destination, QWidget *parent)
    : QAbstractButton(parent), m_destination(destination), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("shell-tab-") + destination.label());
    setText(destination.label());
    setAccessibleName(destination.label());
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
}

void ShellNavItem::setSelected(bool selected)
{
    if (selected == isChecked())
        return;
    setChecked(selected);
    const double target = selected ? 1.0 : 0.0;
    m_animation->stop();
    if (DisplaySettings::instance().reduceMotion() || !isVisible()) {
        m_progress = target;
        update();
        return;
    }
    // Starting from the current progress lets a change in mid-run turn round without a jump, for
    // example from 0.4 back to 0.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

} // namespace torvana

/*
 * Keeps at most one current step in a layout and, on a change, lays a picture of the old step over
 * the new one while an animation runs from 0 to 1. setCurrent() takes that picture before it
 * touches any widget; the animation then drives the overlay's opacity and, at its end, hides it
 * and frees the picture. The overlay is not part of the layout, so its size is set by hand.
 */
#include "auth/auth_screen_switcher.h"

#include "platform/display_settings.h"

#include <QApplication>
#include <QEasingCurve>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace torvana {

// Paints the fade over the live step: the ground that the new step rises from and
// the picture of the old step sinking away. Clicks pass through to the new step.
class AuthScreenSwitcher::FadeOverlay : public QWidget
{
public:
    explicit FadeOverlay(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("auth-step-fade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void start(QPixmap outgoing)
    {
        m_outgoing = std::move(outgoing);
        m_progress = 0;
        // The new step was added after the overlay and would otherwise lie above it.
        raise();
        show();
        update();
    }

    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

    void finish()
    {
        hide();
        m_outgoing = QPixmap();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const QEasingCurve in(QEasingCurve::OutCubic);
        static const QEasingCurve out(QEasingCurve::InCubic);
        // Halfway through, the white ground is down to an opacity of 0.125 while the old picture
        // still has 0.875; both reach 0 at the end.
        QPainter painter(this);
        // Every step stands on white: the card and the handset page alike.
        painter.setOpacity(1.0 - in.valueForProgress(m_progress));
        painter.fillRect(rect(), Qt::white);
        painter.setOpacity(1.0 - out.valueForProgress(m_progress));
        painter.drawPixmap(0, 0, m_outgoing);
    }

private:
    QPixmap m_outgoing;
    double m_progress = 0;
};

AuthScreenSwitcher::AuthScreenSwitcher(QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_overlay(new FadeOverlay(this)),
      m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("auth-step-switcher"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_overlay->setProgress(value.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] { m_overlay->finish(); });
}

bool AuthScreenSwitcher::isFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

void AuthScreenSwitcher::setCurrent(QWidget *step)
{
    if (step == m_current)
        return;
    QWidget *previous = m_current;
    // The first step has no predecessor and appears without a fade, as does a change while the
    // switcher is hidden or has no area to picture.
    const bool animate =
        previous && isVisible() && !DisplaySettings::instance().reduceMotion() && width() > 0 && height() > 0;
    QPixmap picture;
    if (animate)
        picture = previous->grab();
    // An animation stopped early does not emit finished(), so the overlay of an interrupted fade
    // has to be cleared by hand.
    m_fade->stop();
    m_overlay->finish();

    if (previous) {
        // Focus stays here rather than jumping to whatever control follows the old step.
        if (previous->isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        m_layout->removeWidget(previous);
        previous->hide();
        // Deleted later, because a control inside this very step may have started the change and
        // its handler is still running.
        previous->deleteLater();
    }
    m_current = step;
    if (step) {
        m_layout->addWidget(step);
        step->show();
    }
    if (animate) {
        m_overlay->setGeometry(rect());
        m_overlay->start(std::move(picture));
        m_fade->start();
    }
}

void AuthScreenSwitcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

} // namespace torvana

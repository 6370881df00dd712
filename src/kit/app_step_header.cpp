/*
 * Shows a step text over a bar whose fill is settled at construction. The constructor turns step
 * and steps into a fraction and hands it to the bar widget, which keeps the only copy: painting
 * and progress() both read it there. No method changes it later.
 */
#include "kit/app_step_header.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

class ProgressTrack : public QWidget
{
public:
    ProgressTrack(double fraction, QWidget *parent) : QWidget(parent), m_fraction(fraction)
    {
        setFixedHeight(4);
        setAccessibleName(QStringLiteral("Fortschritt"));
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xEE, 0xF2, 0xF8));
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
        if (m_fraction > 0) {
            painter.setBrush(themePrimaryTones(this).primary);
            // At a fraction of 0.4 a 300 pixel wide bar is filled for 120 pixels.
            painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 2, 2);
        }
    }

private:
    double m_fraction;
};

} // namespace

AppStepHeader::AppStepHeader(int step, int steps, const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("app-step-header"));
    // The title goes in last, so a %1 inside it is not taken for a placeholder.
    m_text = new TextLabel(QStringLiteral("Schritt %1 von %2 · %3").arg(step).arg(steps).arg(title), this);
    m_text->setObjectName(QStringLiteral("app-step-header-text"));
    m_text->setTextFont(13, 600);
    m_text->setTextColor(colors::muted);
    m_text->setLineHeight(1.3);
    // The cast keeps step 2 of 5 at 0.4 where integer division would give 0. Step 7 of 5 is held
    // at 1.0, though the text still says 7.
    const double fraction = steps > 0 ? std::clamp(double(step) / steps, 0.0, 1.0) : 0.0;
    m_bar = new ProgressTrack(fraction, this);
    m_bar->setObjectName(QStringLiteral("app-step-header-progress"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_text);
    column->addWidget(m_bar);
}

double AppStepHeader::progress() const
{
    // The cast holds because the constructor puts nothing but a ProgressTrack in m_bar.
    return static_cast<ProgressTrack *>(m_bar)->fraction();
}

} // namespace torvana

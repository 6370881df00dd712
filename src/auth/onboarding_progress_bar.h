#pragma once

#include <QColor>
#include <QWidget>

namespace torvana {

// The onboarding's progress bar: 8 high, fully rounded, filled to the fraction (held to 0..1).
class OnboardingProgressBar : public QWidget
{
    Q_OBJECT

public:
    OnboardingProgressBar(double fraction, const QColor &color, QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    QSize sizeHint() const override { return {120, 8}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    QColor m_color;
};

} // namespace torvana

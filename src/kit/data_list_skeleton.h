#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace torvana {

// The loading placeholder of a list: grey cards whose boxes pulse between two greys.
// With reduced motion the pulse stands still halfway.
class DataListSkeleton : public QWidget
{
    Q_OBJECT

public:
    DataListSkeleton(int count, const QString &label, QWidget *parent = nullptr);

    int cardCount() const { return int(m_cards.size()); }
    QList<QWidget *> cards() const { return m_cards; }
    double pulse() const { return m_pulse; }
    bool isPulsing() const;
    // The colour of the boxes at the current pulse.
    QColor boxColor() const { return colorAt(m_pulse); }
    static QColor colorAt(double pulse);

private:
    void updateMotion();
    void setPulse(double pulse);

    QList<QWidget *> m_cards;
    QVariantAnimation *m_animation;
    double m_pulse = 0;
    std::optional<bool> m_reducedMotion;
};

} // namespace torvana

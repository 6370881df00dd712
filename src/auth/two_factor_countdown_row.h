#pragma once

#include <QColor>
#include <QWidget>

namespace torvana {

class IconView;
class TextLabel;

// The timer line of a two-factor form: a timer icon and "Noch m:ss Minuten gültig.",
// red with a crossed-out timer once the challenge is over.
class TwoFactorCountdownRow : public QWidget
{
    Q_OBJECT

public:
    struct Style
    {
        int iconSize = 18;
        int gap = 6;
        double fontSize = 13;
        int weight = 400;
        int expiredWeight = 600;
        QColor expiredColor;
    };

    explicit TwoFactorCountdownRow(const Style &style, QWidget *parent = nullptr);

    void setState(const QString &text, bool expired);
    QString text() const;
    bool isExpired() const { return m_expired; }
    TextLabel *label() const { return m_label; }
    IconView *icon() const { return m_icon; }

private:
    Style m_style;
    bool m_expired = false;
    IconView *m_icon;
    TextLabel *m_label;
};

} // namespace torvana

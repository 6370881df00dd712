#pragma once

#include "kit/interaction_tracker.h"

#include <QColor>
#include <QPushButton>

#include <functional>

namespace torvana {

// A text button of the sign-in screens: a bold label in the given colour on a padded
// tap target of at least 48 × 48. Without an action it is disabled.
class AuthTextLink : public QPushButton
{
    Q_OBJECT

public:
    AuthTextLink(const QString &label, std::function<void()> action, double fontSize, bool underline,
                 const QColor &color, QWidget *parent = nullptr);

    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    QColor color() const { return m_color; }
    double fontSize() const { return m_fontSize; }
    bool isUnderlined() const { return m_underline; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    std::function<void()> m_action;
    double m_fontSize;
    bool m_underline;
    QColor m_color;
    InteractionTracker *m_interaction = new InteractionTracker(this);
};

} // namespace torvana

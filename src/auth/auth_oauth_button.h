#pragma once

#include "kit/interaction_tracker.h"

#include <QPushButton>

#include <functional>

namespace torvana {

// The outlined button of an outside sign-in provider: its mark before the label,
// full width. Without an action it is disabled.
class AuthOAuthButton : public QPushButton
{
    Q_OBJECT

public:
    // Takes ownership of the mark.
    AuthOAuthButton(QWidget *mark, const QString &label, std::function<void()> action = {},
                    QWidget *parent = nullptr);

    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    QWidget *mark() const { return m_mark; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRectF labelRect() const;
    void placeMark();

    QWidget *m_mark;
    std::function<void()> m_action;
    InteractionTracker *m_interaction = new InteractionTracker(this);
};

} // namespace torvana

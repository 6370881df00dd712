#pragma once

#include "kit/interaction_tracker.h"

#include <QPushButton>

#include <functional>
#include <optional>

namespace torvana {

class ButtonBusyState;

// The filled main button of a sign-in step. While busy it shows a white spinner
// beside its busy label (or its label) and takes no clicks; without an action it is
// disabled.
class AuthPrimaryButton : public QPushButton
{
    Q_OBJECT

public:
    explicit AuthPrimaryButton(const QString &label, std::function<void()> action = {},
                               QWidget *parent = nullptr);

    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    void setBusy(bool busy);
    bool isBusy() const;
    void setBusyLabel(std::optional<QString> label);
    // What the button reads now: the busy label while busy (when there is one), else the label.
    QString shownText() const;
    QString label() const { return text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double textWidthFor(int width) const;

    std::function<void()> m_action;
    std::optional<QString> m_busyLabel;
    InteractionTracker *m_interaction = new InteractionTracker(this);
    ButtonBusyState *m_busy;
};

} // namespace torvana

#pragma once

#include "auth/onboarding_tasks.h"
#include "kit/card.h"

#include <functional>

class QBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace torvana {

// A set-up task on the desktop checklist: its state circle, "<n>. <title>" with a badge,
// the description, the status and the button. The card and the button open the task
// and are disabled while the task is not enabled.
class OnboardingTaskCard : public Card
{
    Q_OBJECT

public:
    // From this inner width on the button stands at the right end of the row.
    static constexpr int kButtonBesideWidth = 520;

    OnboardingTaskCard(const OnboardingTask &task, std::function<void()> onOpen, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    bool buttonBeside() const { return m_beside; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButton();

    QPushButton *m_button;
    QBoxLayout *m_row;
    QVBoxLayout *m_texts;
    // Holds the button while it stands below the texts.
    QVBoxLayout *m_below;
    bool m_beside = false;
    bool m_placed = false;
};

} // namespace torvana

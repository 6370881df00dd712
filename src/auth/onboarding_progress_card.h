#pragma once

#include "auth/onboarding_tasks.h"
#include "kit/card.h"

#include <functional>
#include <optional>

class QPushButton;

namespace torvana {

// The desktop onboarding's summary: "Startklar" or "Einrichtung läuft", the progress, and
// the button that continues with the next task, or a note that all is done.
class OnboardingProgressCard : public Card
{
    Q_OBJECT

public:
    static constexpr int kWidth = 330;

    OnboardingProgressCard(const OnboardingProgress &progress, const std::optional<OnboardingTask> &next,
                           std::function<void()> onContinue, QWidget *parent = nullptr);

    // Absent without a next task.
    QPushButton *continueButton() const { return m_continue; }

private:
    QPushButton *m_continue = nullptr;
};

} // namespace torvana

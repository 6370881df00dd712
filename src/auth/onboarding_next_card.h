#pragma once

#include "auth/onboarding_tasks.h"
#include "kit/card.h"

#include <functional>

namespace torvana {

// The handset onboarding's next task: its icon on the theme's colour, the title with an
// "Offen" pill, the description and a chevron; a tap opens the task.
class OnboardingNextCard : public Card
{
    Q_OBJECT

public:
    OnboardingNextCard(const OnboardingTask &task, std::function<void()> onOpen, QWidget *parent = nullptr);
};

} // namespace torvana

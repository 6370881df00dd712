#pragma once

#include "auth/onboarding_tasks.h"

#include <functional>

namespace torvana {

class AppMenuRow;

// A done task in the handset onboarding's menu: a green check tile, the title, the
// status and a chevron; a tap opens the task again (none while it is not enabled).
AppMenuRow *createOnboardingDoneRow(const OnboardingTask &task, std::function<void()> onOpen);

} // namespace torvana

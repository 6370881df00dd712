/*
 * Builds the menu row of a finished onboarding task from its title, status and number, and colours
 * its check tile.
 */
#include "auth/onboarding_done_row.h"

#include "kit/app_menu_row.h"
#include "kit/icon_tile.h"
#include "kit/theme_tokens.h"

namespace torvana {

AppMenuRow *createOnboardingDoneRow(const OnboardingTask &task, std::function<void()> onOpen)
{
    AppMenuRow::Options options;
    options.subtitle = task.status;
    if (task.enabled)
        options.onTap = std::move(onOpen);
    // Task number 3 gives the key "onboarding-done-3".
    options.key = QStringLiteral("onboarding-done-%1").arg(task.number);
    // Created without a parent, so the caller has to take ownership.
    auto *row = new AppMenuRow(Icon(IconKind::check), task.title, std::move(options));
    row->iconTile()->setIconColor(colors::green);
    row->iconTile()->setFill(withAlpha(colors::green, 31));
    row->iconTile()->setBorder(QColor());
    return row;
}

} // namespace torvana

/*
 * Installs the freshly built theme, then turns on reduced motion when asked; unchanged leaves that
 * setting as it was.
 */
#include "support/test_look.h"

#include "platform/display_settings.h"
#include "shell/app_theme.h"

namespace torvana::test {

void applyTestLook(TestMotion motion)
{
    applyTorvanaTheme(buildTorvanaTheme());
    if (motion == TestMotion::reduced)
        DisplaySettings::instance().setReduceMotion(true);
}

} // namespace torvana::test

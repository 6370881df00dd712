/*
 * Switches the accessibility bridge of the running platform plugin on or off through Qt's private
 * API; without an integration or a bridge, nothing happens.
 */
#include "support/accessibility_events.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace torvana::test {

void setAccessibilityActive(bool active)
{
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    if (!integration)
        return;
    if (QPlatformAccessibility *bridge = integration->accessibility())
        bridge->setActive(active);
}

} // namespace torvana::test

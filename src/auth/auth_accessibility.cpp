#include "auth/auth_accessibility.h"

#include "kit/accessible_button.h"

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace torvana {

void markAsHeading(QWidget *widget)
{
    setHeadingRole(widget);
}

void announceLiveRegion(QWidget *widget, const QString &label)
{
    widget->setProperty("liveRegion", true);
    widget->setAccessibleName(label);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(widget, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

void setAutofillHints(QWidget *widget, const QStringList &hints)
{
    widget->setProperty("autofillHints", hints);
}

void markAutofillGroup(QWidget *widget)
{
    widget->setProperty("autofillGroup", true);
}

} // namespace torvana

/*
 * Records headings and autofill hints on widgets; the hints are plain Qt properties, so a reader
 * must use the same property names.
 */
#include "auth/auth_accessibility.h"

#include "kit/accessible_button.h"

#include <QStringList>
#include <QWidget>

namespace torvana {

void markAsHeading(QWidget *widget)
{
    setHeadingRole(widget);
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

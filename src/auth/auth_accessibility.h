#pragma once

#include "kit/live_region.h"

#include <QString>

class QWidget;

namespace torvana {

// Marks a text as a heading for assistive technology.
void markAsHeading(QWidget *widget);

// Records platform hints that the desktop has no counterpart for (autofill hints,
// autofill groups), so that they stay visible to tests and future platforms.
void setAutofillHints(QWidget *widget, const QStringList &hints);
void markAutofillGroup(QWidget *widget);

} // namespace torvana

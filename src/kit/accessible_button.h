#pragma once

class QWidget;

namespace torvana {

// Announces a kit widget that acts as a button (a tappable card or tile) with the
// button role and a press action; it stays a plain group while it has no action.
// The widget must have a public slot tap() and the dynamic property "kitButton"; with
// the property "kitLink" set to true it is announced as a link instead. A button's
// dynamic property "kitAccessibleValue" (text) is read as its value, e.g. a count.
void installKitAccessibility();

// Announces a text label as a heading (page, section and step titles).
void setHeadingRole(QWidget *label);

} // namespace torvana

/*
 * Sets up a text label as a group caption, entirely in its constructor.
 */
#include "kit/app_group_label.h"

#include "kit/theme_tokens.h"

namespace torvana {

AppGroupLabel::AppGroupLabel(const QString &label, QWidget *parent) : TextLabel(label.toUpper(), parent)
{
    setObjectName(QStringLiteral("app-group-label"));
    QFont font = kitFont(11.5, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    setFont(font);
    setTextColor(colors::muted);
    setLineHeight(1.3);
    setContentsMargins(4, 0, 4, 8);
    // Taken from the argument and not from the shown text, because upper-casing loses the
    // spelling: "Straße" is shown as "STRASSE".
    setAccessibleName(label);
    setAccessibleDescription(QStringLiteral("Überschrift"));
}

} // namespace torvana

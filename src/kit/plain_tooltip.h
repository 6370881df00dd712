#pragma once

#include <QString>

namespace torvana {

// A tooltip that shows its text as it stands. Qt renders a tooltip as rich text
// whenever the text might be rich (Qt::mightBeRichText), so text with data in it
// ("Konto: <b>Anna</b>") is converted into rich text that shows the characters;
// other text is returned unchanged.
QString plainToolTip(const QString &text);

} // namespace torvana

#pragma once

#include <QString>

class QAction;
class QLineEdit;

namespace torvana {

// Gives a search field its look: the search glyph in front and a clear control (key
// `clearKey`) at the end that shows only while there is something to clear.
QAction *decorateSearchField(QLineEdit *field, const QString &clearKey);

} // namespace torvana

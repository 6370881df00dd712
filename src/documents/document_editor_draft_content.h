#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <initializer_list>

namespace torvana {

// Whether a new document's draft holds anything worth keeping, in the parts an invoice and an
// offer share; each editor adds its own fields and defaults.

// A stored line against a fresh one: any text, another quantity than 1, another unit than
// `freshUnit` (a line without a unit reads as `absentUnit`), a price or another tax rate.
bool documentDraftLineHasContent(const QJsonObject &line, double defaultTaxRate, const QString &freshUnit,
                                 const QString &absentUnit);

// The recipient: any of the text keys, a salutation, or another country than Austria.
bool documentDraftRecipientHasContent(const QJsonObject &form, std::initializer_list<const char *> keys);

// The closing text, a second line, or a line with content.
bool documentDraftNotesOrLinesHaveContent(const QJsonObject &form,
                                          const std::function<bool(const QJsonObject &line)> &lineHasContent);

} // namespace torvana

#pragma once

#include <QDate>
#include <QJsonValue>
#include <QString>

namespace torvana {

// "Entwurf", "Versendet" … for the offer editor's header and summary; unknown statuses unchanged.
QString offerEditorStatusLabel(const QString &status);
// "Angebot bearbeiten" for a stored offer, else "Angebot erstellen".
QString offerEditorTitle(bool stored);
// The summary of "Basisdaten": offer date (when typed), binding and status, joined by " · ".
QString offerBasisSummary(const QString &offerDate, const QJsonValue &bindingType, const QString &status);
// The offer date is a date, the valid-until date blank or not before it, and a stored offer
// names its currency.
bool isOfferBasisComplete(const QString &offerDate, const QString &validUntil, bool stored,
                          const QString &currencyInput);
// The valid-until date that many days after the offer date, or after `today` when the offer
// date is no date.
QString offerValidUntilAfterOfferDate(const QString &offerDate, int days, const QDate &today);
// The summary of "Schlusstext": the trimmed plain text, or "Optional".
QString offerClosingTextSummary(const QString &plainText);

} // namespace torvana

#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// The checks that stop a status change or an e-mail while the offer's valid-until date is
// missing, unreadable or before the offer date. Null means the step may go ahead.
std::optional<QString> offerValidityErrorForStatusChange(const QJsonObject &offer,
                                                         const QString &targetStatus);
std::optional<QString> offerValidityErrorForEmailSend(const QJsonObject &offer);
// The shared check; `missingMessage` is the text for an empty valid-until date.
std::optional<QString> offerValidityError(const QJsonObject &offer, const QString &missingMessage);
// A service date, else a typed "d.M.yyyy" one.
std::optional<QDate> parseOfferGuardDate(const QString &text);
// The editor's valid-until field: empty passes; the format and the order of the two dates count.
std::optional<QString> validateOfferValidUntilInput(const QString &validUntil, const QString &offerDate);

} // namespace torvana

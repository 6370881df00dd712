#pragma once

#include <QDate>
#include <QJsonObject>

#include <optional>

namespace torvana {

// Whether one line of an offer draft form carries anything the user typed: a new offer
// line is a flat rate of 1 at 0 with the company's default rate.
bool offerDraftLineHasContent(const QJsonObject &line, double defaultTaxRate);

// Whether an offer draft form differs from an untouched new offer of that day. The typed
// customer name, the phone and the currency are not looked at.
bool offerDraftHasContent(const QJsonObject &form, std::optional<qint64> linkedCustomerId, const QDate &today,
                          double defaultTaxRate);

// The draft form of a new offer copied from a stored one: today's date, no validity, no
// line ids or service dates; the recipient from the customer when one is given, else from
// the offer's own name and e-mail.
QJsonObject offerDuplicateDraftForm(const QJsonObject &offer, const std::optional<QJsonObject> &customer,
                                    bool smallBusiness, double defaultTaxRate, const QDate &today);

} // namespace torvana

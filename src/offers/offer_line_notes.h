#pragma once

#include "documents/invoice_line_draft.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace torvana {

// Older offers kept their scope of work in the notes, as a block that starts on a line
// "Leistungsumfang:" and numbers its items. These turn a stored offer into editable lines
// (its lines, else that block, else one flat line worth the net amount) and give the notes
// without the block, so an offer saved again carries its items as real lines.

// Never empty. `defaultTaxRate` is the company's rate for new lines.
QList<InvoiceLineDraft> offerLineDraftsFromOffer(const QJsonObject &offer, double defaultTaxRate);
// The notes before the scope block, trimmed.
QString visibleOfferNotes(const QString &notes);

struct OfferLineUnit
{
    QString unitType;
    QString customUnitName;

    bool operator==(const OfferLineUnit &) const = default;
};

// The unit of a scope item's label ("Stunde", "Stück", "pauschal", anything else is custom).
OfferLineUnit offerUnitFromLabel(const QString &label);
// German (1.234,5) or plain (1.5) writing; 0 when unreadable.
double parseOfferFlexibleNumber(const QString &text);
// "dd.MM.yyyy" to "yyyy-MM-dd" without a calendar check; empty when it is not three numbers.
QString isoDateFromAustrianDate(const QString &text);
QString offerPriceInput(const QJsonValue &amount);
// The rate the stored amounts imply, else the default.
double offerTaxRateFromAmounts(const QJsonObject &offer, double defaultTaxRate);

} // namespace torvana

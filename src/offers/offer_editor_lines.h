#pragma once

#include "documents/invoice_line_draft.h"
#include "offers/offer_wizard.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace torvana {

// What the offer editor knows that the text improvement of a line is told about.
struct OfferLineAiFacts
{
    QString companyName;
    bool smallBusiness = false;
    QString customerName;
    QJsonValue bindingType;
    QString validUntil;
    QString closingText; // plain text
};

// Offer lines start as flat-rate lines with the company's default rate.
InvoiceLineDraft newOfferLine(int position, double defaultTaxRate);
// The wizard's line as an offer line at the position.
InvoiceLineDraft offerLineFromWizard(const OfferWizardDraftLine &line, int position, double defaultTaxRate);
// "3 Positionen · € 1.200,00".
QString offerPositionsSummary(int lineCount, double gross, const QString &currency);
// The success notice after a wizard result was taken over.
QString offerWizardTakeOverMessage(int lineCount);
QString offerLineAiContext(const OfferLineAiFacts &facts, const InvoiceLineDraft &line,
                           const QList<std::shared_ptr<InvoiceLineDraft>> &lines);

} // namespace torvana

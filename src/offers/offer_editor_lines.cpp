/*
 * Builds the lines of an offer and the short German texts shown or sent around them. Both builders
 * start from a draft with a position and a default tax rate; the wizard's version then copies over
 * texts, unit, price and quantity, with the numbers turned into input text. The summary and the
 * take-over notice choose singular or plural by the line count. The AI context joins the caller's
 * facts, the edited line and a few neighbouring lines into one text of limited length.
 */
#include "offers/offer_editor_lines.h"

#include "core/formatting.h"
#include "documents/document_editor_texts.h"
#include "documents/offer_status_rules.h"

#include <QStringList>

namespace torvana {

InvoiceLineDraft newOfferLine(int position, double defaultTaxRate)
{
    InvoiceLineDraft line(position, defaultTaxRate);
    line.unitType = QStringLiteral("FLAT");
    return line;
}

InvoiceLineDraft offerLineFromWizard(const OfferWizardDraftLine &wizard, int position, double defaultTaxRate)
{
    InvoiceLineDraft line(position, defaultTaxRate);
    line.descriptionController = wizard.description.left(500);
    line.serviceDetailsController = wizard.serviceDetails;
    line.unitType = wizard.unitType;
    // A custom unit name left behind in the wizard under another unit does not reach the offer
    // line.
    line.customUnitNameController =
        wizard.unitType == QLatin1String("CUSTOM") ? wizard.customUnitName : QString();
    // A missing price stays an empty input instead of becoming a zero.
    line.unitPriceController =
        wizard.unitPrice ? formatDecimal(*wizard.unitPrice, DecimalFormat{false, 4, 2}) : QString();
    // Hours pass through roundMoney before formatting; other units keep the wizard's quantity.
    const double quantity =
        wizard.unitType == QLatin1String("HOUR") ? roundMoney(wizard.quantity) : wizard.quantity;
    line.quantityController = formatDecimalInput(quantity, 4, 0);
    return line;
}

QString offerPositionsSummary(int lineCount, double gross, const QString &currency)
{
    return QString::number(lineCount) +
           (lineCount == 1 ? QStringLiteral(" Position") : QStringLiteral(" Positionen")) +
           QStringLiteral(" · ") + formatMoney(gross, currency);
}

QString offerWizardTakeOverMessage(int lineCount)
{
    const QString lines = lineCount == 1 ? QStringLiteral("1 Position")
                                         : QString::number(lineCount) + QStringLiteral(" Positionen");
    return lines + QStringLiteral(" und Schlusstext übernommen.");
}

QString offerLineAiContext(const OfferLineAiFacts &facts, const InvoiceLineDraft &line,
                           const QList<std::shared_ptr<InvoiceLineDraft>> &lines)
{
    QStringList context{QStringLiteral("Dokument: Angebot")};
    // Drops the label together with an empty value, so the context holds no bare headings.
    auto add = [&context](const QString &label, const QString &value) {
        if (!value.isEmpty())
            context << label + value;
    };
    add(QStringLiteral("Anbieter: "), facts.companyName);
    add(QStringLiteral("Kunde: "), documentAiRequestText(facts.customerName, 180, true));
    context << QStringLiteral("Angebotsart: ") + offerBindingTypeLabel(facts.bindingType);
    add(QStringLiteral("Gültig bis: "), facts.validUntil.trimmed());
    if (facts.smallBusiness)
        context << QStringLiteral("Steuerhinweis: Kleinunternehmer, keine Umsatzsteuer.");
    add(QStringLiteral("Leistungsdatum der Zeile: "), line.serviceDateController.trimmed());
    if (!facts.closingText.trimmed().isEmpty())
        add(QStringLiteral("Allgemeine Angebotshinweise: "),
            documentAiRequestText(facts.closingText, 420, true));
    QStringList others;
    for (const auto &other : lines) {
        // Checked before the next append, so the list stops at five entries.
        if (others.size() == 5)
            break;
        // The position text tells the edited line from its neighbours. Lines without a description
        // are skipped and use up none of the five places.
        if (other->positionController == line.positionController ||
            other->descriptionController.trimmed().isEmpty())
            continue;
        others << documentAiRequestText(other->descriptionController, 90, true);
    }
    add(QStringLiteral("Weitere Angebotspositionen: "), others.join(QStringLiteral("; ")));
    return documentAiRequestText(context.join(QLatin1Char('\n')), 2000);
}

} // namespace torvana

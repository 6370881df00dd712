/*
 * Turns one offer's JSON, its line drafts and a few company facts into what can be shown, done and
 * saved. Permission checks combine the document contract with a local answer drawn from lock and
 * status; the resulting action list is then narrowed to at most two actions for the handset bar,
 * which finds them by id. Line drafts feed three results: display rows, the save request and the
 * text context for one line. Rows and request both number lines by draft order, so reordering the
 * list is what moves a line. No function changes the offer it is given or keeps results between
 * calls.
 */
#include "offers/offer_detail_rules.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/vienna_time.h"
#include "documents/document_amount_texts.h"
#include "documents/document_body_fields.h"
#include "documents/document_contract.h"
#include "documents/document_detail_rules.h"
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_line_units.h"
#include "documents/offer_status_rules.h"
#include "offers/offer_editor_rules.h"
#include "offers/offer_line_notes.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace torvana {

namespace {

// Runs of white space as one blank, cut to `limit` characters.
QString offerDetailOneLine(const QString &value, int limit)
{
    // Built once and shared by later calls. The pattern also matches line breaks and tabs, so text
    // of several lines ends up on one.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString line = value;
    line.replace(spaces, QStringLiteral(" "));
    // Trimmed before the cut so that a leading blank does not use up the limit, and again after it
    // because the cut can fall just behind a word: "ab cd" with limit 3 gives "ab " and then "ab".
    return line.trimmed().left(limit).trimmed();
}

} // namespace

bool isOfferLocked(const QJsonObject &offer)
{
    return documentLockedFlag(offer);
}

bool canEditOffer(const QJsonObject &offer)
{
    return documentAllows(offer, QStringLiteral("EDIT"), !isOfferLocked(offer));
}

QString offerCurrency(const QJsonObject &offer)
{
    return asString(offer.value(QLatin1String("currency")), QStringLiteral("EUR"));
}

QList<double> offerLineTaxRates(const QJsonObject &offer)
{
    // One rate per line in line order, repeats included. Missing or malformed lines give an empty
    // list, which stays distinct from a list of zero rates.
    QList<double> rates;
    const QJsonValue lines = offer.value(QLatin1String("lines"));
    if (!lines.isArray())
        return rates;
    for (const QJsonValue &line : lines.toArray())
        rates.append(asDouble(asMap(line).value(QLatin1String("taxRatePercent"))));
    return rates;
}

bool isTaxFreeOffer(const QJsonObject &offer, bool companySmallBusiness)
{
    return isSmallBusinessTaxFree(offerLineTaxRates(offer), companySmallBusiness,
                                  asDouble(offer.value(QLatin1String("taxAmount"))));
}

QString offerDetailStatusLabel(const QJsonObject &offer)
{
    return offerEditorStatusLabel(documentEffectiveStatus(offer));
}

bool offerDetailDeadlinePassed(const QJsonObject &offer, std::optional<QDate> today)
{
    // An effective status of EXPIRED settles the question before any date is read.
    if (documentEffectiveStatus(offer) == QLatin1String("EXPIRED"))
        return true;
    // Once the key is present, its verdict stands and validUntil is not consulted, even if that
    // date is past. The date check below serves only offers without the key.
    if (offer.contains(QLatin1String("effectiveStatus")))
        return false;
    const QString validUntil = text(offer, "validUntil").trimmed();
    if (validUntil.isEmpty())
        return false;
    const std::optional<int> days = offerDaysUntil(validUntil, today);
    // The last valid day still counts as open: 0 days left is not passed, -1 is. A date that
    // yields no day count is treated as not passed, and so is a final offer.
    return days && *days < 0 && !isFinalOffer(offer);
}

// The order of the appends is the order of the list. offerHandsetBar looks entries up by their id
// strings, so an id changed here must be changed there too.
QList<OfferDetailAction> offerDetailActions(const QJsonObject &offer)
{
    const DocumentContract contract = documentContract(offer);
    const bool locked = isOfferLocked(offer);
    const bool decide = canDecideOffer(offer);
    // Kept in a variable because it decides three things: the finalise action itself, whether
    // e-mail is offered, and the label of the preview.
    const bool finalizeAllowed = contract.allows(QStringLiteral("FINALIZE"), false);
    const auto make = [](QString id, OfferActionGroup group, QString label, QString description,
                         OfferActionAccent accent) {
        OfferDetailAction action;
        action.id = std::move(id);
        action.group = group;
        action.label = std::move(label);
        action.description = std::move(description);
        action.accent = accent;
        return action;
    };
    QList<OfferDetailAction> list;
    if (contract.allows(QStringLiteral("ACCEPT"), decide))
        list.append(make(QStringLiteral("accept"), OfferActionGroup::decision, QStringLiteral("Angebot annehmen"),
                         {}, OfferActionAccent::green));
    if (contract.allows(QStringLiteral("DECLINE"), decide))
        list.append(make(QStringLiteral("decline"), OfferActionGroup::decision,
                         QStringLiteral("Angebot ablehnen"), {}, OfferActionAccent::red));
    if (finalizeAllowed) {
        OfferDetailAction action =
            make(QStringLiteral("finalize"), OfferActionGroup::change, QStringLiteral("Finalisieren"),
                 QStringLiteral("Stand für PDF, Kundenlink und Versand festschreiben."), OfferActionAccent::green);
        action.primary = true;
        list.append(action);
    }
    if (contract.allows(QStringLiteral("UNLOCK"), false))
        list.append(make(QStringLiteral("unlock"), OfferActionGroup::change, QStringLiteral("Entsperren"),
                         QStringLiteral("Danach sind Änderungen wieder möglich."), OfferActionAccent::blue));
    // Preparing an e-mail must be allowed, and besides that either sending or finalising. An offer
    // that cannot be sent yet but can be finalised therefore still gets the e-mail action.
    if (contract.allows(QStringLiteral("EMAIL_PREPARE"), !locked) &&
        (contract.allows(QStringLiteral("SEND"), !locked) || finalizeAllowed)) {
        const bool sent = offerEmailSent(offer);
        OfferDetailAction action =
            make(QStringLiteral("email"), OfferActionGroup::delivery,
                 sent ? QStringLiteral("Erneut senden") : QStringLiteral("E-Mail senden"), {},
                 OfferActionAccent::blue);
        // After a first e-mail the action stays in the list for sending again but loses its
        // primary mark, so offerHandsetBar passes over it and tries the invoice next.
        action.primary = !sent;
        list.append(action);
    }
    const bool viewPdf = contract.allows(QStringLiteral("VIEW_PDF"), true);
    if (viewPdf) {
        OfferDetailAction action =
            make(QStringLiteral("preview"), OfferActionGroup::document,
                 finalizeAllowed ? QStringLiteral("Prüfen") : QStringLiteral("Ansehen"), {},
                 OfferActionAccent::blue);
        action.shortLabel = QStringLiteral("PDF-Vorschau");
        list.append(action);
    }
    // Stricter than the preview: with a list of allowed actions the stored snapshot must be ready,
    // without one the lock decides. An unlocked offer without that list can be previewed but not
    // opened as PDF.
    if (viewPdf && (contract.hasAllowedActions ? isDocumentSnapshotReady(offer) : locked))
        list.append(make(QStringLiteral("pdf"), OfferActionGroup::document, QStringLiteral("PDF öffnen"), {},
                         OfferActionAccent::blue));
    // Added without a condition, like duplicate below, so the list is never empty.
    list.append(make(QStringLiteral("template"), OfferActionGroup::delivery,
                     QStringLiteral("Textvorlage kopieren"), QStringLiteral("Betreff und Text für eine eigene E-Mail."),
                     OfferActionAccent::blue));
    // A converted invoice rules out creating another, even where CREATE_INVOICE is allowed. The
    // two invoice actions share this test with opposite outcomes, so they never appear together.
    if (!contract.convertedInvoiceId &&
        contract.allows(QStringLiteral("CREATE_INVOICE"),
                        documentEffectiveStatus(offer) == QLatin1String("ACCEPTED")))
        list.append(make(QStringLiteral("create-invoice"), OfferActionGroup::reuse,
                         QStringLiteral("Rechnung erstellen"),
                         QStringLiteral("Vorausgefüllter Rechnungsentwurf aus diesem Angebot."),
                         OfferActionAccent::green));
    if (contract.convertedInvoiceId)
        list.append(make(QStringLiteral("open-invoice"), OfferActionGroup::reuse, QStringLiteral("Rechnung öffnen"),
                         {}, OfferActionAccent::green));
    list.append(make(QStringLiteral("duplicate"), OfferActionGroup::reuse, QStringLiteral("Duplizieren"),
                     QStringLiteral("Neues Angebot mit diesen Positionen."), OfferActionAccent::blue));
    if (contract.allows(QStringLiteral("DELETE"), !locked)) {
        OfferDetailAction action = make(QStringLiteral("delete"), OfferActionGroup::change,
                                        QStringLiteral("Angebot löschen"), {}, OfferActionAccent::blue);
        action.destructive = true;
        list.append(action);
    }
    return list;
}

OfferHandsetBar offerHandsetBar(const QList<OfferDetailAction> &actions)
{
    // Gives back a copy, so the bar does not depend on the list staying alive. An action that is
    // not offered comes back as nullopt.
    const auto find = [&actions](const QString &id) -> std::optional<OfferDetailAction> {
        for (const OfferDetailAction &action : actions)
            if (action.id == id)
                return action;
        return std::nullopt;
    };
    OfferHandsetBar bar;
    const std::optional<OfferDetailAction> accept = find(QStringLiteral("accept"));
    const std::optional<OfferDetailAction> decline = find(QStringLiteral("decline"));
    // The pair fills the bar only when both decisions are offered. With just one of them the usual
    // order below applies, and that decision does not appear in the bar.
    if (accept && decline) {
        bar.primary = accept;
        bar.secondary = decline;
        return bar;
    }
    // The first hit wins: finalise, then an e-mail not sent before, then creating the invoice. If
    // none is offered, primary stays empty.
    bar.primary = find(QStringLiteral("finalize"));
    if (!bar.primary) {
        const std::optional<OfferDetailAction> email = find(QStringLiteral("email"));
        if (email && email->primary)
            bar.primary = email;
    }
    if (!bar.primary)
        bar.primary = find(QStringLiteral("create-invoice"));
    // Looked up independently of primary, so the bar may hold a preview alone, or neither action.
    bar.secondary = find(QStringLiteral("preview"));
    return bar;
}

QString preferredOfferRecipientEmail(const QJsonObject &offer, const std::optional<QJsonObject> &linkedCustomer)
{
    // The linked customer's address comes first. A blank one does not end the search.
    if (linkedCustomer) {
        const QString email = text(*linkedCustomer, "email").trimmed();
        if (!email.isEmpty())
            return email;
    }
    const QJsonValue own = offer.value(QLatin1String("customerEmail"));
    // Here only a missing or null value moves on to the last delivery. A stored empty text is
    // returned as it is, so an older recipient does not reappear.
    if (!own.isUndefined() && !own.isNull())
        return asString(own).trimmed();
    return text(asMap(offer.value(QLatin1String("latestEmailDelivery"))), "recipientEmail").trimmed();
}

QString lockedOfferText(const QJsonObject &offer)
{
    // The lock is not tested here, so the text fits only offers for which isOfferLocked holds.
    // Without a storage time the general sentence is used and no date is named.
    const QString storedAt = text(offer, "pdfStoredAt").trimmed();
    QString head = QStringLiteral("Der versandte Stand ist unveränderlich.");
    if (!storedAt.isEmpty()) {
        head = QStringLiteral("Das gespeicherte PDF vom ") + formatServiceDateTime(storedAt) +
               QStringLiteral(" ist der verbindliche Stand.");
    }
    return head + QStringLiteral(" Positionen kannst du erst nach dem Entsperren ändern.");
}

QList<OfferLineDisplay> offerLineDisplays(const QList<InvoiceLineDraft> &drafts, const QString &currency,
                                          bool smallBusiness, bool taxFree, const QJsonObject &offer)
{
    // Stored lines by id, for the amounts further down. Id 0 counts as no id and is skipped; if an
    // id occurs twice, the later line replaces the earlier one.
    QHash<qint64, QJsonObject> storedById;
    for (const QJsonValue &value : offer.value(QLatin1String("lines")).toArray()) {
        const QJsonObject stored = asMap(value);
        const qint64 id = asInt(stored.value(QLatin1String("id")));
        if (id != 0)
            storedById.insert(id, stored);
    }
    QList<OfferLineDisplay> shown;
    for (int i = 0; i < drafts.size(); ++i) {
        const InvoiceLineDraft &draft = drafts.at(i);
        OfferLineDisplay line;
        line.position = i + 1;
        line.title = draft.descriptionController.trimmed();
        const QString serviceDate = dateInputToIso(draft.serviceDateController);
        // Blank parts are left out before joining, so no stray separator appears: code "A1", no
        // date and details "vor Ort" give "A1 · vor Ort".
        QStringList parts;
        for (const QString &part : {draft.serviceCodeController.trimmed(),
                                    serviceDate.isEmpty() ? QString() : formatDate(serviceDate),
                                    draft.serviceDetailsController.trimmed()})
            if (!part.isEmpty())
                parts.append(part);
        line.subtitle = parts.join(QStringLiteral(" · "));
        // Normalised first, so that the unit label and the summary are based on the same quantity.
        const double quantity = normalizeQuantityForUnit(draft.unitType, draft.quantity());
        const QString unitLabel = draft.unitType == QLatin1String("CUSTOM")
                                      ? draft.unitLabel()
                                      : invoiceLineUnitLabelForQuantity(draft.unitType, quantity);
        // A unit price that cannot be parsed is shown as 0 here.
        line.summary = documentLineSummary(currency, taxFree, draft.effectiveTaxRate(smallBusiness), unitLabel,
                                           parseDecimalInput(draft.unitPriceController).value_or(0),
                                           draft.unitType, quantity);
        // A draft without an id, or with one the offer does not hold, ends at constEnd and has its
        // amounts calculated. A known id takes them from the stored line instead. The hash must
        // not change after this lookup, since the iterator is read below.
        const auto stored = draft.id ? storedById.constFind(*draft.id) : storedById.constEnd();
        const InvoiceLineAmounts amounts = stored != storedById.constEnd()
                                               ? storedLineAmounts(*stored, smallBusiness)
                                               : draft.amounts(smallBusiness);
        line.net = amounts.net;
        line.gross = amounts.gross;
        shown.append(line);
    }
    return shown;
}

QJsonObject offerRequestFromLineDrafts(const QJsonObject &offer, const QList<InvoiceLineDraft> &drafts,
                                       bool smallBusiness, std::optional<qint64> selectedCompanyId,
                                       const QDate &today)
{
    // An explicit null keeps the key in the body; inserting an undefined value into a QJsonObject
    // would remove it.
    const QJsonValue null(QJsonValue::Null);
    // Net and tax are summed from the drafts, not copied from the offer, so they match the lines
    // sent in the same request.
    const InvoiceTotals totals = InvoiceTotals::fromLines(drafts, smallBusiness);
    QJsonObject body;
    // The offer's own company and customer name: a placeholder would overwrite what is stored.
    const qint64 companyId = asInt(offer.value(QLatin1String("companyId")));
    // Ids below 1 count as missing. An offer of company 7 is saved with 7 even while company 3 is
    // selected; the selection only fills a gap.
    if (companyId >= 1)
        body.insert(QStringLiteral("companyId"), companyId);
    else
        body.insert(QStringLiteral("companyId"), selectedCompanyId ? QJsonValue(*selectedCompanyId) : null);
    const qint64 customerId = asInt(offer.value(QLatin1String("customerId")));
    body.insert(QStringLiteral("customerId"), customerId >= 1 ? QJsonValue(customerId) : null);
    body.insert(QStringLiteral("customerName"), documentTrimmedTextOr(offer, "customerName", null));
    body.insert(QStringLiteral("customerEmail"), documentTrimmedTextOr(offer, "customerEmail", null));
    body.insert(QStringLiteral("customerGender"), documentStoredTextOr(offer, "customerGender", null));
    // Today is used only when no offer date is stored, so saving lines does not move an existing
    // date.
    body.insert(QStringLiteral("offerDate"),
                documentStoredTextOr(offer, "offerDate", today.toString(QStringLiteral("yyyy-MM-dd"))));
    body.insert(QStringLiteral("validUntil"), documentStoredTextOr(offer, "validUntil", null));
    body.insert(QStringLiteral("bindingType"),
                documentStoredTextOr(offer, "bindingType", QStringLiteral("NON_BINDING")));
    // Without a stored status the service keeps its own; a guessed one could change it.
    const QJsonValue status = documentStoredTextOr(offer, "status", null);
    if (!status.isNull())
        body.insert(QStringLiteral("status"), status);
    body.insert(QStringLiteral("currency"), documentTrimmedTextOr(offer, "currency", QStringLiteral("EUR")));
    body.insert(QStringLiteral("netAmount"), totals.net);
    body.insert(QStringLiteral("taxAmount"), totals.tax);
    const QString notes = visibleOfferNotes(text(offer, "notes"));
    // Blank notes are sent as null. Otherwise the text goes out untrimmed, since trimming serves
    // only the test.
    body.insert(QStringLiteral("notes"), notes.trimmed().isEmpty() ? null : QJsonValue(notes));
    QJsonArray lines;
    for (int i = 0; i < drafts.size(); ++i)
        lines.append(drafts.at(i).toRequest(i + 1, smallBusiness));
    body.insert(QStringLiteral("lines"), lines);
    // Without a known version the key is left out altogether rather than sent as null.
    if (const std::optional<qint64> version = documentContract(offer).version)
        body.insert(QStringLiteral("version"), *version);
    return body;
}

QString offerDetailLineAiContext(const QJsonObject &offer, const std::optional<QJsonObject> &selectedCompany,
                                 const QList<InvoiceLineDraft> &drafts, int index)
{
    QStringList lines{QStringLiteral("Dokument: Angebot")};
    // Without a selected company the empty object makes both the provider and the tax note drop
    // out.
    const QJsonObject company = selectedCompany.value_or(QJsonObject());
    const QString provider = text(company, "name");
    if (!provider.isEmpty())
        lines.append(QStringLiteral("Anbieter: ") + provider);
    const QString customer = text(offer, "customerName").trimmed();
    // Each fact takes one line of the context, so line breaks inside a stored name have to be
    // flattened.
    if (!customer.isEmpty())
        lines.append(QStringLiteral("Kunde: ") + offerDetailOneLine(customer, 180));
    lines.append(QStringLiteral("Angebotsart: ") + offerBindingTypeLabel(offer.value(QLatin1String("bindingType"))));
    const QString validUntil = text(offer, "validUntil").trimmed();
    if (!validUntil.isEmpty())
        lines.append(QStringLiteral("Gültig bis: ") + formatDate(validUntil));
    // Only a real JSON true matches; a missing value, the text "true" or the number 1 does not add
    // the note.
    if (company.value(QLatin1String("smallBusiness")) == QJsonValue(true))
        lines.append(QStringLiteral("Steuerhinweis: Kleinunternehmer, keine Umsatzsteuer."));
    // An index outside the list is accepted. It adds no service date, and every filled draft then
    // counts as another line.
    if (index >= 0 && index < drafts.size()) {
        const QString serviceDate = drafts.at(index).serviceDateController.trimmed();
        if (!serviceDate.isEmpty())
            lines.append(QStringLiteral("Leistungsdatum der Zeile: ") + serviceDate);
    }
    const QString notes = visibleOfferNotes(text(offer, "notes"));
    if (!notes.trimmed().isEmpty())
        lines.append(QStringLiteral("Allgemeine Angebotshinweise: ") + offerDetailOneLine(notes, 420));
    QStringList others;
    // The limit counts collected texts, not drafts visited, so blank lines and the line at index
    // use up no place. With seven filled drafts and index 1, the drafts 0, 2, 3, 4 and 5 are
    // taken, at most 5 × 90 characters plus separators.
    for (int i = 0; i < drafts.size() && others.size() < 5; ++i) {
        const QString description = drafts.at(i).descriptionController.trimmed();
        if (i != index && !description.isEmpty())
            others.append(offerDetailOneLine(description, 90));
    }
    if (!others.isEmpty())
        lines.append(QStringLiteral("Weitere Angebotspositionen: ") + others.join(QStringLiteral("; ")));
    // The cut removes text from the end, so the other lines, added last, are the first to be
    // shortened.
    return lines.join(QLatin1Char('\n')).left(2000);
}

} // namespace torvana

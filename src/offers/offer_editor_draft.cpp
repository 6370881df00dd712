/*
 * Tells whether the form of a new offer holds anything worth keeping, and builds such a form from
 * a stored offer. Both jobs work on plain JSON maps with the keys of the draft form; they keep no
 * state and touch no widget. The content test compares the form with an untouched one and stops at
 * the first difference, going from the linked customer through recipient, dates and binding type
 * to notes and lines. The copy is put together key by key, so whatever the code does not name
 * stays behind in the source.
 */
#include "offers/offer_editor_draft.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/custom_units.h"
#include "documents/document_draft_record.h"
#include "documents/document_editor_draft_content.h"
#include "documents/document_recipient_names.h"
#include "documents/rich_notes_markup.h"
#include "offers/offer_line_notes.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

const QString kOfferDraftAustria = QStringLiteral("Österreich");

// Text made of spaces alone counts as blank too.
bool offerDraftBlank(const QJsonObject &map, const char *key)
{
    return asString(map.value(QLatin1String(key))).trimmed().isEmpty();
}

// Only the exact texts "MALE" and "FEMALE" pass; everything else, "male" included, becomes JSON
// null rather than an empty text.
QJsonValue offerDraftGender(const QJsonValue &gender)
{
    const QString text = asString(gender);
    return text == QLatin1String("MALE") || text == QLatin1String("FEMALE") ? QJsonValue(text)
                                                                            : QJsonValue(QJsonValue::Null);
}

// Starts from an empty map instead of changing the source line, so its id and stored amounts
// cannot slip into the new offer.
QJsonObject duplicatedOfferLine(const QJsonObject &line, int position, bool smallBusiness,
                                double defaultTaxRate)
{
    QJsonObject copy;
    copy.insert(QStringLiteral("position"), position);
    for (const char *key : {"serviceCode", "description", "serviceDetails"})
        copy.insert(QLatin1String(key), asString(line.value(QLatin1String(key))));
    // A copy is new work: it never keeps the service dates of the source.
    copy.insert(QStringLiteral("serviceDate"), QString());
    copy.insert(QStringLiteral("quantity"), asDouble(line.value(QStringLiteral("quantity")), 1));
    const QString unit = asString(line.value(QStringLiteral("unitType"))).trimmed();
    // The copy always names a unit, because a line without one would count as changed in
    // offerDraftLineHasContent.
    const QString unitType = unit.isEmpty() ? QStringLiteral("FLAT") : unit;
    copy.insert(QStringLiteral("unitType"), unitType);
    // A leftover name on a line whose unit is not CUSTOM is dropped here.
    copy.insert(QStringLiteral("customUnitName"), unitType == QLatin1String("CUSTOM")
                                                      ? asString(line.value(QStringLiteral("customUnitName")))
                                                      : QString());
    copy.insert(QStringLiteral("unitPrice"), asDouble(line.value(QStringLiteral("unitPrice")), 0));
    // The company's present tax status wins over the source: for a small business a line stored
    // with 20 is copied with 0. Otherwise the stored rate stays, and the default only fills in for
    // a missing one.
    copy.insert(QStringLiteral("taxRatePercent"),
                smallBusiness ? 0.0 : asDouble(line.value(QStringLiteral("taxRatePercent")), defaultTaxRate));
    return copy;
}

} // namespace

bool offerDraftLineHasContent(const QJsonObject &line, double defaultTaxRate)
{
    // A stored line always names its unit; one without counts as changed.
    return documentDraftLineHasContent(line, defaultTaxRate, QStringLiteral("FLAT"), QString());
}

bool offerDraftHasContent(const QJsonObject &form, std::optional<qint64> linkedCustomerId, const QDate &today,
                          double defaultTaxRate)
{
    // A link is content by itself, even with empty recipient fields; ids below 1 count as no link.
    if (linkedCustomerId && *linkedCustomerId >= 1)
        return true;
    if (documentDraftRecipientHasContent(form,
                                         {"customerTitlePrefix", "customerFirstName", "customerLastName",
                                          "customerTitleSuffix", "customerBusinessName", "customerEmail",
                                          "customerAddressLine", "customerPostalCode", "customerCity"}))
        return true;
    const QString offerDate = asString(form.value(QStringLiteral("offerDate")));
    if (!offerDate.trimmed().isEmpty()) {
        // The preset date is today, so only another day counts as typed. Text that cannot be read
        // as a date counts as well, while an emptied field does not.
        const std::optional<QDate> date = parseFlexibleDate(offerDate);
        if (!date || *date != today)
            return true;
    }
    if (!offerDraftBlank(form, "validUntil"))
        return true;
    // A form without this key is read as the default, not as a choice the user made.
    if (asString(form.value(QStringLiteral("bindingType")), QStringLiteral("NON_BINDING")) !=
        QLatin1String("NON_BINDING"))
        return true;
    return documentDraftNotesOrLinesHaveContent(form, [defaultTaxRate](const QJsonObject &line) {
        return offerDraftLineHasContent(line, defaultTaxRate);
    });
}

QJsonObject offerDuplicateDraftForm(const QJsonObject &offer, const std::optional<QJsonObject> &customer,
                                    bool smallBusiness, double defaultTaxRate, const QDate &today)
{
    QJsonObject form;
    // With a customer record nothing of the offer's own recipient is read, so an outdated name or
    // e-mail in the offer cannot reach the copy.
    if (customer) {
        insertDraftRecipientFromCustomer(form, *customer);
    } else {
        const QString name = asString(offer.value(QStringLiteral("customerName"))).trimmed();
        // The offer is read for one name text only, while the form has separate name fields; the
        // undivided text is kept beside the parts.
        const DocumentNameParts parts = splitDocumentCustomerName(name);
        form.insert(QStringLiteral("customerName"), name);
        form.insert(QStringLiteral("customerFirstName"), parts.firstName);
        form.insert(QStringLiteral("customerLastName"), parts.lastName);
        form.insert(QStringLiteral("customerEmail"),
                    asString(offer.value(QStringLiteral("customerEmail"))).trimmed());
        form.insert(QStringLiteral("customerGender"),
                    offerDraftGender(offer.value(QStringLiteral("customerGender"))));
        form.insert(QStringLiteral("customerCountry"), kOfferDraftAustria);
    }
    form.insert(QStringLiteral("offerDate"), today.toString(QStringLiteral("dd.MM.yyyy")));
    form.insert(QStringLiteral("validUntil"), QString());
    form.insert(QStringLiteral("bindingType"),
                asString(offer.value(QStringLiteral("bindingType"))) == QLatin1String("BINDING")
                    ? QStringLiteral("BINDING")
                    : QStringLiteral("NON_BINDING"));
    form.insert(QStringLiteral("notes"), visibleOfferNotes(asString(offer.value(QStringLiteral("notes")))));
    QJsonArray lines;
    int position = 1;
    // The lines are numbered anew from 1 without gaps: stored positions 2, 5 and 9 become 1, 2 and
    // 3.
    for (const QJsonObject &line : documentSourceLinesByPosition(offer))
        lines.append(duplicatedOfferLine(line, position++, smallBusiness, defaultTaxRate));
    form.insert(QStringLiteral("lines"), lines);
    return form;
}

} // namespace torvana

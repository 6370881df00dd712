/*
 * Compares the fields of a JSON draft with their blank or default values and reports true at the
 * first difference. The functions hold no state and change nothing; the defaults come from the
 * caller. The test for a single line reaches the notes-and-lines check as a callback, so a caller
 * can bind its own defaults to it.
 */
#include "documents/document_editor_draft_content.h"

#include "core/json_readers.h"
#include "documents/custom_units.h"
#include "documents/rich_notes_markup.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

// Text made only of whitespace counts as blank.
bool documentDraftContentBlank(const QJsonObject &map, const char *key)
{
    return asString(map.value(QLatin1String(key))).trimmed().isEmpty();
}

// The tolerance absorbs rounding: 1.0005 equals 1, while 1.01 differs.
bool documentDraftContentDiffers(double value, double expected)
{
    return std::abs(value - expected) > 0.001;
}

} // namespace

bool documentDraftLineHasContent(const QJsonObject &line, double defaultTaxRate, const QString &freshUnit,
                                 const QString &absentUnit)
{
    for (const char *key :
         {"serviceCode", "description", "serviceDetails", "serviceDate", "customUnitName"}) {
        if (!documentDraftContentBlank(line, key))
            return true;
    }
    if (documentDraftContentDiffers(asDouble(line.value(QStringLiteral("quantity"))), 1))
        return true;
    // When absentUnit and freshUnit differ, a line that stores no unit already counts as content.
    if (asString(line.value(QStringLiteral("unitType")), absentUnit) != freshUnit)
        return true;
    return documentDraftContentDiffers(asDouble(line.value(QStringLiteral("unitPrice"))), 0) ||
           documentDraftContentDiffers(asDouble(line.value(QStringLiteral("taxRatePercent"))),
                                       defaultTaxRate);
}

bool documentDraftRecipientHasContent(const QJsonObject &form, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (!documentDraftContentBlank(form, key))
            return true;
    }
    if (!asString(form.value(QStringLiteral("customerGender"))).isEmpty())
        return true;
    const QString country = asString(form.value(QStringLiteral("customerCountry")));
    // Both names go through the same normaliser, so spellings it evens out count as equal. A blank
    // country is no content.
    return !country.trimmed().isEmpty() &&
           normalizeInvoiceUnitName(country) != normalizeInvoiceUnitName(QStringLiteral("Österreich"));
}

bool documentDraftNotesOrLinesHaveContent(const QJsonObject &form,
                                          const std::function<bool(const QJsonObject &line)> &lineHasContent)
{
    if (!richNotesToPlainText(asString(form.value(QStringLiteral("notes")))).trimmed().isEmpty())
        return true;
    const QJsonArray lines = form.value(QStringLiteral("lines")).toArray();
    // Two lines count even if both are blank; a single line is left to the callback, and an empty
    // array gives false.
    if (lines.size() >= 2)
        return true;
    return std::any_of(lines.begin(), lines.end(),
                       [&lineHasContent](const QJsonValue &line) { return lineHasContent(line.toObject()); });
}

} // namespace torvana

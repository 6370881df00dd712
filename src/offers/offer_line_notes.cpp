/*
 * Turns a stored offer into editable line drafts, trying three sources in turn: the offer's own
 * lines, the numbered scope block in its notes, and last a single flat line. One regular
 * expression locates the block for both the line reader and the notes trimmer, so they agree on
 * where it starts. An item is parsed with small patterns per field, and the unit, number and date
 * helpers turn the captures into draft fields. An unreadable field falls back to a default or
 * stays empty instead of failing the whole offer.
 */
#include "offers/offer_line_notes.h"

#include "core/formatting.h"
#include "core/json_readers.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

const QRegularExpression &scopeBlockStart()
{
    // Matches at the start of the text or after a newline, so the word within a sentence opens no
    // block. In "Danke", newline, "Leistungsumfang:" the match starts at 5, on the newline, and
    // ends at 22, behind the colon.
    static const QRegularExpression start(QStringLiteral("(?:\\A|\\n)\\s*Leistungsumfang:"));
    return start;
}

// Where the scope block's word begins and where its text begins, or nothing.
std::optional<std::pair<qsizetype, qsizetype>> findScopeBlock(const QString &notes)
{
    const QRegularExpressionMatch match = scopeBlockStart().match(notes);
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_pair(match.capturedStart(), match.capturedEnd());
}

QString scopeItemField(const QString &item, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(item);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

std::optional<InvoiceLineDraft> scopeItemDraft(const QString &item, int madeSoFar, double taxRate)
{
    static const QRegularExpression head(QStringLiteral("\\A\\s*(\\d+)\\.\\s*([^\\r\\n]+)"));
    // [^\S\n] is whitespace other than a newline; it keeps a field from running on into the next
    // line.
    static const QRegularExpression details(QStringLiteral("^[^\\S\\n]*Leistungsdetails:[^\\S\\n]*([^\\n]*)"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression date(
        QStringLiteral("^[^\\S\\n]*Datum:[^\\S\\n]*(\\d{2}\\.\\d{2}\\.\\d{4})"),
        QRegularExpression::MultilineOption);
    // Reads "2,5 Stunde zu 90,00 EUR" as quantity 2,5, label Stunde and price 90,00. The label is
    // matched lazily and may hold several words.
    static const QRegularExpression amount(
        QStringLiteral("^[^\\S\\n]*([\\d.,]+)[^\\S\\n]+([^\\n]+?)[^\\S\\n]+zu[^\\S\\n]+([\\d.,]+)[^\\S\\n]+["
                       "A-Z]{3}[^\\S\\n]*$"),
        QRegularExpression::MultilineOption);

    const QRegularExpressionMatch headMatch = head.match(item);
    if (!headMatch.hasMatch())
        return std::nullopt;
    bool fits = false;
    int position = headMatch.captured(1).toInt(&fits);
    // A number too large for int, such as 99999999999, falls back to the count of drafts made so
    // far plus one.
    if (!fits)
        position = madeSoFar + 1;

    InvoiceLineDraft draft(position, taxRate);
    draft.descriptionController = headMatch.captured(2).trimmed();
    draft.serviceDetailsController = scopeItemField(item, details);
    draft.serviceDateController = isoDateFromAustrianDate(scopeItemField(item, date));
    const QRegularExpressionMatch amountMatch = amount.match(item);
    // Without an amount line the draft keeps the quantity, unit and price it was constructed with.
    if (amountMatch.hasMatch()) {
        draft.quantityController =
            formatDecimalInput(parseOfferFlexibleNumber(amountMatch.captured(1)), 4, 0);
        const OfferLineUnit unit = offerUnitFromLabel(amountMatch.captured(2));
        draft.unitType = unit.unitType;
        draft.customUnitNameController = unit.customUnitName;
        draft.unitPriceController =
            formatDecimalInput(parseOfferFlexibleNumber(amountMatch.captured(3)), 4, 2);
    }
    return draft;
}

QList<InvoiceLineDraft> storedOfferLines(const QJsonObject &offer)
{
    QList<InvoiceLineDraft> drafts;
    for (const QJsonValue &value : offer.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject line = asMap(value);
        if (!line.isEmpty())
            drafts.append(InvoiceLineDraft::fromMap(line));
    }
    // Stable, so lines with equal positions stay in their stored order; a position that is not a
    // number reads as 0.
    std::stable_sort(drafts.begin(), drafts.end(), [](const InvoiceLineDraft &a, const InvoiceLineDraft &b) {
        return a.positionController.toInt() < b.positionController.toInt();
    });
    return drafts;
}

QList<InvoiceLineDraft> scopeBlockLines(const QString &notes, qsizetype textStart, double taxRate)
{
    // The lookahead cuts before the newline and consumes nothing, so the item keeps the number
    // that scopeItemDraft needs. The blank demanded after the dot keeps a line starting with
    // 12.03.2025 from being cut off as an item.
    static const QRegularExpression itemCut(QStringLiteral("(?=\\n\\d+\\.\\s)"));
    QList<InvoiceLineDraft> drafts;
    const QStringList items = notes.mid(textStart).trimmed().split(itemCut);
    for (const QString &item : items) {
        if (item.trimmed().isEmpty())
            continue;
        if (std::optional<InvoiceLineDraft> draft = scopeItemDraft(item, int(drafts.size()), taxRate))
            drafts.append(*draft);
    }
    return drafts;
}

} // namespace

QList<InvoiceLineDraft> offerLineDraftsFromOffer(const QJsonObject &offer, double defaultTaxRate)
{
    QList<InvoiceLineDraft> drafts = storedOfferLines(offer);
    if (!drafts.isEmpty())
        return drafts;
    const double taxRate = offerTaxRateFromAmounts(offer, defaultTaxRate);
    const QString notes = asString(offer.value(QStringLiteral("notes")));
    if (const auto block = findScopeBlock(notes))
        drafts = scopeBlockLines(notes, block->second, taxRate);
    if (!drafts.isEmpty())
        return drafts;

    // Quantity 1 at the net amount keeps the offer's net total as it was stored.
    InvoiceLineDraft flat(1, taxRate);
    flat.descriptionController = QStringLiteral("Angebotsleistung");
    flat.unitType = QStringLiteral("FLAT");
    flat.quantityController = QStringLiteral("1");
    flat.unitPriceController = offerPriceInput(offer.value(QStringLiteral("netAmount")));
    return {flat};
}

QString visibleOfferNotes(const QString &notes)
{
    const auto block = findScopeBlock(notes);
    return (block ? notes.left(block->first) : notes).trimmed();
}

OfferLineUnit offerUnitFromLabel(const QString &label)
{
    const QString key = label.trimmed().toLower();
    if (key == QLatin1String("stunde"))
        return {QStringLiteral("HOUR"), QString()};
    // The umlaut takes two bytes in UTF-8, which QLatin1String would read as two characters, hence
    // the UTF-16 literal.
    if (key == QStringLiteral("stück") || key == QLatin1String("stueck"))
        return {QStringLiteral("PIECE"), QString()};
    if (key.isEmpty() || key == QLatin1String("pauschal") || key == QLatin1String("pauschale"))
        return {QStringLiteral("FLAT"), QString()};
    if (key == QLatin1String("freitext"))
        return {QStringLiteral("CUSTOM"), QStringLiteral("Freitext")};
    return {QStringLiteral("CUSTOM"), label.trimmed()};
}

double parseOfferFlexibleNumber(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QString number = text;
    number.remove(blanks);
    if (number.isEmpty())
        return 0;
    // A comma marks German writing: 1.234,5 loses its dot and becomes 1234.5. Without a comma a
    // dot is the decimal point.
    if (number.contains(QLatin1Char(','))) {
        number.remove(QLatin1Char('.'));
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString isoDateFromAustrianDate(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return QString();
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return QString();
    }
    // Reorders and pads: 5.3.2024 becomes 2024-03-05.
    return QStringLiteral("%1-%2-%3")
        .arg(numbers[2], 4, 10, QLatin1Char('0'))
        .arg(numbers[1], 2, 10, QLatin1Char('0'))
        .arg(numbers[0], 2, 10, QLatin1Char('0'));
}

QString offerPriceInput(const QJsonValue &amount)
{
    return formatDecimalInput(asDouble(amount), 4, 2);
}

double offerTaxRateFromAmounts(const QJsonObject &offer, double defaultTaxRate)
{
    const double net = asDouble(offer.value(QStringLiteral("netAmount")));
    const double tax = asDouble(offer.value(QStringLiteral("taxAmount")));
    // Net 200 with tax 40 gives 20. Tax 0 on a positive net gives a rate of 0, not the default; a
    // net of 0 or less takes the default, which also avoids dividing by zero.
    return net > 0 ? tax / net * 100 : defaultTaxRate;
}

} // namespace torvana

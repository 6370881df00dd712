/*
 * Holds the rules for listing, searching, checking and saving service templates, along with the
 * count text and search of custom units. Templates stay raw JSON objects, and the labels, sort
 * order and search text are derived from their fields on demand. For the editor, the validate
 * functions return a message or nothing, and requestBody then turns the same input into the body
 * of a save. It does not validate again, so the checks have to run first. Nothing here keeps state
 * between calls.
 */
#include "company/catalogue_rules.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/custom_units.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

QString catalogueText(const QJsonObject &object, const char *key)
{
    return asString(object.value(QLatin1String(key)));
}

// No value means the text is acceptable. The length is taken after trimming, as requestBody also
// sends trimmed text, and exactly the maximum still passes: a 40-character code with a blank on
// either side is accepted. The size counts UTF-16 units, so an emoji outside the basic plane uses
// up two.
std::optional<QString> catalogueLengthCheck(const QString &text, int maximum, bool required,
                                            const QString &emptyMessage)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return required ? std::optional<QString>(emptyMessage) : std::nullopt;
    if (trimmed.size() > maximum)
        return QStringLiteral("Maximal %1 Zeichen.").arg(maximum);
    return std::nullopt;
}

} // namespace

QString customUnitCountText(qint64 count)
{
    // Only 1 takes the singular; 0 gives "0 Einheiten".
    if (count == 1)
        return QStringLiteral("1 Einheit");
    return thousands(count) + QStringLiteral(" Einheiten");
}

bool customUnitSearchShown(qsizetype unitCount)
{
    return unitCount >= kCustomUnitSearchThreshold;
}

QList<QJsonObject> visibleCustomUnits(const QList<QJsonObject> &units, const QString &query)
{
    // The query and the names go through the same normalisation; changing it on one side alone
    // would make matching names disappear. Matches keep the order of the input list.
    const QString needle = normalizeInvoiceUnitName(query);
    if (needle.isEmpty())
        return units;
    QList<QJsonObject> shown;
    for (const QJsonObject &unit : units) {
        if (normalizeInvoiceUnitName(catalogueText(unit, "name")).contains(needle))
            shown.append(unit);
    }
    return shown;
}

QString ServiceTemplateCatalogue::unitLabel(const QJsonObject &serviceTemplate)
{
    const QJsonValue type = serviceTemplate.value(QStringLiteral("unitType"));
    // A template with a missing or null type is treated as billed by the hour and labelled
    // "Stunde". A type unknown to the checks below falls through to the end and is shown as it
    // stands.
    const QString unitType = type.isUndefined() || type.isNull() ? QStringLiteral("HOUR") : asString(type);
    if (unitType == QLatin1String("CUSTOM")) {
        const QJsonValue name = serviceTemplate.value(QStringLiteral("customUnitName"));
        return name.isUndefined() ? QStringLiteral("Eigene Einheit") : asString(name);
    }
    if (unitType == QLatin1String("HOUR"))
        return QStringLiteral("Stunde");
    if (unitType == QLatin1String("UNIT"))
        return QStringLiteral("Einheit");
    if (unitType == QLatin1String("FLAT"))
        return QStringLiteral("Pauschal");
    if (unitType == QLatin1String("PIECE"))
        return QStringLiteral("Stück");
    return unitType;
}

QString ServiceTemplateCatalogue::unitPhrase(const QJsonObject &serviceTemplate)
{
    // Flat prices are handled first because the general form would produce "je Pauschal".
    if (asString(serviceTemplate.value(QStringLiteral("unitType"))) == QLatin1String("FLAT"))
        return QStringLiteral("pauschal");
    return QStringLiteral("je ") + unitLabel(serviceTemplate);
}

QString ServiceTemplateCatalogue::priceLabel(double price)
{
    return QStringLiteral("EUR ") +
           QString::number(price, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

int ServiceTemplateCatalogue::compare(const QJsonObject &a, const QJsonObject &b)
{
    // The name is consulted only when the codes are equal.
    const int byCode = catalogueText(a, "serviceCode").compare(catalogueText(b, "serviceCode"));
    if (byCode != 0)
        return byCode;
    return catalogueText(a, "name").compare(catalogueText(b, "name"));
}

QList<QJsonObject> ServiceTemplateCatalogue::sorted(const QList<QJsonObject> &templates)
{
    QList<QJsonObject> list = templates;
    // Works on a copy, so the caller's list keeps its order. The stable sort leaves templates with
    // equal code and name in the order they came in.
    std::stable_sort(list.begin(), list.end(),
                     [](const QJsonObject &a, const QJsonObject &b) { return compare(a, b) < 0; });
    return list;
}

QString ServiceTemplateCatalogue::searchText(const QJsonObject &serviceTemplate)
{
    const QJsonValue price = serviceTemplate.value(QStringLiteral("unitPrice"));
    const QStringList parts = {catalogueText(serviceTemplate, "serviceCode"),
                               catalogueText(serviceTemplate, "name"),
                               catalogueText(serviceTemplate, "description"),
                               unitLabel(serviceTemplate),
                               priceLabel(asDouble(price)),
                               formatMoney(price)};
    // Joined with single blanks, so a query can run across neighbouring fields: code "A1" and name
    // "Beratung" give "a1 beratung ...", which "a1 ber" finds and "beratung a1" does not, unless
    // another field supplies it.
    return parts.join(QLatin1Char(' ')).toLower();
}

QList<QJsonObject> ServiceTemplateCatalogue::visible(const QList<QJsonObject> &templates,
                                                     const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return templates;
    QList<QJsonObject> shown;
    for (const QJsonObject &entry : templates) {
        if (searchText(entry).contains(needle))
            shown.append(entry);
    }
    return shown;
}

QString ServiceTemplateCatalogue::priceInput(double price)
{
    // Zero is written without decimals; other prices get two, such as "120,50" for 120.5, a form
    // that parsePrice reads back.
    if (price == 0)
        return QStringLiteral("0");
    return QString::number(price, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::optional<double> ServiceTemplateCatalogue::parsePrice(const QString &text)
{
    QString plain;
    for (const QChar c : text) {
        // Every comma becomes a point before the check, so "1 234,50" turns into "1234.50" and is
        // accepted, while "1.234,50" turns into "1.234.50" and fails the pattern. A lone point
        // remains a decimal point: "1.234" is read as 1.234, not as 1234.
        if (!c.isSpace())
            plain.append(c == QLatin1Char(',') ? QLatin1Char('.') : c);
    }
    if (plain.isEmpty())
        return std::nullopt;
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(plain).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // An exponent can pass the pattern and still exceed the range of a double, as "1e999" does.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> ServiceTemplateCatalogue::validateName(const QString &text)
{
    return catalogueLengthCheck(text, 180, true, QStringLiteral("Bitte gib einen Namen ein."));
}

std::optional<QString> ServiceTemplateCatalogue::validateCode(const QString &text)
{
    return catalogueLengthCheck(text, 40, true, QStringLiteral("Bitte gib einen Leistungscode ein."));
}

std::optional<QString> ServiceTemplateCatalogue::validateDescription(const QString &text)
{
    // An empty description is valid, so the empty-text message passed here is never returned.
    return catalogueLengthCheck(text, 2000, false, QString());
}

std::optional<QString> ServiceTemplateCatalogue::validateCustomUnit(const QString &text)
{
    return catalogueLengthCheck(text, 80, true, QStringLiteral("Bitte gib eine eigene Einheit an."));
}

std::optional<QString> ServiceTemplateCatalogue::validatePrice(const QString &text)
{
    const std::optional<double> price = parsePrice(text);
    if (!price || *price < 0)
        return QStringLiteral("Bitte gib einen Preis ab 0 ein, z. B. 120 oder 120,50.");
    return std::nullopt;
}

QJsonObject ServiceTemplateCatalogue::requestBody(const Input &input, qint64 selectedCompanyId,
                                                  const std::optional<QJsonObject> &existing)
{
    qint64 companyId = selectedCompanyId;
    if (existing) {
        // A template stays with the company it belongs to, whichever company is selected.
        const qint64 own = asInt(existing->value(QStringLiteral("companyId")));
        // With company 3 selected, a template of company 7 is saved with 7. An existing template
        // without a positive id of its own falls back to the selected company.
        if (own > 0)
            companyId = own;
    }
    const QString description = input.description.trimmed();
    const QString customUnit = input.customUnitName.trimmed();
    const bool custom = input.unitType == QLatin1String("CUSTOM");
    QJsonObject body;
    body.insert(QStringLiteral("companyId"), companyId);
    body.insert(QStringLiteral("name"), input.name.trimmed());
    body.insert(QStringLiteral("serviceCode"), input.code.trimmed().toUpper());
    body.insert(QStringLiteral("description"),
                description.isEmpty() ? QJsonValue() : QJsonValue(description));
    body.insert(QStringLiteral("unitType"), input.unitType);
    // The editor's input may still hold a unit name after the type has changed, so the name is
    // sent only for "CUSTOM" and is null for the other types.
    body.insert(QStringLiteral("customUnitName"),
                custom && !customUnit.isEmpty() ? QJsonValue(customUnit) : QJsonValue());
    // A price that cannot be parsed would be sent as 0 without any message, which is why
    // validatePrice has to have passed before this is called.
    body.insert(QStringLiteral("unitPrice"), roundMoney(parsePrice(input.price).value_or(0)));
    return body;
}

} // namespace torvana

/*
 * Orders service templates, names their unit and filters them by a typed query. Sorting runs
 * through compareServiceTemplates; searching folds the query and the template's visible text with
 * the same normalizeServiceTemplateSearch, so both sides must keep sharing it. The functions hold
 * no state and leave the objects passed in unchanged.
 */
#include "documents/service_template_search.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/invoice_line_units.h"

#include <algorithm>

namespace torvana {

namespace {

QString lowered(const QJsonObject &map, const char *key)
{
    return asString(map.value(QLatin1String(key))).toLower();
}

} // namespace

int compareServiceTemplates(const QJsonObject &a, const QJsonObject &b)
{
    const int byCode =
        QString::compare(lowered(a, "serviceCode"), lowered(b, "serviceCode"), Qt::CaseSensitive);
    if (byCode != 0)
        return byCode;
    return QString::compare(lowered(a, "name"), lowered(b, "name"), Qt::CaseSensitive);
}

QList<QJsonObject> sortServiceTemplates(const QList<QJsonObject> &templates)
{
    QList<QJsonObject> sorted = templates;
    // Stable, so templates that compare equal in code and name keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return compareServiceTemplates(a, b) < 0;
    });
    return sorted;
}

QString normalizeServiceTemplateSearch(const QString &text)
{
    // Lower-casing comes first because only the small umlauts are replaced below: "Ü" becomes "ü"
    // and then "ue".
    QString folded = text.trimmed().toLower();
    folded.replace(QChar(0xE4), QStringLiteral("ae"));
    folded.replace(QChar(0xF6), QStringLiteral("oe"));
    folded.replace(QChar(0xFC), QStringLiteral("ue"));
    folded.replace(QChar(0xDF), QStringLiteral("ss"));
    return folded;
}

QString serviceTemplateUnitLabel(const QJsonObject &serviceTemplate)
{
    const QString unit = asString(serviceTemplate.value(QStringLiteral("unitType")));
    if (unit == QStringLiteral("CUSTOM")) {
        const QJsonValue name = serviceTemplate.value(QStringLiteral("customUnitName"));
        // The fallback is for an absent key only; a name that is present but null or empty goes
        // through asString.
        return name.isUndefined() ? QStringLiteral("Einheit") : asString(name);
    }
    if (invoiceLineUnitCodes().contains(unit))
        return invoiceLineUnitLabel(unit);
    return QStringLiteral("Einheit");
}

bool serviceTemplateMatches(const QJsonObject &serviceTemplate, const QString &query)
{
    const QString folded = normalizeServiceTemplateSearch(query);
    if (folded.isEmpty())
        return true;
    const QStringList parts = {asString(serviceTemplate.value(QStringLiteral("serviceCode"))),
                               asString(serviceTemplate.value(QStringLiteral("name"))),
                               asString(serviceTemplate.value(QStringLiteral("description"))),
                               serviceTemplateUnitLabel(serviceTemplate),
                               formatMoney(serviceTemplate.value(QStringLiteral("unitPrice")))};
    // The parts are joined by spaces into one text, so a query may run from the end of the code
    // into the name, and "Größe" finds "groesse".
    return normalizeServiceTemplateSearch(parts.join(QLatin1Char(' '))).contains(folded);
}

} // namespace torvana

/*
 * Sorts the units of a catalogue and checks a new or changed name against them, leaving the
 * folding and comparing of names to the custom unit helpers. Nothing is stored here; the caller
 * passes in the current units.
 */
#include "documents/custom_unit_settings.h"

#include "core/json_readers.h"
#include "documents/custom_units.h"

#include <algorithm>

namespace torvana {

namespace {

// The message in validateName spells out the 80, so the two must change together.
constexpr int kMaxNameLength = 80;

QString nameOf(const QJsonObject &unit)
{
    return asString(unit.value(QStringLiteral("name")));
}

} // namespace

QList<QJsonObject> CustomUnitSettings::sortByName(const QList<QJsonObject> &units)
{
    QList<QJsonObject> sorted = units;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return compareCustomUnitNames(nameOf(a), nameOf(b)) < 0;
    });
    return sorted;
}

std::optional<QString> CustomUnitSettings::validateName(const QString &name, const QList<QJsonObject> &units,
                                                        std::optional<qint64> ownId)
{
    const QString collapsed = name.simplified();
    if (collapsed.isEmpty())
        return QStringLiteral("Bitte gib einen Namen ein.");
    if (collapsed.size() > kMaxNameLength)
        return QStringLiteral("Der Name darf maximal 80 Zeichen lang sein.");
    if (isStandardInvoiceUnitName(collapsed))
        return QStringLiteral("Diese Einheit ist bereits als Standardeinheit vorhanden.");
    // Case and extra blanks do not count but umlauts do: "Kübel" clashes with " kübel ", not with
    // "Kubel".
    const QString normalized = normalizeInvoiceUnitName(collapsed);
    for (const QJsonObject &unit : units) {
        // Skipping itself lets a unit keep its name or change only its case.
        if (ownId && asInt(unit.value(QStringLiteral("id"))) == *ownId)
            continue;
        if (normalizeInvoiceUnitName(nameOf(unit)) == normalized)
            return QStringLiteral("Diese Einheit gibt es bereits.");
    }
    return std::nullopt;
}

} // namespace torvana

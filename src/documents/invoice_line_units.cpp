/*
 * Turns unit codes into German names for display. The fixed units come from one table, while
 * "CUSTOM" has no row there and falls through to the line's own unit name.
 */
#include "documents/invoice_line_units.h"

namespace torvana {

namespace {

struct UnitNames
{
    const char16_t *code;
    const char16_t *label;
    // Differs from the label only for "FLAT": "Pauschal" as a label, "Pauschale" for one.
    const char16_t *singular;
    const char16_t *plural;
};

constexpr UnitNames kUnits[] = {
    {u"HOUR", u"Stunde", u"Stunde", u"Stunden"},
    {u"UNIT", u"Einheit", u"Einheit", u"Einheiten"},
    {u"FLAT", u"Pauschal", u"Pauschale", u"Pauschalen"},
    {u"PIECE", u"Stück", u"Stück", u"Stück"},
};

// Matches case-sensitively and without trimming; null means custom or unknown.
const UnitNames *findUnit(const QString &unitType)
{
    for (const UnitNames &unit : kUnits) {
        if (unitType == QStringView(unit.code))
            return &unit;
    }
    return nullptr;
}

} // namespace

const QStringList &invoiceLineUnitCodes()
{
    static const QStringList codes = {QStringLiteral("HOUR"), QStringLiteral("UNIT"), QStringLiteral("FLAT"),
                                      QStringLiteral("PIECE"), QStringLiteral("CUSTOM")};
    return codes;
}

QString invoiceLineUnitLabel(const QString &unitType, const QString &customUnitName)
{
    const QString fallback = QStringLiteral("Einheit");
    if (unitType == QLatin1String("CUSTOM")) {
        const QString name = customUnitName.trimmed();
        return name.isEmpty() ? fallback : name;
    }
    if (const UnitNames *unit = findUnit(unitType))
        return QString::fromUtf16(unit->label);
    const QString code = unitType.trimmed();
    return code.isEmpty() ? fallback : code;
}

// 1 gives "Stunde", while 0, 0.5 and 2 give "Stunden". Custom and unknown units have no plural and
// keep their label whatever the quantity.
QString invoiceLineUnitLabelForQuantity(const QString &unitType, double quantity,
                                        const QString &customUnitName)
{
    if (const UnitNames *unit = findUnit(unitType))
        return QString::fromUtf16(quantity == 1 ? unit->singular : unit->plural);
    return invoiceLineUnitLabel(unitType, customUnitName);
}

} // namespace torvana

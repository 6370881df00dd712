#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvana {

// One entry of the unit control. `value` is a standard unit key, "CUSTOM_UNIT:" and a
// company unit name, "create:" and typed text, or an unknown unit type as it stands.
struct InvoiceUnitOption
{
    QString value;
    QString label;
    QString customUnitName;
    // Set only on the entry that adopts what the user typed.
    std::optional<QString> typedText;

    bool operator==(const InvoiceUnitOption &) const = default;
};

// What a pick means for the line.
struct InvoiceUnitSelection
{
    QString unitType;
    QString customUnitName;

    bool operator==(const InvoiceUnitSelection &) const = default;
};

// The standard units, then the company's (sorted, each name once whatever its case),
// then the line's own custom name and an unknown type of the line when the catalogue
// lacks them.
QList<InvoiceUnitOption> invoiceUnitOptions(const QStringList &customUnitNames, const QString &customUnitName,
                                            const QString &unitType);
// The option value that stands for a line's unit.
QString invoiceUnitSelectValue(const QString &unitType, const QString &customUnitName);
InvoiceUnitSelection invoiceUnitFromSelectValue(const QString &value, const QString &customUnitName);
// The options to offer for the typed text, with an entry that adopts the text when no
// label equals it.
QList<InvoiceUnitOption> invoiceUnitAutocompleteOptions(const QList<InvoiceUnitOption> &options,
                                                        const QString &query, const QString &selectedValue);

} // namespace torvana

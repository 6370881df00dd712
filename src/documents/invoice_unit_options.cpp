/*
 * Builds the units offered for an invoice line, narrows them to typed text, and converts between a
 * line's unit type with custom name and the single string value an entry carries. A named custom
 * unit travels as a prefix plus its name, so invoiceUnitSelectValue and invoiceUnitFromSelectValue
 * must agree on that prefix. Text that matches no label exactly yields an extra entry that adopts
 * it as a new unit name.
 */
#include "documents/invoice_unit_options.h"

#include "documents/custom_units.h"
#include "documents/invoice_line_units.h"

#include <QSet>

namespace torvana {

namespace {

const QString kUnitOptionsCustom = QStringLiteral("CUSTOM");
const QString kCustomPrefix = QStringLiteral("CUSTOM_UNIT:");
const QString kCreatePrefix = QStringLiteral("create:");
constexpr int kAdoptedNameLength = 40;

const QList<std::pair<QString, QString>> &standardUnits()
{
    // This order is the order on offer.
    static const QList<std::pair<QString, QString>> units = {
        {QStringLiteral("HOUR"), QStringLiteral("Stunde")},
        {QStringLiteral("UNIT"), QStringLiteral("Einheit")},
        {QStringLiteral("FLAT"), QStringLiteral("Pauschal")},
        {QStringLiteral("PIECE"), QStringLiteral("Stück")},
        {kUnitOptionsCustom, QStringLiteral("Freitext")},
    };
    return units;
}

bool isStandardKey(const QString &type)
{
    for (const auto &[key, label] : standardUnits())
        if (key == type)
            return true;
    return false;
}

} // namespace

QList<InvoiceUnitOption> invoiceUnitOptions(const QStringList &customUnitNames, const QString &customUnitName,
                                            const QString &unitType)
{
    QList<InvoiceUnitOption> options;
    for (const auto &[key, label] : standardUnits())
        options.append(InvoiceUnitOption{key, label, QString(), std::nullopt});

    QSet<QString> added;
    const auto addName = [&](const QString &raw) {
        const QString name = raw.trimmed();
        // Names are compared trimmed and in lower case, and the first spelling wins: "Box"
        // followed by "box " leaves one entry, "Box".
        if (name.isEmpty() || added.contains(name.toLower()))
            return;
        added.insert(name.toLower());
        options.append(InvoiceUnitOption{kCustomPrefix + name, name, name, std::nullopt});
    };
    for (const QString &name : sortCustomUnitNames(customUnitNames))
        addName(name);
    // The line's own name is added even when the company's list lacks it, so the current unit can
    // still be offered.
    if (unitType == kUnitOptionsCustom && !customUnitName.trimmed().isEmpty())
        addName(customUnitName);

    const QString type = unitType.trimmed();
    // A type outside the standard table gets an entry of its own, so a line that carries it still
    // finds its label.
    if (!type.isEmpty() && type != kUnitOptionsCustom && !isStandardKey(type))
        options.append(InvoiceUnitOption{type, invoiceLineUnitLabel(type), QString(), std::nullopt});
    return options;
}

QString invoiceUnitSelectValue(const QString &unitType, const QString &customUnitName)
{
    const QString name = customUnitName.trimmed();
    // CUSTOM with " Box " becomes "CUSTOM_UNIT:Box". Without a name the bare "CUSTOM" stays, which
    // is the value of the "Freitext" entry.
    if (unitType == kUnitOptionsCustom && !name.isEmpty())
        return kCustomPrefix + name;
    return unitType;
}

InvoiceUnitSelection invoiceUnitFromSelectValue(const QString &value, const QString &customUnitName)
{
    if (value.startsWith(kCustomPrefix))
        return {kUnitOptionsCustom, value.mid(kCustomPrefix.size())};
    if (value == kUnitOptionsCustom)
        return {kUnitOptionsCustom, customUnitName};
    // Any other value is a plain type and drops the custom name. Values starting with "create:"
    // have no branch here, so callers must handle entries with typedText first, as
    // InvoiceUnitField::choose does.
    return {value, QString()};
}

QList<InvoiceUnitOption> invoiceUnitAutocompleteOptions(const QList<InvoiceUnitOption> &options,
                                                        const QString &query, const QString &selectedValue)
{
    // "Freitext" only stands for a custom line that has no name yet.
    QList<InvoiceUnitOption> offered;
    for (const InvoiceUnitOption &option : options)
        if (option.value != kUnitOptionsCustom || selectedValue == kUnitOptionsCustom)
            offered.append(option);

    const QString typed = query.trimmed();
    if (typed.isEmpty())
        return offered;

    std::optional<QString> selectedLabel;
    for (const InvoiceUnitOption &option : options) {
        if (option.value == selectedValue) {
            selectedLabel = option.label;
            break;
        }
    }

    const QString needle = typed.toLower();
    QList<InvoiceUnitOption> kept;
    // An exact hit suppresses the adopting entry. Typing "stunde" leaves just the match "Stunde",
    // while "stun" keeps "Stunde" and also offers to use "stun" itself.
    bool exact = selectedLabel && typed == *selectedLabel;
    for (const InvoiceUnitOption &option : offered) {
        const QString label = option.label.toLower();
        if (label.contains(needle))
            kept.append(option);
        if (label == needle)
            exact = true;
    }
    if (exact)
        return kept;

    // Trimmed again because the cut at 40 can leave a space at the end. Only the name is
    // shortened; label and typedText keep the full text.
    const QString name =
        typed.size() <= kAdoptedNameLength ? typed : typed.left(kAdoptedNameLength).trimmed();
    kept.append(InvoiceUnitOption{kCreatePrefix + typed,
                                  QStringLiteral("\u201E") + typed + QStringLiteral("\u201C verwenden"), name,
                                  typed});
    return kept;
}

} // namespace torvana

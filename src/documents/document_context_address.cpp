/*
 * Builds the customer address shown for a document and decides whether there is any customer
 * context or note to show at all. The decision calls the same address function as the display, so
 * the two cannot disagree about what counts as an address. Every field is trimmed on reading, so
 * blanks count as missing.
 */
#include "documents/document_context_address.h"

#include "core/json_readers.h"

#include <QStringList>

namespace torvana {

namespace {

QString trimmed(const QJsonObject &document, const char *key)
{
    return asString(document.value(QLatin1String(key))).trimmed();
}

QString multilineAddress(const QString &addressLine, const QString &postalCode, const QString &city,
                         const QString &country)
{
    QStringList cityParts;
    // Joining only the filled parts gives "1010 Wien", or just "Wien" without a leading space when
    // the postal code is missing.
    for (const QString &part : {postalCode.trimmed(), city.trimmed()})
        if (!part.isEmpty())
            cityParts.append(part);
    const QString cityLine = cityParts.join(QLatin1Char(' '));
    const QString street = addressLine.trimmed();
    // A country alone is no address.
    if (street.isEmpty() && cityLine.isEmpty())
        return QString();
    // The default country must come after the check above; set earlier, it would give every
    // document without an address a line to show.
    const QString land = country.trimmed().isEmpty() ? QStringLiteral("Österreich") : country.trimmed();
    QStringList lines;
    for (const QString &line : {street, cityLine, land})
        if (!line.isEmpty())
            lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

bool hasDocumentContext(const QJsonObject &document, const QString &notes)
{
    for (const char *key :
         {"customerPersonName", "customerEmail", "customerUidNumber", "customerCommercialRegisterNumber"})
        if (!trimmed(document, key).isEmpty())
            return true;
    // The address as the section shows it: a country on its own (or the default one of a
    // document without any address) is nothing to show.
    return !documentAddressMultilineFromDocument(document).isEmpty() || !notes.trimmed().isEmpty();
}

QString documentAddressMultilineFromDocument(const QJsonObject &document)
{
    // A stored address wins outright: it is returned trimmed, the separate fields are not
    // consulted, and no default country is added. Only without it are the lines put together from
    // the parts.
    const QString stored = trimmed(document, "customerAddress");
    if (!stored.isEmpty())
        return stored;
    return multilineAddress(trimmed(document, "customerAddressLine"), trimmed(document, "customerPostalCode"),
                            trimmed(document, "customerCity"), trimmed(document, "customerCountry"));
}

} // namespace torvana

/*
 * Looks up Austrian places by postal code in a tab-separated table embedded as a resource. The
 * table is read on the first lookup of a complete code and then kept for the life of the process.
 * Lookups and validation share one normalisation, which reduces free input to at most four digits,
 * but validation checks just the digit count and does not load the table.
 */
#include "kit/austrian_postal_codes.h"

#include <QFile>
#include <QHash>

// Resources of a static library are registered by hand; this must stand outside any namespace.
static void initPostalCodeResource()
{
    Q_INIT_RESOURCE(austrian_postal_codes);
}

namespace torvana {

namespace {

using PostalCodeTable = QHash<QString, QStringList>;

PostalCodeTable loadTable()
{
    // Has to come before the file is opened, or the resource path would not resolve.
    initPostalCodeResource();
    PostalCodeTable table;
    QFile file(QStringLiteral(":/data/austrian_postal_codes.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("The table of Austrian postal codes is missing from the resources.");
        return table;
    }
    // Many codes serve the same places; sharing one list per distinct value keeps the
    // table small.
    QHash<QString, QStringList> lists;
    const QString content = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(content).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;
        const QString code = line.left(tab).trimmed().toString();
        const QString names = line.mid(tab + 1).trimmed().toString();
        // The raw text after the tab is the key, so lines with identical text share one
        // QStringList through Qt's implicit sharing, and the text is split once.
        auto shared = lists.constFind(names);
        if (shared == lists.cend()) {
            QStringList places;
            // Empty pieces are dropped: "A; B;" yields A and B.
            for (const QString &name : names.split(u';')) {
                const QString place = name.trimmed();
                if (!place.isEmpty())
                    places.append(place);
            }
            shared = lists.insert(names, places);
        }
        // Codes of another length and lines without a place are left out, so a code that is found
        // has at least one place. A repeated code takes the list of its last line.
        if (code.size() == 4 && !shared->isEmpty())
            table.insert(code, *shared);
    }
    table.squeeze();
    return table;
}

const PostalCodeTable &table()
{
    // Initialised once, even with several threads. A failed load is kept too, as an empty table,
    // and is not tried again.
    static const PostalCodeTable codes = loadTable();
    return codes;
}

// QChar::isDigit() would also accept digits of other scripts, which the table's keys would not
// match.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString normalizedAustrianPostalCode(const QString &input)
{
    // Fewer than four digits come back as they are, "10a1" as "101", so callers check the size.
    QString digits;
    for (QChar c : input) {
        if (isAsciiDigit(c)) {
            digits.append(c);
            if (digits.size() == 4)
                break;
        }
    }
    return digits;
}

const QStringList &resolveAustrianCitiesFromPostalCode(const QString &input)
{
    // Static, because the function returns a reference that must outlive the call.
    static const QStringList none;
    const QString code = normalizedAustrianPostalCode(input);
    if (code.size() != 4)
        return none;
    const PostalCodeTable &codes = table();
    const auto found = codes.constFind(code);
    return found == codes.cend() ? none : *found;
}

std::optional<QString> resolveAustrianCityFromPostalCode(const QString &input)
{
    const QStringList &places = resolveAustrianCitiesFromPostalCode(input);
    if (places.isEmpty())
        return std::nullopt;
    return places.first();
}

std::optional<QString> validateAustrianPostalCode(const std::optional<QString> &value)
{
    const QString trimmed = value.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Bitte gib die PLZ ein.");
    if (normalizedAustrianPostalCode(trimmed).size() == 4)
        return std::nullopt;
    return QStringLiteral("Bitte gib eine vierstellige österreichische PLZ ein.");
}

bool isAustrianCountry(const std::optional<QString> &country)
{
    // The whole trimmed entry is compared without regard to case: " AT " matches, "Austria (AT)"
    // does not.
    const QString value = country.value_or(QString()).trimmed().toLower();
    return value.isEmpty() || value == QStringLiteral("österreich") ||
           value == QStringLiteral("osterreich") || value == QStringLiteral("oesterreich") ||
           value == QStringLiteral("austria") || value == QStringLiteral("at");
}

} // namespace torvana

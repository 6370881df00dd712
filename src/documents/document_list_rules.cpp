/*
 * Builds the sort and status choices a document list offers, and applies a status filter and a
 * local search text to JSON records on the device. The filter options and the single status word
 * draw on one German word table, with two filter labels taking precedence over it. Matching works
 * on the record's effective status, while the search text collects a record's readable fields into
 * one lower-case string. No state is kept between calls beyond the constant word table.
 */
#include "documents/document_list_rules.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"

#include <QMap>

namespace torvana {

namespace {

// A filter names the groups of invoices still to be paid, beyond the statuses' own words.
QString documentListStatusFilterLabel(const QString &status)
{
    // Both cases must come before the table lookup: the table has no word for OPEN and reads
    // "Fällig" for OVERDUE, where the filter says "Überfällig".
    if (status == QLatin1String("OPEN"))
        return QStringLiteral("Offen");
    if (status == QLatin1String("OVERDUE"))
        return QStringLiteral("Überfällig");
    // Passing the status as its own list of known ones always satisfies the membership check, so
    // only a status missing from the table gets an empty label.
    return documentStatusWord(status, {status});
}

} // namespace

QList<DocumentListOption> documentListSortOptions(const QString &dateKey, const QString &numberKey,
                                                  const DocumentListOption &deadline, DeadlineSortPlace place)
{
    QList<DocumentListOption> options{
        {dateKey + QStringLiteral(",desc"), QStringLiteral("Datum: neueste zuerst")},
        {dateKey + QStringLiteral(",asc"), QStringLiteral("Datum: älteste zuerst")},
        {numberKey + QStringLiteral(",desc"), QStringLiteral("Nummer: absteigend")},
        {numberKey + QStringLiteral(",asc"), QStringLiteral("Nummer: aufsteigend")},
        {QStringLiteral("grossAmount,desc"), QStringLiteral("Betrag: höchster zuerst")},
        {QStringLiteral("grossAmount,asc"), QStringLiteral("Betrag: niedrigster zuerst")},
        {QStringLiteral("customerName,asc"), QStringLiteral("Kunde: A–Z")},
        {QStringLiteral("customerName,desc"), QStringLiteral("Kunde: Z–A")},
    };
    // Index 2 is the place right after the two date entries, so it has to change if entries are
    // added or moved before it. For the last place, size() is 8 and the insert appends.
    options.insert(place == DeadlineSortPlace::afterDate ? 2 : options.size(), deadline);
    return options;
}

QString documentStatusWord(const QString &status, const QStringList &known)
{
    static const QMap<QString, QString> words{
        {QStringLiteral("DRAFT"), QStringLiteral("Entwurf")},
        {QStringLiteral("FINALIZED"), QStringLiteral("Finalisiert")},
        {QStringLiteral("SENT"), QStringLiteral("Versendet")},
        {QStringLiteral("PAID"), QStringLiteral("Bezahlt")},
        {QStringLiteral("OVERDUE"), QStringLiteral("Fällig")},
        {QStringLiteral("ACCEPTED"), QStringLiteral("Angenommen")},
        {QStringLiteral("DECLINED"), QStringLiteral("Abgelehnt")},
        {QStringLiteral("EXPIRED"), QStringLiteral("Abgelaufen")},
        {QStringLiteral("CANCELLED"), QStringLiteral("Storniert")},
    };
    // Two conditions give an empty word: a status outside `known`, such as PAID against a list of
    // only DRAFT and SENT, and a known status the table lacks.
    return known.contains(status) ? words.value(status) : QString();
}

QString documentListOptionLabel(const QList<DocumentListOption> &options, const QString &key)
{
    // With duplicate keys the first option wins.
    for (const DocumentListOption &option : options)
        if (option.key == key)
            return option.label;
    return key;
}

QList<DocumentListOption> documentStatusFilterOptions(const QString &allLabel, const QStringList &statuses)
{
    QList<DocumentListOption> options{{QStringLiteral("ALL"), allLabel}};
    for (const QString &status : statuses)
        options.append({status, documentListStatusFilterLabel(status)});
    return options;
}

bool documentMatchesStatusFilter(const QJsonObject &record, const QString &status,
                                 const QMap<QString, DocumentStatusRule> &ownRules)
{
    if (status == QLatin1String("ALL"))
        return true;
    const QString effective = documentEffectiveStatus(record);
    const auto own = ownRules.constFind(status);
    // An own rule widens the match and does not replace it: a record passes by its effective
    // status or by the rule. The rule is called without a check for an empty function, so each map
    // entry has to hold a callable one.
    return effective == status || (own != ownRules.cend() && (*own)(record));
}

QString documentHaystack(const QJsonObject &record, const char *numberKey, const QString &statusWord,
                         const QString &ownWord)
{
    const QString currency = asString(record.value(QStringLiteral("currency")));
    const QStringList parts{
        text(record, numberKey),
        text(record, "customerName"),
        text(record, "companyName"),
        text(record, "customerEmail"),
        statusWord,
        ownWord,
        asString(
            asMap(record.value(QStringLiteral("latestEmailDelivery"))).value(QStringLiteral("statusLabel"))),
        formatMoney(record.value(QStringLiteral("grossAmount")),
                    currency.isEmpty() ? QStringLiteral("EUR") : currency),
    };
    // The parts stay in this order with a space between them, so a term can run across
    // neighbouring fields, such as number and customer name. As the text is lower-cased, a term
    // has to be lower-cased too before it is compared.
    return parts.join(QLatin1Char(' ')).toLower();
}

} // namespace torvana

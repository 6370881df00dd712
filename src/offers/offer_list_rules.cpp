/*
 * Turns one OfferListFilters value into two equivalents: query parameters for the service, and a
 * filter and order that run on records already held on the device. The page query builds on the
 * export query, so list and export ask for the same status, validity, year and sort. On the
 * device, the local filter joins the year, search, status and validity tests, and both the
 * fallback page and the sliced variant use it with the same order. The option lists, counts, year
 * choices and summary texts share the "ALL" key. No state is kept between calls beyond constant
 * tables.
 */
#include "offers/offer_list_rules.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/list_page_loading.h"
#include "documents/document_contract.h"
#include "documents/offer_status_rules.h"

#include <QSet>

#include <algorithm>

namespace torvana {

namespace {

const QString kOfferAll = QStringLiteral("ALL");
// Must stay equal to the default sort in OfferListFilters; otherwise untouched filters would count
// as active and raise the badge count.
const QString kOfferDefaultSort = QStringLiteral("offerDate,desc");

} // namespace

// The list is built on the first call and kept in a static, so the returned reference stays valid
// for callers. offerStatusCounts takes its starting keys from here.
const QList<DocumentListOption> &offerStatusFilterOptions()
{
    static const QList<DocumentListOption> options = documentStatusFilterOptions(
        QStringLiteral("Alle Angebote"),
        {QStringLiteral("DRAFT"), QStringLiteral("SENT"), QStringLiteral("ACCEPTED"),
         QStringLiteral("DECLINED"), QStringLiteral("EXPIRED"), QStringLiteral("CANCELLED")});
    return options;
}

const QList<DocumentListOption> &offerValidityFilterOptions()
{
    static const QList<DocumentListOption> options{
        {kOfferAll, QStringLiteral("Alle Fristen")},
        {QStringLiteral("ACTIVE"), QStringLiteral("Offen")},
        {QStringLiteral("EXPIRING"), QStringLiteral("Bald fällig")},
        {QStringLiteral("EXPIRED"), QStringLiteral("Abgelaufen")},
        {QStringLiteral("ACCEPTED"), QStringLiteral("Angenommen")},
    };
    return options;
}

const QList<DocumentListOption> &offerSortOptions()
{
    static const QList<DocumentListOption> options = documentListSortOptions(
        QStringLiteral("offerDate"), QStringLiteral("offerNumber"),
        {QStringLiteral("validUntil,asc"), QStringLiteral("Gültigkeit: endet zuerst")},
        DeadlineSortPlace::last);
    return options;
}

QString offerStatusFilterLabel(const QString &status)
{
    return documentListOptionLabel(offerStatusFilterOptions(), status);
}

// The word goes into the search text of an offer, so typing a German status word can find offers
// on the device too.
QString offerStatusWord(const QString &effectiveStatus)
{
    static const QStringList known{QStringLiteral("DRAFT"),    QStringLiteral("SENT"),
                                   QStringLiteral("ACCEPTED"), QStringLiteral("DECLINED"),
                                   QStringLiteral("EXPIRED"),  QStringLiteral("CANCELLED")};
    return documentStatusWord(effectiveStatus, known);
}

// The resting year is the current one, not "ALL": showing all years counts as an active filter. A
// search of spaces alone does not.
bool offerFiltersActive(const OfferListFilters &filters)
{
    return !filters.search.trimmed().isEmpty() || filters.status != kOfferAll ||
           filters.validity != kOfferAll || filters.year != currentYearFilter() ||
           filters.sort != kOfferDefaultSort;
}

QueryMap offerPageQuery(qint64 companyId, const OfferListFilters &filters, int page)
{
    QueryMap query = offerExportQuery(companyId, filters);
    query.insert(QStringLiteral("page"), QString::number(page));
    query.insert(QStringLiteral("size"), QStringLiteral("10"));
    // The list asks with the search key even when it is blank.
    query.insert(QStringLiteral("search"), filters.search.trimmed());
    return query;
}

QueryMap offerTotalsQuery(qint64 companyId, const QString &validity, const QString &year)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    query.insert(QStringLiteral("page"), QStringLiteral("0"));
    // One record is enough because the caller wants the total of the answer, not its offers.
    query.insert(QStringLiteral("size"), QStringLiteral("1"));
    if (validity != kOfferAll)
        query.insert(QStringLiteral("validity"), validity);
    if (year != kOfferAll)
        query.insert(QStringLiteral("year"), year);
    return query;
}

QueryMap offerExportQuery(qint64 companyId, const OfferListFilters &filters)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    query.insert(QStringLiteral("sort"), filters.sort);
    const QString search = filters.search.trimmed();
    if (!search.isEmpty())
        query.insert(QStringLiteral("search"), search);
    if (filters.status != kOfferAll)
        query.insert(QStringLiteral("status"), filters.status);
    if (filters.validity != kOfferAll)
        query.insert(QStringLiteral("validity"), filters.validity);
    // Just "ALL" is left out, so an empty year would be sent as an empty value; the struct gives
    // the year no default and the caller has to set it.
    if (filters.year != kOfferAll)
        query.insert(QStringLiteral("year"), filters.year);
    return query;
}

// Only "EXPIRED" brings a rule of its own; the other values are left to the shared document
// matching.
bool offerMatchesStatusFilter(const QJsonObject &offer, const QString &status)
{
    // An offer past its date is expired before the service says so.
    static const QMap<QString, DocumentStatusRule> rules{
        {QStringLiteral("EXPIRED"), [](const QJsonObject &record) { return isOfferExpired(record); }}};
    return documentMatchesStatusFilter(offer, status, rules);
}

bool offerMatchesValidity(const QJsonObject &offer, const QString &validity)
{
    if (validity == QLatin1String("ACTIVE"))
        return isOfferActive(offer);
    if (validity == QLatin1String("EXPIRING"))
        return isOfferExpiring(offer);
    if (validity == QLatin1String("EXPIRED"))
        return isOfferExpired(offer);
    if (validity == QLatin1String("ACCEPTED"))
        return documentEffectiveStatus(offer) == validity;
    // "ALL" ends here, and so does an unknown key, which lets every offer through.
    // localOfferValidityTotals relies on this for its "ALL" count.
    return true;
}

QString offerHaystack(const QJsonObject &offer)
{
    return documentHaystack(offer, "offerNumber", offerStatusWord(documentEffectiveStatus(offer)),
                            text(offer, "bindingType"));
}

int compareOffers(const QJsonObject &a, const QJsonObject &b, const QString &sort)
{
    static const LocalSortFields fields{{QStringLiteral("grossAmount")}, {}};
    return compareListRecords(a, b, sort, fields);
}

// The returned function holds copies of the filters and of the trimmed, lower-cased search, so it
// may outlive the argument and prepares the search once, not per offer. The year is tested first,
// which spares offers of other years the building of their search text. The text comparison is
// case-sensitive and so depends on a lower-case haystack.
std::function<bool(const QJsonObject &)> offerLocalFilter(const OfferListFilters &filters)
{
    return [filters, search = filters.search.trimmed().toLower()](const QJsonObject &offer) {
        return recordInYearFilter(offer, QStringLiteral("offerDate"), filters.year) &&
               (search.isEmpty() || offerHaystack(offer).contains(search)) &&
               offerMatchesStatusFilter(offer, filters.status) &&
               offerMatchesValidity(offer, filters.validity);
    };
}

std::function<int(const QJsonObject &, const QJsonObject &)> offerLocalOrder(const QString &sort)
{
    return [sort](const QJsonObject &a, const QJsonObject &b) { return compareOffers(a, b, sort); };
}

QList<QJsonObject> localOfferCandidates(const QList<QJsonObject> &offers, const OfferListFilters &filters)
{
    return filterAndSortRecords(offers, offerLocalFilter(filters), offerLocalOrder(filters.sort));
}

// Not a coroutine itself: it passes on the task of the shared helper. The filter and order given
// to it own their values, so the task does not depend on the filters reference.
QCoro::Task<std::optional<QList<QJsonObject>>> localOfferCandidatesInSlices(const QList<QJsonObject> &offers,
                                                                            const OfferListFilters &filters,
                                                                            std::function<bool()> stillWanted)
{
    return filterAndSortRecordsInSlices(offers, offerLocalFilter(filters), offerLocalOrder(filters.sort),
                                        std::move(stillWanted));
}

PageResult localOfferFallbackPage(const QList<QJsonObject> &offers, const OfferListFilters &filters, int page)
{
    // Filtering and sorting cover the whole list before the page number is applied; cutting first
    // would sort only within a page.
    return PageResult::fromItems(localOfferCandidates(offers, filters), page);
}

// With 10 offers on the page and a total of 37, "ALL" is 37 while the other counts come from those
// 10, so they need not add up to it.
QMap<QString, int> offerStatusCounts(const QList<QJsonObject> &offers, int total)
{
    QMap<QString, int> counts;
    // Starts each status at zero, so a status without offers on the page still has an entry.
    for (const DocumentListOption &option : offerStatusFilterOptions())
        counts.insert(option.key, 0);
    for (const QJsonObject &offer : offers) {
        const QString effective = documentEffectiveStatus(offer);
        for (const char *key : {"DRAFT", "SENT", "ACCEPTED", "DECLINED", "CANCELLED"})
            if (effective == QLatin1String(key))
                ++counts[QLatin1String(key)];
        // Counted apart from the loop above because expiry follows isOfferExpired, the same rule
        // the status filter uses for "EXPIRED", and not the effective status alone.
        if (isOfferExpired(offer))
            ++counts[QStringLiteral("EXPIRED")];
    }
    counts[kOfferAll] = total;
    return counts;
}

QMap<QString, int> localOfferValidityTotals(const QList<QJsonObject> &offers, const QString &year)
{
    QMap<QString, int> totals{{kOfferAll, 0}, {QStringLiteral("ACTIVE"), 0}, {QStringLiteral("EXPIRING"), 0}};
    for (const QJsonObject &offer : offers) {
        if (!recordInYearFilter(offer, QStringLiteral("offerDate"), year))
            continue;
        // The keys of the map are themselves the filters tested, and one offer may raise several:
        // an expiring offer adds one to "EXPIRING" and one to "ALL".
        for (auto total = totals.begin(); total != totals.end(); ++total)
            if (offerMatchesValidity(offer, total.key()))
                ++total.value();
    }
    return totals;
}

// The set drops duplicates and starts with the current year, so the result is never empty. With
// 2025 as the current year, offers of 2021, 2023 and 2023 give 2025, 2023, 2021. Unreadable dates
// and years outside the range add nothing.
QList<int> offerYearOptions(const QList<QJsonObject> &offers)
{
    QSet<int> years{currentYearFilter().toInt()};
    for (const QJsonObject &offer : offers) {
        const std::optional<QDate> date = parseIsoCalendarDate(text(offer, "offerDate"));
        if (!date)
            continue;
        const int year = date->year();
        if (year >= 1900 && year <= 2100)
            years.insert(year);
    }
    QList<int> sorted(years.begin(), years.end());
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    return sorted;
}

// The year is named even at its default, so the text is never empty; status and sort appear only
// when changed. Search and validity are not part of it.
QString offerFilterSummary(const OfferListFilters &filters)
{
    QStringList parts;
    if (filters.status != kOfferAll)
        parts.append(offerStatusFilterLabel(filters.status));
    parts.append(filters.year == kOfferAll ? QStringLiteral("Alle Jahre")
                                           : QStringLiteral("Jahr ") + filters.year);
    if (filters.sort != kOfferDefaultSort)
        parts.append(documentListOptionLabel(offerSortOptions(), filters.sort));
    return parts.join(QStringLiteral(" · "));
}

// Counts the same three choices the summary covers: a status of "SENT" with year "ALL" and the
// default sort gives 2. A search or validity alone leaves it at 0, although offerFiltersActive is
// then true.
int offerFilterBadgeCount(const OfferListFilters &filters)
{
    return int(filters.status != kOfferAll) + int(filters.year != currentYearFilter()) +
           int(filters.sort != kOfferDefaultSort);
}

} // namespace torvana

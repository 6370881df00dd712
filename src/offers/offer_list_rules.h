#pragma once

#include "core/page_result.h"
#include "core/request_options.h"
#include "documents/document_list_rules.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace torvana {

// What the offer list is filtered and sorted by. The year is a year in decimal or "ALL".
struct OfferListFilters
{
    QString search;
    QString status = QStringLiteral("ALL");
    QString validity = QStringLiteral("ALL");
    QString year;
    QString sort = QStringLiteral("offerDate,desc");

    bool operator==(const OfferListFilters &) const = default;
};

// The desktop drop-downs: status ("ALL" first), validity ("Frist") and sort.
const QList<DocumentListOption> &offerStatusFilterOptions();
const QList<DocumentListOption> &offerValidityFilterOptions();
const QList<DocumentListOption> &offerSortOptions();
QString offerStatusFilterLabel(const QString &status);

// The German word of an effective status for the local search; empty for any other value.
QString offerStatusWord(const QString &effectiveStatus);

bool offerFiltersActive(const OfferListFilters &filters);

// One page of the list: the search is sent even when empty; "ALL" filters stay out.
QueryMap offerPageQuery(qint64 companyId, const OfferListFilters &filters, int page);
// A one-item page whose total is the count of a validity ("ALL" sends none) in the year.
QueryMap offerTotalsQuery(qint64 companyId, const QString &validity, const QString &year);
// The export's filters (without page and size): a blank search stays out as well.
QueryMap offerExportQuery(qint64 companyId, const OfferListFilters &filters);

// The local meaning of the filters, for the fallback while the service cannot be reached.
bool offerMatchesStatusFilter(const QJsonObject &offer, const QString &status);
bool offerMatchesValidity(const QJsonObject &offer, const QString &validity);
QString offerHaystack(const QJsonObject &offer);
int compareOffers(const QJsonObject &a, const QJsonObject &b, const QString &sort);
// The filter and the order of the list on the device (see filterAndSortRecords).
std::function<bool(const QJsonObject &)> offerLocalFilter(const OfferListFilters &filters);
std::function<int(const QJsonObject &, const QJsonObject &)> offerLocalOrder(const QString &sort);
QList<QJsonObject> localOfferCandidates(const QList<QJsonObject> &offers, const OfferListFilters &filters);
PageResult localOfferFallbackPage(const QList<QJsonObject> &offers, const OfferListFilters &filters,
                                  int page);
// The same candidates worked out across turns of the event loop (see filterAndSortRecordsInSlices).
QCoro::Task<std::optional<QList<QJsonObject>>>
localOfferCandidatesInSlices(const QList<QJsonObject> &offers, const OfferListFilters &filters,
                             std::function<bool()> stillWanted);

// Counts per status of the offers on the page; "ALL" is the page result's total.
QMap<QString, int> offerStatusCounts(const QList<QJsonObject> &offers, int total);
// "ALL", "ACTIVE" and "EXPIRING" among the offers of the year.
QMap<QString, int> localOfferValidityTotals(const QList<QJsonObject> &offers, const QString &year);

// The current year and the years (1900 to 2100) of the offers' dates, newest first.
QList<int> offerYearOptions(const QList<QJsonObject> &offers);

// The handset filter button: its label and how many choices differ from the defaults.
QString offerFilterSummary(const OfferListFilters &filters);
int offerFilterBadgeCount(const OfferListFilters &filters);

} // namespace torvana

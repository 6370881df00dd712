#pragma once

#include "core/page_result.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace torvana {

// Repeated loads of one kind (a list page, its totals) take a ticket each; only the
// answer of the newest ticket is applied.
class NewestLoadCounter
{
public:
    int start() { return ++m_latest; }
    bool isNewest(int ticket) const { return ticket == m_latest; }
    // Every load still running becomes stale; for a page that closes.
    void dropAll() { ++m_latest; }

private:
    int m_latest = 0;
};

// An empty answer for a page at or beyond the pages the service reports means the list
// shrank meanwhile: the last page to load instead, or nothing when the answer stands.
std::optional<int> pageBeyondTheEnd(const PageResult &answer, int requestedPage);

// The current year in decimal, the default year filter of the document lists.
QString currentYearFilter();
// Whether the record's date (read with parseIsoDate) lies in the year; "ALL" keeps
// every record, and a record without a readable date only there.
bool recordInYearFilter(const QJsonObject &record, const QString &dateKey, const QString &year);

// How the local order reads the fields of a sort key ("field,desc").
struct LocalSortFields
{
    // Compared as numbers (asDouble); every other field as lower-cased text.
    QStringList numeric;
    // Blank values go last in either direction.
    QStringList blankLast;
};

// Negative, zero or positive by the sort key's field; equal values by id. A descending
// order negates the whole result, the id order included.
int compareListRecords(const QJsonObject &a, const QJsonObject &b, const QString &sort,
                       const LocalSortFields &fields);

// The records that pass `keep`, in the order of `compare` (stable).
QList<QJsonObject>
filterAndSortRecords(const QList<QJsonObject> &records, const std::function<bool(const QJsonObject &)> &keep,
                     const std::function<int(const QJsonObject &, const QJsonObject &)> &compare);

// One page (by 10) of those records, as `PageResult::fromItems` pages them: only the records up to
// the page's end are put in order, so a list's first page out of thousands costs a fraction of
// sorting them all.
PageResult filteredRecordsPage(const QList<QJsonObject> &records,
                               const std::function<bool(const QJsonObject &)> &keep,
                               const std::function<int(const QJsonObject &, const QJsonObject &)> &compare,
                               int page);

// The same records in the same order, worked out in slices of about `slice` with a turn of the
// event loop between them: thousands of records would hold up several frames in one go. A list
// that fits one slice is done before the task is first awaited. At every turn `stillWanted` is
// asked first; when it says no (the page went, a newer filter replaced this one) the work stops
// and gives nothing.
QCoro::Task<std::optional<QList<QJsonObject>>>
filterAndSortRecordsInSlices(QList<QJsonObject> records, std::function<bool(const QJsonObject &)> keep,
                             std::function<int(const QJsonObject &, const QJsonObject &)> compare,
                             std::function<bool()> stillWanted,
                             std::chrono::milliseconds slice = std::chrono::milliseconds(4));

} // namespace torvana

/*
 * Decides what a list shows when its records are filtered, ordered and cut into pages in memory,
 * and corrects a page number that lies past the end. The filters and the record comparison are
 * plain functions of their arguments, meant to be handed on as the keep and compare callbacks.
 * Three routes use such callbacks: sort everything at once, sort only as far as one page needs, or
 * sort everything in time slices that give the event loop a turn between them. All three leave
 * records that compare as equal in their incoming order.
 */
#include "core/list_page_loading.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"

#include <QElapsedTimer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace torvana {

// Pages count from 0: asking for page 4 when the answer is empty and reports 3 pages gives 2. The
// result is always smaller than the requested page, so a caller that loads again with it, as
// ListPageLoader::load does, cannot loop forever even if the list keeps shrinking.
std::optional<int> pageBeyondTheEnd(const PageResult &answer, int requestedPage)
{
    if (answer.items.isEmpty() && requestedPage > 0 && answer.totalPages > 0 &&
        requestedPage >= answer.totalPages)
        return answer.totalPages - 1;
    return std::nullopt;
}

QString currentYearFilter()
{
    return QString::number(Clock::now().date().year());
}

// "ALL" also lets through records whose date is missing or unreadable; under a specific year those
// are left out.
bool recordInYearFilter(const QJsonObject &record, const QString &dateKey, const QString &year)
{
    if (year == QLatin1String("ALL"))
        return true;
    const std::optional<QDate> date = parseIsoCalendarDate(asString(record.value(dateKey)));
    return date && QString::number(date->year()) == year;
}

int compareListRecords(const QJsonObject &a, const QJsonObject &b, const QString &sort,
                       const LocalSortFields &fields)
{
    const QStringList parts = sort.split(QLatin1Char(','));
    const QString field = parts.value(0);
    const bool descending = parts.size() > 1 && parts.at(1) == QLatin1String("desc");
    // Decided before the direction is applied, so blank values stay at the end in descending order
    // too. Two blank values go on to the normal comparison and the id.
    if (fields.blankLast.contains(field)) {
        const bool blankA = asString(a.value(field)).trimmed().isEmpty();
        const bool blankB = asString(b.value(field)).trimmed().isEmpty();
        if (blankA != blankB)
            return blankA ? 1 : -1;
    }
    int result = 0;
    if (fields.numeric.contains(field)) {
        const double x = asDouble(a.value(field));
        const double y = asDouble(b.value(field));
        result = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        result = asString(a.value(field)).toLower().compare(asString(b.value(field)).toLower());
        result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    // The id breaks ties so that equal values keep one order between loads; it is reversed along
    // with the field when descending.
    if (result == 0) {
        const qint64 x = asInt(a.value(QStringLiteral("id")));
        const qint64 y = asInt(b.value(QStringLiteral("id")));
        result = x < y ? -1 : (x > y ? 1 : 0);
    }
    return descending ? -result : result;
}

QList<QJsonObject>
filterAndSortRecords(const QList<QJsonObject> &records, const std::function<bool(const QJsonObject &)> &keep,
                     const std::function<int(const QJsonObject &, const QJsonObject &)> &compare)
{
    QList<QJsonObject> kept;
    for (const QJsonObject &record : records)
        if (keep(record))
            kept.append(record);
    std::stable_sort(kept.begin(), kept.end(),
                     [&compare](const QJsonObject &a, const QJsonObject &b) { return compare(a, b) < 0; });
    return kept;
}

PageResult filteredRecordsPage(const QList<QJsonObject> &records,
                               const std::function<bool(const QJsonObject &)> &keep,
                               const std::function<int(const QJsonObject &, const QJsonObject &)> &compare,
                               int page)
{
    // Positions are sorted instead of records, which avoids moving records and gives the tie-break
    // below the original order.
    std::vector<qsizetype> kept;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (keep(records.at(i)))
            kept.push_back(i);
    PageResult result = PageResult::pageOf(int(kept.size()), page);
    // Uses the page held by the result, not the argument. With page 2, size 20 and 95 kept
    // records, first is 40 and end is 60, so only the leading 60 places are put in order. If first
    // lies past the kept records, the page stays empty.
    const std::size_t first = std::size_t(result.page) * std::size_t(result.size);
    const std::size_t end = std::min(kept.size(), first + std::size_t(result.size));
    // Equal records keep their order, as the stable sort keeps it.
    std::partial_sort(kept.begin(), kept.begin() + std::ptrdiff_t(end), kept.end(),
                      [&records, &compare](qsizetype a, qsizetype b) {
                          const int order = compare(records.at(a), records.at(b));
                          return order != 0 ? order < 0 : a < b;
                      });
    for (std::size_t i = first; i < end; ++i)
        result.items.append(records.at(kept[i]));
    return result;
}

// The arguments are taken by value because they must outlive the pauses. After each pause
// stillWanted is asked before keep or compare runs again, and a false answer ends the work with
// nullopt, which differs from an empty list.
QCoro::Task<std::optional<QList<QJsonObject>>>
filterAndSortRecordsInSlices(QList<QJsonObject> records, std::function<bool(const QJsonObject &)> keep,
                             std::function<int(const QJsonObject &, const QJsonObject &)> compare,
                             std::function<bool()> stillWanted, std::chrono::milliseconds slice)
{
    const std::chrono::milliseconds nextTurn(0);
    const qint64 sliceMs = slice.count();
    QElapsedTimer clock;
    clock.start();
    // The clock is read every few records only: reading it costs more than a record.
    constexpr qsizetype checkEvery = 32;

    std::vector<QJsonObject> kept;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (keep(records.at(i)))
            kept.push_back(records.at(i));
        if (i % checkEvery == checkEvery - 1 && clock.elapsed() >= sliceMs) {
            co_await QCoro::sleepFor(nextTurn);
            if (!stillWanted())
                co_return std::nullopt;
            clock.restart();
        }
    }

    // A bottom-up merge sort that can pause anywhere: short runs sorted by insertion, then merged
    // in pairs. Both steps are stable, so the order is the one std::stable_sort gives.
    const std::size_t count = kept.size();
    constexpr std::size_t run = 16;
    for (std::size_t start = 0; start < count; start += run) {
        const std::size_t end = std::min(start + run, count);
        for (std::size_t i = start + 1; i < end; ++i) {
            QJsonObject moving = std::move(kept[i]);
            std::size_t j = i;
            for (; j > start && compare(moving, kept[j - 1]) < 0; --j)
                kept[j] = std::move(kept[j - 1]);
            kept[j] = std::move(moving);
        }
        // Checked between runs only, when no record is held outside the vector; a run of 16 needs
        // at most 120 comparisons.
        if (clock.elapsed() >= sliceMs) {
            co_await QCoro::sleepFor(nextTurn);
            if (!stillWanted())
                co_return std::nullopt;
            clock.restart();
        }
    }
    std::vector<QJsonObject> merged(count);
    // With 40 records, the runs 0-15, 16-31 and 32-39 become 0-31 and 32-39 at width 16, then one
    // run at width 32. A last run without a partner has middle equal to high and is moved over
    // unchanged.
    for (std::size_t width = run; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(low + 2 * width, count);
            std::size_t left = low;
            std::size_t right = middle;
            for (std::size_t out = low; out < high; ++out) {
                // The left one goes first unless the right one is strictly smaller: equal records keep
                // their order.
                if (left < middle && (right >= high || compare(kept[right], kept[left]) >= 0))
                    merged[out] = std::move(kept[left++]);
                else
                    merged[out] = std::move(kept[right++]);
                if (out % checkEvery == checkEvery - 1 && clock.elapsed() >= sliceMs) {
                    co_await QCoro::sleepFor(nextTurn);
                    if (!stillWanted())
                        co_return std::nullopt;
                    clock.restart();
                }
            }
        }
        // Each pass ends with its result back in kept, so the return is right after any number of
        // passes, including none for 16 records or fewer.
        std::swap(kept, merged);
    }
    co_return QList<QJsonObject>(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
}

} // namespace torvana

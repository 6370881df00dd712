/*
 * Builds a page either from a service answer or from a local list. For an answer, readable
 * reported numbers win over the caller's fallbacks; the arithmetic runs in 64 bits and is narrowed
 * to int only at the end. For a local list, pageOf settles the clamped page first and fromItems
 * cuts the items by that frame, so both agree.
 */
#include "core/page_result.h"

#include "core/json_readers.h"

#include <limits>
#include <optional>

namespace torvana {

namespace {

// An integer reading of the first key that holds one; unreadable values fall through.
std::optional<qint64> firstInt(const QJsonObject &object, std::initializer_list<QLatin1String> keys)
{
    for (const QLatin1String key : keys) {
        const QJsonValue value = object.value(key);
        // Doubles as the mark for "unreadable", so a reported value equal to it counts as missing
        // too.
        constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
        const qint64 read = asInt(value, sentinel);
        if (read != sentinel)
            return read;
    }
    return std::nullopt;
}

int clampToInt(qint64 value)
{
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

PageResult PageResult::fromResponse(const QJsonValue &response, int fallbackPage, int fallbackSize)
{
    PageResult result;
    result.items = pageContent(response);
    const QJsonObject object = response.isObject() ? response.toObject() : QJsonObject();
    const qint64 itemCount = result.items.size();

    const qint64 page =
        firstInt(object, {QLatin1String("page"), QLatin1String("number")}).value_or(fallbackPage);
    const qint64 size = firstInt(object, {QLatin1String("size")}).value_or(fallbackSize);
    qint64 total = firstInt(object, {QLatin1String("totalItems"), QLatin1String("totalElements"),
                                     QLatin1String("total")})
                       .value_or(itemCount);
    // Rounded up without adding to the total first: a huge reported total must not overflow.
    const qint64 computedPages = size <= 0   ? 0
                                 : total > 0 ? (total - 1) / size + 1
                                             : (total + size - 1) / size;
    // A reported page count wins; otherwise 41 items at size 20 give (41 - 1) / 20 + 1 = 3 pages.
    const qint64 totalPages =
        firstInt(object, {QLatin1String("totalPages")}).value_or(total != 0 ? computedPages : 0);
    if (total < itemCount)
        total = itemCount;

    // Only negative pages are raised to 0; a page past the end stays as reported.
    result.page = clampToInt(std::max<qint64>(page, 0));
    result.size = size > 0 ? clampToInt(size) : fallbackSize;
    result.totalItems = clampToInt(total);
    result.totalPages = clampToInt(std::max<qint64>(totalPages, 0));
    return result;
}

PageResult PageResult::fromItems(const QList<QJsonObject> &items, int page)
{
    PageResult result = pageOf(int(items.size()), page);
    result.items = items.mid(qsizetype(result.page) * result.size, result.size);
    return result;
}

PageResult PageResult::pageOf(int total, int page)
{
    constexpr int pageSize = 10;
    PageResult result;
    result.totalPages = total == 0 ? 0 : (total + pageSize - 1) / pageSize;
    // 25 records make 3 pages, so a requested page 7 becomes 2 and holds the last 5. An empty list
    // is handled apart because the upper bound would be -1, below the lower one.
    result.page = result.totalPages == 0 ? 0 : std::clamp(page, 0, result.totalPages - 1);
    result.size = pageSize;
    result.totalItems = total;
    return result;
}

} // namespace torvana

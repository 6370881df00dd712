#include "core/list_page_loading.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"

#include <algorithm>

namespace torvana {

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

bool recordInYearFilter(const QJsonObject &record, const QString &dateKey, const QString &year)
{
    if (year == QLatin1String("ALL"))
        return true;
    const std::optional<QDateTime> date = parseIsoDate(asString(record.value(dateKey)));
    return date && QString::number(date->date().year()) == year;
}

int compareListRecords(const QJsonObject &a, const QJsonObject &b, const QString &sort,
                       const LocalSortFields &fields)
{
    const QStringList parts = sort.split(QLatin1Char(','));
    const QString field = parts.value(0);
    const bool descending = parts.size() > 1 && parts.at(1) == QLatin1String("desc");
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

} // namespace torvana

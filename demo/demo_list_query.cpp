/*
 * Turns the query keys of a list request into a checked DemoListQuery and builds the sorted, paged
 * answer from it. The static readers come first: where one refuses, it returns no value and leaves
 * the answer in `refusal`, so a route must look there before it goes on. sort() then orders a
 * whole list, and pageOf() cuts one page out of it. keptPage() hands both results to the
 * collection to keep, the list under a key without page and size, the body under one with them.
 * The collator and the sort keys made from it are held per thread.
 */
#include "demo/demo_list_query.h"

#include "demo/demo_collection.h"
#include "demo/demo_store.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace torvana::demo {

namespace {

// Text that is empty, has trailing letters or exceeds the range of int gives nothing: " 7 " is 7,
// while "7a" and "3000000000" are refused.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Sort keys of texts kept at most (the sample data has some tens of thousands of distinct texts).
constexpr std::size_t kSortKeysKept = 200000;

// Each thread makes its collator at first use. Numeric mode puts "Haus 9" before "Haus 10". Keys
// compare properly only with keys made under the same settings, so changing these later would
// spoil the keys sort() has kept.
QCollator &sortCollator()
{
    static thread_local QCollator collator = [] {
        QCollator made(QLocale(QLocale::German, QLocale::Austria));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return collator;
}

// The number 0 and the boolean false are values, not blanks; a text of spaces is blank.
bool isBlank(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined() ||
           (value.isString() && value.toString().trimmed().isEmpty());
}

} // namespace

// Problems are gathered by key before refusing, so one answer names a bad page, size and sort
// together.
std::optional<DemoListQuery> DemoListQuery::read(const DemoRequest &request, const QStringList &sortFields,
                                                 const QString &defaultSort,
                                                 std::optional<DemoAnswer> &refusal)
{
    DemoListQuery query;
    QMap<QString, QString> fields;
    if (request.hasQuery(QStringLiteral("page"))) {
        const std::optional<int> page = wholeNumber(request.queryValue(QStringLiteral("page")));
        if (!page || *page < 0)
            fields.insert(QStringLiteral("page"), QStringLiteral("Die Seite muss eine Zahl ab 0 sein."));
        else
            query.page = *page;
    }
    // Too large a size is capped, not refused: 5000 becomes 1000, but 0 is an error.
    if (request.hasQuery(QStringLiteral("size"))) {
        const std::optional<int> size = wholeNumber(request.queryValue(QStringLiteral("size")));
        if (!size || *size < 1)
            fields.insert(QStringLiteral("size"),
                          QStringLiteral("Die Seitengröße muss eine Zahl ab 1 sein."));
        else
            query.size = std::min(*size, kMaxSize);
    }
    const QString sort =
        request.hasQuery(QStringLiteral("sort")) ? request.queryValue(QStringLiteral("sort")) : defaultSort;
    // split() gives at least one part even for an empty text, so first() has something to read.
    // "name" sorts ascending, "name,desc" descending, and "name,desc,id" is refused. The default
    // sort passes the same check, so it must name one of `sortFields`.
    const QStringList parts = sort.split(QLatin1Char(','));
    const QString direction = parts.value(1, QStringLiteral("asc")).trimmed().toLower();
    if (parts.size() > 2 || !sortFields.contains(parts.first().trimmed()) ||
        (direction != QLatin1String("asc") && direction != QLatin1String("desc"))) {
        fields.insert(QStringLiteral("sort"),
                      QStringLiteral("Sortierung nach „%1“ ist nicht möglich.").arg(sort));
    } else {
        query.sortField = parts.first().trimmed();
        query.descending = direction == QLatin1String("desc");
    }
    // Lower-cased once here, because matchesSearch() lowers the texts but not the search.
    query.search = request.queryValue(QStringLiteral("search")).trimmed().toLower();
    if (!fields.isEmpty()) {
        refusal = DemoAnswer::validation(fields);
        return std::nullopt;
    }
    return query;
}

// The form of the number is checked before access, so 0, a negative or an unreadable id is a
// validation error, and a readable id without access is forbidden.
std::optional<qint64> DemoListQuery::readCompany(const DemoRequest &request, DemoStore &store,
                                                 std::optional<DemoAnswer> &refusal)
{
    const QString text = request.queryValue(QStringLiteral("companyId")).trimmed();
    bool ok = false;
    const qint64 companyId = text.toLongLong(&ok, 10);
    if (text.isEmpty() || !ok || companyId < 1) {
        refusal = DemoAnswer::validation(
            {{QStringLiteral("companyId"), QStringLiteral("Bitte gib ein Unternehmen an.")}});
        return std::nullopt;
    }
    if (!store.hasCompanyAccess(request.userId, companyId)) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return companyId;
}

// An unknown user without the key gets an empty list, which is not a refusal; no value means that
// readCompany() refused.
std::optional<QList<qint64>> DemoListQuery::readCompanies(const DemoRequest &request, DemoStore &store,
                                                          std::optional<DemoAnswer> &refusal)
{
    if (!request.hasQuery(QStringLiteral("companyId"))) {
        QList<qint64> companies;
        if (const DemoUser *user = store.user(request.userId)) {
            for (const qint64 companyId : user->companyIds)
                if (store.hasCompanyAccess(request.userId, companyId))
                    companies.append(companyId);
        }
        return companies;
    }
    const std::optional<qint64> companyId = readCompany(request, store, refusal);
    if (!companyId)
        return std::nullopt;
    return QList<qint64>{*companyId};
}

// No value has two meanings, an absent key or a refused one, so the caller has to check `refusal`
// to tell them apart.
std::optional<int> DemoListQuery::readNumber(const DemoRequest &request, const QString &key,
                                             std::optional<DemoAnswer> &refusal)
{
    if (!request.hasQuery(key))
        return std::nullopt;
    const std::optional<int> value = wholeNumber(request.queryValue(key));
    if (!value)
        refusal = DemoAnswer::validation({{key, QStringLiteral("Bitte gib eine ganze Zahl an.")}});
    return value;
}

// Filters {"3", "OPEN"} sorted by "name" ascending with the search "abc" give the parts 3, OPEN,
// name, asc, abc. Filters are told apart by position alone, so an unset one needs an empty entry
// rather than being left out.
QString DemoListQuery::listKey(const QStringList &filters) const
{
    // The search goes last: it is the one part that may hold the separator.
    const QChar separator(0x1f);
    return filters.join(separator) + separator + sortField + separator +
           (descending ? QStringLiteral("desc") : QStringLiteral("asc")) + separator + search;
}

// The key itself is thrown away. The collator made here belongs to the calling thread; another
// thread still makes its own at its first sort.
void DemoListQuery::loadCollation()
{
    sortCollator().sortKey(QStringLiteral("Ä"));
}

bool DemoListQuery::matchesSearch(const QStringList &texts) const
{
    if (search.isEmpty())
        return true;
    return std::any_of(texts.begin(), texts.end(),
                       [this](const QString &text) { return text.toLower().contains(search); });
}

// Works in three steps: a key for each item, a sort of the keys, then a new list picked by index.
// `items` stays untouched until the end, which keeps the indexes valid.
void DemoListQuery::sort(QList<QJsonObject> &items, const SortValue &valueOf) const
{
    // Keys are made once per item: comparing through the collator directly is too slow
    // for the large data sets of the benchmarks.
    struct Keyed
    {
        qsizetype index;
        bool blank;
        bool numeric;
        double number;
        // Set only when the value is neither blank nor a number.
        std::optional<QCollatorSortKey> text;
        qint64 id;
    };
    // A text's key depends on nothing but the text: the keys made once are kept for every later sort.
    static thread_local std::unordered_map<QString, QCollatorSortKey> sortKeys;
    // Checked once per call, so a single sort may go past the limit by its own distinct texts.
    if (sortKeys.size() > kSortKeysKept)
        sortKeys.clear();
    const auto sortKeyOf = [](const QString &text) {
        auto kept = sortKeys.find(text);
        if (kept == sortKeys.end())
            kept = sortKeys.emplace(text, sortCollator().sortKey(text)).first;
        return kept->second;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject &item = items.at(i);
        const QJsonValue value = valueOf ? valueOf(item, sortField) : item.value(sortField);
        // A text is read out of the record once: that is most of a key's cost.
        const QString text = value.isString() ? value.toString() : QString();
        // A boolean is neither blank nor numeric, so it sorts by its text, "false" before "true".
        // A record without a numeric "id" counts as id 0 in ties.
        Keyed key{i,
                  value.isString() ? text.trimmed().isEmpty() : isBlank(value),
                  value.isDouble(),
                  value.toDouble(),
                  std::nullopt,
                  item.value(QStringLiteral("id")).toInteger()};
        if (!key.blank && !key.numeric)
            key.text = sortKeyOf(value.isString() ? text : value.toVariant().toString());
        keyed.push_back(std::move(key));
    }
    const bool descending = this->descending;
    // Blanks are settled before the direction is applied, which is what keeps them last in a
    // descending sort too.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const Keyed &a, const Keyed &b) {
        if (a.blank != b.blank)
            return b.blank;
        int order = 0;
        // Two blanks skip this and go straight to the ids. Where a number meets a text, the number
        // comes first in ascending order, so mixed columns still have one consistent order.
        if (!a.blank) {
            if (a.numeric && b.numeric)
                order = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
            else if (a.text && b.text)
                order = a.text->compare(*b.text);
            else
                order = a.numeric ? -1 : 1;
        }
        // The direction covers ties as well: equal values with ids 4 and 9 come out as 9, 4 when
        // descending.
        if (order == 0)
            order = a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
        // Both branches are strict, so equal keys give false either way, as std::stable_sort
        // requires.
        return descending ? order > 0 : order < 0;
    });
    QList<QJsonObject> sorted;
    sorted.reserve(items.size());
    for (const Keyed &key : keyed)
        sorted.append(items.at(key.index));
    items = std::move(sorted);
}

QJsonObject DemoListQuery::pageOf(const QList<QJsonObject> &items, const View &view) const
{
    return pageOf(items, page, size, view);
}

QJsonObject DemoListQuery::pageOf(const QList<QJsonObject> &items, int page, int size, const View &view)
{
    QJsonArray content;
    // Widened before multiplying, since a huge page number times the size could overflow int. A
    // page past the end gives empty content with the true totals.
    const qsizetype first = qsizetype(page) * size;
    for (qsizetype i = first; i < items.size() && i < first + size; ++i)
        content.append(view ? view(items.at(i)) : items.at(i));
    const int total = int(items.size());
    // Rounds up: 41 items at size 20 make (41 + 19) / 20 = 3 pages, and no items make 0. The size
    // must be at least 1, which read() ensures but a direct caller has to see to.
    return QJsonObject{{QStringLiteral("content"), content},
                       {QStringLiteral("page"), page},
                       {QStringLiteral("size"), size},
                       {QStringLiteral("totalElements"), total},
                       {QStringLiteral("totalPages"), (total + size - 1) / size}};
}

DemoAnswer DemoListQuery::keptPage(const DemoCollection &collection, const QString &listKey,
                                   const std::function<QList<QJsonObject>()> &make, const View &view) const
{
    // Page and size are numbers: put first, they keep the key unambiguous.
    const QChar separator(0x1f);
    const QString pageKey = QString::number(page) + separator + QString::number(size) + separator + listKey;
    DemoAnswer answer;
    // Both lambdas capture by reference and must run before this returns. The list is asked for
    // while the body is being made, so the collection has to allow that nesting; another page of
    // the same list can then reuse the sorted records.
    answer.body = collection.derivedBody(pageKey, [&]() {
        const QJsonObject content = pageOf(collection.derivedList(listKey, make), view);
        return QJsonDocument(content).toJson(QJsonDocument::Compact);
    });
    return answer;
}

} // namespace torvana::demo

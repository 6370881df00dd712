#pragma once

#include "demo/demo_answer.h"
#include "demo/demo_request.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace torvana::demo {

class DemoCollection;
class DemoStore;

// The paging, sorting and search keys of a list request ("page", "size", "sort",
// "search"), checked as the service checks them, and the page answer built from them.
class DemoListQuery
{
public:
    static constexpr int kDefaultSize = 20;
    // The client asks for up to 200 units or templates at once; a smaller cap would cut lists silently.
    static constexpr int kMaxSize = 1000;

    // Reads the keys; a refusal is written to `refusal` and nothing is answered.
    static std::optional<DemoListQuery> read(const DemoRequest &request, const QStringList &sortFields,
                                             const QString &defaultSort, std::optional<DemoAnswer> &refusal);
    // "companyId": present, a number, and a company the caller belongs to.
    static std::optional<qint64> readCompany(const DemoRequest &request, DemoStore &store,
                                             std::optional<DemoAnswer> &refusal);
    // The company of "companyId" as readCompany does; without the key, every company the
    // caller has access to, as the service lists across a user's companies.
    static std::optional<QList<qint64>> readCompanies(const DemoRequest &request, DemoStore &store,
                                                      std::optional<DemoAnswer> &refusal);
    // An optional whole-number key such as "year"; absent gives nothing.
    static std::optional<int> readNumber(const DemoRequest &request, const QString &key,
                                         std::optional<DemoAnswer> &refusal);

    int page = 0;
    int size = kDefaultSize;
    QString sortField;
    bool descending = false;
    QString search;

    // The key of a filtered, sorted list (DemoCollection::derivedList): the filters, which must not
    // hold the separator U+001F, then the sort and the search; page and size are not part of it.
    QString listKey(const QStringList &filters) const;
    // Loads the collation data the sorting needs, which takes milliseconds the first time; the
    // demo does it when it starts rather than in its first list answer.
    static void loadCollation();
    // Whether the lower-cased search text occurs in one of the texts (an empty search matches).
    bool matchesSearch(const QStringList &texts) const;
    using SortValue = std::function<QJsonValue(const QJsonObject &item, const QString &field)>;
    // Sorts by the sort field (or what `valueOf` makes of it); blank values go last in
    // either direction, ties by id.
    void sort(QList<QJsonObject> &items, const SortValue &valueOf = {}) const;
    // What a stored record looks like in an answer; made only for the records on the page.
    using View = std::function<QJsonObject(const QJsonObject &record)>;
    // {"content", "page", "size", "totalElements", "totalPages"}.
    QJsonObject pageOf(const QList<QJsonObject> &items, const View &view = {}) const;
    static QJsonObject pageOf(const QList<QJsonObject> &items, int page, int size, const View &view = {});
    // The page answer of the list `make` builds, kept in `collection` under `listKey` (see listKey())
    // until its records change; so is the page's body. `view` must depend on nothing but the record
    // and what the key names.
    DemoAnswer keptPage(const DemoCollection &collection, const QString &listKey,
                        const std::function<QList<QJsonObject>()> &make, const View &view = {}) const;
};

} // namespace torvana::demo

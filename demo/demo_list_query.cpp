#include "demo/demo_list_query.h"

#include "demo/demo_store.h"

#include <QCollator>
#include <QJsonArray>
#include <QLocale>

#include <algorithm>

namespace torvana::demo {

namespace {

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool isBlank(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined() ||
           (value.isString() && value.toString().trimmed().isEmpty());
}

} // namespace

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
    query.search = request.queryValue(QStringLiteral("search")).trimmed().toLower();
    if (!fields.isEmpty()) {
        refusal = DemoAnswer::validation(fields);
        return std::nullopt;
    }
    return query;
}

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

bool DemoListQuery::matchesSearch(const QStringList &texts) const
{
    if (search.isEmpty())
        return true;
    return std::any_of(texts.begin(), texts.end(),
                       [this](const QString &text) { return text.toLower().contains(search); });
}

void DemoListQuery::sort(QList<QJsonObject> &items, const SortValue &valueOf) const
{
    QCollator collator(QLocale(QLocale::German, QLocale::Austria));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const QString field = sortField;
    const bool descending = this->descending;
    std::stable_sort(items.begin(), items.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        const QJsonValue left = valueOf ? valueOf(a, field) : a.value(field);
        const QJsonValue right = valueOf ? valueOf(b, field) : b.value(field);
        const bool leftBlank = isBlank(left);
        const bool rightBlank = isBlank(right);
        if (leftBlank != rightBlank)
            return rightBlank;
        int order = 0;
        if (!leftBlank) {
            if (left.isDouble() && right.isDouble())
                order =
                    left.toDouble() < right.toDouble() ? -1 : (left.toDouble() > right.toDouble() ? 1 : 0);
            else
                order = collator.compare(left.toVariant().toString(), right.toVariant().toString());
        }
        if (order == 0) {
            const qint64 leftId = a.value(QStringLiteral("id")).toInteger();
            const qint64 rightId = b.value(QStringLiteral("id")).toInteger();
            order = leftId < rightId ? -1 : (leftId > rightId ? 1 : 0);
        }
        return descending ? order > 0 : order < 0;
    });
}

QJsonObject DemoListQuery::pageOf(const QList<QJsonObject> &items) const
{
    return pageOf(items, page, size);
}

QJsonObject DemoListQuery::pageOf(const QList<QJsonObject> &items, int page, int size)
{
    QJsonArray content;
    const qsizetype first = qsizetype(page) * size;
    for (qsizetype i = first; i < items.size() && i < first + size; ++i)
        content.append(items.at(i));
    const int total = int(items.size());
    return QJsonObject{{QStringLiteral("content"), content},
                       {QStringLiteral("page"), page},
                       {QStringLiteral("size"), size},
                       {QStringLiteral("totalElements"), total},
                       {QStringLiteral("totalPages"), (total + size - 1) / size}};
}

} // namespace torvana::demo

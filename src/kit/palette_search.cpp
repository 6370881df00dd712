#include "kit/palette_search.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"

namespace torvana {

QCoro::Task<QList<QJsonObject>> searchCompanyRecords(AppController &controller, QString path,
                                                     qint64 companyId, QString text)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    query.insert(QStringLiteral("search"), text);
    query.insert(QStringLiteral("page"), QStringLiteral("0"));
    query.insert(QStringLiteral("size"), QStringLiteral("5"));
    const RequestOptions options = RequestOptions().withQuery(query);
    const QJsonValue answer = co_await controller.request(QStringLiteral("GET"), path, options);
    co_return pageContent(answer);
}

QString paletteDocumentAmount(const QJsonObject &document)
{
    QString currency = asString(document.value(QStringLiteral("currency"))).trimmed();
    if (currency.isEmpty())
        currency = QStringLiteral("EUR");
    return formatMoney(document.value(QStringLiteral("grossAmount")), currency);
}

} // namespace torvana

#include "dunning/dunning_api.h"

#include "core/app_controller.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

const QString kNoticesPath = QStringLiteral("/api/dunning/notices");

} // namespace

QCoro::Task<QList<QJsonObject>> fetchCustomerDunningNotices(AppController &controller, qint64 customerId)
{
    QueryMap query;
    query.insert(QStringLiteral("customerId"), QString::number(customerId));
    query.insert(QStringLiteral("page"), QStringLiteral("0"));
    query.insert(QStringLiteral("size"), QStringLiteral("100"));
    const RequestOptions options = RequestOptions().withQuery(query);
    const QJsonValue answer = co_await controller.request(QStringLiteral("GET"), kNoticesPath, options);
    co_return pageContent(answer);
}

QCoro::Task<QByteArray> fetchDunningNoticePdf(AppController &controller, qint64 noticeId)
{
    return controller.requestBytes(QStringLiteral("GET"), kNoticesPath + QLatin1Char('/') +
                                                              QString::number(noticeId) +
                                                              QStringLiteral("/pdf"));
}

} // namespace torvana

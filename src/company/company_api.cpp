#include "company/company_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/json_readers.h"

namespace torvana {

QCoro::Task<QList<QJsonObject>> listCompanies(AppController &controller)
{
    // The same list the core load reads; core owns its endpoint.
    const QJsonValue answer = co_await fetchCompanies(controller);
    co_return pageContent(answer);
}

QCoro::Task<QJsonValue> createCompany(AppController &controller, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("POST"), companiesPath(), options);
}

QCoro::Task<QJsonValue> updateCompany(AppController &controller, qint64 companyId, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    const QString path = companiesPath() + QLatin1Char('/') + QString::number(companyId);
    co_return co_await controller.request(QStringLiteral("PUT"), path, options);
}

QCoro::Task<QJsonValue> fetchCustomUnitPage(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("size"), QStringLiteral("200"));
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    const RequestOptions options = RequestOptions().withQuery(query);
    co_return co_await controller.request(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                                          options);
}

QCoro::Task<QList<QJsonObject>> listServiceTemplates(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("size"), QStringLiteral("200"));
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    const RequestOptions options = RequestOptions().withQuery(query);
    const QJsonValue answer =
        co_await controller.request(QStringLiteral("GET"), serviceTemplatesPath(), options);
    co_return pageContent(answer);
}

QCoro::Task<QJsonValue> createServiceTemplate(AppController &controller, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("POST"), serviceTemplatesPath(), options);
}

} // namespace torvana

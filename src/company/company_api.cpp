#include "company/company_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

const QString &customUnitsPath()
{
    static const QString path = QStringLiteral("/api/custom-units");
    return path;
}

QString catalogueEntryPath(const QString &collection, qint64 id)
{
    return collection + QLatin1Char('/') + QString::number(id);
}

QString companyAccessPath(qint64 companyId)
{
    return companiesPath() + QLatin1Char('/') + QString::number(companyId) + QStringLiteral("/access");
}

} // namespace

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

QCoro::Task<QJsonValue> fetchInvoiceTemplatePreviews(AppController &controller, qint64 companyId)
{
    QueryMap query;
    if (companyId >= 1)
        query.insert(QStringLiteral("companyId"), QString::number(companyId));
    const RequestOptions options = RequestOptions().withQuery(query);
    co_return co_await controller.request(QStringLiteral("GET"),
                                          QStringLiteral("/api/invoice-template-previews"), options);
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
    co_return co_await controller.request(QStringLiteral("GET"), customUnitsPath(), options);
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

QCoro::Task<QJsonValue> updateServiceTemplate(AppController &controller, qint64 templateId, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("PUT"),
                                          catalogueEntryPath(serviceTemplatesPath(), templateId), options);
}

QCoro::Task<void> deleteServiceTemplate(AppController &controller, qint64 templateId)
{
    co_await controller.request(QStringLiteral("DELETE"),
                                catalogueEntryPath(serviceTemplatesPath(), templateId));
}

QCoro::Task<QJsonValue> createCustomUnit(AppController &controller, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("POST"), customUnitsPath(), options);
}

QCoro::Task<QJsonValue> updateCustomUnit(AppController &controller, qint64 unitId, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("PUT"),
                                          catalogueEntryPath(customUnitsPath(), unitId), options);
}

QCoro::Task<void> deleteCustomUnit(AppController &controller, qint64 unitId)
{
    co_await controller.request(QStringLiteral("DELETE"), catalogueEntryPath(customUnitsPath(), unitId));
}

QCoro::Task<QList<QJsonObject>> fetchCompanyAccesses(AppController &controller, qint64 companyId)
{
    const QJsonValue answer =
        co_await controller.request(QStringLiteral("GET"), companyAccessPath(companyId));
    co_return pageContent(answer);
}

QCoro::Task<QJsonValue> saveCompanyAccess(AppController &controller, qint64 companyId, QString email,
                                          QString role)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("role"), role);
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("POST"), companyAccessPath(companyId), options);
}

QCoro::Task<void> removeCompanyAccess(AppController &controller, qint64 companyId, qint64 userId)
{
    const QString path = companyAccessPath(companyId) + QLatin1Char('/') + QString::number(userId);
    co_await controller.request(QStringLiteral("DELETE"), path);
}

} // namespace torvana

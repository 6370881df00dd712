/*
 * Sends the list, create, update and delete requests for custom units and service templates
 * through the controller. The lists name the company in the query, while creates and updates pass
 * the caller's body on unchanged, so a company id the service needs must already be in it. Single
 * entries are addressed by their id in the path.
 */
#include "core/company_catalogue_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

// Made on the first call, so it does not depend on the order in which globals of different source
// files are initialised.
const QString &catalogueCustomUnitsPath()
{
    static const QString path = QStringLiteral("/api/custom-units");
    return path;
}

// "/api/custom-units" and 7 give "/api/custom-units/7".
QString catalogueEntryPath(const QString &collection, qint64 id)
{
    return collection + QLatin1Char('/') + QString::number(id);
}

} // namespace

QCoro::Task<QJsonValue> fetchCustomUnitPage(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("size"), QStringLiteral("200"));
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    // A local of the coroutine, so the options live until the answer has arrived.
    const RequestOptions options = RequestOptions().withQuery(query);
    co_return co_await controller.request(QStringLiteral("GET"), catalogueCustomUnitsPath(), options);
}

QCoro::Task<QList<QJsonObject>> listServiceTemplates(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("size"), QStringLiteral("200"));
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    const RequestOptions options = RequestOptions().withQuery(query);
    const QJsonValue answer =
        co_await controller.request(QStringLiteral("GET"), serviceTemplatesPath(), options);
    // Unwraps the page into its entries, whereas fetchCustomUnitPage passes the answer on as it
    // came.
    co_return pageContent(answer);
}

QCoro::Task<QJsonValue> createServiceTemplate(AppController &controller, QJsonObject body)
{
    // The body is taken by value, so the coroutine owns it even if the caller's object is gone
    // before the answer.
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
    // Awaited although the answer is dropped, so the task ends only once the request has.
    co_await controller.request(QStringLiteral("DELETE"),
                                catalogueEntryPath(serviceTemplatesPath(), templateId));
}

QCoro::Task<QJsonValue> createCustomUnit(AppController &controller, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("POST"), catalogueCustomUnitsPath(), options);
}

QCoro::Task<QJsonValue> updateCustomUnit(AppController &controller, qint64 unitId, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    // The unit to change is chosen by the id in the path alone; the body is not checked against
    // it.
    co_return co_await controller.request(QStringLiteral("PUT"),
                                          catalogueEntryPath(catalogueCustomUnitsPath(), unitId), options);
}

QCoro::Task<void> deleteCustomUnit(AppController &controller, qint64 unitId)
{
    co_await controller.request(QStringLiteral("DELETE"),
                                catalogueEntryPath(catalogueCustomUnitsPath(), unitId));
}

} // namespace torvana

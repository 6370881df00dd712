/*
 * Wraps the company requests of the service as coroutines over the controller's request method.
 * Each one builds a path and options and returns the JSON answer, or its list of objects where
 * pageContent unpacks it. Nothing is caught here, so a failure reaches the awaiting caller as an
 * exception. The controller is held by reference and must outlive the running task.
 */
#include "company/company_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

// For company 7 this is the companies path followed by "/7/access"; removal appends the user id to
// it.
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

// The body is taken by value so that it lives in the coroutine frame and does not depend on the
// caller's object during the request.
QCoro::Task<QJsonValue> createCompany(AppController &controller, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("POST"), companiesPath(), options);
}

QCoro::Task<QJsonValue> fetchInvoiceTemplatePreviews(AppController &controller, qint64 companyId)
{
    QueryMap query;
    // An id below 1 stands for no company and leaves the parameter out: 0 sends an empty query, 7
    // sends companyId=7.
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

QCoro::Task<QList<QJsonObject>> fetchCompanyAccesses(AppController &controller, qint64 companyId)
{
    const QJsonValue answer =
        co_await controller.request(QStringLiteral("GET"), companyAccessPath(companyId));
    co_return pageContent(answer);
}

// The user is named by e-mail here, while removeCompanyAccess needs the user id.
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
    // The answer is dropped, so only an exception tells the caller that the removal failed.
    co_await controller.request(QStringLiteral("DELETE"), path);
}

} // namespace torvana

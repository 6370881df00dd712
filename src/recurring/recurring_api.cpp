/*
 * Builds the service requests for recurring invoices and sends them through the controller. Lists
 * are fetched page by page up to a limit, a new series goes through sendKeyed(), and the other
 * calls are plain requests on the path of one series. Pausing, resuming and archiving pass the
 * version on as its own argument, while an update expects it inside the body.
 */
#include "recurring/recurring_api.h"

#include "core/app_controller.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

const QString kSeriesPath = QStringLiteral("/api/recurring-invoices");

// Series 42 gives "/api/recurring-invoices/42"; callers append "/invoices" or "/active" to it.
QString recurringSeriesPath(qint64 seriesId)
{
    return kSeriesPath + QLatin1Char('/') + QString::number(seriesId);
}

// The version goes back as it was received; a number keeps no decimals in the query.
QString recurringVersionText(const QJsonValue &version)
{
    if (version.isDouble()) {
        const double number = version.toDouble();
        // Compares the number with its whole part: 7.0 passes and is written as "7", while 2.5
        // differs from 2 and goes through asString() below.
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
    }
    return asString(version);
}

} // namespace

QCoro::Task<QList<QJsonObject>> fetchRecurringInvoices(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    return controller.requestAllPages(kSeriesPath, query, 10);
}

QCoro::Task<QJsonValue> fetchRecurringInvoice(AppController &controller, qint64 seriesId)
{
    return controller.request(QStringLiteral("GET"), recurringSeriesPath(seriesId));
}

QCoro::Task<QList<QJsonObject>> fetchRecurringInvoiceInvoices(AppController &controller, qint64 seriesId)
{
    return controller.requestAllPages(recurringSeriesPath(seriesId) + QStringLiteral("/invoices"), {}, 5);
}

QCoro::Task<QJsonValue> createRecurringInvoice(AppController &controller, KeyedRequestPtr request,
                                               QJsonObject body)
{
    // The request pointer is moved on, so this coroutine holds no share in it while it waits.
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("POST"), kSeriesPath, body);
}

QCoro::Task<QJsonValue> updateRecurringInvoice(AppController &controller, qint64 seriesId, QJsonObject body)
{
    // The options live in this coroutine's frame, and awaiting here instead of returning the inner
    // task keeps them alive until the answer is in.
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("PUT"), recurringSeriesPath(seriesId), options);
}

QCoro::Task<QJsonValue> setRecurringInvoiceActive(AppController &controller, qint64 seriesId, bool active,
                                                  QJsonValue version)
{
    QJsonObject body;
    body.insert(QStringLiteral("active"), active);
    // Inside a JSON body the version keeps the type it was received with, so it needs no
    // conversion to text.
    body.insert(QStringLiteral("version"), version);
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("PUT"),
                                          recurringSeriesPath(seriesId) + QStringLiteral("/active"), options);
}

QCoro::Task<void> archiveRecurringInvoice(AppController &controller, qint64 seriesId, QJsonValue version)
{
    QueryMap query;
    // This request carries no body, so the version travels in the query and has to become text
    // first.
    query.insert(QStringLiteral("version"), recurringVersionText(version));
    const RequestOptions options = RequestOptions().withQuery(query);
    co_await controller.request(QStringLiteral("DELETE"), recurringSeriesPath(seriesId), options);
}

} // namespace torvana

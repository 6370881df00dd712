#include "recurring/recurring_api.h"

#include "core/app_controller.h"

namespace torvana {

namespace {

const QString kSeriesPath = QStringLiteral("/api/recurring-invoices");

} // namespace

QCoro::Task<QList<QJsonObject>> fetchRecurringInvoices(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    return controller.requestAllPages(kSeriesPath, query, 10);
}

QCoro::Task<QJsonValue> fetchRecurringInvoice(AppController &controller, qint64 seriesId)
{
    return controller.request(QStringLiteral("GET"),
                              kSeriesPath + QLatin1Char('/') + QString::number(seriesId));
}

} // namespace torvana

#pragma once

#include "core/keyed_request.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// Every recurring series of the company, in pages (at most 10).
QCoro::Task<QList<QJsonObject>> fetchRecurringInvoices(AppController &controller, qint64 companyId);
// One series with its invoice template.
QCoro::Task<QJsonValue> fetchRecurringInvoice(AppController &controller, qint64 seriesId);
// The invoices the series has written, in pages (at most 5).
QCoro::Task<QList<QJsonObject>> fetchRecurringInvoiceInvoices(AppController &controller, qint64 seriesId);
// A new series; the key makes a repeated request create it only once.
QCoro::Task<QJsonValue> createRecurringInvoice(AppController &controller, KeyedRequestPtr request,
                                               QJsonObject body);
// The whole series, carrying the version it was read with.
QCoro::Task<QJsonValue> updateRecurringInvoice(AppController &controller, qint64 seriesId, QJsonObject body);
// Pauses (false) or resumes (true) the series.
QCoro::Task<QJsonValue> setRecurringInvoiceActive(AppController &controller, qint64 seriesId, bool active,
                                                  QJsonValue version);
// Ends the series for good; its invoices stay.
QCoro::Task<void> archiveRecurringInvoice(AppController &controller, qint64 seriesId, QJsonValue version);

} // namespace torvana

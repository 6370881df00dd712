#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The company's invoices the service finds for the search term: the first page of `limit`.
QCoro::Task<QList<QJsonObject>> searchInvoices(AppController &controller, qint64 companyId, QString term,
                                               int limit);

// The number the service would give the company's next invoice dated `isoDate`; empty when it
// proposes none.
QCoro::Task<QString> fetchNextInvoiceNumber(AppController &controller, qint64 companyId, QString isoDate);

// The service's rewrite of an invoice line's details; empty when it wrote none.
QCoro::Task<QString> improveInvoiceLineDetails(AppController &controller, QString description,
                                               QString serviceDetails, QString documentContext);

} // namespace torvana

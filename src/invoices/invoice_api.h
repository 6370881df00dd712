#pragma once

#include "invoices/document_email.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The company's invoices the service finds for the search term: the first page of `limit`.
QCoro::Task<QList<QJsonObject>> searchInvoices(AppController &controller, qint64 companyId, QString term,
                                               int limit);

// The e-mail of the invoice or offer as the service would send it: GET without a personal
// message, POST with it.
QCoro::Task<QJsonObject> fetchDocumentEmailPreview(AppController &controller, DocumentEmailKind kind,
                                                   qint64 documentId, QString message);

// Sends the document by e-mail under the request's idempotency key, with the document's
// version so that a stale send is refused; answers the service's delivery record after
// checking that the delivery was not reported as failed.
QCoro::Task<QJsonObject> sendDocumentEmail(AppController &controller, DocumentEmailKind kind,
                                           QJsonObject document, DocumentEmailRequest request);

} // namespace torvana

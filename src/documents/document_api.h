#pragma once

#include "documents/document_email.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// Service calls that invoices and offers share: their e-mail, its delivery record and the
// text improvement of a line.

// The newest e-mail delivery of the document ("INVOICE" or "OFFER"); empty when there is none.
QCoro::Task<QJsonObject> fetchLatestEmailDelivery(AppController &controller, QString documentType,
                                                  qint64 documentId);

// The service's rewrite of a document line's details; `contextKind` is "INVOICE_LINE" or
// "OFFER_LINE".
QCoro::Task<QString> improveDocumentLineDetails(AppController &controller, QString description,
                                                QString serviceDetails, QString contextKind,
                                                QString documentContext);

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

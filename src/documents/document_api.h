#pragma once

#include "core/keyed_request.h"
#include "core/request_options.h"
#include "documents/document_email.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// Service calls that invoices and offers share: their lists and search, their e-mail, its
// delivery record and the text improvement of a line.

// The service's collection of one kind of document.
enum class DocumentCollection { invoices, offers };

// "/api/invoices" or "/api/offers"; a document's own path is this, "/" and its id.
const QString &documentCollectionPath(DocumentCollection collection);
QString documentRecordPath(DocumentCollection collection, qint64 documentId);

// One stored document.
QCoro::Task<QJsonValue> fetchDocument(AppController &controller, DocumentCollection collection,
                                      qint64 documentId);
// Creates the document as the keyed request, so that a retry after a lost answer stores
// nothing twice (a held request repeats its first body; `body` is then not sent).
QCoro::Task<QJsonValue> createDocument(AppController &controller, DocumentCollection collection,
                                       KeyedRequestPtr request, QJsonObject body);
// Saves the whole document; the body names the version it was edited from, so a stale copy
// is refused with 409.
QCoro::Task<QJsonValue> updateDocument(AppController &controller, DocumentCollection collection,
                                       qint64 documentId, QJsonObject body);
// The same save under its kept request: after a lost answer the next attempt repeats the first
// body unchanged (`body` is then not sent).
QCoro::Task<QJsonValue> saveDocument(AppController &controller, DocumentCollection collection,
                                     qint64 documentId, KeyedRequestPtr request, QJsonObject body);

// The company's documents the service finds for the search term: the first page of `limit`.
QCoro::Task<QList<QJsonObject>> searchDocuments(AppController &controller, DocumentCollection collection,
                                                qint64 companyId, QString term, int limit);
// One page of a document list; the query carries the company, filters, sort, page and size.
QCoro::Task<QJsonValue> fetchDocumentListPage(AppController &controller, DocumentCollection collection,
                                              QueryMap query);
// Every document the list query matches, read in pages of 100, at most `maxPages` of them.
QCoro::Task<QList<QJsonObject>> fetchAllListedDocuments(AppController &controller,
                                                        DocumentCollection collection, QueryMap query,
                                                        int maxPages);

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

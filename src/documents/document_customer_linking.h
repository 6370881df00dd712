#pragma once

#include "core/keyed_request.h"
#include "documents/document_recipient_draft.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

class AppController;

// The customer of the company that a saved document belongs to. A document with a
// customer id is linked by that id alone; without one, by its recipient name (and
// address, to tell namesakes apart).
std::optional<QJsonObject> findLinkedDocumentCustomerIn(const QList<QJsonObject> &customers,
                                                        const QJsonObject &document, qint64 companyId);
// The same over the controller's cached customers, for the document's company.
std::optional<QJsonObject> findLinkedDocumentCustomer(AppController &controller, const QJsonObject &document);
// The cached customer, else the one the service has under the document's customer id,
// else (without an id, or when the service no longer knows it) a search by name.
// Never fails: a failed lookup gives none.
QCoro::Task<std::optional<QJsonObject>> resolveLinkedDocumentCustomer(AppController &controller,
                                                                      QJsonObject document);

// After a send: stores the address at the linked customer when that customer has none.
// Answers the sentence the caller appends to its success message, or "".
QCoro::Task<QString> storeSentDocumentRecipientAtLinkedCustomer(AppController &controller,
                                                                QJsonObject document, QJsonObject sentTo,
                                                                QString fallbackAddress,
                                                                std::optional<QJsonObject> linkedCustomer);
// The whole customer with the new e-mail address, for a PUT.
QJsonObject customerEmailUpdateBodyForDocument(AppController &controller, const QJsonObject &customer,
                                               const QString &address);

// Whether the customer is the typed recipient: same company name (or both none), first
// and last name, street, postal code and city.
bool customerMatchesDocumentRecipient(const QJsonObject &customer, const DocumentRecipientDraft &draft);
std::optional<QJsonObject> findMatchingDocumentCustomer(const QList<QJsonObject> &customers,
                                                        const DocumentRecipientDraft &draft);
// A cached customer of the company, else one the service finds by name. Failures of
// the search reach the caller.
QCoro::Task<std::optional<QJsonObject>>
findDocumentRecipientCustomer(AppController &controller, DocumentRecipientDraft draft, qint64 companyId);
// The customer a document with a typed recipient is linked to: the given or found one
// (updated when its salutation differs from the draft's), or a new one, created under `create`
// (the kept request of the editor's draft). Without a given customer, a create of it whose answer
// was lost is repeated first, unchanged, and what was typed since follows as a change of the
// customer it made. Failures of the requests reach the caller.
QCoro::Task<std::optional<QJsonObject>>
ensureCustomerForDocumentRecipient(AppController &controller, DocumentRecipientDraft draft,
                                   std::optional<QJsonObject> customer, KeyedRequestPtr create);

// The body of a new customer for the typed recipient.
QJsonObject documentRecipientCustomerPayload(const DocumentRecipientDraft &draft, qint64 companyId);
// The whole customer with the given salutation, for a PUT.
QJsonObject customerPayloadWithGender(const QJsonObject &customer, const std::optional<QString> &gender,
                                      qint64 companyId);

} // namespace torvana

#pragma once

#include "documents/document_email_delivery.h"
#include "documents/document_email_dialog.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace torvana {

class AppController;

// The e-mail dialog's facts of a stored document: its number (or `numberFallback`), the customer
// (or the name the editor shows), the gross amount, the company, and the recipient to start with
// (the linked customer's address, else the one typed).
struct DocumentEditorEmailFacts
{
    QJsonObject document;
    QString numberKey;
    QString numberFallback;
    QString shownCustomerName;
    QString currency;
    QString companyName;
    std::optional<QJsonObject> linkedCustomer;
    QString typedEmail;
};
void fillDocumentEditorEmailInputs(DocumentEmailDialogInputs &inputs, const DocumentEditorEmailFacts &facts);

// Sending a stored document from its editor: the dialog, then after a recorded send the
// recipient stored at the linked customer, the document and the core data loaded again and the
// success text. Closed after a finalise inside the dialog, the finalised document is loaded anyway.
struct DocumentEditorEmailSend
{
    QPointer<QWidget> page;
    AppController *controller = nullptr;
    DocumentEmailDialogInputs inputs;
    std::shared_ptr<DocumentEmailDelivery> delivery;
    QString failureText;
    // Shows a failure of the dialog its own way; false leaves it to the snack.
    std::function<bool(std::exception_ptr)> handleFailure;
    std::function<QCoro::Task<void>()> reloadDocument;
    // The document as the editor holds it now, and its linked customer.
    std::function<std::optional<QJsonObject>()> document;
    std::function<std::optional<QJsonObject>()> linkedCustomer;
    // The success text for the address it went to, with the sentence about the customer.
    std::function<QString(const QString &to, const QString &sentence)> sentText;
    // The flow is over (the page still stands).
    std::function<void()> done;
};
QCoro::Task<void> runDocumentEditorEmailSend(DocumentEditorEmailSend send);

// The finalise step of the e-mail dialog's delivery under the editor's finalise key.
DocumentEmailDeliverySteps documentEditorDeliverySteps(
    DocumentEmailKind kind, std::function<QCoro::Task<QJsonValue>(QJsonObject)> finalize,
    std::function<void(const QJsonObject &)> finalized, DocumentEmailDeliveryTexts texts);

} // namespace torvana

#pragma once

#include "documents/document_email.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace torvana {

class AppController;

// What the e-mail dialog's deliveries found out, for the editor's send that opened it.
struct DocumentEmailDelivery
{
    // The document as it stands now; finalising inside the dialog replaces it.
    QJsonObject document;
    bool finalized = false;
    bool recorded = false;
    QString recipient;
    QJsonObject answer;
};

// The texts of a delivery that had to finalise first, worded for the document.
struct DocumentEmailDeliveryTexts
{
    QString finalizeFailed;
    QString finalizedNotSendable;
    QString finalizedSendFailed;
};

// How an editor takes part in a delivery.
struct DocumentEmailDeliverySteps
{
    DocumentEmailKind kind = DocumentEmailKind::invoice;
    // Finalises the document under the editor's own finalise key.
    std::function<QCoro::Task<QJsonValue>(QJsonObject)> finalize;
    // The finalise went through: the editor settles its key and shows the finalised document.
    std::function<void(const QJsonObject &)> finalized;
    DocumentEmailDeliveryTexts texts;
};

// One delivery attempt of the e-mail dialog: finalises first when the dialog asks and the
// document cannot be sent yet, then sends under the dialog's key. A failure reaches the
// dialog as its error text; a delivery the service reports as failed stays a failure.
QCoro::Task<void> deliverDocumentEmail(AppController &controller,
                                       std::shared_ptr<DocumentEmailDelivery> delivery,
                                       DocumentEmailRequest request, DocumentEmailDeliverySteps steps);

// The delivery step of a page that has gone: it fails with the text given.
QCoro::Task<void> failDocumentEmailDelivery(QString text);

} // namespace torvana

#pragma once

#include "core/keyed_request.h"
#include "core/state_error.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <exception>

#include <optional>

namespace torvana {

// What a document e-mail sends; credit notes live among the invoices on the service.
enum class DocumentEmailKind { invoice, creditNote, offer };

QString documentEmailKindLabel(DocumentEmailKind kind);
// "Die Rechnung", "Das Angebot" …
QString documentEmailLabelWithArticle(DocumentEmailKind kind);
// "Diese Rechnung", "Dieses Angebot" …
QString documentEmailLabelWithDemonstrative(DocumentEmailKind kind);
// The service's collection of the document: "invoices" or "offers".
QString documentEmailPathSegment(DocumentEmailKind kind);
// The name of a document's kept e-mail request ("invoice-42-email"), shared by its dialog, its
// detail page and the batch send.
KeptName documentEmailKeptName(DocumentEmailKind kind, qint64 documentId);

// One delivery attempt as the dialog hands it to the page that sends it.
struct DocumentEmailRequest
{
    QString recipientEmail;         // trimmed
    std::optional<QString> message; // trimmed; absent when empty
    KeyedRequestPtr request; // the send as a keyed request
    bool autoFinalize = false;

    // The e-mail body; the page adds the document's version.
    QJsonObject toBody() const;
};

// A delivery the service reported as failed; the next attempt is a new delivery.
class DocumentEmailReplayedFailure : public StateError
{
public:
    DocumentEmailReplayedFailure();
};

// Whether the failure is such a delivery.
bool isDocumentEmailReplayedFailure(const std::exception_ptr &failure);

// The delivery finalised the document, then the e-mail did not go out: the document is
// final now and only the sending is left (when `sendable`). `cause` is the e-mail's own
// failure, or null when the finalised document may not be sent.
class DocumentEmailFinalizedFailure : public StateError
{
public:
    DocumentEmailFinalizedFailure(QString message, bool sendable, std::exception_ptr cause)
        : StateError(std::move(message)), sendable(sendable), cause(std::move(cause))
    {
    }

    bool sendable;
    std::exception_ptr cause;
};

// Fails with DocumentEmailReplayedFailure when the service's answer reports the
// delivery as failed.
void ensureDocumentEmailAccepted(const QJsonObject &answer);

// The message for a recipient that cannot be sent to, nothing for a usable address.
std::optional<QString> documentEmailRecipientError(const QString &text);
QString documentEmailFallbackSubject(DocumentEmailKind kind, const QString &companyName,
                                     const QString &documentNumber);
// The steps the progress panel walks through, with finalising first when asked.
QStringList documentEmailSendingSteps(DocumentEmailKind kind, bool finalizeFirst);

} // namespace torvana

/*
 * Prepares the e-mail dialog for a stored document and runs what follows once it closes. The flow
 * is a coroutine that branches on the shared delivery record: a recorded send leads to the
 * customer update, the reloads and the success text, anything else only to a reload if the
 * document was finalised. The page may vanish during any wait, so it is checked again before it is
 * used.
 */
#include "documents/document_editor_email_send.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_customer_linking.h"
#include "documents/document_editor_requests.h"
#include "kit/feedback.h"

namespace torvana {

// The linked customer's address wins if it is not blank after trimming, then the typed one. If
// both are blank, initialRecipient keeps the value it came with.
void fillDocumentEditorEmailInputs(DocumentEmailDialogInputs &inputs, const DocumentEditorEmailFacts &facts)
{
    auto textOr = [&facts](const QString &key, const QString &fallback) {
        const QString text = asString(facts.document.value(key));
        return text.isEmpty() ? fallback : text;
    };
    QString preferred;
    if (facts.linkedCustomer)
        preferred = asString(facts.linkedCustomer->value(QStringLiteral("email"))).trimmed();
    if (preferred.isEmpty())
        preferred = facts.typedEmail.trimmed();
    inputs.documentId = asInt(facts.document.value(QStringLiteral("id")));
    inputs.documentNumber = textOr(facts.numberKey, facts.numberFallback);
    inputs.customerName = textOr(QStringLiteral("customerName"), facts.shownCustomerName);
    inputs.amountText = formatMoney(asDouble(facts.document.value(QStringLiteral("grossAmount"))),
                                    textOr(QStringLiteral("currency"), facts.currency));
    inputs.companyName = facts.companyName;
    if (!preferred.isEmpty())
        inputs.initialRecipient = preferred;
}

// The controller and delivery must be set, and the controller must outlive the flow, since only
// the page is guarded. Of the callbacks, handleFailure alone may be empty.
QCoro::Task<void> runDocumentEditorEmailSend(DocumentEditorEmailSend send)
{
    // Keeps the inputs and callbacks alive across every suspension.
    const std::shared_ptr<DocumentEditorEmailSend> flow =
        std::make_shared<DocumentEditorEmailSend>(std::move(send));
    const QPointer<QWidget> page = flow->page;
    AppController &controller = *flow->controller;
    const std::shared_ptr<DocumentEmailDelivery> delivery = flow->delivery;
    bool sent = false;
    try {
        sent = co_await showDocumentEmailDialog(page.data(), flow->inputs);
    } catch (...) {
        // After a failure sent stays false, so the branch below still reloads a document that was
        // finalised before the dialog failed.
        const std::exception_ptr failure = std::current_exception();
        if (page && !(flow->handleFailure && flow->handleFailure(failure)))
            snack(page.data(), failure, flow->failureText);
    }
    if (!page)
        co_return;

    if (!sent || !delivery->recorded) {
        // Closed after finalising inside the dialog: show the finalised state anyway.
        if (delivery->finalized) {
            co_await flow->reloadDocument();
            if (!page)
                co_return;
            co_await reloadCoreDataQuietly(controller);
        }
        if (page)
            flow->done();
        co_return;
    }

    QString sentence;
    // The send is already recorded, so a failure here only leaves the sentence empty and the flow
    // goes on to the success text.
    try {
        const QJsonObject sentDocument = flow->document().value_or(delivery->document);
        const std::optional<QJsonObject> linked = flow->linkedCustomer();
        sentence = co_await storeSentDocumentRecipientAtLinkedCustomer(
            controller, sentDocument, delivery->answer, delivery->recipient, linked);
    } catch (...) {
    }
    if (!page)
        co_return;
    co_await flow->reloadDocument();
    if (!page)
        co_return;
    co_await reloadCoreDataQuietly(controller);
    if (!page)
        co_return;
    // The address in the delivery's answer takes precedence over the one kept in the delivery.
    QString to = asString(delivery->answer.value(QStringLiteral("recipientEmail"))).trimmed();
    if (to.isEmpty())
        to = delivery->recipient;
    snack(page.data(), flow->sentText(to, sentence), FeedbackSeverity::success);
    flow->done();
}

DocumentEmailDeliverySteps documentEditorDeliverySteps(
    DocumentEmailKind kind, std::function<QCoro::Task<QJsonValue>(QJsonObject)> finalize,
    std::function<void(const QJsonObject &)> finalized, DocumentEmailDeliveryTexts texts)
{
    DocumentEmailDeliverySteps steps;
    steps.kind = kind;
    steps.finalize = std::move(finalize);
    steps.finalized = std::move(finalized);
    steps.texts = std::move(texts);
    return steps;
}

} // namespace torvana

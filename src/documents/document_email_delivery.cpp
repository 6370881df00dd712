#include "documents/document_email_delivery.h"

#include "core/json_readers.h"
#include "core/state_error.h"
#include "documents/document_contract.h"
#include "documents/document_api.h"
#include "kit/error_messages.h"

namespace torvana {

namespace {

[[noreturn]] void emailDeliveryFail(const QString &text)
{
    throw StateError(text);
}

[[noreturn]] void emailDeliveryFailAfterFinalize(const QString &text, bool sendable, std::exception_ptr cause)
{
    throw DocumentEmailFinalizedFailure(text, sendable, std::move(cause));
}

} // namespace

QCoro::Task<void> deliverDocumentEmail(AppController &controller,
                                       std::shared_ptr<DocumentEmailDelivery> delivery,
                                       DocumentEmailRequest request, DocumentEmailDeliverySteps steps)
{
    const std::shared_ptr<DocumentEmailDelivery> state = delivery;
    const DocumentEmailRequest attempt = request;
    const DocumentEmailDeliverySteps how = steps;
    // Only this attempt's own finalise changes how its failure reads; a later attempt's
    // failure stays what it is, so that a refused key is dropped.
    bool finalizedNow = false;

    if (attempt.autoFinalize && !documentAllows(state->document, QStringLiteral("SEND"), false)) {
        const QJsonObject document = state->document;
        QJsonObject finalized;
        std::exception_ptr failure;
        try {
            const QJsonValue answer = co_await how.finalize(document);
            finalized = asMap(answer);
        } catch (...) {
            failure = std::current_exception();
        }
        // A lost answer reaches the dialog as it is, which shows it as an unknown outcome; the
        // next send repeats the kept finalisation first.
        if (failure && keyedOutcomeOf(failure) == KeyedOutcome::unknown)
            std::rethrow_exception(failure);
        if (failure)
            emailDeliveryFail(userFacingErrorMessage(failure, how.texts.finalizeFailed));
        // The e-mail goes to this document even when the answer leaves its id out.
        if (asInt(finalized.value(QStringLiteral("id"))) <= 0)
            finalized.insert(QStringLiteral("id"), asInt(document.value(QStringLiteral("id"))));
        state->document = finalized;
        state->finalized = true;
        finalizedNow = true;
        if (how.finalized)
            how.finalized(finalized);
        const DocumentContract contract = documentContract(finalized);
        if (contract.hasAllowedActions && !contract.allowedActions.contains(QStringLiteral("SEND")))
            emailDeliveryFailAfterFinalize(how.texts.finalizedNotSendable, false, nullptr);
    }

    const QJsonObject document = state->document;
    QJsonObject answer;
    std::exception_ptr failure;
    try {
        answer = co_await sendDocumentEmail(controller, how.kind, document, attempt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The document is final now, whatever became of the e-mail: the dialog offers only the sending.
        if (finalizedNow)
            emailDeliveryFailAfterFinalize(
                isDocumentEmailReplayedFailure(failure)
                    ? DocumentEmailReplayedFailure().message()
                    : userFacingErrorMessage(failure, how.texts.finalizedSendFailed),
                true, failure);
        std::rethrow_exception(failure);
    }
    state->recipient = attempt.recipientEmail;
    state->answer = answer;
    state->recorded = true;
}

QCoro::Task<void> failDocumentEmailDelivery(QString text)
{
    emailDeliveryFail(text);
    co_return;
}

} // namespace torvana

/*
 * Sends the batch's invoices strictly one after the other and turns each outcome into a row state
 * and a German error text. prefillRecipients() has to finish before run() does anything; run()
 * then checks the addresses and passes each row to sendRow(), which catches what attemptRow()
 * throws and reports whether the whole run must stop. The rows are shared pointers, so the
 * coroutines and the views work on the same data, and changed() announces updates. Each coroutine
 * can outlive the object, so it checks a QPointer after awaiting and before it touches members
 * again.
 */
#include "invoices/invoice_batch_send_run.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/failure_text.h"
#include "core/json_readers.h"
#include "core/keyed_request.h"
#include "core/state_error.h"
#include "customers/customer_api.h"
#include "documents/document_api.h"
#include "documents/document_contract.h"
#include "documents/document_email.h"
#include "invoices/invoice_api.h"
#include "kit/error_messages.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace torvana {

namespace {

const QString kSessionEnded = QStringLiteral("Sitzung abgelaufen.");

// Ends the attempt of one row with a text meant for the user: batchSendRowError() returns the
// message of a StateError unchanged.
[[noreturn]] void failRow(const QString &message)
{
    throw StateError(message);
}

// An exception_ptr can only be examined by throwing it again. Only an API error with status 401
// counts as the end of the session; anything else concerns just the one row.
bool isSessionEnd(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        return error.statusCode == 401;
    } catch (...) {
        return false;
    }
}

// Answers an empty string on any failure instead of throwing, so one customer that cannot be
// loaded does not break off prefillRecipients() while it awaits the others.
QCoro::Task<QString> customerAddress(AppController &controller, qint64 customerId)
{
    try {
        const QJsonValue customer = co_await fetchCustomer(controller, customerId);
        co_return asString(asMap(customer).value(QStringLiteral("email"))).trimmed();
    } catch (...) {
        // A customer that cannot be loaded leaves the invoice's own address.
    }
    co_return QString();
}

} // namespace

std::optional<QString> batchSendAddressError(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("^\\S+@\\S+\\.\\S+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("E-Mail-Adresse fehlt.");
    if (!address.match(trimmed).hasMatch())
        return QStringLiteral("Ungültige E-Mail-Adresse.");
    return std::nullopt;
}

// The order decides the text: a StateError speaks for itself, a rejected recipient field comes
// before the status code, and the listed codes come before the service's own message. A 422 with a
// plain message shows that message, while a 503 goes on to userFacingErrorMessage() with the
// general fallback.
QString batchSendRowError(const std::exception_ptr &failure)
{
    const QString fallback = QStringLiteral("Versand fehlgeschlagen.");
    try {
        std::rethrow_exception(failure);
    } catch (const StateError &error) {
        return error.message();
    } catch (const ApiError &error) {
        if (error.fields.contains(QStringLiteral("recipientEmail")))
            return QStringLiteral("E-Mail-Adresse wurde abgelehnt.");
        switch (error.statusCode) {
        case 0:
            return QStringLiteral("Keine Verbindung zum Server.");
        case 401:
            return kSessionEnded;
        case 403:
            return QStringLiteral("Keine Berechtigung.");
        case 409:
            return QStringLiteral("Zwischenzeitlich geändert.");
        case 429:
            return QStringLiteral("Zu viele Anfragen. Bitte später erneut versuchen.");
        default:
            break;
        }
        const QString message = error.message.trimmed();
        // An HTML error page is no message to show.
        if (error.statusCode < 500 && !message.isEmpty() && !isMarkupMessage(message))
            return message;
    } catch (...) {
    }
    return userFacingErrorMessage(failure, fallback);
}

InvoiceBatchSendRun::InvoiceBatchSendRun(AppController &controller, const QList<QJsonObject> &invoices,
                                         QObject *parent)
    : QObject(parent), m_controller(controller)
{
    for (const QJsonObject &invoice : invoices) {
        const Row row = std::make_shared<InvoiceBatchSendRow>(invoice);
        // An earlier e-mail of this invoice, here or from its own dialog, is still without an
        // answer: it goes out again as it was, to the address it had.
        const KeyedRequestPtr held =
            findKeptRequest(m_controller, documentEmailKeptName(DocumentEmailKind::invoice, row->id()));
        if (held && held->isHeld()) {
            row->state = BatchSendState::unknown;
            row->error = held->heldNote();
            row->email = held->body().toObject().value(QStringLiteral("recipientEmail")).toString();
        }
        m_rows.append(row);
    }
}

// Uses the same kept name as the lookup in the constructor, so a request found held there is the
// one that the next attempt repeats.
KeyedRequestPtr InvoiceBatchSendRun::emailRequest(qint64 invoiceId) const
{
    return keptRequest(m_controller, documentEmailKeptName(DocumentEmailKind::invoice, invoiceId));
}

int InvoiceBatchSendRun::sentCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const Row &row) { return row->state == BatchSendState::sent; }));
}

int InvoiceBatchSendRun::failedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const Row &row) { return row->state == BatchSendState::failed; }));
}

int InvoiceBatchSendRun::unknownCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const Row &row) { return row->state == BatchSendState::unknown; }));
}

int InvoiceBatchSendRun::draftCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row &row) { return row->draft(); }));
}

double InvoiceBatchSendRun::progressValue() const
{
    if (m_rows.isEmpty())
        return 0;
    // Counts every row that has an outcome, not just the sent ones: with 2 sent and 1 failed of 4
    // rows the value is 0.75. A retry puts its rows back to waiting, so the value drops again at
    // its start.
    return double(sentCount() + failedCount() + unknownCount()) / double(m_rows.size());
}

QString InvoiceBatchSendRun::countLabel() const
{
    return m_rows.size() == 1 ? QStringLiteral("1 Rechnung")
                              : QStringLiteral("%1 Rechnungen").arg(m_rows.size());
}

QString InvoiceBatchSendRun::draftNotice() const
{
    const int drafts = draftCount();
    if (drafts == 1)
        return QStringLiteral(
            "1 Entwurf wird vor dem Versand finalisiert und ist danach nicht mehr änderbar.");
    return QStringLiteral(
               "%1 Entwürfe werden vor dem Versand finalisiert und sind danach nicht mehr änderbar.")
        .arg(drafts);
}

// While running, only the sent count is shown. Afterwards 3 sent, 1 failed and 1 unknown give "3
// gesendet, 1 fehlgeschlagen, 1 ohne Antwort". If all failed, the short sentence stands alone, but
// unknown rows are always named, since their e-mails may have gone out.
QString InvoiceBatchSendRun::progressText() const
{
    const int sent = sentCount();
    if (m_running)
        return QStringLiteral("%1 von %2 gesendet").arg(sent).arg(m_rows.size());
    const int failed = failedCount();
    const int unknown = unknownCount();
    if (failed == 0 && unknown == 0)
        return sent == 1 ? QStringLiteral("1 Rechnung gesendet")
                         : QStringLiteral("%1 Rechnungen gesendet").arg(sent);
    if (sent == 0 && unknown == 0)
        return QStringLiteral("Keine Rechnung gesendet");
    QStringList parts{sent == 0 ? QStringLiteral("Keine Rechnung gesendet")
                                : QStringLiteral("%1 gesendet").arg(sent)};
    if (failed > 0)
        parts.append(QStringLiteral("%1 fehlgeschlagen").arg(failed));
    if (unknown > 0)
        parts.append(QStringLiteral("%1 ohne Antwort").arg(unknown));
    return parts.join(QStringLiteral(", "));
}

QString InvoiceBatchSendRun::submitLabel() const
{
    return m_rows.size() == 1 ? QStringLiteral("1 E-Mail senden")
                              : QStringLiteral("%1 E-Mails senden").arg(m_rows.size());
}

// Cancels no request already under way. The coroutines see the flag at their next check and stop
// there without starting a further step.
void InvoiceBatchSendRun::close()
{
    m_closed = true;
}

QCoro::Task<void> InvoiceBatchSendRun::prefillRecipients()
{
    QPointer self(this);
    QList<qint64> customerIds;
    for (const Row &row : std::as_const(m_rows)) {
        const qint64 id = asInt(row->invoice.value(QStringLiteral("customerId")));
        // Each customer is looked up once, however many invoices it has, and invoices without a
        // positive customer id cause no lookup.
        if (id > 0 && !customerIds.contains(id))
            customerIds.append(id);
    }
    // All lookups start at once; each is awaited in turn.
    std::vector<QCoro::Task<QString>> lookups;
    lookups.reserve(customerIds.size());
    for (const qint64 id : std::as_const(customerIds))
        lookups.push_back(customerAddress(m_controller, id));
    QHash<qint64, QString> addresses;
    for (qsizetype i = 0; i < customerIds.size(); ++i) {
        const QString address = co_await std::move(lookups[size_t(i)]);
        addresses.insert(customerIds.at(i), address);
    }
    // The loop above touches only locals of the coroutine, so a single check after the last lookup
    // is enough before the rows are changed.
    if (!self || m_closed)
        co_return;
    for (const Row &row : std::as_const(m_rows)) {
        // A held e-mail keeps the address it went out with.
        if (row->state == BatchSendState::unknown)
            continue;
        // A customer without an entry yields an empty string, just like a failed lookup, and both
        // lead to the address stored on the invoice.
        const QString fromCustomer = addresses.value(asInt(row->invoice.value(QStringLiteral("customerId"))));
        row->email = !fromCustomer.isEmpty()
                         ? fromCustomer
                         : asString(row->invoice.value(QStringLiteral("customerEmail"))).trimmed();
    }
    // Rows that still need an address come first.
    std::stable_partition(m_rows.begin(), m_rows.end(), [](const Row &row) { return row->email.isEmpty(); });
    // run() returns at once while this is set, so no run can start with addresses that are about
    // to be overwritten or with rows that are about to be reordered.
    m_loadingRecipients = false;
    emit changed();
}

// With retry, only failed and unknown rows take part: of 3 sent, 1 failed and 1 unknown, two go
// out again. Without it every row takes part, sent ones included, so a repeat after a finished run
// needs retry.
QCoro::Task<void> InvoiceBatchSendRun::run(bool retry)
{
    QPointer self(this);
    if (m_running || m_loadingRecipients || m_closed)
        co_return;
    m_submitted = true;
    QList<Row> list;
    for (const Row &row : std::as_const(m_rows))
        if (!retry || row->state == BatchSendState::failed || row->state == BatchSendState::unknown)
            list.append(row);
    // A single bad address stops the run before any row has begun. Checking row by row would
    // finalise and send some invoices first, and finalising cannot be undone.
    const bool rejected = std::any_of(list.begin(), list.end(), [](const Row &row) {
        return batchSendAddressError(row->email).has_value();
    });
    if (rejected) {
        emit addressesRejected();
        co_return;
    }
    m_running = true;
    m_finished = false;
    // All rows are set to waiting before the first one is sent; the handling of an ended session
    // below relies on this to find the rows not yet attempted. A held request is not lost by it,
    // because attemptRow() asks the request and not the state.
    for (const Row &row : std::as_const(list)) {
        row->state = BatchSendState::waiting;
        row->error.reset();
    }
    emit changed();

    for (const Row &row : std::as_const(list)) {
        if (!self || m_closed)
            co_return;
        const bool sessionEnded = co_await sendRow(row);
        if (!self || m_closed)
            co_return;
        // Further requests would fail the same way. If the session ends at the second of 4 rows,
        // the third and fourth become failed without an attempt and can be retried later.
        if (sessionEnded) {
            for (const Row &rest : std::as_const(list)) {
                if (rest->state == BatchSendState::waiting) {
                    rest->state = BatchSendState::failed;
                    rest->error = kSessionEnded;
                }
            }
            break;
        }
    }
    m_running = false;
    m_finished = true;
    emit changed();
}

// Answers true when the run must stop, not when the row succeeded. Errors of the row end here, so
// run() can carry on with the next one. The row is taken by value to keep it alive across the
// awaits.
QCoro::Task<bool> InvoiceBatchSendRun::sendRow(Row row)
{
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await attemptRow(row);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return false;
    if (!m_closed) {
        // Without an answer the e-mail (or the finalising) may have happened: no failure, and
        // the next attempt repeats the held request.
        const KeyedOutcome outcome = keyedOutcomeOf(failure);
        if (outcome == KeyedOutcome::dropped)
            co_return true;
        const bool unknown = outcome == KeyedOutcome::unknown;
        row->state = unknown ? BatchSendState::unknown : BatchSendState::failed;
        // Set for unknown outcomes too, because a finalising without an answer may have gone
        // through. The reload then shows the real status, and an invoice that is already finalised
        // goes straight to sending.
        row->stale = true;
        row->error = unknown                         ? unknownOutcomeNote(failure)
                     : outcome == KeyedOutcome::busy ? keyedBusyNote()
                                                     : batchSendRowError(failure);
        emit changed();
    }
    co_return isSessionEnd(failure);
}

void InvoiceBatchSendRun::setState(InvoiceBatchSendRow &row, BatchSendState state)
{
    row.state = state;
    emit changed();
}

// Takes the row through reloading, finalising and sending, skipping what it does not need, and
// reports failure by throwing to sendRow(). A held e-mail goes directly to sending.
QCoro::Task<void> InvoiceBatchSendRun::attemptRow(Row row)
{
    QPointer self(this);
    const qint64 id = row->id();
    // The invoice's e-mail as its own dialog sends it: after a lost answer, in either place,
    // the next attempt repeats that request byte for byte, whatever the message says now.
    const KeyedRequestPtr keyed = emailRequest(id);
    if (!keyed->isHeld()) {
        if (row->stale) {
            const QJsonValue fresh = co_await fetchDocument(m_controller, DocumentCollection::invoices, id);
            if (!self)
                co_return;
            row->invoice = asMap(fresh);
            // Cleared only once the fetch has succeeded; if it throws, the mark stays and the next
            // attempt reloads again.
            row->stale = false;
        }

        const QString status = documentContract(row->invoice).lifecycleStatus;
        const bool sendable = status == QLatin1String("FINALIZED") || status == QLatin1String("SENT");
        if (!documentAllows(row->invoice, QStringLiteral("SEND"), sendable)) {
            // A cancelled invoice fails here whatever documentAllows() answers for finalising.
            if (status == QLatin1String("CANCELLED") ||
                !documentAllows(row->invoice, QStringLiteral("FINALIZE"), status == QLatin1String("DRAFT")))
                failRow(QStringLiteral("In diesem Status nicht versendbar."));
            // The reload may have taken a while. This is the last point at which closing still
            // prevents a finalisation.
            if (m_closed)
                co_return;
            setState(*row, BatchSendState::finalizing);
            // The invoice's own finalisation, whichever page started it: a held one repeats first.
            const QJsonObject invoice = row->invoice;
            const KeyedRequestPtr finalizeRequest =
                keptRequest(m_controller, keptActionName(KeptEntity::invoice, id, KeptAction::finalize));
            const QJsonValue finalized = co_await finalizeInvoice(m_controller, finalizeRequest, invoice);
            if (!self)
                co_return;
            // Stored before the check below, so the row reflects the finalised invoice even when
            // it cannot be sent now.
            row->invoice = asMap(finalized);
            if (!documentAllows(row->invoice, QStringLiteral("SEND"), true))
                failRow(QStringLiteral("Finalisiert, aber derzeit nicht versendbar."));
        }
    }
    // Closing during the finalisation ends here: the invoice stays finalised, but no e-mail is
    // started.
    if (m_closed)
        co_return;
    setState(*row, BatchSendState::sending);

    DocumentEmailRequest request;
    request.recipientEmail = row->email.trimmed();
    const QString message = m_message.trimmed();
    // A message of nothing but whitespace leaves the field of the request unset. The text is read
    // anew for each row.
    if (!message.isEmpty())
        request.message = message;
    request.request = keyed;
    const QJsonObject invoice = row->invoice;
    bool deliveryFailed = false;
    try {
        co_await sendDocumentEmail(m_controller, DocumentEmailKind::invoice, invoice, request);
    } catch (const DocumentEmailReplayedFailure &) {
        deliveryFailed = true;
    }
    if (!self)
        co_return;
    // Raised outside the handler, after the check that the object still exists. Other exceptions
    // from sending pass straight on to sendRow().
    if (deliveryFailed)
        failRow(QStringLiteral("Versand fehlgeschlagen."));
    if (!m_closed)
        setState(*row, BatchSendState::sent);
}

} // namespace torvana

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/keyed_request.h"
#include "core/state_error.h"
#include "documents/document_api.h"
#include "documents/document_email.h"
#include "documents/document_email_dialog.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_batch_send_dialog.h"
#include "invoices/invoice_batch_send_row_view.h"
#include "invoices/invoice_batch_send_run.h"
#include "kit/app_bar_title.h"
#include "kit/app_text_field.h"
#include "kit/document_email_alert.h"
#include "kit/document_flow_app_bar.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "support/await.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;

namespace {

// Builds an invoice as the service would list it, with values derived from the id so that tests
// can predict them: id 2 gives RE-2026-002, a gross amount of 200.5 and the name at index 2. The
// name index is id modulo 5, so ids must not be negative.
QJsonObject batchInvoice(qint64 id, const QString &status, qint64 customerId, qint64 version = 3)
{
    static const QStringList names{"Tischlerei Holz", "Bäckerei Mayr", "Gasthof Post", "Elektro Wagner",
                                   "Anna Huber"};
    QJsonObject map{{"id", id},
                    {"invoiceNumber", QStringLiteral("RE-2026-%1").arg(id, 3, 10, QChar('0'))},
                    {"customerName", names.at(int(id % names.size()))},
                    {"customerId", customerId},
                    {"grossAmount", 100.0 * double(id) + 0.5},
                    {"currency", "EUR"},
                    {"status", status},
                    {"version", version}};
    // A draft has no number yet. The dialog has to cope with null here, and the number first
    // appears in the answer to the finalisation.
    if (status == QLatin1String("DRAFT"))
        map.insert("invoiceNumber", QJsonValue::Null);
    return map;
}

// The concrete path serves two purposes: overriding the general e-mail route from init() for a
// single invoice, and counting the requests that reached it.
QString emailPath(qint64 id)
{
    return QStringLiteral("/api/invoices/%1/email").arg(id);
}

// Filled by openBatchSend() when the dialog answers. The count starts at -1 so that a dialog
// closed without sending, which answers 0, differs from one that has not answered.
struct BatchSendOutcome
{
    bool done = false;
    int sent = -1;
};

// Tests drop the returned task and poll the outcome instead, because awaiting it would block them
// from operating the dialog. The outcome is shared and the invoices are taken by value, so both
// stay valid in the coroutine after the calling statement has ended.
QCoro::Task<void> openBatchSend(QWidget *context, AppController *controller, QList<QJsonObject> invoices,
                                std::shared_ptr<BatchSendOutcome> outcome)
{
    outcome->sent = co_await showInvoiceBatchSendDialog(context, *controller, std::move(invoices));
    // Set last, so that a test which sees done can read the count.
    outcome->done = true;
}

// The answer that counts as a sent e-mail. An HTTP success alone is not enough:
// refusedAttemptsGetNewKeys() answers with the delivery status "failed" and expects a failed row.
StandInService::Answer accepted()
{
    return StandInService::json(QJsonObject{{"deliveryStatus", "ACCEPTED_BY_MAIL_SERVER"}});
}

// The e-mails the stand-in sent: the first attempt goes out and its answer is lost; a repeat
// under a known key with the same bytes is answered without a second e-mail, other bytes under
// it are refused, and a new key sends again. `refuseRepeat` refuses every repeat.
struct BatchSendMails
{
    // Maps an idempotency key to the body first seen under it, which is what a repeat is compared
    // with.
    QHash<QByteArray, QByteArray> bodyOfKey;
    // Counts e-mails that went out, whereas attempts counts requests. A correct repeat raises
    // attempts to 2 and leaves this at 1.
    int sent = 0;
    int attempts = 0;
    bool refuseRepeat = false;
};

// Traced for key K: attempt 1 stores K with its body, counts one e-mail and drops the connection.
// Attempt 2 with K and equal bytes is accepted and the count stays 1; with K and other bytes it
// gets the 422; with a new key the count becomes 2, which the test would notice as a duplicate
// e-mail.
StandInService::Answer batchSendMailAnswer(BatchSendMails &mails, const StandInService::Request &request)
{
    const QByteArray key = request.header("Idempotency-Key");
    const StandInService::Answer refused =
        StandInService::error(422, QJsonObject{{"message", "Schlüssel gehört zu einer anderen Anfrage."}});
    if (++mails.attempts == 1) {
        mails.bodyOfKey.insert(key, request.body);
        ++mails.sent;
        return StandInService::dropped();
    }
    // Checked before the key lookup, so that even a byte-identical repeat is refused. The first
    // attempt has already returned above and is not affected.
    if (mails.refuseRepeat)
        return refused;
    if (mails.bodyOfKey.contains(key))
        return mails.bodyOfKey.value(key) == request.body ? accepted() : refused;
    mails.bodyOfKey.insert(key, request.body);
    ++mails.sent;
    return accepted();
}

// A free coroutine with by-value parameters, so document and request live in its own frame. Were
// the onSend lambda itself the coroutine, its captures would have to outlive the send.
QCoro::Task<void> sendFromBatchTestDialog(AppController *controller, QJsonObject document,
                                          DocumentEmailRequest request)
{
    co_await sendDocumentEmail(*controller, DocumentEmailKind::invoice, document, request);
}

// The sent flag means something only once done is true; before that, false just says that the
// dialog is still open.
struct DialogOutcome
{
    bool done = false;
    bool sent = false;
};

// The invoice's own e-mail dialog, as its page opens it.
QCoro::Task<void> openInvoiceEmailDialog(QWidget *context, AppController *controller, QJsonObject document,
                                         std::shared_ptr<DialogOutcome> outcome)
{
    DocumentEmailDialogInputs inputs;
    inputs.controller = controller;
    inputs.kind = DocumentEmailKind::invoice;
    inputs.documentId = document.value("id").toInteger();
    inputs.documentNumber = document.value("invoiceNumber").toString();
    inputs.customerName = document.value("customerName").toString();
    inputs.amountText = QStringLiteral("100,50 €");
    // The same address the customer route gives for customer 10 after trimming. It has to match,
    // because the batch is later expected to show the held e-mail with this recipient.
    inputs.initialRecipient = QStringLiteral("kunde10@example.at");
    inputs.canSend = true;
    inputs.onSend = [controller, document](DocumentEmailRequest request) {
        return sendFromBatchTestDialog(controller, document, std::move(request));
    };
    outcome->sent = co_await showDocumentEmailDialog(context, std::move(inputs));
    outcome->done = true;
}

} // namespace

// Qt Test runs the private slots, and init() and cleanup() surround every one of them, including
// each data row. No routes, kept requests or widgets therefore carry over from one case to the
// next.
class InvoiceBatchSendTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTestLook(); }

    // Signs in first and then registers defaults that let a plain send succeed. Tests register
    // more specific or replacement routes afterwards and rely on those taking precedence.
    void init()
    {
        m_rig = std::make_unique<ControllerRig>();
        m_rig->serveCompanies(QJsonArray{company(1, QStringLiteral("Tischlerei Holz"))});
        m_rig->signIn();
        m_rig->service.on(
            GET, QStringLiteral("/api/customers/:id"), [](const StandInService::Request &request) {
                // Splitting "/api/customers/10" at the slashes gives an empty section 0, then
                // "api", "customers" and "10", so the id is section 3.
                const qint64 id = request.path.section(QLatin1Char('/'), 3, 3).toLongLong();
                return StandInService::json(
                    QJsonObject{{"id", id}, {"email", QStringLiteral(" kunde%1@example.at ").arg(id)}});
            });
        m_rig->service.on(POST, QStringLiteral("/api/invoices/:id/email"), accepted());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 860);
        m_window->show();
        // The lookups below accept only visible widgets, so the window has to be on screen before
        // a dialog is opened in it.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The window goes first, since its dialogs were given a reference to the controller the rig
    // holds. With the order reversed, they could reach a controller that no longer exists.
    void cleanup()
    {
        m_window.reset();
        m_rig.reset();
    }

    // An empty error column means that the address is accepted. The rows fix a deliberately simple
    // form check: a dot is needed after the at sign, whitespace inside is refused, blanks around
    // the address are ignored, and a second at sign passes.
    void addressRules_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank") << "   "
                               << "E-Mail-Adresse fehlt.";
        QTest::newRow("no dot after the at sign") << "a@b"
                                                  << "Ungültige E-Mail-Adresse.";
        QTest::newRow("two at signs pass the form check") << "a@b@c.d" << QString();
        QTest::newRow("dot only before the at sign") << "a.b@c"
                                                     << "Ungültige E-Mail-Adresse.";
        QTest::newRow("tab inside") << "a\t@b.at"
                                    << "Ungültige E-Mail-Adresse.";
        QTest::newRow("inner blank") << "an na@b.at"
                                     << "Ungültige E-Mail-Adresse.";
        QTest::newRow("fine, trimmed") << " office@holz.at " << QString();
    }

    void addressRules()
    {
        QFETCH(QString, address);
        QFETCH(QString, error);
        // No error comes back as an empty optional, which value_or() turns into the empty string
        // the data rows use.
        QCOMPARE(batchSendAddressError(address).value_or(QString()), error);
    }

    // The text column holds the exact wording expected, except when it is empty: then the row asks
    // for some non-empty text without markup, since the service's message is an HTML page that
    // must not reach the user.
    void rowErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("addressField");
        QTest::addColumn<QString>("text");
        // A field error on the recipient outranks the service's own message, so "Bad" is not
        // shown. The later 422 row has no field error and does show its message.
        QTest::newRow("refused address") << 422 << "Bad" << true << "E-Mail-Adresse wurde abgelehnt.";
        QTest::newRow("no connection") << 0 << "x" << false << "Keine Verbindung zum Server.";
        QTest::newRow("session") << 401 << "x" << false << "Sitzung abgelaufen.";
        QTest::newRow("forbidden") << 403 << "x" << false << "Keine Berechtigung.";
        QTest::newRow("conflict") << 409 << "x" << false << "Zwischenzeitlich geändert.";
        QTest::newRow("too many") << 429 << "x" << false
                                  << "Zu viele Anfragen. Bitte später erneut versuchen.";
        QTest::newRow("service message")
            << 422 << "Rechnung ist gesperrt." << false << "Rechnung ist gesperrt.";
        QTest::newRow("html page") << 400 << "<html><body><h1>Bad</h1></body></html>" << false << "";
    }

    void rowErrors()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, addressField);
        QFETCH(QString, text);
        QMap<QString, QString> fields;
        if (addressField)
            fields.insert("recipientEmail", "ungültig");
        const auto failure = std::make_exception_ptr(ApiError(message, status, std::nullopt, fields));
        const QString shown = batchSendRowError(failure);
        if (text.isEmpty())
            QVERIFY2(!shown.contains('<') && !shown.isEmpty(), qPrintable(shown));
        else
            QCOMPARE(shown, text);
        // A StateError is no answer of the service, and its text is shown unchanged. This does not
        // depend on the data row and simply runs with each of them.
        QCOMPARE(batchSendRowError(std::make_exception_ptr(StateError("Versand fehlgeschlagen."))),
                 QStringLiteral("Versand fehlgeschlagen."));
    }

    // Covers four sources of an address. Invoices 1 and 3 share customer 10 and must cause one
    // lookup; invoice 2 falls back to its own customerEmail when the lookup of customer 11 fails
    // with 404; invoice 4 has customer id 0 and stays blank.
    void recipientsPrefilledOncePerCustomerBlankRowsFirst()
    {
        QJsonObject second = batchInvoice(2, "SENT", 11);
        second.insert("customerEmail", " kasse@mayr.at ");
        QJsonObject fourth = batchInvoice(4, "SENT", 0);
        m_rig->service.on(GET, QStringLiteral("/api/customers/11"), StandInService::error(404));
        m_rig->service.on(
            GET, QStringLiteral("/api/customers/10"),
            StandInService::json(QJsonObject{{"id", 10}, {"email", " office@holz.at "}}).held());
        auto outcome = std::make_shared<BatchSendOutcome>();
        openBatchSend(m_window.get(), m_rig->controller.get(),
                      {batchInvoice(1, "SENT", 10), second, batchInvoice(3, "FINALIZED", 10), fourth},
                      outcome);
        InvoiceBatchSendDialog *dialog = shownDialog();
        QVERIFY(dialog);
        QVERIFY(shown<QProgressBar>("batch-send-loading"));
        QVERIFY(!shown<QPushButton>("batch-send-submit")->isEnabled());
        // Releasing makes sense only once the request has arrived, so its arrival is awaited
        // first.
        QTRY_COMPARE(m_rig->service.heldCount(), 1);
        m_rig->service.release();
        QTRY_VERIFY(!dialog->run()->loadingRecipients());
        QCOMPARE(m_rig->count(GET, "/api/customers/10"), 1);
        QCOMPARE(m_rig->count(GET, "/api/customers/11"), 1);
        // The blank row 4 moves to the top, where the user has to act, and the others keep their
        // given order.
        QCOMPARE(rowIds(dialog), (QList<qint64>{4, 1, 2, 3}));
        QCOMPARE(dialog->emailField(1)->text(), "office@holz.at");
        QCOMPARE(dialog->emailField(2)->text(), "kasse@mayr.at");
        QCOMPARE(dialog->emailField(3)->text(), "office@holz.at");
        QCOMPARE(dialog->emailField(4)->text(), "");
        QVERIFY(dialog->emailField(4)->property("attention").toBool());
        QVERIFY(!dialog->emailField(1)->property("attention").toBool());
        QCOMPARE(dialog->emailField(2)->input()->accessibleName(), "E-Mail-Adresse für RE-2026-002");

        // Nothing goes out while one address is missing or unusable.
        QTest::mouseClick(shown<QPushButton>("batch-send-submit"), Qt::LeftButton);
        QCOMPARE(dialog->emailField(4)->shownError(), "E-Mail-Adresse fehlt.");
        QVERIFY(dialog->emailField(1)->shownError().isEmpty());
        // No second submit is needed: after the first one the error follows the typing, here from
        // missing to invalid.
        typeInto(dialog->emailField(4), "a@b");
        QCOMPARE(dialog->emailField(4)->shownError(), "Ungültige E-Mail-Adresse.");
        QTest::keyClick(dialog->emailField(4)->input(), Qt::Key_Return, Qt::ControlModifier);
        // Waits for the client to have nothing under way, so that the zero below means nothing was
        // sent and not that the request had yet to arrive.
        QVERIFY(waitUntilClientIdle(m_rig->controller->api()));
        QCOMPARE(m_rig->count(POST, emailPath(1)) + m_rig->count(POST, emailPath(4)), 0);
        QVERIFY(!dialog->run()->running());
        QVERIFY(!outcome->done);
    }

    // One run with three kinds of row: a draft that is finalised and then sent, an invoice whose
    // first answer is a 502, and one that is simply sent. A retry must then touch the second row
    // alone.
    void draftFinalisedFirstLostAnswerRepeatedWithTheSameKey()
    {
        QJsonObject finalized = batchInvoice(1, "FINALIZED", 10, 4);
        finalized.insert("invoiceNumber", "RE-2026-010");
        m_rig->service.on(PATCH, QStringLiteral("/api/invoices/1/finalize"), StandInService::json(finalized));
        // Answers are taken in order: the first run gets the 502 and the retry gets the
        // acceptance.
        m_rig->service.onSequence(POST, emailPath(2), {StandInService::error(502), accepted()});
        // Reloaded after the failure, the invoice carries a newer version.
        m_rig->service.on(GET, QStringLiteral("/api/invoices/2"),
                          StandInService::json(batchInvoice(2, "FINALIZED", 11, 5)));

        auto outcome = std::make_shared<BatchSendOutcome>();
        openBatchSend(
            m_window.get(), m_rig->controller.get(),
            {batchInvoice(1, "DRAFT", 10), batchInvoice(2, "FINALIZED", 11), batchInvoice(3, "SENT", 12)},
            outcome);
        InvoiceBatchSendDialog *dialog = shownDialog();
        QTRY_VERIFY(!dialog->run()->loadingRecipients());
        QCOMPARE(rowView(dialog, 1)->metaLabel()->text(), "Entwurf · wird zuerst finalisiert");
        QVERIFY(dialog->draftNotice());
        QCOMPARE(dialog->draftNotice()->message(),
                 "1 Entwurf wird vor dem Versand finalisiert und ist danach nicht mehr änderbar.");
        QCOMPARE(shown<QPushButton>("batch-send-submit")->text(), "3 E-Mails senden");
        typeInto(dialog->messageField(), "  Danke fuer den Auftrag!  ");

        // Collects the distinct steps of row 1, which is first because no address is blank. The
        // signal may also fire for other rows, so a label equal to the last one is skipped. It is
        // connected before the click, otherwise the first state could be missed.
        QList<QString> states;
        connect(dialog->run(), &InvoiceBatchSendRun::changed, this, [&states, dialog] {
            const auto &row = *dialog->run()->rows().first();
            if (row.state) {
                const QString label = batchSendStateLabel(*row.state);
                if (states.isEmpty() || states.last() != label)
                    states.append(label);
            }
        });
        QTest::mouseClick(shown<QPushButton>("batch-send-submit"), Qt::LeftButton);
        QTRY_VERIFY(dialog->run()->finished());
        QCOMPARE(states, (QList<QString>{"Wartet", "Wird finalisiert …", "Wird gesendet …", "Gesendet"}));

        // The draft was finalised under its own key, then sent with the finalised version.
        const auto patch = m_rig->service.requests(PATCH, "/api/invoices/1/finalize");
        QCOMPARE(patch.size(), 1);
        QVERIFY(patch.first().header("Idempotency-Key").startsWith("invoice-1-finalize-"));
        // The finalisation carries the version the dialog was given, 3. Its answer raises the
        // version to 4, and the e-mail must carry that one, because 3 is outdated by then.
        // Comparing whole objects also rules out extra fields.
        QCOMPARE(patch.first().json().toObject(), (QJsonObject{{"version", 3}}));
        const auto first = m_rig->service.requests(POST, emailPath(1)).first();
        QCOMPARE(first.json().toObject(), (QJsonObject{{"recipientEmail", "kunde10@example.at"},
                                                       {"message", "Danke fuer den Auftrag!"},
                                                       {"version", 4}}));
        QVERIFY(first.header("Idempotency-Key").startsWith("invoice-1-email-"));
        QCOMPARE(rowView(dialog, 1)->metaLabel()->text(), "RE-2026-010");
        QVERIFY(!dialog->draftNotice());

        // A gateway's 502 leaves open whether the e-mail went out: no failure.
        QCOMPARE(dialog->progressLabel()->text(), "2 gesendet, 1 ohne Antwort");
        InvoiceBatchSendRowView *unanswered = rowView(dialog, 2);
        QCOMPARE(unanswered->statePill()->label(), "Ohne Antwort");
        QCOMPARE(unanswered->errorLabel()->text(), unknownOutcomeNote());
        // The address is locked because the repeat must carry the same bytes. Row 3 is locked for
        // another reason: its e-mail has been sent.
        QVERIFY(!dialog->emailField(2)->isEnabled());
        QCOMPARE(shown<QPushButton>("batch-send-retry")->text(), "Erneut senden");
        QVERIFY(!dialog->emailField(3)->isEnabled());
        QVERIFY(!shown<QWidget>("batch-send-message"));
        QTest::qWait(50);
        saveScreenshot(m_window.get(), "invoice-batch-send-finished-desktop");

        // The retry repeats the held request as it was, without a reload: the same key with the
        // body of the first attempt.
        const auto firstTry = m_rig->service.requests(POST, emailPath(2)).first();
        const QByteArray key = firstTry.header("Idempotency-Key");
        QTest::mouseClick(shown<QPushButton>("batch-send-retry"), Qt::LeftButton);
        // The run was already finished before this click, so the arrival of the second request is
        // awaited before finished() is asked again.
        QTRY_COMPARE(m_rig->count(POST, emailPath(2)), 2);
        QTRY_VERIFY(dialog->run()->finished());
        // The route for invoice 2 would have delivered version 5. No request for it, and version 3
        // in the repeated body, show that the held request was not rebuilt.
        QCOMPARE(m_rig->count(GET, "/api/invoices/2"), 0);
        QCOMPARE(m_rig->count(POST, emailPath(1)), 1);
        QCOMPARE(m_rig->count(POST, emailPath(3)), 1);
        const auto retried = m_rig->service.requests(POST, emailPath(2)).last();
        QCOMPARE(retried.header("Idempotency-Key"), key);
        QCOMPARE(retried.body, firstTry.body);
        QCOMPARE(retried.json().toObject().value("version").toInt(), 3);
        QCOMPARE(dialog->progressLabel()->text(), "3 Rechnungen gesendet");
        QVERIFY(!shown<QPushButton>("batch-send-retry"));
        QTest::mouseClick(shown<QPushButton>("batch-send-done"), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        // The count spans both runs: two e-mails from the first and one from the retry.
        QCOMPARE(outcome->sent, 3);
    }

    // The invoice's finalisation is one request wherever it starts: one the detail page left
    // without an answer is repeated by the batch send as it was, under its key.
    void finalisationHeldByTheDetailPageIsRepeated()
    {
        QJsonObject finalized = batchInvoice(1, "FINALIZED", 10, 4);
        finalized.insert("invoiceNumber", "RE-2026-010");
        m_rig->service.onSequence(PATCH, QStringLiteral("/api/invoices/1/finalize"),
                                  {StandInService::dropped(), StandInService::json(finalized)});
        m_rig->service.on(GET, QStringLiteral("/api/invoices/1"),
                          StandInService::json(batchInvoice(1, "DRAFT", 10, 5)));
        // Takes the kept request by entity, id and action, as the detail page would. The batch
        // arrives at the same request through the same name, which is how the two places share one
        // key.
        const KeyedRequestPtr held =
            keptRequest(*m_rig->controller, keptActionName(KeptEntity::invoice, 1, KeptAction::finalize));
        QVERIFY(awaitError<TransportError>(
            finalizeInvoice(*m_rig->controller, held, batchInvoice(1, "DRAFT", 10))));
        // A lost answer leaves the outcome open, so the request stays held with its key and body.
        // It is released once an answer arrives, as checked at the end.
        QVERIFY(held->isHeld());

        auto outcome = std::make_shared<BatchSendOutcome>();
        // The batch is given version 5 although the held body was built from version 3. Equal
        // bodies in both requests therefore prove a repeat and not a new finalisation.
        openBatchSend(m_window.get(), m_rig->controller.get(), {batchInvoice(1, "DRAFT", 10, 5)}, outcome);
        InvoiceBatchSendDialog *dialog = shownDialog();
        QTRY_VERIFY(!dialog->run()->loadingRecipients());
        QTest::mouseClick(shown<QPushButton>("batch-send-submit"), Qt::LeftButton);
        QTRY_VERIFY(dialog->run()->finished());
        const auto patches = m_rig->service.requests(PATCH, "/api/invoices/1/finalize");
        QCOMPARE(patches.size(), 2);
        QCOMPARE(patches.at(1).header("Idempotency-Key"), patches.at(0).header("Idempotency-Key"));
        QCOMPARE(patches.at(1).body, patches.at(0).body);
        QVERIFY(!held->isHeld());
        QCOMPARE(m_rig->count(POST, emailPath(1)), 1);
    }

    // The counterpart to a lost answer: here the service has clearly said no, so a retry is a new
    // request with a new key and may carry changed data. The three rows fail through a field
    // error, a failed delivery status and an invoice status that cannot be sent.
    void refusedAttemptsGetNewKeys()
    {
        m_rig->service.onSequence(
            POST, emailPath(1),
            {StandInService::error(422, QJsonObject{{"message", "Ungültig"},
                                                    {"fields", QJsonObject{{"recipientEmail", "falsch"}}}}),
             accepted()});
        m_rig->service.onSequence(
            POST, emailPath(2),
            {StandInService::json(QJsonObject{{"deliveryStatus", "failed"}}), accepted()});
        m_rig->service.on(GET, "/api/invoices/1", StandInService::json(batchInvoice(1, "SENT", 10)));
        m_rig->service.on(GET, "/api/invoices/2", StandInService::json(batchInvoice(2, "SENT", 11)));
        m_rig->service.on(GET, "/api/invoices/3", StandInService::json(batchInvoice(3, "CANCELLED", 12)));
        auto outcome = std::make_shared<BatchSendOutcome>();
        openBatchSend(
            m_window.get(), m_rig->controller.get(),
            {batchInvoice(1, "SENT", 10), batchInvoice(2, "SENT", 11), batchInvoice(3, "CANCELLED", 12)},
            outcome);
        InvoiceBatchSendDialog *dialog = shownDialog();
        QTRY_VERIFY(!dialog->run()->loadingRecipients());
        QTest::mouseClick(shown<QPushButton>("batch-send-submit"), Qt::LeftButton);
        QTRY_VERIFY(dialog->run()->finished());
        QCOMPARE(rowView(dialog, 1)->errorLabel()->text(), "E-Mail-Adresse wurde abgelehnt.");
        QCOMPARE(rowView(dialog, 2)->errorLabel()->text(), "Versand fehlgeschlagen.");
        QCOMPARE(rowView(dialog, 3)->errorLabel()->text(), "In diesem Status nicht versendbar.");
        // The cancelled invoice is turned down within the client during the first run, without a
        // reload and without an e-mail request.
        QCOMPARE(m_rig->count(GET, "/api/invoices/3") + m_rig->count(POST, emailPath(3)), 0);
        QCOMPARE(dialog->progressLabel()->text(), "Keine Rechnung gesendet");

        const QByteArray key1 = m_rig->service.requests(POST, emailPath(1)).first().header("Idempotency-Key");
        const QByteArray key2 = m_rig->service.requests(POST, emailPath(2)).first().header("Idempotency-Key");
        // typeInto() adds to what is there, so the prefilled address has to go first.
        dialog->emailField(1)->lineEdit()->clear();
        typeInto(dialog->emailField(1), "buchhaltung@holz.at");
        QTest::mouseClick(shown<QPushButton>("batch-send-retry"), Qt::LeftButton);
        QTRY_VERIFY(dialog->run()->finished());
        const auto again1 = m_rig->service.requests(POST, emailPath(1)).last();
        QCOMPARE(again1.json().toObject().value("recipientEmail").toString(), "buchhaltung@holz.at");
        QVERIFY(again1.header("Idempotency-Key") != key1);
        QVERIFY(m_rig->service.requests(POST, emailPath(2)).last().header("Idempotency-Key") != key2);
        // The cancelled row was stale: only its reload went out.
        QCOMPARE(m_rig->count(GET, "/api/invoices/3"), 1);
        QCOMPARE(m_rig->count(POST, emailPath(3)), 0);
        QCOMPARE(dialog->progressLabel()->text(), "2 gesendet, 1 fehlgeschlagen");
        // Closing after the run answers what was sent.
        QTest::mouseClick(shown<QToolButton>("batch-send-close"), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->sent, 2);
    }

    // The batch takes each invoice's kept e-mail request, the one its own dialog takes: an
    // e-mail whose answer was lost, in either place, goes out again byte for byte from either,
    // whatever the message says by then.
    void lostAnswerRepeatedAsItWas_data()
    {
        QTest::addColumn<QString>("firstFrom");
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("retryFrom");
        QTest::addColumn<bool>("refuseRepeat");
        QTest::newRow("batch, retried in place") << "batch" << "nothing" << "batch" << false;
        QTest::newRow("batch, reopened with another message") << "batch" << "reopen" << "batch" << false;
        QTest::newRow("batch, then the invoice's dialog") << "batch" << "reopen" << "dialog" << false;
        QTest::newRow("dialog, then the batch with another message") << "dialog" << "reopen" << "batch" << false;
        QTest::newRow("batch, the repeat refused") << "batch" << "nothing" << "batch" << true;
    }

    void lostAnswerRepeatedAsItWas()
    {
        QFETCH(QString, firstFrom);
        QFETCH(QString, between);
        QFETCH(QString, retryFrom);
        QFETCH(bool, refuseRepeat);
        // Shared with the route's handler, which stays registered after this function returns and
        // until cleanup() drops the rig.
        auto mails = std::make_shared<BatchSendMails>();
        mails->refuseRepeat = refuseRepeat;
        m_rig->service.on(POST, emailPath(1), [mails](const StandInService::Request &request) {
            return batchSendMailAnswer(*mails, request);
        });
        m_rig->service.on(GET, "/api/invoices/1/email/preview", StandInService::json(QJsonObject{{"subject", "RE"}}));
        m_rig->service.on(POST, "/api/invoices/1/email/preview", StandInService::json(QJsonObject{{"subject", "RE"}}));
        const QJsonObject sent = batchInvoice(1, "SENT", 10);

        InvoiceBatchSendDialog *batch = nullptr;
        auto batchOutcome = std::make_shared<BatchSendOutcome>();
        if (firstFrom == QLatin1String("batch")) {
            openBatchSend(m_window.get(), m_rig->controller.get(), {sent}, batchOutcome);
            QVERIFY((batch = shownDialog()));
            QTRY_VERIFY(!batch->run()->loadingRecipients());
            typeInto(batch->messageField(), "Erste Nachricht");
            QTest::mouseClick(shown<QPushButton>("batch-send-submit"), Qt::LeftButton);
            QTRY_VERIFY(batch->run()->finished());
            QCOMPARE(rowView(batch, 1)->statePill()->label(), "Ohne Antwort");
            QCOMPARE(rowView(batch, 1)->errorLabel()->text(), unknownOutcomeNote());
            // An unanswered e-mail is counted neither as sent nor as failed, so the headline names
            // it separately.
            QCOMPARE(batch->progressLabel()->text(), "Keine Rechnung gesendet, 1 ohne Antwort");
            QVERIFY(shown<QPushButton>("batch-send-retry"));
            saveScreenshot(m_window.get(), "invoice-batch-send-unknown-outcome");
        } else {
            auto first = std::make_shared<DialogOutcome>();
            openInvoiceEmailDialog(m_window.get(), m_rig->controller.get(), sent, first);
            DocumentEmailDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = m_window->findChild<DocumentEmailDialog *>()) && dialog->isVisible());
            typeInto(dialog->messageField(), "Erste Nachricht");
            dialog->send();
            // Locked without a send state means that the attempt is over and its request is held.
            // Escape must come after that, as the close is meant to leave a held request behind.
            QTRY_VERIFY(dialog->isLocked() && !dialog->sendState());
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY(first->done);
            QVERIFY(!first->sent);
            // Waits until the dialog is gone and not merely hidden, so that a later search by type
            // cannot find it again.
            QTRY_VERIFY(!m_window->findChild<DocumentEmailDialog *>());
        }
        QCOMPARE(m_rig->count(POST, emailPath(1)), 1);

        if (between == QLatin1String("reopen") && batch) {
            QTest::mouseClick(shown<QPushButton>("batch-send-done"), Qt::LeftButton);
            QTRY_VERIFY(batchOutcome->done);
            // The user is told nothing was sent, although the service counted one e-mail: the
            // client reports only what was confirmed.
            QCOMPARE(batchOutcome->sent, 0);
            QTRY_VERIFY(!m_window->findChild<InvoiceBatchSendDialog *>());
            batch = nullptr;
        }

        if (retryFrom == QLatin1String("batch")) {
            if (!batch) {
                batchOutcome = std::make_shared<BatchSendOutcome>();
                openBatchSend(m_window.get(), m_rig->controller.get(), {sent}, batchOutcome);
                QVERIFY((batch = shownDialog()));
                QTRY_VERIFY(!batch->run()->loadingRecipients());
                // The held e-mail shows before anything is sent, with the address it had.
                QCOMPARE(rowView(batch, 1)->statePill()->label(), "Ohne Antwort");
                QCOMPARE(batch->emailField(1)->text(), "kunde10@example.at");
                QVERIFY(!batch->emailField(1)->isEnabled());
                // Typed to tempt the batch into a new body. The comparison at the end expects the
                // bytes of the first message all the same.
                typeInto(batch->messageField(), "Ganz andere Nachricht");
                QTest::mouseClick(shown<QPushButton>("batch-send-submit"), Qt::LeftButton);
            } else {
                QTest::mouseClick(shown<QPushButton>("batch-send-retry"), Qt::LeftButton);
            }
            QTRY_COMPARE(m_rig->count(POST, emailPath(1)), 2);
            QTRY_VERIFY(batch->run()->finished() && !batch->run()->running());
            // A 422 to the repeat is a definite answer, so the row leaves the unanswered state and
            // becomes a failure with the service's message.
            QCOMPARE(rowView(batch, 1)->statePill()->label(), refuseRepeat ? "Fehlgeschlagen" : "Gesendet");
            if (refuseRepeat)
                QCOMPARE(rowView(batch, 1)->errorLabel()->text(), "Schlüssel gehört zu einer anderen Anfrage.");
        } else {
            auto second = std::make_shared<DialogOutcome>();
            openInvoiceEmailDialog(m_window.get(), m_rig->controller.get(), sent, second);
            DocumentEmailDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = m_window->findChild<DocumentEmailDialog *>()) && dialog->isVisible());
            // The dialog offers the held e-mail, locked, with what the batch sent.
            QVERIFY(dialog->isLocked());
            QCOMPARE(dialog->messageField()->text(), "Erste Nachricht");
            dialog->send();
            QTRY_COMPARE(m_rig->count(POST, emailPath(1)), 2);
            QTRY_VERIFY_WITH_TIMEOUT(second->done, 10000);
            QVERIFY(second->sent);
        }

        // One e-mail on the service; the repeat carried the first attempt's key and bytes.
        const auto posts = m_rig->service.requests(POST, emailPath(1));
        // Holds for the refused repeat too, since the e-mail went out with the first attempt and
        // only its answer was lost.
        QCOMPARE(mails->sent, 1);
        QCOMPARE(posts.size(), 2);
        QVERIFY(posts.at(0).header("Idempotency-Key").startsWith("invoice-1-email-"));
        QCOMPARE(posts.at(1).header("Idempotency-Key"), posts.at(0).header("Idempotency-Key"));
        QCOMPARE(posts.at(1).body, posts.at(0).body);
        QCOMPARE(posts.at(0).json().toObject().value("message").toString(), "Erste Nachricht");
        // A refusal ends the request: nothing more goes out by itself.
        QVERIFY(waitUntilClientIdle(m_rig->controller->api()));
        QCOMPARE(m_rig->count(POST, emailPath(1)), 2);
        // The record may be gone altogether or still exist without holding anything; both count as
        // ended. The final count confirms that nothing is kept for a later repeat.
        const KeyedRequestPtr ended =
            findKeptRequest(*m_rig->controller, documentEmailKeptName(DocumentEmailKind::invoice, 1));
        QVERIFY(!ended || !ended->isHeld());
        QCOMPARE(keptRequestCount(*m_rig->controller), 0);
    }

    // The rows are sent one after another, so the 401 on row 2 comes before rows 3 to 5 have
    // started. These fail with the same text and without a request, since the session would be
    // just as expired for them: 1 sent and 4 failed.
    void expiredSessionFailsTheRest()
    {
        m_rig->service.on(POST, emailPath(2),
                          StandInService::error(401, QJsonObject{{"message", "abgelaufen"}}));
        QList<QJsonObject> invoices;
        for (int id = 1; id <= 5; ++id)
            invoices.append(batchInvoice(id, "SENT", 10 + id));
        auto outcome = std::make_shared<BatchSendOutcome>();
        openBatchSend(m_window.get(), m_rig->controller.get(), invoices, outcome);
        InvoiceBatchSendDialog *dialog = shownDialog();
        QTRY_VERIFY(!dialog->run()->loadingRecipients());
        QTest::mouseClick(shown<QPushButton>("batch-send-submit"), Qt::LeftButton);
        QTRY_VERIFY(dialog->run()->finished());
        QCOMPARE(rowView(dialog, 1)->statePill()->label(), "Gesendet");
        for (int id = 2; id <= 5; ++id) {
            QCOMPARE(rowView(dialog, id)->statePill()->label(), "Fehlgeschlagen");
            QCOMPARE(rowView(dialog, id)->errorLabel()->text(), "Sitzung abgelaufen.");
        }
        for (int id = 3; id <= 5; ++id)
            QCOMPARE(m_rig->count(POST, emailPath(id)), 0);
        QCOMPARE(dialog->progressLabel()->text(), "1 gesendet, 4 fehlgeschlagen");
    }

    // Cancelling is an answer of its own: the count changes from its initial -1 to 0. The button
    // label also covers the singular form.
    void cancelBeforeARunAnswersZero()
    {
        auto outcome = std::make_shared<BatchSendOutcome>();
        openBatchSend(m_window.get(), m_rig->controller.get(), {batchInvoice(1, "SENT", 10)}, outcome);
        InvoiceBatchSendDialog *dialog = shownDialog();
        QTRY_VERIFY(!dialog->run()->loadingRecipients());
        QCOMPARE(shown<QPushButton>("batch-send-submit")->text(), "1 E-Mail senden");
        QTest::mouseClick(shown<QPushButton>("batch-send-cancel"), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->sent, 0);
        QCOMPARE(m_rig->count(POST, emailPath(1)), 0);
    }

    void midRunLooks_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1280, 860);
        QTest::newRow("handset") << QSize(390, 844);
    }

    // Stops a run halfway, at either window size, to check what it shows and that it cannot be
    // left.
    void midRunLooks()
    {
        QFETCH(QSize, size);
        m_window->resize(size);
        QTest::qWait(20);
        // Holding the answer for invoice 3 freezes the run at a known point: 1 and 2 are sent, 3
        // is on its way and 4 is waiting.
        m_rig->service.on(POST, emailPath(3), accepted().held());
        auto outcome = std::make_shared<BatchSendOutcome>();
        openBatchSend(m_window.get(), m_rig->controller.get(),
                      {batchInvoice(1, "SENT", 10), batchInvoice(2, "FINALIZED", 11),
                       batchInvoice(3, "SENT", 12), batchInvoice(4, "FINALIZED", 13)},
                      outcome);
        InvoiceBatchSendDialog *dialog = shownDialog();
        QTRY_VERIFY(!dialog->run()->loadingRecipients());
        // The widths under test, 390 and 1280, lie on either side of this limit and select the
        // narrow and the wide layout.
        const bool narrow = size.width() < 600;
        QCOMPARE(dialog->currentLayout(),
                 narrow ? InvoiceBatchSendDialog::Layout::narrow : InvoiceBatchSendDialog::Layout::wide);
        if (narrow) {
            auto *bar = shown<DocumentFlowAppBar>("batch-send-app-bar");
            QVERIFY(bar);
            QCOMPARE(bar->titleWidget()->subtitleLabel()->text(), "4 Rechnungen");
            QCOMPARE(dialog->geometry().size(), m_window->size());
        } else {
            QVERIFY(dialog->width() <= InvoiceBatchSendDialog::maxWidth);
        }
        saveScreenshot(m_window.get(), QStringLiteral("invoice-batch-send-ready-%1").arg(size.width()));
        QTest::mouseClick(shown<QPushButton>("batch-send-submit"), Qt::LeftButton);
        QTRY_COMPARE(m_rig->service.heldCount(), 1);
        QCOMPARE(dialog->progressLabel()->text(), "2 von 4 gesendet");
        // Two of four e-mails read as 500 here, so the bar works on a finer scale than the number
        // of rows.
        QCOMPARE(qobject_cast<QProgressBar *>(shown<QProgressBar>("batch-send-progress"))->value(), 500);
        QCOMPARE(rowView(dialog, 3)->statePill()->label(), "Wird gesendet …");
        QCOMPARE(rowView(dialog, 4)->statePill()->label(), "Wartet");
        QVERIFY(!dialog->emailField(4)->isEnabled());
        // No way out while the run goes on.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(!outcome->done);
        QVERIFY(dialog->isVisible());
        QTest::qWait(50);
        saveScreenshot(m_window.get(), QStringLiteral("invoice-batch-send-running-%1").arg(size.width()));
        m_rig->service.release();
        QTRY_VERIFY(dialog->run()->finished());
        QCOMPARE(dialog->progressLabel()->text(), "4 Rechnungen gesendet");
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->sent, 4);
    }

private:
    // Polls for up to five seconds, running the event loop in between, because the dialog may
    // appear some time after the coroutine starts. The QTRY macros cannot be used here: on failure
    // they return without a value. A null result means that no visible dialog turned up.
    InvoiceBatchSendDialog *shownDialog() const
    {
        QDeadlineTimer deadline(5000);
        InvoiceBatchSendDialog *dialog = nullptr;
        while (!deadline.hasExpired()) {
            dialog = m_window->findChild<InvoiceBatchSendDialog *>();
            if (dialog && dialog->isVisible())
                return dialog;
            QTest::qWait(10);
        }
        return nullptr;
    }

    // Finds a widget by object name and skips hidden ones. A null result thus means either absent
    // or not visible, which is what the negated checks in the tests ask for.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *candidate : m_window->findChildren<T *>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Looks a row up by invoice id and not by position, since rows with a blank address are moved
    // to the front. Gives null for an id that has no row.
    static InvoiceBatchSendRowView *rowView(InvoiceBatchSendDialog *dialog, qint64 id)
    {
        for (InvoiceBatchSendRowView *view : dialog->rowViews())
            if (view->row().id() == id)
                return view;
        return nullptr;
    }

    // The ids in the order the run holds its rows, which may differ from the order passed to the
    // dialog.
    static QList<qint64> rowIds(InvoiceBatchSendDialog *dialog)
    {
        QList<qint64> ids;
        for (const auto &row : dialog->run()->rows())
            ids.append(row->id());
        return ids;
    }

    // Sends real key events to the inner input, so validation reacts as it does to a user.
    // Existing text is not cleared first.
    static void typeInto(AppTextField *field, const QString &text)
    {
        QWidget *input = field->input();
        input->setFocus();
        QTest::keyClicks(input, text);
    }

    // Declared before the window, so that it is destroyed after it even without cleanup(), members
    // being destroyed in reverse order.
    std::unique_ptr<ControllerRig> m_rig;
    std::unique_ptr<QWidget> m_window;
};

// Supplies main() with an application object and runs the slots. The .moc include below it is
// needed because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(InvoiceBatchSendTest)
#include "tst_invoice_batch_send.moc"

/*
 * Opens the e-mail dialog in a real window, drives it with simulated keys and clicks, and checks
 * what it shows as well as the requests that reach a scripted test service. Each test starts from
 * the signed-in rig and the window that init() builds, adjusts the service's answers or the dialog
 * inputs, and then calls openDialog(). The open() coroutine waits for the dialog and writes its
 * end into a shared Outcome, which the test polls. Answers must be registered before the step that
 * triggers their request. Replies and timers need a running event loop, so tests wait for them
 * with QTRY macros.
 */
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/keyed_request.h"
#include "documents/document_api.h"
#include "documents/document_email_delivery.h"
#include "documents/document_email_dialog.h"
#include "documents/document_email_preview.h"
#include "documents/document_email_progress.h"
#include "kit/app_text_field.h"
#include "kit/document_email_alert.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "support/controller_rig.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;

namespace {

// The 7 has to agree with documentId in baseInputs() and with the id in invoiceDocument();
// otherwise previews or sends would go to a path that has no answer here.
const QString previewPath = QStringLiteral("/api/invoices/7/email/preview");
const QString sendPath = QStringLiteral("/api/invoices/7/email");

// The greeting opens the body, so a test can tell which answer is on display from the start of the
// shown text. The style block, the entities and the list are there to exercise the conversion from
// HTML to plain text.
QJsonObject previewAnswer(const QString &greeting)
{
    return {
        {QStringLiteral("subject"), QStringLiteral("Rechnung RE-2025-0042 von Tischlerei Holz")},
        {QStringLiteral("html"), QStringLiteral("<html><head><style>p{}</style></head><body><p>%1</p>"
                                                "<p>anbei Ihre Rechnung über 1.200,00&nbsp;&euro;.</p>"
                                                "<ul><li>Fällig am 30.01.2025</li><li>IBAN AT61 1904 3002 "
                                                "3457 3201</li></ul><p>Mit freundlichen Grüßen<br>Tischlerei "
                                                "Holz</p></body></html>")
                                     .arg(greeting)}};
}

// The version travels in the body of the send request, and the id shows up in the request path and
// in the idempotency key.
QJsonObject invoiceDocument()
{
    return {{QStringLiteral("id"), 7}, {QStringLiteral("version"), 3}};
}

// Shared between the test and the open() coroutine. A false result is also a regular end, the
// dialog having been closed without sending, so done is kept apart from it.
struct Outcome
{
    bool done = false;
    bool result = false;
};

// Called without awaiting the task: a QCoro task starts running at once, so control returns to the
// caller when the dialog begins to wait. The parameters are taken by value so that they live in
// the coroutine's frame and not on the caller's stack.
QCoro::Task<void> open(QWidget *context, DocumentEmailDialogInputs inputs, std::shared_ptr<Outcome> outcome)
{
    outcome->result = co_await showDocumentEmailDialog(context, std::move(inputs));
    // Set last, so a test that sees done can already read the result.
    outcome->done = true;
}

// Null stands for both a note that does not exist and one that is hidden. isVisible() also depends
// on the window being shown, which init() sees to.
DocumentEmailAlert *shownNote(DocumentEmailDialog *dialog)
{
    auto *note = dialog->findChild<DocumentEmailAlert *>(QStringLiteral("document-email-unknown-outcome"));
    return note && note->isVisible() ? note : nullptr;
}

// An empty string means that no error is on display, which lets tests compare against QString()
// without a separate check for the widget.
QString shownError(DocumentEmailDialog *dialog)
{
    auto *alert = dialog->findChild<DocumentEmailAlert *>(QStringLiteral("document-email-error"));
    return alert && alert->isVisible() ? alert->message() : QString();
}

// Sends real key events instead of setting the text, so a read-only field ignores them and they
// insert at the cursor, next to whatever the field already holds.
void typeInto(QWidget *input, const QString &text)
{
    input->setFocus();
    QTest::keyClicks(input, text);
}

// The send stand-ins throw through this plain function: g++ 12 mishandles temporaries in
// throw expressions of coroutine bodies.
[[noreturn]] void emailDialogTestFailState(const QString &message)
{
    throw StateError(message);
}

} // namespace

class DocumentEmailDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so the look is in place before any of the windows is
    // built.
    void initTestCase() { applyTestLook(); }

    // Runs before each test and each data row, so no answers, recorded requests or widgets carry
    // over from the one before.
    void init()
    {
        m_rig = std::make_unique<ControllerRig>();
        QJsonObject company = test::company(1, QStringLiteral("Tischlerei Holz"));
        // The blanks around the address are deliberate: the reply-to line has to show it without
        // them.
        company.insert(QStringLiteral("email"), QStringLiteral(" office@holz.at "));
        m_rig->serveCompanies(QJsonArray{company});
        m_rig->signIn();
        // The companies are served before the sign-in, because a company has to be selected once
        // it is through.
        QVERIFY(m_rig->controller->selectedCompanyId());
        m_rig->service.on(QStringLiteral("GET"), previewPath,
                          StandInService::json(previewAnswer(QStringLiteral("Sehr geehrte Frau Berger,"))));
        // A preview with a message echoes that message as its greeting, so the shown text reveals
        // which request it belongs to.
        m_rig->service.on(QStringLiteral("POST"), previewPath, [](const StandInService::Request &request) {
            const QString message = request.json().toObject().value(QStringLiteral("message")).toString();
            return StandInService::json(previewAnswer(message));
        });
        // The default delivery succeeds; tests about failures replace this answer.
        m_rig->service.on(
            QStringLiteral("POST"), sendPath,
            StandInService::json(QJsonObject{{QStringLiteral("deliveryStatus"), QStringLiteral("SENT")}}));
        m_window = std::make_unique<QWidget>();
        // Wide enough for the desktop layout. The window must really be exposed, because many
        // checks rely on isVisible() and on keyboard input.
        m_window->resize(1280, 860);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Qt Test runs all the test functions on one object, so the counter has to be reset by
        // hand.
        m_openedPdf = 0;
    }

    // The window goes first: the dialog inside it holds a plain pointer to the rig's controller,
    // which must not be destroyed before it.
    void cleanup()
    {
        m_window.reset();
        m_rig.reset();
    }

    void firstPreviewAtOnceThenDebounced()
    {
        // The first preview is held, so that its placeholder is there to see however fast it comes.
        m_rig->service.on(
            QStringLiteral("GET"), previewPath,
            StandInService::json(previewAnswer(QStringLiteral("Sehr geehrte Frau Berger,"))).held());
        DocumentEmailDialog *dialog = openDialog();
        QTRY_COMPARE(m_rig->count(QStringLiteral("GET"), previewPath), 1);
        QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("document-email-preview-loading")));
        m_rig->service.release();
        QTRY_VERIFY(
            dialog->preview()->shownText().startsWith(QStringLiteral("Sehr geehrte Frau Berger,\n\n")));
        // The blank before the euro sign is a no-break space that comes from the entity in the
        // HTML; an ordinary blank would not match.
        QVERIFY(dialog->preview()->shownText().contains(QStringLiteral("1.200,00\u00A0€")));
        QVERIFY(dialog->preview()->shownText().contains(QStringLiteral("- Fällig am 30.01.2025")));
        QCOMPARE(subjectShown(dialog), QStringLiteral("Rechnung RE-2025-0042 von Tischlerei Holz"));
        QCOMPARE(dialog->findChild<TextLabel *>(QStringLiteral("document-email-reply-to"))->text(),
                 QStringLiteral("office@holz.at"));
        // The customer name in baseInputs() consists of blanks, so the subtitle drops it along
        // with its separator and keeps just number and amount.
        QCOMPARE(dialog->findChild<TextLabel *>(QStringLiteral("document-email-subtitle"))->text(),
                 QStringLiteral("RE-2025-0042 · 1.200,00 €"));
        // The text view is shown by the layout on the next turn of the event loop.
        QTRY_VERIFY(dialog->preview()->textView() && dialog->preview()->textView()->isVisible());
        saveScreenshot(m_window.get(), QStringLiteral("document-email-dialog-desktop"));

        QElapsedTimer typed;
        typeInto(messageInput(dialog), QStringLiteral("  Danke fuer den Auftrag!  "));
        // Started after the last key, since the delay counts from the last edit. The 27 typed
        // characters are 27 edits, yet nothing has gone out after 250 ms, and the single POST
        // comes no sooner than 480 ms.
        typed.start();
        QTest::qWait(250);
        QCOMPARE(m_rig->count(QStringLiteral("POST"), previewPath), 0);
        QVERIFY(dialog->preview()->textView()); // the old preview stays, no loading state
        QTRY_COMPARE(m_rig->count(QStringLiteral("POST"), previewPath), 1);
        QVERIFY(typed.elapsed() >= 480);
        // The blanks typed at both ends are gone from the request, while those between the words
        // stay.
        QCOMPARE(m_rig->service.requests(QStringLiteral("POST"), previewPath).first().json().toObject(),
                 (QJsonObject{{QStringLiteral("message"), QStringLiteral("Danke fuer den Auftrag!")}}));
        QTRY_VERIFY(dialog->preview()->shownText().startsWith(QStringLiteral("Danke fuer den Auftrag!")));

        // Clearing the message goes back to the plain preview.
        messageInput(dialog)->selectAll();
        QTest::keyClick(messageInput(dialog), Qt::Key_Delete);
        // An empty message is previewed with GET and not with an empty POST; the count of 2
        // includes the request made on opening.
        QTRY_COMPARE(m_rig->count(QStringLiteral("GET"), previewPath), 2);
    }

    // Takes an edit back while its preview is still on the way. The late answer must neither
    // replace the shown text nor cause another request.
    void stalePreviewDropped()
    {
        DocumentEmailDialog *dialog = openDialog();
        QTRY_VERIFY(dialog->preview()->shownText().startsWith(QStringLiteral("Sehr geehrte")));
        m_rig->service.on(QStringLiteral("POST"), previewPath,
                          StandInService::json(previewAnswer(QStringLiteral("Veraltet"))).held());
        typeInto(messageInput(dialog), QStringLiteral("Hallo"));
        // Waits until the POST has reached the service and is held there. Clearing the text sooner
        // would just cancel the delay, and no stale answer would ever arise.
        QTRY_COMPARE(m_rig->service.heldCount(), 1);
        // Back to the text the shown preview belongs to: the answer on its way is stale.
        messageInput(dialog)->selectAll();
        QTest::keyClick(messageInput(dialog), Qt::Key_Backspace);
        m_rig->service.release();
        // Nothing is expected to happen, so there is no condition to poll. The wait outlasts the
        // typing delay, which gives both the released answer and an unwanted new request time to
        // show up.
        QTest::qWait(700);
        QVERIFY(dialog->preview()->shownText().startsWith(QStringLiteral("Sehr geehrte")));
        QCOMPARE(m_rig->count(QStringLiteral("POST"), previewPath), 1);
        // Still the one request from opening: the preview on display already belongs to the empty
        // message, so it needs no reload.
        QCOMPARE(m_rig->count(QStringLiteral("GET"), previewPath), 1);
    }

    // A dropped connection puts an alert in the preview area but leaves the form usable.
    void firstPreviewFailureShowsText()
    {
        m_rig->service.on(QStringLiteral("GET"), previewPath, StandInService::dropped());
        DocumentEmailDialog *dialog = openDialog();
        QTRY_VERIFY(dialog->preview()->alert());
        QVERIFY(!dialog->preview()->alert()->message().isEmpty());
        // No answer has arrived, so this subject can come only from the document number and the
        // company name in the inputs.
        QCOMPARE(subjectShown(dialog), QStringLiteral("Rechnung RE-2025-0042 von Tischlerei Holz"));
        // The next edit retries at once, with the loading state.
        typeInto(messageInput(dialog), QStringLiteral("x"));
        QTRY_COMPARE(m_rig->count(QStringLiteral("POST"), previewPath), 1);
        QTRY_VERIFY(dialog->preview()->shownText().startsWith(QStringLiteral("x")));
    }

    // Follows a delivery from the shortcut to the dialog closing itself. The service answers
    // quickly, so the lower time bounds check the dialog's own pacing of the steps.
    void successRunsStepsAndClosesWithTrue()
    {
        auto outcome = std::make_shared<Outcome>();
        DocumentEmailDialog *dialog = openDialog({}, outcome);
        typeInto(recipientInput(dialog), QStringLiteral("x"));
        // The field opens filled from initialRecipient, and typing adds to what is there, so it
        // has to be emptied before the new address goes in.
        recipientInput(dialog)->setText(QString());
        typeInto(recipientInput(dialog), QStringLiteral("  kundin@berger.at "));
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(recipientInput(dialog), Qt::Key_Return, Qt::ControlModifier);
        // Checked without waiting: the switch to the sending state happens while the key press is
        // being handled.
        QCOMPARE(dialog->sendState(), DocumentEmailDialog::SendState::sending);
        // The progress view belongs to the dialog and may vanish with it. The QPointer turns null
        // in that case, and the polling checks below test it before each use.
        const QPointer<DocumentEmailSendProgress> progress = dialog->progress();
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->heading(), QStringLiteral("Wird gesendet"));
        QCOMPARE(progress->steps(),
                 (QStringList{QStringLiteral("PDF anhängen"), QStringLiteral("An den Mailserver übergeben"),
                              QStringLiteral("Annahme durch den Mailserver")}));
        QCOMPARE(progress->stepState(0), QStringLiteral("active"));
        QTest::qWait(100);
        saveScreenshot(m_window.get(), QStringLiteral("document-email-dialog-desktop-progress"));

        QTRY_COMPARE(m_rig->count(QStringLiteral("POST"), sendPath), 1);
        const StandInService::Request sent =
            m_rig->service.requests(QStringLiteral("POST"), sendPath).first();
        // The address is sent without its blanks, the version comes from invoiceDocument(), and an
        // empty message leaves no key in the body.
        QCOMPARE(sent.json().toObject(),
                 (QJsonObject{{QStringLiteral("recipientEmail"), QStringLiteral("kundin@berger.at")},
                              {QStringLiteral("version"), 3}}));
        QVERIFY(sent.header("Idempotency-Key").startsWith("invoice-7-email-"));

        // Escape cannot leave while the delivery runs.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!outcome->done);
        // The steps follow the dialog's own timer: each is reached in turn, though a busy machine
        // may pass one between two looks.
        QTRY_VERIFY(progress && progress->stepState(1) != QLatin1String("pending"));
        QTRY_VERIFY(progress && progress->stepState(2) != QLatin1String("pending"));
        QTRY_VERIFY(progress && progress->isSent());
        // Counted from the key press: the steps take at least 1350 ms even when the service has
        // long since answered.
        QVERIFY(clock.elapsed() >= 1350);
        QCOMPARE(progress->heading(), QStringLiteral("Gesendet"));
        QCOMPARE(progress->stepState(2), QStringLiteral("done"));
        // Once the success is shown, the dialog can be neither closed nor escaped from. It ends by
        // itself, so the caller is sure to get true.
        QVERIFY(!dialog->findChild<QToolButton *>(QStringLiteral("document-email-close"))->isEnabled());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!outcome->done);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 3000);
        QVERIFY(outcome->result);
        // The finished state stays for at least another 1100 ms, which makes 2450 ms in all from
        // the key press.
        QVERIFY(clock.elapsed() >= 1350 + 1100);
    }

    void failures_data()
    {
        QTest::addColumn<int>(
            "kind"); // 0 status answer, 1 dropped connection, 2 failed delivery, 3 state failure
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // The service may have sent the e-mail: a note in place of a failure, and the repeat
        // carries the first key.
        QTest::addColumn<bool>("unknown");
        // Expected for an answer with status 200 whose body reports a failed delivery, so the HTTP
        // status alone does not count as success.
        const QString replayed = QStringLiteral("Der Versand ist fehlgeschlagen. Bitte versuche es erneut.");
        QTest::newRow("502") << 0 << 502 << QString() << true;
        QTest::newRow("504") << 0 << 504 << QString() << true;
        QTest::newRow("dropped answer") << 1 << 0 << QString() << true;
        // A refusal with 4xx is a definite answer: the form stays editable, and the next try goes
        // out under a new key.
        QTest::newRow("422") << 0 << 422 << QString() << false;
        QTest::newRow("409") << 0 << 409 << QString() << false;
        QTest::newRow("delivery failed") << 2 << 200 << replayed << false;
        QTest::newRow("state failure")
            << 3 << 0 << QStringLiteral("Die Rechnung wurde inzwischen storniert.") << false;
    }

    // Fails the first attempt in the way the row describes and lets the second succeed. In between
    // it checks whether the form is locked, and at the end whether the idempotency key was reused.
    void failures()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(bool, unknown);
        QList<StandInService::Answer> answers;
        // Kind 3 adds nothing here, because it throws before a request is made. The delivery
        // status in kind 2 has blanks and small letters on purpose: it must still be taken as a
        // failure.
        if (kind == 0)
            answers.append(StandInService::error(
                status,
                QJsonObject{{QStringLiteral("message"), QStringLiteral("<html>Bad Gateway</html>")}}));
        else if (kind == 1)
            answers.append(StandInService::dropped());
        else if (kind == 2)
            answers.append(StandInService::json(
                QJsonObject{{QStringLiteral("deliveryStatus"), QStringLiteral(" failed ")}}));
        answers.append(
            StandInService::json(QJsonObject{{QStringLiteral("deliveryStatus"), QStringLiteral("SENT")}}));
        m_rig->service.onSequence(QStringLiteral("POST"), sendPath, answers);

        // The count is shared with the callback, so it drops to 0 after the first throw and the
        // second attempt goes through to the service.
        auto stateFailures = std::make_shared<int>(kind == 3 ? 1 : 0);
        DocumentEmailDialogInputs inputs = baseInputs();
        AppController *controller = m_rig->controller.get();
        inputs.onSend = [controller, stateFailures,
                         error](DocumentEmailRequest request) -> QCoro::Task<void> {
            if (*stateFailures > 0) {
                --*stateFailures;
                emailDialogTestFailState(error);
            }
            // A local of the coroutine lives in its frame, so the document stays valid for as long
            // as the awaited send runs.
            const QJsonObject document = invoiceDocument();
            co_await sendDocumentEmail(*controller, DocumentEmailKind::invoice, document, std::move(request));
        };
        auto outcome = std::make_shared<Outcome>();
        DocumentEmailDialog *dialog = openDialog(std::move(inputs), outcome);
        QPushButton *send = sendButton(dialog);
        QTest::mouseClick(send, Qt::LeftButton);
        // An open outcome shows the note and locks the form, so that the repeat cannot differ from
        // the first request. A definite failure shows an error and leaves the form free.
        if (unknown) {
            QTRY_VERIFY(shownNote(dialog));
            QCOMPARE(shownError(dialog), QString());
            QVERIFY(dialog->isLocked());
        } else {
            QTRY_VERIFY(!shownError(dialog).isEmpty());
            QVERIFY(!shownNote(dialog));
            QVERIFY(!dialog->isLocked());
        }
        QCOMPARE(dialog->sendState(), std::nullopt);
        // Rows without a fixed text have a service that answers with HTML or not at all; such
        // markup must not reach the user as an error message.
        if (!error.isEmpty())
            QCOMPARE(shownError(dialog), error);
        else
            QVERIFY(!shownError(dialog).contains(QLatin1Char('<')));
        // The form comes back as it was.
        QCOMPARE(recipientInput(dialog)->text(), QStringLiteral("kundin@berger.at"));
        // The tag is a plain C string, and the QByteArray makes this a comparison of contents
        // instead of pointers.
        if (QTest::currentDataTag() == QByteArray("502")) {
            QTest::qWait(100);
            saveScreenshot(m_window.get(), QStringLiteral("document-email-dialog-desktop-unknown-outcome"));
        }

        QTest::mouseClick(sendButton(dialog), Qt::LeftButton);
        // The old error goes away with the click itself, before the second answer is in.
        QVERIFY(shownError(dialog).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 5000);
        QVERIFY(outcome->result);
        const auto sent = m_rig->service.requests(QStringLiteral("POST"), sendPath);
        // The state failure was thrown before any request, so just its second attempt reached the
        // service.
        QCOMPARE(sent.size(), kind == 3 ? 1 : 2);
        // Equality of the keys has to match the row: after a 502 both requests carry the same key,
        // after a 422 they differ.
        if (kind != 3)
            QCOMPARE(sent.at(0).header("Idempotency-Key") == sent.at(1).header("Idempotency-Key"), unknown);
    }

    void lostAnswerLocksTheDelivery_data()
    {
        QTest::addColumn<QString>("then");
        // The words of a 502 that left the outcome open; empty: the connection dropped.
        QTest::addColumn<QString>("said");
        QTest::newRow("nothing") << QStringLiteral("nothing") << QString();
        QTest::newRow("recipient typed") << QStringLiteral("recipient") << QString();
        QTest::newRow("message typed") << QStringLiteral("message") << QString();
        QTest::newRow("closed and opened again") << QStringLiteral("reopen") << QString();
        QTest::newRow("gateway's words, closed and opened again")
            << QStringLiteral("reopen")
            << QStringLiteral("Der Mailserver ist vorübergehend nicht erreichbar.");
    }

    // The e-mail may have gone out: whatever happens next, the next send repeats the first
    // request byte for byte, and the service sends one e-mail.
    void lostAnswerLocksTheDelivery()
    {
        QFETCH(QString, then);
        QFETCH(QString, said);
        // Plays a service that sends one e-mail per idempotency key. A new key is recorded, as if
        // the mail had gone out, and then the answer fails; a known key is answered with SENT. The
        // size of the set is therefore the number of e-mails sent.
        auto mails = std::make_shared<QSet<QByteArray>>();
        m_rig->service.on(
            QStringLiteral("POST"), sendPath, [mails, said](const StandInService::Request &request) {
                const bool first = !mails->contains(request.header("Idempotency-Key"));
                mails->insert(request.header("Idempotency-Key"));
                if (first && !said.isEmpty())
                    return StandInService::error(502, QJsonObject{{QStringLiteral("message"), said}});
                if (first)
                    return StandInService::dropped();
                return StandInService::json(
                    QJsonObject{{QStringLiteral("deliveryStatus"), QStringLiteral("SENT")}});
            });
        auto outcome = std::make_shared<Outcome>();
        DocumentEmailDialog *dialog = openDialog({}, outcome);
        typeInto(messageInput(dialog), QStringLiteral("Danke!"));
        QTest::mouseClick(sendButton(dialog), Qt::LeftButton);
        QTRY_VERIFY(shownNote(dialog));
        // Without words from the gateway the general note stands alone. With them, they come
        // first, followed by a blank and the note for an answered request.
        const QString note =
            said.isEmpty() ? unknownOutcomeNote() : said + QLatin1Char(' ') + answeredOutcomeNote();
        QCOMPARE(shownNote(dialog)->message(), note);
        QVERIFY(recipientInput(dialog)->isReadOnly());
        QVERIFY(messageInput(dialog)->isReadOnly());
        if (then == QLatin1String("recipient") || then == QLatin1String("message")) {
            // The two inputs have different widget types, so one branch needs the cast to give the
            // conditional expression a common type.
            QWidget *input = then == QLatin1String("recipient")
                                 ? static_cast<QWidget *>(recipientInput(dialog))
                                 : messageInput(dialog);
            typeInto(input, QStringLiteral("x"));
            QCOMPARE(recipientInput(dialog)->text(), QStringLiteral("kundin@berger.at"));
            QCOMPARE(messageInput(dialog)->toPlainText(), QStringLiteral("Danke!"));
        } else if (then == QLatin1String("reopen")) {
            // With the outcome open, no delivery is running any more, so Escape may leave; the
            // caller gets false because success was never confirmed.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY(outcome->done);
            QVERIFY(!outcome->result);
            // openDialog() returns the dialog it finds in the window, so the old one has to be
            // gone first or it could be taken for the new one.
            QTRY_VERIFY(!m_window->findChild<DocumentEmailDialog *>());
            // The first outcome is already done; waiting on it again would pass at once.
            outcome = std::make_shared<Outcome>();
            DocumentEmailDialogInputs inputs = baseInputs();
            // A different address on purpose: the recipient of the open delivery has to win over
            // the new input, which also shows that it is remembered beyond the life of the first
            // dialog.
            inputs.initialRecipient = QStringLiteral("andere@berger.at");
            dialog = openDialog(std::move(inputs), outcome);
            QVERIFY(dialog);
            // What went out before, locked, with the note.
            QVERIFY(dialog->isLocked());
            QTRY_VERIFY(shownNote(dialog));
            QCOMPARE(shownNote(dialog)->message(), note);
            QCOMPARE(recipientInput(dialog)->text(), QStringLiteral("kundin@berger.at"));
            QCOMPARE(messageInput(dialog)->toPlainText(), QStringLiteral("Danke!"));
        }
        QTest::mouseClick(sendButton(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 5000);
        QVERIFY(outcome->result);
        const auto sent = m_rig->service.requests(QStringLiteral("POST"), sendPath);
        QCOMPARE(sent.size(), 2);
        // Two requests but one key, so the service sent a single e-mail. The bodies are compared
        // as raw bytes, which is stricter than comparing the parsed JSON.
        QCOMPARE(mails->size(), 1);
        QCOMPARE(sent.at(1).header("Idempotency-Key"), sent.at(0).header("Idempotency-Key"));
        QCOMPARE(sent.at(1).body, sent.at(0).body);
        QCOMPARE(sent.at(0).json().toObject().value(QStringLiteral("message")).toString(),
                 QStringLiteral("Danke!"));
    }

    // A delivery that finalised the document and then could not send it leaves a final
    // document: the dialog offers the sending alone, without the finalising warning.
    void finalisedOnTheWayOffersOnlySending()
    {
        m_rig->service.onSequence(
            QStringLiteral("POST"), sendPath,
            {StandInService::error(400,
                                   QJsonObject{{QStringLiteral("message"),
                                                QStringLiteral("Der Mailserver lehnt die Adresse ab.")}}),
             StandInService::json(QJsonObject{{QStringLiteral("deliveryStatus"), QStringLiteral("SENT")}})});
        auto finalizes = std::make_shared<int>(0);
        // Outlives the single attempt: both sends work on this object, so the second one starts
        // from the finalised document instead of the draft.
        auto delivery = std::make_shared<DocumentEmailDelivery>();
        delivery->document =
            QJsonObject{{QStringLiteral("id"), 7},
                        {QStringLiteral("version"), 3},
                        {QStringLiteral("status"), QStringLiteral("DRAFT")},
                        {QStringLiteral("allowedActions"), QJsonArray{QStringLiteral("FINALIZE")}}};
        DocumentEmailDeliverySteps steps;
        steps.kind = DocumentEmailKind::invoice;
        // Answers with version 4 and with SEND as the allowed action, which is what tells the
        // second attempt and the dialog that there is nothing left to finalise.
        steps.finalize = [finalizes](QJsonObject) -> QCoro::Task<QJsonValue> {
            ++*finalizes;
            co_return QJsonObject{{QStringLiteral("id"), 7},
                                  {QStringLiteral("version"), 4},
                                  {QStringLiteral("status"), QStringLiteral("FINALIZED")},
                                  {QStringLiteral("allowedActions"), QJsonArray{QStringLiteral("SEND")}}};
        };
        steps.texts.finalizedSendFailed =
            QStringLiteral("Die Rechnung wurde finalisiert, konnte aber nicht per E-Mail versendet werden.");
        DocumentEmailDialogInputs inputs = baseInputs();
        inputs.canSend = false;
        inputs.canFinalize = true;
        AppController *controller = m_rig->controller.get();
        // The shared pointer is captured by value, so each call gets the same delivery and sees
        // what the call before it left there.
        inputs.onSend = [controller, delivery, steps](DocumentEmailRequest request) -> QCoro::Task<void> {
            co_await deliverDocumentEmail(*controller, delivery, std::move(request), steps);
        };
        auto outcome = std::make_shared<Outcome>();
        DocumentEmailDialog *dialog = openDialog(std::move(inputs), outcome);
        QCOMPARE(sendButton(dialog)->text(), QStringLiteral("Finalisieren und senden"));
        QTest::mouseClick(sendButton(dialog), Qt::LeftButton);
        QTRY_VERIFY(!shownError(dialog).isEmpty());
        QCOMPARE(*finalizes, 1);
        // The button has changed although the inputs still say that only finalising is possible:
        // the dialog has picked up the new state of the document from the failed attempt.
        QCOMPARE(sendButton(dialog)->text(), QStringLiteral("Rechnung senden"));
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("document-email-auto-finalize")));
        QTest::mouseClick(sendButton(dialog), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 5000);
        QVERIFY(outcome->result);
        QCOMPARE(*finalizes, 1);
        const auto sent = m_rig->service.requests(QStringLiteral("POST"), sendPath);
        QCOMPARE(sent.size(), 2);
        // Version 4 comes from the finalise answer. The draft's 3 here would mean that the
        // outdated document had been sent.
        QCOMPARE(sent.at(1).json().toObject().value(QStringLiteral("version")).toInt(), 4);
    }

    void invalidRecipientNeverSends_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString()
                               << QStringLiteral("Bitte gib eine E-Mail-Adresse für den Versand ein.");
        // Trimming takes off blanks at the ends only, so one inside the address makes it invalid,
        // as does a domain without a dot.
        QTest::newRow("no dot after at") << QStringLiteral("kundin@berger")
                                         << QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.");
        QTest::newRow("blank inside") << QStringLiteral("kundin @berger.at")
                                      << QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.");
    }

    void invalidRecipientNeverSends()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        int calls = 0;
        DocumentEmailDialogInputs inputs = baseInputs();
        inputs.initialRecipient = typed;
        inputs.onSend = [&calls](DocumentEmailRequest) -> QCoro::Task<void> {
            ++calls;
            co_return;
        };
        DocumentEmailDialog *dialog = openDialog(std::move(inputs));
        QTest::mouseClick(sendButton(dialog), Qt::LeftButton);
        // The message belongs to the recipient field and not to the dialog's general error alert.
        QCOMPARE(dialog->recipientField()->field()->shownError(), message);
        QCOMPARE(dialog->sendState(), std::nullopt);
        // A key is created for a real attempt only; input that fails the check must leave none
        // behind.
        QCOMPARE(dialog->idempotencyKey(), std::nullopt);
        QCOMPARE(calls, 0);
    }

    void noticesAndFinalizing()
    {
        // Only finalising is allowed: the warning, the other button text, four steps.
        auto request = std::make_shared<std::optional<DocumentEmailRequest>>();
        DocumentEmailDialogInputs inputs = baseInputs();
        inputs.canSend = false;
        inputs.canFinalize = true;
        inputs.onSend = [request](DocumentEmailRequest sent) -> QCoro::Task<void> {
            *request = std::move(sent);
            co_return;
        };
        DocumentEmailDialog *dialog = openDialog(std::move(inputs));
        auto *warning =
            dialog->findChild<DocumentEmailAlert *>(QStringLiteral("document-email-auto-finalize"));
        QVERIFY(warning && warning->isVisible());
        QCOMPARE(warning->severity(), FeedbackSeverity::warning);
        QCOMPARE(warning->message(),
                 QStringLiteral("Die Rechnung wird vor dem Versand automatisch finalisiert und ist "
                                "danach nicht mehr änderbar."));
        QCOMPARE(sendButton(dialog)->text(), QStringLiteral("Finalisieren und senden"));
        typeInto(messageInput(dialog), QStringLiteral("   "));
        // The shortcut sends from inside the message field too, without adding a line.
        QTest::keyClick(messageInput(dialog), Qt::Key_Return, Qt::ControlModifier);
        // No waiting here: the callback has already run by the time the key press returns.
        QVERIFY(request->has_value());
        QVERIFY((*request)->autoFinalize);
        // A message of nothing but blanks counts as no message, so it is left out of the body
        // instead of being sent as an empty text.
        QCOMPARE((*request)->message, std::nullopt);
        QCOMPARE((*request)->toBody(),
                 (QJsonObject{{QStringLiteral("recipientEmail"), QStringLiteral("kundin@berger.at")}}));
        // The callback finished at once, yet the progress view is still there, because the steps
        // run on the dialog's timer.
        QCOMPARE(dialog->progress()->heading(), QStringLiteral("Wird finalisiert und gesendet"));
        QCOMPARE(dialog->progress()->steps().first(), QStringLiteral("Rechnung finalisieren"));
        QCOMPARE(dialog->progress()->steps().size(), 4);
    }

    // Neither sending nor finalising is allowed. The preview still loads, but no way of triggering
    // a send may work.
    void notSendableOffer()
    {
        int calls = 0;
        DocumentEmailDialogInputs inputs = baseInputs();
        inputs.kind = DocumentEmailKind::offer;
        inputs.documentId = 9;
        inputs.canSend = false;
        inputs.canFinalize = false;
        inputs.onSend = [&calls](DocumentEmailRequest) -> QCoro::Task<void> {
            ++calls;
            co_return;
        };
        // init() answers just the invoice path, so the offer needs a preview answer of its own.
        m_rig->service.on(QStringLiteral("GET"), QStringLiteral("/api/offers/9/email/preview"),
                          StandInService::json(previewAnswer(QStringLiteral("Angebot"))));
        DocumentEmailDialog *dialog = openDialog(std::move(inputs));
        QTRY_COMPARE(m_rig->count(QStringLiteral("GET"), QStringLiteral("/api/offers/9/email/preview")), 1);
        auto *notice = dialog->findChild<DocumentEmailAlert *>(QStringLiteral("document-email-not-sendable"));
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->message(),
                 QStringLiteral("Dieses Angebot kann im aktuellen Status nicht versendet werden."));
        QVERIFY(!sendButton(dialog)->isEnabled());
        // The shortcut does not go through the button, so the disabled button alone would not stop
        // it.
        QTest::keyClick(recipientInput(dialog), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(dialog->sendState(), std::nullopt);
        QCOMPARE(calls, 0);
        QCOMPARE(dialog->title(), QStringLiteral("Angebot senden"));
    }

    void messageLengthAndClose()
    {
        auto outcome = std::make_shared<Outcome>();
        DocumentEmailDialog *dialog = openDialog({}, outcome);
        auto *length = dialog->findChild<TextLabel *>(QStringLiteral("document-email-message-length"));
        QPlainTextEdit *message = messageInput(dialog);
        // The counter stays hidden up to 800 characters and appears with the 801st.
        typeInto(message, QString(800, QLatin1Char('a')));
        QVERIFY(!length->isVisible());
        QTest::keyClicks(message, QStringLiteral("b"));
        QVERIFY(length->isVisible());
        QCOMPARE(length->text(), QStringLiteral("801/1000 Zeichen"));
        QTest::keyClicks(message, QString(300, QLatin1Char('c')));
        // 801 characters plus 300 more would make 1101; the field stops at 1000.
        QCOMPARE(message->toPlainText().size(), 1000);

        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("document-email-open-pdf")),
                          Qt::LeftButton);
        QCOMPARE(m_openedPdf, 1);
        // Escape works from inside the message field, and the typed text does not hold up the
        // closing.
        QTest::keyClick(message, Qt::Key_Escape);
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->result);
    }

    // Walks one dialog through the three layouts by resizing the window: 390 wide gives full
    // screen, 1280 desktop and 700 the handset dialog, whose own width stays within 640.
    void handsetLayout()
    {
        m_window->resize(390, 844);
        // Lets the resize take effect before the dialog opens, so that it starts in the handset
        // layout.
        QTest::qWait(50);
        auto outcome = std::make_shared<Outcome>();
        DocumentEmailDialogInputs inputs = baseInputs();
        inputs.canSend = false;
        inputs.canFinalize = true;
        DocumentEmailDialog *dialog = openDialog(std::move(inputs), outcome);
        QCOMPARE(dialog->currentLayout(), DocumentEmailDialog::Layout::fullScreen);
        QCOMPARE(dialog->geometry(), QRect(QPoint(0, 0), m_window->size()));
        QTRY_VERIFY(dialog->preview()->textView() && dialog->preview()->textView()->isVisible());
        saveScreenshot(m_window.get(), QStringLiteral("document-email-dialog-handset"));

        auto *toggle = dialog->findChild<QToolButton *>(QStringLiteral("document-email-preview-toggle"));
        QCOMPARE(toggle->text(), QStringLiteral("Ausblenden"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(!dialog->preview()->isVisible());
        // Looked up again after the click, so the check holds even if the dialog has replaced the
        // button.
        toggle = dialog->findChild<QToolButton *>(QStringLiteral("document-email-preview-toggle"));
        QCOMPARE(toggle->text(), QStringLiteral("Anzeigen"));
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Vorschau anzeigen"));

        // Typed text survives the switch to the desktop layout and back.
        typeInto(messageInput(dialog), QStringLiteral("Danke"));
        m_window->resize(1280, 860);
        QTRY_COMPARE(dialog->currentLayout(), DocumentEmailDialog::Layout::desktop);
        QCOMPARE(dialog->messageField()->text(), QStringLiteral("Danke"));
        m_window->resize(700, 860);
        QTRY_COMPARE(dialog->currentLayout(), DocumentEmailDialog::Layout::handsetDialog);
        QVERIFY(dialog->width() <= 640);
        QTest::qWait(100);
        saveScreenshot(m_window.get(), QStringLiteral("document-email-dialog-tablet"));
        m_window->resize(390, 844);
        QTRY_COMPARE(dialog->currentLayout(), DocumentEmailDialog::Layout::fullScreen);

        QTest::mouseClick(sendButton(dialog), Qt::LeftButton);
        QVERIFY(dialog->progress());
        QTest::qWait(500);
        saveScreenshot(m_window.get(), QStringLiteral("document-email-dialog-handset-progress"));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 5000);
        QVERIFY(outcome->result);
    }

private:
    // Describes an invoice that can be sent as it is; tests change single fields of the returned
    // copy. It reads the rig, so it works only after init().
    DocumentEmailDialogInputs baseInputs()
    {
        DocumentEmailDialogInputs inputs;
        inputs.controller = m_rig->controller.get();
        inputs.kind = DocumentEmailKind::invoice;
        inputs.documentId = 7;
        inputs.documentNumber = QStringLiteral("RE-2025-0042");
        inputs.customerName = QStringLiteral("  ");
        inputs.amountText = QStringLiteral("1.200,00 €");
        inputs.companyName = QStringLiteral("Tischlerei Holz");
        // The blanks around the address let tests see that the field shows it trimmed.
        inputs.initialRecipient = QStringLiteral(" kundin@berger.at ");
        inputs.canSend = true;
        // With both flags set plain sending wins: three steps and no finalising.
        inputs.canFinalize = true;
        AppController *controller = m_rig->controller.get();
        inputs.onSend = [controller](DocumentEmailRequest request) -> QCoro::Task<void> {
            const QJsonObject document = invoiceDocument();
            co_await sendDocumentEmail(*controller, DocumentEmailKind::invoice, document, std::move(request));
        };
        inputs.onOpenPdf = [this] { ++m_openedPdf; };
        return inputs;
    }

    // Passing {} as the first argument gives an empty optional, so the dialog gets baseInputs()
    // and not a set of blank inputs. The default outcome is created anew for each call.
    DocumentEmailDialog *openDialog(std::optional<DocumentEmailDialogInputs> inputs = std::nullopt,
                                    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>())
    {
        open(m_window.get(), inputs ? std::move(*inputs) : baseInputs(), outcome);
        // The dialog is already there, because open() runs up to its first wait before it returns.
        auto *dialog = m_window->findChild<DocumentEmailDialog *>();
        // A short turn of the event loop lets pending layout and focus events through before the
        // test starts typing.
        if (dialog)
            QTest::qWait(20);
        return dialog;
    }

    static QLineEdit *recipientInput(DocumentEmailDialog *dialog)
    {
        return dialog->recipientField()->lineEdit();
    }
    static QPlainTextEdit *messageInput(DocumentEmailDialog *dialog)
    {
        return dialog->messageField()->textEdit();
    }
    // Tests fetch the button anew after a state change instead of keeping a pointer to it.
    static QPushButton *sendButton(DocumentEmailDialog *dialog)
    {
        return dialog->findChild<QPushButton *>(QStringLiteral("document-email-send"));
    }
    static QString subjectShown(DocumentEmailDialog *dialog)
    {
        return dialog->findChild<TextLabel *>(QStringLiteral("document-email-subject"))->text();
    }

    // Declared before the window so that it is destroyed after it, the same order that cleanup()
    // keeps.
    std::unique_ptr<ControllerRig> m_rig;
    std::unique_ptr<QWidget> m_window;
    int m_openedPdf = 0;
};

// Sets up the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DocumentEmailDialogTest)
#include "tst_document_email_dialog.moc"

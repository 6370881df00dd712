#include "core/api_error.h"
#include "core/app_controller.h"
#include "kit/confirm_dialog.h"
#include "kit/feedback.h"
#include "kit/info_box.h"
#include "kit/section_card.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "shell/qr_login_page.h"
#include "support/await.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/readable_texts.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kRedeem = QStringLiteral("/api/auth/qr-login/redeem");
// The page receives this token at construction. The tests expect it unchanged in the request body
// and absent from the readable texts after a refusal.
const QString kQrToken = QStringLiteral("qrTOKEN_0123456789-abcdefghijklmnopqrstuv");

// Signs in the rig's default user, the same account the tests use as the open one, so redeeming it
// there changes the session token but not the person.
QJsonObject qrSignInAnswer()
{
    return QJsonObject{{"token", "session-qr"}, {"user", ControllerRig::defaultUser()}};
}

// Carries a different id and email from the default user, which is what makes the page's note
// about the newly opened account appear.
QJsonObject qrOtherAccountAnswer()
{
    return QJsonObject{{"token", "session-qr"},
                       {"user", QJsonObject{{"id", 9}, {"email", "bert@example.at"}}}};
}

// A window with a navigator whose first page stands for where the user was; the QR page
// is pushed above it as the router does for a link. The controller is booted unless told
// otherwise; the window's notes are collected.
struct QrScreen
{
    // Order matters here: the controller is booted before the page exists, and the note collector
    // is connected before the page is pushed, so a note shown early is not lost. With
    // recordNavigation off the page gets no navigate callback and has to fall back on the
    // navigator.
    explicit QrScreen(AppController &controller, QSize size = {480, 720}, bool recordNavigation = true,
                      bool boot = true)
    {
        // A test that has already booted the controller, for instance to sign in first, passes
        // through here without a second boot.
        if (boot && controller.booting())
            await(controller.boot());
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        below = new QWidget;
        below->setObjectName(QStringLiteral("qr-test-below"));
        // Gives the navigator depth 1, so pushing the QR page makes 2 and a return to 1 shows that
        // the page has left.
        navigator->resetTo(below);
        QObject::connect(SnackMessenger::of(&window), &SnackMessenger::noticeShown, &window,
                         [this](const AppNotice &notice) { notes << notice.message; });
        page = new QrLoginPage(controller, kQrToken);
        if (recordNavigation)
            page->setNavigate([this](const QString &path) { paths.append(path); });
        navigator->push(page);
        window.show();
    }

    // Empty both when there is no error box and when the box has no text, so tests wait for the
    // box or card before comparing.
    QString shownMessage() const
    {
        return page->errorBox() ? page->errorBox()->messageLabel()->text() : QString();
    }

    ConfirmDialog *shownQuestion() const
    {
        // Looks for a visible dialog rather than just an existing one, since a closed dialog can
        // remain a child of the window until it is deleted.
        for (auto *dialog : window.findChildren<ConfirmDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    QWidget window;
    Navigator *navigator = nullptr;
    // Guarded pointers, because the page is destroyed while the screen is still in use; the tests
    // read a null page as proof that it was closed.
    QPointer<QWidget> below;
    QPointer<QrLoginPage> page;
    QStringList paths;
    QStringList notes;
};

} // namespace

// Tests that reach the service build their own rig and screen, so request counts, sessions and
// notes start fresh for each data row.
class QrLoginPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTestLook(); }

    void redeemsAtOnceAndGoesToTheStart()
    {
        ControllerRig rig;
        // Holding the answer keeps the page in its progress state until release(), so the checks
        // in between do not race against the reply.
        rig.service.on("POST", kRedeem, StandInService::json(qrSignInAnswer()).held());
        QrScreen screen(*rig.controller, {480, 720}, false);

        QTRY_COMPARE(rig.service.heldCount(), 1);
        QVERIFY(screen.page->progressView()->isVisible());
        auto *text = screen.page->findChild<TextLabel *>(QStringLiteral("qr-login-progress-text"));
        QCOMPARE(text->text(), QStringLiteral("Du wirst angemeldet …"));
        QVERIFY(!screen.page->errorCard());

        const auto sent = rig.service.requests("POST", kRedeem);
        QCOMPARE(sent.size(), 1);
        // Compares the whole body, so any extra field beside the token would fail as well.
        QCOMPARE(sent.first().json().toObject(), (QJsonObject{{"token", kQrToken}}));
        QVERIFY(!sent.first().hasHeader("Authorization"));

        rig.service.release();
        // Without a navigation of its own the page returns to the navigator's first page.
        QTRY_COMPARE(screen.navigator->depth(), 1);
        QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("session-qr")));
        QCOMPARE(rig.count("POST", kRedeem), 1);
        // Polled because the page may be deleted a little after the navigator has already dropped
        // to depth 1.
        QTRY_VERIFY(!screen.page);
        // Signed out there is nothing to ask and no account to name.
        QVERIFY(!screen.shownQuestion());
        QVERIFY(screen.notes.isEmpty());
    }

    // The note column is empty where no note may appear. In the two declining rows the service
    // would still sign in the other account, so a token redeemed by mistake would show up as a
    // changed session.
    void anOpenAccountIsLeftOnlyWhenAgreed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QJsonObject>("signedInBy");
        QTest::addColumn<QString>("note");
        const QString bertNote = QStringLiteral("Du bist jetzt als bert@example.at angemeldet.");
        QTest::newRow("Anmelden, another account") << "accept" << qrOtherAccountAnswer() << bertNote;
        QTest::newRow("Anmelden, the same account") << "accept" << qrSignInAnswer() << QString();
        QTest::newRow("Abbrechen") << "cancel" << qrOtherAccountAnswer() << QString();
        QTest::newRow("Escape") << "escape" << qrOtherAccountAnswer() << QString();
    }

    void anOpenAccountIsLeftOnlyWhenAgreed()
    {
        QFETCH(QString, answer);
        QFETCH(QJsonObject, signedInBy);
        QFETCH(QString, note);
        ControllerRig rig;
        // Boot comes before signing in, and the screen built afterwards boots only if the
        // controller still reports booting.
        await(rig.controller->boot());
        rig.signIn();
        rig.service.on("POST", kRedeem, StandInService::json(signedInBy));
        QrScreen screen(*rig.controller);
        screen.window.activateWindow();
        // The Escape row sends its key to the application's focus widget, which exists only while
        // a window of the application is active.
        QVERIFY(QTest::qWaitForWindowActive(&screen.window));

        // The question names the open account, and the token is not spent before the answer.
        ConfirmDialog *question = nullptr;
        // The assignment inside the condition is repeated on each poll, so the pointer is set to
        // the visible dialog once the wait succeeds.
        QTRY_VERIFY((question = screen.shownQuestion()));
        QCOMPARE(question->messageLabel()->text(),
                 QStringLiteral("Du bist als anna@example.at angemeldet. Mit diesem QR-Code abmelden und ein "
                                "anderes Konto anmelden?"));
        QCOMPARE(question->confirmButton()->text(), QStringLiteral("Anmelden"));
        QCOMPARE(question->cancelButton()->text(), QStringLiteral("Abbrechen"));
        saveScreenshot(&screen.window, QStringLiteral("qr_login_question"));
        QVERIFY(screen.page->isAsking());
        QVERIFY(!screen.page->progressView());
        // A count of zero proves something only when the client has nothing under way; otherwise a
        // request just being sent would be missed.
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        QCOMPARE(rig.count("POST", kRedeem), 0);

        if (answer == QLatin1String("accept")) {
            QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
            QTRY_COMPARE(screen.paths, QStringList{QStringLiteral("/")});
            QCOMPARE(rig.count("POST", kRedeem), 1);
            QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("session-qr")));
            // Whose account is open now, when it is another one.
            if (note.isEmpty()) {
                QVERIFY(screen.notes.isEmpty());
            } else {
                // Waited for, since the note may follow the navigation that was checked above.
                QTRY_COMPARE(screen.notes, QStringList{note});
            }
            return;
        }
        // Both ways of declining lead to the same expectations below: the page is popped, not
        // navigated away from, so the recorded paths stay empty.
        if (answer == QLatin1String("cancel"))
            QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Back where the user was, still signed in, and the token still unspent.
        QTRY_VERIFY(!screen.page);
        QCOMPARE(screen.navigator->currentPage(), screen.below.data());
        QVERIFY(!screen.shownQuestion());
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        QCOMPARE(rig.count("POST", kRedeem), 0);
        QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("token-1")));
        QCOMPARE(rig.controller->user()->value(QStringLiteral("email")).toString(),
                 QStringLiteral("anna@example.at"));
        QVERIFY(screen.paths.isEmpty());
        QVERIFY(screen.notes.isEmpty());
    }

    // A link handed over at the start meets the stored session only once it is restored.
    void aLinkAtTheStartWaitsForTheStoredSession()
    {
        ControllerRig rig;
        rig.storeSession(QJsonObject{
            {"token", "stored-token"}, {"user", ControllerRig::defaultUser()}, {"onboardingPending", false}});
        rig.service.on("POST", kRedeem, StandInService::json(qrOtherAccountAnswer()));
        // The last argument leaves the controller unbooted, so the page is already open while the
        // stored session has not been read.
        QrScreen screen(*rig.controller, {480, 720}, true, false);
        // Lets pending events run once, giving a page that does not wait the chance to send its
        // request before the count is checked.
        QTest::qWait(0);
        QCOMPARE(rig.count("POST", kRedeem), 0);

        await(rig.controller->boot());
        ConfirmDialog *question = nullptr;
        QTRY_VERIFY((question = screen.shownQuestion()));
        QVERIFY(question->messageLabel()->text().startsWith(
            QStringLiteral("Du bist als anna@example.at angemeldet.")));
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        QCOMPARE(rig.count("POST", kRedeem), 0);
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        // Accepting replaces the restored session: the token moves from stored-token to
        // session-qr, and the note names the other account.
        QTRY_COMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("session-qr")));
        QTRY_COMPARE(screen.notes,
                     QStringList{QStringLiteral("Du bist jetzt als bert@example.at angemeldet.")});
    }

    // For 400, 401, 404 and 410 the service's own text gives way to the fixed invalid-code text:
    // the 410 row sends a sentence about a used code, yet kInvalidCode is shown. For 429, 500 and
    // 503 the service's message is passed through.
    void refusalsShowTheirReason_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const QString invalid = QrLoginPage::kInvalidCode;
        QTest::newRow("400") << 400 << "Token unbekannt." << invalid;
        QTest::newRow("404") << 404 << "Not found" << invalid;
        QTest::newRow("401") << 401 << "Unauthorized" << invalid;
        QTest::newRow("410") << 410 << "Der QR-Code wurde bereits verwendet." << invalid;
        QTest::newRow("429") << 429 << "Zu viele Anmeldeversuche. Warte kurz."
                             << "Zu viele Anmeldeversuche. Warte kurz.";
        QTest::newRow("500") << 500 << "Interner Fehler."
                             << "Interner Fehler.";
        QTest::newRow("503") << 503 << "Wartungsarbeiten bis 22 Uhr."
                             << "Wartungsarbeiten bis 22 Uhr.";
        // A sign-in answer without a session token is no sign-in.
        QTest::newRow("answer without token") << 200 << QString() << invalid;
        // Belongs with the plain-text format check in the test: the tags must appear literally
        // instead of turning the words bold.
        QTest::newRow("markup stays text") << 503 << "Wartung <b>bis 22 Uhr</b>"
                                           << "Wartung <b>bis 22 Uhr</b>";
        // A gateway's error page is no message.
        QTest::newRow("HTML page") << 502 << "<html><body><h1>502 Bad Gateway</h1></body></html>"
                                   << "Anfrage fehlgeschlagen.";
    }

    void refusalsShowTheirReason()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ControllerRig rig;
        // Status 200 selects a successful answer that has a user but no token. The other rows send
        // their text as the message field of a JSON error, the HTML page included.
        rig.service.on("POST", kRedeem,
                       status == 200
                           ? StandInService::json(QJsonObject{{"user", ControllerRig::defaultUser()}})
                           : StandInService::error(status, QJsonObject{{"message", message}}));
        QrScreen screen(*rig.controller);

        QTRY_VERIFY(screen.page->errorCard());
        QCOMPARE(screen.page->errorText(), std::optional<QString>(shown));
        QCOMPARE(screen.page->errorCard()->titleLabel()->text(), QStringLiteral("Anmeldung nicht möglich"));
        // The card can exist before it is laid out and shown, so visibility gets a wait of its
        // own.
        QTRY_VERIFY(screen.page->errorCard()->isVisible());
        QCOMPARE(screen.page->errorBox()->titleLabel()->text(), QStringLiteral("QR-Code"));
        QCOMPARE(screen.shownMessage(), shown);
        QCOMPARE(screen.page->errorBox()->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(screen.page->errorBox()->accessibleName(), QStringLiteral("Fehler: ") + shown);
        QVERIFY(!screen.page->progressView());
        QVERIFY(!rig.controller->token());
        QVERIFY(screen.paths.isEmpty());
        QVERIFY(!torvana::test::readableTexts(&screen.window).join('\n').contains(kQrToken));

        // The page never tries again by itself; the only way on is the start page.
        QTest::qWait(50);
        QCOMPARE(rig.count("POST", kRedeem), 1);
        QPushButton *start = screen.page->startPageButton();
        QCOMPARE(start->text(), QStringLiteral("Zur Torvana-Startseite"));
        QTest::mouseClick(start, Qt::LeftButton);
        // Compared without waiting, so the path has to be recorded during the click itself.
        QCOMPARE(screen.paths, QStringList{QStringLiteral("/")});
        QCOMPARE(rig.count("POST", kRedeem), 1);
    }

    // The expected text is not written down here but taken from a probe request to the same
    // dropped route, so the test follows whatever wording the client uses.
    void droppedConnectionShowsTheFailureText()
    {
        ControllerRig rig;
        rig.service.on("POST", kRedeem, StandInService::dropped());
        // What the client reports for a dropped connection, through the same pipeline.
        const auto expected = awaitError<TransportError>(rig.controller->request(
            QStringLiteral("POST"), kRedeem, RequestOptions().unauthenticated().withBody(QJsonObject{})));
        QVERIFY(expected);
        // An empty expected text would let the comparison below pass with an error box that says
        // nothing.
        QVERIFY(!expected->message().trimmed().isEmpty());

        QrScreen screen(*rig.controller);
        QTRY_VERIFY(screen.page->errorBox());
        QCOMPARE(screen.shownMessage(), expected->message());
        QVERIFY(screen.shownMessage() != QrLoginPage::kInvalidCode);
        QCOMPARE(screen.page->errorBox()->titleLabel()->text(), QStringLiteral("QR-Code"));
        QVERIFY(screen.paths.isEmpty());
    }

    void closingThePageWhileSigningInIsHarmless()
    {
        ControllerRig rig;
        rig.service.on("POST", kRedeem, StandInService::json(qrSignInAnswer()).held());
        QrScreen screen(*rig.controller);
        QTRY_COMPARE(rig.service.heldCount(), 1);
        screen.navigator->pop();
        // The page must be gone before the answer is released, or the reply would meet a live page
        // and the case would not be tested.
        QTRY_VERIFY(!screen.page);

        rig.service.release();
        // The session is still taken; only the closed page stays out of it.
        QTRY_COMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("session-qr")));
        // Gives a late reaction from the closed page time to show itself as a recorded path or a
        // changed depth.
        QTest::qWait(20);
        QVERIFY(screen.paths.isEmpty());
        QCOMPARE(screen.navigator->depth(), 1);
    }

    // The name is a prefix for two pictures per size, such as qr_login_desktop_progress and
    // qr_login_desktop_error.
    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("desktop") << QSize(1280, 860) << QStringLiteral("qr_login_desktop");
        QTest::newRow("handset") << QSize(390, 844) << QStringLiteral("qr_login_handset");
    }

    void screenshots()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        ControllerRig rig;
        // Held so that one run can capture the progress state first and the error state after
        // release().
        rig.service.on("POST", kRedeem,
                       StandInService::error(404, QJsonObject{{"message", "Not found"}}).held());
        QrScreen screen(*rig.controller, size);
        QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
        QTRY_COMPARE(rig.service.heldCount(), 1);
        saveScreenshot(&screen.window, name + QStringLiteral("_progress"));

        rig.service.release();
        QTRY_VERIFY(screen.page->errorCard());
        QTest::qWait(20);
        // The card is never wider than the content column and sits inside the window.
        QVERIFY(screen.page->errorCard()->width() <= 560);
        // The card's own position is relative to its parent, so its corner is mapped to the window
        // before the containment check. At 1280 wide the 560 limit is the tighter bound; at 390
        // the window edge is.
        const QRect card(screen.page->errorCard()->mapTo(&screen.window, QPoint()),
                         screen.page->errorCard()->size());
        QVERIFY(screen.window.rect().contains(card));
        saveScreenshot(&screen.window, name + QStringLiteral("_error"));
    }
};

// Supplies main() with an application object and runs the private slots. The moc include after it
// is needed because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(QrLoginPageTest)
#include "tst_qr_login_page.moc"

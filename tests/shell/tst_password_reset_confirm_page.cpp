#include "auth/two_factor_challenge_panel.h"
#include "auth/two_factor_countdown.h"
#include "auth/two_factor_countdown_row.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/feedback.h"
#include "kit/info_box.h"
#include "kit/section_card.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "shell/password_reset_confirm_page.h"
#include "support/await.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/readable_texts.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;
using namespace std::chrono_literals;

namespace {

const QString kConfirm = QStringLiteral("/api/auth/email/password-reset/confirm");
const QString kVerify = QStringLiteral("/api/auth/two-factor/verify");
// Long and distinctive, so that finding it in the window's readable texts could not be a
// coincidence.
const QString kToken = QStringLiteral("resetTOKEN_0123456789-abcdefghijklmnopqrstuvwxyz");
// The clock stands at this moment during each test, so a challenge that lasts 300 seconds still
// has all of them left when its panel is read.
const QDateTime kStart(QDate(2025, 3, 14), QTime(9, 0, 0));

// The token differs from the "token-1" that the rig's own sign-in leaves, so comparing tokens
// tells which of the two sessions is open.
QJsonObject signInAnswer()
{
    return QJsonObject{{"token", "session-reset"}, {"user", ControllerRig::defaultUser()}};
}

// Answers that the password step needs a code as well. The id comes back in the panel's object
// name and in the verify request, and the 300 seconds appear as "Noch 5:00 Minuten gültig."
StandInService::Answer twoFactorRequired(const QString &id = QStringLiteral("ch-9"))
{
    return StandInService::error(428, QJsonObject{{"code", "TWO_FACTOR_REQUIRED"},
                                                  {"challengeId", id},
                                                  {"challengeExpiresInSeconds", 300},
                                                  {"message", "Bestätige die Anmeldung mit deinem Code."}});
}

QJsonObject resetOtherAccountAnswer()
{
    return QJsonObject{{"token", "session-reset"},
                       {"user", QJsonObject{{"id", 9}, {"email", "bert@example.at"}}}};
}

// The reset page as the router shows it, with its navigation and the window's notes recorded;
// with a session the router puts it over the page the user was on. The controller is booted.
struct Screen
{
    // The callbacks set here hold `this`, so a Screen has to stay where it was built; its QWidget
    // member already rules out copying and moving.
    explicit Screen(AppController &controller, QSize size = {480, 760})
    {
        // Tests that sign in first have awaited the boot themselves; the check keeps it from
        // running a second time over their session.
        if (controller.booting())
            await(controller.boot());
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        page = new PasswordResetConfirmPage(controller, kToken);
        page->setNavigate([this](const QString &path) { paths.append(path); });
        // With a session the page needs something beneath it, so that declining the question can
        // uncover it again. Without one the page is the only entry in the navigator.
        if (controller.token()) {
            below = new QWidget;
            navigator->resetTo(below);
            navigator->push(page);
        } else {
            navigator->resetTo(page);
        }
        // Notes are recorded as they appear, so a test can still compare them after a snack has
        // left the screen.
        QObject::connect(SnackMessenger::of(&window), &SnackMessenger::noticeShown, &window,
                         [this](const AppNotice &notice) { notes << notice.message; });
        window.show();
    }

    // Looks for a visible dialog only. A hidden one that is still a child of the window does not
    // count, so null means that no question is in sight.
    ConfirmDialog *shownQuestion() const
    {
        for (auto *dialog : window.findChildren<ConfirmDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Keys are added to what the field already holds; nothing is replaced. A test that wants a new
    // value has to clear the field first.
    void type(AppTextField *field, const QString &text) { QTest::keyClicks(field->lineEdit(), text); }
    void fill(const QString &password, const QString &repeat)
    {
        type(page->newPasswordField(), password);
        type(page->repeatField(), repeat);
    }
    void clickSave() { QTest::mouseClick(page->saveButton(), Qt::LeftButton); }

    QWidget window;
    Navigator *navigator = nullptr;
    // Stays null when no session was open at construction.
    QPointer<QWidget> below;
    // Turns null when the page is deleted, which is how the declined question is seen to have
    // closed it.
    QPointer<PasswordResetConfirmPage> page;
    QStringList paths;
    QStringList notes;
};

} // namespace

// Each test builds its own rig and Screen, so prepared answers, request counts and sessions do not
// carry over. What the tests share is the process-wide clock and the countdown's tick interval.
class PasswordResetConfirmPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook();
        // With a tick an hour away, no countdown timer fires in the middle of a test and changes a
        // text that is about to be compared.
        TwoFactorCountdown::setTickInterval(1h);
    }

    void init() { Clock::setNowForTesting(kStart); }
    // Qt Test calls this after every data row, failed ones too, so the fixed time does not outlive
    // the row that used it.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void showsThePasswordForm()
    {
        ControllerRig rig;
        Screen screen(*rig.controller);
        PasswordResetConfirmPage *page = screen.page;
        QCOMPARE(page->card()->titleLabel()->text(), QStringLiteral("Neues Passwort"));
        auto *intro = page->findChild<InfoBox *>(QStringLiteral("password-reset-intro"));
        QCOMPARE(intro->titleLabel()->text(), QStringLiteral("Passwort sicher erneuern"));
        QCOMPARE(intro->messageLabel()->text(),
                 QStringLiteral("Lege ein neues Passwort mit mindestens acht Zeichen fest."));
        QCOMPARE(page->newPasswordField()->labelWidget()->text(), QStringLiteral("Neues Passwort"));
        QCOMPARE(page->repeatField()->labelWidget()->text(), QStringLiteral("Passwort wiederholen"));
        QCOMPARE(page->newPasswordField()->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(page->repeatField()->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(page->saveButton()->text(), QStringLiteral("Passwort speichern"));
        QVERIFY(page->saveButton()->isEnabled());
        QVERIFY(!page->errorBox());
        QVERIFY(!page->twoFactorPanel());
    }

    // Each row names the message expected under each field; an empty string means that the field
    // shows none.
    void localRulesStopTheSave_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("passwordMessage");
        QTest::addColumn<QString>("repeatMessage");
        const QString shortText = PasswordResetConfirmPage::kTooShort;
        const QString mismatch = PasswordResetConfirmPage::kMismatch;
        // Two empty fields are equal, so only the length rule speaks.
        QTest::newRow("empty") << ""
                               << "" << shortText << "";
        // One character short of the minimum of eight.
        QTest::newRow("seven characters") << "abcdefg"
                                          << "abcdefg" << shortText << "";
        // Eight characters satisfy the length rule. The repeat differs only in the case of its
        // last letter, so the comparison has to respect case.
        QTest::newRow("eight, repeat differs") << "abcdefgh"
                                               << "abcdefgH"
                                               << "" << mismatch;
        // Both rules are broken at once and both messages are expected: the first failure must not
        // hide the second.
        QTest::newRow("short and different") << "abc"
                                             << "abd" << shortText << mismatch;
        // An empty repeat is treated as a mismatch, not as a field still waiting for input.
        QTest::newRow("repeat missing") << "abcdefgh"
                                        << ""
                                        << "" << mismatch;
    }

    void localRulesStopTheSave()
    {
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, passwordMessage);
        QFETCH(QString, repeatMessage);
        ControllerRig rig;
        Screen screen(*rig.controller);
        screen.fill(password, repeat);
        // No message before the first attempt, however short the password.
        QCOMPARE(screen.page->newPasswordField()->shownError(), QString());
        QCOMPARE(screen.page->repeatField()->shownError(), QString());

        screen.clickSave();
        QCOMPARE(screen.page->newPasswordField()->shownError(), passwordMessage);
        QCOMPARE(screen.page->repeatField()->shownError(), repeatMessage);
        QCOMPARE(screen.page->newPasswordField()->errorLabel()->isVisible(), !passwordMessage.isEmpty());
        // Leaves a request sent by mistake the time to reach the service before zero requests are
        // counted.
        QTest::qWait(30);
        QCOMPARE(rig.count("POST", kConfirm), 0);
        QVERIFY(!screen.page->isBusy());
        QVERIFY(screen.paths.isEmpty());

        // From now on the messages follow the typing.
        screen.page->newPasswordField()->lineEdit()->clear();
        // Both fields are emptied because fill() only appends. The new value has twelve characters
        // and matches its repeat, so both messages have to go without another click on save.
        screen.page->repeatField()->lineEdit()->clear();
        screen.fill(QStringLiteral("sicher-genug"), QStringLiteral("sicher-genug"));
        QCOMPARE(screen.page->newPasswordField()->shownError(), QString());
        QCOMPARE(screen.page->repeatField()->shownError(), QString());
    }

    // The answer is held, so the busy state lasts until the test releases it and can be checked
    // without racing the reply.
    void savesAndSignsIn()
    {
        ControllerRig rig;
        rig.service.on("POST", kConfirm, StandInService::json(signInAnswer()).held());
        Screen screen(*rig.controller);
        // Sent exactly as typed, blanks included.
        const QString password = QStringLiteral(" Neu&Geheim 2025 ");
        screen.fill(password, password);
        // Return in the repeat field has to start the save just as the button does.
        QTest::keyClick(screen.page->repeatField()->lineEdit(), Qt::Key_Return);

        // One held answer means that the request has arrived and the page is now waiting for it.
        QTRY_COMPARE(rig.service.heldCount(), 1);
        QVERIFY(screen.page->isBusy());
        QVERIFY(!screen.page->saveButton()->isEnabled());
        QCOMPARE(screen.page->saveButton()->text(), QStringLiteral("Passwort wird gespeichert..."));
        // Neither the button nor Return starts a second save meanwhile.
        screen.clickSave();
        QTest::keyClick(screen.page->repeatField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(rig.count("POST", kConfirm), 1);

        const auto sent = rig.service.requests("POST", kConfirm);
        // The whole body is compared, so an extra field, such as the repeated password, would fail
        // here too.
        QCOMPARE(sent.first().json().toObject(), (QJsonObject{{"token", kToken}, {"newPassword", password}}));
        // The token from the link is what identifies the account; the request carries no session.
        QVERIFY(!sent.first().hasHeader("Authorization"));

        rig.service.release();
        QTRY_COMPARE(screen.paths, QStringList{QStringLiteral("/")});
        QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("session-reset")));
        QCOMPARE(rig.count("POST", kConfirm), 1);
        QVERIFY(!screen.page->errorBox());
        // No account was open before, so there is no switch to announce.
        QVERIFY(!screen.window.findChild<TextLabel *>(QStringLiteral("snack-bar-text")));
    }

    // Accepting is tried with and without a code step, since the session then arrives from a
    // different request. Both ways of declining have to end alike.
    void anOpenAccountIsLeftOnlyWhenAgreed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("secondFactor");
        QTest::newRow("Anmelden") << "accept" << false;
        QTest::newRow("Anmelden, then the second factor") << "accept" << true;
        QTest::newRow("Abbrechen") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
    }

    // Signs anna in before the Screen exists, so the page lies above another one and has a session
    // to give up. Saving must then stop at the question, and the chosen answer decides whether the
    // reset is sent at all.
    void anOpenAccountIsLeftOnlyWhenAgreed()
    {
        QFETCH(QString, answer);
        QFETCH(bool, secondFactor);
        ControllerRig rig;
        // The boot has to be over before the sign-in; Screen then finds a booted controller and
        // goes straight to its check for a token.
        await(rig.controller->boot());
        rig.signIn();
        if (secondFactor) {
            rig.service.on("POST", kConfirm, twoFactorRequired());
            rig.service.on("POST", kVerify, StandInService::json(resetOtherAccountAnswer()));
        } else {
            rig.service.on("POST", kConfirm, StandInService::json(resetOtherAccountAnswer()));
        }
        Screen screen(*rig.controller);
        screen.window.activateWindow();
        // Focus belongs to the active window. Without this wait the code input could not report
        // focus, and Escape would have no focused widget to go to.
        QVERIFY(QTest::qWaitForWindowActive(&screen.window));
        screen.fill(QStringLiteral("abcdefgh1"), QStringLiteral("abcdefgh1"));
        screen.clickSave();

        // Before the password is set, the question names the open account.
        ConfirmDialog *question = nullptr;
        // The assignment is repeated on each poll, so `question` holds the dialog as soon as one
        // is visible. The inner parentheses mark it as intended.
        QTRY_VERIFY((question = screen.shownQuestion()));
        QCOMPARE(question->messageLabel()->text(),
                 QStringLiteral("Du bist als anna@example.at angemeldet. Mit diesem Link abmelden, das neue "
                                "Passwort setzen und das Konto des Links anmelden?"));
        QCOMPARE(question->confirmButton()->text(), QStringLiteral("Anmelden"));
        saveScreenshot(&screen.window, QStringLiteral("password_reset_question"));
        QVERIFY(screen.page->isAsking());
        // Once the client is idle, a reset sent ahead of the user's answer would already have been
        // counted.
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        QCOMPARE(rig.count("POST", kConfirm), 0);

        if (answer == QLatin1String("accept")) {
            QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
            if (secondFactor) {
                QTRY_VERIFY(screen.page->twoFactorPanel());
                QTRY_VERIFY(screen.page->twoFactorPanel()->codeInput()->hasFocus());
                QTest::keyClicks(screen.page->twoFactorPanel()->codeInput(), QStringLiteral("123456"));
                QTest::keyClick(screen.page->twoFactorPanel()->codeInput(), Qt::Key_Return);
            }
            QTRY_COMPARE(screen.paths, QStringList{QStringLiteral("/")});
            QCOMPARE(rig.count("POST", kConfirm), 1);
            QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("session-reset")));
            // Awaited separately, because the note need not be there yet at the moment the page
            // navigates.
            QTRY_COMPARE(screen.notes,
                         QStringList{QStringLiteral("Du bist jetzt als bert@example.at angemeldet.")});
            return;
        }
        if (answer == QLatin1String("cancel"))
            QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Back where the user was, still signed in; the link is not spent.
        QTRY_VERIFY(!screen.page);
        // The page beneath is in front again, and not a newly built start page.
        QCOMPARE(screen.navigator->currentPage(), screen.below.data());
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        QCOMPARE(rig.count("POST", kConfirm), 0);
        // "token-1" is the session opened by the rig's sign-in; declining has to leave exactly
        // that one in place.
        QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("token-1")));
        QVERIFY(screen.paths.isEmpty());
        QVERIFY(screen.notes.isEmpty());
    }

    // A refused password leaves the session as it was; the next try is the same agreed switch.
    void anAgreedSwitchIsAskedOnce()
    {
        ControllerRig rig;
        await(rig.controller->boot());
        rig.signIn();
        // The first save gets the 422 and the second gets bert's session, so the two tries run
        // through the same page object.
        rig.service.onSequence(
            "POST", kConfirm,
            {StandInService::error(422, QJsonObject{{"message", "Das Passwort ist zu schwach."}}),
             StandInService::json(resetOtherAccountAnswer())});
        Screen screen(*rig.controller);
        screen.fill(QStringLiteral("abcdefgh1"), QStringLiteral("abcdefgh1"));
        screen.clickSave();
        ConfirmDialog *question = nullptr;
        QTRY_VERIFY((question = screen.shownQuestion()));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(screen.page->errorBox());
        // Agreeing alone does not end the old session; it has to last until the service has
        // accepted the new password.
        QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("token-1")));

        screen.clickSave();
        // If the page asked again, the second save would wait at the question and no path would be
        // recorded.
        QTRY_COMPARE(screen.paths, QStringList{QStringLiteral("/")});
        QVERIFY(!screen.shownQuestion());
        QCOMPARE(rig.count("POST", kConfirm), 2);
        QTRY_COMPARE(screen.notes,
                     QStringList{QStringLiteral("Du bist jetzt als bert@example.at angemeldet.")});
    }

    // The service changed the password; only the sign-in after it failed.
    void changedPasswordStaysChangedWhenSignInFails()
    {
        // The answer is a success that holds a user but no token: the password counts as set, yet
        // there is nothing to sign in with.
        ControllerRig rig;
        rig.service.on("POST", kConfirm,
                       StandInService::json(QJsonObject{{"user", ControllerRig::defaultUser()}}));
        Screen screen(*rig.controller);
        screen.fill(QStringLiteral("abcdefgh1"), QStringLiteral("abcdefgh1"));
        screen.clickSave();

        QTRY_COMPARE(screen.paths, QStringList{QStringLiteral("/")});
        // An error box would offer the form for another try, although the change itself went
        // through.
        QVERIFY(!screen.page->errorBox());
        QVERIFY(!screen.page->isBusy());
        auto *label = screen.window.findChild<TextLabel *>(QStringLiteral("snack-bar-text"));
        QVERIFY(label);
        QCOMPARE(label->text(), PasswordResetConfirmPage::kChangedSignInAgain);
        saveScreenshot(&screen.window, QStringLiteral("password-reset-changed-sign-in-failed"));
        // Searches all readable text in the window, not just the snack, for wording that would
        // deny the change.
        QVERIFY(!readableTexts(&screen.window).join('\n').contains(QStringLiteral("nicht geändert")));
        QVERIFY(!rig.controller->token());
        QCOMPARE(rig.count("POST", kConfirm), 1);
    }

    // Status 0 stands for a connection dropped without an answer. Its message is left empty here
    // because the client words it, and the test asks for it first.
    void refusalsKeepTheInput_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("link expired") << 400 << "Der Link ist abgelaufen.";
        QTest::newRow("too weak") << 422 << "Das Passwort ist zu schwach.";
        QTest::newRow("rate limit") << 429 << "Zu viele Versuche.";
        QTest::newRow("server") << 503 << "Dienst vorübergehend nicht erreichbar.";
        QTest::newRow("markup stays text") << 400 << "<i>kaputt</i>";
        QTest::newRow("dropped connection") << 0 << QString();
    }

    void refusalsKeepTheInput()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        ControllerRig rig;
        if (status == 0) {
            rig.service.on("POST", kConfirm, StandInService::dropped());
            // What the client reports for a dropped connection.
            const auto error = awaitError<TransportError>(
                rig.controller->request(QStringLiteral("POST"), kConfirm,
                                        RequestOptions().unauthenticated().withBody(QJsonObject{})));
            QVERIFY(error);
            message = error->message();
            // A blank text would make the later comparison with the error box prove nothing.
            QVERIFY(!message.trimmed().isEmpty());
            // The trial request above went to the same path. Without this the two saves below
            // would add up to three requests instead of two.
            rig.service.clearLog();
        } else {
            rig.service.on("POST", kConfirm,
                           StandInService::error(status, QJsonObject{{"message", message}}));
        }
        Screen screen(*rig.controller);
        screen.fill(QStringLiteral("abcdefgh1"), QStringLiteral("abcdefgh1"));
        screen.clickSave();

        QTRY_VERIFY(screen.page->errorBox());
        InfoBox *box = screen.page->errorBox();
        QVERIFY(box->isVisible());
        QCOMPARE(box->titleLabel()->text(), QStringLiteral("Passwort konnte nicht geändert werden"));
        QCOMPARE(box->messageLabel()->text(), message);
        // Comparing the text does not show how the label renders it. Plain text is what makes
        // "<i>kaputt</i>" appear with its tags.
        QCOMPARE(box->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(box->accessibleName(), QStringLiteral("Fehler: ") + message);
        QCOMPARE(screen.page->newPasswordField()->text(), QStringLiteral("abcdefgh1"));
        QCOMPARE(screen.page->repeatField()->text(), QStringLiteral("abcdefgh1"));
        QVERIFY(screen.page->saveButton()->isEnabled());
        QCOMPARE(screen.page->saveButton()->text(), QStringLiteral("Passwort speichern"));
        QVERIFY(!screen.page->twoFactorPanel());
        QVERIFY(!rig.controller->token());
        QVERIFY(screen.paths.isEmpty());
        // The reset token must not reach the screen, whichever message the service sends.
        QVERIFY(!torvana::test::readableTexts(&screen.window).join('\n').contains(kToken));

        // Typing takes the refusal away, but not the field messages.
        QTest::keyClicks(screen.page->repeatField()->lineEdit(), QStringLiteral("x"));
        QVERIFY(!screen.page->errorBox());
        // "abcdefgh1x" no longer equals "abcdefgh1", and the message comes at once because a save
        // has already been tried.
        QCOMPARE(screen.page->repeatField()->shownError(), PasswordResetConfirmPage::kMismatch);

        // Another try is possible.
        QTest::keyClick(screen.page->repeatField()->lineEdit(), Qt::Key_Backspace);
        // With the x removed the fields match again, so the local rules let this save through to
        // the same refusal.
        screen.clickSave();
        QTRY_COMPARE(rig.count("POST", kConfirm), 2);
        QTRY_VERIFY(screen.page->errorBox());
    }

    // Here the session comes from the verify request and not from the reset itself. That second
    // answer is the held one, so the code form can be examined while it waits.
    void secondFactorFinishesTheSignIn()
    {
        ControllerRig rig;
        rig.service.on("POST", kConfirm, twoFactorRequired());
        rig.service.on("POST", kVerify, StandInService::json(signInAnswer()).held());
        Screen screen(*rig.controller);
        screen.fill(QStringLiteral("abcdefgh1"), QStringLiteral("abcdefgh1"));
        screen.clickSave();

        QTRY_VERIFY(screen.page->twoFactorPanel());
        TwoFactorChallengePanel *panel = screen.page->twoFactorPanel();
        QCOMPARE(screen.page->card()->titleLabel()->text(), QStringLiteral("Anmeldung bestätigen"));
        QVERIFY(panel->isVisible());
        // The password form still exists behind the panel; it is hidden, not deleted.
        QVERIFY(!screen.page->passwordForm()->isVisible());
        QCOMPARE(panel->objectName(), QStringLiteral("two-factor-ch-9"));
        QCOMPARE(panel->messageLabel()->text(), QStringLiteral("Bestätige die Anmeldung mit deinem Code."));
        // 300 seconds are five minutes, and the fixed clock has used up none of them.
        QCOMPARE(panel->countdownRow()->text(), QStringLiteral("Noch 5:00 Minuten gültig."));
        QCOMPARE(panel->cancelButton()->text(), QStringLiteral("Zur Anmeldung"));
        QVERIFY(!rig.controller->token());
        QVERIFY(screen.paths.isEmpty());

        QTRY_VERIFY(panel->codeInput()->hasFocus());
        QTest::keyClicks(panel->codeInput(), QStringLiteral("123456"));
        QTest::keyClick(panel->codeInput(), Qt::Key_Return);
        QTRY_COMPARE(rig.service.heldCount(), 1);
        QVERIFY(screen.page->isBusy());
        QVERIFY(!panel->confirmButton()->isEnabled());
        // Cancelling is blocked as well while a code is on its way, so the page cannot leave
        // during a sign-in that may still succeed.
        QVERIFY(!panel->cancelButton()->isEnabled());
        const auto sent = rig.service.requests("POST", kVerify);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().toObject(), (QJsonObject{{"challengeId", "ch-9"}, {"code", "123456"}}));
        QVERIFY(!sent.first().hasHeader("Authorization"));

        rig.service.release();
        QTRY_COMPARE(screen.paths, QStringList{QStringLiteral("/")});
        QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("session-reset")));
        // Finishing with the code must not send the password a second time.
        QCOMPARE(rig.count("POST", kConfirm), 1);
    }

    // Both answers are a 400 and differ only in their message. After the first the challenge goes
    // on and another code may be tried; after the second it is over and the panel locks.
    void refusedCodesStayOnTheCodeForm()
    {
        ControllerRig rig;
        rig.service.on("POST", kConfirm, twoFactorRequired());
        rig.service.onSequence(
            "POST", kVerify,
            {StandInService::error(400, QJsonObject{{"message", "Der Code ist falsch."}}),
             StandInService::error(400, QJsonObject{{"message", "Challenge abgelaufen."}})});
        Screen screen(*rig.controller);
        screen.fill(QStringLiteral("abcdefgh1"), QStringLiteral("abcdefgh1"));
        screen.clickSave();
        QTRY_VERIFY(screen.page->twoFactorPanel());
        TwoFactorChallengePanel *panel = screen.page->twoFactorPanel();

        QTest::keyClicks(panel->codeInput(), QStringLiteral("111111"));
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(panel->errorBox());
        QCOMPARE(panel->errorBox()->messageLabel()->text(), QStringLiteral("Der Code ist falsch."));
        QCOMPARE(screen.page->twoFactorErrorText(),
                 std::optional<QString>(QStringLiteral("Der Code ist falsch.")));
        QVERIFY(!screen.page->isChallengeInvalidated());
        QVERIFY(panel->confirmButton()->isEnabled());
        QCOMPARE(screen.page->card()->titleLabel()->text(), QStringLiteral("Anmeldung bestätigen"));

        // Typing appends, so the refused code has to go before the next one is entered.
        panel->codeInput()->clear();
        QTest::keyClicks(panel->codeInput(), QStringLiteral("222222"));
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        // Waits for the invalidated state and not for an error box, since the box from the first
        // refusal may still be there.
        QTRY_VERIFY(screen.page->isChallengeInvalidated());
        QCOMPARE(panel->errorBox()->messageLabel()->text(), QStringLiteral("Challenge abgelaufen."));
        // The clock has not moved, so it is the refusal and not the countdown that ends the
        // challenge.
        QVERIFY(panel->isExpired());
        QVERIFY(!panel->confirmButton()->isEnabled());
        QCOMPARE(panel->cancelButton()->text(), QStringLiteral("Zurück zur Anmeldung"));
        QVERIFY(!rig.controller->token());
        QVERIFY(screen.paths.isEmpty());

        // The only way on is back to the start.
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QCOMPARE(screen.paths, QStringList{QStringLiteral("/")});
        QCOMPARE(rig.count("POST", kVerify), 2);
    }

    // Leaves while the challenge is still valid. The path is compared without waiting, so the
    // click itself has to navigate, and no code may be sent.
    void cancellingTheCodeFormGoesToTheStart()
    {
        ControllerRig rig;
        rig.service.on("POST", kConfirm, twoFactorRequired());
        Screen screen(*rig.controller);
        screen.fill(QStringLiteral("abcdefgh1"), QStringLiteral("abcdefgh1"));
        screen.clickSave();
        QTRY_VERIFY(screen.page->twoFactorPanel());
        QTest::mouseClick(screen.page->twoFactorPanel()->cancelButton(), Qt::LeftButton);
        QCOMPARE(screen.paths, QStringList{QStringLiteral("/")});
        QCOMPARE(rig.count("POST", kVerify), 0);
    }

    void closingThePageWhileSavingIsHarmless()
    {
        ControllerRig rig;
        rig.service.on("POST", kConfirm, StandInService::error(400, QJsonObject{{"message", "x"}}).held());
        // Built on the heap so that the test can destroy the window at a chosen moment, while the
        // rig and its service live on.
        auto screen = std::make_unique<Screen>(*rig.controller);
        screen->fill(QStringLiteral("abcdefgh1"), QStringLiteral("abcdefgh1"));
        screen->clickSave();
        QTRY_COMPARE(rig.service.heldCount(), 1);
        screen.reset();
        // The refusal is let go only after the page is gone, so the answer meets a save whose page
        // no longer exists.
        rig.service.release();
        // Runs the event loop long enough for the late answer to be handled before the test ends.
        QTest::qWait(50);
        QVERIFY(!rig.controller->token());
    }

    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("desktop") << QSize(1280, 860) << QStringLiteral("password_reset_desktop");
        QTest::newRow("handset") << QSize(390, 844) << QStringLiteral("password_reset_handset");
    }

    // Walks one page through five states and saves a picture of each: the empty form, the local
    // messages, saving, refused and the code step. With two sizes that makes ten pictures.
    void screenshots()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        ControllerRig rig;
        rig.service.on(
            "POST", kConfirm,
            StandInService::error(400, QJsonObject{{"message", "Der Link ist abgelaufen."}}).held());
        Screen screen(*rig.controller, size);
        QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
        saveScreenshot(&screen.window, name + QStringLiteral("_form"));

        // Four characters and a different repeat break both rules, so the picture shows both
        // messages.
        screen.fill(QStringLiteral("kurz"), QStringLiteral("anders"));
        screen.clickSave();
        // Gives the event loop time to lay out and paint the new state before the picture is
        // taken.
        QTest::qWait(20);
        saveScreenshot(&screen.window, name + QStringLiteral("_rules"));

        screen.page->newPasswordField()->lineEdit()->clear();
        screen.page->repeatField()->lineEdit()->clear();
        screen.fill(QStringLiteral("abcdefgh1"), QStringLiteral("abcdefgh1"));
        screen.clickSave();
        QTRY_COMPARE(rig.service.heldCount(), 1);
        QTest::qWait(20);
        saveScreenshot(&screen.window, name + QStringLiteral("_saving"));

        rig.service.release();
        QTRY_VERIFY(screen.page->errorBox());
        QTest::qWait(20);
        // The limit matters at 1280 pixels, where the card must not stretch with the window; at
        // 390 the window itself is narrower.
        QVERIFY(screen.page->card()->width() <= 560);
        saveScreenshot(&screen.window, name + QStringLiteral("_refused"));

        // Replaces the refusal for the next save. The fields kept their input, so clicking again
        // is enough.
        rig.service.on("POST", kConfirm, twoFactorRequired());
        screen.clickSave();
        QTRY_VERIFY(screen.page->twoFactorPanel());
        // Two digits leave the code unfinished, so the picture shows a form still being filled in.
        QTest::keyClicks(screen.page->twoFactorPanel()->codeInput(), QStringLiteral("12"));
        QTest::qWait(20);
        // The card's rectangle is moved into window coordinates, so the check below fails if any
        // edge is cut off, above all at the handset size.
        const QRect card(screen.page->card()->mapTo(&screen.window, QPoint()), screen.page->card()->size());
        QVERIFY(screen.window.rect().contains(card));
        saveScreenshot(&screen.window, name + QStringLiteral("_code"));
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PasswordResetConfirmPageTest)
#include "tst_password_reset_confirm_page.moc"

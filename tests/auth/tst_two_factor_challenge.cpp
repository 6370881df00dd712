#include "auth/auth_code_field.h"
#include "auth/auth_primary_button.h"
#include "auth/auth_status_banner.h"
#include "auth/auth_step_frame.h"
#include "auth/auth_text_link.h"
#include "auth/auth_two_factor_step.h"
#include "auth/two_factor_challenge.h"
#include "auth/two_factor_challenge_panel.h"
#include "auth/two_factor_countdown.h"
#include "auth/two_factor_countdown_row.h"
#include "core/api_error.h"
#include "core/clock.h"
#include "kit/info_box.h"
#include "kit/text_label.h"
#include "platform/app_lifecycle_source.h"
#include "platform/display_settings.h"
#include "support/controller_rig.h"
#include "support/test_look.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

using namespace torvana;
using namespace std::chrono_literals;
using torvana::test::ControllerRig;
using torvana::test::StandInService;

namespace {

// Tests move the clock by offsets from this moment, so the expected seconds follow from the
// offsets and not from the date itself.
const QDateTime kStart(QDate(2025, 3, 14), QTime(9, 0, 0));

// Builds a complete two-factor error by default, so a row changes just the part it is about. The
// two nullopt arguments before the id are left unset here; the first is the place where
// failureTexts() passes the wait in seconds of a 429.
ApiError twoFactorError(const QString &message, std::optional<QString> id, std::optional<int> expiry,
                        int status = 428, const QString &code = QStringLiteral("TWO_FACTOR_REQUIRED"))
{
    return ApiError(message, status, code, {}, std::nullopt, std::nullopt, id, expiry);
}

TwoFactorChallenge challenge(const QString &id = QStringLiteral("ch-1"), int seconds = 300)
{
    return TwoFactorChallenge{id, seconds, QStringLiteral("Gib den Code aus deiner App ein.")};
}

// A host page as the sign-in screen keeps it: the pending challenge, busy, the last
// error and the invalidated flag, with the code checked through the real controller.
class TwoFactorHost : public QWidget
{
public:
    // The panel flag decides the concrete type behind form, and the tests cast back with
    // static_cast, which checks nothing at run time. A test that casts to AuthTwoFactorStep must
    // therefore leave panel false, and one that casts to TwoFactorChallengePanel must pass true.
    TwoFactorHost(AppController &controller, TwoFactorChallenge pending, bool panel = false)
        : m_controller(controller), m_challenge(std::move(pending))
    {
        auto *layout = new QVBoxLayout(this);
        // Both callbacks capture the host itself. That works because the form is created as its
        // child and is deleted along with it.
        const auto submit = [this](const QString &code) { verify(code); };
        const auto cancel = [this] { ++cancels; };
        if (panel)
            form = new TwoFactorChallengePanel(m_challenge, submit, cancel, QStringLiteral("Zur Anmeldung"),
                                               this);
        else
            form = new AuthTwoFactorStep(m_challenge, false, submit, cancel, this);
        layout->addWidget(form);
        resize(480, 720);
    }

    // Entry point for the form's submit callback. The busy guard lets one check run at a time, so
    // a second call returns before it touches the error or sends a request.
    void verify(const QString &code)
    {
        if (busy)
            return;
        // The busy state must be set and pushed before run() starts. A QCoro task begins executing
        // at the call, so setting busy afterwards could overwrite the result of a check that had
        // already finished and leave the form locked.
        busy = true;
        error.reset();
        push();
        run(code);
    }

    // The code is taken by value because the coroutine frame has to own it: a reference could
    // dangle once the caller returns at the first suspension. verify() drops the returned task,
    // and the coroutine still continues to its end.
    QCoro::Task<void> run(QString code)
    {
        // The host can be destroyed while the request is pending, for example when a test ends
        // early. The guarded pointer turns null then, and the coroutine must leave before it
        // touches a member.
        QPointer<TwoFactorHost> self(this);
        const TwoFactorOutcome outcome = co_await submitTwoFactorCode(m_controller, m_challenge, code);
        if (!self)
            co_return;
        if (outcome.signedIn) {
            ++successes;
        } else {
            error = outcome.error;
            // Once a challenge is void it stays void in this host: a later failure that says
            // nothing about the challenge can't set the flag back to false.
            invalidated = invalidated || outcome.invalidated;
        }
        busy = false;
        // Pushed after success as well as failure, since the form learns that the check is over
        // only from this call.
        push();
    }

    // Passes on just the challenge and doesn't call push(), so what changes in the form afterwards
    // is the work of setChallenge() alone.
    void replace(TwoFactorChallenge next)
    {
        m_challenge = std::move(next);
        form->setChallenge(m_challenge);
    }

    void push() { form->setHostState(busy, error, invalidated); }

    // Owned by the host through the Qt parent, so it is never deleted by hand.
    TwoFactorForm *form = nullptr;
    bool busy = false;
    std::optional<QString> error;
    bool invalidated = false;
    int cancels = 0;
    int successes = 0;

private:
    AppController &m_controller;
    TwoFactorChallenge m_challenge;
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs each as a test. A slot ending
// in _data fills the table for the slot of the same name without that suffix, which then runs once
// per row. The column names there must match the QFETCH variables, and the types must match too.
class TestTwoFactorChallenge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        torvana::test::applyTestLook();
        // Ticks come from the tests; the real timer never fires during one.
        TwoFactorCountdown::setTickInterval(1h);
    }

    // Runs before every test row, and cleanup() runs after each one even if it failed, so a time
    // set in one row can't reach the next.
    void init() { Clock::setNowForTesting(kStart); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // A challenge needs status 428, the right code, an id that isn't blank and an expiry. The rows
    // break one condition at a time. The lower-case code in the second row shows that case doesn't
    // matter, and its blank message is replaced by a default text.
    void readsChallengeFromError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("expiry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("challenge");
        QTest::addColumn<QString>("shownMessage");
        QTest::newRow("complete") << 428 << "TWO_FACTOR_REQUIRED"
                                  << " ch-7 " << 300 << " Bitte Code eingeben. " << true
                                  << "Bitte Code eingeben.";
        QTest::newRow("blank message")
            << 428 << "two_factor_required"
            << "ch-7" << 120 << "  " << true << "Bestätige die Anmeldung mit deinem Authenticator-Code.";
        QTest::newRow("no id") << 428 << "TWO_FACTOR_REQUIRED"
                               << "" << 300 << "x" << false << "";
        QTest::newRow("blank id") << 428 << "TWO_FACTOR_REQUIRED"
                                  << "   " << 300 << "x" << false << "";
        QTest::newRow("no expiry") << 428 << "TWO_FACTOR_REQUIRED"
                                   << "ch-7" << 0 << "x" << false << "";
        QTest::newRow("other 428") << 428 << "PRECONDITION"
                                   << "ch-7" << 300 << "x" << false << "";
        QTest::newRow("not 428") << 401 << "TWO_FACTOR_REQUIRED"
                                 << "ch-7" << 300 << "x" << false << "";
    }

    void readsChallengeFromError()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, id);
        QFETCH(int, expiry);
        QFETCH(QString, message);
        QFETCH(bool, challenge);
        QFETCH(QString, shownMessage);
        // The table can't hold a missing value, so an empty id and an expiry of 0 are turned into
        // nullopt here. An id of three spaces is not empty and reaches fromError() as a real
        // value, which is what sets "blank id" apart from "no id".
        const ApiError error =
            twoFactorError(message, id.isEmpty() ? std::nullopt : std::optional<QString>(id),
                           expiry > 0 ? std::optional<int>(expiry) : std::nullopt, status, code);
        const auto result = TwoFactorChallenge::fromError(error);
        QCOMPARE(result.has_value(), challenge);
        // Rejected rows have nothing more to compare. The return also keeps the lines below from
        // dereferencing an empty optional.
        if (!challenge)
            return;
        QCOMPARE(result->challengeId, id.trimmed());
        QCOMPARE(result->expiresInSeconds, expiry);
        QCOMPARE(result->message, shownMessage);
    }

    // The kind column is the case number in the switch of failureTexts(), so both must be changed
    // together. Number 13 has no case of its own and lands in the default branch, which makes a
    // std::runtime_error.
    void failureTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("invalidated");
        const QString connection = QStringLiteral(
            "Die Verbindung ist fehlgeschlagen. Deine Eingabe bleibt erhalten; versuche es erneut.");
        const QString generic = QStringLiteral(
            "Der Code konnte nicht bestätigt werden. Deine Eingabe bleibt erhalten; versuche es erneut.");
        QTest::newRow("429 one second")
            << 0 << "Zu viele Versuche. Bitte warte 1 Sekunde und versuche es erneut." << false;
        QTest::newRow("429 thirty seconds")
            << 1 << "Zu viele Versuche. Bitte warte 30 Sekunden und versuche es erneut." << false;
        QTest::newRow("429 no wait") << 2 << "Zu viele Versuche. Bitte warte kurz und versuche es erneut."
                                     << false;
        QTest::newRow("service message") << 3 << "Der Code ist falsch." << false;
        QTest::newRow("blank message") << 4 << generic << false;
        QTest::newRow("void challenge") << 5 << "Die Challenge ist abgelaufen." << true;
        // The upper-case text has to be recognised as well, including the non-ASCII letter, so the
        // comparison can't be limited to ASCII case folding.
        QTest::newRow("invalid challenge") << 6 << "CHALLENGE UNGÜLTIG" << true;
        // Together with the next row this shows that one sign is not enough. "ungültig" without
        // the word Challenge leaves the challenge alive, and so does a message about an expired
        // challenge when the status is 401 and not 400.
        QTest::newRow("ungültig without challenge") << 7 << "Code ungültig" << false;
        QTest::newRow("challenge on 401") << 8 << "Challenge abgelaufen" << false;
        QTest::newRow("connect failed") << 9 << connection << false;
        QTest::newRow("connection lost") << 10 << connection << false;
        QTest::newRow("timeout") << 11 << connection << false;
        QTest::newRow("bad json") << 12 << generic << false;
        QTest::newRow("other") << 13 << generic << false;
        // The body of a server error page must not appear in the form, so markup gives the generic
        // text even though the message isn't blank.
        QTest::newRow("HTML page") << 14 << generic << false;
    }

    void failureTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, invalidated);
        // make_exception_ptr() stores a copy with the type named in the call, so the functions
        // under test see an ApiError, a TransportError or a plain runtime_error without anything
        // being thrown here.
        std::exception_ptr failure;
        switch (kind) {
        case 0:
            failure = std::make_exception_ptr(ApiError("Too many", 429, std::nullopt, {}, 1));
            break;
        case 1:
            failure = std::make_exception_ptr(ApiError("Too many", 429, std::nullopt, {}, 30));
            break;
        case 2:
            failure = std::make_exception_ptr(ApiError("Too many", 429));
            break;
        case 3:
            failure = std::make_exception_ptr(ApiError("  Der Code ist falsch. ", 400));
            break;
        case 4:
            failure = std::make_exception_ptr(ApiError("  ", 400));
            break;
        case 5:
            failure = std::make_exception_ptr(ApiError("Die Challenge ist abgelaufen.", 400));
            break;
        case 6:
            failure = std::make_exception_ptr(ApiError("CHALLENGE UNGÜLTIG", 400));
            break;
        case 7:
            failure = std::make_exception_ptr(ApiError("Code ungültig", 400));
            break;
        case 8:
            failure = std::make_exception_ptr(ApiError("Challenge abgelaufen", 401));
            break;
        case 9:
            failure = std::make_exception_ptr(TransportError(TransportError::Kind::ConnectFailed, "refused"));
            break;
        case 10:
            failure = std::make_exception_ptr(TransportError(TransportError::Kind::ConnectionLost, "reset"));
            break;
        case 11:
            failure = std::make_exception_ptr(TransportError(TransportError::Kind::Timeout, "slow"));
            break;
        case 12:
            failure = std::make_exception_ptr(TransportError(TransportError::Kind::InvalidJson, "bad"));
            break;
        case 14:
            failure =
                std::make_exception_ptr(ApiError("<html><body>Internal Server Error</body></html>", 500));
            break;
        default:
            failure = std::make_exception_ptr(std::runtime_error("boom"));
            break;
        }
        QCOMPARE(twoFactorFailureMessage(failure), text);
        QCOMPARE(twoFactorChallengeInvalidated(failure), invalidated);
    }

    // Minutes are not padded but seconds are: 245 is 4 times 60 plus 5, shown as 4:05. The expired
    // flag selects a different sentence without a time.
    void countdownTexts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("text");
        QTest::newRow("five minutes") << 300 << false << "Noch 5:00 Minuten gültig.";
        QTest::newRow("leading zero") << 245 << false << "Noch 4:05 Minuten gültig.";
        QTest::newRow("last second") << 1 << false << "Noch 0:01 Minuten gültig.";
        QTest::newRow("expired") << 0 << true << "Die Zwei-Faktor-Anfrage ist abgelaufen.";
    }

    void countdownTexts()
    {
        QFETCH(int, seconds);
        QFETCH(bool, expired);
        QFETCH(QString, text);
        QCOMPARE(TwoFactorCountdown::text(seconds, expired), text);
    }

    // Drives the countdown by hand through the two ways it can lose time. tick() takes at least
    // one second, while coming back to the foreground takes just the whole seconds that passed,
    // which may be none.
    void countdownCountsWholeSecondsByTheClock()
    {
        TwoFactorCountdown countdown;
        countdown.reset(300);
        QVERIFY(countdown.isTicking());
        QCOMPARE(countdown.remainingSeconds(), 300);

        Clock::setNowForTesting(kStart.addMSecs(1000));
        countdown.tick();
        QCOMPARE(countdown.remainingSeconds(), 299);
        // A late tick catches up the whole seconds only.
        Clock::setNowForTesting(kStart.addMSecs(3600));
        // 2600 ms have passed since the tick at 1000, which gives two whole seconds: 299 becomes
        // 297.
        countdown.tick();
        QCOMPARE(countdown.remainingSeconds(), 297);
        // Early or on-time ticks take one second each.
        Clock::setNowForTesting(kStart.addMSecs(3900));
        // Just 300 ms after the previous tick a full second still goes off, so 297 becomes 296. A
        // timer that fires slightly early therefore never makes the display stand still.
        countdown.tick();
        QCOMPARE(countdown.remainingSeconds(), 296);

        // Back from the background: whole seconds since the last update, none for less.
        Clock::setNowForTesting(kStart.addMSecs(4500));
        // Leaving and returning are both applied, because the catch-up belongs to the return to
        // the active state. It is 600 ms since the last tick, less than a second, so 296 stays.
        countdown.lifecycle()->applyApplicationState(Qt::ApplicationInactive);
        countdown.lifecycle()->applyApplicationState(Qt::ApplicationActive);
        QCOMPARE(countdown.remainingSeconds(), 296);
        // Another 90 seconds go by without a tick, and the return takes them off in one go: 296
        // minus 90 is 206.
        Clock::setNowForTesting(kStart.addMSecs(4500 + 90'000));
        countdown.lifecycle()->applyApplicationState(Qt::ApplicationInactive);
        countdown.lifecycle()->applyApplicationState(Qt::ApplicationActive);
        QCOMPARE(countdown.remainingSeconds(), 206);
    }

    void formCatchesUpAfterBackgroundAndExpires()
    {
        ControllerRig rig;
        // The host keeps a reference to the rig's controller. Declared after the rig, it is
        // destroyed first, and the form tests below keep the same order.
        TwoFactorHost host(*rig.controller, challenge(QStringLiteral("ch-1"), 60));
        host.show();
        auto *step = static_cast<AuthTwoFactorStep *>(host.form);
        QCOMPARE(step->countdownRow()->text(), QStringLiteral("Noch 1:00 Minuten gültig."));
        Clock::setNowForTesting(kStart.addSecs(1));
        step->countdown()->tick();
        QCOMPARE(step->countdownRow()->text(), QStringLiteral("Noch 0:59 Minuten gültig."));

        // The tick at second 1 left 59 seconds, and 90 more pass before the return. The countdown
        // has to end as expired and stop ticking instead of going below zero. Hidden is used here
        // where the countdown test uses Inactive, so both count as being away.
        Clock::setNowForTesting(kStart.addSecs(91));
        step->countdown()->lifecycle()->applyApplicationState(Qt::ApplicationHidden);
        step->countdown()->lifecycle()->applyApplicationState(Qt::ApplicationActive);
        QCOMPARE(step->countdownRow()->text(), QStringLiteral("Die Zwei-Faktor-Anfrage ist abgelaufen."));
        QVERIFY(step->countdownRow()->isExpired());
        QVERIFY(!step->countdown()->isTicking());
        QVERIFY(!step->codeField()->isEnabled());
        QVERIFY(!step->confirmButton()->isEnabled());
        QCOMPARE(step->cancelLink()->text(), QStringLiteral("Zurück zur Anmeldung"));
        // Leaving must stay possible when the input and the confirm button are locked, as no code
        // can be sent any more. The link's text changes with the expiry too.
        QVERIFY(step->cancelLink()->isEnabled());
        QTest::mouseClick(step->cancelLink(), Qt::LeftButton);
        QCOMPARE(host.cancels, 1);
    }

    void stepShowsItsChallenge()
    {
        ControllerRig rig;
        TwoFactorHost host(*rig.controller, challenge(QStringLiteral("ch-9")));
        // isVisible() is true only if the parents are shown as well, so the visibility checks need
        // the host on screen; without it, a check that something is hidden would pass for the
        // wrong reason.
        host.show();
        auto *step = static_cast<AuthTwoFactorStep *>(host.form);
        QCOMPARE(step->objectName(), QStringLiteral("two-factor-ch-9"));
        QCOMPARE(step->frame()->title(), std::optional<QString>(QStringLiteral("Zwei-Faktor-Bestätigung")));
        QCOMPARE(step->messageLabel()->text(), QStringLiteral("Gib den Code aus deiner App ein."));
        QVERIFY(!step->errorBanner()->isVisible());
        QCOMPARE(step->cancelLink()->text(), QStringLiteral("Anderen Anmeldeweg wählen"));
        QCOMPARE(step->confirmButton()->text(), QStringLiteral("Code bestätigen"));
        QCOMPARE(step->property("autofillGroup").toBool(), true);
        // Focus may arrive through the event loop after show(), so this waits for it instead of
        // checking once.
        QTRY_VERIFY(step->codeField()->input()->hasFocus());
        // The back button in the frame leads to the same cancel callback as the link below the
        // form, hence one cancel is counted.
        QTest::mouseClick(step->frame()->backButton(), Qt::LeftButton);
        QCOMPARE(host.cancels, 1);
    }

    // Length is checked in the form before the submit callback is used, so five digits give a
    // message at the field and no request.
    void shortCodeIsNeverSent()
    {
        ControllerRig rig;
        TwoFactorHost host(*rig.controller, challenge());
        host.show();
        auto *step = static_cast<AuthTwoFactorStep *>(host.form);
        QTest::keyClicks(step->codeField()->input(), QStringLiteral("12345"));
        QTest::mouseClick(step->confirmButton(), Qt::LeftButton);
        QCOMPARE(step->codeField()->errorText(),
                 std::optional<QString>(QStringLiteral("Bitte gib den 6-stelligen Code ein.")));
        QVERIFY(step->codeField()->errorLabel()->isVisible());
        QCOMPARE(rig.count("POST", "/api/auth/two-factor/verify"), 0);

        // The sixth digit removes the message as it is typed, without another submit.
        QTest::keyClicks(step->codeField()->input(), QStringLiteral("6"));
        QCOMPARE(step->codeField()->errorText(), std::nullopt);
        QVERIFY(!step->codeField()->errorLabel()->isVisible());
    }

    void correctCodeSignsIn()
    {
        ControllerRig rig;
        // held() keeps the answer back until release(), which gives the test a stable moment to
        // look at the form while the check is running.
        rig.service.on(
            "POST", "/api/auth/two-factor/verify",
            StandInService::json(QJsonObject{{"token", "token-2fa"}, {"user", ControllerRig::defaultUser()}})
                .held());
        TwoFactorHost host(*rig.controller, challenge(QStringLiteral("ch-42")));
        host.show();
        auto *step = static_cast<AuthTwoFactorStep *>(host.form);
        QTest::keyClicks(step->codeField()->input(), QStringLiteral("123456"));
        QTest::keyClick(step->codeField()->input(), Qt::Key_Return);

        QTRY_COMPARE(rig.service.heldCount(), 1);
        QVERIFY(step->confirmButton()->isBusy());
        QCOMPARE(step->confirmButton()->shownText(), QStringLiteral("Code wird geprüft …"));
        QVERIFY(!step->codeField()->isEnabled());
        QVERIFY(!step->cancelLink()->isEnabled());
        // A second submit while the first runs sends nothing.
        step->submit();

        rig.service.release();
        QTRY_COMPARE(host.successes, 1);
        QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("token-2fa")));
        const auto sent = rig.service.requests("POST", "/api/auth/two-factor/verify");
        QCOMPARE(sent.size(), 1);
        // The extra parentheses are needed: the preprocessor doesn't treat braces as grouping, so
        // the commas inside would otherwise be read as further macro arguments.
        QCOMPARE(sent.first().json().toObject(), (QJsonObject{{"challengeId", "ch-42"}, {"code", "123456"}}));
        // The check happens before there is a session, so the request identifies itself by the
        // challenge id alone.
        QVERIFY(!sent.first().hasHeader("Authorization"));
    }

    // The status 0 in the last row is not sent to anyone: with dropped set, the test ends the
    // connection instead of building an error answer. An empty retryAfter means that the header is
    // left out.
    void failedChecksShowTheirText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wrong code") << 400 << QByteArray() << "Der Code ist falsch." << false
                                    << "Der Code ist falsch.";
        QTest::newRow("429 with wait")
            << 429 << QByteArray("30") << "Too many" << false
            << "Zu viele Versuche. Bitte warte 30 Sekunden und versuche es erneut.";
        QTest::newRow("429 one second") << 429 << QByteArray("1") << "Too many" << false
                                        << "Zu viele Versuche. Bitte warte 1 Sekunde und versuche es erneut.";
        QTest::newRow("429 without wait") << 429 << QByteArray() << "Too many" << false
                                          << "Zu viele Versuche. Bitte warte kurz und versuche es erneut.";
        QTest::newRow("connection dropped")
            << 0 << QByteArray() << QString() << true
            << "Die Verbindung ist fehlgeschlagen. Deine Eingabe bleibt erhalten; versuche es erneut.";
    }

    void failedChecksShowTheirText()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, message);
        QFETCH(bool, dropped);
        QFETCH(QString, shown);
        ControllerRig rig;
        StandInService::Answer answer =
            dropped ? StandInService::dropped()
                    : StandInService::error(status, QJsonObject{{"message", message}});
        // Without the header there are no seconds to name, and the expected text falls back to
        // "warte kurz".
        if (!retryAfter.isEmpty())
            answer.withHeader("Retry-After", retryAfter);
        rig.service.on("POST", "/api/auth/two-factor/verify", answer);

        TwoFactorHost host(*rig.controller, challenge());
        host.show();
        auto *step = static_cast<AuthTwoFactorStep *>(host.form);
        QTest::keyClicks(step->codeField()->input(), QStringLiteral("654321"));
        QTest::mouseClick(step->confirmButton(), Qt::LeftButton);

        QTRY_VERIFY(step->errorBanner()->isVisible());
        QCOMPARE(step->errorBanner()->message(), shown);
        QCOMPARE(step->errorBanner()->title(),
                 std::optional<QString>(QStringLiteral("Code konnte nicht bestätigt werden")));
        QCOMPARE(step->errorBanner()->accessibleName(), QStringLiteral("Fehler: ") + shown);
        // A refused code is gone; one that never reached the service stays. Another try
        // is possible either way.
        QCOMPARE(step->codeField()->code(), dropped ? QStringLiteral("654321") : QString());
        QVERIFY(step->codeField()->isEnabled());
        QVERIFY(step->confirmButton()->isEnabled());
        // A failed check must neither sign in nor void the challenge, otherwise the user couldn't
        // try again with the same one.
        QVERIFY(!rig.controller->token());
        QVERIFY(!host.invalidated);
    }

    void refusedCodeKeepsTheKeyboard_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("sign-in step, refused") << false << false;
        QTest::newRow("sign-in step, connection lost") << false << true;
        QTest::newRow("reset page panel, refused") << true << false;
        QTest::newRow("reset page panel, connection lost") << true << true;
    }

    // The input is disabled while the code is checked; after a failure the next code
    // is typed straight into it again, and Enter sends that one, never the refused one.
    void refusedCodeKeepsTheKeyboard()
    {
        QFETCH(bool, panel);
        QFETCH(bool, dropped);
        ControllerRig rig;
        StandInService::Answer failure =
            dropped ? StandInService::dropped()
                    : StandInService::error(400, QJsonObject{{"message", "Der Code ist falsch."}});
        // The first answer is delayed so that the busy state can be seen before the failure
        // arrives. The second is held, so the form doesn't change again while the second request
        // is examined.
        rig.service.onSequence("POST", "/api/auth/two-factor/verify",
                               {failure.delayed(30), StandInService::error(400).held()});
        TwoFactorHost host(*rig.controller, challenge(), panel);
        host.show();
        // A widget has keyboard focus only in an active window, so the focus checks below would
        // fail before this.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // The two forms reach their input through different accessors, and the cast gives both
        // branches of the conditional a common type. The lambda below relies on either one being a
        // QLineEdit, as it uses the cast result without a null check.
        QWidget *input =
            panel ? static_cast<QWidget *>(static_cast<TwoFactorChallengePanel *>(host.form)->codeInput())
                  : static_cast<AuthTwoFactorStep *>(host.form)->codeField()->input();
        const auto code = [input] { return qobject_cast<QLineEdit *>(input)->text(); };
        QTRY_VERIFY(input->hasFocus());

        // Keys go to whatever has the focus, not to the input directly. Qt takes the focus from a
        // widget that is disabled, so this typing works after the failure only if the form gave
        // the focus back.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("654321"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(host.busy);
        QVERIFY(!input->isEnabled());
        QTRY_VERIFY(host.error.has_value());
        QVERIFY(input->isEnabled());
        QVERIFY(input->hasFocus());
        // Refused: the boxes are empty. Never checked: the code stays, selected.
        QCOMPARE(code(), dropped ? QStringLiteral("654321") : QString());

        // In the dropped case the old six digits are still there but selected, so the first key
        // replaces them. Without the selection the new code couldn't come out as exactly 112233.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("112233"));
        QCOMPARE(code(), QStringLiteral("112233"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(rig.service.heldCount(), 1);
        const auto sent = rig.service.requests("POST", "/api/auth/two-factor/verify");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().json().toObject().value("code").toString(), QStringLiteral("112233"));
        rig.service.release();
    }

    // The service can end a challenge before its time is up. The clock stands still here with 300
    // seconds left, and the form still has to look and behave as if the countdown had run out.
    void voidChallengeLocksTheForm()
    {
        ControllerRig rig;
        rig.service.on("POST", "/api/auth/two-factor/verify",
                       StandInService::error(400, QJsonObject{{"message", "Die Challenge ist abgelaufen."}}));
        TwoFactorHost host(*rig.controller, challenge());
        host.show();
        auto *step = static_cast<AuthTwoFactorStep *>(host.form);
        QTest::keyClicks(step->codeField()->input(), QStringLiteral("111111"));
        QTest::mouseClick(step->confirmButton(), Qt::LeftButton);

        QTRY_VERIFY(host.invalidated);
        QCOMPARE(step->errorBanner()->message(), QStringLiteral("Die Challenge ist abgelaufen."));
        QVERIFY(step->isExpired());
        QCOMPARE(step->countdownRow()->text(), QStringLiteral("Die Zwei-Faktor-Anfrage ist abgelaufen."));
        QVERIFY(!step->codeField()->isEnabled());
        QVERIFY(!step->confirmButton()->isEnabled());
        QCOMPARE(step->cancelLink()->text(), QStringLiteral("Zurück zur Anmeldung"));
        // Calls submit() directly, since a click on the disabled button would prove nothing about
        // the form's own guard. The count stays at the one request from before.
        step->submit();
        QCOMPARE(rig.count("POST", "/api/auth/two-factor/verify"), 1);
    }

    void newChallengeStartsOver()
    {
        ControllerRig rig;
        TwoFactorHost host(*rig.controller, challenge(QStringLiteral("ch-1"), 300));
        host.show();
        auto *step = static_cast<AuthTwoFactorStep *>(host.form);
        // Three digits and a submit put the form into its submitted state with a field error but
        // without a request, so there is something for the new challenge to clear.
        QTest::keyClicks(step->codeField()->input(), QStringLiteral("123"));
        QTest::mouseClick(step->confirmButton(), Qt::LeftButton);
        QVERIFY(step->isSubmitted());
        Clock::setNowForTesting(kStart.addSecs(10));
        step->countdown()->tick();
        QCOMPARE(step->countdown()->remainingSeconds(), 290);

        // The same challenge again changes nothing.
        host.replace(challenge(QStringLiteral("ch-1"), 300));
        QCOMPARE(step->codeField()->code(), QStringLiteral("123"));
        QCOMPARE(step->countdown()->remainingSeconds(), 290);

        // A different id resets the code, the submitted state, the field error and the time. The
        // new 120 seconds count from this moment, so the 10 seconds already spent are not taken
        // off and the text says 2:00.
        host.replace(challenge(QStringLiteral("ch-2"), 120));
        QCOMPARE(step->objectName(), QStringLiteral("two-factor-ch-2"));
        QCOMPARE(step->codeField()->code(), QString());
        QVERIFY(!step->isSubmitted());
        QCOMPARE(step->codeField()->errorText(), std::nullopt);
        QCOMPARE(step->countdownRow()->text(), QStringLiteral("Noch 2:00 Minuten gültig."));
    }

    void resetPagePanelFollowsTheSameRules()
    {
        ControllerRig rig;
        rig.service.on(
            "POST", "/api/auth/two-factor/verify",
            StandInService::error(400, QJsonObject{{"message", "Challenge ungültig"}}).delayed(50));
        TwoFactorHost host(*rig.controller, challenge(QStringLiteral("ch-5"), 300), true);
        host.show();
        auto *panel = static_cast<TwoFactorChallengePanel *>(host.form);
        QCOMPARE(panel->objectName(), QStringLiteral("two-factor-ch-5"));
        QCOMPARE(panel->cancelButton()->text(), QStringLiteral("Zur Anmeldung"));
        QCOMPARE(panel->countdownRow()->text(), QStringLiteral("Noch 5:00 Minuten gültig."));
        QTRY_VERIFY(panel->codeInput()->hasFocus());

        // The space and the letters are filtered out while typing, leaving "12". The later "3456"
        // is added to that and completes the six digits.
        QTest::keyClicks(panel->codeInput(), QStringLiteral("12 ab"));
        QCOMPARE(panel->codeInput()->text(), QStringLiteral("12"));
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        QCOMPARE(panel->validationLabel()->text(), QStringLiteral("Bitte gib den 6-stelligen Code ein."));
        QVERIFY(panel->validationLabel()->isVisible());
        QTest::keyClicks(panel->codeInput(), QStringLiteral("3456"));
        QVERIFY(!panel->validationLabel()->isVisible());

        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        // The panel's busy text ends in three full stops, while the step uses a space and the
        // ellipsis character, so the two strings can't be shared.
        QCOMPARE(panel->confirmButton()->text(), QStringLiteral("Code wird geprüft..."));
        QVERIFY(!panel->confirmButton()->isEnabled());
        QVERIFY(!panel->cancelButton()->isEnabled());

        // errorBox() gives a null pointer as long as there is no error, unlike the step's banner,
        // which exists all the time and is just hidden. It has to be waited for before it is used.
        QTRY_VERIFY(panel->errorBox());
        QCOMPARE(panel->errorBox()->messageLabel()->text(), QStringLiteral("Challenge ungültig"));
        QCOMPARE(panel->errorBox()->accessibleName(), QStringLiteral("Fehler: Challenge ungültig"));
        QVERIFY(panel->isExpired());
        QVERIFY(!panel->codeInput()->isEnabled());
        QVERIFY(!panel->confirmButton()->isEnabled());
        // The button goes back to its idle text even though it stays disabled, as the check is
        // over and only the expiry keeps it locked.
        QCOMPARE(panel->confirmButton()->text(), QStringLiteral("Code bestätigen"));
        QCOMPARE(panel->cancelButton()->text(), QStringLiteral("Zurück zur Anmeldung"));
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QCOMPARE(host.cancels, 1);
    }
};

// The tests use widgets, so the generated main() must create a QApplication. The moc include after
// it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestTwoFactorChallenge)
#include "tst_two_factor_challenge.moc"

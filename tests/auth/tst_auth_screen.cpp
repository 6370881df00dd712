#include "auth/apple_sign_in_provider.h"
#include "auth/auth_api.h"
#include "auth/auth_brand_panel.h"
#include "auth/auth_code_field.h"
#include "auth/auth_consent_checkbox.h"
#include "auth/auth_form_step.h"
#include "auth/auth_inline_link.h"
#include "auth/auth_oauth_button.h"
#include "auth/auth_primary_button.h"
#include "auth/auth_rule_hint.h"
#include "auth/auth_screen.h"
#include "auth/auth_screen_switcher.h"
#include "auth/auth_status_banner.h"
#include "auth/auth_step_frame.h"
#include "auth/auth_text_link.h"
#include "auth/auth_two_factor_step.h"
#include "auth/mobile_auth_header.h"
#include "auth/oauth_sign_in_service.h"
#include "auth/password_visibility_button.h"
#include "auth/two_factor_countdown.h"
#include "core/app_controller.h"
#include "kit/app_text_field.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/external_url.h"
#include "support/controller_rig.h"
#include "support/screenshot.h"
#include "support/stand_in_service.h"
#include "support/test_look.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;
using namespace std::chrono_literals;
using torvana::test::ControllerRig;
using torvana::test::saveScreenshot;
using torvana::test::StandInService;

namespace {

// One size per arrangement: 390 is below the handset limit, 700 lies in the medium range that ends
// at 879, and 1280 is past 880, where the brand panel appears.
const QSize kHandset(390, 844);
const QSize kTablet(700, 900);
const QSize kDesktop(1280, 860);

// Answer of a completed sign-in. The token is what the tests later expect to find in the
// controller; the row "answer without token" shows that a user alone does not count as signed in.
QJsonObject signInAnswer(const QString &token)
{
    return QJsonObject{{"token", token}, {"user", ControllerRig::defaultUser()}};
}

// Body sent with status 428 to ask for a second factor. The challenge id becomes part of the
// step's object name, so "ch-42" leads to "two-factor-ch-42", and the message is the text that
// step shows.
QJsonObject twoFactorAnswer(const QString &challengeId)
{
    return QJsonObject{{"message", "Gib den Code aus deiner App ein."},
                       {"code", "TWO_FACTOR_REQUIRED"},
                       {"challengeId", challengeId},
                       {"challengeExpiresInSeconds", 300}};
}

// Opens addresses as a browser would: remembers them and, for Google's authorisation
// address, calls the loopback redirect with the given query ("{state}" becomes the
// flow's state).
class AuthScreenBrowser : public QObject, public ExternalUrlOpener
{
public:
    // Must be set before the sign-in button is pressed. While it is empty, addresses are recorded
    // and no redirect is made.
    QString redirectQuery;
    // Addresses in the order they were opened, whether or not a redirect followed.
    QList<QUrl> opened;

    // Reports success without waiting for the redirect, as a real browser launch tells nothing
    // about how the login there ends.
    QCoro::Task<bool> open(QUrl url) override
    {
        opened.append(url);
        // The zero timer defers the redirect to the event loop, so open() has returned before the
        // loopback listener is called. With this object as context, the call is dropped if the
        // browser is destroyed first.
        if (!redirectQuery.isEmpty() && url.host().startsWith(QLatin1String("accounts.")))
            QTimer::singleShot(0, this, [this, url] { visitRedirect(url); });
        co_return true;
    }

private:
    // Plays the last leg of the authorisation by hand: takes redirect address and state out of the
    // opened URL and sends a bare HTTP GET there. With redirectQuery "code=abc&state={state}" and
    // state "xyz" the request line becomes "GET /?code=abc&state=xyz HTTP/1.1".
    void visitRedirect(const QUrl &authorization)
    {
        const QUrlQuery query(authorization);
        // Full decoding is needed because the address is percent-encoded inside another address's
        // query; left encoded, it would not parse into a URL with a port.
        const QUrl redirect(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        const QString state = query.queryItemValue("state", QUrl::FullyDecoded);
        // The replacement works on a copy, so the placeholder remains in the member for a further
        // open().
        const QByteArray target = "/?" + QString(redirectQuery).replace("{state}", state).toLatin1();
        auto *socket = new QTcpSocket(this);
        const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // Connecting is asynchronous, so the request goes out from the connected signal. It is
        // captured by value because this function has returned by then.
        connect(socket, &QTcpSocket::connected, socket, [socket, request] { socket->write(request); });
        // The reply's content does not matter to the tests; it is read just to empty the buffer.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        // The socket frees itself once the listener closes the connection. If that does not
        // happen, its parent, the browser, deletes it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The port comes from the redirect address, since the listener picks it per flow, while
        // the host is fixed to the IPv4 loopback.
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(redirect.port()));
    }
};

// Google sign-in against a fake token endpoint, with a client id unless told otherwise.
OAuthSignInService
googleSignIn(const QString &tokenEndpoint,
             const QString &clientId = QStringLiteral("torvana-test.apps.googleusercontent.test"))
{
    // The authorisation host begins with "accounts.", which is what AuthScreenBrowser looks for
    // before it calls the redirect; another host here would leave the flow waiting.
    GoogleOAuthSettings settings{QUrl("https://accounts.google.test/auth"), QUrl(tokenEndpoint), 10s, 5s};
    // May be empty: googleWithoutClientIdFailsAtOnce passes an empty id to get the failure that
    // comes before a browser is opened.
    settings.clientId = clientId;
    return OAuthSignInService(nullptr, settings);
}

// Coroutines throw through this plain function: g++ 12 mishandles temporaries in
// throw expressions of coroutine bodies.
[[noreturn]] void refuse(AppleAuthorizationError::Code code)
{
    throw AppleAuthorizationError(code);
}

// One fixed credential for the successful case. The e-mail address and the identity token must
// match what appleSignIn() expects in the request to the service.
AppleIdCredential authScreenAppleCredential()
{
    return AppleIdCredential{"001234.abcdef", QStringLiteral("Anna"), QStringLiteral("Berger"),
                             QStringLiteral("anna@privaterelay.appleid.com"),
                             QStringLiteral("apple-identity-token")};
}

// Apple's credential service as a test wants it to answer.
class AuthScreenAppleProvider : public AppleSignInProvider
{
public:
    // Travels through the test table as an int. Credential is 0, so the table can use -1 for
    // "leave the screen's own provider in place".
    enum class Outcome { Credential, Cancelled, Failed };
    Outcome outcome = Outcome::Credential;

    // Available in each outcome, so cancelled and failed requests get as far as
    // requestCredential() instead of ending at the availability check.
    QCoro::Task<bool> isAvailable() override { co_return true; }

    // Ignores the requested scopes and options; the outcome alone decides. refuse() does not
    // return, so a cancelled or failed request ends there, and the exception reaches whoever
    // awaits the task.
    QCoro::Task<AppleIdCredential> requestCredential(QList<AppleIdScope>,
                                                     AppleWebAuthenticationOptions) override
    {
        if (outcome == Outcome::Cancelled)
            refuse(AppleAuthorizationError::Code::Canceled);
        if (outcome == Outcome::Failed)
            refuse(AppleAuthorizationError::Code::Failed);
        const AppleIdCredential credential = authScreenAppleCredential();
        co_return credential;
    }
};

// Whether every scroll area around the widget shows all of it.
bool inView(QWidget *widget)
{
    // Walks up to the window, so nested scroll areas are checked one by one. A widget without a
    // scroll area around it counts as in view.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        if (!area)
            continue;
        // Position and size are taken in the viewport's coordinates, where scrolled-away content
        // has a negative offset: a widget 40 high at y = -10 starts above the visible part.
        const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        // The whole rectangle must fit, so a banner that is half scrolled out counts as not shown.
        if (!area->viewport()->rect().contains(shown))
            return false;
    }
    return true;
}

// The service, the controller and the sign-in screen on top, shown at a size.
struct ScreenRig
{
    // One round of events after show() lets the first layout happen, so that tests find the step
    // built and sized for the given window.
    explicit ScreenRig(QSize size = kHandset) : screen(*rig.controller)
    {
        screen.resize(size);
        screen.show();
        QCoreApplication::processEvents();
    }

    // Searches below the current step, not the whole screen: fields such as "auth-email" exist on
    // several steps, and during a cross-fade the old step is still a child. Gives null when there
    // is no step, no such name, or the widget is of another type.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        QWidget *step = screen.currentStep();
        return step ? step->findChild<T *>(name) : nullptr;
    }

    // Lets pending layout work settle, as before the next frame, and saves a picture.
    void shot(const QString &name)
    {
        // The pointer rests at the page's edge, away from every control.
        QTest::mouseMove(&screen, QPoint(2, screen.height() / 2));
        // Work that the first round leaves queued, such as hover changes after the pointer moved,
        // gets a second round before the picture is taken.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        saveScreenshot(&screen, name);
    }

    // The step's object name serves as its identity in comparisons. It is empty when no step
    // exists, so a comparison then fails with a readable message instead of a crash.
    QString stepKey() const { return screen.currentStep() ? screen.currentStep()->objectName() : QString(); }

    // Types key by key into the field and adds to what is there; clear the field first to replace
    // its text. A failed check returns from this helper, not from the calling test, which goes on
    // with its next line.
    void type(const QString &field, const QString &text) const
    {
        auto *input = find<AppTextField>(field);
        QVERIFY2(input, qPrintable(field));
        QTest::keyClicks(input->lineEdit(), text);
    }

    // The enabled check matters because a disabled button swallows the click silently, and the
    // test would then fail much later at some wait. As in type(), a failed check ends the helper
    // alone.
    void click(const QString &name) const
    {
        QWidget *target = find(name);
        QVERIFY2(target, qPrintable(name));
        QVERIFY2(target->isEnabled(), qPrintable(name));
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // These lines combine plain text with a link, so the click is aimed at the inner link; a click
    // on the middle of the line could land on the text.
    void clickInlineLink(const QString &name) const
    {
        auto *line = find<AuthInlineLink>(name);
        QVERIFY2(line, qPrintable(name));
        QTest::mouseClick(line->link(), Qt::LeftButton);
    }

    // The shown banner of a form step, or nothing.
    AuthStatusBanner *banner() const
    {
        // Null in three cases: no current step, a step that is not an AuthFormStep, or a form
        // whose banner is not shown. The two-factor tests therefore ask their step for its own
        // error banner.
        auto *form = qobject_cast<AuthFormStep *>(screen.currentStep());
        return form && form->isBannerShown() ? form->banner() : nullptr;
    }

    // Gives an empty string when there is no banner, which lets the data tables write "" for
    // "nothing is shown".
    QString bannerText() const { return banner() ? banner()->message() : QString(); }

    int posts(const QString &path) const { return rig.count("POST", path); }
    // An empty object stands for "no request yet", so comparing it with an expected body fails
    // cleanly instead of reading the end of an empty list.
    QJsonObject lastBody(const QString &path) const
    {
        const auto sent = rig.service.requests("POST", path);
        return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
    }

    // Must be declared before the screen: members are built in this order and destroyed in
    // reverse, so the controller exists when the screen takes its reference and outlives it.
    ControllerRig rig;
    AuthScreen screen;
};

// Counts the widgets put straight into a sign-in screen, from its construction on.
class AuthScreenChildCount : public QObject
{
public:
    // The filter sits on the application, not on a screen, because the screen's constructor
    // already adds children. Create the counter before the screen, or those early additions are
    // missed.
    AuthScreenChildCount() { qApp->installEventFilter(this); }
    ~AuthScreenChildCount() override { qApp->removeEventFilter(this); }

    // Additions alone are counted and removals are not subtracted, so an arrangement that was
    // built and thrown away again still shows up.
    int added = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Child events also arrive for layouts, timers and other plain objects, hence the widget
        // test. Widgets deeper inside the screen are added to other parents and do not match.
        if (event->type() == QEvent::ChildAdded && qobject_cast<AuthScreen *>(watched) &&
            static_cast<QChildEvent *>(event)->child()->isWidgetType())
            ++added;
        // The filter just watches; returning true would keep the event from its receiver.
        return false;
    }
};

} // namespace

// Each private slot is a test, run once per row of its "_data" slot if there is one. Tests build
// their own service and screen, so no typed text, token or recorded request carries over between
// them.
class TestAuthScreen : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. With a tick of one hour the two-factor countdown does not move
    // during a run, so the remaining time in pictures does not depend on how fast the machine is.
    void initTestCase()
    {
        torvana::test::applyTestLook();
        TwoFactorCountdown::setTickInterval(1h);
    }

    // Runs after each test and each data row, including failed ones that returned early. The
    // openers are local objects of the tests, so the global pointer has to be reset before another
    // test could reach one that is gone.
    void cleanup() { setExternalUrlOpener(nullptr); }

    void signsInWithEmailAndPassword()
    {
        ScreenRig s;
        // Held back so that the checks between click and release see the screen while the request
        // is under way; an immediate answer could end the busy state first.
        s.rig.service.on("POST", kEmailLoginPath, StandInService::json(signInAnswer("token-login")).held());
        QCOMPARE(s.screen.objectName(), QStringLiteral("auth"));
        QCOMPARE(s.stepKey(), QStringLiteral("login-form"));

        // Both values have blanks around them on purpose: the address is sent trimmed, while the
        // password goes out exactly as typed, since blanks may belong to it.
        s.type("auth-email", "  anna@example.at ");
        s.type("auth-password", " geheim 123 ");
        s.click("login-submit");

        // Waits until the request has really arrived at the service, so the following checks do
        // not run before the busy phase.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        // Busy: the spinner runs and every other way out is closed.
        QVERIFY(s.find<AuthPrimaryButton>("login-submit")->isBusy());
        for (const char *name :
             {"login-forgot-password", "auth-google", "auth-apple", "auth-terms", "auth-privacy"})
            QVERIFY2(!s.find(name)->isEnabled(), name);
        QVERIFY(!s.find<AuthInlineLink>("login-register")->link()->isEnabled());
        // Return in the password field does not send a second request.
        QTest::keyClick(s.find<AppTextField>("auth-password")->lineEdit(), Qt::Key_Return);

        // From here the answer travels back through the event loop. The number of posts is
        // compared after the token has arrived, when a second request sent by the Return key would
        // have been recorded too.
        s.rig.service.release();
        QTRY_COMPARE(s.rig.controller->token(), std::optional<QString>("token-login"));
        QCOMPARE(s.posts(kEmailLoginPath), 1);
        const auto sent = s.rig.service.requests("POST", kEmailLoginPath).first();
        QCOMPARE(sent.json().toObject(),
                 (QJsonObject{{"email", "anna@example.at"}, {"password", " geheim 123 "}}));
        // No session exists yet, so the login request must not carry an authorisation header.
        QVERIFY(!sent.hasHeader("Authorization"));
        QTRY_VERIFY(!s.screen.isBusy());
        QVERIFY(!s.banner());
    }

    void returnInThePasswordFieldSignsIn()
    {
        ScreenRig s(kDesktop);
        s.rig.service.on("POST", kEmailLoginPath, StandInService::json(signInAnswer("token-enter")));
        s.type("auth-email", "anna@example.at");
        // Enter in the e-mail field moves on to the password.
        QTest::keyClick(s.find<AppTextField>("auth-email")->lineEdit(), Qt::Key_Return);
        // The focus must have moved by itself; the later keys are sent straight to the password
        // field and would arrive there even without it.
        QVERIFY(s.find<AppTextField>("auth-password")->lineEdit()->hasFocus());
        QTest::keyClicks(s.find<AppTextField>("auth-password")->lineEdit(), "geheim");
        QTest::keyClick(s.find<AppTextField>("auth-password")->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(s.rig.controller->token(), std::optional<QString>("token-enter"));
    }

    // The columns are the name as typed and the name expected in the request, so trimming and the
    // fallback go through the same test body.
    void registersANewAccount_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("sentName");
        QTest::newRow("own name") << "  Anna Berger "
                                  << "Anna Berger";
        // Without a name the part before the @ of the trimmed address.
        QTest::newRow("name from e-mail") << "   "
                                          << "anna.berger";
    }

    void registersANewAccount()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, sentName);
        ScreenRig s;
        s.rig.service.on("POST", kEmailRegisterPath, StandInService::json(signInAnswer("token-new")));
        s.type("auth-email", "  anna.berger@example.at");
        s.clickInlineLink("login-register");
        QCOMPARE(s.stepKey(), QStringLiteral("register-form"));
        // The address typed on the sign-in step is still there.
        QCOMPARE(s.find<AppTextField>("auth-email")->text(), QStringLiteral("  anna.berger@example.at"));

        s.type("auth-display-name", displayName);
        s.type("auth-password", "geheim123");
        s.type("auth-password-repeat", "geheim123");
        s.click("register-consent");
        // The screen's own flag and the checkbox must agree, as the screen decides whether to send
        // and the checkbox is what the user sees.
        QVERIFY(s.screen.hasConsent());
        QVERIFY(s.find<AuthConsentCheckbox>("register-consent")->value());
        s.click("register-submit");

        QTRY_COMPARE(s.rig.controller->token(), std::optional<QString>("token-new"));
        // The whole body is compared, so neither the repeated password nor the consent may appear
        // in it as an extra field.
        QCOMPARE(s.lastBody(kEmailRegisterPath), (QJsonObject{{"email", "anna.berger@example.at"},
                                                              {"displayName", sentName},
                                                              {"password", "geheim123"}}));
    }

    // Follows the hints while typing, without submitting. The length rule turns at eight
    // characters: "geheim12" meets it, while localChecksSendNothing() has the seven of "geheim1"
    // refused.
    void registrationChecksPasswordsAsTyped()
    {
        ScreenRig s;
        s.clickInlineLink("login-register");
        auto *rule = s.find<AuthRuleHint>("register-password-rule");
        auto *repeat = s.find<AppTextField>("auth-password-repeat");
        QVERIFY(!rule->isMet());
        s.type("auth-password", "geheim12");
        QVERIFY(rule->isMet());

        // Shorter than the password: still being typed, no complaint even though it differs.
        s.type("auth-password-repeat", "gehe1m1");
        // The password has eight characters and "gehe1m1" has seven, so the comparison is still
        // held back.
        QCOMPARE(repeat->shownError(), QString());
        // Appends to the field, making "gehe1m12". The length now equals that of "geheim12" and
        // the fifth character differs, so the complaint appears.
        s.type("auth-password-repeat", "2");
        QCOMPARE(repeat->shownError(), QStringLiteral("Die Passwörter stimmen nicht überein."));
        QVERIFY(repeat->errorLabel()->isVisible());
        // type() appends, so the wrong text has to go before the right one is entered.
        repeat->lineEdit()->clear();
        s.type("auth-password-repeat", "geheim12");
        QCOMPARE(repeat->shownError(), QString());

        // One flag per field: the eye shows the password, the repeat stays hidden.
        QCOMPARE(s.find<AppTextField>("auth-password")->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(s.find<AppTextField>("auth-password")->findChild<PasswordVisibilityButton *>(),
                          Qt::LeftButton);
        QCOMPARE(s.find<AppTextField>("auth-password")->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(repeat->lineEdit()->echoMode(), QLineEdit::Password);
        // Back on the sign-in step the same flag holds.
        s.clickInlineLink("register-login");
        // Both steps have a field named "auth-password", and find() now returns the one on the
        // sign-in step. Visibility and text must survive the change of step.
        QCOMPARE(s.find<AppTextField>("auth-password")->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(s.find<AppTextField>("auth-password")->text(), QStringLiteral("geheim12"));
    }

    // Each row breaks one rule and satisfies the others, so the expected message can be traced to
    // that rule. The seven-character row, for instance, has matching passwords and consent.
    void localChecksSendNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<bool>("consent");
        QTest::addColumn<QString>("shown");
        const QString login = "login-form", reg = "register-form", reset = "password-reset-form";
        QTest::newRow("sign-in without @") << login << "anna.example.at"
                                           << "geheim"
                                           << "" << false << AuthScreen::kLoginInvalid;
        QTest::newRow("sign-in without password") << login << "anna@example.at"
                                                  << ""
                                                  << "" << false << AuthScreen::kLoginInvalid;
        QTest::newRow("register 7 characters") << reg << "anna@example.at"
                                               << "geheim1"
                                               << "geheim1" << true << AuthScreen::kRegisterInvalid;
        QTest::newRow("register without @") << reg << "anna.example.at"
                                            << "geheim123"
                                            << "geheim123" << true << AuthScreen::kRegisterInvalid;
        QTest::newRow("register differing") << reg << "anna@example.at"
                                            << "geheim123"
                                            << "geheim12" << true << AuthScreen::kPasswordsDiffer;
        QTest::newRow("register without consent") << reg << "anna@example.at"
                                                  << "geheim123"
                                                  << "geheim123" << false << AuthScreen::kConsentMissing;
        // The reset step wants a dot after the @, so "anna@example" is refused although it
        // contains an @.
        QTest::newRow("reset without dot") << reset << "anna@example"
                                           << ""
                                           << "" << false << AuthScreen::kResetEmailInvalid;
        // The blank sits inside the address, where trimming the ends cannot remove it.
        QTest::newRow("reset with blank") << reset << "anna berger@example.at"
                                          << ""
                                          << "" << false << AuthScreen::kResetEmailInvalid;
    }

    // Covers all three forms with one body: reach the step, fill in the fields it has, submit,
    // then check that the banner is the sole effect.
    void localChecksSendNothing()
    {
        QFETCH(QString, step);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(bool, consent);
        QFETCH(QString, shown);
        // Lower than a usual handset, to leave the form little room and give the scroll bar
        // something to scroll.
        ScreenRig s(QSize(390, 560));
        // Stays at the sign-in button unless the row asks for another step, where the branches
        // below replace it.
        QString submit = "login-submit";
        if (step == "register-form") {
            s.clickInlineLink("login-register");
            submit = "register-submit";
        } else if (step == "password-reset-form") {
            s.click("login-forgot-password");
            submit = "password-reset-submit";
        }
        QCOMPARE(s.stepKey(), step);
        s.type("auth-email", email);
        // type() fails the test for a field it cannot find, so each step is given just the fields
        // that belong to it.
        if (step != "password-reset-form")
            s.type("auth-password", password);
        if (step == "register-form") {
            s.type("auth-password-repeat", repeat);
            if (consent)
                s.click("register-consent");
        }
        // Scrolled down on a handset, the failure brings the banner back into view.
        QScrollBar *bar = s.screen.currentFrame()->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        s.click(submit);

        QVERIFY(s.banner());
        QCOMPARE(s.bannerText(), shown);
        QVERIFY(s.banner()->isFailure());
        // Screen readers get the kind of banner as a prefix; a notice has "Hinweis: " there
        // instead, as the reset test checks.
        QCOMPARE(s.banner()->accessibleName(), "Fehler: " + shown);
        QCOMPARE(bar->value(), 0);
        // Without arguments the list covers every path, so a request to an unexpected address
        // would be noticed as well.
        QVERIFY(s.rig.service.requests().isEmpty());
        QVERIFY(!s.screen.isBusy());
        QCOMPARE(s.find<AppTextField>("auth-email")->text(), email);
    }

    // The rows pair a step with a window too low for it. Registration is long enough to overflow
    // at full height, while the two shorter forms need a height of 420.
    void bannerIsScrolledIntoView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("submit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("registration, desktop") << kDesktop << "register-form"
                                               << "register-submit" << AuthScreen::kConsentMissing;
        QTest::newRow("sign-in, low desktop") << QSize(1280, 420) << "login-form"
                                              << "login-submit" << AuthScreen::kLoginInvalid;
        QTest::newRow("reset, low tablet") << QSize(700, 420) << "password-reset-form"
                                           << "password-reset-submit" << AuthScreen::kResetEmailInvalid;
        QTest::newRow("registration, tablet") << kTablet << "register-form"
                                              << "register-submit" << AuthScreen::kConsentMissing;
    }

    // Scrolled down to the button, the user still sees why nothing happened, also
    // after pressing again.
    void bannerIsScrolledIntoView()
    {
        QFETCH(QSize, size);
        QFETCH(QString, step);
        QFETCH(QString, submit);
        QFETCH(QString, shown);
        ScreenRig s(size);
        if (step == "register-form")
            s.clickInlineLink("login-register");
        else if (step == "password-reset-form")
            s.click("login-forgot-password");
        QCOMPARE(s.stepKey(), step);
        // The input makes each submit fail locally: the reset address lacks a dot, sign-in is left
        // without a password, and registration is left without consent.
        s.type("auth-email", step == "password-reset-form" ? "anna@beispiel" : "anna@beispiel.at");
        if (step == "register-form") {
            s.type("auth-password", "geheim123");
            s.type("auth-password-repeat", "geheim123");
        }
        auto *scroll = s.screen.findChild<QScrollArea *>("auth-scroll");
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        // The scroll range is known once the layout has settled, hence the wait. With a range of 0
        // the banner would be in view anyway and the test would prove nothing.
        QTRY_VERIFY2(bar->maximum() > 0, "the step must be taller than the window");

        // On the second press the banner is already there with the same text, so scrolling must
        // not depend on the banner being new or changed.
        for (int press = 1; press <= 2; ++press) {
            bar->setValue(bar->maximum());
            // Confirms the starting position: the button has to be visible at the bottom, as it is
            // for a user who is about to press it.
            QVERIFY(inView(s.find(submit)));
            s.click(submit);
            QVERIFY(s.banner());
            QCOMPARE(s.bannerText(), shown);
            QVERIFY2(inView(s.banner()), qPrintable(QStringLiteral("press %1").arg(press)));
        }
        // One row uses this size, so the picture is written once.
        if (size == kDesktop)
            s.shot("auth-desktop-register-banner");
        QVERIFY(s.rig.service.requests().isEmpty());
    }

    // The rows separate messages meant for users from answers that hold none. A usable message is
    // shown word for word, the rest lead to a fixed text of the client.
    void serviceFailuresShowTheirText_data()
    {
        QTest::addColumn<StandInService::Answer>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wrong credentials")
            << StandInService::error(401,
                                     QJsonObject{{"message", "E-Mail-Adresse oder Passwort ist falsch."}})
            << "E-Mail-Adresse oder Passwort ist falsch.";
        // Tags inside a sentence do not make it an error page, so the text is kept, and the user
        // sees the tags as characters.
        QTest::newRow("markup stays text")
            << StandInService::error(400, QJsonObject{{"message", "Konto <b>gesperrt</b>"}})
            << "Konto <b>gesperrt</b>";
        // A proxy's or server's error page is no message.
        QTest::newRow("HTML page")
            << StandInService::text(
                   "\n  <!DOCTYPE html><html><body><h1>500 Internal Server Error</h1></body></html>", 500,
                   "text/html; charset=utf-8")
            << AuthScreen::kFailedWithoutText;
        // Here the page is wrapped in well-formed JSON, so looking at the content type would not
        // be enough; the message itself has to be examined.
        QTest::newRow("HTML page as message")
            << StandInService::error(502, QJsonObject{{"message", "<html><body>Bad Gateway</body></html>"}})
            << AuthScreen::kFailedWithoutText;
        // Without a challenge id a 428 is an ordinary failure.
        QTest::newRow("428 without challenge")
            << StandInService::error(428, QJsonObject{{"message", "Zweiter Faktor nötig."},
                                                      {"code", "TWO_FACTOR_REQUIRED"},
                                                      {"challengeExpiresInSeconds", 300}})
            << "Zweiter Faktor nötig.";
        // A message of blanks counts as missing, otherwise an empty-looking banner would appear.
        QTest::newRow("blank message")
            << StandInService::error(500, QJsonObject{{"message", "  "}}) << AuthScreen::kFailedWithoutText;
        // No error status is involved: the answer can be read, but without a token nobody can be
        // signed in, so the attempt ends as a failure.
        QTest::newRow("answer without token")
            << StandInService::json(QJsonObject{{"user", ControllerRig::defaultUser()}})
            << "Anfrage fehlgeschlagen.";
    }

    void serviceFailuresShowTheirText()
    {
        QFETCH(StandInService::Answer, answer);
        QFETCH(QString, shown);
        ScreenRig s;
        s.rig.service.on("POST", kEmailLoginPath, answer);
        s.type("auth-email", "anna@example.at");
        s.type("auth-password", "falsch");
        s.click("login-submit");

        QTRY_VERIFY(!s.screen.isBusy());
        QCOMPARE(s.bannerText(), shown);
        QVERIFY(s.banner()->isFailure());
        // Plain text format keeps the label from rendering markup that the service sends, such as
        // the bold tags in one of the rows.
        QCOMPARE(s.banner()->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(s.stepKey(), QStringLiteral("login-form"));
        QVERIFY(!s.rig.controller->token());
        // Typed text stays for the next try, and the next try clears the old failure.
        QCOMPARE(s.find<AppTextField>("auth-password")->text(), QStringLiteral("falsch"));
        // Takes the place of the failing answer for the same path. It is held so that the missing
        // banner is checked while the second request is running, not after its success.
        s.rig.service.on("POST", kEmailLoginPath, StandInService::json(signInAnswer("t")).held());
        s.click("login-submit");
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(!s.banner());
        s.rig.service.release();
        QTRY_VERIFY(s.rig.controller->token());
    }

    // The connection closes without an HTTP answer, so no service message exists and the text has
    // to come from the client. The user stays on the registration step and can try again.
    void lostConnectionShowsTheTransportText()
    {
        ScreenRig s;
        s.rig.service.on("POST", kEmailRegisterPath, StandInService::dropped());
        s.clickInlineLink("login-register");
        s.type("auth-email", "anna@example.at");
        s.type("auth-password", "geheim123");
        s.type("auth-password-repeat", "geheim123");
        s.click("register-consent");
        s.click("register-submit");

        QTRY_VERIFY(!s.screen.isBusy());
        QVERIFY(s.banner());
        QVERIFY(s.banner()->isFailure());
        QCOMPARE(s.bannerText(), QStringLiteral("Die Verbindung zum Server wurde unterbrochen."));
        QCOMPARE(s.stepKey(), QStringLiteral("register-form"));
    }

    // Sends the same 428 answer that opens the two-factor step after a login. On registration it
    // is treated as an ordinary failure: its message goes into the banner and no challenge is
    // kept.
    void registrationDoesNotOfferASecondFactor()
    {
        ScreenRig s;
        s.rig.service.on("POST", kEmailRegisterPath, StandInService::error(428, twoFactorAnswer("ch-r")));
        s.clickInlineLink("login-register");
        s.type("auth-email", "anna@example.at");
        s.type("auth-password", "geheim123");
        s.type("auth-password-repeat", "geheim123");
        s.click("register-consent");
        s.click("register-submit");
        QTRY_VERIFY(!s.screen.isBusy());
        QCOMPARE(s.stepKey(), QStringLiteral("register-form"));
        QCOMPARE(s.bannerText(), QStringLiteral("Gib den Code aus deiner App ein."));
        QVERIFY(!s.screen.pendingChallenge());
    }

    void resetRequestShowsNoticeAndStays()
    {
        ScreenRig s;
        // A 202 without a body is enough, as the notice is the client's own text and nothing is
        // read from the answer.
        s.rig.service.on("POST", kPasswordResetRequestPath, StandInService::empty(202));
        // Typed on the sign-in step and carried over to the reset form, which sends it without the
        // blanks.
        s.type("auth-email", " anna@example.at ");
        s.click("login-forgot-password");
        QCOMPARE(s.stepKey(), QStringLiteral("password-reset-form"));
        QCOMPARE(s.screen.currentFrame()->title(), std::optional<QString>("Passwort zurücksetzen"));
        // Return in the address field asks for the link.
        QTest::keyClick(s.find<AppTextField>("auth-email")->lineEdit(), Qt::Key_Return);

        QTRY_VERIFY(s.banner());
        QCOMPARE(s.lastBody(kPasswordResetRequestPath), (QJsonObject{{"email", "anna@example.at"}}));
        QCOMPARE(s.bannerText(), AuthScreen::kResetLinkSent);
        // The same banner serves failures and notices, so its kind is checked in addition to its
        // text.
        QVERIFY(!s.banner()->isFailure());
        QCOMPARE(s.banner()->accessibleName(), "Hinweis: " + AuthScreen::kResetLinkSent);
        QCOMPARE(s.stepKey(), QStringLiteral("password-reset-form"));
        QTRY_VERIFY(!s.screen.isBusy());

        // Leaving the step clears the notice.
        s.clickInlineLink("password-reset-login");
        QCOMPARE(s.stepKey(), QStringLiteral("login-form"));
        QVERIFY(!s.banner());
    }

    // Walks the whole path: the login is answered with 428, the step opens for that challenge, one
    // code is refused and the next one delivers the token.
    void secondFactorFinishesTheSignIn()
    {
        ScreenRig s;
        s.rig.service.on("POST", kEmailLoginPath, StandInService::error(428, twoFactorAnswer("ch-42")));
        // Answers are used up in order, so the first code sent gets the 400 and the second one the
        // token, whatever the digits are.
        s.rig.service.onSequence(
            "POST", "/api/auth/two-factor/verify",
            {StandInService::error(400, QJsonObject{{"message", "Der Code ist falsch."}}),
             StandInService::json(signInAnswer("token-2fa"))});
        s.type("auth-email", "anna@example.at");
        s.type("auth-password", "geheim");
        s.click("login-submit");

        QTRY_COMPARE(s.stepKey(), QStringLiteral("two-factor-ch-42"));
        QTRY_VERIFY(!s.screen.isBusy());
        auto *step = qobject_cast<AuthTwoFactorStep *>(s.screen.currentStep());
        QVERIFY(step);
        QCOMPARE(step->messageLabel()->text(), QStringLiteral("Gib den Code aus deiner App ein."));
        // A requested second factor is a continuation and not a failure, so the screen must hold
        // no error although the status was 428.
        QVERIFY(!s.screen.error());

        // A wrong code stays inside the step.
        QTest::keyClicks(step->codeField()->input(), "111111");
        QTest::mouseClick(step->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(step->errorBanner()->isVisible());
        QCOMPARE(step->errorBanner()->message(), QStringLiteral("Der Code ist falsch."));
        // The refusal belongs to the step's own banner. If the screen took it as its error too,
        // the message would have a second place to appear.
        QVERIFY(!s.screen.error());
        QVERIFY(!s.screen.isBusy());

        // Empties the field, since the keys that follow are added to its content and the refused
        // six digits are still there.
        step->codeField()->setCode({});
        QTest::keyClicks(step->codeField()->input(), "123456");
        QTest::keyClick(step->codeField()->input(), Qt::Key_Return);
        QTRY_COMPARE(s.rig.controller->token(), std::optional<QString>("token-2fa"));
        // The last request is the second attempt. It must name the challenge from the 428 answer,
        // because that links the code to the login begun before.
        QCOMPARE(s.rig.service.requests("POST", "/api/auth/two-factor/verify").last().json().toObject(),
                 (QJsonObject{{"challengeId", "ch-42"}, {"code", "123456"}}));
    }

    // The empty client id ends the flow before an address is opened, which is why the list of
    // opened addresses must stay empty and the token address is of no importance. Afterwards the
    // buttons have to be usable again.
    void googleWithoutClientIdFailsAtOnce()
    {
        ScreenRig s(kDesktop);
        AuthScreenBrowser browser;
        setExternalUrlOpener(&browser);
        s.screen.setSignInServiceForTesting(
            googleSignIn(QStringLiteral("http://127.0.0.1:9/token"), QString()));

        s.click("auth-google");
        // The short limit is part of the check: a flow that waited for a redirect that cannot come
        // would still be busy after one second.
        QTRY_VERIFY_WITH_TIMEOUT(!s.screen.isBusy(), 1000);
        QVERIFY(s.banner());
        QVERIFY(s.banner()->isFailure());
        QCOMPARE(s.bannerText(), QStringLiteral("Google-Anmeldung ist in dieser Version nicht verfügbar."));
        QVERIFY(browser.opened.isEmpty());
        QVERIFY(s.find("auth-google")->isEnabled());
        QVERIFY(s.find("login-submit")->isEnabled());
    }

    // Each query is what the provider would append to the redirect address. The browser fills in
    // the state, so all the rows answer with the state that the flow itself sent.
    void googleSignInFromTheScreen_data()
    {
        QTest::addColumn<QString>("redirectQuery");
        QTest::addColumn<QString>("shown"); // empty: no banner
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << "code=4%2F0Ab&state={state}"
                                   << "" << true;
        // A user who declines knows it already, so this ends without a token and without a banner.
        QTest::newRow("cancelled") << "error=access_denied&state={state}"
                                   << "" << false;
        // The percent-encoded description decodes to "<b>Kaputt</b>" and has to appear with its
        // tags as characters.
        QTest::newRow("Google's description as text")
            << "error=server_error&error_description=%3Cb%3EKaputt%3C%2Fb%3E&state={state}"
            << "Google-Anmeldung fehlgeschlagen: <b>Kaputt</b>" << false;
    }

    // Two services take part: one plays the token endpoint, the rig's own one receives the
    // resulting id token. Data goes from the click to the opened address, back through the
    // loopback redirect, on to "/token", and from there to "/api/auth/oauth/google".
    void googleSignInFromTheScreen()
    {
        QFETCH(QString, redirectQuery);
        QFETCH(QString, shown);
        QFETCH(bool, signedIn);
        ScreenRig s(kDesktop);
        StandInService google;
        google.on("POST", "/token", StandInService::json(QJsonObject{{"id_token", "google-id-token"}}));
        AuthScreenBrowser browser;
        browser.redirectQuery = redirectQuery;
        setExternalUrlOpener(&browser);
        s.screen.setSignInServiceForTesting(googleSignIn(google.baseUrl() + "/token"));
        s.rig.service.on("POST", "/api/auth/oauth/google",
                         StandInService::json(signInAnswer("token-google")));

        s.click("auth-google");
        // Checked without waiting: the screen must be busy as soon as the click returns, or a
        // second click could start another flow.
        QVERIFY(s.screen.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!s.screen.isBusy(), 10000);
        QCOMPARE(browser.opened.size(), 1);
        QCOMPARE(s.rig.controller->token().has_value(), signedIn);
        // A cancelled or failed authorisation must not reach the application's service; a
        // successful one reaches it once.
        QCOMPARE(s.posts("/api/auth/oauth/google"), signedIn ? 1 : 0);
        if (signedIn)
            QCOMPARE(s.lastBody("/api/auth/oauth/google"), (QJsonObject{{"idToken", "google-id-token"}}));
        QCOMPARE(s.bannerText(), shown);
        QCOMPARE(s.stepKey(), QStringLiteral("login-form"));
    }

    // Starts on the registration step on purpose: returning to the sign-in step would look right
    // in a test that began there, and the remembered step would go unchecked.
    void cancellingTheSecondFactorReturnsToTheStepBefore()
    {
        ScreenRig s;
        StandInService google;
        google.on("POST", "/token", StandInService::json(QJsonObject{{"id_token", "google-id-token"}}));
        AuthScreenBrowser browser;
        browser.redirectQuery = "code=abc&state={state}";
        setExternalUrlOpener(&browser);
        s.screen.setSignInServiceForTesting(googleSignIn(google.baseUrl() + "/token"));
        s.rig.service.on("POST", "/api/auth/oauth/google",
                         StandInService::error(428, twoFactorAnswer("ch-g")));

        s.clickInlineLink("login-register");
        // The consent box is still unticked here; the Google button on this step works without it.
        s.click("auth-google");
        QTRY_COMPARE_WITH_TIMEOUT(s.stepKey(), QStringLiteral("two-factor-ch-g"), 10000);
        QTRY_VERIFY(!s.screen.isBusy());
        auto *step = qobject_cast<AuthTwoFactorStep *>(s.screen.currentStep());
        QTest::mouseClick(step->cancelLink(), Qt::LeftButton);

        QCOMPARE(s.stepKey(), QStringLiteral("register-form"));
        QCOMPARE(s.bannerText(), AuthScreen::kTwoFactorCancelled);
        // Cancelling is the user's own choice, so the text comes as a notice, and the challenge is
        // dropped with it.
        QVERIFY(!s.banner()->isFailure());
        QVERIFY(!s.screen.pendingChallenge());
    }

    // A cancelled request shows nothing, a refused one shows a text, just as with Google. The
    // first row covers a platform without Apple sign-in.
    void appleSignIn_data()
    {
        QTest::addColumn<int>("outcome"); // -1: the platform's own provider
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("not on this device")
            << -1 << "Apple-Anmeldung ist auf diesem Gerät nicht verfügbar." << false;
        QTest::newRow("cancelled") << int(AuthScreenAppleProvider::Outcome::Cancelled) << "" << false;
        QTest::newRow("refused") << int(AuthScreenAppleProvider::Outcome::Failed)
                                 << "Apple-Anmeldung fehlgeschlagen." << false;
        QTest::newRow("signed in") << int(AuthScreenAppleProvider::Outcome::Credential) << "" << true;
    }

    void appleSignIn()
    {
        QFETCH(int, outcome);
        QFETCH(QString, shown);
        QFETCH(bool, signedIn);
        ScreenRig s(kTablet);
        // For -1 the service the screen was built with stays in place. Other values convert back
        // to an Outcome and are served by the fake provider.
        if (outcome >= 0) {
            auto provider = std::make_shared<AuthScreenAppleProvider>();
            provider->outcome = AuthScreenAppleProvider::Outcome(outcome);
            s.screen.setSignInServiceForTesting(OAuthSignInService(provider));
        }
        // The path would accept a sign-in in every row, so a missing token after a failed request
        // comes from the screen and not from a missing answer.
        s.rig.service.on("POST", "/api/auth/oauth/apple", StandInService::json(signInAnswer("token-apple")));
        s.click("auth-apple");

        QTRY_VERIFY(!s.screen.isBusy());
        QCOMPARE(s.bannerText(), shown);
        QCOMPARE(s.rig.controller->token().has_value(), signedIn);
        QCOMPARE(s.posts("/api/auth/oauth/apple"), signedIn ? 1 : 0);
        if (signedIn) {
            // Two fields are looked at singly instead of comparing the whole body, so further
            // fields, such as the names from the credential, do not affect the result.
            const QJsonObject body = s.lastBody("/api/auth/oauth/apple");
            QCOMPARE(body.value("idToken").toString(), QStringLiteral("apple-identity-token"));
            QCOMPARE(body.value("email").toString(), QStringLiteral("anna@privaterelay.appleid.com"));
        }
    }

    // Tries the ways back one after another, each starting and ending on the sign-in step, and
    // then the case where going back is blocked by a running request.
    void backRequestsReturnToTheSignInStep()
    {
        ScreenRig s;
        s.rig.service.on("POST", kEmailRegisterPath, StandInService::json(signInAnswer("t")).held());
        // False means the request was not taken: the sign-in step has no step before it, so the
        // caller may handle it in its own way.
        QVERIFY(!s.screen.handleBackRequest());

        s.clickInlineLink("login-register");
        QVERIFY(s.screen.handleBackRequest());
        QCOMPARE(s.stepKey(), QStringLiteral("login-form"));

        // Escape on the reset step, as the desktop's back.
        s.click("login-forgot-password");
        QTest::keyClick(s.find<AppTextField>("auth-email")->lineEdit(), Qt::Key_Escape);
        QCOMPARE(s.stepKey(), QStringLiteral("login-form"));

        // The step's own back arrow.
        s.clickInlineLink("login-register");
        QTest::mouseClick(s.screen.currentFrame()->backButton(), Qt::LeftButton);
        QCOMPARE(s.stepKey(), QStringLiteral("login-form"));

        // While busy the request is kept but changes nothing.
        s.clickInlineLink("login-register");
        s.type("auth-email", "anna@example.at");
        s.type("auth-password", "geheim123");
        s.type("auth-password-repeat", "geheim123");
        s.click("register-consent");
        s.click("register-submit");
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(!s.screen.currentFrame()->backButton()->isEnabled());
        QVERIFY(!s.find<AuthConsentCheckbox>("register-consent")->isEnabled());
        // True although the step stays: the request is used up, so the caller does not leave the
        // screen in the middle of a registration.
        QVERIFY(s.screen.handleBackRequest());
        QCOMPARE(s.stepKey(), QStringLiteral("register-form"));
        s.rig.service.release();
        QTRY_VERIFY(s.rig.controller->token());
    }

    void legalLinksOpenTheirPages()
    {
        ScreenRig s;
        AuthScreenBrowser browser;
        setExternalUrlOpener(&browser);
        s.click("auth-terms");
        s.click("auth-privacy");
        s.clickInlineLink("login-register");
        s.click("register-read-terms");
        // Opening runs through coroutines, so the test waits for the third address. The comparison
        // that follows also checks the order of the clicks.
        QTRY_COMPARE(browser.opened.size(), 3);
        QCOMPARE(browser.opened, (QList<QUrl>{QUrl(AuthScreen::kTermsUrl), QUrl(AuthScreen::kPrivacyUrl),
                                              QUrl(AuthScreen::kTermsUrl)}));
    }

    // Shown in a window, the screen makes the arrangement of the window's width and no other
    // on the way: the step's switcher and that one arrangement are all it ever holds.
    void arrangesOnceForTheShownWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("arrangement");
        QTest::newRow("handset") << kHandset << QStringLiteral("auth-handset");
        QTest::newRow("tablet") << kTablet << QStringLiteral("auth-medium");
        QTest::newRow("desktop") << kDesktop << QStringLiteral("auth-wide");
    }

    // Does without ScreenRig, because the counter has to exist before the screen does and the
    // screen has to get its width from a surrounding window.
    void arrangesOnceForTheShownWidth()
    {
        QFETCH(QSize, size);
        QFETCH(QString, arrangement);
        ControllerRig rig;
        AuthScreenChildCount count;
        // The order of these locals matters: the window owns the screen through its layout and is
        // destroyed first, while the controller that the screen refers to is still alive.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // Without margins the screen is exactly as wide as the window, so the size in the row
        // decides the arrangement.
        column->setContentsMargins(0, 0, 0, 0);
        auto *screen = new AuthScreen(*rig.controller);
        column->addWidget(screen);
        window.resize(size);
        window.show();
        QCoreApplication::processEvents();
        // One for the switcher, one for the arrangement. A screen that first arranged itself for a
        // default width and then changed would reach 3.
        QCOMPARE(count.added, 2);
        // A direct child is required, matching what the counter counts.
        QVERIFY(screen->findChild<QWidget *>(arrangement, Qt::FindDirectChildrenOnly));
        QVERIFY(screen->currentStep() && screen->currentStep()->isVisible());
        QCOMPARE(screen->currentFrame()->isHandset(), size.width() < AuthScreen::kHandsetBelow);
    }

    // The rows sit close to the limits: 879 is still medium and 880 is already wide, so a limit
    // moved by one pixel fails here.
    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("layout");
        QTest::newRow("handset") << 599 << int(AuthScreen::Layout::handset);
        QTest::newRow("tablet") << 700 << int(AuthScreen::Layout::medium);
        QTest::newRow("last medium") << 879 << int(AuthScreen::Layout::medium);
        QTest::newRow("brand panel") << 880 << int(AuthScreen::Layout::wide);
    }

    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, layout);
        ScreenRig s(QSize(width, 860));
        s.type("auth-email", "anna@example.at");
        QCOMPARE(int(s.screen.layoutMode()), layout);
        const bool handset = layout == int(AuthScreen::Layout::handset);
        // The brand panel exists in the wide layout alone and the header in the medium one alone.
        // Counting the widgets also catches leftovers of another arrangement.
        QCOMPARE(s.screen.findChildren<AuthBrandPanel *>().size(),
                 layout == int(AuthScreen::Layout::wide) ? 1 : 0);
        QCOMPARE(s.screen.findChildren<MobileAuthHeader *>().size(),
                 layout == int(AuthScreen::Layout::medium) ? 1 : 0);
        QCOMPARE(s.screen.currentFrame()->isHandset(), handset);
        QCOMPARE(s.find("login-wordmark") && s.find("login-wordmark")->isVisible(), handset);
        if (!handset) {
            // Away from the handset the form keeps a readable width and does not stretch with the
            // window.
            QVERIFY(s.screen.currentStep()->width() <= 520);
            if (layout == int(AuthScreen::Layout::wide)) {
                auto *panel = s.screen.findChild<AuthBrandPanel *>();
                // The panel takes half of the window: 880 wide gives 440.
                QCOMPARE(panel->width(), width / 2);
            }
        }

        // Another width class keeps the step and what was typed.
        QWidget *step = s.screen.currentStep();
        // Crosses to the other side of the handset limit, from narrow to wide or back, so the
        // arrangement has to be replaced.
        s.screen.resize(handset ? kDesktop : kHandset);
        QCoreApplication::processEvents();
        // Comparing pointers shows that the very same widget moved into the new arrangement; a
        // rebuilt step could look equal and still lose focus or cursor.
        QCOMPARE(s.screen.currentStep(), step);
        QCOMPARE(s.screen.currentFrame()->isHandset(), !handset);
        QCOMPARE(s.find<AppTextField>("auth-email")->text(), QStringLiteral("anna@example.at"));
    }

    // Motion is switched on for this test because it looks at the fade itself, and is reduced
    // again at the end, as the setting is shared with the tests that follow.
    void stepChangesCrossFade()
    {
        DisplaySettings::instance().setReduceMotion(false);
        ScreenRig s(kTablet);
        s.clickInlineLink("login-register");
        QCOMPARE(s.stepKey(), QStringLiteral("register-form"));
        // The new step takes input at once while the old one fades over it.
        QVERIFY(s.screen.switcher()->isFading());
        QVERIFY(s.find("auth-google")->isEnabled());
        QTRY_VERIFY(!s.screen.switcher()->isFading());
        // The old step is removed around the end of the fade, possibly a little later, so the
        // count is waited for as well.
        QTRY_COMPARE(s.screen.findChildren<AuthFormStep *>().size(), 1);
        DisplaySettings::instance().setReduceMotion(true);
    }

    // Takes pictures of typical states in three sizes. Each block has its own rig, so the screen
    // of one size is gone before the next is built.
    void screenshots()
    {
        {
            ScreenRig s(kHandset);
            s.type("auth-email", "anna@beispiel.at");
            s.type("auth-password", "geheim");
            s.shot("auth-handset-login");
            s.clickInlineLink("login-register");
            // Continues the "geheim" carried over from the sign-in step, making "geheim123". The
            // repeat has the same nine characters except for the last, so the picture includes the
            // mismatch message.
            s.type("auth-password", "123");
            s.type("auth-password-repeat", "geheim124");
            s.shot("auth-handset-register");
        }
        {
            ScreenRig s(kTablet);
            s.rig.service.on("POST", kEmailLoginPath,
                             StandInService::error(
                                 401, QJsonObject{{"message", "E-Mail-Adresse oder Passwort ist falsch."}}));
            s.type("auth-email", "anna@beispiel.at");
            s.type("auth-password", "falsch");
            s.click("login-submit");
            QTRY_VERIFY(s.banner());
            s.shot("auth-tablet-login-error");
            s.click("login-forgot-password");
            s.shot("auth-tablet-reset");
        }
        {
            ScreenRig s(kDesktop);
            s.shot("auth-desktop-login");
            s.clickInlineLink("login-register");
            s.shot("auth-desktop-register");
            // Registered just before it is needed; the pictures before it send no request.
            s.rig.service.on("POST", kEmailLoginPath, StandInService::error(428, twoFactorAnswer("ch-s")));
            s.clickInlineLink("register-login");
            s.type("auth-email", "anna@beispiel.at");
            s.type("auth-password", "geheim");
            s.click("login-submit");
            QTRY_COMPARE(s.stepKey(), QStringLiteral("two-factor-ch-s"));
            // The step appears while the request is still being finished, so the picture waits
            // until the controls are enabled again.
            QTRY_VERIFY(!s.screen.isBusy());
            s.shot("auth-desktop-two-factor");
        }
    }

    // Kept apart from the other pictures and skipped without an output directory, since the busy
    // states are already checked in the sign-in test.
    void busyScreenshots()
    {
        if (qEnvironmentVariableIsEmpty("TORVANA_SCREENSHOT_DIR"))
            QSKIP("TORVANA_SCREENSHOT_DIR is not set");
        for (const auto &[size, name] : {std::pair{kDesktop, "auth-desktop-login-busy"},
                                         std::pair{kHandset, "auth-handset-login-busy"}}) {
            ScreenRig s(size);
            // The empty object has no token, so after the release the attempt ends as a failure;
            // by then the picture has been taken.
            s.rig.service.on("POST", kEmailLoginPath, StandInService::json(QJsonObject{}).held());
            s.type("auth-email", "anna@beispiel.at");
            s.type("auth-password", "geheim");
            s.click("login-submit");
            QTRY_COMPARE(s.rig.service.heldCount(), 1);
            QVERIFY(s.find<AuthPrimaryButton>("login-submit")->isBusy());
            s.shot(QString::fromLatin1(name));
            // Released before the rig goes out of scope, so that the waiting request finishes
            // while service, controller and screen still exist.
            s.rig.service.release();
            QTRY_VERIFY(!s.screen.isBusy());
        }
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the test class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestAuthScreen)
#include "tst_auth_screen.moc"

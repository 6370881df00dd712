/*
 * Takes the client from the sign-in form, a registration or a QR link to the shell or the
 * onboarding, and partly back out again. Each journey builds its own rig and follows the
 * controller's mode, which moves between "auth", "onboarding" and "home". It then waits for
 * loading to end where it goes on to read loaded data. What the window shows is compared with the
 * controller, and in places with the demo service's store, which also supplies the values a user
 * would get elsewhere, such as the second factor's code and the QR link.
 */
#include "auth/auth_inline_link.h"
#include "auth/auth_text_link.h"
#include "demo/demo_data.h"
#include "e2e/journey_rig.h"
#include "kit/confirm_dialog.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "shell/home_shell.h"

#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

// Whole journeys of the real client against the demo service: signing in and out,
// the second factor, a new account's way into the onboarding, and a QR-login link.
// A request that the demo cannot serve fails the journey.
class TestSignInJourneys : public QObject
{
    Q_OBJECT

private slots:
    // Set on the shared settings object before the first journey, so it holds for all of them.
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup();

    void signInFindACustomerAndSignOut();
    void signInWithTheSecondFactor();
    void registerAndReachTheOnboarding();
    void signInWithoutACompanyReachesTheOnboarding();
    void followAQrLoginLink();
    void aQrLinkWhileSignedInAsksFirst();
};

// Runs after each journey, also after one that failed halfway, so an unserved request is reported
// in either case.
void TestSignInJourneys::cleanup()
{
    JourneyRig::verifyEveryRequestServed();
}

void TestSignInJourneys::signInFindACustomerAndSignOut()
{
    JourneyRig rig;
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);

    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
    auto *shell = rig.app->findChild<HomeShell *>();
    // findChild gives null when there is no shell, so the pointer is tested before its visibility.
    QVERIFY(shell && shell->isVisible());
    // The shell shows the sample company's data once the first load is in.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading() && !rig.controller().customers().isEmpty(), 10000);
    QCOMPARE(rig.controller().selectedCompany()->value(QStringLiteral("name")).toString(),
             DemoData::kCompanyName);
    // The count is compared with the whole store and not with one company's share. Seeding
    // invoices that the client does not load for this company would break this line.
    QCOMPARE(rig.controller().invoiceCount(), rig.service->store().invoices.size());
    QTRY_VERIFY(rig.shown(QStringLiteral("shell-user-name")));
    rig.shot(QStringLiteral("e2e-signed-in-shell"));

    // A seeded customer, found by name through the command palette.
    const QJsonObject customer = rig.service->store().customers.value(1);
    // The name is read from the store, so the journey keeps working when the seed data changes.
    // The check for an empty name keeps it from searching for nothing.
    const QString name = customer.value(QStringLiteral("displayName")).toString();
    QVERIFY(!name.isEmpty());
    QTest::keyClick(rig.app.get(), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(rig.shown(QStringLiteral("command-palette-field")));
    rig.type(QStringLiteral("command-palette-field"), name);
    // The key ends in the customer's id, the same 1 that was used to read the record from the
    // store.
    const QString hitKey = QStringLiteral("command-palette-row-customer-1");
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(hitKey), 10000);
    rig.shot(QStringLiteral("e2e-palette-customer-hit"));
    rig.click(hitKey);
    // Depth 2 is the shell with the customer's page on top; depth 1 further down is the shell
    // alone.
    QTRY_COMPARE(rig.app->navigator()->depth(), 2);
    QTRY_VERIFY(!rig.shown(QStringLiteral("command-palette-field")));

    // Back to the shell, and signing out from "Mehr" in a narrow window.
    if (QWidget *back = rig.shown(QStringLiteral("page-back")))
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    else
        rig.app->navigator()->pop();
    QTRY_COMPARE(rig.app->navigator()->depth(), 1);
    rig.app->resize(390, 844);
    // The tab is awaited because the layout has to follow the new window size first.
    QTRY_VERIFY(rig.shown(QStringLiteral("shell-tab-Mehr")));
    rig.click(QStringLiteral("shell-tab-Mehr"));
    QTRY_VERIFY(rig.shown(QStringLiteral("more-logout")));
    rig.click(QStringLiteral("more-logout"));
    QTRY_COMPARE(rig.mode(), QStringLiteral("auth"));
    // Read without a wait: by the time the mode is "auth" again, the token must already be gone.
    QVERIFY(!rig.controller().token());
    QVERIFY(rig.shown(QStringLiteral("login-form")));
}

void TestSignInJourneys::signInWithTheSecondFactor()
{
    JourneyRig rig;
    rig.signIn(DemoData::kTwoFactorEmail, DemoData::kPassword);

    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("two-factor-code")), 10000);
    // The password alone must not open a session, so there is no token while the code is still
    // asked for.
    QVERIFY(!rig.controller().token());
    // A wrong code is refused and the step stays open for another try.
    rig.type(QStringLiteral("auth-code-input"), QStringLiteral("111111"));
    // The code typed here has to differ from the one the store gives out, or this submit would
    // sign in and no error would show.
    rig.click(QStringLiteral("two-factor-submit"));
    QTRY_VERIFY(rig.shown(QStringLiteral("two-factor-error")));
    QCOMPARE(rig.mode(), QStringLiteral("auth"));
    rig.shot(QStringLiteral("e2e-two-factor-wrong-code"));

    auto *code = rig.shown<QLineEdit>(QStringLiteral("auth-code-input"));
    QVERIFY(code);
    // Whatever the refused try left in the field is removed first. Without this the right code
    // would be added to the six old digits.
    code->selectAll();
    QTest::keyClick(code, Qt::Key_Backspace);
    // The code is asked from the store at the moment it is needed, so the journey does not depend
    // on a fixed value.
    rig.type(QStringLiteral("auth-code-input"), rig.service->store().twoFactorCode());
    rig.click(QStringLiteral("two-factor-submit"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
    QCOMPARE(rig.controller().user()->value(QStringLiteral("email")).toString(), DemoData::kTwoFactorEmail);
    QTRY_VERIFY(!rig.controller().loading());
}

void TestSignInJourneys::registerAndReachTheOnboarding()
{
    JourneyRig rig;
    // No signIn() call runs in this journey, so it waits for the sign-in form itself.
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("auth"), 10000);
    auto *registerLine = rig.shown<AuthInlineLink>(QStringLiteral("login-register"));
    QVERIFY(registerLine);
    // The line holds plain text as well as the link. The click goes to the link's own centre, as
    // the middle of the line could fall on the text.
    QTest::mouseClick(registerLine->link(), Qt::LeftButton, {}, registerLine->link()->rect().center());
    QTRY_VERIFY(rig.shown(QStringLiteral("register-form")));

    rig.type(QStringLiteral("auth-email"), QStringLiteral("lena.berger@example.at"));
    rig.type(QStringLiteral("auth-display-name"), QStringLiteral("Lena Berger"));
    rig.type(QStringLiteral("auth-password"), QStringLiteral("sicher-genug-1"));
    rig.type(QStringLiteral("auth-password-repeat"), QStringLiteral("sicher-genug-1"));
    rig.click(QStringLiteral("register-consent"));
    rig.click(QStringLiteral("register-submit"));

    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("onboarding"), 10000);
    QVERIFY(rig.controller().onboardingPending());
    QTRY_VERIFY(!rig.controller().loading());
    // An account without a company is what leads to the onboarding instead of the shell.
    QVERIFY(rig.controller().companies().isEmpty());
    // The account exists on the service now and signs in with its password.
    demo::DemoUser *user = rig.service->store().userByEmail(QStringLiteral("lena.berger@example.at"));
    // A null pointer here would mean that the registration never reached the service, whatever the
    // window shows.
    QVERIFY(user);
    QCOMPARE(user->displayName, QStringLiteral("Lena Berger"));
    QVERIFY(rig.service->store().checkPassword(*user, QStringLiteral("sicher-genug-1")));

    // The onboarding leads the new account: only the company's name can be set yet.
    QTRY_VERIFY(rig.shown(QStringLiteral("onboarding-page")));
    QTRY_COMPARE(rig.shown<TextLabel>(QStringLiteral("onboarding-progress-text"))->text(),
                 QStringLiteral("0 von 6 Pflichtschritten erledigt"));
    auto *resume = rig.shown<QPushButton>(QStringLiteral("onboarding-continue"));
    QVERIFY(resume);
    // The button's text starts with the title of the next open step, here "Name". The handset
    // journey finds the same title in a label of its own.
    QCOMPARE(resume->text(), QStringLiteral("Name fortsetzen"));
    // The second task stays locked as long as the company has no name.
    QVERIFY(!rig.shown(QStringLiteral("onboarding-task-2"))->isEnabled());
    rig.shot(QStringLiteral("e2e-onboarding"));

    // The company editor opens and, closed again, the onboarding reloads and stays.
    rig.click(QStringLiteral("onboarding-continue"));
    QTRY_COMPARE(rig.app->navigator()->depth(), 2);
    QTRY_VERIFY(rig.shown(QStringLiteral("company-editor-page")));
    rig.click(QStringLiteral("company-editor-close"));
    QTRY_COMPARE(rig.app->navigator()->depth(), 1);
    QTRY_VERIFY(!rig.controller().loading());
    // The editor was closed with nothing entered, so there is still no company and the mode must
    // not change.
    QCOMPARE(rig.mode(), QStringLiteral("onboarding"));

    // Signing out is asked first.
    rig.click(QStringLiteral("onboarding-logout"));
    ConfirmDialog *dialog = nullptr;
    // The dialog is searched again on each poll, and its visibility is read only once it has been
    // found.
    QTRY_VERIFY((dialog = rig.app->findChild<ConfirmDialog *>()) && dialog->isVisible());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("auth"), 10000);
}

void TestSignInJourneys::signInWithoutACompanyReachesTheOnboarding()
{
    // The narrow size is given to the constructor, so the handset layout is used from the start.
    // Other journeys here shrink the window only after signing in.
    JourneyRig rig(QSize(390, 844));
    rig.signIn(DemoData::kOnboardingEmail, DemoData::kPassword);
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("onboarding"), 10000);
    QTRY_VERIFY(rig.shown(QStringLiteral("onboarding-page")));
    QTRY_VERIFY(!rig.controller().loading());
    QCOMPARE(rig.shown<TextLabel>(QStringLiteral("onboarding-next-title"))->text(), QStringLiteral("Name"));
    // The bottom bar is checked here because this journey runs at handset size.
    QVERIFY(rig.shown(QStringLiteral("onboarding-bottom-bar")));
    rig.shot(QStringLiteral("e2e-onboarding-handset"));
}

void TestSignInJourneys::followAQrLoginLink()
{
    JourneyRig rig;
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("auth"), 10000);
    const QString link = rig.service->newQrLoginLink();
    QVERIFY(link.startsWith(QStringLiteral("torvana://login/qr#")));

    // The link is handed straight to the app, so the journey does not need the system to know its
    // scheme.
    rig.app->openLink(link);
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
    // No address was typed, so the account can only come from the link.
    QCOMPARE(rig.controller().user()->value(QStringLiteral("email")).toString(), DemoData::kDemoEmail);
    // At depth 1 nothing from the way in is left on top of the shell.
    QTRY_COMPARE(rig.app->navigator()->depth(), 1);
    QTRY_VERIFY(!rig.controller().loading());

    // The link signs in once: followed again after signing out, it is refused.
    rig.app->resize(390, 844);
    QTRY_VERIFY(rig.shown(QStringLiteral("shell-tab-Mehr")));
    rig.click(QStringLiteral("shell-tab-Mehr"));
    QTRY_VERIFY(rig.shown(QStringLiteral("more-logout")));
    rig.click(QStringLiteral("more-logout"));
    QTRY_COMPARE(rig.mode(), QStringLiteral("auth"));
    rig.app->openLink(link);
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("qr-login-error")), 10000);
    // The refused link must leave the client signed out and not only show an error.
    QVERIFY(!rig.controller().token());
    rig.shot(QStringLiteral("e2e-qr-link-used"));
}

// Signed in as one account, a QR link asks before it signs in another one: "Abbrechen" keeps
// the session and leaves the code unspent, "Anmelden" signs in the code's account and says so.
void TestSignInJourneys::aQrLinkWhileSignedInAsksFirst()
{
    JourneyRig rig;
    rig.signIn(DemoData::kOnboardingEmail, DemoData::kPassword);
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("onboarding"), 10000);
    QTRY_VERIFY(!rig.controller().loading());
    QStringList notes;
    // Connected before the first link is opened, so the check for no notices covers the whole
    // cancelled round.
    QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                     [&notes](const AppNotice &notice) { notes << notice.message; });
    // Searches anew on every call and skips hidden dialogs. The cancelled question can thus not be
    // mistaken for the second one, even if it still exists.
    const auto question = [&rig]() -> ConfirmDialog * {
        for (auto *dialog : rig.app->findChildren<ConfirmDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    };
    const QString link = rig.service->newQrLoginLink();

    rig.app->openLink(link);
    QTRY_VERIFY_WITH_TIMEOUT(question(), 10000);
    // The account's address is written out in the expected text, so a change to kOnboardingEmail
    // has to be made here too.
    QCOMPARE(
        question()->messageLabel()->text(),
        QStringLiteral("Du bist als neu@torvana.at angemeldet. Mit diesem QR-Code abmelden und ein anderes "
                       "Konto anmelden?"));
    QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
    QTRY_COMPARE(rig.app->navigator()->depth(), 1);
    QCOMPARE(rig.mode(), QStringLiteral("onboarding"));
    // Mode and account are both compared, to show that the cancelled question left the running
    // session as it was.
    QCOMPARE(rig.controller().user()->value(QStringLiteral("email")).toString(), DemoData::kOnboardingEmail);
    QVERIFY(notes.isEmpty());

    // The code was not spent: the same link, agreed to, signs in the code's account.
    rig.app->openLink(link);
    QTRY_VERIFY_WITH_TIMEOUT(question(), 10000);
    QTest::mouseClick(question()->confirmButton(), Qt::LeftButton);
    // This mode already tells the accounts apart: the first one stood in the onboarding, the
    // code's account has a company and reaches home.
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
    QCOMPARE(rig.controller().user()->value(QStringLiteral("email")).toString(), DemoData::kDemoEmail);
    // The notice is waited for, because it may come later than the change of mode.
    QTRY_VERIFY(rig.said(notes, QStringLiteral("Du bist jetzt als demo@torvana.at angemeldet.")));
    QTRY_COMPARE(rig.app->navigator()->depth(), 1);
    QTRY_VERIFY(!rig.controller().loading());
}

QTEST_MAIN(TestSignInJourneys)
#include "tst_sign_in_journeys.moc"

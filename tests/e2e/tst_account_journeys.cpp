/*
 * Drives the real client against an in-process demo service, checking each change on both sides:
 * in what the client shows or holds, and in the demo's own store. Each journey builds its own rig,
 * signs in, reaches the account page through openFromMore and acts by widget keys. The second
 * journey stays in one client through logout and a second sign-in, because the factor it switches
 * on must then be asked for.
 */
#include "auth/profile_security_page.h"
#include "demo/demo_data.h"
#include "e2e/journey_rig.h"
#include "kit/app_menu_row.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"

#include <QLineEdit>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

// Journeys through the account page on a handset-wide window: a new name that the
// shell shows at once, and a second factor switched on and then asked for.
class TestAccountJourneys : public QObject
{
    Q_OBJECT

private slots:
    // Set once on a process-wide singleton, so it holds for the rigs of both journeys.
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup();

    void changeTheNameAndSeeItInTheShell();
    void switchOnTheAuthenticatorAndSignInWithACode();

private:
    static void openFromMore(JourneyRig &rig, const QString &row);
    static void clear(JourneyRig &rig, const QString &key);
};

// QtTest runs this after each journey, when the journey's local rig is already destroyed. The
// rig's destructor is what adds the demo's unknown routes to the static list read here.
void TestAccountJourneys::cleanup()
{
    JourneyRig::verifyEveryRequestServed();
}

// Leaves the account page open and loaded, for either row that leads there. A failed check in here
// returns from this helper alone, and the journey that called it runs on with the failure
// recorded.
void TestAccountJourneys::openFromMore(JourneyRig &rig, const QString &row)
{
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("shell-tab-Mehr")), 10000);
    // The shell settles on its first destination once the first load is in.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
    // Turns the event loop a little longer so that this move is over before the tab is clicked;
    // coming later, it could replace the chosen tab.
    QTest::qWait(50);
    rig.click(QStringLiteral("shell-tab-Mehr"));
    QTRY_VERIFY(rig.shown(row));
    rig.click(row);
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("profile-security-page")), 10000);
    // The page fills itself from the service first.
    QPointer<ProfileSecurityPage> page =
        rig.shown<ProfileSecurityPage>(QStringLiteral("profile-security-page"));
    // The QPointer turns null if the page is deleted during the wait, so the condition is then
    // false instead of reading a dead object.
    QTRY_VERIFY_WITH_TIMEOUT(page && !page->isLoading(), 10000);
}

// Empties a field before rig.type(), which types without removing what is there. The key must name
// a widget that contains the line edit, since findChild looks at descendants only.
void TestAccountJourneys::clear(JourneyRig &rig, const QString &key)
{
    QWidget *field = rig.shown(key);
    QVERIFY2(field, qPrintable(key));
    auto *line = field->findChild<QLineEdit *>();
    QVERIFY(line);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
}

void TestAccountJourneys::changeTheNameAndSeeItInTheShell()
{
    JourneyRig rig(QSize(390, 844));
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
    openFromMore(rig, QStringLiteral("more-profile"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("profile-last-name")), 10000);

    // The field comes filled with the stored last name, which typing alone would leave in place.
    clear(rig, QStringLiteral("profile-last-name"));
    rig.type(QStringLiteral("profile-last-name"), QStringLiteral("Huber-Lang"));
    rig.click(QStringLiteral("profile-save"));
    // Only the last name was typed, so the first half of the expected display name comes from the
    // untouched first name.
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller().user()->value(QStringLiteral("displayName")).toString(),
                              QStringLiteral("Katharina Huber-Lang"), 10000);
    QTRY_COMPARE(rig.shown<QPushButton>(QStringLiteral("profile-save"))->text(),
                 QStringLiteral("Alles gespeichert"));
    rig.shot(QStringLiteral("e2e-profile-saved"));

    rig.click(QStringLiteral("page-back"));
    // shown() gives nullptr while the row is hidden, so its return is awaited before the next
    // check dereferences it.
    QTRY_VERIFY(rig.shown<AppMenuRow>(QStringLiteral("more-profile")));
    QTRY_COMPARE(rig.shown<AppMenuRow>(QStringLiteral("more-profile"))->subtitleLabel()->text(),
                 QStringLiteral("Katharina Huber-Lang"));
    // Read straight from the demo's store, this shows that the name reached the service and not
    // just the client's copy of the user.
    QCOMPARE(rig.service->store().userByEmail(DemoData::kDemoEmail)->lastName, QStringLiteral("Huber-Lang"));
}

void TestAccountJourneys::switchOnTheAuthenticatorAndSignInWithACode()
{
    JourneyRig rig(QSize(390, 844));
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
    openFromMore(rig, QStringLiteral("more-security"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("authenticator-setup")), 10000);

    rig.click(QStringLiteral("authenticator-setup"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("authenticator-setup-panel")), 10000);
    // The key is shown for typing into an app; the demo's authenticator answers its one code.
    QVERIFY(!rig.shown<QWidget>(QStringLiteral("authenticator-secret"))
                 ->findChild<QLineEdit *>()
                 ->text()
                 .isEmpty());
    // The code comes from the demo's store, not from the secret on screen; the later sign-in reads
    // it from the same place.
    rig.type(QStringLiteral("authenticator-code"), rig.service->store().twoFactorCode());
    rig.click(QStringLiteral("authenticator-confirm"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("authenticator-disable")), 10000);
    QVERIFY(rig.service->store().userByEmail(DemoData::kDemoEmail)->twoFactor);
    rig.shot(QStringLiteral("e2e-authenticator-on"));

    // The logout row is on the page beneath this one.
    rig.click(QStringLiteral("page-back"));
    QTRY_VERIFY(rig.shown(QStringLiteral("more-logout")));
    rig.click(QStringLiteral("more-logout"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("auth"), 10000);

    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("two-factor-code")), 10000);
    // The password alone must not yield a session: the controller holds no token until the code is
    // accepted.
    QVERIFY(!rig.controller().token());
    rig.type(QStringLiteral("auth-code-input"), rig.service->store().twoFactorCode());
    rig.click(QStringLiteral("two-factor-submit"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
    QCOMPARE(rig.controller().user()->value(QStringLiteral("email")).toString(), DemoData::kDemoEmail);
    // Home can show before its data is in, so the load is waited out before the rig goes.
    QTRY_VERIFY(!rig.controller().loading());
}

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included below it.
QTEST_MAIN(TestAccountJourneys)
#include "tst_account_journeys.moc"

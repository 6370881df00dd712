/*
 * Follows one owner through the company list: a colleague joins the team, becomes an owner and is
 * removed, and then the owner switches to another company. The second company is put into the
 * store before signing in, so that the first load already brings it. Each change is made through
 * the window and then checked on the store's own record of the user or on the controller. The
 * steps depend on their order, since the role can be changed only for a member and the company
 * list must be open again before the switch.
 */
#include "company/company_team_page.h"
#include "core/json_readers.h"
#include "demo/demo_data.h"
#include "demo/demo_store.h"
#include "e2e/journey_rig.h"
#include "kit/confirm_dialog.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"

#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// Shared by the role change and the removal. A check that fails in here marks the test as failed
// but ends only this helper, so the caller still goes on to its next line.
void confirmTeamDialog(const JourneyRig &rig)
{
    ConfirmDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = rig.app->findChild<ConfirmDialog *>()) && dialog->isVisible());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // Waits until the dialog is destroyed and not merely hidden. The next call takes the first
    // dialog it finds, which could otherwise still be the old one.
    QTRY_VERIFY(!rig.app->findChild<ConfirmDialog *>());
}

} // namespace

// The company list and the team page against the demo service: the demo account adds the
// second account to its team, makes it an owner and removes it again, then switches to a
// second company and finds the invoice list following.
class TestTeamJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    void teamAndSwitchFromTheCompanyList()
    {
        JourneyRig rig;
        demo::DemoStore &store = rig.service->store();
        // A second company the demo account works in as a member.
        const qint64 other = store.companies.insert(QJsonObject{
            {"name", "Zweitwerk Berger KG"}, {"currency", "EUR"}, {"country", "Österreich"}, {"version", 1}});
        // The id goes into companyIds and not into ownedCompanyIds, which makes the account a
        // member of this company and not an owner.
        store.userByEmail(DemoData::kDemoEmail)->companyIds.append(other);
        // The pointer leads to the store's own record. The checks below therefore see what the
        // service has changed without another lookup.
        demo::DemoUser *lukas = store.userByEmail(DemoData::kTeamEmail);
        QVERIFY(lukas);
        const QString lukasId = QString::number(lukas->id);

        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.controller().selectedCompanyId().has_value(), 10000);
        const qint64 huber = *rig.controller().selectedCompanyId();
        // If the new company were already the selected one, the switch at the end would prove
        // nothing.
        QVERIFY(huber != other);
        const QString huberId = QString::number(huber);

        rig.click(QStringLiteral("shell-tab-Mehr"));
        QTRY_VERIFY(rig.shown(QStringLiteral("more-company")));
        rig.click(QStringLiteral("more-company"));
        QTRY_VERIFY(rig.shown(QStringLiteral("companies-page")));
        // A switch button belongs to a company that is not selected. It is shown for the second
        // company now, and for the first one after the switch.
        QTRY_VERIFY(rig.shown(QStringLiteral("company-switch-") + QString::number(other)));
        rig.shot(QStringLiteral("e2e-companies-two"));

        // The team: add Lukas, make him an owner, remove him.
        rig.click(QStringLiteral("company-team-") + huberId);
        QTRY_VERIFY(rig.shown(QStringLiteral("company-team-email")));
        rig.type(QStringLiteral("company-team-email"), DemoData::kTeamEmail);
        rig.click(QStringLiteral("company-team-add"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("company-team-member-") + lukasId), 10000);
        // Joining the team gives membership only; the ownership has to come from the role change
        // that follows.
        QVERIFY(lukas->companyIds.contains(huber));
        QVERIFY(!lukas->ownedCompanyIds.contains(huber));

        QTRY_VERIFY(rig.shown<QPushButton>(QStringLiteral("company-team-role-") + lukasId));
        rig.click(QStringLiteral("company-team-role-") + lukasId);
        QTRY_VERIFY(rig.shown(QStringLiteral("company-team-role-option-OWNER")));
        rig.click(QStringLiteral("company-team-role-option-OWNER"));
        confirmTeamDialog(rig);
        // The store is polled here, as the dialog can be gone before the service has handled the
        // request.
        QTRY_VERIFY_WITH_TIMEOUT(lukas->ownedCompanyIds.contains(huber), 10000);
        // Two owners: the demo account's own row has its actions now.
        QTRY_VERIFY(rig.shown(QStringLiteral("company-team-role-") +
                              QString::number(asInt(rig.controller().user()->value(QStringLiteral("id"))))));
        rig.shot(QStringLiteral("e2e-team-two-owners"));

        // The button must also be enabled, because a click on a disabled one does nothing and the
        // dialog would never open.
        QTRY_VERIFY(rig.shown(QStringLiteral("company-team-remove-") + lukasId) &&
                    rig.shown(QStringLiteral("company-team-remove-") + lukasId)->isEnabled());
        rig.click(QStringLiteral("company-team-remove-") + lukasId);
        confirmTeamDialog(rig);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("company-team-member-") + lukasId), 10000);
        QVERIFY(!lukas->companyIds.contains(huber));

        // Back to the list, then switch the company; the invoice list follows.
        rig.app->navigator()->pop();
        QTRY_VERIFY(rig.shown(QStringLiteral("companies-page")));
        rig.click(QStringLiteral("company-switch-") + QString::number(other));
        // Both sides are optionals, as QTRY_COMPARE wants equal types. While no company is
        // selected the values differ and the wait goes on.
        QTRY_COMPARE_WITH_TIMEOUT(rig.controller().selectedCompanyId(), std::optional<qint64>(other), 10000);
        QTRY_VERIFY(rig.shown(QStringLiteral("company-switch-") + huberId));
        // The companies page lies on top of the shell, so the stack is cleared before a tab of the
        // shell is clicked.
        rig.app->navigator()->popToFirst();
        rig.click(QStringLiteral("shell-tab-Rechnungen"));
        // The second company was created without invoices. An empty list thus shows that the first
        // company's invoices are no longer displayed.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("invoice-list-empty")), 10000);
        rig.shot(QStringLiteral("e2e-invoices-after-switch"));
    }
};

QTEST_MAIN(TestTeamJourneys)
#include "tst_team_journeys.moc"

/*
 * Tests the team page of a company, where owners add people, change roles and remove access while
 * others just see the list. TeamPageRig serves company 5 and its access list, signs a user in and,
 * in open(), shows the page and records the notices raised. Tests replace the service's answers
 * between steps, so an answer must be registered before the click that triggers its request.
 * Dialogs are answered through answerDialog(), after which the tests wait for the notice or the
 * rows and compare them with the requests that were sent.
 */
#include "company/company_team_page.h"
#include "kit/app_choice_card.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QSize kTeamDesktop(1280, 860);
const QSize kTeamHandset(390, 844);
// Serves the list by GET, and both adding and changing a role by POST; removal sends DELETE to
// this path followed by the user's id.
const QString kTeamAccessPath = QStringLiteral("/api/companies/5/access");

QJsonObject teamAccess(qint64 userId, const QString &email, const QString &name, const QString &role)
{
    return QJsonObject{
        {"companyId", 5}, {"userId", userId}, {"email", email}, {"displayName", name}, {"role", role}};
}

// The member comes first on purpose: the page shows Anna before Max, so the order of the answer is
// visibly not taken over. Anna, with id 7, is the signed-in user by default.
QJsonArray ownerAndMember()
{
    return {teamAccess(8, "max@holz.at", "Max Berger", "MEMBER"),
            teamAccess(7, "anna@example.at", "Anna Huber", "OWNER")};
}

// Signing in happens in the constructor and loading in open(), which leaves a gap in which a test
// can replace the access list or make it fail.
struct TeamPageRig : ShellWindowRig
{
    explicit TeamPageRig(const QJsonArray &accesses, const QJsonObject &user = ControllerRig::defaultUser())
    {
        rig.serveCompanies({company(5, "Tischlerei Holz")});
        rig.service.on("GET", kTeamAccessPath, StandInService::json(accesses));
        rig.signIn(user);
    }

    // The default name has spaces around it, as input the page has to cope with. The page is
    // pushed above an empty root, which makes the navigator's depth 2.
    void open(QSize size = kTeamDesktop, const QString &companyName = QStringLiteral(" Tischlerei Holz "))
    {
        showPage(new QWidget, size);
        page = new CompanyTeamPage(*rig.controller, 5, companyName);
        navigator->push(page);
        // Collects the notices in order, so a test can check earlier ones even after a newer one
        // has taken their place. The page is the connection's context, so recording ends when it
        // is destroyed.
        QObject::connect(SnackMessenger::of(page), &SnackMessenger::noticeShown, page,
                         [this](const AppNotice &notice) { snacks << notice; });
        // Loading also ends on failure, so open() returns for a failing list too and the test
        // decides what should be visible.
        QTRY_VERIFY(!page->isLoading());
    }

    // Finds the first visible widget with that object name. Null covers both a widget that does
    // not exist and one that is hidden, so negated checks accept either.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    void click(const QString &name) const
    {
        QAbstractButton *button = nullptr;
        // Looks the button up again on every try, because it may appear or become enabled only
        // after a pending request. A button that stays disabled fails with its name.
        QTRY_VERIFY2((button = shown<QAbstractButton>(name)) && button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ConfirmDialog *dialog() const
    {
        ConfirmDialog *found = nullptr;
        // On failure the QTRY macros run a plain return, which a function returning a pointer
        // cannot compile. The lambda returns nothing and so gives the macro a place to leave from.
        [&] { QTRY_VERIFY((found = window->findChild<ConfirmDialog *>()) && found->isVisible()); }();
        return found;
    }

    void answerDialog(bool yes) const
    {
        ConfirmDialog *open = dialog();
        QVERIFY(open);
        QTest::mouseClick(yes ? open->confirmButton() : open->cancelButton(), Qt::LeftButton);
        // Waits until the dialog is gone from the widget tree, not just hidden. dialog() takes the
        // first one it finds and could otherwise pick up the old one in the next step.
        QTRY_VERIFY(!window->findChild<ConfirmDialog *>());
    }

    void typeEmail(const QString &text) const
    {
        QLineEdit *line = page->emailField()->lineEdit();
        // Real key events count as typing, which is what clears an error shown at the field; the
        // text is inserted at the cursor.
        line->setFocus();
        QTest::keyClicks(line, text);
    }

    QStringList rowLabels() const
    {
        QStringList labels;
        // The digits in the pattern keep out "company-team-member-notice", which shares the prefix
        // but is not a row. Rows come in the order of the widget tree.
        for (QWidget *row :
             window->findChildren<QWidget *>(QRegularExpression("^company-team-member-\\d+$"))) {
            if (row->isVisible())
                labels << row->accessibleName();
        }
        return labels;
    }

    QStringList snackTexts() const
    {
        QStringList texts;
        for (const AppNotice &notice : snacks)
            texts << notice.message;
        return texts;
    }

    // A plain pointer that is not reset when the page is destroyed, so it must not be used after
    // the page has left the navigator for good.
    CompanyTeamPage *page = nullptr;
    QList<AppNotice> snacks;
};

} // namespace

class TestCompanyTeamPage : public QObject
{
    Q_OBJECT

private slots:
    // The look is applied once for the whole run, before the first rig creates a window.
    void initTestCase() { applyTestLook(); }

    // Anna is the sole owner, so her row explains this and has neither a role nor a remove button,
    // while Max's row has both. The company thus cannot lose its last owner through the page.
    void ownerSeesActionsExceptOnTheLastOwner()
    {
        TeamPageRig s(ownerAndMember());
        s.open();
        QVERIFY(s.page->showsOwnerView());
        QCOMPARE(s.rowLabels(), (QStringList{"Anna Huber", "Max Berger"}));
        QCOMPARE(s.shown<TextLabel>("company-team-count")->text(), QStringLiteral("2 Benutzer · 1 Owner"));
        QWidget *ownRow = s.shown("company-team-member-7");
        QCOMPARE(ownRow->findChild<TextLabel *>("company-team-label")->text(),
                 QStringLiteral("Anna Huber · Du"));
        QVERIFY(ownRow->findChild<TextLabel *>("company-team-last-owner"));
        QVERIFY(!s.shown("company-team-role-7"));
        QVERIFY(!s.shown("company-team-remove-7"));
        QVERIFY(s.shown("company-team-role-8"));
        QVERIFY(s.shown("company-team-remove-8"));
        QVERIFY(s.shown("company-team-add"));
        QVERIFY(s.shown("company-team-email"));
        QVERIFY(!s.shown("company-team-member-notice"));
        saveScreenshot(s.window.get(), QStringLiteral("company-team-owner"));
        s.window->resize(kTeamHandset);
        // The resize is awaited so that the second screenshot shows the narrow layout.
        QTRY_COMPARE(s.window->width(), kTeamHandset.width());
        saveScreenshot(s.window.get(), QStringLiteral("company-team-owner-handset"));
    }

    void twoOwnersCanBothBeChanged()
    {
        QJsonArray accesses = ownerAndMember();
        // The role is written in lower case and must still count as owner. With two owners, both
        // rows get their role button and the remark about the last owner disappears.
        accesses.append(teamAccess(9, "bea@holz.at", "bea Klein", "owner"));
        TeamPageRig s(accesses);
        s.open();
        QCOMPARE(s.rowLabels(), (QStringList{"Anna Huber", "bea Klein", "Max Berger"}));
        QVERIFY(s.shown("company-team-role-7"));
        QVERIFY(s.shown("company-team-role-9"));
        QVERIFY(!s.window->findChild<TextLabel *>("company-team-last-owner"));
    }

    void othersSeeTheListOnly_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::newRow("member") << QJsonObject{{"id", 8}, {"email", "max@holz.at"}};
        QTest::newRow("not listed") << QJsonObject{{"id", 42}, {"email", "x@holz.at"}};
        // Has Anna's e-mail address but no id. The owner view must stay closed, so the user is
        // matched by id and not by address.
        QTest::newRow("user without id") << QJsonObject{{"email", "anna@example.at"}};
    }
    void othersSeeTheListOnly()
    {
        QFETCH(QJsonObject, user);
        TeamPageRig s(ownerAndMember(), user);
        s.open();
        QVERIFY(!s.page->showsOwnerView());
        QVERIFY(s.shown("company-team-member-notice"));
        QCOMPARE(s.rowLabels().size(), 2);
        QVERIFY(!s.shown("company-team-role-8"));
        QVERIFY(!s.shown("company-team-remove-8"));
        QVERIFY(!s.window->findChild<TextLabel *>("company-team-last-owner"));
        QVERIFY(!s.shown("company-team-add"));
        QVERIFY(!s.shown("company-team-email"));
        if (QTest::currentDataTag() == QLatin1String("member"))
            saveScreenshot(s.window.get(), QStringLiteral("company-team-member"));
    }

    void firstLoadFailureOffersRetry()
    {
        TeamPageRig s(ownerAndMember());
        // Replaces the list that the rig registered, before open() loads it for the first time.
        s.rig.service.on("GET", kTeamAccessPath, StandInService::error(500));
        s.open();
        QVERIFY(s.shown("company-team-error"));
        QVERIFY(!s.shown("company-team-list"));
        QVERIFY(!s.shown("company-team-add"));
        s.rig.service.on("GET", kTeamAccessPath, StandInService::json(ownerAndMember()));
        s.click("company-team-refresh");
        QTRY_COMPARE(s.rowLabels().size(), 2);
        QVERIFY(!s.shown("company-team-error"));
        // A failed reload keeps what is shown.
        s.rig.service.on("GET", kTeamAccessPath, StandInService::error(500));
        s.click("company-team-refresh");
        // The old rows are still there during the reload, so the failure itself is awaited before
        // they are counted.
        QTRY_VERIFY(s.page->hasLoadError());
        QCOMPARE(s.rowLabels().size(), 2);
        // A failed load is shown on the page itself and does not raise a notice.
        QVERIFY(s.snacks.isEmpty());
    }

    // Goes through the local checks in turn, empty, malformed and already in the team, and then
    // through the answers of the service. The POST count shows which attempts got past the checks.
    void addingChecksTheInputAndSendsItAsTyped()
    {
        TeamPageRig s(ownerAndMember());
        s.open();
        s.click("company-team-add");
        QCOMPARE(s.page->emailField()->shownError(), QStringLiteral("Bitte gib eine E-Mail-Adresse ein."));
        s.typeEmail("lena@holz");
        QVERIFY(s.page->emailField()->shownError().isEmpty()); // typing clears it
        QTest::keyClick(s.page->emailField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(s.page->emailField()->shownError(),
                 QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein."));
        s.page->emailField()->setText(QStringLiteral(" MAX@Holz.at "));
        s.click("company-team-add");
        QCOMPARE(
            s.page->emailField()->shownError(),
            QStringLiteral("Dieser Benutzer ist bereits im Team. Ändere die Rolle direkt in der Liste."));
        QCOMPARE(s.rig.count("POST", kTeamAccessPath), 0);

        s.rig.service.on("POST", kTeamAccessPath,
                         StandInService::json(teamAccess(12, "lena@holz.at", "Lena Maier", "MEMBER"), 201));
        s.page->emailField()->setText(QStringLiteral("  Lena@Holz.at "));
        s.click("company-team-add");
        QTRY_COMPARE(s.rig.count("POST", kTeamAccessPath), 1);
        // Spaces are trimmed but the capitals are kept: the comparison ignores case, the request
        // does not change it. New people are added with the role MEMBER.
        QCOMPARE(s.rig.service.requests("POST", kTeamAccessPath).first().json().toObject(),
                 (QJsonObject{{"email", "Lena@Holz.at"}, {"role", "MEMBER"}}));
        // Lena is sorted in between the others, not appended at the end.
        QTRY_COMPARE(s.rowLabels(), (QStringList{"Anna Huber", "Lena Maier", "Max Berger"}));
        QVERIFY(s.page->emailField()->text().isEmpty());
        QCOMPARE(s.snackTexts(), QStringList{"Lena Maier wurde als Mitglied hinzugefügt."});
        QCOMPARE(s.snacks.first().severity, FeedbackSeverity::success);

        s.rig.service.on("POST", kTeamAccessPath, StandInService::error(404));
        s.page->emailField()->setText(QStringLiteral("niemand@holz.at"));
        s.click("company-team-add");
        QTRY_COMPARE(s.snacks.size(), 2);
        QCOMPARE(s.snacks.last(), (AppNotice{"Für diese E-Mail-Adresse wurde kein Torvana-Konto gefunden.",
                                             FeedbackSeverity::warning}));
        // After a failure the address stays in the field, ready for another try; success emptied
        // it.
        QCOMPARE(s.page->emailField()->text(), QStringLiteral("niemand@holz.at"));
        QVERIFY(!s.page->isBusy());

        // When the list cannot be read again first, that failure is reported, not a missing account.
        s.rig.service.on("GET", kTeamAccessPath, StandInService::error(404));
        s.click("company-team-add");
        QTRY_COMPARE(s.snacks.size(), 3);
        QVERIFY(s.snacks.last().message != QStringLiteral("Für diese E-Mail-Adresse wurde kein Torvana-Konto gefunden."));
        QCOMPARE(s.snacks.last().severity, FeedbackSeverity::error);
        // The two requests are the successful one and the one answered with 404. The last attempt
        // stopped at reading the list and sent nothing.
        QCOMPARE(s.rig.count("POST", kTeamAccessPath), 2);
    }

    // Qt shows a tooltip as rich text when it looks like markup, so a name containing tags has to
    // be escaped.
    void memberNamesInTooltipsStayText()
    {
        const QString name = QStringLiteral("<b>Eve</b> <font color=red>Admin</font>");
        TeamPageRig s({teamAccess(8, "eve@holz.at", name, "MEMBER"),
                       teamAccess(7, "anna@example.at", "Anna Huber", "OWNER")});
        s.open();
        QWidget *remove = nullptr;
        QTRY_VERIFY((remove = s.shown("company-team-remove-8")));
        // Reads the tooltip as HTML, the way a rich tooltip would be, and expects the tags of the
        // name to come out as literal characters.
        QTextDocument shown;
        shown.setHtml(remove->toolTip());
        QCOMPARE(shown.toPlainText(), QStringLiteral("Zugriff von ") + name + QStringLiteral(" entfernen"));
    }

    // Adding sends the role MEMBER, and for somebody already listed the same request changes the
    // role. The page therefore reads the list again before it sends; here that finds Bea and stops
    // the request.
    void addingWithAStaleListNeverDemotesAnOwner()
    {
        TeamPageRig s({teamAccess(7, "anna@example.at", "Anna Huber", "OWNER")});
        s.open();
        QCOMPARE(s.rowLabels(), QStringList{"Anna Huber"});
        // Meanwhile someone else made Bea an owner; this page still shows the old list.
        s.rig.service.on(
            "GET", kTeamAccessPath,
            StandInService::json(QJsonArray{teamAccess(7, "anna@example.at", "Anna Huber", "OWNER"),
                                            teamAccess(9, "bea@holz.at", "Bea Klein", "OWNER")}));
        // Would answer with Bea demoted to member, so a request that slipped through would change
        // her row.
        s.rig.service.on("POST", kTeamAccessPath,
                         StandInService::json(teamAccess(9, "bea@holz.at", "Bea Klein", "MEMBER")));
        s.typeEmail(QStringLiteral("BEA@holz.at"));
        s.click("company-team-add");
        QTRY_COMPARE(
            s.page->emailField()->shownError(),
            QStringLiteral("Dieser Benutzer ist bereits im Team. Ändere die Rolle direkt in der Liste."));
        QCOMPARE(s.rig.count("POST", kTeamAccessPath), 0);
        QCOMPARE(s.rowLabels(), (QStringList{"Anna Huber", "Bea Klein"}));
        // Bea is the last entry and keeps the role from the list that was just read.
        QCOMPARE(s.page->entries().last().role, CompanyAccessRole::owner);
        QVERIFY(!s.page->isBusy());
        QVERIFY(s.shown<QAbstractButton>("company-team-add")->isEnabled());
    }

    void roleChangeAsksAndMergesTheAnswer()
    {
        TeamPageRig s(ownerAndMember());
        s.open();
        s.click("company-team-role-8");
        AppChoiceCard *member = nullptr;
        QTRY_VERIFY((member = s.shown<AppChoiceCard>("company-team-role-option-MEMBER")));
        // The choice opens with the current role marked.
        QVERIFY(member->isChosen());
        s.click("company-team-role-option-OWNER");
        ConfirmDialog *dialog = s.dialog();
        QVERIFY(dialog);
        QCOMPARE(
            dialog->messageLabel()->text(),
            QStringLiteral("Max Berger wird Owner und darf Unternehmensdaten sowie Teamzugriffe verwalten."));
        // The warning about changing one's own access belongs to the signed-in user's row and must
        // not appear for Max.
        QVERIFY(!dialog->findChild<QWidget *>("company-team-own-warning"));
        s.rig.service.on("POST", kTeamAccessPath,
                         StandInService::json(teamAccess(8, "max@holz.at", "Max Berger", "OWNER")));
        s.answerDialog(true);
        QTRY_COMPARE(s.snackTexts(), QStringList{"Max Berger ist jetzt Owner."});
        // A role change uses the same POST as adding, with the address from the list and the new
        // role.
        QCOMPARE(s.rig.service.requests("POST", kTeamAccessPath).first().json().toObject(),
                 (QJsonObject{{"email", "max@holz.at"}, {"role", "OWNER"}}));
        // The list served by GET still has Max as a member, so a count of 2 owners must come from
        // the answer to the POST.
        QCOMPARE(s.shown<TextLabel>("company-team-count")->text(), QStringLiteral("2 Benutzer · 2 Owner"));
        // Now Anna is no longer the last owner and may step down; the service refuses.
        s.rig.service.on("POST", kTeamAccessPath,
                         StandInService::error(
                             422, QJsonObject{{"message", "x"}, {"code", "LAST_COMPANY_OWNER_REQUIRED"}}));
        s.click("company-team-role-7");
        s.click("company-team-role-option-MEMBER");
        // Anna is changing her own role, so the dialog carries the extra warning.
        QVERIFY(s.dialog()->findChild<QWidget *>("company-team-own-warning"));
        s.answerDialog(true);
        QTRY_COMPARE(s.snacks.size(), 2);
        QCOMPARE(s.snacks.last().severity, FeedbackSeverity::warning);
        QVERIFY(s.page->showsOwnerView());
        // A refusal must also end the change in progress, not just report it; Anna remains an
        // owner on the page.
        QVERIFY(!s.page->changingUserId());
    }

    void removingAnotherDropsTheRow()
    {
        TeamPageRig s(ownerAndMember());
        s.open(kTeamDesktop, QString());
        s.click("company-team-remove-8");
        QCOMPARE(s.dialog()->messageLabel()->text(),
                 QStringLiteral("Max Berger verliert den Zugriff auf dieses Unternehmen."));
        s.answerDialog(false);
        // Declining must not send anything. The dialog is already gone at this point, so the click
        // has been handled.
        QCOMPARE(s.rig.count("DELETE", kTeamAccessPath + "/8"), 0);

        // A 404 on removal is not about a missing account.
        s.rig.service.on("DELETE", kTeamAccessPath + "/8", StandInService::error(404));
        s.click("company-team-remove-8");
        s.answerDialog(true);
        QTRY_COMPARE(s.snackTexts(), QStringList{"Der Zugriff konnte nicht entfernt werden."});
        // A failed removal leaves the row in place; it goes when the service has confirmed.
        QCOMPARE(s.rowLabels().size(), 2);

        s.rig.service.on("DELETE", kTeamAccessPath + "/8", StandInService::empty());
        s.click("company-team-remove-8");
        s.answerDialog(true);
        QTRY_COMPARE(s.rowLabels(), QStringList{"Anna Huber"});
        // The second notice follows the one about the failed attempt above.
        QTRY_COMPARE(s.snacks.size(), 2);
        QCOMPARE(s.snacks.last(),
                 (AppNotice{"Max Berger hat keinen Zugriff mehr.", FeedbackSeverity::success}));
    }

    void removingOneselfReturnsToTheRootWithoutSnack()
    {
        QJsonArray accesses = ownerAndMember();
        // A second owner is needed, since the row of a sole owner has no remove button.
        accesses.append(teamAccess(9, "bea@holz.at", "Bea Klein", "OWNER"));
        TeamPageRig s(accesses);
        s.open();
        QCOMPARE(s.navigator->depth(), 2);
        // The companies were loaded before this point, so the later check compares with this count
        // and not with zero.
        const int coreLoads = s.rig.count("GET", "/api/companies");
        s.rig.service.on("DELETE", kTeamAccessPath + "/7", StandInService::empty());
        s.click("company-team-remove-7");
        QVERIFY(s.dialog()->findChild<QWidget *>("company-team-own-warning"));
        s.answerDialog(true);
        QTRY_COMPARE(s.navigator->depth(), 1);
        // Having lost access, the user also needs a fresh list of companies, which is loaded again
        // after the page has closed.
        QTRY_VERIFY(s.rig.count("GET", "/api/companies") > coreLoads);
        // Leaves a moment for a late notice before the list of notices is expected to be empty.
        QTest::qWait(50);
        QVERIFY(s.snacks.isEmpty());
        QCOMPARE(s.rig.count("DELETE", kTeamAccessPath + "/7"), 1);
    }
};

QTEST_MAIN(TestCompanyTeamPage)
#include "tst_company_team_page.moc"

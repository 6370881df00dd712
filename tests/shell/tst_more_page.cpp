#include "auth/onboarding_page.h"
#include "auth/onboarding_top_bar.h"
#include "auth/profile_security_page.h"
#include "company/companies_page.h"
#include "company/company_team_page.h"
#include "company/custom_units_page.h"
#include "company/service_templates_page.h"
#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "customers/customer_list_page.h"
#include "dunning/dunning_page.h"
#include "invoices/invoice_designer_page.h"
#include "kit/app_count_badge.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/icon_tile.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/external_url.h"
#include "platform/navigator.h"
#include "recurring/recurring_invoice_list_page.h"
#include "shell/home_shell.h"
#include "shell/more_page.h"
#include "shell/placeholder_page.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/readable_texts.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"
#include "tools/export_page.h"
#include "tools/feedback_page.h"
#include "tools/live_chat_page.h"
#include "tools/tools_page.h"
#include "tools/transaction_analysis_page.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;

namespace {

// The default signed-in user. The display name is compared word for word with the subtitle of the
// "Profil" row in countsAndUserName, so changing it here breaks that test.
QJsonObject morePageAnna()
{
    return QJsonObject{{"id", 7}, {"email", "anna@example.at"}, {"displayName", "Anna Berger"}};
}

// Answers the overdue query with the given total and every other invoice query with an empty page.
void serveOverdue(ControllerRig &rig, qint64 overdue)
{
    // The total is captured by value because the handler runs on later requests, when this
    // function has long returned. The page holds no invoices, only the total, so a badge of 150
    // has to come from the total and not from counting entries. It takes effect with the next
    // load, so call it before loadCoreData or before the sign-in.
    rig.service.on(GET, "/api/invoices", [overdue](const StandInService::Request &request) {
        if (request.queryValue("status") == "OVERDUE")
            return StandInService::json(page({}, overdue));
        return StandInService::json(page({}));
    });
}

// Takes the place of the real opener, so a click on a link is written down instead of starting a
// browser. Whoever installs it keeps ownership and has to uninstall it before it is destroyed.
class RecordingOpener : public ExternalUrlOpener
{
public:
    QCoro::Task<bool> open(QUrl url) override
    {
        // The address is recorded before the coroutine reports success, so the list keeps the
        // order in which the calls ran.
        opened << url;
        co_return true;
    }
    QList<QUrl> opened;
};

// A signed-in controller and a window whose navigator holds the More page as its first page.
struct MoreRig : ShellWindowRig
{
    // The companies are served before the sign-in because tests read the company card straight
    // after construction, without a reload of their own. Answers that a test serves after this
    // point need a loadCoreData call to reach the page. The default size is that of a handset,
    // which gives the one-column layout.
    explicit MoreRig(const QJsonArray &companies = QJsonArray{company(1, "Tischlerei Holz GmbH")},
                     const QJsonObject &user = morePageAnna(), QSize size = QSize(390, 844))
    {
        rig.serveCompanies(companies);
        rig.signIn(user);
        // The factory returns a plain QWidget. The cast gives the tests the page's own methods and
        // would leave the page member null if the factory built another type.
        QWidget *built = createMorePage(*rig.controller);
        page = qobject_cast<MorePage *>(built);
        showPage(built, size);
    }

    // Finds a row by its shown title. Rows that are not visible are passed over, so a row left out
    // for lack of a company gives nullptr, the same as a title that does not exist. Callers that
    // use the result at once rely on the row being there.
    AppMenuRow *row(const QString &title) const
    {
        for (AppMenuRow *row : page->findChildren<AppMenuRow *>()) {
            if (row->isVisible() && row->titleLabel()->text() == title)
                return row;
        }
        return nullptr;
    }

    // Collects the titles in the order in which the groups are found and in which each group
    // reports its rows. Only the group's visibility is tested here; the rows are taken as the
    // group lists them. The tests compare the whole list, so a missing, extra or moved row fails.
    QStringList rowTitles() const
    {
        QStringList titles;
        for (AppMenuGroup *group : page->findChildren<AppMenuGroup *>()) {
            if (!group->isVisible())
                continue;
            for (AppMenuRow *row : group->rows())
                titles << row->titleLabel()->text();
        }
        return titles;
    }

    // A missing or hidden label gives an empty string, so comparing with a non-empty text also
    // proves that the label is on screen.
    QString label(const QString &name) const
    {
        auto *text = key<TextLabel>(name);
        return text && text->isVisible() ? text->text() : QString();
    }

    MorePage *page = nullptr;
};

// The full set of rows in page order, as shown when there is at least one company. Without a
// company, "Eigene Einheiten" and "Team & Rollen" drop out, and companyCardFollowsCompanies
// removes them from a copy. A new row on the page has to be added here at its place.
const QStringList kAllRows{"Kunden",
                           "Mahnungen",
                           "Wiederkehrende Rechnungen",
                           "Leistungsvorlagen",
                           "Eigene Einheiten",
                           "Transaktionsanalyse",
                           "Rechner",
                           "Export",
                           "Unternehmen",
                           "Team & Rollen",
                           "Rechnungsdesigner",
                           "Profil",
                           "Sicherheit",
                           "Live-Chat",
                           "Feedback",
                           "Einrichtung"};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once for each table row. initTestCase runs once at the start and
// cleanup after every run, so tests share only what is set globally.
class MorePageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook(TestMotion::unchanged);
        // 20 seconds is longer than the five seconds a QTRY check waits by default, so a snack
        // does not run out during a single wait.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(20000));
    }
    // The text scale sits in a singleton and would outlive the test that set it. Resetting it
    // here, and not at the end of actionWordNeedsRoom, also covers a run that stops early at a
    // failed check; otherwise the larger text would change the layout in later tests.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    void rowsPushTheirPages_data();
    void rowsPushTheirPages();
    void companyCardFollowsCompanies_data();
    void companyCardFollowsCompanies();
    void pageFollowsControllerChanges();
    void countsAndUserName_data();
    void countsAndUserName();
    void actionWordNeedsRoom_data();
    void actionWordNeedsRoom();
    void groupsStandInTwoColumnsFrom840();
    void legalLinksOpenExternally();
    void legalLinksWrapCentred_data();
    void legalLinksWrapCentred();
    void signOutIsImmediate();
    void shellShowsMorePage();

    void screenshots();
};

// A control starting with "more-" is an object name, anything else is the title of a row. The page
// title picks the branch in rowsPushTheirPages that knows the expected page type, so a new entry
// needs a matching branch there.
void MorePageTest::rowsPushTheirPages_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("pageTitle");

    QTest::newRow("company card") << "more-company"
                                  << "Unternehmen";
    QTest::newRow("customers") << "more-customers"
                               << "Kunden";
    QTest::newRow("dunning") << "more-dunning"
                             << "Mahnungen";
    QTest::newRow("recurring") << "more-recurring"
                               << "Wiederkehrende Rechnungen";
    QTest::newRow("templates") << "Leistungsvorlagen"
                               << "Leistungsvorlagen";
    QTest::newRow("units") << "Eigene Einheiten"
                           << "Eigene Einheiten";
    QTest::newRow("analysis") << "Transaktionsanalyse"
                              << "Transaktionsanalyse";
    QTest::newRow("tools") << "Rechner"
                           << "Rechner";
    QTest::newRow("export") << "Export"
                            << "Export";
    QTest::newRow("companies") << "Unternehmen"
                               << "Unternehmen";
    QTest::newRow("team") << "Team & Rollen"
                          << "Team & Rollen";
    QTest::newRow("designer") << "Rechnungsdesigner"
                              << "Rechnungsdesigner";
    // Profile and security lead to the same page and so share a title. Only the control name tells
    // the test which section to expect.
    QTest::newRow("profile") << "more-profile"
                             << "Profil & Sicherheit";
    QTest::newRow("security") << "more-security"
                              << "Profil & Sicherheit";
    QTest::newRow("live chat") << "more-live-chat"
                               << "Live-Chat";
    QTest::newRow("feedback") << "Feedback"
                              << "Feedback";
    QTest::newRow("onboarding") << "Einrichtung"
                                << "Einrichtung";
}

// Clicks one control, checks the type of the page that opens, and goes back to the More page. Each
// branch returns when it is done, because the pages offer different ways back and have different
// things to check.
void MorePageTest::rowsPushTheirPages()
{
    QFETCH(QString, control);
    QFETCH(QString, pageTitle);
    MoreRig s;
    // Both lookups give nullptr when nothing matches, and the next check then stops the run with
    // the name of the control instead of a crash on the click.
    QWidget *target = control.startsWith("more-") ? s.key(control) : s.row(control);
    QVERIFY2(target, qPrintable("no control " + control));
    QVERIFY(target->isVisible());
    // A team is not the customers: the two rows do not share a glyph.
    if (pageTitle == "Team & Rollen")
        QVERIFY(!(s.row("Team & Rollen")->iconTile()->icon() == s.row("Kunden")->iconTile()->icon()));

    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(40, target->height() / 2));
    // The More page is the first page, so a depth of 2 means that exactly one page was pushed. The
    // current page may be read only after this wait.
    QTRY_COMPARE(s.navigator->depth(), 2);
    if (pageTitle == "Einrichtung") {
        // The onboarding is built: pushed here it offers the way back.
        auto *onboarding = qobject_cast<OnboardingPage *>(s.navigator->currentPage());
        QVERIFY(onboarding);
        QTRY_VERIFY(onboarding->topBar()->backButton()->isVisible());
        QTest::mouseClick(onboarding->topBar()->backButton(), Qt::LeftButton);
        // QCOMPARE needs both sides to have the same type, and currentPage gives a QWidget
        // pointer, hence the cast. Comparing pointers shows that the same More page is back and
        // not a newly built one.
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    if (pageTitle == "Profil & Sicherheit") {
        // The account page is built: each row opens it on its own section.
        auto *account = qobject_cast<ProfileSecurityPage *>(s.navigator->currentPage());
        QVERIFY(account);
        QCOMPARE(account->section(), control == "more-security" ? ProfileSecuritySection::security
                                                                : ProfileSecuritySection::profile);
        // Goes back through the navigator itself, without the page's own back button. The return
        // value says whether a page was really removed.
        QVERIFY(s.navigator->pop());
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    if (pageTitle == "Kunden") {
        // The customer list is built: pushed here it has its own bar with the way back.
        auto *list = qobject_cast<CustomerListPage *>(s.navigator->currentPage());
        QVERIFY(list);
        auto *back = list->findChild<QWidget *>(QStringLiteral("page-back"));
        // The button is looked up once; only its visibility is checked again while waiting. It
        // therefore has to exist when the page becomes current, and the null test turns a missing
        // button into a failed check.
        QTRY_VERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    if (pageTitle == "Transaktionsanalyse") {
        // The analysis is built: pushed here it has its own bar with the way back.
        auto *analysis = qobject_cast<TransactionAnalysisPage *>(s.navigator->currentPage());
        QVERIFY(analysis);
        auto *back = analysis->findChild<QWidget *>(QStringLiteral("page-back"));
        QTRY_VERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    if (pageTitle == "Rechner") {
        // The calculators are built: pushed here they have their own bar with the way back.
        auto *tools = qobject_cast<ToolsPage *>(s.navigator->currentPage());
        QVERIFY(tools);
        auto *back = tools->findChild<QWidget *>(QStringLiteral("page-back"));
        QTRY_VERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    if (pageTitle == "Rechnungsdesigner") {
        // The designer is built: pushed here it has its own bar with the way back.
        auto *designer = qobject_cast<InvoiceDesignerPage *>(s.navigator->currentPage());
        QVERIFY(designer);
        // The wait comes before the lookup because the back button is searched for only once. If
        // the bar appeared after that search, the pointer would stay null.
        QTRY_VERIFY(designer->hasTopBar());
        auto *back = designer->findChild<QWidget *>(QStringLiteral("page-back"));
        QVERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    if (pageTitle == "Wiederkehrende Rechnungen" || pageTitle == "Mahnungen") {
        // The series list and the dunning page are built: each has its own bar with the way back.
        QWidget *list = s.navigator->currentPage();
        // Each cast is turned into a bool because the two page types are unrelated pointers, which
        // the conditional operator could not bring to one common type. The same form is used for
        // the other pairs of pages below.
        QVERIFY(pageTitle == "Mahnungen" ? bool(qobject_cast<DunningPage *>(list))
                                         : bool(qobject_cast<RecurringInvoiceListPage *>(list)));
        auto *back = list->findChild<QWidget *>(QStringLiteral("page-back"));
        QTRY_VERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    if (pageTitle == "Unternehmen" || pageTitle == "Team & Rollen") {
        // The company list and the team page are built: each has its own bar with the way back.
        QWidget *company = s.navigator->currentPage();
        QVERIFY(pageTitle == "Unternehmen" ? bool(qobject_cast<CompaniesPage *>(company))
                                           : bool(qobject_cast<CompanyTeamPage *>(company)));
        // The team belongs to one company, so its page has to name the company that the rig serves
        // by default.
        if (pageTitle == "Team & Rollen")
            QVERIFY(readableTexts(company).contains("Tischlerei Holz GmbH"));
        auto *back = company->findChild<QWidget *>(QStringLiteral("page-back"));
        QTRY_VERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    if (pageTitle == "Leistungsvorlagen" || pageTitle == "Eigene Einheiten") {
        // The catalogue pages are built: each has its own bar with the way back.
        QWidget *catalogue = s.navigator->currentPage();
        QVERIFY(pageTitle == "Leistungsvorlagen" ? bool(qobject_cast<ServiceTemplatesPage *>(catalogue))
                                                 : bool(qobject_cast<CustomUnitsPage *>(catalogue)));
        auto *back = catalogue->findChild<QWidget *>(QStringLiteral("page-back"));
        QTRY_VERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    if (pageTitle == "Live-Chat") {
        // The live chat is built: its header has the way back.
        QWidget *chat = s.navigator->currentPage();
        QVERIFY(qobject_cast<LiveChatPage *>(chat));
        auto *back = chat->findChild<QWidget *>(QStringLiteral("page-back"));
        QTRY_VERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    if (pageTitle == "Export" || pageTitle == "Feedback") {
        // Both pages are built and have their own bar with the way back.
        QWidget *built = s.navigator->currentPage();
        QVERIFY(pageTitle == "Export" ? bool(qobject_cast<ExportPage *>(built))
                                      : bool(qobject_cast<FeedbackPage *>(built)));
        QVERIFY(s.navigator->pop());
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        return;
    }
    auto *pushed = qobject_cast<PlaceholderPage *>(s.navigator->currentPage());
    QVERIFY(pushed);
    QCOMPARE(pushed->title(), pageTitle);

    // Closing the page comes back to the More page as it was.
    QVERIFY(s.navigator->pop());
    QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
    QCOMPARE(s.rowTitles(), kAllRows);
}

// The expected rows depend on whether a company exists, while name, action word and initials
// depend on whether it has a usable name. The two are separate columns because they can differ.
void MorePageTest::companyCardFollowsCompanies_data()
{
    QTest::addColumn<QJsonArray>("companies");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<bool>("companyRows");

    QTest::newRow("no company") << QJsonArray{} << "Kein Unternehmen"
                                << "Anlegen" << QString() << false;
    // The company exists but its name is only spaces. The card then reads as if there were none,
    // yet the rows that need a company stay.
    QTest::newRow("blank name") << QJsonArray{company(1, "   ")} << "Kein Unternehmen"
                                << "Anlegen" << QString() << true;
    // The spaces around the name are not shown. The initials come from the first two words:
    // Tischlerei and Holz give "TH", and GmbH adds nothing.
    QTest::newRow("one company") << QJsonArray{company(1, "  Tischlerei Holz GmbH ")}
                                 << "Tischlerei Holz GmbH"
                                 << "Verwalten"
                                 << "TH" << true;
    // With more than one company the action turns from managing to switching, and the card shows
    // the first one served.
    QTest::newRow("two companies") << QJsonArray{company(1, "Tischlerei Holz GmbH"),
                                                 company(2, "Atelier Blau")}
                                   << "Tischlerei Holz GmbH"
                                   << "Wechseln"
                                   << "TH" << true;
}

void MorePageTest::companyCardFollowsCompanies()
{
    QFETCH(QJsonArray, companies);
    QFETCH(QString, name);
    QFETCH(QString, word);
    QFETCH(QString, initials);
    QFETCH(bool, companyRows);
    MoreRig s(companies);

    QCOMPARE(s.label("more-company-name"), name);
    QCOMPARE(s.label("more-company-action"), word);
    QCOMPARE(s.key("more-company")->accessibleName(), name);
    // The tile shows the initials, or the building when there are none.
    QCOMPARE(s.key("more-company-tile")->property("initials").toString(), initials);

    QStringList expected = kAllRows;
    if (!companyRows) {
        expected.removeAll("Eigene Einheiten");
        expected.removeAll("Team & Rollen");
    }
    // Compared as a whole list, so this also proves that the remaining rows keep their order when
    // the two are gone.
    QCOMPARE(s.rowTitles(), expected);

    // The click opens the company list in every case of the table, also when there is no company
    // and the card offers to create one.
    QTest::mouseClick(s.key("more-company"), Qt::LeftButton);
    QTRY_COMPARE(s.navigator->depth(), 2);
    QVERIFY(qobject_cast<CompaniesPage *>(s.navigator->currentPage()));
}

// Shows that a page already on screen follows a later load and does not keep what it read when it
// was built.
void MorePageTest::pageFollowsControllerChanges()
{
    MoreRig s(QJsonArray{company(1, "Tischlerei Holz GmbH")});
    QCOMPARE(s.label("more-company-action"), QStringLiteral("Verwalten"));

    // A second company and customers arrive with the next core load.
    s.rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz GmbH"), company(2, "Atelier Blau")});
    s.rig.serveDocuments("/api/customers", page({}, 12));
    // Serving new answers changes nothing by itself; the page sees them only after the controller
    // has loaded again.
    await(s.rig.controller->loadCoreData());
    QTRY_COMPARE(s.label("more-company-action"), QStringLiteral("Wechseln"));
    // Checked without a wait of its own, so the customer count has to be on the page by the time
    // the action word has changed.
    QCOMPARE(s.row("Kunden")->subtitleLabel()->text(), QStringLiteral("12 Kunden"));
}

void MorePageTest::countsAndUserName_data()
{
    QTest::addColumn<qint64>("customers");
    QTest::addColumn<qint64>("overdue");
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QString>("customerText");
    QTest::addColumn<QString>("badgeText");
    QTest::addColumn<QString>("badgeLabel");
    QTest::addColumn<QString>("profileText");

    // An empty badge text stands for no badge at all: with nothing overdue, the row must not show
    // a zero.
    QTest::newRow("none") << qint64(0) << qint64(0) << morePageAnna() << "0 Kunden" << QString() << QString()
                          << "Anna Berger";
    // One of each takes the singular, "1 Kunde" and "1 überfällige Rechnung". A display name of
    // only spaces counts as missing and gives "Benutzer".
    QTest::newRow("one each") << qint64(1) << qint64(1) << QJsonObject{{"id", 7}, {"displayName", "  "}}
                              << "1 Kunde"
                              << "1"
                              << "1 überfällige Rechnung"
                              << "Benutzer";
    // 150 is shown as "99+" in the small badge, while the accessible label keeps the full number.
    // 1234 is written without a thousands separator, and a user with no display name at all is
    // also called "Benutzer".
    QTest::newRow("many") << qint64(1234) << qint64(150) << QJsonObject{{"id", 7}} << "1234 Kunden"
                          << "99+"
                          << "150 überfällige Rechnungen"
                          << "Benutzer";
}

void MorePageTest::countsAndUserName()
{
    QFETCH(qint64, customers);
    QFETCH(qint64, overdue);
    QFETCH(QJsonObject, user);
    QFETCH(QString, customerText);
    QFETCH(QString, badgeText);
    QFETCH(QString, badgeLabel);
    QFETCH(QString, profileText);

    // The rig signs in before the counts are served, so the reload below is what brings them to
    // the page.
    MoreRig s(QJsonArray{company(1, "Tischlerei Holz GmbH")}, user);
    s.rig.serveDocuments("/api/customers", page({}, customers));
    serveOverdue(s.rig, overdue);
    await(s.rig.controller->loadCoreData());

    QTRY_COMPARE(s.row("Kunden")->subtitleLabel()->text(), customerText);
    // Looked up after the wait, since the badge exists only when there is something to count and
    // may be created by the update itself.
    auto *badge = s.row("Mahnungen")->findChild<AppCountBadge *>();
    // Compares presence with expectation in both directions: a badge that should not be there
    // fails just like a missing one.
    QCOMPARE(badge != nullptr, !badgeText.isEmpty());
    if (badge) {
        QCOMPARE(badge->text(), badgeText);
        QCOMPARE(badge->accessibleName(), badgeLabel);
    }
    QCOMPARE(s.row("Profil")->subtitleLabel()->text(), profileText);
}

// 300 and 299 stand on either side of the limit at normal text size. At a scale of 1.5 even 390 is
// too narrow, so the limit depends on the text size and not on the width alone.
void MorePageTest::actionWordNeedsRoom_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("textScale");
    QTest::addColumn<bool>("shown");

    QTest::newRow("300 wide") << 300 << 1.0 << true;
    QTest::newRow("299 wide") << 299 << 1.0 << false;
    QTest::newRow("larger text") << 390 << 1.5 << false;
}

void MorePageTest::actionWordNeedsRoom()
{
    QFETCH(int, width);
    QFETCH(double, textScale);
    QFETCH(bool, shown);
    // Set before the rig is built, so the page is laid out with this scale from the start. cleanup
    // puts it back.
    DisplaySettings::instance().setTextScale(textScale);
    MoreRig s(QJsonArray{company(1, "Tischlerei Holz GmbH")}, morePageAnna(), QSize(width, 700));
    // Waits until the window really has the width under test; checking the label earlier could
    // pass or fail on a layout for another size.
    QTRY_COMPARE(s.window->width(), width);
    QTRY_COMPARE(s.key("more-company-action")->isVisible(), shown);
    // The card is always there to open the companies.
    QVERIFY(s.key("more-company")->isVisible());
}

// The limit applies to the list and not to the window. A window of 871 leaves 871 - 32 = 839 and
// one column; 872 leaves 840 and two columns.
void MorePageTest::groupsStandInTwoColumnsFrom840()
{
    // Tall enough that nothing scrolls: the list is the window less the handset padding of 2 x 16.
    MoreRig s(QJsonArray{company(1, "Tischlerei Holz GmbH")}, morePageAnna(), QSize(871, 2000));
    QTRY_COMPARE(s.page->scrollArea()->viewport()->width(), 871);
    QVERIFY(!s.page->showsTwoColumns());
    auto *work = s.key("more-group-Arbeiten");
    auto *account = s.key("more-group-Konto");
    QVERIFY(account->y() > work->y());
    // x() and y() count from a widget's own parent, which need not be the same for groups in
    // different columns. mapTo turns them into page coordinates, so the positions can be compared.
    QCOMPARE(account->mapTo(s.page, QPoint()).x(), work->mapTo(s.page, QPoint()).x());

    s.window->resize(872, 2000);
    QTRY_VERIFY(s.page->showsTwoColumns());
    // Half of 840 is 420, so an offset of more than 300 means a real second column and not just a
    // small indent.
    QTRY_VERIFY(account->mapTo(s.page, QPoint()).x() > work->mapTo(s.page, QPoint()).x() + 300);
    // Both columns start at the top; "Auswerten" stays under "Arbeiten", "Hilfe" under "Konto".
    QCOMPARE(account->mapTo(s.page, QPoint()).y(), work->mapTo(s.page, QPoint()).y());
    QVERIFY(s.key("more-group-Auswerten")->mapTo(s.page, QPoint()).y() > work->mapTo(s.page, QPoint()).y());
    QCOMPARE(s.key("more-group-Hilfe")->mapTo(s.page, QPoint()).x(), account->mapTo(s.page, QPoint()).x());

    // Back below the limit, the groups have to return under each other, so the switch works in
    // both directions on the same page.
    s.window->resize(871, 2000);
    QTRY_VERIFY(!s.page->showsTwoColumns());
    QTRY_COMPARE(account->mapTo(s.page, QPoint()).x(), work->mapTo(s.page, QPoint()).x());
}

void MorePageTest::legalLinksWrapCentred_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("handset") << 390 << true;
    QTest::newRow("very narrow") << 200 << false;
}

// Checks the link row by geometry alone: first each button, then the lines they form. The narrow
// case must break into more than one line, the handset case must not.
void MorePageTest::legalLinksWrapCentred()
{
    QFETCH(int, width);
    QFETCH(bool, oneLine);
    MoreRig s(QJsonArray{company(1, "Tischlerei Holz GmbH")}, morePageAnna(), QSize(width, 844));
    QTRY_COMPARE(s.window->width(), width);
    QWidget *links = s.key("more-legal-links");
    QList<QRect> shown;
    for (const char *name : {"more-legal-agb", "more-legal-impressum", "more-legal-datenschutz"}) {
        auto *button = s.key<QPushButton>(name);
        QTRY_VERIFY(button->isVisible());
        // geometry() counts from the button's parent, so the comparison with the link row's own
        // rect holds when the buttons are its direct children.
        shown << button->geometry();
    }
    // Every link stays whole inside the row, none covers another, and each line is centred.
    for (int i = 0; i < shown.size(); ++i) {
        QVERIFY(links->rect().contains(shown.at(i)));
        for (int j = i + 1; j < shown.size(); ++j)
            QVERIFY(!shown.at(i).intersects(shown.at(j)));
    }
    // Buttons with the same top edge form one line, and the map joins their rects into one. A top
    // not seen before starts from a null QRect, and uniting that with a button's rect gives just
    // the button's rect.
    QMap<int, QRect> lines;
    for (const QRect &rect : std::as_const(shown))
        lines[rect.top()] = lines.value(rect.top()).united(rect);
    QCOMPARE(lines.size() == 1, oneLine);
    // QRect::right() is the last pixel inside, hence the extra 1 in the right margin. In a row of
    // 390, a line from 45 with a width of 300 ends at 344 and leaves 390 - 344 - 1 = 45 on the
    // right. One pixel of difference is allowed, since an odd remainder cannot be split evenly.
    for (const QRect &line : std::as_const(lines))
        QVERIFY(qAbs(line.left() - (links->width() - line.right() - 1)) <= 1);
}

void MorePageTest::legalLinksOpenExternally()
{
    // Declared before the rig, so it is destroyed after the page whose links use it.
    RecordingOpener opener;
    setExternalUrlOpener(&opener);
    MoreRig s;
    for (const char *name : {"more-legal-agb", "more-legal-impressum", "more-legal-datenschutz"})
        QTest::mouseClick(s.key<QPushButton>(name), Qt::LeftButton);
    QTRY_COMPARE(opener.opened.size(), 3);
    // Takes the local opener out again before it goes out of scope. The list of recorded addresses
    // stays readable for the checks below.
    setExternalUrlOpener(nullptr);
    // The order is that of the clicks, so this also proves that each link has its own address. The
    // extra parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(opener.opened, (QList<QUrl>{QUrl(MorePage::kTermsUrl), QUrl(MorePage::kImprintUrl),
                                         QUrl(MorePage::kPrivacyUrl)}));
    QCOMPARE(s.key<QPushButton>("more-legal-agb")->text(), QStringLiteral("AGB"));
    QCOMPARE(s.label("more-app-version"), QStringLiteral("Torvana · Version 2.0.5"));
    // The links leave the app, so no page may have been pushed.
    QCOMPARE(s.navigator->depth(), 1);
}

void MorePageTest::signOutIsImmediate()
{
    MoreRig s;
    QVERIFY(s.rig.controller->token());
    // The user's draft goes with a sign-out the user chose.
    await(AppDraftStore::write(*s.rig.controller, AppDraftKind::invoice,
                               "{\"form\":{\"customerName\":\"X\"}}"));
    // Proves that the draft is stored before the sign-out. Without this, the check for leftover
    // drafts below would pass even if nothing had ever been written.
    QVERIFY(await(AppDraftStore::read(*s.rig.controller, AppDraftKind::invoice)));

    auto *logout = s.key<QPushButton>("more-logout");
    QCOMPARE(logout->text(), QStringLiteral("Abmelden"));
    QVERIFY(logout->height() >= 48);
    QTest::mouseClick(logout, Qt::LeftButton);
    // No dialog: the session ends at once.
    QTRY_VERIFY(!s.rig.controller->token());
    QCOMPARE(s.navigator->depth(), 1);
    // This check and the next one do not wait, so the stored session and the drafts have to be
    // gone by the time the token is seen to be cleared. The keys are searched for "draft" in upper
    // or lower case, so drafts of other kinds count too.
    QVERIFY(!s.rig.storedSession());
    QVERIFY(s.rig.preferences->keys().filter("draft", Qt::CaseInsensitive).isEmpty());
    // The page follows the signed-out controller.
    QTRY_COMPARE(s.label("more-company-name"), QStringLiteral("Kein Unternehmen"));
}

// Opens the page through the shell and not by itself. It shows that the shell builds a MorePage
// for this destination and that its rows push onto the same navigator that holds the shell.
void MorePageTest::shellShowsMorePage()
{
    ShellWindowRig s;
    s.rig.signIn(morePageAnna());
    s.showShell(QSize(390, 844));
    QVERIFY(s.shell->openDestination(Destination::more));
    // Waits for the page before the row is looked up, because that lookup happens only once.
    QTRY_VERIFY(qobject_cast<MorePage *>(s.shell->pageFor(Destination::more)));
    auto *customers = s.key("more-customers");
    QTRY_VERIFY(customers->isVisible());
    QTest::mouseClick(customers, Qt::LeftButton);
    QTRY_COMPARE(s.navigator->depth(), 2);
    QVERIFY(qobject_cast<CustomerListPage *>(s.navigator->currentPage()));
}

// Saves pictures of the page at desktop and handset size, each at the top and at the bottom. It
// runs only when the output folder is set in the environment and is reported as skipped otherwise.
void MorePageTest::screenshots()
{
    if (qEnvironmentVariableIsEmpty("TORVANA_SCREENSHOT_DIR"))
        QSKIP("TORVANA_SCREENSHOT_DIR is not set");
    ShellWindowRig s;
    s.rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz GmbH"), company(2, "Atelier Blau")});
    s.rig.serveDocuments("/api/customers", page({}, 48));
    serveOverdue(s.rig, 3);
    // Signs in after all answers are served, because nothing here reloads the controller later.
    s.rig.signIn(morePageAnna());
    s.showShell(QSize(1280, 860));
    HomeShell *shell = s.shell;
    QWidget &window = *s.window;
    QVERIFY(shell->openDestination(Destination::more));
    // A short pause lets layout and painting settle before the picture is taken. The scroll bar's
    // maximum is also right only after the layout is done.
    QTest::qWait(100);
    saveScreenshot(&window, "more-desktop");
    auto *page = qobject_cast<MorePage *>(shell->pageFor(Destination::more));
    page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum());
    QTest::qWait(50);
    saveScreenshot(&window, "more-desktop-bottom");

    window.resize(390, 844);
    QTest::qWait(100);
    // Waits until the shell has taken its narrow form with four destinations; opening the page
    // before that could be undone by the change.
    QTRY_COMPARE(shell->destinations().size(), 4);
    QVERIFY(shell->openDestination(Destination::more));
    QTRY_VERIFY(shell->pageFor(Destination::more) && shell->pageFor(Destination::more)->isVisible());
    // Fetched again after the resize, so the code does not depend on the shell keeping the page it
    // built for the wide window.
    page = qobject_cast<MorePage *>(shell->pageFor(Destination::more));
    // The desktop part left the list at its end, so it is moved back to the top in case the page
    // is the same one.
    page->scrollArea()->verticalScrollBar()->setValue(0);
    QTest::qWait(50);
    saveScreenshot(&window, "more-handset");
    page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum());
    QTest::qWait(50);
    saveScreenshot(&window, "more-handset-bottom");
}

// The test class is declared in a .cpp file, so the code that moc makes for Q_OBJECT has to be
// included at the end, after the class. Without it the test does not link.
QTEST_MAIN(MorePageTest)
#include "tst_more_page.moc"

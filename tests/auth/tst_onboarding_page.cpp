#include "auth/onboarding_page.h"
#include "auth/onboarding_progress_card.h"
#include "auth/onboarding_task_card.h"
#include "auth/onboarding_top_bar.h"
#include "company/company_editor_page.h"
#include "core/app_controller.h"
#include "kit/action_row.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/busy_indicator.h"
#include "kit/confirm_dialog.h"
#include "kit/info_box.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "shell/placeholder_page.h"
#include "shell/torvana_root.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;

namespace {

// The page loads this address on each reload, so the number of GET requests to it tells the tests
// how often it has reloaded.
const QString kCompanies = QStringLiteral("/api/companies");

QJsonObject lena()
{
    return QJsonObject{{"id", 9}, {"email", "lena@example.at"}, {"displayName", "Lena Berger"}};
}

// The smallest company the tests use. A name alone already completes three of the six required
// steps: Name, Unternehmensart and Steuer.
QJsonObject nameOnly()
{
    return json(R"({"id":1,"name":"Tischlerei Holz"})");
}

// Everything required except an invoice template, so the page counts five of six steps. Tests add
// a template themselves when they need all six.
QJsonObject requiredDone()
{
    return json(R"({"id":1,"name":"Tischlerei Holz","addressLine":"Hauptstraße 1","postalCode":"4020",)"
                R"("city":"Linz","defaultDueDays":14,"iban":"AT611904300234573201"})");
}

// A window whose navigator holds the onboarding page first (or the root view, which
// shows it while the account's onboarding is pending).
struct OnboardingRig : ShellWindowRig
{
    // The account's companies and service-template count as the service has them.
    void serve(const QJsonArray &companies, qint64 templates = 0)
    {
        // Call this before the page is shown, or before something makes it reload; a page already
        // up keeps what it has loaded.
        rig.serveCompanies(companies);
        rig.service.on(GET, "/api/service-templates",
                       StandInService::json(QJsonObject{{"totalElements", templates}}));
    }

    // Signs in as a newly registered account and shows the root view.
    void showNewAccount(QSize size)
    {
        // The flag onboardingRequired is what makes the root view show the onboarding instead of
        // the home view, and the boot has to be over before the account is signed in.
        await(rig.controller->boot());
        await(rig.controller->authenticate(
            QJsonObject{{"token", "token-1"}, {"user", lena()}, {"onboardingRequired", true}}));
        root = new TorvanaRoot(*rig.controller);
        showPage(root, size);
        settle();
    }

    // Signs in and shows the page on its own.
    void showOnboarding(QSize size)
    {
        // No root view is made here, so root stays null and a test using this way in must not ask
        // for the mode.
        rig.signIn(lena());
        showPage(new OnboardingPage(*rig.controller), size);
        settle();
    }

    // Finds the page and waits until both its own refresh and the controller's loading are over.
    // Without this a test could count requests or read texts while the first load is still on its
    // way.
    void settle()
    {
        page = key<OnboardingPage>("onboarding-page");
        QVERIFY(page);
        // The page reloads once it is up.
        QTRY_VERIFY(!page->isRefreshing() && !rig.controller->loading());
        // Lets events that are still queued be handled before the test looks at the page.
        QTest::qWait(20);
    }

    // Gives the text of the first visible label of that name. Hidden labels are skipped, so a
    // label in a layout not in use does not count. If none is visible the result is empty, which
    // tests use to say that nothing is shown.
    QString shownText(const QString &name) const
    {
        for (auto *label : window->findChildren<TextLabel *>(name)) {
            if (label->isVisible())
                return label->text();
        }
        return {};
    }

    // isVisible() is false as soon as one parent is hidden, so a widget in a hidden part of the
    // page is not returned. One that is merely scrolled out of view still counts.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Lists the rows of a group and marks disabled ones. The suffix " (gesperrt)" is added here
    // and is not part of the page's text. A group that is not shown gives an empty list.
    QStringList rowTitles(const QString &group) const
    {
        QStringList titles;
        if (auto *menu = shown<AppMenuGroup>(group)) {
            for (auto *row : menu->findChildren<AppMenuRow *>())
                titles << row->titleLabel()->text() +
                              (row->isEnabled() ? QString() : QStringLiteral(" (gesperrt)"));
        }
        return titles;
    }

    // A disabled widget would swallow the click without a sign, so the state is checked first and
    // a failure shows up here.
    void click(QWidget *target) const
    {
        QVERIFY(target);
        QVERIFY(target->isEnabled());
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Closes the page above the onboarding as its back button would.
    void goBack() const
    {
        // Pages may open with a delay, so the second one is awaited first. Removing the current
        // page too early would take away the onboarding itself.
        QTRY_COMPARE(navigator->depth(), 2);
        navigator->remove(navigator->currentPage());
        QTRY_COMPARE(navigator->depth(), 1);
    }

    // Tells which page lies on top. The editor is one class for two purposes, so its mode decides
    // the text; a page that is neither editor nor placeholder gives an empty text.
    QString openedTitle() const
    {
        if (auto *editor = qobject_cast<CompanyEditorPage *>(navigator->currentPage()))
            return editor->isEditing() ? QStringLiteral("Unternehmen bearbeiten")
                                       : QStringLiteral("Unternehmen anlegen");
        auto *placeholder = qobject_cast<PlaceholderPage *>(navigator->currentPage());
        return placeholder ? placeholder->title() : QString();
    }

    // Set only by showNewAccount(); null when the page is shown on its own.
    TorvanaRoot *root = nullptr;
    OnboardingPage *page = nullptr;
};

} // namespace

class OnboardingPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook();
        // A minute keeps a message on screen until the test has read it, however slow the machine
        // is.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
    }

    void newAccountWalksTheOnboarding();
    void refreshKeepsTheListShown();
    void refreshFailureShowsItsText();
    void signOutAsks_data();
    void signOutAsks();
    void launchActionsNeedACompany();
    void desktopProgressCard_data();
    void desktopProgressCard();
    void handsetLayout_data();
    void handsetLayout();

    void screenshots();
};

void OnboardingPageTest::newAccountWalksTheOnboarding()
{
    OnboardingRig s;
    s.showNewAccount(QSize(1280, 860));
    QCOMPARE(s.root->mode(), RootMode::onboarding);
    QVERIFY(s.page->isVisible());
    QCOMPARE(s.shownText("onboarding-progress-text"), QStringLiteral("0 von 6 Pflichtschritten erledigt"));
    QCOMPARE(s.shownText("onboarding-progress-title"), QStringLiteral("Einrichtung läuft"));
    auto *resume = s.shown<QPushButton>("onboarding-continue");
    QVERIFY(resume);
    QCOMPARE(resume->text(), QStringLiteral("Name fortsetzen"));
    // Without a company only the name can be set.
    for (int number = 2; number <= 7; ++number) {
        // The numbers 2 to 7 are the five other required steps and the optional service templates.
        auto *card = s.shown<OnboardingTaskCard>(QStringLiteral("onboarding-task-%1").arg(number));
        QVERIFY(card);
        QVERIFY(!card->isEnabled());
        QVERIFY(card->buttonBeside());
    }

    // The task opens the editor; closing it reloads the data without leaving the page.
    const int loads = s.rig.count(GET, kCompanies);
    s.click(s.shown<OnboardingTaskCard>("onboarding-task-1")->button());
    QTRY_COMPARE(s.navigator->depth(), 2);
    QCOMPARE(s.openedTitle(), QStringLiteral("Unternehmen anlegen"));
    s.goBack();
    QTRY_COMPARE(s.rig.count(GET, kCompanies), loads + 1);
    QTRY_VERIFY(!s.page->isRefreshing());
    QCOMPARE(s.root->mode(), RootMode::onboarding);

    // Once the editor has created the company, the reload ends the onboarding.
    s.serve({nameOnly()});
    // The editor is closed without saving anything. The changed list on the service plays the part
    // of the new company, and the reload after closing finds it.
    s.click(s.shown<QPushButton>("onboarding-continue"));
    s.goBack();
    // A company with nothing but a name is enough to leave the onboarding, although three required
    // steps are still open.
    QTRY_COMPARE(s.root->mode(), RootMode::home);
    QVERIFY(!s.rig.controller->onboardingPending());
}

void OnboardingPageTest::refreshKeepsTheListShown()
{
    OnboardingRig s;
    s.showOnboarding(QSize(1280, 860));
    const int loads = s.rig.count(GET, kCompanies);
    // The service keeps a held answer back until release() is called, which gives the test time to
    // look at the page in the middle of a refresh.
    StandInService::Answer held = StandInService::json(page({}));
    held.held();
    s.rig.service.on(GET, kCompanies, held);

    // The key press needs an active window to reach the page's shortcut.
    s.window->activateWindow();
    QTest::keyClick(s.window.get(), Qt::Key_F5);
    // The request is counted when it arrives, even though its answer is still held back.
    QTRY_COMPARE(s.rig.count(GET, kCompanies), loads + 1);
    QVERIFY(s.page->isRefreshing());
    // The checklist stays where it is; only the button turns.
    QVERIFY(s.shown("onboarding-task-1"));
    for (auto *busy : s.page->scrollArea()->findChildren<BusyIndicator *>())
        QVERIFY(!busy->isVisible());
    // A second request while one runs starts nothing; the button turns and takes no click.
    QVERIFY(!s.page->topBar()->refreshButton()->isEnabled());
    QTest::keyClick(s.window.get(), Qt::Key_F5);
    // Gives a second request, were one started, the time to show up in the count.
    QTest::qWait(50);
    QCOMPARE(s.rig.count(GET, kCompanies), loads + 1);

    s.rig.service.release();
    QTRY_VERIFY(!s.page->isRefreshing());
    // The button must work again once the refresh is over.
    s.click(s.page->topBar()->refreshButton());
    QTRY_COMPARE(s.rig.count(GET, kCompanies), loads + 2);
    // The held answer is still the one registered, so the second refresh needs its own release.
    s.rig.service.release();
    QTRY_VERIFY(!s.page->isRefreshing());
}

void OnboardingPageTest::refreshFailureShowsItsText()
{
    OnboardingRig s;
    s.showOnboarding(QSize(1280, 860));
    // The sign-in and the first load were answered normally, so just the coming refresh fails. The
    // message from the body must reach the user word for word.
    s.rig.service.on(GET, kCompanies,
                     StandInService::error(503, QJsonObject{{"message", "Wartungsarbeiten bis 14 Uhr."}}));
    s.click(s.page->topBar()->refreshButton());
    QTRY_VERIFY(!s.page->isRefreshing());
    auto *snacks = SnackMessenger::of(s.page);
    QTRY_VERIFY(snacks->current());
    QCOMPARE(snacks->current()->message, QStringLiteral("Wartungsarbeiten bis 14 Uhr."));
    QCOMPARE(snacks->current()->severity, FeedbackSeverity::error);
    // What was shown stays.
    QCOMPARE(s.shownText("onboarding-progress-text"), QStringLiteral("0 von 6 Pflichtschritten erledigt"));
}

void OnboardingPageTest::signOutAsks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("signedOut");
    QTest::newRow("confirm") << "confirm" << true;
    QTest::newRow("cancel") << "cancel" << false;
    QTest::newRow("escape") << "escape" << false;
}

void OnboardingPageTest::signOutAsks()
{
    QFETCH(QString, how);
    QFETCH(bool, signedOut);
    OnboardingRig s;
    s.showNewAccount(QSize(390, 844));
    auto *logout = s.shown<QToolButton>("onboarding-logout");
    QVERIFY(logout);
    QCOMPARE(logout->toolTip(), QStringLiteral("Abmelden"));
    s.click(logout);
    ConfirmDialog *dialog = nullptr;
    // The dialog may appear only after the click has been handled, so the search is repeated until
    // it is there and visible.
    QTRY_VERIFY((dialog = s.window->findChild<ConfirmDialog *>()) && dialog->isVisible());
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Abmelden"));
    QCOMPARE(dialog->tone(), ConfirmDialogTone::danger);
    QVERIFY(dialog->messageLabel()->text().contains("Einrichtungsfortschritt"));
    if (how == "confirm")
        s.click(dialog->confirmButton());
    else if (how == "cancel")
        s.click(dialog->cancelButton());
    else
        QTest::keyClick(dialog, Qt::Key_Escape);
    // The dialog must be gone from the window in all three cases, not just hidden.
    QTRY_VERIFY(!s.window->findChild<ConfirmDialog *>());
    if (signedOut) {
        QTRY_VERIFY(!s.rig.controller->token());
        QTRY_COMPARE(s.root->mode(), RootMode::auth);
    } else {
        // Leaves time for a sign-out started by mistake to take effect before the token is
        // checked.
        QTest::qWait(50);
        QVERIFY(s.rig.controller->token());
        QCOMPARE(s.root->mode(), RootMode::onboarding);
    }
}

void OnboardingPageTest::launchActionsNeedACompany()
{
    {
        // Both halves build a rig of their own, and the first is torn down at the end of its block
        // before the second signs in.
        OnboardingRig s;
        s.showOnboarding(QSize(1280, 860));
        auto *customers = s.shown<ActionRow>("onboarding-launch-customers");
        QVERIFY(customers);
        QCOMPARE(customers->titleLabel()->text(), QStringLiteral("Ersten Kunden anlegen"));
        // The row stays enabled without a company, which click() verifies; a click then explains
        // what is missing instead of opening a page.
        s.click(customers);
        auto *snacks = SnackMessenger::of(s.page);
        QTRY_VERIFY(snacks->current());
        QCOMPARE(snacks->current()->message, QStringLiteral("Leg zuerst ein Unternehmen an."));
        QTest::qWait(50);
        QCOMPARE(s.navigator->depth(), 1);
    }
    {
        OnboardingRig s;
        s.serve({nameOnly()});
        // An empty list with a total of 3. The expected "3 Angebote vorhanden" can therefore come
        // only from the total and not from counting entries.
        s.rig.serveDocuments("/api/offers", page({}, 3));
        s.showOnboarding(QSize(1280, 860));
        auto *offers = s.shown<ActionRow>("onboarding-launch-offers");
        QVERIFY(offers);
        QCOMPARE(offers->subtitleLabel()->text(), QStringLiteral("3 Angebote vorhanden"));
        const int loads = s.rig.count(GET, kCompanies);
        s.click(offers);
        QTRY_COMPARE(s.navigator->depth(), 2);
        // Comparing the class name avoids a dependency on the header of the list page.
        QCOMPARE(QString::fromLatin1(s.navigator->currentPage()->metaObject()->className()),
                 QStringLiteral("torvana::OfferListPage"));
        s.goBack();
        QTRY_COMPARE(s.rig.count(GET, kCompanies), loads + 1);
    }
}

void OnboardingPageTest::desktopProgressCard_data()
{
    QTest::addColumn<QJsonObject>("company");
    QTest::addColumn<qint64>("templates");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("resume");

    QTest::newRow("name only") << nameOnly() << qint64(0) << "Einrichtung läuft"
                               << "3 von 6 Pflichtschritten erledigt"
                               << "Adresse fortsetzen";
    // Address and document data are done as well, which makes five; the invoice template is left
    // and is offered next.
    QTest::newRow("required done") << requiredDone() << qint64(0) << "Einrichtung läuft"
                                   << "5 von 6 Pflichtschritten erledigt"
                                   << "Rechnungsvorlage fortsetzen";
    QJsonObject ready = requiredDone();
    ready.insert("invoiceTemplate", "MINIMAL_MODERN");
    // The optional service templates do not count towards the six steps, so the title already says
    // "Startklar", yet the button still leads to them.
    QTest::newRow("ready, no templates") << ready << qint64(0) << "Startklar"
                                         << "6 von 6 Pflichtschritten erledigt"
                                         << "Leistungsvorlagen fortsetzen";
    // Two templates complete the optional step as well, so an empty text here means that no button
    // is shown.
    QTest::newRow("all done") << ready << qint64(2) << "Startklar"
                              << "6 von 6 Pflichtschritten erledigt"
                              << "";
}

void OnboardingPageTest::desktopProgressCard()
{
    QFETCH(QJsonObject, company);
    QFETCH(qint64, templates);
    QFETCH(QString, resume);
    OnboardingRig s;
    s.serve({company}, templates);
    s.showOnboarding(QSize(1280, 860));
    QTEST(s.shownText("onboarding-progress-title"), "title");
    QTEST(s.shownText("onboarding-progress-text"), "progress");
    auto *button = s.shown<QPushButton>("onboarding-continue");
    // A missing button is compared as an empty text, which matches the row where everything is
    // done.
    QCOMPARE(button ? button->text() : QString(), resume);
    // The closing box and the button exclude each other: one of them is shown, depending on
    // whether a task is left.
    QCOMPARE(bool(s.shown<InfoBox>("onboarding-all-done")), resume.isEmpty());
    // The desktop has no bottom bar.
    QVERIFY(!s.page->showsBottomBar());
    if (button) {
        s.click(button);
        QTRY_COMPARE(s.navigator->depth(), 2);
        s.goBack();
    }
}

void OnboardingPageTest::handsetLayout_data()
{
    QTest::addColumn<QJsonArray>("companies");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("progress");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("bottomBar");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QStringList>("done");
    QTest::addColumn<QStringList>("optional");

    // The steps that a name alone completes, in the order of the list.
    const QStringList nameDone{"Name", "Unternehmensart", "Steuer"};
    QTest::newRow("no company") << QJsonArray() << 844
                                << QStringList{"0 von 6 Pflichtschritten erledigt",
                                               "Noch 6 Schritte, dann ist dein Unternehmen startklar."}
                                << "Name" << true
                                << QStringList{"Unternehmensart (gesperrt)", "Steuer (gesperrt)",
                                               "Adresse (gesperrt)", "Dokumentdaten (gesperrt)",
                                               "Rechnungsvorlage (gesperrt)"}
                                << QStringList() << QStringList{"Leistungsvorlagen anlegen (gesperrt)"};
    // The next task, Adresse, is shown apart and does not appear among the open rows: three done,
    // one next and two open make six.
    QTest::newRow("name only") << QJsonArray{nameOnly()} << 844
                               << QStringList{"3 von 6 Pflichtschritten erledigt",
                                              "Noch 3 Schritte, dann ist dein Unternehmen startklar."}
                               << "Adresse" << true << QStringList{"Dokumentdaten", "Rechnungsvorlage"}
                               << nameDone << QStringList{"Leistungsvorlagen anlegen"};
    // Same data as the row before, but at a height of 470 the page does without its bottom bar.
    QTest::newRow("name only, low window")
        << QJsonArray{nameOnly()} << 470
        << QStringList{"3 von 6 Pflichtschritten erledigt",
                       "Noch 3 Schritte, dann ist dein Unternehmen startklar."}
        << "Adresse" << false << QStringList{"Dokumentdaten", "Rechnungsvorlage"} << nameDone
        << QStringList{"Leistungsvorlagen anlegen"};
    QJsonObject ready = requiredDone();
    // The name of a template alone completes the step, just as the field invoiceTemplate does in
    // the desktop rows.
    ready.insert("invoiceTemplateName", "Hausstil");
    // With all required steps done there is no next task and no bar, though the optional row is
    // still offered.
    QTest::newRow("ready") << QJsonArray{ready} << 844
                           << QStringList{"6 von 6 Pflichtschritten erledigt",
                                          "Dein Unternehmen ist startklar."}
                           << "" << false << QStringList()
                           << QStringList{"Name",    "Unternehmensart", "Steuer",
                                          "Adresse", "Dokumentdaten",   "Rechnungsvorlage"}
                           << QStringList{"Leistungsvorlagen anlegen"};
}

void OnboardingPageTest::handsetLayout()
{
    QFETCH(QJsonArray, companies);
    QFETCH(int, height);
    QFETCH(QString, next);
    QFETCH(bool, bottomBar);
    OnboardingRig s;
    s.serve(companies);
    s.showOnboarding(QSize(390, height));
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
    // separator of macro arguments.
    QTEST((QStringList{s.shownText("onboarding-progress-text"), s.shownText("onboarding-remaining-text")}),
          "progress");
    QCOMPARE(s.shownText("onboarding-next-title"), next);
    QCOMPARE(s.page->showsBottomBar(), bottomBar);
    QTEST(s.rowTitles("onboarding-group-open"), "open");
    QTEST(s.rowTitles("onboarding-group-done"), "done");
    QTEST(s.rowTitles("onboarding-group-optional"), "optional");

    if (bottomBar) {
        // The bar runs the next task; the window growing lower takes the bar away.
        s.click(s.shown<QPushButton>("onboarding-next-action"));
        QTRY_COMPARE(s.navigator->depth(), 2);
        s.goBack();
        // At 460 the window is too low for the bar, so it has to vanish while the page is open and
        // not just on the next start.
        s.window->resize(390, 460);
        QTRY_VERIFY(!s.page->showsBottomBar());
    } else if (!next.isEmpty()) {
        // The opposite way: a low window that grows to 844 must gain the bar. The finished
        // company, with no next task, takes neither branch.
        s.window->resize(390, 844);
        QTRY_VERIFY(s.page->showsBottomBar());
    }
}

void OnboardingPageTest::screenshots()
{
    // The pictures are for people to look at and nothing in them is checked, so an ordinary test
    // run skips this slot.
    if (qEnvironmentVariableIsEmpty("TORVANA_SCREENSHOT_DIR"))
        QSKIP("TORVANA_SCREENSHOT_DIR is not set");
    {
        OnboardingRig s;
        s.showNewAccount(QSize(1280, 860));
        saveScreenshot(s.window.get(), "onboarding-desktop-new");
    }
    {
        OnboardingRig s;
        s.serve({nameOnly()});
        // One customer in total, so that the launch rows in the picture show a count as well.
        s.rig.serveDocuments("/api/customers", page({}, 1));
        s.showOnboarding(QSize(1280, 860));
        saveScreenshot(s.window.get(), "onboarding-desktop-name");
        QScrollBar *scroll = s.page->scrollArea()->verticalScrollBar();
        // The maximum is the end of the list, whatever its height, so the picture shows the lower
        // part of the page.
        scroll->setValue(scroll->maximum());
        QTest::qWait(50);
        saveScreenshot(s.window.get(), "onboarding-desktop-name-bottom");
        // The same window goes from wide to narrow, so this picture also shows how an open page
        // changes its layout.
        s.window->resize(390, 844);
        QTest::qWait(100);
        scroll = s.page->scrollArea()->verticalScrollBar();
        scroll->setValue(0);
        QTest::qWait(50);
        saveScreenshot(s.window.get(), "onboarding-handset");
        scroll->setValue(scroll->maximum());
        QTest::qWait(50);
        saveScreenshot(s.window.get(), "onboarding-handset-bottom");
        scroll->setValue(0);
        // A height below the limit for the bottom bar, as in the low case of handsetLayout().
        s.window->resize(390, 460);
        QTest::qWait(100);
        saveScreenshot(s.window.get(), "onboarding-handset-low");
    }
    {
        OnboardingRig s;
        s.showNewAccount(QSize(390, 844));
        saveScreenshot(s.window.get(), "onboarding-handset-new");
    }
}

QTEST_MAIN(OnboardingPageTest)
#include "tst_onboarding_page.moc"

#include "auth/profile_security_page.h"
#include "core/app_controller.h"
#include "kit/data_list_error.h"
#include "kit/destination.h"
#include "kit/page_directory.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "shell/desktop_navigation.h"
#include "shell/home_shell.h"
#include "shell/shell_header.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QTest>

#include <functional>

using namespace torvana;
using namespace torvana::test;

namespace {

// The requests of one page's own data: the path, and where the core load asks the same path, a
// query key it leaves out (the list pages' "page") or a value only the page sends.
struct RefreshProbe
{
    RefreshProbe(QString probePath, QString probeQueryKey = {}, QString probeQueryValue = {})
        : path(std::move(probePath)), queryKey(std::move(probeQueryKey)),
          queryValue(std::move(probeQueryValue))
    {
    }

    QString path;
    QString queryKey;
    QString queryValue;
};

int refreshRequestCount(const StandInService &service, const RefreshProbe &probe)
{
    int count = 0;
    for (const StandInService::Request &request : service.requests(QStringLiteral("GET"), probe.path)) {
        if (!probe.queryKey.isEmpty() && !request.query.hasQueryItem(probe.queryKey))
            continue;
        if (!probe.queryValue.isEmpty() && request.queryValue(probe.queryKey) != probe.queryValue)
            continue;
        ++count;
    }
    return count;
}

// The first control of the page that takes the keyboard focus.
QWidget *refreshFocusTarget(QWidget *page)
{
    for (QWidget *child : page->findChildren<QWidget *>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && child->isVisible())
            return child;
    }
    return nullptr;
}

// The shell's destinations that fetch data of their own, and their requests.
struct RefreshDestinationRow
{
    Destination destination;
    RefreshProbe probe;
};
const QList<RefreshDestinationRow> refreshDestinationRows{
    {Destination::overview, {"/api/offers", "size", "1"}},
    {Destination::invoices, {"/api/invoices", "page", ""}},
    {Destination::offers, {"/api/offers", "page", ""}},
    {Destination::dunning, {"/api/dunning/candidates", "", ""}},
    {Destination::customers, {"/api/customers", "page", ""}},
    {Destination::invoiceDesigner, {"/api/invoice-design-templates", "", ""}},
};

// The one request each destination's own page load sends once (a list's page of ten; the core load
// asks for a hundred, the counts for one).
const QList<RefreshDestinationRow> refreshOnceRows{
    {Destination::invoices, {"/api/invoices", "size", "10"}},
    {Destination::offers, {"/api/offers", "size", "10"}},
    {Destination::dunning, {"/api/dunning/candidates", "", ""}},
    {Destination::customers, {"/api/customers", "size", "10"}},
    {Destination::invoiceDesigner, {"/api/invoice-design-templates", "", ""}},
};

// A page pushed above the shell, as the page directory builds it.
struct PushedRefreshPage
{
    const char *name;
    std::function<QWidget *(AppController &)> build;
    RefreshProbe probe;
};

const QList<PushedRefreshPage> &pushedRefreshPages()
{
    static const QList<PushedRefreshPage> pages{
        {"invoice detail",
         [](AppController &c) { return createInvoiceDetailPage(c, 7); },
         {"/api/invoices/7"}},
        {"offer detail", [](AppController &c) { return createOfferDetailPage(c, 8); }, {"/api/offers/8"}},
        {"customer detail",
         [](AppController &c) { return createCustomerDetailPage(c, 9); },
         {"/api/customers/9"}},
        {"invoice history",
         [](AppController &c) { return createInvoiceHistoryPage(c, 7); },
         {"/api/invoices/7"}},
        {"invoice list",
         [](AppController &c) { return createInvoiceListPage(c, false); },
         {"/api/invoices", "page"}},
        {"customer list",
         [](AppController &c) { return createCustomerListPage(c, false); },
         {"/api/customers", "page"}},
        {"dunning",
         [](AppController &c) { return createDunningPage(c, false); },
         {"/api/dunning/candidates"}},
        {"recurring list",
         [](AppController &c) { return createRecurringInvoiceListPage(c); },
         {"/api/recurring-invoices"}},
        {"recurring detail",
         [](AppController &c) { return createRecurringInvoiceDetailPage(c, 5); },
         {"/api/recurring-invoices/5"}},
        {"live chat",
         [](AppController &c) { return createLiveChatPage(c); },
         {"/api/live-chat/conversation"}},
        {"custom units", [](AppController &c) { return createCustomUnitsPage(c); }, {"/api/custom-units"}},
        {"team",
         [](AppController &c) { return createCompanyTeamPage(c, 1, QStringLiteral("Hofer Installationen")); },
         {"/api/companies/1/access"}},
        {"service templates",
         [](AppController &c) { return createServiceTemplatesPage(c); },
         {"/api/service-templates", "size", "200"}},
        {"profile and security",
         [](AppController &c) { return createProfileSecurityPage(c); },
         {"/api/auth/me"}},
        {"designer",
         [](AppController &c) { return createInvoiceDesignerPage(c); },
         {"/api/invoice-design-templates"}},
        {"notifications", [](AppController &c) { return createNotificationsPage(c); }, {"/api/companies"}},
    };
    return pages;
}

struct RefreshShellRig : ShellWindowRig
{
    RefreshShellRig()
    {
        rig.serveCompanies(QJsonArray{company(1, QStringLiteral("Hofer Installationen"))});
        rig.serveDocuments(QStringLiteral("/api/invoices"), page(documents(3)));
        rig.serveDocuments(QStringLiteral("/api/offers"), page(documents(2, 10)));
        rig.serveDocuments(QStringLiteral("/api/customers"), page(documents(2, 20)));
        rig.signIn();
        showShell(QSize(1280, 860));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(shell->findChild<DesktopNavigation *>());
        QTRY_VERIFY(!rig.controller->loading());
    }

    int requests(const RefreshProbe &probe) const { return refreshRequestCount(rig.service, probe); }
};

const QString kRefreshRefusedWait =
    QStringLiteral("Zu viele Anfragen. Bitte versuche es in 30 Sekunden erneut.");

StandInService::Answer refreshRefusedAnswer()
{
    StandInService::Answer answer = StandInService::error(
        429, QJsonObject{{QStringLiteral("message"), QStringLiteral("Zu viele Anfragen.")}});
    answer.withHeader("Retry-After", "30");
    return answer;
}

// How often the window says the wait in its snacks, shown and waiting, or, with `cards`, in the
// error cards in sight.
int refreshRefusedWaitsSaid(QWidget *window, bool cards)
{
    int said = 0;
    SnackMessenger *messenger = SnackMessenger::of(window);
    if (messenger->current() && messenger->current()->message == kRefreshRefusedWait)
        ++said;
    for (const AppNotice &notice : messenger->waiting())
        said += notice.message == kRefreshRefusedWait ? 1 : 0;
    if (!cards)
        return said;
    for (DataListError *card : window->findChildren<DataListError *>())
        said += card->isVisible() && card->messageLabel()->text() == kRefreshRefusedWait ? 1 : 0;
    return said;
}

} // namespace

class PageRefreshTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTestLook(); }

    // F5 (with the focus in the side navigation or in the page) and the header's "Aktualisieren"
    // reload what the shown destination fetched itself, once, and nothing of the hidden ones.
    void shellReloadsTheShownDestination_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("queryKey");
        QTest::addColumn<QString>("queryValue");
        QTest::addColumn<QString>("trigger");
        for (const RefreshDestinationRow &row : refreshDestinationRows) {
            for (const QString &trigger : {QStringLiteral("F5 in navigation"), QStringLiteral("F5 in page"),
                                           QStringLiteral("header")}) {
                const QString name = destinationLabel(row.destination) + QStringLiteral(", ") + trigger;
                QTest::newRow(qPrintable(name)) << int(row.destination) << row.probe.path
                                                << row.probe.queryKey << row.probe.queryValue << trigger;
            }
        }
    }
    void shellReloadsTheShownDestination()
    {
        QFETCH(int, destination);
        QFETCH(QString, path);
        QFETCH(QString, queryKey);
        QFETCH(QString, queryValue);
        QFETCH(QString, trigger);
        const RefreshProbe probe{path, queryKey, queryValue};
        RefreshShellRig s;
        const auto shown = Destination(destination);
        // Chosen in the side navigation, which keeps the focus.
        auto *item = s.key<QAbstractButton>(QStringLiteral("shell-tab-") + destinationLabel(shown));
        QVERIFY(item);
        QTest::mouseClick(item, Qt::LeftButton);
        item->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(s.shell->shownDestination(), shown);
        QWidget *page = s.shell->pageFor(shown);
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        QTRY_VERIFY(s.requests(probe) >= 1);
        QTRY_VERIFY(!s.rig.controller->loading());
        // The page's first load (which may follow the core load) is over before counting.
        QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
        const int before = s.requests(probe);
        const int companyLoads = s.rig.count(QStringLiteral("GET"), QStringLiteral("/api/companies"));
        QHash<int, int> onceBefore;
        for (const RefreshDestinationRow &other : refreshOnceRows)
            onceBefore.insert(int(other.destination), s.requests(other.probe));

        if (trigger == QStringLiteral("header")) {
            auto *refresh = s.key<QAbstractButton>(QStringLiteral("shell-refresh"));
            QTRY_VERIFY(refresh->isEnabled());
            QTest::mouseClick(refresh, Qt::LeftButton);
        } else {
            QWidget *focus = item;
            if (trigger == QStringLiteral("F5 in page")) {
                focus = refreshFocusTarget(page);
                QVERIFY2(focus, "the page has no control that takes the focus");
                focus->setFocus(Qt::TabFocusReason);
            }
            QCOMPARE(QApplication::focusWidget(), focus);
            QTest::keyClick(focus, Qt::Key_F5);
        }
        QTRY_VERIFY2(s.requests(probe) > before, qPrintable(path));
        // The core data comes along, as the header's refresh always did.
        QTRY_VERIFY(s.rig.count(QStringLiteral("GET"), QStringLiteral("/api/companies")) > companyLoads);
        // Once: the end of the core load does not load the shown list again, and the hidden
        // destinations load nothing.
        QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
        for (const RefreshDestinationRow &other : refreshOnceRows) {
            const int expected =
                onceBefore.value(int(other.destination)) + (other.destination == shown ? 1 : 0);
            QVERIFY2(s.requests(other.probe) == expected,
                     qPrintable(destinationLabel(other.destination) + QStringLiteral(": ") +
                                QString::number(s.requests(other.probe)) + QStringLiteral(" loads, not ") +
                                QString::number(expected)));
        }
    }

    // A page pushed above the shell takes F5 and its own top bar's "Aktualisieren".
    void pushedPageReloadsItself_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("trigger");
        for (int index = 0; index < pushedRefreshPages().size(); ++index) {
            for (const QString &trigger : {QStringLiteral("F5"), QStringLiteral("top bar")})
                QTest::newRow(qPrintable(QString::fromLatin1(pushedRefreshPages().at(index).name) +
                                         QStringLiteral(", ") + trigger))
                    << index << trigger;
        }
    }
    void pushedPageReloadsItself()
    {
        QFETCH(int, index);
        QFETCH(QString, trigger);
        const PushedRefreshPage &pushed = pushedRefreshPages().at(index);
        RefreshShellRig s;
        QWidget *page = pushed.build(*s.rig.controller);
        s.navigator->push(page);
        QTRY_VERIFY(page->isVisible());
        QTRY_VERIFY(s.requests(pushed.probe) >= 1);
        QTRY_VERIFY(!s.rig.controller->loading());

        // Every such page has "Aktualisieren" in its top bar; it is ready once the first load ended.
        QAbstractButton *button = nullptr;
        QTRY_VERIFY([&] {
            for (QAbstractButton *candidate : page->findChildren<QAbstractButton *>()) {
                if (candidate->accessibleName() == QStringLiteral("Aktualisieren") &&
                    candidate->isVisible() && candidate->isEnabled()) {
                    button = candidate;
                    return true;
                }
            }
            return false;
        }());
        // The profile's button stays enabled while its three loads run; a refresh waits for them.
        if (auto *profile = qobject_cast<ProfileSecurityPage *>(page))
            QTRY_VERIFY(!profile->isLoading());
        const int before = s.requests(pushed.probe);
        if (trigger == QStringLiteral("F5")) {
            QWidget *focus = refreshFocusTarget(page);
            if (focus)
                focus->setFocus(Qt::TabFocusReason);
            QTest::keyClick(focus ? focus : s.window.get(), Qt::Key_F5);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY2(s.requests(pushed.probe) > before, qPrintable(pushed.probe.path));
    }

    void refusedLoadSaysItsWait_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("refresh");
        QTest::newRow("invoices, F5") << int(Destination::invoices) << "/api/invoices" << true;
        QTest::newRow("offers, F5") << int(Destination::offers) << "/api/offers" << true;
        QTest::newRow("offers, opened") << int(Destination::offers) << "/api/offers" << false;
        QTest::newRow("customers, opened") << int(Destination::customers) << "/api/customers" << false;
        QTest::newRow("customers, F5") << int(Destination::customers) << "/api/customers" << true;
    }

    // The service refuses a list's load with 429 and "Retry-After: 30": the window says how long
    // to wait (in a snack once at the most), whether the core data's load was refused along with
    // it (F5) or not (the list opened while the core data stands).
    void refusedLoadSaysItsWait()
    {
        QFETCH(int, destination);
        QFETCH(QString, path);
        QFETCH(bool, refresh);
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        const auto keptSnacks =
            qScopeGuard([] { SnackMessenger::setDisplayDuration(std::chrono::milliseconds(4000)); });
        RefreshShellRig s;
        const auto shown = Destination(destination);
        if (refresh) {
            QVERIFY(s.shell->openDestination(shown));
            QTRY_VERIFY(s.shell->pageFor(shown) && s.shell->pageFor(shown)->isVisible());
            QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
            s.rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/companies"), refreshRefusedAnswer());
        }
        s.rig.service.on(QStringLiteral("GET"), path, refreshRefusedAnswer());
        const int before = s.rig.count(QStringLiteral("GET"), path);
        if (refresh) {
            QTest::keyClick(s.shell->pageFor(shown), Qt::Key_F5);
        } else {
            QVERIFY(s.shell->openDestination(shown));
            QTRY_VERIFY(s.shell->pageFor(shown) && s.shell->pageFor(shown)->isVisible());
        }
        QTRY_VERIFY(s.rig.count(QStringLiteral("GET"), path) > before);
        QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
        QTRY_VERIFY(refreshRefusedWaitsSaid(s.window.get(), true) >= 1);
        // One snack at the most, however many loads met the refusal: nothing more is on its way.
        QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
        QVERIFY(refreshRefusedWaitsSaid(s.window.get(), false) <= 1);
    }

    // Inside the shell a list has one "Aktualisieren": the header's.
    void embeddedPagesHaveNoSecondRefresh()
    {
        RefreshShellRig s;
        for (const Destination shown : {Destination::invoices, Destination::offers, Destination::dunning,
                                        Destination::customers, Destination::invoiceDesigner}) {
            QVERIFY(s.shell->openDestination(shown));
            QWidget *page = s.shell->pageFor(shown);
            QTRY_VERIFY(page && page->isVisible());
            for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
                QVERIFY2(
                    !(button->accessibleName() == QStringLiteral("Aktualisieren") && button->isVisible()),
                    qPrintable(destinationLabel(shown)));
            }
        }
    }
};

QTEST_MAIN(PageRefreshTest)
#include "tst_page_refresh.moc"

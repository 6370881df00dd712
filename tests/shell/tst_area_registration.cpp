/*
 * Shows that the shell is built from what areas register, by registering a made-up probe area and
 * following each of its contributions to the page it opens. An AreaRegistry is filled first and
 * handed to the shell or the router, which then offer its destinations, palette entries, create
 * entries, More rows and routes. Every probe page carries the name of what opened it, so a test
 * can tell which contribution was used. The registry is declared before the rig or window that
 * uses it and therefore outlives it.
 */
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/area_glyphs.h"
#include "kit/area_registry.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "shell/app_router.h"
#include "shell/authenticated_link_gate.h"
#include "shell/command_palette.h"
#include "shell/create_sheet.h"
#include "shell/desktop_navigation.h"
#include "shell/home_shell.h"
#include "shell/more_page.h"
#include "shell/safe_incoming_link_page.h"
#include "shell/shell_nav_item.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The page every contribution of the probe area opens, named after what opened it.
QWidget *probePage(const QString &openedBy)
{
    auto *page = new QLabel(openedBy);
    page->setObjectName(QStringLiteral("probe-page"));
    return page;
}

// Gives an empty string when the navigator shows something else, such as the shell itself. Pages
// of destinations sit inside the shell, so they are reached through pageFor instead.
QString shownProbe(Navigator *navigator)
{
    auto *page = qobject_cast<QLabel *>(navigator->currentPage());
    return page && page->objectName() == QLatin1String("probe-page") ? page->text() : QString();
}

void addDestination(AreaRegistry &registry, Destination destination, int order, bool handset = true)
{
    DestinationContribution contribution;
    contribution.destination = destination;
    contribution.order = order;
    contribution.handset = handset;
    // The destination is captured by value because the page is built later, after this function
    // has returned.
    contribution.buildPage = [destination](const DestinationContext &) {
        return probePage(destinationLabel(destination));
    };
    registry.addDestination(contribution);
}

// The text is taken by value because a coroutine can outlive the caller's string while it waits
// for the answer. The controller is a reference and has to live until the request is done.
QCoro::Task<QList<QJsonObject>> searchProbes(AppController &controller, qint64 companyId, QString text)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    query.insert(QStringLiteral("search"), text);
    const RequestOptions options = RequestOptions().withQuery(query);
    const QJsonValue answer =
        co_await controller.request(QStringLiteral("GET"), QStringLiteral("/api/probes"), options);
    co_return pageContent(answer);
}

// An area that exists only in this test: it contributes to every place the shell offers.
void registerProbeArea(AreaRegistry &registry)
{
    // With order 20 the destination comes after the overview, which probeRegistry registers with
    // 10.
    addDestination(registry, Destination::dunning, 20);

    PaletteActionContribution action;
    action.title = QStringLiteral("Probenlager");
    action.icon = Icon(AreaIcon::list);
    // The keyword does not occur in the title, so typing "muster" finds this action by its keyword
    // alone.
    action.keywords = QStringLiteral("muster");
    action.order = 10;
    action.buildPage = [](AppController &) { return probePage(QStringLiteral("palette action")); };
    registry.addPaletteAction(action);

    PaletteSearchContribution search;
    search.group = QStringLiteral("Proben");
    search.search = searchProbes;
    search.hit = [](AppController &, const QJsonObject &record) {
        PaletteHit hit;
        // The id makes the key unique within the group: the record with id 5 gets "probe-5", which
        // is also the end of its row's object name.
        hit.key = QStringLiteral("probe-") + QString::number(asInt(record.value(QStringLiteral("id"))));
        hit.title = asString(record.value(QStringLiteral("name")));
        // The title is copied into the closure, because the local hit is gone by the time the page
        // is built.
        hit.buildPage = [title = hit.title] { return probePage(QStringLiteral("hit ") + title); };
        return hit;
    };
    registry.addSearchProvider(search);

    CreateEntryContribution create;
    create.key = QStringLiteral("create-probe");
    create.icon = Icon(AreaIcon::list);
    create.title = QStringLiteral("Probe");
    create.subtitle = QStringLiteral("Eine neue Probe");
    create.buildPage = [](AppController &) { return probePage(QStringLiteral("create entry")); };
    registry.addCreateEntry(create);

    MoreRowContribution row;
    row.group = MoreGroup::evaluate;
    // The optional result lets an area decline to show a row for the given controller; the probe
    // area does not use that.
    row.row = [](AppController &) -> std::optional<MoreRow> {
        MoreRow more;
        more.icon = Icon(AreaIcon::list);
        more.title = QStringLiteral("Probenlager");
        more.subtitle = QStringLiteral("Alle Proben");
        more.key = QStringLiteral("more-probe");
        more.buildPage = [] { return probePage(QStringLiteral("more row")); };
        return more;
    };
    registry.addMoreRow(row);

    RouteContribution route;
    // The router picks a page by this kind. The test below reaches it through the path
    // /dashboard/mahnungen.
    route.kind = AppRouteKind::dunning;
    route.buildPage = [](AppController &, const AppRouteMatch &) {
        return probePage(QStringLiteral("route"));
    };
    registry.addRoute(route);
}

// The probe area beside the shell's overview and More page.
AreaRegistry probeRegistry()
{
    AreaRegistry registry;
    addDestination(registry, Destination::overview, 10);
    registerProbeArea(registry);
    registerMoreDestination(registry);
    return registry;
}

QStringList tabNames(QWidget *window)
{
    // The names follow the order of the children in the object tree, which is what the order
    // checks below compare.
    QStringList names;
    for (auto *item : window->findChildren<ShellNavItem *>())
        names << item->objectName();
    return names;
}

} // namespace

class AreaRegistrationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook();
        // Messages stay for 20 seconds, well beyond the 5 seconds that the QTRY macros wait by
        // default.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(20000));
    }

    void destinationsFollowTheRegisteredOrder()
    {
        // Registered in an order unlike the expected one, so only sorting can give the right
        // result. More comes first here but is expected after the customers with 30, so its own
        // order must be higher.
        AreaRegistry registry;
        registerMoreDestination(registry);
        addDestination(registry, Destination::customers, 30, false);
        addDestination(registry, Destination::offers, 20);
        addDestination(registry, Destination::invoices, 20);
        addDestination(registry, Destination::overview, 10);

        ShellWindowRig s;
        s.rig.signIn();
        s.showShell(QSize(1280, 860), &registry);
        QTRY_VERIFY(s.shell->findChild<DesktopNavigation *>());
        // Ascending order; equal orders keep the order of registration.
        QCOMPARE(tabNames(s.window.get()),
                 (QStringList{"shell-tab-Übersicht", "shell-tab-Angebote", "shell-tab-Rechnungen",
                              "shell-tab-Kunden", "shell-tab-Mehr"}));
        // The navigator's page is the shell, not a probe page, so the helper returns an empty
        // string. The overview's page is inside the shell.
        QCOMPARE(shownProbe(s.navigator), QString());
        QCOMPARE(qobject_cast<QLabel *>(s.shell->pageFor(Destination::overview))->text(),
                 QStringLiteral("Übersicht"));

        s.tap("shell-tab-Kunden");
        QCOMPARE(s.shell->shownDestination(), Destination::customers);
        QVERIFY(s.shell->pageFor(Destination::customers)->isVisible());

        // The handset leaves the desktop-only destination out.
        s.window->resize(390, 844);
        // The shell swaps its layout at its own pace after the resize, so the disappearance is
        // awaited before the tabs are read.
        QTRY_VERIFY(!s.shell->findChild<DesktopNavigation *>());
        QCOMPARE(tabNames(s.window.get()), (QStringList{"shell-tab-Übersicht", "shell-tab-Angebote",
                                                        "shell-tab-Rechnungen", "shell-tab-Mehr"}));
    }

    void unregisteredDestinationIsNotOpened()
    {
        AreaRegistry registry = probeRegistry();
        ShellWindowRig s;
        s.rig.signIn();
        s.showShell(QSize(1280, 860), &registry);
        // A refused request returns false and leaves the shown destination and its page as they
        // were.
        QVERIFY(!s.shell->openDestination(Destination::customers));
        QCOMPARE(s.shell->shownDestination(), Destination::overview);
        QVERIFY(s.shell->pageFor(Destination::overview)->isVisible());
        QVERIFY(s.shell->openDestination(Destination::dunning));
        QCOMPARE(qobject_cast<QLabel *>(s.shell->pageFor(Destination::dunning))->text(),
                 QStringLiteral("Mahnungen"));
    }

    void paletteOffersTheAreasActionsAndHits()
    {
        AreaRegistry registry = probeRegistry();
        ShellWindowRig s;
        // The company's id 4 comes back below as the companyId of the search request.
        s.rig.serveCompanies(QJsonArray{company(4, "Probe GmbH")});
        s.rig.service.on(
            "GET", "/api/probes",
            StandInService::json(page(QJsonArray{QJsonObject{{"id", 5}, {"name", "Musterprobe"}}})));
        s.rig.signIn();
        s.showShell(QSize(1280, 860), &registry);

        QTest::keyClick(s.window.get(), Qt::Key_K, Qt::ControlModifier);
        CommandPalettePage *palette = nullptr;
        // The assignment inside the check is repeated until the palette exists, so the pointer is
        // valid from here on.
        QTRY_VERIFY((palette = s.window->findChild<CommandPalettePage *>("command-palette")));
        QStringList actionKeys;
        for (const CommandPaletteEntry &entry : palette->entries())
            actionKeys << entry.key;
        // "Gehe zu" for the shown destinations but not More, then the area's own page.
        QCOMPARE(actionKeys, (QStringList{"action-Gehe zu-Übersicht", "action-Gehe zu-Mahnungen",
                                          "action-Gehe zu-Probenlager"}));

        QTest::keyClicks(palette->field(), "muster");
        // "muster" matches the action's keyword and the served record "Musterprobe". Actions come
        // first and hits after them, so the last entry is the hit.
        QTRY_VERIFY(palette->entries().size() == 2 && palette->entries().last().key == "probe-5");
        QCOMPARE(palette->entries().first().title, QStringLiteral("Probenlager"));
        QCOMPARE(palette->entries().last().group, QStringLiteral("Proben"));
        // The requests are kept in one variable because both iterators must belong to the same
        // container.
        const auto searches = s.rig.service.requests();
        const auto probe = std::find_if(searches.begin(), searches.end(),
                                        [](const auto &request) { return request.path == "/api/probes"; });
        QVERIFY(probe != searches.end());
        QCOMPARE(probe->queryValue("search"), QStringLiteral("muster"));
        QCOMPARE(probe->queryValue("companyId"), QStringLiteral("4"));

        auto *row = s.key<QWidget>("command-palette-row-probe-5");
        // A click goes to a position in the widget, so the row must be laid out and visible first.
        QTRY_VERIFY(row && row->isVisible());
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(shownProbe(s.navigator), QStringLiteral("hit Musterprobe"));
    }

    void paletteHintNamesTheSearchedGroups_data()
    {
        QTest::addColumn<bool>("probeOnly");
        QTest::addColumn<QString>("expected");
        // Without a registry of its own the rig shows the application's areas, whose groups are
        // joined with commas and a final "und".
        QTest::newRow("every area")
            << false << "Gib mindestens 2 Zeichen ein, um Rechnungen, Angebote und Kunden zu finden.";
        QTest::newRow("one provider") << true << "Gib mindestens 2 Zeichen ein, um Proben zu finden.";
    }
    void paletteHintNamesTheSearchedGroups()
    {
        QFETCH(bool, probeOnly);
        QFETCH(QString, expected);
        AreaRegistry registry = probeRegistry();
        ShellWindowRig s;
        s.rig.signIn();
        s.showShell(QSize(1280, 860), probeOnly ? &registry : nullptr);
        QTest::keyClick(s.window.get(), Qt::Key_K, Qt::ControlModifier);
        CommandPalettePage *palette = nullptr;
        QTRY_VERIFY((palette = s.window->findChild<CommandPalettePage *>("command-palette")));
        // One character is below the minimum of two, so the hint appears in place of a search.
        QTest::keyClicks(palette->field(), "x");
        TextLabel *hint = nullptr;
        QTRY_VERIFY((hint = s.window->findChild<TextLabel *>("command-palette-hint")));
        QCOMPARE(hint->text(), expected);
    }

    void createSheetAndMorePageOpenTheAreasPages()
    {
        AreaRegistry registry = probeRegistry();
        ShellWindowRig s;
        s.rig.serveCompanies(QJsonArray{company(4, "Probe GmbH")});
        s.rig.signIn();
        s.showShell(QSize(390, 844), &registry);

        s.tap("shell-create");
        QWidget *tile = nullptr;
        QTRY_VERIFY((tile = s.key("create-probe")) && tile->isVisible());
        // The sheet offers what is registered and nothing built in, so the invoice entry is
        // missing here.
        QVERIFY(!s.key("create-invoice"));
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_COMPARE(shownProbe(s.navigator), QStringLiteral("create entry"));
        s.navigator->pop();
        // Back at depth 1 the shell is the current page again, which the next step needs.
        QTRY_COMPARE(s.navigator->depth(), 1);

        QVERIFY(s.shell->openDestination(Destination::more));
        QWidget *row = nullptr;
        QTRY_VERIFY((row = s.key("more-probe")) && row->isVisible());
        // Only the areas' rows: the customers' row is not registered here.
        QVERIFY(!s.key("more-customers"));
        // A group heading appears only when an area has put a row in it: the probe row sits in
        // "Auswerten", and "Arbeiten" has none.
        QVERIFY(s.key("more-group-Auswerten"));
        QVERIFY(!s.key("more-group-Arbeiten"));
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(shownProbe(s.navigator), QStringLiteral("more row"));
    }

    void routerShowsTheRegisteredPage()
    {
        AreaRegistry registry = probeRegistry();
        ControllerRig rig;
        // The controller is booted and signed in before the router exists, so the gate can let the
        // link through at once.
        await(rig.controller->boot());
        rig.signIn();
        QWidget window;
        auto *navigator = new Navigator(&window);
        navigator->resize(800, 600);
        auto *router = new AppRouter(*rig.controller, navigator, registry);
        window.resize(800, 600);
        window.show();

        // Behind the sign-in gate, as every dashboard link.
        router->go(QStringLiteral("/dashboard/mahnungen"));
        // The gate is the navigator's page and holds the real page inside it, so the probe is read
        // from the gate and not through shownProbe.
        auto *gate = qobject_cast<AuthenticatedLinkGate *>(navigator->currentPage());
        QVERIFY(gate);
        // The key tells the linked page apart from whatever the gate shows to someone who is not
        // signed in.
        QCOMPARE(gate->currentKey(), AuthenticatedLinkGate::kPageKey);
        QCOMPARE(qobject_cast<QLabel *>(gate->currentScreen())->text(), QStringLiteral("route"));

        // A kind no area registered leads to the safe page.
        router->go(QStringLiteral("/dashboard/kunden/12"));
        QVERIFY(qobject_cast<SafeIncomingLinkPage *>(navigator->currentPage()));
    }
};

QTEST_MAIN(AreaRegistrationTest)
#include "tst_area_registration.moc"

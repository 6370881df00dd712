#include "company/companies_page.h"
#include "company/company_editor_page.h"
#include "company/company_team_page.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "dashboard/notifications_page.h"
#include "dashboard/overview_page.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/area_registry.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/snack_messenger.h"
#include "offers/offer_editor_page.h"
#include "platform/app_lifecycle_source.h"
#include "platform/display_settings.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"
#include "platform/page_close_guard.h"
#include "recurring/recurring_invoice_list_page.h"
#include "shell/company_brand_mark.h"
#include "shell/create_sheet.h"
#include "shell/desktop_navigation.h"
#include "shell/home_shell.h"
#include "shell/mobile_bottom_navigation.h"
#include "shell/placeholder_page.h"
#include "shell/shell_header.h"
#include "shell/shell_icon_button.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

using namespace torvana;
using namespace torvana::test;

namespace {

// The tests count requests on these two paths: a GET of the companies marks one core data load, a
// POST of the heartbeat marks the app being active.
const QString kCompanies = QStringLiteral("/api/companies");
const QString kHeartbeat = QStringLiteral("/api/presence/heartbeat");

// The order counts, because it is compared with the shell's own list entry by entry. All handset
// labels also occur in the desktop list, so a loop over the desktop labels covers both layouts.
const QStringList kDesktopLabels{"Übersicht", "Rechnungen",          "Angebote",          "Mahnungen",
                                 "Kunden",    "Transaktionsanalyse", "Rechnungsdesigner", "Mehr"};
const QStringList kHandsetLabels{"Übersicht", "Rechnungen", "Angebote", "Mehr"};

// The default user. The two words of the display name give the initials "AB" that the branding
// rows expect.
QJsonObject homeShellAnna()
{
    return QJsonObject{{"id", 7}, {"email", "anna@example.at"}, {"displayName", "Anna Berger"}};
}

// Builds a logo in memory, so no image file is needed. The 64 by 40 size matters:
// brandMarkShowsImageOrInitials() derives its expected width from it, and a different ratio here
// breaks that test.
QString pngDataUrl(const QColor &color = QColor(0x0E, 0x7C, 0x43))
{
    QImage image(64, 40, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Counts the K presses that reach it, so a test sees what the shell left alone.
class KeyRecorder : public QWidget
{
public:
    KeyRecorder()
    {
        setObjectName("key-recorder");
        setFocusPolicy(Qt::StrongFocus);
    }
    // Stays at 0 when the shell takes the key before the focused widget gets it.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // A test's key click also presses the modifier keys themselves.
        if (event->key() == Qt::Key_K)
            ++presses;
        // Accepting every key stops Qt from offering it to the parent widgets, so a press that
        // arrives here ends here.
        event->accept();
    }
};

// The palette stand-in throws through this plain function: g++ 12 mishandles temporaries in
// throw expressions of coroutine bodies.
[[noreturn]] void homeShellTestFailPalette()
{
    throw ApiError(QStringLiteral("Palette kaputt"), 0);
}

} // namespace

// A palette that stays open until the test closes it with a choice.
class HeldPalette : public QObject
{
    Q_OBJECT

public:
    // Counts runs of the palette, not closings, so it shows at once whether a key press started
    // one.
    int opened = 0;
    std::optional<ShellPaletteChoice> choice;

    // The lambda keeps a bare pointer to this object, so the HeldPalette must be alive whenever
    // the shell runs it. The capture lives in the function object and not in the coroutine, so the
    // called runner also has to stay in place until its task ends.
    CommandPaletteRunner runner()
    {
        return [this](QWidget *, QList<ShellDestination>) -> QCoro::Task<std::optional<ShellPaletteChoice>> {
            // Counting comes before the first suspension. A QCoro task runs eagerly up to that
            // point, so a test can compare the count right after the key press without waiting.
            ++opened;
            // Suspends until close() emits the signal. This keeps the palette open for as long as
            // the test wants.
            co_await qCoro(this, &HeldPalette::closed);
            co_return choice;
        };
    }
    // Without an argument it answers like a palette dismissed without a choice, and also clears
    // what an earlier close() left behind.
    void close(std::optional<ShellPaletteChoice> answer = std::nullopt)
    {
        // The answer has to be stored before the signal, because the signal resumes the runner and
        // the runner then returns this field.
        choice = std::move(answer);
        emit closed();
    }

signals:
    void closed();
};

namespace {

// A signed-in controller and a window whose navigator holds the shell as its first page.
struct ShellRig : ShellWindowRig
{
    // The order matters: the user is signed in before the shell appears, the layout of the given
    // width must stand next, and the startup load must be over last. Tests take their request
    // counts after this point, so a load still running would spoil them.
    explicit ShellRig(QSize size, const QJsonObject &user = homeShellAnna(), const AreaRegistry *areas = nullptr)
    {
        rig.signIn(user);
        showShell(size, areas);
        // 900 is the first desktop width: 900 waits for the desktop layout, 899 for the handset
        // one. resizeTo() has to use the same limit.
        waitForLayout(size.width() >= 900);
        // Without a company the overview loads the core data once after its first frame.
        QTest::qWait(20);
        // loading() is also false before the load has begun. The short wait above gives it time to
        // start, so that this check sees its end.
        QTRY_VERIFY(!rig.controller->loading());
    }

    // Resizes the window and waits until the shell shows the layout of that width.
    void resizeTo(QSize size)
    {
        // The shell may swap its layout after the resize returns, so pointers to navigation
        // controls taken before this call should be looked up again afterwards.
        window->resize(size);
        waitForLayout(size.width() >= 900);
    }

    // Tells the layouts apart by the desktop navigation alone: present means desktop, absent means
    // handset. When narrowing it therefore waits until the old navigation has really left the
    // widget tree.
    void waitForLayout(bool desktop)
    {
        QTRY_VERIFY((shell->findChild<DesktopNavigation *>() != nullptr) == desktop);
    }

    // Looks through the whole window, so it also finds controls on pages pushed above the shell.
    // The result is null when the name is absent or the widget is not a T, and tests use that null
    // to prove that a layout lacks a control. Widgets that are not buttons need their type spelled
    // out, as in key<QWidget>("shell-user-email").
    template <typename T = QAbstractButton> T *key(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    // Reads the title through the pointer unchecked, so the shell header must be in the window.
    QString title() const { return key<ShellHeaderTitle>("shell-title")->text(); }
};

// Gives a placeholder page a field and enough height to scroll, as a real page has.
// The scrolling body of a destination page, built or still a placeholder.
PageScrollArea *scrollAreaOf(QWidget *page)
{
    // A placeholder hands out its scroll area itself. For a built page the first one found among
    // its descendants is taken, and a null page or one without a scroll area gives null.
    if (auto *placeholder = qobject_cast<PlaceholderPage *>(page))
        return placeholder->scrollArea();
    return page ? page->findChild<PageScrollArea *>() : nullptr;
}

// Inserts the field and the filler behind the page's first item and returns the field, which the
// page's layout now owns. The result is null when the page has no scroll area.
QLineEdit *fillPage(QWidget *page)
{
    PageScrollArea *area = scrollAreaOf(page);
    if (!area)
        return nullptr;
    auto *field = new QLineEdit;
    field->setObjectName("probe-field");
    area->contentLayout()->insertWidget(1, field);
    auto *filler = new QWidget;
    // Taller than any window used here. In the 860 pixel window the scroll range is at least 2400
    // - 860 = 1540, well above the positions 420 and 600 that the tests scroll to.
    filler->setFixedHeight(2400);
    area->contentLayout()->insertWidget(2, filler);
    return field;
}

// The destination a label of the navigation stands for.
Destination shownAs(const QString &label)
{
    // Tries the values from 0 up to Destination::more, so it relies on the enumeration being
    // gapless and on "more" being its last value. A destination numbered higher would not be
    // found.
    for (int value = 0; value <= int(Destination::more); ++value) {
        if (destinationLabel(Destination(value)) == label)
            return Destination(value);
    }
    // Ends the whole test program, since a label unknown here is a mistake in a test table and not
    // a result of the shell.
    qFatal("no destination is shown as %s", qPrintable(label));
}

// The page must have a scroll area; the pointer is used without a check.
QScrollBar *scrollBarOf(QWidget *page)
{
    return scrollAreaOf(page)->verticalScrollBar();
}

} // namespace

// Qt Test runs the private slots as tests, once for each row of the matching _data slot, with
// init() before and cleanup() after each run. Tests build their own rig, so they share nothing but
// the global settings that these slots control.
class HomeShellTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Motion is left as it is here because init() and cleanup() switch it for each run.
        applyTestLook(TestMotion::unchanged);
        // Twenty seconds is longer than the five seconds a QTRY check polls by default, so a snack
        // cannot expire while a test is still looking for it.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(20000));
    }
    // Transitions are cut short for the tests by default. A test about an animation has to turn
    // motion back on itself, before it builds its rig.
    void init() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup()
    {
        // The reset belongs here and not at the end of a test, because a failed check returns from
        // the test at once and would skip it. A fixed clock left behind would change the time for
        // the following tests.
        DisplaySettings::instance().setReduceMotion(false);
        Clock::setNowForTesting(std::nullopt);
    }

    void destinationsFollowTheWidth_data();
    void destinationsFollowTheWidth();
    void switchingAwayAndBackKeepsPageState_data();
    void switchingAwayAndBackKeepsPageState();
    void narrowingKeepsSelectionSensible_data();
    void narrowingKeepsSelectionSensible();
    void tappingShownDestinationScrollsToTop();
    void openDestinationAnswers_data();
    void openDestinationAnswers();
    void accountButtonOpensMore();
    void userAndBrand_data();
    void userAndBrand();
    void accountTooltipShowsTheNameAsText();
    void notificationsAndCreatePushPages();

    void lifecycleReachesController_data();
    void lifecycleReachesController();
    void refreshRunsCoreLoadAndWaitsForIt();
    void failedRefreshShowsSnack_data();
    void failedRefreshShowsSnack();

    void shortcutOpensPalette_data();
    void shortcutOpensPalette();
    void paletteDestinationClosesPagesAbove();
    void paletteStaysShutWhileADialogIsUp();
    void paletteDestinationAsksAGuardedPage();
    void palettePageChoiceIsPushed();
    void failingPaletteCanOpenAgain();
    void closedShellLeavesKeysAlone();

    void companyLogoBytes_data();
    void companyLogoBytes();
    void brandMarkShowsImageOrInitials_data();
    void brandMarkShowsImageOrInitials();
    void factoryPagesCarryTheirTitles();

    void screenshots();
};

void HomeShellTest::destinationsFollowTheWidth_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("labels");
    // Position of the create button in the bottom bar, counted from 0; -1 means that the layout
    // has none.
    QTest::addColumn<int>("createAt");

    QTest::newRow("desktop") << QSize(1280, 860) << kDesktopLabels << -1;
    // This row and the next sit on both sides of the limit: 900 still gets eight destinations, 899
    // gets four and the create button.
    QTest::newRow("desktop at 900") << QSize(900, 700) << kDesktopLabels << -1;
    QTest::newRow("tablet") << QSize(899, 700) << kHandsetLabels << 2;
    QTest::newRow("handset") << QSize(390, 844) << kHandsetLabels << 2;
}

void HomeShellTest::destinationsFollowTheWidth()
{
    QFETCH(QSize, size);
    QFETCH(QStringList, labels);
    QFETCH(int, createAt);
    ShellRig s(size);

    QStringList shown;
    for (const ShellDestination &destination : s.shell->destinations())
        shown << destination.label();
    QCOMPARE(shown, labels);
    // Goes through all eight desktop labels at either width, so on a handset it also proves that
    // the four tabs in excess are missing and not merely hidden.
    for (const QString &label : kDesktopLabels) {
        auto *tab = s.key("shell-tab-" + label);
        QCOMPARE(tab != nullptr, labels.contains(label));
        if (tab)
            QVERIFY(tab->isVisible());
    }

    auto *create = s.key("shell-create");
    // With createAt = 2 the button must exist, with -1 it must not. Both directions are checked by
    // this one comparison.
    QCOMPARE(create != nullptr, createAt >= 0);
    if (create) {
        // Third of five: between "Rechnungen" and "Angebote".
        const QList<QWidget *> bar = s.shell->findChild<MobileBottomNavigation *>()->barControls();
        QCOMPARE(bar.size(), 5);
        QCOMPARE(bar.indexOf(create), createAt);
        QCOMPARE(bar.at(1)->objectName(), QStringLiteral("shell-tab-Rechnungen"));
        QCOMPARE(bar.at(3)->objectName(), QStringLiteral("shell-tab-Angebote"));
        QCOMPARE(create->accessibleName(), QStringLiteral("Neu erstellen"));
        // The list order alone does not prove the placing on screen, so the horizontal positions
        // are compared too.
        QVERIFY(create->x() > bar.at(1)->x() && create->x() < bar.at(3)->x());
        // The refresh button belongs to the desktop layout and the account button to the handset
        // one. The other branch checks the reverse.
        QVERIFY(!s.key("shell-refresh"));
    } else {
        QVERIFY(s.key("shell-refresh")->isVisible());
        QVERIFY(!s.key("shell-account"));
    }
    QCOMPARE(s.title(), QStringLiteral("Übersicht"));
    QVERIFY(s.key("shell-tab-Übersicht")->isChecked());
}

void HomeShellTest::switchingAwayAndBackKeepsPageState_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("desktop") << QSize(1280, 860);
    QTest::newRow("handset") << QSize(390, 844);
}

void HomeShellTest::switchingAwayAndBackKeepsPageState()
{
    QFETCH(QSize, size);
    ShellRig s(size);

    // Only the first destination is built; the rest wait as empty stand-ins.
    QVERIFY(s.shell->pageFor(Destination::overview));
    QVERIFY(!s.shell->pageFor(Destination::invoices));
    QVERIFY(s.key<QWidget>("shell-page-placeholder-Rechnungen"));
    // The shell starts with the overview already counted as visited.
    QCOMPARE(s.shell->visited(), QList<Destination>{Destination::overview});

    s.tap("shell-tab-Rechnungen");
    QCOMPARE(s.title(), QStringLiteral("Rechnungen"));
    // A QPointer turns null when the page is deleted, so the later checks can tell a page that was
    // hidden from one that was destroyed.
    const QPointer<QWidget> invoices = s.shell->pageFor(Destination::invoices);
    QVERIFY(invoices);
    QCOMPARE(invoices->objectName(), QStringLiteral("shell-page-Rechnungen"));
    QVERIFY(!s.key<QWidget>("shell-page-placeholder-Rechnungen"));
    QVERIFY(invoices->isVisible());

    QLineEdit *field = fillPage(invoices);
    QVERIFY(field);
    QTRY_VERIFY(field->isVisible());
    field->setFocus();
    QTest::keyClicks(field, "Mustermann GmbH");
    QScrollBar *bar = scrollBarOf(invoices);
    // The range grows only once the layout has taken in the filler. Setting 420 earlier would
    // clamp it to the old, smaller maximum.
    QTRY_VERIFY(bar->maximum() > 500);
    bar->setValue(420);

    s.tap("shell-tab-Angebote");
    QCOMPARE(s.title(), QStringLiteral("Angebote"));
    // Checks that the page still exists before the next line asks it whether it is visible.
    QVERIFY(invoices);
    QVERIFY(!invoices->isVisible());
    s.tap("shell-tab-Übersicht");
    s.tap("shell-tab-Rechnungen");

    // Same object, same text, same scroll position: the page was hidden and shown again, not
    // rebuilt.
    QCOMPARE(s.shell->pageFor(Destination::invoices), invoices.data());
    QVERIFY(invoices->isVisible());
    QCOMPARE(field->text(), QStringLiteral("Mustermann GmbH"));
    QCOMPARE(bar->value(), 420);
    // Returning adds no second entry. The path was overview, invoices, offers, overview, invoices:
    // five stops but three entries.
    QCOMPARE(s.shell->visited(),
             (QList<Destination>{Destination::overview, Destination::invoices, Destination::offers}));
    QVERIFY(s.key("shell-tab-Rechnungen")->isChecked());
    QVERIFY(!s.key("shell-tab-Übersicht")->isChecked());
}

void HomeShellTest::narrowingKeepsSelectionSensible_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("shownOnHandset");

    // The position decides when a label is missing on the handset. "Kunden" has index 4, beyond
    // the four handset entries, so the first one is shown. "Mahnungen" has index 3, where the
    // handset has "Mehr". "Angebote" has index 2 in both lists.
    QTest::newRow("fifth of eight falls back to the first") << "Kunden"
                                                            << "Übersicht";
    QTest::newRow("fourth of eight shows the fourth of four") << "Mahnungen"
                                                              << "Mehr";
    QTest::newRow("shared destination stays") << "Angebote"
                                              << "Angebote";
}

void HomeShellTest::narrowingKeepsSelectionSensible()
{
    QFETCH(QString, selected);
    QFETCH(QString, shownOnHandset);
    ShellRig s(QSize(1280, 860));

    s.tap("shell-tab-" + selected);
    const QPointer<QWidget> overview = s.shell->pageFor(Destination::overview);
    // Held weakly, since for a desktop-only destination the page is expected to disappear below.
    const QPointer<QWidget> selectedPage = s.shell->pageFor(shownAs(selected));
    QVERIFY(overview && selectedPage);

    s.resizeTo(QSize(390, 844));
    QCOMPARE(s.shell->shownLabel(), shownOnHandset);
    QCOMPARE(s.title(), shownOnHandset);
    QVERIFY(s.key("shell-tab-" + shownOnHandset)->isChecked());
    QVERIFY(s.shell->pageFor(shownAs(shownOnHandset))->isVisible());
    // Pages of destinations that exist at both widths live on; the others go.
    QCOMPARE(s.shell->pageFor(Destination::overview), overview.data());
    // Polls because the removal may finish only after the event loop has run again. The pointer
    // stays valid for "Angebote", which both layouts have.
    if (!kHandsetLabels.contains(selected))
        QTRY_VERIFY(!selectedPage);

    // Widening brings back the destination chosen on the desktop, not the one shown in between.
    // For "Kunden" the first page is gone by now, so a newly built one must be visible.
    s.resizeTo(QSize(1280, 860));
    QCOMPARE(s.shell->shownLabel(), selected);
    QCOMPARE(s.title(), selected);
    QVERIFY(s.key("shell-tab-" + selected)->isChecked());
    QVERIFY(s.shell->pageFor(shownAs(selected))->isVisible());
    QCOMPARE(s.shell->pageFor(Destination::overview), overview.data());
}

void HomeShellTest::tappingShownDestinationScrollsToTop()
{
    // Undoes what init() set, because with reduced motion there would be no easing to observe.
    DisplaySettings::instance().setReduceMotion(false);
    ShellRig s(QSize(1280, 860));
    s.tap("shell-tab-Rechnungen");
    const QPointer<QWidget> page = s.shell->pageFor(Destination::invoices);
    fillPage(page);
    QScrollBar *bar = scrollBarOf(page);
    // Waits until 600 is a reachable position; otherwise the value set next would be cut to a
    // smaller one.
    QTRY_VERIFY(bar->maximum() > 600);
    bar->setValue(600);

    // The destination is already shown, so this second tap must not switch anything, only scroll.
    s.tap("shell-tab-Rechnungen");
    // It eases back instead of jumping, and the page is not rebuilt.
    QVERIFY(bar->value() > 0);
    QTRY_COMPARE(bar->value(), 0);
    QCOMPARE(s.shell->pageFor(Destination::invoices), page.data());
    QCOMPARE(s.shell->shownLabel(), QStringLiteral("Rechnungen"));
}

void HomeShellTest::openDestinationAnswers_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("label");
    // The expected return value of openDestination(): true when the current layout has the
    // destination. With false the shell stays on the overview.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("shown");

    QTest::newRow("desktop Kunden") << QSize(1280, 860) << "Kunden" << true << "Kunden";
    QTest::newRow("desktop Mahnungen") << QSize(1280, 860) << "Mahnungen" << true << "Mahnungen";
    QTest::newRow("handset Kunden") << QSize(390, 844) << "Kunden" << false << "Übersicht";
    QTest::newRow("handset Mahnungen") << QSize(390, 844) << "Mahnungen" << false << "Übersicht";
    QTest::newRow("handset Angebote") << QSize(390, 844) << "Angebote" << true << "Angebote";
}

void HomeShellTest::openDestinationAnswers()
{
    QFETCH(QSize, size);
    QFETCH(QString, label);
    QFETCH(bool, answer);
    QFETCH(QString, shown);
    ShellRig s(size);

    // Calls the shell directly instead of tapping, since on a handset there is no tab to tap for
    // the rows that expect false.
    QCOMPARE(s.shell->openDestination(shownAs(label)), answer);
    QCOMPARE(s.shell->shownLabel(), shown);
    QCOMPARE(s.title(), shown);
    QVERIFY(s.shell->pageFor(shownAs(shown))->isVisible());
}

void HomeShellTest::accountButtonOpensMore()
{
    ShellRig s(QSize(390, 844));
    // The account button exists in the handset layout, hence the narrow window. It selects a
    // destination like a tab does and pushes no page.
    s.tap("shell-account");
    QCOMPARE(s.shell->shownLabel(), QStringLiteral("Mehr"));
    QVERIFY(s.key("shell-tab-Mehr")->isChecked());
}

void HomeShellTest::userAndBrand_data()
{
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QJsonObject>("company");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("desktopInitials");
    QTest::addColumn<QString>("handsetInitials");
    QTest::addColumn<QString>("brand");

    const QJsonObject plain = company(1, "Tischlerei Holz");
    // QJsonObject has value semantics, so each variant starts as a copy and the inserts leave the
    // plain company unchanged.
    QJsonObject branded = plain;
    branded.insert("whiteLabelEnabled", true);
    QJsonObject brandedNoName = branded;
    brandedNoName.insert("name", "");
    const QJsonObject nameless{{"id", 7}, {"email", "anna@example.at"}};

    QTest::newRow("named user, plain company") << homeShellAnna() << plain << "Anna Berger"
                                               << "AB"
                                               << "AB"
                                               << "Torvana";
    QTest::newRow("white-label company") << homeShellAnna() << branded << "Anna Berger"
                                         << "AB"
                                         << "AB"
                                         << "Tischlerei Holz";
    // White label is switched on but there is no name to show, so the brand falls back to the
    // product name while the company mark stays visible.
    QTest::newRow("white-label without name") << homeShellAnna() << brandedNoName << "Anna Berger"
                                              << "AB"
                                              << "AB"
                                              << "Torvana";
    // Without a display name the desktop card reads the text "TO", the handset "Benutzer".
    QTest::newRow("no display name") << nameless << plain << "Benutzer"
                                     << "T"
                                     << "B"
                                     << "Torvana";
}

void HomeShellTest::userAndBrand()
{
    QFETCH(QJsonObject, user);
    // This local hides the helper function company(), which therefore cannot be called inside this
    // test.
    QFETCH(QJsonObject, company);
    QFETCH(QString, name);
    QFETCH(QString, desktopInitials);
    QFETCH(QString, handsetInitials);
    QFETCH(QString, brand);

    ShellRig rig(QSize(1280, 860), user);
    ShellRig *s = &rig;
    s->rig.serveCompanies(QJsonArray{company});
    // The shell is already on screen when the company arrives, so the checks below also cover the
    // navigation updating itself after a load.
    await(s->rig.controller->loadCoreData());

    auto *navigation = s->shell->findChild<DesktopNavigation *>();
    QCOMPARE(navigation->userName(), name);
    QCOMPARE(navigation->brandName(), brand);
    // Reads the text as a Qt property, so the test does not depend on the concrete class of the
    // email widget.
    QCOMPARE(s->key<QWidget>("shell-user-email")->property("text").toString(),
             QStringLiteral("anna@example.at"));
    const bool whiteLabel = company.value("whiteLabelEnabled").toBool();
    // Exactly one of the two marks is visible: the company's with white label, the product's
    // without.
    QCOMPARE(s->key<CompanyBrandMark>("shell-company-mark")->isVisible(), whiteLabel);
    QCOMPARE(s->key<QWidget>("shell-product-mark")->isVisible(), !whiteLabel);
    if (whiteLabel) {
        // Two words give two initials, "Tischlerei Holz" becomes "TH". An empty company name is
        // expected to give "TO".
        QCOMPARE(s->key<CompanyBrandMark>("shell-company-mark")->initialsText(),
                 company.value("name").toString().isEmpty() ? QStringLiteral("TO") : QStringLiteral("TH"));
    }
    QCOMPARE(navigation->userInitials(), desktopInitials);

    s->resizeTo(QSize(390, 844));
    // Looked up after the resize, because the account button does not exist in the desktop layout.
    auto *account = s->key<AccountButton>("shell-account");
    QCOMPARE(account->initialsText(), handsetInitials);
    QCOMPARE(account->toolTip(), "Konto: " + name);
    QCOMPARE(account->accessibleName(), "Konto: " + name);
}

void HomeShellTest::accountTooltipShowsTheNameAsText()
{
    // The display name contains markup on purpose. It has to appear letter by letter and must not
    // turn the name bold.
    ShellRig s(QSize(390, 844), QJsonObject{{"id", 7}, {"displayName", "<b>Anna</b>"}});
    auto *account = s.key<AccountButton>("shell-account");
    const QString tip = account->toolTip();
    // Qt shows a tooltip as rich text whenever it might be rich.
    QString shown = tip;
    // Repeats what Qt does with a tooltip. A tip with the raw tags would count as rich text and
    // read "Konto: Anna", failing the comparison; one with escaped tags reads back in full.
    if (Qt::mightBeRichText(tip)) {
        QTextDocument document;
        document.setHtml(tip);
        shown = document.toPlainText();
    }
    QCOMPARE(shown, QStringLiteral("Konto: <b>Anna</b>"));
    // The accessible name is compared as it stands, so it must carry the raw name without any
    // escaping.
    QCOMPARE(account->accessibleName(), QStringLiteral("Konto: <b>Anna</b>"));
}

void HomeShellTest::notificationsAndCreatePushPages()
{
    ShellRig s(QSize(390, 844));

    // Without a company the one notice asks to create one: the badge counts it.
    auto *bell = s.key<ShellIconButton>("shell-notifications");
    QCOMPARE(bell->badgeCount(), 1);
    QCOMPARE(bell->toolTip(), QStringLiteral("Benachrichtigungen, 1 neu"));

    s.tap("shell-notifications");
    // The shell itself is depth 1, so one pushed page makes 2.
    QCOMPARE(s.navigator->depth(), 2);
    auto *notifications = qobject_cast<NotificationsPage *>(s.navigator->currentPage());
    QVERIFY(notifications);
    QCOMPARE(notifications->accessibleName(), QStringLiteral("Benachrichtigungen"));
    // The top bar may not be there yet when the page is pushed, so each poll checks the pointer
    // before asking for visibility.
    QTRY_VERIFY(notifications->topBar() && notifications->topBar()->isVisible());
    s.tap("page-back");
    QTRY_COMPARE(s.navigator->depth(), 1);
    QCOMPARE(s.navigator->currentPage(), s.shell);
    // The shell as the first page has nowhere to go back to.
    QVERIFY(!s.shell->pageFor(Destination::overview)->findChild<QWidget *>("page-back"));

    // The create button opens the create sheet over the shell; nothing is pushed.
    s.tap("shell-create");
    QTRY_VERIFY(s.window->findChild<CreateSheetContent *>());
    // The sheet lies over the shell and is no page, so the depth must not change.
    QCOMPARE(s.navigator->depth(), 1);
}

void HomeShellTest::lifecycleReachesController_data()
{
    QTest::addColumn<int>("awaySeconds");
    QTest::addColumn<int>("reloads");

    // The two rows lie on both sides of the age at which data counts as stale: 60 seconds away
    // causes one reload, 10 seconds none.
    QTest::newRow("stale data reloads") << 60 << 1;
    QTest::newRow("fresh data stays") << 10 << 0;
}

void HomeShellTest::lifecycleReachesController()
{
    QFETCH(int, awaySeconds);
    QFETCH(int, reloads);
    const QDateTime start(QDate(2025, 3, 14), QTime(9, 30));
    // Set before the rig is built, so that the startup load already happens at the fixed time and
    // the data's age is exactly awaySeconds later on.
    Clock::setNowForTesting(start);
    ShellRig s(QSize(1280, 860));
    AppController &controller = *s.rig.controller;
    // Waits for the startup heartbeat before the app is hidden. A late one would otherwise be
    // taken for the heartbeat of the return.
    QTRY_COMPARE(s.rig.count(POST, kHeartbeat), 1);
    // Startup has made requests of its own, so the test counts from here: it expects loads + 1 for
    // stale data and loads + 0 for fresh data.
    const int loads = s.rig.count(GET, kCompanies);

    // Feeds the state straight into the shell's source, so the test does not depend on the window
    // system hiding the application.
    s.shell->lifecycleSource()->applyApplicationState(Qt::ApplicationHidden);
    QVERIFY(!controller.appActive());
    QVERIFY(!controller.heartbeatTimer());

    Clock::setNowForTesting(start.addSecs(awaySeconds));
    s.shell->lifecycleSource()->applyApplicationState(Qt::ApplicationActive);
    QVERIFY(controller.appActive());
    QVERIFY(controller.heartbeatTimer());
    // Coming back sends a heartbeat in both rows, whether or not the data is reloaded.
    QTRY_COMPARE(s.rig.count(POST, kHeartbeat), 2);
    QTRY_COMPARE(s.rig.count(GET, kCompanies), loads + reloads);
    // With no reload expected the check above passes at once. The pause gives an unwanted request
    // time to show up before the count is compared again.
    QTest::qWait(50);
    QCOMPARE(s.rig.count(GET, kCompanies), loads + reloads);
}

void HomeShellTest::refreshRunsCoreLoadAndWaitsForIt()
{
    ShellRig s(QSize(1280, 860));
    auto *refresh = s.key<ShellIconButton>("shell-refresh");
    QVERIFY(refresh->isEnabled());
    QVERIFY(!refresh->isBusy());
    const int loads = s.rig.count(GET, kCompanies);
    // A held answer keeps the request open until release(), so the busy state can be examined
    // without a race.
    s.rig.service.on(GET, kCompanies, StandInService::json(page(QJsonArray{company(1)})).held());

    s.tap("shell-refresh");
    QTRY_COMPARE(s.rig.service.heldCount(), 1);
    QVERIFY(s.rig.controller->loading());
    QVERIFY(refresh->isBusy());
    QVERIFY(!refresh->isEnabled());
    // A second press while loading does nothing.
    QTest::mouseClick(refresh, Qt::LeftButton);
    QTest::qWait(30);
    // One request for two presses.
    QCOMPARE(s.rig.count(GET, kCompanies), loads + 1);

    s.rig.service.release();
    QTRY_VERIFY(!s.rig.controller->loading());
    QTRY_VERIFY(refresh->isEnabled());
    QVERIFY(!refresh->isBusy());
    QCOMPARE(s.rig.controller->companies().size(), 1);
    // A refresh that succeeds stays silent.
    QVERIFY(!SnackMessenger::of(s.shell)->current());
}

void HomeShellTest::failedRefreshShowsSnack_data()
{
    QTest::addColumn<StandInService::Answer>("answer");
    QTest::addColumn<QString>("shown");
    // Three kinds of failure: a message sent by the service is shown word for word, an HTML error
    // page is replaced by a general text so that no markup reaches the user, and a dropped
    // connection has its own text.
    QTest::newRow("service message") << StandInService::error(
                                            503, QJsonObject{{"message", "Wartungsarbeiten laufen."}})
                                     << "Wartungsarbeiten laufen.";
    QTest::newRow("HTML page") << StandInService::text("<html><body><h1>502 Bad Gateway</h1></body></html>",
                                                       502, "text/html")
                               << "Die Aktion konnte nicht abgeschlossen werden.";
    QTest::newRow("lost connection") << StandInService::dropped()
                                     << "Die Verbindung zum Server wurde unterbrochen.";
}

void HomeShellTest::failedRefreshShowsSnack()
{
    QFETCH(StandInService::Answer, answer);
    QFETCH(QString, shown);
    ShellRig s(QSize(1280, 860));
    // Installed after the rig is ready, so the startup load is untouched and the snack can come
    // only from the refresh.
    s.rig.service.on(GET, kCompanies, answer);

    s.tap("shell-refresh");
    auto *messenger = SnackMessenger::of(s.shell);
    QTRY_VERIFY(messenger->current().has_value());
    QCOMPARE(messenger->current()->message, shown);
    QCOMPARE(messenger->current()->severity, FeedbackSeverity::error);
    // The controller ends its load, so the refresh can be pressed again.
    QTRY_VERIFY(s.key("shell-refresh")->isEnabled());
}

void HomeShellTest::shortcutOpensPalette_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("repeat");
    // Handled means that the palette opens and the focused widget sees nothing. Otherwise the
    // widget must get the key. Shift may be held as well, Alt may not, and a key that repeats
    // because it is held down does not count.
    QTest::addColumn<bool>("handled");

    QTest::newRow("Ctrl+K") << int(Qt::ControlModifier) << false << true;
    QTest::newRow("Meta+K") << int(Qt::MetaModifier) << false << true;
    QTest::newRow("Ctrl+Shift+K") << int(Qt::ControlModifier | Qt::ShiftModifier) << false << true;
    QTest::newRow("Ctrl+Alt+K") << int(Qt::ControlModifier | Qt::AltModifier) << false << false;
    QTest::newRow("K alone") << int(Qt::NoModifier) << false << false;
    QTest::newRow("Ctrl+K repeated") << int(Qt::ControlModifier) << true << false;
}

void HomeShellTest::shortcutOpensPalette()
{
    QFETCH(int, modifiers);
    QFETCH(bool, repeat);
    QFETCH(bool, handled);
    ShellRig s(QSize(1280, 860));
    HeldPalette palette;
    // Replaces the real palette before any key is pressed.
    s.shell->setCommandPaletteRunner(palette.runner());
    auto *recorder = new KeyRecorder;
    scrollAreaOf(s.shell->pageFor(Destination::overview))->contentLayout()->addWidget(recorder);
    recorder->show();
    recorder->setFocus();

    // Built by hand because QTest::keyClick() cannot mark a press as an automatic repeat.
    // sendEvent() delivers it before returning, so the counters can be compared straight away.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::KeyboardModifiers(modifiers), QStringLiteral("k"),
                    repeat);
    QApplication::sendEvent(recorder, &press);
    QCOMPARE(palette.opened, handled ? 1 : 0);
    QCOMPARE(s.shell->paletteOpen(), handled);
    QCOMPARE(recorder->presses, handled ? 0 : 1);

    if (handled) {
        // While the palette is open the shell leaves the keys to others.
        QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(palette.opened, 1);
        // The count was 0 after the handled press, so this 1 is the press made while the palette
        // was open.
        QCOMPARE(recorder->presses, 1);
        palette.close();
        QTRY_VERIFY(!s.shell->paletteOpen());
        QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(palette.opened, 2);
        palette.close();
        // Locals are destroyed in reverse order, so the palette goes before the shell. Closing it
        // and waiting here ends the running task while both still exist.
        QTRY_VERIFY(!s.shell->paletteOpen());
    }
}

void HomeShellTest::paletteDestinationClosesPagesAbove()
{
    ShellRig s(QSize(1280, 860));
    HeldPalette palette;
    s.shell->setCommandPaletteRunner(palette.runner());
    // Stands for any page opened above the shell.
    push(s.shell, new PlaceholderPage(QStringLiteral("Kunde")));
    QCOMPARE(s.navigator->depth(), 2);
    auto *recorder = new KeyRecorder;
    qobject_cast<PlaceholderPage *>(s.navigator->currentPage())
        ->scrollArea()
        ->contentLayout()
        ->addWidget(recorder);
    recorder->show();
    recorder->setFocus();

    // The shortcut works on a page pushed above the shell.
    QTest::keyClick(recorder, Qt::Key_K, Qt::MetaModifier);
    QCOMPARE(palette.opened, 1);
    QCOMPARE(recorder->presses, 0);
    // A choice carries either a destination or a function that makes a page. Here it is the
    // destination, and the second part stays empty.
    palette.close(ShellPaletteChoice{Destination::customers, {}});

    // The pushed page has to close before the chosen destination can be seen, so the depth falls
    // back to 1.
    QTRY_COMPARE(s.navigator->depth(), 1);
    QCOMPARE(s.navigator->currentPage(), s.shell);
    QCOMPARE(s.shell->shownLabel(), QStringLiteral("Kunden"));
    QVERIFY(s.shell->pageFor(Destination::customers)->isVisible());
    QVERIFY(!s.shell->paletteOpen());
}

void HomeShellTest::paletteStaysShutWhileADialogIsUp()
{
    ShellRig s(QSize(1280, 860));
    HeldPalette palette;
    s.shell->setCommandPaletteRunner(palette.runner());
    // This local hides the helper page(), which wraps JSON arrays in other tests.
    auto *page = new PlaceholderPage(QStringLiteral("Rechnung"));
    push(s.shell, page);
    // A modal dialog over the page, with the keyboard inside it.
    auto *dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("dialog-over-page"));
    dialog->resize(400, 300);
    auto *recorder = new KeyRecorder;
    // Makes the recorder a child of the dialog, so the key press comes from inside it and the
    // recorder is deleted together with it.
    recorder->setParent(dialog);
    ModalLayer::open(page, dialog, ModalLayer::Placement::Center);
    QTRY_VERIFY(dialog->isVisible());
    recorder->show();
    recorder->setFocus();

    QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier);
    // Gives a palette that opens late the chance to be noticed before the count is compared with
    // 0.
    QTest::qWait(20);
    QCOMPARE(palette.opened, 0);
    QVERIFY(!s.shell->paletteOpen());
    QCOMPARE(recorder->presses, 1);

    // Once the dialog is gone the shortcut works again.
    delete dialog;
    QTRY_VERIFY(!ModalLayer::topmostOf(page));
    // The key goes to the page itself, as the recorder went away with the dialog.
    QTest::keyClick(page, Qt::Key_K, Qt::ControlModifier);
    QTRY_COMPARE(palette.opened, 1);
    palette.close();
    QTRY_VERIFY(!s.shell->paletteOpen());
}

void HomeShellTest::paletteDestinationAsksAGuardedPage()
{
    ShellRig s(QSize(1280, 860));
    HeldPalette palette;
    s.shell->setCommandPaletteRunner(palette.runner());
    // A page with unsaved input: it is asked, and stays until it agrees.
    auto *editor = new QWidget;
    int asked = 0;
    bool agrees = false;
    // The callback returns nothing. A page agrees by popping itself, so the shell can tell the
    // answer only from whether the page is gone.
    new PageCloseGuard(editor, [&] {
        ++asked;
        if (agrees)
            Navigator::of(editor)->pop();
    });
    push(s.shell, editor);
    QCOMPARE(s.navigator->depth(), 2);

    QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
    QTRY_COMPARE(palette.opened, 1);
    palette.close(ShellPaletteChoice{Destination::customers, {}});
    QTRY_COMPARE(asked, 1);
    // The page was asked but did not pop itself. The pause lets a wrongly forced close happen
    // before the depth is checked.
    QTest::qWait(20);
    QCOMPARE(s.navigator->depth(), 2);
    QCOMPARE(s.navigator->currentPage(), editor);
    // A refusal drops the chosen destination too: the shell beneath still shows the overview, and
    // the user has to choose again.
    QCOMPARE(s.shell->shownLabel(), QStringLiteral("Übersicht"));

    agrees = true;
    QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
    QTRY_COMPARE(palette.opened, 2);
    palette.close(ShellPaletteChoice{Destination::customers, {}});
    // This time the page pops itself when asked, and only then does the shell move on to the
    // destination.
    QTRY_COMPARE(s.navigator->depth(), 1);
    QCOMPARE(asked, 2);
    QCOMPARE(s.shell->shownLabel(), QStringLiteral("Kunden"));
}

void HomeShellTest::palettePageChoiceIsPushed()
{
    ShellRig s(QSize(1280, 860));
    HeldPalette palette;
    s.shell->setCommandPaletteRunner(palette.runner());
    AppController &controller = *s.rig.controller;

    // The search button is the second way into the palette besides the shortcut.
    s.tap("shell-search");
    QCOMPARE(palette.opened, 1);
    // The destination stays empty and the function makes the page. The shell pushes the result and
    // keeps its own destination beneath it.
    palette.close(
        ShellPaletteChoice{{}, [&controller] { return createRecurringInvoiceListPage(controller); }});
    QTRY_COMPARE(s.navigator->depth(), 2);
    QVERIFY(qobject_cast<RecurringInvoiceListPage *>(s.navigator->currentPage()));
    QCOMPARE(s.shell->shownLabel(), QStringLiteral("Übersicht"));
}

void HomeShellTest::failingPaletteCanOpenAgain()
{
    ShellRig s(QSize(1280, 860));
    int opened = 0;
    // Counts the run first and then throws, so an attempt that fails still shows up in the
    // counter.
    s.shell->setCommandPaletteRunner(
        [&opened](QWidget *, QList<ShellDestination>) -> QCoro::Task<std::optional<ShellPaletteChoice>> {
            ++opened;
            homeShellTestFailPalette();
            // Never reached, but needed: a co_return makes the lambda a coroutine, so the
            // exception is stored in the task. Without it the throw would hit the caller directly,
            // before any task exists.
            co_return std::nullopt;
        });

    // Awaited directly, which shows that the error is passed on to the caller. The open flag must
    // be cleared on this path as well, or the shortcut below would be ignored.
    QVERIFY(awaitError<ApiError>(s.shell->openCommandPalette()).has_value());
    QVERIFY(!s.shell->paletteOpen());
    QTest::keyClick(s.shell, Qt::Key_K, Qt::ControlModifier);
    QTRY_COMPARE(opened, 2);
    QVERIFY(!s.shell->paletteOpen());
}

void HomeShellTest::closedShellLeavesKeysAlone()
{
    auto s = std::make_unique<ShellRig>(QSize(1280, 860));
    auto *recorder = new KeyRecorder;
    // Replaces the whole page stack, the shell included, with the recorder.
    s->navigator->resetTo(recorder);
    // The key press must wait until the shell is really gone, since the test is about what remains
    // of its key handling after that.
    QTRY_VERIFY(!s->window->findChild<HomeShell *>());
    recorder->setFocus();
    QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(recorder->presses, 1);
}

void HomeShellTest::companyLogoBytes_data()
{
    QTest::addColumn<QString>("text");
    // Whether bytes are expected at all. A data URL needs an image type, a comma and a payload
    // that decodes; each failing row breaks one of these.
    QTest::addColumn<bool>("bytes");

    QTest::newRow("image data url") << pngDataUrl() << true;
    QTest::newRow("svg data url") << QStringLiteral("data:image/svg+xml;base64,PHN2Zy8+") << true;
    QTest::newRow("no comma") << QStringLiteral("data:image/png;base64") << false;
    QTest::newRow("only comma first") << QStringLiteral(",iVBORw0KGgo=") << false;
    QTest::newRow("broken base64") << QStringLiteral("data:image/png;base64,@@@###") << false;
    QTest::newRow("web address") << QStringLiteral("https://example.at/logo.png") << false;
    QTest::newRow("pdf data url") << QStringLiteral("data:application/pdf;base64,JVBERi0=") << false;
    QTest::newRow("empty") << QString() << false;
}

void HomeShellTest::companyLogoBytes()
{
    QFETCH(QString, text);
    QFETCH(bool, bytes);

    // The qualified name is needed because this test slot has the same name and would be found
    // first.
    const std::optional<QByteArray> first = torvana::companyLogoBytes(text);
    QCOMPARE(first.has_value(), bytes);
    if (bytes) {
        // The payload starts right behind the first comma, and decoding it independently gives the
        // bytes to compare with.
        const QString encoded = text.mid(text.indexOf(',') + 1);
        QCOMPARE(*first, QByteArray::fromBase64(encoded.toLatin1()));
    }
    // The same text again answers alike.
    QCOMPARE(torvana::companyLogoBytes(text), first);
}

void HomeShellTest::brandMarkShowsImageOrInitials_data()
{
    QTest::addColumn<QString>("logo");
    QTest::addColumn<bool>("image");

    QTest::newRow("decodable image") << pngDataUrl() << true;
    // The payload is valid base64, so it passes the first stage and fails only when it is read as
    // an image. The next row already fails at the missing comma.
    QTest::newRow("bytes that are no image") << QStringLiteral("data:image/png;base64,aGFsbG8=") << false;
    QTest::newRow("no comma") << QStringLiteral("data:image/png") << false;
    QTest::newRow("no logo") << QString() << false;
}

void HomeShellTest::brandMarkShowsImageOrInitials()
{
    QFETCH(QString, logo);
    QFETCH(bool, image);

    QJsonObject company{{"name", "Tischlerei Holz"}};
    // Leaves the key out entirely for the row without a logo, so the mark has to cope with a
    // company that lacks the field.
    if (!logo.isEmpty())
        company.insert("logoDataUrl", logo);
    CompanyBrandMark mark(company, 38);
    QCOMPARE(mark.showsImage(), image);
    // The image keeps its ratio at the given height: 64 * 38 / 40 = 60.8, rounded to 61. Initials
    // sit in a square of 38 by 38.
    QCOMPARE(mark.sizeHint(), image ? QSize(61, 38) : QSize(38, 38));
    // The initials are available even while the image is shown; only the accessible name tells the
    // two cases apart.
    QCOMPARE(mark.initialsText(), QStringLiteral("TH"));
    QCOMPARE(mark.accessibleName(),
             image ? QStringLiteral("Tischlerei Holz Logo") : QStringLiteral("Tischlerei Holz"));
}

void HomeShellTest::factoryPagesCarryTheirTitles()
{
    // No window is needed here. The rig is declared first, so the controller outlives the pages
    // created below.
    ControllerRig rig;
    AppController &c = *rig.controller;
    const QList<std::pair<QWidget *, QString>> pages{};
    // The factories return pages without a parent, so the caller has to own them. The unique_ptr
    // does that, and the parent checks guard this rule.
    std::unique_ptr<QWidget> overview(createOverviewPage(c, [](Destination) { return false; }));
    QVERIFY(qobject_cast<OverviewPage *>(overview.get()));
    QCOMPARE(overview->accessibleName(), QStringLiteral("Übersicht"));
    QVERIFY(!overview->parent());
    std::unique_ptr<QWidget> companyEditor(
        createCompanyEditorPage(c, QJsonObject{{"id", 4}}, CompanyEditorSection::tax, true));
    QVERIFY(qobject_cast<CompanyEditorPage *>(companyEditor.get()));
    // A company passed with an id puts the editor into editing mode.
    QVERIFY(qobject_cast<CompanyEditorPage *>(companyEditor.get())->isEditing());
    std::unique_ptr<QWidget> team(createCompanyTeamPage(c, 4, " Holz GmbH "));
    QVERIFY(qobject_cast<CompanyTeamPage *>(team.get()));
    QVERIFY(!team->parent());
    std::unique_ptr<QWidget> companies(createCompaniesPage(c));
    QVERIFY(qobject_cast<CompaniesPage *>(companies.get()));
    std::unique_ptr<QWidget> invoiceEditor(createInvoiceEditorPage(c));
    QVERIFY(qobject_cast<InvoiceEditorPage *>(invoiceEditor.get()));
    QVERIFY(!invoiceEditor->parent());
    std::unique_ptr<QWidget> offerEditor(createOfferEditorPage(c));
    QVERIFY(qobject_cast<OfferEditorPage *>(offerEditor.get()));
    QVERIFY(!offerEditor->parent());
    std::unique_ptr<QWidget> invoiceDetail(createInvoiceDetailPage(c, 3));
    QVERIFY(qobject_cast<InvoiceDetailPage *>(invoiceDetail.get()));
    QVERIFY(!invoiceDetail->parent());
    for (const auto &[page, title] : pages) {
        std::unique_ptr<QWidget> owner(page);
        auto *placeholder = qobject_cast<PlaceholderPage *>(page);
        QVERIFY(placeholder);
        QCOMPARE(placeholder->title(), title);
        QVERIFY(!placeholder->parent());
        const QStringList texts = [&] {
            QStringList all;
            for (auto *label : page->findChildren<QLabel *>())
                all << label->text();
            return all;
        }();
        QVERIFY(texts.contains(PlaceholderPage::kNote));
        QVERIFY(texts.contains(title));
    }
}

void HomeShellTest::screenshots()
{
    // The pictures are made on request: without the target directory in the environment the test
    // counts as skipped, not as failed.
    if (qEnvironmentVariableIsEmpty("TORVANA_SCREENSHOT_DIR"))
        QSKIP("TORVANA_SCREENSHOT_DIR is not set");
    QJsonObject branded = company(1, "Tischlerei Holz GmbH");
    ShellRig s(QSize(1280, 860));
    s.rig.serveCompanies(QJsonArray{branded});
    await(s.rig.controller->loadCoreData());
    s.tap("shell-tab-Rechnungen");
    // Leaves time for the layout and painting to settle before the window is captured, as do the
    // later pauses.
    QTest::qWait(50);
    saveScreenshot(s.window.get(), "shell-desktop");

    // Holding the answer freezes the loading state long enough to take its picture.
    s.rig.service.on(GET, kCompanies, StandInService::json(page(QJsonArray{branded})).held());
    s.tap("shell-refresh");
    QTRY_VERIFY(s.key<ShellIconButton>("shell-refresh")->isBusy());
    QTest::qWait(50);
    saveScreenshot(s.window.get(), "shell-desktop-loading");
    // The button can be busy before the request has reached the service. Releasing too early would
    // find nothing to let go, and the load would then never end.
    QTRY_VERIFY(s.rig.service.heldCount() > 0);
    s.rig.service.release();
    QTRY_VERIFY(!s.rig.controller->loading());

    s.resizeTo(QSize(390, 844));
    QTest::qWait(50);
    saveScreenshot(s.window.get(), "shell-handset");

    s.tap("shell-notifications");
    QTest::qWait(50);
    saveScreenshot(s.window.get(), "shell-handset-pushed");

    QJsonObject whiteLabel = branded;
    whiteLabel.insert("whiteLabelEnabled", true);
    whiteLabel.insert("logoDataUrl", pngDataUrl(QColor(0xB4, 0x53, 0x09)));
    // The notifications page still covers the shell from the last picture and has to go before the
    // shell can be captured again.
    s.navigator->popToFirst();
    s.rig.serveCompanies(QJsonArray{whiteLabel});
    await(s.rig.controller->loadCoreData());
    s.resizeTo(QSize(1280, 860));
    QTest::qWait(50);
    saveScreenshot(s.window.get(), "shell-desktop-white-label");
}

// Supplies main() with a QApplication, which the widgets need. The moc include must follow, as
// classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(HomeShellTest)
#include "tst_home_shell.moc"

/*
 * Tests the command palette from its pure helpers up to the opened page on desktop and handset.
 * Typing filters the catalogue of actions at once, and after a pause a search asks the invoice,
 * offer and customer routes, whose hits join the list. PaletteRig signs in, serves fixed hits and
 * opens the palette through the shortcut or with a given catalogue; the tests then drive it with
 * keys and clicks and compare entry keys, widgets and accessible data. The clock is fixed and the
 * look is set once for all tests, so answers and layouts are repeatable.
 */
#include "core/app_controller.h"
#include "core/clock.h"
#include "customers/customer_search_provider.h"
#include "kit/app_group_label.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "shell/app_theme.h"
#include "shell/areas.h"
#include "shell/command_palette.h"
#include "shell/home_shell.h"
#include "support/controller_rig.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;

namespace {

// Keeps the order, because the catalogue tests check the sequence as well as the content.
QStringList titles(const QList<CommandPaletteAction> &actions)
{
    QStringList list;
    for (const CommandPaletteAction &action : actions)
        list.append(action.title);
    return list;
}

QStringList keys(const QList<CommandPaletteEntry> &entries)
{
    QStringList list;
    for (const CommandPaletteEntry &entry : entries)
        list.append(entry.key);
    return list;
}

// Both invoices are partially paid, so only the due date tells them apart: 2099 is still ahead of
// the fixed clock and 2020 is past. The second one has no customer name, which leaves its detail
// empty.
const QJsonArray kInvoices{
    QJsonObject{{"id", 11},
                {"invoiceNumber", "RE-2025-011"},
                {"customerName", "Tischlerei Holz GmbH"},
                {"grossAmount", 1200.5},
                {"status", "SENT"},
                {"paymentStatus", "PARTIALLY_PAID"},
                {"dueDate", "2099-01-01"}},
    QJsonObject{{"id", 12},
                {"invoiceNumber", "RE-2025-012"},
                {"grossAmount", 80},
                {"status", "SENT"},
                {"paymentStatus", "PARTIALLY_PAID"},
                {"dueDate", "2020-01-01"}},
};
const QString kNeedsCompany = QStringLiteral("Leg zuerst ein Unternehmen an.");

// The height a line edit leaves for its text inside frame and padding; QLineEdit
// clips its text to exactly this box.
int textRoom(QLineEdit *field)
{
    // Rebuilds the style option a line edit uses, so that the style reports the same rectangle it
    // would give while painting.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    // A field without a frame has a line width of 0, otherwise the measured room would be too
    // small.
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.state |= QStyle::State_Sunken;
    // The widget is passed along because padding from a style sheet applies to a particular widget
    // and cannot be derived from the option alone.
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    return contents.height() - margins.top() - margins.bottom();
}

// What a tool tip shows of its text.
QString shownToolTip(const QString &tip)
{
    // Qt makes the same guess when it shows a tool tip. Text taken for rich text is rendered
    // first: escaped tags come out as visible characters, while raw tags would vanish and fail the
    // caller's comparison.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// Qt keeps the interface in its own cache, so callers must not delete it.
QAccessibleInterface *accessible(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

const QJsonArray kOffers{QJsonObject{{"id", 21},
                                     {"offerNumber", "AN-7"},
                                     {"customerName", "Holz & Co"},
                                     {"grossAmount", 99},
                                     {"status", "ACCEPTED"}}};
// The first customer has a blank display name and an empty business name, so its title has to come
// from the name. The second has no name at all and tests the fallback title, with a place for its
// detail.
const QJsonArray kCustomers{
    QJsonObject{{"id", 31},
                {"displayName", " "},
                {"businessName", ""},
                {"name", "Holzbau Maier"},
                {"email", "office@holzbau.at"}},
    QJsonObject{{"id", 32}, {"postalCode", "1010"}, {"city", "Wien"}},
};

// A signed-in shell in a window; the search routes answer with the given hits.
struct PaletteRig : ShellWindowRig
{
    // The answers are in place before the shell is shown, because the shell starts loading on its
    // own. The last check waits until the layout matches the width: from 900 pixels it is the
    // desktop one.
    explicit PaletteRig(QSize size, bool withCompany = true, const AreaRegistry *areas = nullptr)
    {
        rig.serveCompanies(withCompany ? QJsonArray{company(1, "Tischlerei Holz GmbH")} : QJsonArray{});
        rig.signIn();
        serve("/api/invoices", kInvoices);
        serve("/api/offers", kOffers);
        serve("/api/customers", kCustomers);
        showShell(size, areas);
        QTRY_COMPARE(shell->isDesktop(), size.width() >= 900);
    }

    // Search requests get the hits; the core load's plain list requests get an empty page.
    void serve(const QString &path, const QJsonArray &hits, int status = 200)
    {
        // The hits and the status are copied into the handler, which runs long after this call.
        // The status applies to searches alone, so a test can make one kind fail without
        // disturbing the core load. A later call for the same path takes the place of the earlier
        // one.
        rig.service.on("GET", path, [hits, status](const StandInService::Request &request) {
            if (request.queryValue("search").isEmpty())
                return StandInService::json(page({}));
            if (status != 200)
                return StandInService::error(status);
            return StandInService::json(page(hits));
        });
    }

    // Leaves out the plain list requests of the core load, so that a test counts nothing but real
    // searches.
    QList<StandInService::Request> searches(const QString &path) const
    {
        QList<StandInService::Request> found;
        for (const auto &request : rig.service.requests()) {
            if (request.path == path && !request.queryValue("search").isEmpty())
                found.append(request);
        }
        return found;
    }

    // Returns null while no palette is open, which the tests use to wait for it to close. The
    // helpers below that go through it need an open palette.
    CommandPalettePage *palette() const { return window->findChild<CommandPalettePage *>("command-palette"); }

    CommandPalettePage *open()
    {
        QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
        CommandPalettePage *page = nullptr;
        // QTRY_VERIFY returns without a value when it fails, which a function returning a pointer
        // does not allow, so each check sits in its own lambda.
        [&] { QTRY_VERIFY((page = palette()) != nullptr); }();
        // Focus arrives after the page exists. Keys sent sooner would come before the palette is
        // ready for input.
        [&] { QTRY_VERIFY(page->field()->hasFocus()); }();
        return page;
    }

    // Opens the palette straight over the shell with the given catalogue.
    CommandPalettePage *openWith(QList<CommandPaletteAction> actions)
    {
        // Skips the shortcut, so a test can change the catalogue first, for instance to give an
        // action its own disabled reason.
        task.emplace(showCommandPalette(shell, std::move(actions), *rig.controller, shell->areas()));
        CommandPalettePage *page = nullptr;
        [&] { QTRY_VERIFY((page = palette()) != nullptr); }();
        [&] { QTRY_VERIFY(page->field()->hasFocus()); }();
        return page;
    }

    // Finds a row by the key of its entry, so "invoice-11" leads to
    // "command-palette-row-invoice-11". Desktop and handset use different widget classes, hence
    // the type parameter; null means there is no such row.
    template <typename T> T *row(const QString &key) const
    {
        return palette()->findChild<T *>(QStringLiteral("command-palette-row-") + key);
    }

    // Types the text and waits until the hits of the search are shown.
    void search(const QString &text)
    {
        type(text);
        [&] {
            // Customers are the last group and 32 is the last customer, so its arrival means the
            // whole search has been shown. A test that serves other customers and uses this helper
            // has to keep id 32 at the end.
            QTRY_VERIFY(!palette()->entries().isEmpty() && palette()->entries().last().key == "customer-32");
            for (const CommandPaletteEntry &entry : palette()->entries()) {
                QWidget *shown = row<QWidget>(entry.key);
                QVERIFY(shown);
                // A row can exist before the layout has given it a size, and a click or a
                // measurement would then miss it.
                QTRY_VERIFY(shown->isVisible() && shown->height() > 0);
            }
        }();
    }

    // Adds to the text already in the field: "ho" followed by "lz" searches for "holz".
    void type(const QString &text) { QTest::keyClicks(palette()->field(), text); }
    // Sends the key to the field, whatever has the focus. Tests of focused rows send their keys to
    // the row instead.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(palette()->field(), key, modifiers);
    }
    // Needs at least one entry, because an empty list has no element to read.
    QString activeKey() const { return palette()->entries().at(palette()->activeIndex()).key; }

    // Holds the running palette coroutine. As a member of the derived rig it is destroyed before
    // the shell and window in the base.
    std::optional<QCoro::Task<std::optional<CommandPaletteSelection>>> task;
};

} // namespace

class CommandPaletteTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A fixed 2 June 2025 makes the invoice due in 2020 overdue and the one due in 2099 not,
        // whenever the tests run.
        Clock::setNowForTesting(QDateTime(QDate(2025, 6, 2), QTime(10, 0)));
        // The application's own font and style sheet: fields are padded by it.
        loadTorvanaFonts();
        applyTestLook(TestMotion::unchanged);
    }
    // The clock override is global to the process, so it is removed at the end.
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void normalizesSearchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Text is lowered first and then stripped of its accents, so capital umlauts end as plain
        // vowels too.
        QTest::newRow("umlauts to plain vowels") << "ÜBERFÄLLIG Öl"
                                                 << "uberfallig ol";
        QTest::newRow("sharp s stays") << "Straße"
                                       << "straße";
        // Here the accent is a character of its own after the e, so it has to be dropped rather
        // than looked up in the table.
        QTest::newRow("combining accent dropped") << QString("Cafe\u0301") << "cafe";
        QTest::newRow("table letters") << "ČŘŠŽ ąęő ý ď"
                                       << "crsz aeo y d";
        // The Ł is lowered but keeps its stroke, while ó and ź in the same word lose their
        // accents.
        QTest::newRow("outside the table stays") << "Łódź €"
                                                 << "łodz €";
    }
    void normalizesSearchText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalizeCommandSearchText(text), expected);
    }

    void catalogueFollowsTheShell()
    {
        ControllerRig rig;
        rig.serveCompanies({company(1)});
        rig.signIn();
        const auto desktop = buildCommandPaletteActions(
            *rig.controller, HomeShell::shellDestinations(appAreas(), true), appAreas());
        QCOMPARE(titles(desktop),
                 QStringList({"Neue Rechnung", "Neues Angebot", "Neuer Kunde", "Übersicht", "Rechnungen",
                              "Angebote", "Mahnungen", "Kunden", "Transaktionsanalyse", "Rechnungsdesigner",
                              "Wiederkehrende Rechnungen", "Unternehmen", "Profil"}));
        // The catalogue depends on the shell's destinations. The handset has no tab for customers
        // or dunning, so these two follow the tabs as actions that open a page.
        const auto handset = buildCommandPaletteActions(
            *rig.controller, HomeShell::shellDestinations(appAreas(), false), appAreas());
        QCOMPARE(titles(handset),
                 QStringList({"Neue Rechnung", "Neues Angebot", "Neuer Kunde", "Übersicht", "Rechnungen",
                              "Angebote", "Kunden", "Mahnungen", "Wiederkehrende Rechnungen",
                              "Transaktionsanalyse", "Rechnungsdesigner", "Unternehmen", "Profil"}));
        for (const CommandPaletteAction &action : handset) {
            // An action either switches to a destination or builds a page, and has exactly one of
            // the two. Both or neither would leave the choice undefined.
            QVERIFY(action.destination.has_value() != bool(action.builder));
            QVERIFY(!action.disabledReason);
        }
        // Index 6 is "Kunden", which opens a page on the handset, while "Rechnungen" at index 4 is
        // one of the tabs.
        QVERIFY(!handset.at(6).destination);
        QCOMPARE(handset.at(4).destination, std::optional<Destination>(Destination::invoices));
    }

    void filtersActions_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Found through a keyword: "Mahnungen" does not contain the text, but on the handset it is
        // a page action and its keywords are searched.
        QTest::newRow("upper-case umlaut, handset") << false << "ÜBERF" << QStringList{"Mahnungen"};
        QTest::newRow("plain, handset") << false << "uberf" << QStringList{"Mahnungen"};
        QTest::newRow("umlaut, handset") << false << " überf " << QStringList{"Mahnungen"};
        // On the desktop "Mahnungen" is a destination, and destinations match by title alone, so
        // the same text finds nothing.
        QTest::newRow("keywords unsearched on destinations") << true << "überf" << QStringList{};
        QTest::newRow("kontakt, handset") << false << "kontakt" << QStringList{"Kunden"};
        QTest::newRow("kontakt, desktop") << true << "kontakt" << QStringList{};
        QTest::newRow("keyword") << true << "iban" << QStringList{"Unternehmen"};
        // The query is normalised as well: the combining accent is dropped and "prof" remains.
        QTest::newRow("combining accent") << true << QString("pro\u0301f") << QStringList{"Profil"};
        // Matches keep their place in the catalogue, so "Neue Rechnung" stays ahead of
        // "Rechnungen" although the latter begins with the text.
        QTest::newRow("catalogue order, no ranking")
            << true << "rechn"
            << QStringList{"Neue Rechnung", "Rechnungen", "Rechnungsdesigner", "Wiederkehrende Rechnungen"};
        QTest::newRow("regex characters are plain text") << true << ".*" << QStringList{};
    }
    void filtersActions()
    {
        QFETCH(bool, desktop);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        ControllerRig rig;
        rig.signIn();
        const auto actions = buildCommandPaletteActions(
            *rig.controller, HomeShell::shellDestinations(appAreas(), desktop), appAreas());
        QCOMPARE(titles(filterCommandPaletteActions(actions, query)), expected);
        // A query of blanks counts as empty and leaves the whole catalogue in place.
        QCOMPARE(filterCommandPaletteActions(actions, "  ").size(), actions.size());
    }

    void highlightsFirstMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("pieces"); // marked pieces in brackets
        // The query is trimmed and case is ignored, but the marked piece keeps the spelling of the
        // text.
        QTest::newRow("middle") << "Tischlerei Holz"
                                << " holz" << QStringList{"Tischlerei ", "[Holz]"};
        QTest::newRow("first only") << "abab"
                                    << "ab" << QStringList{"[ab]", "ab"};
        QTest::newRow("no match") << "Holz"
                                  << "xy" << QStringList{"Holz"};
        QTest::newRow("empty query") << "Holz"
                                     << " " << QStringList{"Holz"};
        // Filtering strips accents and highlighting does not, so a row found by "mull" can appear
        // without a mark.
        QTest::newRow("not accent-insensitive") << "Müller"
                                                << "mull" << QStringList{"Müller"};
        QTest::newRow("pattern characters") << "a.b (c)"
                                            << "(c" << QStringList{"a.b ", "[(c]", ")"};
        // Lowering İ gives two characters, so positions found in the lowered text would no longer
        // fit the original. The text therefore stays in one unmarked piece.
        QTest::newRow("length-changing lower case")
            << QString("İstanbul") << "stan" << QStringList{"İstanbul"};
    }
    void highlightsFirstMatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QStringList, pieces);
        QStringList shown;
        for (const auto &span : commandPaletteHighlightSpans(text, query))
            shown.append(span.marked ? "[" + span.text + "]" : span.text);
        QCOMPARE(shown, pieces);
    }

    void customerDetail_data()
    {
        QTest::addColumn<QJsonObject>("customer");
        QTest::addColumn<QString>("expected");
        // The place wins over the e-mail address when both exist, and its parts are trimmed before
        // they are joined.
        QTest::newRow("place") << QJsonObject{{"postalCode", " 1010 "}, {"city", "Wien"}, {"email", "a@b.at"}}
                               << "1010 Wien";
        // A blank postal code is left out together with its separating space, so the city does not
        // start with a blank.
        QTest::newRow("city only") << QJsonObject{{"postalCode", " "}, {"city", "Graz"}} << "Graz";
        QTest::newRow("e-mail") << QJsonObject{{"email", " a@b.at "}} << "a@b.at";
        QTest::newRow("nothing") << QJsonObject{} << "";
    }
    void customerDetail()
    {
        QFETCH(QJsonObject, customer);
        QFETCH(QString, expected);
        QCOMPARE(commandPaletteCustomerDetail(customer), expected);
    }

    void shortcutOpensAndClosesWithoutChoice_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        // The shortcut that opens the palette also closes it, even though the search field has the
        // focus and could take the key for itself.
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier);
        QTest::newRow("Meta+Alt+K") << int(Qt::Key_K) << int(Qt::MetaModifier | Qt::AltModifier);
    }
    void shortcutOpensAndClosesWithoutChoice()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        PaletteRig s(QSize(1280, 800));
        s.open();
        QVERIFY(s.shell->paletteOpen());
        s.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The shell's flag and the page are two separate signs of closing, and each is awaited.
        QTRY_VERIFY(!s.shell->paletteOpen());
        QTRY_VERIFY(!s.palette());
        // Depth 1 means that the shell is still the only page, so closing chose nothing.
        QCOMPARE(s.navigator->depth(), 1);
        QCOMPARE(s.shell->shownLabel(), QString("Übersicht"));
        // It opens again afterwards.
        s.open();
    }

    void arrowsWrapAndEnterSelectsDestination()
    {
        PaletteRig s(QSize(1280, 800));
        s.open();
        // Actions are filtered at once, while the search waits for a pause, so the keys below move
        // among the four matching actions before any hit joins them.
        s.type("rechn");
        QCOMPARE(s.activeKey(), QString("action-Erstellen-Neue Rechnung"));
        // Up on the first entry wraps to the last, from index 0 to 3, and Down goes back to 0.
        s.key(Qt::Key_Up);
        QCOMPARE(s.activeKey(), QString("action-Gehe zu-Wiederkehrende Rechnungen"));
        s.key(Qt::Key_Down);
        QCOMPARE(s.activeKey(), QString("action-Erstellen-Neue Rechnung"));
        s.key(Qt::Key_Down);
        QCOMPARE(s.activeKey(), QString("action-Gehe zu-Rechnungen"));
        s.key(Qt::Key_Return);
        QTRY_VERIFY(!s.palette());
        QTRY_COMPARE(s.shell->shownLabel(), QString("Rechnungen"));
        // A destination switches the shell's tab and pushes nothing, so the depth stays at 1.
        QCOMPARE(s.navigator->depth(), 1);
    }

    void choosingActionPushesItsPage()
    {
        PaletteRig s(QSize(1280, 800));
        s.open();
        // "iban" is a keyword of "Unternehmen", which opens a page of its own and therefore raises
        // the depth to 2.
        s.type("iban");
        // This is the Enter key of the number pad; the other tests use Return, and both have to
        // choose.
        s.key(Qt::Key_Enter);
        QTRY_VERIFY(!s.palette());
        QTRY_COMPARE(s.navigator->depth(), 2);
        QVERIFY(s.navigator->currentPage() != s.shell);
    }

    void clickingRowChooses()
    {
        PaletteRig s(QSize(1280, 800));
        s.open();
        // Waits for the hits as well, so the list no longer changes when the row is clicked.
        s.search("Angebote");
        QWidget *row = s.palette()->findChild<QWidget *>("command-palette-row-action-Gehe zu-Angebote");
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(s.shell->shownLabel(), QString("Angebote"));
    }

    void withoutCompanyCreateIsDisabledAndNothingSearched()
    {
        PaletteRig s(QSize(1280, 800), false);
        s.open();
        const auto entries = s.palette()->entries();
        // The first entry is "Neue Rechnung". It stays listed and says why it cannot be chosen, so
        // the list is the same with and without a company.
        QCOMPARE(entries.first().disabledReason, std::optional<QString>("Leg zuerst ein Unternehmen an."));
        s.key(Qt::Key_Return);
        // Something that must not happen cannot be awaited, so the test gives the palette 50 ms in
        // which it could wrongly close.
        QTest::qWait(50);
        QVERIFY(s.palette());
        // Two characters are enough for a search, so the missing company is the sole reason that
        // none is sent. The wait runs past the typing pause to cover a late request.
        s.type("ho");
        QTest::qWait(CommandPalettePage::kDebounceMs + 150);
        QVERIFY(s.searches("/api/invoices").isEmpty());
        QVERIFY(!s.palette()->searching());
    }

    void enterOnEmptyListDoesNothingAndNoHitsShows()
    {
        PaletteRig s(QSize(1280, 800));
        // These empty answers take the place of the ones set by the rig's constructor.
        s.serve("/api/invoices", {});
        s.serve("/api/offers", {});
        s.serve("/api/customers", {});
        s.open();
        s.type("zzz");
        QVERIFY(s.palette()->entries().isEmpty());
        // With an empty list there is no active entry: Return has nothing to choose and Down has
        // nowhere to wrap to.
        s.key(Qt::Key_Return);
        s.key(Qt::Key_Down);
        QVERIFY(s.palette());
        TextLabel *message = nullptr;
        // The message is awaited because it appears once the search has answered, not while it is
        // still pending.
        QTRY_VERIFY((message = s.palette()->findChild<TextLabel *>("command-palette-no-hits")) != nullptr);
        QCOMPARE(message->text(), QString("Keine Treffer für „zzz“."));
    }

    void oneCharacterShowsHint()
    {
        PaletteRig s(QSize(1280, 800));
        s.open();
        // One character already filters the actions but is too short for a search. The hint
        // therefore shows at once and is still there after the typing pause.
        s.type("k");
        auto *hint = s.palette()->findChild<TextLabel *>("command-palette-hint");
        QVERIFY(hint);
        QCOMPARE(hint->text(),
                 QString("Gib mindestens 2 Zeichen ein, um Rechnungen, Angebote und Kunden zu finden."));
        QTest::qWait(CommandPalettePage::kDebounceMs + 100);
        QVERIFY(s.palette()->findChild<TextLabel *>("command-palette-hint"));
        QVERIFY(s.searches("/api/customers").isEmpty());
    }

    void searchShowsHitsOfEveryKind()
    {
        PaletteRig s(QSize(390, 844));
        s.open();
        QVERIFY(s.palette()->isFullScreen());
        // The two parts follow each other faster than the typing pause, so the first must not
        // start a search for "ho".
        s.type("ho");
        s.type("lz");
        QTRY_VERIFY(s.palette()->entries().size() > 0 &&
                    s.palette()->entries().last().key == QString("customer-32"));
        // One search per pause in typing, with the trimmed text.
        QCOMPARE(s.searches("/api/invoices").size(), 1);
        const auto request = s.searches("/api/offers").first();
        QCOMPARE(request.queryValue("search"), QString("holz"));
        QCOMPARE(request.queryValue("companyId"), QString("1"));
        QCOMPARE(request.queryValue("page"), QString("0"));
        // A search asks for the first five records of each kind, which keeps the groups short.
        QCOMPARE(request.queryValue("size"), QString("5"));

        const auto entries = s.palette()->entries();
        // No action matches "holz", so the list is hits alone, in the fixed order of invoices,
        // offers and customers.
        QCOMPARE(keys(entries),
                 QStringList({"invoice-11", "invoice-12", "offer-21", "customer-31", "customer-32"}));
        // Both invoices have the status SENT and are partially paid. The payment status is shown
        // in place of SENT, and a past due date overrides the payment status in turn.
        QCOMPARE(entries[0].statusLabel, std::optional<QString>("Teilweise bezahlt"));
        QCOMPARE(entries[0].detail, QString("Tischlerei Holz GmbH"));
        QCOMPARE(entries[1].statusLabel, std::optional<QString>("Überfällig"));
        QCOMPARE(entries[1].detail, QString());
        QCOMPARE(entries[2].statusLabel, std::optional<QString>("Angenommen"));
        QCOMPARE(entries[3].title, QString("Holzbau Maier"));
        QCOMPARE(entries[3].detail, QString("office@holzbau.at"));
        // A customer without any name gets the general word as its title, so the row is never
        // blank.
        QCOMPARE(entries[4].title, QString("Kunde"));
        QCOMPARE(entries[4].detail, QString("1010 Wien"));
        QVERIFY(!entries[0].amount.isEmpty());
        auto *count = s.palette()->findChild<TextLabel *>("command-palette-count");
        QVERIFY(count);
        // Two invoices, one offer and two customers make five; the count covers the kinds
        // together.
        QCOMPARE(count->text(), QString("5 Treffer für „holz“"));

        // Choosing a hit pushes its page.
        s.key(Qt::Key_Down);
        // Two steps down from index 0 reach index 2, which crosses from the invoices into the
        // offers.
        s.key(Qt::Key_Down);
        QCOMPARE(s.activeKey(), QString("offer-21"));
        s.key(Qt::Key_Return);
        QTRY_COMPARE(s.navigator->depth(), 2);
    }

    void failedKindShowsTheOthers()
    {
        PaletteRig s(QSize(1280, 800));
        // Only requests with a search text get the error 500, so the shell itself still loads.
        s.serve("/api/invoices", kInvoices, 500);
        s.open();
        s.type("holz");
        QTRY_VERIFY(!s.palette()->entries().isEmpty() && s.palette()->entries().last().key == "customer-32");
        QCOMPARE(keys(s.palette()->entries()), QStringList({"offer-21", "customer-31", "customer-32"}));
        // One failed kind is not the same as no hits, so the message must not show beside the
        // others' results.
        QVERIFY(!s.palette()->findChild<QWidget *>("command-palette-no-hits"));
    }

    void staleAnswerNeverReplacesNewerResults()
    {
        PaletteRig s(QSize(1280, 800));
        s.rig.service.on("GET", "/api/customers", [](const StandInService::Request &request) {
            const QString search = request.queryValue("search");
            if (search.isEmpty())
                return StandInService::json(page({}));
            // The id tells which search a record came from: 1 for "ab", 2 for "abc".
            QJsonArray hits{QJsonObject{{"id", search == "ab" ? 1 : 2}, {"name", search}}};
            auto answer = StandInService::json(page(hits));
            // The older search answers last.
            return search == "ab" ? answer.delayed(700) : answer;
        });
        s.serve("/api/invoices", {});
        s.serve("/api/offers", {});
        s.open();
        s.type("ab");
        // Waits just past the typing pause so that the search for "ab" is really sent before the
        // text changes.
        QTest::qWait(CommandPalettePage::kDebounceMs + 60);
        s.type("c");
        QTRY_COMPARE(keys(s.palette()->entries()), QStringList{"customer-2"});
        // The older answer is delayed by 700 ms, so after 900 ms it has arrived and must have been
        // dropped.
        QTest::qWait(900);
        QCOMPARE(keys(s.palette()->entries()), QStringList{"customer-2"});
        // The late answer must not leave the busy state set either.
        QVERIFY(!s.palette()->searching());
    }

    void focusStaysInsideAndEscapeClosesFromAnywhere_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fromRow");
        QTest::newRow("desktop, Escape in the field") << QSize(1280, 860) << false;
        QTest::newRow("desktop, Escape on a row") << QSize(1280, 860) << true;
        QTest::newRow("handset, Escape in the field") << QSize(390, 844) << false;
        QTest::newRow("handset, Escape on a row") << QSize(390, 844) << true;
    }
    void focusStaysInsideAndEscapeClosesFromAnywhere()
    {
        QFETCH(QSize, size);
        QFETCH(bool, fromRow);
        PaletteRig s(size);
        CommandPalettePage *page = s.open();
        s.search("rechn");
        // A row is recognised by its object name, because its widget class differs between desktop
        // and handset.
        const auto rowFocused = [&] {
            QWidget *focus = QApplication::focusWidget();
            return focus && focus->objectName().startsWith("command-palette-row-");
        };

        // Tab goes round the palette: through buttons and rows, back to the field.
        QStringList forward;
        // The limit of 30 ends the loop if focus never returns to the field, and the check of the
        // last name then fails.
        for (int i = 0; i < 30; ++i) {
            // The key goes to whatever has the focus, as a real key press would, so each step
            // continues from the one before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus && page->isAncestorOf(focus),
                     qPrintable(focus ? focus->objectName() : "no focus"));
            forward.append(focus->objectName());
            if (focus == page->field())
                break;
        }
        QCOMPARE(forward.last(), QString("command-palette-field"));
        QVERIFY(forward.contains("command-palette-row-action-Gehe zu-Rechnungen"));
        QVERIFY(forward.contains("command-palette-row-action-Gehe zu-Wiederkehrende Rechnungen"));

        // Shift+Tab walks the same ring backwards.
        QStringList backward;
        for (int i = 0; i < forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus && page->isAncestorOf(focus));
            backward.prepend(focus->objectName());
        }
        // Example with a forward walk of A, B, field: going back from the field visits B, A,
        // field, and prepending turns that into field, A, B. This equals the field followed by the
        // forward walk without its last item.
        QCOMPARE(backward, QStringList{"command-palette-field"} + forward.mid(0, forward.size() - 1));

        // The walk backwards ended on the field, so the row cases first step forward to a row. The
        // field cases skip the loop.
        for (int i = 0; fromRow && !rowFocused() && i < 30; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(rowFocused(), fromRow);
        QWidget *before = QApplication::focusWidget();
        QVERIFY(page->isAncestorOf(before));
        // Sent to the focused widget itself, so a row must let Escape reach the palette.
        QTest::keyClick(before, Qt::Key_Escape);
        QTRY_VERIFY(!s.palette());
        QTRY_VERIFY(!s.shell->paletteOpen());
        // Nothing underneath was activated.
        QCOMPARE(s.navigator->depth(), 1);
        QCOMPARE(s.shell->shownLabel(), QString("Übersicht"));
    }

    void keysOnAFocusedRowChooseIt_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("key");
        QTest::newRow("desktop, Space") << QSize(1280, 860) << int(Qt::Key_Space);
        QTest::newRow("desktop, Enter") << QSize(1280, 860) << int(Qt::Key_Return);
        QTest::newRow("handset, Space") << QSize(390, 844) << int(Qt::Key_Space);
        QTest::newRow("handset, Enter") << QSize(390, 844) << int(Qt::Key_Return);
    }
    void keysOnAFocusedRowChooseIt()
    {
        QFETCH(QSize, size);
        QFETCH(int, key);
        PaletteRig s(size);
        s.open();
        s.search("angebote");
        QWidget *row = s.palette()->findChild<QWidget *>("command-palette-row-action-Gehe zu-Angebote");
        QVERIFY(row);
        // The row is reached by Tab, as a keyboard user would, which also proves that it can take
        // the focus.
        for (int i = 0; QApplication::focusWidget() != row && i < 30; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), row);
        // Return and Space have to work on the row itself, not just through the field's active
        // entry.
        QTest::keyClick(row, Qt::Key(key));
        QTRY_VERIFY(!s.palette());
        QTRY_COMPARE(s.shell->shownLabel(), QString("Angebote"));
        QCOMPARE(s.navigator->depth(), 1);
    }

    void dialogRowsShowTitleOverDetail()
    {
        PaletteRig s(QSize(1280, 860));
        // The array is a copy, so the long name does not reach the other tests that use the
        // constant.
        QJsonArray invoices = kInvoices;
        QJsonObject longName = invoices[0].toObject();
        longName["customerName"] =
            QString("Tischlerei Holz GmbH, Werkstätte für Möbel, Treppen, Fenster und Türen, "
                    "Zweigniederlassung Innsbruck, Abteilung Innenausbau und Restaurierung");
        // toObject gave a copy, so the changed object has to be put back into the array.
        invoices[0] = longName;
        s.serve("/api/invoices", invoices);
        s.open();
        s.search("holz");

        auto *invoice = s.row<QWidget>("invoice-11");
        QVERIFY(invoice);
        auto *title = invoice->findChild<TextLabel *>("command-palette-row-title");
        auto *detail = invoice->findChild<TextLabel *>("command-palette-row-detail");
        QVERIFY(title && detail);
        // The number is the first, bold line; the customer is under it in up to two lines.
        QCOMPARE(title->text(), QString("RE-2025-011"));
        QVERIFY(title->font().weight() >= QFont::Bold);
        QCOMPARE(title->maxLines(), 1);
        QCOMPARE(detail->text(), longName["customerName"].toString());
        QVERIFY(detail->geometry().top() >= title->geometry().bottom());
        QCOMPARE(detail->maxLines(), 2);
        // The name is longer than two lines on purpose. Using both lines and being cut shows that
        // the limit is applied.
        QCOMPARE(detail->visibleLineCount(), 2);
        QVERIFY(detail->isElided());
        QVERIFY(invoice->height() >= 48);
        QCOMPARE(invoice->findChild<TextLabel *>("command-palette-row-amount")->text(),
                 s.palette()->entries().first().amount);

        // An invoice without a customer shows its number alone.
        auto *bare = s.row<QWidget>("invoice-12");
        QCOMPARE(bare->findChild<TextLabel *>("command-palette-row-title")->text(), QString("RE-2025-012"));
        // The label is left out rather than left empty, so the row keeps no blank second line.
        QVERIFY(!bare->findChild<TextLabel *>("command-palette-row-detail"));
    }

    void disabledReasonShowsUpToFourLinesAndIsAnnounced()
    {
        PaletteRig s(QSize(1280, 860), false);
        QList<CommandPaletteAction> actions = buildCommandPaletteActions(
            *s.rig.controller, HomeShell::shellDestinations(appAreas(), true), appAreas());
        // Index 1 is "Neues Angebot". The reason from the builder is replaced by one long enough
        // to need more than two lines.
        actions[1].disabledReason =
            QString("Angebote brauchen ein Unternehmen mit Firmenbuchnummer, UID-Nummer, "
                    "Bankverbindung und Anschrift; ergänze diese Angaben in den "
                    "Einstellungen des Unternehmens, bevor du das erste Angebot anlegst, "
                    "sonst kann es nicht versendet werden und bleibt ein Entwurf.");
        // The changed catalogue is passed in directly, because the shortcut would build a fresh
        // one.
        s.openWith(actions);

        auto *invoice = s.row<QWidget>("action-Erstellen-Neue Rechnung");
        auto *reason = invoice->findChild<TextLabel *>("command-palette-row-detail");
        QCOMPARE(reason->text(), kNeedsCompany);
        // A reason may take four lines where the detail of a hit gets two, since it has to be
        // readable in full.
        QCOMPARE(reason->maxLines(), 4);
        auto *offer = s.row<QWidget>("action-Erstellen-Neues Angebot");
        auto *longReason = offer->findChild<TextLabel *>("command-palette-row-detail");
        QVERIFY(longReason->visibleLineCount() > 2);
        QVERIFY(longReason->visibleLineCount() <= 4);
        // The row grows with its text, beyond the 48 pixels that rows have at least.
        QVERIFY(offer->height() > 48);

        // Heard as a button that is disabled, with the reason; the row still shows the
        // forbidden pointer, so the widget itself stays enabled.
        QAccessibleInterface *disabled = accessible(invoice);
        QCOMPARE(disabled->role(), QAccessible::Button);
        QVERIFY(disabled->state().disabled);
        QVERIFY(disabled->text(QAccessible::Description).contains(kNeedsCompany));
        // A disabled row must not offer a press to assistive technology. It may have no action
        // interface or one without actions.
        QVERIFY(disabled->actionInterface() == nullptr ||
                disabled->actionInterface()->actionNames().isEmpty());
        QCOMPARE(invoice->cursor().shape(), Qt::ForbiddenCursor);
        QAccessibleInterface *enabled = accessible(s.row<QWidget>("action-Gehe zu-Rechnungen"));
        QCOMPARE(enabled->role(), QAccessible::Button);
        QVERIFY(!enabled->state().disabled);
        QCOMPARE(enabled->text(QAccessible::Name), QString("Rechnungen"));
    }

    void handsetUsesMenuGroupsWithChevronsOnlyForPlaces()
    {
        PaletteRig s(QSize(390, 844), false);
        s.open();
        // The object name holds the group's title in lower case, while the label shows it in
        // capitals.
        auto *create = s.palette()->findChild<AppMenuGroup *>("command-palette-group-erstellen");
        auto *places = s.palette()->findChild<AppMenuGroup *>("command-palette-group-gehe zu");
        QVERIFY(create && places);
        QCOMPARE(create->label()->text(), QString("ERSTELLEN"));
        QCOMPARE(create->rows().size(), 3);
        // The three create actions and these ten places are the thirteen entries of the handset
        // catalogue.
        QCOMPARE(places->rows().size(), 10);
        for (AppMenuRow *row : create->rows()) {
            QVERIFY(!row->chevron());
            // Here the widget itself is disabled, unlike the desktop row, which stays enabled for
            // its pointer. The accessible state is the same for both.
            QVERIFY(!row->isEnabled());
            QCOMPARE(row->subtitleLabel()->text(), kNeedsCompany);
            QVERIFY(accessible(row)->state().disabled);
            QVERIFY(accessible(row)->text(QAccessible::Description).contains(kNeedsCompany));
        }
        for (AppMenuRow *row : places->rows()) {
            QVERIFY(row->chevron());
            QVERIFY(row->isEnabled());
            QVERIFY(!row->isDestructive());
            QVERIFY(!accessible(row)->state().disabled);
        }
        // A disabled row cannot be chosen.
        QTest::mouseClick(create->rows().first(), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(s.palette());
        // Row 0 is "Übersicht" and row 1 is "Rechnungen". This click shows that the rows that can
        // be chosen still respond.
        QTest::mouseClick(places->rows().at(1), Qt::LeftButton);
        QTRY_VERIFY(!s.palette());
        QTRY_COMPARE(s.shell->shownLabel(), QString("Rechnungen"));
    }

    void handsetHitsSitInGroupsAndArrowsMarkThem()
    {
        PaletteRig s(QSize(390, 844));
        s.open();
        s.search("holz");
        for (const char *group : {"command-palette-group-rechnungen", "command-palette-group-angebote",
                                  "command-palette-group-kunden"})
            QVERIFY2(s.palette()->findChild<AppMenuGroup *>(group), group);
        auto *hit = s.row<QAbstractButton>("invoice-11");
        QVERIFY(hit);
        QCOMPARE(accessible(hit)->role(), QAccessible::Button);
        // On the handset the customer is read before the invoice number, whereas the desktop row
        // puts the number first.
        QVERIFY(accessible(hit)->text(QAccessible::Name).startsWith("Tischlerei Holz GmbH, RE-2025-011"));
        QVERIFY(hit->height() >= 60);
        s.key(Qt::Key_Down);
        // No action matches "holz", so the mark starts on the first invoice and one step leads to
        // the second.
        QCOMPARE(s.activeKey(), QString("invoice-12"));
    }

    void searchFieldLeavesRoomForDescenders_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1280, 860);
        QTest::newRow("handset") << QSize(390, 844);
    }
    void searchFieldLeavesRoomForDescenders()
    {
        QFETCH(QSize, size);
        PaletteRig s(size);
        s.open();
        s.type("gypsy");
        QLineEdit *field = s.palette()->field();
        QVERIFY(field->hasFocus());
        // The font's height covers ascent and descent, so a box at least that high cuts off
        // neither. The message gives both numbers on failure.
        QVERIFY2(
            textRoom(field) >= QFontMetrics(field->font()).height(),
            qPrintable(QString("%1 < %2").arg(textRoom(field)).arg(QFontMetrics(field->font()).height())));
        // Also without the focus: the theme pads unfocused fields differently.
        field->clearFocus();
        QVERIFY(textRoom(field) >= QFontMetrics(field->font()).height());
    }

    void dataShowsAsPlainText_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1280, 860);
        QTest::newRow("handset") << QSize(390, 844);
    }
    void dataShowsAsPlainText()
    {
        QFETCH(QSize, size);
        PaletteRig s(size);
        // The name holds tags and an ampersand, and is long enough to be cut so that the row needs
        // a tool tip.
        const QString name = "<b>Holz</b> & <i>Söhne</i> Tischlerei, Zimmerei und Dachdeckerei "
                             "mit sehr langem Namen für die Schnellsuche";
        // Keeps id 32, because the search helper waits for that customer as the last entry.
        s.serve("/api/customers",
                QJsonArray{QJsonObject{{"id", 32}, {"displayName", name}, {"city", "<br>Wien"}}});
        s.open();
        s.search("holz");
        auto *row = s.row<QWidget>("customer-32");
        QVERIFY(row);
        // The tool tip is awaited, because whether the text is cut is known only after layout.
        QTRY_VERIFY(!row->toolTip().isEmpty());
        // The cut name can be read in full, exactly as the service sent it.
        QVERIFY(shownToolTip(row->toolTip()).contains(name));
        QVERIFY(shownToolTip(row->toolTip()).contains("<br>Wien"));
        QVERIFY(accessible(row)->text(QAccessible::Name).startsWith(name + ", <br>Wien"));
        // A QLabel guesses the format by default and would render the tags, so the plain format
        // has to be set on each label in the row.
        for (QLabel *label : row->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void screenshots()
    {
        {
            // Actions with one that cannot be chosen, and hits of every kind.
            PaletteRig s(QSize(1280, 860));
            QList<CommandPaletteAction> actions = buildCommandPaletteActions(
                *s.rig.controller, HomeShell::shellDestinations(appAreas(), true), appAreas());
            // The rig has a company, so the create actions would all be available; one gets a
            // reason to bring the disabled look into the picture.
            actions[0].disabledReason = kNeedsCompany;
            s.openWith(actions);
            s.search("rechnung");
            // Moves the mark off the first entry, which is the disabled one.
            s.key(Qt::Key_Down);
            QTest::qWait(50);
            saveScreenshot(s.window.get(), "command-palette-1280");
            s.palette()->field()->clear();
            // An empty field brings the catalogue back. The wait runs past the typing pause so
            // that no earlier result is still on screen.
            QTest::qWait(CommandPalettePage::kDebounceMs + 100);
            saveScreenshot(s.window.get(), "command-palette-catalogue-1280");
            // The palette is closed while its rig still exists, so the coroutine that shows it can
            // finish before the block ends.
            s.palette()->dismiss();
            QTRY_VERIFY(!s.palette());
        }
        {
            PaletteRig s(QSize(390, 844));
            s.open();
            s.search("holz");
            s.key(Qt::Key_Down);
            QTest::qWait(50);
            saveScreenshot(s.window.get(), "command-palette-390");
        }
        {
            // Without a company the picture shows the create group disabled, with its reason on
            // each row.
            PaletteRig s(QSize(390, 844), false);
            s.open();
            QTest::qWait(50);
            saveScreenshot(s.window.get(), "command-palette-catalogue-390");
        }
    }
};

QTEST_MAIN(CommandPaletteTest)
#include "tst_command_palette.moc"

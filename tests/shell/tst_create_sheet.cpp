/*
 * Drives the create sheet inside a real shell window and checks what it shows and where its
 * buttons lead. Apart from the screenshots and the pure parsing test, stored drafts go in first,
 * the sheet is then opened through the shell's create button, and widgets are found by object name
 * and clicked. Results are read from the navigator's depth and current page, from the sheet's
 * presence in the window, and from the current notice. Opening, closing and draft loading finish
 * in the event loop, so the checks on them wait instead of comparing at once.
 */
#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "customers/customer_editor_page.h"
#include "invoices/invoice_editor_page.h"
#include "offers/offer_editor_page.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/card.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "shell/create_sheet.h"
#include "shell/home_shell.h"
#include "shell/placeholder_page.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;

namespace {

QJsonObject anna()
{
    return QJsonObject{{"id", 7}, {"email", "anna@example.at"}, {"displayName", "Anna Berger"}};
}

// The blanks around the name matter: the row is expected to read "Tischlerei Holz", so the label
// must be trimmed. With an empty line list, the name alone makes this draft worth offering.
const QString kInvoiceDraft =
    R"({"savedAt":"2025-03-14T09:30:00.000Z","form":{"customerName":" Tischlerei Holz ","lines":[]}})";
// The counterpart: no customer name, but one described line. It is still offered, under the label
// "Ohne Kunde".
const QString kOfferDraft =
    R"({"savedAt":"2025-02-01T08:00:00Z","form":{"customerName":"","lines":[{"description":"Küche"}]}})";

// A signed-in controller and the handset shell, whose create button opens the sheet.
struct SheetRig : ShellWindowRig
{
    // The company list is set before signing in, and the shell is shown last, on a controller that
    // is already signed in. With withCompany false the list is empty, which is the state in which
    // creating is refused.
    explicit SheetRig(bool withCompany = true, QSize size = QSize(390, 844),
                      const AreaRegistry *areas = nullptr)
    {
        rig.serveCompanies(withCompany ? QJsonArray{company(1, "Tischlerei Holz GmbH")} : QJsonArray{});
        rig.signIn(anna());
        showShell(size, areas);
    }

    // Waits for the write to finish, so a sheet opened afterwards finds the draft in the store.
    // The text is passed on as it stands, which lets tests store malformed drafts.
    void writeDraft(AppDraftKind kind, const QString &text)
    {
        await(AppDraftStore::write(*rig.controller, kind, text));
    }

    // Opens the sheet with the shell's create button and waits for it.
    CreateSheetContent *open()
    {
        // Null means either that the shell has no create button or that the sheet did not become
        // visible before qWaitFor gave up, so callers check the result first.
        auto *create = window->findChild<QAbstractButton *>("shell-create");
        if (!create)
            return nullptr;
        QTest::mouseClick(create, Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return sheet() && sheet()->isVisible(); }))
            return nullptr;
        return sheet();
    }

    // Searches the window afresh on each call instead of keeping a pointer, so it turns null once
    // the sheet is destroyed. Tests wait for that null to know that the sheet has closed.
    CreateSheetContent *sheet() const { return window->findChild<CreateSheetContent *>(); }

    // An empty string stands for "no notice showing", which is how tests check that a failure
    // stayed silent.
    QString notice() const
    {
        const auto current = SnackMessenger::of(window.get())->current();
        return current ? current->message : QString();
    }
};

// Tells pages apart by type, so the editor titles are fixed here and not read from the page; only
// a placeholder reports its own. A customer page counts as "Kunde anlegen" only while it is not
// editing. Any other page, or none, gives an empty string.
QString pageTitle(Navigator *navigator)
{
    if (auto *editor = qobject_cast<CustomerEditorPage *>(navigator->currentPage()))
        return editor->isEditing() ? QStringLiteral("Kunde bearbeiten") : QStringLiteral("Kunde anlegen");
    if (qobject_cast<InvoiceEditorPage *>(navigator->currentPage()))
        return QStringLiteral("Rechnung erstellen");
    if (qobject_cast<OfferEditorPage *>(navigator->currentPage()))
        return QStringLiteral("Angebot erstellen");
    auto *page = qobject_cast<PlaceholderPage *>(navigator->currentPage());
    return page ? page->title() : QString();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot it is named after. Each test that needs a window builds its own rig, so no
// sheet or draft list is handed from one to the next.
class CreateSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook(TestMotion::unchanged);
        // Twenty seconds keep a notice from expiring before a test has read its text and severity.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(20000));
    }

    void reasonNeedsCompany();
    void tilesOpenEditors_data();
    void tilesOpenEditors();
    void withoutCompanyTilesWarn();
    void cancelAndCloseOpenNothing_data();
    void cancelAndCloseOpenNothing();
    void storedDraftsAreOffered();
    void brokenDraftLeavesOnlyThatKindOut();
    void unreadableStoreShowsTilesOnly();
    void readDraft_data();
    void readDraft();

    void screenshots();
};

// The reason is optional: a text means creating is blocked, nullopt means it is allowed. No sheet
// is opened here; the answer comes from the controller alone.
void CreateSheetTest::reasonNeedsCompany()
{
    SheetRig without(false);
    QCOMPARE(quickCreateDisabledReason(*without.rig.controller),
             QStringLiteral("Leg zuerst ein Unternehmen an."));
    SheetRig with(true);
    QCOMPARE(quickCreateDisabledReason(*with.rig.controller), std::nullopt);
}

void CreateSheetTest::tilesOpenEditors_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("title");
    QTest::newRow("invoice") << "create-invoice"
                             << "Rechnung erstellen";
    QTest::newRow("offer") << "create-offer"
                           << "Angebot erstellen";
    QTest::newRow("customer") << "create-customer"
                              << "Kunde anlegen";
}

// The gap check subtracts one more because QRect::bottom() is y + height - 1. A tile at y 100 with
// height 72 has bottom 171, so the next tile at y 180 gives 180 - 171 - 1 = 8.
void CreateSheetTest::tilesOpenEditors()
{
    QFETCH(QString, tile);
    QFETCH(QString, title);
    SheetRig s;
    QVERIFY(s.open());
    // No drafts: the three tiles and "Abbrechen" only.
    QVERIFY(!s.key("create-draft-invoice") && !s.key("create-draft-offer"));
    for (const char *name : {"create-invoice", "create-offer", "create-customer", "create-cancel"})
        QVERIFY2(s.key(name) && s.key(name)->isVisible(), name);
    QCOMPARE(s.sheet()->drafts().size(), 0);
    // The three tiles stand in order, 8 apart.
    QCOMPARE(s.key("create-offer")->y() - s.key("create-invoice")->geometry().bottom() - 1, 8);
    QVERIFY(s.key("create-customer")->y() > s.key("create-offer")->y());
    QVERIFY(s.key("create-invoice")->height() >= 72);

    QTest::mouseClick(s.key(tile), Qt::LeftButton);
    // Depth 1 is the shell's own page, so 2 means exactly one page was pushed.
    QTRY_COMPARE(s.navigator->depth(), 2);
    QCOMPARE(pageTitle(s.navigator), title);
    QTRY_VERIFY(!s.sheet());
}

// Without a company the tiles still take clicks but answer with a warning. One sheet serves all
// three clicks, so the loop itself depends on a refused click leaving it open; comparing the
// pointer also rules out a sheet that closed and was replaced.
void CreateSheetTest::withoutCompanyTilesWarn()
{
    SheetRig s(false);
    CreateSheetContent *sheet = s.open();
    QVERIFY(sheet);
    for (const char *name : {"create-invoice", "create-offer", "create-customer"}) {
        QTest::mouseClick(s.key(name), Qt::LeftButton);
        QTRY_COMPARE(s.notice(), QStringLiteral("Leg zuerst ein Unternehmen an."));
        QCOMPARE(SnackMessenger::of(s.window.get())->current()->severity, FeedbackSeverity::warning);
        // The sheet stays open and nothing is pushed.
        QCOMPARE(s.sheet(), sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(s.navigator->depth(), 1);
    }
}

void CreateSheetTest::cancelAndCloseOpenNothing_data()
{
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("close control") << true;
}

void CreateSheetTest::cancelAndCloseOpenNothing()
{
    QFETCH(bool, closeButton);
    SheetRig s;
    QVERIFY(s.open());
    if (closeButton)
        QTest::mouseClick(s.window->findChild<AppSheetScaffold *>()->closeButton(), Qt::LeftButton);
    else
        QTest::mouseClick(s.key<QPushButton>("create-cancel"), Qt::LeftButton);
    QTRY_VERIFY(!s.sheet());
    // Gives a page pushed late, after the sheet has gone, time to show up before the depth is
    // checked.
    QTest::qWait(20);
    QCOMPARE(s.navigator->depth(), 1);
    // The shell can open the sheet again.
    QVERIFY(s.open());
}

void CreateSheetTest::storedDraftsAreOffered()
{
    SheetRig s;
    // The offer is written first, yet the invoice row is expected on top, so the order of the rows
    // must not follow the order of writing.
    s.writeDraft(AppDraftKind::offer, kOfferDraft);
    s.writeDraft(AppDraftKind::invoice, kInvoiceDraft);
    QVERIFY(s.open());
    QTRY_VERIFY(s.key("create-draft-invoice") && s.key("create-draft-offer"));

    // Both rows use the same object names for their labels, so the search starts at the given row
    // and not at the window.
    auto texts = [&](const QString &row) {
        QWidget *card = s.key(row);
        return QStringList{card->findChild<TextLabel *>("create-draft-label")->text(),
                           card->findChild<TextLabel *>("create-draft-subtitle")->text()};
    };
    QCOMPARE(texts("create-draft-invoice"),
             (QStringList{"Tischlerei Holz", QStringLiteral("Rechnungsentwurf · 14.03.2025")}));
    QCOMPARE(texts("create-draft-offer"),
             (QStringList{"Ohne Kunde", QStringLiteral("Angebotsentwurf · 01.02.2025")}));
    // Invoice before offer, below the tiles, above "Abbrechen".
    QVERIFY(s.key("create-draft-invoice")->y() > s.key("create-customer")->y());
    QVERIFY(s.key("create-draft-offer")->y() > s.key("create-draft-invoice")->y());
    QVERIFY(s.key("create-cancel")->y() > s.key("create-draft-offer")->y());
    QVERIFY(s.key("create-draft-offer")->height() >= 60);

    QTest::mouseClick(s.key("create-draft-offer"), Qt::LeftButton);
    QTRY_COMPARE(s.navigator->depth(), 2);
    QCOMPARE(pageTitle(s.navigator), QStringLiteral("Angebot erstellen"));
    QTRY_VERIFY(!s.sheet());
}

void CreateSheetTest::brokenDraftLeavesOnlyThatKindOut()
{
    SheetRig s;
    // The name alone would be enough to offer this draft, but "lines" is an object where a list is
    // expected, and that rejects the whole draft.
    s.writeDraft(AppDraftKind::invoice, R"({"form":{"customerName":"Holz","lines":{"description":"x"}}})");
    s.writeDraft(AppDraftKind::offer, kOfferDraft);
    QVERIFY(s.open());
    // Waiting for the good row first keeps the next check from passing merely because no drafts
    // have been shown yet.
    QTRY_VERIFY(s.key("create-draft-offer"));
    QVERIFY(!s.key("create-draft-invoice"));
    QCOMPARE(s.sheet()->drafts().size(), 1);
    QCOMPARE(s.notice(), QString());
}

void CreateSheetTest::unreadableStoreShowsTilesOnly()
{
    SheetRig s;
    s.writeDraft(AppDraftKind::invoice, kInvoiceDraft);
    // Switched on only after the draft is stored, so there is something to miss, and held while
    // the sheet opens. The tiles must appear regardless, without a notice.
    s.rig.preferences->failing = true;
    CreateSheetContent *sheet = s.open();
    s.rig.preferences->failing = false;
    QVERIFY(sheet);
    QTest::qWait(20);
    QVERIFY(!s.key("create-draft-invoice"));
    QVERIFY(s.key("create-invoice")->isVisible());
    QCOMPARE(s.notice(), QString());
}

void CreateSheetTest::readDraft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("date");

    QTest::newRow("blanks") << "  \n " << false << QString() << QString();
    QTest::newRow("no JSON") << "{\"form\":" << false << QString() << QString();
    QTest::newRow("a bare string") << "\"Holz\"" << false << QString() << QString();
    // A blank name, a blank description and an entry that is not an object all count as nothing
    // written.
    QTest::newRow("nothing written") << R"({"form":{"customerName":" ","lines":[{"description":"  "},3]}})"
                                     << false << QString() << QString();
    QTest::newRow("form no object") << R"({"form":"Holz"})" << false << QString() << QString();
    QTest::newRow("lines no list") << R"({"form":{"customerName":"Holz","lines":"x"}})" << false << QString()
                                   << QString();
    QTest::newRow("described line, 20 characters")
        << R"({"savedAt":"2025-03-14T09:30:00.000Z","form":{"lines":[{"description":"Küche"}]}})" << true
        << "Ohne Kunde"
        << "14.03.2025";
    QTest::newRow("exactly 20 characters")
        << R"({"savedAt":"2025-03-14T09:30:00Z","form":{"customerName":"Holz"}})" << true << "Holz"
        << "14.03.2025";
    // One character short of the row above: below 20 characters the date stays empty, but the
    // draft is still offered.
    QTest::newRow("19 characters") << R"({"savedAt":"2025-03-14T09:30:00","form":{"customerName":"Holz"}})"
                                   << true << "Holz" << QString();
    QTest::newRow("bare date") << R"({"savedAt":"2025-03-14","form":{"customerName":"Holz"}})" << true
                               << "Holz" << QString();
    // At 23 characters this is long enough to be parsed but is no date, so it yields "-" instead
    // of an empty text.
    QTest::newRow("unreadable date")
        << R"({"savedAt":"irgendwann im Jahr 2025","form":{"customerName":"Holz"}})" << true << "Holz"
        << "-";
    // A null "lines" is treated like a missing one, unlike the string further up, which rejects
    // the draft.
    QTest::newRow("no saved time") << R"({"form":{"customerName":"Holz","lines":null}})" << true << "Holz"
                                   << QString();
}

void CreateSheetTest::readDraft()
{
    QFETCH(QString, text);
    QFETCH(bool, offered);
    QFETCH(QString, label);
    QFETCH(QString, date);
    const auto entry = CreateSheetContent::readDraft(AppDraftKind::invoice, text);
    QCOMPARE(entry.has_value(), offered);
    // Label and date are compared only for an accepted draft; the empty columns of rejected rows
    // are just fillers.
    if (entry) {
        QCOMPARE(entry->kind, AppDraftKind::invoice);
        QCOMPARE(entry->label, label);
        QCOMPARE(entry->dateText, date);
    }
}

void CreateSheetTest::screenshots()
{
    // Skipped unless the variable is set, so ordinary runs take no pictures. Each block below has
    // its own scope, which destroys one rig before the next window is built.
    if (qEnvironmentVariableIsEmpty("TORVANA_SCREENSHOT_DIR"))
        QSKIP("TORVANA_SCREENSHOT_DIR is not set");
    {
        SheetRig s;
        s.writeDraft(AppDraftKind::invoice, kInvoiceDraft);
        s.writeDraft(AppDraftKind::offer, kOfferDraft);
        QVERIFY(s.open());
        QTRY_VERIFY(s.key("create-draft-offer"));
        QTest::qWait(100);
        saveScreenshot(s.window.get(), "create-sheet-handset");
    }
    {
        SheetRig s(false);
        QVERIFY(s.open());
        QTest::mouseClick(s.key("create-invoice"), Qt::LeftButton);
        QTRY_VERIFY(SnackMessenger::of(s.window.get())->currentBar());
        QTest::qWait(500);
        saveScreenshot(s.window.get(), "create-sheet-handset-no-company");
    }
    {
        // The desktop shell has no create button; the sheet is opened as the palette would.
        SheetRig s(true, QSize(1280, 860));
        s.writeDraft(AppDraftKind::invoice, kInvoiceDraft);
        showCreateSheet(s.shell, *s.rig.controller, s.shell->areas());
        QTRY_VERIFY(s.key("create-draft-invoice"));
        QTest::qWait(100);
        saveScreenshot(s.window.get(), "create-sheet-desktop");
        QTest::mouseClick(s.key<QPushButton>("create-cancel"), Qt::LeftButton);
        QTRY_VERIFY(!s.sheet());
    }
}

// The test class is declared in this source file, so the moc output has to be included after it
// for its Q_OBJECT code to be compiled.
QTEST_MAIN(CreateSheetTest)
#include "tst_create_sheet.moc"

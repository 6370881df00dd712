/*
 * Drives the custom units page like a user, with canned HTTP replies, and checks both what is
 * shown and what is sent. A test builds a UnitsPageRig, which registers the replies and signs in,
 * may then replace replies, and calls open() to create the page and wait for the first load. After
 * that it types, clicks and answers dialogs through the rig and reads back rows, errors, notices
 * and request counts. Each test that needs a page builds its own rig, so replies and notices do
 * not carry over.
 */
#include "company/custom_units_page.h"
#include "documents/custom_units.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/data_list_error.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "kit/tools_bottom_action_bar.h"
#include "kit/tools_status_note.h"
#include "platform/display_settings.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QSize kUnitsDesktop(1280, 860);
const QSize kUnitsHandset(390, 844);

// Ids count up from firstId in list order, not in the sorted order on screen. With {"Tag",
// "Seite"} the row of Seite is therefore addressed as custom-unit-edit-2, though it is shown
// first.
QJsonArray unitList(const QStringList &names, qint64 firstId = 1)
{
    QJsonArray array;
    qint64 id = firstId;
    for (const QString &name : names)
        array.append(QJsonObject{{"id", id++}, {"name", name}, {"companyId", 5}});
    return array;
}

// Page, window and canned server for one test. The constructor does not create the page, which
// leaves room to change replies before open().
struct UnitsPageRig : ShellWindowRig
{
    explicit UnitsPageRig(const QStringList &names = {"Tag", "Seite"}, bool withCompany = true)
    {
        rig.service.on("GET", "/api/custom-units",
                       StandInService::json(torvana::test::page(unitList(names))));
        // The id must match the companyId in unitList() and in the expected request bodies.
        // Without a company the page has nothing to load units for.
        if (withCompany)
            rig.serveCompanies({company(5, "Tischlerei Holz")});
        rig.signIn();
    }

    void open(QSize size = kUnitsDesktop)
    {
        page = new CustomUnitsPage(*rig.controller);
        showPage(page, size);
        // Collects notices from here on, so tests can look for a message even after it has left
        // the screen.
        QObject::connect(SnackMessenger::of(page), &SnackMessenger::noticeShown, page,
                         [this](const AppNotice &notice) { snacks << notice.message; });
        QTRY_VERIFY(!page->isLoading());
    }

    // Finds a visible widget by object name and type. Hidden ones of the same name are passed
    // over, so a null result means absent or hidden, which is what the negated checks rely on.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    QStringList rowNames() const
    {
        QStringList names;
        QWidget *list = shown(QStringLiteral("custom-units-list"));
        if (!list)
            return names;
        // Names come from the accessible name of each visible row, in the order findChildren()
        // returns them. If the list itself is not shown the result is empty, just as when no row
        // matches.
        for (QWidget *row : list->findChildren<QWidget *>(QRegularExpression("^custom-unit-row-"))) {
            if (row->isVisible())
                names << row->accessibleName();
        }
        return names;
    }

    // Replaces the text key by key, so the page reacts to each change as it would to real typing.
    // The old text is selected and removed first.
    void typeName(const QString &text) const
    {
        QLineEdit *line = page->nameField()->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        for (const QChar ch : text) {
            // The character travels as the event's text, so umlauts and blanks need no key code.
            // sendEvent() delivers at once and does not take ownership, which is why the event may
            // live on the stack.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(line, &press);
        }
    }

    void click(const QString &name) const
    {
        QAbstractButton *button = nullptr;
        // The lookup is repeated on each poll, so the button may still be appearing or be disabled
        // while a request runs. A click on a disabled button would have no effect.
        QTRY_VERIFY2((button = shown<QAbstractButton>(name)) && button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void answerDialog(bool yes) const
    {
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<ConfirmDialog *>()) && dialog->isVisible());
        QTest::mouseClick(yes ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        // Waits until the dialog is destroyed, not just hidden. Otherwise the next call could find
        // the old one.
        QTRY_VERIFY(!window->findChild<ConfirmDialog *>());
    }

    QString nameError() const { return page->nameField()->shownError(); }
    int requests(const QString &method, const QString &path) const { return rig.service.count(method, path); }

    // Null until open() has run, so typeName() and nameError() may not be called before it.
    CustomUnitsPage *page = nullptr;
    QStringList snacks;
};

} // namespace

class TestCustomUnitsPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so they share the same look.
    void initTestCase() { applyTestLook(); }

    void withoutCompanyOnlyTheNote()
    {
        UnitsPageRig s({}, false);
        s.open();
        QVERIFY(s.shown<ToolsStatusNote>("custom-units-no-company"));
        QVERIFY(!s.shown("custom-units-panel"));
        QVERIFY(!s.shown("tools-bottom-action-bar"));
        // Not even a request goes out when there is no company to ask for.
        QCOMPARE(s.requests("GET", "/api/custom-units"), 0);
    }

    void listsSortedWithCountAndSearchFromSeven()
    {
        UnitsPageRig s({"Übernachtung", "Tag", "Ofen", "Öse", "Palette", "Maß"});
        s.open();
        // Umlauts sort beside their base letters: Öse stands between Ofen and Palette. By plain
        // character code Öse and Übernachtung would both come after Tag.
        QCOMPARE(s.rowNames(), (QStringList{"Maß", "Ofen", "Öse", "Palette", "Tag", "Übernachtung"}));
        QCOMPARE(s.shown<TextLabel>("tools-panel-trailing")->text(), QStringLiteral("6 Einheiten"));
        QVERIFY(!s.shown("custom-unit-search"));

        // Replaces the earlier reply for the same path. The seventh unit is what brings up the
        // search field.
        s.rig.service.on("GET", "/api/custom-units",
                         StandInService::json(torvana::test::page(unitList(
                             {"Übernachtung", "Tag", "Ofen", "Öse", "Palette", "Maß", "Tagessatz"}))));
        s.click("custom-units-refresh");
        QTRY_COMPARE(s.rowNames().size(), 7);
        auto *search = s.shown<QLineEdit>("custom-unit-search");
        QVERIFY(search);
        search->setFocus();
        // Blanks around the term and its case are ignored, so both Tag and Tagessatz match.
        QTest::keyClicks(search, QStringLiteral(" TAG "));
        QCOMPARE(s.rowNames(), (QStringList{"Tag", "Tagessatz"}));
        search->clear();
        // Unlike the sorting, the search does not treat U as Ü, so Übernachtung is not found.
        QTest::keyClicks(search, QStringLiteral("ubern"));
        QVERIFY(s.rowNames().isEmpty());
        QVERIFY(s.window->findChild<TextLabel *>("custom-units-hint"));

        // Six units hide the search; what was typed keeps filtering.
        search->clear();
        QTest::keyClicks(search, QStringLiteral("tag"));
        s.rig.service.on("DELETE", "/api/custom-units/:id", StandInService::empty());
        // Tag is second in the reply and so has id 2. The canned list still holds seven units, so
        // the six below come from the page removing the row itself.
        s.click("custom-unit-delete-2");
        s.answerDialog(true);
        QTRY_VERIFY(!s.shown("custom-unit-search"));
        QCOMPARE(s.rowNames(), (QStringList{"Tagessatz"}));
        // The count is that of the company's units, not of the one row the filter leaves.
        QCOMPARE(s.shown<TextLabel>("tools-panel-trailing")->text(), QStringLiteral("6 Einheiten"));
    }

    void createAndRenameSendTheTrimmedNameAndDropTheCache()
    {
        UnitsPageRig s;
        s.open();
        int invalidations = 0;
        onCompanyCustomUnitsInvalidated(*s.rig.controller, s.page, [&invalidations] { ++invalidations; });
        s.rig.service.on(
            "POST", "/api/custom-units",
            StandInService::json(QJsonObject{{"id", 9}, {"name", "Palette"}, {"companyId", 5}}, 201));
        s.typeName(QStringLiteral("  Palette  "));
        s.click("custom-unit-save");
        // The count rises when the request arrives, before the reply is handled. The row list is
        // therefore awaited next, and the number of invalidations is read after that.
        QTRY_COMPARE(s.requests("POST", "/api/custom-units"), 1);
        QCOMPARE(s.rig.service.requests("POST", "/api/custom-units").first().json().toObject(),
                 (QJsonObject{{"companyId", 5}, {"name", "Palette"}}));
        // The canned list still has two units, so the new row is added by the page without help
        // from a reload.
        QTRY_COMPARE(s.rowNames(), (QStringList{"Palette", "Seite", "Tag"}));
        QCOMPARE(invalidations, 1);
        QVERIFY(s.page->nameField()->text().isEmpty());
        QVERIFY(s.snacks.contains("Eigene Einheit wurde gespeichert."));

        // Renaming: the row fills the input; inner blanks stay as typed.
        s.click("custom-unit-edit-2");
        QCOMPARE(s.page->nameField()->text(), QStringLiteral("Seite"));
        QCOMPARE(s.page->nameField()->labelWidget()->text(), QStringLiteral("Einheit bearbeiten"));
        QVERIFY(s.shown("custom-unit-cancel"));
        s.rig.service.on(
            "PUT", "/api/custom-units/2",
            StandInService::json(QJsonObject{{"id", 2}, {"name", "A4  Seite"}, {"companyId", 5}}));
        // Two inner blanks and one at the end: the end is trimmed, the inner ones are sent
        // unchanged.
        s.typeName(QStringLiteral("A4  Seite "));
        s.click("custom-unit-save");
        QTRY_COMPARE(s.requests("PUT", "/api/custom-units/2"), 1);
        QCOMPARE(s.rig.service.requests("PUT", "/api/custom-units/2").first().json().toObject(),
                 (QJsonObject{{"companyId", 5}, {"name", "A4  Seite"}}));
        QTRY_COMPARE(s.rowNames(), (QStringList{"A4  Seite", "Palette", "Tag"}));
        QVERIFY(!s.page->editingId());
        QCOMPARE(invalidations, 2);
    }

    void validationAppearsOnPressAndFollowsTyping()
    {
        UnitsPageRig s;
        s.open();
        QVERIFY(s.nameError().isEmpty());
        // The first press turns checking on. From then on the error follows the typing without
        // another press, which the next lines rely on.
        s.click("custom-unit-save");
        QCOMPARE(s.nameError(), QStringLiteral("Bitte gib einen Namen ein."));
        QVERIFY(s.page->nameField()->lineEdit()->hasFocus());
        s.typeName(QStringLiteral("stueck"));
        QCOMPARE(s.nameError(), QStringLiteral("Diese Einheit ist bereits als Standardeinheit vorhanden."));
        s.typeName(QStringLiteral("TAG"));
        QCOMPARE(s.nameError(), QStringLiteral("Diese Einheit gibt es bereits."));
        s.typeName(QStringLiteral("Tagessatz"));
        QVERIFY(s.nameError().isEmpty());
        QCOMPARE(s.requests("POST", "/api/custom-units"), 0);

        // Renaming a unit to its own name in another case is fine.
        s.click("custom-unit-edit-1");
        // The same text was refused above as a duplicate of Tag. While unit 1 is being edited, it
        // is left out of that comparison.
        s.typeName(QStringLiteral("TAG"));
        s.rig.service.on("PUT", "/api/custom-units/1",
                         StandInService::json(QJsonObject{{"id", 1}, {"name", "TAG"}}));
        s.click("custom-unit-save");
        QTRY_COMPARE(s.requests("PUT", "/api/custom-units/1"), 1);
    }

    void deleteAsksFirstAndEndsTheEdit()
    {
        UnitsPageRig s;
        s.open();
        s.rig.service.on("DELETE", "/api/custom-units/:id", StandInService::empty());
        // Opens the edit first, so the deletion hits the very unit whose name is in the input.
        s.click("custom-unit-edit-1");
        s.click("custom-unit-delete-1");
        s.answerDialog(false);
        // Can be checked without waiting, since answerDialog() returns after the dialog has gone.
        QCOMPARE(s.requests("DELETE", "/api/custom-units/1"), 0);

        s.click("custom-unit-delete-1");
        s.answerDialog(true);
        QTRY_COMPARE(s.requests("DELETE", "/api/custom-units/1"), 1);
        QTRY_COMPARE(s.rowNames(), QStringList{"Seite"});
        // Saving after this must create a unit and not rename the deleted one, so id, text and
        // label all go back to the state for a new unit.
        QVERIFY(!s.page->editingId());
        QVERIFY(s.page->nameField()->text().isEmpty());
        QCOMPARE(s.page->nameField()->labelWidget()->text(), QStringLiteral("Neue Einheit"));
        QVERIFY(s.snacks.contains("Eigene Einheit wurde gelöscht."));
    }

    void failedSaveKeepsInputAndList()
    {
        UnitsPageRig s;
        s.open();
        s.rig.service.on("POST", "/api/custom-units", StandInService::error(500));
        s.typeName(QStringLiteral("Palette"));
        s.click("custom-unit-save");
        // Both conditions are needed: isSaving() alone could be false before the request has
        // started, and the count alone rises before the failure is handled.
        QTRY_VERIFY(!s.page->isSaving() && s.requests("POST", "/api/custom-units") == 1);
        QCOMPARE(s.page->nameField()->text(), QStringLiteral("Palette"));
        QCOMPARE(s.rowNames(), (QStringList{"Seite", "Tag"}));
        QTRY_VERIFY(!s.snacks.isEmpty());
    }

    void failedFirstLoadHidesTheBarButEnterStillSaves()
    {
        UnitsPageRig s;
        // Replaces the constructor's reply before open(), so the very first load fails.
        s.rig.service.on("GET", "/api/custom-units", StandInService::error(503));
        s.open();
        QVERIFY(s.page->hasLoadError());
        QVERIFY(s.shown<DataListError>("custom-units-error"));
        QVERIFY(!s.shown("tools-bottom-action-bar"));
        QTRY_VERIFY(!s.snacks.isEmpty());
        s.rig.service.on("POST", "/api/custom-units",
                         StandInService::json(QJsonObject{{"id", 3}, {"name", "Kiste"}}));
        s.typeName(QStringLiteral("Kiste"));
        // With the bar hidden there is no save button to click, so Return in the input is the way
        // to save.
        QTest::keyClick(s.page->nameField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(s.requests("POST", "/api/custom-units"), 1);
    }

    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("desktop") << kUnitsDesktop << "custom-units-desktop";
        QTest::newRow("handset") << kUnitsHandset << "custom-units-handset";
    }

    void screenshots()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        UnitsPageRig s({"Tag", "Monat", "Seite", "km", "Lizenz", "Übernachtung", "Palette"});
        s.open(size);
        // Id 3 is Seite, so the picture shows the editing state. Seven units are listed to have
        // the search field in it too.
        s.click("custom-unit-edit-3");
        // Lets pending layout and paint events run before the picture is taken.
        QTest::qWait(50);
        saveScreenshot(s.window.get(), name);
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestCustomUnitsPage)
#include "tst_custom_units_page.moc"

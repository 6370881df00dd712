#include "documents/invoice_line_draft.h"
#include "documents/service_template_drafts.h"
#include "documents/service_template_picker.h"
#include "documents/service_template_save_sheet.h"
#include "documents/service_template_search.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_text_field.h"
#include "kit/text_label.h"
#include "support/await.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using torvana::test::ShellWindowRig;
using torvana::test::StandInService;

namespace {

// Builds a template as the service would send it. A null code leaves serviceCode out of the
// object, which later reads back as an empty string, so the sort test can cover templates that
// have no code.
QJsonObject entry(const QString &code, const QString &name, const QString &description = QString(),
                  const QString &unit = QStringLiteral("HOUR"), double price = 0)
{
    QJsonObject map{{"name", name}, {"description", description}, {"unitType", unit}, {"unitPrice", price}};
    if (!code.isNull())
        map.insert("serviceCode", code);
    return map;
}

// Fills a line as the invoice form holds it: the price is the typed text with a decimal comma, not
// a number, so "10" and "10,00" reach the draft builder as different strings.
InvoiceLineDraft templateLine(const QString &description, const QString &price = QStringLiteral("0,00"),
                      const QString &details = QString(), const QString &unit = QStringLiteral("HOUR"),
                      const QString &customName = QString())
{
    InvoiceLineDraft draft;
    draft.descriptionController = description;
    draft.unitPriceController = price;
    draft.serviceDetailsController = details;
    draft.unitType = unit;
    draft.customUnitNameController = customName;
    return draft;
}

QStringList codesOf(const QList<ServiceTemplateDraft> &drafts)
{
    QStringList codes;
    for (const ServiceTemplateDraft &draft : drafts)
        codes.append(draft.code);
    return codes;
}

// A window on company 5 whose catalogue answers with the templates.
struct TemplateRig : ShellWindowRig
{
    // The answers for the catalogue and the company are registered before signIn, so requests that
    // signing in sets off already find them. The inherited member is called rig as well, which is
    // why the tests write rig.rig for the service and the controller.
    explicit TemplateRig(const QJsonArray &templates, QSize size = QSize(1000, 760))
    {
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/service-templates"),
                       StandInService::json(torvana::test::page(templates)));
        rig.serveCompanies({torvana::test::company(5)});
        rig.signIn();
        page = new QWidget;
        showPage(page, size);
    }

    // Null while no bottom sheet is open, so callers have to check the pointer before they use it.
    AppBottomSheet *sheet() const { return window->findChild<AppBottomSheet *>(); }

    QWidget *page = nullptr;
};

} // namespace

class ServiceTemplatesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyTestLook(); }

    void sortsByCodeThenName()
    {
        // Templates without a code come first, ordered by name. Codes compare as text, so A10
        // stands before A2 because '1' sorts before '2'. A2 and a2 count as the same code, which
        // leaves the decision to the name: B before x.
        const QList<QJsonObject> sorted =
            sortServiceTemplates({entry("A2", "x"), entry("A10", "y"), entry(QString(), "b"),
                                  entry("a2", "B"), entry(QString(), "a")});
        QStringList order;
        for (const QJsonObject &item : sorted)
            order.append(item.value("serviceCode").toString() + "/" + item.value("name").toString());
        QCOMPARE(order, (QStringList{"/a", "/b", "A10/y", "a2/B", "A2/x"}));
    }

    // Each row is one query against the same template with code A7, unit HOUR and price 12.5. The
    // rows cover the fields a search looks into: name, description, the price and unit in the form
    // a user reads them, and the code with other case and surrounding blanks. The last row must
    // miss, so a search that accepts anything fails.
    void searchFoldsUmlauts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("strasse finds Straße") << "strasse" << true;
        QTest::newRow("für finds fuer") << "für" << true;
        QTest::newRow("price as shown") << "12,50" << true;
        QTest::newRow("unit label") << "stunde" << true;
        QTest::newRow("code") << " a7 " << true;
        QTest::newRow("other") << "dach" << false;
    }

    void searchFoldsUmlauts()
    {
        QFETCH(QString, query);
        QFETCH(bool, found);
        const QJsonObject item = entry("A7", "Straße kehren", "Arbeit fuer Gemeinde", "HOUR", 12.5);
        QCOMPARE(serviceTemplateMatches(item, query), found);
        // The opposite direction to the "für" row: here the umlaut is in the stored text and the
        // query spells it out. Both sides therefore have to be folded, not just the query.
        QVERIFY(serviceTemplateMatches(entry("A1", "x", "Arbeit für alle"), "fuer"));
    }

    void unitLabels()
    {
        // A missing custom name and an empty one differ. Without the key the label falls back to
        // the general "Einheit", while an empty string is taken as given and yields an empty
        // label. A unit type without a label of its own, such as LITER, also ends at "Einheit".
        QCOMPARE(serviceTemplateUnitLabel({{"unitType", "CUSTOM"}}), QStringLiteral("Einheit"));
        QCOMPARE(serviceTemplateUnitLabel({{"unitType", "CUSTOM"}, {"customUnitName", ""}}), QString());
        QCOMPARE(serviceTemplateUnitLabel({{"unitType", "CUSTOM"}, {"customUnitName", "m²"}}),
                 QStringLiteral("m²"));
        QCOMPARE(serviceTemplateUnitLabel({{"unitType", "PIECE"}}), QStringLiteral("Stück"));
        QCOMPARE(serviceTemplateUnitLabel({{"unitType", "LITER"}}), QStringLiteral("Einheit"));
    }

    void pickerSearchesAndPicks()
    {
        QJsonArray templates;
        // Templates 1 to 3 are called Straße and 4 to 12 Dach, so the query "strasse" must leave 3
        // of 12.
        for (int i = 1; i <= 12; ++i)
            templates.append(
                entry(QStringLiteral("A%1").arg(i),
                      i <= 3 ? QStringLiteral("Straße %1").arg(i) : QStringLiteral("Dach %1").arg(i),
                      QStringLiteral("Beschreibung"), "HOUR", 10 * i));
        TemplateRig rig(templates);
        // The outer optional is filled when the coroutine ends, the inner one only when a template
        // was chosen. A plain optional could not tell "still open" from "closed without a choice".
        std::optional<std::optional<QJsonObject>> picked;
        // The coroutine reaches rig and picked through the captures of this lambda object, not
        // through its own frame. The lambda therefore needs a name and has to live until the
        // coroutine has ended; a temporary would be gone after the first suspension.
        auto run = [&]() -> QCoro::Task<void> {
            picked = co_await pickServiceTemplate(rig.page, *rig.rig.controller);
        };
        run();
        ServiceTemplatePicker *picker = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (picker = rig.window->findChild<ServiceTemplatePicker *>()); }));
        auto *count = picker->findChild<TextLabel *>("service-template-count");
        QCOMPARE(count->text(), QStringLiteral("12 von 12 Vorlagen"));
        test::saveScreenshot(rig.window.get(), QStringLiteral("service-template-picker"));

        QTest::keyClicks(picker->searchField(), QStringLiteral("strasse"));
        QCOMPARE(count->text(), QStringLiteral("3 von 12 Vorlagen"));
        // The keys are appended to what is already in the field, so the query is now "strassexyz"
        // and matches nothing.
        QTest::keyClicks(picker->searchField(), QStringLiteral("xyz"));
        QCOMPARE(count->text(), QStringLiteral("0 von 12 Vorlagen"));
        // The count follows the typing at once, but the tiles and the empty notice are waited for,
        // since they may appear and disappear only after the event loop has run.
        QTRY_VERIFY(picker->findChild<QWidget *>("service-template-empty"));
        QTRY_VERIFY(picker->findChildren<QWidget *>("service-template-tile").isEmpty());
        QTRY_VERIFY(picker->findChild<QWidget *>("service-template-empty")->isVisible());
        test::saveScreenshot(rig.window.get(), QStringLiteral("service-template-picker-empty"));
        QTest::mouseClick(picker->findChild<QPushButton *>("service-template-empty-clear"), Qt::LeftButton);
        QCOMPARE(picker->searchField()->text(), QString());
        QCOMPARE(count->text(), QStringLiteral("12 von 12 Vorlagen"));

        QTest::keyClicks(picker->searchField(), QStringLiteral("Dach 7"));
        // Waiting for exactly one tile matters: taking the first tile while the old list still
        // stands would click another template.
        QTRY_COMPARE(picker->findChildren<QWidget *>("service-template-tile").size(), 1);
        QWidget *tile = picker->findChildren<QWidget *>("service-template-tile").first();
        QTRY_VERIFY(tile->isVisible());
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_VERIFY(picked.has_value());
        QVERIFY(picked->has_value());
        QCOMPARE((*picked)->value("serviceCode").toString(), QStringLiteral("A7"));
        // The last request the service saw must carry size=200. A later request with another size,
        // set off by searching or picking, would show up here.
        QCOMPARE(rig.rig.service.requests().last().queryValue("size"), QStringLiteral("200"));
    }

    // From the search field, Tab reaches the tiles and Enter or Space picks one.
    void pickerTilesFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void pickerTilesFromTheKeyboard()
    {
        QFETCH(int, key);
        TemplateRig rig(QJsonArray{entry("A1", "Beratung"), entry("B2", "Montage")});
        std::optional<std::optional<QJsonObject>> picked;
        auto run = [&]() -> QCoro::Task<void> {
            picked = co_await pickServiceTemplate(rig.page, *rig.rig.controller);
        };
        run();
        ServiceTemplatePicker *picker = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (picker = rig.window->findChild<ServiceTemplatePicker *>()); }));
        QTRY_VERIFY(picker->isVisible());
        // From here the keys go to whichever widget holds the focus, not to a tile found by name,
        // so the test follows the real tab order.
        picker->searchField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("service-template-tile"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Both tiles share one object name, so this check alone cannot tell that the focus moved
        // on. The picked code B2 below proves it, as A1 is the first tile.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("service-template-tile"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_VERIFY(picked.has_value());
        QVERIFY(picked->has_value());
        QCOMPARE((*picked)->value("serviceCode").toString(), QStringLiteral("B2"));
    }

    void closingThePickerYieldsNothing()
    {
        TemplateRig rig(QJsonArray{entry("A1", "Beratung")});
        std::optional<std::optional<QJsonObject>> picked;
        auto run = [&]() -> QCoro::Task<void> {
            picked = co_await pickServiceTemplate(rig.page, *rig.rig.controller);
        };
        run();
        QTRY_VERIFY(rig.window->findChild<ServiceTemplatePicker *>());
        rig.tap(QStringLiteral("service-template-close"));
        // The outer value shows that the wait has ended, the empty inner value that nothing was
        // chosen. Without the first check a picker that never returns would look the same as a
        // closed one.
        QTRY_VERIFY(picked.has_value());
        QVERIFY(!picked->has_value());
    }

    void emptyCatalogueNeedsNoSheet()
    {
        TemplateRig rig(QJsonArray{});
        // With nothing to choose from the call returns an empty result by itself. The await would
        // not finish if a sheet opened and waited for the user.
        QVERIFY(!test::await(pickServiceTemplate(rig.page, *rig.rig.controller)).has_value());
        QVERIFY(!rig.window->findChild<ServiceTemplatePicker *>());
    }

    void buildsDraftsForFreeTextLines()
    {
        const QList<QJsonObject> templates = {entry("A1", "Beratung"), entry("A3", "Montage")};
        const QList<ServiceTemplateDraft> drafts = buildServiceTemplateDrafts(
            templates, {templateLine("Fliesen legen", "10"), templateLine("  fliesen   LEGEN ", "10,00"), templateLine("Beratung"),
                        templateLine(" a3 "), templateLine(""), templateLine("Silikon", "10"), templateLine("Silikon", "10,5"),
                        templateLine("Transport", "5", "", "CUSTOM", " Fahrt ")});
        QCOMPARE(codesOf(drafts), (QStringList{"A2", "A4", "A5", "A6"}));
        // Line numbers count from 1 over the lines passed in, skipped ones included: the first
        // Silikon line is the sixth, though its draft is the second.
        QCOMPARE(drafts.at(0).lineNumber, 1);
        QCOMPARE(drafts.at(1).lineNumber, 6);
        QCOMPARE(drafts.at(2).unitPrice, 10.5);

        // Equal names clash until one is deselected.
        QList<ServiceTemplateDraft> edited = drafts;
        QList<ServiceTemplateDraftErrors> errors = validateServiceTemplateDrafts(templates, edited);
        QCOMPARE(errors.at(1).nameError,
                 std::optional<QString>(QStringLiteral("Bezeichnung wird mehrfach verwendet.")));
        // A deselected draft is neither checked nor counted as a rival, so both Silikon drafts
        // come out clean. The list is a copy because the original drafts are still needed for the
        // request checks.
        edited[2].selected = false;
        errors = validateServiceTemplateDrafts(templates, edited);
        QVERIFY(!errors.at(1).any());
        QVERIFY(!errors.at(2).any());

        // The request holds the custom unit name without its outer blanks. Unused fields are
        // present with an explicit null: isNull() is false for a key that is missing, so leaving
        // the key out would fail these checks.
        const QJsonObject custom = drafts.at(3).toRequest(5);
        QCOMPARE(custom.value("unitType").toString(), QStringLiteral("CUSTOM"));
        QCOMPARE(custom.value("customUnitName").toString(), QStringLiteral("Fahrt"));
        QVERIFY(custom.value("description").isNull());
        const QJsonObject hour = drafts.at(0).toRequest(5);
        QVERIFY(hour.value("customUnitName").isNull());
        QCOMPARE(hour.value("companyId").toInteger(), 5);
        QCOMPARE(hour.value("unitPrice").toDouble(), 10.0);
    }

    // Each row is a code for the first draft, checked beside a template A1 and a second draft A9.
    // An empty error means the code is accepted. "a 1" is read as A1 and so meets the template,
    // while A9 meets the other draft; the two clashes have different messages.
    void codeErrors_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("fine") << "A7" << QString();
        QTest::newRow("empty") << ""
                               << "Code ist erforderlich.";
        QTest::newRow("bare number") << "7"
                                     << "Bitte A und eine Zahl eingeben, z. B. A3.";
        QTest::newRow("zero") << "A0"
                              << "Bitte A und eine Zahl eingeben, z. B. A3.";
        QTest::newRow("leading zero") << "A07"
                                      << "Bitte A und eine Zahl eingeben, z. B. A3.";
        QTest::newRow("in use") << "a 1"
                                << "Code ist bereits vergeben.";
        QTest::newRow("twice") << "A9"
                               << "Code wird mehrfach verwendet.";
    }

    void codeErrors()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QList<ServiceTemplateDraft> drafts(2);
        drafts[0].code = code;
        drafts[0].name = "Eins";
        drafts[1].code = "A9";
        drafts[1].name = "Zwei";
        const auto errors = validateServiceTemplateDrafts({entry("A1", "Beratung")}, drafts);
        QCOMPARE(errors.at(0).codeError.value_or(QString()), error);
    }

    void saveSheetRetriesOnlyWhatFailed()
    {
        TemplateRig rig(QJsonArray{entry("A1", "Beratung")}, QSize(900, 900));
        int posts = 0;
        rig.rig.service.on(
            QStringLiteral("POST"), QStringLiteral("/api/service-templates"),
            [&posts](const StandInService::Request &request) {
                ++posts;
                if (posts == 2)
                    return StandInService::error(500, QJsonObject{{"message", "Vorlage abgelehnt."}});
                return StandInService::json(request.json(), 201);
            });
        std::optional<bool> result;
        QList<InvoiceLineDraft> lines = {templateLine("Fliesen legen", "40"), templateLine("Silikon", "8")};
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await maybeSaveInvoiceLineServiceTemplates(*rig.rig.controller, rig.page, lines);
        };
        run();
        ServiceTemplateSaveSheet *sheet = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (sheet = rig.window->findChild<ServiceTemplateSaveSheet *>()); }));
        QTRY_VERIFY(sheet->isVisible());

        // A lower-case code with a blank is rewritten at once.
        auto *code = sheet->findChild<QWidget *>("service-template-draft-code-1")->findChild<QLineEdit *>();
        code->selectAll();
        QTest::keyClicks(code, QStringLiteral("a 7"));
        QCOMPARE(code->text(), QStringLiteral("A7"));
        test::saveScreenshot(rig.window.get(), QStringLiteral("service-template-save-sheet"));

        QTest::mouseClick(sheet->findChild<QPushButton *>("service-template-save"), Qt::LeftButton);
        QTRY_VERIFY(!sheet->saveError().isEmpty());
        QCOMPARE(sheet->saveError(), QStringLiteral("Vorlage abgelehnt."));
        QVERIFY(sheet->drafts().at(0).saved);
        QVERIFY(!sheet->drafts().at(1).saved);
        QTRY_VERIFY(sheet->findChild<QWidget *>("service-template-save-error"));
        // The waiting call has not returned: a failed save leaves the sheet open, with the saved
        // flags telling the next attempt what is left to send.
        QVERIFY(!result.has_value());
        test::saveScreenshot(rig.window.get(), QStringLiteral("service-template-save-error"));

        QTest::mouseClick(sheet->findChild<QPushButton *>("service-template-save"), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QVERIFY(*result);
        const auto created = rig.rig.service.requests();
        QStringList postedCodes;
        for (const auto &request : created) {
            if (request.method == "POST" && request.path == "/api/service-templates")
                postedCodes.append(request.json().toObject().value("serviceCode").toString());
        }
        // A2 was accepted and goes out once, A7 goes out twice. Sending all drafts again on the
        // retry would add a second A2 and create that template twice.
        QCOMPARE(postedCodes, (QStringList{"A2", "A7", "A7"}));
    }

    void skippingAndDismissing()
    {
        TemplateRig rig(QJsonArray{});
        std::optional<bool> result;
        QList<InvoiceLineDraft> lines = {templateLine("Fliesen legen", "40")};
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await maybeSaveInvoiceLineServiceTemplates(*rig.rig.controller, rig.page, lines);
        };
        run();
        QTRY_VERIFY(rig.window->findChild<ServiceTemplateSaveSheet *>());
        auto *check = rig.window->findChild<QCheckBox *>("service-template-draft-check-0");
        QTRY_VERIFY(check->isVisible());
        // This is the only draft, so unticking it leaves nothing to save and the button has to be
        // disabled.
        check->click();
        QVERIFY(!rig.window->findChild<QPushButton *>("service-template-save")->isEnabled());
        rig.tap(QStringLiteral("service-template-skip"));
        QTRY_VERIFY(result.has_value());
        // Skipping gives true and dismissing with Escape gives false: the caller may go on after
        // the first and has to stop after the second. Neither one posts a template.
        QVERIFY(*result);

        // Without the reset the wait below would be satisfied by the first run's result.
        result.reset();
        run();
        QTRY_VERIFY(rig.sheet() && rig.sheet()->isVisible());
        QTest::keyClick(rig.sheet(), Qt::Key_Escape);
        QTRY_VERIFY(result.has_value());
        QVERIFY(!*result);
        QCOMPARE(rig.rig.service.count("POST", "/api/service-templates"), 0);
    }

    void failedCheckGoesOn()
    {
        TemplateRig rig(QJsonArray{});
        // Takes the place of the empty catalogue the rig registered. When the templates cannot be
        // loaded the call still answers true and opens no sheet, so a failing catalogue does not
        // hold up the caller.
        rig.rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/service-templates"),
                           StandInService::error(500));
        QVERIFY(test::await(
            maybeSaveInvoiceLineServiceTemplates(*rig.rig.controller, rig.page, {templateLine("Fliesen legen")})));
        QVERIFY(!rig.window->findChild<ServiceTemplateSaveSheet *>());
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ServiceTemplatesTest)
#include "tst_service_templates.moc"

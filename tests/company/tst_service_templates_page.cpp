#include "company/service_template_editor_page.h"
#include "company/service_template_tile.h"
#include "company/service_templates_page.h"
#include "kit/app_menu_row.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/empty_state.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "kit/tools_status_note.h"
#include "platform/navigator.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The page's own loads of the template list; the core data count the templates with a page of one.
int serviceTemplatesListLoads(const StandInService &service)
{
    const auto requests = service.requests("GET", "/api/service-templates");
    return int(std::count_if(requests.begin(), requests.end(), [](const StandInService::Request &request) {
        return request.queryValue(QStringLiteral("size")) != QLatin1String("1");
    }));
}

const QSize kTemplatesDesktop(1280, 860);
const QSize kTemplatesHandset(390, 844);

// The default company 5 is the one the rig serves, so a template belongs to the signed-in company
// unless a test passes another id, as changeKeepsTheTemplatesOwnCompany() does with 3.
QJsonObject storedTemplate(qint64 id, const QString &code, const QString &name, const QString &unitType,
                           double price, qint64 companyId = 5)
{
    return QJsonObject{{"id", id},     {"companyId", companyId}, {"serviceCode", code},
                       {"name", name}, {"unitType", unitType},   {"unitPrice", price},
                       {"version", 1}};
}

// The ids 3, 1, 2 differ from the positions on purpose of the lookups: tests find a tile by id,
// not by place. Only the first record has an own unit and a description, and that description
// holds a line break and a run of blanks for the card to flatten.
QJsonArray sampleTemplates()
{
    QJsonObject tiling = storedTemplate(3, "A10", "Fliesen verlegen", "CUSTOM", 48.5);
    tiling.insert("customUnitName", "m²");
    tiling.insert("description", "Inklusive\nVerfugen   und Reinigung");
    return QJsonArray{tiling, storedTemplate(1, "A2", "Erstberatung", "HOUR", 120.5),
                      storedTemplate(2, "B1", "Anfahrt", "FLAT", 35)};
}

struct TemplatesRig : ShellWindowRig
{
    explicit TemplatesRig(bool withCompany = true)
    {
        // Answers are registered before signIn(), so a request that starts with the session
        // already finds them. A later on() for the same path, as in
        // changeKeepsTheTemplatesOwnCompany(), takes the place of this list.
        rig.service.on("GET", "/api/service-templates",
                       StandInService::json(torvana::test::page(sampleTemplates())));
        rig.service.on(
            "GET", "/api/custom-units",
            StandInService::json(torvana::test::page(QJsonArray{QJsonObject{{"id", 1}, {"name", "Tag"}},
                                                                QJsonObject{{"id", 2}, {"name", "Seite"}}})));
        if (withCompany)
            rig.serveCompanies({company(5, "Tischlerei Holz")});
        rig.signIn();
    }

    // Returns once the first load has ended, so callers can compare tiles straight away. The
    // custom units are not covered by this wait: tests that read their count poll for it.
    void open(QSize size = kTemplatesDesktop)
    {
        page = new ServiceTemplatesPage(*rig.controller);
        showPage(page, size);
        // The page is the context object, so the connection ends with the page and the lambda
        // cannot run for a page that is gone. Notices shown before this line are not collected.
        QObject::connect(SnackMessenger::of(page), &SnackMessenger::noticeShown, page,
                         [this](const AppNotice &notice) { snacks << notice.message; });
        QTRY_VERIFY(!page->isLoading());
    }

    // Skips hidden widgets of the same name and gives null when none is visible. That makes it
    // usable both for finding a widget and for proving that it is not on screen.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Anchoring the pattern at both ends keeps out names such as "service-template-actions-2",
    // which share the prefix. The names come in child order, so a test of the sorting depends on
    // the page adding its tiles in display order.
    QStringList tileNames() const
    {
        QStringList names;
        for (auto *tile :
             window->findChildren<ServiceTemplateTile *>(QRegularExpression("^service-template-\\d+$"))) {
            if (tile->isVisible())
                names << tile->nameLabel()->text();
        }
        return names;
    }

    void click(const QString &name) const
    {
        QWidget *button = nullptr;
        // The lookup is repeated on each poll, because the button may not exist yet or may be
        // replaced while the page rebuilds. Waiting for isEnabled() matters as well: a disabled
        // button swallows the click and the test would fail much later.
        QTRY_VERIFY2((button = shown(name)) && button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Null while another page is on top, so QTRY_VERIFY(s.editor()) doubles as the wait for the
    // editor to open.
    ServiceTemplateEditorPage *editor() const
    {
        return qobject_cast<ServiceTemplateEditorPage *>(navigator->currentPage());
    }

    // Types key by key into the editor's field, after clearing it.
    void type(AppTextField *field, const QString &text) const
    {
        QWidget *input = field->input();
        input->setFocus();
        // A field without a line edit, such as one with several lines, has no selectAll() to reach
        // here, so Ctrl+A selects its text instead. Backspace then empties either kind.
        if (field->lineEdit())
            field->lineEdit()->selectAll();
        else
            QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Backspace);
        for (const QChar ch : text) {
            // The character travels as the text of the event and the key code stays unknown, so
            // umlauts, commas and blanks need no key mapping. Sending one event for each character
            // lets the field's reaction to typing run after every step.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(input, &press);
        }
    }

    void chooseUnit(const QString &label) const
    {
        QComboBox *unit = editor()->unitSelector();
        const int index = unit->findText(label);
        QVERIFY(index >= 0);
        unit->setCurrentIndex(index);
        // QComboBox emits activated() only for a choice made by the user, not for
        // setCurrentIndex(). It is emitted by hand so that code listening for a user's choice runs
        // too.
        emit unit->activated(index);
    }

    void answerDialog(bool yes) const
    {
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<ConfirmDialog *>()) && dialog->isVisible());
        QTest::mouseClick(yes ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        // Waits until the dialog is destroyed, not just hidden. Otherwise the next answerDialog()
        // in the same test could find the old dialog.
        QTRY_VERIFY(!window->findChild<ConfirmDialog *>());
    }

    // Gives an empty object when nothing was sent, so a comparison fails with readable values
    // instead of reading past the end of an empty list.
    QJsonObject lastBody(const QString &method, const QString &path) const
    {
        const QList<StandInService::Request> sent = rig.service.requests(method, path);
        return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
    }

    ServiceTemplatesPage *page = nullptr;
    QStringList snacks;
};

} // namespace

class TestServiceTemplatesPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTestLook(); }

    void withoutCompanyOnlyTheNote()
    {
        TemplatesRig s(false);
        s.open();
        QVERIFY(s.shown<ToolsStatusNote>("service-templates-no-company"));
        QVERIFY(!s.shown("service-template-search"));
        QVERIFY(!s.shown("service-templates-custom-units"));
        QVERIFY(!s.shown("service-template-create"));
        // count() takes in every GET on the path, the count with a page of one included, so
        // without a company neither the page nor the core data may ask for templates.
        QCOMPARE(s.rig.service.count("GET", "/api/service-templates"), 0);
        QCOMPARE(s.rig.service.count("GET", "/api/custom-units"), 0);
    }

    void listsInOrderWithCardsCountAndSearch()
    {
        TemplatesRig s;
        s.open();
        // Codes compare as plain text: "A10" comes before "A2".
        QCOMPARE(s.tileNames(), (QStringList{"Fliesen verlegen", "Erstberatung", "Anfahrt"}));
        const QUrlQuery query = s.rig.service.requests("GET", "/api/service-templates").last().query;
        QCOMPARE(query.queryItemValue("size"), QStringLiteral("200"));
        QCOMPARE(query.queryItemValue("companyId"), QStringLiteral("5"));
        auto *tiling = s.shown<ServiceTemplateTile>("service-template-3");
        // The line break and the three blanks of the description each shrink to one blank, and the
        // code goes in front after a middle dot.
        QCOMPARE(tiling->detailLabel()->text(), QStringLiteral("A10 · Inklusive Verfugen und Reinigung"));
        // A custom unit is shown by its own name after "je", while FLAT has a fixed word without
        // "je".
        QCOMPARE(tiling->unitPhraseLabel()->text(), QStringLiteral("je m²"));
        QCOMPARE(s.shown<ServiceTemplateTile>("service-template-2")->unitPhraseLabel()->text(),
                 QStringLiteral("pauschal"));
        auto *units = s.shown<AppMenuRow>("service-templates-custom-units");
        QTRY_COMPARE(units->subtitleLabel()->text(), QStringLiteral("2 Einheiten"));

        auto *search = s.shown<QLineEdit>("service-template-search");
        search->setFocus();
        // The search also covers the price in its German form: the stored 120.5 is found as
        // "120,5". The names are compared without polling, so the filter has to take effect while
        // the keys are handled.
        QTest::keyClicks(search, QStringLiteral("120,5"));
        QCOMPARE(s.tileNames(), QStringList{"Erstberatung"});
        search->clear();
        QTest::keyClicks(search, QStringLiteral("xyz"));
        QVERIFY(s.tileNames().isEmpty());
        QVERIFY(s.shown<EmptyState>("service-templates-no-match"));
    }

    // Follows one template from the empty editor to the request body and back to the list. The
    // values typed are chosen so that the body differs from the raw input in each text and in the
    // price.
    void newTemplateSendsItsBody()
    {
        TemplatesRig s;
        s.open();
        s.rig.service.on("POST", "/api/service-templates",
                         StandInService::json(storedTemplate(9, "A1", "Beratung", "FLAT", 100), 201));
        // Taken before the editor opens, so the sum at the end covers the whole round trip:
        // opening must not load the list and returning must load it exactly once.
        const int loads = serviceTemplatesListLoads(s.rig.service);
        s.click("service-template-create");
        QTRY_VERIFY(s.editor());
        ServiceTemplateEditorPage *editor = s.editor();
        QCOMPARE(editor->unitType(), QStringLiteral("HOUR"));

        // Lower case becomes capitals as typed; the cursor stays at the end.
        s.type(editor->codeField(), QStringLiteral("a1"));
        QCOMPARE(editor->codeField()->text(), QStringLiteral("A1"));
        QCOMPARE(editor->codeField()->lineEdit()->cursorPosition(), 2);
        s.type(editor->nameField(), QStringLiteral("  Beratung "));
        s.type(editor->descriptionField(), QStringLiteral("   "));
        s.chooseUnit(QStringLiteral("Freitext"));
        QVERIFY(editor->customUnitField()->isVisible());
        s.type(editor->customUnitField(), QStringLiteral("Tagessatz"));
        QCOMPARE(editor->previewTemplate().value("customUnitName").toString(), QStringLiteral("Tagessatz"));
        // Switching away empties and hides the own unit.
        s.chooseUnit(QStringLiteral("Pauschal"));
        QVERIFY(!editor->customUnitField()->isVisible());
        QVERIFY(editor->customUnitField()->text().isEmpty());
        // Three decimals are rounded to two: 99,999 becomes 100.00, which is why the body below
        // carries 100.0.
        s.type(editor->priceField(), QStringLiteral("99,999"));
        s.click("service-template-save");
        QTRY_COMPARE(s.rig.service.count("POST", "/api/service-templates"), 1);
        // The name arrives without its outer blanks. A description of blanks only is sent as null,
        // not as an empty text, and the own unit typed earlier is null too because the type is now
        // FLAT.
        QCOMPARE(s.lastBody("POST", "/api/service-templates"),
                 (QJsonObject{{"companyId", 5},
                              {"name", "Beratung"},
                              {"serviceCode", "A1"},
                              {"description", QJsonValue::Null},
                              {"unitType", "FLAT"},
                              {"customUnitName", QJsonValue::Null},
                              {"unitPrice", 100.0}}));
        // The page reloads and says so.
        QTRY_VERIFY(s.snacks.contains("Leistungsvorlage wurde gespeichert."));
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        QCOMPARE(serviceTemplatesListLoads(s.rig.service), loads + 1);
    }

    void invalidInputSendsNothingAndShowsTheLimits()
    {
        TemplatesRig s;
        s.open();
        s.click("service-template-create");
        QTRY_VERIFY(s.editor());
        ServiceTemplateEditorPage *editor = s.editor();
        // A fresh editor shows no errors. They appear with the first attempt to save, and from
        // then on each change is checked at once.
        QVERIFY(editor->nameField()->shownError().isEmpty());
        // A point as thousands separator is refused, whereas "1 200,50" with a blank is accepted
        // further down.
        s.type(editor->priceField(), QStringLiteral("1.200,50"));
        s.click("service-template-save");
        QCOMPARE(editor->codeField()->shownError(), QStringLiteral("Bitte gib einen Leistungscode ein."));
        QCOMPARE(editor->nameField()->shownError(), QStringLiteral("Bitte gib einen Namen ein."));
        QCOMPARE(editor->priceField()->shownError(),
                 QStringLiteral("Bitte gib einen Preis ab 0 ein, z. B. 120 oder 120,50."));
        // From now on the messages follow the typing.
        s.type(editor->priceField(), QStringLiteral("1 200,50"));
        QVERIFY(editor->priceField()->shownError().isEmpty());
        // The own unit appears only with "Freitext"; it follows the typing too.
        s.chooseUnit(QStringLiteral("Freitext"));
        QCOMPARE(editor->customUnitField()->shownError(),
                 QStringLiteral("Bitte gib eine eigene Einheit an."));
        // With 90 characters against a limit of 80, the field has to keep the surplus and report
        // it; cutting the input short would leave no message to compare.
        s.type(editor->customUnitField(), QString(90, QLatin1Char('x')));
        QCOMPARE(editor->customUnitField()->shownError(), QStringLiteral("Maximal 80 Zeichen."));
        QCOMPARE(s.rig.service.count("POST", "/api/service-templates"), 0);
    }

    void changeKeepsTheTemplatesOwnCompany()
    {
        TemplatesRig s;
        // The template belongs to company 3 while the session's company is 5. Saving must send 3
        // back, or the change would move the template to another company.
        QJsonObject foreign = storedTemplate(7, "K9", "Montage", "KM", 85, 3);
        // Here the list is a bare array instead of the wrapped form from page(), so the page has
        // to read both shapes.
        s.rig.service.on("GET", "/api/service-templates", StandInService::json(QJsonArray{foreign}));
        s.rig.service.on("PUT", "/api/service-templates/7", StandInService::json(foreign));
        s.open();
        s.click("service-template-7");
        QTRY_VERIFY(s.editor());
        ServiceTemplateEditorPage *editor = s.editor();
        QCOMPARE(editor->priceField()->text(), QStringLiteral("85,00"));
        // A type the selector does not know shows nothing and is kept.
        QCOMPARE(editor->unitSelector()->currentIndex(), -1);
        s.type(editor->nameField(), QStringLiteral("Montage vor Ort"));
        s.click("service-template-save");
        QTRY_COMPARE(s.rig.service.count("PUT", "/api/service-templates/7"), 1);
        const QJsonObject body = s.lastBody("PUT", "/api/service-templates/7");
        QCOMPARE(body.value("companyId").toInteger(), 3);
        QCOMPARE(body.value("unitType").toString(), QStringLiteral("KM"));
        QCOMPARE(body.value("name").toString(), QStringLiteral("Montage vor Ort"));
        QCOMPARE(body.value("unitPrice").toDouble(), 85.0);
    }

    void failedSaveKeepsTheEditorOpenWithItsInput()
    {
        TemplatesRig s;
        s.open();
        s.rig.service.on("POST", "/api/service-templates",
                         StandInService::error(409, QJsonObject{{"message", "Code ist bereits vergeben."},
                                                                {"code", "CONFLICT"}}));
        s.click("service-template-create");
        QTRY_VERIFY(s.editor());
        ServiceTemplateEditorPage *editor = s.editor();
        s.type(editor->codeField(), QStringLiteral("A2"));
        s.type(editor->nameField(), QStringLiteral("Zweitberatung"));
        // Zero is the lowest price allowed, so the input passes the editor's own checks and the
        // 409 from the service is what stops the save.
        s.type(editor->priceField(), QStringLiteral("0"));
        s.click("service-template-save");
        QTRY_VERIFY(s.snacks.contains("Code ist bereits vergeben."));
        // The saving state must be over by the time the message is shown, or the user could not
        // correct the code and try again.
        QVERIFY(!editor->isSaving());
        QCOMPARE(s.editor(), editor);
        QCOMPARE(editor->nameField()->text(), QStringLiteral("Zweitberatung"));

        // Leaving without saving reloads the list and says nothing.
        s.snacks.clear();
        const int loads = serviceTemplatesListLoads(s.rig.service);
        s.click("service-template-cancel");
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        QTRY_COMPARE(serviceTemplatesListLoads(s.rig.service), loads + 1);
        // An absence cannot be polled for, so a late notice gets 50 ms to show up before the list
        // is checked.
        QTest::qWait(50);
        QVERIFY(s.snacks.isEmpty());
    }

    // Goes through the menu twice, first declining and then confirming. The reload count is taken
    // in between, so the last comparison allows one reload for the confirmed deletion.
    void deleteAsksFirst()
    {
        TemplatesRig s;
        s.open();
        s.rig.service.on("DELETE", "/api/service-templates/:id", StandInService::empty());
        s.click("service-template-actions-2");
        s.click("service-template-delete-2");
        s.answerDialog(false);
        QCOMPARE(s.rig.service.count("DELETE", "/api/service-templates/2"), 0);

        const int loads = serviceTemplatesListLoads(s.rig.service);
        s.click("service-template-actions-2");
        s.click("service-template-delete-2");
        s.answerDialog(true);
        QTRY_COMPARE(s.rig.service.count("DELETE", "/api/service-templates/2"), 1);
        QTRY_VERIFY(s.snacks.contains("Leistungsvorlage wurde gelöscht."));
        QCOMPARE(serviceTemplatesListLoads(s.rig.service), loads + 1);
    }

    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("desktop") << kTemplatesDesktop << "desktop";
        QTest::newRow("handset") << kTemplatesHandset << "handset";
    }

    void screenshots()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        TemplatesRig s;
        s.open(size);
        // The unit count arrives apart from the list; without this wait the picture could show the
        // row before its subtitle is filled.
        QTRY_VERIFY(s.shown<AppMenuRow>("service-templates-custom-units")->subtitleLabel()->text() ==
                    QStringLiteral("2 Einheiten"));
        QTest::qWait(50);
        saveScreenshot(s.window.get(), "service-templates-" + name);
        s.click("service-template-3");
        QTRY_VERIFY(s.editor());
        s.chooseUnit(QStringLiteral("Freitext"));
        QTest::qWait(50);
        saveScreenshot(s.window.get(), "service-template-editor-" + name);
    }
};

// Supplies main() with an application object, which widgets need. The moc include below is
// required because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestServiceTemplatesPage)
#include "tst_service_templates_page.moc"

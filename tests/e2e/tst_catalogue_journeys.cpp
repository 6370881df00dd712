/*
 * Checks that a custom unit and a service template created in a running client can be used in a
 * new invoice without a restart. The journey first loads the unit names, so that a stale cache
 * would show up at the end. It then saves the unit, saves the template and opens the invoice
 * editor, where the template fills a line and the unit is picked by typing. The order matters, as
 * each later page is checked for what an earlier one saved. Saves are awaited through the
 * collected snack messages.
 */
#include "company/custom_units_page.h"
#include "company/service_template_editor_page.h"
#include "company/service_templates_page.h"
#include "demo/demo_data.h"
#include "documents/custom_units.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_unit_field.h"
#include "documents/service_template_picker.h"
#include "e2e/journey_invoice_steps.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_editor_page.h"
#include "kit/app_text_field.h"
#include "kit/snack_messenger.h"
#include "platform/display_settings.h"
#include "support/await.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// Types key by key into the visible field with this key, after clearing it.
void typeInto(JourneyRig &rig, const QString &key, const QString &text)
{
    // The key must belong to an AppTextField, whose inner line edit receives the input. Selecting
    // all and pressing Backspace clears it the way a person would, and does nothing to an empty
    // field.
    auto *field = rig.shown<AppTextField>(key);
    QVERIFY2(field, qPrintable(key));
    QLineEdit *line = field->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    for (const QChar ch : text) {
        // The line edit inserts the event's text, so the key code can stay unknown and any
        // character works. "45,50" goes in as five presses, each handled before the next because
        // sendEvent is synchronous.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(line, &press);
    }
}

// Reports failure as a bool so that the caller's QVERIFY ends the whole test, which a check inside
// a helper would not do. It returns right after the click; waiting for the page is left to the
// caller.
bool openFromMore(JourneyRig &rig, const QString &row)
{
    if (!QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("shell-tab-Mehr")); }, 10000))
        return false;
    rig.click(QStringLiteral("shell-tab-Mehr"));
    if (!QTest::qWaitFor([&rig, &row] { return rig.shown(row); }))
        return false;
    rig.click(row);
    return true;
}

// Returns without waiting for the page to change; the next step waits for the control it needs.
void goBack(JourneyRig &rig)
{
    rig.app->navigator()->requestPop();
}

} // namespace

// QtTest runs the private slots, with initTestCase once at the start and cleanup after the test,
// when its rig has already handed over the unserved requests.
class TestCatalogueJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    void newUnitAndTemplateReachAnInvoiceWithoutRestart()
    {
        JourneyRig rig;
        QStringList snacks;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
        // Connected only after the first load, so the list holds what is shown from here on. The
        // app as context object ends the connection when the client goes.
        QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                         [&snacks](const AppNotice &notice) { snacks << notice.message; });
        // An earlier editor left the catalogue's names in the cache.
        const QStringList before = await(loadCompanyCustomUnitNames(rig.controller()));
        // The names must be loaded and lack "Palette", or finding it in the invoice later would
        // prove nothing about the cache being renewed.
        QVERIFY(!before.isEmpty() && !before.contains(QStringLiteral("Palette")));

        // A new unit.
        QVERIFY(openFromMore(rig, QStringLiteral("more-custom-units")));
        QTRY_VERIFY(rig.shown(QStringLiteral("custom-units-page")));
        auto *units = rig.shown<CustomUnitsPage>(QStringLiteral("custom-units-page"));
        // An empty list also counts as not ready, since the demo's company already has units.
        QTRY_VERIFY_WITH_TIMEOUT(!units->isLoading() && !units->units().isEmpty(), 10000);
        typeInto(rig, QStringLiteral("custom-unit-name"), QStringLiteral("Palette"));
        rig.click(QStringLiteral("custom-unit-save"));
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Eigene Einheit wurde gespeichert.")), 10000);
        rig.shot(QStringLiteral("e2e-custom-units"));
        goBack(rig);

        // A new template, from the templates page and its editor.
        QVERIFY(openFromMore(rig, QStringLiteral("more-service-templates")));
        QTRY_VERIFY(rig.shown(QStringLiteral("service-templates-page")));
        auto *templates = rig.shown<ServiceTemplatesPage>(QStringLiteral("service-templates-page"));
        QTRY_VERIFY_WITH_TIMEOUT(!templates->isLoading(), 10000);
        // The expected number includes the unit just saved, so it has to change along with the
        // demo's seeded units.
        QTRY_VERIFY(templates->customUnitCount() == 7);
        rig.click(QStringLiteral("service-template-create"));
        QTRY_VERIFY(rig.shown(QStringLiteral("service-template-editor-page")));
        // Typed in lower case on purpose of the later check, which expects "P1" on the invoice
        // line.
        typeInto(rig, QStringLiteral("service-template-code"), QStringLiteral("p1"));
        typeInto(rig, QStringLiteral("service-template-name"), QStringLiteral("Palettenlieferung"));
        typeInto(rig, QStringLiteral("service-template-price"), QStringLiteral("45,50"));
        rig.click(QStringLiteral("service-template-save"));
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Leistungsvorlage wurde gespeichert.")),
                                 10000);
        // The new template is the last in the demo's store, and its id completes the row's key: an
        // id of 12 would give "service-template-12". Its row being visible means the list is
        // showing again with the saved entry.
        QTRY_VERIFY(rig.shown(
            QStringLiteral("service-template-") +
            QString::number(rig.service->store().serviceTemplates.all().last().value("id").toInteger())));
        rig.shot(QStringLiteral("e2e-service-templates"));
        goBack(rig);

        // A new invoice offers both without a restart.
        InvoiceEditorPage *editor = openNewInvoice(rig);
        // A null editor means the palette, its action or the page did not come, and the test ends
        // before using it.
        QVERIFY(editor);
        InvoiceLineEditor *line = editor->lineEditor(0);
        QVERIFY(line);
        rig.click(QStringLiteral("invoice-line-pick-template"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("service-template-picker")), 10000);
        auto *picker = rig.shown<ServiceTemplatePicker>(QStringLiteral("service-template-picker"));
        picker->searchField()->setFocus();
        QTest::keyClicks(picker->searchField(), QStringLiteral("Paletten"));
        // Exactly one match is required because the click below takes the first visible tile,
        // which must be the new template.
        QTRY_COMPARE(picker->shownTemplates().size(), 1);
        QTRY_VERIFY(rig.shown(QStringLiteral("service-template-tile")));
        rig.click(QStringLiteral("service-template-tile"));
        // The pointer was taken before the picker opened, so this checks that the choice filled
        // that same line.
        QTRY_COMPARE(line->descriptionEdit()->text(), QStringLiteral("Palettenlieferung"));
        QCOMPARE(line->serviceCodeEdit()->text(), QStringLiteral("P1"));

        InvoiceUnitField *unit = line->unitField();
        QTRY_VERIFY(unit->isVisible());
        QTest::mouseClick(unit->lineEdit(), Qt::LeftButton);
        unit->lineEdit()->setFocus(Qt::TabFocusReason);
        // Any unit already in the field is selected, so the typing replaces it instead of adding
        // to it.
        unit->lineEdit()->selectAll();
        QTest::keyClicks(unit->lineEdit(), QStringLiteral("Palett"));
        QTRY_VERIFY(!unit->shownOptions().isEmpty());
        // "Palett" is only a beginning of the name. The new unit has to lead the suggestions
        // before Return is pressed to choose it.
        QCOMPARE(unit->shownOptions().first().label, QStringLiteral("Palette"));
        QTest::keyClick(unit->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(unit->selectedLabel(), QStringLiteral("Palette"));
        rig.shot(QStringLiteral("e2e-invoice-with-catalogue"));
    }
};

QTEST_MAIN(TestCatalogueJourneys)
#include "tst_catalogue_journeys.moc"

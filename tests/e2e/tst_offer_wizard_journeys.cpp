/*
 * Takes one offer along the path a user takes: customer data in the editor, then the wizard's
 * trade, work, amounts and rate, then the computed lines and closing text taken over into the
 * editor and saved as a draft. Wizard buttons are pressed only once they are shown and enabled, so
 * the calls must keep the order of the dialog's steps. The outcome is checked twice, on the editor
 * page and then in the demo service's store, so a value that is displayed but not saved fails the
 * test.
 */
#include "demo/demo_data.h"
#include "demo/demo_service.h"
#include "documents/document_line_list.h"
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_line_draft.h"
#include "documents/rich_notes_field.h"
#include "e2e/journey_offer_steps.h"
#include "e2e/journey_rig.h"
#include "kit/app_text_field.h"
#include "kit/date_offset_option.h"
#include "kit/date_offset_quick_select.h"
#include "kit/mobile_editor_section.h"
#include "kit/snack_messenger.h"
#include "offers/offer_editor_page.h"
#include "offers/offer_line_list.h"
#include "offers/offer_wizard_dialog.h"
#include "platform/display_settings.h"

#include <QCheckBox>
#include <QDate>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

void openWizardJourneySection(MobileEditorSection *section)
{
    // An open section is left alone, so callers may ask for it whatever its current state.
    if (section->isExpanded())
        return;
    auto *header = section->findChild<QWidget *>(QStringLiteral("mobile-editor-section-header"));
    QVERIFY(header);
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(40, header->height() / 2));
    QTRY_VERIFY(section->isExpanded());
}

// Presses the shown, enabled button with the key once it is there.
void pressWizardJourneyButton(JourneyRig &rig, const QString &key)
{
    QAbstractButton *button = nullptr;
    // Every poll looks the button up again, so after the wait the pointer is the one found last,
    // not one from an earlier step. On a timeout the key is the failure message, which tells the
    // many presses of the journey apart.
    QVERIFY2(QTest::qWaitFor(
                 [&] { return (button = rig.shown<QAbstractButton>(key)) && button->isEnabled(); }, 10000),
             qPrintable(key));
    // A QCheckBox reacts only on its indicator and label. In a row stretched wider than its text
    // the centre can lie beside both, so the click goes near the left edge.
    const int x = qobject_cast<QCheckBox *>(button) ? 10 : button->width() / 2;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(x, button->height() / 2));
}

} // namespace

class OfferWizardJourneysTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    // Qt Test calls this after every test function, when the rig local to the test has already
    // been destroyed.
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // An electrician's offer built with the wizard and saved as a draft.
    void buildAnOfferWithTheWizardAndSaveIt()
    {
        JourneyRig rig;
        QStringList snacks;
        OfferEditorPage *page = openNewOffer(rig, snacks);
        // Stops here when no editor opened, since everything below dereferences the page.
        QVERIFY(page);
        rig.type(QStringLiteral("offer-customer-first-name"), QStringLiteral("Hanna"));
        rig.type(QStringLiteral("offer-customer-last-name"), QStringLiteral("Gruber"));
        rig.type(QStringLiteral("offer-customer-address"), QStringLiteral("Hauptplatz 3"));
        rig.type(QStringLiteral("offer-customer-postal-code"), QStringLiteral("4020"));
        openWizardJourneySection(page->linesSection());
        pressWizardJourneyButton(rig, QStringLiteral("offer-wizard-open"));

        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("offer-wizard-trade-elektro")), 10000);
        rig.shot(QStringLiteral("e2e-offer-wizard-trades"));
        pressWizardJourneyButton(rig, QStringLiteral("offer-wizard-trade-elektro"));
        pressWizardJourneyButton(rig, QStringLiteral("offer-wizard-next"));
        pressWizardJourneyButton(rig, QStringLiteral("offer-wizard-work-steckdosen"));
        pressWizardJourneyButton(rig, QStringLiteral("offer-wizard-next"));
        // This 6 comes back as the quantity of the first line, both in the net total and in the
        // stored offer.
        rig.type(QStringLiteral("offer-wizard-field-steckdosen/anzahl"), QStringLiteral("6"));
        pressWizardJourneyButton(rig, QStringLiteral("offer-wizard-field-steckdosen/schlitze"));
        pressWizardJourneyButton(rig, QStringLiteral("offer-wizard-next"));
        rig.type(QStringLiteral("offer-wizard-hourly-rate"), QStringLiteral("72"));
        rig.type(QStringLiteral("offer-wizard-execution-period"), QStringLiteral("KW 12/2027"));
        pressWizardJourneyButton(rig, QStringLiteral("offer-wizard-next"));

        // The demo computes the lines from the answers: six outlets and the wall chases.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("offer-wizard-price-1")), 10000);
        rig.shot(QStringLiteral("e2e-offer-wizard-review"));
        pressWizardJourneyButton(rig, QStringLiteral("offer-wizard-apply"));
        // Looks for the dialog in the object tree, not for its visibility: it has to be destroyed,
        // not just hidden. Deletion can wait for the event loop, hence the retry.
        QTRY_VERIFY(!rig.app->findChild<OfferWizardDialog *>());
        QTRY_VERIFY(snacks.contains(QStringLiteral("2 Positionen und Schlusstext übernommen.")));
        DocumentLineList *lines = page->lineList()->lines();
        QCOMPARE(lines->count(), 2);
        // Six outlets at 68 make 408, and the wall chases add 240, so the net is 648. The stored
        // netAmount is compared with the same sum further down.
        QCOMPARE(page->totals().net, 6 * 68.0 + 240.0);
        QVERIFY(page->notesField()->textEdit()->toPlainText().contains(
            QStringLiteral("Mess- und Prüfprotokoll")));
        QVERIFY(page->notesField()->textEdit()->toPlainText().contains(QStringLiteral("KW 12/2027")));
        // The wizard remembers the trade for the next offer.
        QCOMPARE(rig.preferences->text(QStringLiteral("torvana.offerWizard.tradeId")).value_or(QString()),
                 QStringLiteral("elektro"));

        openWizardJourneySection(page->basisSection());
        // The validity is picked through its 30 day option. The pointer is checked first because
        // the click needs its rectangle.
        DateOffsetOption *thirtyDays = page->validityQuickSelect()->option(30);
        QVERIFY(thirtyDays);
        QTest::mouseClick(thirtyDays, Qt::LeftButton, {}, thirtyDays->rect().center());
        rig.shot(QStringLiteral("e2e-offer-wizard-taken-over"));

        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // Counted before saving, so that the comparison with before + 1 shows that exactly one
        // offer was added, however many the demo company already had.
        const int before = int(rig.service->store().offers.ofCompany(companyId).size());
        pressWizardJourneyButton(rig, QStringLiteral("document-action-saveDraft"));
        // The store is read only after this message; reading it right after the press could still
        // find the old list.
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Entwurf wurde gespeichert.")), 10000);
        const QList<QJsonObject> offers = rig.service->store().offers.ofCompany(companyId);
        QCOMPARE(int(offers.size()), before + 1);
        // Picks the offer with the highest id as the one just saved. The empty start object has no
        // id and reads as 0, so the first offer with a positive id replaces it; ids 4, 9 and 7
        // would end at 9.
        QJsonObject stored;
        for (const QJsonObject &offer : offers) {
            if (offer.value("id").toInteger() > stored.value("id").toInteger())
                stored = offer;
        }
        const QJsonArray storedLines = stored.value("lines").toArray();
        QCOMPARE(storedLines.size(), 2);
        QVERIFY(
            storedLines.at(0)["description"].toString().startsWith(QStringLiteral("Steckdosen & Schalter")));
        QCOMPARE(storedLines.at(0)["quantity"].toDouble(), 6.0);
        QCOMPARE(stored.value("netAmount").toDouble(), 648.0);
        QVERIFY(stored.value("notes").toString().contains(QStringLiteral("Mess- und Prüfprotokoll")));
    }
};

// The class with Q_OBJECT lives in this source file, so its generated moc code has to be included
// after it.
QTEST_MAIN(OfferWizardJourneysTest)
#include "tst_offer_wizard_journeys.moc"

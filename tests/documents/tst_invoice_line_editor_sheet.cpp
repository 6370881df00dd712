/*
 * Drives the sheet that edits one invoice line inside a shell window, with canned answers in place
 * of the server. A test builds a SheetRig, opens the sheet through it and then types and clicks as
 * a user would. A coroutine awaits the sheet's result and writes it to a shared outcome, which the
 * test polls. Edits land in a shared draft, so the tests read the values there, whether the sheet
 * was saved or cancelled. An answer has to be registered before the click or the opening that
 * requests it.
 */
#include "documents/invoice_line_editor.h"
#include "documents/invoice_line_editor_sheet.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/app_text_field.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kImprove = QStringLiteral("/api/ai/text-improvement");
const QString kFootnote = QStringLiteral(
    "Änderungen werden über die Rechnungs-API gespeichert und aktualisieren Netto, USt. und Brutto sofort.");

// Two flags are needed because a cancelled sheet and a sheet still open both leave saved false;
// only done tells them apart.
struct SheetOutcome
{
    bool done = false;
    bool saved = false;
};

// The inputs and the outcome are taken by value because the coroutine stays suspended long after
// openSheet has returned. The shared pointer keeps the outcome alive for the write at the end.
QCoro::Task<void> openLineSheet(QWidget *context, InvoiceLineEditorSheetInputs inputs,
                                std::shared_ptr<SheetOutcome> outcome)
{
    // saved is written before done, so a test that waits for done can read saved at once.
    outcome->saved = co_await showInvoiceLineEditorSheet(context, std::move(inputs));
    outcome->done = true;
}

// Sends real key events, so the field's own input handling runs as it does for a user. The
// Backspace is what empties the field: with an empty text keyClicks sends nothing and the field
// simply stays blank.
void retypeSheetField(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Signs in one company, shows an empty page and holds the draft to be edited. The default window
// is wide; tests of the narrow layout pass 390 x 844.
struct SheetRig : ShellWindowRig
{
    explicit SheetRig(bool smallBusiness = false, QSize size = QSize(1280, 860))
    {
        QJsonObject owner = company(5, QStringLiteral("Tischlerei Holz"));
        owner.insert(QStringLiteral("smallBusiness"), smallBusiness);
        rig.serveCompanies({owner});
        // Registered before sign-in and before the sheet opens, so the request for custom units
        // finds its answer whenever it is sent.
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                       StandInService::json(page(QJsonArray{QJsonObject{{"id", 1}, {"name", "Einsatz"}}})));
        rig.signIn();
        showPage(new QWidget, size);
        // The numbers give easy totals: 2 hours at 90 are 180 net, and 20 percent tax adds 36,
        // which makes 216 gross.
        line = std::make_shared<InvoiceLineDraft>(
            InvoiceLineDraft::fromMap(QJsonObject{{"id", 31},
                                                  {"position", 2},
                                                  {"description", "Beratung"},
                                                  {"quantity", 2},
                                                  {"unitType", "HOUR"},
                                                  {"unitPrice", 90},
                                                  {"taxRatePercent", 20}}));
    }

    // The index counts from zero, so the default 1 is the second line, which fits the title. The
    // result is null when no sheet appeared.
    InvoiceLineEditorSheet *openSheet(int index = 1, const QString &kind = QStringLiteral("INVOICE_LINE"))
    {
        InvoiceLineEditorSheetInputs inputs;
        inputs.controller = rig.controller.get();
        inputs.line = line;
        inputs.index = index;
        inputs.currency = QStringLiteral("EUR");
        inputs.title = QStringLiteral("Position 2 bearbeiten");
        inputs.aiContextKind = kind;
        // The blanks around the text are deliberate: the improvement test expects them to be gone
        // in the request while the inner line break stays.
        inputs.aiDocumentContext = QStringLiteral("  Dokument: Rechnung\nKunde: Berger  ");
        inputs.footnote = kFootnote;
        // The returned task is dropped on purpose. The coroutine runs up to its first suspension
        // inside this call, so the sheet can be looked up right after it, and the result arrives
        // later through outcome.
        openLineSheet(window.get(), std::move(inputs), outcome);
        auto *found = window->findChild<InvoiceLineEditorSheet *>();
        if (found)
            QTest::qWait(20);
        return found;
    }

    // Empty while no snack is showing, so tests poll it first and read the message afterwards.
    std::optional<AppNotice> snackShown() const { return SnackMessenger::of(window.get())->current(); }

    std::shared_ptr<InvoiceLineDraft> line;
    std::shared_ptr<SheetOutcome> outcome = std::make_shared<SheetOutcome>();
};

} // namespace

// The test slots build their own rig, so drafts, registered answers and notices do not carry over
// from one to the next.
class InvoiceLineEditorSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTestLook(); }

    void savedEditsCloseWithTrue()
    {
        SheetRig s;
        InvoiceLineEditorSheet *sheet = s.openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->scaffold()->titleLabel()->text(), QStringLiteral("Position 2 bearbeiten"));
        QCOMPARE(sheet->scaffold()->subtitleLabel()->text(), kFootnote);
        QVERIFY(sheet->editor()->isExpanded());
        // The unit names come from a request, so they are polled for instead of compared at once.
        QTRY_COMPARE(sheet->customUnitNames(), QStringList{QStringLiteral("Einsatz")});
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("invoice-line-editor-sheet-1280"));

        retypeSheetField(sheet->editor()->descriptionEdit(), QStringLiteral("Beratung vor Ort"));
        retypeSheetField(sheet->editor()->quantityEdit(), QStringLiteral("3"));
        // The pill follows the typing before anything is saved: 3 x 90 is 270, plus 54 tax gives
        // 324.
        QCOMPARE(sheet->editor()->amountPill(2)->text(), QStringLiteral("Brutto € 324,00"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(s.outcome->saved);
        QCOMPARE(s.line->descriptionController, QStringLiteral("Beratung vor Ort"));
        QCOMPARE(s.line->quantityController, QStringLiteral("3"));
        QCOMPARE(s.line->id, std::optional<qint64>(31));
    }

    void invalidLineStaysOpenAndCancelKeepsTheDraft()
    {
        SheetRig s;
        InvoiceLineEditorSheet *sheet = s.openSheet();
        retypeSheetField(sheet->editor()->descriptionEdit(), QString());
        retypeSheetField(sheet->editor()->unitPriceEdit(), QStringLiteral("120"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // A fixed wait, because nothing is expected to happen: a sheet that closed by mistake gets
        // time to report it before done is checked.
        QTest::qWait(50);
        QVERIFY(!s.outcome->done);
        auto *description = sheet->findChild<AppTextField *>(QStringLiteral("invoice-line-description"));
        QCOMPARE(description->shownError(), QStringLiteral("Leistung ist erforderlich."));

        // The draft belongs to the page: what was typed stays there for its next attempt.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(!s.outcome->saved);
        // The typed 120 is held in the draft with two decimals and a comma. Cancelling rolls back
        // neither this nor the emptied description.
        QCOMPARE(s.line->unitPriceController, QStringLiteral("120,00"));
        QCOMPARE(s.line->descriptionController, QString());
    }

    void neitherBesideNorDragDismisses()
    {
        SheetRig s;
        InvoiceLineEditorSheet *sheet = s.openSheet();
        auto *bottom = AppBottomSheet::of(sheet);
        // Dragging is covered by this flag alone; only the click beside the sheet is carried out
        // below.
        QVERIFY(!bottom->isDismissible());
        // The point lies near the window's top left corner, away from the sheet.
        QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::qWait(50);
        QVERIFY(!s.outcome->done);
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(!s.outcome->saved);
    }

    void templateFillsTheLine()
    {
        SheetRig s;
        s.rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/service-templates"),
                         StandInService::json(page(QJsonArray{QJsonObject{{"id", 3},
                                                                          {"serviceCode", "M-1"},
                                                                          {"name", "Montage"},
                                                                          {"description", "inkl. Material"},
                                                                          {"unitType", "PIECE"},
                                                                          {"unitPrice", 45}}})));
        InvoiceLineEditorSheet *sheet = s.openSheet();
        QTest::mouseClick(sheet->editor()->templateRow(), Qt::LeftButton);
        QWidget *tile = nullptr;
        // The assignment sits inside the macro so that the search is repeated until the tile
        // exists. It starts from the window because the template list is not assumed to be a child
        // of the line sheet.
        QTRY_VERIFY((tile = s.window->findChild<QWidget *>(QStringLiteral("service-template-tile"))));
        QTest::mouseClick(tile, Qt::LeftButton);
        // The template's name becomes the line's description, and its description goes to the
        // details. The quantity stays 2 because a template brings none.
        QTRY_COMPARE(sheet->editor()->descriptionEdit()->text(), QStringLiteral("Montage"));
        QCOMPARE(s.line->serviceCodeController, QStringLiteral("M-1"));
        QCOMPARE(s.line->unitType, QStringLiteral("PIECE"));
        QCOMPARE(s.line->quantityController, QStringLiteral("2"));
        QCOMPARE(s.line->serviceDetailsController, QStringLiteral("inkl. Material"));
        // Choosing a template must close only the list, not the line sheet.
        QVERIFY(!s.outcome->done);
    }

    void improvementAsksForADescriptionFirst()
    {
        SheetRig s;
        InvoiceLineEditorSheet *sheet = s.openSheet();
        // Three blanks instead of an empty text show that the check ignores white space.
        retypeSheetField(sheet->editor()->descriptionEdit(), QStringLiteral("   "));
        QTest::mouseClick(sheet->editor()->improveButton(), Qt::LeftButton);
        QTRY_VERIFY(s.snackShown());
        QCOMPARE(s.snackShown()->message, QStringLiteral("Bitte gib zuerst eine Leistung ein."));
        // Leaves time for a request that should not be sent; counting at once could miss a late
        // one.
        QTest::qWait(50);
        QCOMPARE(s.rig.count(QStringLiteral("POST"), kImprove), 0);
    }

    // The first row shows that outer blanks are cut and the inner line break is kept. The second
    // shows that an answer of blanks alone leaves the old details in place and is reported with
    // its own message.
    void improvementRewritesTheDetails_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("message");
        QTest::newRow("rewritten") << "  Beratung zu Fenstern.\nVor Ort.  "
                                   << "Beratung zu Fenstern.\nVor Ort."
                                   << "Details wurden angepasst.";
        QTest::newRow("blank answer") << "   "
                                      << "alt"
                                      << "KI hat keine Details geliefert.";
    }

    void improvementRewritesTheDetails()
    {
        QFETCH(QString, answer);
        QFETCH(QString, details);
        QFETCH(QString, message);
        SheetRig s;
        s.line->serviceDetailsController = QStringLiteral("alt");
        // The held answer keeps the request open until release is called; otherwise the busy state
        // could be over before it is checked.
        s.rig.service.on(QStringLiteral("POST"), kImprove,
                         StandInService::json(QJsonObject{{"serviceDetails", answer}}).held());
        InvoiceLineEditorSheet *sheet = s.openSheet(1, QStringLiteral("OFFER_LINE"));
        // The extra blanks are expected to shrink to single ones in the request, and the last one
        // to vanish.
        retypeSheetField(sheet->editor()->descriptionEdit(), QStringLiteral("Beratung   vor  Ort "));
        QTest::mouseClick(sheet->editor()->improveButton(), Qt::LeftButton);
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(sheet->isImproving());
        QVERIFY(!sheet->closeButton()->isEnabled());
        QVERIFY(!sheet->cancelButton()->isEnabled());
        QCOMPARE(sheet->editor()->improveButton()->text(), QStringLiteral("KI arbeitet"));
        const QJsonObject sent =
            s.rig.service.requests(QStringLiteral("POST"), kImprove).first().json().toObject();
        // Comparing the whole object also catches additional keys. The context is the kind passed
        // to openSheet, here OFFER_LINE instead of the default.
        QCOMPARE(sent, (QJsonObject{{"description", "Beratung vor Ort"},
                                    {"serviceDetails", "alt"},
                                    {"context", "OFFER_LINE"},
                                    {"documentContext", "Dokument: Rechnung\nKunde: Berger"}}));
        s.rig.service.release();
        QTRY_VERIFY(!sheet->isImproving());
        QCOMPARE(s.line->serviceDetailsController, details);
        // Draft and text field are checked separately, since the answer has to reach both.
        QCOMPARE(sheet->editor()->serviceDetailsEdit()->toPlainText(), details);
        QTRY_VERIFY(s.snackShown());
        QCOMPARE(s.snackShown()->message, message);
        QVERIFY(sheet->closeButton()->isEnabled());
    }

    void saveWorksWhileImproving()
    {
        SheetRig s;
        s.rig.service.on(QStringLiteral("POST"), kImprove,
                         StandInService::json(QJsonObject{{"serviceDetails", "neu"}}).held());
        InvoiceLineEditorSheet *sheet = s.openSheet();
        QTest::mouseClick(sheet->editor()->improveButton(), Qt::LeftButton);
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        // Closing is disabled while the request runs, so this click has no effect; saving stays
        // possible and ends the sheet below.
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(!s.outcome->done);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(s.outcome->saved);
        // The late answer finds the sheet closed and changes nothing.
        s.rig.service.release();
        // Gives the released answer time to arrive, so the check below would notice if it still
        // wrote "neu" to the draft.
        QTest::qWait(100);
        QCOMPARE(s.line->serviceDetailsController, QString());
    }

    void smallBusinessLineCarriesNoTax()
    {
        // The draft still carries a rate of 20, yet the company setting wins: the gross amount
        // equals the net amount, 2 x 90 = 180.
        SheetRig s(true, QSize(390, 844));
        InvoiceLineEditorSheet *sheet = s.openSheet(0);
        QVERIFY(!sheet->editor()->taxRateEdit());
        QVERIFY(sheet->editor()->smallBusinessTaxField());
        QCOMPARE(sheet->editor()->amountPill(1)->text(), QStringLiteral("USt. € 0,00"));
        QCOMPARE(sheet->editor()->amountPill(2)->text(), QStringLiteral("Brutto € 180,00"));
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("invoice-line-editor-sheet-390"));
    }

    void laterLinesStartFoldedOnNarrowWindows()
    {
        SheetRig s(false, QSize(390, 844));
        InvoiceLineEditorSheet *sheet = s.openSheet(1);
        // The same index starts expanded at a width of 1280, as the first test shows, so the
        // window width makes the difference here.
        QVERIFY(!sheet->editor()->isExpanded());
        // An invalid folded line opens when saving.
        QTest::mouseClick(sheet->editor()->header(), Qt::LeftButton);
        QVERIFY(sheet->editor()->isExpanded());
        retypeSheetField(sheet->editor()->descriptionEdit(), QString());
        // Folded again on purpose: the blank description is now out of sight, and saving has to
        // bring it back into view.
        QTest::mouseClick(sheet->editor()->header(), Qt::LeftButton);
        QVERIFY(!sheet->editor()->isExpanded());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(sheet->editor()->isExpanded());
        QVERIFY(!s.outcome->done);
    }
};

QTEST_MAIN(InvoiceLineEditorSheetTest)
#include "tst_invoice_line_editor_sheet.moc"

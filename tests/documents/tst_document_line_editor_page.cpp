/*
 * Drives the line editor page of a document through real key and mouse events in a shell window
 * and checks what it shows and what it hands back. Each test builds its own PageRig, which opens
 * the editor through a coroutine. That coroutine stays suspended while the page is open, then
 * stores the returned value and sets a flag in a shared outcome. Tests edit fields, click a
 * button, poll that flag and then read the result. An empty result with the flag set means the
 * user left without applying.
 */
#include "documents/document_amount_row_view.h"
#include "documents/document_amounts_block.h"
#include "documents/document_choice_pill.h"
#include "documents/document_hour_preset_pills.h"
#include "documents/document_line_editor_page.h"
#include "documents/invoice_unit_field.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/decimal_text_field.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Keeps "finished" apart from "finished with a value": a cancelled editor sets done but leaves
// result empty, so result alone could not tell a cancel from a page that is still open.
struct LineEditorOutcome
{
    bool done = false;
    std::optional<DocumentLineEditResult> result;
};

// Takes the inputs and the outcome by value, because the coroutine frame outlives the call that
// started it. The result is written before done, so a test that has seen done may read result at
// once.
QCoro::Task<void> openLineEditor(QWidget *context, DocumentLineEditorInputs inputs,
                                 std::shared_ptr<LineEditorOutcome> outcome)
{
    outcome->result = co_await showDocumentLineEditor(context, std::move(inputs));
    outcome->done = true;
}

// Replaces the text by key events, as a user would, so the field reports an edit where setText()
// would not emit textEdited. The Backspace matters for an empty text: keyClicks() then sends
// nothing, and the field still ends up cleared.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// What the last rewrite was asked for.
QString &improvedDescription()
{
    // Lives for the whole process, so the rewrite callback can write to it without a capture and
    // the test can read it after the callback has returned.
    static QString text;
    return text;
}

// The numbers are the base of the later sums: 1 hour at 90 with 20 % tax is 90 net, 18 tax and 108
// gross.
InvoiceLineDraft storedLine()
{
    return InvoiceLineDraft::fromMap(QJsonObject{{"id", 31},
                                                 {"position", 2},
                                                 {"serviceCode", "B-1"},
                                                 {"description", "Beratung"},
                                                 {"quantity", 1},
                                                 {"unitType", "HOUR"},
                                                 {"unitPrice", 90},
                                                 {"taxRatePercent", 20}});
}

// Inputs for a stored line with moving, duplicating and deleting allowed. Tests change single
// members before opening the page; the template and rewrite callbacks stay unset unless a test
// adds them.
DocumentLineEditorInputs existingLine()
{
    DocumentLineEditorInputs inputs;
    inputs.line = storedLine();
    inputs.position = 2;
    inputs.subtitle = QStringLiteral("RE-2025-0042");
    inputs.currency = QStringLiteral("EUR");
    inputs.customUnitNames = {QStringLiteral("Einsatz")};
    inputs.canMoveUp = true;
    inputs.canDuplicate = true;
    inputs.canDelete = true;
    return inputs;
}

// Window, navigator and outcome for one editor. Open one page per rig: a second one would share
// the outcome and find done already set by the first.
struct PageRig : ShellWindowRig
{
    // An empty page goes in first, so the navigator has a current page to open the editor from and
    // to return to.
    explicit PageRig(QSize size = QSize(390, 844)) { showPage(new QWidget, size); }

    // The task is dropped on purpose of the call form: it starts at once and runs on until its
    // first suspension, by which time the editor is expected to be the current page. Returns null
    // if another kind of page is on top.
    DocumentLineEditorPage *openPage(DocumentLineEditorInputs inputs = existingLine())
    {
        openLineEditor(navigator->currentPage(), std::move(inputs), outcome);
        auto *page = qobject_cast<DocumentLineEditorPage *>(navigator->currentPage());
        // Gives the event loop a moment for pending events such as layout, so that later clicks
        // and visibility checks meet a settled page.
        if (page)
            QTest::qWait(20);
        return page;
    }

    // Looks for a visible dialog, since a closed one can remain a child of the window until it is
    // deleted. Null means no question is open, which lets tests poll for both its arrival and its
    // end.
    ConfirmDialog *confirm() const
    {
        for (ConfirmDialog *candidate : window->findChildren<ConfirmDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    std::optional<AppNotice> snackShown() const { return SnackMessenger::of(window.get())->current(); }

    // Shared with the coroutine, so a page still open when the rig goes away cannot leave the
    // coroutine with a dangling outcome.
    std::shared_ptr<LineEditorOutcome> outcome = std::make_shared<LineEditorOutcome>();
};

// Flattens the amounts block into "label|value" strings in display order, with the total as the
// last entry. The block is looked up on each call and must exist.
QStringList amountTexts(DocumentLineEditorPage *page)
{
    QStringList texts;
    auto *block = page->amountsHolder()->findChild<DocumentAmountsBlock *>();
    for (DocumentAmountRowView *row : block->rowViews())
        texts.append(row->labelWidget()->text() + QLatin1Char('|') + row->valueWidget()->text());
    texts.append(block->totalView()->labelWidget()->text() + QLatin1Char('|') +
                 block->totalView()->valueWidget()->text());
    return texts;
}

} // namespace

class DocumentLineEditorPageTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the look is in place before a window is
    // created.
    void initTestCase() { applyTestLook(); }

    // Changes two fields and checks both these and the untouched ones, so a result that lost the
    // id, position or service code would fail too.
    void applyReturnsACopyOfTheEditedLine()
    {
        PageRig s;
        DocumentLineEditorInputs inputs = existingLine();
        DocumentLineEditorPage *page = s.openPage(inputs);
        QVERIFY(page);
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("document-line-editor-page-390"));
        retype(page->quantityField()->lineEdit(), QStringLiteral("2,5"));
        retype(page->descriptionField()->lineEdit(), QStringLiteral("Beratung vor Ort"));
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(s.outcome->result);
        QCOMPARE(s.outcome->result->action, DocumentLineEditAction::apply);
        // Refers into the outcome held by the rig, not into the page, so it remains valid after
        // the page has been destroyed.
        const InvoiceLineDraft &line = s.outcome->result->line;
        QCOMPARE(line.descriptionController, QStringLiteral("Beratung vor Ort"));
        QCOMPARE(line.quantityController, QStringLiteral("2,5"));
        QCOMPARE(line.id, std::optional<qint64>(31));
        QCOMPARE(line.positionController, QStringLiteral("2"));
        QCOMPARE(line.serviceCodeController, QStringLiteral("B-1"));
        // The page is gone, the value stays whole.
        QTRY_VERIFY(!s.window->findChild<DocumentLineEditorPage *>());
        // 2,5 × 90 = 225 net, plus 20 % tax of 45, gives 270.
        QCOMPARE(line.amounts(false).gross, 270.0);
    }

    void actionsFinishWithTheirName_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("action");
        // The action travels as an int, so the enum needs no metatype of its own as a test column.
        QTest::newRow("move up") << "line-editor-move-up" << int(DocumentLineEditAction::moveUp);
        QTest::newRow("duplicate") << "line-editor-duplicate" << int(DocumentLineEditAction::duplicate);
    }

    // Runs the same button twice: first with an empty description, which must keep the editor
    // open, then with a valid one, which must finish with the action of the data row and the
    // edited line.
    void actionsFinishWithTheirName()
    {
        QFETCH(QString, button);
        QFETCH(int, action);
        PageRig s;
        DocumentLineEditorPage *page = s.openPage();
        // An invalid line is refused with a warning.
        retype(page->descriptionField()->lineEdit(), QString());
        QTest::mouseClick(page->findChild<QPushButton *>(button), Qt::LeftButton);
        QTRY_VERIFY(s.snackShown());
        QCOMPARE(*s.snackShown(), (AppNotice{QStringLiteral("Bitte prüfe die markierten Felder."),
                                             FeedbackSeverity::warning}));
        QCOMPARE(page->descriptionField()->shownError(), QStringLiteral("Leistung ist erforderlich."));
        QVERIFY(!s.outcome->done);
        // Errors now follow the typing.
        QTest::keyClicks(page->descriptionField()->lineEdit(), QStringLiteral("Montage"));
        QCOMPARE(page->descriptionField()->shownError(), QString());
        QTest::mouseClick(page->findChild<QPushButton *>(button), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QCOMPARE(int(s.outcome->result->action), action);
        QCOMPARE(s.outcome->result->line.descriptionController, QStringLiteral("Montage"));
    }

    // The description stays empty to the end, so finishing at all shows that deletion does not
    // depend on a valid line. Declining the question must leave the page usable, hence the second
    // click on the same button.
    void deleteAsksAndSkipsTheCheck()
    {
        PageRig s;
        DocumentLineEditorPage *page = s.openPage();
        retype(page->descriptionField()->lineEdit(), QString());
        QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(s.confirm());
        QCOMPARE(s.confirm()->tone(), ConfirmDialogTone::danger);
        QCOMPARE(s.confirm()->messageLabel()->text(),
                 QStringLiteral("Die Position wird aus dem Entwurf entfernt."));
        QTest::mouseClick(s.confirm()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.confirm());
        // Polling cannot prove that something does not happen. The fixed wait gives an unwanted
        // finish time to show up before done is checked.
        QTest::qWait(50);
        QVERIFY(!s.outcome->done);
        QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(s.confirm());
        QTest::mouseClick(s.confirm()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QCOMPARE(s.outcome->result->action, DocumentLineEditAction::deleteLine);
    }

    // Retyping the stored quantity must make the page clean again, so closing ends without a
    // question and with an empty result.
    void cancelAsksOnlyWithChanges()
    {
        PageRig s;
        DocumentLineEditorPage *page = s.openPage();
        // 1 → 2 → 1: the texts decide, not the history.
        retype(page->quantityField()->lineEdit(), QStringLiteral("2"));
        QVERIFY(page->isDirty());
        retype(page->quantityField()->lineEdit(), QStringLiteral("1"));
        QVERIFY(!page->isDirty());
        QTest::mouseClick(page->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(!s.confirm());
        QVERIFY(!s.outcome->result);
    }

    // Tries two ways out, the navigator's back and the close button. Declining keeps the same page
    // on top; confirming finishes with an empty result, so the new price is discarded.
    void cancelWithChangesConfirms()
    {
        PageRig s;
        DocumentLineEditorPage *page = s.openPage();
        retype(page->unitPriceField()->lineEdit(), QStringLiteral("95"));
        // The system's back goes through the same question.
        QVERIFY(!s.navigator->requestPop());
        QTRY_VERIFY(s.confirm());
        QCOMPARE(s.confirm()->messageLabel()->text(),
                 QStringLiteral("Deine Änderungen an dieser Position werden nicht übernommen."));
        QTest::mouseClick(s.confirm()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.confirm());
        QTest::qWait(50);
        QVERIFY(!s.outcome->done);
        QCOMPARE(s.navigator->currentPage(), page);
        QTest::mouseClick(page->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(s.confirm());
        QTest::mouseClick(s.confirm()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(!s.outcome->result);
    }

    void newLineShowsNoLineActions()
    {
        PageRig s;
        DocumentLineEditorInputs inputs;
        inputs.line = InvoiceLineDraft(3, 20);
        inputs.position = 3;
        inputs.isNew = true;
        DocumentLineEditorPage *page = s.openPage(inputs);
        // Actions that do not apply are expected to be null, not just hidden, so code using these
        // accessors has to check them first.
        QVERIFY(!page->deleteButton());
        QVERIFY(!page->moveUpButton());
        QVERIFY(!page->duplicateButton());
        QVERIFY(!page->templateTile());
        QVERIFY(!page->improveButton());
        // Searches by text among all labels, so the check does not depend on where the title sits
        // in the page.
        bool titled = false;
        for (TextLabel *label : page->findChildren<TextLabel *>())
            titled = titled || label->text() == QStringLiteral("Neue Position");
        QVERIFY(titled);
    }

    void hourPresetsFollowUnitAndQuantity()
    {
        PageRig s;
        DocumentLineEditorInputs inputs = existingLine();
        // Starts with a unit other than HOUR, so the presets have to appear through the change of
        // unit.
        inputs.line.unitType = QStringLiteral("PIECE");
        DocumentLineEditorPage *page = s.openPage(inputs);
        QVERIFY(!page->hourPresets()->isVisible());
        QLineEdit *unit = page->unitField()->lineEdit();
        unit->setFocus(Qt::TabFocusReason);
        // A widget has focus only once its window is active, which can take a few event loop
        // rounds.
        QTRY_VERIFY(unit->hasFocus());
        unit->selectAll();
        // Return accepts the match for the typed beginning. The draft must then hold the code
        // HOUR, not the typed "St".
        QTest::keyClicks(unit, QStringLiteral("St"));
        QTest::keyClick(unit, Qt::Key_Return);
        QTRY_VERIFY(page->hourPresets()->isVisible());
        QCOMPARE(page->draft().unitType, QStringLiteral("HOUR"));

        // From quantity to pills: 0,5 selects the second pill, while 0,5002 selects none, so a
        // value close to a preset does not count as that preset.
        retype(page->quantityField()->lineEdit(), QStringLiteral("0,5"));
        QVERIFY(page->hourPresets()->pills().at(1)->isSelected());
        retype(page->quantityField()->lineEdit(), QStringLiteral("0,5002"));
        for (DocumentChoicePill *pill : page->hourPresets()->pills())
            QVERIFY(!pill->isSelected());
        // The other direction: clicking the fourth pill writes 1 into the quantity field and
        // selects that pill.
        QTest::mouseClick(page->hourPresets()->pills().at(3), Qt::LeftButton);
        QCOMPARE(page->quantityField()->text(), QStringLiteral("1"));
        QVERIFY(page->hourPresets()->pills().at(3)->isSelected());
    }

    void amountsFollowTaxAndSmallBusiness_data()
    {
        QTest::addColumn<bool>("smallBusiness");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("taxRow");
        QTest::newRow("VAT") << false << "EUR"
                             << "€"
                             << "USt. 20 %";
        // Also covers an empty currency, which is shown as €.
        QTest::newRow("small business") << true << ""
                                        << "€"
                                        << "Umsatzsteuer";
        // Lower case and a trailing space must not reach the display: "chf " becomes "CHF".
        QTest::newRow("francs") << false << "chf "
                                << "CHF"
                                << "USt. 20 %";
    }

    void amountsFollowTaxAndSmallBusiness()
    {
        QFETCH(bool, smallBusiness);
        QFETCH(QString, currency);
        QFETCH(QString, suffix);
        QFETCH(QString, taxRow);
        PageRig s;
        DocumentLineEditorInputs inputs = existingLine();
        inputs.smallBusiness = smallBusiness;
        inputs.currency = currency;
        DocumentLineEditorPage *page = s.openPage(inputs);
        QCOMPARE(page->unitPriceField()->suffixLabel()->text(), suffix);
        // The tax field is missing exactly when the small business rule is on; the next check then
        // asks for the widget that takes its place.
        QCOMPARE(page->taxRateField() == nullptr, smallBusiness);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("small-business-tax-rate")) != nullptr ||
                !smallBusiness);
        // 2 × 90 = 180 net. With 20 % tax of 36 the total is 216; for a small business it stays at
        // 180.
        retype(page->quantityField()->lineEdit(), QStringLiteral("2"));
        const QStringList amounts = amountTexts(page);
        // Two rows and the total: index 1 is the tax row and index 2 the total, as used below.
        QCOMPARE(amounts.size(), 3);
        QVERIFY2(amounts.at(1).startsWith(taxRow), qPrintable(amounts.at(1)));
        if (smallBusiness) {
            QVERIFY(amounts.at(1).contains(QStringLiteral("entfällt (Kleinunternehmer)")));
            QVERIFY(amounts.at(2).contains(QStringLiteral("180,00")));
        } else {
            QVERIFY(amounts.at(2).contains(QStringLiteral("216,00")));
            page->scrollArea()->verticalScrollBar()->setValue(
                page->scrollArea()->verticalScrollBar()->maximum());
            QTest::qWait(20);
            // The suffix in the name keeps the euro and franc runs from overwriting each other's
            // picture.
            saveScreenshot(s.window.get(), QStringLiteral("document-line-editor-page-390-end-") + suffix);
        }
    }

    void placeholdersGoWhereTheCursorIs()
    {
        PageRig s;
        DocumentLineEditorInputs inputs = existingLine();
        // "Monat" begins at index 11 and is 5 characters long, which is the selection made below.
        inputs.line.descriptionController = QStringLiteral("Wartung im Monat");
        inputs.descriptionPlaceholders = {{QStringLiteral("{monat}"), QStringLiteral("monat")},
                                          {QStringLiteral("{jahr}"), QStringLiteral("jahr")}};
        DocumentLineEditorPage *page = s.openPage(inputs);
        QLineEdit *description = page->descriptionField()->lineEdit();
        // A selected word is replaced.
        description->setSelection(11, 5);
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("line-editor-placeholder-monat")),
                          Qt::LeftButton);
        QCOMPARE(description->text(), QStringLiteral("Wartung im {monat}"));
        // In the middle the token goes in at the cursor, which follows it.
        description->setCursorPosition(7);
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("line-editor-placeholder-jahr")),
                          Qt::LeftButton);
        QCOMPARE(description->text(), QStringLiteral("Wartung{jahr} im {monat}"));
        // The cursor stood at 7 and "{jahr}" has 6 characters, so it ends at 13, right behind the
        // token.
        QCOMPARE(description->cursorPosition(), 13);
        // Inserting a token must update the draft just as typing does, or applying would return
        // the old text.
        QCOMPARE(page->draft().descriptionController, description->text());
    }

    void templateAndImprovementChangeOnlyTheCopy()
    {
        PageRig s;
        DocumentLineEditorInputs inputs = existingLine();
        // Stands in for the template picker and returns at once. Its name is expected in the
        // description field, its price as "45,00".
        inputs.onPickTemplate = [](QWidget *) -> QCoro::Task<std::optional<QJsonObject>> {
            co_return QJsonObject{
                {"serviceCode", "M-1"}, {"name", "Montage"}, {"unitType", "PIECE"}, {"unitPrice", 45}};
        };
        // Records the description it was given, which shows whether the rewrite works on the line
        // as it is now or on the one first opened.
        inputs.onImproveDetails = [](InvoiceLineDraft line) -> QCoro::Task<std::optional<QString>> {
            improvedDescription() = line.descriptionController;
            co_return QStringLiteral("Montage von zwei Fenstern.");
        };
        const InvoiceLineDraft original = inputs.line;
        DocumentLineEditorPage *page = s.openPage(inputs);
        QTest::mouseClick(page->templateTile(), Qt::LeftButton);
        QTRY_COMPARE(page->descriptionField()->text(), QStringLiteral("Montage"));
        QCOMPARE(page->unitPriceField()->text(), QStringLiteral("45,00"));
        QVERIFY(!page->hourPresets()->isVisible());
        QTest::mouseClick(page->improveButton(), Qt::LeftButton);
        QTRY_COMPARE(page->detailsField()->text(), QStringLiteral("Montage von zwei Fenstern."));
        // "Montage" came from the template, so the rewrite received the current draft and not the
        // stored "Beratung".
        QCOMPARE(improvedDescription(), QStringLiteral("Montage"));
        QTRY_VERIFY(s.snackShown());
        QCOMPARE(s.snackShown()->message, QStringLiteral("Details wurden angepasst."));
        QCOMPARE(original.descriptionController, QStringLiteral("Beratung"));
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QCOMPARE(s.outcome->result->line.serviceDetailsController,
                 QStringLiteral("Montage von zwei Fenstern."));
        QCOMPARE(s.outcome->result->line.unitType, QStringLiteral("PIECE"));
        // The template carries no quantity, so the line's own value has to survive.
        QCOMPARE(s.outcome->result->line.quantityController, QStringLiteral("1"));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without it
// the class would lack its meta-object code.
QTEST_MAIN(DocumentLineEditorPageTest)
#include "tst_document_line_editor_page.moc"

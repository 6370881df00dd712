/*
 * Plays a person editing an invoice on a phone: real clicks and key input go to the handset frame,
 * and the page's line drafts, rows, cards and labels are compared with what should follow. A
 * HandsetRig registers the service's answers, then open() brings up the editor and waits for
 * start-up to end. Line edits run over a second page pushed by the navigator, and the editor takes
 * the result after that page has gone. That is why checks after a tap wait with the QTRY macros,
 * first for the editor to be current again and then for the drafts.
 */
#include "core/app_controller.h"
#include "documents/document_editor_card.h"
#include "documents/document_editor_expand_row.h"
#include "documents/document_editor_handset_bar.h"
#include "documents/document_editor_handset_layout.h"
#include "documents/document_editor_layout.h"
#include "documents/document_line_editor_page.h"
#include "documents/document_line_list_row.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/rich_notes_field.h"
#include "invoices/invoice_editor_page.h"
#include "kit/app_bar_title.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/decimal_text_field.h"
#include "kit/mobile_editor_section.h"
#include "kit/page_scroll_area.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/document_editor_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

using namespace torvana;
using namespace torvana::test;

namespace {

// At 390 pixels the width lies below the 600 at which the editor swaps frames, so a window of this
// size gets the handset layout. Tests that need the desktop form pass or resize to 1280 or 900.
const QSize kPhone(390, 844);

// A customer with everything the recipient needs.
QJsonObject completeCustomer()
{
    // Holds both a business and a person name. The subtitle tests rely on the business name being
    // the one shown, and on street, postal code and city being present so that the recipient
    // fields start folded.
    return json(R"({"id":7,"displayName":"Holzbau GmbH","businessName":"Holzbau GmbH","firstName":"Karl",)"
                R"("lastName":"Berger","email":"office@holzbau.at","addressLine":"Ring 3",)"
                R"("postalCode":"8010","city":"Graz","country":"Österreich"})");
}

// The editor pushed over a first page on a phone-sized window.
struct HandsetRig : DocumentEditorRig<InvoiceEditorPage>
{
    // The answers are registered on construction so that they stand ready before open() starts the
    // editor, which proposes the next number from them.
    HandsetRig()
    {
        rig.serveCompanies(QJsonArray{test::company(1, "Tischlerei Holz")});
        rig.service.on(GET, QStringLiteral("/api/invoices/next-number"),
                       StandInService::json(QJsonObject{{"invoiceNumber", "RE-2026-0007"}}));
        rig.service.on(GET, QStringLiteral("/api/custom-units"), StandInService::json(test::page({})));
        rig.service.on(GET, QStringLiteral("/api/service-templates"), StandInService::json(test::page({})));
    }

    // Called without arguments it gives a new, empty invoice in a phone window. A start with a
    // document or customer, or a wider size, covers the other cases.
    void open(InvoiceEditorStart start = {}, QSize size = kPhone)
    {
        openEditor(start, size);
        // Start-up (draft restore, sources) ends before a person types.
        QTRY_VERIFY(page->draftSavingEnabled() && !page->isLoadingSource());
    }

    DocumentEditorCard *card(const QString &name) const { return handset<DocumentEditorCard>(name); }

    // Gives an empty string both when the label does not exist and when it is hidden, so comparing
    // with QString() means that no hint is shown.
    QString emptyLinesText() const
    {
        auto *label = handset<TextLabel>(QStringLiteral("invoice-lines-empty"));
        return label && label->isVisibleTo(page) ? label->text() : QString();
    }

    // Collects the rows in display order by asking for the names ending in 0, 1, 2 and so on. The
    // first name that is missing or hidden ends the list, so the row names have to stay numbered
    // without a gap.
    QList<DocumentLineListRow *> rows() const
    {
        QList<DocumentLineListRow *> shown;
        for (int i = 0;; ++i) {
            auto *row =
                handset<DocumentLineListRow>(QStringLiteral("invoice-line-row-") + QString::number(i));
            // Visibility is asked relative to the page, so rows still count while the page itself
            // is covered by a line page. A hidden row ends the search just like a missing one.
            if (!row || !row->isVisibleTo(page))
                return shown;
            shown << row;
        }
    }

    // Adds a line through the line page as a person would.
    void addLine(const QString &description, const QString &price) const
    {
        // A new invoice already holds one blank draft that is not shown as a row, so lineCount()
        // alone would be off by one. With no rows shown, before is 0 and the first line must bring
        // the count to 1 as draft 0; the next call starts from 1 and expects draft 1.
        const int before = page->handsetShowsLines() ? page->lineCount() : 0;
        DocumentLineEditorPage *line = tapOpen(handset<QPushButton>(QStringLiteral("invoice-add-line")));
        QVERIFY(line);
        retype(line->descriptionField()->lineEdit(), description);
        retype(line->unitPriceField()->lineEdit(), price);
        QTest::mouseClick(line->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(navigator->currentPage() == page.data());
        // The page takes the result once the line page has gone.
        QTRY_COMPARE(page->lineCount(), before + 1);
        // Also proves that the line went to the end, since index before is the first one behind
        // the old lines.
        QTRY_COMPARE(page->lineDraft(before).descriptionController, description);
    }

    // Returns the first visible dialog of the window, or null when none is open. The null lets
    // callers poll with QTRY_VERIFY until the question appears.
    ConfirmDialog *dialog() const
    {
        for (auto *candidate : window->findChildren<ConfirmDialog *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // Reads the drafts, not the rows on screen. The blank draft of an empty invoice would show up
    // here as one empty string, while rows() gives an empty list.
    QStringList descriptions() const
    {
        QStringList texts;
        for (int i = 0; i < page->lineCount(); ++i)
            texts << page->lineDraft(i).descriptionController;
        return texts;
    }
};

} // namespace

// Qt Test runs the private slots as test cases, and a slot ending in _data supplies the table for
// its namesake. The test cases build their own rig, so no page, window or draft carries over from
// one to the next.
class InvoiceEditorHandsetTest : public QObject
{
    Q_OBJECT

private slots:
    // Follows a new invoice from its empty state to two lines. The first line has to take the
    // place of the blank draft and the second has to be appended, which the counts and positions
    // tell apart.
    void firstLineReplacesTheBlankLine()
    {
        HandsetRig rig;
        rig.open();
        InvoiceEditorPage *page = rig.page;
        QVERIFY(page->showsHandsetLayout());
        QVERIFY(page->handsetLayout()->isVisible());
        // Here layout() is the page's desktop frame, a widget of its own, and not the QLayout a
        // plain QWidget would return. Both frames exist, and one of them is hidden.
        QVERIFY(!page->layout()->isVisible());
        QCOMPARE(page->handsetLayout()->titleView()->titleLabel()->text(),
                 QStringLiteral("Rechnung erstellen"));
        QCOMPARE(page->handsetLayout()->titleView()->subtitleLabel()->text(), QStringLiteral("Entwurf"));
        QCOMPARE(
            rig.emptyLinesText(),
            QStringLiteral("Noch keine Positionen. Füge eine Leistung hinzu oder übernimm eine Vorlage."));
        // No row is shown although the page holds a blank draft, and the amounts stay hidden along
        // with it.
        QVERIFY(rig.rows().isEmpty());
        QVERIFY(!rig.handset(QStringLiteral("invoice-handset-amounts"))->isVisibleTo(page));
        auto *notes = rig.card(QStringLiteral("invoice-notes-card"))->findChild<RichNotesField *>();
        QCOMPARE(notes->textEdit()->placeholderText(), QStringLiteral("Vielen Dank für Ihr Vertrauen."));
        // The rarer steps sit in their own card, the bar keeps saving and reviewing.
        QWidget *steps = rig.handset(QStringLiteral("invoice-further-steps"));
        QVERIFY(steps);
        QVERIFY(steps->isAncestorOf(rig.handset(QStringLiteral("document-action-prepareEmail"))));
        QVERIFY(steps->isAncestorOf(rig.handset(QStringLiteral("document-action-setupRecurring"))));
        auto *bar = page->handsetLayout()->handsetBar();
        QVERIFY(bar->isAncestorOf(rig.handset(QStringLiteral("document-action-saveDraft"))));
        QVERIFY(bar->isAncestorOf(rig.handset(QStringLiteral("document-action-review"))));
        // The number comes from the service's answer, so it may arrive after the page is up and
        // has to be waited for.
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
        // Lets the event loop lay out and paint before the picture is taken.
        QTest::qWait(50);
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-handset-new"));

        DocumentLineEditorPage *line =
            rig.tapOpen(rig.handset<QPushButton>(QStringLiteral("invoice-add-line")));
        QVERIFY(line);
        // For a new line these buttons are not created at all: the getters return null, so code
        // that uses them has to check first.
        QVERIFY(!line->deleteButton());
        QVERIFY(!line->moveUpButton());
        QVERIFY(!line->duplicateButton());
        rig.retype(line->descriptionField()->lineEdit(), QStringLiteral("Beratung vor Ort"));
        rig.retype(line->unitPriceField()->lineEdit(), QStringLiteral("80"));
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-handset-line-page"));
        QTest::mouseClick(line->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.navigator->currentPage() == page);

        // Navigation is back before the result is taken over, so this waits for the text. The
        // count can be compared directly afterwards, and 1 shows that the blank draft was
        // replaced; an append would have given 2.
        QTRY_COMPARE(page->lineDraft(0).descriptionController, QStringLiteral("Beratung vor Ort"));
        QCOMPARE(page->lineCount(), 1);
        QCOMPARE(page->lineDraft(0).positionController, QStringLiteral("1"));
        QVERIFY(page->hasUnsavedChanges());
        const auto rows = rig.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->descriptionLabel()->text(), QStringLiteral("Beratung vor Ort"));
        // With the quantity left alone, a price of 80 shows as 80,00. The row amount is net, as
        // the default tax of 20 percent would make it 96,00.
        QCOMPARE(rows.first()->amountLabel()->text(), QStringLiteral("€ 80,00"));
        QCOMPARE(rig.emptyLinesText(), QString());
        QVERIFY(rig.handset(QStringLiteral("invoice-handset-amounts"))->isVisibleTo(page));
        // The desktop form shows the same line.
        QCOMPARE(page->lineEditor(0)->descriptionEdit()->text(), QStringLiteral("Beratung vor Ort"));

        // The second line goes below the first.
        rig.addLine(QStringLiteral("Anfahrt"), QStringLiteral("30"));
        QCOMPARE(rig.descriptions(),
                 (QStringList{QStringLiteral("Beratung vor Ort"), QStringLiteral("Anfahrt")}));
        // Positions are text counted from 1, so the draft at index 1 carries "2".
        QCOMPARE(page->lineDraft(1).positionController, QStringLiteral("2"));

        auto *scroll = page->handsetLayout()->scrollArea();
        // Brings the card into view for the picture; the short wait lets the scrolling be painted.
        scroll->ensureWidgetVisible(rig.card(QStringLiteral("invoice-positions-card")), 0, 0);
        QTest::qWait(20);
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-handset-positions"));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(20);
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-handset-end"));
    }

    // Works on one list through all row commands, so each step starts from the order the step
    // before left: Beratung and Montage, then Montage Bad first, then its copy in between, and
    // last Beratung removed.
    void rowsMoveDuplicateAndDelete()
    {
        HandsetRig rig;
        rig.open();
        InvoiceEditorPage *page = rig.page;
        rig.addLine(QStringLiteral("Beratung"), QStringLiteral("80"));
        rig.addLine(QStringLiteral("Montage"), QStringLiteral("120"));

        // The first row cannot move up; closing without a change changes nothing.
        DocumentLineEditorPage *line = rig.tapOpen(rig.rows().at(0));
        QVERIFY(line);
        // The button is missing on index 0, not merely disabled, while duplicating and deleting
        // are offered for any existing line opened here.
        QVERIFY(!line->moveUpButton());
        QVERIFY(line->duplicateButton());
        QVERIFY(line->deleteButton());
        QTest::mouseClick(line->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.navigator->currentPage() == page);
        // Nothing is expected to change, so there is no state to wait for. The pause gives a late
        // result time to arrive, without which the comparison could pass too early.
        QTest::qWait(50);
        QCOMPARE(rig.descriptions(), (QStringList{QStringLiteral("Beratung"), QStringLiteral("Montage")}));

        // "Nach oben" takes the edit along.
        line = rig.tapOpen(rig.rows().at(1));
        QVERIFY(line && line->moveUpButton());
        // The text is changed but never applied. Moving has to hand over the edit and the new
        // place together, so the list becomes Montage Bad, Beratung.
        rig.retype(line->descriptionField()->lineEdit(), QStringLiteral("Montage Bad"));
        QTest::mouseClick(line->moveUpButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.navigator->currentPage() == page);
        QTRY_COMPARE(rig.descriptions(),
                     (QStringList{QStringLiteral("Montage Bad"), QStringLiteral("Beratung")}));
        QCOMPARE(rig.rows().at(0)->descriptionLabel()->text(), QStringLiteral("Montage Bad"));

        // The copy goes right below its row.
        line = rig.tapOpen(rig.rows().at(0));
        QVERIFY(line);
        // The copy of index 0 lands on index 1 and pushes Beratung to index 2.
        QTest::mouseClick(line->duplicateButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.navigator->currentPage() == page);
        QTRY_COMPARE(rig.descriptions(),
                     (QStringList{QStringLiteral("Montage Bad"), QStringLiteral("Montage Bad"),
                                  QStringLiteral("Beratung")}));
        // The positions are numbered anew after the insert, so the copy holds "2". It also carries
        // no id, which keeps it from standing for a stored line.
        QCOMPARE(page->lineDraft(1).positionController, QStringLiteral("2"));
        QVERIFY(!page->lineDraft(1).id.has_value());
        QCOMPARE(rig.rows().size(), 3);

        // Deleting asks, then removes that row only.
        line = rig.tapOpen(rig.rows().at(2));
        QVERIFY(line);
        QTest::mouseClick(line->deleteButton(), Qt::LeftButton);
        // The delete button opens a question first; the line page closes and the row goes after
        // the confirm button is pressed.
        QTRY_VERIFY(rig.dialog());
        QTest::mouseClick(rig.dialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.navigator->currentPage() == page);
        QTRY_COMPARE(rig.descriptions(),
                     (QStringList{QStringLiteral("Montage Bad"), QStringLiteral("Montage Bad")}));
    }

    // The editor keeps at least one draft at all times. Removing the last line therefore swaps in
    // a fresh blank one, and the phone goes back to its empty state.
    void deletingTheOnlyLineLeavesABlankOne()
    {
        HandsetRig rig;
        rig.open();
        InvoiceEditorPage *page = rig.page;
        rig.addLine(QStringLiteral("Beratung"), QStringLiteral("80"));
        QCOMPARE(page->lineCount(), 1);

        DocumentLineEditorPage *line = rig.tapOpen(rig.rows().at(0));
        QVERIFY(line);
        QTest::mouseClick(line->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.dialog());
        QTest::mouseClick(rig.dialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.navigator->currentPage() == page);

        // The line count is 1 before and after the deletion, so it cannot tell when the deletion
        // is done. The switch to showing no lines can, and the remaining checks rely on this wait.
        QTRY_VERIFY(!page->handsetShowsLines());
        QCOMPARE(page->lineCount(), 1);
        const InvoiceLineDraft blank = page->lineDraft(0);
        QCOMPARE(blank.descriptionController, QString());
        QCOMPARE(blank.positionController, QStringLiteral("1"));
        // The fresh draft starts with the default rate of 20 percent and position "1", like the
        // one a new invoice begins with.
        QCOMPARE(blank.taxRate(), 20.0);
        QVERIFY(!page->handsetShowsLines());
        QVERIFY(rig.rows().isEmpty());
        QCOMPARE(
            rig.emptyLinesText(),
            QStringLiteral("Noch keine Positionen. Füge eine Leistung hinzu oder übernimm eine Vorlage."));
        // The desktop form follows: one line card for the fresh line.
        QVERIFY(page->lineEditor(0));
        // The second editor getter returns null past the last line, which proves that the deleted
        // line's card has not been left behind.
        QVERIFY(!page->lineEditor(1));
    }

    // Saves an untouched new invoice. The cards must be silent before the attempt, show their
    // faults after it, and no request may leave the editor.
    void failedSaveMarksCardsAndLines()
    {
        HandsetRig rig;
        rig.open();
        InvoiceEditorPage *page = rig.page;
        auto *positions = rig.card(QStringLiteral("invoice-positions-card"));
        auto *recipient = rig.card(QStringLiteral("invoice-recipient-card"));
        QVERIFY(positions && recipient);
        QCOMPARE(positions->status(), DocumentEditorCardStatus::none);
        QCOMPARE(recipient->status(), DocumentEditorCardStatus::none);

        QTest::mouseClick(rig.handset(QStringLiteral("document-action-saveDraft")), Qt::LeftButton);
        // The first status is waited for because the click may be handled later. Once it is there
        // the whole check has run, so the other cards are compared without waiting.
        QTRY_COMPARE(positions->status(), DocumentEditorCardStatus::error);
        QCOMPARE(positions->statusIcon()->accessibleName(), QStringLiteral("Unvollständig"));
        QCOMPARE(recipient->status(), DocumentEditorCardStatus::error);
        // Number and dates are filled in by the editor itself, so this card is complete without
        // any typing.
        QCOMPARE(rig.card(QStringLiteral("invoice-basis-card"))->status(),
                 DocumentEditorCardStatus::complete);
        // Notes are optional: an empty notes card stays without a mark even after a failed check.
        QCOMPARE(rig.card(QStringLiteral("invoice-notes-card"))->status(), DocumentEditorCardStatus::none);
        // The same label that invited the person to add a line now asks for one, so the hint
        // depends on whether validation is shown.
        QCOMPARE(rig.emptyLinesText(), QStringLiteral("Bitte füge mindestens eine Position hinzu."));
        QVERIFY(page->recipientFieldsVisible());
        QVERIFY(page->firstNameField()->isVisibleTo(page));
        QCOMPARE(page->firstNameField()->shownError(), QStringLiteral("Bitte gib den Vornamen ein."));
        QCOMPARE(rig.rig.service.requests(QStringLiteral("POST"), QStringLiteral("/api/invoices")).size(), 0);
        QTest::qWait(50);
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-handset-validation"));
    }

    // An empty issue means that the line passes. Otherwise it is the text expected on the row: one
    // wording for a missing description, and a shared one for a quantity or price that is out of
    // range.
    void lineIssues_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("issue");
        QTest::newRow("valid") << "Beratung" << 1.0 << 80.0 << "";
        QTest::newRow("no description") << "" << 2.0 << 50.0 << "Leistung fehlt";
        // Three spaces count as no description, so the check has to look at the trimmed text.
        QTest::newRow("blank description") << "   " << 2.0 << 50.0 << "Leistung fehlt";
        QTest::newRow("no quantity") << "Beratung" << 0.0 << 80.0 << "Angaben prüfen";
        QTest::newRow("negative price") << "Beratung" << 1.0 << -5.0 << "Angaben prüfen";
    }

    // The line arrives with a saved draft, not through the line page, so the values of the table
    // reach the row unchanged, even a quantity of 0 or a price of -5.
    void lineIssues()
    {
        QFETCH(QString, description);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(QString, issue);
        HandsetRig rig;
        InvoiceEditorStart start;
        QJsonObject invoice =
            json(R"({"id":41,"status":"DRAFT","invoiceNumber":"RE-2025-0041","customerName":"Huber KG",)"
                 R"("customerAddressLine":"Gasse 2","customerPostalCode":"4020","customerCity":"Linz",)"
                 R"("invoiceDate":"2025-03-01","dueDate":"2025-03-15","allowedActions":["EDIT"]})");
        // The table's values are put in separately because the rest of the invoice is fixed text.
        // Everything else in the line is valid, so an issue can only come from the three columns.
        invoice.insert(QStringLiteral("lines"), QJsonArray{QJsonObject{{"id", 5},
                                                                       {"position", 1},
                                                                       {"description", description},
                                                                       {"quantity", quantity},
                                                                       {"unitType", "HOUR"},
                                                                       {"unitPrice", price},
                                                                       {"taxRatePercent", 20}}});
        start.document = invoice;
        rig.open(start);
        InvoiceEditorPage *page = rig.page;
        // A line with content always shows as a row; its issue only after a check.
        QCOMPARE(rig.rows().size(), 1);
        QVERIFY(!rig.rows().first()->issueIcon());

        // Switches the marks on without pressing save, which keeps this test to the display of the
        // line and its card.
        page->setShowValidation(true);
        // The row is looked up again, since the pointer from before need not survive an update of
        // the list.
        DocumentLineListRow *row = rig.rows().first();
        // A valid line has no icon object, so the test compares the null check with whether an
        // issue is expected.
        QCOMPARE(row->issueIcon() != nullptr, !issue.isEmpty());
        if (!issue.isEmpty())
            QCOMPARE(row->detailLabel()->text(), issue);
        // The invoice has a single line, so that line alone decides between complete and error for
        // the card.
        QCOMPARE(rig.card(QStringLiteral("invoice-positions-card"))->status(),
                 issue.isEmpty() ? DocumentEditorCardStatus::complete : DocumentEditorCardStatus::error);
    }

    // The subtitle joins a first part and the customer's name, and leaves out the name and the dot
    // when there is none. The fields start open as long as something the recipient needs is
    // missing, and folded otherwise.
    void subtitleAndRecipientFields_data()
    {
        QTest::addColumn<QJsonObject>("invoice");
        QTest::addColumn<QJsonObject>("customer");
        QTest::addColumn<bool>("recurring");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("fieldsOpen");
        const QJsonObject none;
        // The number is padded with spaces on purpose; the expected subtitle shows it trimmed.
        const QJsonObject saved =
            json(R"({"id":41,"status":"DRAFT","invoiceNumber":" RE-2025-0041 ","customerName":"Huber KG",)"
                 R"("customerAddressLine":"Gasse 2","customerPostalCode":"4020","customerCity":"Linz"})");
        QJsonObject savedWithoutAddress = saved;
        // Removing the street alone is enough to make the recipient incomplete, so the fields
        // start open although the name is known.
        savedWithoutAddress.remove(QStringLiteral("customerAddressLine"));
        QTest::newRow("new") << none << none << false << "Entwurf" << true;
        QTest::newRow("new for a customer")
            << none << completeCustomer() << false << "Entwurf · Holzbau GmbH" << false;
        QTest::newRow("recurring") << none << completeCustomer() << true << "Vorlage · Holzbau GmbH" << false;
        QTest::newRow("saved") << saved << none << false << "RE-2025-0041 · Huber KG" << false;
        QTest::newRow("saved without address")
            << savedWithoutAddress << none << false << "RE-2025-0041 · Huber KG" << true;
    }

    void subtitleAndRecipientFields()
    {
        QFETCH(QJsonObject, invoice);
        QFETCH(QJsonObject, customer);
        QFETCH(bool, recurring);
        QFETCH(QString, subtitle);
        QFETCH(bool, fieldsOpen);
        HandsetRig rig;
        InvoiceEditorStart start;
        // An empty object in the table stands for "not given". It must not be set on the start, or
        // the editor would be handed an empty document or customer.
        if (!invoice.isEmpty())
            start.document = invoice;
        if (!customer.isEmpty())
            start.initialCustomer = customer;
        start.recurringMode = recurring;
        rig.open(start);
        InvoiceEditorPage *page = rig.page;
        QCOMPARE(page->handsetSubtitle(), subtitle);
        // Compares the label as well as the computed text, so a subtitle that is right but never
        // reaches the app bar is caught.
        QCOMPARE(page->handsetLayout()->titleView()->subtitleLabel()->text(), subtitle);

        QCOMPARE(page->recipientFieldsVisible(), fieldsOpen);
        QCOMPARE(rig.handset(QStringLiteral("invoice-recipient-fields"))->isVisibleTo(page), fieldsOpen);
        auto *toggle =
            rig.handset<DocumentEditorExpandRow>(QStringLiteral("invoice-recipient-fields-toggle"));
        QVERIFY(toggle);
        QCOMPARE(toggle->isExpanded(), fieldsOpen);
        // The wording depends on whether a recipient is known, not on whether the fields are open:
        // the saved invoice without a street starts open and still offers to adjust.
        const bool named = !customer.isEmpty() || !invoice.isEmpty();
        QCOMPARE(toggle->text(), named ? QStringLiteral("Empfängerdaten anpassen")
                                       : QStringLiteral("Empfängerdaten eingeben"));

        // The person decides from now on.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(rig.handset(QStringLiteral("invoice-recipient-fields"))->isVisibleTo(page), !fieldsOpen);
        // A recurring template offers its placeholders above the lines.
        auto *positions = rig.card(QStringLiteral("invoice-positions-card"));
        // The panel belongs to the positions card in recurring mode only; a normal invoice must
        // not have it there.
        QCOMPARE(positions->isAncestorOf(page->placeholderPanel()), recurring);
        if (recurring) {
            QTest::qWait(50);
            saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-handset-recurring"));
            page->handsetLayout()->scrollArea()->ensureWidgetVisible(positions, 0, 0);
            QTest::qWait(50);
            saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-handset-recurring-positions"));
        }
    }

    // A person typing completes the recipient without the fields folding away under them.
    void typedRecipientKeepsItsFields()
    {
        HandsetRig rig;
        rig.open();
        InvoiceEditorPage *page = rig.page;
        // The open state is checked first, since a recipient that is complete from the start would
        // begin with its fields folded.
        QVERIFY(page->recipientFieldsVisible());
        rig.retype(page->firstNameField()->lineEdit(), QStringLiteral("Eva"));
        QVERIFY(page->firstNameField()->lineEdit()->hasFocus());
        rig.retype(page->lastNameField()->lineEdit(), QStringLiteral("Huber"));
        rig.retype(page->addressField()->lineEdit(), QStringLiteral("Hauptplatz 1"));
        rig.retype(page->postalCodeField()->lineEdit(), QStringLiteral("1010"));
        // Nobody types the city: it is filled in from postal code 1010, and that may take a
        // moment.
        QTRY_COMPARE(page->cityField()->text(), QStringLiteral("Wien"));
        // Filling the city must not move the focus away from the field the person is still in.
        QVERIFY(page->postalCodeField()->lineEdit()->hasFocus());
        QVERIFY(page->isRecipientComplete());
        QCOMPARE(rig.card(QStringLiteral("invoice-recipient-card"))->status(),
                 DocumentEditorCardStatus::complete);
        // The recipient is complete by now, which would fold the fields on opening. Here they have
        // to stay, or the field being typed in would vanish.
        QVERIFY(page->firstNameField()->isVisibleTo(page));
        QCOMPARE(page->handsetSubtitle(), QStringLiteral("Entwurf · Eva Huber"));
        auto *summary = rig.handset(QStringLiteral("document-recipient-summary"));
        QVERIFY(summary && summary->isVisibleTo(page));
        QVERIFY(rig.handset(QStringLiteral("document-recipient-change")));
    }

    // Crossing 600 pixels swaps the frame and keeps every value where it belongs.
    void widthSwitchesTheFrame()
    {
        HandsetRig rig;
        // Starts wide, so the values are typed into the desktop form before the phone frame is
        // shown for the first time.
        rig.open({}, QSize(1280, 900));
        InvoiceEditorPage *page = rig.page;
        QVERIFY(!page->showsHandsetLayout());
        rig.retype(page->firstNameField()->lineEdit(), QStringLiteral("Eva"));
        rig.retype(page->invoiceNumberField()->lineEdit(), QStringLiteral("RE-X-1"));

        rig.window->resize(kPhone);
        QTRY_VERIFY(page->showsHandsetLayout());
        // The getters return the page's fields, and the frame in use has to be the one that holds
        // them. A field left in the hidden frame would keep its text but be out of reach.
        QVERIFY(page->handsetLayout()->isAncestorOf(page->firstNameField()));
        QVERIFY(page->handsetLayout()->isAncestorOf(page->invoiceNumberField()));
        QVERIFY(page->handsetLayout()->isAncestorOf(page->dueDateField()));
        QCOMPARE(page->firstNameField()->text(), QStringLiteral("Eva"));
        QVERIFY(page->firstNameField()->isVisibleTo(page));
        QVERIFY(page->invoiceNumberField()->isVisibleTo(page));
        QVERIFY(page->handsetLayout()->isAncestorOf(page->discardButton()));

        // Is still well below the first width but above the limit, so the desktop frame must
        // return, with the fields back in the sections they came from.
        rig.window->resize(QSize(900, 900));
        QTRY_VERIFY(!page->showsHandsetLayout());
        QVERIFY(page->layout()->isVisible());
        QVERIFY(page->recipientSection()->isAncestorOf(page->firstNameField()));
        QVERIFY(page->basicsSection()->isAncestorOf(page->invoiceNumberField()));
        QVERIFY(page->basicsSection()->isAncestorOf(page->invoiceDateField()));
        QVERIFY(page->basicsSection()->isAncestorOf(page->dueDateField()));
        QCOMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-X-1"));
        // The app bar's discard button went along and came back.
        QVERIFY(page->layout()->isAncestorOf(page->discardButton()));
        QTRY_VERIFY(page->discardButton()->isVisible());
        // The number still stands before the invoice date.
        QTRY_VERIFY(page->invoiceNumberField()->mapTo(page, QPoint()).x() <
                    page->invoiceDateField()->mapTo(page, QPoint()).x());

        // And back once more: the phone builds its cards again.
        rig.window->resize(kPhone);
        // A second change to the phone catches fields that were lost when the first set of cards
        // was given up.
        QTRY_VERIFY(page->showsHandsetLayout());
        QVERIFY(page->handsetLayout()->isAncestorOf(page->firstNameField()));
        QVERIFY(page->firstNameField()->isVisibleTo(page));
    }

    // "Korrigieren" after the plausibility check opens the line with the field it names.
    void plausibilityCorrectionOpensTheLine()
    {
        HandsetRig rig;
        InvoiceEditorStart start;
        start.initialCustomer = completeCustomer();
        rig.open(start);
        InvoiceEditorPage *page = rig.page;
        // A price of 0 is no field error, unlike a negative one, but it does raise the
        // plausibility question when the invoice is saved.
        rig.addLine(QStringLiteral("Beratung"), QStringLiteral("0"));

        QTest::mouseClick(rig.handset(QStringLiteral("document-action-saveDraft")), Qt::LeftButton);
        QTRY_VERIFY(rig.dialog());
        // The dialog's cancel button carries the correcting action, so pressing it must lead to
        // the line and not just close the question.
        QCOMPARE(rig.dialog()->cancelButton()->text(), QStringLiteral("Korrigieren"));
        QTest::mouseClick(rig.dialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.linePage());
        DocumentLineEditorPage *line = rig.linePage();
        QCOMPARE(line->descriptionField()->text(), QStringLiteral("Beratung"));
        // The focus is set after the page has opened, so it is waited for. It must sit on the
        // price, as that is the value the question was about.
        QTRY_VERIFY(line->unitPriceField()->lineEdit()->hasFocus());
        Q_UNUSED(page);
    }
};

// These tests need widgets, so the macro sets up a full QApplication. The moc include below is
// needed because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(InvoiceEditorHandsetTest)
#include "tst_invoice_editor_handset.moc"

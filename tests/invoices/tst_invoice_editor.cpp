/*
 * Drives the invoice editor page through real key and mouse events and compares its fields,
 * totals, summaries, dialogs and requests with fixed expectations. Each test builds its own
 * EditorRig, which registers canned service answers; a test that needs other answers registers
 * them before open(), because open() signs in, creates the page and pushes it over an empty one.
 * The test then types into the page and reads the result back through the page's accessors.
 * Results that arrive through the event loop are polled with QTRY macros, while checks that
 * nothing happens use a fixed wait.
 */
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "documents/document_choice_pill.h"
#include "documents/document_editor_layout.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/rich_notes_field.h"
#include "documents/rich_notes_icons.h"
#include "documents/service_template_picker.h"
#include "invoices/invoice_editor_page.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/list_square_icon_button.h"
#include "kit/mobile_editor_section.h"
#include "kit/snack_messenger.h"
#include "kit/status_badge.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "platform/page_close_guard.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QDate>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

using namespace torvana;
using namespace torvana::test;

namespace {

// The same constants register the answers and later count or read the requests, so a changed path
// has to be changed here for both to keep matching.
const QString kNextNumber = QStringLiteral("/api/invoices/next-number");
// EditorRig registers no answer for this one; the test that uses it does so itself.
const QString kImprove = QStringLiteral("/api/ai/text-improvement");

// Builds the expected text in the format the date fields show, so 15 June 2025 becomes
// "15.06.2025".
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The editor pushed over a first page, against a stand-in service with one company.
struct EditorRig : ShellWindowRig
{
    // The default company is relied on elsewhere: its id 1 is expected in the number request, and
    // its name in the context sent for text improvement.
    explicit EditorRig(QJsonObject company = test::company(1, "Tischlerei Holz"))
    {
        applyTestLook();
        // Snack messages stay for a minute, so one cannot time out before a polling check has read
        // it.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{company});
        // This answer is the same for every date, so a test that must tell proposals apart by date
        // replaces it before calling open().
        rig.service.on(GET, kNextNumber,
                       StandInService::json(QJsonObject{{"invoiceNumber", "RE-2026-0007"}}));
        rig.service.on(GET, QStringLiteral("/api/custom-units"), StandInService::json(test::page({})));
        rig.service.on(GET, QStringLiteral("/api/service-templates"),
                       StandInService::json(
                           test::page(QJsonArray{QJsonObject{{"id", 3},
                                                             {"serviceCode", "W1"},
                                                             {"name", "Wartung"},
                                                             {"description", "Jahreswartung der Anlage"},
                                                             {"unitType", "FLAT"},
                                                             {"unitPrice", 120}}})));
    }

    // With the default start the page is a new invoice; a start that carries a document opens a
    // saved one. Sign-in comes first because the page is built on the controller, and the number
    // request it sends needs the company.
    void open(QSize size, InvoiceEditorStart start = {})
    {
        rig.signIn();
        // The empty widget gives the navigator something to return to, which the leaving test
        // needs when it pops the editor.
        showPage(new QWidget(), size);
        page = new InvoiceEditorPage(*rig.controller, start);
        // Navigator and page are passed as parameters, not captured: a coroutine keeps its
        // parameters in its own frame, while captures stay in the lambda object, which is gone
        // once open() returns.
        auto run = [](Navigator *navigator, QWidget *pushed) -> QCoro::Task<void> {
            co_await navigator->push(pushed);
        };
        // The task is not awaited, so open() can go on and poll until the page shows.
        run(navigator, page);
        QTRY_VERIFY(page->isVisible());
    }

    // Selecting everything first makes the keys replace the old text. Real key events also raise
    // textEdited, which setText() does not, and the page sees each half-typed text on the way. An
    // empty text sends no keys and so leaves the old content selected but in place; to clear a
    // field, follow up with Backspace.
    void type(QLineEdit *line, const QString &text) const
    {
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    // Composite fields such as the date and e-mail fields are no AppTextField; callers pass their
    // lineEdit() to the overload above.
    void type(AppTextField *field, const QString &text) const { type(field->lineEdit(), text); }

    // Hidden dialogs are skipped, so one that is closed but not yet deleted does not count as
    // open. Null means no dialog is showing, which lets callers poll for both appearing and
    // vanishing.
    ConfirmDialog *dialog() const
    {
        for (auto *candidate : window->findChildren<ConfirmDialog *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // isVisibleTo() asks whether a label would show if root did, so text scrolled out of view is
    // included and text in hidden branches is left out.
    QStringList shownTexts(QWidget *root) const
    {
        QStringList texts;
        for (auto *label : root->findChildren<TextLabel *>()) {
            if (label->isVisibleTo(root))
                texts << label->text();
        }
        return texts;
    }

    // Tells whether the badge exists, as 0 or 1, not how many errors it reports; that number
    // stands in the badge's own label.
    int errorCount(MobileEditorSection *section) const { return section->errorBadge() ? 1 : 0; }

    // Becomes null by itself once the page is destroyed, since the navigator and not the rig
    // decides how long a pushed page lives.
    QPointer<InvoiceEditorPage> page;
};

} // namespace

// Qt Test runs each private slot as a separate test. There is no shared setup: a slot gets its
// state from the EditorRig it creates, so slots can be added or reordered freely as long as each
// undoes the global state it changes, as the pinned clock is undone below.
class InvoiceEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void newInvoiceStartsWithDefaults()
    {
        // Today is the client's clock's, pinned here to a day that is surely not the real one.
        const QDate today(2025, 6, 15);
        Clock::setNowForTesting(QDateTime(today, QTime(10, 0)));
        // The guard also runs when a failing QCOMPARE returns early, so the pinned day does not
        // leak into later tests. Being declared before the rig, it is destroyed after it, and the
        // page sees one day for its whole life.
        const auto unpin = qScopeGuard([] { Clock::setNowForTesting(std::nullopt); });
        EditorRig rig;
        rig.open(QSize(1280, 900));
        InvoiceEditorPage *page = rig.page;
        QCOMPARE(page->invoiceDateField()->text(), dateText(today));
        // Fourteen days is the default term: 15.06.2025 gives 29.06.2025.
        QCOMPARE(page->dueDateField()->text(), dateText(today.addDays(14)));
        QCOMPARE(page->currency(), QStringLiteral("EUR"));
        QCOMPARE(page->countryField()->text(), QStringLiteral("Österreich"));
        QCOMPARE(page->lineCount(), 1);
        QCOMPARE(page->lineDraft(0).taxRate(), 20.0);
        QVERIFY(page->isStructuredRecipient());
        // Checked before the number has been waited for, and again after it has arrived, so
        // neither the defaults nor the proposal may count as a change.
        QVERIFY(!page->hasUnsavedChanges());

        // The number comes from the service through the event loop, so it is polled; the defaults
        // above must already be there when open() returns.
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
        const auto request = rig.rig.service.requests(GET, kNextNumber).last();
        QCOMPARE(request.queryValue("companyId"), QStringLiteral("1"));
        QCOMPARE(request.queryValue("invoiceDate"), today.toString(Qt::ISODate));
        QCOMPARE(page->invoiceNumberField()->helperLabel()->text(),
                 QStringLiteral("Automatische nächste Nummer."));
        QVERIFY(!page->hasUnsavedChanges()); // the proposal is no edit of the user's
        QCOMPARE(page->layout()->findChild<TextLabel *>()->text(), QStringLiteral("Rechnung erstellen"));
        // A new invoice has the button from the start but disabled; for a saved one the accessor
        // returns null instead.
        QVERIFY(!page->discardButton()->isEnabled());
    }

    // A person writes a whole invoice: a typed recipient, two lines with hour presets, a
    // template line and a closing text with bold words.
    void typingAWholeInvoice()
    {
        EditorRig rig;
        // Between 600 and 899 the sections fold and carry their marks in the header.
        rig.open(QSize(860, 900));
        InvoiceEditorPage *page = rig.page;
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));

        // Nothing typed yet: validation marks three sections with an error.
        page->setShowValidation(true);
        QCOMPARE(rig.errorCount(page->recipientSection()), 1);
        // The basics need no typing: the dates have defaults and the number has just been
        // proposed.
        QCOMPARE(rig.errorCount(page->basicsSection()), 0);
        QCOMPARE(rig.errorCount(page->positionsSection()), 1);
        QCOMPARE(rig.errorCount(page->closingTextSection()), 0);
        QCOMPARE(page->recipientSection()->errorBadge()->label(), QStringLiteral("1 Fehler"));
        QVERIFY(page->recipientSection()->errorBadge()->isVisibleTo(page));
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-860-validation"));
        QCOMPARE(page->firstNameField()->shownError(), QStringLiteral("Bitte gib den Vornamen ein."));

        rig.type(page->titlePrefixField()->lineEdit(), QStringLiteral("Mag."));
        rig.type(page->firstNameField(), QStringLiteral("Eva"));
        rig.type(page->lastNameField(), QStringLiteral("Huber"));
        rig.type(page->addressField(), QStringLiteral("Hauptstrasse 1"));
        rig.type(page->postalCodeField(), QStringLiteral("1010"));
        // The city was never typed; the postal code 1010 fills it in, without waiting for the
        // service.
        QCOMPARE(page->cityField()->text(), QStringLiteral("Wien"));
        // A domain without a dot is not accepted, so the recipient stays incomplete even though
        // every other required field is filled.
        rig.type(page->emailField()->lineEdit(), QStringLiteral("eva@huber"));
        QVERIFY(!page->isRecipientComplete());
        QCOMPARE(page->emailField()->field()->shownError(),
                 QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein."));
        rig.type(page->emailField()->lineEdit(), QStringLiteral("eva@huber.at"));
        QVERIFY(page->isRecipientComplete());
        QCOMPARE(rig.errorCount(page->recipientSection()), 0);
        QVERIFY(page->recipientSection()->completeMark()->isVisibleTo(page));
        // The summary joins title, first and last name, then the city. With a business name set,
        // that name takes their place, as the customer test below shows.
        QCOMPARE(page->recipientSummary(), QStringLiteral("Mag. Eva Huber · Wien"));
        QVERIFY(page->hasUnsavedChanges());

        // Line 1: 45 minutes of advice at 80 an hour.
        InvoiceLineEditor *first = page->lineEditor(0);
        rig.type(first->descriptionEdit(), QStringLiteral("Beratung"));
        // Index 2 is the 45 minute preset and gives a quantity of 0.75; index 1, used for the
        // second line, is 30 minutes and gives 0.5. A changed order of the chips would change the
        // totals checked further down.
        QTest::mouseClick(first->hourPresetChips().at(2), Qt::LeftButton);
        rig.type(first->unitPriceEdit(), QStringLiteral("80"));
        // Line 2: 30 minutes of travel at 40.
        QTest::mouseClick(page->addLineButton(), Qt::LeftButton);
        QCOMPARE(page->lineCount(), 2);
        InvoiceLineEditor *second = page->lineEditor(1);
        rig.type(second->descriptionEdit(), QStringLiteral("Anfahrt"));
        QTest::mouseClick(second->hourPresetChips().at(1), Qt::LeftButton);
        rig.type(second->unitPriceEdit(), QStringLiteral("40"));
        // Positions are texts numbered from 1, while lineDraft() and lineEditor() count from 0.
        QCOMPARE(page->lineDraft(1).positionController, QStringLiteral("2"));

        // Line 3 from the catalogue.
        QTest::mouseClick(page->addTemplateLineButton(), Qt::LeftButton);
        ServiceTemplatePicker *picker = nullptr;
        // The picker opens through the event loop and is searched from the window, not the page.
        // The assignment inside the condition keeps the pointer for the steps that follow.
        QVERIFY(QTest::qWaitFor([&] { return (picker = rig.window->findChild<ServiceTemplatePicker *>()); }));
        QWidget *tile = nullptr;
        // Tiles can exist only once the template list has been answered, and a click needs a
        // visible one, so both are awaited together.
        QVERIFY(QTest::qWaitFor([&] {
            const auto tiles = picker->findChildren<QWidget *>("service-template-tile");
            return !tiles.isEmpty() && (tile = tiles.first())->isVisible();
        }));
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_COMPARE(page->lineCount(), 3);
        // The line takes the template's name, "Wartung", and not its longer description. Draft and
        // input field are both checked because they hold the text separately.
        QCOMPARE(page->lineDraft(2).descriptionController, QStringLiteral("Wartung"));
        QCOMPARE(page->lineEditor(2)->descriptionEdit()->text(), QStringLiteral("Wartung"));

        // Closing text with a bold word.
        QTextEdit *notes = page->notesField()->textEdit();
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("Danke an den "));
        // With no text selected, bold applies to what is typed next, so the click has to come
        // between the two runs of keys. keyClicks() sends to the given widget, so it does not
        // matter where the click leaves the focus.
        QTest::mouseClick(page->notesField()->button(RichNotesIcon::bold), Qt::LeftButton);
        QTest::keyClicks(notes, QStringLiteral("Auftrag"));

        // 0.75 h × 80 = 60, 0.5 h × 40 = 20, 120 flat: 200 net, 40 tax, 240 gross.
        const QStringList texts = rig.shownTexts(page->layout());
        // On failure the message lists all the labels found, which shows what the totals were
        // instead. The 40 of tax also requires the template line to use 20 percent, though its
        // template names no rate.
        QVERIFY2(texts.contains(formatMoney(200.0)), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(formatMoney(40.0)));
        QVERIFY(texts.contains(formatMoney(240.0)));
        QCOMPARE(page->positionsSectionSummary(), QStringLiteral("3 Positionen · ") + formatMoney(240.0));
        QVERIFY(page->isPositionsSectionComplete());
        QCOMPARE(rig.errorCount(page->positionsSection()), 0);
        QCOMPARE(page->invoiceSectionSummary(), QStringLiteral("RE-2026-0007 · ") +
                                                    page->invoiceDateField()->text() +
                                                    QStringLiteral(" · Entwurf"));
        QVERIFY(page->discardButton()->isEnabled());

        QVERIFY(page->positionsSection()->completeMark()->isVisibleTo(page));
        // Gives pending layout and paint events time to run before the picture is taken; the waits
        // after resizing and scrolling do the same.
        QTest::qWait(100);
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-860"));
        // Both widths lie above the folding range used so far, so these pictures show the wider
        // layouts with the same content.
        for (const int width : {1280, 1000}) {
            rig.window->resize(width, 900);
            QTest::qWait(100);
            const QString name = QStringLiteral("invoice-editor-%1").arg(width);
            saveScreenshot(rig.window.get(), name);
            // Looked up again for each width, so no pointer has to survive a resize.
            auto *scroll = page->layout()->findChild<QScrollArea *>();
            scroll->ensureWidgetVisible(page->lineEditor(1), 0, 0);
            QTest::qWait(50);
            saveScreenshot(rig.window.get(), name + QStringLiteral("-lines"));
            scroll->ensureWidgetVisible(page->notesField(), 0, 0);
            QTest::qWait(50);
            saveScreenshot(rig.window.get(), name + QStringLiteral("-end"));
            // Back to the top, or the first picture of the next width would start at the closing
            // text.
            scroll->verticalScrollBar()->setValue(0);
        }
    }

    void pickedCustomerFillsAndATypedNameUnlinks()
    {
        EditorRig rig;
        rig.open(QSize(1280, 900));
        InvoiceEditorPage *page = rig.page;
        // What the picker hands back for a company customer without a country.
        const QJsonObject customer = json(
            R"({"id":7,"displayName":"Holzbau GmbH","businessName":"Holzbau GmbH","firstName":"Karl",)"
            R"("lastName":"Berger","email":"office@holzbau.at","gender":"MALE","uidNumber":"ATU1234",)"
            R"("commercialRegisterNumber":"FN 1a","addressLine":"Ring 3","postalCode":"8010","city":"Graz"})");
        // Hands the customer over directly instead of going through the picker, so only the
        // filling of the fields is under test here.
        page->applyCustomer(customer);
        QCOMPARE(page->linkedCustomer()->value("id").toInt(), 7);
        QCOMPARE(page->firstNameField()->text(), QStringLiteral("Karl"));
        QCOMPARE(page->businessNameField()->text(), QStringLiteral("Holzbau GmbH"));
        // The customer has no country, so the default remains.
        QCOMPARE(page->countryField()->text(), QStringLiteral("Österreich"));
        QCOMPARE(page->customerGender(), std::optional<QString>(QStringLiteral("MALE")));
        QVERIFY(page->isRecipientComplete());
        QVERIFY(page->customerSummaryBox()->isVisibleTo(page));
        QVERIFY(page->customerSummaryLabel()->text().startsWith(QStringLiteral("Holzbau GmbH\n")));
        QCOMPARE(page->recipientSummary(), QStringLiteral("Holzbau GmbH · Graz"));

        // A typed name is another recipient: the customer's own data goes.
        rig.type(page->firstNameField(), QStringLiteral("Karla"));
        QVERIFY(!page->linkedCustomer());
        QVERIFY(page->unlinkedByHand());
        QCOMPARE(page->emailField()->text(), QString());
        QCOMPARE(page->uidNumberField()->text(), QString());
        QCOMPARE(page->registerNumberField()->text(), QString());
        QCOMPARE(page->customerGender(), std::nullopt);
        QCOMPARE(page->customerSummaryLabel()->text(), QStringLiteral("Ring 3, 8010 Graz, Österreich"));

        // A typed city survives a country change, not a new postal code.
        rig.type(page->cityField(), QStringLiteral("Gratwein"));
        // The country is typed as a code here, and the postal code lookup still works with it:
        // 1010 gives "Wien" two steps later.
        rig.type(page->countryField(), QStringLiteral("AT"));
        QCOMPARE(page->cityField()->text(), QStringLiteral("Gratwein"));
        rig.type(page->postalCodeField(), QStringLiteral("1010"));
        QCOMPARE(page->cityField()->text(), QStringLiteral("Wien"));

        // "Kunde wählen" asks the picker for the linked customer; leaving it empty changes nothing.
        QTest::mouseClick(page->pickCustomerButton(), Qt::LeftButton);
        // Nothing is expected to change, so there is no state to poll for; the short wait lets the
        // click's effects run first.
        QTest::qWait(20);
        QCOMPARE(page->cityField()->text(), QStringLiteral("Wien"));

        // An address the user typed is theirs: fixing the name afterwards unlinks but keeps it.
        page->applyCustomer(customer);
        // Overwrites the customer's own address, which marks it as the user's. In the first round
        // the e-mail was untouched and was cleared with the name change.
        rig.type(page->emailField()->lineEdit(), QStringLiteral("karl@holzbau.at"));
        rig.type(page->lastNameField(), QStringLiteral("Bergmann"));
        QVERIFY(!page->linkedCustomer());
        QCOMPARE(page->emailField()->text(), QStringLiteral("karl@holzbau.at"));
    }

    // A saved invoice without a customer id opens with one free-text name instead of separate name
    // fields. Its stored number and dates are kept, the currency is shown in capitals, and no
    // number is requested.
    void savedInvoiceUsesTheFreeTextRecipient()
    {
        EditorRig rig;
        const QJsonObject invoice = json(
            R"({"id":41,"status":"DRAFT","invoiceNumber":"RE-2025-0041","customerName":"Huber KG",)"
            R"("customerPersonName":"Eva Huber","customerAddressLine":"Gasse 2","customerPostalCode":"4020",)"
            R"("customerCity":"Linz","invoiceDate":"2025-03-01","dueDate":"2025-03-15","currency":"chf",)"
            R"("lines":[{"description":"Montage","quantity":2,"unitPrice":50,"taxRate":20,"unitType":"HOUR"}]})");
        InvoiceEditorStart start;
        start.document = invoice;
        rig.open(QSize(1280, 900), start);
        InvoiceEditorPage *page = rig.page;
        QVERIFY(!page->isStructuredRecipient());
        QCOMPARE(page->customerNameField()->text(), QStringLiteral("Huber KG"));
        QCOMPARE(page->invoiceDateField()->text(), QStringLiteral("01.03.2025"));
        QCOMPARE(page->currency(), QStringLiteral("CHF"));
        QVERIFY(!page->discardButton());
        QTest::qWait(50);
        QCOMPARE(rig.rig.service.count(GET, kNextNumber), 0);

        // A saved invoice needs its number; every edit marks it unsaved.
        rig.type(page->invoiceNumberField(), QString());
        // type() with an empty text has only selected the old number; this key removes it. The
        // empty number then makes the section incomplete.
        QTest::keyClick(page->invoiceNumberField()->lineEdit(), Qt::Key_Backspace);
        QVERIFY(page->hasUnsavedChanges());
        QVERIFY(!page->isInvoiceSectionComplete());
        rig.type(page->addressField(), QStringLiteral("Gasse 3"));
        QVERIFY(!page->linkedCustomer());
        // The flag records the breaking of an existing link. This invoice never had one, so
        // editing its address leaves the flag false.
        QVERIFY(!page->unlinkedByHand());
        // The date moves the untouched due date, and no number is fetched.
        rig.type(page->invoiceDateField()->lineEdit(), QStringLiteral("10.03.2025"));
        // The stored dates are 14 days apart, and the due date keeps following: 10.03. plus 14
        // days is 24.03.
        QCOMPARE(page->dueDateField()->text(), QStringLiteral("24.03.2025"));
        // Longer than the 400 ms the page waits before asking for a number, so a request would
        // have been sent by now.
        QTest::qWait(500);
        QCOMPARE(rig.rig.service.count(GET, kNextNumber), 0);
    }

    void dueDateFollowsTheInvoiceDate()
    {
        EditorRig rig;
        rig.open(QSize(1280, 900));
        InvoiceEditorPage *page = rig.page;
        QLineEdit *date = page->invoiceDateField()->lineEdit();
        QLineEdit *due = page->dueDateField()->lineEdit();
        rig.type(date, QStringLiteral("01.03.2025"));
        QCOMPARE(due->text(), QStringLiteral("15.03.2025"));
        rig.type(date, QStringLiteral("10.03.2025"));
        QCOMPARE(due->text(), QStringLiteral("24.03.2025"));
        // From here the due date counts as set by hand and no longer moves with the invoice date.
        rig.type(due, QStringLiteral("31.03.2025"));
        rig.type(date, QStringLiteral("12.03.2025"));
        QCOMPARE(due->text(), QStringLiteral("31.03.2025"));
        // A short form is accepted as typing too, and must not disturb the due date either.
        rig.type(date, QStringLiteral("1.3.25"));
        QCOMPARE(due->text(), QStringLiteral("31.03.2025"));
        // Emptying the field gives up the hand-set date, so the next invoice date fills it again:
        // 02.03. plus 14 days is 16.03.
        due->selectAll();
        QTest::keyClick(due, Qt::Key_Backspace);
        rig.type(date, QStringLiteral("02.03.2025"));
        QCOMPARE(due->text(), QStringLiteral("16.03.2025"));

        // A due date before the invoice date is refused.
        rig.type(due, QStringLiteral("01.03.2025"));
        // Completeness is judged before validation is switched on; setShowValidation() then brings
        // out the message and the section's badge. Here 01.03. lies one day before the invoice
        // date of 02.03.
        QVERIFY(!page->isInvoiceSectionComplete());
        page->setShowValidation(true);
        QCOMPARE(page->dueDateField()->field()->shownError(),
                 QStringLiteral("Das Fälligkeitsdatum muss am oder nach dem Rechnungsdatum liegen."));
        QCOMPARE(rig.errorCount(page->basicsSection()), 1);
    }

    void onlyTheNewestNumberIsApplied()
    {
        EditorRig rig;
        // The answer for 1 March arrives late, after the one for 2 March.
        rig.rig.service.on(GET, kNextNumber, [](const StandInService::Request &request) {
            const QString date = request.queryValue("invoiceDate");
            if (date == QLatin1String("2025-03-01"))
                return StandInService::json(QJsonObject{{"invoiceNumber", "RE-2025-0100"}}).delayed(900);
            if (date == QLatin1String("2025-03-02"))
                return StandInService::json(QJsonObject{{"invoiceNumber", "RE-2025-0200"}});
            return StandInService::json(QJsonObject{{"invoiceNumber", "RE-2026-0001"}});
        });
        rig.open(QSize(1280, 900));
        InvoiceEditorPage *page = rig.page;
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0001"));
        // Counted only after the first number has arrived, so the opening request is not mistaken
        // for one caused by typing.
        const int before = rig.rig.service.count(GET, kNextNumber);

        // Two dates within 400 ms fetch once.
        QLineEdit *date = page->invoiceDateField()->lineEdit();
        rig.type(date, QStringLiteral("05.03.2025"));
        rig.type(date, QStringLiteral("01.03.2025"));
        // 5 March is replaced before its delay runs out, so one request goes out, for 1 March. Its
        // answer takes 900 ms, which leaves time to observe the loading state.
        QTRY_COMPARE(rig.rig.service.count(GET, kNextNumber), before + 1);
        QTRY_VERIFY(page->isLoadingInvoiceNumber());
        QCOMPARE(page->invoiceNumberField()->helperLabel()->text(), QStringLiteral("Wird geladen …"));
        // Typed while the 1 March answer is still pending. After about 400 ms the second request
        // is sent and answered at once with RE-2025-0200, well before RE-2025-0100 is due.
        rig.type(date, QStringLiteral("02.03.2025"));
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2025-0200"));
        // Outlasts the 900 ms delay, so the late RE-2025-0100 has arrived and must have been
        // dropped, without changing the number or leaving the page in its loading state.
        QTest::qWait(1100);
        QCOMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2025-0200"));
        QCOMPARE(page->automaticInvoiceNumber(), QStringLiteral("RE-2025-0200"));
        QVERIFY(!page->isLoadingInvoiceNumber());

        // A typed number survives later proposals; the reset button brings the proposal back.
        rig.type(page->invoiceNumberField(), QStringLiteral("X-17"));
        QCOMPARE(page->invoiceNumberField()->helperLabel()->text(),
                 QStringLiteral("Automatisch wäre RE-2025-0200."));
        QVERIFY(page->invoiceNumberResetButton()->isVisibleTo(page));
        rig.type(date, QStringLiteral("03.03.2025"));
        // Polls the proposal instead of the field, because the field keeps "X-17" and would show
        // no sign of the new answer.
        QTRY_COMPARE(page->automaticInvoiceNumber(), QStringLiteral("RE-2026-0001"));
        QCOMPARE(page->invoiceNumberField()->text(), QStringLiteral("X-17"));
        // Reset applies the newest proposal, the one for 3 March, not the one that was current
        // when "X-17" was typed.
        QTest::mouseClick(page->invoiceNumberResetButton(), Qt::LeftButton);
        QCOMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0001"));
        QVERIFY(!page->invoiceNumberResetButton()->isVisibleTo(page));
        QCOMPARE(page->invoiceNumberField()->helperLabel()->text(),
                 QStringLiteral("Automatische nächste Nummer."));
    }

    void failedNumberIsShownQuietly()
    {
        EditorRig rig;
        // Replaces the rig's normal answer before the page opens and asks for its number.
        rig.rig.service.on(GET, kNextNumber, StandInService::error(500));
        rig.open(QSize(1280, 900));
        QTRY_VERIFY(rig.page->invoiceNumberFailed());
        QCOMPARE(rig.page->invoiceNumberField()->helperLabel()->text(),
                 QStringLiteral("Automatische Nummer konnte nicht geladen werden."));
        // The failure shows in the helper text alone; a null current() means no snack message has
        // popped up.
        QVERIFY(!SnackMessenger::of(rig.page)->current());
    }

    void lineOperations()
    {
        EditorRig rig;
        rig.open(QSize(1280, 900));
        InvoiceEditorPage *page = rig.page;
        InvoiceLineEditor *first = page->lineEditor(0);
        // The accessors return null for buttons a line does not have. A single line can be neither
        // deleted nor moved, so at least one always remains.
        QVERIFY(!first->deleteButton() && !first->moveUpButton() && !first->moveDownButton());
        rig.type(first->descriptionEdit(), QStringLiteral("A"));
        QTest::mouseClick(page->addLineButton(), Qt::LeftButton);
        rig.type(page->lineEditor(1)->descriptionEdit(), QStringLiteral("B"));
        // Editors are fetched by index after each operation instead of being kept, since adding,
        // moving or deleting changes which line stands at an index.
        QVERIFY(page->lineEditor(0)->deleteButton() && !page->lineEditor(0)->moveUpButton());
        QVERIFY(page->lineEditor(1)->moveUpButton() && !page->lineEditor(1)->moveDownButton());

        // The copy stands right below its line, and all are numbered from 1.
        QTest::mouseClick(page->lineEditor(0)->duplicateButton(), Qt::LeftButton);
        QCOMPARE(page->lineCount(), 3);
        QStringList order;
        // Joins text and number per line, so content and numbering are checked at once: the copy
        // of A becomes "A2" and B moves from 2 to 3.
        for (int i = 0; i < 3; ++i)
            order << page->lineDraft(i).descriptionController + page->lineDraft(i).positionController;
        QCOMPARE(order, (QStringList{"A1", "A2", "B3"}));
        QCOMPARE(page->lineEditor(1)->badgeLabel()->text(), QStringLiteral("2"));

        // The order goes from A, A, B to A, B, A. Draft, input field and title are all checked, so
        // the move has to carry the editor along with the data.
        QTest::mouseClick(page->lineEditor(2)->moveUpButton(), Qt::LeftButton);
        QCOMPARE(page->lineDraft(1).descriptionController, QStringLiteral("B"));
        QCOMPARE(page->lineEditor(1)->descriptionEdit()->text(), QStringLiteral("B"));
        QCOMPARE(page->lineEditor(1)->titleLabel()->text(), QStringLiteral("B"));

        QTest::mouseClick(page->lineEditor(0)->deleteButton(), Qt::LeftButton);
        // Clicks whichever line is first now: A, B, A becomes B, A and then A. The line left over
        // is the copy, renumbered to 1.
        QTest::mouseClick(page->lineEditor(0)->deleteButton(), Qt::LeftButton);
        QCOMPARE(page->lineCount(), 1);
        QCOMPARE(page->lineDraft(0).descriptionController, QStringLiteral("A"));
        QCOMPARE(page->lineDraft(0).positionController, QStringLiteral("1"));
        QTRY_VERIFY(!page->lineEditor(0)->deleteButton());
        // One line uses the singular "Position", and a line without a price counts as zero in the
        // total.
        QCOMPARE(page->positionsSectionSummary(), QStringLiteral("1 Position · ") + formatMoney(0.0));

        // Typing the placeholder-free page still edits the one line left.
        rig.type(page->lineEditor(0)->descriptionEdit(), QStringLiteral("C"));
        QCOMPARE(page->lineDraft(0).descriptionController, QStringLiteral("C"));
    }

    void detailsAreImprovedByTheService()
    {
        EditorRig rig;
        rig.rig.service.on(POST, kImprove,
                           StandInService::json(QJsonObject{{"serviceDetails", "  Sorgfältig montiert.  "}}));
        rig.open(QSize(1280, 900));
        InvoiceEditorPage *page = rig.page;
        InvoiceLineEditor *line = page->lineEditor(0);

        // The description is still empty, so the click only produces a message and no request
        // reaches the service.
        QTest::mouseClick(line->improveButton(), Qt::LeftButton);
        QTRY_COMPARE(SnackMessenger::of(page)->current()->message,
                     QStringLiteral("Bitte gib zuerst eine Leistung ein."));
        QCOMPARE(rig.rig.service.count(POST, kImprove), 0);

        // The three spaces must arrive as one in the request, and the blanks around the service's
        // answer must be trimmed before it enters the field.
        rig.type(line->descriptionEdit(), QStringLiteral("Montage   Kueche"));
        QTest::mouseClick(line->improveButton(), Qt::LeftButton);
        QTRY_COMPARE(line->serviceDetailsEdit()->toPlainText(), QStringLiteral("Sorgfältig montiert."));
        const QJsonObject body = rig.rig.service.requests(POST, kImprove).last().json().toObject();
        QCOMPARE(body.value("description").toString(), QStringLiteral("Montage Kueche"));
        QCOMPARE(body.value("context").toString(), QStringLiteral("INVOICE_LINE"));
        // Compared only up to the date label, since the date after it is the current day.
        QVERIFY(body.value("documentContext")
                    .toString()
                    .startsWith(
                        QStringLiteral("Dokument: Rechnung\nAnbieter: Tischlerei Holz\nRechnungsdatum: ")));
        QCOMPARE(page->lineDraft(0).serviceDetailsController, QStringLiteral("Sorgfältig montiert."));
        QCOMPARE(line->improveButton()->text(), QStringLiteral("KI"));
    }

    void discardingAllValues()
    {
        EditorRig rig;
        rig.open(QSize(1280, 900));
        InvoiceEditorPage *page = rig.page;
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
        rig.type(page->firstNameField(), QStringLiteral("Eva"));
        rig.type(page->lineEditor(0)->descriptionEdit(), QStringLiteral("Beratung"));
        // Gives the discard a second line to remove as well as typed text to clear.
        QTest::mouseClick(page->addLineButton(), Qt::LeftButton);
        QVERIFY(page->discardButton()->isEnabled());

        QTest::mouseClick(page->discardButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.dialog());
        QTest::mouseClick(rig.dialog()->confirmButton(), Qt::LeftButton);
        // The reset runs after the dialog has closed, so it is polled. It brings back the state of
        // a new invoice: one empty line, the default country and a proposed number, with nothing
        // unsaved.
        QTRY_COMPARE(page->lineCount(), 1);
        QCOMPARE(page->firstNameField()->text(), QString());
        QCOMPARE(page->lineDraft(0).descriptionController, QString());
        QCOMPARE(page->countryField()->text(), QStringLiteral("Österreich"));
        QTRY_VERIFY(!page->hasUnsavedChanges());
        QTRY_COMPARE(SnackMessenger::of(page)->current()->message,
                     QStringLiteral("Alle Werte wurden verworfen."));
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
    }

    void leavingWithChangesAsks()
    {
        EditorRig rig;
        rig.open(QSize(1280, 900));
        InvoiceEditorPage *page = rig.page;
        rig.type(page->firstNameField(), QStringLiteral("Eva"));

        // "Weiterbearbeiten" keeps the page; the next way out asks again.
        QTest::keyClick(page->layout(), Qt::Key_Escape);
        QTRY_VERIFY(rig.dialog());
        QCOMPARE(rig.dialog()->cancelButton()->text(), QStringLiteral("Weiterbearbeiten"));
        QCOMPARE(rig.dialog()->messageLabel()->text(),
                 QStringLiteral("Der lokale Rechnungsentwurf und alle Änderungen werden verworfen."));
        QTest::mouseClick(rig.dialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.dialog());
        // Gives a wrongly started pop time to run before the current page is checked.
        QTest::qWait(20);
        QCOMPARE(rig.navigator->currentPage(), page);

        // A second way out, through the navigator instead of the Escape key, meets the same
        // question; this time it is confirmed.
        rig.navigator->requestPop();
        QTRY_VERIFY(rig.dialog());
        QTest::mouseClick(rig.dialog()->confirmButton(), Qt::LeftButton);
        // The pointer is only compared, never followed, because the page may already be deleted.
        QTRY_VERIFY(rig.navigator->currentPage() != page);
    }

    void linksFromOutsideAskFirst()
    {
        EditorRig rig;
        rig.open(QSize(1280, 900));
        auto *guard = rig.page->findChild<PageCloseGuard *>();
        QVERIFY(guard);
        // Without changes the guard agrees straight away and shows no dialog, so the result can
        // simply be awaited.
        QVERIFY(test::await(guard->confirmLeave())); // nothing typed yet
        rig.type(rig.page->lastNameField(), QStringLiteral("Huber"));
        // Stays empty until the guard has answered, which tells "not yet decided" apart from a
        // refusal.
        std::optional<bool> answer;
        // Started without waiting, because the dialog has to be clicked while confirmLeave() is
        // suspended. The lambda captures by reference and has a name so that it outlives the
        // suspended coroutine; called as a temporary, its captures would be gone on resuming.
        auto ask = [&]() -> QCoro::Task<void> { answer = co_await guard->confirmLeave(); };
        ask();
        QTRY_VERIFY(rig.dialog());
        QTest::mouseClick(rig.dialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(answer.has_value());
        // Cancelling the dialog means staying, so the guard answers false.
        QVERIFY(!*answer);
    }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and has to be known before the
// generated code.
QTEST_MAIN(InvoiceEditorTest)
#include "tst_invoice_editor.moc"

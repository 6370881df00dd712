#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "documents/document_editor_layout.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/rich_notes_field.h"
#include "invoices/invoice_editor_page.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/page_directory.h"
#include "kit/snack_messenger.h"
#include "kit/suggestion_fields.h"
#include "platform/navigator.h"
#include "support/controller_rig.h"
#include "support/document_editor_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Gives the form the date fields show, so 2026-01-05 becomes 05.01.2026.
QString startDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// A saved invoice of last year: lines out of order, with service dates and ids.
QJsonObject lastYearsInvoice(qint64 companyId = 1)
{
    // Position 2 stands before position 1 in the array, so a copy that kept the array order would
    // put "Montage" first and fail the tests, which expect "Planung" at index 0. The recipient has
    // one customerName and no separate first and last name.
    QJsonObject invoice = json(
        R"({"id":5,"invoiceNumber":"RE-2025-0042","invoiceDate":"2025-03-10","dueDate":"2025-03-24",)"
        R"("customerId":9,"customerName":"Anna Berger","customerEmail":"anna@berger.at",)"
        R"("customerAddressLine":"Ringstraße 3","customerPostalCode":"1010","customerCity":"Wien",)"
        R"("currency":"EUR","notes":"Danke für den Auftrag.",)"
        R"("lines":[{"id":71,"position":2,"description":"Montage","serviceDate":"2025-03-09","quantity":3,)"
        R"("unitType":"HOUR","unitPrice":80,"taxRatePercent":20},)"
        R"({"id":70,"position":1,"description":"Planung","serviceDate":"2025-03-01","quantity":1,)"
        R"("unitType":"FLAT","unitPrice":250,"taxRatePercent":10}]})");
    invoice.insert(QStringLiteral("companyId"), companyId);
    return invoice;
}

// Has the id the saved invoice refers to, but another surname, street number and e-mail address. A
// test can thus tell where a recipient came from: "Berger-Lenz" and "Ringstraße 5" mean this
// record, "Berger" and "Ringstraße 3" mean the invoice. Passing 2 as companyId makes it a customer
// of a company the rig does not serve.
QJsonObject customerNine(qint64 companyId = 1)
{
    QJsonObject customer =
        json(R"({"id":9,"displayName":"Anna Berger-Lenz","firstName":"Anna","lastName":"Berger-Lenz",)"
             R"("email":"office@berger.at","addressLine":"Ringstraße 5","postalCode":"1010","city":"Wien",)"
             R"("country":"Österreich"})");
    customer.insert(QStringLiteral("companyId"), companyId);
    return customer;
}

// The editor pushed over a first page, against a stand-in service with one company.
struct StartRig : DocumentEditorRig<InvoiceEditorPage>
{
    explicit StartRig(bool smallBusiness = false)
    {
        // The answers are registered before signIn() and showWindow(), so a request made from then
        // on finds them. A test adds its own answers after construction but before it pushes a
        // page.
        QJsonObject company = test::company(1, "Tischlerei Holz");
        company.insert(QStringLiteral("smallBusiness"), smallBusiness);
        rig.serveCompanies(QJsonArray{company});
        rig.service.on(GET, QStringLiteral("/api/invoices/next-number"),
                       StandInService::json(QJsonObject{{"invoiceNumber", "RE-2026-0007"}}));
        rig.service.on(GET, QStringLiteral("/api/custom-units"), StandInService::json(test::page({})));
        rig.signIn();
        showWindow();
    }

    // With the default start this is a plain new invoice. The returned pointer dangles once the
    // page is closed, so tests that close it look at s.page or a QPointer afterwards.
    InvoiceEditorPage *open(InvoiceEditorStart start = {})
    {
        return push(new InvoiceEditorPage(*rig.controller, start));
    }

    // The base class name is needed here: this overload without parameters hides the inherited
    // one, and an unqualified call would not compile.
    QString draftKey() const { return DocumentEditorRig::draftKey(AppDraftKind::invoice); }
    // An empty optional means that no draft is stored, which the tests keep apart from a draft
    // with unexpected content.
    std::optional<QString> storedText() const { return storedDraftText(AppDraftKind::invoice); }
    QJsonObject storedForm() const { return storedDraftForm(AppDraftKind::invoice); }
    void store(const QJsonObject &record) const
    {
        // Replaces whatever is stored under the draft key. Call it before open(), since a page
        // takes a draft up when it starts.
        rig.preferences->setText(draftKey(),
                                 QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    }

    ConfirmDialog *dialog() const { return shownConfirm(); }
};

} // namespace

// Each test function builds its own StartRig, so no draft, snack or answer passes from one to the
// next. A function with a matching _data function runs once per row. The QVERIFY and QCOMPARE
// families only return from the function they stand in, so a check moved into a helper would not
// stop its caller.
class InvoiceEditorStartTest : public QObject
{
    Q_OBJECT

private slots:
    // Untouched forms leave nothing; typing keeps a draft 350 ms later, undoing it removes it.
    void draftFollowsTheForm()
    {
        StartRig s;
        InvoiceEditorPage *page = s.open();
        // Polled because saving may not be switched on yet when the push returns. Until it is, a
        // missing draft would prove nothing.
        QTRY_VERIFY(page->draftSavingEnabled());
        // The proposal changes a field without the user's doing. Waiting for it here lets the
        // pause below show that it does not count as input.
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
        // Longer than the 350 ms delay, so a write scheduled by mistake would have happened by
        // now. Polling for the absence would succeed at once and show nothing.
        QTest::qWait(500);
        QVERIFY(!s.storedText());

        QLineEdit *description = page->lineEditor(0)->descriptionEdit();
        s.type(description, QStringLiteral("W"));
        QTRY_VERIFY(s.storedText());
        const QJsonObject record = QJsonDocument::fromJson(s.storedText()->toUtf8()).object();
        QCOMPARE(record.value("selectedCompanyId").toInt(), 1);
        // isNull() is false for a missing key, so the record has to hold the key with an explicit
        // null while no customer is linked.
        QVERIFY(record.value("selectedCustomerId").isNull());
        const QJsonObject form = record.value("form").toObject();
        QCOMPARE(form.value("lines").toArray().first().toObject().value("description").toString(),
                 QStringLiteral("W"));
        // The proposed number is no custom number and is not kept.
        QCOMPARE(form.value("invoiceNumber").toString(), QString());

        // Takes back the single "W", so the form equals its starting state again and the draft has
        // to go, not be rewritten with empty values.
        QTest::keyClick(description, Qt::Key_Backspace);
        QTRY_VERIFY(!s.storedText());
    }

    // What was typed just before the page went is written, and the next new invoice takes it up.
    void draftOutlivesThePage()
    {
        StartRig s;
        InvoiceEditorPage *page = s.open();
        QTRY_VERIFY(page->draftSavingEnabled());
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
        // Differs from the proposed RE-2026-0007, which makes it a custom number and so part of
        // the draft.
        s.type(page->invoiceNumberField()->lineEdit(), QStringLiteral("SONDER-1"));
        s.type(page->firstNameField()->lineEdit(), QStringLiteral("Eva"));
        s.type(page->lastNameField()->lineEdit(), QStringLiteral("Huber"));
        page->addLine();
        s.type(page->lineEditor(1)->descriptionEdit(), QStringLiteral("Montage"));
        s.type(page->lineEditor(1)->unitPriceEdit(), QStringLiteral("80"));
        s.type(page->lineEditor(0)->descriptionEdit(), QStringLiteral("Planung"));
        // The window goes within the 350 ms, as when the client quits.
        s.window.reset();
        // The page went with its window, so the page variable must not be used from here on.
        QVERIFY(!s.page);
        s.showWindow();
        // Not polled: the page that could have written later is gone, so the text has to be there
        // already.
        QVERIFY(s.storedText());
        QCOMPARE(s.storedForm().value("customerLastName").toString(), QStringLiteral("Huber"));
        QCOMPARE(s.storedForm().value("lines").toArray().first().toObject().value("description").toString(),
                 QStringLiteral("Planung"));

        InvoiceEditorPage *again = s.open();
        QTRY_VERIFY(again->draftSavingEnabled());
        QCOMPARE(again->firstNameField()->text(), QStringLiteral("Eva"));
        QCOMPARE(again->lastNameField()->text(), QStringLiteral("Huber"));
        QCOMPARE(again->lineCount(), 2);
        QCOMPARE(again->lineDraft(0).descriptionController, QStringLiteral("Planung"));
        QCOMPARE(again->lineDraft(1).descriptionController, QStringLiteral("Montage"));
        QCOMPARE(again->lineDraft(1).unitPrice(), 80.0);
        // Positions count from 1, so the line at index 1 shows "2".
        QCOMPARE(again->lineDraft(1).positionController, QStringLiteral("2"));
        // Restored input still belongs to no saved invoice, so it counts as unsaved although
        // nobody has typed on this page.
        QVERIFY(again->hasUnsavedChanges());
        // Comparing the whole list also fails on a second message.
        QTRY_COMPARE(s.snacks, QStringList{QStringLiteral("Rechnungsentwurf wiederhergestellt.")});
        // The number typed by hand outlives the service's next proposal.
        QTRY_COMPARE(again->automaticInvoiceNumber(), QStringLiteral("RE-2026-0007"));
        QCOMPARE(again->invoiceNumberField()->text(), QStringLiteral("SONDER-1"));
        saveScreenshot(s.window.get(), QStringLiteral("invoice-editor-draft-restored"));
    }

    // Discarding the values or leaving with "Änderungen verwerfen" removes the draft, also
    // when the last input was still waiting to be written.
    void discardedInputLeavesNoDraft_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("Werte verwerfen") << false;
        QTest::newRow("Änderungen verwerfen") << true;
    }

    void discardedInputLeavesNoDraft()
    {
        QFETCH(bool, leave);
        StartRig s;
        InvoiceEditorPage *page = s.open();
        QTRY_VERIFY(page->draftSavingEnabled());
        s.type(page->lastNameField()->lineEdit(), QStringLiteral("Huber"));
        // Makes sure that there is a stored draft to remove. Without this wait the test could pass
        // with nothing ever written.
        QTRY_VERIFY(s.storedText());
        // Starts a second delayed write that is still pending when the user discards. Removing the
        // stored text is not enough then: the pending write must not bring it back.
        s.type(page->lineEditor(0)->descriptionEdit(), QStringLiteral("Beratung"));
        if (leave)
            QTest::keyClick(page->layout(), Qt::Key_Escape);
        else
            QTest::mouseClick(page->discardButton(), Qt::LeftButton);
        QTRY_VERIFY(s.dialog());
        QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
        // Leaving destroys the page, so only s.page may be asked there. Discarding the values
        // keeps the page open with a clean form.
        if (leave)
            QTRY_VERIFY(!s.page);
        else
            QTRY_VERIFY(!page->hasUnsavedChanges());
        // Gives the write pending from "Beratung" time to show up, had it survived the discard.
        QTest::qWait(500);
        QVERIFY(!s.storedText());
    }

    // A stored customer that is not cached is fetched and linked, unless another one was
    // chosen meanwhile.
    void restoredDraftLinksItsCustomer_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<qint64>("linked");
        // The expected id is 9 for the stored customer, 12 for the one chosen meanwhile, and 0
        // when no customer is linked.
        QTest::newRow("linked") << QString() << qint64(9);
        QTest::newRow("another customer chosen meanwhile") << "chosen" << qint64(12);
        QTest::newRow("recipient typed meanwhile") << "typed" << qint64(0);
    }

    void restoredDraftLinksItsCustomer()
    {
        QFETCH(QString, meanwhile);
        QFETCH(qint64, linked);
        StartRig s;
        auto answer = StandInService::json(customerNine());
        // Holds the answer back until release(), which opens the gap in which the user can act.
        answer.hold = true;
        s.rig.service.on(GET, QStringLiteral("/api/customers/9"), answer);
        s.store(QJsonObject{{"form", json(R"({"customerName":"Anna Berger-Lenz","customerFirstName":"Anna",)"
                                          R"("customerLastName":"Berger-Lenz","notes":"Bis bald.",)"
                                          R"("lines":[]})")},
                            {"selectedCustomerId", 9},
                            {"selectedCompanyId", 1},
                            {"savedAt", "2026-12-01T10:00:00.000"}});
        InvoiceEditorPage *page = s.open();
        // Once the request has gone out, the fields are already filled from the draft while the
        // link is still open. The checks that follow describe this in-between state.
        QTRY_COMPARE(s.rig.count(GET, QStringLiteral("/api/customers/9")), 1);
        QCOMPARE(page->lastNameField()->text(), QStringLiteral("Berger-Lenz"));
        // The draft has an empty list of lines, yet the form shows one: it is not left without a
        // line to type in.
        QCOMPARE(page->lineCount(), 1);
        QVERIFY(!page->linkedCustomer());
        // The first case puts another customer in place while 9 is still on its way. The second
        // edits only the last name, and that alone is enough for the late answer not to be linked.
        if (meanwhile == QLatin1String("chosen"))
            page->applyCustomer(json(R"({"id":12,"displayName":"Max Muster"})"));
        else if (meanwhile == QLatin1String("typed"))
            s.type(page->lastNameField()->lineEdit(), QStringLiteral("Lenz"));
        s.rig.service.release();
        // The link to 9 appears some time after the release and can be polled for. In the other
        // cases the expected value already holds before the answer arrives, so polling would pass
        // at once; the fixed wait gives the answer time to do harm.
        if (linked == 9) {
            QTRY_COMPARE(asIdOf(page->linkedCustomer()), linked);
        } else {
            QTest::qWait(200);
            QCOMPARE(asIdOf(page->linkedCustomer()), linked);
        }
    }

    // Another company's draft stays stored and unused; a broken one is dropped silently.
    void storedDraftsThatAreNotApplied_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        // The rig serves company 1 only, so a draft of company 2 does not fit the page. It may
        // still be wanted there and has to survive untouched.
        QTest::newRow("another company")
            << R"({"form":{"customerLastName":"Fremd"},"selectedCompanyId":2})" << true;
        QTest::newRow("no json") << "{kaputt" << false;
        QTest::newRow("empty form") << R"({"form":{},"selectedCompanyId":1})" << false;
    }

    void storedDraftsThatAreNotApplied()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        StartRig s;
        // Written as raw text and not through store(), which takes a JSON object and could not
        // produce the row that is no JSON.
        s.rig.preferences->setText(s.draftKey(), stored);
        InvoiceEditorPage *page = s.open();
        QTRY_VERIFY(page->draftSavingEnabled());
        QCOMPARE(page->lastNameField()->text(), QString());
        // By the time saving is enabled, the decision about the stored text has been made, so this
        // is not polled. A kept draft must also be the same text, not a rewritten equivalent.
        QCOMPARE(s.storedText().has_value(), kept);
        if (kept)
            QCOMPARE(*s.storedText(), stored);
        // Lets pending events run, so that a late message would be seen.
        QTest::qWait(50);
        QVERIFY(s.snacks.isEmpty());
        QVERIFY(!page->hasUnsavedChanges());
    }

    // "Duplizieren": today's dates, no number of its own, the lines in order without ids or
    // service dates, the customer linked; the copy is kept as the draft at once.
    void duplicateOfLastYearsInvoice_data()
    {
        QTest::addColumn<bool>("smallBusiness");
        QTest::newRow("standard rates") << false;
        QTest::newRow("small business") << true;
    }

    void duplicateOfLastYearsInvoice()
    {
        QFETCH(bool, smallBusiness);
        StartRig s(smallBusiness);
        s.rig.service.on(GET, QStringLiteral("/api/invoices/5"), StandInService::json(lastYearsInvoice()));
        s.rig.service.on(GET, QStringLiteral("/api/customers/9"), StandInService::json(customerNine()));
        // Only the id is handed over, so lines and recipient can come only from the fetched
        // invoice. The last argument is false for a plain copy and true when the copy is to become
        // a recurring template.
        InvoiceEditorPage *page =
            s.push(createInvoiceEditorPageFromSource(*s.rig.controller, QJsonObject{{"id", 5}}, false));
        QVERIFY(page);
        // Read straight after the push, before the polls below let the answer end the loading
        // state.
        QVERIFY(page->isLoadingSource());
        QVERIFY(page->findChild<QProgressBar *>(QStringLiteral("invoice-duplicate-loading")));
        QTRY_VERIFY(!page->isLoadingSource());
        // Polled apart from the flag, since the progress bar may vanish a little later than
        // loading ends.
        QTRY_VERIFY(!page->findChild<QProgressBar *>(QStringLiteral("invoice-duplicate-loading")));

        const QDate today = QDate::currentDate();
        // Today replaces 2025-03-10, and the due date lies 14 days after it, not on the source's
        // 2025-03-24.
        QCOMPARE(page->invoiceDateField()->text(), startDateText(today));
        QCOMPARE(page->dueDateField()->text(), startDateText(today.addDays(14)));
        QCOMPARE(page->lineCount(), 2);
        QCOMPARE(page->lineDraft(0).descriptionController, QStringLiteral("Planung"));
        QCOMPARE(page->lineDraft(0).unitType, QStringLiteral("FLAT"));
        QCOMPARE(page->lineDraft(1).descriptionController, QStringLiteral("Montage"));
        QCOMPARE(page->lineDraft(1).quantity(), 3.0);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!page->lineDraft(i).id);
            QCOMPARE(page->lineDraft(i).serviceDateController, QString());
        }
        // The source has 10 percent on "Planung" and 20 on "Montage". They follow their lines
        // through the reordering, while a small business gets 0 on both whatever the source says.
        QCOMPARE(page->lineDraft(0).taxRate(), smallBusiness ? 0.0 : 10.0);
        QCOMPARE(page->lineDraft(1).taxRate(), smallBusiness ? 0.0 : 20.0);
        QCOMPARE(asIdOf(page->linkedCustomer()), 9);
        // Surname and street come from the customer record, not from the older values in the
        // invoice ("Berger", "Ringstraße 3"). Linking a customer of the same company therefore
        // refreshes the recipient.
        QCOMPARE(page->lastNameField()->text(), QStringLiteral("Berger-Lenz"));
        QCOMPARE(page->addressField()->text(), QStringLiteral("Ringstraße 5"));
        // A copy counts as unsaved before anyone edits it, so leaving it does not lose it
        // silently.
        QVERIFY(page->hasUnsavedChanges());
        QCOMPARE(s.snacks, QStringList{QStringLiteral("Vorlage aus RE-2025-0042 übernommen.")});
        // The number is the next one the service proposes, not the source's.
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));

        QVERIFY(s.storedText());
        const QJsonObject record = QJsonDocument::fromJson(s.storedText()->toUtf8()).object();
        // The draft keeps the customer's id beside the form, so a later restore can fetch and link
        // the customer again.
        QCOMPARE(record.value("selectedCustomerId").toInt(), 9);
        QCOMPARE(s.storedForm().value("lines").toArray().size(), 2);
        saveScreenshot(s.window.get(), QStringLiteral("invoice-editor-duplicate"));
    }

    // A copy or a new invoice for a customer does not start from the stored draft: when that
    // draft holds another unfinished invoice, the user decides whether it is replaced.
    void anotherDraftIsReplacedOnlyWhenTheUserSays_data()
    {
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<bool>("replace");
        QTest::newRow("copy, kept") << true << false;
        QTest::newRow("copy, replaced") << true << true;
        QTest::newRow("for a customer, kept") << false << false;
        QTest::newRow("for a customer, replaced") << false << true;
    }

    void anotherDraftIsReplacedOnlyWhenTheUserSays()
    {
        QFETCH(bool, duplicate);
        QFETCH(bool, replace);
        StartRig s;
        s.rig.service.on(GET, QStringLiteral("/api/invoices/5"), StandInService::json(lastYearsInvoice()));
        s.rig.service.on(GET, QStringLiteral("/api/customers/9"), StandInService::json(customerNine()));
        // Belongs to the rig's company, so it is a draft a plain new invoice would take up. That
        // makes it worth asking about, unlike another company's.
        const QString other = R"({"form":{"customerLastName":"Entwurf"},"selectedCompanyId":1})";
        s.rig.preferences->setText(s.draftKey(), other);
        InvoiceEditorPage *page = nullptr;
        if (duplicate) {
            page =
                s.push(createInvoiceEditorPageFromSource(*s.rig.controller, QJsonObject{{"id", 5}}, false));
        } else {
            // The customer is passed in whole, so this start needs no source invoice.
            InvoiceEditorStart start;
            start.initialCustomer = customerNine();
            page = s.open(start);
        }
        QTRY_VERIFY(s.dialog());
        QCOMPARE(s.dialog()->cancelButton()->text(), QStringLiteral("Entwurf behalten"));
        // Nothing may be overwritten while the question is open, whatever the answer will be.
        QCOMPARE(s.storedText(), std::optional<QString>(other));
        // The confirm button replaces the stored draft and the cancel button keeps it.
        QTest::mouseClick(replace ? s.dialog()->confirmButton() : s.dialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        QTRY_VERIFY(page->draftSavingEnabled());

        // Gives the page something to save after the answer. The outcome then shows whether this
        // invoice may write to the shared draft key.
        s.type(page->lineEditor(0)->descriptionEdit(), QStringLiteral("Wartung"));
        QTest::qWait(500);
        if (replace) {
            QTRY_COMPARE(s.storedForm().value("lines").toArray().first().toObject().value("description"),
                         QJsonValue(QStringLiteral("Wartung")));
        } else {
            // The user kept the other draft, so this page must not write at all: "Wartung" is
            // missing from the stored text even after the delay.
            QCOMPARE(s.storedText(), std::optional<QString>(other));
            // Leaving without saving leaves the other draft too.
            page->flushDraft();
            // The flush before this asks for a write at once, so the last comparison covers that
            // path as well as the delayed one.
            s.navigator->requestPop();
            QTRY_VERIFY(s.dialog());
            QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
            QTRY_VERIFY(!s.page);
            QCOMPARE(s.storedText(), std::optional<QString>(other));
        }
    }

    // A customer of another company is not linked: the copy keeps the invoice's own recipient.
    void duplicateWithAForeignCustomerStaysUnlinked()
    {
        StartRig s;
        s.rig.service.on(GET, QStringLiteral("/api/invoices/5"), StandInService::json(lastYearsInvoice()));
        // The id matches the invoice's, but the record says company 2 while the page works for
        // company 1. The company decides, not the id.
        s.rig.service.on(GET, QStringLiteral("/api/customers/9"), StandInService::json(customerNine(2)));
        InvoiceEditorPage *page =
            s.push(createInvoiceEditorPageFromSource(*s.rig.controller, QJsonObject{{"id", 5}}, false));
        QTRY_VERIFY(!page->isLoadingSource());
        // Not polled: whether the customer is linked is settled by the time loading ends.
        QVERIFY(!page->linkedCustomer());
        // The invoice holds only "Anna Berger", so the form has split it into first and last name.
        QCOMPARE(page->firstNameField()->text(), QStringLiteral("Anna"));
        QCOMPARE(page->lastNameField()->text(), QStringLiteral("Berger"));
        QCOMPARE(page->addressField()->text(), QStringLiteral("Ringstraße 3"));
        QCOMPARE(page->emailField()->text(), QStringLiteral("anna@berger.at"));
    }

    // A source that cannot be loaded leaves a plain new invoice and says so.
    void duplicateThatCannotBeLoaded()
    {
        StartRig s;
        s.rig.service.on(GET, QStringLiteral("/api/invoices/5"), StandInService::error(500));
        InvoiceEditorPage *page =
            s.push(createInvoiceEditorPageFromSource(*s.rig.controller, QJsonObject{{"id", 5}}, false));
        QTRY_VERIFY(!page->isLoadingSource());
        // Only the count and the severity are fixed here, so the wording of the error may change
        // without breaking the test.
        QCOMPARE(s.snacks.size(), 1);
        QCOMPARE(s.severities.first(), FeedbackSeverity::error);
        QCOMPARE(page->lineCount(), 1);
        QCOMPARE(page->lastNameField()->text(), QString());
        QVERIFY(!page->hasUnsavedChanges());
        // After the failed load the page works like any new invoice. Saving is on, but there is no
        // input yet and so no draft.
        QVERIFY(page->draftSavingEnabled());
        QVERIFY(!s.storedText());
    }

    // "Wiederkehrend" on a saved invoice: the copy fills the template, while the stored draft of
    // another new invoice stays as it was; the set-up waits for the copy.
    void recurringFromAnInvoiceKeepsTheStoredDraft()
    {
        StartRig s;
        auto answer = StandInService::json(lastYearsInvoice());
        // Keeps the copy loading for as long as the test needs to click the set-up command.
        answer.hold = true;
        s.rig.service.on(GET, QStringLiteral("/api/invoices/5"), answer);
        s.rig.service.on(GET, QStringLiteral("/api/customers/9"), StandInService::json(customerNine()));
        const QString other = R"({"form":{"customerLastName":"Entwurf"},"selectedCompanyId":1})";
        s.rig.preferences->setText(s.draftKey(), other);
        InvoiceEditorPage *page =
            s.push(createInvoiceEditorPageFromSource(*s.rig.controller, QJsonObject{{"id", 5}}, true));
        QTRY_COMPARE(s.rig.count(GET, QStringLiteral("/api/invoices/5")), 1);
        QPushButton *setup = nullptr;
        // The command is looked up again on each poll because it may not exist yet. The left side
        // of && keeps isEnabled() from being called on null.
        QTRY_VERIFY((setup = s.command(QStringLiteral("setupRecurring"))) && setup->isEnabled());
        QTest::mouseClick(setup, Qt::LeftButton);
        // The command stays clickable while loading but answers with this message, as a series set
        // up now would lack the invoice's content.
        QTRY_COMPARE(s.snacks, QStringList{QStringLiteral(
                                   "Die Rechnungsvorlage muss zuerst vollständig geladen werden.")});

        s.rig.service.release();
        QTRY_VERIFY(!page->isLoadingSource());
        QCOMPARE(page->lineCount(), 2);
        QCOMPARE(asIdOf(page->linkedCustomer()), 9);
        // Changes the template after loading, so a delayed write would be due if this page saved
        // drafts.
        s.type(page->lineEditor(0)->descriptionEdit(), QStringLiteral("Planung {monat}"));
        QTest::qWait(500);
        QCOMPARE(s.storedText(), std::optional<QString>(other));

        // Giving the template up on the way out leaves the other invoice's draft where it was.
        QPointer<InvoiceEditorPage> left(page);
        s.navigator->requestPop();
        QTRY_VERIFY(s.dialog());
        QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
        // The QPointer turns null when the page is destroyed. Only then is it certain that closing
        // has had its chance to touch the stored draft.
        QTRY_VERIFY(!left);
        QCOMPARE(s.storedText(), std::optional<QString>(other));
    }

    // The template of a series of another company, or an archived one, is refused.
    void recurringTemplateRefused_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("message");
        // Not archived, so only the company can be the reason for the refusal.
        QTest::newRow("another company")
            << R"({"id":3,"companyId":2,"template":{"customerName":"Fremd GmbH"}})"
            << "Diese Rechnungsvorlage gehört zu einem anderen Unternehmen.";
        // Belongs to the right company, so only deletedAt can be the reason.
        QTest::newRow("archived")
            << R"({"id":3,"companyId":1,"deletedAt":"2026-11-02T08:00:00Z","template":{"customerName":"Alt GmbH"}})"
            << "Diese Rechnungsvorlage ist archiviert.";
    }

    void recurringTemplateRefused()
    {
        QFETCH(QString, series);
        QFETCH(QString, message);
        StartRig s;
        InvoiceEditorStart start;
        start.recurringInvoice = json(series);
        InvoiceEditorPage *page = s.open(start);
        QTRY_VERIFY(!page->isLoadingSource());
        QCOMPARE(s.snacks, QStringList{message});
        QCOMPARE(s.severities.first(), FeedbackSeverity::error);
        // Nothing of the refused template may reach the form, neither its customer name nor its
        // lines. What remains is the single blank line of a new invoice.
        QCOMPARE(page->lastNameField()->text(), QString());
        QCOMPARE(page->lineCount(), 1);
        QVERIFY(page->lineDraft(0).descriptionController.isEmpty());
    }

    // An existing series opens with its template: its date, its customer, and no number or draft.
    void recurringTemplateFillsTheForm()
    {
        StartRig s;
        s.rig.service.on(GET, QStringLiteral("/api/customers/9"), StandInService::json(customerNine()));
        InvoiceEditorStart start;
        // The template has no due date, so the one checked below has to be derived.
        start.recurringInvoice = json(
            R"({"id":3,"companyId":1,"name":"Wartung","template":{"customerId":9,"customerName":"Anna Berger",)"
            R"("invoiceDate":"2026-01-05","currency":"EUR","notes":"Monat {monat}",)"
            R"("lines":[{"position":1,"description":"Wartung {monat}","quantity":1,"unitType":"FLAT",)"
            R"("unitPrice":120,"taxRatePercent":20}]}})");
        InvoiceEditorPage *page = s.open(start);
        QTRY_VERIFY(!page->isLoadingSource());
        // A template keeps its own invoice date, where a copy of an invoice gets today's. The due
        // date follows from it: 05.01.2026 plus 14 days is 19.01.2026.
        QCOMPARE(page->invoiceDateField()->text(), QStringLiteral("05.01.2026"));
        QCOMPARE(page->dueDateField()->text(), QStringLiteral("19.01.2026"));
        // {monat} stays as written in the template. Filling it in here would fix one month's text
        // for the whole series.
        QCOMPARE(page->lineDraft(0).descriptionController, QStringLiteral("Wartung {monat}"));
        QCOMPARE(asIdOf(page->linkedCustomer()), 9);
        QVERIFY(s.snacks.isEmpty());
        // Changes the form so that a draft would be due if templates were saved as drafts. The
        // pause then covers both the draft and a late request for a number.
        page->addLine();
        QTest::qWait(500);
        QCOMPARE(s.rig.count(GET, QStringLiteral("/api/invoices/next-number")), 0);
        QVERIFY(!s.storedText());
    }

private:
    // Gives 0 when no customer is linked, and also when one has no id, so one comparison can check
    // both the link and its absence.
    static qint64 asIdOf(const std::optional<QJsonObject> &customer)
    {
        return customer ? customer->value(QStringLiteral("id")).toInteger() : 0;
    }
};

// Creates the application object before the test object, which the widgets need. The .moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(InvoiceEditorStartTest)
#include "tst_invoice_editor_start.moc"

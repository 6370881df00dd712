#include "core/app_controller.h"
#include "core/keyed_request.h"
#include "documents/document_editor_layout.h"
#include "documents/document_email_dialog.h"
#include "documents/document_preview_page.h"
#include "documents/invoice_line_editor.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/snack_messenger.h"
#include "kit/suggestion_fields.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/document_editor_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/scroll_view.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kEditorSaveInvoices = QStringLiteral("/api/invoices");

// A company whose invoices raise no plausibility findings.
QJsonObject completeCompany()
{
    return json(R"({"id":1,"name":"Tischlerei Holz","addressLine":"Werkstraße 1","postalCode":"1010",)"
                R"("city":"Wien","iban":"AT611904300234573201"})");
}

// A saved draft of that company, as the service answers it.
QJsonObject savedDraft(int version = 3)
{
    // The amounts fit together: one flat unit at 100 with 20 percent tax gives the gross 120.
    // Tests override single fields of this object, so a change here reaches nearly all of them.
    QJsonObject invoice = json(
        R"({"id":41,"companyId":1,"status":"DRAFT","invoiceNumber":"RE-2026-0041","customerName":"Huber KG",)"
        R"("customerAddressLine":"Gasse 2","customerPostalCode":"4020","customerCity":"Linz",)"
        R"("customerEmail":"office@huber.at","currency":"EUR","grossAmount":120,)"
        R"("allowedActions":["EDIT","FINALIZE","EMAIL_PREPARE","DELETE"],)"
        R"("lines":[{"description":"Wartung","quantity":1,"unitPrice":100,"taxRatePercent":20,"unitType":"FLAT"}]})");
    // Dates are set relative to today, with the due date 14 days later, so the fixture does not
    // age into an overdue invoice.
    invoice.insert("invoiceDate", QDate::currentDate().toString(Qt::ISODate));
    invoice.insert("dueDate", QDate::currentDate().addDays(14).toString(Qt::ISODate));
    // The version tells the tests which stored state the editor holds: they open with 3, let an
    // answer carry 4 and then look for 4 in the next request.
    invoice.insert("version", version);
    return invoice;
}

// Adds the invoice editor's usual answers to the shared document rig. They are registered in the
// constructor because the page asks for them once it is opened; a test adds its own answers
// between constructing the rig and calling open().
struct SaveRig : DocumentEditorRig<InvoiceEditorPage>
{
    SaveRig()
    {
        rig.serveCompanies(QJsonArray{completeCompany()});
        // fillNewInvoice() waits for exactly this number, and the tests expect it in the field
        // after saving, so the three places have to change together.
        rig.service.on(GET, QStringLiteral("/api/invoices/next-number"),
                       StandInService::json(QJsonObject{{"invoiceNumber", "RE-2026-0007"}}));
        rig.service.on(GET, QStringLiteral("/api/custom-units"), StandInService::json(test::page({})));
        rig.service.on(GET, QStringLiteral("/api/service-templates"),
                       StandInService::json(test::page(QJsonArray{QJsonObject{
                           {"id", 3}, {"serviceCode", "W1"}, {"name", "Wartung"}, {"unitPrice", 100}}})));
    }

    // An empty start opens a new invoice; tests that work on a stored one put savedDraft() into
    // start.document first.
    void open(InvoiceEditorStart start = {}, QSize size = QSize(1280, 900)) { openEditor(start, size); }

    using DocumentEditorRig::type;
    // Declaring this overload would hide the base's type() without the using line above, and the
    // forwarded call for a plain line edit would no longer be found.
    void type(AppTextField *field, const QString &text) const { type(field->lineEdit(), text); }

    // The service makes the typed recipient a customer and stores the invoice, whose first
    // answer is lost.
    void serveCreateLostOnce()
    {
        // The customer call succeeds at once and only the invoice answer is lost. That leaves the
        // editor with customer 12 linked and the invoice open, which is the state the retry tests
        // start from.
        rig.service.on(POST, QStringLiteral("/api/customers"),
                       StandInService::json(
                           json(R"({"id":12,"firstName":"Eva","lastName":"Huber",)"
                                R"("addressLine":"Hauptstrasse 1","postalCode":"1010","city":"Wien"})")));
        QJsonObject created = savedDraft(1);
        // savedDraft() carries RE-2026-0041; a freshly created invoice has to come back with the
        // number the field already showed.
        created.insert("invoiceNumber", "RE-2026-0007");
        // Answers are used up in order: the first POST gets none, the second the stored invoice
        // with status 201.
        rig.service.onSequence(POST, kEditorSaveInvoices,
                               {StandInService::dropped(), StandInService::json(created, 201)});
    }

    // A typed private recipient and one line the catalogue knows.
    void fillNewInvoice()
    {
        // The automatic number arrives on its own after opening. Waiting for it first makes sure
        // the editor has settled before typing starts.
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
        type(page->firstNameField(), QStringLiteral("Eva"));
        type(page->lastNameField(), QStringLiteral("Huber"));
        type(page->addressField(), QStringLiteral("Hauptstrasse 1"));
        type(page->postalCodeField(), QStringLiteral("1010"));
        // A new invoice opens with one empty line, so index 0 exists without adding one. Its
        // quantity is left alone, and a unit price of 100 therefore gives the net amount 100 the
        // tests look for.
        InvoiceLineEditor *line = page->lineEditor(0);
        type(line->descriptionEdit(), QStringLiteral("Wartung"));
        type(line->unitPriceEdit(), QStringLiteral("100"));
    }

    ConfirmDialog *confirm() const { return shownConfirm(); }

    // Returns null when the editor is gone as well as when the banner exists but is hidden, so a
    // test can poll it after the page was replaced.
    DocumentConflictBanner *banner() const
    {
        auto *found = page ? page->findChild<DocumentConflictBanner *>() : nullptr;
        return found && found->isVisible() ? found : nullptr;
    }
};

} // namespace

class InvoiceEditorSaveTest : public QObject
{
    Q_OBJECT

private slots:
    // The first answer is lost after the service stored the invoice: the retry carries the
    // same key and body, so the service can answer it with the invoice it already has.
    void createIsRetriedUnderItsKey()
    {
        // Two presses of the same command are compared: the first ends in an open outcome, the
        // second has to finish the same create instead of starting another.
        SaveRig rig;
        rig.serveCreateLostOnce();
        rig.open();
        rig.fillNewInvoice();
        QVERIFY(rig.page->hasUnsavedChanges());

        rig.press("saveDraft");
        // The logged request only shows that the POST went out. The command being enabled again
        // shows that the lost answer was dealt with, and a press before that would not start the
        // retry.
        QTRY_COMPARE(rig.rig.service.count(POST, kEditorSaveInvoices), 1);
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());
        QVERIFY(!rig.page->isPersisted());
        // The invoice may exist: an open outcome, not a failure.
        QTRY_VERIFY(rig.said(unknownOutcomeNote()));
        QVERIFY(!rig.said(QStringLiteral("Die Rechnung konnte nicht erstellt werden.")));
        QVERIFY(rig.page->hasUnsavedChanges());
        QCOMPARE(rig.page->lastNameField()->text(), QStringLiteral("Huber")); // input survives
        // The customer was stored before the invoice answer got lost, and the editor keeps it
        // linked. That is why the retry below sends no second customer request.
        QCOMPARE(rig.page->linkedCustomer()->value("id").toInt(), 12);

        rig.press("saveDraft");
        QTRY_VERIFY(rig.page->isPersisted());
        const auto posts = rig.rig.service.requests(POST, kEditorSaveInvoices);
        QCOMPARE(posts.size(), 2);
        // The key has to be the same in both requests, since it is what lets a service recognise
        // the repeat. Its random part is not checked, just the prefix.
        const QByteArray key = posts.at(0).header("Idempotency-Key");
        QVERIFY(key.startsWith("invoice-create-"));
        QCOMPARE(posts.at(1).header("Idempotency-Key"), key);
        QCOMPARE(posts.at(1).json(), posts.at(0).json());
        QCOMPARE(rig.rig.service.count(POST, QStringLiteral("/api/customers")), 1);

        const QJsonObject body = posts.at(1).json().toObject();
        // A default QJsonValue is JSON null, while a missing key would read as undefined. The body
        // must therefore contain the number as null, which leaves numbering to the service
        // although the field shows RE-2026-0007.
        QCOMPARE(body.value("invoiceNumber"), QJsonValue());
        QCOMPARE(body.value("customerId").toInt(), 12);
        QCOMPARE(body.value("status").toString(), QStringLiteral("DRAFT"));
        QCOMPARE(body.value("netAmount").toDouble(), 100.0);
        QTRY_VERIFY(rig.said(QStringLiteral("Entwurf wurde gespeichert.")));
        QVERIFY(!rig.page->hasUnsavedChanges());
        QCOMPARE(rig.page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
        // A saved draft: the service's actions decide, and a save is a PUT now.
        QTRY_VERIFY(rig.command("finalize"));
        // For a stored draft "send" takes the place of "prepareEmail", the command that saves
        // first and then opens the dispatch.
        QVERIFY(rig.command("send"));
        QVERIFY(!rig.command("prepareEmail"));
    }

    // A create whose answer was lost belongs to its draft: once the person throws the values away,
    // the next invoice typed in the same editor is a create of its own, under a key of its own.
    void aDiscardedDraftsCreateIsNotRepeated()
    {
        // The start is the same as in the retry test. What differs is that the values are
        // discarded between the two saves, which has to cut the tie to the first create.
        SaveRig rig;
        rig.serveCreateLostOnce();
        rig.open();
        rig.fillNewInvoice();
        rig.press("saveDraft");
        QTRY_COMPARE(rig.rig.service.count(POST, kEditorSaveInvoices), 1);
        QTRY_VERIFY(rig.said(unknownOutcomeNote()));
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());

        // Discarding asks first, so the values are gone only after the confirm button; the check
        // for unsaved changes waits for that.
        QTest::mouseClick(rig.page->discardButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.confirm());
        QTest::mouseClick(rig.confirm()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.page->hasUnsavedChanges());
        rig.fillNewInvoice();
        // A different price makes the two creates tell themselves apart: 100 in the first body, 5
        // in the second. A wrongly repeated create would show 100 twice.
        rig.type(rig.page->lineEditor(0)->unitPriceEdit(), QStringLiteral("5"));
        rig.press("saveDraft");
        QTRY_COMPARE(rig.rig.service.count(POST, kEditorSaveInvoices), 2);
        const auto posts = rig.rig.service.requests(POST, kEditorSaveInvoices);
        QVERIFY(posts.at(1).header("Idempotency-Key") != posts.at(0).header("Idempotency-Key"));
        QCOMPARE(posts.at(0).json().toObject().value("netAmount").toDouble(), 100.0);
        QCOMPARE(posts.at(1).json().toObject().value("netAmount").toDouble(), 5.0);
    }

    // "Speichern und Versand öffnen" puts the detail page in the editor's own place: a page
    // opened over the editor while the save ran stays where it is.
    void savedEditorReplacesOnlyItself()
    {
        SaveRig rig;
        rig.rig.service.on(POST, QStringLiteral("/api/customers"),
                           StandInService::json(json(R"({"id":12,"firstName":"Eva","lastName":"Huber"})")));
        QJsonObject created = savedDraft(1);
        created.insert("invoiceNumber", "RE-2026-0007");
        StandInService::Answer held = StandInService::json(created, 201);
        held.held();
        rig.rig.service.on(POST, kEditorSaveInvoices, held);
        rig.open();
        rig.fillNewInvoice();
        rig.press("prepareEmail");
        // The save must have reached the service before the other page is pushed, otherwise the
        // push would not happen during the save.
        QTRY_COMPARE(rig.rig.service.heldCount(), 1);

        auto *above = new QWidget();
        above->setObjectName(QStringLiteral("page-opened-meanwhile"));
        // The task is not awaited, so the test goes on while the page is up. Navigator and page
        // are passed as parameters because a coroutine keeps copies of its parameters in its
        // frame, whereas captures stay in the lambda object.
        auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<void> { co_await on->push(pushed); };
        run(rig.navigator, above);
        // The editor sits at index 1 and the new page above it at 2. The depth has to be 3 again
        // after the save, which shows a replacement instead of a push or a pop.
        QCOMPARE(rig.navigator->depth(), 3);
        rig.rig.service.release();

        QTRY_VERIFY(!rig.page);
        QCOMPARE(rig.navigator->depth(), 3);
        QCOMPARE(rig.navigator->currentPage(), above);
        // The detail page stands where the editor was, underneath the page that was opened
        // meanwhile.
        QCOMPARE(rig.navigator->pageAt(1)->objectName(), QStringLiteral("invoice-detail-page"));
    }

    // A business customer taken from the picker (a contact person, no names of its own) fills
    // the recipient; the new invoice is linked to it and no second customer is made.
    void pickedCustomerIsSaved()
    {
        SaveRig rig;
        // First and last name are null on purpose: the editor has to split the contact person
        // "Christina Gruber" into its two name fields, while the business name goes into its own.
        const QJsonObject customer = json(
            R"({"id":21,"companyId":1,"displayName":"Installateur Gruber OG","businessName":"Installateur Gruber OG",)"
            R"("contactPerson":"Christina Gruber","firstName":null,"lastName":null,"email":"office@gruber.at",)"
            R"("addressLine":"Linzer Straße 76","postalCode":"5620","city":"Schwarzach im Pongau","country":"Österreich"})");
        rig.rig.service.on(GET, QStringLiteral("/api/customers"),
                           StandInService::json(test::page(QJsonArray{customer})));
        QJsonObject created = savedDraft(1);
        created.insert("customerId", 21);
        rig.rig.service.on(POST, kEditorSaveInvoices, StandInService::json(created, 201));
        rig.open();
        QTRY_COMPARE(rig.page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));

        QTest::mouseClick(rig.page->pickCustomerButton(), Qt::LeftButton);
        QLineEdit *search = nullptr;
        // The search happens inside the condition, so it is repeated on each poll until the field
        // exists and is visible. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((search = rig.window->findChild<QLineEdit *>(QStringLiteral("customer-picker-search"))) &&
                    search->isVisible());
        rig.type(search, QStringLiteral("Gruber"));
        QWidget *row = nullptr;
        // Rows are named after the customer's id, so 21 here must match the customer above.
        QTRY_VERIFY((row = rig.window->findChild<QWidget *>(QStringLiteral("customer-picker-row-21"))) &&
                    row->isVisible());
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // The pick arrives one turn after the picker closed.
        QTRY_VERIFY(rig.page->linkedCustomer());
        QCOMPARE(rig.page->linkedCustomer()->value("id").toInt(), 21);
        QCOMPARE(rig.page->firstNameField()->text(), QStringLiteral("Christina"));
        QCOMPARE(rig.page->lastNameField()->text(), QStringLiteral("Gruber"));
        QCOMPARE(rig.page->businessNameField()->text(), QStringLiteral("Installateur Gruber OG"));
        QCOMPARE(rig.page->cityField()->text(), QStringLiteral("Schwarzach im Pongau"));
        // With a complete recipient the test has only the line left to fill; nothing typed by hand
        // can hide a field the pick did not deliver.
        QVERIFY(rig.page->isRecipientComplete());

        InvoiceLineEditor *line = rig.page->lineEditor(0);
        rig.type(line->descriptionEdit(), QStringLiteral("Wartung"));
        rig.type(line->unitPriceEdit(), QStringLiteral("80"));
        rig.press("saveDraft");
        QTRY_VERIFY(rig.page->isPersisted());
        QVERIFY(!rig.said(QStringLiteral("Bitte prüfe die markierten Felder.")));
        // The linked id is enough: no customer may be created, neither for the missing names nor
        // for the copied address.
        QCOMPARE(rig.rig.service.count(POST, QStringLiteral("/api/customers")), 0);
        const auto posts = rig.rig.service.requests(POST, kEditorSaveInvoices);
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = posts.at(0).json().toObject();
        QCOMPARE(body.value("customerId").toInt(), 21);
        // The invoice is made out to the business, not to the contact person shown in the name
        // fields.
        QCOMPARE(body.value("customerName").toString(), QStringLiteral("Installateur Gruber OG"));
        QCOMPARE(body.value("customerAddressLine").toString(), QStringLiteral("Linzer Straße 76"));
        QCOMPARE(body.value("customerPostalCode").toString(), QStringLiteral("5620"));
        QCOMPARE(body.value("netAmount").toDouble(), 80.0);
    }

    // Edited after a lost create answer: the retry first repeats the create as it was sent
    // (same key, same body), then saves the edits as a change of what it created. A create the
    // service refused stored nothing: the next attempt is a new request with the edits.
    void createRetriedAfterEdits_data()
    {
        QTest::addColumn<bool>("answerLost");
        QTest::newRow("answer lost") << true;
        QTest::newRow("refused") << false;
    }

    void createRetriedAfterEdits()
    {
        QFETCH(bool, answerLost);
        SaveRig rig;
        rig.rig.service.on(POST, QStringLiteral("/api/customers"),
                           StandInService::json(
                               json(R"({"id":12,"firstName":"Eva","lastName":"Huber",)"
                                    R"("addressLine":"Hauptstrasse 1","postalCode":"1010","city":"Wien"})")));
        QJsonObject created = savedDraft(1);
        created.insert("invoiceNumber", "RE-2026-0007");
        // Both rows fail the first create and accept the second. What differs is whether the
        // editor may assume that nothing was stored: after a 422 it may, after a lost answer it
        // may not.
        rig.rig.service.onSequence(
            POST, kEditorSaveInvoices,
            {answerLost ? StandInService::dropped()
                        : StandInService::error(422, QJsonObject{{"message", "Ungültige Rechnung."}}),
             StandInService::json(created, 201)});
        QJsonObject updated = savedDraft(2);
        updated.insert("invoiceNumber", "RE-2026-0007");
        // Only the row with the lost answer gets here. The path uses id 41 from the created
        // invoice, and the answer's version 2 follows the created version 1.
        rig.rig.service.on(PUT, kEditorSaveInvoices + "/41", StandInService::json(updated));
        rig.open();
        rig.fillNewInvoice();

        rig.press("saveDraft");
        QTRY_COMPARE(rig.rig.service.count(POST, kEditorSaveInvoices), 1);
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());
        QVERIFY(!rig.page->isPersisted());
        // The edit is made between the two attempts, so 100 in a body means "as first sent" and
        // 150 means "with the edit".
        rig.type(rig.page->lineEditor(0)->unitPriceEdit(), QStringLiteral("150"));

        rig.press("saveDraft");
        QTRY_VERIFY(rig.page->isPersisted());
        QTRY_VERIFY(rig.said(QStringLiteral("Entwurf wurde gespeichert.")));
        const auto posts = rig.rig.service.requests(POST, kEditorSaveInvoices);
        // Both rows send two POSTs; the keys and amounts below tell a repeat from a new create.
        QCOMPARE(posts.size(), 2);
        const auto puts = rig.rig.service.requests(PUT, kEditorSaveInvoices + "/41");
        // One press leads to two requests here: the POST repeated with 100 under the old key, then
        // a PUT with 150. The PUT carries version 1, which the editor can only know from the
        // answer to the repeat.
        if (answerLost) {
            QCOMPARE(posts.at(1).header("Idempotency-Key"), posts.at(0).header("Idempotency-Key"));
            QCOMPARE(posts.at(1).body, posts.at(0).body);
            QCOMPARE(posts.at(1).json().toObject().value("netAmount").toDouble(), 100.0);
            QCOMPARE(puts.size(), 1);
            const QJsonObject change = puts.first().json().toObject();
            QCOMPARE(change.value("version").toInt(), 1);
            QCOMPARE(change.value("netAmount").toDouble(), 150.0);
            // Once stored, the invoice has a fixed number, and the change sends it, unlike the
            // create that left it null.
            QCOMPARE(change.value("invoiceNumber").toString(), QStringLiteral("RE-2026-0007"));
            QCOMPARE(rig.page->document()->value("version").toInt(), 2);
        } else {
            // A refused create may take the edit straight along: a fresh key, 150 in the POST
            // itself and no PUT afterwards.
            QVERIFY(posts.at(1).header("Idempotency-Key") != posts.at(0).header("Idempotency-Key"));
            QCOMPARE(posts.at(1).json().toObject().value("netAmount").toDouble(), 150.0);
            QCOMPARE(puts.size(), 0);
        }
        QVERIFY(!rig.page->hasUnsavedChanges());
    }

    // What is typed while a create or save runs was never sent: it stays unsaved and
    // leaving asks.
    void typingDuringASaveStaysUnsaved_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("create") << false;
        QTest::newRow("save") << true;
    }

    void typingDuringASaveStaysUnsaved()
    {
        QFETCH(bool, stored);
        SaveRig rig;
        rig.rig.service.on(POST, QStringLiteral("/api/customers"),
                           StandInService::json(
                               json(R"({"id":12,"firstName":"Eva","lastName":"Huber",)"
                                    R"("addressLine":"Hauptstrasse 1","postalCode":"1010","city":"Wien"})")));
        QJsonObject created = savedDraft(1);
        created.insert("invoiceNumber", "RE-2026-0007");
        // Both routes are held, though each row uses just one: the new invoice goes out as POST,
        // the stored draft as PUT.
        rig.rig.service.on(POST, kEditorSaveInvoices, StandInService::json(created, 201).held());
        rig.rig.service.on(PUT, kEditorSaveInvoices + "/41", StandInService::json(savedDraft(4)).held());
        InvoiceEditorStart start;
        if (stored)
            start.document = savedDraft(3);
        rig.open(start);
        // The stored draft needs an edit of its own before saving; a new invoice gets its first
        // values instead.
        if (stored)
            rig.type(rig.page->cityField(), QStringLiteral("Wels"));
        else
            rig.fillNewInvoice();

        rig.press("saveDraft");
        // Waiting for the request to be logged fixes its body, so whatever is typed from here on
        // cannot be part of it.
        QTRY_COMPARE(rig.rig.service.count(stored ? PUT : POST,
                                           stored ? kEditorSaveInvoices + "/41" : kEditorSaveInvoices),
                     1);
        QLineEdit *typed = rig.page->lineEditor(0)->descriptionEdit();
        typed->setFocus();
        // Moves the caret to the end without selecting, so the key strokes are appended to the
        // description instead of replacing it.
        typed->end(false);
        QTest::keyClicks(typed, QStringLiteral(" und Reinigung"));
        rig.rig.service.release();

        // The save itself succeeds and says so, yet the page has to stay dirty. The answer may not
        // overwrite the field or mark the later text as saved.
        QTRY_VERIFY(rig.said(QStringLiteral("Entwurf wurde gespeichert.")));
        QVERIFY(rig.page->isPersisted());
        QVERIFY(rig.page->hasUnsavedChanges());
        QVERIFY(typed->text().endsWith(QStringLiteral(" und Reinigung")));
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());
        // The leave request is stopped by a question, so the editor is still the current page
        // while the dialog is shown.
        rig.navigator->requestPop();
        QTRY_VERIFY(rig.confirm());
        QCOMPARE(rig.navigator->currentPage(), rig.page.data());
    }

    void saveCarriesTheVersionAndAConflictAsksForAReload()
    {
        SaveRig rig;
        InvoiceEditorStart start;
        start.document = savedDraft(3);
        rig.rig.service.on(PUT, kEditorSaveInvoices + "/41", StandInService::json(savedDraft(4)));
        rig.open(start);
        rig.type(rig.page->customerNameField(), QStringLiteral("Huber & Soehne KG"));
        rig.press("saveDraft");
        QTRY_VERIFY(rig.said(QStringLiteral("Entwurf wurde gespeichert.")));
        const auto put = rig.rig.service.requests(PUT, kEditorSaveInvoices + "/41").last();
        const QJsonObject sent = put.json().toObject();
        // A change goes out without an idempotency key; the version is what guards it. It also
        // leaves out the status, which a create does send.
        QVERIFY(!put.hasHeader("Idempotency-Key"));
        QCOMPARE(sent.value("version").toInt(), 3);
        QCOMPARE(sent.value("customerName").toString(), QStringLiteral("Huber & Soehne KG"));
        QVERIFY(!sent.contains("status"));
        QTRY_VERIFY(!rig.page->hasUnsavedChanges());

        // Someone else saved meanwhile: the banner, no snack, and the edits stay until reload.
        rig.rig.service.on(
            PUT, kEditorSaveInvoices + "/41",
            StandInService::error(409, QJsonObject{{"message", "Die Rechnung wurde geändert."}}));
        // The message of the successful save is cleared away so that the count of zero below
        // speaks about the conflict alone.
        rig.snacks.clear();
        rig.type(rig.page->cityField(), QStringLiteral("Wels"));
        rig.press("saveDraft");
        QTRY_VERIFY(rig.page->saveConflict());
        // The second save carries 4, taken from the answer to the first one, not the 3 the editor
        // was opened with. Sending 3 again would make the editor conflict with its own save.
        QCOMPARE(rig.rig.service.requests(PUT, kEditorSaveInvoices + "/41")
                     .last()
                     .json()
                     .toObject()
                     .value("version")
                     .toInt(),
                 4);
        QTRY_VERIFY(rig.banner());
        QCOMPARE(rig.snackCount(), 0);
        QCOMPARE(rig.banner()->message(),
                 DocumentConflictBanner::messageFor(QStringLiteral("Diese Rechnung")));
        // The wait lets the event loop finish pending layout and painting before the picture is
        // taken.
        QTest::qWait(100);
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-1280-conflict"));

        // A failed reload keeps the banner; one that works replaces the page with the service's state.
        rig.rig.service.onSequence(GET, kEditorSaveInvoices + "/41",
                                   {StandInService::error(500), StandInService::json(savedDraft(5))});
        QTest::mouseClick(rig.banner()->reloadButton(), Qt::LeftButton);
        // The count was zero during the conflict, so this one message comes from the failed
        // reload.
        QTRY_COMPARE(rig.snackCount(), 1);
        QVERIFY(rig.page);
        // The button is disabled while a reload runs. A second click before it is enabled again
        // would be lost.
        QTRY_VERIFY(rig.banner() && rig.banner()->reloadButton()->isEnabled());
        QVERIFY(rig.page->saveConflict());
        QTest::mouseClick(rig.banner()->reloadButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.page);
        // The page held by the rig is the old one and turns null when it is deleted, so the new
        // editor has to be taken from the navigator, at the same index 1.
        auto *reloaded = qobject_cast<InvoiceEditorPage *>(rig.navigator->pageAt(1));
        QVERIFY(reloaded);
        QVERIFY(!reloaded->saveConflict());
        // Linz is the city from the service; the unsaved Wels is given up by the reload the person
        // asked for.
        QCOMPARE(reloaded->cityField()->text(), QStringLiteral("Linz"));
        QCOMPARE(reloaded->document()->value("version").toInt(), 5);
        QVERIFY(!reloaded->findChild<DocumentConflictBanner *>());
    }

    void failedSaveKeepsTheEdits()
    {
        SaveRig rig;
        InvoiceEditorStart start;
        start.document = savedDraft(3);
        // The refusal carries an empty message, and still exactly one note has to appear.
        rig.rig.service.on(PUT, kEditorSaveInvoices + "/41",
                           StandInService::error(422, QJsonObject{{"message", ""}}));
        rig.open(start);
        rig.type(rig.page->cityField(), QStringLiteral("Wels"));
        rig.press("saveDraft");
        QTRY_COMPARE(rig.snackCount(), 1);
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());
        QVERIFY(rig.page->hasUnsavedChanges());
        // A 422 is no conflict: the version stays at 3 and the edit stays in the field, so the
        // next save can simply be tried again.
        QVERIFY(!rig.page->saveConflict());
        QCOMPARE(rig.page->cityField()->text(), QStringLiteral("Wels"));
        QCOMPARE(rig.page->document()->value("version").toInt(), 3);
    }

    // Finalising needs a saved and reviewed draft; a lost answer is retried under the same
    // key, and a conflict makes the next attempt a new one.
    void finaliseAfterReview()
    {
        SaveRig rig;
        InvoiceEditorStart start;
        start.document = savedDraft(3);
        QJsonObject finalized = savedDraft(4);
        finalized.insert("status", "FINALIZED");
        // The finalised invoice no longer allows EDIT, and the editor closes in favour of the
        // detail page at the end.
        finalized.insert("allowedActions", QJsonArray{"VIEW_PDF", "SEND", "EMAIL_PREPARE"});
        // Three attempts, three outcomes: no answer, refused as stale, accepted. The order
        // matters, because the key must survive the first and change after the second.
        rig.rig.service.onSequence(
            PATCH, kEditorSaveInvoices + "/41/finalize",
            {StandInService::dropped(), StandInService::error(409), StandInService::json(finalized)});
        rig.open(start);
        QTRY_VERIFY(rig.command("send"));
        QTest::qWait(100);
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-1280-workflow"));
        // Without a review the command answers with a hint and opens no dialog, so nothing can be
        // finalised by accident. Sending is held back in the same way.
        rig.press("finalize");
        QTRY_VERIFY(rig.said(QStringLiteral("Prüfe die Rechnung vor dem Finalisieren.")));
        QVERIFY(!rig.confirm());
        rig.press("send");
        QTRY_VERIFY(rig.said(QStringLiteral("Prüfe die Rechnung vor dieser Aktion.")));

        rig.press("review");
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);
        QVERIFY(!rig.page->hasUnsavedChanges());
        QTest::qWait(100);
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-1280-reviewed"));

        // Runs one attempt from the press to the point where the editor is idle again. The
        // argument is the total of PATCH requests so far, not the number for this attempt. The
        // QTRY checks leave the function on failure, so the lambda has to return void.
        auto finalizeOnce = [&rig](int expectedPatches) {
            rig.press("finalize");
            QTRY_VERIFY(rig.confirm());
            QTest::mouseClick(rig.confirm()->confirmButton(), Qt::LeftButton);
            QTRY_COMPARE(rig.rig.service.count(PATCH, kEditorSaveInvoices + "/41/finalize"), expectedPatches);
            QTRY_VERIFY(rig.command("review") && rig.command("review")->isEnabled());
        };
        finalizeOnce(1); // the answer is lost
        finalizeOnce(2); // same key, refused as stale
        QTRY_VERIFY(rig.page->saveConflict());
        const auto patches = rig.rig.service.requests(PATCH, kEditorSaveInvoices + "/41/finalize");
        QVERIFY(patches.at(0).header("Idempotency-Key").startsWith("invoice-41-finalize-"));
        QCOMPARE(patches.at(1).header("Idempotency-Key"), patches.at(0).header("Idempotency-Key"));
        // The whole body is compared: finalising sends the version and nothing else, so it cannot
        // slip in changed form values.
        QCOMPARE(patches.at(0).json().toObject(), QJsonObject({{"version", 3}}));

        // A new key after the conflict. Once locked, nothing of the invoice can be edited any
        // more: the editor gives way to its detail page.
        rig.rig.service.on(GET, kEditorSaveInvoices + "/41", StandInService::json(finalized));
        // The conflict does not undo the review: the command leads to the question again without
        // another check.
        rig.press("finalize");
        QTRY_VERIFY(rig.confirm());
        QTest::mouseClick(rig.confirm()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.rig.service.count(PATCH, kEditorSaveInvoices + "/41/finalize"), 3);
        QTRY_VERIFY(rig.said(QStringLiteral("Rechnung wurde finalisiert.")));
        QVERIFY(rig.rig.service.requests(PATCH, kEditorSaveInvoices + "/41/finalize")
                    .at(2)
                    .header("Idempotency-Key") != patches.at(0).header("Idempotency-Key"));
        // The depth stays 2 because the detail page takes the editor's place. The editor must be
        // deleted, not just covered.
        QTRY_VERIFY(!rig.page);
        QCOMPARE(rig.navigator->depth(), 2);
        QCOMPARE(rig.navigator->currentPage()->objectName(), QStringLiteral("invoice-detail-page"));
        QVERIFY(rig.window->findChildren<InvoiceEditorPage *>().isEmpty());
    }

    // "Prüfen", then "Entwurf speichern" with nothing changed: the check still holds, so
    // "Finalisieren" asks to finalise; a save with an edit needs a new check.
    void aSaveThatChangesNothingKeepsTheCheck()
    {
        SaveRig rig;
        InvoiceEditorStart start;
        start.document = savedDraft(3);
        // Each save raises the version, so the review cannot be tied to the version number: the
        // first save moves 3 to 4 and must keep it.
        rig.rig.service.onSequence(
            PUT, kEditorSaveInvoices + "/41",
            {StandInService::json(savedDraft(4)), StandInService::json(savedDraft(5))});
        rig.open(start);
        rig.press("review");
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);
        // Saving without a change still sends a PUT; the count of 2 further down includes this
        // one.
        rig.press("saveDraft");
        QTRY_VERIFY(rig.said(QStringLiteral("Entwurf wurde gespeichert.")));
        QTRY_VERIFY(rig.command("finalize") && rig.command("finalize")->isEnabled());
        QCOMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);
        rig.press("finalize");
        // The question is proof enough that the check was accepted. It is cancelled, so no PATCH
        // goes out and the draft can be edited further.
        QTRY_VERIFY(rig.confirm());
        QVERIFY(!rig.said(QStringLiteral("Prüfe die Rechnung vor dem Finalisieren.")));
        QTest::mouseClick(rig.confirm()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.confirm());

        rig.type(rig.page->cityField(), QStringLiteral("Wels"));
        // The review is repeated after the edit, and yet the save resets it. The order is edit,
        // check, save, so it is the save with a change that ends the check.
        rig.press("review");
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);
        rig.press("saveDraft");
        QTRY_COMPARE(rig.rig.service.count(PUT, kEditorSaveInvoices + "/41"), 2);
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::notReviewed);
    }

    void lostSaveIsRepeatedUnchanged_data()
    {
        QTest::addColumn<bool>("storedByTheLostSave");
        QTest::newRow("the lost save was stored") << true;
        QTest::newRow("someone else saved meanwhile") << false;
    }

    // A save whose answer was lost is repeated as it went, before the edits made since; when the
    // repeat meets a stale version, the stored invoice tells whether the lost save is what moved it.
    void lostSaveIsRepeatedUnchanged()
    {
        QFETCH(bool, storedByTheLostSave);
        SaveRig rig;
        InvoiceEditorStart start;
        start.document = savedDraft(3);
        QJsonObject later = savedDraft(5);
        later.insert("customerCity", "Graz");
        // The sequence tells the story: the first PUT is lost, its repeat is refused with 409, and
        // a third is answered with version 5. The third is reached only if the editor recognises
        // its own lost save.
        rig.rig.service.onSequence(
            PUT, kEditorSaveInvoices + "/41",
            {StandInService::dropped(), StandInService::error(409), StandInService::json(later)});
        rig.open(start);
        rig.type(rig.page->cityField(), QStringLiteral("Wels"));
        rig.press("saveDraft");
        QTRY_VERIFY(rig.said(unknownOutcomeNote()));
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());
        // The first body is kept whole, so the repeat can be compared field by field, version 3
        // and Wels included.
        const QJsonObject lost =
            rig.rig.service.requests(PUT, kEditorSaveInvoices + "/41").first().json().toObject();
        QCOMPARE(lost.value("customerCity").toString(), QStringLiteral("Wels"));

        // Builds what the service would hold had it stored the lost save: the sent fields, the
        // parts a PUT body lacks, and version 4 as the successor of 3.
        QJsonObject stored = lost;
        stored.insert("id", 41);
        stored.insert("status", "DRAFT");
        stored.insert("allowedActions", savedDraft().value("allowedActions"));
        stored.insert("version", 4);
        // A single differing field, Salzburg instead of Wels, is enough to show that someone else
        // moved the version.
        if (!storedByTheLostSave)
            stored.insert("customerCity", "Salzburg");
        rig.rig.service.on(GET, kEditorSaveInvoices + "/41", StandInService::json(stored));
        rig.type(rig.page->cityField(), QStringLiteral("Graz"));
        rig.press("saveDraft");
        // The 409 on the repeat makes the editor fetch the invoice. Waiting for that GET and for
        // the page to be idle makes sure the decision has been taken.
        QTRY_VERIFY(!rig.page->isBusy() && rig.rig.service.count(GET, kEditorSaveInvoices + "/41") >= 1);
        const auto puts = rig.rig.service.requests(PUT, kEditorSaveInvoices + "/41");
        // The repeat still says Wels although the field already says Graz; had it included the
        // newer edit, it could no longer be matched against the stored invoice.
        QCOMPARE(puts.at(1).json().toObject(), lost);
        // A foreign change ends in the usual conflict: no third PUT is sent, and Graz stays in the
        // field for the person to decide about.
        if (!storedByTheLostSave) {
            QCOMPARE(puts.size(), 2);
            QTRY_VERIFY(rig.page->saveConflict());
            QCOMPARE(rig.page->cityField()->text(), QStringLiteral("Graz"));
            return;
        }
        // The stored invoice matched the lost body, so the 409 is not reported. The newer edit
        // follows as a change of version 4, and its answer brings the editor to 5.
        QTRY_COMPARE(rig.rig.service.count(PUT, kEditorSaveInvoices + "/41"), 3);
        const QJsonObject edits =
            rig.rig.service.requests(PUT, kEditorSaveInvoices + "/41").at(2).json().toObject();
        QCOMPARE(edits.value("version").toInt(), 4);
        QCOMPARE(edits.value("customerCity").toString(), QStringLiteral("Graz"));
        QTRY_VERIFY(rig.said(QStringLiteral("Entwurf wurde gespeichert.")));
        QVERIFY(!rig.page->saveConflict());
        QVERIFY(!rig.page->hasUnsavedChanges());
        QCOMPARE(rig.page->document()->value("version").toInt(), 5);
    }

    // Leaving after a lost create keeps the local draft for the repeat, and the question says so.
    void leavingAfterALostCreateKeepsTheDraft()
    {
        SaveRig rig;
        rig.serveCreateLostOnce();
        rig.open();
        rig.fillNewInvoice();
        rig.press("saveDraft");
        QTRY_VERIFY(rig.said(unknownOutcomeNote()));
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());

        // A guarded pointer of the test's own turns null when the page is deleted, which shows
        // that the editor has really gone.
        QPointer<InvoiceEditorPage> editor = rig.page;
        rig.navigator->requestPop();
        QTRY_VERIFY(rig.confirm());
        // The usual warning about lost changes would be wrong here, so both the promise to keep
        // them and the absence of "verworfen" are checked.
        QVERIFY(rig.confirm()->messageLabel()->text().contains(
            QStringLiteral("bleibt mit allen Änderungen erhalten")));
        QVERIFY(!rig.confirm()->messageLabel()->text().contains(QStringLiteral("verworfen")));
        QTest::qWait(50);
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-leave-after-lost-create"));
        QTest::mouseClick(rig.confirm()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!editor);
        // Read from the draft store after the page is gone, so the values cannot come from the
        // editor's fields.
        QCOMPARE(rig.storedDraftForm(AppDraftKind::invoice).value("customerLastName").toString(),
                 QStringLiteral("Huber"));
    }

    // The customer a typed recipient gets on the way is stored, but the answer is lost. The person
    // corrects the name and saves: the create is repeated under its key with its first body, and
    // the correction follows as a change of that one customer, to which the invoice is linked.
    // Leaving meanwhile keeps the draft that names the create.
    void recipientCustomerCreatedOnceAndCorrected()
    {
        SaveRig rig;
        const QJsonObject made = json(R"({"id":12,"firstName":"Paul","lastName":"Tippfehlr",)"
                                      R"("addressLine":"Hauptstrasse 1","postalCode":"1010","city":"Wien"})");
        // Here it is the customer create that is lost, one step before the invoice. The repeat is
        // answered with the misspelt name, since that is what was sent the first time.
        rig.rig.service.onSequence(POST, QStringLiteral("/api/customers"),
                                   {StandInService::dropped(), StandInService::json(made, 201)});
        QJsonObject corrected = made;
        corrected.insert("lastName", "Tippfehler");
        rig.rig.service.on(PUT, QStringLiteral("/api/customers/12"), StandInService::json(corrected));
        QJsonObject created = savedDraft(1);
        created.insert("invoiceNumber", "RE-2026-0007");
        rig.rig.service.on(POST, kEditorSaveInvoices, StandInService::json(created, 201));
        rig.open();
        rig.fillNewInvoice();
        // Replaces the names that fillNewInvoice() typed; the rest of the recipient is kept.
        rig.retype(rig.page->firstNameField()->lineEdit(), QStringLiteral("Paul"));
        rig.retype(rig.page->lastNameField()->lineEdit(), QStringLiteral("Tippfehlr"));

        rig.press("saveDraft");
        QTRY_COMPARE(rig.rig.service.count(POST, QStringLiteral("/api/customers")), 1);
        QTRY_VERIFY(rig.said(unknownOutcomeNote()));
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());
        // While the customer's outcome is open there is no id to link, so the invoice must not be
        // sent yet.
        QCOMPARE(rig.rig.service.count(POST, kEditorSaveInvoices), 0);
        QVERIFY(!rig.page->linkedCustomer());

        // Leaving asks, and keeps the draft for the repeat.
        rig.navigator->requestPop();
        QTRY_VERIFY(rig.confirm());
        QVERIFY(rig.confirm()->messageLabel()->text().contains(
            QStringLiteral("bleibt mit allen Änderungen erhalten")));
        // Cancelling keeps the same editor open, and the attempt below goes on from its state.
        QTest::mouseClick(rig.confirm()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.confirm());

        rig.retype(rig.page->lastNameField()->lineEdit(), QStringLiteral("Tippfehler"));
        // One press sets off four requests in turn: the repeated customer create, the correction
        // by PUT, the invoice create, each waiting for the id or name the one before delivers.
        rig.press("saveDraft");
        QTRY_VERIFY(rig.page->isPersisted());
        const auto creates = rig.rig.service.requests(POST, QStringLiteral("/api/customers"));
        QCOMPARE(creates.size(), 2);
        const QByteArray key = creates.at(0).header("Idempotency-Key");
        QVERIFY(key.startsWith("customer-create-draft-"));
        QCOMPARE(creates.at(1).header("Idempotency-Key"), key);
        // The bytes are compared, not just the fields, and the body still holds "Tippfehlr"
        // although the field is already corrected.
        QCOMPARE(creates.at(1).body, creates.at(0).body);
        QCOMPARE(creates.at(1).json().toObject().value("lastName").toString(), QStringLiteral("Tippfehlr"));
        const auto changes = rig.rig.service.requests(PUT, QStringLiteral("/api/customers/12"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().json().toObject().value("lastName").toString(),
                 QStringLiteral("Tippfehler"));
        QCOMPARE(changes.first().json().toObject().value("firstName").toString(), QStringLiteral("Paul"));
        // The invoice goes out last, so it carries customer 12 and the corrected name together.
        const QJsonObject invoice = rig.rig.service.requests(POST, kEditorSaveInvoices).first().json().toObject();
        QCOMPARE(invoice.value("customerId").toInt(), 12);
        QCOMPARE(invoice.value("customerName").toString(), QStringLiteral("Paul Tippfehler"));
        QCOMPARE(rig.page->linkedCustomer()->value("lastName").toString(), QStringLiteral("Tippfehler"));
    }

    // After a lost create the editor that takes the draft up again shows no next number: the
    // repeat gets the number the service gave the invoice it stored, not the one after it.
    void restoredEditorShowsNoNextNumberWhileItsCreateIsHeld()
    {
        SaveRig rig;
        rig.serveCreateLostOnce();
        rig.open();
        rig.fillNewInvoice();
        rig.press("saveDraft");
        QTRY_VERIFY(rig.said(unknownOutcomeNote()));
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());
        // Makes sure the first editor is deleted before a second one is pushed, so the restored
        // values come from the stored draft and not from a page still alive.
        QPointer<InvoiceEditorPage> left = rig.page;
        rig.navigator->requestPop();
        QTRY_VERIFY(rig.confirm());
        QTest::mouseClick(rig.confirm()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!left);

        // The service has stored RE-2026-0007 for the lost create: its next number is the one after.
        rig.rig.service.on(GET, QStringLiteral("/api/invoices/next-number"),
                           StandInService::json(QJsonObject{{"invoiceNumber", "RE-2026-0008"}}));
        // Requests made by the first editor would spoil the count of zero below, and first()
        // further down would find the lost create instead of its repeat.
        rig.rig.service.clearLog();
        // An empty start names no draft; the new editor finds the kept one by itself and says that
        // it restored it.
        rig.push(new InvoiceEditorPage(*rig.rig.controller, InvoiceEditorStart{}));
        QTRY_VERIFY(rig.page && rig.page->draftSavingEnabled());
        QTRY_VERIFY(rig.said(QStringLiteral("Rechnungsentwurf wiederhergestellt.")));
        QCOMPARE(rig.page->lastNameField()->text(), QStringLiteral("Huber"));
        // A date typed anew asks for no number either.
        QLineEdit *date = rig.page->invoiceDateField()->lineEdit();
        // Typing the same date again counts as an edit of the date, which is a moment at which an
        // editor might ask for a number.
        rig.retype(date, date->text());
        // That something does not happen cannot be polled for. The pause gives a delayed request
        // time to go out before the log is checked.
        QTest::qWait(600);
        QCOMPARE(rig.rig.service.count(GET, QStringLiteral("/api/invoices/next-number")), 0);
        // Showing RE-2026-0008 would mislead, as the repeated create brings back RE-2026-0007. The
        // field stays empty and the helper text explains why.
        QCOMPARE(rig.page->invoiceNumberField()->text(), QString());
        QVERIFY(rig.page->automaticInvoiceNumber().isEmpty());
        QCOMPARE(rig.page->invoiceNumberField()->helperLabel()->text(),
                 QStringLiteral("Die Nummer steht fest, sobald die offene Anfrage beantwortet ist."));
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-restored-held-create"));

        // The second answer scripted by serveCreateLostOnce() is still due and now goes to the
        // restored editor, whose body again leaves the number null.
        rig.press("saveDraft");
        QTRY_VERIFY(rig.page->isPersisted());
        QCOMPARE(rig.rig.service.requests(POST, kEditorSaveInvoices).first().json().toObject().value("invoiceNumber"),
                 QJsonValue());
        QCOMPARE(rig.page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
    }

    // "PDF ansehen" in the e-mail dialog shows the preview over the dialog, not under it.
    void previewFromTheEmailDialogLiesAboveIt()
    {
        SaveRig rig;
        InvoiceEditorStart start;
        start.document = savedDraft(3);
        // Nothing but a header and an end marker: the test is about which layer lies on top, not
        // about rendered pages.
        const QByteArray pdf = "%PDF-1.4\n%%EOF\n";
        rig.rig.service.on(
            POST, kEditorSaveInvoices + "/41/preview/pdf",
            StandInService::json(QJsonObject{
                {"pdfDataUrl", "data:application/pdf;base64," + QString::fromLatin1(pdf.toBase64())}}));
        rig.rig.service.on(
            GET, kEditorSaveInvoices + "/41/email/preview",
            StandInService::json(QJsonObject{{"subject", "Rechnung"}, {"html", "<p>Hallo</p>"}}));
        rig.open(start);
        rig.press("review");
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);
        rig.press("send");
        QPushButton *openPdf = nullptr;
        QTRY_VERIFY((openPdf = rig.window->findChild<QPushButton *>("document-email-open-pdf")) &&
                    openPdf->isVisible());
        QTest::mouseClick(openPdf, Qt::LeftButton);
        DocumentPreviewPage *shown = nullptr;
        QTRY_VERIFY((shown = rig.window->findChild<DocumentPreviewPage *>()) && shown->isVisible());
        // Dialog and preview are separate layers. The topmost one must contain the preview and
        // must not contain the dialog, or the preview would be hidden beneath it.
        ModalLayer *top = ModalLayer::topmostOf(rig.window.get());
        QVERIFY(top);
        QVERIFY(top->isAncestorOf(shown));
        QVERIFY(!top->findChild<DocumentEmailDialog *>());
        // Closing it leads back to the dialog.
        QTest::mouseClick(rig.window->findChild<QPushButton *>("invoice-preview-close"), Qt::LeftButton);
        QTRY_VERIFY(!rig.window->findChild<DocumentPreviewPage *>());
        // The dialog has to outlive the preview, so the person returns to the mail being prepared.
        QVERIFY(rig.window->findChild<DocumentEmailDialog *>()->isVisible());
    }

    // The e-mail dialog's automatic finalise, answered without the invoice's id; then the
    // e-mail answers in turn. The e-mail goes to this invoice, and only the attempt that
    // finalised reads its failure as a finalised-but-not-sent state that keeps the key: the
    // next attempt's refusal drops it.
    void sendFinalisesThenMails_data()
    {
        QTest::addColumn<QList<int>>("emailStatuses");
        QTest::newRow("sent at once") << QList<int>{200};
        QTest::newRow("gateway, then refused, then sent") << QList<int>{502, 422, 200};
    }

    void sendFinalisesThenMails()
    {
        QFETCH(QList<int>, emailStatuses);
        SaveRig rig;
        InvoiceEditorStart start;
        start.document = savedDraft(3);
        QJsonObject finalized = savedDraft(4);
        // Without an id in the answer the editor has to go on with the 41 it already knows;
        // reading the missing value as a number would give 0, which is why /0/email is counted
        // below.
        finalized.remove("id");
        finalized.insert("status", "FINALIZED");
        finalized.insert("allowedActions", QJsonArray{"VIEW_PDF", "SEND", "EMAIL_PREPARE"});
        rig.rig.service.on(PATCH, kEditorSaveInvoices + "/41/finalize", StandInService::json(finalized));
        QList<StandInService::Answer> answers;
        // Turns the status list into answers, one for each expected attempt: 200 becomes a queued
        // delivery, the others plain errors.
        for (int status : emailStatuses)
            answers << (status == 200 ? StandInService::json(QJsonObject{{"deliveryStatus", "QUEUED"}})
                                      : StandInService::error(status));
        // The route has a placeholder instead of a fixed id, and the requests are counted by their
        // real path afterwards.
        rig.rig.service.onSequence(POST, QStringLiteral("/api/invoices/:id/email"), answers);
        rig.open(start);
        rig.press("review");
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);
        rig.press("send");
        DocumentEmailDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<DocumentEmailDialog *>()) && dialog->isVisible());
        dialog->recipientField()->lineEdit()->setText(QStringLiteral("office@huber.at"));
        for (int attempt = 1; attempt <= emailStatuses.size(); ++attempt) {
            QPushButton *send = nullptr;
            // Finalising and mailing run one after the other before the button is ready again, so
            // these checks allow 10 seconds instead of the default 5.
            QTRY_VERIFY_WITH_TIMEOUT(
                (send = dialog->findChild<QPushButton *>(QStringLiteral("document-email-send"))) &&
                    send->isVisible() && send->isEnabled(),
                10000);
            QTest::mouseClick(send, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(rig.rig.service.count(POST, kEditorSaveInvoices + "/41/email"), attempt,
                                      10000);
            // Waits until the failure is shown or the dialog is locked, so that the next round
            // does not click during the running attempt. The last attempt succeeds and leaves
            // nothing to wait for.
            if (attempt < emailStatuses.size())
                QTRY_VERIFY_WITH_TIMEOUT(dialog->errorText() || dialog->isLocked(), 10000);
        }
        // However many attempts the e-mail takes, the invoice is finalised once; the later ones
        // must start at the mail.
        QCOMPARE(rig.rig.service.count(PATCH, kEditorSaveInvoices + "/41/finalize"), 1);
        QCOMPARE(rig.rig.service.count(POST, kEditorSaveInvoices + "/0/email"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(rig.said(QStringLiteral("Rechnung wurde an office@huber.at gesendet.")),
                                 10000);
        // Finalised on the way: the editor gives way to the invoice's detail page.
        QTRY_VERIFY(!rig.page);
        auto *detail = qobject_cast<InvoiceDetailPage *>(rig.navigator->currentPage());
        QVERIFY(detail);
        QCOMPARE(detail->invoiceId(), 41);
        const auto attempts = rig.rig.service.requests(POST, kEditorSaveInvoices + "/41/email");
        // Only the row with 502, 422 and 200 has keys to compare. After the 502 the mail may have
        // gone out, so the key is kept; the 422 settles the matter, and the third attempt gets a
        // new one.
        if (attempts.size() == 3) {
            QCOMPARE(attempts.at(1).header("Idempotency-Key"), attempts.at(0).header("Idempotency-Key"));
            QVERIFY(attempts.at(2).header("Idempotency-Key") != attempts.at(1).header("Idempotency-Key"));
        }
    }

    // The preview renders the form as it stands, without storing it.
    void previewOfAnUnsavedInvoice()
    {
        SaveRig rig;
        const QByteArray pdf = "%PDF-1.4\n%%EOF\n";
        // The path has no invoice id, in contrast to the preview of a stored draft under /41.
        rig.rig.service.on(
            POST, kEditorSaveInvoices + "/preview/pdf",
            StandInService::json(QJsonObject{
                {"pdfDataUrl", "data:application/pdf;base64," + QString::fromLatin1(pdf.toBase64())}}));
        rig.open();
        rig.fillNewInvoice();
        rig.press("review");
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);
        QPushButton *preview = nullptr;
        // The button belongs to the review's result, so the review has to be ready before it is
        // looked up.
        QTRY_VERIFY((preview = rig.page->findChild<QPushButton *>("document-review-pdf-preview")));
        QTest::mouseClick(preview, Qt::LeftButton);
        DocumentPreviewPage *shown = nullptr;
        QTRY_VERIFY((shown = rig.window->findChild<DocumentPreviewPage *>()));
        QCOMPARE(shown->title(), QStringLiteral("Rechnungs-PDF"));
        const QJsonObject body =
            rig.rig.service.requests(POST, kEditorSaveInvoices + "/preview/pdf").last().json().toObject();
        // The typed names are joined into the customer name for the preview, without a customer
        // having been created.
        QCOMPARE(body.value("customerName").toString(), QStringLiteral("Eva Huber"));
        // An invoice that was not stored has no version to send.
        QVERIFY(!body.contains("version"));
        // Neither of the two creates may run and the page stays dirty: looking at the PDF is no
        // save.
        QCOMPARE(rig.rig.service.count(POST, kEditorSaveInvoices), 0);
        QCOMPARE(rig.rig.service.count(POST, QStringLiteral("/api/customers")), 0);
        QVERIFY(rig.page->hasUnsavedChanges());
    }
};

// Provides main() with an application object, which the widgets need. The moc output below is
// included because the test class is declared in this source file.
QTEST_MAIN(InvoiceEditorSaveTest)
#include "tst_invoice_editor_save.moc"

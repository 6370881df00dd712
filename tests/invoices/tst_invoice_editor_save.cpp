#include "core/app_controller.h"
#include "documents/document_editor_layout.h"
#include "documents/document_preview_page.h"
#include "documents/invoice_line_editor.h"
#include "invoices/document_email_dialog.h"
#include "invoices/invoice_editor_page.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/snack_messenger.h"
#include "kit/suggestion_fields.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/controller_rig.h"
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

const QString GET = QStringLiteral("GET");
const QString POST = QStringLiteral("POST");
const QString PUT = QStringLiteral("PUT");
const QString PATCH = QStringLiteral("PATCH");
const QString kInvoices = QStringLiteral("/api/invoices");

// A company whose invoices raise no plausibility findings.
QJsonObject completeCompany()
{
    return json(R"({"id":1,"name":"Tischlerei Holz","addressLine":"Werkstraße 1","postalCode":"1010",)"
                R"("city":"Wien","iban":"AT611904300234573201"})");
}

// A saved draft of that company, as the service answers it.
QJsonObject savedDraft(int version = 3)
{
    QJsonObject invoice = json(
        R"({"id":41,"companyId":1,"status":"DRAFT","invoiceNumber":"RE-2026-0041","customerName":"Huber KG",)"
        R"("customerAddressLine":"Gasse 2","customerPostalCode":"4020","customerCity":"Linz",)"
        R"("customerEmail":"office@huber.at","currency":"EUR","grossAmount":120,)"
        R"("allowedActions":["EDIT","FINALIZE","EMAIL_PREPARE","DELETE"],)"
        R"("lines":[{"description":"Wartung","quantity":1,"unitPrice":100,"taxRatePercent":20,"unitType":"FLAT"}]})");
    invoice.insert("invoiceDate", QDate::currentDate().toString(Qt::ISODate));
    invoice.insert("dueDate", QDate::currentDate().addDays(14).toString(Qt::ISODate));
    invoice.insert("version", version);
    return invoice;
}

struct SaveRig : ShellWindowRig
{
    SaveRig()
    {
        applyTestLook();
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{completeCompany()});
        rig.service.on(GET, QStringLiteral("/api/invoices/next-number"),
                       StandInService::json(QJsonObject{{"invoiceNumber", "RE-2026-0007"}}));
        rig.service.on(GET, QStringLiteral("/api/custom-units"), StandInService::json(test::page({})));
        rig.service.on(GET, QStringLiteral("/api/service-templates"),
                       StandInService::json(test::page(QJsonArray{QJsonObject{
                           {"id", 3}, {"serviceCode", "W1"}, {"name", "Wartung"}, {"unitPrice", 100}}})));
    }

    void open(InvoiceEditorStart start = {}, QSize size = QSize(1280, 900))
    {
        rig.signIn();
        showPage(new QWidget(), size);
        QObject::connect(SnackMessenger::of(window.get()), &SnackMessenger::noticeShown, window.get(),
                         [this](const AppNotice &notice) { snacks << notice.message; });
        page = new InvoiceEditorPage(*rig.controller, start);
        auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<void> { co_await on->push(pushed); };
        run(navigator, page);
        QTRY_VERIFY(page->isVisible());
    }

    void type(QLineEdit *line, const QString &text) const
    {
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    void type(AppTextField *field, const QString &text) const { type(field->lineEdit(), text); }

    // A typed private recipient and one line the catalogue knows.
    void fillNewInvoice()
    {
        QTRY_COMPARE(page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
        type(page->firstNameField(), QStringLiteral("Eva"));
        type(page->lastNameField(), QStringLiteral("Huber"));
        type(page->addressField(), QStringLiteral("Hauptstrasse 1"));
        type(page->postalCodeField(), QStringLiteral("1010"));
        InvoiceLineEditor *line = page->lineEditor(0);
        type(line->descriptionEdit(), QStringLiteral("Wartung"));
        type(line->unitPriceEdit(), QStringLiteral("100"));
    }

    // The bar rebuilds its buttons: the shown one counts.
    QPushButton *command(const QString &name) const
    {
        if (!page)
            return nullptr;
        for (auto *button : page->findChildren<QPushButton *>(QStringLiteral("document-action-") + name)) {
            if (button->isVisible())
                return button;
        }
        return nullptr;
    }

    // The bar's buttons show one turn after a rebuild.
    void press(const QString &name) const
    {
        QPushButton *button = nullptr;
        QTRY_VERIFY2((button = command(name)) && button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ConfirmDialog *confirm() const
    {
        for (auto *dialog : window->findChildren<ConfirmDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    DocumentConflictBanner *banner() const
    {
        auto *found = page ? page->findChild<DocumentConflictBanner *>() : nullptr;
        return found && found->isVisible() ? found : nullptr;
    }

    // Shown or still waiting behind the one shown.
    bool said(const QString &message) const
    {
        if (snacks.contains(message))
            return true;
        for (const AppNotice &notice : SnackMessenger::of(window.get())->waiting()) {
            if (notice.message == message)
                return true;
        }
        return false;
    }

    int snackCount() const { return int(snacks.size() + SnackMessenger::of(window.get())->waiting().size()); }

    QPointer<InvoiceEditorPage> page;
    QStringList snacks;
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
        SaveRig rig;
        rig.rig.service.on(POST, QStringLiteral("/api/customers"),
                           StandInService::json(
                               json(R"({"id":12,"firstName":"Eva","lastName":"Huber",)"
                                    R"("addressLine":"Hauptstrasse 1","postalCode":"1010","city":"Wien"})")));
        QJsonObject created = savedDraft(1);
        created.insert("invoiceNumber", "RE-2026-0007");
        rig.rig.service.onSequence(POST, kInvoices,
                                   {StandInService::dropped(), StandInService::json(created, 201)});
        rig.open();
        rig.fillNewInvoice();
        QVERIFY(rig.page->hasUnsavedChanges());

        rig.press("saveDraft");
        QTRY_COMPARE(rig.rig.service.count(POST, kInvoices), 1);
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());
        QVERIFY(!rig.page->isPersisted());
        QVERIFY(rig.page->hasUnsavedChanges());
        QCOMPARE(rig.page->lastNameField()->text(), QStringLiteral("Huber")); // input survives
        QCOMPARE(rig.page->linkedCustomer()->value("id").toInt(), 12);

        rig.press("saveDraft");
        QTRY_VERIFY(rig.page->isPersisted());
        const auto posts = rig.rig.service.requests(POST, kInvoices);
        QCOMPARE(posts.size(), 2);
        const QByteArray key = posts.at(0).header("Idempotency-Key");
        QVERIFY(key.startsWith("invoice-editor-create-"));
        QCOMPARE(posts.at(1).header("Idempotency-Key"), key);
        QCOMPARE(posts.at(1).json(), posts.at(0).json());
        QCOMPARE(rig.rig.service.count(POST, QStringLiteral("/api/customers")), 1);

        const QJsonObject body = posts.at(1).json().toObject();
        QCOMPARE(body.value("invoiceNumber"), QJsonValue());
        QCOMPARE(body.value("customerId").toInt(), 12);
        QCOMPARE(body.value("status").toString(), QStringLiteral("DRAFT"));
        QCOMPARE(body.value("netAmount").toDouble(), 100.0);
        QTRY_VERIFY(rig.said(QStringLiteral("Entwurf wurde gespeichert.")));
        QVERIFY(!rig.page->hasUnsavedChanges());
        QCOMPARE(rig.page->invoiceNumberField()->text(), QStringLiteral("RE-2026-0007"));
        // A saved draft: the service's actions decide, and a save is a PUT now.
        QTRY_VERIFY(rig.command("finalize"));
        QVERIFY(rig.command("send"));
        QVERIFY(!rig.command("prepareEmail"));
    }

    void saveCarriesTheVersionAndAConflictAsksForAReload()
    {
        SaveRig rig;
        InvoiceEditorStart start;
        start.invoice = savedDraft(3);
        rig.rig.service.on(PUT, kInvoices + "/41", StandInService::json(savedDraft(4)));
        rig.open(start);
        rig.type(rig.page->customerNameField(), QStringLiteral("Huber & Soehne KG"));
        rig.press("saveDraft");
        QTRY_VERIFY(rig.said(QStringLiteral("Entwurf wurde gespeichert.")));
        const auto put = rig.rig.service.requests(PUT, kInvoices + "/41").last();
        const QJsonObject sent = put.json().toObject();
        QVERIFY(!put.hasHeader("Idempotency-Key"));
        QCOMPARE(sent.value("version").toInt(), 3);
        QCOMPARE(sent.value("customerName").toString(), QStringLiteral("Huber & Soehne KG"));
        QVERIFY(!sent.contains("status"));
        QTRY_VERIFY(!rig.page->hasUnsavedChanges());

        // Someone else saved meanwhile: the banner, no snack, and the edits stay until reload.
        rig.rig.service.on(
            PUT, kInvoices + "/41",
            StandInService::error(409, QJsonObject{{"message", "Die Rechnung wurde geändert."}}));
        rig.snacks.clear();
        rig.type(rig.page->cityField(), QStringLiteral("Wels"));
        // Saved from further down the page: the banner on top comes into view.
        QScrollArea *scroll = scrollAreaAround(rig.page->cityField());
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        rig.press("saveDraft");
        QTRY_VERIFY(rig.page->saveConflict());
        QCOMPARE(rig.rig.service.requests(PUT, kInvoices + "/41")
                     .last()
                     .json()
                     .toObject()
                     .value("version")
                     .toInt(),
                 4);
        QTRY_VERIFY(rig.banner());
        QTRY_VERIFY(inScrolledView(rig.banner()));
        QCOMPARE(rig.snackCount(), 0);
        QCOMPARE(rig.banner()->message(),
                 DocumentConflictBanner::messageFor(QStringLiteral("Diese Rechnung")));
        QTest::qWait(100);
        QVERIFY(inScrolledView(rig.banner()));
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-1280-conflict"));

        // A failed reload keeps the banner; one that works replaces the page with the service's state.
        rig.rig.service.onSequence(GET, kInvoices + "/41",
                                   {StandInService::error(500), StandInService::json(savedDraft(5))});
        QTest::mouseClick(rig.banner()->reloadButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snackCount(), 1);
        QVERIFY(rig.page);
        QTRY_VERIFY(rig.banner() && rig.banner()->reloadButton()->isEnabled());
        QVERIFY(rig.page->saveConflict());
        QTest::mouseClick(rig.banner()->reloadButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.page);
        auto *reloaded = qobject_cast<InvoiceEditorPage *>(rig.navigator->pageAt(1));
        QVERIFY(reloaded);
        QVERIFY(!reloaded->saveConflict());
        QCOMPARE(reloaded->cityField()->text(), QStringLiteral("Linz"));
        QCOMPARE(reloaded->invoice()->value("version").toInt(), 5);
        QVERIFY(!reloaded->findChild<DocumentConflictBanner *>());
    }

    void failedSaveKeepsTheEdits()
    {
        SaveRig rig;
        InvoiceEditorStart start;
        start.invoice = savedDraft(3);
        rig.rig.service.on(PUT, kInvoices + "/41", StandInService::error(422, QJsonObject{{"message", ""}}));
        rig.open(start);
        rig.type(rig.page->cityField(), QStringLiteral("Wels"));
        rig.press("saveDraft");
        QTRY_COMPARE(rig.snackCount(), 1);
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());
        QVERIFY(rig.page->hasUnsavedChanges());
        QVERIFY(!rig.page->saveConflict());
        QCOMPARE(rig.page->cityField()->text(), QStringLiteral("Wels"));
        QCOMPARE(rig.page->invoice()->value("version").toInt(), 3);
    }

    // Finalising needs a saved and reviewed draft; a lost answer is retried under the same
    // key, and a conflict makes the next attempt a new one.
    void finaliseAfterReview()
    {
        SaveRig rig;
        InvoiceEditorStart start;
        start.invoice = savedDraft(3);
        QJsonObject finalized = savedDraft(4);
        finalized.insert("status", "FINALIZED");
        finalized.insert("allowedActions", QJsonArray{"VIEW_PDF", "SEND", "EMAIL_PREPARE"});
        rig.rig.service.onSequence(
            PATCH, kInvoices + "/41/finalize",
            {StandInService::dropped(), StandInService::error(409), StandInService::json(finalized)});
        rig.open(start);
        QTRY_VERIFY(rig.command("send"));
        QTest::qWait(100);
        saveScreenshot(rig.window.get(), QStringLiteral("invoice-editor-1280-workflow"));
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

        auto finalizeOnce = [&rig](int expectedPatches) {
            rig.press("finalize");
            QTRY_VERIFY(rig.confirm());
            QTest::mouseClick(rig.confirm()->confirmButton(), Qt::LeftButton);
            QTRY_COMPARE(rig.rig.service.count(PATCH, kInvoices + "/41/finalize"), expectedPatches);
            QTRY_VERIFY(rig.command("review") && rig.command("review")->isEnabled());
        };
        finalizeOnce(1); // the answer is lost
        finalizeOnce(2); // same key, refused as stale
        QTRY_VERIFY(rig.page->saveConflict());
        const auto patches = rig.rig.service.requests(PATCH, kInvoices + "/41/finalize");
        QVERIFY(patches.at(0).header("Idempotency-Key").startsWith("invoice-editor-finalize-"));
        QCOMPARE(patches.at(1).header("Idempotency-Key"), patches.at(0).header("Idempotency-Key"));
        QCOMPARE(patches.at(0).json().toObject(), QJsonObject({{"version", 3}}));

        finalizeOnce(3); // a new key after the conflict
        QTRY_VERIFY(rig.said(QStringLiteral("Rechnung wurde finalisiert.")));
        QVERIFY(rig.rig.service.requests(PATCH, kInvoices + "/41/finalize").at(2).header("Idempotency-Key") !=
                patches.at(0).header("Idempotency-Key"));
        QVERIFY(!rig.page->saveConflict());
        QCOMPARE(rig.page->invoice()->value("status").toString(), QStringLiteral("FINALIZED"));
        QTRY_VERIFY(!rig.command("finalize"));
        QVERIFY(!rig.command("saveDraft"));
        QVERIFY(rig.command("send"));
    }

    // "PDF ansehen" in the e-mail dialog shows the preview over the dialog, not under it.
    void previewFromTheEmailDialogLiesAboveIt()
    {
        SaveRig rig;
        InvoiceEditorStart start;
        start.invoice = savedDraft(3);
        const QByteArray pdf = "%PDF-1.4\n%%EOF\n";
        rig.rig.service.on(
            POST, kInvoices + "/41/preview/pdf",
            StandInService::json(QJsonObject{
                {"pdfDataUrl", "data:application/pdf;base64," + QString::fromLatin1(pdf.toBase64())}}));
        rig.rig.service.on(
            GET, kInvoices + "/41/email/preview",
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
        ModalLayer *top = ModalLayer::topmostOf(rig.window.get());
        QVERIFY(top);
        QVERIFY(top->isAncestorOf(shown));
        QVERIFY(!top->findChild<DocumentEmailDialog *>());
        // Closing it leads back to the dialog.
        QTest::mouseClick(rig.window->findChild<QPushButton *>("invoice-preview-close"), Qt::LeftButton);
        QTRY_VERIFY(!rig.window->findChild<DocumentPreviewPage *>());
        QVERIFY(rig.window->findChild<DocumentEmailDialog *>()->isVisible());
    }

    // The preview renders the form as it stands, without storing it.
    void previewOfAnUnsavedInvoice()
    {
        SaveRig rig;
        const QByteArray pdf = "%PDF-1.4\n%%EOF\n";
        rig.rig.service.on(
            POST, kInvoices + "/preview/pdf",
            StandInService::json(QJsonObject{
                {"pdfDataUrl", "data:application/pdf;base64," + QString::fromLatin1(pdf.toBase64())}}));
        rig.open();
        rig.fillNewInvoice();
        rig.press("review");
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);
        QPushButton *preview = nullptr;
        QTRY_VERIFY((preview = rig.page->findChild<QPushButton *>("document-review-pdf-preview")));
        QTest::mouseClick(preview, Qt::LeftButton);
        DocumentPreviewPage *shown = nullptr;
        QTRY_VERIFY((shown = rig.window->findChild<DocumentPreviewPage *>()));
        QCOMPARE(shown->title(), QStringLiteral("Rechnungs-PDF"));
        const QJsonObject body =
            rig.rig.service.requests(POST, kInvoices + "/preview/pdf").last().json().toObject();
        QCOMPARE(body.value("customerName").toString(), QStringLiteral("Eva Huber"));
        QVERIFY(!body.contains("version"));
        QCOMPARE(rig.rig.service.count(POST, kInvoices), 0);
        QCOMPARE(rig.rig.service.count(POST, QStringLiteral("/api/customers")), 0);
        QVERIFY(rig.page->hasUnsavedChanges());
    }
};

QTEST_MAIN(InvoiceEditorSaveTest)
#include "tst_invoice_editor_save.moc"

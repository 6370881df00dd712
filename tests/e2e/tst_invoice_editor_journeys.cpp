/*
 * Takes a new invoice from the empty editor to a locked document, once by e-mailing it and once by
 * finalising it and opening its PDF. Both tests go through writeInvoice(), saveInvoice(),
 * storedId() and review() in this order, because each step needs the state the one before it
 * reached. The helpers report a timeout as null, false or 0 and leave the failing to the caller's
 * QVERIFY. Both journeys end on the detail page, which replaces the editor.
 */
#include "demo/demo_data.h"
#include "documents/document_preview_page.h"
#include "documents/invoice_line_editor.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/snack_messenger.h"
#include "platform/display_settings.h"

#include <QJsonObject>
#include <QPdfDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// Signs in, opens "Neue Rechnung" from the palette and writes an invoice for a new private
// customer with one line the catalogue does not know.
InvoiceEditorPage *writeInvoice(JourneyRig &rig, QStringList &snacks)
{
    // Each wait returns null on a timeout, because the QTRY macros cannot be used in a function
    // that returns a value.
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    if (!QTest::qWaitFor([&rig] { return rig.mode() == QLatin1String("home"); }, 10000))
        return nullptr;
    if (!QTest::qWaitFor([&rig] { return !rig.controller().loading(); }, 10000))
        return nullptr;
    // Connected before the first action, so the list also holds notices that appear while the
    // invoice is written. The caller declares it and keeps it alive.
    QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                     [&snacks](const AppNotice &notice) { snacks << notice.message; });

    // Ctrl+K opens the command palette. The key goes to the app itself, not to a particular field.
    QTest::keyClick(rig.app.get(), Qt::Key_K, Qt::ControlModifier);
    if (!QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("command-palette-field")); }))
        return nullptr;
    rig.type(QStringLiteral("command-palette-field"), QStringLiteral("Neue Rechnung"));
    QWidget *action = nullptr;
    if (!QTest::qWaitFor([&] {
            // The pattern fixes only the start and the end of the row's object name, so whatever
            // stands between them does not matter.
            const QRegularExpression key(QStringLiteral("^command-palette-row-action-.*Neue Rechnung$"));
            for (QWidget *row : rig.app->findChildren<QWidget *>(key)) {
                // Hidden rows may match the name too, but a click needs one that is on screen. If
                // several are visible, the last one is taken.
                if (row->isVisible())
                    action = row;
            }
            return action != nullptr;
        }))
        return nullptr;
    QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
    InvoiceEditorPage *page = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (page = rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page"))); }))
        return nullptr;
    // The service proposes the number first.
    if (!QTest::qWaitFor([page] { return !page->automaticInvoiceNumber().isEmpty(); }))
        return nullptr;

    // The customer is typed in, not picked, so no customer record is linked at this point.
    rig.type(QStringLiteral("invoice-customer-first-name"), QStringLiteral("Eva"));
    rig.type(QStringLiteral("invoice-customer-last-name"), QStringLiteral("Journeywoman"));
    rig.type(QStringLiteral("invoice-customer-email"), QStringLiteral("eva@journey.example"));
    rig.type(QStringLiteral("invoice-customer-address"), QStringLiteral("Seeweg 4"));
    rig.type(QStringLiteral("invoice-customer-postal-code"), QStringLiteral("5020"));
    // A new invoice already has its first line, so none has to be added.
    InvoiceLineEditor *line = page->lineEditor(0);
    line->descriptionEdit()->setFocus();
    QTest::keyClicks(line->descriptionEdit(), QStringLiteral("Planung vor Ort"));
    line->unitPriceEdit()->setFocus();
    // Replaces any price already in the field. The 95 typed next is the basis of the amounts both
    // tests check.
    line->unitPriceEdit()->selectAll();
    QTest::keyClicks(line->unitPriceEdit(), QStringLiteral("95"));
    return page;
}

// Saves the new invoice; the catalogue offer is declined.
bool saveInvoice(JourneyRig &rig, InvoiceEditorPage *page)
{
    rig.click(QStringLiteral("document-action-saveDraft"));
    // The offer has to appear, because the typed line is not in the catalogue. For a line that
    // brings up no offer this helper would time out and return false.
    if (!QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("service-template-skip")); }, 10000))
        return false;
    rig.click(QStringLiteral("service-template-skip"));
    // All three conditions are needed: the invoice exists on the service, nothing typed is left
    // over, and no request is still running.
    return QTest::qWaitFor(
        [page] { return page->isPersisted() && !page->hasUnsavedChanges() && !page->isBusy(); }, 10000);
}

// Starts the review and waits until it is ready. The tests use the send and finalise actions only
// after that, so a false here has to end the test.
bool review(JourneyRig &rig, InvoiceEditorPage *page)
{
    rig.click(QStringLiteral("document-action-review"));
    return QTest::qWaitFor([page] { return page->reviewState() == DocumentEditorReviewState::ready; });
}

// Looks the editor's document up in the demo's store, so the result proves that the invoice really
// arrived there. Call it after a successful saveInvoice(); 0 means the store does not hold the id.
qint64 storedId(JourneyRig &rig, InvoiceEditorPage *page)
{
    const qint64 id = page->document()->value(QStringLiteral("id")).toInteger();
    return rig.service->store().invoices.contains(id) ? id : 0;
}

} // namespace

class TestInvoiceEditorJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    void writeSaveAndSendAnInvoice()
    {
        JourneyRig rig;
        QStringList snacks;
        InvoiceEditorPage *page = writeInvoice(rig, snacks);
        QVERIFY(page);
        rig.shot(QStringLiteral("e2e-invoice-editor-written"));
        QVERIFY(saveInvoice(rig, page));
        QTRY_VERIFY(snacks.contains(QStringLiteral("Entwurf wurde gespeichert.")));
        const qint64 id = storedId(rig, page);
        QVERIFY(id > 0);
        const QJsonObject stored = rig.service->store().invoices.value(id);
        QCOMPARE(stored.value(QStringLiteral("status")).toString(), QStringLiteral("DRAFT"));
        // One unit at 95.00 plus 20 % tax of 19.00 gives 114.00.
        QCOMPARE(stored.value(QStringLiteral("grossAmount")).toDouble(), 114.0);
        // No existing customer was picked, so an id here shows that saving linked the typed
        // customer to a record.
        QVERIFY(stored.value(QStringLiteral("customerId")).toInteger() > 0);
        QCOMPARE(page->invoiceNumberField()->text(),
                 stored.value(QStringLiteral("invoiceNumber")).toString());

        QVERIFY(review(rig, page));
        QTRY_VERIFY(rig.shown(QStringLiteral("document-action-send")));
        rig.shot(QStringLiteral("e2e-invoice-editor-saved"));
        rig.click(QStringLiteral("document-action-send"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("document-email-dialog")), 10000);
        // The invoice is still a draft, so the dialog offers to finalise it as part of sending.
        QTRY_VERIFY(rig.shown(QStringLiteral("document-email-auto-finalize")));
        // The recipient comes from the address typed into the editor; nothing is entered in the
        // dialog.
        QTRY_COMPARE(
            rig.shown<QWidget>(QStringLiteral("document-email-recipient"))->findChild<QLineEdit *>()->text(),
            QStringLiteral("eva@journey.example"));
        rig.shot(QStringLiteral("e2e-invoice-email-dialog"));
        rig.click(QStringLiteral("document-email-send"));
        // One click finalises and sends, and this wait covers both.
        QTRY_VERIFY_WITH_TIMEOUT(
            snacks.contains(QStringLiteral("Rechnung wurde an eva@journey.example gesendet.")), 15000);
        QTRY_VERIFY(!rig.shown(QStringLiteral("document-email-dialog")));
        QCOMPARE(rig.service->store().invoices.value(id).value(QStringLiteral("status")).toString(),
                 QStringLiteral("SENT"));
        // Finalised on the way, the invoice can no longer be edited: its detail page shows it.
        InvoiceDetailPage *detail = nullptr;
        // The invoice itself is part of the condition because the checks below dereference it.
        QTRY_VERIFY_WITH_TIMEOUT(
            (detail = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                detail->invoice(),
            10000);
        QCOMPARE(detail->invoiceId(), id);
        QTRY_COMPARE(detail->invoice()->value(QStringLiteral("status")).toString(), QStringLiteral("SENT"));
        QVERIFY(!rig.shown(QStringLiteral("invoice-editor-page")));
    }

    void writeReviewFinaliseAndPreview()
    {
        JourneyRig rig;
        QStringList snacks;
        InvoiceEditorPage *page = writeInvoice(rig, snacks);
        QVERIFY(page);
        QVERIFY(saveInvoice(rig, page));
        const qint64 id = storedId(rig, page);
        QVERIFY(id > 0);

        QVERIFY(review(rig, page));
        rig.click(QStringLiteral("document-action-finalize"));
        ConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"))));
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        // The store is read only after this notice, when the finalising is done.
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Rechnung wurde finalisiert.")), 10000);
        const QJsonObject stored = rig.service->store().invoices.value(id);
        QCOMPARE(stored.value(QStringLiteral("status")).toString(), QStringLiteral("FINALIZED"));
        // Finalising also has to produce the PDF that the preview opens further down.
        QCOMPARE(stored.value(QStringLiteral("pdfState")).toString(), QStringLiteral("AVAILABLE"));
        // Locked now: the editor gave way to the invoice's detail page, where nothing can be edited.
        InvoiceDetailPage *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (detail = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                !detail->isLoading() && detail->invoice(),
            10000);
        QCOMPARE(detail->invoiceId(), id);
        // That something is absent proves little while a page is loading, so these checks come
        // after the wait for the loaded invoice.
        QVERIFY(!rig.shown(QStringLiteral("invoice-editor-page")));
        QVERIFY(!rig.shown(QStringLiteral("invoice-edit-header")));
        QVERIFY(!rig.shown(QStringLiteral("invoice-add-line")));
        rig.shot(QStringLiteral("e2e-invoice-editor-finalised"));

        QTRY_VERIFY(rig.shown(QStringLiteral("invoice-action-preview")));
        rig.click(QStringLiteral("invoice-action-preview"));
        DocumentPreviewPage *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (preview = rig.shown<DocumentPreviewPage>(QStringLiteral("document-preview-page"))), 10000);
        // The page count and text are meaningful only once the PDF document reports that it is
        // ready.
        QTRY_COMPARE(preview->document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(preview->document()->pageCount(), 1);
        const QString text = preview->document()->getAllText(0).text();
        QVERIFY2(text.contains(stored.value(QStringLiteral("invoiceNumber")).toString()), qPrintable(text));
        // The PDF prints the stored 114.0 with a decimal comma and two places.
        QVERIFY2(text.contains(QStringLiteral("114,00")), qPrintable(text));
        // The checks are done by now; this pause only gives the preview time to paint before the
        // picture is taken.
        QTest::qWait(300);
        rig.shot(QStringLiteral("e2e-invoice-pdf-preview"));
    }
};

QTEST_MAIN(TestInvoiceEditorJourneys)
#include "tst_invoice_editor_journeys.moc"

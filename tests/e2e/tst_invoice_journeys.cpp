/*
 * Works on invoices the demo already holds and changes them from their detail page: payment,
 * credit note, sending by e-mail and a further line. Each test signs in on its own rig, picks a
 * fitting invoice straight from the service's store and opens it through the list or a link. Where
 * a change is saved, the store is checked first and the page after it, because the store changes
 * before the answer reaches the page. A following step has to wait for the page as well.
 */
#include "demo/demo_data.h"
#include "documents/document_email_dialog.h"
#include "documents/document_files.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_line_editor_sheet.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "kit/snack_messenger.h"
#include "kit/suggestion_fields.h"
#include "platform/display_settings.h"

#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

// An open invoice of the demo is paid, then cancelled with a credit note whose PDF opens; another
// is marked partly paid, then paid; a draft gets a further line on its detail page.
class TestInvoiceJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup()
    {
        // Drops the opener that refers to a list local to the test function. It is harmless for
        // the tests that set none.
        setDocumentFileOpenerForTesting({});
        JourneyRig::verifyEveryRequestServed();
    }

    void payAnInvoiceThenCreditIt()
    {
        QStringList opened;
        // Keeps the path for the checks at the end instead of starting a viewer; returning true
        // reports the file as opened.
        setDocumentFileOpenerForTesting([&opened](const QString &path) {
            opened.append(path);
            return true;
        });
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);

        // An open, sent invoice of the company from this year (the list's default), found by its number.
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // The year comes from the service's own date, so it fits the demo's invoices whatever the
        // test's own clock says.
        const int year = rig.service->store().today().year();
        QJsonObject target;
        // The first match is enough. The payment status has to be open, since the toggle below is
        // expected to lead to paid.
        for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
            if (QDate::fromString(invoice.value(QStringLiteral("invoiceDate")).toString(), Qt::ISODate)
                        .year() == year &&
                invoice.value(QStringLiteral("status")).toString() == QLatin1String("SENT") &&
                invoice.value(QStringLiteral("paymentStatus")).toString() == QLatin1String("OPEN") &&
                invoice.value(QStringLiteral("documentType")).toString() == QLatin1String("INVOICE")) {
                target = invoice;
                break;
            }
        }
        QVERIFY(!target.isEmpty());
        const qint64 id = target.value(QStringLiteral("id")).toInteger();
        const QString number = target.value(QStringLiteral("invoiceNumber")).toString();

        rig.click(QStringLiteral("shell-tab-Rechnungen"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("invoice-search")), 10000);
        // Searching for the number brings the invoice's card into view however long the list is.
        rig.type(QStringLiteral("invoice-search"), number);
        const QString card = QStringLiteral("invoice-card-%1").arg(id);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(card), 10000);
        rig.click(card);
        InvoiceDetailPage *page = nullptr;
        // The page can be visible before its invoice has arrived, so the wait asks for both.
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                !page->isLoading(),
            10000);
        QCOMPARE(page->invoiceId(), id);
        rig.shot(QStringLiteral("e2e-invoice-detail"));

        // Paid, as the service keeps it.
        rig.click(QStringLiteral("invoice-action-payment-toggle"));
        // The toggle only opens a confirmation; the status changes after the second click.
        QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
        rig.click(QStringLiteral("confirm-dialog-confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(
            rig.service->store().invoices.value(id).value(QStringLiteral("paymentStatus")).toString(),
            QStringLiteral("PAID"), 10000);
        // The demo stores the change before its answer reaches the page: wait for the page.
        QTRY_COMPARE_WITH_TIMEOUT(page->invoice()->value(QStringLiteral("paymentStatus")).toString(),
                                  QStringLiteral("PAID"), 10000);
        // The credit note action is used only when the page has finished loading after the payment
        // and shows the button.
        QTRY_VERIFY_WITH_TIMEOUT(
            !page->isLoading() && rig.shown(QStringLiteral("invoice-action-credit-note")), 10000);

        // The credit note cancels it and takes the page's place.
        rig.click(QStringLiteral("invoice-action-credit-note"));
        QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
        rig.click(QStringLiteral("confirm-dialog-confirm"));
        InvoiceDetailPage *credit = nullptr;
        // Both pages have the same object name. Without the comparison of ids the old page would
        // satisfy this wait at once.
        QTRY_VERIFY_WITH_TIMEOUT(
            (credit = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                credit->invoiceId() != id && !credit->isLoading(),
            10000);
        QCOMPARE(credit->invoice()->value(QStringLiteral("documentType")).toString(),
                 QStringLiteral("CREDIT_NOTE"));
        // The credit note points back to the invoice it cancels, whose own status changes in the
        // store below.
        QCOMPARE(credit->invoice()->value(QStringLiteral("creditedInvoiceId")).toInteger(), id);
        QCOMPARE(rig.service->store().invoices.value(id).value(QStringLiteral("status")).toString(),
                 QStringLiteral("CANCELLED"));
        // The credit note's page offers the way back to the credited invoice.
        QVERIFY(rig.shown(QStringLiteral("invoice-relation-credited-open")));
        rig.shot(QStringLiteral("e2e-credit-note"));

        // Its PDF is saved and handed to the desktop.
        rig.click(QStringLiteral("invoice-action-pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        // The file is named after the credit note's number, not after the original invoice's.
        QVERIFY(opened.first().endsWith(credit->invoice()->value(QStringLiteral("invoiceNumber")).toString() +
                                        QStringLiteral(".pdf")));
        QFile file(opened.first());
        // The opener received only a path, so the file is read to prove that it exists and starts
        // like a PDF.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(4) == "%PDF");
    }
    // The payment is recorded through the status choice, then through the toggle; the page keeps
    // working after each answer.
    void recordAPaymentThroughTheStatusChoice()
    {
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);

        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        QJsonObject target;
        // There is no check of the year here, unlike in the test above: the page is opened by link
        // and does not depend on what the list shows.
        for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
            if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("SENT") &&
                invoice.value(QStringLiteral("paymentStatus")).toString() == QLatin1String("OPEN") &&
                invoice.value(QStringLiteral("documentType")).toString() == QLatin1String("INVOICE")) {
                target = invoice;
                break;
            }
        }
        QVERIFY(!target.isEmpty());
        const qint64 id = target.value(QStringLiteral("id")).toInteger();
        // Reads the store anew on each call, so the polling below sees a change as soon as the
        // service makes it.
        const auto stored = [&rig, id] {
            return rig.service->store().invoices.value(id).value(QStringLiteral("paymentStatus")).toString();
        };

        rig.app->openLink(QStringLiteral("/dashboard/rechnungen/%1").arg(id));
        InvoiceDetailPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                !page->isLoading(),
            10000);

        // The separate choice button offers single statuses; the toggle used further down leads to
        // paid directly.
        rig.click(QStringLiteral("invoice-action-payment-choose"));
        QTRY_VERIFY(rig.shown(QStringLiteral("invoice-payment-status-PARTIALLY_PAID")));
        rig.click(QStringLiteral("invoice-payment-status-PARTIALLY_PAID"));
        QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
        rig.click(QStringLiteral("confirm-dialog-confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(stored(), QStringLiteral("PARTIALLY_PAID"), 10000);
        // The store may already hold the new status while the page still shows the old one, so the
        // page is polled on its own.
        QTRY_COMPARE_WITH_TIMEOUT(page->invoice()->value(QStringLiteral("paymentStatus")).toString(),
                                  QStringLiteral("PARTIALLY_PAID"), 10000);
        // The next click needs the toggle back on screen and the page done with loading, or it
        // could fall into the previous update.
        QTRY_VERIFY_WITH_TIMEOUT(
            !page->isLoading() && rig.shown(QStringLiteral("invoice-action-payment-toggle")), 10000);
        rig.shot(QStringLiteral("e2e-invoice-partly-paid"));

        rig.click(QStringLiteral("invoice-action-payment-toggle"));
        QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
        rig.click(QStringLiteral("confirm-dialog-confirm"));
        // From partly paid the toggle leads on to paid, not back to open.
        QTRY_COMPARE_WITH_TIMEOUT(stored(), QStringLiteral("PAID"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(page->invoice()->value(QStringLiteral("paymentStatus")).toString(),
                                  QStringLiteral("PAID"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        // Recording a payment updates the page in place. It must still be the same object, whereas
        // a credit note brings a new page.
        QVERIFY(rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page")) == page);
    }

    // The session ends on the service while the e-mail dialog is open: the send is answered
    // 401, the client signs out by itself, and the dialog goes with its page.
    void sessionEndsWhileTheEmailDialogIsOpen()
    {
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);

        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        qint64 id = 0;
        for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
            // The payment status does not matter here, since the invoice is only to be sent again.
            if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("SENT") &&
                invoice.value(QStringLiteral("documentType")).toString() == QLatin1String("INVOICE")) {
                id = invoice.value(QStringLiteral("id")).toInteger();
                break;
            }
        }
        QVERIFY(id > 0);
        rig.app->openLink(QStringLiteral("/dashboard/rechnungen/%1").arg(id));
        InvoiceDetailPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                !page->isLoading(),
            10000);
        rig.click(QStringLiteral("invoice-action-send"));
        DocumentEmailDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = rig.shown<DocumentEmailDialog>(QString())), 10000);
        dialog->recipientField()->lineEdit()->setText(QStringLiteral("buchhaltung@example.at"));
        QPushButton *send = nullptr;
        // A click on a disabled button does nothing, so the test waits until the dialog accepts
        // the recipient.
        QTRY_VERIFY((send = rig.shown<QPushButton>(QStringLiteral("document-email-send"))) &&
                    send->isEnabled());

        // The session is closed only now, with the dialog open and ready to send, so that the
        // refusal meets the send and not the loading of the page.
        rig.service->store().closeSession(rig.controller().token().value_or(QString()));
        QTest::mouseClick(send, Qt::LeftButton);
        // The page came from a link, so the sign-in shows through the link's own gate.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("login-form")), 10000);
        // findChildren() also returns hidden widgets, so an empty list means the dialog is really
        // gone and not just out of sight.
        QTRY_VERIFY_WITH_TIMEOUT(rig.app->findChildren<DocumentEmailDialog *>().isEmpty(), 10000);
        QVERIFY(!rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page")));
        QVERIFY(rig.shown(QStringLiteral("login-form")));
    }

    void addALineToADraft()
    {
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);

        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        QJsonObject target;
        for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
            // Only a draft can still be given a line; a finalised invoice is locked.
            if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT") &&
                invoice.value(QStringLiteral("documentType")).toString() == QLatin1String("INVOICE")) {
                target = invoice;
                break;
            }
        }
        QVERIFY(!target.isEmpty());
        const qint64 id = target.value(QStringLiteral("id")).toInteger();
        // The number of lines before the change; the checks on count, position and row below are
        // derived from it.
        const int before = int(target.value(QStringLiteral("lines")).toArray().size());

        rig.app->openLink(QStringLiteral("/dashboard/rechnungen/%1").arg(id));
        InvoiceDetailPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                !page->isLoading(),
            10000);
        QCOMPARE(page->invoiceId(), id);

        rig.click(QStringLiteral("invoice-add-line"));
        InvoiceLineEditorSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = rig.shown<InvoiceLineEditorSheet>(QStringLiteral("invoice-line-editor-sheet"))));
        // Empties the field before typing, so that no preset text, such as a quantity, mixes with
        // the new one. The text is sent as key events, as a user would enter it.
        const auto retype = [](QLineEdit *edit, const QString &text) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, text);
        };
        retype(sheet->editor()->descriptionEdit(), QStringLiteral("Anfahrt Pauschale"));
        retype(sheet->editor()->quantityEdit(), QStringLiteral("2"));
        // The price is entered with a decimal comma and has to be read as 45.50.
        retype(sheet->editor()->unitPriceEdit(), QStringLiteral("45,50"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

        // The demo keeps the line and computes the totals from all lines.
        const auto stored = [&rig, id] { return rig.service->store().invoices.value(id); };
        QTRY_COMPARE_WITH_TIMEOUT(int(stored().value(QStringLiteral("lines")).toArray().size()), before + 1,
                                  10000);
        const QJsonArray lines = stored().value(QStringLiteral("lines")).toArray();
        const QJsonObject added = lines.last().toObject();
        QCOMPARE(added.value(QStringLiteral("description")).toString(), QStringLiteral("Anfahrt Pauschale"));
        // Positions count from 1: with two lines before, the new one gets position 3.
        QCOMPARE(added.value(QStringLiteral("position")).toInt(), before + 1);
        // Adds up the net amounts of old and new lines, to compare with the total the service
        // computed.
        double net = 0;
        for (const QJsonValue &line : lines)
            net += line.toObject().value(QStringLiteral("netAmount")).toDouble();
        // Adding doubles can leave a tiny remainder, so the sum is rounded to whole cents before
        // the comparison.
        QCOMPARE(stored().value(QStringLiteral("netAmount")).toDouble(), std::round(net * 100) / 100);
        // Two units at 45.50 make 91.00 net; 20 % tax adds 18.20, which gives 109.20.
        QCOMPARE(added.value(QStringLiteral("grossAmount")).toDouble(), 109.2);

        // The page shows the saved line.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSavingLines() && !page->isLoading(), 10000);
        // Rows count from 0, so the old line count is the new row's index: after two lines, rows 0
        // and 1, the new one is row 2.
        QTRY_VERIFY(rig.shown(QStringLiteral("invoice-line-%1").arg(before)));
        QCOMPARE(page->invoice()->value(QStringLiteral("lines")).toArray().size(), before + 1);
        rig.shot(QStringLiteral("e2e-invoice-line-added"));
    }
};

QTEST_MAIN(TestInvoiceJourneys)
#include "tst_invoice_journeys.moc"

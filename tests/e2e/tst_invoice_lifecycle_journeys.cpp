/*
 * Drives the app through a JourneyRig and follows a sent invoice through two journeys: unlocking,
 * changing, finalising and sending it again, and marking it overdue and then paid. Each journey
 * builds its own rig, signs in, picks a suitable invoice from the service's store and opens its
 * detail page by link. Steps are made by clicking named controls, and their effects are checked
 * against the store, the page and the collected snack messages. Because answers arrive
 * asynchronously, a step waits for the page to settle before the next click.
 */
#include "demo/demo_data.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_line_editor_sheet.h"
#include "e2e/journey_invoice_steps.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "kit/snack_messenger.h"
#include "platform/display_settings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// Returns false when either wait runs out, so that the caller can fail its own test with QVERIFY.
// Notices are collected from the end of loading onwards; those shown during sign-in do not reach
// the list.
bool signInForLifecycle(JourneyRig &rig, QStringList &snacks)
{
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    if (!QTest::qWaitFor([&rig] { return rig.mode() == QLatin1String("home"); }, 10000) ||
        !QTest::qWaitFor([&rig] { return !rig.controller().loading(); }, 10000))
        return false;
    QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                     [&snacks](const AppNotice &notice) { snacks << notice.message; });
    return true;
}

// A sent, unpaid, not overdue invoice of the signed-in company.
QJsonObject sentInvoiceForLifecycle(JourneyRig &rig)
{
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    // "Today" is the store's date, not the system clock's. ISO dates sort as text in calendar
    // order, so "2025-03-09" is less than "2025-03-10"; an invoice due today still qualifies, and
    // one without a due date compares as empty and is passed over.
    const QString today = rig.service->store().today().toString(Qt::ISODate);
    for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
        // All five conditions must hold. The customer's address matters to the sending step, which
        // waits for a prefilled recipient.
        if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("SENT") &&
            invoice.value(QStringLiteral("paymentStatus")).toString() == QLatin1String("OPEN") &&
            invoice.value(QStringLiteral("documentType")).toString() == QLatin1String("INVOICE") &&
            invoice.value(QStringLiteral("dueDate")).toString() >= today &&
            !invoice.value(QStringLiteral("customerEmail")).toString().isEmpty())
            return invoice;
    }
    // An empty object means that no invoice fits; both tests check for it before they read the id.
    return {};
}

// Returns void because QTRY_VERIFY leaves the function with a bare return when it fails.
void confirmLifecycleDialog(JourneyRig &rig)
{
    QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
    rig.click(QStringLiteral("confirm-dialog-confirm"));
}

} // namespace

// What happens to an invoice after it went out: it is unlocked, changed, finalised and sent
// again, and its payment is followed.
class TestInvoiceLifecycleJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    // Qt Test runs this after each test function, including one that failed.
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    void unlockChangeFinaliseAndSendAgain()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLifecycle(rig, snacks));
        const QJsonObject target = sentInvoiceForLifecycle(rig);
        QVERIFY(!target.isEmpty());
        const qint64 id = target.value(QStringLiteral("id")).toInteger();
        // Reads the store afresh on each call, whereas target stays as it was before the journey
        // began.
        const auto stored = [&rig, id] { return rig.service->store().invoices.value(id); };
        const int lines = int(target.value(QStringLiteral("lines")).toArray().size());
        const int mailsBefore = int(rig.service->store().sentMails.size());
        InvoiceDetailPage *page = openInvoiceByLink(rig, id);
        QVERIFY(page);

        rig.click(QStringLiteral("invoice-action-unlock"));
        confirmLifecycleDialog(rig);
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Rechnung wurde entsperrt.")), 10000);
        // Compared as a JSON value, so a missing "locked" fails here; toBool() would turn it into
        // false and pass.
        QCOMPARE(stored().value(QStringLiteral("locked")), QJsonValue(false));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && rig.shown(QStringLiteral("invoice-add-line")), 10000);
        rig.shot(QStringLiteral("e2e-invoice-unlocked"));

        // A further line, saved on the unlocked invoice.
        rig.click(QStringLiteral("invoice-add-line"));
        InvoiceLineEditorSheet *sheet = nullptr;
        // The assignment is repeated on each poll until the sheet is shown, which leaves sheet set
        // for the steps below.
        QTRY_VERIFY((sheet = rig.shown<InvoiceLineEditorSheet>(QStringLiteral("invoice-line-editor-sheet"))));
        sheet->editor()->descriptionEdit()->setFocus();
        QTest::keyClicks(sheet->editor()->descriptionEdit(), QStringLiteral("Nachtrag Material"));
        sheet->editor()->unitPriceEdit()->setFocus();
        // Selects the present price so that the typed 20 replaces it instead of being inserted
        // into it.
        sheet->editor()->unitPriceEdit()->selectAll();
        QTest::keyClicks(sheet->editor()->unitPriceEdit(), QStringLiteral("20"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // Counted against the number taken before unlocking: an invoice that had 2 lines must now
        // have 3.
        QTRY_COMPARE_WITH_TIMEOUT(int(stored().value(QStringLiteral("lines")).toArray().size()), lines + 1,
                                  10000);
        // The store can hold the new line before the page has taken in the answer, so the page's
        // own saving and loading must end too.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSavingLines() && !page->isLoading(), 10000);

        // Finalised again: locked with the new content.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("invoice-action-finalize")), 10000);
        rig.click(QStringLiteral("invoice-action-finalize"));
        confirmLifecycleDialog(rig);
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Rechnung wurde finalisiert.")), 10000);
        QCOMPARE(stored().value(QStringLiteral("locked")), QJsonValue(true));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && rig.shown(QStringLiteral("invoice-action-send")),
                                 10000);

        // Sent again to the customer.
        rig.click(QStringLiteral("invoice-action-send"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("document-email-dialog")), 10000);
        // The named widget wraps the actual line edit. Sending waits until that field has been
        // filled, as nothing is typed into it here.
        QTRY_VERIFY(!rig.shown<QWidget>(QStringLiteral("document-email-recipient"))
                         ->findChild<QLineEdit *>()
                         ->text()
                         .isEmpty());
        rig.click(QStringLiteral("document-email-send"));
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.service->store().sentMails.size()), mailsBefore + 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("document-email-dialog")), 15000);
        QCOMPARE(stored().value(QStringLiteral("status")).toString(), QStringLiteral("SENT"));
        // Reading the last mail is sound because the count above has just grown by one; its
        // document id ties it to this invoice.
        QCOMPARE(rig.service->store().sentMails.last().value(QStringLiteral("documentId")).toInteger(), id);
        rig.shot(QStringLiteral("e2e-invoice-sent-again"));
    }

    void markOverdueThenPaid()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLifecycle(rig, snacks));
        // The chosen invoice is open and not past its due date, so OVERDUE below comes from the
        // click and not from the calendar.
        const QJsonObject target = sentInvoiceForLifecycle(rig);
        QVERIFY(!target.isEmpty());
        const qint64 id = target.value(QStringLiteral("id")).toInteger();
        const auto stored = [&rig, id] { return rig.service->store().invoices.value(id); };
        InvoiceDetailPage *page = openInvoiceByLink(rig, id);
        QVERIFY(page);

        // "Fällig" from the payment sheet.
        rig.click(QStringLiteral("invoice-action-payment-choose"));
        QTRY_VERIFY(rig.shown(QStringLiteral("invoice-payment-status-OVERDUE")));
        rig.click(QStringLiteral("invoice-payment-status-OVERDUE"));
        confirmLifecycleDialog(rig);
        QTRY_COMPARE_WITH_TIMEOUT(stored().value(QStringLiteral("paymentStatus")).toString(),
                                  QStringLiteral("OVERDUE"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Zahlungsstatus wurde geändert.")), 10000);
        // The page keeps its own invoice data, so it is checked separately from the store.
        QTRY_COMPARE_WITH_TIMEOUT(page->invoice()->value(QStringLiteral("paymentStatus")).toString(),
                                  QStringLiteral("OVERDUE"), 10000);
        rig.shot(QStringLiteral("e2e-invoice-overdue"));

        // Then paid, from the same sheet.
        QTRY_VERIFY_WITH_TIMEOUT(
            !page->isLoading() && rig.shown(QStringLiteral("invoice-action-payment-choose")), 10000);
        rig.click(QStringLiteral("invoice-action-payment-choose"));
        QTRY_VERIFY(rig.shown(QStringLiteral("invoice-payment-status-PAID")));
        rig.click(QStringLiteral("invoice-payment-status-PAID"));
        confirmLifecycleDialog(rig);
        // The snack list still holds the notice of the first change, so the store and the page are
        // what prove this second one.
        QTRY_COMPARE_WITH_TIMEOUT(stored().value(QStringLiteral("paymentStatus")).toString(),
                                  QStringLiteral("PAID"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(page->invoice()->value(QStringLiteral("paymentStatus")).toString(),
                                  QStringLiteral("PAID"), 10000);
    }
};

// Supplies main() for this test program. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestInvoiceLifecycleJourneys)
#include "tst_invoice_lifecycle_journeys.moc"

/*
 * Checks the invoice editor when its content comes from elsewhere: a draft kept over a client
 * restart, a saved invoice being duplicated, and the template of a recurring series. Each test
 * builds its own rig, signs in through signedIn() and compares the editor with what was typed or
 * with the demo service's data. collectSnacks() has to be connected before the step whose notice
 * is awaited, because earlier notices are not replayed.
 */
#include "demo/demo_data.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/rich_notes_field.h"
#include "e2e/journey_invoice_steps.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_editor_page.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/page_directory.h"
#include "kit/snack_messenger.h"
#include "platform/display_settings.h"
#include "recurring/recurring_api.h"
#include "support/await.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// Waits for the home mode and then for the controller to finish loading, up to ten seconds each.
// It returns false on a timeout because the QTRY macros leave with a bare return, which a function
// with a result cannot use; the caller's QVERIFY ends the test.
bool signedIn(JourneyRig &rig)
{
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    return QTest::qWaitFor([&rig] { return rig.mode() == QLatin1String("home"); }, 10000) &&
           QTest::qWaitFor([&rig] { return !rig.controller().loading(); }, 10000);
}

// Appends each notice's message to the caller's list. The list is held by reference and must live
// as long as the connection, which ends with the app passed as context object.
void collectSnacks(JourneyRig &rig, QStringList &snacks)
{
    QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                     [&snacks](const AppNotice &notice) { snacks << notice.message; });
}

// A customer of the company with a name, an address and an e-mail.
qint64 someCustomer(JourneyRig &rig)
{
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    for (const QJsonObject &customer : rig.service->store().customers.ofCompany(companyId)) {
        if (!customer.value(QStringLiteral("addressLine")).toString().isEmpty() &&
            !customer.value(QStringLiteral("email")).toString().isEmpty())
            return customer.value(QStringLiteral("id")).toInteger();
    }
    // Zero means that no customer qualified; the caller checks for an id above zero.
    return 0;
}

// A missing record gives 0, so a poll for a real id just keeps waiting while nothing is linked
// yet.
qint64 idOf(const std::optional<QJsonObject> &record)
{
    return record ? record->value(QStringLiteral("id")).toInteger() : 0;
}

void restart(JourneyRig &rig)
{
    rig.restartClient();
}

} // namespace

class TestInvoiceDraftJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    // Runs after each test function, when its local rig has already been destroyed.
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // A new invoice the client quits on comes back on the next start: customer, lines, notes,
    // even what was typed in the last moment.
    void anUnsavedInvoiceOutlivesTheClient()
    {
        JourneyRig rig;
        QVERIFY(signedIn(rig));
        InvoiceEditorPage *page = openNewInvoice(rig);
        QVERIFY(page);
        // What is typed below must end up in the draft, so input starts only once the page saves
        // drafts.
        QTRY_VERIFY(page->draftSavingEnabled());

        const qint64 customerId = someCustomer(rig);
        QVERIFY(customerId > 0);
        rig.click(QStringLiteral("invoice-pick-customer"));
        const QString row = QStringLiteral("customer-picker-row-") + QString::number(customerId);
        // The picker may show the customer's row at once or only offer its search field, so either
        // one ends the wait.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(row) || rig.shown(QStringLiteral("customer-picker-search")),
                                 10000);
        // Without a visible row the display name is searched for, and the wait below then expects
        // the row in both cases.
        if (!rig.shown(row)) {
            const QString name =
                rig.service->store().customers.value(customerId).value("displayName").toString();
            rig.type(QStringLiteral("customer-picker-search"), name);
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(row), 10000);
        rig.click(row);
        QTRY_COMPARE(idOf(page->linkedCustomer()), customerId);

        InvoiceLineEditor *line = page->lineEditor(0);
        line->descriptionEdit()->setFocus();
        QTest::keyClicks(line->descriptionEdit(), QStringLiteral("Logo-Entwurf"));
        line->unitPriceEdit()->setFocus();
        // Selecting everything first makes the typed 420 replace any price already in the field
        // instead of joining it.
        line->unitPriceEdit()->selectAll();
        QTest::keyClicks(line->unitPriceEdit(), QStringLiteral("420"));
        QTextEdit *notes = page->notesField()->textEdit();
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("Zahlbar ohne Abzug."));
        rig.shot(QStringLiteral("e2e-invoice-draft-typed"));

        // Quit right away, inside the draft's 350 ms.
        restart(rig);
        // There is no second sign-in here: the restarted client has to reach home with the session
        // it kept.
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
        QStringList snacks;
        // Connected before the editor opens, since the notice about the restored draft comes with
        // the opening.
        collectSnacks(rig, snacks);
        InvoiceEditorPage *again = openNewInvoice(rig);
        QVERIFY(again);
        QTRY_VERIFY(again->draftSavingEnabled());
        QTRY_VERIFY(snacks.contains(QStringLiteral("Rechnungsentwurf wiederhergestellt.")));
        // The linked customer is polled for up to ten seconds; the lines and notes below are
        // compared once, right after it.
        QTRY_COMPARE_WITH_TIMEOUT(idOf(again->linkedCustomer()), customerId, 10000);
        QCOMPARE(again->lineCount(), 1);
        QCOMPARE(again->lineDraft(0).descriptionController, QStringLiteral("Logo-Entwurf"));
        // The text 420 typed before the restart has to read back as the number 420.0.
        QCOMPARE(again->lineDraft(0).unitPrice(), 420.0);
        QCOMPARE(again->notesField()->textEdit()->toPlainText(), QStringLiteral("Zahlbar ohne Abzug."));
        // A restored draft still counts as unsaved, because nothing of it has been saved as an
        // invoice.
        QVERIFY(again->hasUnsavedChanges());
        QTRY_VERIFY_WITH_TIMEOUT(!again->automaticInvoiceNumber().isEmpty(), 10000);
        rig.shot(QStringLiteral("e2e-invoice-draft-restored"));
    }

    // "Duplizieren" on a saved invoice opens a new invoice with its lines and today's date.
    void duplicateASavedInvoice()
    {
        JourneyRig rig;
        QVERIFY(signedIn(rig));
        QStringList snacks;
        collectSnacks(rig, snacks);
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        QJsonObject source;
        // The loop has no break, so the last match in the store is used. With at least two lines
        // in the source, an editor holding a single line could not pass the count check below.
        for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
            if (invoice.value("documentType").toString() == QLatin1String("INVOICE") &&
                invoice.value("status").toString() == QLatin1String("PAID") &&
                invoice.value("lines").toArray().size() >= 2)
                source = invoice;
        }
        QVERIFY(!source.isEmpty());
        const qint64 id = source.value("id").toInteger();
        rig.app->navigator()->push(createInvoiceDetailPage(rig.controller(), id));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("invoice-action-duplicate")), 10000);
        rig.click(QStringLiteral("invoice-action-duplicate"));
        InvoiceEditorPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page"))),
                                 10000);
        // The lines are compared only after the source has loaded; before that the editor may not
        // hold them yet.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoadingSource(), 10000);
        const QString expected = QStringLiteral("Vorlage aus ") + source.value("invoiceNumber").toString() +
                                 QStringLiteral(" übernommen.");
        QTRY_VERIFY(snacks.contains(expected));
        QCOMPARE(page->lineCount(), int(source.value("lines").toArray().size()));
        // The service dates belong to the work already billed, so each copied line must come
        // without one.
        for (int i = 0; i < page->lineCount(); ++i)
            QCOMPARE(page->lineDraft(i).serviceDateController, QString());
        QCOMPARE(page->invoiceDateField()->text(), Clock::today().toString(QStringLiteral("dd.MM.yyyy")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->automaticInvoiceNumber().isEmpty(), 10000);
        // The copy takes the number proposed for a new invoice, not the one of its source.
        QCOMPARE(page->invoiceNumberField()->text(), page->automaticInvoiceNumber());
        rig.shot(QStringLiteral("e2e-invoice-duplicate"));
    }

    // A recurring series of the demo opens with its template in the editor.
    void editTheTemplateOfASeries()
    {
        JourneyRig rig;
        QVERIFY(signedIn(rig));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // The list supplies only the id; the series is then fetched singly, and that answer's
        // template is what the editor is compared with.
        const QList<QJsonObject> series = await(fetchRecurringInvoices(rig.controller(), companyId));
        QVERIFY(!series.isEmpty());
        const QJsonObject first =
            await(fetchRecurringInvoice(rig.controller(), series.first().value("id").toInteger())).toObject();
        const QJsonObject invoiceTemplate = first.value("template").toObject();
        InvoiceEditorStart start;
        // The series is handed over as the fetched record, so the editor and the checks below
        // start from the same data.
        start.recurringInvoice = first;
        auto *page = new InvoiceEditorPage(rig.controller(), start);
        rig.app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoadingSource(), 10000);
        QCOMPARE(page->lineDraft(0).descriptionController,
                 invoiceTemplate.value("lines").toArray().first().toObject().value("description").toString());
        QCOMPARE(idOf(page->linkedCustomer()), invoiceTemplate.value("customerId").toInteger());
        // The template stores its date as yyyy-MM-dd and the field shows it as dd.MM.yyyy. Unlike
        // a duplicate, the template keeps its own date instead of today's.
        QCOMPARE(page->invoiceDateField()->text(),
                 QDate::fromString(invoiceTemplate.value("invoiceDate").toString(), Qt::ISODate)
                     .toString(QStringLiteral("dd.MM.yyyy")));
        rig.shot(QStringLiteral("e2e-invoice-series-template"));
    }
};

QTEST_MAIN(TestInvoiceDraftJourneys)
#include "tst_invoice_draft_journeys.moc"

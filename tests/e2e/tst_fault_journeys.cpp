/*
 * Plants a fault on one route of the demo service, acts through the pages, and then repeats the
 * action to see what the second attempt does. The tests look at both sides: the service's store
 * tells what really happened, the widgets and snacks tell what the user was led to believe, and
 * after a fault the two may differ. breakRoute has to run before the action it is meant to
 * disturb. Version numbers and counts in the store show whether a repeat changed something twice.
 */
#include "demo/demo_data.h"
#include "demo/demo_fault.h"
#include "demo/demo_routes.h"
#include "documents/invoice_line_editor.h"
#include "e2e/journey_invoice_steps.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/app_text_field.h"
#include "kit/snack_messenger.h"
#include "kit/status_pill.h"
#include "platform/display_settings.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;
using demo::DemoFault;

namespace {

// Reads a fault from text such as "drop,POST,/api/invoices,1" and hands it to the service. Text
// that cannot be read fails the test with that text, before the optional is dereferenced. The
// journeys count on the first matching request being hit and the repeat getting through.
void breakRoute(JourneyRig &rig, const QString &fault)
{
    const std::optional<DemoFault> read = DemoFault::fromText(fault);
    QVERIFY2(read, qPrintable(fault));
    rig.service->addFault(*read);
}

// A new invoice for a private customer with one line, written in the editor.
InvoiceEditorPage *writeInvoiceForFaults(JourneyRig &rig, const QString &lastName)
{
    rig.app->openLink(QStringLiteral("/dashboard/rechnungen/neu"));
    InvoiceEditorPage *page = nullptr;
    // The function returns a pointer, so QTRY macros, which return without a value, cannot be used
    // here. A timeout gives null instead, and the callers check it.
    if (!QTest::qWaitFor(
            [&] { return (page = rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page"))); },
            10000))
        return nullptr;
    if (!QTest::qWaitFor([page] { return !page->automaticInvoiceNumber().isEmpty(); }, 10000))
        return nullptr;
    rig.type(QStringLiteral("invoice-customer-first-name"), QStringLiteral("Tina"));
    rig.type(QStringLiteral("invoice-customer-last-name"), lastName);
    rig.type(QStringLiteral("invoice-customer-email"), QStringLiteral("tina@stoerfall.example"));
    rig.type(QStringLiteral("invoice-customer-address"), QStringLiteral("Bahnhofstrasse 1"));
    rig.type(QStringLiteral("invoice-customer-postal-code"), QStringLiteral("4020"));
    InvoiceLineEditor *line = page->lineEditor(0);
    line->descriptionEdit()->setFocus();
    QTest::keyClicks(line->descriptionEdit(), QStringLiteral("Fehlersuche"));
    line->unitPriceEdit()->setFocus();
    // Selecting first makes the typed price replace what the field holds; a 0 in it would
    // otherwise remain beside the 120.
    line->unitPriceEdit()->selectAll();
    QTest::keyClicks(line->unitPriceEdit(), QStringLiteral("120"));
    return page;
}

// Presses "save" as a person would, passing over the catalogue's offer.
void pressSaveForFaults(JourneyRig &rig)
{
    rig.click(QStringLiteral("document-action-saveDraft"));
    // The offer need not come. Without it this waits the full 5 seconds and goes on, which is not
    // a failure, so the helper serves first and repeated saves alike.
    if (QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("service-template-skip")); }, 5000))
        rig.click(QStringLiteral("service-template-skip"));
}

// Counts across the whole store by part of customerName. The journeys use last names that the demo
// data must not contain, or a count of 1 would not mean one save.
int invoicesNamed(JourneyRig &rig, const QString &lastName)
{
    int count = 0;
    for (const QJsonObject &invoice : rig.service->store().invoices.all())
        count += invoice.value(QStringLiteral("customerName")).toString().contains(lastName) ? 1 : 0;
    return count;
}

int mailsFor(JourneyRig &rig, qint64 invoiceId)
{
    int count = 0;
    for (const QJsonObject &mail : rig.service->store().sentMails)
        count += mail.value(QStringLiteral("documentId")).toInteger() == invoiceId ? 1 : 0;
    return count;
}

// Gives the first invoice of the selected company with this status, or an empty object that
// callers must check for. Other document types are passed over, and a customer e-mail is required
// because the sending journey enters no address itself.
QJsonObject invoiceForFaults(JourneyRig &rig, const QString &status)
{
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
        if (invoice.value(QStringLiteral("status")).toString() == status &&
            invoice.value(QStringLiteral("documentType")).toString() == QLatin1String("INVOICE") &&
            !invoice.value(QStringLiteral("customerEmail")).toString().isEmpty())
            return invoice;
    }
    return {};
}

} // namespace

// The way to the service breaks: the answer to a step that the service has done is lost, or
// a proxy answers with its own error page. The person tries again; nothing is done twice and
// nothing typed is lost.
class TestFaultJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // The first save reaches the store while the page stays unsaved; the second must bring the
    // page to the same invoice instead of adding another.
    void createAnswerLostAfterSaving()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        InvoiceEditorPage *page = writeInvoiceForFaults(rig, QStringLiteral("Tropfenmueller"));
        QVERIFY(page);
        breakRoute(rig, QStringLiteral("drop,POST,/api/invoices,1"));
        pressSaveForFaults(rig);
        QTRY_COMPARE_WITH_TIMEOUT(invoicesNamed(rig, QStringLiteral("Tropfenmueller")), 1, 10000);
        // The snack shows that the page noticed the lost answer, and the second save has to wait
        // until the first has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!snacks.isEmpty() && !page->isBusy(), 10000);
        QVERIFY(!page->isPersisted());

        // Again: the service recognises the step and answers with what it created.
        pressSaveForFaults(rig);
        QTRY_VERIFY_WITH_TIMEOUT(page->isPersisted() && !page->isBusy(), 10000);
        QCOMPARE(invoicesNamed(rig, QStringLiteral("Tropfenmueller")), 1);
        // The page has taken over an id that exists in the store, so it is tied to the stored
        // invoice.
        QVERIFY(rig.service->store().invoices.contains(
            page->document()->value(QStringLiteral("id")).toInteger()));
    }

    // The version tells one finalising from two: a draft at version 3 has to end at 4 although the
    // dialog is confirmed twice.
    void finaliseAnswerLostAfterFinalising()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const QJsonObject draft = invoiceForFaults(rig, QStringLiteral("DRAFT"));
        QVERIFY(!draft.isEmpty());
        const qint64 id = draft.value(QStringLiteral("id")).toInteger();
        const qint64 version = draft.value(QStringLiteral("version")).toInteger();
        InvoiceDetailPage *page = openInvoiceByLink(rig, id);
        QVERIFY(page);
        breakRoute(rig, QStringLiteral("drop,PATCH,/api/invoices/:id/finalize,1"));

        rig.click(QStringLiteral("invoice-action-finalize"));
        QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
        rig.click(QStringLiteral("confirm-dialog-confirm"));
        // A lost answer is an unknown outcome: the page says the request waits and reports no failure.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("invoice-unknown-outcome")), 10000);
        QVERIFY(snacks.isEmpty());
        QCOMPARE(rig.service->store().invoices.value(id).value(QStringLiteral("status")).toString(),
                 QStringLiteral("FINALIZED"));

        // The person finalises again and is told it worked; the service finalised once.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && rig.shown(QStringLiteral("invoice-action-finalize")),
                                 10000);
        rig.click(QStringLiteral("invoice-action-finalize"));
        QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
        rig.click(QStringLiteral("confirm-dialog-confirm"));
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Rechnung wurde finalisiert.")), 10000);
        QCOMPARE(rig.service->store().invoices.value(id).value(QStringLiteral("version")).toInteger(),
                 version + 1);
        // The page's own copy may be updated later than the store, so it is waited for rather than
        // compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(page->invoice()->value(QStringLiteral("status")).toString(),
                                  QStringLiteral("FINALIZED"), 10000);
    }

    void sendAnswerLostAfterSending()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const QJsonObject finalized = invoiceForFaults(rig, QStringLiteral("FINALIZED"));
        QVERIFY(!finalized.isEmpty());
        const qint64 id = finalized.value(QStringLiteral("id")).toInteger();
        InvoiceDetailPage *page = openInvoiceByLink(rig, id);
        QVERIFY(page);
        breakRoute(rig, QStringLiteral("drop,POST,/api/invoices/:id/email,1"));

        rig.click(QStringLiteral("invoice-action-send"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("document-email-dialog")), 10000);
        // The lookup gives null until the button is shown, so the first half guards the call to
        // isEnabled; a click on a disabled button would do nothing.
        QTRY_VERIFY(rig.shown(QStringLiteral("document-email-send")) &&
                    rig.shown(QStringLiteral("document-email-send"))->isEnabled());
        rig.click(QStringLiteral("document-email-send"));
        // One mail in the store proves that the answer was lost after sending. The count is for
        // this invoice, which must not have been mailed before.
        QTRY_COMPARE_WITH_TIMEOUT(mailsFor(rig, id), 1, 10000);
        // Whether the mail went out is open: a note, no failure.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("document-email-unknown-outcome")), 10000);
        QVERIFY(!rig.shown(QStringLiteral("document-email-error")));
        rig.shot(QStringLiteral("e2e-email-answer-lost"));

        // Sending again learns that the mail went out: no second one.
        QTRY_VERIFY(rig.shown(QStringLiteral("document-email-send")) &&
                    rig.shown(QStringLiteral("document-email-send"))->isEnabled());
        rig.click(QStringLiteral("document-email-send"));
        // The closed dialog is the sign of success here; after the lost answer it had stayed open.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("document-email-dialog")), 15000);
        QCOMPARE(mailsFor(rig, id), 1);
        QCOMPARE(rig.service->store().invoices.value(id).value(QStringLiteral("status")).toString(),
                 QStringLiteral("SENT"));
    }

    // A customer decides on an offer from its link; the service stores the decision and the
    // answer is lost. The page says the outcome is unknown, the customer confirms again, and
    // the service recognises the same decision: one decision, and the page shows it.
    void publicDecisionAnswerLost()
    {
        JourneyRig rig;
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("auth"), 10000);
        const QString link = rig.service->offerStatusLink();
        // The link ends in a token and not in the id, so the token of each offer is computed and
        // compared with the end of the link. 0 remains if none fits, and the check below then
        // fails.
        qint64 offerId = 0;
        for (const QJsonObject &offer : rig.service->store().offers.all())
            if (link.endsWith(demo::offerStatusToken(offer.value(QStringLiteral("id")).toInteger())))
                offerId = offer.value(QStringLiteral("id")).toInteger();
        QVERIFY(offerId > 0);
        const qint64 version =
            rig.service->store().offers.value(offerId).value(QStringLiteral("version")).toInteger();
        breakRoute(rig, QStringLiteral("drop,POST,/api/offers/status/:token/decision,1"));

        rig.app->openLink(link);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("public-offer-accept")), 10000);
        rig.click(QStringLiteral("public-offer-accept"));
        QTRY_VERIFY(rig.shown(QStringLiteral("public-offer-decision-name")));
        rig.type(QStringLiteral("public-offer-decision-name"), QStringLiteral("Maria Mayr"));
        auto *confirm = rig.shown<QCheckBox>(QStringLiteral("public-offer-decision-confirm"));
        QVERIFY(confirm);
        // A QCheckBox answers to clicks on its indicator and text, not on empty room beside them.
        // The click lands 8 pixels from the left at half height, towards the indicator, as the
        // centre of a wide box may be blank.
        QTest::mouseClick(confirm, Qt::LeftButton, {}, QPoint(8, confirm->height() / 2));
        rig.click(QStringLiteral("public-offer-decision-submit"));

        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("public-offer-decision-held")), 10000);
        QVERIFY(!rig.shown(QStringLiteral("public-offer-decision-error")));
        QCOMPARE(rig.service->store().offers.value(offerId).value(QStringLiteral("status")).toString(),
                 QStringLiteral("ACCEPTED"));
        rig.shot(QStringLiteral("e2e-public-offer-decision-lost"));

        QTRY_VERIFY(rig.shown(QStringLiteral("public-offer-decision-submit")) &&
                    rig.shown(QStringLiteral("public-offer-decision-submit"))->isEnabled());
        // Name and tick are not entered again, so the dialog has to have kept both for this second
        // request.
        rig.click(QStringLiteral("public-offer-decision-submit"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("public-offer-status-notice")), 10000);
        QTRY_VERIFY(!rig.shown(QStringLiteral("public-offer-decision-dialog")));
        QVERIFY(!rig.shown(QStringLiteral("public-offer-accept")));
        auto *pill = rig.shown<StatusPill>(QStringLiteral("public-offer-status"));
        QVERIFY(pill);
        QCOMPARE(pill->label(), QStringLiteral("Angenommen"));
        // Stored once: the offer changed by one version.
        QCOMPARE(rig.service->store().offers.value(offerId).value(QStringLiteral("version")).toInteger(),
                 version + 1);
    }

    // Unlike the dropped answers, this fault keeps the service from acting, so the store holds no
    // such invoice after the first try. The page cannot tell the two cases apart and has to call
    // the outcome open in both.
    void proxyErrorPageShowsTheFallback()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        InvoiceEditorPage *page = writeInvoiceForFaults(rig, QStringLiteral("Proxyhuber"));
        QVERIFY(page);
        breakRoute(rig, QStringLiteral("html500,POST,/api/invoices,1"));
        pressSaveForFaults(rig);
        // A 5xx leaves open whether the service acted: the note of an unknown outcome, no page text.
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral(
                                     "Die letzte Anfrage ist ohne Antwort geblieben; ob sie angekommen ist, "
                                     "ist offen. Beim nächsten Versuch wird sie unverändert wiederholt, "
                                     "damit nichts doppelt geschieht.")),
                                 10000);
        // A tag from the proxy's HTML page would bring a '<' into a snack, so no snack may contain
        // one.
        for (const QString &snack : std::as_const(snacks))
            QVERIFY2(!snack.contains(QLatin1Char('<')), qPrintable(snack));
        rig.shot(QStringLiteral("e2e-proxy-error-page"));

        // Nothing was created and nothing typed is gone; the next try saves it once.
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(invoicesNamed(rig, QStringLiteral("Proxyhuber")), 0);
        QVERIFY(!page->isPersisted());
        QCOMPARE(rig.shown<AppTextField>(QStringLiteral("invoice-customer-last-name"))->text(),
                 QStringLiteral("Proxyhuber"));
        QCOMPARE(page->lineEditor(0)->descriptionEdit()->text(), QStringLiteral("Fehlersuche"));
        // The same content is sent again without retyping; this time it reaches the service.
        pressSaveForFaults(rig);
        QTRY_VERIFY_WITH_TIMEOUT(page->isPersisted() && !page->isBusy(), 10000);
        QCOMPARE(invoicesNamed(rig, QStringLiteral("Proxyhuber")), 1);
    }
};

QTEST_MAIN(TestFaultJourneys)
#include "tst_fault_journeys.moc"

#include "demo/demo_data.h"
#include "demo/demo_fault.h"
#include "documents/invoice_line_editor.h"
#include "e2e/journey_invoice_steps.h"
#include "e2e/journey_offer_steps.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/confirm_dialog.h"
#include "kit/snack_messenger.h"
#include "offers/offer_detail_page.h"
#include "offers/offer_list_page.h"
#include "platform/display_settings.h"
#include "support/client_idle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;
using demo::DemoFault;

namespace {

const QString kKeptUnknownNote =
    QStringLiteral("Die letzte Anfrage ist ohne Antwort geblieben; ob sie angekommen ist, ist offen. Beim "
                   "nächsten Versuch wird sie unverändert wiederholt, damit nichts doppelt geschieht.");

void dropOnce(JourneyRig &rig, const QString &method, const QString &path)
{
    DemoFault fault;
    fault.kind = DemoFault::Kind::drop;
    fault.method = method;
    fault.path = path;
    fault.times = 1;
    rig.service->addFault(fault);
}

// The customer, line and price of a new invoice, typed as a person would.
void typeKeptInvoice(JourneyRig &rig, InvoiceEditorPage *page, const QString &lastName, const QString &line)
{
    rig.type(QStringLiteral("invoice-customer-first-name"), QStringLiteral("Kurt"));
    rig.type(QStringLiteral("invoice-customer-last-name"), lastName);
    rig.type(QStringLiteral("invoice-customer-email"), QStringLiteral("kurt@kept.example"));
    rig.type(QStringLiteral("invoice-customer-address"), QStringLiteral("Haltgasse 3"));
    rig.type(QStringLiteral("invoice-customer-postal-code"), QStringLiteral("8010"));
    InvoiceLineEditor *editor = page->lineEditor(0);
    editor->descriptionEdit()->setFocus();
    QTest::keyClicks(editor->descriptionEdit(), line);
    editor->unitPriceEdit()->setFocus();
    editor->unitPriceEdit()->selectAll();
    QTest::keyClicks(editor->unitPriceEdit(), QStringLiteral("95"));
}

int keptInvoicesNamed(JourneyRig &rig, const QString &lastName)
{
    int count = 0;
    for (const QJsonObject &invoice : rig.service->store().invoices.all())
        count += invoice.value(QStringLiteral("customerName")).toString().contains(lastName) ? 1 : 0;
    return count;
}

QList<QJsonObject> keptSeriesNamed(JourneyRig &rig, const QString &lastName)
{
    QList<QJsonObject> found;
    for (const QJsonObject &series : rig.service->store().recurringInvoices.all()) {
        const QJsonObject invoiceTemplate = series.value(QStringLiteral("template")).toObject();
        if (invoiceTemplate.value(QStringLiteral("customerName")).toString().contains(lastName))
            found << series;
    }
    return found;
}

// A new invoice for the name, whose "Wiederkehrend einrichten" is stored but its answer lost; the
// dialog closed on the note. `page` is the editor, still open.
void loseNewInvoicesSeriesCreate(JourneyRig &rig, const QString &lastName, const QString &line,
                                 InvoiceEditorPage *&page)
{
    page = openNewInvoice(rig);
    QVERIFY(page);
    QTRY_VERIFY(!page->automaticInvoiceNumber().isEmpty());
    typeKeptInvoice(rig, page, lastName, line);
    dropOnce(rig, QStringLiteral("POST"), QStringLiteral("/api/recurring-invoices"));
    rig.click(QStringLiteral("document-action-setupRecurring"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-dialog")), 10000);
    rig.click(QStringLiteral("recurring-save"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-unknown-outcome")), 10000);
    QCOMPARE(keptSeriesNamed(rig, lastName).size(), 1);
    rig.click(QStringLiteral("recurring-cancel"));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("recurring-dialog")), 10000);
}

// Leaves the editor by its back control, giving up what it holds when it asks.
bool leaveKeptEditor(JourneyRig &rig, InvoiceEditorPage *page)
{
    QPointer<InvoiceEditorPage> left(page);
    rig.click(QStringLiteral("document-editor-back"));
    if (QTest::qWaitFor([&rig] { return rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog")); }, 3000))
        QTest::mouseClick(rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"))->confirmButton(),
                          Qt::LeftButton);
    return QTest::qWaitFor([&left] { return !left || !left->isVisible(); }, 10000);
}

void pressKeptSave(JourneyRig &rig)
{
    rig.click(QStringLiteral("document-action-saveDraft"));
    if (QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("service-template-skip")); }, 3000))
        rig.click(QStringLiteral("service-template-skip"));
}

} // namespace

// The answer to a step that the service has done is lost on the way; the person goes on as a
// person would (leaves and comes back, tries again, starts the next one). Every intended action
// happens once, and nothing of one lands on another.
class TestKeptRequestJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // A new invoice's create is stored but its answer lost. The person leaves the editor, takes
    // the draft up again in a new editor and saves: the same create, one invoice.
    void editorCreateResumedFromItsDraft()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        InvoiceEditorPage *page = openNewInvoice(rig);
        QVERIFY(page);
        QTRY_VERIFY(page->draftSavingEnabled());
        typeKeptInvoice(rig, page, QStringLiteral("Wiederaufnahme"), QStringLiteral("Beratung"));
        dropOnce(rig, QStringLiteral("POST"), QStringLiteral("/api/invoices"));
        pressKeptSave(rig);
        QTRY_COMPARE_WITH_TIMEOUT(keptInvoicesNamed(rig, QStringLiteral("Wiederaufnahme")), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 10000);
        // An open outcome, not a failure.
        QTRY_VERIFY(rig.said(snacks, kKeptUnknownNote));
        QVERIFY(!snacks.contains(QStringLiteral("Die Rechnung konnte nicht erstellt werden.")));
        QVERIFY(!page->isPersisted());

        // Leaves the editor; its draft stays for the open create.
        QVERIFY(leaveKeptEditor(rig, page));

        InvoiceEditorPage *again = openNewInvoice(rig);
        QVERIFY(again);
        QTRY_VERIFY_WITH_TIMEOUT(again->draftSavingEnabled(), 10000);
        QTRY_VERIFY(rig.said(snacks, QStringLiteral("Rechnungsentwurf wiederhergestellt.")));
        // The held create gets the number the service gave the invoice it stored; the next one
        // is not this invoice's, and none is shown until the repeat answers.
        QString storedNumber;
        for (const QJsonObject &invoice : rig.service->store().invoices.all())
            if (invoice.value(QStringLiteral("customerName"))
                    .toString()
                    .contains(QStringLiteral("Wiederaufnahme")))
                storedNumber = invoice.value(QStringLiteral("invoiceNumber")).toString();
        QVERIFY(!storedNumber.isEmpty());
        QVERIFY(waitUntilClientIdle(rig.controller().api()));
        QCOMPARE(again->invoiceNumberField()->text(), QString());
        QVERIFY(again->automaticInvoiceNumber().isEmpty());
        pressKeptSave(rig);
        QTRY_VERIFY_WITH_TIMEOUT(again->isPersisted() && !again->isBusy(), 10000);
        QCOMPARE(keptInvoicesNamed(rig, QStringLiteral("Wiederaufnahme")), 1);
        QVERIFY(rig.service->store().invoices.contains(
            again->document()->value(QStringLiteral("id")).toInteger()));
        QCOMPARE(again->invoiceNumberField()->text(), storedNumber);
    }

    // An offer's conversion is stored but its answer lost. The page says the outcome is open;
    // converting again opens the invoice that was made: one conversion.
    void conversionAnswerLost()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        qint64 offerId = 0;
        for (const QJsonObject &offer : rig.service->store().offers.ofCompany(companyId)) {
            if (offer.value(QStringLiteral("status")).toString() == QLatin1String("ACCEPTED") &&
                !offer.contains(QStringLiteral("convertedInvoiceId"))) {
                offerId = offer.value(QStringLiteral("id")).toInteger();
                break;
            }
        }
        QVERIFY(offerId > 0);
        const int invoicesBefore = int(rig.service->store().invoices.ofCompany(companyId).size());
        rig.app->openLink(QStringLiteral("/dashboard/angebote/%1").arg(offerId));
        OfferDetailPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = rig.shown<OfferDetailPage>(QStringLiteral("offer-detail-page"))) &&
                                     !page->isLoading() && page->offer(),
                                 10000);
        dropOnce(rig, QStringLiteral("POST"), QStringLiteral("/api/offers/:id/invoice"));

        auto convert = [&rig] {
            const QString key = QStringLiteral("offer-action-create-invoice");
            QTRY_VERIFY_WITH_TIMEOUT(rig.shown(key) && rig.shown(key)->isEnabled(), 10000);
            rig.click(key);
            QTRY_VERIFY(rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog")));
            QTest::mouseClick(rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"))->confirmButton(),
                              Qt::LeftButton);
        };
        convert();
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("offer-unknown-outcome")), 10000);
        QCOMPARE(int(rig.service->store().invoices.ofCompany(companyId).size()), invoicesBefore + 1);
        QVERIFY(snacks.isEmpty() || !snacks.last().contains(QStringLiteral("nicht")));
        rig.shot(QStringLiteral("e2e-conversion-answer-lost"));

        convert();
        InvoiceDetailPage *invoicePage = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (invoicePage = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))), 10000);
        QCOMPARE(int(rig.service->store().invoices.ofCompany(companyId).size()), invoicesBefore + 1);
        const qint64 made =
            rig.service->store().offers.value(offerId).value("convertedInvoiceId").toInteger();
        QCOMPARE(invoicePage->invoiceId(), made);
    }

    // A series is stored but its answer lost; the person corrects the invoice and sets the
    // series up again. The same invoice's series: its create is repeated, then corrected, and
    // there is one series, holding the corrected invoice.
    void seriesCorrectedAfterItsAnswerWasLost()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        InvoiceEditorPage *page = nullptr;
        loseNewInvoicesSeriesCreate(rig, QStringLiteral("Serienkorrektur"), QStringLiteral("Wartung alt"),
                                    page);
        if (QTest::currentTestFailed())
            return;

        // The invoice corrected: another line text and price.
        InvoiceLineEditor *editor = page->lineEditor(0);
        editor->descriptionEdit()->setFocus();
        editor->descriptionEdit()->selectAll();
        QTest::keyClicks(editor->descriptionEdit(), QStringLiteral("Wartung korrigiert"));
        editor->unitPriceEdit()->setFocus();
        editor->unitPriceEdit()->selectAll();
        QTest::keyClicks(editor->unitPriceEdit(), QStringLiteral("120"));
        rig.click(QStringLiteral("document-action-setupRecurring"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-dialog")), 10000);
        rig.click(QStringLiteral("recurring-save"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-detail-page")), 10000);
        rig.shot(QStringLiteral("e2e-series-corrected"));

        const QList<QJsonObject> series = keptSeriesNamed(rig, QStringLiteral("Serienkorrektur"));
        QCOMPARE(series.size(), 1);
        const QJsonArray lines = series.first()
                                     .value(QStringLiteral("template"))
                                     .toObject()
                                     .value(QStringLiteral("lines"))
                                     .toArray();
        QCOMPARE(lines.size(), 1);
        const QJsonObject line = lines.first().toObject();
        QCOMPARE(line.value(QStringLiteral("description")).toString(), QStringLiteral("Wartung korrigiert"));
        QCOMPARE(line.value(QStringLiteral("unitPrice")).toDouble(), 120.0);
    }

    // A series for one invoice is stored but its answer lost; then a series for another invoice
    // is set up. Each invoice gets one series of its own, and the second carries its own customer.
    void seriesOfTwoInvoices()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        InvoiceEditorPage *first = openNewInvoice(rig);
        QVERIFY(first);
        QTRY_VERIFY(!first->automaticInvoiceNumber().isEmpty());
        typeKeptInvoice(rig, first, QStringLiteral("Serieneins"), QStringLiteral("Wartung A"));
        dropOnce(rig, QStringLiteral("POST"), QStringLiteral("/api/recurring-invoices"));
        rig.click(QStringLiteral("document-action-setupRecurring"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-dialog")), 10000);
        rig.click(QStringLiteral("recurring-save"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-unknown-outcome")), 10000);
        QCOMPARE(keptSeriesNamed(rig, QStringLiteral("Serieneins")).size(), 1);
        rig.shot(QStringLiteral("e2e-series-answer-lost"));
        rig.click(QStringLiteral("recurring-cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("recurring-dialog")), 10000);

        // The person leaves this invoice, whose draft stays for the open series, then throws its
        // values away and writes another one with a series.
        QVERIFY(leaveKeptEditor(rig, first));
        InvoiceEditorPage *second = openNewInvoice(rig);
        QVERIFY(second);
        QTRY_VERIFY(rig.said(snacks, QStringLiteral("Rechnungsentwurf wiederhergestellt.")));
        rig.click(QStringLiteral("invoice-discard-values"));
        QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
        rig.click(QStringLiteral("confirm-dialog-confirm"));
        QTRY_VERIFY(!second->hasUnsavedChanges());
        QTRY_VERIFY(!second->automaticInvoiceNumber().isEmpty());
        typeKeptInvoice(rig, second, QStringLiteral("Serienzwei"), QStringLiteral("Wartung B"));
        rig.click(QStringLiteral("document-action-setupRecurring"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-dialog")), 10000);
        QVERIFY(!rig.shown(QStringLiteral("recurring-unknown-outcome")));
        rig.click(QStringLiteral("recurring-save"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-detail-page")), 10000);

        const QList<QJsonObject> one = keptSeriesNamed(rig, QStringLiteral("Serieneins"));
        const QList<QJsonObject> two = keptSeriesNamed(rig, QStringLiteral("Serienzwei"));
        QCOMPARE(one.size(), 1);
        QCOMPARE(two.size(), 1);
        QVERIFY(one.first().value(QStringLiteral("id")) != two.first().value(QStringLiteral("id")));
        const QJsonArray lines =
            two.first().value(QStringLiteral("template")).toObject().value(QStringLiteral("lines")).toArray();
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.first()
                    .toObject()
                    .value(QStringLiteral("description"))
                    .toString()
                    .contains(QStringLiteral("Wartung B")));
    }

    // A series set up from an invoice's detail page is stored but its answer lost. The person
    // cancels, leaves the editor (the question names the series), and sets the series up again
    // from the same invoice: the copy is named by its invoice, the create is repeated, one series.
    void seriesOfAnInvoiceSetUpAgainAfterLeaving()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        qint64 invoiceId = 0;
        for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
            if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT") &&
                invoice.value(QStringLiteral("documentType")).toString() != QLatin1String("CREDIT_NOTE") &&
                invoice.value(QStringLiteral("customerId")).toInteger() > 0 &&
                !invoice.value(QStringLiteral("lines")).toArray().isEmpty()) {
                invoiceId = invoice.value(QStringLiteral("id")).toInteger();
                break;
            }
        }
        QVERIFY(invoiceId > 0);
        const int seriesBefore = int(rig.service->store().recurringInvoices.all().size());
        rig.app->openLink(QStringLiteral("/dashboard/rechnungen/%1").arg(invoiceId));

        auto openCopy = [&rig]() -> InvoiceEditorPage * {
            const QString action = QStringLiteral("invoice-action-recurring");
            if (!QTest::qWaitFor([&] { return rig.shown(action) && rig.shown(action)->isEnabled(); }, 10000))
                return nullptr;
            rig.click(action);
            InvoiceEditorPage *editor = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        editor = rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page"));
                        return editor && !editor->isLoadingSource();
                    },
                    10000))
                return nullptr;
            return editor;
        };
        auto saveSeries = [&rig] {
            rig.click(QStringLiteral("document-action-setupRecurring"));
            QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-dialog")), 10000);
            rig.click(QStringLiteral("recurring-save"));
        };

        InvoiceEditorPage *copy = openCopy();
        QVERIFY(copy);
        dropOnce(rig, QStringLiteral("POST"), QStringLiteral("/api/recurring-invoices"));
        saveSeries();
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-unknown-outcome")), 10000);
        QCOMPARE(int(rig.service->store().recurringInvoices.all().size()), seriesBefore + 1);
        rig.click(QStringLiteral("recurring-cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("recurring-dialog")), 10000);

        // "Zurück": the question says the series is open, and leaving throws nothing away.
        QPointer<InvoiceEditorPage> left(copy);
        rig.click(QStringLiteral("document-editor-back"));
        ConfirmDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"))),
                                 3000);
        QVERIFY(question->messageLabel()->text().contains(QStringLiteral("Serie")));
        QCOMPARE(question->confirmButton()->text(), QStringLiteral("Verlassen"));
        rig.shot(QStringLiteral("e2e-series-leave-question"));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!left, 10000);

        InvoiceEditorPage *again = openCopy();
        QVERIFY(again);
        saveSeries();
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-detail-page")), 10000);
        QCOMPARE(int(rig.service->store().recurringInvoices.all().size()), seriesBefore + 1);
        QVERIFY(
            !snacks.contains(QStringLiteral("Die wiederkehrende Rechnung konnte nicht gespeichert werden.")));
    }

    // "Wiederkehrend einrichten" in a new invoice is stored but its answer lost; the person saves
    // the invoice. Its stored editor still offers the series and repeats the held create: one series.
    void seriesOfANewInvoiceFinishedFromItsStoredEditor()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        InvoiceEditorPage *page = nullptr;
        loseNewInvoicesSeriesCreate(rig, QStringLiteral("Serienspeicher"), QStringLiteral("Wartung C"), page);
        if (QTest::currentTestFailed())
            return;

        pressKeptSave(rig);
        QTRY_VERIFY_WITH_TIMEOUT(page->isPersisted() && !page->isBusy(), 10000);
        QVERIFY(rig.service->store().invoices.contains(
            page->document()->value(QStringLiteral("id")).toInteger()));
        const QString finish = QStringLiteral("document-action-setupRecurring");
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(finish) && rig.shown(finish)->isEnabled(), 10000);
        rig.click(finish);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-dialog")), 10000);
        rig.click(QStringLiteral("recurring-save"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-detail-page")), 10000);
        QCOMPARE(keptSeriesNamed(rig, QStringLiteral("Serienspeicher")).size(), 1);
    }

    // "Annehmen" on the offer list, then "Ablehnen" on the same offer while the first decision
    // runs: the second cannot start, one decision is stored, and nothing says it was declined.
    void oneDecisionWhileTheFirstRuns()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        OfferListPage *list = openOfferList(rig);
        QVERIFY(list);
        const QRegularExpression acceptKey(QStringLiteral("^offer-accept-(\\d+)$"));
        qint64 offerId = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QPushButton *button : list->findChildren<QPushButton *>(acceptKey)) {
                    const qint64 id = acceptKey.match(button->objectName()).captured(1).toLongLong();
                    if (button->isVisible() && rig.shown(QStringLiteral("offer-decline-%1").arg(id))) {
                        offerId = id;
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        const QString decline = QStringLiteral("offer-decline-%1").arg(offerId);
        // The decision is stored at once; its answer comes late, so that it is still running.
        DemoFault slow;
        slow.kind = DemoFault::Kind::delay;
        slow.method = QStringLiteral("PATCH");
        slow.path = QStringLiteral("/api/offers/:id/status");
        slow.delayMs = 3000;
        slow.times = 1;
        rig.service->addFault(slow);

        rig.click(QStringLiteral("offer-accept-%1").arg(offerId));
        QTRY_VERIFY(rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog")));
        QTest::mouseClick(rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"))->confirmButton(),
                          Qt::LeftButton);
        QTRY_VERIFY(rig.shown(decline) && !rig.shown(decline)->isEnabled());
        QTest::mouseClick(rig.shown(decline), Qt::LeftButton);
        QVERIFY(!rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog")));
        rig.shot(QStringLiteral("e2e-offer-decision-running"));

        QTRY_VERIFY_WITH_TIMEOUT(rig.said(snacks, QStringLiteral("Angebot wurde als angenommen markiert.")),
                                 15000);
        QCOMPARE(rig.service->store().offers.value(offerId).value(QStringLiteral("status")).toString(),
                 QStringLiteral("ACCEPTED"));
        QVERIFY(!rig.said(snacks, QStringLiteral("Angebot wurde als abgelehnt markiert.")));
    }
};

QTEST_MAIN(TestKeptRequestJourneys)
#include "tst_kept_request_journeys.moc"

#include "core/app_controller.h"
#include "core/keyed_request.h"
#include "demo/demo_data.h"
#include "demo/demo_fault.h"
#include "e2e/journey_invoice_steps.h"
#include "e2e/journey_offer_steps.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/page_directory.h"
#include "offers/offer_detail_page.h"
#include "offers/offer_list_page.h"
#include "platform/display_settings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The demo holds the step before it serves it, until the test ends the hold
// (`DemoService::endStalls`): the step still runs, and the invoice is still a draft, while the
// person looks at another page of the document, however long that page takes to load.
void documentChangeHeldRoute(JourneyRig &rig, const QString &method, const QString &path)
{
    demo::DemoFault held;
    held.kind = demo::DemoFault::Kind::stall;
    held.method = method;
    held.path = path;
    held.delayMs = 60000;
    held.times = 1;
    rig.service->addFault(held);
}

QJsonObject documentChangeDraftInvoice(JourneyRig &rig)
{
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
        if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT") &&
            invoice.value(QStringLiteral("documentType")).toString() == QLatin1String("INVOICE") &&
            invoice.value(QStringLiteral("customerId")).toInteger() > 0)
            return invoice;
    }
    return {};
}

// Finalises the shown invoice through its own tile and question; the demo holds the step until
// `DemoService::endStalls`.
void documentChangeStartFinalise(JourneyRig &rig, qint64 id)
{
    documentChangeHeldRoute(rig, QStringLiteral("PATCH"), QStringLiteral("/api/invoices/:id/finalize"));
    rig.click(QStringLiteral("invoice-action-finalize"));
    QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
    rig.click(QStringLiteral("confirm-dialog-confirm"));
    QTRY_VERIFY_WITH_TIMEOUT(changeRuns(rig.controller(), keptSubject(KeptEntity::invoice, id)), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.service->stalledRequests(), 1, 10000);
}

QString documentChangeStatus(const InvoiceDetailPage *page)
{
    return page && page->invoice() ? page->invoice()->value(QStringLiteral("status")).toString() : QString();
}

} // namespace

// A change belongs to its document, not to the page that started it: every other page of the
// document waits while it runs and shows its outcome when it ends.
class DocumentChangeJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    void secondDetailPageWaitsForTheChange_data()
    {
        QTest::addColumn<bool>("firstPageStays");
        QTest::newRow("over the page that finalises") << true;
        // "Zurück" and the same invoice again from a link: the page that finalises has gone.
        QTest::newRow("after the page that finalises went") << false;
    }

    void secondDetailPageWaitsForTheChange()
    {
        QFETCH(bool, firstPageStays);
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const QJsonObject draft = documentChangeDraftInvoice(rig);
        QVERIFY2(!draft.isEmpty(), "the demo has no draft invoice");
        const qint64 id = draft.value(QStringLiteral("id")).toInteger();
        QPointer<InvoiceDetailPage> first = openInvoiceByLink(rig, id);
        QVERIFY(first);
        documentChangeStartFinalise(rig, id);

        QPointer<InvoiceDetailPage> second;
        if (firstPageStays) {
            auto *page = qobject_cast<InvoiceDetailPage *>(createInvoiceDetailPage(rig.controller(), id));
            QVERIFY(page);
            second = page;
            rig.app->navigator()->push(page);
        } else {
            rig.app->openLink(QStringLiteral("/dashboard/rechnungen/%1").arg(id));
            QTRY_VERIFY(!first);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            (second = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                second != first && !second->isLoading(),
            10000);
        QVERIFY(changeRuns(rig.controller(), keptSubject(KeptEntity::invoice, id)));

        // While it runs, nothing that would change the invoice can be pressed; its PDF can.
        QCOMPARE(documentChangeStatus(second), QStringLiteral("DRAFT"));
        QVERIFY(second->isChanging());
        QWidget *finalize = rig.shown(QStringLiteral("invoice-action-finalize"));
        QVERIFY(finalize);
        QVERIFY(!finalize->isEnabled());
        if (QWidget *remove = rig.shown(QStringLiteral("invoice-action-delete")))
            QVERIFY(!remove->isEnabled());
        if (QWidget *pdf = rig.shown(QStringLiteral("invoice-action-preview")))
            QVERIFY(pdf->isEnabled());

        // Its end shows on the page in front, without F5.
        rig.service->endStalls();
        QTRY_COMPARE_WITH_TIMEOUT(documentChangeStatus(second), QStringLiteral("FINALIZED"), 15000);
        QVERIFY(!second->isChanging());
        QCOMPARE(rig.service->store().invoices.value(id).value(QStringLiteral("status")).toString(),
                 QStringLiteral("FINALIZED"));
        QTRY_VERIFY(!rig.shown(QStringLiteral("invoice-action-finalize")));
        if (firstPageStays) {
            QVERIFY(rig.app->navigator()->pop());
            QTRY_VERIFY(first && first->isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(documentChangeStatus(first), QStringLiteral("FINALIZED"), 10000);
        }
    }

    // The editor of the document opened while its detail page finalises: its fields wait, and once
    // the invoice is finalised the editor gives way to the detail page.
    void editorWaitsForTheChange()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const QJsonObject draft = documentChangeDraftInvoice(rig);
        QVERIFY2(!draft.isEmpty(), "the demo has no draft invoice");
        const qint64 id = draft.value(QStringLiteral("id")).toInteger();
        QPointer<InvoiceDetailPage> detail = openInvoiceByLink(rig, id);
        QVERIFY(detail && detail->invoice());
        const QJsonObject stored = *detail->invoice();
        documentChangeStartFinalise(rig, id);

        QPointer<QWidget> editor = createInvoiceEditorPage(rig.controller(), stored);
        rig.app->navigator()->push(editor);
        QTRY_VERIFY_WITH_TIMEOUT(editor && editor->isVisible(), 10000);
        QList<QLineEdit *> fields;
        for (QLineEdit *field : editor->findChildren<QLineEdit *>())
            if (field->isVisible())
                fields << field;
        QVERIFY(!fields.isEmpty());
        for (QLineEdit *field : std::as_const(fields))
            QVERIFY2(!field->isEnabled(), qPrintable(field->objectName()));
        QWidget *save = rig.shown(QStringLiteral("document-action-saveDraft"));
        QVERIFY(!save || !save->isEnabled());

        // Finalised elsewhere: nothing of it can be edited here any more, and its detail page says so.
        rig.service->endStalls();
        QTRY_VERIFY_WITH_TIMEOUT(!editor || !editor->isVisible(), 15000);
        InvoiceDetailPage *shown = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (shown = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                shown->invoiceId() == id && documentChangeStatus(shown) == QLatin1String("FINALIZED"),
            10000);
    }

    // The offer list's row of an offer accepted on its detail page, left before the answer came.
    void listRowWaitsForTheChange()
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
                    if (button->isVisible() && button->isEnabled())
                        offerId = acceptKey.match(button->objectName()).captured(1).toLongLong();
                }
                return offerId > 0;
            }(),
            10000);
        const QString accept = QStringLiteral("offer-accept-%1").arg(offerId);

        QPointer<QWidget> detail = createOfferDetailPage(rig.controller(), offerId);
        rig.app->navigator()->push(detail);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<OfferDetailPage *>(detail.data()) &&
                                     !qobject_cast<OfferDetailPage *>(detail.data())->isLoading(),
                                 10000);
        documentChangeHeldRoute(rig, QStringLiteral("PATCH"), QStringLiteral("/api/offers/:id/status"));
        QString pressed;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QString &key :
                     {QStringLiteral("offer-action-accept"), QStringLiteral("offer-accept-action")})
                    if (QWidget *button = rig.shown(key); button && button->isEnabled())
                        pressed = key;
                return !pressed.isEmpty();
            }(),
            10000);
        rig.click(pressed);
        if (QTest::qWaitFor([&] { return rig.shown(QStringLiteral("confirm-dialog-confirm")) != nullptr; },
                            3000))
            rig.click(QStringLiteral("confirm-dialog-confirm"));
        const QString subject = keptSubject(KeptEntity::offer, offerId);
        QTRY_VERIFY_WITH_TIMEOUT(changeRuns(rig.controller(), subject), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.service->stalledRequests(), 1, 10000);

        // "Zurück" while it runs: the row waits for it.
        QVERIFY(rig.app->navigator()->requestPop());
        QTRY_VERIFY(!detail && list->isVisible());
        QVERIFY(changeRuns(rig.controller(), subject));
        QTRY_VERIFY(rig.shown(accept));
        QVERIFY(!rig.shown(accept)->isEnabled());
        QWidget *decline = rig.shown(QStringLiteral("offer-decline-%1").arg(offerId));
        QVERIFY(!decline || !decline->isEnabled());

        // Its end shows in the row without F5: decided, no decision offered any more.
        rig.service->endStalls();
        QTRY_VERIFY_WITH_TIMEOUT(!changeRuns(rig.controller(), subject), 15000);
        QCOMPARE(rig.service->store().offers.value(offerId).value(QStringLiteral("status")).toString(),
                 QStringLiteral("ACCEPTED"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(accept), 10000);
        QVERIFY(!rig.shown(QStringLiteral("offer-decline-%1").arg(offerId)));
    }
};

QTEST_MAIN(DocumentChangeJourneys)
#include "tst_document_change_journeys.moc"

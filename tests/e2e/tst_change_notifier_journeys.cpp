#include "core/app_controller.h"
#include "core/keyed_request.h"
#include "demo/demo_data.h"
#include "demo/demo_documents.h"
#include "demo/demo_fault.h"
#include "dunning/dunning_page.h"
#include "e2e/journey_invoice_steps.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_batch_send_dialog.h"
#include "invoices/invoice_batch_send_run.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_list_page.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "offers/offer_list_page.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/client_idle.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoFault;

namespace {

// The requests the demo serves from the moment it is made, by method and path.
class ChangeNotifierServed
{
public:
    explicit ChangeNotifierServed(JourneyRig &rig)
    {
        QObject::connect(rig.service.get(), &demo::DemoService::served, &m_context,
                         [this](const QString &method, const QString &path, int) {
                             m_served.append(method + QLatin1Char(' ') + path);
                         });
    }
    int total() const { return int(m_served.size()); }
    int count(const QString &method, const QString &path) const
    {
        return int(m_served.count(method + QLatin1Char(' ') + path));
    }
    // Core loads: each starts with the company list.
    int coreLoads() const { return count(QStringLiteral("GET"), QStringLiteral("/api/companies")); }
    QString list() const { return m_served.join(QStringLiteral("\n")); }

private:
    QObject m_context;
    QStringList m_served;
};

void changeNotifierFault(JourneyRig &rig, DemoFault::Kind kind, const QString &method, const QString &path,
                         int delayMs = 0)
{
    DemoFault fault;
    fault.kind = kind;
    fault.method = method;
    fault.path = path;
    fault.delayMs = delayMs;
    fault.times = 1;
    rig.service->addFault(fault);
}

// What a page shows, comparable between two moments: its shown labels and accessible names.
QStringList changeNotifierShown(QWidget *root)
{
    QStringList texts;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (!widget->accessibleName().isEmpty())
            texts << widget->accessibleName();
    }
    texts.sort();
    return texts;
}

// What a page shows; the dunning page builds its cards as they scroll into view, so its candidates
// are what it shows.
QStringList changeNotifierState(QWidget *page)
{
    if (auto *dunning = dynamic_cast<DunningPage *>(page)) {
        QStringList candidates;
        for (const QJsonObject &candidate : dunning->candidates())
            candidates << QString::fromUtf8(QJsonDocument(candidate).toJson(QJsonDocument::Compact));
        return candidates;
    }
    return changeNotifierShown(page);
}

// The page in front shows what F5 would show.
void changeNotifierCompareWithRefresh(JourneyRig &rig, QWidget *page)
{
    QVERIFY(waitUntilClientIdle(rig.controller().api()));
    const QStringList shown = changeNotifierState(page);
    QTest::keyClick(rig.app.get(), Qt::Key_F5);
    QVERIFY(waitUntilClientIdle(rig.controller().api()));
    const QStringList refreshed = changeNotifierState(page);
    for (const QString &text : shown)
        QVERIFY2(refreshed.contains(text), qPrintable(QStringLiteral("shown before F5 only: ") + text));
    for (const QString &text : refreshed)
        QVERIFY2(shown.contains(text), qPrintable(QStringLiteral("shown after F5 only: ") + text));
}

// The shown page of this type (a list inside the shell or pushed on its own).
template <typename Page> Page *changeNotifierShownPage(JourneyRig &rig)
{
    for (Page *page : rig.app->findChildren<Page *>())
        if (page->isVisible())
            return page;
    return nullptr;
}

InvoiceListPage *changeNotifierInvoiceList(JourneyRig &rig)
{
    if (!QTest::qWaitFor([&] { return rig.clickIfShown(QStringLiteral("shell-tab-Rechnungen")); }, 10000))
        return nullptr;
    InvoiceListPage *page = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            page = changeNotifierShownPage<InvoiceListPage>(rig);
            return page && !page->isLoading() && !page->pageResult().items.isEmpty();
        },
        20000);
    if (!shown)
        qWarning("invoice list: %s, loading %d, items %d", page ? "shown" : "not shown",
                 page && page->isLoading(), page ? int(page->pageResult().items.size()) : -1);
    return shown ? page : nullptr;
}

DunningPage *changeNotifierDunningPage(JourneyRig &rig)
{
    rig.app->openLink(QStringLiteral("/dashboard/mahnungen"));
    DunningPage *page = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            page = rig.shown<DunningPage>(QStringLiteral("dunning-page"));
            return page && !page->candidatesLoading() && !page->candidates().isEmpty();
        },
        10000);
    return shown ? page : nullptr;
}

// A draft invoice of the signed-in company whose customer takes e-mail from the demo's working
// gateway; empty when there is none.
QJsonObject changeNotifierDraft(JourneyRig &rig)
{
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
        const QString email = invoice.value(QStringLiteral("customerEmail")).toString();
        if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT") &&
            invoice.value(QStringLiteral("documentType")).toString() == QLatin1String("INVOICE") &&
            invoice.value(QStringLiteral("customerId")).toInteger() > 0 && !email.isEmpty() &&
            !email.endsWith(QStringLiteral("@stoerung.example")))
            return invoice;
    }
    return {};
}

} // namespace

// Every change the client makes ends through one notifier: every page sees it, the page that shows
// it itself does so for every outcome, a running change holds every page of its record, and a burst
// of changes costs one load.
class ChangeNotifierJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // A draft opened from the invoice list, deleted, and left at once while the deletion's answer
    // is on its way: the list in front shows it gone, as F5 would.
    void deletionEndingAfterGoingBack()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        InvoiceListPage *list = changeNotifierInvoiceList(rig);
        QVERIFY(list);
        qint64 id = 0;
        for (const QJsonObject &invoice : list->pageResult().items)
            if (!id && invoice.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT"))
                id = invoice.value(QStringLiteral("id")).toInteger();
        QVERIFY2(id > 0, "no draft on the list's first page");
        const int totalBefore = list->pageResult().totalItems;
        const QString card = QStringLiteral("invoice-card-%1").arg(id);
        QTRY_VERIFY(rig.shown(card));
        rig.click(card);
        InvoiceDetailPage *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (detail = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                !detail->isLoading() && detail->invoiceId() == id,
            10000);
        const QPointer<InvoiceDetailPage> page(detail);

        changeNotifierFault(rig, DemoFault::Kind::delay, QStringLiteral("DELETE"),
                            QStringLiteral("/api/invoices/:id"), 2000);
        rig.click(QStringLiteral("invoice-action-delete"));
        QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
        rig.click(QStringLiteral("confirm-dialog-confirm"));
        // The deletion is a running change of the invoice, though it is not kept.
        QTRY_VERIFY_WITH_TIMEOUT(changeRuns(rig.controller(), keptSubject(KeptEntity::invoice, id)), 10000);
        QVERIFY(rig.app->navigator()->requestPop() || rig.app->navigator()->pop());
        QTRY_VERIFY(list->isVisible());
        QVERIFY(changeRuns(rig.controller(), keptSubject(KeptEntity::invoice, id)));

        QTRY_VERIFY_WITH_TIMEOUT(!rig.service->store().invoices.contains(id), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!changeRuns(rig.controller(), keptSubject(KeptEntity::invoice, id)), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(list->pageResult().totalItems, totalBefore - 1, 10000);
        QVERIFY(!rig.shown(card));
        changeNotifierCompareWithRefresh(rig, list);
    }

    // "Annehmen" on the offer list whose answer is lost: the list says the outcome is open and shows
    // what the service stores, also after the overview and back.
    void lostListDecisionShowsTheStoredState()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        QTRY_VERIFY_WITH_TIMEOUT(rig.clickIfShown(QStringLiteral("shell-tab-Angebote")), 10000);
        OfferListPage *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = changeNotifierShownPage<OfferListPage>(rig)) && !list->isLoading() &&
                                     !list->pageResult().items.isEmpty(),
                                 20000);
        const QRegularExpression acceptKey(QStringLiteral("^offer-accept-(\\d+)$"));
        qint64 offerId = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QPushButton *button : list->findChildren<QPushButton *>(acceptKey))
                    if (button->isVisible() && button->isEnabled()) {
                        offerId = acceptKey.match(button->objectName()).captured(1).toLongLong();
                        return true;
                    }
                return false;
            }(),
            10000);
        changeNotifierFault(rig, DemoFault::Kind::drop, QStringLiteral("PATCH"),
                            QStringLiteral("/api/offers/:id/status"));
        rig.click(QStringLiteral("offer-accept-%1").arg(offerId));
        QTRY_VERIFY(rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog")));
        QTest::mouseClick(rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"))->confirmButton(),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rig.said(snacks, unknownOutcomeNote()), 10000);
        QCOMPARE(rig.service->store().offers.value(offerId).value(QStringLiteral("status")).toString(),
                 QStringLiteral("ACCEPTED"));
        const QString accept = QStringLiteral("offer-accept-%1").arg(offerId);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(accept), 10000);
        changeNotifierCompareWithRefresh(rig, list);

        rig.click(QStringLiteral("shell-tab-Übersicht"));
        QTRY_VERIFY(!list->isVisible());
        rig.click(QStringLiteral("shell-tab-Angebote"));
        QTRY_VERIFY(list->isVisible());
        QVERIFY(waitUntilClientIdle(rig.controller().api()));
        QVERIFY(!rig.shown(accept));
        changeNotifierCompareWithRefresh(rig, list);
    }

    // An invoice's payment pressed on its page, then back to the dunning page while it runs: the
    // invoice's card offers no notice until the payment has ended.
    void dunningCardWaitsForTheInvoicesPayment()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        DunningPage *dunning = changeNotifierDunningPage(rig);
        QVERIFY(dunning);
        const qint64 id = dunning->candidates().first().value(QStringLiteral("invoiceId")).toInteger();
        const QString remind = QStringLiteral("dunning-remind-%1").arg(id);
        QTRY_VERIFY(rig.shown(remind) && rig.shown(remind)->isEnabled());
        // The card opens its invoice over the dunning page.
        rig.click(QStringLiteral("dunning-candidate-%1").arg(id));
        QPointer<InvoiceDetailPage> detail;
        QTRY_VERIFY_WITH_TIMEOUT(
            (detail = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                !detail->isLoading() && detail->invoiceId() == id,
            10000);

        changeNotifierFault(rig, DemoFault::Kind::delay, QStringLiteral("PATCH"),
                            QStringLiteral("/api/invoices/:id/payment-status"), 2500);
        rig.click(QStringLiteral("invoice-action-payment-toggle"));
        QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
        rig.click(QStringLiteral("confirm-dialog-confirm"));
        const QString subject = keptSubject(KeptEntity::invoice, id);
        QTRY_VERIFY_WITH_TIMEOUT(changeRuns(rig.controller(), subject), 10000);
        QVERIFY(rig.app->navigator()->requestPop() || rig.app->navigator()->pop());
        QTRY_VERIFY((dunning = rig.shown<DunningPage>(QStringLiteral("dunning-page"))));
        QVERIFY(changeRuns(rig.controller(), subject));
        QTRY_VERIFY(rig.shown(remind));
        QVERIFY(!rig.shown(remind)->isEnabled());
        rig.shot(QStringLiteral("e2e-dunning-card-waits"));

        // Its end shows: the paid invoice is no candidate any more.
        QTRY_VERIFY_WITH_TIMEOUT(!changeRuns(rig.controller(), subject), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(remind), 10000);
        changeNotifierCompareWithRefresh(rig, dunning);
    }

    // The batch e-mail of many drafts with the invoice list in front: each draft is finalised and
    // sent (two changes), and the burst costs one reload of the list and of the core data,
    // whatever the batch's size.
    void batchOfDraftsCostsOneLoad_data()
    {
        QTest::addColumn<int>("drafts");
        QTest::newRow("6 drafts") << 6;
        QTest::newRow("50 drafts") << 50;
    }

    void batchOfDraftsCostsOneLoad()
    {
        QFETCH(int, drafts);
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const QJsonObject model = changeNotifierDraft(rig);
        QVERIFY2(!model.isEmpty(), "the demo has no draft with a customer's address");
        QList<QJsonObject> batch;
        for (int i = 0; i < drafts; ++i) {
            QJsonObject draft = model;
            draft.remove(QStringLiteral("id"));
            const qint64 id = rig.service->store().invoices.insert(draft);
            batch.append(rig.service->store().invoices.value(id));
        }
        InvoiceListPage *list = changeNotifierInvoiceList(rig);
        QVERIFY(list);
        QVERIFY(waitUntilClientIdle(rig.controller().api()));

        auto sent = std::make_shared<int>(-1);
        auto running = [](QWidget *context, AppController *controller, QList<QJsonObject> invoices,
                          std::shared_ptr<int> result) -> QCoro::Task<void> {
            *result = co_await showInvoiceBatchSendDialog(context, *controller, invoices);
        };
        auto dialogRun = running(list, &rig.controller(), batch, sent);
        InvoiceBatchSendDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.app->findChild<InvoiceBatchSendDialog *>()) && dialog->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->run()->loadingRecipients(), 10000);
        QVERIFY(waitUntilClientIdle(rig.controller().api()));

        ChangeNotifierServed served(rig);
        rig.click(QStringLiteral("batch-send-submit"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->run()->finished(), 60000);
        QCOMPARE(dialog->run()->sentCount(), drafts);
        QVERIFY(waitUntilClientIdle(rig.controller().api()));
        const int changes = 2 * drafts;
        QCOMPARE(served.count(QStringLiteral("POST"),
                              QStringLiteral("/api/invoices/%1/email")
                                  .arg(batch.first().value(QStringLiteral("id")).toInteger())),
                 1);
        // One core load for the burst, and the list once; a bound that does not grow with the batch.
        QVERIFY2(served.coreLoads() <= 2, qPrintable(served.list()));
        QVERIFY2(served.total() <= changes + 30, qPrintable(served.list()));
        rig.click(QStringLiteral("batch-send-done"));
        QTRY_COMPARE(*sent, drafts);
        QVERIFY(waitUntilClientIdle(rig.controller().api()));
        QVERIFY2(served.coreLoads() <= 2, qPrintable(served.list()));
        changeNotifierCompareWithRefresh(rig, list);
    }

    // "E-Mail senden" on a draft's page finalises and sends: the page loads the invoice once, and the
    // core data are loaded once.
    void detailEmailOfADraftLoadsOnce()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const QJsonObject draft = changeNotifierDraft(rig);
        QVERIFY(!draft.isEmpty());
        const qint64 id = draft.value(QStringLiteral("id")).toInteger();
        InvoiceDetailPage *page = openInvoiceByLink(rig, id);
        QVERIFY(page);
        QVERIFY(waitUntilClientIdle(rig.controller().api()));
        rig.click(QStringLiteral("invoice-action-send"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("document-email-dialog")), 10000);
        QTRY_VERIFY(rig.shown(QStringLiteral("document-email-send")) &&
                    rig.shown(QStringLiteral("document-email-send"))->isEnabled());
        QVERIFY(waitUntilClientIdle(rig.controller().api()));

        ChangeNotifierServed served(rig);
        rig.click(QStringLiteral("document-email-send"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("document-email-dialog")), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(page->invoice()->value(QStringLiteral("status")).toString(),
                                  QStringLiteral("SENT"), 10000);
        QVERIFY(waitUntilClientIdle(rig.controller().api()));
        QCOMPARE(served.count(QStringLiteral("PATCH"), QStringLiteral("/api/invoices/%1/finalize").arg(id)),
                 1);
        QCOMPARE(served.count(QStringLiteral("POST"), QStringLiteral("/api/invoices/%1/email").arg(id)), 1);
        QVERIFY2(served.count(QStringLiteral("GET"), QStringLiteral("/api/invoices/%1").arg(id)) == 1,
                 qPrintable(served.list()));
        QVERIFY2(served.coreLoads() == 1, qPrintable(served.list()));
    }

    // A notice sent from the dunning page: the candidates and the core data are loaded once.
    void dunningNoticeLoadsOnce()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        DunningPage *dunning = changeNotifierDunningPage(rig);
        QVERIFY(dunning);
        qint64 id = 0;
        for (const QJsonObject &candidate : dunning->candidates()) {
            const QString email = candidate.value(QStringLiteral("customerEmail")).toString();
            if (!id && !email.isEmpty() && !email.endsWith(QStringLiteral("@stoerung.example")))
                id = candidate.value(QStringLiteral("invoiceId")).toInteger();
        }
        QVERIFY(id > 0);
        const QString remind = QStringLiteral("dunning-remind-%1").arg(id);
        QTRY_VERIFY(rig.shown(remind));
        rig.click(remind);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-dialog")), 10000);
        rig.click(QStringLiteral("dunning-next"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-send")) &&
                                     rig.shown(QStringLiteral("dunning-send"))->isEnabled(),
                                 10000);
        QVERIFY(waitUntilClientIdle(rig.controller().api()));

        ChangeNotifierServed served(rig);
        rig.click(QStringLiteral("dunning-send"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("dunning-dialog")), 15000);
        QVERIFY(waitUntilClientIdle(rig.controller().api()));
        QCOMPARE(served.count(QStringLiteral("POST"), QStringLiteral("/api/dunning/notices")), 1);
        QVERIFY2(served.count(QStringLiteral("GET"), QStringLiteral("/api/dunning/candidates")) == 1,
                 qPrintable(served.list()));
        QVERIFY2(served.coreLoads() == 1, qPrintable(served.list()));
        changeNotifierCompareWithRefresh(rig, dunning);
    }
};

QTEST_MAIN(ChangeNotifierJourneys)
#include "tst_change_notifier_journeys.moc"

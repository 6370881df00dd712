/*
 * Signs in to the demo and checks the overview page against figures computed anew from the demo
 * service's store, once in a desktop window and once in a handset one. The desktop test also
 * follows a task to its invoice and goes back, which has to load the core data again. Both tests
 * run once per pinned instant supplied by their data functions, and both wait for the controller
 * to finish loading before they look at the page. The label and page helpers return an empty text
 * or null while nothing is visible, so the retrying checks can poll them.
 */
#include "core/formatting.h"
#include "dashboard/overview_cards.h"
#include "dashboard/overview_page.h"
#include "demo/demo_data.h"
#include "demo/demo_documents.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"

#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// The text of the visible label with the key in the visible metric tile with the key.
QString overviewJourneyText(JourneyRig &rig, const QString &tileKey, const QString &key)
{
    QWidget *tile = rig.shown(tileKey);
    if (!tile)
        return QString();
    // Several labels may carry the same object name, so hidden ones are skipped and the first
    // visible one counts.
    for (TextLabel *label : tile->findChildren<TextLabel *>(key)) {
        if (label->isVisible())
            return label->text();
    }
    return QString();
}

// Serves as a wait condition as well as a lookup: null means that no overview page is visible at
// the moment.
OverviewPage *overviewJourneyPage(JourneyRig &rig)
{
    for (OverviewPage *page : rig.app->findChildren<OverviewPage *>()) {
        if (page->isVisible())
            return page;
    }
    return nullptr;
}

} // namespace

// The first page after sign-in shows the demo company's figures; a task opens its invoice.
class OverviewJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // At the hours of the day the clocks change to summer time and of the year's last day.
    void figuresMatchTheDemoAndATaskOpensItsInvoice_data()
    {
        // The two groups of hours are joined into one table, and the test below runs from sign-in
        // to the end for each row, with a rig of its own.
        addPinnedInstantRows(pinnedHoursOf(kPinnedSpringChange) + pinnedHoursOf(kPinnedYearEnd));
    }

    void figuresMatchTheDemoAndATaskOpensItsInvoice()
    {
        QFETCH(QDateTime, pinnedAt);
        JourneyRig rig(pinnedAt, QSize(1280, 900));
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        // Having invoices is not enough, as a load may still be running; both conditions must hold
        // at the same moment.
        QTRY_VERIFY_WITH_TIMEOUT(rig.controller().allInvoices().has_value() && !rig.controller().loading(),
                                 10000);
        QTRY_VERIFY(overviewJourneyPage(rig));
        OverviewPage *overview = overviewJourneyPage(rig);
        // The offer total is an optional that can still be empty after the invoices are there, so
        // it gets its own wait before the page's state is checked.
        QTRY_VERIFY_WITH_TIMEOUT(overview->activeOfferTotal().has_value(), 10000);
        QTRY_COMPARE(overview->state(), OverviewPage::State::dashboard);

        // The demo's own sums: open receivables, active offers and customers of the company.
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // A reference, not a copy: later reads through it see the store as it is then.
        const demo::DemoStore &store = rig.service->store();
        QList<QJsonObject> open;
        for (const QJsonObject &invoice : store.invoices.ofCompany(companyId)) {
            const QString status = invoice.value(QStringLiteral("status")).toString();
            // An invoice counts as open unless it is a draft, cancelled, a credit note or fully
            // paid. Only PAID is excluded by payment status, so a partly paid invoice stays in.
            if (status != QLatin1String("DRAFT") && status != QLatin1String("CANCELLED") &&
                invoice.value(QStringLiteral("documentType")).toString() != QLatin1String("CREDIT_NOTE") &&
                invoice.value(QStringLiteral("paymentStatus")).toString() != QLatin1String("PAID"))
                open.append(invoice);
        }
        int active = 0;
        // Validity is judged by the store's own day, not the machine's, so the expected number
        // belongs to the same day as the demo's data.
        for (const QJsonObject &offer : store.offers.ofCompany(companyId))
            active +=
                demo::DemoDocuments::offerMatchesValidity(offer, QStringLiteral("ACTIVE"), store.today()) ? 1
                                                                                                          : 0;
        const qsizetype customers = store.customers.ofCompany(companyId).size();
        // Without open invoices or active offers the comparisons below would only match zeros and
        // prove little.
        QVERIFY(!open.isEmpty());
        QVERIFY(active > 0);

        const QString invoicesTile = QStringLiteral("overview-metric-invoices");
        const QString valueKey = QStringLiteral("overview-metric-value");
        QTRY_COMPARE(overviewJourneyText(rig, invoicesTile, valueKey), QString::number(open.size()));
        // What is still owed: the demo's open amount of each invoice, partly paid ones included.
        QList<QJsonObject> owed;
        // The loop variable is a copy, so replacing its gross amount leaves the open list and the
        // store untouched. An invoice of 100 with 60 still open enters the sum as 60.
        for (QJsonObject invoice : open) {
            invoice.insert(QStringLiteral("grossAmount"), invoice.value(QStringLiteral("openAmount")));
            owed.append(invoice);
        }
        // Only the beginning of the hint is compared; text may follow the sum.
        QTRY_VERIFY(overviewJourneyText(rig, invoicesTile, QStringLiteral("overview-metric-hint"))
                        .startsWith(formatCurrencySums(owed) + QStringLiteral(" offen")));
        QTRY_COMPARE(overviewJourneyText(rig, QStringLiteral("overview-metric-offers"), valueKey),
                     QString::number(active));
        QTRY_COMPARE(overviewJourneyText(rig, QStringLiteral("overview-metric-customers"), valueKey),
                     QString::number(customers));
        QVERIFY(rig.shown(QStringLiteral("overview-monthly-chart")));
        rig.shot(QStringLiteral("e2e-overview-desktop"));

        // The first thing to look at is an invoice; it opens on its detail page.
        QList<DashboardTaskRow *> tasks;
        // Keeps the order in which findChildren returns the rows; the first visible one is the
        // task that gets clicked.
        for (DashboardTaskRow *row : rig.app->findChildren<DashboardTaskRow *>()) {
            if (row->isVisible())
                tasks.append(row);
        }
        QVERIFY(!tasks.isEmpty());
        // The row's object name ends in the invoice id after its last hyphen, so a name ending in
        // "-42" gives 42, and an ending that is no number gives 0. It is read before the click,
        // because the row need not outlive the change of page.
        const qint64 invoiceId = tasks.first()->objectName().section(QLatin1Char('-'), -1).toLongLong();
        QVERIFY(store.invoices.ofCompany(companyId).size() > 0);
        QTest::mouseClick(tasks.first(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page")) ||
                                     qobject_cast<InvoiceDetailPage *>(rig.app->navigator()->currentPage()),
                                 10000);
        // Taken from the navigator, so the detail page must be its current page, whichever half of
        // the wait above was met. Its invoice id must then equal the one read from the row.
        auto *detail = qobject_cast<InvoiceDetailPage *>(rig.app->navigator()->currentPage());
        QVERIFY(detail);
        QCOMPARE(detail->invoiceId(), invoiceId);
        // A fixed pause that waits for no condition. Any revision change during it is already part
        // of the number remembered next, and so cannot pass for the reload after going back.
        QTest::qWait(300);

        // Back on the overview the core data is loaded again.
        const int revision = rig.controller().revision();
        // The revision has been read before this click, so a higher one afterwards can only come
        // from a later load.
        rig.click(QStringLiteral("page-back"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.controller().revision() > revision, 10000);
        QTRY_VERIFY(overviewJourneyPage(rig));
    }

    // At the hours of the day the clocks change back.
    void handsetFocusShowsTheDemosWork_data() { addPinnedInstantRows(pinnedHoursOf(kPinnedAutumnChange)); }

    // Checks which parts a 420 pixel wide window shows, not their figures; the sums are compared
    // in the desktop test.
    void handsetFocusShowsTheDemosWork()
    {
        QFETCH(QDateTime, pinnedAt);
        JourneyRig rig(pinnedAt, QSize(420, 900));
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.controller().allInvoices().has_value() && !rig.controller().loading(),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("overview-focus-card")), 10000);
        // The card can be there before its rows, so the row has its own wait. The two checks after
        // it do not retry: payments and chart must be visible by then.
        QTRY_VERIFY(rig.shown<OverviewFocusRow>(QStringLiteral("overview-focus-row")));
        QVERIFY(rig.shown(QStringLiteral("overview-expected-payments")));
        QVERIFY(rig.shown(QStringLiteral("overview-stacked-chart")));
        rig.shot(QStringLiteral("e2e-overview-handset"));
    }
};

QTEST_MAIN(OverviewJourneys)
#include "tst_overview_journeys.moc"

#include "core/app_controller.h"
#include "core/clock.h"
#include "invoices/invoice_list_page.h"
#include "invoices/invoice_list_rules.h"
#include "support/controller_rig.h"
#include "support/document_list_bench.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

QList<QJsonObject> manyInvoices(int count)
{
    static const QStringList states{"SENT", "FINALIZED", "DRAFT", "CANCELLED"};
    return documentBenchRecords(
        count, "invoiceNumber", "RE-", "invoiceDate", [](int i, QDate date, QJsonObject &invoice) {
            invoice.insert("dueDate", i % 9 == 0 ? QString() : date.addDays(14).toString(Qt::ISODate));
            invoice.insert("status", states.at(i % states.size()));
            invoice.insert("paymentStatus", i % 5 == 0 ? "PAID" : "OPEN");
        });
}

// The invoices that match a device filter of customers named "huber", over every year, by due date.
InvoiceListFilters invoiceBenchFilters()
{
    InvoiceListFilters filters;
    filters.search = "huber";
    filters.year = "ALL";
    filters.sort = "dueDate,asc";
    return filters;
}

} // namespace

class InvoiceListBenchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook();
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }

    void staysResponsiveWithFiveThousandInvoices()
    {
        DocumentListBenchCase bench;
        bench.noun = "invoices";
        bench.path = "/api/invoices";
        bench.searchKey = "invoice-search";
        bench.defaultSort = "invoiceDate,desc";
        bench.records = manyInvoices(5000);
        bench.find = [all = bench.records](const StandInService::Request &request) {
            InvoiceListFilters filters;
            filters.search = request.queryValue("search");
            filters.status = request.query.hasQueryItem("status") ? request.queryValue("status") : "ALL";
            filters.year = request.query.hasQueryItem("year") ? request.queryValue("year") : "ALL";
            filters.sort =
                request.queryValue("sort").isEmpty() ? "invoiceDate,desc" : request.queryValue("sort");
            return localInvoiceCandidates(all, filters);
        };
        bench.makePage = [](AppController &controller) { return new InvoiceListPage(controller, true); };
        bench.prepare = [](ShellWindowRig &s) {
            s.rig.service.on(GET, "/api/invoices/summary", StandInService::error(500));
        };
        bench.settle = [](ShellWindowRig &s) {
            QTRY_VERIFY_WITH_TIMEOUT(
                s.rig.controller->allInvoices() && s.rig.controller->allInvoices()->size() == 5000, 240000);
        };
        bench.fallbackPage = [](const QList<QJsonObject> &records, int page) {
            return localInvoiceFallbackPage(records, invoiceBenchFilters(), page);
        };
        bench.sliced = [](const QList<QJsonObject> &records) {
            const std::function<bool()> alwaysWanted = [] { return true; };
            return localInvoiceCandidatesInSlices(records, invoiceBenchFilters(), alwaysWanted);
        };
        runDocumentListBench(bench);
    }
};

QTEST_MAIN(InvoiceListBenchTest)
#include "tst_invoice_list_bench.moc"

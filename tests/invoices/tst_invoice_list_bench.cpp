/*
 * Measures the invoice list with 5000 records through the bench that the document lists share. The
 * test fills a DocumentListBenchCase with the records, the rules for finding them, the page to
 * build and the condition for being ready; runDocumentListBench() then does the run.
 */
#include "core/app_controller.h"
#include "invoices/invoice_list_page.h"
#include "invoices/invoice_list_rules.h"
#include "support/controller_rig.h"
#include "support/document_list_bench.h"
#include "support/shell_window_rig.h"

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
            // The index spreads the values: the status repeats after four invoices, each ninth one
            // has no due date and each fifth is paid, so filters and the order by due date meet
            // mixed data.
            invoice.insert("dueDate", i % 9 == 0 ? QString() : date.addDays(14).toString(Qt::ISODate));
            invoice.insert("status", states.at(i % states.size()));
            invoice.insert("paymentStatus", i % 5 == 0 ? "PAID" : "OPEN");
        });
}

} // namespace

class InvoiceListBenchTest : public QObject
{
    Q_OBJECT

private slots:
    void staysResponsiveWithFiveThousandInvoices()
    {
        DocumentListBenchCase bench("invoices", "invoice", "/api/invoices");
        bench.records = manyInvoices(5000);
        // Turns a request's query into the app's own filter and order, so the service's answers
        // follow the same rules as the search on the device.
        bench.find = [](const StandInService::Request &request, const QString &sort) {
            const InvoiceListFilters filters{request.queryValue("search"),
                                             documentBenchFilter(request, "status"),
                                             documentBenchFilter(request, "year"), sort};
            return DocumentListLocalRules{invoiceLocalFilter(filters), invoiceLocalOrder(sort)};
        };
        bench.makePage = [](AppController &controller) { return new InvoiceListPage(controller, true); };
        bench.prepare = [](ShellWindowRig &s) {
            s.rig.service.on(GET, "/api/invoices/summary", StandInService::error(500));
        };
        // The run has to wait until the controller holds all 5000 invoices; this may take up to
        // 240 seconds.
        bench.settle = [](ShellWindowRig &s) {
            QTRY_VERIFY_WITH_TIMEOUT(
                s.rig.controller->allInvoices() && s.rig.controller->allInvoices()->size() == 5000, 240000);
        };
        // Customers named "huber", over every year, by due date.
        const InvoiceListFilters device{"huber", "ALL", "ALL", "dueDate,asc"};
        bench.deviceRules = {invoiceLocalFilter(device), invoiceLocalOrder(device.sort)};
        runDocumentListBench(bench);
    }
};

QTEST_MAIN(InvoiceListBenchTest)
#include "tst_invoice_list_bench.moc"

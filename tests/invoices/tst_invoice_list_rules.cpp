/*
 * Checks the invoice list rules against small JSON invoices, calling the rule functions directly:
 * local sorting, filtering and paging, year choices, query building, counts, amount text, CSV
 * export and selection checks. Most tests pair a slot with a `_data` slot that supplies named
 * rows, and QtTest runs the slot once per row. The list and count tests share five core invoices,
 * so changing one of those shifts expectations in several tests. The clock is pinned before the
 * first test because overdue results depend on today's date.
 */
#include "core/clock.h"
#include "core/csv_export.h"
#include "invoices/invoice_batch_rules.h"
#include "invoices/invoice_list_csv.h"
#include "invoices/invoice_list_rules.h"
#include "support/json_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

QJsonObject listRulesInvoice(qint64 id, const QString &extra)
{
    // The id goes in after parsing, so it replaces an "id" already present in the JSON text.
    QJsonObject object = json(extra);
    object.insert(QStringLiteral("id"), id);
    return object;
}

// Reduces a result to its ids in list order, so one comparison checks both which invoices survived
// and how they were sorted.
QList<qint64> ids(const QList<QJsonObject> &invoices)
{
    QList<qint64> result;
    for (const QJsonObject &item : invoices)
        result.append(item.value(QStringLiteral("id")).toInteger());
    return result;
}

// The core invoices a failed load falls back to.
QList<QJsonObject> coreInvoices()
{
    // The entries differ on purpose: 1 and 3 tie on amount, 2 and 3 tie on customer once case is
    // ignored, 2 has a blank due date, 4 is paid and belongs to 2025, and 5 has an unreadable
    // date. With today at 2026-03-10 only 3 is overdue: 1 is due on 03-20, and 4 is past due but
    // paid.
    return {
        listRulesInvoice(
            1,
            R"({"invoiceNumber":"RE-2026-003","customerName":"Berger","invoiceDate":"2026-03-01",)"
            R"("dueDate":"2026-03-20","grossAmount":120,"status":"SENT","paymentStatus":"PARTIALLY_PAID"})"),
        listRulesInvoice(
            2, R"({"invoiceNumber":"RE-2026-001","customerName":"anton","invoiceDate":"2026-01-10",)"
               R"("dueDate":"","grossAmount":80,"status":"DRAFT"})"),
        listRulesInvoice(
            3, R"({"invoiceNumber":"RE-2026-002","customerName":"Anton","invoiceDate":"2026-02-01",)"
               R"("dueDate":"2026-02-15","grossAmount":120,"status":"FINALIZED","paymentStatus":"OPEN"})"),
        listRulesInvoice(
            4, R"({"invoiceNumber":"RE-2025-009","customerName":"Zeller","invoiceDate":"2025-12-30",)"
               R"("dueDate":"2026-01-15","grossAmount":50,"status":"SENT","paymentStatus":"PAID"})"),
        listRulesInvoice(5,
                         R"({"invoiceNumber":"RE-X","customerName":"Ohne Datum","invoiceDate":"kein Datum",)"
                         R"("grossAmount":10,"status":"FINALIZED"})"),
    };
}

} // namespace

class InvoiceListRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the other slots. Without the fixed day, invoice 1 would become
    // overdue after 2026-03-20 and the overdue expectations would change with the real date.
    void initTestCase() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(10, 0))); }

    void localSortOrder_data()
    {
        // The column names and types must match the QFETCH calls in the slot of the same name,
        // since values are looked up by name at run time.
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QList<qint64>>("expected");
        // Blank due dates last in either direction; equal keys by id, reversed when descending.
        QTest::newRow("due ascending") << "dueDate,asc" << QList<qint64>{4, 3, 1, 2};
        // Invoices 1 and 3 both cost 120. Descending order reverses the whole comparison,
        // including the id tie-break, so 3 comes before 1; the ascending row below gives 1 before
        // 3.
        QTest::newRow("amount descending, ties by id reversed")
            << "grossAmount,desc" << QList<qint64>{3, 1, 2, 4};
        QTest::newRow("amount ascending, ties by id") << "grossAmount,asc" << QList<qint64>{4, 2, 1, 3};
        // "anton" (2) and "Anton" (3) count as equal, so the id decides. A case-sensitive
        // comparison would put the capital letter first and give 3, 2.
        QTest::newRow("customer ignores case, ties by id") << "customerName,asc" << QList<qint64>{2, 3, 1, 4};
        QTest::newRow("newest first") << "invoiceDate,desc" << QList<qint64>{1, 3, 2, 4};
    }

    void localSortOrder()
    {
        QFETCH(QString, sort);
        QFETCH(QList<qint64>, expected);
        InvoiceListFilters filters;
        // All years are requested so that invoice 4, dated 2025, stays in the expected lists.
        filters.year = QStringLiteral("ALL");
        filters.sort = sort;
        QList<QJsonObject> core = coreInvoices();
        // Drops invoice 5, whose date cannot be read; the expected lists hold only the four dated
        // invoices.
        core.removeLast();
        QCOMPARE(ids(localInvoiceCandidates(core, filters)), expected);
    }

    void blankDueDateStaysLastDescending()
    {
        const QJsonObject blank = listRulesInvoice(1, R"({"dueDate":"  "})");
        const QJsonObject dated = listRulesInvoice(2, R"({"dueDate":"2026-01-01"})");
        // A positive result places the first argument after the second. The two spaces count as
        // blank, and the blank stays last although descending order would otherwise flip the sign.
        // The next check swaps both the arguments and the direction.
        QVERIFY(compareInvoices(blank, dated, "dueDate,desc") > 0);
        QVERIFY(compareInvoices(dated, blank, "dueDate,asc") < 0);
    }

    void localFilters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QList<qint64>>("expected");
        // The search matches the displayed German wording, not the stored code: "teilweise" finds
        // PARTIALLY_PAID, and "entwurf" below finds DRAFT.
        QTest::newRow("payment word in lower case") << "teilweise"
                                                    << "ALL"
                                                    << "ALL" << QList<qint64>{1};
        // The stored number 120 is searched in its German display form, with a decimal comma and
        // two places.
        QTest::newRow("formatted amount") << "120,00"
                                          << "ALL"
                                          << "ALL" << QList<qint64>{1, 3};
        QTest::newRow("status word") << "entwurf"
                                     << "ALL"
                                     << "ALL" << QList<qint64>{2};
        // Invoice 4 falls out by year and 5 because it has no readable date. The rest come newest
        // first, as the test leaves the sort at its default.
        QTest::newRow("year drops missing dates") << ""
                                                  << "ALL"
                                                  << "2026" << QList<qint64>{1, 3, 2};
        QTest::newRow("other year") << ""
                                    << "ALL"
                                    << "2025" << QList<qint64>{4};
        // Invoice 3 was due on 2026-02-15 and is unpaid, so it is overdue by date although its
        // stored status is FINALIZED.
        QTest::newRow("overdue by date") << ""
                                         << "OVERDUE"
                                         << "ALL" << QList<qint64>{3};
        // Overdue invoice 3 still counts as open, so the OPEN and OVERDUE filters overlap. Draft 2
        // is not open.
        QTest::newRow("open") << ""
                              << "OPEN"
                              << "2026" << QList<qint64>{1, 3};
        QTest::newRow("paid") << ""
                              << "PAID"
                              << "ALL" << QList<qint64>{4};
    }

    void localFilters()
    {
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(QString, year);
        QFETCH(QList<qint64>, expected);
        InvoiceListFilters filters;
        filters.search = search;
        filters.status = status;
        filters.year = year;
        QCOMPARE(ids(localInvoiceCandidates(coreInvoices(), filters)), expected);
    }

    void fallbackPagesByTenAndClamps()
    {
        QList<QJsonObject> many;
        // The day is padded to two digits, so i = 3 gives the valid ISO date 2026-01-03, and a
        // higher id means a later date.
        for (int i = 1; i <= 23; ++i)
            many.append(listRulesInvoice(
                i, QStringLiteral(R"({"invoiceDate":"2026-01-%1"})").arg(i, 2, 10, QChar('0'))));
        InvoiceListFilters filters;
        filters.year = QStringLiteral("2026");
        // Pages count from zero. 23 invoices make pages of 10, 10 and 3, so the requested page 7
        // is pulled back to page 2, which holds the three oldest invoices, newest first.
        const PageResult last = localInvoiceFallbackPage(many, filters, 7);
        QCOMPARE(last.page, 2);
        QCOMPARE(last.totalItems, 23);
        QCOMPARE(last.totalPages, 3);
        QCOMPARE(ids(last.items), (QList<qint64>{3, 2, 1}));
    }

    void yearOptions_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("last");
        // Starting at 2025 the list runs down to 2010, which is 16 years. A selected 1999 is
        // appended as a 17th entry so it can still be shown, while 2500 and the non-numeric "ALL"
        // add nothing and 2020 is not repeated.
        QTest::newRow("old year added") << "1999" << 17 << 1999;
        QTest::newRow("out of range ignored") << "2500" << 16 << 2010;
        QTest::newRow("all years") << "ALL" << 16 << 2010;
        QTest::newRow("inside the range once") << "2020" << 16 << 2010;
    }

    void yearOptions()
    {
        QFETCH(QString, selected);
        QFETCH(int, count);
        QFETCH(int, last);
        const QList<int> years = invoiceYearOptions(2025, selected);
        QCOMPARE(years.size(), count);
        QCOMPARE(years.first(), 2025);
        QCOMPARE(years.last(), last);
    }

    void filterQuery()
    {
        InvoiceListFilters filters;
        filters.search = QStringLiteral("  Huber ");
        filters.year = QStringLiteral("ALL");
        // The search is trimmed before it is sent. An untouched status and the year "ALL" are left
        // out of the query entirely instead of being sent as values, while the sort is sent even
        // at its default.
        QueryMap query = invoiceFilterQuery(4, filters);
        QCOMPARE(query.value("search"), "Huber");
        QVERIFY(!query.contains("status"));
        QVERIFY(!query.contains("year"));
        QCOMPARE(query.value("sort"), "invoiceDate,desc");
        filters.status = QStringLiteral("OVERDUE");
        filters.year = QStringLiteral("2026");
        query = invoiceFilterQuery(4, filters);
        QCOMPARE(query.value("status"), "OVERDUE");
        QCOMPARE(query.value("year"), "2026");
        QCOMPARE(query.value("companyId"), "4");
        QVERIFY(invoiceFiltersActive(filters));
        // The values are positional: search, status, year, sort. A concrete year with everything
        // else at rest does not count as an active filter here.
        QVERIFY(!invoiceFiltersActive(InvoiceListFilters{QString(), "ALL", "2026", "invoiceDate,desc"}));
    }

    void countsAndLocalTotals()
    {
        const InvoiceCounts counts = invoiceCounts(coreInvoices());
        QCOMPARE(counts.value("ALL"), 5);
        // The buckets overlap, so they do not add up to ALL: OPEN holds 1, 3 and 5, and invoice 3
        // is also in OVERDUE and FINALIZED. Invoice 5 has no payment status and still counts as
        // open.
        QCOMPARE(counts.value("OPEN"), 3);
        QCOMPARE(counts.value("OVERDUE"), 1);
        QCOMPARE(counts.value("DRAFT"), 1);
        QCOMPARE(counts.value("PAID"), 1);
        QCOMPARE(counts.value("FINALIZED"), 2); // the stated status, overdue or not
        const std::optional<InvoiceCounts> totals = localInvoiceStatTotals(coreInvoices(), "2026");
        // QVERIFY leaves the slot on failure, so the dereferences below never reach an empty
        // optional.
        QVERIFY(totals);
        QCOMPARE(totals->value("ALL"), 3);
        QCOMPARE(totals->value("OPEN"), 2);
        // No invoices gives no totals at all, which callers can tell apart from totals of zero.
        QVERIFY(!localInvoiceStatTotals({}, "ALL"));
    }

    void summaryAmountText_data()
    {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two currencies")
            << R"({"amounts":[{"amount":1200.5,"currency":"EUR"},{"amount":30,"currency":"CHF"}]})"
            << QString::fromUtf8("€ 1.200,50 + CHF 30,00");
        // Without an amounts list the text is a zero in euros, and an amount without a currency is
        // also shown in euros.
        QTest::newRow("none") << R"({"count":0})" << QString::fromUtf8("€ 0,00");
        QTest::newRow("currency missing") << R"({"amounts":[{"amount":5}]})" << QString::fromUtf8("€ 5,00");
    }

    void summaryAmountText()
    {
        QFETCH(QString, bucket);
        QFETCH(QString, expected);
        // Non-breaking spaces become plain ones on both sides, so the comparison does not depend
        // on which kind separates symbol and number.
        QCOMPARE(invoiceSummaryAmountText(json(bucket)).replace(QChar(0xA0), ' '),
                 expected.replace(QChar(0xA0), ' '));
    }

    void csvReadsBackAsGermanSpreadsheet()
    {
        QList<QJsonObject> rows{
            listRulesInvoice(
                1, R"({"invoiceNumber":"GS-1","documentType":"CREDIT_NOTE","invoiceDate":"2026-02-01",)"
                   R"("dueDate":"2026-03-01","customerName":"Huber; Söhne","netAmount":-100,"taxAmount":-20,)"
                   R"("grossAmount":-120,"status":"FINALIZED","paymentStatus":"OPEN"})"),
            listRulesInvoice(2,
                             R"({"invoiceNumber":"RE-7","invoiceDate":"2026-01-02","dueDate":"2026-01-20",)"
                             R"("netAmount":1000.5,"taxAmount":200.1,"grossAmount":1200.6,)"
                             R"("currency":"EUR","status":"SENT","paymentStatus":"OPEN"})"),
        };
        // The list element is copied, changed and written back, because editing the copy alone
        // would leave the list as it was. The quotation marks in the name exercise CSV escaping.
        QJsonObject quoted = rows.at(1);
        quoted.insert("customerName", QStringLiteral("Maier \"Bau\""));
        rows[1] = quoted;
        const QByteArray bytes = invoicesCsvFile(rows);
        // The file starts with the three-byte UTF-8 byte order mark, which is cut off below so
        // that it does not become part of the first header cell.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0),
                 QString::fromUtf8("Rechnungsnummer;Typ;Rechnungsdatum;Fällig am;Kunde;Netto;USt.;"
                                   "Brutto;Währung;Status;Zahlungsstatus"));
        // A credit note leaves the due date and payment status cells empty even though the input
        // has both. The name is quoted because it contains the semicolon separator, and the
        // missing currency is written as EUR.
        QCOMPARE(lines.at(1),
                 QString::fromUtf8("GS-1;Gutschrift;01.02.2026;;\"Huber; Söhne\";-100,00;-20,00;-120,00;EUR;"
                                   "Finalisiert;"));
        // Inner quotation marks are doubled inside the quoted field. The due date 2026-01-20 lies
        // before the pinned day, so both status columns read overdue instead of SENT and OPEN.
        // Amounts carry no thousands separator, unlike the summary text.
        QCOMPARE(lines.at(2), QString::fromUtf8("RE-7;Rechnung;02.01.2026;20.01.2026;\"Maier \"\"Bau\"\"\";"
                                                "1000,50;200,10;1200,60;EUR;Überfällig;Überfällig"));
        QCOMPARE(invoicesCsvFileName("ALL"), "rechnungen-alle.csv");
        QCOMPARE(invoicesCsvFileName("2024"), "rechnungen-2024.csv");
    }

    void selectionSummary_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("downloadReason");
        QTest::addColumn<QString>("sendReason");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("sendable");
        // Drafts can be sent but not downloaded. An empty reason in these rows means the action is
        // not blocked.
        QTest::newRow("two drafts") << QStringList{"DRAFT", "DRAFT"}
                                    << QString::fromUtf8("Entwürfe haben noch kein PDF.") << QString()
                                    << QString::fromUtf8("2 Entwürfe haben noch kein PDF.") << 2;
        // One usable invoice is enough to keep both actions available; the two cancelled ones only
        // appear in the hint. The download is blocked when no selected invoice has a PDF, as in
        // the rows above and below.
        QTest::newRow("one of three sendable")
            << QStringList{"SENT", "CANCELLED", "CANCELLED"} << QString() << QString()
            << QString::fromUtf8("2 Rechnungen haben kein PDF. 2 Rechnungen können nicht gesendet werden.")
            << 1;
        QTest::newRow("cancelled only")
            << QStringList{"CANCELLED"} << QString::fromUtf8("Für die Auswahl ist kein PDF verfügbar.")
            << QString::fromUtf8("Stornierte Rechnungen werden nicht gesendet.")
            << QString::fromUtf8("1 Rechnung hat kein PDF. 1 Rechnung kann nicht gesendet werden.") << 0;
        QTest::newRow("all fine") << QStringList{"SENT", "FINALIZED"} << QString() << QString() << QString()
                                  << 2;
    }

    void selectionSummary()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QString, downloadReason);
        QFETCH(QString, sendReason);
        QFETCH(QString, hint);
        QFETCH(int, sendable);
        QList<QJsonObject> selected;
        for (const QString &status : statuses)
            selected.append(
                listRulesInvoice(selected.size() + 1, QStringLiteral(R"({"status":"%1"})").arg(status)));
        const InvoiceSelectionSummary summary = summarizeInvoiceSelection(selected);
        // A missing reason is read as an empty string, so the rows can express "not blocked" with
        // QString().
        QCOMPARE(summary.downloadBlockedReason.value_or(QString()), downloadReason);
        QCOMPARE(summary.sendBlockedReason.value_or(QString()), sendReason);
        QCOMPARE(summary.hint.value_or(QString()), hint);
        QCOMPARE(int(summary.sendable.size()), sendable);
    }

    void unselectable()
    {
        const QJsonObject cancelled = listRulesInvoice(1, R"({"status":"CANCELLED","allowedActions":[]})");
        QVERIFY(!isInvoiceSelectable(cancelled));
        QCOMPARE(invoiceUnselectableReason(cancelled),
                 QString::fromUtf8("Nicht auswählbar: Stornierte Rechnungen haben weder Versand noch PDF."));
        // With an action list the stored PDF must be ready.
        const QJsonObject pending = listRulesInvoice(
            2, R"({"status":"FINALIZED","allowedActions":["VIEW_PDF"],"pdfState":"GENERATING"})");
        // VIEW_PDF is allowed, yet the GENERATING state holds the download back. In the selection
        // test above, FINALIZED without an action list raises no such block.
        QVERIFY(!canDownloadInvoicePdf(pending));
    }
};

// The tests need no window system, so a core application is enough. The moc include has to follow
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(InvoiceListRulesTest)
#include "tst_invoice_list_rules.moc"

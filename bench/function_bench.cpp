// Function benchmarks: the rules and writers a list or an export runs over every record.
#include "bench_table.h"
#include "heap_peak.h"

#include "core/clock.h"
#include "core/csv_export.h"
#include "core/formatting.h"
#include "demo/demo_data.h"
#include "demo/demo_store.h"
#include "documents/email_preview_text.h"
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_status_rules.h"
#include "documents/rich_notes_markup.h"
#include "dunning/dunning_rules.h"
#include "invoices/invoice_list_rules.h"
#include "recurring/recurring_rules.h"
#include "tools/bank_export_rules.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

using namespace torvana;
using namespace torvana::bench;

namespace {

// One fixed day drives the whole run: the demo records are generated around it and main() sets the
// clock to it, so a change here moves both together and the distance from today to a due date
// stays the same on every run.
const QDate kToday(2025, 3, 14);

// The demo's sample records at benchmark size: 5,000 invoices.
const QList<QJsonObject> &invoices()
{
    // Built on the first call and shared from then on. main() makes that call before any benchmark
    // starts, so generating and sorting the records is not part of a measured time.
    static const QList<QJsonObject> records = [] {
        demo::DemoStore store;
        demo::DemoOptions options;
        options.scale = 25;
        options.today = kToday;
        demo::DemoData::populate(store, options);
        QList<QJsonObject> all = store.invoices.all();
        // The numeric id order settles which records survive the cut to 5,000 and in what order,
        // whatever order the store hands them out in.
        std::sort(all.begin(), all.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QStringLiteral("id")).toInteger() < b.value(QStringLiteral("id")).toInteger();
        });
        // mid() returns fewer records without complaint when the store holds fewer, but
        // formatting() indexes the first 1,000 directly and csvRows() divides by the list's size.
        // A smaller scale must still leave enough records for both.
        return all.mid(0, 5000);
    }();
    return records;
}

// The columns stand in the same order as the cells csvRows() puts in a row. Neither place checks
// the other, so a column has to be added or moved in both.
const QStringList kCsvHeader = {QStringLiteral("Rechnungsnummer"), QStringLiteral("Datum"),
                                QStringLiteral("Fällig"),          QStringLiteral("Kunde"),
                                QStringLiteral("Netto"),           QStringLiteral("Brutto"),
                                QStringLiteral("Status"),          QStringLiteral("Notiz")};

// `count` export rows cut from the sample invoices, repeated as needed.
QList<QVariantList> csvRows(int count)
{
    QList<QVariantList> rows;
    rows.reserve(count);
    const QList<QJsonObject> &all = invoices();
    for (int i = 0; i < count; ++i) {
        // The modulo wraps around the sample: with 5,000 invoices, row 5,000 is the first invoice
        // again, and 50,000 rows are ten passes over the list. An empty list would divide by zero.
        const QJsonObject &invoice = all.at(i % all.size());
        // The record's fields go in as QJsonValue, so amounts stay numbers until a writer formats
        // them. The fixed last cell holds both a quote and a semicolon, which makes every row take
        // the quoting path at least once.
        rows.append({invoice.value(QStringLiteral("invoiceNumber")),
                     invoice.value(QStringLiteral("invoiceDate")), invoice.value(QStringLiteral("dueDate")),
                     invoice.value(QStringLiteral("customerName")),
                     invoice.value(QStringLiteral("netAmount")), invoice.value(QStringLiteral("grossAmount")),
                     invoice.value(QStringLiteral("status")), QStringLiteral("Zahlbar \"sofort\"; danke")});
    }
    return rows;
}

// The plain writer the export is held to: the same values to the same bytes with the
// plainest code, no checks and no estimates, straight into UTF-8.
QByteArray plainCsv(const QStringList &header, const QList<QVariantList> &rows)
{
    // The output opens with the UTF-8 byte order mark. plainCsvWriter() compares whole files byte
    // for byte, so the mark, the separators and the line ends all count.
    QByteArray out("\xEF\xBB\xBF");
    // A cell is quoted only if it holds a quote or a semicolon, and inner quotes are doubled:
    // Zahlbar "sofort"; danke becomes "Zahlbar ""sofort""; danke". The comma in a formatted amount
    // needs no quoting, because the separator is a semicolon.
    const auto cell = [&out](const QString &text) {
        if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(';'))) {
            QString quoted = text;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            out += '"' + quoted.toUtf8() + '"';
        } else {
            out += text.toUtf8();
        }
    };
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (i > 0)
            out += ';';
        cell(header.at(i));
    }
    out += "\r\n";
    for (const QVariantList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += ';';
            // The cells made from record fields hold a QJsonValue and the last one a QString,
            // which QVariant converts to a JSON string. Both kinds can therefore be read the same
            // way here.
            const QJsonValue value = row.at(i).value<QJsonValue>();
            // Numbers get two decimals and a decimal comma, with no grouping: 1234.5 is written as
            // 1234,50. QString::number() ignores the default locale, hence the explicit
            // replacement. Any other value goes through toString(), which gives an empty cell for
            // null or a missing field.
            if (value.isDouble())
                cell(QString::number(value.toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
            else
                cell(value.toString());
        }
        out += "\r\n";
    }
    return out;
}

// One item is a full set of four calls, three formatters and one parser, so the reported rate is
// sets per second and not single calls. DoNotOptimize keeps the compiler from dropping results
// that nobody reads.
void formatting(benchmark::State &state)
{
    const QList<QJsonObject> &all = invoices();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const QJsonObject &invoice = all.at(i);
            benchmark::DoNotOptimize(formatMoney(invoice.value(QStringLiteral("grossAmount"))));
            benchmark::DoNotOptimize(formatDate(invoice.value(QStringLiteral("dueDate")).toString()));
            benchmark::DoNotOptimize(formatDecimal(invoice.value(QStringLiteral("netAmount")).toDouble()));
            benchmark::DoNotOptimize(parseDecimalInput(QStringLiteral("1.234,56")));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(formatting)
    ->Name("formatting: money, date, decimal, typed decimal x1000")
    ->Unit(benchmark::kMicrosecond);

void statusRules(benchmark::State &state)
{
    const QList<QJsonObject> &all = invoices();
    for (auto _ : state) {
        for (const QJsonObject &invoice : all) {
            benchmark::DoNotOptimize(invoiceStatusLabel(invoice));
            benchmark::DoNotOptimize(invoiceStatusTone(invoice));
            benchmark::DoNotOptimize(invoiceListDueHint(invoice));
        }
    }
}
BENCHMARK(statusRules)->Name("status rules over 5,000 invoices")->Unit(benchmark::kMillisecond);

void lineAmounts(benchmark::State &state)
{
    const QStringList units = {QStringLiteral("Stk"), QStringLiteral("Std"), QStringLiteral("Min"),
                               QStringLiteral("Pauschale")};
    for (auto _ : state) {
        // The list is created and reserved inside the timed loop, so its single allocation is part
        // of the figure, but no regrowth is.
        QList<InvoiceLineAmounts> amounts;
        amounts.reserve(1000);
        for (int i = 0; i < 1000; ++i)
            amounts.append(InvoiceLineAmounts::calculate(i % 7 == 0, units.at(i % units.size()),
                                                         1 + i % 13 * 0.25, i % 3 == 0 ? 10 : 20,
                                                         12.5 + i % 50));
        benchmark::DoNotOptimize(InvoiceTotals::fromAmounts(amounts));
    }
}
BENCHMARK(lineAmounts)->Name("line amounts and totals, 1,000 lines")->Unit(benchmark::kMicrosecond);

void csvWriter(benchmark::State &state)
{
    const QList<QVariantList> rows = csvRows(int(state.range(0)));
    long long peak = 0;
    // Opened after the rows are built, because main() has turned counting off and only the
    // writer's own memory is of interest here.
    const HeapCountingScope counting;
    for (auto _ : state) {
        // The peak is reset before the level in use is read, so heapPeak() - before is how far
        // this one pass rose above its start. The rows and anything else alive beforehand drop out
        // of the difference, and the largest pass is the one reported.
        resetHeapPeak();
        const long long before = heapInUse();
        const QByteArray bytes = buildCsvBytes(kCsvHeader, rows);
        benchmark::DoNotOptimize(bytes.data());
        peak = std::max(peak, heapPeak() - before);
    }
    state.counters["peak_bytes"] = double(peak);
}
// Each Arg becomes state.range(0), the number of rows. Two sizes a factor of ten apart show
// whether time and peak grow in step with the rows.
BENCHMARK(csvWriter)->Name("CSV writer")->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void plainCsvWriter(benchmark::State &state)
{
    const QList<QVariantList> rows = csvRows(int(state.range(0)));
    // A comparison of the two writers means something only if they produce identical bytes, so
    // this is checked once per run, before timing and heap counting begin. After SkipWithError the
    // loop below runs no iterations and the benchmark is reported as an error.
    if (plainCsv(kCsvHeader, rows) != buildCsvBytes(kCsvHeader, rows))
        state.SkipWithError("the plain writer writes other bytes");
    long long peak = 0;
    const HeapCountingScope counting;
    for (auto _ : state) {
        resetHeapPeak();
        const long long before = heapInUse();
        const QByteArray bytes = plainCsv(kCsvHeader, rows);
        benchmark::DoNotOptimize(bytes.data());
        peak = std::max(peak, heapPeak() - before);
    }
    state.counters["peak_bytes"] = double(peak);
}
BENCHMARK(plainCsvWriter)->Name("plain CSV writer")->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Each of the 200 lines carries a bold, an italic and an underlined span, and also a bare <, & and
// > that belong to no tag, so the parser meets marks and lookalikes side by side.
const QString &longNotes()
{
    static const QString markup = [] {
        QString text;
        for (int i = 0; i < 200; ++i)
            text +=
                QStringLiteral("Leistung <b>%1</b> im <i>März</i>: <u>Bitte</u> 3 < 5 & x > 2 beachten.\n")
                    .arg(i);
        return text;
    }();
    return markup;
}

void notesMarkup(benchmark::State &state)
{
    for (auto _ : state) {
        const RichNotesContent content = parseRichNotesMarks(longNotes());
        benchmark::DoNotOptimize(richNotesMarkup(content.text, content.marks));
    }
    // A QString holds UTF-16, two bytes per code unit, hence the factor of 2. The text is counted
    // once per iteration although it is both read and written back.
    state.SetBytesProcessed(state.iterations() * longNotes().size() * 2);
}
BENCHMARK(notesMarkup)->Name("notes markup: read and write 200 lines")->Unit(benchmark::kMicrosecond);

void emailPreview(benchmark::State &state)
{
    // The mail mixes what HTML mails bring along: a style block whose content is not message text,
    // line breaks, lists, and named as well as numeric entities.
    QString html = QStringLiteral("<html><head><style>p{color:red}</style></head><body>");
    for (int i = 0; i < 60; ++i)
        html +=
            QStringLiteral("<p>Sehr geehrte&nbsp;Damen und Herren,<br>anbei Rechnung Nr.&#160;%1 &uuml;ber "
                           "&euro;&nbsp;1.234,56.</p><ul><li>Posten A</li><li>Posten B</li></ul>")
                .arg(i);
    html += QStringLiteral("</body></html>");
    QJsonObject record;
    record.insert(QStringLiteral("body"), html);
    for (auto _ : state)
        benchmark::DoNotOptimize(emailPreviewText(record));
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(emailPreview)->Name("e-mail preview text of a 60-paragraph mail")->Unit(benchmark::kMicrosecond);

void localInvoiceFallback(benchmark::State &state)
{
    // Search text, status and sort order are all set, so one call has to deal with the three
    // together over the full list.
    InvoiceListFilters filters;
    filters.search = QStringLiteral("gmbh");
    filters.status = QStringLiteral("OPEN");
    filters.sort = QStringLiteral("dueDate,asc");
    for (auto _ : state)
        benchmark::DoNotOptimize(localInvoiceFallbackPage(invoices(), filters, 2));
}
BENCHMARK(localInvoiceFallback)
    ->Name("invoice list local fallback over 5,000 invoices")
    ->Unit(benchmark::kMillisecond);

void recurringPreview(benchmark::State &state)
{
    // Ten years of weekly dates: every step is taken, none is skipped.
    const int limit = 10 * 53;
    for (auto _ : state) {
        const QStringList dates =
            recurringScheduleDates(std::nullopt, QStringLiteral("2025-03-14"), QStringLiteral("WEEKLY"), 1,
                                   QStringLiteral("2025-03-14"), limit);
        benchmark::DoNotOptimize(dates.size());
    }
}
BENCHMARK(recurringPreview)
    ->Name("recurring schedule preview, 10 years weekly")
    ->Unit(benchmark::kMicrosecond);

// The two dates lie more than 9,000 weeks apart. Unlike recurringPreview(), this call leaves the
// last argument at its default.
void recurringPreviewAtTheCap(benchmark::State &state)
{
    // A preview from far ahead walks every step up to the cap before it gives up.
    for (auto _ : state)
        benchmark::DoNotOptimize(recurringScheduleDates(std::nullopt, QStringLiteral("2200-01-01"),
                                                        QStringLiteral("WEEKLY"), 1,
                                                        QStringLiteral("2025-03-14")));
}
BENCHMARK(recurringPreviewAtTheCap)
    ->Name("recurring schedule preview from beyond the step cap")
    ->Unit(benchmark::kMicrosecond);

// The service's candidate maps for the 5,000 sample invoices, every one taken as overdue: the
// keys a candidate carries, each level in turn.
const QList<QJsonObject> &dunningCandidateMaps()
{
    static const QList<QJsonObject> maps = [] {
        // The levels rotate with the index: invoices 0, 3, 6 take the first entry, 1, 4, 7 the
        // second, 2, 5, 8 the third. Each entry thus gets a third of the candidates.
        const QStringList lastLevels = {QString(), QStringLiteral("PAYMENT_REMINDER"),
                                        QStringLiteral("FIRST_DUNNING")};
        QList<QJsonObject> out;
        qsizetype index = 0;
        for (const QJsonObject &invoice : invoices()) {
            const QString last = lastLevels.at(index++ % lastLevels.size());
            // A key the invoice lacks yields an undefined value, and QJsonObject leaves such an
            // entry out. The candidate then lacks the key as well, instead of carrying a null.
            const auto copy = [&invoice](const char *key) { return invoice.value(QLatin1String(key)); };
            out.append(
                QJsonObject{{QStringLiteral("invoiceId"), copy("id")},
                            {QStringLiteral("invoiceVersion"), copy("version")},
                            {QStringLiteral("invoiceNumber"), copy("invoiceNumber")},
                            {QStringLiteral("customerName"), copy("customerName")},
                            {QStringLiteral("customerEmail"), copy("customerEmail")},
                            {QStringLiteral("grossAmount"), copy("grossAmount")},
                            {QStringLiteral("currency"), QStringLiteral("EUR")},
                            {QStringLiteral("dueDate"), copy("dueDate")},
                            {QStringLiteral("overdueDays"), 30},
                            {QStringLiteral("lastLevel"), last},
                            {QStringLiteral("lastNoticeDate"), QString()},
                            {QStringLiteral("suggestedInterestRatePercent"), 10.65},
                            {QStringLiteral("salutation"), QStringLiteral("Sehr geehrte Damen und Herren")}});
        }
        return out;
    }();
    return maps;
}

void dunningCandidates(benchmark::State &state)
{
    // What the dunning page works out for each candidate card: level, label, deadline, rate and
    // amounts. Keys are Latin-1, as in the client's readers. A level's label, deadline and
    // interest default are the same for every card of a run, so they are worked out once per
    // level, as a list would; the rate is formatted again only when it changes.
    const QList<QJsonObject> &all = dunningCandidateMaps();
    // The values that depend on the level alone, kept together so that a card needs only a lookup.
    struct LevelTexts
    {
        QString level;
        QString label;
        QString deadline;
        bool interest = false;
    };
    for (auto _ : state) {
        // Filled anew in every iteration, so the cost of preparing the three levels is part of
        // each measured pass, as it would be each time a list is built.
        std::array<LevelTexts, 3> levels;
        for (qsizetype i = 0; i < qsizetype(levels.size()); ++i) {
            const QString level = i == 0   ? QString(paymentReminderLevel)
                                  : i == 1 ? QString(firstDunningLevel)
                                           : QString(finalDunningLevel);
            levels[i] = {level, dunningLevelLabel(level), defaultDunningDeadline(level),
                         defaultDunningInterest(level)};
        }
        // No candidate has a negative rate, so the first card always formats its text. All sample
        // candidates carry 10.65, which means one formatting per pass; varied rates in the sample
        // would make this benchmark slower.
        double lastRate = -1;
        QString rateText;
        for (const QJsonObject &candidate : all) {
            QString level = candidate.value(QLatin1String("nextLevel")).toString();
            // The sample maps have no "nextLevel" key, so every card takes this branch and the
            // level is derived from the last one.
            if (level.isEmpty())
                level = nextDunningLevel(candidate.value(QLatin1String("lastLevel")).toString());
            // Only the first two levels are compared; whatever matches neither is treated as the
            // final level. The reference points into the array of this pass and must not outlive
            // it.
            const LevelTexts &texts = level == levels[0].level   ? levels[0]
                                      : level == levels[1].level ? levels[1]
                                                                 : levels[2];
            benchmark::DoNotOptimize(texts.label.constData());
            benchmark::DoNotOptimize(texts.deadline.constData());
            const QJsonValue suggested = candidate.value(QLatin1String("suggestedInterestRatePercent"));
            // 4.0 stands in when the candidate has no numeric rate. The sample always has one, so
            // the fallback is not reached here.
            const double rate = suggested.isDouble() ? suggested.toDouble() : 4.0;
            if (rate != lastRate) {
                rateText = formatDunningInterestRate(rate);
                lastRate = rate;
            }
            benchmark::DoNotOptimize(rateText.constData());
            benchmark::DoNotOptimize(dunningAmounts(candidate.value(QLatin1String("dueDate")).toString(),
                                                    texts.interest, rate, 5,
                                                    candidate.value(QLatin1String("grossAmount")).toDouble()));
            benchmark::DoNotOptimize(candidate.value(QLatin1String("customerName")).toString());
        }
    }
}
BENCHMARK(dunningCandidates)->Name("dunning candidates of 5,000 invoices")->Unit(benchmark::kMillisecond);

// A bank export of about 25 MB in the shape George writes, pretty-printed as it is saved.
const QByteArray &largeBankExport()
{
    static const QByteArray bytes = [] {
        static const char *partners[] = {
            "Tischlerei Holz GmbH",   "Bäckerei Mayr", "Gasthof zur Post", "Elektro Wagner KG", "",
            "Österreichische Post AG"};
        QByteArray out = "{\n  \"georgeTransactionList\": [\n";
        // The size is tested before a record is added. A record takes some 380 bytes, so the 2,000
        // bytes held back leave room for the last one and the closing brackets, and the result
        // stays just under 25 MiB.
        for (int i = 0; out.size() < 25 * 1024 * 1024 - 2000; ++i) {
            // The comma goes before every record but the first, so the array has no trailing
            // comma, which JSON forbids.
            if (i > 0)
                out += ",\n";
            // Amounts are whole cents, matching the precision of 2 below: record 1 gets -(1000 +
            // 7919) = -8919, or -89.19 EUR. Every third record is positive. The product is
            // computed in int, which is enough for the roughly 70,000 records here but would
            // overflow beyond about 271,000.
            const qint64 value = (i % 3 == 0 ? 1 : -1) * (1000 + (i * 7919) % 250000);
            const QByteArray date = QDate(2023, 1, 1).addDays(i % 1000).toString(Qt::ISODate).toLatin1();
            out += "    {\n      \"booking\": \"" + date +
                   "T00:00:00.000+0100\",\n"
                   "      \"valuation\": \"" +
                   date +
                   "T00:00:00.000+0100\",\n"
                   "      \"partnerName\": \"" +
                   QByteArray(partners[i % 6]) +
                   "\",\n"
                   "      \"partnerAccount\": {\"iban\": \"AT611904300234573201\", \"bic\": \"BKAUATWW\"},\n"
                   "      \"amount\": {\"value\": " +
                   QByteArray::number(value) +
                   ", \"precision\": 2, \"currency\": \"EUR\"},\n"
                   "      \"reference\": \"RE-2026-" +
                   QByteArray::number(i) +
                   "\",\n"
                   "      \"referenceNumber\": \"" +
                   QByteArray::number(100000000 + i) + "\"\n    }";
        }
        out += "\n  ]\n}\n";
        return out;
    }();
    return bytes;
}

// The figure covers parsing and one summary over the result. The parsed export is still alive when
// the peak is read, so its size counts, while the input bytes existed before and do not.
void bankExportReader(benchmark::State &state)
{
    const QByteArray &bytes = largeBankExport();
    long long peak = 0;
    const HeapCountingScope counting;
    for (auto _ : state) {
        resetHeapPeak();
        const long long before = heapInUse();
        const GeorgeExport read = parseGeorgeExport(bytes);
        benchmark::DoNotOptimize(summarizeGeorgeExport(read, kTransactionOutgoing, QString()).sum);
        peak = std::max(peak, heapPeak() - before);
    }
    state.counters["peak_bytes"] = double(peak);
}
BENCHMARK(bankExportReader)->Name("bank export of 25 MB")->Unit(benchmark::kMillisecond);

// The least any reader of the export does: JSON parsing of the same bytes.
void plainBankExportReader(benchmark::State &state)
{
    // The same shared bytes and the same way of measuring as in bankExportReader(), so the two
    // results can be set against each other directly.
    const QByteArray &bytes = largeBankExport();
    long long peak = 0;
    const HeapCountingScope counting;
    for (auto _ : state) {
        resetHeapPeak();
        const long long before = heapInUse();
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document.object().size());
        peak = std::max(peak, heapPeak() - before);
    }
    state.counters["peak_bytes"] = double(peak);
}
BENCHMARK(plainBankExportReader)->Name("plain bank export of 25 MB")->Unit(benchmark::kMillisecond);

} // namespace

// The order matters: locale and clock are fixed before the shared samples are built, the samples
// before anything is timed, and the table is printed once all results are in.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set explicitly so that code using the default locale gives the same output on any machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    Clock::setNowForTesting(QDateTime(kToday, QTime(9, 30)));
    (void)invoices(); // the sample data is built once, outside every figure
    (void)dunningCandidateMaps();
    (void)largeBankExport();

    // Only the benchmarks that report a peak count the heap; the others run without the counting.
    setHeapCounting(false);
    // Takes the library's own options, such as --benchmark_filter, out of the arguments, so it has
    // to come before the benchmarks are run.
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    // Reading a bank export may take twice the time and memory of parsing its JSON.
    reporter.setLimit("bank export of 25 MB", 2.0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}

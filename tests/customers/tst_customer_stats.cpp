/*
 * Checks how a customer's invoices and offers are classified, summed and put into words. Documents
 * are written as JSON field lists; CustomerInvoiceStats::from() sorts invoices into groups, and
 * the revenue buckets and bars are then derived from such stats. The clock is fixed to 15 June
 * 2025, 10:00, before each test and released afterwards, so overdue states, date hints and the
 * highlighted month do not depend on the day of the run. Table tests pair a `_data` function with
 * the one that runs per row.
 */
#include "core/clock.h"
#include "core/compact_money_label.h"
#include "customers/customer_detail_state.h"
#include "customers/customer_figure_cards.h"
#include "customers/customer_stats.h"
#include "kit/theme_tokens.h"
#include "support/json_fixture.h"

#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Today is Sunday, 15 June 2025.
const QDate kToday(2025, 6, 15);

// Adds the outer braces, so a table row holds just the fields. Offers go through it as well, since
// nothing in it is specific to invoices.
QJsonObject invoice(const QString &fields)
{
    return json(QStringLiteral("{") + fields + QStringLiteral("}"));
}

// Flattens the cards to "label=value/detail" joined by " | ", so that one comparison pins their
// number, order and texts. Colours are not part of it and need their own checks.
QString labels(const QList<CustomerMetric> &metrics)
{
    QStringList parts;
    for (const CustomerMetric &metric : metrics)
        parts.append(metric.label + QLatin1Char('=') + metric.value + QLatin1Char('/') + metric.detail);
    return parts.join(QStringLiteral(" | "));
}

} // namespace

class TestCustomerStats : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each table row. Without it, rows such as
    // "due yesterday" would change their result with the calendar.
    void init() { Clock::setNowForTesting(QDateTime(kToday, QTime(10, 0))); }
    // Also runs after a failed check, so the fixed time cannot leak into whatever runs next.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void classification_data();
    void classification();
    void statsOverMixedList();
    void rounding_data();
    void rounding();
    void percentages_data();
    void percentages();
    void invoiceMetrics();
    void offerMetrics();
    void revenueBucketsAndBars();
    void dueHints_data();
    void dueHints();
    void validityHints_data();
    void validityHints();
    void bounceWarningAndCounts();
    void compactMoneyLabels_data();
    void compactMoneyLabels();
    void handsetChartTexts();
};

void TestCustomerStats::classification_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("issued");
    QTest::addColumn<bool>("receivable");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("color");

    // Being a draft outweighs the due date: although it lies in the past, nothing is owed yet.
    QTest::newRow("draft") << R"("status":"DRAFT","dueDate":"2025-01-01")" << false << false << false
                           << "Entwurf" << colors::blueGrey;
    // lifecycleStatus is read before status and in any letter case, so this is a draft although
    // status says SENT.
    QTest::newRow("draft by lifecycle before status")
        << R"("lifecycleStatus":"draft","status":"SENT")" << false << false << false << "Entwurf"
        << colors::blueGrey;
    // A cancelled invoice was issued once and stays so, but nothing can be owed on it. Its open
    // payment and past due date therefore do not make it overdue.
    QTest::newRow("cancelled") << R"("status":"CANCELLED","paymentStatus":"OPEN","dueDate":"2025-01-01")"
                               << true << false << false << "Storniert" << colors::blueGrey;
    // The document type is trimmed and compared without regard to case. A credit note is issued,
    // but it is not money to be received.
    QTest::newRow("credit note") << R"("documentType":" credit_note","status":"SENT","paymentStatus":"OPEN")"
                                 << true << false << false << "Gutschrift" << colors::blueGrey;
    // Paid invoices stay receivable, which lets them count in the paid share, but a past due date
    // no longer matters.
    QTest::newRow("paid in lower case with blank")
        << R"("status":"SENT","paymentStatus":"paid ","dueDate":"2025-01-01")" << true << true << false
        << "Bezahlt" << colors::green;
    QTest::newRow("open, due later") << R"("status":"SENT","paymentStatus":"OPEN","dueDate":"2025-07-01")"
                                     << true << true << false << "Offen" << colors::amber;
    // Together with the next row this fixes the boundary: overdue starts the day after the due
    // date, not on it.
    QTest::newRow("open, due yesterday") << R"("status":"SENT","paymentStatus":"OPEN","dueDate":"2025-06-14")"
                                         << true << true << true << "Überfällig" << colors::red;
    QTest::newRow("open, due today") << R"("status":"SENT","paymentStatus":"OPEN","dueDate":"2025-06-15")"
                                     << true << true << false << "Offen" << colors::amber;
    QTest::newRow("partly paid")
        << R"("status":"SENT","paymentStatus":"PARTIALLY_PAID","dueDate":"2025-07-01")" << true << true
        << false << "Teilweise bezahlt" << colors::primary;
    // Overdue outranks partly paid, both in the label and in the colour.
    QTest::newRow("partly paid, past due")
        << R"("status":"SENT","paymentStatus":"PARTIALLY_PAID","dueDate":"2025-06-01")" << true << true
        << true << "Überfällig" << colors::red;
    // Three overdue days reported in the data are enough, even when the due date is still ahead.
    QTest::newRow("overdue days despite future date")
        << R"("status":"SENT","paymentStatus":"OPEN","dueDate":"2025-09-01","overdueDays":3)" << true << true
        << true << "Überfällig" << colors::red;
    // The payment status alone is enough, with no date or day count to derive it from.
    QTest::newRow("service says overdue") << R"("status":"SENT","paymentStatus":"OVERDUE")" << true << true
                                          << true << "Überfällig" << colors::red;
    // With no date and no other sign of being late, an open invoice simply stays open.
    QTest::newRow("no due date") << R"("status":"SENT","paymentStatus":"OPEN")" << true << true << false
                                 << "Offen" << colors::amber;
}

void TestCustomerStats::classification()
{
    QFETCH(QString, fields);
    const QJsonObject document = invoice(fields);
    QFETCH(bool, issued);
    QCOMPARE(isIssuedCustomerInvoice(document), issued);
    QFETCH(bool, receivable);
    QCOMPARE(isReceivableCustomerInvoice(document), receivable);
    QFETCH(bool, overdue);
    QCOMPARE(isOverdueCustomerInvoice(document), overdue);
    const CustomerInvoiceDisplayStatus status = customerInvoiceDisplayStatus(document);
    QFETCH(QString, label);
    QCOMPARE(status.label, label);
    QFETCH(QColor, color);
    QCOMPARE(status.color, color);
}

void TestCustomerStats::statsOverMixedList()
{
    // One invoice per case. Id 4 has its amount as text with a decimal comma and its currency
    // between blanks; id 5 states the open rest, while id 6 gives just what was paid.
    const QList<QJsonObject> invoices{
        invoice(R"("id":1,"status":"DRAFT","grossAmount":999)"),
        invoice(R"("id":2,"status":"CANCELLED","grossAmount":100,"currency":"CHF")"),
        invoice(R"("id":3,"documentType":"CREDIT_NOTE","status":"SENT","grossAmount":-100)"),
        invoice(R"("id":4,"status":"SENT","paymentStatus":"PAID","grossAmount":"200,50","currency":" EUR ")"),
        invoice(R"("id":5,"status":"SENT","paymentStatus":"PARTIALLY_PAID","grossAmount":300.25,)"
                R"("openAmount":280.25,"dueDate":"2025-06-01")"),
        invoice(R"("id":6,"status":"SENT","paymentStatus":"PARTIALLY_PAID","grossAmount":50,"paidAmount":20,)"
                R"("dueDate":"2025-08-01")")};
    const CustomerInvoiceStats stats = CustomerInvoiceStats::from(invoices);
    // Only the draft, id 1, drops out. Its 999 is therefore missing from the revenue, which is 100
    // - 100 + 200.50 + 300.25 + 50 = 550.75.
    QCOMPARE(stats.issued.size(), 5);
    // Ids 4, 5 and 6; the cancelled invoice and the credit note are issued but not receivable.
    QCOMPARE(stats.receivable.size(), 3);
    // Ids 5 and 6. The first still owes the stated 280.25 and the second 50 - 20 = 30, together
    // 310.25.
    QCOMPARE(stats.open.size(), 2);
    QCOMPARE(stats.paid.size(), 1);
    QCOMPARE(stats.overdue().size(), 1);
    // Cancelled invoices and credit notes count towards revenue as they come.
    QCOMPARE(stats.revenue(), 550.75);
    // "Offen" and "Überfällig" are what is still owed: the stated rest, else gross less paid.
    QCOMPARE(stats.openOwed(), 310.25);
    QCOMPARE(stats.paidGross(), 200.5);
    // Id 5 alone is past its due date, and its rest counts here, not its gross amount of 300.25.
    QCOMPARE(stats.overdueOwed(), 280.25);
    // The receivable invoices decide the currency before the others.
    QCOMPARE(stats.currency, QStringLiteral("EUR"));
    // With no receivable invoice in the list, the currency of the cancelled one is used.
    QCOMPARE(CustomerInvoiceStats::from({invoices.at(1)}).currency, QStringLiteral("CHF"));
    // An empty list still needs a currency to show its zero amounts in.
    QCOMPARE(CustomerInvoiceStats::from({}).currency, QStringLiteral("EUR"));
}

void TestCustomerStats::rounding_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rounded");
    // Exact halves go up: 12.5 cents become 13. The negative row below goes up as well, from -12.5
    // to -12 cents, and not away from zero.
    QTest::newRow("0.125") << 0.125 << 0.13;
    // As a double, 1.005 lies slightly below the half, so multiplying by 100 and rounding would
    // give 1.00. The rounding has to make up for that.
    QTest::newRow("1.005") << 1.005 << 1.01;
    QTest::newRow("-0.125 towards zero") << -0.125 << -0.12;
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 0.3;
    QTest::newRow("-2.345") << -2.346 << -2.35;
}

void TestCustomerStats::rounding()
{
    QFETCH(double, amount);
    QFETCH(double, rounded);
    // QCOMPARE allows a tiny relative difference between doubles, far less than a cent at these
    // amounts.
    QCOMPARE(roundCustomerMoney(amount), rounded);
}

void TestCustomerStats::percentages_data()
{
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("paid");
    QTest::addColumn<int>("openPercent");
    QTest::addColumn<int>("paidPercent");
    // The row name counts the open invoices: 1 open and 2 paid give 33.3, rounded to 33, and the
    // paid share is the remaining 67.
    QTest::newRow("1 of 3") << 1 << 2 << 33 << 67;
    // One in eight is 12.5 and rounds up to 13. Rounding 87.5 on its own would give 88 and a sum
    // of 101, so the paid share is what is left of 100.
    QTest::newRow("1 of 8") << 1 << 7 << 13 << 87;
    QTest::newRow("1 of 2 (half up)") << 1 << 1 << 50 << 50;
    // Without receivable invoices both shares are 0; a plain remainder of 100 would claim that
    // everything was paid.
    QTest::newRow("none receivable") << 0 << 0 << 0 << 0;
}

void TestCustomerStats::percentages()
{
    QFETCH(int, open);
    QFETCH(int, paid);
    QList<QJsonObject> invoices;
    // These invoices have no amounts, so the shares must come from their number and not from
    // money.
    for (int i = 0; i < open; ++i)
        invoices.append(invoice(R"("status":"SENT","paymentStatus":"OPEN")"));
    for (int i = 0; i < paid; ++i)
        invoices.append(invoice(R"("status":"SENT","paymentStatus":"PAID")"));
    const CustomerInvoiceStats stats = CustomerInvoiceStats::from(invoices);
    QFETCH(int, openPercent);
    QCOMPARE(stats.openPercent(), openPercent);
    QFETCH(int, paidPercent);
    QCOMPARE(stats.paidPercent(), paidPercent);
}

void TestCustomerStats::invoiceMetrics()
{
    // Nothing open: the figures say so instead of showing empty values.
    const QList<QJsonObject> paidOnly{invoice(R"("status":"SENT","paymentStatus":"PAID","grossAmount":120)")};
    QCOMPARE(labels(customerInvoiceMetrics(paidOnly, allYearsFilter)),
             QStringLiteral("Umsatz gesamt=€ 120,00/1 Rechnung ausgestellt | Offen=€ 0,00/Alles bezahlt | "
                            "Überfällig=€ 0,00/Keine | Nächste Fälligkeit=–/Keine offene Rechnung"));

    // The first invoice is overdue and has no number, the second is due later, and the third is
    // paid with the earliest due date of all.
    const QList<QJsonObject> mixed{
        invoice(R"("status":"SENT","paymentStatus":"OPEN","grossAmount":100,"dueDate":"2025-06-01")"),
        invoice(
            R"("status":"SENT","paymentStatus":"OPEN","grossAmount":50,"dueDate":"2025-07-20","invoiceNumber":"RE-9")"),
        invoice(
            R"("status":"SENT","paymentStatus":"PAID","grossAmount":10,"dueDate":"2025-01-01","invoiceNumber":"RE-1")")};
    // The filter puts the year into the first label. The invoices carry no invoice date and still
    // all count: 100 + 50 + 10 = 160. The next due date is the earliest among the open invoices,
    // so an overdue one can be it, while the paid one from January is skipped. Lacking a number,
    // the invoice is called just "Rechnung".
    const QList<CustomerMetric> metrics = customerInvoiceMetrics(mixed, QStringLiteral("2025"));
    QCOMPARE(labels(metrics),
             QStringLiteral("Umsatz 2025=€ 160,00/3 Rechnungen ausgestellt | Offen=€ 150,00/2 Rechnungen | "
                            "Überfällig=€ 100,00/1 Rechnung | Nächste Fälligkeit=01.06.2025/Rechnung"));
    // Position 2 is the overdue card, the one that gets a colour here as 100 euros are late. The
    // open card at position 1 leaves its colour unset.
    QCOMPARE(metrics.at(2).color, std::optional<QColor>(QColor(0xB8, 0x12, 0x24)));
    QVERIFY(!metrics.at(1).color);
}

void TestCustomerStats::offerMetrics()
{
    // The cancelled offer is left out of each figure, leaving 200 + 100 + 50 + 25 = 375.
    // effectiveStatus is read before status, so the fourth offer is a draft and counts as open:
    // 100 + 50 = 150. The declined one is part of the total, but neither accepted nor open.
    const QList<QJsonObject> offers{
        json(R"({"status":"CANCELLED","grossAmount":1000,"currency":"USD"})"),
        json(R"({"status":"ACCEPTED","grossAmount":200,"currency":"EUR"})"),
        json(R"({"status":"SENT","grossAmount":100})"),
        json(R"({"effectiveStatus":"DRAFT","status":"ACCEPTED","grossAmount":50})"),
        json(R"({"status":"DECLINED","grossAmount":25})")};
    // The cancelled offer comes first and is in USD, yet it does not decide the currency.
    QCOMPARE(customerOfferCurrency(offers), QStringLiteral("EUR"));
    QCOMPARE(labels(customerOfferMetrics(offers)),
             QStringLiteral("Angebotswert=€ 375,00/4 Angebote | Angenommen=€ 200,00/1 Angebot | "
                            "Offen=€ 150,00/2 Angebote"));
}

void TestCustomerStats::revenueBucketsAndBars()
{
    // The list covers two invoices in the same month, a cancelled one, a gap between years, an
    // unreadable date and a draft.
    const QList<QJsonObject> invoices{
        invoice(R"("status":"SENT","paymentStatus":"PAID","grossAmount":100,"invoiceDate":"2024-03-02")"),
        invoice(R"("status":"SENT","paymentStatus":"OPEN","grossAmount":40,"invoiceDate":"2024-03-20")"),
        invoice(R"("status":"CANCELLED","grossAmount":60,"invoiceDate":"2024-11-01")"),
        invoice(R"("status":"SENT","paymentStatus":"OPEN","grossAmount":30,"invoiceDate":"2022-05-05")"),
        invoice(R"("status":"SENT","paymentStatus":"OPEN","grossAmount":999,"invoiceDate":"kein Datum")"),
        invoice(R"("status":"DRAFT","grossAmount":500,"invoiceDate":"2023-01-01")")};
    const CustomerInvoiceStats stats = CustomerInvoiceStats::from(invoices);

    // Years ascending, none for a year without issued invoices; undated ones drop out.
    const QList<RevenueBucket> years = customerRevenueBuckets(stats, allYearsFilter);
    // 2023 has just a draft and gets no bucket, and the 999 without a readable date is dropped.
    // 2024 sums to 100 + 40 + 60 = 200.
    QCOMPARE(years.size(), 2);
    QCOMPARE(years.at(0).label, QStringLiteral("2022"));
    QCOMPARE(years.at(0).amount, 30.0);
    QCOMPARE(years.at(1).label, QStringLiteral("2024"));
    QCOMPARE(years.at(1).amount, 200.0);

    const QList<RevenueBucket> months = customerRevenueBuckets(stats, QStringLiteral("2024"));
    // A single year yields all twelve months, so the position is the month less one and an empty
    // month stays at 0.
    QCOMPARE(months.size(), 12);
    QCOMPARE(months.at(0).label, QStringLiteral("Jän"));
    QCOMPARE(months.at(2).label, QStringLiteral("Mär"));
    // March, paid 100 and open 40 together; the bars below split the same sum again.
    QCOMPARE(months.at(2).amount, 140.0);
    QCOMPARE(months.at(10).amount, 60.0);
    QCOMPARE(months.at(4).amount, 0.0);

    // The handset bars split each period into what is still open and the rest.
    const QList<CustomerRevenueBar> bars = customerRevenueBars(stats, QStringLiteral("2024"));
    QCOMPARE(bars.size(), 12);
    QCOMPARE(bars.at(2).open, 40.0);
    QCOMPARE(bars.at(2).paid, 100.0);
    QCOMPARE(bars.at(10).paid, 60.0); // cancelled counts as paid
    QCOMPARE(bars.at(10).open, 0.0);

    // Without any readable date everything lands in one bucket.
    const CustomerInvoiceStats undated = CustomerInvoiceStats::from({invoices.at(4)});
    const QList<RevenueBucket> single = customerRevenueBuckets(undated, allYearsFilter);
    QCOMPARE(single.size(), 1);
    QCOMPARE(single.at(0).label, QStringLiteral("Ohne Datum"));
    QCOMPARE(single.at(0).amount, 999.0);
    // The bars fall back to one undated period just as the buckets do, and the unpaid invoice is
    // open in full.
    QCOMPARE(customerRevenueBars(undated, allYearsFilter).at(0).open, 999.0);
}

void TestCustomerStats::dueHints_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tone");
    // The tones travel through the table as int, so the comparison in dueHints() casts as well.
    const int none = int(CustomerDocumentHintTone::none);
    const int warning = int(CustomerDocumentHintTone::warning);
    const int error = int(CustomerDocumentHintTone::error);
    // The draft text replaces the date altogether, even when that date has passed.
    QTest::newRow("draft") << R"("status":"DRAFT","dueDate":"2025-06-01")"
                           << "Noch nicht ausgestellt" << none;
    QTest::newRow("credit note") << R"("documentType":"CREDIT_NOTE","status":"SENT","dueDate":"2025-06-01")"
                                 << "–" << none;
    // A blank date shows a long dash, whereas the unreadable one in the last row shows a short
    // hyphen. Both are compared exactly.
    QTest::newRow("blank due date") << R"("status":"SENT","dueDate":"  ")"
                                    << "–" << none;
    QTest::newRow("today") << R"("status":"SENT","dueDate":"2025-06-15")"
                           << "15.06.2025 · heute fällig" << warning;
    // Seven days is the last distance with a warning; at eight the wording is the same, but the
    // tone is neutral.
    QTest::newRow("in 7 days") << R"("status":"SENT","dueDate":"2025-06-22")"
                               << "22.06.2025 · in 7 Tagen" << warning;
    QTest::newRow("in 8 days") << R"("status":"SENT","dueDate":"2025-06-23")"
                               << "23.06.2025 · in 8 Tagen" << none;
    QTest::newRow("one day late") << R"("status":"SENT","dueDate":"2025-06-14")"
                                  << "14.06.2025 · seit 1 Tag überfällig" << error;
    // From 29 March to 15 June there are 2 + 30 + 31 + 15 = 78 days. In Central Europe the clocks
    // went forward on 30 March, so dividing elapsed hours by 24 and cutting the rest would give
    // 77. Days have to be counted by calendar date.
    QTest::newRow("across the clock change") << R"("status":"SENT","dueDate":"2025-03-29")"
                                             << "29.03.2025 · seit 78 Tagen überfällig" << error;
    // Once paid or cancelled, an invoice shows its bare date, as there is nothing left to remind
    // of.
    QTest::newRow("paid past due") << R"("status":"SENT","paymentStatus":"PAID","dueDate":"2025-06-01")"
                                   << "01.06.2025" << none;
    QTest::newRow("cancelled past due") << R"("status":"CANCELLED","dueDate":"2025-06-01")"
                                        << "01.06.2025" << none;
    QTest::newRow("unreadable date") << R"("status":"SENT","dueDate":"bald")"
                                     << "-" << none;
}

void TestCustomerStats::dueHints()
{
    QFETCH(QString, fields);
    const CustomerDocumentDateHint hint = customerInvoiceDueHint(invoice(fields));
    QFETCH(QString, label);
    QCOMPARE(hint.label(), label);
    QFETCH(int, tone);
    QCOMPARE(int(hint.tone), tone);
}

void TestCustomerStats::validityHints_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tone");
    const int none = int(CustomerDocumentHintTone::none);
    const int warning = int(CustomerDocumentHintTone::warning);
    const int error = int(CustomerDocumentHintTone::error);
    QTest::newRow("no date") << R"("status":"SENT")"
                             << "Nicht festgelegt" << none;
    QTest::newRow("sent, today") << R"("status":"SENT","validUntil":"2025-06-15")"
                                 << "15.06.2025 · läuft heute ab" << warning;
    // A draft gets no countdown, so only the date is shown even on its last day.
    QTest::newRow("draft, today") << R"("status":"DRAFT","validUntil":"2025-06-15")"
                                  << "15.06.2025" << none;
    // Offers warn from 14 days before the end, twice the span used for invoices; at 15 days the
    // text stays but the tone is neutral.
    QTest::newRow("sent, 14 days") << R"("status":"SENT","validUntil":"2025-06-29")"
                                   << "29.06.2025 · noch 14 Tagen" << warning;
    QTest::newRow("sent, 15 days") << R"("status":"SENT","validUntil":"2025-06-30")"
                                   << "30.06.2025 · noch 15 Tagen" << none;
    QTest::newRow("sent, expired") << R"("status":"SENT","validUntil":"2025-06-10")"
                                   << "10.06.2025 · abgelaufen" << error;
    // An accepted offer can no longer run out, so the past date is shown without a warning.
    QTest::newRow("accepted, past") << R"("status":"ACCEPTED","validUntil":"2025-06-10")"
                                    << "10.06.2025" << none;
}

void TestCustomerStats::validityHints()
{
    QFETCH(QString, fields);
    const CustomerDocumentDateHint hint = customerOfferValidityHint(invoice(fields));
    QFETCH(QString, label);
    QCOMPARE(hint.label(), label);
    QFETCH(int, tone);
    QCOMPARE(int(hint.tone), tone);
}

void TestCustomerStats::bounceWarningAndCounts()
{
    // The status is trimmed and compared without regard to case. A description of just blanks
    // counts as missing and is replaced by a general text.
    QCOMPARE(customerDocumentBounceWarning(
                 json(R"({"latestEmailDelivery":{"status":"bounced ","statusDescription":" "}})")),
             std::optional<QString>(QStringLiteral("E-Mail abgewiesen")));
    QCOMPARE(customerDocumentBounceWarning(json(
                 R"({"latestEmailDelivery":{"status":"BOUNCED","statusDescription":" Postfach voll "}})")),
             std::optional<QString>(QStringLiteral("Postfach voll")));
    QVERIFY(!customerDocumentBounceWarning(json(R"({"latestEmailDelivery":{"status":"DELIVERED"}})")));
    // The delivery has to be an object; a plain string in its place gives no warning, even if it
    // reads "BOUNCED".
    QVERIFY(!customerDocumentBounceWarning(json(R"({"latestEmailDelivery":"BOUNCED"})")));

    QCOMPARE(customerInvoiceCountText(0), QStringLiteral("0 Rechnungen"));
    QCOMPARE(customerInvoiceCountText(1), QStringLiteral("1 Rechnung"));
    QCOMPARE(customerOfferCountText(1), QStringLiteral("1 Angebot"));
    QCOMPARE(customerOfferCountText(2), QStringLiteral("2 Angebote"));
    // The singular is used for exactly 1, so zero and negative counts take the plural.
    QCOMPARE(customerOfferCountText(-1), QStringLiteral("-1 Angebote"));
}

void TestCustomerStats::compactMoneyLabels_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("label");
    QTest::newRow("zero") << "EUR" << 0.0 << "0 €";
    // Halves are rounded up, so half a euro shows as 1 and not as 0.
    QTest::newRow("half of one") << "EUR" << 0.5 << "1 €";
    // Below a thousand the amount is shown without decimals. The currency code is trimmed and read
    // in any letter case before it becomes the sign.
    QTest::newRow("hundreds") << " eur " << 480.4 << "480 €";
    // Thousands keep one decimal: 1.18 becomes 1,2. The next row shows that a decimal of zero is
    // dropped.
    QTest::newRow("one thousand one hundred eighty") << "EUR" << 1180.0 << "1,2 Tsd. €";
    QTest::newRow("even thousands drop the decimal") << "EUR" << 2000.0 << "2 Tsd. €";
    // From ten thousand on the decimal goes, so 12.499 becomes 12.
    QTest::newRow("tens of thousands") << "EUR" << 12499.0 << "12 Tsd. €";
    // 1.25 million is rounded up to 1,3. CHF is shown by its code, as no sign is used for it.
    QTest::newRow("millions") << "CHF" << 1250000.0 << "1,3 Mio. CHF";
    // A blank currency is shown as euro, and the unit is chosen by size regardless of the minus
    // sign.
    QTest::newRow("blank currency") << "" << -1500.0 << "-1,5 Tsd. €";
}

void TestCustomerStats::compactMoneyLabels()
{
    QFETCH(QString, currency);
    QFETCH(double, amount);
    QFETCH(QString, label);
    QCOMPARE(compactMoneyLabel(currency, amount), label);
}

void TestCustomerStats::handsetChartTexts()
{
    QList<CustomerRevenueBar> bars(12);
    for (int i = 0; i < 12; ++i)
        bars[i].label = customerMonthShortNames().at(i);
    // January has just a paid part and March just an open one; both have to appear, so the text
    // must take in both parts of a bar.
    bars[0].paid = 100;
    bars[2].open = 50;
    // Months without revenue are left out, and the names are written in full although the bars
    // carry the short ones.
    QCOMPARE(customerRevenueSemanticLabel(bars, QStringLiteral("2025"), QStringLiteral("EUR")),
             QStringLiteral("Monatsumsatz 2025: Jänner € 100,00, März € 50,00."));
    QCOMPARE(customerRevenueSemanticLabel({}, allYearsFilter, QStringLiteral("EUR")),
             QStringLiteral("Umsatz nach Jahr: keine Umsätze."));
    // The position counts from 0, so June is 5. It comes from the fixed clock; for another year or
    // for all years there is no current month to highlight.
    QCOMPARE(customerRevenueHighlight(QStringLiteral("2025")), std::optional<int>(5));
    QCOMPARE(customerRevenueHighlight(QStringLiteral("2024")), std::nullopt);
    QCOMPARE(customerRevenueHighlight(allYearsFilter), std::nullopt);
    QCOMPARE(customerIssuedSubtitle(1), QStringLiteral("1 ausgestellte Rechnung"));
    QCOMPARE(customerPaymentSubtitle(2, 5), QStringLiteral("2 offen, 5 bezahlt"));
}

QTEST_MAIN(TestCustomerStats)
#include "tst_customer_stats.moc"

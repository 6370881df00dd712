/*
 * Checks the figures and short texts of a dashboard against written-out values, from a year's
 * revenue and the expected payments to the name in a greeting. Small helpers build invoices as
 * JSON objects, which go straight into the free functions under test. Whatever depends on the
 * current day is steered through the shared Clock, which is pinned before each test and released
 * after the last. A test that needs another day has to pin it before it calls the function under
 * test, and the next init() puts the usual day back.
 */
#include "core/clock.h"
#include "core/formatting.h"
#include "dashboard/dashboard_figures.h"
#include "dashboard/dashboard_greeting.h"
#include "support/json_fixture.h"

#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Friday, 14 March 2025.
const QDate kFiguresToday(2025, 3, 14);

// The setting outlasts the caller and holds until the next call, so a test that pins its own day
// leaves it behind for init() to replace.
void pinFiguresDay(const QDate &day)
{
    Clock::setNowForTesting(QDateTime(day, QTime(10, 0)));
}

// Counts from the constant day by default and not from Clock, so a test that pins another day has
// to pass that day too. figuresIso(-3) gives 2025-03-11.
QString figuresIso(int offsetDays, const QDate &from = kFiguresToday)
{
    return from.addDays(offsetDays).toString(Qt::ISODate);
}

// Starts as a sent, open invoice, which the extra keys can turn into a draft, a paid invoice or a
// credit note. The extra text must be empty or begin with a comma: ,"id":1 becomes {"_":0,"id":1},
// and without the comma it would not be valid JSON.
QJsonObject issued(const QString &date, double gross, const QString &extra = QString())
{
    QJsonObject invoice{{QStringLiteral("status"), QStringLiteral("SENT")},
                        {QStringLiteral("paymentStatus"), QStringLiteral("OPEN")}};
    // The extra keys (written as the inside of a JSON object after a comma) win.
    const QJsonObject overrides = json(QStringLiteral("{\"_\":0%1}").arg(extra));
    // The placeholder key only keeps the text valid and is dropped. insert() replaces an existing
    // key, so an extra status takes the place of SENT.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.key() != QLatin1String("_"))
            invoice.insert(it.key(), it.value());
    }
    // Set after the loop, so the two arguments win even if the extra keys name a date or an
    // amount.
    invoice.insert(QStringLiteral("invoiceDate"), date);
    invoice.insert(QStringLiteral("grossAmount"), gross);
    return invoice;
}

// An empty due date or currency leaves the key out altogether, so the code under test meets a
// missing field and not a blank one.
QJsonObject openDue(const QString &dueDate, double gross, const QString &currency = QString())
{
    QJsonObject invoice = issued(QStringLiteral("2025-03-01"), gross);
    if (!dueDate.isEmpty())
        invoice.insert(QStringLiteral("dueDate"), dueDate);
    if (!currency.isEmpty())
        invoice.insert(QStringLiteral("currency"), currency);
    return invoice;
}

QList<QJsonObject> figuresList(std::initializer_list<QJsonObject> items)
{
    return QList<QJsonObject>(items);
}

} // namespace

// A slot ending in _data fills the table for its namesake, which then runs once per row. Row
// values go to the columns in the order of addColumn(), and QFETCH finds a column by the
// variable's name and type, so all three have to change together.
class DashboardFiguresTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row as well as before each plain test, so a day pinned by
    // yearToDateComparison() or expectedPayments() does not reach the next one.
    void init() { pinFiguresDay(kFiguresToday); }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    // EUR is the fallback for an empty list and for an invoice that names no currency. In the tie
    // row both currencies have two invoices, so the position of the first CHF invoice decides.
    void mainCurrency_data()
    {
        QTest::addColumn<QStringList>("currencies");
        QTest::addColumn<QString>("main");
        QTest::newRow("no invoices") << QStringList() << "EUR";
        QTest::newRow("absent and blank are EUR") << QStringList{QString(), QStringLiteral("  ")} << "EUR";
        QTest::newRow("trimmed and upper-cased") << QStringList{QStringLiteral(" chf ")} << "CHF";
        QTest::newRow("most invoices win") << QStringList{"EUR", "CHF", "CHF"} << "CHF";
        QTest::newRow("tie: first met wins") << QStringList{"CHF", "EUR", "EUR", "CHF"} << "CHF";
    }
    void mainCurrency()
    {
        QFETCH(QStringList, currencies);
        QFETCH(QString, main);
        QList<QJsonObject> invoices;
        for (const QString &currency : currencies) {
            QJsonObject invoice = issued(QStringLiteral("2025-01-01"), 1);
            // A null string leaves the key out, while a blank one is stored as it is, so one row
            // covers both ways to lack a currency.
            if (!currency.isNull())
                invoice.insert(QStringLiteral("currency"), currency);
            invoices.append(invoice);
        }
        QCOMPARE(dashboardMainCurrency(invoices), main);
    }

    void noInvoicesNoRevenue()
    {
        const DashboardRevenue revenue = computeDashboardRevenue({}, 2025);
        QCOMPARE(revenue.currency, QStringLiteral("EUR"));
        QCOMPARE(revenue.totalGross, 0.0);
        QCOMPARE(revenue.paidGross, 0.0);
        // Without revenue in the year before there is no base for a percentage, so the change is
        // empty and not 0.
        QVERIFY(!revenue.changePercent);
        QVERIFY(!revenue.hasRevenue());
        for (double month : revenue.monthlyGross)
            QCOMPARE(month, 0.0);
    }

    // Four of the nine invoices reach a month. January is 100.005, rounded to 100.01, plus 50;
    // February is 30 from the cancelled invoice less 20 from the credit note. Both drafts stay
    // out, the second because its lifecycleStatus outweighs the status SENT, and so do the CHF
    // invoice and the one from 2024.
    void revenueCountsIssuedInMainCurrency()
    {
        const QList<QJsonObject> invoices = figuresList({
            issued("2025-01-10", 100.005, R"(,"paymentStatus":"PAID")"),
            issued("2025-01-20", 50),
            issued("2025-02-01", 30, R"(,"status":"CANCELLED","paymentStatus":"PAID")"),
            issued("2025-02-02", -20, R"(,"documentType":"CREDIT_NOTE","paymentStatus":"PAID")"),
            issued("2025-03-01", 999, R"(,"status":"DRAFT")"),
            issued("2025-03-01", 999, R"(,"lifecycleStatus":"DRAFT","status":"SENT")"),
            issued("2025-xx", 40, R"(,"paymentStatus":"PAID")"),
            issued("2025-04-01", 70, R"(,"currency":"CHF")"),
            issued("2024-01-01", 500),
        });
        const DashboardRevenue revenue = computeDashboardRevenue(invoices, 2025);
        QCOMPARE(revenue.currency, QStringLiteral("EUR"));
        QCOMPARE(revenue.monthlyGross[0], 150.01);
        QCOMPARE(revenue.monthlyGross[1], 10.0);
        QCOMPARE(revenue.monthlyGross[2], 0.0);
        QCOMPARE(revenue.monthlyGross[3], 0.0);
        QCOMPARE(revenue.totalGross, 160.01);
        // The unparsable date counts in no month, but it is paid.
        QCOMPARE(revenue.paidGross, 140.01);
        QCOMPARE(revenue.monthlyPaid[0], 100.01);
        // Both February invoices say PAID, yet neither a cancelled invoice nor a credit note
        // counts as paid. That is why paidGross is 100.01 plus 40 and not 150.01.
        QCOMPARE(revenue.monthlyPaid[1], 0.0);
        QVERIFY(revenue.hasRevenue());
    }

    // Month and year are taken from the date as written, without conversion.
    // 2026-01-01T00:30:00+02:00 is still 31 December 2025 in UTC, and 2026-12-31T23:30:00-05:00 is
    // already 1 January 2027 there, yet both count for 2026.
    void revenueMonthIsTheWrittenMonth_data()
    {
        QTest::addColumn<QString>("invoiceDate");
        QTest::addColumn<int>("month");
        QTest::newRow("offset east of UTC on new year's night") << "2026-01-01T00:30:00+02:00" << 1;
        QTest::newRow("offset west of UTC on new year's eve") << "2026-12-31T23:30:00-05:00" << 12;
        QTest::newRow("UTC on new year's eve") << "2026-12-31T23:30:00Z" << 12;
        QTest::newRow("plain date") << "2026-06-30" << 6;
    }
    void revenueMonthIsTheWrittenMonth()
    {
        QFETCH(QString, invoiceDate);
        QFETCH(int, month);
        const DashboardRevenue revenue = computeDashboardRevenue({issued(invoiceDate, 10)}, 2026);
        for (int index = 0; index < 12; ++index)
            QCOMPARE(revenue.monthlyGross[index], index == month - 1 ? 10.0 : 0.0);
        QCOMPARE(revenue.totalGross, 10.0);
    }

    // The change is the difference divided by last year's sum, in percent, with halves rounded
    // away from zero: 8 to 9 is 12.5 and gives 13, 8 to 7 gives -13. Last year counts up to the
    // same calendar day as today, so on 2025-03-15 an invoice of 2024-03-16 is left out. A sum of
    // zero or less gives no percentage.
    void yearToDateComparison_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("previousDate");
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("current");
        QTest::addColumn<int>("change"); // -999: none
        QTest::newRow("+12.5 rounds to +13") << QDate(2025, 3, 15) << "2024-03-15" << 8.0 << 9.0 << 13;
        QTest::newRow("-12.5 rounds to -13") << QDate(2025, 3, 15) << "2024-02-01" << 8.0 << 7.0 << -13;
        QTest::newRow("day after today not compared")
            << QDate(2025, 3, 15) << "2024-03-16" << 8.0 << 9.0 << -999;
        QTest::newRow("nothing last year") << QDate(2025, 3, 15) << "2024-01-01" << 0.0 << 9.0 << -999;
        QTest::newRow("negative last year") << QDate(2025, 3, 15) << "2024-01-01" << -5.0 << 9.0 << -999;
        QTest::newRow("later this year counts") << QDate(2025, 1, 5) << "2024-01-05" << 10.0 << 15.0 << 50;
    }
    void yearToDateComparison()
    {
        QFETCH(QDate, today);
        QFETCH(QString, previousDate);
        QFETCH(double, previous);
        QFETCH(double, current);
        QFETCH(int, change);
        pinFiguresDay(today);
        // Dated later this year than today: the whole given year is compared.
        const QList<QJsonObject> invoices =
            figuresList({issued(previousDate, previous), issued("2025-12-01", current)});
        const DashboardRevenue revenue = computeDashboardRevenue(invoices, 2025);
        QCOMPARE(revenue.changePercent.value_or(-999), change);
    }

    // Buckets are 0 overdue, 1 this week, 2 next week and 3 later, with weeks from Monday to
    // Sunday. On Sunday 16 March the week ends that same day, so tomorrow is already next week,
    // which lasts until the 23rd, seven days on. On Monday 17 March the sixth day on is still this
    // week, and next week ends on the thirteenth.
    void expectedPayments_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("dueIn"); // 9999: no due date
        QTest::addColumn<int>("bucket");
        const QDate sunday(2025, 3, 16);
        const QDate monday(2025, 3, 17);
        QTest::newRow("sunday: yesterday overdue") << sunday << -1 << 0;
        QTest::newRow("sunday: today this week") << sunday << 0 << 1;
        QTest::newRow("sunday: tomorrow next week") << sunday << 1 << 2;
        QTest::newRow("sunday: in 7 days next week") << sunday << 7 << 2;
        QTest::newRow("sunday: in 8 days later") << sunday << 8 << 3;
        QTest::newRow("monday: today this week") << monday << 0 << 1;
        QTest::newRow("monday: sunday this week") << monday << 6 << 1;
        QTest::newRow("monday: next monday") << monday << 7 << 2;
        QTest::newRow("monday: next sunday") << monday << 13 << 2;
        QTest::newRow("monday: in 14 days later") << monday << 14 << 3;
        QTest::newRow("no due date later") << monday << 9999 << 3;
    }
    void expectedPayments()
    {
        QFETCH(QDate, today);
        QFETCH(int, dueIn);
        QFETCH(int, bucket);
        pinFiguresDay(today);
        const QString due = dueIn == 9999 ? QString() : figuresIso(dueIn, today);
        // The invoice in another currency lands nowhere.
        const QList<ExpectedPaymentBucket> buckets =
            buildExpectedPaymentBuckets(figuresList({openDue(due, 10.004), openDue(due, 5, "CHF")}), "EUR");
        // QCOMPARE leaves the test when it fails, so the loop never calls at() on a missing
        // bucket.
        QCOMPARE(buckets.size(), 4);
        const QStringList labels{"Überfällig", "Diese Woche", "Nächste Woche", "Später"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(buckets.at(i).label, labels.at(i));
            QCOMPARE(buckets.at(i).overdue, i == 0);
            // The amount is rounded to cents, 10.004 to 10.0. If the CHF invoice were added, it
            // would be 15.
            QCOMPARE(buckets.at(i).amount, i == bucket ? 10.0 : 0.0);
        }
    }

    // A partly paid invoice is still open. The expected ids 1 and 6 also fix that the input order
    // is kept.
    void openInvoicesAreUnpaidReceivables()
    {
        const QList<QJsonObject> open = dashboardOpenInvoices(figuresList({
            issued("2025-01-01", 1, R"(,"id":1)"),
            issued("2025-01-01", 2, R"(,"id":2,"paymentStatus":"PAID")"),
            issued("2025-01-01", 3, R"(,"id":3,"status":"DRAFT")"),
            issued("2025-01-01", 4, R"(,"id":4,"status":"CANCELLED")"),
            issued("2025-01-01", 5, R"(,"id":5,"documentType":"CREDIT_NOTE")"),
            issued("2025-01-01", 6, R"(,"id":6,"paymentStatus":"PARTIALLY_PAID")"),
        }));
        QCOMPARE(open.size(), 2);
        QCOMPARE(open.at(0).value("id").toInt(), 1);
        QCOMPARE(open.at(1).value("id").toInt(), 6);
    }

    // Invoices and offers are merged newest first by updatedAt or, where that is blank or absent,
    // by the document's own date: invoice 2 counts as 12 March, offer 12 as 11 March. Six go in
    // and five come out, so invoice 3 from January drops off. Invoice 1 and offer 11 share a time,
    // and the invoice comes first.
    void recentDocuments()
    {
        const QList<QJsonObject> invoices = figuresList({
            json(R"({"id":1,"updatedAt":"2025-03-10T08:00:00Z"})"),
            json(R"({"id":2,"updatedAt":"  ","invoiceDate":"2025-03-12"})"),
            json(R"({"id":3,"updatedAt":"2025-01-01T00:00:00Z"})"),
            json(R"({"id":4,"updatedAt":"2025-03-13T00:00:00Z"})"),
        });
        const QList<QJsonObject> offers = figuresList({
            json(R"({"id":11,"updatedAt":"2025-03-10T08:00:00Z"})"),
            json(R"({"id":12,"offerDate":"2025-03-11"})"),
        });
        const QList<DashboardRecentDocument> recent = dashboardRecentDocuments(invoices, offers);
        QCOMPARE(recent.size(), 5);
        const QList<int> ids{4, 2, 12, 1, 11};
        const QList<DashboardTaskKind> kinds{DashboardTaskKind::invoice, DashboardTaskKind::invoice,
                                             DashboardTaskKind::offer, DashboardTaskKind::invoice,
                                             DashboardTaskKind::offer};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(recent.at(i).document.value("id").toInt(), ids.at(i));
            QCOMPARE(recent.at(i).kind, kinds.at(i));
        }
    }

    // The window includes both today and the fourteenth day from now. The status is compared with
    // its case, so a lower-case sent is not SENT.
    void expiringOffers_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("validIn");
        QTest::addColumn<bool>("expiring");
        QTest::newRow("sent, valid until today") << "SENT" << 0 << true;
        QTest::newRow("draft, fourteenth day") << "DRAFT" << 14 << true;
        QTest::newRow("sent, fifteenth day") << "SENT" << 15 << false;
        QTest::newRow("sent, expired yesterday") << "SENT" << -1 << false;
        QTest::newRow("accepted, 3 days") << "ACCEPTED" << 3 << false;
        QTest::newRow("status not exact") << "sent" << 3 << false;
    }
    void expiringOffers()
    {
        QFETCH(QString, status);
        QFETCH(int, validIn);
        QFETCH(bool, expiring);
        QJsonObject offer{{"status", status}, {"validUntil", figuresIso(validIn)}};
        QCOMPARE(dashboardExpiringOffers({offer}).size(), expiring ? 1 : 0);
    }

    // The kind column picks the function in summaries(). For three bounced documents two are named
    // and the rest is counted, with the word Rechnung in place of a blank or missing number. The
    // recipient is added in the row with a single document.
    void summaries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("documents"); // a JSON array
        QTest::addColumn<QString>("expected");
        const QString money3 = formatMoney(30);
        QTest::newRow("bounced: three, one without number")
            << "bounced"
            << R"([{"invoiceNumber":"R-1"},{"invoiceNumber":" "},{"invoiceNumber":"R-3"}])"
            << "R-1, Rechnung und 1 weitere";
        QTest::newRow("bounced: two") << "bounced"
                                      << R"([{"invoiceNumber":"R-1"},{}])"
                                      << "R-1, Rechnung";
        QTest::newRow("bounced: one with recipient")
            << "bounced"
            << R"([{"invoiceNumber":"R-1","latestEmailDelivery":{"recipientEmail":" a@b.at "}}])"
            << "R-1 an a@b.at";
        QTest::newRow("bounced: none") << "bounced"
                                       << "[]"
                                       << "";
        QTest::newRow("overdue: one, three days")
            << "overdue" << QStringLiteral(R"([{"grossAmount":30,"dueDate":"%1"}])").arg(figuresIso(-3))
            << money3 + " · seit 3 Tagen";
        QTest::newRow("overdue: two, oldest ten days")
            << "overdue"
            << QStringLiteral(R"([{"grossAmount":10,"dueDate":"%1"},{"grossAmount":20,"dueDate":"%2"}])")
                   .arg(figuresIso(-3), figuresIso(-10))
            << money3 + " · älteste seit 10 Tagen";
        // Without a due date the days come from overdueDays. The row also covers the singular Tag.
        QTest::newRow("overdue: one day by the service's count")
            << "overdue"
            << R"([{"grossAmount":30,"overdueDays":1}])" << money3 + " · seit 1 Tag";
        QTest::newRow("overdue: due tomorrow")
            << "overdue"
            << QStringLiteral(R"([{"grossAmount":30,"dueDate":"%1","overdueDays":0}])").arg(figuresIso(1))
            << money3;
        QTest::newRow("drafts: newest with customer and date")
            << "drafts"
            << R"([{"invoiceDate":"2025-03-01","customerName":"Alt"},{"invoiceDate":"2025-03-09","customerName":" Neu "}])"
            << "Zuletzt für Neu, 09.03.2025";
        QTest::newRow("drafts: customer only") << "drafts"
                                               << R"([{"customerName":"Huber"}])"
                                               << "Zuletzt für Huber";
        QTest::newRow("drafts: date only") << "drafts"
                                           << R"([{"invoiceDate":"2025-03-09"}])"
                                           << "Zuletzt am 09.03.2025";
        QTest::newRow("drafts: neither") << "drafts"
                                         << "[{}]"
                                         << "Noch nicht finalisiert";
        QTest::newRow("drafts: none") << "drafts"
                                      << "[]"
                                      << "";
        // The earliest validUntil wins, 18 before 20 March, whatever the position in the list, and
        // the offer with a blank date is passed over.
        QTest::newRow("expiring: earliest with number")
            << "expiring"
            << R"([{"offerNumber":"A-2","validUntil":"2025-03-20"},{"offerNumber":" A-1 ","validUntil":"2025-03-18"},{"validUntil":" "}])"
            << "A-1 gilt bis 18.03.2025";
        QTest::newRow("expiring: without number") << "expiring"
                                                  << R"([{"validUntil":"2025-03-18"}])"
                                                  << "Gilt bis 18.03.2025";
        QTest::newRow("expiring: no date") << "expiring"
                                           << R"([{"offerNumber":"A-1"}])"
                                           << "";
    }
    void summaries()
    {
        QFETCH(QString, kind);
        QFETCH(QString, documents);
        QFETCH(QString, expected);
        QList<QJsonObject> list;
        for (const QJsonValue &value :
             json(QStringLiteral(R"({"l":%1})").arg(documents)).value("l").toArray())
            list.append(value.toObject());
        QString shown;
        // A kind not named here ends up in expiringOffersSummary(), so a new kind needs its own
        // branch.
        if (kind == "bounced")
            shown = bouncedEmailsSummary(list, QStringLiteral("Rechnung"), QStringLiteral("invoiceNumber"));
        else if (kind == "overdue")
            shown = overdueInvoicesSummary(list);
        else if (kind == "drafts")
            shown = draftInvoicesSummary(list);
        else
            shown = expiringOffersSummary(list);
        QCOMPARE(shown, expected);
    }

    void bouncedIsExactStatus()
    {
        QVERIFY(hasBouncedEmail(json(R"({"latestEmailDelivery":{"status":"BOUNCED"}})")));
        QVERIFY(!hasBouncedEmail(json(R"({"latestEmailDelivery":{"status":"bounced"}})")));
        QVERIFY(!hasBouncedEmail(json(R"({"latestEmailDelivery":"BOUNCED"})")));
    }

    // 9999 is the result for a date that is blank or cannot be read, so such a date looks far off
    // and not due. The 31 days to 14 April are 17 to the end of March plus 14.
    void daysUntil_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("days");
        QTest::newRow("today") << figuresIso(0) << 0;
        QTest::newRow("yesterday") << figuresIso(-1) << -1;
        // Across the change to summer time (30 March) a day stays a day.
        QTest::newRow("over daylight saving") << "2025-04-14" << 31;
        QTest::newRow("blank") << "  " << 9999;
        QTest::newRow("unreadable") << "bald" << 9999;
    }
    void daysUntil()
    {
        QFETCH(QString, date);
        QFETCH(int, days);
        QCOMPARE(dashboardDaysUntil(date), days);
    }

    // A first name that is not blank wins, trimmed. Otherwise the display name is split at spaces
    // and commas, titles are skipped, and the first word left is used: Mag. DI Anna Berger gives
    // Anna. If nothing is left, the name is empty.
    void greetingName_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        QTest::newRow("first name") << R"({"firstName":" Anna ","displayName":"Dr. Berta Berger"})"
                                    << "Anna";
        QTest::newRow("titles skipped") << R"({"displayName":"Mag. DI Anna Berger"})"
                                        << "Anna";
        QTest::newRow("blank first name counts as none")
            << R"({"firstName":"  ","displayName":"Anna Berger"})"
            << "Anna";
        // This raw string needs the delimiter j, because its text contains a closing bracket
        // followed by a quote, which would end a plain one.
        QTest::newRow("only titles") << R"j({"displayName":"Dr. (FH)"})j"
                                     << "";
        QTest::newRow("titles in any case, commas") << R"({"displayName":"msc,  KR, phd Berta"})"
                                                    << "Berta";
        QTest::newRow("nothing") << "{}"
                                 << "";
    }
    void greetingName()
    {
        QFETCH(QString, user);
        QFETCH(QString, name);
        QCOMPARE(greetingNameFor(json(user)), name);
    }
};

// The Q_OBJECT class is declared in this source file and not in a header, so the moc output has to
// be included after it, or the test would not link.
QTEST_MAIN(DashboardFiguresTest)
#include "tst_dashboard_figures.moc"

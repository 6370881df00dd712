/*
 * Checks the calculation side of the dashboard overview: axis scaling, compact money labels,
 * greeting, first-use steps, tile columns, chart geometry, revenue split, key figures and amounts
 * still owed. Small helpers build invoices, offers and month arrays relative to one pinned day,
 * and the tests feed them to the functions and compare plain values, so no widget is painted. The
 * simpler rules run as tables, where a function ending in _data supplies rows to the test of the
 * same name. The later tests follow data through several calls: an OverviewFigureInput goes
 * through overviewFigures, and its result goes with that input into the tiles and metrics.
 * Expected texts are German, with decimal commas.
 */
#include "core/clock.h"
#include "core/compact_money_label.h"
#include "dashboard/dashboard_greeting.h"
#include "dashboard/dashboard_notifications.h"
#include "dashboard/overview_cards.h"
#include "dashboard/overview_revenue_charts.h"
#include "dashboard/overview_rules.h"

#include <QJsonObject>
#include <QTest>

using namespace torvana;

namespace {

// The single reference day for pinned clock, due dates and validity. It lies in January 2026,
// which is why the highlighted month is index 0 and the revenue tile is expected to read 2026;
// moving it means revisiting those expectations.
const QDate kRulesToday(2026, 1, 2);

// Builds a sent, unpaid invoice whose due date lies dueIn days from the reference day, so a
// negative value makes it overdue: -2 gives 2025-12-31. It sets neither paidAmount nor openAmount;
// the test about owed sums inserts those itself.
QJsonObject rulesInvoice(qint64 id, double gross, const QString &currency, int dueIn)
{
    return QJsonObject{{"id", id},
                       {"status", "SENT"},
                       {"paymentStatus", "OPEN"},
                       {"grossAmount", gross},
                       {"currency", currency},
                       {"invoiceDate", kRulesToday.toString(Qt::ISODate)},
                       {"dueDate", kRulesToday.addDays(dueIn).toString(Qt::ISODate)}};
}

// The gross amount follows from the id, so offers 1 and 2 are worth 100 and 200 and together give
// the € 300,00 expected in the key figures.
QJsonObject rulesOffer(qint64 id, int validFor)
{
    return QJsonObject{{"id", id},
                       {"status", "SENT"},
                       {"grossAmount", 100.0 * id},
                       {"currency", "EUR"},
                       {"validUntil", kRulesToday.addDays(validFor).toString(Qt::ISODate)}};
}

// Turns sparse pairs into a full year. Month indices start at 0 for January and must stay within 0
// to 11, because operator[] on std::array does not check them; a repeated month keeps its last
// value.
std::array<double, 12> rulesMonths(std::initializer_list<std::pair<int, double>> values)
{
    // The empty braces set all twelve entries to zero; without them the months not listed would
    // hold indeterminate values.
    std::array<double, 12> months{};
    for (const auto &[month, value] : values)
        months[month] = value;
    return months;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests, except for the
// reserved names such as init and cleanupTestCase and the _data functions that feed rows. A failed
// QCOMPARE or QVERIFY returns from the current function, so a size check placed first protects the
// indexed reads after it.
class OverviewRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for each data row, so no test
    // depends on the clock left by another. Texts such as "seit 3 Tagen" come from calls that take
    // no date and would change daily with a live clock.
    void init() { Clock::setNowForTesting(QDateTime(kRulesToday, QTime(9, 0))); }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    // Each row expects four equal steps, with the top at four times the step and five labels from
    // zero upwards. The step is a quarter of the largest value raised to a round number: 12345 / 4
    // is about 3086 and becomes 4000, 950 / 4 is 237.5 and becomes 250.
    void axisSteps_data()
    {
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("top");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("12345") << 12345.0 << 4000.0 << 16000.0 << true
                               << QStringList{"0", "4", "8", "12", "16"};
        QTest::newRow("950") << 950.0 << 250.0 << 1000.0 << false
                             << QStringList{"0", "250", "500", "750", "1000"};
        QTest::newRow("5000") << 5000.0 << 1500.0 << 6000.0 << true
                              << QStringList{"0", "1,5", "3", "4,5", "6"};
        // A top of 2400 keeps its full numbers, while the tops of 4000 and more in the other rows
        // are labelled in thousands.
        QTest::newRow("2200") << 2200.0 << 600.0 << 2400.0 << false
                              << QStringList{"0", "600", "1200", "1800", "2400"};
        QTest::newRow("3500 on a round step")
            << 3500.0 << 1000.0 << 4000.0 << true << QStringList{"0", "1", "2", "3", "4"};
        // A value that already fills four round steps gets no spare step: 4000 / 4 is exactly
        // 1000, so the largest bar may touch the top line.
        QTest::newRow("4000 exactly")
            << 4000.0 << 1000.0 << 4000.0 << true << QStringList{"0", "1", "2", "3", "4"};
        // Values below one need fractional steps: 0.9 / 4 is 0.225 and rises to 0.25, so the
        // labels must keep two decimals where needed.
        QTest::newRow("0,9") << 0.9 << 0.25 << 1.0 << false << QStringList{"0", "0,25", "0,5", "0,75", "1"};
    }

    void axisSteps()
    {
        QFETCH(double, largest);
        QFETCH(double, step);
        QFETCH(double, top);
        QFETCH(bool, thousands);
        QFETCH(QStringList, labels);
        const OverviewRevenueAxis axis = overviewRevenueAxis(largest);
        QCOMPARE(axis.step, step);
        QCOMPARE(axis.top, top);
        QCOMPARE(axis.thousands, thousands);
        QCOMPARE(axis.labels, labels);
    }

    // Covers the choice of unit, the number of decimals and the currency text. An empty code falls
    // back to the euro sign, and a code is trimmed and put in upper case before it is shown.
    void compactLabels_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("label");
        QTest::newRow("zero") << "EUR" << 0.0 << QStringLiteral("0 €");
        QTest::newRow("lower-case code with a blank") << "usd " << 1500.0 << QStringLiteral("1,5 Tsd. USD");
        QTest::newRow("no currency, millions") << "" << 2500000.0 << QStringLiteral("2,5 Mio. €");
        // The unit follows the amount before rounding: 999.6 is still below a thousand, so it
        // becomes "1000 €" and not "1 Tsd. €".
        QTest::newRow("rounds up below a thousand") << "EUR" << 999.6 << QStringLiteral("1000 €");
        QTest::newRow("negative thousands") << "EUR" << -2500.0 << QStringLiteral("-2,5 Tsd. €");
        // 9.96 rounds to 10.0 at one decimal, and the trailing zero is dropped. The next row
        // reaches the same text by another way, since 10.4 is shown without decimals.
        QTest::newRow("9,96 thousand drops the ,0") << "EUR" << 9960.0 << QStringLiteral("10 Tsd. €");
        QTest::newRow("10,4 thousand without decimals") << "EUR" << 10400.0 << QStringLiteral("10 Tsd. €");
        QTest::newRow("2,04 thousand") << "EUR" << 2040.0 << QStringLiteral("2 Tsd. €");
        QTest::newRow("12,6 thousand") << "EUR" << 12600.0 << QStringLiteral("13 Tsd. €");
    }

    void compactLabels()
    {
        QFETCH(QString, currency);
        QFETCH(double, amount);
        QFETCH(QString, label);
        QCOMPARE(compactMoneyLabel(currency, amount), label);
    }

    void greetingAndDate_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("dateLine");
        QTest::newRow("first name, a Friday")
            << QJsonObject{{"firstName", "Katharina"}} << QDate(2026, 1, 2)
            << QStringLiteral("Guten Tag, Katharina") << QStringLiteral("Freitag, 02.01.2026");
        // A title in front of the display name must be skipped, so the greeting uses "Anna" and
        // neither "Dr." nor the surname.
        QTest::newRow("display name after a title, a Monday")
            << QJsonObject{{"displayName", "Dr. Anna Berger"}} << QDate(2025, 12, 29)
            << QStringLiteral("Guten Tag, Anna") << QStringLiteral("Montag, 29.12.2025");
        // A display name made only of blanks counts as no name, and the comma has to disappear
        // along with it.
        QTest::newRow("no usable name, a Sunday")
            << QJsonObject{{"displayName", "  "}} << QDate(2026, 3, 1) << QStringLiteral("Guten Tag")
            << QStringLiteral("Sonntag, 01.03.2026");
    }

    void greetingAndDate()
    {
        QFETCH(QJsonObject, user);
        QFETCH(QDate, date);
        QFETCH(QString, title);
        QFETCH(QString, dateLine);
        QCOMPARE(overviewGreetingTitle(greetingNameFor(user)), title);
        QCOMPARE(overviewDateLabel(date), dateLine);
    }

    // Steps are counted from 0, so current 1 means the second step, and -1 means nothing is left
    // to do. The first step is done in every row, which is why even a new company starts with one
    // done.
    void firstUseSteps_data()
    {
        QTest::addColumn<qint64>("customers");
        QTest::addColumn<bool>("hasDocument");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("thirdLocked");
        // The cast to qint64 is required: Qt Test checks the type of streamed data against the
        // column, and a plain int would not match.
        QTest::newRow("new company") << qint64(0) << false << 1 << 1
                                     << QStringList{"Checkliste öffnen", "Kunde anlegen", ""} << true;
        QTest::newRow("first customer")
            << qint64(1) << false << 2 << 2
            << QStringList{"Checkliste öffnen", "Kunden ansehen", "Rechnung erstellen"} << false;
        // A document without a customer completes the third step and so unlocks it, yet its action
        // stays empty and the customer step remains current. Locked state and action text are
        // therefore separate expectations.
        QTest::newRow("an offer before any customer")
            << qint64(0) << true << 2 << 1 << QStringList{"Checkliste öffnen", "Kunde anlegen", ""} << false;
        QTest::newRow("all done") << qint64(4) << true << 3 << -1
                                  << QStringList{"Checkliste öffnen", "Kunden ansehen", "Rechnung erstellen"}
                                  << false;
    }

    void firstUseSteps()
    {
        QFETCH(qint64, customers);
        QFETCH(bool, hasDocument);
        QFETCH(int, done);
        QFETCH(int, current);
        QFETCH(QStringList, actions);
        QFETCH(bool, thirdLocked);
        const QList<FirstUseStep> steps = overviewFirstUseSteps(customers, hasDocument);
        QCOMPARE(steps.size(), 3);
        QVERIFY(steps.at(0).done);
        QCOMPARE(firstUseDoneCount(steps), done);
        QCOMPARE(firstUseCurrentStep(steps), current);
        // Collecting the labels in order lets one comparison cover all three steps, including the
        // empty label of a step that offers no action.
        QStringList shown;
        for (const FirstUseStep &step : steps)
            shown.append(step.actionLabel);
        QCOMPARE(shown, actions);
        QCOMPARE(steps.at(2).locked(), thirdLocked);
        if (thirdLocked)
            QCOMPARE(steps.at(2).message,
                     QStringLiteral("Dieser Schritt wird nach dem ersten Kunden freigeschaltet."));
    }

    // The rows sit on both sides of the widths where the column count changes, such as 699 and 700
    // or 979 and 980. One table serves two functions; kpi selects which one is called, and scale
    // has no effect on the metric rows.
    void gridRules_data()
    {
        QTest::addColumn<bool>("kpi");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("columns");
        QTest::newRow("kpi 860") << true << 860.0 << 4 << 1.0 << 4;
        QTest::newRow("kpi 700, three tiles") << true << 700.0 << 3 << 1.0 << 3;
        QTest::newRow("kpi 699") << true << 699.0 << 4 << 1.0 << 2;
        QTest::newRow("kpi 400") << true << 400.0 << 4 << 1.0 << 2;
        // Larger text needs more room: the same 400 wide gives two columns at scale 1 but one at
        // scale 2.
        QTest::newRow("kpi 400, large text") << true << 400.0 << 4 << 2.0 << 1;
        QTest::newRow("kpi 259") << true << 259.0 << 4 << 1.0 << 1;
        // The column count never exceeds the tiles here: a single tile gets one column at a width
        // where four tiles would get two.
        QTest::newRow("kpi one tile") << true << 500.0 << 1 << 1.0 << 1;
        QTest::newRow("metrics 980") << false << 980.0 << 4 << 1.0 << 4;
        QTest::newRow("metrics 979") << false << 979.0 << 4 << 1.0 << 2;
        QTest::newRow("metrics 300") << false << 300.0 << 4 << 1.0 << 2;
        QTest::newRow("metrics 299") << false << 299.0 << 4 << 1.0 << 1;
        QTest::newRow("metrics one tile") << false << 500.0 << 1 << 1.0 << 1;
    }

    void gridRules()
    {
        QFETCH(bool, kpi);
        QFETCH(double, width);
        QFETCH(int, tiles);
        QFETCH(double, scale);
        QFETCH(int, columns);
        QCOMPARE(kpi ? overviewKpiColumns(width, tiles, scale) : overviewMetricColumns(width, tiles),
                 columns);
    }

    void monthlyChartGeometry()
    {
        QList<double> values(12, 0.0);
        values[0] = 500;
        values[1] = 1000;
        values[5] = -200; // a month of credit notes draws nothing
        // The plot spans 52 to 648 across and 8 to 216 down, so it is 596 wide and 208 high. With
        // 1000 as the maximum, January's 500 takes half the height, 104. Grid lines and their
        // labels run from the bottom up.
        const MonthlyRevenueLayout wide = monthlyRevenueLayout(values, "EUR", 652, 240);
        QCOMPARE(wide.right, 648.0);
        QCOMPARE(wide.base, 216.0);
        QCOMPARE(wide.gridLines, (QList<double>{216, 112, 8}));
        QCOMPARE(wide.gridLabels, (QStringList{"0 €", "500 €", "1 Tsd. €"}));
        QCOMPARE(wide.bars.size(), 12);
        // Slot 596 / 12; the bar is 0.6 of it, at most 28 wide.
        QCOMPARE(wide.bars.at(1), QRectF(52 + 596.0 / 12 * 1.5 - 14, 8, 28, 208));
        QCOMPARE(wide.bars.at(0).height(), 104.0);
        QVERIFY(wide.bars.at(2).isEmpty());
        QVERIFY(wide.bars.at(5).isEmpty());
        QCOMPARE(wide.labelledMonths.size(), 12);

        // Narrow slots label Jän, Mär, Mai …; bars keep at least 5 wide.
        const MonthlyRevenueLayout narrow = monthlyRevenueLayout(values, "EUR", 150, 240);
        QCOMPARE(narrow.labelledMonths, (QList<int>{0, 2, 4, 6, 8, 10}));
        // With the same side margins, 150 leaves 94 for the plot. A slot is then about 7.8 and 0.6
        // of it about 4.7, so the minimum of 5 applies.
        QCOMPARE(narrow.bars.at(1).width(), 5.0);

        // Only negative months: a scale of 1 and no bars.
        const MonthlyRevenueLayout negative = monthlyRevenueLayout(QList<double>(12, -50.0), "EUR", 652, 240);
        // With no positive month the maximum becomes 1 instead of zero or a negative number, which
        // keeps it usable as a divisor for bar heights.
        QCOMPARE(negative.maximum, 1.0);
        QVERIFY(std::all_of(negative.bars.begin(), negative.bars.end(),
                            [](const QRectF &r) { return r.isEmpty(); }));

        // A missing width, a missing height or an empty value list each gives a layout without
        // bars, so callers must not index the bars unchecked.
        QVERIFY(monthlyRevenueLayout(values, "EUR", 0, 240).bars.isEmpty());
        QVERIFY(monthlyRevenueLayout(values, "EUR", 652, 0).bars.isEmpty());
        QVERIFY(monthlyRevenueLayout({}, "EUR", 652, 240).bars.isEmpty());
    }

    void stackedChartGeometry()
    {
        const std::array<double, 12> paid = rulesMonths({{0, 400}, {1, 1200}});
        const std::array<double, 12> open = rulesMonths({{0, 400}});
        // Label height 14, axis labels 30 wide, month labels 24 wide.
        const StackedRevenueLayout layout = stackedRevenueLayout(paid, open, 1600, 0, 396, 170, 14, 30, 24);
        // The top is half the label height, 14 / 2, and the plot starts 6 to the right of the 30
        // wide axis labels. That leaves 396 - 36 = 360, or 30 for each month.
        QCOMPARE(layout.top, 7.0);
        QCOMPARE(layout.base, 150.0);
        QCOMPARE(layout.plotLeft, 36.0);
        QCOMPARE(layout.slot, 30.0);
        QCOMPARE(layout.barWidth, 0.62 * 30);
        QCOMPARE(layout.gridLines.size(), 5);
        QCOMPARE(layout.gridLines.first(), 150.0);
        QCOMPARE(layout.gridLines.last(), 7.0);
        // January: paid on the base line, open on top of it; the paid part is square on top.
        const StackedRevenueBar &january = layout.bars.at(0);
        QCOMPARE(january.paid.bottom(), 150.0);
        // The plot is 150 - 7 = 143 high for an axis top of 1600, so 400 takes a quarter of it,
        // 35.75. The open part starts exactly where the paid part ends, leaving neither gap nor
        // overlap.
        QCOMPARE(january.paid.height(), 143.0 / 4);
        QCOMPARE(january.open.bottom(), january.paid.top());
        QVERIFY(!january.paidRoundTop);
        // February: paid alone, rounded.
        QVERIFY(layout.bars.at(1).open.isEmpty());
        QVERIFY(layout.bars.at(1).paidRoundTop);
        QVERIFY(layout.bars.at(2).paid.isEmpty());
        // A slot of 30 has room for the 24 wide month labels, so each month is labelled. At a
        // width of 200 the slot is only about 13.7, and every second label is dropped.
        QCOMPARE(layout.labelledMonths.size(), 12);

        // Narrow slots label the months of the highlighted month's parity, even ones without.
        QCOMPARE(stackedRevenueLayout(paid, open, 1600, 3, 200, 170, 14, 30, 24).labelledMonths,
                 (QList<int>{1, 3, 5, 7, 9, 11}));
        // A highlight of -1 stands for no highlighted month and falls back to the even indices,
        // starting with January.
        QCOMPARE(stackedRevenueLayout(paid, open, 1600, -1, 200, 170, 14, 30, 24).labelledMonths,
                 (QList<int>{0, 2, 4, 6, 8, 10}));
        // An axis top of zero or a width of zero gives no bars at all; the first would otherwise
        // be a division by zero when scaling.
        QVERIFY(stackedRevenueLayout(paid, open, 0, -1, 396, 170, 14, 30, 24).bars.isEmpty());
        QVERIFY(stackedRevenueLayout(paid, open, 1600, -1, 0, 170, 14, 30, 24).bars.isEmpty());
    }

    void revenueParts()
    {
        DashboardRevenue revenue;
        revenue.monthlyGross = rulesMonths({{2, 300}, {4, 500}, {6, 500}});
        revenue.monthlyPaid = rulesMonths({{2, 450}, {4, 200}, {6, -10}});
        std::array<double, 12> paid{};
        std::array<double, 12> open{};
        overviewRevenueParts(revenue, paid, open);
        // More paid than gross: nothing open.
        QCOMPARE(paid[2], 450.0);
        // Open is gross less paid but not below zero: 300 - 450 gives 0, while May's 500 - 200
        // gives 300.
        QCOMPARE(open[2], 0.0);
        QCOMPARE(open[4], 300.0);
        // The negative payment has to be raised to zero before it is subtracted. Otherwise July's
        // open part would be 500 + 10 = 510, and July would beat May instead of tying with it.
        QCOMPARE(paid[6], 0.0);
        // May and July tie at 500: the earlier one is the strongest.
        const StrongestRevenueMonth strongest = strongestRevenueMonth(paid, open);
        QCOMPARE(strongest.month, 4);
        QCOMPARE(strongest.sum, 500.0);
        // Only the year of the given day has a highlighted month; for another year the result is
        // -1, the value the stacked layout takes as no highlight.
        QCOMPARE(overviewHighlightMonth(2026, kRulesToday), 0);
        QCOMPARE(overviewHighlightMonth(2025, kRulesToday), -1);
    }

    void expectedPaymentBars()
    {
        // The fill is the share of the largest amount with a lower limit of 0.04: 1 / 10000 would
        // be 0.0001 and leave no visible bar.
        QCOMPARE(expectedPaymentFill(1, 10000), 0.04);
        QCOMPARE(expectedPaymentFill(5000, 10000), 0.5);
        QCOMPARE(expectedPaymentFill(10000, 10000), 1.0);
    }

    void keyFigures()
    {
        OverviewFigureInput input;
        input.customerCount = 7;
        input.offerCount = 3;
        // No open invoices, offers not answered yet: the controller's count, no sums.
        OverviewFigures figures = overviewFigures(input);
        // Tiles are read by position: open invoices, revenue, offers, customers. They need the
        // input as well as the figures, because counts and loading state come from the input.
        QList<OverviewKpi> kpis = overviewKpis(input, figures);
        QCOMPARE(kpis.size(), 4);
        QCOMPARE(kpis.at(0).values, QStringList{"€ 0,00"});
        QCOMPARE(kpis.at(0).hint, QStringLiteral("0 Rechnungen"));
        QVERIFY(kpis.at(0).detail.isEmpty());
        QCOMPARE(kpis.at(1).label, QStringLiteral("Umsatz 2026"));
        QCOMPARE(kpis.at(1).hint, QStringLiteral("Noch kein Umsatz"));
        QCOMPARE(kpis.at(2).values, QStringList{"3"});
        QVERIFY(kpis.at(2).hint.isEmpty());
        QCOMPARE(kpis.at(3).values, QStringList{"7"});
        QCOMPARE(kpis.at(3).actionLabel, QStringLiteral("Alle Kunden"));
        QList<OverviewMetric> metrics = overviewMetrics(input, figures);
        QCOMPARE(metrics.at(0).value, QStringLiteral("0"));
        QCOMPARE(metrics.at(0).hint, QStringLiteral("€ 0,00 offen"));
        QCOMPARE(metrics.at(1).hint, QStringLiteral("vollständig bezahlt"));

        // Two currencies, one overdue; the service counted two active offers, one expiring.
        input.invoices = {rulesInvoice(1, 100, "USD", 3), rulesInvoice(2, 250, "EUR", -2)};
        input.invoiceCount = 2;
        input.offers = {rulesOffer(1, 5), rulesOffer(2, 30)};
        input.offerCount = 2;
        input.activeOfferTotal = 2;
        input.expiringOffers = {rulesOffer(1, 5)};
        // The figures are a result of the earlier input and do not follow its changes, so they are
        // computed anew. The change percentage is set by hand afterwards, since a later
        // computation would replace it.
        figures = overviewFigures(input);
        figures.revenue.changePercent = 0;
        kpis = overviewKpis(input, figures);
        QCOMPARE(kpis.at(0).values.size(), 2);
        // Euro comes first even though the dollar invoice is first in the list, so the order does
        // not follow the input. Amounts in different currencies stay separate values and are not
        // added.
        QVERIFY(kpis.at(0).values.at(0).contains(QStringLiteral("€")));
        QVERIFY(kpis.at(0).values.at(1).contains(QStringLiteral("USD")));
        QCOMPARE(kpis.at(0).hint, QStringLiteral("2 Rechnungen"));
        QCOMPARE(kpis.at(0).detail, QStringLiteral("1 überfällig"));
        QCOMPARE(kpis.at(1).detail, QStringLiteral("+0 % zum Vorjahr"));
        QCOMPARE(kpis.at(1).detailColor, QColor(0x0D, 0x7A, 0x3D));
        QCOMPARE(kpis.at(2).values, QStringList{"€ 300,00"});
        QCOMPARE(kpis.at(2).hint, QStringLiteral("2 Angebote"));
        QCOMPARE(kpis.at(2).detail, QStringLiteral("1 läuft bald ab"));
        metrics = overviewMetrics(input, figures);
        QCOMPARE(metrics.at(0).hint.endsWith(QStringLiteral(" offen · 1 überfällig")), true);
        QCOMPARE(metrics.at(2).hint, QStringLiteral("1 läuft bald ab"));

        // A decline reads with the minus sign; an incomplete first page shows no comparison.
        figures.revenue.changePercent = -12;
        QCOMPARE(overviewKpis(input, figures).at(1).detail,
                 QString(QChar(0x2212)) + QStringLiteral("12 % zum Vorjahr"));
        // Only two invoices are loaded against a count of 40, so a comparison with the previous
        // year would rest on partial data and is hidden. Setting invoicesLoadedInFull brings it
        // back although the counts still differ.
        input.invoiceCount = 40;
        QVERIFY(overviewKpis(input, figures).at(1).detail.isEmpty());
        input.invoicesLoadedInFull = true;
        QVERIFY(!overviewKpis(input, figures).at(1).detail.isEmpty());
        // Offers not all loaded: the count alone.
        input.offerCount = 9;
        // Two of nine offers are loaded, so a sum would be too low; the tile shows the active
        // total of 2 instead of € 300,00.
        QCOMPARE(overviewKpis(input, overviewFigures(input)).at(2).values, QStringList{"2"});
    }

    // Open and overdue figures sum what is still owed, never what was already paid.
    void openFiguresSumWhatIsOwed()
    {
        // The two invoices state their debt in different ways. The first has only a paid amount,
        // so 100 - 68.04 = 31.96 is owed. The second also carries an open amount, and that 150.5
        // wins over 200 - 10 = 190. Together they give 182.46.
        QJsonObject partlyPaid = rulesInvoice(1, 100, "EUR", -3);
        partlyPaid.insert("paymentStatus", "PARTIALLY_PAID");
        partlyPaid.insert("paidAmount", 68.04);
        QJsonObject withOpenAmount = rulesInvoice(2, 200, "EUR", 2);
        withOpenAmount.insert("paidAmount", 10);
        withOpenAmount.insert("openAmount", 150.5);
        OverviewFigureInput input;
        input.invoices = {partlyPaid, withOpenAmount};
        input.invoiceCount = 2;
        const OverviewFigures figures = overviewFigures(input);
        QCOMPARE(overviewKpis(input, figures).at(0).values, QStringList{"€ 182,46"});
        QCOMPARE(overviewMetrics(input, figures).at(0).hint, QStringLiteral("€ 182,46 offen · 1 überfällig"));
        QCOMPARE(overdueInvoicesSummary({partlyPaid}), QStringLiteral("€ 31,96 · seit 3 Tagen"));
        const QList<ExpectedPaymentBucket> buckets = buildExpectedPaymentBuckets(figures.openInvoices, "EUR");
        // The first bucket takes the overdue invoice. The one due in two days may fall into either
        // of the next two, so their sum is compared and the test does not fix the boundary between
        // them.
        QCOMPARE(buckets.at(0).amount, 31.96);
        QCOMPARE(buckets.at(1).amount + buckets.at(2).amount, 150.5);

        // The notifications must report the same 31.96 and 182.46 as the tiles.
        // QStringList::contains compares whole entries, so the full message has to match, and a
        // failure prints all messages joined together.
        QStringList messages;
        for (const DashboardNotification &notice : computeDashboardNotifications(input.invoices, {}, true))
            messages.append(notice.message);
        QVERIFY2(messages.contains(QStringLiteral("€ 31,96 · seit 3 Tagen")), qPrintable(messages.join('|')));
        QVERIFY2(messages.contains(QStringLiteral("Zusammen € 182,46")), qPrintable(messages.join('|')));
    }
};

// Provides main, which creates the application object and runs the test class. As the Q_OBJECT
// class is defined in a .cpp, the generated .moc must be included after it.
QTEST_MAIN(OverviewRulesTest)
#include "tst_overview_rules.moc"

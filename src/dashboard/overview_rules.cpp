/*
 * Turns invoices, offers and customers into the texts, figures and layout choices of the overview,
 * without creating a widget. overviewFigures() runs first: its open invoices, overdue count,
 * revenue and offer total feed both overviewKpis() and overviewMetrics(), which present the same
 * four subjects in two forms. The remaining functions stand alone and cover the first-use steps,
 * column counts, month names and the rounded chart axis. Apart from the revenue year, which is
 * taken from the clock, the results follow from the arguments and the rule functions called here.
 */
#include "dashboard/overview_rules.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "dashboard/overview_icons.h"
#include "documents/offer_status_rules.h"
#include "kit/area_glyphs.h"
#include "kit/theme_tokens.h"

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

const QColor kOverviewAlertRed(0xB8, 0x12, 0x24);
const QColor kOverviewGrowthGreen(0x0D, 0x7A, 0x3D);
const QColor kOverviewDarkAmber(0x5F, 0x4A, 0x18);

QString overviewExpiringText(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 läuft bald ab");
    return QString::number(count) + QStringLiteral(" laufen bald ab");
}

// "+5 % zum Vorjahr", "−3 % zum Vorjahr" (with the minus sign, not a hyphen).
QString overviewChangeText(int change)
{
    // A change of 0 counts as growth and reads "+0 %". The sign is written separately, so the
    // number itself is shown without one.
    const QString sign = change >= 0 ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + QString::number(std::abs(change)) + QStringLiteral(" % zum Vorjahr");
}

// A whole value without decimals, else one or two as needed; a comma as decimal point.
QString overviewAxisNumber(double value)
{
    QString shown;
    // The tolerance absorbs rounding errors from the division by 1000. 3 gives "3", 1.5 gives
    // "1,5" and 0.25 gives "0,25"; a third decimal would be rounded away.
    if (std::abs(value - std::round(value)) < 1e-9)
        shown = QString::number(std::round(value), 'f', 0);
    else if (std::abs(value * 10 - std::round(value * 10)) >= 1e-9)
        shown = QString::number(value, 'f', 2);
    else
        shown = QString::number(value, 'f', 1);
    // A tiny negative value rounds to minus zero, which is printed with its sign.
    if (shown == QLatin1String("-0"))
        shown = QStringLiteral("0");
    return shown.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString overviewDateLabel(const QDate &date)
{
    static const QStringList weekdays{QStringLiteral("Montag"),   QStringLiteral("Dienstag"),
                                      QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
                                      QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                                      QStringLiteral("Sonntag")};
    // An invalid date has the weekday 0, which would index the list at -1.
    if (!date.isValid())
        return QString();
    // Qt counts weekdays from Monday = 1, hence the offset. 5 January 2026 becomes "Montag,
    // 05.01.2026".
    return weekdays.at(date.dayOfWeek() - 1) + QStringLiteral(", ") +
           QStringLiteral("%1.%2.%3")
               .arg(date.day(), 2, 10, QLatin1Char('0'))
               .arg(date.month(), 2, 10, QLatin1Char('0'))
               .arg(date.year());
}

QString overviewGreetingTitle(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Guten Tag");
    return QStringLiteral("Guten Tag, ") + name;
}

// Returns three steps in a fixed order, the first one always done. Having a customer changes the
// wording and action of the second step and unlocks the third.
QList<FirstUseStep> overviewFirstUseSteps(qint64 customerCount, bool hasDocument)
{
    const bool hasCustomer = customerCount > 0;
    QList<FirstUseStep> steps;
    steps.append(
        {QStringLiteral("Unternehmen eingerichtet"),
         QStringLiteral("Zahlungsdaten, Vorlagen und Leistungen bleiben über die Checkliste ergänzbar."),
         true, QStringLiteral("Checkliste öffnen"), OverviewTarget::checklist});
    if (hasCustomer)
        steps.append({QStringLiteral("Erster Kunde angelegt"),
                      QStringLiteral("Der Empfänger kann in neuen Dokumenten ausgewählt werden."), true,
                      QStringLiteral("Kunden ansehen"), OverviewTarget::customers});
    else
        steps.append({QStringLiteral("Ersten Kunden anlegen"),
                      QStringLiteral("Damit Empfängerdaten in Dokumenten wiederverwendet werden können."),
                      false, QStringLiteral("Kunde anlegen"), OverviewTarget::newCustomer});
    // Without a customer the invoice step has no action label and no target, so it offers nothing
    // to open. Its done mark still follows hasDocument alone.
    if (hasCustomer)
        steps.append({QStringLiteral("Erste Rechnung erstellen"),
                      QStringLiteral("Unternehmens- und Kundendaten werden direkt übernommen."), hasDocument,
                      QStringLiteral("Rechnung erstellen"), OverviewTarget::newInvoice});
    else
        steps.append({QStringLiteral("Erste Rechnung erstellen"),
                      QStringLiteral("Dieser Schritt wird nach dem ersten Kunden freigeschaltet."),
                      hasDocument, QString(), OverviewTarget::none});
    return steps;
}

int firstUseDoneCount(const QList<FirstUseStep> &steps)
{
    return int(std::count_if(steps.begin(), steps.end(), [](const FirstUseStep &step) { return step.done; }));
}

// The first step not yet done, or -1 when all are. With the steps built above this is 1 while
// there is no customer, then 2 until a document exists.
int firstUseCurrentStep(const QList<FirstUseStep> &steps)
{
    for (int i = 0; i < steps.size(); ++i) {
        if (!steps.at(i).done)
            return i;
    }
    return -1;
}

OverviewFigures overviewFigures(const OverviewFigureInput &input)
{
    OverviewFigures figures;
    figures.openInvoices = dashboardOpenInvoices(input.invoices);
    for (const QJsonObject &invoice : figures.openInvoices) {
        // An invoice without a due date is never overdue, and one due today (0 days) isn't yet;
        // only a negative day count is.
        const QString due = text(invoice, "dueDate").trimmed();
        if (!due.isEmpty() && dashboardDaysUntil(due) < 0)
            ++figures.overdueCount;
    }
    figures.revenue = computeDashboardRevenue(input.invoices, Clock::today().year());
    // The service's answer wins once it is there; until then the known offer count stands in, so
    // the figure is never blank.
    figures.offerTotal = input.activeOfferTotal.value_or(input.offerCount);
    return figures;
}

QList<OverviewKpi> overviewKpis(const OverviewFigureInput &input, const OverviewFigures &figures)
{
    const DashboardRevenue &revenue = figures.revenue;
    // Either the load says it was complete or the list holds at least as many invoices as were
    // counted.
    const bool invoicesComplete = input.invoicesLoadedInFull || input.invoices.size() >= input.invoiceCount;
    QList<QJsonObject> activeOffers;
    for (const QJsonObject &offer : input.offers) {
        if (isOfferActive(offer))
            activeOffers.append(offer);
    }
    // Sums make sense only if every offer is loaded and the local rules find as many active ones
    // as the total says. With 40 of 40 offers loaded, 11 active here and 12 reported by the
    // service, the tile shows only the count 12.
    const bool offerSumsUsable =
        input.offers.size() >= input.offerCount && figures.offerTotal == qint64(activeOffers.size());

    QList<OverviewKpi> kpis;

    OverviewKpi open;
    open.key = QStringLiteral("invoices");
    open.label = QStringLiteral("Offene Rechnungen");
    // Amounts in several currencies arrive as one text joined by " · " and become separate values.
    // The separator must match the one used where the text is put together.
    open.values = dashboardOwedSums(figures.openInvoices).split(QStringLiteral(" · "));
    open.hint = figures.openInvoices.size() == 1
                    ? QStringLiteral("1 Rechnung")
                    : QString::number(figures.openInvoices.size()) + QStringLiteral(" Rechnungen");
    if (figures.overdueCount >= 1) {
        open.detail = QString::number(figures.overdueCount) + QStringLiteral(" überfällig");
        open.detailColor = kOverviewAlertRed;
    }
    open.target = OverviewTarget::invoices;
    kpis.append(open);

    OverviewKpi turnover;
    turnover.key = QStringLiteral("revenue");
    turnover.label = QStringLiteral("Umsatz ") + QString::number(revenue.year);
    turnover.values = {formatWholeMoney(revenue.totalGross, revenue.currency)};
    // Tested first, because 0 <= 0 would otherwise pass the next check and call an empty year
    // fully paid.
    if (revenue.totalGross == 0)
        turnover.hint = QStringLiteral("Noch kein Umsatz");
    else if (revenue.totalGross <= revenue.paidGross)
        turnover.hint = QStringLiteral("vollständig bezahlt");
    else
        turnover.hint = formatWholeMoney(revenue.paidGross, revenue.currency) + QStringLiteral(" bezahlt");
    // A comparison with the previous year drawn from a partly loaded list would be misleading, so
    // it is left out until the invoices are complete.
    if (invoicesComplete && revenue.changePercent) {
        turnover.detail = overviewChangeText(*revenue.changePercent);
        turnover.detailColor = *revenue.changePercent >= 0 ? kOverviewGrowthGreen : colors::muted;
    }
    // Appended without a target, unlike the other three tiles.
    kpis.append(turnover);

    OverviewKpi offers;
    offers.key = QStringLiteral("offers");
    offers.label = QStringLiteral("Offene Angebote");
    if (offerSumsUsable) {
        offers.values = formatCurrencySums(activeOffers).split(QStringLiteral(" · "));
        offers.hint = figures.offerTotal == 1
                          ? QStringLiteral("1 Angebot")
                          : QString::number(figures.offerTotal) + QStringLiteral(" Angebote");
    } else {
        // Only the bare number is shown, and the hint stays empty because it would repeat it.
        offers.values = {QString::number(figures.offerTotal)};
    }
    if (!input.expiringOffers.isEmpty()) {
        offers.detail = overviewExpiringText(
            dashboardExpiringOfferCount(input.offers, input.expiringOffers, input.expiringOfferTotal));
        offers.detailColor = kOverviewDarkAmber;
    }
    offers.target = OverviewTarget::offers;
    kpis.append(offers);

    OverviewKpi customers;
    customers.key = QStringLiteral("customers");
    customers.label = QStringLiteral("Kunden");
    customers.values = {QString::number(input.customerCount)};
    customers.actionLabel = QStringLiteral("Alle Kunden");
    customers.target = OverviewTarget::customers;
    kpis.append(customers);
    return kpis;
}

// The same subjects as overviewKpis(), but each with a single value, an icon and an accent colour.
// The offer figure is always the count here, so it needs no check for complete data.
QList<OverviewMetric> overviewMetrics(const OverviewFigureInput &input, const OverviewFigures &figures)
{
    const DashboardRevenue &revenue = figures.revenue;
    QList<OverviewMetric> metrics;

    OverviewMetric open;
    open.key = QStringLiteral("invoices");
    open.label = QStringLiteral("Offene Rechnungen");
    open.value = QString::number(figures.openInvoices.size());
    // Stays one text even with several currencies, since the hint is a single line of words and
    // the words that follow apply to all the sums.
    open.hint = dashboardOwedSums(figures.openInvoices);
    if (figures.overdueCount == 0)
        open.hint += QStringLiteral(" offen");
    else
        open.hint += QStringLiteral(" offen · ") + QString::number(figures.overdueCount) +
                     QStringLiteral(" überfällig");
    open.icon = IconKind::receipt;
    open.accent = colors::amber;
    open.target = OverviewTarget::invoices;
    metrics.append(open);

    OverviewMetric turnover;
    turnover.key = QStringLiteral("revenue");
    turnover.label = QStringLiteral("Umsatz ") + QString::number(revenue.year);
    turnover.value = formatWholeMoney(revenue.totalGross, revenue.currency);
    turnover.hint = revenue.totalGross <= revenue.paidGross
                        ? QStringLiteral("vollständig bezahlt")
                        : formatWholeMoney(revenue.paidGross, revenue.currency) + QStringLiteral(" bezahlt");
    turnover.icon = OverviewIcon::trendingUp;
    turnover.accent = colors::green;
    turnover.target = OverviewTarget::invoices;
    metrics.append(turnover);

    OverviewMetric offers;
    offers.key = QStringLiteral("offers");
    offers.label = QStringLiteral("Offene Angebote");
    offers.value = QString::number(figures.offerTotal);
    // The hint stays empty when nothing expires soon.
    if (!input.expiringOffers.isEmpty())
        offers.hint = overviewExpiringText(
            dashboardExpiringOfferCount(input.offers, input.expiringOffers, input.expiringOfferTotal));
    offers.icon = AreaIcon::quoteRequest;
    offers.accent = colors::primary;
    offers.target = OverviewTarget::offers;
    metrics.append(offers);

    OverviewMetric customers;
    customers.key = QStringLiteral("customers");
    customers.label = QStringLiteral("Kunden");
    customers.value = QString::number(input.customerCount);
    customers.icon = IconKind::people;
    customers.accent = QColor(0x6D, 0x3B, 0xC4);
    customers.target = OverviewTarget::customers;
    metrics.append(customers);
    return metrics;
}

int overviewKpiColumns(double width, int tileCount, double textScale)
{
    // Wide enough for one row of up to four tiles whatever the text size; the lower bound keeps
    // the column count at 1 when there are no tiles.
    if (width >= 700)
        return std::clamp(tileCount, 1, 4);
    // Larger text needs wider tiles, so the width is measured in text units. 360 px allows two
    // columns at scale 1, but at 1.4 it counts as about 257 and falls back to one. A scale of 0 or
    // less is treated as 1.
    const double scale = textScale > 0 ? textScale : 1.0;
    if (tileCount >= 2 && width / scale >= 260)
        return 2;
    return 1;
}

int overviewMetricColumns(double width, int tileCount)
{
    // All tiles share one row here with no upper limit, and the result is at least 1 even without
    // tiles.
    if (width >= 980)
        return std::max(1, tileCount);
    if (tileCount > 1 && width >= 300)
        return 2;
    return 1;
}

// Zero-based, to match the chart's bar index. Any other year gives -1, which no bar has.
int overviewHighlightMonth(int revenueYear, const QDate &today)
{
    return revenueYear == today.year() ? today.month() - 1 : -1;
}

// Index 0 is January, with the Austrian "Jän". The list is static, so the returned reference stays
// valid for callers that keep it.
const QStringList &overviewMonthShortNames()
{
    static const QStringList names{QStringLiteral("Jän"), QStringLiteral("Feb"), QStringLiteral("Mär"),
                                   QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                                   QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                   QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    return names;
}

const QStringList &overviewMonthLongNames()
{
    static const QStringList names{
        QStringLiteral("Jänner"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return names;
}

OverviewRevenueAxis overviewRevenueAxis(double largest)
{
    OverviewRevenueAxis axis;
    // The logarithm below needs a positive finite number. Zero, negative, NaN and infinite input
    // all give the axis from 0 to 1.
    if (!(largest > 0) || !std::isfinite(largest))
        largest = 1;
    // Divides the largest value into four steps and rounds the step up to a handy number. For 7300
    // the quarter is 1825, the magnitude 1000 and the ratio 1.825; the next factor is 2, so the
    // step is 2000 and the top 8000. For 900 the step is 250 and the top 1000.
    const double quarter = largest / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(quarter)));
    const double ratio = quarter / magnitude;
    double factor = 10;
    // Must stay in ascending order, because the first factor that is large enough is taken.
    for (const double candidate : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0}) {
        // A hair of tolerance: 4000 ÷ 4 ÷ 1000 must give the factor 1, not 1.5.
        if (candidate >= ratio - 1e-9) {
            factor = candidate;
            break;
        }
    }
    axis.step = magnitude * factor;
    axis.top = 4 * axis.step;
    // From this top on a step is at least 1000, so labels in thousands don't fall below 1 apart
    // from the zero. A top of 4000 reads 0 to 4, and a step of 1500 starts with "1,5".
    axis.thousands = axis.top >= 4000;
    for (int j = 0; j <= 4; ++j) {
        const double value = j * axis.step / (axis.thousands ? 1000.0 : 1.0);
        axis.labels.append(overviewAxisNumber(value));
    }
    return axis;
}

} // namespace torvana

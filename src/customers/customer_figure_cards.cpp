/*
 * Builds the cards that show a customer's invoice and offer figures, with the German captions and
 * chart texts they need. Each card function turns its lists or ready-made statistics into widgets
 * once; nothing here listens for later changes, so new figures need a new card. The desktop
 * analytics card puts two framed panels into a container that rearranges itself on every resize,
 * while the handset card stacks its own chart and status bar in a fixed column. Both take their
 * titles and subtitles from the same small text functions, which keeps the wording alike.
 */
#include "customers/customer_figure_cards.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "customers/customer_metric_grid.h"
#include "customers/customer_panel_header.h"
#include "customers/customer_payment_status_bar.h"
#include "customers/customer_revenue_chart.h"
#include "kit/document_info_card.h"
#include "kit/empty_state.h"
#include "kit/horizontal_divider.h"
#include "kit/payment_ring_chart.h"
#include "kit/revenue_bar_chart.h"
#include "kit/section_card.h"
#include "kit/shell_icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kChartBoxHeight = 238;
constexpr int kWideFrom = 760;

// A light framed box with a title, a subtitle and the chart under them.
class ChartPanel : public QWidget
{
public:
    // Takes over a chart that was created elsewhere: it becomes a child of the panel and gets a
    // fixed height. Two panels side by side therefore have equally tall chart boxes, whatever size
    // their charts would prefer.
    ChartPanel(const QString &title, const QString &subtitle, QWidget *chart, const QString &key,
               QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(key);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(2);
        auto *heading = new TextLabel(title, this);
        heading->setObjectName(QStringLiteral("chart-panel-title"));
        heading->setTextFont(15, 700);
        heading->setTextColor(colors::ink);
        heading->setMaxLines(1);
        auto *sub = new TextLabel(subtitle, this);
        sub->setObjectName(QStringLiteral("chart-panel-subtitle"));
        sub->setTextFont(13, 400);
        sub->setTextColor(colors::muted);
        sub->setMaxLines(1);
        column->addWidget(heading);
        column->addWidget(sub);
        column->addSpacing(10);
        chart->setParent(this);
        chart->setFixedHeight(kChartBoxHeight);
        column->addWidget(chart);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half pixel inset puts the one pixel outline on pixel centres, so it stays sharp
        // under antialiasing and isn't cut off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(path, colors::tile);
        painter.setPen(QPen(colors::line, 1));
        painter.drawPath(path);
    }
};

class LegendDot : public QWidget
{
public:
    LegendDot(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// Builds one line of dot, name and amount. The name has the stretch and is limited to one line, so
// the amount keeps its own width at the right edge.
QWidget *chartLegendRow(const QColor &color, const QString &label, int count, int percent,
                        const QString &currency, double amount, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new LegendDot(color, row), 0, Qt::AlignVCenter);
    // The numbers are filled into the literal before the label is put in front, so a percent sign
    // in the label can't be taken for a placeholder. "Offen" with 2 invoices and 40 percent gives
    // "Offen (2 · 40 %)".
    auto *name = new TextLabel(label + QStringLiteral(" (%1 · %2 %)").arg(count).arg(percent), row);
    name->setTextFont(13, 400);
    name->setTextColor(colors::ink);
    name->setMaxLines(1);
    layout->addWidget(name, 1);
    auto *value = new TextLabel(formatMoney(amount, currency), row);
    value->setTextFont(13, 700);
    value->setTextColor(colors::ink);
    layout->addWidget(value);
    return row;
}

// The ring over its two legend rows.
QWidget *paymentStatusChart(bool compact, const CustomerInvoiceStats &stats, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The ring has the only stretch in this column, so it gets the height that the two legend rows
    // and the gaps leave of the panel's fixed chart box.
    column->addWidget(new PaymentRingChart(int(stats.open.size()), int(stats.paid.size()), compact, box), 1);
    column->addSpacing(10);
    column->addWidget(chartLegendRow(colors::amber, QStringLiteral("Offen"), int(stats.open.size()),
                                     stats.openPercent(), stats.currency, stats.openOwed(), box));
    column->addSpacing(6);
    column->addWidget(chartLegendRow(colors::green, QStringLiteral("Bezahlt"), int(stats.paid.size()),
                                     stats.paidPercent(), stats.currency, stats.paidGross(), box));
    return box;
}

// Puts the two chart panels side by side from 760 pixels on, else one above the other;
// narrow charts are drawn compact.
class AnalyticsContent : public QWidget
{
public:
    // Keeps its own copies of the buckets, the currency and the statistics, because arrange()
    // hands them to the charts again on each resize, long after the caller's objects are gone.
    AnalyticsContent(QList<ChartBucket> buckets, const CustomerInvoiceStats &stats, const QString &yearFilter,
                     QWidget *parent)
        : QWidget(parent), m_buckets(std::move(buckets)), m_currency(stats.currency), m_stats(stats)
    {
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(12);
        m_revenue = new RevenueBarChart(m_buckets, m_currency, true, this);
        m_layout->addWidget(new ChartPanel(customerRevenuePanelTitle(yearFilter),
                                           customerIssuedSubtitle(stats.issued.size()), m_revenue,
                                           QStringLiteral("customer-revenue-panel"), this),
                            1);
        // The returned box holds the ring and its legend together. It starts as a child of this
        // widget and moves into the panel created next.
        m_payment = paymentStatusChart(true, stats, this);
        m_layout->addWidget(new ChartPanel(QStringLiteral("Zahlungsstatus"),
                                           customerPaymentSubtitle(stats.open.size(), stats.paid.size()),
                                           m_payment, QStringLiteral("customer-payment-panel"), this),
                            1);
        // Gives the charts and the layout a defined wide state before the first resize event
        // brings the real width.
        arrange(kWideFrom);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange(width());
    }

private:
    // Sets the direction and the charts' compact flag from the same test, so the two can't
    // disagree: 760 pixels gives a row with full charts, 759 a column with compact ones. The flag
    // goes in through setData(), which is why the unchanged figures are passed along too.
    void arrange(int width)
    {
        const bool wide = width >= kWideFrom;
        m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_revenue->setData(m_buckets, m_currency, !wide);
        // m_payment is the box around the ring and its legend, so the ring has to be looked up
        // among its children.
        if (auto *ring = m_payment->findChild<PaymentRingChart *>())
            ring->setData(int(m_stats.open.size()), int(m_stats.paid.size()), !wide);
    }

    QList<ChartBucket> m_buckets;
    QString m_currency;
    CustomerInvoiceStats m_stats;
    QBoxLayout *m_layout;
    RevenueBarChart *m_revenue;
    QWidget *m_payment;
};

} // namespace

QString customerRevenuePanelTitle(const QString &yearFilter)
{
    return yearFilter == allYearsFilter ? QStringLiteral("Umsatz nach Jahr")
                                        : QStringLiteral("Monatsumsatz ") + yearFilter;
}

QString customerIssuedSubtitle(qint64 issued)
{
    // Only exactly one takes the singular; zero reads "0 ausgestellte Rechnungen".
    return QString::number(issued) + (issued == 1 ? QStringLiteral(" ausgestellte Rechnung")
                                                  : QStringLiteral(" ausgestellte Rechnungen"));
}

QString customerPaymentSubtitle(qint64 open, qint64 paid)
{
    return QStringLiteral("%1 offen, %2 bezahlt").arg(open).arg(paid);
}

// Puts the chart into words for those who can't see it. Bars without a positive total are left
// out, and if none remains the text says so, for example "Monatsumsatz 2025: keine Umsätze."
QString customerRevenueSemanticLabel(const QList<CustomerRevenueBar> &bars, const QString &yearFilter,
                                     const QString &currency)
{
    QStringList entries;
    for (int i = 0; i < bars.size(); ++i) {
        const CustomerRevenueBar &bar = bars.at(i);
        if (bar.total() <= 0)
            continue;
        // For a single year the position is the month, so index 0 reads as the first month name.
        // Only positions 0 to 11 are looked up, which keeps the index within a year; later bars,
        // and those of the all-years view, use their own label.
        const QString name = yearFilter == allYearsFilter || i >= 12 ? bar.label : customerMonthNames().at(i);
        entries.append(name + QLatin1Char(' ') + formatMoney(bar.paid + bar.open, currency));
    }
    return customerRevenuePanelTitle(yearFilter) + QStringLiteral(": ") +
           (entries.isEmpty() ? QStringLiteral("keine Umsätze") : entries.join(QStringLiteral(", "))) +
           QLatin1Char('.');
}

// Returns a zero-based bar position, so March gives 2. The all-years view and any year other than
// the current one highlight nothing, since their bars don't include the running month.
std::optional<int> customerRevenueHighlight(const QString &yearFilter)
{
    const QDate today = Clock::today();
    if (yearFilter != allYearsFilter && yearFilter == QString::number(today.year()))
        return today.month() - 1;
    return std::nullopt;
}

QWidget *customerInvoiceSummaryCard(const QList<QJsonObject> &invoices, const QString &yearFilter,
                                    QWidget *parent)
{
    auto *card = new SectionCard(QStringLiteral("Rechnungen und Umsatz"), {}, parent);
    card->setObjectName(QStringLiteral("customer-invoice-summary"));
    card->addWidget(new CustomerMetricGrid(customerInvoiceMetrics(invoices, yearFilter),
                                           CustomerMetricGrid::Look::desktop, card));
    return card;
}

QWidget *customerOfferSummaryCard(const QList<QJsonObject> &offers, QWidget *parent)
{
    auto *card = new SectionCard(QStringLiteral("Angebote"), {}, parent);
    card->setObjectName(QStringLiteral("customer-offer-summary"));
    card->addWidget(
        new CustomerMetricGrid(customerOfferMetrics(offers), CustomerMetricGrid::Look::desktop, card));
    return card;
}

QWidget *customerInvoiceAnalyticsCard(const QList<QJsonObject> &invoices, const QString &yearFilter,
                                      QWidget *parent)
{
    auto *card = new SectionCard(QStringLiteral("Auswertung"), {}, parent);
    card->setObjectName(QStringLiteral("customer-invoice-analytics"));
    // The statistics come from exactly the invoices passed in. The year filter doesn't narrow them
    // here; it only selects the buckets and the panel title, so the caller has to pass a list that
    // fits the filter.
    const CustomerInvoiceStats stats = CustomerInvoiceStats::from(invoices);
    // Without an issued invoice the card ends at a short notice, and no chart is built from empty
    // data.
    if (stats.issued.isEmpty()) {
        card->addWidget(new EmptyState(
            Icon(ShellIcon::statistics), QStringLiteral("Noch keine Auswertung"),
            QStringLiteral("Sobald Rechnungen ausgestellt sind, erscheint hier der Verlauf."), card));
        return card;
    }
    QList<ChartBucket> buckets;
    for (const RevenueBucket &bucket : customerRevenueBuckets(stats, yearFilter))
        buckets.append({bucket.label, bucket.amount});
    card->addWidget(new AnalyticsContent(buckets, stats, yearFilter, card));
    return card;
}

// Takes finished statistics instead of invoices, unlike the desktop card. The content is assembled
// in a plain body widget first, because the info card receives its content through its
// constructor.
QWidget *customerHandsetAnalyticsCard(const CustomerInvoiceStats &stats, const QString &yearFilter,
                                      QWidget *parent)
{
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (stats.issued.isEmpty()) {
        auto *note = new TextLabel(
            QStringLiteral("Sobald Rechnungen ausgestellt sind, erscheint hier der Verlauf."), body);
        note->setTextFont(14, 400);
        note->setTextColor(colors::muted);
        note->setWrapping(true);
        column->addWidget(note);
    } else {
        // The same bars feed the chart and its spoken text, and the highlight is a position in
        // this list. All three must keep this order to speak of the same months.
        const QList<CustomerRevenueBar> bars = customerRevenueBars(stats, yearFilter);
        column->addWidget(new CustomerPanelHeader(customerRevenuePanelTitle(yearFilter),
                                                  customerIssuedSubtitle(stats.issued.size()), body));
        column->addSpacing(12);
        column->addWidget(
            new CustomerRevenueChart(bars, customerRevenueSemanticLabel(bars, yearFilter, stats.currency),
                                     customerRevenueHighlight(yearFilter), 72, body));
        column->addSpacing(14);
        column->addWidget(new HorizontalDivider(1, body));
        column->addSpacing(14);
        column->addWidget(
            new CustomerPanelHeader(QStringLiteral("Zahlungsstatus"),
                                    customerPaymentSubtitle(stats.open.size(), stats.paid.size()), body));
        column->addSpacing(10);
        // Here the paid figures come before the open ones, the reverse of PaymentRingChart. Both
        // are plain integers, so a swapped pair would still compile and show the wrong share.
        column->addWidget(new CustomerPaymentStatusBar(int(stats.paid.size()), int(stats.open.size()),
                                                       stats.paidPercent(), stats.openPercent(),
                                                       formatMoney(stats.paidGross(), stats.currency),
                                                       formatMoney(stats.openOwed(), stats.currency), body));
    }
    auto *card = new DocumentInfoCard(QStringLiteral("Auswertung"), nullptr, {body}, 12, 16, nullptr, parent);
    card->setObjectName(QStringLiteral("customer-handset-analytics"));
    return card;
}

} // namespace torvana

/*
 * Lays out and paints a year's revenue by month in two forms: plain gross bars, and paid and open
 * parts stacked on a rounded axis. Each card constructor turns a DashboardRevenue into labels,
 * accessible text and one chart widget, or into an empty panel when the year has nothing to draw.
 * The layout functions only compute rectangles and label positions; each paintEvent calls them
 * afresh with the current size, so a resize needs no stored geometry. The stacked chart first
 * needs its paid and open parts, then the strongest month, then the axis built from that month's
 * sum, and the card constructor keeps that order.
 */
#include "dashboard/overview_revenue_charts.h"

#include "core/clock.h"
#include "core/compact_money_label.h"
#include "core/formatting.h"
#include "dashboard/overview_icons.h"
#include "dashboard/start_page_elements.h"
#include "kit/icon_view.h"
#include "kit/rounded_path.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

const QColor kRevenueStrongBlue(0x14, 0x63, 0xFF);
const QColor kRevenueLightBlue(0xA9, 0xC3, 0xFF);
const QColor kRevenueGrid(0xEE, 0xF2, 0xF8);
const QColor kRevenueZeroLine(0xDD, 0xE4, 0xEE);
const QColor kRevenueDesktopLabel(0x5B, 0x67, 0x85);
const QColor kRevenueHandsetLabel(0x5D, 0x69, 0x85);

// The comparison ignores case and outer spaces: " eur " and an empty currency both give "€", while
// "chf" gives "CHF".
QString revenueUnitSymbol(const QString &currency)
{
    const QString code = currency.trimmed().toUpper();
    return code.isEmpty() || code == QLatin1String("EUR") ? QStringLiteral("€") : code;
}

// The panel shown instead of a chart in a year without revenue.
QWidget *revenueEmptyPanel(int year, QWidget *parent)
{
    auto *panel = new Card(parent);
    panel->setObjectName(QStringLiteral("overview-revenue-empty"));
    panel->setElevated(false);
    panel->setBorder(QColor());
    panel->setFill(colors::tile);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 20, 16, 20);
    row->setSpacing(10);
    row->addWidget(new IconView(OverviewIcon::trendingUp, 22, colors::muted, panel), 0, Qt::AlignVCenter);
    auto *text = new TextLabel(
        QStringLiteral("Noch kein Umsatz im Jahr ") + QString::number(year) + QLatin1Char('.'), panel);
    text->setTextFont(14, 600);
    text->setTextColor(colors::muted);
    text->setWrapping(true);
    row->addWidget(text, 1);
    return panel;
}

// The head of the desktop revenue card: title and paid amount at the start, the total at
// the end; the total goes under them when the two do not fit side by side.
class OverviewRevenueHead : public QWidget
{
public:
    // Both widgets are reparented to this head, which places them by hand in resizeEvent() instead
    // of through a layout. The caller may therefore create them with another parent first.
    OverviewRevenueHead(QWidget *texts, QWidget *total, QWidget *parent)
        : QWidget(parent), m_texts(texts), m_total(total)
    {
        setObjectName(QStringLiteral("overview-revenue-head"));
        m_texts->setParent(this);
        m_total->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool isStacked() const { return stackedAt(width()); }

    // Asks for exactly the width at which both parts still fit side by side. stackedAt() compares
    // with "<", so this width itself counts as not stacked.
    QSize sizeHint() const override
    {
        const int width = m_texts->sizeHint().width() + kRevenueHeadGap + m_total->sizeHint().width();
        return {width, heightForWidth(width)};
    }
    // Stacked, the head needs only the wider of the two parts, so the card can shrink below the
    // side by side width.
    QSize minimumSizeHint() const override
    {
        const int width = std::max(m_texts->minimumSizeHint().width(), m_total->minimumSizeHint().width());
        return {width, heightForWidth(width)};
    }
    bool hasHeightForWidth() const override { return true; }
    // Must follow the same rules as resizeEvent(), or the parts would overlap or leave a gap. With
    // texts 200 wide and a total 120 wide the limit is 200 + 8 + 120 = 328: at 327 the heights add
    // up with the 4 px row gap, at 400 the texts get 272 px and the taller part decides.
    int heightForWidth(int width) const override
    {
        const int texts = textsHeight(stackedAt(width) ? width : width - kRevenueHeadGap - totalWidth(width));
        if (stackedAt(width))
            return texts + kRevenueHeadRowGap + m_total->sizeHint().height();
        return std::max(texts, m_total->sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int w = width();
        if (stackedAt(w)) {
            const int texts = textsHeight(w);
            m_texts->setGeometry(0, 0, w, texts);
            m_total->setGeometry(0, texts + kRevenueHeadRowGap, w, m_total->sizeHint().height());
        } else {
            const int total = totalWidth(w);
            m_texts->setGeometry(0, 0, w - kRevenueHeadGap - total, textsHeight(w - kRevenueHeadGap - total));
            m_total->setGeometry(w - total, 0, total, m_total->sizeHint().height());
        }
        // The height given may still belong to the old width, for instance just after the total
        // moved under the texts. updateGeometry() makes the parent layout ask for the height
        // again; the comparison keeps a fitting size from starting another layout round.
        if (heightForWidth(w) != height())
            updateGeometry();
    }

private:
    static constexpr int kRevenueHeadGap = 8;
    static constexpr int kRevenueHeadRowGap = 4;

    // Measured with the preferred widths, so the total moves down before the texts would have to
    // wrap beside it.
    bool stackedAt(int width) const
    {
        return width < m_texts->sizeHint().width() + kRevenueHeadGap + m_total->sizeHint().width();
    }
    // Limited to the head's own width, so a long amount can't be placed beyond its edge.
    int totalWidth(int width) const { return std::min(width, m_total->sizeHint().width()); }
    // The texts wrap, so their height depends on the width. The lower bound of 1 keeps a zero or
    // negative remaining width out of heightForWidth().
    int textsHeight(int width) const
    {
        return m_texts->hasHeightForWidth() ? m_texts->heightForWidth(std::max(1, width))
                                            : m_texts->sizeHint().height();
    }

    QWidget *m_texts;
    QWidget *m_total;
};

} // namespace

MonthlyRevenueLayout monthlyRevenueLayout(const QList<double> &values, const QString &currency, double width,
                                          double height)
{
    MonthlyRevenueLayout layout;
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes. The caller
    // recognises this case by the empty bar list.
    if (values.isEmpty() || !(width > 0) || !(height > 0))
        return layout;
    // Starting from 0 means negative months can't set the scale.
    double maximum = 0;
    for (const double value : values)
        maximum = std::max(maximum, value);
    // A year of zeros gets the scale 1, which avoids dividing by zero below and still gives a
    // usable grid.
    layout.maximum = maximum > 0 ? maximum : 1;
    // One more than the fixed left edge of 52, so the plot keeps a positive width on a very narrow
    // canvas. The base likewise stays one below the top of 8; the 24 px under it hold the month
    // names.
    layout.right = std::max(53.0, width - 4);
    layout.base = std::max(9.0, height - 24);
    const double plotHeight = layout.base - layout.top;
    // From the bottom line up. At a height of 240 the base is 216 and the plot 208 high, which
    // puts the lines at 216, 112 and 8. Labels are appended in step, so both lists share an index.
    for (const double fraction : {0.0, 0.5, 1.0}) {
        layout.gridLines.append(layout.base - plotHeight * fraction);
        layout.gridLabels.append(compactMoneyLabel(currency, fraction * layout.maximum));
    }
    const int count = int(values.size());
    layout.slot = (layout.right - layout.left) / count;
    // Bars take 60 % of their slot within fixed limits: a slot of 30 gives 18 px, while a slot of
    // 60 would give 36 and is held at 28.
    const double barWidth = std::clamp(0.6 * layout.slot, 5.0, 28.0);
    for (int i = 0; i < count; ++i) {
        const double centre = layout.left + i * layout.slot + layout.slot / 2;
        // A negative month is clamped to 0 and gets no bar.
        const double barHeight = plotHeight * std::clamp(values.at(i) / layout.maximum, 0.0, 1.0);
        // Months without a bar still append an empty rectangle, because the list index is the
        // month: the highlight and the labels depend on it.
        layout.bars.append(barHeight > 0
                               ? QRectF(centre - barWidth / 2, layout.base - barHeight, barWidth, barHeight)
                               : QRectF());
        // Below 26 px per slot only every second name is labelled, starting with the first. For
        // twelve months the change comes at a width of 368: 52 left, 4 right and 12 × 26.
        if (layout.slot >= 26 || i % 2 == 0)
            layout.labelledMonths.append(i);
    }
    return layout;
}

StackedRevenueLayout stackedRevenueLayout(const std::array<double, 12> &paid,
                                          const std::array<double, 12> &open, double axisTop,
                                          int highlightMonth, double width, double height, double labelHeight,
                                          double axisLabelWidth, double monthLabelWidth)
{
    StackedRevenueLayout layout;
    // axisTop is a divisor below, so a default axis that was never computed yields an empty layout
    // instead of infinite heights.
    if (!(width > 0) || !(height > 0) || !(axisTop > 0))
        return layout;
    // Axis labels are centred on their grid lines, so half a label must fit above the topmost
    // line.
    layout.top = labelHeight / 2;
    // Leaves a 6 px gap and one month label below the zero line; the painter starts the month
    // names at base + 6 and they end at the lower edge.
    layout.base = std::max(layout.top + 1, height - labelHeight - 6);
    layout.plotLeft = axisLabelWidth + 6;
    const double plotHeight = layout.base - layout.top;
    for (int j = 0; j <= 4; ++j)
        layout.gridLines.append(layout.base - j * plotHeight / 4);
    layout.slot = (width - layout.plotLeft) / 12;
    layout.barWidth = std::min(40.0, 0.62 * layout.slot);
    // The widest month name plus 2 px must fit into one slot. With names 24 px wide, a slot of 26
    // labels every month and a slot of 25 every second one.
    const bool everyMonth = layout.slot >= monthLabelWidth + 2;
    // When only every second month is labelled, the highlighted one must be among them. For June
    // (5) the odd indexes are chosen, so February, April and June carry names; without a highlight
    // it starts with January.
    const int parity = highlightMonth >= 0 ? highlightMonth % 2 : 0;
    for (int j = 0; j < 12; ++j) {
        const double centre = layout.plotLeft + (j + 0.5) * layout.slot;
        const double x = centre - layout.barWidth / 2;
        // Both parts are scaled on their own, so axisTop has to cover their sum for the stack to
        // stay inside the plot. With a top of 4000 and a plot 120 high, 1000 paid and 2000 open
        // become 30 and 60 px, the open part standing on the paid one.
        const double paidHeight = plotHeight * std::clamp(paid[j] / axisTop, 0.0, 1.0);
        const double openHeight = plotHeight * std::clamp(open[j] / axisTop, 0.0, 1.0);
        StackedRevenueBar bar;
        if (paidHeight > 0)
            bar.paid = QRectF(x, layout.base - paidHeight, layout.barWidth, paidHeight);
        if (openHeight > 0)
            bar.open = QRectF(x, layout.base - paidHeight - openHeight, layout.barWidth, openHeight);
        // Decides the shape of the paid segment: with an open part on top it must end flat,
        // otherwise gaps would show at the rounded corners between the two.
        bar.paidRoundTop = openHeight <= 0;
        layout.bars.append(bar);
        if (everyMonth || j % 2 == parity)
            layout.labelledMonths.append(j);
    }
    return layout;
}

// Only a strictly greater sum replaces the current one, which keeps the earlier month on a tie. If
// every month is 0 the result is January with the sum 0, so callers must test the sum before
// naming the month.
StrongestRevenueMonth strongestRevenueMonth(const std::array<double, 12> &paid,
                                            const std::array<double, 12> &open)
{
    StrongestRevenueMonth strongest{0, paid[0] + open[0]};
    for (int month = 1; month < 12; ++month) {
        const double sum = paid[month] + open[month];
        if (sum > strongest.sum)
            strongest = {month, sum};
    }
    return strongest;
}

// The open part is what remains of gross after the paid value already raised to 0. Gross 500 with
// 200 paid leaves 300 open; gross 500 with 600 paid keeps 600 paid and 0 open, so such a stack is
// higher than the month's gross.
void overviewRevenueParts(const DashboardRevenue &revenue, std::array<double, 12> &paid,
                          std::array<double, 12> &open)
{
    for (int month = 0; month < 12; ++month) {
        paid[month] = std::max(0.0, revenue.monthlyPaid[month]);
        open[month] = std::max(0.0, revenue.monthlyGross[month] - paid[month]);
    }
}

MonthlyRevenueChart::MonthlyRevenueChart(QList<double> values, QString currency, int highlightMonth,
                                         QWidget *parent)
    : QWidget(parent), m_values(std::move(values)), m_currency(std::move(currency)),
      m_highlight(highlightMonth)
{
    setObjectName(QStringLiteral("overview-monthly-chart"));
    setFixedHeight(240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MonthlyRevenueChart::setData(QList<double> values, QString currency, int highlightMonth)
{
    // Equal data returns before update(), so a rebuild with unchanged figures costs no repaint.
    if (values == m_values && currency == m_currency && highlightMonth == m_highlight)
        return;
    m_values = std::move(values);
    m_currency = std::move(currency);
    m_highlight = highlightMonth;
    update();
}

void MonthlyRevenueChart::paintEvent(QPaintEvent *)
{
    // Counted before the early return, so a paint that draws nothing counts too.
    ++m_paints;
    const MonthlyRevenueLayout layout = monthlyRevenueLayout(m_values, m_currency, width(), height());
    if (layout.bars.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(fontFamily);
    // QFont accepts only pixel sizes above 0, hence the lower bound for very small text scales.
    font.setPixelSize(std::max(1, qRound(10.5 * DisplaySettings::instance().textScale())));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetricsF metrics(font);

    QStringList drawnLabels;
    for (int i = 0; i < layout.gridLines.size(); ++i) {
        const double y = layout.gridLines.at(i);
        // Lines and text share the painter's one pen, so it is switched twice for each grid line.
        painter.setPen(QPen(kRevenueGrid, 1));
        painter.drawLine(QPointF(layout.left, y), QPointF(layout.right, y));
        painter.setPen(kRevenueDesktopLabel);
        // Every label in the one size; a long amount ("1,5 Mio. CHF") is cut with "…".
        const QString label = metrics.elidedText(layout.gridLabels.at(i), Qt::ElideRight, 46);
        drawnLabels.append(label);
        // The label column is 46 px wide and the plot starts at 52, which leaves 6 px between
        // them. Starting 7 px above the line keeps the top label, whose line is at y = 8, inside
        // the widget.
        painter.drawText(QRectF(0, y - 7, 46, metrics.height()), Qt::AlignRight | Qt::AlignTop, label);
    }
    m_drawnAxisLabels = drawnLabels;
    const QStringList &names = overviewMonthShortNames();
    for (int i = 0; i < layout.bars.size(); ++i) {
        const QRectF &bar = layout.bars.at(i);
        if (!bar.isEmpty())
            painter.fillPath(topRoundedBarPath(bar, 4),
                             i == m_highlight ? kRevenueStrongBlue : kRevenueLightBlue);
    }
    painter.setPen(kRevenueDesktopLabel);
    for (const int i : layout.labelledMonths) {
        // The box is two slots wide around the bar's centre, so a name wider than its slot isn't
        // cut. This is the same centre formula as in monthlyRevenueLayout(); change both together.
        const double centre = layout.left + i * layout.slot + layout.slot / 2;
        // The number of values is the caller's choice, so an index beyond the twelve names is
        // drawn without text.
        const QString name = i < names.size() ? names.at(i) : QString();
        painter.drawText(QRectF(centre - layout.slot, layout.base + 6, 2 * layout.slot, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, name);
    }
}

StackedRevenueChart::StackedRevenueChart(Data data, QWidget *parent)
    : QWidget(parent), m_data(std::move(data))
{
    setObjectName(QStringLiteral("overview-stacked-chart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only the month label's share grows with the text: 166 px at scale 1 and 172 at 1.4.
    // setData() repeats the formula because the scale can change there.
    setFixedHeight(qRound(152 + 14 * m_data.textScale));
}

void StackedRevenueChart::setData(Data data)
{
    // A reference to the current data, not a copy, so it is of use only until the assignment
    // below.
    const Data &old = m_data;
    if (data.paid == old.paid && data.open == old.open && data.axis.top == old.axis.top &&
        data.highlightMonth == old.highlightMonth && data.paidColor == old.paidColor &&
        data.openColor == old.openColor && data.textScale == old.textScale)
        return;
    m_data = std::move(data);
    setFixedHeight(qRound(152 + 14 * m_data.textScale));
    update();
}

QFont StackedRevenueChart::labelFont(bool bold) const
{
    QFont font(fontFamily);
    font.setPixelSize(std::max(1, qRound(11 * m_data.textScale)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

void StackedRevenueChart::paintEvent(QPaintEvent *)
{
    ++m_paints;
    // Without a positive axis top there is no scale to draw on, so the widget stays blank.
    if (width() <= 0 || height() <= 0 || !(m_data.axis.top > 0))
        return;
    const QFont regular = labelFont(false);
    const QFont bold = labelFont(true);
    const QFontMetricsF metrics(regular);
    const QFontMetricsF boldMetrics(bold);
    const double labelHeight = metrics.height() * 1.2;
    double axisWidth = 0;
    for (const QString &label : m_data.axis.labels)
        axisWidth = std::max(axisWidth, metrics.horizontalAdvance(label));
    // Measured in bold, the style of the highlighted month, so that name also fits when the layout
    // decides to label every month.
    double monthWidth = 0;
    for (const QString &name : overviewMonthShortNames())
        monthWidth = std::max(monthWidth, boldMetrics.horizontalAdvance(name));
    const StackedRevenueLayout layout =
        stackedRevenueLayout(m_data.paid, m_data.open, m_data.axis.top, m_data.highlightMonth, width(),
                             height(), labelHeight, axisWidth, monthWidth);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(regular);
    for (int j = 0; j < layout.gridLines.size(); ++j) {
        const double y = layout.gridLines.at(j);
        // Index 0 is the zero line, drawn darker than the other grid lines because the bars stand
        // on it.
        painter.setPen(QPen(j == 0 ? kRevenueZeroLine : kRevenueGrid, 1));
        painter.drawLine(QPointF(layout.plotLeft, y), QPointF(width(), y));
        painter.setPen(kRevenueHandsetLabel);
        // The axis labels arrive with the data and may be fewer than the five lines; a missing one
        // leaves its line unlabelled.
        const QString label = j < m_data.axis.labels.size() ? m_data.axis.labels.at(j) : QString();
        painter.drawText(QRectF(0, y - labelHeight / 2, axisWidth, labelHeight),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
    for (const StackedRevenueBar &bar : layout.bars) {
        if (!bar.paid.isEmpty()) {
            QPainterPath paidPath;
            // Only the topmost segment is rounded. The open part, when present, is always on top
            // and so needs no such choice.
            if (bar.paidRoundTop)
                paidPath = topRoundedBarPath(bar.paid, 3);
            else
                paidPath.addRect(bar.paid);
            painter.fillPath(paidPath, m_data.paidColor);
        }
        if (!bar.open.isEmpty())
            painter.fillPath(topRoundedBarPath(bar.open, 3), m_data.openColor);
    }
    const QStringList &names = overviewMonthShortNames();
    for (const int j : layout.labelledMonths) {
        const bool highlighted = j == m_data.highlightMonth;
        // Set anew for every month, since the bold font and dark ink of the highlighted one would
        // otherwise carry over to those after it.
        painter.setFont(highlighted ? bold : regular);
        painter.setPen(highlighted ? colors::ink : kRevenueHandsetLabel);
        const double centre = layout.plotLeft + (j + 0.5) * layout.slot;
        painter.drawText(QRectF(centre - layout.slot, layout.base + 6, 2 * layout.slot, labelHeight),
                         Qt::AlignHCenter | Qt::AlignTop, names.at(j));
    }
}

OverviewRevenueCard::OverviewRevenueCard(const DashboardRevenue &revenue, QWidget *parent) : Card(parent)
{
    setObjectName(QStringLiteral("overview-revenue-card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(16);

    // Parented to the card only until OverviewRevenueHead takes it over together with the total.
    auto *texts = new QWidget(this);
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(4);
    auto *title = new TextLabel(QStringLiteral("Umsatz ") + QString::number(revenue.year), texts);
    title->setObjectName(QStringLiteral("overview-revenue-title"));
    title->setTextFont(18, 700);
    title->setTextColor(colors::ink);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    textColumn->addWidget(title);
    auto *paid = new TextLabel(QStringLiteral("Davon bezahlt: ") +
                                   formatMoney(QJsonValue(revenue.paidGross), revenue.currency),
                               texts);
    paid->setObjectName(QStringLiteral("overview-revenue-paid"));
    paid->setTextFont(14, 600);
    paid->setTextColor(colors::muted);
    textColumn->addWidget(paid);
    auto *total = new TextLabel(formatMoney(QJsonValue(revenue.totalGross), revenue.currency), this);
    total->setObjectName(QStringLiteral("overview-revenue-total"));
    total->setTextFont(26, 700);
    total->setTextColor(colors::ink);
    column->addWidget(new OverviewRevenueHead(texts, total, this));

    // Without revenue m_chart stays null, so users of chart() must check it.
    if (revenue.hasRevenue()) {
        QList<double> values(revenue.monthlyGross.begin(), revenue.monthlyGross.end());
        // For a year other than the current one the highlight is -1, which matches no bar, and
        // every bar is drawn in the light blue.
        m_chart = new MonthlyRevenueChart(values, revenue.currency,
                                          overviewHighlightMonth(revenue.year, Clock::today()), this);
        m_chart->setAccessibleName(QStringLiteral("Umsatz je Monat ") + QString::number(revenue.year));
        // The bars are only painted, so assistive technology can't read them; each month's name
        // and exact amount go into the description instead.
        QStringList figures;
        const QStringList &months = overviewMonthLongNames();
        for (int i = 0; i < 12; ++i)
            figures.append(months.at(i) + QLatin1Char(' ') +
                           formatMoney(QJsonValue(revenue.monthlyGross[i]), revenue.currency));
        m_chart->setAccessibleDescription(figures.join(QStringLiteral(", ")));
        column->addWidget(m_chart);
    } else {
        column->addWidget(revenueEmptyPanel(revenue.year, this));
    }
}

OverviewRevenueChartCard::OverviewRevenueChartCard(const DashboardRevenue &revenue, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("overview-revenue-chart-card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new OverviewHeading(QStringLiteral("Umsatz nach Monat"), this), 1);
    auto *year = new TextLabel(QString::number(revenue.year), this);
    year->setTextFont(14, 600);
    year->setTextColor(colors::muted);
    heading->addWidget(year, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    StackedRevenueChart::Data data;
    overviewRevenueParts(revenue, data.paid, data.open);
    const StrongestRevenueMonth strongest = strongestRevenueMonth(data.paid, data.open);
    // Tests the clamped parts, not the year's total, because the axis is built from this sum.
    // Leaving here keeps chart() null and summary() empty.
    if (!(strongest.sum > 0)) {
        column->addWidget(revenueEmptyPanel(revenue.year, this));
        return;
    }
    const PrimaryTones tones = themePrimaryTones(this);
    // The axis is built from the largest stacked sum and rounded up, so every month's two parts
    // fit below its top.
    data.axis = overviewRevenueAxis(strongest.sum);
    data.highlightMonth = overviewHighlightMonth(revenue.year, Clock::today());
    data.paidColor = tones.primary;
    // Derived from the primary tone by mixing in white, so paid and open parts stay related in
    // every theme.
    data.openColor = blend(tones.primary, Qt::white, 0.63);
    // Capped because the labels share a fixed chart width; beyond 1.4 they would take too much of
    // it from the bars.
    data.textScale = std::min(1.4, startTextScale());

    auto *legend = new QHBoxLayout;
    legend->setSpacing(6);
    const auto addLegendEntry = [this, legend](const QColor &color, const QString &label) {
        auto *swatch = new QWidget(this);
        swatch->setFixedSize(10, 10);
        // A plain child QWidget doesn't fill its background by itself; without this the palette
        // colour would not show.
        swatch->setAutoFillBackground(true);
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, color);
        swatch->setPalette(palette);
        legend->addWidget(swatch, 0, Qt::AlignVCenter);
        auto *text = new TextLabel(label, this);
        text->setTextFont(13, 600);
        text->setTextColor(colors::muted);
        legend->addWidget(text);
        legend->addSpacing(8);
    };
    addLegendEntry(data.paidColor, QStringLiteral("Bezahlt"));
    addLegendEntry(data.openColor, QStringLiteral("Offen"));
    legend->addStretch(1);
    // Has to agree with the axis labels, which are divided by 1000 when thousands is set: "in Tsd.
    // €" for large years, "in €" for small ones.
    auto *unit =
        new TextLabel(QStringLiteral("in ") + (data.axis.thousands ? QStringLiteral("Tsd. ") : QString()) +
                          revenueUnitSymbol(revenue.currency),
                      this);
    unit->setObjectName(QStringLiteral("overview-revenue-unit"));
    unit->setTextFont(13, 600);
    unit->setTextColor(colors::muted);
    unit->setWrapping(false);
    legend->addWidget(unit);
    column->addLayout(legend);

    // strongest.month is a valid index with a real amount here, because the year without revenue
    // has already returned.
    m_summary = QStringLiteral("Umsatz ") + QString::number(revenue.year) +
                QStringLiteral(" nach Monat, bezahlt und offen. Stärkster Monat: ") +
                overviewMonthLongNames().at(strongest.month) + QStringLiteral(" mit ") +
                formatWholeMoney(strongest.sum, revenue.currency) + QLatin1Char('.');
    m_chart = new StackedRevenueChart(data, this);
    m_chart->setAccessibleName(m_summary);
    column->addWidget(m_chart);
}

} // namespace torvana

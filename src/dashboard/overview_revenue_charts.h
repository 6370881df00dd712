#pragma once

#include "dashboard/dashboard_figures.h"
#include "dashboard/overview_rules.h"
#include "kit/card.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

namespace torvana {

class TextLabel;

// The year's revenue by month as the overview draws it: the desktop's gross bars and the
// handset's stacked paid and open bars. The geometry is pure so that it can be checked
// without painting; the widgets paint it with QPainter and carry the figures as their
// accessible text.

// Where the desktop chart draws on a canvas of the size.
struct MonthlyRevenueLayout
{
    double left = 52;
    double right = 0;
    double base = 0;
    double top = 8;
    double slot = 0;
    double maximum = 1;
    QList<double> gridLines; // y of the fractions 0, 0.5 and 1 of the maximum
    QStringList gridLabels;  // their amounts, short
    QList<QRectF> bars;      // one per month; empty where nothing is drawn
    QList<int> labelledMonths;
};
// Empty (no bars) when there are no values or the canvas has no area.
MonthlyRevenueLayout monthlyRevenueLayout(const QList<double> &values, const QString &currency, double width,
                                          double height);

// Where the handset chart draws. `labelHeight`, `axisLabelWidth` and `monthLabelWidth`
// are the text's measures: a month label's height, the widest axis label, the widest month.
struct StackedRevenueBar
{
    QRectF paid;
    QRectF open;
    // The paid segment carries the round top corners (nothing stands on it).
    bool paidRoundTop = true;
};
struct StackedRevenueLayout
{
    double plotLeft = 0;
    double top = 0;
    double base = 0;
    double slot = 0;
    double barWidth = 0;
    QList<double> gridLines; // five, from the zero line up
    QList<StackedRevenueBar> bars;
    QList<int> labelledMonths;
};
StackedRevenueLayout stackedRevenueLayout(const std::array<double, 12> &paid,
                                          const std::array<double, 12> &open, double axisTop,
                                          int highlightMonth, double width, double height, double labelHeight,
                                          double axisLabelWidth, double monthLabelWidth);

// The desktop chart: gross per month, the current month in strong blue.
class MonthlyRevenueChart : public QWidget
{
    Q_OBJECT

public:
    MonthlyRevenueChart(QList<double> values, QString currency, int highlightMonth,
                        QWidget *parent = nullptr);

    // Repaints only when something differs.
    void setData(QList<double> values, QString currency, int highlightMonth);
    int paintCount() const { return m_paints; }
    // The axis labels as the last paint drew them.
    QStringList drawnAxisLabels() const { return m_drawnAxisLabels; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_values;
    QString m_currency;
    int m_highlight;
    int m_paints = 0;
    QStringList m_drawnAxisLabels;
};

// The handset chart: paid and open per month stacked on a rounded axis.
class StackedRevenueChart : public QWidget
{
    Q_OBJECT

public:
    struct Data
    {
        std::array<double, 12> paid{};
        std::array<double, 12> open{};
        OverviewRevenueAxis axis;
        int highlightMonth = -1;
        QColor paidColor;
        QColor openColor;
        double textScale = 1;
    };
    explicit StackedRevenueChart(Data data, QWidget *parent = nullptr);

    // Repaints only when something differs; the axis labels follow from its top.
    void setData(Data data);
    const Data &data() const { return m_data; }
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont(bool bold) const;

    Data m_data;
    int m_paints = 0;
};

// The desktop card: "Umsatz 2026", the paid part, the total and the monthly chart.
class OverviewRevenueCard : public Card
{
    Q_OBJECT

public:
    explicit OverviewRevenueCard(const DashboardRevenue &revenue, QWidget *parent = nullptr);

    MonthlyRevenueChart *chart() const { return m_chart; }

private:
    MonthlyRevenueChart *m_chart = nullptr;
};

// The handset card "Umsatz nach Monat": legend, unit and the stacked chart.
class OverviewRevenueChartCard : public Card
{
    Q_OBJECT

public:
    explicit OverviewRevenueChartCard(const DashboardRevenue &revenue, QWidget *parent = nullptr);

    StackedRevenueChart *chart() const { return m_chart; }
    // The sentence screen readers hear instead of the chart; empty without revenue.
    QString summary() const { return m_summary; }

private:
    StackedRevenueChart *m_chart = nullptr;
    QString m_summary;
};

// The month with the greatest paid + open (the earlier one on a tie) and that sum.
struct StrongestRevenueMonth
{
    int month = 0;
    double sum = 0;
};
StrongestRevenueMonth strongestRevenueMonth(const std::array<double, 12> &paid,
                                            const std::array<double, 12> &open);
// Paid and open parts per month, neither below 0.
void overviewRevenueParts(const DashboardRevenue &revenue, std::array<double, 12> &paid,
                          std::array<double, 12> &open);

} // namespace torvana

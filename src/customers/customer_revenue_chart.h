#pragma once

#include "customers/customer_stats.h"

#include <QWidget>

#include <optional>

namespace torvana {

// The handset's revenue over time: one stacked bar per period, the paid part in the
// primary colour at the bottom and the open part in a lighter tone on top, labels under
// the base line. Screen readers read it as one element with its figures.
class CustomerRevenueChart : public QWidget
{
    Q_OBJECT

public:
    CustomerRevenueChart(QList<CustomerRevenueBar> bars, const QString &semanticLabel,
                         std::optional<int> highlightIndex, int height, QWidget *parent = nullptr);

    QList<CustomerRevenueBar> bars() const { return m_bars; }
    std::optional<int> highlightIndex() const { return m_highlight; }

    // The heights of a bar's paid part and whole bar in a bar area of the height.
    struct BarHeights
    {
        double paid = 0;
        double total = 0;
    };
    static BarHeights barHeights(const CustomerRevenueBar &bar, double scale, double areaHeight);
    double scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<CustomerRevenueBar> m_bars;
    std::optional<int> m_highlight;
    int m_barAreaHeight;
};

// The primary colour 62 % of the way to white: the open part of the handset charts.
QColor customerOpenTone(const QColor &primary);

} // namespace torvana

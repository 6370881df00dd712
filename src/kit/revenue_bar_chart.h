#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace torvana {

// One column of a bar chart: its label under the base line and its amount.
struct ChartBucket
{
    QString label;
    double amount = 0;
    bool operator==(const ChartBucket &) const = default;
};

// Amounts over time as one bar per bucket on a light track, with a money scale of three
// grid lines at the left. The scale tops out 18 % above the largest amount, so the
// highest bar never touches the top. Compact charts have narrower bars and, with more
// than six buckets, label only every second one and the last.
class RevenueBarChart : public QWidget
{
    Q_OBJECT

public:
    RevenueBarChart(QList<ChartBucket> buckets, QString currency, bool compact, QWidget *parent = nullptr);

    // Repaints only when something differs.
    void setData(QList<ChartBucket> buckets, QString currency, bool compact);
    QList<ChartBucket> buckets() const { return m_buckets; }
    bool isCompact() const { return m_compact; }
    // The value at the top of the scale: the largest amount (never below 0) times 1.18, at least 1.
    double maxValue() const;

    // Where the plot lies in an area of the size, in logical pixels.
    struct Geometry
    {
        double left = 0;
        double right = 0;
        double base = 0;
        double top = 12;
        double slot = 0;
        double barWidth = 0;
    };
    static Geometry geometry(double width, double height, int bucketCount, bool compact);
    // The indexes of the buckets whose label is drawn.
    static QList<int> labelledBuckets(int bucketCount, bool compact);
    // The three scale labels from the bottom line up.
    QStringList scaleLabels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateAccessibleName();

    QList<ChartBucket> m_buckets;
    QString m_currency;
    bool m_compact;
};

} // namespace torvana

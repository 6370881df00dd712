#pragma once

#include <QWidget>

namespace torvana {

// A ring split into open and paid: from twelve o'clock clockwise the open share in amber,
// then the paid share in green; grey all round when there is nothing to split. The
// number of open items stands in the middle above the word "offen".
class PaymentRingChart : public QWidget
{
    Q_OBJECT

public:
    PaymentRingChart(int openCount, int paidCount, bool compact, QWidget *parent = nullptr);

    // Repaints only when something differs.
    void setData(int openCount, int paidCount, bool compact);
    int openCount() const { return m_open; }
    int paidCount() const { return m_paid; }
    bool isCompact() const { return m_compact; }
    // The arcs as start and span in degrees, clockwise from twelve o'clock; zero-length arcs are left out.
    struct Arc
    {
        QColor color;
        double start = 0;
        double span = 0;
    };
    QList<Arc> arcs() const;
    // The circle's diameter in an area of the size: the smaller side minus 12, at least 1.
    static double diameter(double width, double height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateAccessibleName();

    int m_open;
    int m_paid;
    bool m_compact;
};

} // namespace torvana

#pragma once

#include <QWidget>

namespace torvana {

// The action bar at the foot of a billing page or flow, under a thin line.
class BillingBottomBar : public QWidget
{
    Q_OBJECT

public:
    explicit BillingBottomBar(QWidget *child, QWidget *parent = nullptr);

    // The inset on either side of the child: a child that arranges itself by the bar's
    // width adds twice this to its own.
    static constexpr int kSideInset = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace torvana

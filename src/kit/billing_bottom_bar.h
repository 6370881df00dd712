#pragma once

#include <QWidget>

namespace torvana {

// The action bar at the foot of a billing page or flow, under a thin line.
class BillingBottomBar : public QWidget
{
    Q_OBJECT

public:
    explicit BillingBottomBar(QWidget *child, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace torvana

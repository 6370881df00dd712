#pragma once

#include <QWidget>

namespace torvana {

class BillingSplitLayout;

// Two fields that share a row, each half of the width and aligned at their tops, once the
// width given to the pair (divided by the text scale) reaches the threshold; else stacked.
class BillingFieldPair : public QWidget
{
    Q_OBJECT

public:
    BillingFieldPair(QWidget *first, QWidget *second, int spacing = 12, double wideThreshold = 300,
                     QWidget *parent = nullptr);

    bool isStacked() const;

private:
    BillingSplitLayout *m_layout;
};

} // namespace torvana

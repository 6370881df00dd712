#pragma once

#include <QWidget>

namespace torvana {

class TextLabel;

// The handset's split of invoices into paid and open: a thin proportional bar and a
// legend row for each part with its count, share and amount.
class CustomerPaymentStatusBar : public QWidget
{
    Q_OBJECT

public:
    CustomerPaymentStatusBar(int paidCount, int openCount, int paidPercent, int openPercent,
                             const QString &paidAmount, const QString &openAmount, QWidget *parent = nullptr);

    TextLabel *paidLegend() const { return m_paidLegend; }
    TextLabel *openLegend() const { return m_openLegend; }

private:
    TextLabel *m_paidLegend;
    TextLabel *m_openLegend;
};

} // namespace torvana

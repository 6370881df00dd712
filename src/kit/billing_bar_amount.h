#pragma once

#include <QWidget>

namespace torvana {

class TextLabel;

// A small grey label over a large amount, each on one line, for the billing bottom bar.
class BillingBarAmount : public QWidget
{
    Q_OBJECT

public:
    BillingBarAmount(const QString &label, const QString &amount, QWidget *parent = nullptr);

    TextLabel *labelWidget() const { return m_label; }
    TextLabel *amountWidget() const { return m_amount; }

private:
    TextLabel *m_label;
    TextLabel *m_amount;
};

} // namespace torvana

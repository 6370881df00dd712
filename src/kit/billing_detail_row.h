#pragma once

#include <QWidget>

namespace torvana {

class BillingSplitLayout;
class TextLabel;

// One line of a details list under a hairline: the label within 45 % of the width and the
// value in the rest, aligned to the end; below 240 pixels of scaled width the value goes
// under the label.
class BillingDetailRow : public QWidget
{
    Q_OBJECT

public:
    BillingDetailRow(const QString &label, const QString &value, QWidget *parent = nullptr);

    TextLabel *labelWidget() const { return m_label; }
    TextLabel *valueWidget() const { return m_value; }
    bool isStacked() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextLabel *m_label;
    TextLabel *m_value;
    BillingSplitLayout *m_layout;
};

} // namespace torvana

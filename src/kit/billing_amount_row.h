#pragma once

#include <QColor>
#include <QWidget>

namespace torvana {

class BillingSplitLayout;
class TextLabel;

// A label (with an optional detail below it) and an amount: side by side from 240 pixels
// of scaled width, else the amount under the label. The emphasised row is the grand total.
class BillingAmountRow : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString label;
        QString value;
        QString detail; // empty: no line and no room for one
        bool topDivider = false;
        QColor dividerColor;
        bool emphasised = false;
        QString valueKey; // object name of the value text
    };

    explicit BillingAmountRow(const Options &options, QWidget *parent = nullptr);

    TextLabel *labelWidget() const { return m_label; }
    // Null without a detail.
    TextLabel *detailWidget() const { return m_detail; }
    TextLabel *valueWidget() const { return m_value; }
    QWidget *labelBlock() const { return m_block; }
    bool isStacked() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextLabel *m_label;
    TextLabel *m_detail = nullptr;
    TextLabel *m_value;
    QWidget *m_block;
    BillingSplitLayout *m_layout;
    bool m_topDivider;
    QColor m_dividerColor;
};

} // namespace torvana

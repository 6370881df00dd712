#pragma once

#include "documents/document_amount_row.h"

#include <QWidget>

namespace torvana {

class TextLabel;

// One label and value of an amounts block: side by side with the value right-aligned,
// or the value under the label when the row is narrow.
class DocumentAmountRowView : public QWidget
{
    Q_OBJECT

public:
    struct Style
    {
        double fontSize = 14;
        int labelWeight = 400;
        int valueWeight = 600;
        QColor labelColor;
        QColor valueColor;
        // Below this width (after the text scale) the value goes under the label; 0 never.
        double narrowBelow = 220;
    };

    DocumentAmountRowView(const DocumentAmountRow &row, const Style &style, QWidget *parent = nullptr);

    TextLabel *labelWidget() const { return m_label; }
    TextLabel *valueWidget() const { return m_value; }
    bool isStacked() const { return m_stacked; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool stackedAt(int width) const;
    void arrange(int width);

    TextLabel *m_label;
    TextLabel *m_value;
    double m_narrowBelow;
    bool m_stacked = false;
};

} // namespace torvana

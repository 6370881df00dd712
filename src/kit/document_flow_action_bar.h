#pragma once

#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace torvana {

// The bottom button bar of a document dialog that fills the screen: the main action
// alone across the width, or with a second action beside it (second first) when there
// is room for both at the current text size, else stacked with the main one on top.
class DocumentFlowActionBar : public QWidget
{
    Q_OBJECT

public:
    // The bar takes both buttons over; `secondary` may be null.
    DocumentFlowActionBar(QPushButton *primary, QPushButton *secondary = nullptr, QWidget *parent = nullptr);

    QPushButton *primaryButton() const { return m_primary; }
    QPushButton *secondaryButton() const { return m_secondary; }
    bool isStacked() const { return m_stacked; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QPushButton *m_primary;
    QPushButton *m_secondary;
    QBoxLayout *m_row;
    bool m_stacked = false;
};

} // namespace torvana

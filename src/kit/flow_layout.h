#pragma once

#include <QLayout>
#include <QList>

namespace torvana {

// Lays its items out in a row that wraps into further rows when the width runs out.
class FlowLayout : public QLayout
{
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // How many rows the items take at the width.
    int rowCount(int width) const;
    // Centres each row in the width instead of starting it at the left.
    void setCentered(bool centered) { m_centered = centered; }

private:
    int arrange(const QRect &rect, bool apply, int *rows = nullptr) const;

    QList<QLayoutItem *> m_items;
    int m_horizontal;
    int m_vertical;
    bool m_centered = false;
};

} // namespace torvana

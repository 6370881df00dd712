#pragma once

#include "customers/customer_stats.h"

#include <QList>
#include <QWidget>

namespace torvana {

class TextLabel;

// The figures of a customer as a grid of tiles. The desktop grid puts up to four in a
// row from 720 pixels on and keeps its tiles in proportion; the handset grid has two
// columns from 260 pixels (after the text scale) and rows as high as their highest tile.
class CustomerMetricGrid : public QWidget
{
    Q_OBJECT

public:
    enum class Look { desktop, handset };

    CustomerMetricGrid(const QList<CustomerMetric> &metrics, Look look, QWidget *parent = nullptr);

    int columnsAt(int width) const;
    // The label, value and detail of each tile.
    struct TileTexts
    {
        TextLabel *label = nullptr;
        TextLabel *value = nullptr;
        TextLabel *detail = nullptr;
    };
    QList<TileTexts> tiles() const { return m_texts; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Positions the tiles for the width and answers the height they take.
    int place(int width, bool move) const;

    Look m_look;
    QList<QWidget *> m_tiles;
    QList<TileTexts> m_texts;
};

} // namespace torvana

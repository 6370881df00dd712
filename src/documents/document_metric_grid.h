#pragma once

#include "documents/document_editor_header_metric.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace torvana {

// Metric tiles in rows of equal tiles, 7 pixels apart; the column count is chosen
// from the width on every layout.
class DocumentMetricGrid : public QWidget
{
    Q_OBJECT

public:
    using Columns = std::function<int(int width)>;

    DocumentMetricGrid(const QList<DocumentEditorHeaderMetric> &metrics, Columns columns,
                       QWidget *parent = nullptr);

    int columnsFor(int width) const;
    QList<QWidget *> tiles() const { return m_tiles; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int width);

    QList<QWidget *> m_tiles;
    Columns m_columns;
};

// The review summary's columns: one per metric up to three from an inner width of 300
// at normal text sizes, else one.
int documentReviewSummaryColumns(int metricCount, int innerWidth, double textScale);

} // namespace torvana

#pragma once

#include "documents/document_editor_header_metric.h"
#include "documents/document_editor_review.h"
#include "kit/icons.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QScrollArea;

namespace torvana {

class DocumentMetricGrid;

// The editor's header card: status icon, title and subtitle, the status and review
// badges and the document's key figures.
class DocumentEditorHeader : public QWidget
{
    Q_OBJECT

public:
    DocumentEditorHeader(Icon icon, const QString &title, const QString &subtitle, const QString &statusLabel,
                         const QColor &statusColor, const QList<DocumentEditorHeaderMetric> &metrics,
                         DocumentEditorReviewState reviewState, QWidget *parent = nullptr);

    DocumentMetricGrid *metrics() const { return m_metrics; }
    // The sideways scrolling box around the metrics (it shows them all from 520 pixels).
    QScrollArea *metricsScroll() const { return m_metricsScroll; }
    // Whether the metrics stand in one sideways scrolling row of fixed-width tiles.
    bool metricsScroll(int innerWidth) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeMetrics();

    DocumentMetricGrid *m_metrics = nullptr;
    QScrollArea *m_metricsScroll = nullptr;
    int m_padding;
};

// The slot an editor page shows its header card in. The card is built again only when what it
// shows changed, so that a redraw while typing leaves it standing.
class DocumentEditorHeaderSlot
{
public:
    // The host widget (made on first use, named `key`) with the card for these values.
    QWidget *show(const QString &key, const QString &title, const QString &subtitle, const QString &status,
                  const QColor &statusColor, const QList<DocumentEditorHeaderMetric> &metrics,
                  DocumentEditorReviewState reviewState);

private:
    QWidget *m_host = nullptr;
    QWidget *m_card = nullptr;
    QStringList m_shown;
};

// Net, tax ("entfällt" for a small business) and gross, as the header and the review show them.
QList<DocumentEditorHeaderMetric> documentEditorAmountMetrics(double net, double tax, double gross,
                                                              const QString &currency, bool smallBusiness);

// How many metric tiles share a row in the header from 520 pixels: all of them at normal
// text sizes, two with large text. Narrower cards scroll one row sideways.
int documentHeaderMetricColumns(int metricCount, int innerWidth, double textScale);

// The width of one header metric tile in the scrolling row of narrow cards.
int documentHeaderScrollingTileWidth(double textScale);

} // namespace torvana

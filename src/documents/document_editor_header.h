#pragma once

#include "documents/document_editor_header_metric.h"
#include "documents/document_editor_review.h"
#include "kit/icons.h"

#include <QColor>
#include <QList>
#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DocumentMetricGrid *m_metrics = nullptr;
};

// How many metric tiles share a row in the header: all of them from 520 pixels at normal
// text sizes, two with large text, and two on narrower cards.
int documentHeaderMetricColumns(int metricCount, int innerWidth, double textScale);

} // namespace torvana

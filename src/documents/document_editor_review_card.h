#pragma once

#include "documents/document_editor_header_metric.h"
#include "documents/document_editor_review.h"

#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace torvana {

class DocumentMetricGrid;
class TextLabel;

// The result of an editor's review: ready or not, the three completeness checks, the
// summary metrics, the advisory findings and, when ready, the PDF preview.
class DocumentEditorReviewCard : public QWidget
{
    Q_OBJECT

public:
    DocumentEditorReviewCard(DocumentEditorReviewState reviewState, DocumentEditorValidation validation,
                             std::function<void()> onPreviewPdf, const QList<DocumentReviewIssue> &issues,
                             const QList<DocumentEditorHeaderMetric> &summaryMetrics,
                             std::function<void(const DocumentReviewIssue &)> onIssueAction,
                             QWidget *parent = nullptr);

    bool isReady() const { return m_ready; }
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *explanationLabel() const { return m_explanation; }
    DocumentMetricGrid *summary() const { return m_summary; }
    QPushButton *previewButton() const { return m_preview; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_ready;
    TextLabel *m_title;
    TextLabel *m_explanation;
    DocumentMetricGrid *m_summary = nullptr;
    QPushButton *m_preview = nullptr;
};

} // namespace torvana

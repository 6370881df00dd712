#pragma once

#include "documents/document_editor_header_metric.h"
#include "documents/document_editor_review.h"
#include "documents/document_editor_workflow_command.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace torvana {

// What an editor page passes to its frame on every rebuild. The frame takes over the
// widgets it is given (header, banner, sections, actions) and deletes those a later
// rebuild no longer names.
struct DocumentEditorLayoutContent
{
    QString title;
    QString subtitle; // handset frame only
    QList<QWidget *> actions;
    QString formKey;
    // A change of the stored document runs (on this page or another): the form and its steps wait;
    // viewing and the PDF stay.
    bool documentChanging = false;
    bool canPop = true;
    // Called on every attempt to close the page, with whether it closed and the result.
    std::function<void(bool didPop, const QVariant &result)> onPopInvoked;
    QWidget *header = nullptr; // desktop frame only
    DocumentEditorReviewState reviewState = DocumentEditorReviewState::notReviewed;
    DocumentEditorValidation validation;
    QList<QWidget *> sections;
    QString totalLabel;
    QString totalValue;
    QList<DocumentEditorWorkflowCommand> commands;
    std::function<void()> onPreviewPdf;
    QWidget *banner = nullptr;
    QList<DocumentReviewIssue> issues;
    QList<DocumentEditorHeaderMetric> summaryMetrics;
    std::function<void(const DocumentReviewIssue &)> onIssueAction;
};

} // namespace torvana

#pragma once

#include "documents/document_review_issue.h"

#include <optional>

namespace torvana {

enum class DocumentEditorReviewState { notReviewed, ready, issues };

enum class DocumentPlausibilityChoice { proceed, correct, issueAction };

// A field of one document line that an editor can put the focus on.
enum class DocumentLineField { description, quantity, unitPrice, taxRate, serviceDate };

// The three completeness checks the editor computes for its review.
struct DocumentEditorValidation
{
    bool baseDataComplete = false;
    bool recipientComplete = false;
    bool linesComplete = false;

    friend bool operator==(const DocumentEditorValidation &, const DocumentEditorValidation &) = default;
};

struct DocumentPlausibilityFieldTarget
{
    int lineNumber = 1; // counted from 1
    DocumentLineField field = DocumentLineField::description;

    friend bool operator==(const DocumentPlausibilityFieldTarget &,
                           const DocumentPlausibilityFieldTarget &) = default;
};

struct DocumentPlausibilityDecision
{
    DocumentPlausibilityChoice choice = DocumentPlausibilityChoice::correct;
    std::optional<DocumentReviewIssue> issue;
    std::optional<DocumentPlausibilityFieldTarget> target;
};

// The line field a "line-<n>-<kind>" finding points at; nothing for other ids, unknown
// kinds and line numbers below 1.
std::optional<DocumentPlausibilityFieldTarget>
documentPlausibilityFieldTarget(const DocumentReviewIssue &issue);

// What "Korrigieren" leads to: the first finding that points at a line field, or none.
DocumentPlausibilityDecision documentPlausibilityCorrection(const QList<DocumentReviewIssue> &issues);

} // namespace torvana

#pragma once

#include <QString>

namespace torvana {

// The weight of an advisory finding, most serious first.
enum class DocumentReviewIssueTone { error, warning, info };

// One advisory finding of an editor's review. Line findings have ids of the form
// "line-<n>-<kind>" so that the editor can put the focus on the line's field.
struct DocumentReviewIssue
{
    QString id;
    QString title;
    QString message;
    DocumentReviewIssueTone tone = DocumentReviewIssueTone::info;
    QString actionId;
    QString actionLabel;

    bool hasAction() const { return !actionId.isEmpty() && !actionLabel.isEmpty(); }

    friend bool operator==(const DocumentReviewIssue &, const DocumentReviewIssue &) = default;
};

} // namespace torvana

#pragma once

#include "documents/document_review_issue.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace torvana {

// The findings in the plausibility dialog: one row per finding, an action button on
// the rows that have one.
class DocumentIssueList : public QWidget
{
    Q_OBJECT

public:
    DocumentIssueList(const QList<DocumentReviewIssue> &issues,
                      std::function<void(const DocumentReviewIssue &)> onAction, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace torvana

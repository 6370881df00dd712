#pragma once

#include "documents/document_review_issue.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace torvana {

// One finding in the review card, tinted in its tone; offers the finding's action when
// it has one and the card was given a callback.
class DocumentReviewIssueTile : public QWidget
{
    Q_OBJECT

public:
    DocumentReviewIssueTile(DocumentReviewIssue issue,
                            std::function<void(const DocumentReviewIssue &)> onAction,
                            QWidget *parent = nullptr);

    QPushButton *actionButton() const { return m_action; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DocumentReviewIssue m_issue;
    QPushButton *m_action = nullptr;
};

} // namespace torvana

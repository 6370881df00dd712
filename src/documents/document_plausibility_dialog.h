#pragma once

#include "documents/document_editor_review.h"

#include <QList>

#include <QCoro/QCoroTask>

class QWidget;

namespace torvana {

// Shows the plausibility findings before a save or a send and answers what the user
// chose: go on anyway, correct the form (with the first line field to focus), or run a
// finding's own action. Dismissing the dialog counts as correcting.
QCoro::Task<DocumentPlausibilityDecision> reviewDocumentPlausibilityIssues(QWidget *context, bool forSending,
                                                                           QList<DocumentReviewIssue> issues);

} // namespace torvana

#pragma once

#include "documents/document_review_issue.h"
#include "kit/icons.h"

#include <QColor>

namespace torvana {

// How a finding's tone is drawn: the review card's colour, the plausibility list's
// (darker, for text on white), its icon and the word read out for it.
QColor documentReviewToneCardColor(DocumentReviewIssueTone tone);
QColor documentReviewToneListColor(DocumentReviewIssueTone tone);
Icon documentReviewToneIcon(DocumentReviewIssueTone tone);
QString documentReviewToneWord(DocumentReviewIssueTone tone);

} // namespace torvana

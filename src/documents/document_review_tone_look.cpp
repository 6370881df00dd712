/*
 * Maps a finding's tone to its colours, icon and spoken word, one independent switch per property.
 * The switches have no default branch, so compilers can warn when a new tone is not handled; the
 * returns after them serve only values outside the enumeration.
 */
#include "documents/document_review_tone_look.h"

#include "kit/theme_tokens.h"

namespace torvana {

QColor documentReviewToneCardColor(DocumentReviewIssueTone tone)
{
    switch (tone) {
    case DocumentReviewIssueTone::error:
        return colors::fieldError;
    case DocumentReviewIssueTone::warning:
        return colors::reviewAmber;
    case DocumentReviewIssueTone::info:
        return colors::primary;
    }
    return colors::primary;
}

// Errors and warnings have their own shades here, while info shares the card's primary colour.
QColor documentReviewToneListColor(DocumentReviewIssueTone tone)
{
    switch (tone) {
    case DocumentReviewIssueTone::error:
        return colors::red;
    case DocumentReviewIssueTone::warning:
        return colors::amber;
    case DocumentReviewIssueTone::info:
        return colors::primary;
    }
    return colors::primary;
}

Icon documentReviewToneIcon(DocumentReviewIssueTone tone)
{
    switch (tone) {
    case DocumentReviewIssueTone::error:
        return IconKind::errorOutline;
    case DocumentReviewIssueTone::warning:
        return IconKind::warning;
    case DocumentReviewIssueTone::info:
        return IconKind::info;
    }
    return IconKind::info;
}

QString documentReviewToneWord(DocumentReviewIssueTone tone)
{
    switch (tone) {
    case DocumentReviewIssueTone::error:
        return QStringLiteral("Fehler");
    case DocumentReviewIssueTone::warning:
        return QStringLiteral("Hinweis");
    case DocumentReviewIssueTone::info:
        return QStringLiteral("Info");
    }
    // The other functions fall back to the info look; this one falls back to no word.
    return QString();
}

} // namespace torvana

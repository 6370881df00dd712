/*
 * Turns a review issue's id into the line and field to correct, and picks the first issue in list
 * order that has such a target.
 */
#include "documents/document_editor_review.h"

#include <QList>
#include <QRegularExpression>

namespace torvana {

std::optional<DocumentPlausibilityFieldTarget>
documentPlausibilityFieldTarget(const DocumentReviewIssue &issue)
{
    // The second group takes everything after the number's hyphen: "line-3-tax-rate" gives "3" and
    // "tax-rate".
    static const QRegularExpression pattern(QStringLiteral("^line-(\\d+)-(.+)$"));
    const QRegularExpressionMatch match = pattern.match(issue.id);
    if (!match.hasMatch())
        return std::nullopt;
    const QString kind = match.captured(2);
    DocumentLineField field;
    if (kind == QLatin1String("generic-description"))
        field = DocumentLineField::description;
    else if (kind == QLatin1String("zero"))
        field = DocumentLineField::unitPrice;
    else if (kind == QLatin1String("tax-rate"))
        field = DocumentLineField::taxRate;
    else if (kind == QLatin1String("service-after-invoice") || kind == QLatin1String("service-future"))
        field = DocumentLineField::serviceDate;
    else
        return std::nullopt;
    bool ok = false;
    // Digits beyond the int range make toInt fail, and line numbers count from 1, so "line-0-zero"
    // has no target either.
    const int number = match.captured(1).toInt(&ok);
    if (!ok || number < 1)
        return std::nullopt;
    return DocumentPlausibilityFieldTarget{number, field};
}

DocumentPlausibilityDecision documentPlausibilityCorrection(const QList<DocumentReviewIssue> &issues)
{
    for (const DocumentReviewIssue &issue : issues) {
        if (const auto target = documentPlausibilityFieldTarget(issue))
            return {DocumentPlausibilityChoice::correct, issue, target};
    }
    // The choice is still to correct, but issue and target are both empty, so a caller must check
    // them before use.
    return {DocumentPlausibilityChoice::correct, std::nullopt, std::nullopt};
}

} // namespace torvana

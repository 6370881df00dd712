#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// The feedback form's rules: checks, the counter, the user agent and the request body.

inline const QString kFeedbackTypeFeedback = QStringLiteral("FEEDBACK");
inline const QString kFeedbackTypeBug = QStringLiteral("BUG");
constexpr int kFeedbackMinLength = 10;
constexpr int kFeedbackMaxLength = 2500;

// The messages under the rating and under the text; a form is valid without both.
struct FeedbackFormErrors
{
    std::optional<QString> rating;
    std::optional<QString> message;

    bool isValid() const { return !rating && !message; }
    bool operator==(const FeedbackFormErrors &) const = default;
};

// The trimmed message must hold 10 to 2500 UTF-16 code units; feedback needs a rating of 1
// to 5, a bug report none.
FeedbackFormErrors validateFeedbackForm(const QString &message, const std::optional<int> &rating,
                                        const QString &type);

// The number with a dot before every group of three digits: 2500 gives "2.500".
QString feedbackCount(qint64 count);

// "Torvana App (<system> <version>)" for the operating system the client runs on.
QString feedbackUserAgent();
QString feedbackUserAgentFor(const QString &system, const QString &version);

// The body of the request: type, rating (null for a bug report), companyId (null without a
// company), the trimmed message, the page and the user agent.
QJsonObject feedbackRequestBody(const QString &type, const std::optional<int> &rating,
                                const std::optional<qint64> &companyId, const QString &message,
                                const QString &userAgent);

} // namespace torvana

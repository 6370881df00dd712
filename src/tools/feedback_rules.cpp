/*
 * Checks the feedback form, formats its counter and builds the JSON body of the request. The check
 * and the body both trim the message, so the length that is checked is the length that goes out.
 * The body function does not validate: a caller runs the check first, then passes the same values
 * and a user agent text on.
 */
#include "tools/feedback_rules.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace torvana {

FeedbackFormErrors validateFeedbackForm(const QString &message, const std::optional<int> &rating,
                                        const QString &type)
{
    FeedbackFormErrors errors;
    const qsizetype length = message.trimmed().size();
    if (length < kFeedbackMinLength)
        errors.message = QStringLiteral("Bitte beschreib dein Anliegen etwas genauer.");
    else if (length > kFeedbackMaxLength)
        errors.message = QStringLiteral("Bitte kürz dein Feedback auf maximal 2500 Zeichen.");
    // A type other than feedback skips the rating check, so a rating left over from before the
    // type was switched raises no error.
    if (type == kFeedbackTypeFeedback) {
        if (!rating)
            errors.rating = QStringLiteral("Bitte wähl eine Bewertung aus.");
        else if (*rating < 1 || *rating > 5)
            errors.rating = QStringLiteral("Bitte wähl eine Bewertung zwischen 1 und 5 aus.");
    }
    return errors;
}

QString feedbackCount(qint64 count)
{
    // A dot goes wherever the digits up to the end form full groups of three, and \B keeps it away
    // from the front: 1234567 gives 1.234.567, while 250 stays as it is.
    static const QRegularExpression groups(QStringLiteral("\\B(?=(\\d{3})+(?!\\d))"));
    QString text = QString::number(count);
    return text.replace(groups, QStringLiteral("."));
}

QString feedbackUserAgentFor(const QString &system, const QString &version)
{
    return QStringLiteral("Torvana App (") + system + QLatin1Char(' ') + version + QLatin1Char(')');
}

QString feedbackUserAgent()
{
    // Windows, macOS and the mobile systems go by their product name; other systems
    // (Linux, the BSDs) by their kernel, since the product is a distribution.
    const QString product = QSysInfo::productType();
    static const QStringList products{QStringLiteral("windows"), QStringLiteral("macos"),
                                      QStringLiteral("ios"), QStringLiteral("android")};
    const QString system = products.contains(product) ? product : QSysInfo::kernelType();
    return feedbackUserAgentFor(system, QSysInfo::prettyProductName());
}

QJsonObject feedbackRequestBody(const QString &type, const std::optional<int> &rating,
                                const std::optional<qint64> &companyId, const QString &message,
                                const QString &userAgent)
{
    QJsonObject body;
    body.insert(QStringLiteral("type"), type);
    // The key is present even without a rating; a bug report sends null although a rating may
    // still be chosen.
    body.insert(QStringLiteral("rating"),
                type == kFeedbackTypeFeedback && rating ? QJsonValue(*rating) : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("companyId"),
                companyId ? QJsonValue(*companyId) : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("message"), message.trimmed());
    body.insert(QStringLiteral("pageUrl"), QStringLiteral("torvana-mobile"));
    body.insert(QStringLiteral("userAgent"), userAgent);
    return body;
}

} // namespace torvana

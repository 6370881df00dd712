/*
 * Checks and normalises text from the editors' fields. The validators return a message on failure
 * and nothing on success, and the required check hands over to the length check once the text is
 * not blank.
 */
#include "documents/document_editor_texts.h"

#include <QRegularExpression>

namespace torvana {

std::optional<QString> validateRequiredText(const QString &value, int maxLength,
                                            const QString &requiredMessage, const QString &maxLengthMessage)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return requiredMessage;
    return validateMaxLength(trimmed, maxLength, maxLengthMessage);
}

std::optional<QString> validateMaxLength(const QString &value, int maxLength, const QString &message)
{
    // Length is counted in UTF-16 units, so a character outside the basic plane, such as many
    // emoji, counts as two.
    if (value.trimmed().size() <= maxLength)
        return std::nullopt;
    if (!message.isEmpty())
        return message;
    return QStringLiteral("Bitte höchstens %1 Zeichen eingeben.").arg(maxLength);
}

QString documentAiRequestText(const QString &text, int maxLength, bool singleLine)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString result = text;
    if (singleLine)
        result.replace(whiteSpace, QStringLiteral(" "));
    result = result.trimmed();
    // The cut can end on a space, hence the second trim: "ab cd" with a limit of 3 becomes "ab".
    if (result.size() > maxLength)
        result = result.left(std::max(0, maxLength)).trimmed();
    return result;
}

QString normalizedDocumentCurrency(const QString &value)
{
    static const QRegularExpression letters(QStringLiteral("^[A-Z]{3}$"));
    const QString code = value.trimmed().toUpper();
    return letters.match(code).hasMatch() ? code : QStringLiteral("EUR");
}

} // namespace torvana

#include "core/failure_text.h"

#include "core/api_error.h"
#include "core/message_error.h"

#include <QRegularExpression>

namespace torvana {

bool isMarkupMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('<')))
        return false;
    // An opening, closing or declaration tag; "<3" or "a < b" are not tags.
    static const QRegularExpression tag(QStringLiteral("<\\s*[/!]?\\s*[A-Za-z][^<>]*>"));
    return tag.match(trimmed).hasMatch();
}

QString userFacingFailureText(const std::exception_ptr &failure, const QString &fallback)
{
    QString text;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        text = error.message;
    } catch (const TransportError &error) {
        // Already German: the API client never passes on Qt's own English texts.
        text = error.message();
    } catch (const MessageError &error) {
        text = error.message();
    } catch (const std::exception &error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
    }
    // A failure must never look like nothing happened, nor show a page's source.
    if (text.trimmed().isEmpty() || isMarkupMessage(text))
        return fallback;
    return text;
}

} // namespace torvana

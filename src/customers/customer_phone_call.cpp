#include "customers/customer_phone_call.h"

#include "kit/feedback.h"
#include "platform/external_url.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace torvana {

QCoro::Task<void> callPhoneNumber(QWidget *context, QString number)
{
    const QPointer<QWidget> self(context);
    // Built from its parts, so nothing in the number can reach beyond the path.
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(number);
    const bool opened = co_await externalUrlOpener().open(url);
    if (!opened && self)
        snack(self, QStringLiteral("Anruf konnte nicht gestartet werden."), FeedbackSeverity::info);
}

} // namespace torvana

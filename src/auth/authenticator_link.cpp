/*
 * Lets only a valid link with the expected scheme reach the platform's URL opener, and tells the
 * user in a snack when it was refused or could not be opened.
 */
#include "auth/authenticator_link.h"

#include "kit/feedback.h"
#include "platform/external_url.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace torvana {

QCoro::Task<void> openAuthenticatorLink(QWidget *context, QString link)
{
    // The widget may be destroyed while the opener is awaited, so the later snack goes through
    // this guarded pointer.
    const QPointer<QWidget> self(context);
    const QString notOpened = QStringLiteral("Link konnte nicht geöffnet werden.");
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("otpauth"), Qt::CaseInsensitive) != 0) {
        snack(context, notOpened);
        co_return;
    }
    const bool opened = co_await externalUrlOpener().open(url);
    if (!opened && self)
        snack(self, notOpened);
}

} // namespace torvana

/*
 * Moves between pages through the navigator found from a widget, and hands links to the system's
 * opener. Both link overloads meet in the QUrl one, which checks the scheme before anything is
 * opened.
 */
#include "kit/navigation.h"

#include "kit/feedback.h"
#include "platform/external_url.h"
#include "platform/navigator.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace torvana {

namespace {

const QString kNotOpened = QStringLiteral("Link konnte nicht geöffnet werden.");

// Only links that hand the user to a browser, a mail program or a phone.
bool hasAllowedScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

} // namespace

QCoro::Task<void> push(QWidget *context, QWidget *page)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        // The page is taken over even when it cannot be shown, so callers must not use it after
        // this.
        delete page;
        co_return;
    }
    co_await navigator->push(page);
}

bool leavePage(QWidget *page, QVariant result)
{
    Navigator *navigator = page ? Navigator::of(page) : nullptr;
    return navigator && navigator->remove(page, result);
}

bool goBackFrom(QWidget *page)
{
    Navigator *navigator = page ? Navigator::of(page) : nullptr;
    if (!navigator)
        return false;
    // Fails when the page is not itself a stack entry. The current entry is then popped instead,
    // but only if it is the page or contains it.
    if (navigator->remove(page))
        return true;
    QWidget *top = navigator->currentPage();
    return top && (top == page || top->isAncestorOf(page)) && navigator->pop();
}

QCoro::Task<void> launchExternalUrl(QWidget *context, QString url)
{
    const QString text = url.trimmed();
    if (text.isEmpty()) {
        snack(context, kNotOpened);
        co_return;
    }
    // Strict parsing makes malformed text an invalid URL instead of repairing it.
    QUrl parsed(text, QUrl::StrictMode);
    co_await launchExternalUrl(context, std::move(parsed));
}

QCoro::Task<void> launchExternalUrl(QWidget *context, QUrl url)
{
    // The context can be destroyed while the opener is awaited, so it is checked again before the
    // message.
    const QPointer<QWidget> self(context);
    const QUrl parsed = std::move(url);
    if (parsed.isEmpty() || !parsed.isValid() || parsed.scheme().isEmpty() || !hasAllowedScheme(parsed)) {
        snack(context, kNotOpened);
        co_return;
    }
    const bool opened = co_await externalUrlOpener().open(parsed);
    if (!opened && self)
        snack(self, kNotOpened);
}

} // namespace torvana

/*
 * Supports the steps around a sign-in started from a link: waiting until the controller has
 * finished booting, asking before an open account is replaced, and comparing the user before the
 * sign-in with the one after it. The earlier user has to be fetched before the sign-in starts,
 * because the comparison reads the controller afresh. The two coroutines answer after suspending,
 * so widgets and controller may have changed by then.
 */
#include "shell/link_sign_in.h"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/confirm_dialog.h"
#include "kit/feedback.h"
#include "platform/navigator.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace torvana {

namespace {

constexpr std::chrono::milliseconds kLinkSignInBootPoll{20};

// Falls through from e-mail to display name to a fixed word; values made of blanks alone count as
// missing, so the label is never empty.
QString linkSignInUserLabel(const QJsonObject &user)
{
    const QString email = asString(user.value(QLatin1String("email"))).trimmed();
    if (!email.isEmpty())
        return email;
    const QString name = asString(user.value(QLatin1String("displayName"))).trimmed();
    return name.isEmpty() ? QStringLiteral("Benutzer") : name;
}

// Two sign-ins of one account: the same id where both have one, else the same e-mail.
bool linkSignInSameAccount(const QJsonObject &left, const QJsonObject &right)
{
    const QJsonValue leftId = left.value(QLatin1String("id"));
    const QJsonValue rightId = right.value(QLatin1String("id"));
    if (!leftId.isUndefined() && !leftId.isNull() && !rightId.isUndefined() && !rightId.isNull())
        return asString(leftId) == asString(rightId);
    return linkSignInUserLabel(left).compare(linkSignInUserLabel(right), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> signedInAccountLabel(const AppController &controller)
{
    if (!controller.token())
        return std::nullopt;
    return linkSignInUserLabel(controller.user().value_or(QJsonObject()));
}

QCoro::Task<bool> waitUntilSessionRestored(AppController &controller, QPointer<QObject> waiter)
{
    // The controller may be destroyed while this coroutine sleeps, so the loop goes through a
    // QPointer, not the reference.
    QPointer<AppController> alive(&controller);
    // Looked at turn by turn: the controller tells of several changes in one turn while it boots,
    // and a waiter on its signal would be resumed once for each.
    while (alive && waiter && alive->booting())
        co_await QCoro::sleepFor(kLinkSignInBootPoll);
    co_return alive && waiter;
}

QString linkSignInQuestion(const QString &account, const QString &action)
{
    return QStringLiteral("Du bist als %1 angemeldet. ").arg(account) + action;
}

QCoro::Task<bool> confirmLinkSignIn(QWidget *context, QString question)
{
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    const QString confirmLabel = QStringLiteral("Anmelden");
    const QString title = QStringLiteral("Konto wechseln?");
    const std::optional<bool> answer =
        co_await confirmDialog(context, confirmLabel, question, title, std::move(options));
    // No answer at all (an empty optional) counts as no.
    co_return answer == true;
}

std::optional<QJsonObject> userBeforeLinkSignIn(const AppController &controller)
{
    if (!controller.token())
        return std::nullopt;
    return controller.user().value_or(QJsonObject());
}

void sayWhoseAccountIsOpen(const QPointer<QWidget> &window, const std::optional<QJsonObject> &before,
                           const AppController &controller)
{
    // Silent as well if the window is gone or the sign-in left no session.
    if (!window || !before || !controller.token())
        return;
    const QJsonObject now = controller.user().value_or(QJsonObject());
    if (linkSignInSameAccount(*before, now))
        return;
    snack(window, QStringLiteral("Du bist jetzt als %1 angemeldet.").arg(linkSignInUserLabel(now)));
}

bool leaveLinkPage(QWidget *page)
{
    Navigator *navigator = Navigator::of(page);
    if (!navigator)
        return false;
    // A pop takes the page on top, so it fits just when that is this page; one lying under others
    // is removed by name instead.
    if (navigator->currentPage() == page)
        return navigator->pop();
    return navigator->remove(page);
}

} // namespace torvana

#include "shell/qr_login_page.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_api.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/busy_indicator.h"
#include "kit/info_box.h"
#include "kit/section_card.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "shell/link_sign_in.h"

#include <QCoro/QCoroTimer>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

QWidget *signingInView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("qr-login-progress"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new BusyIndicator(36, colors::primary, 4, view), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *label = new TextLabel(QrLoginPage::kSigningIn, view);
    label->setObjectName(QStringLiteral("qr-login-progress-text"));
    label->setTextFont(15, 600);
    label->setTextColor(colors::ink);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    return view;
}

} // namespace

QrLoginPage::QrLoginPage(AppController &controller, QString token, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_token(std::move(token)),
      m_scaffold(new LinkPageScaffold(QStringLiteral("Torvana"), this))
{
    setObjectName(QStringLiteral("qr-login-page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scaffold);

    // Until it is known whether an account is open, the page shows no promise of a sign-in.
    auto *waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("qr-login-waiting"));
    m_scaffold->setContent(waiting);

    redeem();
}

void QrLoginPage::setNavigate(NavigateAction navigate)
{
    m_navigate = std::move(navigate);
}

QCoro::Task<void> QrLoginPage::redeem()
{
    QPointer<QrLoginPage> self(this);
    AppController &controller = m_controller;
    const QString token = m_token;

    // A stored session may still be on its way back; the token is spent only once that is known.
    const QPointer<QObject> waiter(this);
    const bool restored = co_await waitUntilSessionRestored(controller, waiter);
    if (!self || !restored)
        co_return;
    const std::optional<QString> account = signedInAccountLabel(controller);
    if (account) {
        // The code signs in whoever made it: an open account is left only when its user says so,
        // and the token stays unspent until then. The dialog waits for the page to be in its window.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return;
        const QString question = linkSignInQuestion(*account, kSwitchQuestion);
        m_asking = true;
        const bool switchAccount = co_await confirmLinkSignIn(this, question);
        if (!self)
            co_return;
        m_asking = false;
        if (!switchAccount) {
            if (!leaveLinkPage(this))
                goTo(QStringLiteral("/"));
            co_return;
        }
    }
    m_progress = signingInView();
    m_scaffold->setContent(m_progress);

    const std::optional<QJsonObject> before = userBeforeLinkSignIn(controller);
    const QPointer<QWidget> window(this->window());
    std::optional<QString> failure;
    try {
        const QJsonObject answer = co_await redeemQrLogin(controller, token);
        const QJsonValue result(answer);
        co_await controller.authenticate(result);
    } catch (const ApiError &error) {
        // Only the service's own trouble is worth its words; any refusal means the code is spent.
        const bool serviceTrouble = error.statusCode == 429 || error.statusCode >= 500;
        failure = serviceTrouble ? failureText(std::current_exception()) : kInvalidCode;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!failure)
        sayWhoseAccountIsOpen(window, before, controller);
    if (!self)
        co_return;
    if (failure) {
        showError(*failure);
        co_return;
    }
    goTo(QStringLiteral("/"));
}

void QrLoginPage::showError(const QString &text)
{
    m_error = text;
    m_errorCard = new SectionCard(QStringLiteral("Anmeldung nicht möglich"));
    m_errorCard->setObjectName(QStringLiteral("qr-login-error"));
    m_errorBox = createGlyphInfoBox(LinkGlyph::qrCode, QStringLiteral("QR-Code"), text, m_errorCard);
    m_errorBox->setObjectName(QStringLiteral("qr-login-error-box"));
    m_errorCard->addWidget(m_errorBox);
    m_errorCard->contentLayout()->addSpacing(12);
    m_startButton = createStartPageButton(m_errorCard);
    m_startButton->setObjectName(QStringLiteral("qr-login-start"));
    connect(m_startButton, &QPushButton::clicked, this, [this] { goTo(QStringLiteral("/")); });
    m_errorCard->addWidget(m_startButton);

    m_progress = nullptr;
    m_scaffold->setContent(m_errorCard);
    announceLiveRegion(m_errorBox, QStringLiteral("Fehler: ") + text);
}

void QrLoginPage::goTo(const QString &path)
{
    // The callback may take this page down; it must not run from a member that goes with it.
    const NavigateAction navigate = m_navigate;
    if (navigate)
        navigate(path);
    else
        popToFirstPage(this);
}

} // namespace torvana

#include "shell/qr_login_page.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_api.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/info_box.h"
#include "kit/section_card.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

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
    column->addWidget(new LinkProgressRing(36, 4, colors::primary, view), 0, Qt::AlignHCenter);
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

    m_progress = signingInView();
    m_scaffold->setContent(m_progress);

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

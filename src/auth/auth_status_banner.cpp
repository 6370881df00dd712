/*
 * Paints a rounded box with an icon, an optional title and a message, coloured for either failure
 * or success. The setters store their value and then call apply(), which brings the child widgets,
 * the announced text and the painting into line with the current state. The failure flag and the
 * optional title are members here, while the message lives only in its label.
 */
#include "auth/auth_status_banner.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_icons.h"
#include "auth/auth_palette.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {
constexpr int kStatusBannerRadius = 10;
}

AuthStatusBanner::AuthStatusBanner(const QString &message, bool failure, std::optional<QString> title,
                                   QWidget *parent)
    : QWidget(parent), m_failure(failure), m_titleText(std::move(title)),
      m_icon(new IconView(IconKind::errorOutline, 20, authColors::failure, this)),
      m_title(new TextLabel({}, this)), m_message(new TextLabel(message, this))
{
    setObjectName(QStringLiteral("auth-status-banner"));
    m_title->setObjectName(QStringLiteral("auth-status-banner-title"));
    m_message->setObjectName(QStringLiteral("auth-status-banner-message"));
    m_title->setTextFont(14, 700);
    m_title->setTextColor(authColors::ink);
    m_message->setTextColor(authColors::ink);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The labels and the icon get their final look here, so the constructor and the setters share
    // one path.
    apply();
}

void AuthStatusBanner::setMessage(const QString &message)
{
    m_message->setText(message);
    apply();
}

QString AuthStatusBanner::message() const
{
    return m_message->text();
}

void AuthStatusBanner::setFailure(bool failure)
{
    m_failure = failure;
    apply();
}

void AuthStatusBanner::setTitle(std::optional<QString> title)
{
    m_titleText = std::move(title);
    apply();
}

void AuthStatusBanner::apply()
{
    m_icon->setIcon(m_failure ? IconKind::errorOutline : IconKind::checkCircle);
    m_icon->setColor(m_failure ? authColors::failure : authColors::success);
    // A title that is present but empty still counts as a title: its label stays visible and the
    // message keeps weight 400. Only std::nullopt hides the label and raises the message to 600.
    m_title->setText(m_titleText.value_or(QString()));
    m_title->setVisible(m_titleText.has_value());
    // The message carries the weight when there is no title above it.
    m_message->setTextFont(14, m_titleText ? 400 : 600);
    m_title->setAccessibleName(QString());
    const QString prefix = m_failure ? QStringLiteral("Fehler") : QStringLiteral("Hinweis");
    // The title is not part of the announced text. A failure with the message "X" is handed over
    // as "Fehler: X", again after every setter call, even when only the title changed.
    announceLiveRegion(this, prefix + QStringLiteral(": ") + m_message->text());
    update();
}

void AuthStatusBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = m_failure ? authColors::failure : authColors::success;
    painter.setBrush(m_failure ? authColors::failureGround : authColors::successGround);
    painter.setPen(QPen(withAlpha(accent, 60), 1));
    // The 1 wide pen is centred on the outline, so half a pixel of inset keeps it inside the
    // widget: a width of 100 is drawn from 0.5 to 99.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kStatusBannerRadius,
                            kStatusBannerRadius);
}

} // namespace torvana

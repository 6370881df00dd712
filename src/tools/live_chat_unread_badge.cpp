#include "tools/live_chat_unread_badge.h"

#include "kit/theme_tokens.h"
#include "tools/live_chat_model.h"
#include "tools/live_chat_unread.h"

#include <QPainter>

namespace torvana {

namespace {

const QColor kLiveChatBadgeRed{0xD1, 0x1F, 0x35};

} // namespace

LiveChatUnreadBadge::LiveChatUnreadBadge(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("live-chat-unread"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&liveChatUnreadCount(), &LiveChatUnreadCount::changed, this, &LiveChatUnreadBadge::follow);
    follow();
    refreshLiveChatUnreadCount(controller);
}

QString LiveChatUnreadBadge::text() const
{
    return m_count > 0 ? liveChatUnreadText(m_count) : QString();
}

void LiveChatUnreadBadge::follow()
{
    m_count = liveChatUnreadCount().value(m_controller);
    // Nothing to show takes no room either.
    setVisible(m_count > 0);
    setAccessibleName(m_count > 0 ? liveChatUnreadLabel(m_count) : QString());
    updateGeometry();
    update();
}

QSize LiveChatUnreadBadge::sizeHint() const
{
    if (m_count <= 0)
        return {0, 0};
    const QFontMetrics metrics(kitFont(12, 700));
    return {std::max(22, metrics.horizontalAdvance(text()) + 14), 22};
}

void LiveChatUnreadBadge::paintEvent(QPaintEvent *)
{
    if (m_count <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLiveChatBadgeRed);
    const QRectF pill = QRectF(rect()).adjusted(0, 0, 0, 0);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(colors::white);
    painter.setFont(kitFont(12, 700));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace torvana

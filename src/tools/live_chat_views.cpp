#include "tools/live_chat_views.h"

#include "core/json_readers.h"
#include "kit/app_bar_title.h"
#include "kit/area_glyphs.h"
#include "kit/icons.h"
#include "kit/page_top_bar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kLiveChatOnline{0x0D, 0x7A, 0x3D};
const QColor kLiveChatAway{0xF5, 0x9E, 0x0B};
const QColor kLiveChatOff{0x94, 0xA3, 0xB8};
const QString kLiveChatTypingText = QStringLiteral("Support schreibt gerade …");
constexpr int kLiveChatBubbleRadius = 16;

QFrame *liveChatRule(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, colors::line);
    rule->setPalette(palette);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return rule;
}

// Three dots in a white bubble, the last one darkest.
class LiveChatTypingDots : public QWidget
{
public:
    explicit LiveChatTypingDots(QWidget *parent) : QWidget(parent) { setFixedSize(62, 36); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors::line, 1));
        painter.setBrush(colors::white);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kLiveChatBubbleRadius,
                                kLiveChatBubbleRadius);
        const QColor primary = themePrimaryTones(this).primary;
        const int alphas[3] = {115, 161, 207};
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(withAlpha(primary, alphas[i]));
            painter.drawEllipse(QRectF(17 + i * 11, height() / 2.0 - 3, 6, 6));
        }
    }
};

} // namespace

LiveChatStatusLook liveChatStatusLook(const std::optional<QJsonObject> &status)
{
    if (!liveChatEnabled(status))
        return {QStringLiteral("Derzeit nicht verfügbar"), kLiveChatOff};
    if (liveChatAdminOnline(status))
        return {QStringLiteral("Jetzt online"), kLiveChatOnline};
    return {QStringLiteral("Antwort folgt so bald wie möglich"), kLiveChatAway};
}

int liveChatBubbleWidth(int windowWidth)
{
    return std::min(360, int(windowWidth * 0.78));
}

// The round support avatar with the status dot at its lower right.
class LiveChatStatusHeader::Avatar : public QWidget
{
public:
    explicit Avatar(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(44, 44);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setDot(const QColor &color)
    {
        m_dot = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PrimaryTones tones = themePrimaryTones(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tones.light);
        painter.drawEllipse(QRectF(0, 0, 40, 40));
        paintIcon(painter, Icon(AreaIcon::headset), QRectF(9, 9, 22, 22), tones.primary);
        // 12 px dot with a white 2 px ring.
        painter.setBrush(colors::white);
        painter.drawEllipse(QRectF(28, 28, 16, 16));
        painter.setBrush(m_dot);
        painter.drawEllipse(QRectF(30, 30, 12, 12));
    }

private:
    QColor m_dot = kLiveChatAway;
};

LiveChatStatusHeader::LiveChatStatusHeader(QWidget *page, QWidget *parent)
    : QWidget(parent), m_avatar(new Avatar(this))
{
    setObjectName(QStringLiteral("live-chat-header"));
    setMinimumHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(10);
    QToolButton *back = createTopBarIconButton(IconKind::arrowBack, QStringLiteral("Zurück"),
                                               QStringLiteral("page-back"), this);
    connect(back, &QToolButton::clicked, page, [page] {
        if (Navigator *navigator = Navigator::of(page))
            navigator->requestPop();
    });
    row->addWidget(back, 0, Qt::AlignVCenter);
    m_avatar->setObjectName(QStringLiteral("live-chat-status-dot"));
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    m_look = liveChatStatusLook(std::nullopt);
    m_title = startAppBarTitle(QStringLiteral("Support"), m_look.text, this);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    QToolButton *refresh = createTopBarIconButton(IconKind::refresh, QStringLiteral("Aktualisieren"),
                                                  QStringLiteral("live-chat-refresh"), this);
    connect(refresh, &QToolButton::clicked, page, [page] { PageRefresh::reloadShownIn(page); });
    row->addWidget(refresh, 0, Qt::AlignVCenter);
    setStatus(std::nullopt);
}

void LiveChatStatusHeader::setStatus(const std::optional<QJsonObject> &status)
{
    m_look = liveChatStatusLook(status);
    if (TextLabel *subtitle = m_title->subtitleLabel())
        subtitle->setText(m_look.text);
    m_avatar->setDot(m_look.dot);
    m_avatar->setProperty("dotColor", m_look.dot);
    setAccessibleName(QStringLiteral("Support, ") + m_look.text);
    setAccessibleDescription(QStringLiteral("Überschrift"));
}

void LiveChatStatusHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::line);
}

LiveChatBubble::LiveChatBubble(bool isUser, const QString &text, bool pending, QWidget *parent)
    : QWidget(parent), m_isUser(isUser), m_pending(pending), m_label(new TextLabel(text, this))
{
    setObjectName(pending ? QStringLiteral("live-chat-pending-bubble") : QStringLiteral("live-chat-bubble"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(14, 9, 14, 10);
    m_label->setTextFont(15, 400);
    m_label->setTextColor(isUser && !pending ? colors::white : colors::ink);
    m_label->setWrapping(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(m_label);
    m_label->installEventFilter(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QString LiveChatBubble::text() const
{
    return m_label->text();
}

void LiveChatBubble::setMaxBubbleWidth(int width)
{
    m_maxWidth = std::max(48, width);
    updateGeometry();
}

// As wide as the text needs up to the limit, as high as the wrapped text at that width.
QSize LiveChatBubble::sizeHint() const
{
    // The label's font is final only once it is polished.
    m_label->ensurePolished();
    const int padding = 28;
    const int limit = m_maxWidth - padding;
    const QFontMetrics metrics(m_label->font());
    const QRect needed = metrics.boundingRect(QRect(0, 0, limit, 100000),
                                              Qt::TextWordWrap | Qt::TextWrapAnywhere, m_label->text());
    const int inner = std::clamp(needed.width() + 2, 1, limit);
    const int lines = std::max(needed.height(), m_label->heightForWidth(inner));
    return {inner + padding, lines + 19};
}

// The text's size follows the label's font, which the text scale may change after the
// bubble was laid out.
bool LiveChatBubble::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && (event->type() == QEvent::FontChange || event->type() == QEvent::Polish ||
                               event->type() == QEvent::StyleChange))
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

LiveChatEmptyMark::LiveChatEmptyMark(QWidget *parent) : QWidget(parent)
{
    setFixedSize(56, 56);
}

void LiveChatEmptyMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tones.light);
    painter.drawEllipse(rect());
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(14, 16, 28, 20), 7, 7);
    QPainterPath tail;
    tail.moveTo(20, 35);
    tail.lineTo(18, 42);
    tail.lineTo(27, 35);
    tail.closeSubpath();
    painter.setBrush(tones.primary);
    painter.drawPath(bubble.united(tail));
    painter.setBrush(colors::white);
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(20.5 + i * 6, 24.5, 3.5, 3.5));
}

void LiveChatBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);
    QColor fill = colors::white;
    QColor border = colors::line;
    if (m_pending) {
        fill = tones.light;
        border = colors::tintBorder;
    } else if (m_isUser) {
        fill = tones.primary;
        border = Qt::transparent;
    }
    painter.setPen(border.alpha() == 0 ? QPen(Qt::NoPen) : QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kLiveChatBubbleRadius,
                            kLiveChatBubbleRadius);
}

LiveChatDaySeparator::LiveChatDaySeparator(const QString &label, QWidget *parent)
    : QWidget(parent), m_label(label)
{
    setObjectName(QStringLiteral("live-chat-day"));
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 6);
    row->setSpacing(10);
    row->addWidget(liveChatRule(this), 1, Qt::AlignVCenter);
    auto *text = new TextLabel(label, this);
    text->setTextFont(12, 600);
    text->setTextColor(colors::muted);
    text->setWrapping(false);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addWidget(liveChatRule(this), 1, Qt::AlignVCenter);
}

LiveChatTypingIndicator::LiveChatTypingIndicator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("live-chat-typing"));
    setAccessibleName(kLiveChatTypingText);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    column->addWidget(new LiveChatTypingDots(this), 0, Qt::AlignLeft);
    auto *line = new TextLabel(kLiveChatTypingText, this);
    line->setTextFont(12, 400);
    line->setTextColor(colors::muted);
    column->addWidget(line, 0, Qt::AlignLeft);
}

LiveChatGroupView::LiveChatGroupView(const LiveChatMessageGroup &group, int maxBubbleWidth, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(group.isUser ? QStringLiteral("live-chat-group-user")
                               : QStringLiteral("live-chat-group-support"));
    const Qt::Alignment side = group.isUser ? Qt::AlignRight : Qt::AlignLeft;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 6);
    column->setSpacing(4);
    if (group.dayLabel)
        column->addWidget(new LiveChatDaySeparator(*group.dayLabel, this));
    if (!group.isUser) {
        const QString trimmed = group.senderName.trimmed();
        auto *name = new TextLabel(trimmed.isEmpty() ? QStringLiteral("Support") : trimmed, this);
        name->setObjectName(QStringLiteral("live-chat-sender"));
        name->setTextFont(12, 700);
        name->setTextColor(colors::ink);
        name->setMaxLines(1);
        column->addWidget(name, 0, side);
    }
    for (const QJsonObject &message : group.messages) {
        auto *bubble =
            new LiveChatBubble(group.isUser, asString(message.value(QLatin1String("message"))), false, this);
        bubble->setMaxBubbleWidth(maxBubbleWidth);
        column->addWidget(bubble, 0, side);
    }
    auto *time = new TextLabel(liveChatTime(group.lastTime()), this);
    time->setObjectName(QStringLiteral("live-chat-time"));
    time->setTextFont(11, 400);
    time->setTextColor(colors::muted);
    time->setWrapping(false);
    column->addWidget(time, 0, side);
}

} // namespace torvana

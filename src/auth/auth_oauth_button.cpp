/*
 * Draws an outlined button by hand, with the mark as a child widget and the label painted beside
 * it. labelRect is the shared geometry: paintEvent draws the text in it, and placeMark, run on
 * each resize, sets the mark to its left, so the two sit as one centred group. setAction enables
 * or disables the button by whether it holds a callback, and that change reaches changeEvent,
 * which fades or restores the mark.
 */
#include "auth/auth_oauth_button.h"

#include "kit/interaction_tracker.h"

#include "auth/auth_palette.h"
#include "kit/theme_tokens.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <cmath>

namespace torvana {

namespace {
constexpr int kSide = 20;
constexpr int kVertical = 12;
constexpr int kOauthButtonMinHeight = 48;
constexpr int kOauthButtonRadius = 10;
constexpr int kOauthButtonGap = 8;

QFont labelFont()
{
    return kitFont(15, 700);
}
} // namespace

AuthOAuthButton::AuthOAuthButton(QWidget *mark, const QString &label, std::function<void()> action,
                                 QWidget *parent)
    : QPushButton(label, parent), m_mark(mark)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    // setParent hides a widget, so show has to follow it. Mouse events pass through the mark,
    // which makes a press on it a press on the button.
    if (m_mark) {
        m_mark->setParent(this);
        m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_mark->show();
    }
    // The callback is looked up at click time, so setAction can swap it without a new connection.
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    // Comes after the mark is adopted: an empty action disables the button right here, and
    // changeEvent then puts the fade on the mark.
    setAction(std::move(action));
}

void AuthOAuthButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(bool(m_action));
}

// With a label 100 wide and a mark 20 wide the width is 100 + 28 + 40 = 168. The height stays at
// 48 until the text is taller than 24.
QSize AuthOAuthButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const int markWidth = m_mark ? m_mark->sizeHint().width() + kOauthButtonGap : 0;
    const int width = int(std::ceil(metrics.horizontalAdvance(text()))) + markWidth + 2 * kSide;
    const int height = std::max(kOauthButtonMinHeight, int(std::ceil(metrics.height())) + 2 * kVertical);
    return {width, height};
}

// Keeps room for the mark but none for the label, which paintEvent can elide.
QSize AuthOAuthButton::minimumSizeHint() const
{
    return {2 * kSide + (m_mark ? m_mark->sizeHint().width() : 0), sizeHint().height()};
}

// Centres mark, gap and label together, then returns the label's part. At width 300 with a mark of
// 20 and a text of 100, left is (300 - 28 - 100) / 2 + 28 = 114; placeMark then puts the mark at
// 114 - 8 - 20 = 86, which leaves 86 free on both sides. A text too long for the room is cut to
// the available width, never below zero.
QRectF AuthOAuthButton::labelRect() const
{
    const QFontMetricsF metrics(labelFont());
    const double markWidth = m_mark ? m_mark->sizeHint().width() + kOauthButtonGap : 0;
    const double available = std::max(0.0, width() - 2.0 * kSide - markWidth);
    const double textWidth = std::min(available, metrics.horizontalAdvance(text()));
    const double left = (width() - markWidth - textWidth) / 2 + markWidth;
    return {left, 0, textWidth, double(height())};
}

void AuthOAuthButton::placeMark()
{
    if (!m_mark)
        return;
    const QSize size = m_mark->sizeHint();
    const QRectF label = labelRect();
    m_mark->setGeometry(int(std::lround(label.left() - kOauthButtonGap - size.width())),
                        (height() - size.height()) / 2, size.width(), size.height());
}

void AuthOAuthButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeMark();
}

void AuthOAuthButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_mark) {
        // A disabled button shows its mark faded like its label.
        if (isEnabled()) {
            // Passing null also deletes the fade, because a widget owns the effect installed on
            // it.
            m_mark->setGraphicsEffect(nullptr);
        } else {
            auto *fade = new QGraphicsOpacityEffect(m_mark);
            fade->setOpacity(0.45);
            m_mark->setGraphicsEffect(fade);
        }
    }
}

void AuthOAuthButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = colors::white;
    if (isEnabled() && isDown())
        ground = colors::lightTint;
    else if (isEnabled() && m_interaction->hovered())
        ground = colors::tile;
    const bool focused = m_interaction->keyboardFocus() && isEnabled();
    // Half a pixel inwards puts the one-pixel outline on pixel centres.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(ground);
    painter.setPen(QPen(focused ? themePrimaryTones(this).primary : authColors::border, focused ? 2 : 1));
    painter.drawRoundedRect(box, kOauthButtonRadius, kOauthButtonRadius);

    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(isEnabled() ? authColors::ink : authColors::disabledText);
    const QRectF label = labelRect();
    // The extra 1 keeps rounding from eliding a label that just fits.
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, label.width() + 1));
}

} // namespace torvana

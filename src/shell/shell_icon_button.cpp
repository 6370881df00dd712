#include "shell/shell_icon_button.h"

#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace torvana {

namespace {

const QColor kDisabledIcon{0x8A, 0x96, 0xAD};
const QColor kDisabledFill{0xEE, 0xF1, 0xF6};

} // namespace

bool showsFocusRing(const QWidget *widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

QString countBadgeText(int count)
{
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

void paintCountBadge(QPainter &painter, const QPointF &topRight, int count)
{
    if (count <= 0)
        return;
    const QString text = countBadgeText(count);
    const QFont font = kitFont(10, 700, false);
    const double height = 16;
    const double width = std::max(height, QFontMetricsF(font).horizontalAdvance(text) + 9);
    const QRectF pill(topRight.x() - width, topRight.y(), width, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::white, 1.5));
    painter.setBrush(colors::destructiveRed);
    painter.drawRoundedRect(pill, height / 2, height / 2);
    painter.setPen(colors::white);
    painter.setFont(font);
    painter.drawText(pill, Qt::AlignCenter, text);
    painter.restore();
}

ShellIconButton::ShellIconButton(ShellIcon icon, const QString &label, Look look, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_look(look), m_iconSize(look == Look::tile ? 23 : 24),
      m_spinner(new QTimer(this))
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spinner->setInterval(16);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_spin = std::fmod(m_spin + 6.0, 360.0);
        update();
    });
}

ShellIconButton::~ShellIconButton() = default;

void ShellIconButton::setAccent(std::optional<QColor> accent)
{
    m_accent = std::move(accent);
    update();
}

void ShellIconButton::setIconPixelSize(int size)
{
    m_iconSize = size;
    update();
}

void ShellIconButton::setBadgeCount(int count)
{
    if (count == m_badgeCount)
        return;
    m_badgeCount = std::max(0, count);
    update();
}

void ShellIconButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    updateSpinner();
    update();
}

void ShellIconButton::updateSpinner()
{
    const bool turn = m_busy && isVisible() && !DisplaySettings::instance().reduceMotion();
    if (turn && !m_spinner->isActive())
        m_spinner->start();
    else if (!turn)
        m_spinner->stop();
}

QSize ShellIconButton::sizeHint() const
{
    return {48, 48};
}

void ShellIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const PrimaryTones tones = themePrimaryTones(this);
    const bool enabled = isEnabled();
    QColor iconColor =
        enabled ? m_accent.value_or(m_look == Look::tile ? tones.primary : colors::ink) : kDisabledIcon;

    if (m_look == Look::tile) {
        painter.setPen(enabled ? QPen(colors::line, 1) : QPen(Qt::NoPen));
        QColor fill = enabled ? colors::tile : kDisabledFill;
        if (enabled && (isDown() || m_hovered))
            fill = isDown() ? tones.light : blend(colors::tile, tones.light, 0.5);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 12, 12);
    } else if (enabled && (m_hovered || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? tones.light : colors::tile);
        painter.drawEllipse(box);
    }
    if (showsFocusRing(this)) {
        painter.setPen(QPen(tones.primary, 2));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = box.adjusted(1, 1, -1, -1);
        if (m_look == Look::tile)
            painter.drawRoundedRect(ring, 11, 11);
        else
            painter.drawEllipse(ring);
    }

    const QPointF centre = box.center();
    if (m_busy) {
        const double side = 18;
        const QRectF ring(centre.x() - side / 2, centre.y() - side / 2, side, side);
        painter.setPen(QPen(withAlpha(iconColor, 50), 2.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring.adjusted(1.1, 1.1, -1.1, -1.1));
        painter.setPen(QPen(m_accent.value_or(tones.primary), 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring.adjusted(1.1, 1.1, -1.1, -1.1), int((90 - m_spin) * 16), -100 * 16);
    } else {
        const QRectF iconRect(centre.x() - m_iconSize / 2.0, centre.y() - m_iconSize / 2.0, m_iconSize,
                              m_iconSize);
        paintShellIcon(painter, m_icon, false, iconRect, iconColor);
    }
    if (m_badgeCount > 0)
        paintCountBadge(painter, QPointF(width() - 2, 3), m_badgeCount);
}

void ShellIconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellIconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShellIconButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    updateSpinner();
}

void ShellIconButton::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    updateSpinner();
}

} // namespace torvana

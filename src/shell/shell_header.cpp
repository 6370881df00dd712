/*
 * Draws the bar at the top of the shell in two forms: a wide one with a search box and a refresh
 * button, and a compact one with plain icons and an account button. Clicks leave the headers as
 * signals, while title, unread count, loading state and display name come in through setters, so
 * the owner connects both directions. The two forms share the title label and the painting of the
 * bar. The search box and the account button paint themselves and take their click handling from
 * QAbstractButton.
 */
#include "shell/shell_header.h"

#include "core/formatting.h"
#include "kit/plain_tooltip.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "shell/keyboard_hint.h"
#include "shell/shell_icon_button.h"

#include <QHBoxLayout>
#include <QPainter>

namespace torvana {

namespace {

const QString kNotifications = QStringLiteral("Benachrichtigungen");

void paintBar(QWidget *bar)
{
    QPainter painter(bar);
    painter.fillRect(bar->rect(), colors::white);
    // The line covers the bottom pixel row of the widget itself. Both headers therefore have a
    // bottom margin one larger than the top one (8 and 9, 4 and 5), which centres their controls
    // in the white area above it.
    painter.fillRect(QRect(0, bar->height() - 1, bar->width(), 1), colors::line);
}

} // namespace

ShellHeaderTitle::ShellHeaderTitle(const QString &title, bool compact, QWidget *parent)
    : TextLabel(title, parent), m_compact(compact)
{
    setObjectName(QStringLiteral("shell-title"));
    setTextColor(colors::ink);
    setMaxLines(1);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAccessibleDescription(QStringLiteral("Überschrift"));
    // The ignored width lets the row make the title narrower than its text, so a long title cannot
    // push the buttons out of the header.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The signal reports later changes only, so the first font has to be set here.
    applyScale();
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, &ShellHeaderTitle::applyScale);
}

void ShellHeaderTitle::applyScale()
{
    if (!m_compact) {
        setTextFont(20, 700);
        return;
    }
    // The compact header has a fixed height, so its title grows with the text scale only up to
    // 1.3: a scale of 1.1 gives 20.9, a scale of 1.5 stops at 24.7. There is no lower limit.
    const double scale = std::min(DisplaySettings::instance().textScale(), 1.3);
    setFont(kitFont(19 * scale, 700, false));
}

HeaderSearchButton::HeaderSearchButton(QWidget *parent)
    : QAbstractButton(parent), m_hint(new KeyboardHint(QStringLiteral("Strg K"), this))
{
    setObjectName(QStringLiteral("shell-search"));
    setToolTip(QStringLiteral("Suchen (Strg K)"));
    setAccessibleName(QStringLiteral("Suchen"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(220, 48);
    setFont(kitFont(14, 600));
    const QSize hint = m_hint->sizeHint();
    // The hint is placed once, without a layout, which works because the size was fixed above. A
    // hint of 50 by 20 lands at x = 220 - 50 - 12 = 158 and y = 14.
    m_hint->setGeometry(width() - hint.width() - 12, (height() - hint.height()) / 2, hint.width(),
                        hint.height());
}

void HeaderSearchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);
    // Moving the edges in by half a pixel puts a pen of width 1 on whole pixels, so the outline
    // stays sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool ring = showsFocusRing(this);
    painter.setPen(QPen(ring ? tones.primary : colors::fieldBorder, ring ? 1.5 : 1));
    painter.setBrush(m_hovered || isDown() ? blend(colors::tile, tones.light, 0.5) : colors::tile);
    painter.drawRoundedRect(box, 12, 12);
    paintShellIcon(painter, ShellIcon::search, false, QRectF(14, (height() - 20) / 2.0, 20, 20),
                   colors::muted);
    painter.setPen(colors::muted);
    painter.setFont(font());
    // The text starts 8 after the icon, which ends at 34, and stops 6 before the hint, since 42 +
    // (x - 48) = x - 6. Moving the hint moves this limit along with it.
    painter.drawText(QRectF(42, 0, m_hint->x() - 48, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Suchen …"));
}

void HeaderSearchButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    // The flag is read while painting, so a change shows only after a repaint is requested.
    update();
    QAbstractButton::enterEvent(event);
}

void HeaderSearchButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

DesktopShellHeader::DesktopShellHeader(QWidget *parent)
    : QWidget(parent), m_title(new ShellHeaderTitle(QString(), false, this)),
      m_notifications(
          new ShellIconButton(ShellIcon::bell, kNotifications, ShellIconButton::Look::tile, this)),
      m_refresh(new ShellIconButton(ShellIcon::refresh, QStringLiteral("Aktualisieren"),
                                    ShellIconButton::Look::tile, this))
{
    setObjectName(QStringLiteral("shell-desktop-header"));
    setFixedHeight(kHeight);
    m_notifications->setObjectName(QStringLiteral("shell-notifications"));
    m_refresh->setObjectName(QStringLiteral("shell-refresh"));
    m_refresh->setAccent(colors::green);
    auto *search = new HeaderSearchButton(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 8, 20, 9);
    row->setSpacing(6);
    // The title takes all the spare width, which keeps the controls at the right edge.
    row->addWidget(m_title, 1);
    row->addSpacing(10);
    row->addWidget(search);
    row->addWidget(m_notifications);
    row->addWidget(m_refresh);

    connect(search, &QAbstractButton::clicked, this, &DesktopShellHeader::searchRequested);
    connect(m_notifications, &QAbstractButton::clicked, this, &DesktopShellHeader::notificationsRequested);
    connect(m_refresh, &QAbstractButton::clicked, this, &DesktopShellHeader::refreshRequested);
}

void DesktopShellHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

void DesktopShellHeader::setUnreadCount(int count)
{
    m_notifications->setBadgeCount(count);
}

void DesktopShellHeader::setLoading(bool loading)
{
    m_refresh->setBusy(loading);
    // While loading, the disabled button sends no further refreshRequested. The caller must also
    // pass false after a failed load, or the button stays disabled.
    m_refresh->setEnabled(!loading);
}

void DesktopShellHeader::paintEvent(QPaintEvent *)
{
    paintBar(this);
}

AccountButton::AccountButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("shell-account"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(40, 40);
    // Sets the fallback initials, tooltip and accessible name, so the button is complete before a
    // real name arrives.
    setDisplayName(QString());
}

void AccountButton::setDisplayName(const QString &displayName)
{
    // A name of nothing but spaces counts as empty too. Trimming serves the test alone; any other
    // name goes on with its outer spaces.
    const QString name = displayName.trimmed().isEmpty() ? QStringLiteral("Benutzer") : displayName;
    m_initials = initials(name);
    // The name is the user's own text: shown as typed, never read as markup.
    setToolTip(plainToolTip(QStringLiteral("Konto: ") + name));
    setAccessibleName(QStringLiteral("Konto: ") + name);
    update();
}

void AccountButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle((width() - 34) / 2.0, (height() - 34) / 2.0, 34, 34);
    if (showsFocusRing(this)) {
        painter.setPen(QPen(themePrimaryTones(this).primary, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring's centre line runs 2.5 outside the disc and its pen is 2 wide, so a gap of 1.5
        // separates the two.
        painter.drawEllipse(circle.adjusted(-2.5, -2.5, 2.5, 2.5));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? blend(colors::ink, colors::muted, 0.3) : colors::ink);
    painter.drawEllipse(circle);
    painter.setPen(colors::white);
    painter.setFont(kitFont(12, 700, false));
    painter.drawText(circle, Qt::AlignCenter, m_initials);
}

MobileShellHeader::MobileShellHeader(QWidget *parent)
    : QWidget(parent), m_title(new ShellHeaderTitle(QString(), true, this)),
      m_notifications(
          new ShellIconButton(ShellIcon::bell, kNotifications, ShellIconButton::Look::plain, this)),
      m_account(new AccountButton(this))
{
    setObjectName(QStringLiteral("shell-mobile-header"));
    // The top system inset is 0 on the desktop platforms this runs on.
    setFixedHeight(kHeight);
    auto *search =
        new ShellIconButton(ShellIcon::search, QStringLiteral("Suchen"), ShellIconButton::Look::plain, this);
    // The wide header's search box has the same object name, so a lookup by name should start at
    // one header, not at a parent of both.
    search->setObjectName(QStringLiteral("shell-search"));
    m_notifications->setObjectName(QStringLiteral("shell-notifications"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 10, 5);
    row->setSpacing(2);
    row->addWidget(m_title, 1);
    row->addWidget(search);
    row->addWidget(m_notifications);
    row->addSpacing(4);
    row->addWidget(m_account);

    connect(search, &QAbstractButton::clicked, this, &MobileShellHeader::searchRequested);
    connect(m_notifications, &QAbstractButton::clicked, this, &MobileShellHeader::notificationsRequested);
    connect(m_account, &QAbstractButton::clicked, this, &MobileShellHeader::accountRequested);
}

void MobileShellHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

void MobileShellHeader::setUnreadCount(int count)
{
    m_notifications->setBadgeCount(count);
    // The count goes into the words as well, so it does not depend on seeing the badge: 3 gives
    // "Benachrichtigungen, 3 neu", 0 the plain name. Setting both texts on each call also clears
    // an old count.
    const QString tip =
        count != 0 ? kNotifications + QStringLiteral(", ") + QString::number(count) + QStringLiteral(" neu")
                   : kNotifications;
    m_notifications->setToolTip(tip);
    m_notifications->setAccessibleName(tip);
}

void MobileShellHeader::setDisplayName(const QString &displayName)
{
    m_account->setDisplayName(displayName);
}

void MobileShellHeader::paintEvent(QPaintEvent *)
{
    paintBar(this);
}

} // namespace torvana

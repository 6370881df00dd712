/*
 * Draws an eye button and places it inside a line edit, without touching the field's echo mode or
 * its own flag on a click. A click only runs the caller's action; the caller then reports the new
 * state through setPasswordHidden, which changes icon and tooltip. Once placed, the button is a
 * child of the field and filters its events to stay at the right end when the field is resized.
 */
#include "auth/password_visibility_button.h"

#include "auth/auth_icons.h"
#include "auth/auth_palette.h"
#include "kit/theme_tokens.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace torvana {

namespace {
constexpr int kTarget = 48;
constexpr int kIcon = 20;
constexpr int kRadius = 8;
} // namespace

PasswordVisibilityButton::PasswordVisibilityButton(bool passwordHidden, std::function<void()> action,
                                                   QWidget *parent)
    : QAbstractButton(parent), m_passwordHidden(passwordHidden)
{
    setObjectName(QStringLiteral("password-visibility"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    // Connected once and reading m_action at the click, so setAction can swap the action without
    // connecting again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    setAction(std::move(action));
    apply();
}

void PasswordVisibilityButton::setPasswordHidden(bool hidden)
{
    if (m_passwordHidden == hidden)
        return;
    m_passwordHidden = hidden;
    apply();
}

void PasswordVisibilityButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    // An empty function disables the button, which also greys the icon and drops the highlight.
    setEnabled(bool(m_action));
}

void PasswordVisibilityButton::apply()
{
    // The text names what a click will do, not the present state.
    const QString tip =
        m_passwordHidden ? QStringLiteral("Passwort anzeigen") : QStringLiteral("Passwort ausblenden");
    setToolTip(tip);
    setAccessibleName(tip);
    update();
}

void PasswordVisibilityButton::placeInside(QLineEdit *field)
{
    // Stops following an earlier field before the button moves to a new one. The new field is used
    // right away, so it must not be null.
    if (m_field)
        m_field->removeEventFilter(this);
    m_field = field;
    setParent(field);
    QMargins margins = field->textMargins();
    // Reserves the full button width of 52, so typed text ends before the icon.
    margins.setRight(width());
    field->setTextMargins(margins);
    field->installEventFilter(this);
    followField();
    // setParent hides a widget, so it has to be shown again.
    show();
}

void PasswordVisibilityButton::followField()
{
    // In a field of 300 × 56 the button goes to x = 300 - 52 = 248 and y = (56 - 48) / 2 = 4.
    if (m_field)
        move(m_field->width() - width(), (m_field->height() - height()) / 2);
}

bool PasswordVisibilityButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::Resize)
        followField();
    return QAbstractButton::eventFilter(watched, event);
}

void PasswordVisibilityButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PasswordVisibilityButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PasswordVisibilityButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF target(0, 0, kTarget, kTarget);
    // The strongest state wins: pressed, then focused, then hovered. Zero means no highlight, as
    // for a disabled button.
    int tint = 0;
    if (isEnabled()) {
        if (isDown())
            tint = 24;
        else if (hasFocus())
            tint = 20;
        else if (m_hovered)
            tint = 18;
    }
    if (tint > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(authColors::brandBlue, tint));
        painter.drawRoundedRect(target.adjusted(4, 4, -4, -4), kRadius, kRadius);
    }
    // The icon is centred in the 48 square, from 24 - 10 = 14 to 34, not in the full width of 52.
    const QRectF icon(target.center().x() - kIcon / 2.0, target.center().y() - kIcon / 2.0, kIcon, kIcon);
    paintIcon(painter, m_passwordHidden ? AuthIcon::eye : AuthIcon::eyeOff, icon,
              isEnabled() ? authColors::muted : authColors::disabledText);
}

} // namespace torvana

/*
 * Shows the countdown text beside a timer icon and switches both to the expired look of the given
 * style. The row keeps no time of its own: its owner calls setState with a finished text and the
 * expired flag. The previous flag is remembered only to recognise the moment of expiry.
 */
#include "auth/two_factor_countdown_row.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_icons.h"
#include "auth/auth_palette.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"

#include <QHBoxLayout>

namespace torvana {

TwoFactorCountdownRow::TwoFactorCountdownRow(const Style &style, QWidget *parent)
    : QWidget(parent), m_style(style),
      m_icon(new IconView(AuthIcon::timer, style.iconSize, authColors::brandBlue, this)),
      m_label(new TextLabel({}, this))
{
    setObjectName(QStringLiteral("two-factor-countdown"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(style.gap);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    // Has to come last, because setState uses the style, the icon and the label.
    setState({}, false);
}

void TwoFactorCountdownRow::setState(const QString &text, bool expired)
{
    // True only on the step from running to expired, so repeated calls with an expired state stay
    // quiet. Once a new challenge has set the flag back to false, its own expiry is announced
    // again.
    const bool turnedExpired = expired && !m_expired;
    m_expired = expired;
    m_icon->setIcon(expired ? AuthIcon::timerOff : AuthIcon::timer);
    m_icon->setColor(expired ? m_style.expiredColor : authColors::brandBlue);
    m_label->setTextFont(m_style.fontSize, expired ? m_style.expiredWeight : m_style.weight);
    m_label->setTextColor(expired ? m_style.expiredColor : authColors::muted);
    m_label->setText(text);
    // Read by its text; the end of the challenge is announced once.
    if (turnedExpired)
        announceLiveRegion(this, text);
    else
        setAccessibleName(text);
}

QString TwoFactorCountdownRow::text() const
{
    return m_label->text();
}

} // namespace torvana

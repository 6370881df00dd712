/*
 * Paints a filled circle with initials centred on it. A name is reduced to its initials at
 * construction or on a rename, and the full name is kept as the accessible name.
 */
#include "kit/initials_avatar.h"

#include "core/formatting.h"
#include "kit/theme_tokens.h"

#include <QPainter>

namespace torvana {

InitialsAvatar::InitialsAvatar(const QString &displayName, int size, QWidget *parent)
    : QWidget(parent), m_initials(initials(displayName, QStringLiteral("KD"))), m_size(size)
{
    setObjectName(QStringLiteral("initials-avatar"));
    setFixedSize(size, size);
    setAccessibleName(displayName);
}

void InitialsAvatar::setDisplayName(const QString &displayName)
{
    m_initials = initials(displayName, QStringLiteral("KD"));
    setAccessibleName(displayName);
    // The widget's size is fixed, so a new name needs a repaint but no new layout.
    update();
}

QFont InitialsAvatar::initialsFont() const
{
    // The font follows the diameter: a size of 40 gives 0.36 * 40 = 14.4.
    return kitFont(0.36 * m_size, 700, false);
}

void InitialsAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::lightTint);
    painter.drawEllipse(QRectF(rect()));
    painter.setFont(initialsFont());
    // The circle was filled with no pen, and text drawn without a pen would not show.
    painter.setPen(colors::darkTone);
    painter.drawText(rect(), Qt::AlignCenter, m_initials);
}

} // namespace torvana

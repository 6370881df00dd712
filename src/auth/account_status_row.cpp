/*
 * Shows a tinted icon tile beside a title and a subtitle. The tile is a widget of its own that
 * paints ground, border and icon from the tone. The row keeps the same tone to answer toneColors;
 * neither copy changes after construction, so they stay equal. The label colours do not depend on
 * the tone.
 */
#include "auth/account_status_row.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kTileSize = 40;
constexpr int kStatusRowIconSize = 22;
constexpr double kStatusRowRadius = 10;

// The icon tile; it reads the tone's colours when it paints, so a new theme reaches it.
class StatusTile : public QWidget
{
public:
    StatusTile(Icon icon, AccountStatusTone tone, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_tone(tone)
    {
        setObjectName(QStringLiteral("account-status-tile"));
        setFixedSize(kTileSize, kTileSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The lookup passes the tile itself as context, so the theme is the one that applies where
        // the tile sits.
        const AccountToneColors look = accountStatusToneColors(m_tone, this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The neutral tone has an invalid border colour. A pen made from it would still stroke, so
        // the outline is switched off explicitly.
        painter.setPen(look.border.isValid() ? QPen(look.border, 1) : QPen(Qt::NoPen));
        painter.setBrush(look.ground);
        painter.drawRoundedRect(frame, kStatusRowRadius - 0.5, kStatusRowRadius - 0.5);
        // (40 - 22) / 2 = 9, so the icon spans 9 to 31 on both axes. This holds because the tile's
        // size is fixed.
        const double offset = (kTileSize - kStatusRowIconSize) / 2.0;
        const QRectF iconRect(offset, offset, kStatusRowIconSize, kStatusRowIconSize);
        paintIcon(painter, m_icon, iconRect, look.icon);
    }

private:
    Icon m_icon;
    AccountStatusTone m_tone;
};

} // namespace

AccountStatusRow::AccountStatusRow(Icon icon, const QString &title, const QString &subtitle,
                                   AccountStatusTone tone, QWidget *parent)
    : QWidget(parent), m_tone(tone), m_tile(new StatusTile(icon, tone, this)),
      m_title(new TextLabel(title, this)), m_subtitle(new TextLabel(subtitle, this))
{
    setObjectName(QStringLiteral("account-status-row"));
    m_title->setObjectName(QStringLiteral("account-status-title"));
    m_title->setTextFont(15, 700);
    m_title->setTextColor(colors::ink);
    m_title->setLineHeight(1.25);
    m_subtitle->setObjectName(QStringLiteral("account-status-subtitle"));
    m_subtitle->setTextFont(13, 400);
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setLineHeight(1.35);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Centring keeps the tile at the middle of the texts when they grow taller than its 40 pixels.
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    row->addLayout(column, 1);
}

// Resolved anew on each call. The text colour comes back invalid for both tones, and the border is
// valid only for success.
AccountToneColors AccountStatusRow::toneColors() const
{
    return accountStatusToneColors(m_tone, this);
}

} // namespace torvana

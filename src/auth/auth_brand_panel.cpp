/*
 * Builds a dark panel with a logo card on top, a text block with pills in the middle and a badge
 * at the bottom, and paints what lies behind them. Small translucent boxes paint their own rounded
 * surface through a shared helper. Shadows work differently: a child cannot paint outside its own
 * rectangle, so the panel's paintEvent asks the card and the badge to draw their shadows onto the
 * panel, using their laid-out positions. Qt then paints the children on top.
 */
#include "auth/auth_brand_panel.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_drop_shadow.h"
#include "auth/auth_icons.h"
#include "auth/made_in_austria_badge.h"
#include "kit/flow_layout.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/torvana_wordmark.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

void paintBrandPanelSurface(QPainter &painter, const QRectF &area, const QColor &fill, const QColor &border)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(QPen(border, 1));
    // The half-pixel inset keeps the one-pixel border inside the area: for a width of 100 the
    // outline runs from 0.5 to 99.5, so its stroke covers 0 to 100.
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// A rounded box in the given fill and border; the panel's small surfaces.
class PanelSurface : public QWidget
{
public:
    PanelSurface(QColor fill, QColor border, QWidget *parent)
        : QWidget(parent), m_fill(std::move(fill)), m_border(std::move(border))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintBrandPanelSurface(painter, QRectF(rect()), m_fill, m_border);
    }

private:
    QColor m_fill;
    QColor m_border;
};

} // namespace

// The white card that holds the wordmark. Its shadow is drawn by the panel beneath it.
class BrandLogoCard : public QWidget
{
public:
    // Shadow and card both go through m_shadow, so a change to the card's outline belongs in this
    // one shape function.
    explicit BrandLogoCard(QWidget *parent)
        : QWidget(parent),
          m_shadow(QPointF(0, 10), 18, QColor(0, 0, 0, 31), [](QPainter &painter, const QRectF &area) {
              paintBrandPanelSurface(painter, area, Qt::white, Qt::white);
          })
    {
    }

    // Called from the parent's paintEvent; the point is the card's position in the coordinates of
    // that painter.
    void drawShadow(QPainter &painter, QPoint at) { m_shadow.draw(painter, at, size(), devicePixelRatioF()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_shadow.drawShape(painter, QPoint(), size(), devicePixelRatioF());
    }

private:
    AuthDropShadow m_shadow;
};

namespace {

BrandLogoCard *logoCard(TorvanaWordmark *wordmark, QWidget *parent)
{
    auto *card = new BrandLogoCard(parent);
    card->setObjectName(QStringLiteral("auth-brand-logo-card"));
    // With the side margins of 14 this leaves 198 - 28 = 170 pixels for the wordmark.
    card->setFixedWidth(198);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    // The wordmark arrives without a parent; the layout gives it to the card, which then owns it.
    layout->addWidget(wordmark);
    return card;
}

QWidget *eyebrow(QWidget *parent)
{
    auto *box = new PanelSurface(withAlpha(Qt::white, 26), withAlpha(Qt::white, 61), parent);
    box->setObjectName(QStringLiteral("auth-brand-eyebrow"));
    auto *label = new TextLabel(QStringLiteral("Für Österreich gemacht"), box);
    label->setTextFont(13, 700);
    label->setTextColor(Qt::white);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(label);
    // Maximum lets the box shrink but not grow past its size hint, so it hugs the text instead of
    // filling the column.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

QWidget *brandPill(Icon icon, const QString &text, QWidget *parent)
{
    auto *box = new PanelSurface(withAlpha(Qt::white, 20), withAlpha(Qt::white, 61), parent);
    // The text is part of the name, for example "auth-brand-pill-Kunden", so rewording a pill also
    // renames it for lookups and style sheets.
    box->setObjectName(QStringLiteral("auth-brand-pill-") + text);
    auto *label = new TextLabel(text, box);
    label->setTextFont(14, 700);
    label->setTextColor(Qt::white);
    label->setWrapping(false);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(8);
    layout->addWidget(new IconView(icon, 18, Qt::white, box), 0, Qt::AlignVCenter);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

} // namespace

AuthBrandPanel::AuthBrandPanel(QWidget *parent)
    : QWidget(parent), m_wordmark(new TorvanaWordmark(118)), m_badge(new MadeInAustriaBadge(this))
{
    setObjectName(QStringLiteral("auth-brand-panel"));

    auto *headline = new TextLabel(kHeadline, this);
    headline->setObjectName(QStringLiteral("auth-brand-headline"));
    headline->setTextFont(38, 700);
    headline->setLineHeight(1.07);
    headline->setTextColor(Qt::white);
    markAsHeading(headline);
    auto *subline = new TextLabel(kSubline, this);
    subline->setTextFont(17, 700);
    subline->setTextColor(withAlpha(Qt::white, 0xDF));

    auto *pills = new QWidget(this);
    auto *pillFlow = new FlowLayout(8, 8, pills);
    pillFlow->setContentsMargins(0, 0, 0, 0);
    pillFlow->addWidget(brandPill(IconKind::receipt, QStringLiteral("Rechnungen"), pills));
    pillFlow->addWidget(brandPill(AuthIcon::quote, QStringLiteral("Angebote"), pills));
    pillFlow->addWidget(brandPill(IconKind::people, QStringLiteral("Kunden"), pills));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(42, 42, 42, 42);
    column->setSpacing(0);
    m_logoCard = logoCard(m_wordmark, this);
    column->addWidget(m_logoCard, 0, Qt::AlignLeft);
    // This stretch and the equal one above the badge share the spare height, which centres the
    // text block between card and badge.
    column->addStretch(1);
    column->addWidget(eyebrow(this), 0, Qt::AlignLeft);
    column->addSpacing(18);
    column->addWidget(headline);
    column->addSpacing(14);
    column->addWidget(subline);
    column->addSpacing(22);
    column->addWidget(pills);
    column->addStretch(1);
    column->addWidget(m_badge, 0, Qt::AlignLeft);
}

void AuthBrandPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::darkTone);
    // Must follow the background fill, which would erase it, and precede the clip below, which is
    // meant for the flag's shadow alone.
    m_logoCard->drawShadow(painter, m_logoCard->pos());
    // The flag's shadow reaches past the badge; the badge draws the part over itself, after
    // its own surface.
    const QRect badge = m_badge->geometry();
    painter.setClipRegion(QRegion(rect()).subtracted(badge));
    m_badge->drawFlagShadow(painter, badge.topLeft());
}

} // namespace torvana

/*
 * Paints a round flag and the translucent badge that holds it beside two lines of text. The flag's
 * shadow object is given the disc painter as its shape. The shadow reaches beyond the flag's own
 * widget, so the badge draws it in its paintEvent, and a parent can draw the part outside the
 * badge through drawFlagShadow.
 */
#include "auth/made_in_austria_badge.h"

#include "auth/auth_drop_shadow.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace torvana {

namespace {
const QColor kFlagRed(0xED, 0x29, 0x39);
constexpr int kFlagSide = 46;
constexpr int kFlagInset = 4;
} // namespace

AustriaFlagMark::AustriaFlagMark(QWidget *parent)
    : QWidget(parent), m_shadow(std::make_unique<AuthDropShadow>(QPointF(0, 5), 10, QColor(0, 0, 0, 31),
                                                                 &AustriaFlagMark::paintDisc))
{
    setObjectName(QStringLiteral("austria-flag"));
    setAccessibleName(QStringLiteral("Österreich"));
    setFixedSize(kFlagSide, kFlagSide);
}

// Defined here because the header only declares AuthDropShadow, and unique_ptr needs the complete
// type to delete it.
AustriaFlagMark::~AustriaFlagMark() = default;

void AustriaFlagMark::drawShadow(QPainter &painter, QPoint at)
{
    m_shadow->draw(painter, at, size(), devicePixelRatioF());
}

void AustriaFlagMark::paintDisc(QPainter &painter, const QRectF &area)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::white);
    // Half a pixel of inset keeps the outline, 1 wide, inside the area.
    painter.drawEllipse(area.adjusted(0.5, 0.5, -0.5, -0.5));
}

void AustriaFlagMark::paintFlag(QPainter &painter, const QRectF &area)
{
    const double band = area.height() / 3;
    painter.fillRect(QRectF(area.left(), area.top(), area.width(), band), kFlagRed);
    painter.fillRect(QRectF(area.left(), area.top() + band, area.width(), band), Qt::white);
    // The last band takes the remaining height, so rounding in the division cannot leave a gap at
    // the bottom.
    painter.fillRect(QRectF(area.left(), area.top() + 2 * band, area.width(), area.height() - 2 * band),
                     kFlagRed);
}

void AustriaFlagMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_shadow->drawShape(painter, QPoint(), size(), devicePixelRatioF());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = QRectF(rect()).adjusted(kFlagInset, kFlagInset, -kFlagInset, -kFlagInset);
    QPainterPath clip;
    clip.addEllipse(inner);
    // Set after the disc is drawn, so only the flag is cut to the circle. That circle is 38
    // across: 46 less 4 on each side.
    painter.setClipPath(clip);
    paintFlag(painter, inner);
}

MadeInAustriaBadge::MadeInAustriaBadge(QWidget *parent) : QWidget(parent), m_flag(new AustriaFlagMark(this))
{
    setObjectName(QStringLiteral("made-in-austria"));
    setFixedWidth(280);
    auto *title = new TextLabel(QStringLiteral("Für Österreich gemacht"), this);
    title->setTextFont(14, 700);
    title->setTextColor(Qt::white);
    auto *subtitle = new TextLabel(QStringLiteral("Made in Austria"), this);
    subtitle->setTextFont(12, 700);
    subtitle->setTextColor(withAlpha(Qt::white, 0xDF));

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(m_flag, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
}

void MadeInAustriaBadge::drawFlagShadow(QPainter &painter, QPoint at)
{
    // Adds the flag's position in the badge, turning the badge's offset into the flag's.
    m_flag->drawShadow(painter, at + m_flag->pos());
}

void MadeInAustriaBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(withAlpha(Qt::white, 22));
    painter.setPen(QPen(withAlpha(Qt::white, 77), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The painter already starts at the badge's top-left, hence the zero offset. Child widgets
    // paint after their parent, so the flag lands on top of its shadow.
    drawFlagShadow(painter, QPoint());
}

} // namespace torvana

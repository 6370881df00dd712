/*
 * Builds and paints one message bar from a notice: the severity picks the icon and the background,
 * and the message fills a wrapping label that also gives the accessible name. The bar does not
 * place, time or remove itself; SnackMessenger does that and asks heightForWidth() for the height
 * at the width it has chosen. The notice is kept as a copy, because the messenger clears its own
 * before the bar is deleted.
 */
#include "kit/snack_bar.h"

#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>

namespace torvana {

namespace {

constexpr int kIconSize = 22;

IconKind iconFor(FeedbackSeverity severity)
{
    switch (severity) {
    case FeedbackSeverity::info:
        return IconKind::info;
    case FeedbackSeverity::success:
        return IconKind::checkCircle;
    case FeedbackSeverity::warning:
        return IconKind::warning;
    case FeedbackSeverity::error:
        return IconKind::errorOutline;
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new severity is not handled; colorFor() is built the same way and needs the same
    // addition.
    return IconKind::info;
}

} // namespace

SnackBar::SnackBar(const AppNotice &notice, QWidget *parent)
    : QWidget(parent), m_notice(notice),
      m_icon(new IconTile(iconFor(notice.severity), kIconSize, kIconSize, colors::white, this)),
      m_text(new TextLabel(notice.message, this))
{
    setObjectName(QStringLiteral("snack-bar"));
    m_text->setObjectName(QStringLiteral("snack-bar-text"));
    m_text->setTextFont(14, 600);
    m_text->setTextColor(colors::white);
    m_text->setLineHeight(1.4);
    setAccessibleName(notice.message);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 13, 16, 13);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
}

QString SnackBar::text() const
{
    return m_text->text();
}

QColor SnackBar::colorFor(FeedbackSeverity severity)
{
    switch (severity) {
    case FeedbackSeverity::info:
        return colors::primary;
    case FeedbackSeverity::success:
        return {0x18, 0xA9, 0x57};
    case FeedbackSeverity::warning:
        return {0xF5, 0x9E, 0x0B};
    case FeedbackSeverity::error:
        return {0xF2, 0x26, 0x3C};
    }
    return colors::primary;
}

QColor SnackBar::background() const
{
    return colorFor(m_notice.severity);
}

int SnackBar::heightForWidth(int width) const
{
    // The layout answers for margins, icon and wrapped text together, so a narrower bar with more
    // lines comes out taller.
    return layout()->totalHeightForWidth(width);
}

QSize SnackBar::sizeHint() const
{
    return layout()->totalSizeHint();
}

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = currentRadii().control;
    painter.setBrush(withAlpha(colors::ink, 30));
    // The shadow leaves out the top two pixels and the bar drawn over it the bottom two, so a
    // strip of shadow shows along the foot. In a widget 48 high the coloured bar is 46.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), radius, radius);
    painter.setBrush(background());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), radius, radius);
}

} // namespace torvana

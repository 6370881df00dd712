/*
 * Shows icon, title and subtitle in an inner widget with a Qt layout, and positions that widget
 * and the optional status badge by hand. heightForWidth() predicts the height that place() then
 * uses, so the gaps of 12 beside and 10 below must stay equal in both. applyViewport() switches
 * fonts and sizes for desktop or smaller windows. It ends in place(), which also runs on each
 * resize and layout request.
 */
#include "kit/detail_hero_header.h"

#include "kit/accessible_button.h"
#include "kit/icon_tile.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

// Members are initialised in the order of their declaration, so m_main has to stay declared before
// the icon and the labels that take it as parent.
DetailHeroHeader::DetailHeroHeader(Icon icon, const QColor &color, const QString &title,
                                   const QString &subtitle, const QString &statusLabel,
                                   const QColor &statusColor, QWidget *parent)
    : QWidget(parent), m_main(new QWidget(this)), m_icon(new IconTile(icon, 56, 28, color, m_main)),
      m_title(new TextLabel(title, m_main)), m_subtitle(new TextLabel(subtitle, m_main))
{
    setObjectName(QStringLiteral("detail-hero-header"));
    m_icon->setRadius(14);
    m_icon->setFill(withAlpha(color, 24));
    m_icon->setBorder(withAlpha(color, 42));
    m_title->setObjectName(QStringLiteral("detail-hero-title"));
    m_title->setTextColor(colors::ink);
    m_title->setLineHeight(1.08);
    m_title->setMaxLines(2);
    setHeadingRole(m_title);
    m_subtitle->setObjectName(QStringLiteral("detail-hero-subtitle"));
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setLineHeight(1.2);
    m_subtitle->setMaxLines(2);

    m_mainRow = new QHBoxLayout(m_main);
    m_mainRow->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch(1);
    m_mainRow->addWidget(m_icon, 0, Qt::AlignTop);
    m_mainRow->addLayout(texts, 1);

    const QString status = statusLabel.trimmed();
    if (!status.isEmpty())
        m_badge = new StatusBadge(status, statusColor, this);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    // Has to follow the assignment, since applyViewport() reads m_viewport. It also sets the title
    // and subtitle fonts, which the constructor leaves open.
    applyViewport();
}

void DetailHeroHeader::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    m_icon->setTileSize(desktop ? 56 : 50);
    m_icon->setIconSize(desktop ? 28 : 25);
    m_mainRow->setSpacing(desktop ? 14 : 12);
    m_title->setTextFont(desktop ? 23 : 20, 700);
    m_subtitle->setTextFont(desktop ? 14 : 13, 700);
    // New fonts change the size hints, so the parent layout is told. The direct place() covers the
    // case that the header keeps its size and gets no resize event.
    updateGeometry();
    place();
}

bool DetailHeroHeader::badgeBeside() const
{
    return m_badge && width() >= kBesideFrom;
}

int DetailHeroHeader::badgeWidthFor(int width) const
{
    if (!m_badge)
        return 0;
    // Beside the text the badge gets at most 40 percent of the width: at 500, a badge that wants
    // 240 is held to 200. Below the text it may use the full width.
    if (width >= kBesideFrom)
        return std::min(m_badge->sizeHint().width(), int(width * 0.4));
    return std::min(m_badge->sizeHint().width(), width);
}

// At width 400 with a badge 100 wide, the text gets 400 - 12 - 100 = 288 and the taller of the two
// sets the height. Under 300 the two heights and the gap add up.
int DetailHeroHeader::heightForWidth(int width) const
{
    if (!m_badge)
        return m_mainRow->totalHeightForWidth(width);
    const int badgeWidth = badgeWidthFor(width);
    if (width >= kBesideFrom) {
        const int mainHeight = m_mainRow->totalHeightForWidth(std::max(1, width - 12 - badgeWidth));
        return std::max(mainHeight, m_badge->heightForWidth(badgeWidth));
    }
    return m_mainRow->totalHeightForWidth(width) + 10 + m_badge->heightForWidth(badgeWidth);
}

QSize DetailHeroHeader::sizeHint() const
{
    // The width assumes the badge beside the text. If the sum stays under 300, as with 180 + 12 +
    // 60 = 252, heightForWidth() returns the stacked height for it.
    int width = m_mainRow->totalSizeHint().width();
    if (m_badge)
        width += 12 + m_badge->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize DetailHeroHeader::minimumSizeHint() const
{
    // The badge adds nothing to the minimum width, because in a narrow header it moves below the
    // text and is held to the width there is.
    const int width = m_mainRow->totalMinimumSize().width();
    return {width, heightForWidth(width)};
}

void DetailHeroHeader::place()
{
    const int w = width();
    if (!m_badge) {
        m_main->setGeometry(0, 0, w, height());
        return;
    }
    const int badgeWidth = badgeWidthFor(w);
    const int badgeHeight = m_badge->heightForWidth(badgeWidth);
    if (w >= kBesideFrom) {
        const int mainWidth = std::max(1, w - 12 - badgeWidth);
        m_main->setGeometry(0, 0, mainWidth, m_mainRow->totalHeightForWidth(mainWidth));
        m_badge->setGeometry(w - badgeWidth, 0, badgeWidth, badgeHeight);
    } else {
        const int mainHeight = m_mainRow->totalHeightForWidth(w);
        m_main->setGeometry(0, 0, w, mainHeight);
        m_badge->setGeometry(0, mainHeight + 10, badgeWidth, badgeHeight);
    }
}

void DetailHeroHeader::resizeEvent(QResizeEvent *)
{
    place();
}

bool DetailHeroHeader::event(QEvent *event)
{
    // No layout manages this widget's own children, so a changed size hint of the badge or the
    // text block arrives as a LayoutRequest. It is passed on to the parent and the children are
    // placed anew.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

} // namespace torvana

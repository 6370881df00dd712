/*
 * Draws the pager of a list and reports taps on its two arrow buttons. A tap does not turn the
 * page here: it passes the wanted page, counted from 0, to the callback, and the range and badge
 * change only when setPage or setTotal is called. Both setters store their value in m_paging and
 * call refresh, which rewrites texts, button states and visibility from it. Separately,
 * applyViewport places the same four widgets in the grid, on one line for desktop and on two
 * otherwise.
 */
#include "kit/list_pagination_footer.h"

#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace torvana {

namespace {

// The accent-blue badge that names the page.
class PageBadge : public QWidget
{
public:
    explicit PageBadge(QWidget *parent) : QWidget(parent)
    {
        // Painting is clipped to the widget, so it is 8 pixels larger on each side than the badge,
        // 90 by 56, to leave room for the shadow.
        setFixedSize(74 + 2 * kShadowRoom, 40 + 2 * kShadowRoom);
        setFont(kitFont(14, 700));
    }
    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF badge(kShadowRoom, kShadowRoom, 74, 40);
        // A soft accent shadow below the badge, fading outwards.
        painter.setPen(Qt::NoPen);
        // Six layers, from the largest to the smallest, overlap most near the badge and so fade
        // outwards. Each has alpha 34 / 6, which is 5 in whole numbers. The largest reaches 6
        // pixels beyond the sides and 4 + 3 = 7 below, within the room of 8.
        for (int i = kShadowRoom - 2; i >= 1; --i) {
            painter.setBrush(withAlpha(colors::primary, 34 / (kShadowRoom - 2)));
            const double grow = i;
            painter.drawRoundedRect(badge.translated(0, 4).adjusted(-grow, -grow / 2, grow, grow / 2),
                                    8 + grow, 8 + grow);
        }
        painter.setBrush(colors::primary);
        painter.drawRoundedRect(badge, 8, 8);
        painter.setPen(colors::white);
        painter.setFont(font());
        painter.drawText(badge, Qt::AlignCenter, m_text);
    }

private:
    static constexpr int kShadowRoom = 8;
    QString m_text;
};

QToolButton *outlinedIconButton(const QIcon &icon, const QString &tooltip, const QString &key,
                                QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid #D7DFEA; border-radius: 12px; background-color: #FFFFFF; }"
        "QToolButton:hover { background-color: #F5F8FF; }"
        "QToolButton:pressed { background-color: #EAF1FF; }"
        "QToolButton:disabled { border-color: #DDE4EE; background-color: #F7F9FC; }"));
    return button;
}

} // namespace

ListPaginationFooter::ListPaginationFooter(int total, int page, int pageSize, const QString &noun,
                                           std::function<void(int)> onPageChanged, QWidget *parent)
    : Card(parent), m_paging(total, page, pageSize), m_noun(noun), m_onPageChanged(std::move(onPageChanged))
{
    setObjectName(QStringLiteral("list-pagination-footer"));
    m_range = new TextLabel(QString(), this);
    m_range->setObjectName(QStringLiteral("list-pagination-range"));
    m_range->setTextFont(13, 700);
    m_range->setTextColor(colors::muted);
    m_range->setWrapping(false);
    m_previous =
        outlinedIconButton(kitIcon(IconKind::chevronLeft, colors::ink), QStringLiteral("Vorherige Seite"),
                           QStringLiteral("list-pagination-previous"), this);
    m_next = outlinedIconButton(kitIcon(IconKind::chevronRight, colors::ink), QStringLiteral("Nächste Seite"),
                                QStringLiteral("list-pagination-next"), this);
    m_badge = new PageBadge(this);
    m_badge->setObjectName(QStringLiteral("list-pagination-badge"));

    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (m_onPageChanged && m_paging.hasPrevious()) {
            // The call goes through a copy, so the function lives on even if the callback destroys
            // this footer. The page counts from the one shown: with page 9 asked for and 4 pages,
            // the shown page is 3 and the tap reports 2.
            const auto callback = m_onPageChanged;
            callback(m_paging.shownPage() - 1);
        }
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_onPageChanged && m_paging.hasNext()) {
            const auto callback = m_onPageChanged;
            callback(m_paging.shownPage() + 1);
        }
    });

    m_grid = new QGridLayout(this);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(10);
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    applyViewport();
    refresh();
}

QString ListPaginationFooter::badgeText() const
{
    // The header knows the badge only as a QWidget; the cast holds because the constructor puts
    // nothing but a PageBadge there.
    return static_cast<PageBadge *>(m_badge)->text();
}

void ListPaginationFooter::setPage(int page)
{
    m_paging.setPage(page);
    refresh();
}

void ListPaginationFooter::setTotal(int total)
{
    // The page asked for is kept as it was. With page 3 and 25 entries a page, a total of 60 shows
    // page 2, and a later total of 80 shows page 3 again.
    m_paging.setTotal(total);
    refresh();
}

void ListPaginationFooter::refresh()
{
    m_paging.updateVisibility(this);
    // For page 1 of 80 entries at 25 a page the range is 25 * 1 + 1 = 26 to 50 and the badge reads
    // 2 / 4. The noun is filled in last, so a marker inside it would not be replaced by a number.
    m_range->setText(QStringLiteral("%1-%2 von %3 %4")
                         .arg(m_paging.firstShown())
                         .arg(m_paging.lastShown())
                         .arg(m_paging.total())
                         .arg(m_noun));
    static_cast<PageBadge *>(m_badge)->setText(
        QStringLiteral("%1 / %2").arg(m_paging.shownPage() + 1).arg(m_paging.pageCount()));
    m_previous->setEnabled(m_paging.hasPrevious());
    m_next->setEnabled(m_paging.hasNext());
}

void ListPaginationFooter::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    // Take everything out, then place it for the width class.
    for (QWidget *w : {static_cast<QWidget *>(m_range), static_cast<QWidget *>(m_previous), m_badge,
                       static_cast<QWidget *>(m_next)})
        m_grid->removeWidget(w);
    // Column stretches outlast the widgets; those of the three-column layout would otherwise
    // spread the desktop controls apart.
    for (int c = 0; c < 5; ++c)
        m_grid->setColumnStretch(c, 0);
    m_grid->setContentsMargins(desktop ? 16 : 12, 10, desktop ? 16 : 12, 10);
    if (desktop) {
        // Range at the start, the controls at the end, all on one line.
        m_range->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(m_range, 0, 0, Qt::AlignVCenter);
        m_grid->addWidget(m_previous, 0, 1, Qt::AlignVCenter);
        m_grid->addWidget(m_badge, 0, 2, Qt::AlignVCenter);
        m_grid->addWidget(m_next, 0, 3, Qt::AlignVCenter);
        m_grid->setColumnStretch(0, 1);
    } else {
        m_range->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m_grid->addWidget(m_range, 0, 0, 1, 3);
        m_grid->addWidget(m_previous, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(m_badge, 1, 1, Qt::AlignCenter);
        m_grid->addWidget(m_next, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
        m_grid->setColumnStretch(2, 1);
    }
}

} // namespace torvana

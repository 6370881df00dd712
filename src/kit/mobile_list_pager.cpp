/*
 * Shows a row of two arrow buttons around two centred text lines, all filled from one paging
 * object. The constructor builds the widgets empty, and refresh then writes the texts and gives
 * the buttons their callbacks. setPage and setTotal change the paging object and refresh again. A
 * press does not move the page here: it reports the wanted page, and the view follows when the
 * caller passes it back.
 */
#include "kit/mobile_list_pager.h"

#include "kit/icons.h"
#include "kit/list_square_icon_button.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

MobileListPager::MobileListPager(int total, int page, int pageSize, const QString &noun,
                                 std::function<void(int)> onPageChanged, QWidget *parent)
    : QWidget(parent), m_paging(total, page, pageSize), m_noun(noun),
      m_onPageChanged(std::move(onPageChanged))
{
    setObjectName(QStringLiteral("mobile-list-pager"));
    setAccessibleName(QStringLiteral("Seiten"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Both buttons start without a callback and so disabled, until refresh at the end of the
    // constructor decides which way leads on.
    m_previous = new ListSquareIconButton(
        [](QPainter &p, const QRectF &r, const QColor &c) { paintIcon(p, IconKind::chevronLeft, r, c); },
        QStringLiteral("Vorherige Seite"), nullptr, colors::ink, QStringLiteral("mobile-list-pager-previous"),
        this);
    m_next = new ListSquareIconButton(
        [](QPainter &p, const QRectF &r, const QColor &c) { paintIcon(p, IconKind::chevronRight, r, c); },
        QStringLiteral("Nächste Seite"), nullptr, colors::ink, QStringLiteral("mobile-list-pager-next"),
        this);

    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    m_pageLine = new TextLabel(QString(), this);
    m_pageLine->setObjectName(QStringLiteral("mobile-list-pager-page"));
    m_pageLine->setTextFont(14, 700);
    m_pageLine->setTextColor(colors::ink);
    m_pageLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_rangeLine = new TextLabel(QString(), this);
    m_rangeLine->setObjectName(QStringLiteral("mobile-list-pager-range"));
    m_rangeLine->setTextFont(13, 400);
    m_rangeLine->setTextColor(colors::muted);
    m_rangeLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lines->addWidget(m_pageLine);
    lines->addWidget(m_rangeLine);

    row->addWidget(m_previous, 0, Qt::AlignVCenter);
    row->addLayout(lines, 1);
    row->addWidget(m_next, 0, Qt::AlignVCenter);
    refresh();
}

void MobileListPager::setPage(int page)
{
    m_paging.setPage(page);
    refresh();
}

// The page may have to change with the total, so the texts and both buttons are worked out again
// from the paging object.
void MobileListPager::setTotal(int total)
{
    m_paging.setTotal(total);
    refresh();
}

void MobileListPager::refresh()
{
    m_paging.updateVisibility(this);
    const int pages = m_paging.pageCount();
    const int shown = m_paging.shownPage();
    // Pages count from 0 inside and from 1 on screen: shown page 1 of 3 reads "Seite 2 von 3".
    m_pageLine->setText(QStringLiteral("Seite %1 von %2").arg(shown + 1).arg(pages));
    // The noun is filled in last, so a percent sign with a digit in it is not taken for a place
    // marker.
    m_rangeLine->setText(QStringLiteral("%1\u2013%2 von %3 %4")
                             .arg(m_paging.firstShown())
                             .arg(m_paging.lastShown())
                             .arg(m_paging.total())
                             .arg(m_noun));
    // Copied before the call, so the handler stays alive even if it is replaced while it runs.
    const auto report = [this](int page) {
        if (m_onPageChanged) {
            const auto callback = m_onPageChanged;
            callback(page);
        }
    };
    // The page number is fixed when the button is set up, which is why each change has to pass
    // through refresh. With shown page 1 the buttons report 0 and 2. A null callback greys the
    // button out where there is no page in that direction.
    m_previous->setOnPressed(
        m_paging.hasPrevious() ? std::function<void()>([report, shown] { report(shown - 1); }) : nullptr);
    m_next->setOnPressed(m_paging.hasNext() ? std::function<void()>([report, shown] { report(shown + 1); })
                                            : nullptr);
}

} // namespace torvana

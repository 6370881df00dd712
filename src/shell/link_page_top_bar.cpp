/*
 * Lays out a fixed-height bar with the title filling the row and, once one is set, a leading
 * control before it; paints its own background and bottom line.
 */
#include "shell/link_page_top_bar.h"

#include "kit/app_bar_title.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>

namespace torvana {

LinkPageTopBar::LinkPageTopBar(const QString &title, QWidget *leading, QWidget *parent)
    : QWidget(parent), m_title(new AppBarTitle(title, {}, this)), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("link-page-top-bar"));
    setFixedHeight(60);
    m_row->setContentsMargins(16, 6, 16, 7);
    m_row->setSpacing(8);
    m_row->addWidget(m_title, 1, Qt::AlignVCenter);
    setLeading(leading);
}

void LinkPageTopBar::setLeading(QWidget *leading)
{
    if (!leading)
        return;
    leading->setParent(this);
    m_row->insertWidget(0, leading, 0, Qt::AlignVCenter);
    // A leading control sits closer to the edge than a bare title: 8 px in place of 16.
    m_row->setContentsMargins(8, 6, 16, 7);
}

void LinkPageTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::line);
}

} // namespace torvana

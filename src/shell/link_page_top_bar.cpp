#include "shell/link_page_top_bar.h"

#include "kit/app_bar_title.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>

namespace torvana {

LinkPageTopBar::LinkPageTopBar(const QString &title, QWidget *leading, QWidget *parent)
    : QWidget(parent), m_title(new AppBarTitle(title, {}, this))
{
    setObjectName(QStringLiteral("link-page-top-bar"));
    setFixedHeight(60);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(leading ? 8 : 16, 6, 16, 7);
    row->setSpacing(8);
    if (leading) {
        leading->setParent(this);
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_title, 1, Qt::AlignVCenter);
}

void LinkPageTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::line);
}

} // namespace torvana

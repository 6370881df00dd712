/*
 * Frames a list page reached by a link with a top bar whose home button goes to the location "/",
 * and paints the page background behind both.
 */
#include "shell/deep_link_list_scaffold.h"

#include "kit/theme_tokens.h"
#include "shell/app_router.h"
#include "shell/link_page_top_bar.h"
#include "shell/shell_icon_button.h"

#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

DeepLinkListScaffold::DeepLinkListScaffold(const QString &title, QWidget *page, QWidget *parent)
    : QWidget(parent), m_title(title), m_page(page),
      m_home(new ShellIconButton(ShellIcon::house, kHomeTooltip, ShellIconButton::Look::plain)),
      m_topBar(new LinkPageTopBar(title, m_home, this))
{
    setObjectName(QStringLiteral("deep-link-list-scaffold"));
    setAccessibleName(title);
    m_home->setObjectName(QStringLiteral("deep-link-home"));
    connect(m_home, &QAbstractButton::clicked, this, [this] { goToLocation(this, QStringLiteral("/")); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_topBar);
    if (m_page) {
        // The scaffold takes ownership of the page here, so callers must not delete it afterwards.
        // Without a page, the stretch in the other branch keeps the bar at the top.
        m_page->setParent(this);
        column->addWidget(m_page, 1);
    } else {
        column->addStretch(1);
    }
}

void DeepLinkListScaffold::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

} // namespace torvana

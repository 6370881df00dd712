/*
 * Builds a page with one note for an area that is not available yet and decides by itself whether
 * it needs a top bar. The constructor lays out the scroll area and the note once. The bar comes
 * later, from event(), because its need depends on where the page sits on a Navigator; after that
 * it is kept and just shown or hidden.
 */
#include "shell/placeholder_page.h"

#include "kit/empty_state.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

PlaceholderPage::PlaceholderPage(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(title), m_scroll(new PageScrollArea(this))
{
    setObjectName(QStringLiteral("placeholder-page"));
    setAccessibleName(title);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_scroll, 1);

    // No page header: the shell's header or the top bar already names the page.
    QVBoxLayout *content = m_scroll->contentLayout();
    // Title "A" and subtitle "B" give "A · B"; without a subtitle no stray dot is left behind.
    const QString heading = subtitle.isEmpty() ? title : title + QStringLiteral(" · ") + subtitle;
    auto *note = new EmptyState(IconKind::schedule, heading, kNote);
    note->setObjectName(QStringLiteral("placeholder-note"));
    content->addWidget(note);
    content->addStretch(1);
}

bool PlaceholderPage::hasTopBar() const
{
    // isHidden() reports the page's own choice, so the answer holds even while the window is not
    // on screen.
    return m_topBar && !m_topBar->isHidden();
}

void PlaceholderPage::updateTopBar()
{
    // Only a page stacked above another one on the navigator has somewhere to go back to.
    auto *navigator = qobject_cast<Navigator *>(parentWidget());
    const bool wanted = navigator && navigator->depth() > 1 && navigator->pageAt(0) != this;
    if (wanted && !m_topBar) {
        auto *bar = new PageTopBar(m_title, QString(), this);
        bar->setObjectName(QStringLiteral("placeholder-top-bar"));
        bar->addBackButton(this);
        m_topBar = bar;
        m_column->insertWidget(0, m_topBar);
    }
    if (m_topBar)
        m_topBar->setVisible(wanted);
}

bool PlaceholderPage::event(QEvent *event)
{
    // The parent changes inside setParent(), when the navigator may not count the page yet, so the
    // check is repeated on show.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        updateTopBar();
    return QWidget::event(event);
}

void PlaceholderPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

} // namespace torvana

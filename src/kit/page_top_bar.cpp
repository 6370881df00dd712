/*
 * Builds the bar above a page and the frame that puts it over a list. A bar is one row: the title
 * takes the spare width, `setLeading` keeps a single control in front of it and `addAction`
 * appends behind it. The leave and refresh buttons act on the page passed to them, not on the bar,
 * and look for its navigator or refresh only when clicked.
 */
#include "kit/page_top_bar.h"

#include "kit/app_bar_title.h"
#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

QToolButton *createTopBarIconButton(const Icon &icon, const QString &label, const QString &key,
                                    QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setIcon(kitIcon(icon, colors::ink));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

PageTopBar::PageTopBar(const QString &title, const QString &subtitle, QWidget *parent)
    : PageTopBar(new AppBarTitle(title, subtitle), parent)
{
}

PageTopBar::PageTopBar(AppBarTitle *title, QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)), m_title(title)
{
    m_title->setParent(this);
    setObjectName(QStringLiteral("page-top-bar"));
    setMinimumHeight(60);
    // The bottom margin is 1 more than the top one, matching the 1 pixel line that `paintEvent`
    // draws there.
    m_row->setContentsMargins(8, 6, 16, 7);
    m_row->setSpacing(8);
    m_title->titleLabel()->setAccessibleDescription(QStringLiteral("Überschrift"));
    m_row->addWidget(m_title, 1, Qt::AlignVCenter);
}

QAbstractButton *PageTopBar::addBackButton(QWidget *page)
{
    return addLeaveButton(page, IconKind::arrowBack, QStringLiteral("Zurück"));
}

QAbstractButton *PageTopBar::addCloseButton(QWidget *page)
{
    return addLeaveButton(page, IconKind::close, QStringLiteral("Schließen"));
}

QAbstractButton *PageTopBar::addLeaveButton(QWidget *page, IconKind icon, const QString &label)
{
    QToolButton *button = createTopBarIconButton(icon, label, QStringLiteral("page-back"), this);
    // With `page` as the connection's context, Qt drops the connection when the page is destroyed,
    // so the captured pointer is not used after that. Without a navigator the click does nothing.
    connect(button, &QToolButton::clicked, page, [page] {
        if (Navigator *navigator = Navigator::of(page))
            navigator->requestPop();
    });
    setLeading(button);
    return button;
}

QAbstractButton *PageTopBar::addRefreshButton(QWidget *page, const QString &key)
{
    QToolButton *button =
        createTopBarIconButton(IconKind::refresh, QStringLiteral("Aktualisieren"), key, this);
    connect(button, &QToolButton::clicked, page, [page] { PageRefresh::reloadShownIn(page); });
    addAction(button);
    return button;
}

void PageTopBar::setLeading(QWidget *leading)
{
    // Deletion waits for the event loop, so a leading control can be replaced from its own click
    // handler. Passing null just removes the old one.
    if (m_leading)
        m_leading->deleteLater();
    m_leading = leading;
    if (leading) {
        leading->setParent(this);
        m_row->insertWidget(0, leading, 0, Qt::AlignVCenter);
    }
}

void PageTopBar::addAction(QWidget *action)
{
    action->setParent(this);
    m_row->addWidget(action, 0, Qt::AlignVCenter);
}

void PageTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::line);
}

// When embedded, `content` comes back as it is and `title` goes unused; otherwise the caller gets
// a new page without a parent, which owns the content.
QWidget *listPageFrame(QWidget *content, bool embedded, const QString &title)
{
    if (embedded)
        return content;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("list-page-frame"));
    page->setAccessibleName(title);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new PageTopBar(title, QString(), page);
    bar->addBackButton(page);
    column->addWidget(bar);
    content->setParent(page);
    column->addWidget(content, 1);
    return page;
}

} // namespace torvana

/*
 * Builds the pieces of a detail page's frame as widgets named after a key prefix, as in
 * "invoice-refresh". The functions keep no state of their own: the action helpers and the loading
 * ring add themselves to the bar or column they are given, while the bar and the reload strip are
 * returned for the caller to place.
 */
#include "documents/document_detail_frame.h"

#include "kit/busy_indicator.h"
#include "kit/icons.h"
#include "kit/page_top_bar.h"
#include "kit/theme_tokens.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

PageTopBar *documentDetailTopBar(QWidget *page, const QString &title, const QString &subtitle,
                                 const QString &keyPrefix, QWidget *frame)
{
    auto *bar = new PageTopBar(title, subtitle, frame);
    bar->setObjectName(keyPrefix + QStringLiteral("-detail-app-bar"));
    bar->addBackButton(page);
    return bar;
}

void addDocumentDetailRefresh(PageTopBar *bar, const QString &keyPrefix, std::function<void()> reload)
{
    QToolButton *refresh = createTopBarIconButton(IconKind::refresh, QStringLiteral("Aktualisieren"),
                                                  keyPrefix + QStringLiteral("-refresh"), bar);
    // The bar is the connection's context, so the callback cannot run once the bar is gone.
    // Whatever the callback captures has to live as long as the bar.
    QObject::connect(refresh, &QToolButton::clicked, bar, std::move(reload));
    bar->addAction(refresh);
}

void addDocumentDetailMoreActions(PageTopBar *bar, const QString &keyPrefix, bool enabled,
                                  std::function<void()> open)
{
    QToolButton *more = createTopBarIconButton(IconKind::moreHorizontal, QStringLiteral("Weitere Aktionen"),
                                               keyPrefix + QStringLiteral("-more-actions"), bar);
    more->setEnabled(enabled);
    QObject::connect(more, &QToolButton::clicked, bar, std::move(open));
    bar->addAction(more);
}

QWidget *documentDetailReloadStrip(const QString &keyPrefix, QWidget *parent)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(keyPrefix + QStringLiteral("-reload-progress"));
    strip->setFixedHeight(2);
    // A plain child QWidget paints no background by itself; with this flag it fills its two pixels
    // with the Window colour set below.
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, colors::primary);
    strip->setPalette(palette);
    return strip;
}

void addDocumentDetailLoading(QVBoxLayout *column, const QString &keyPrefix, QWidget *frame)
{
    auto *busy = new BusyIndicator(32, colors::primary, 3, frame);
    busy->setObjectName(keyPrefix + QStringLiteral("-detail-loading"));
    column->addStretch(1);
    column->addWidget(busy, 0, Qt::AlignCenter);
    column->addStretch(1);
}

} // namespace torvana

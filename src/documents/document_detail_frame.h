#pragma once

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace torvana {

class PageTopBar;

// The parts of a detail page's frame that invoices and offers share. `keyPrefix` is the
// page's word ("invoice", "offer"), which the controls' keys begin with.

// The page's top bar with its back control; the page adds its own actions.
PageTopBar *documentDetailTopBar(QWidget *page, const QString &title, const QString &subtitle,
                                 const QString &keyPrefix, QWidget *frame);
// "Aktualisieren", which reloads the page.
void addDocumentDetailRefresh(PageTopBar *bar, const QString &keyPrefix, std::function<void()> reload);
// "Weitere Aktionen" of the handset bar, which opens the sheet of the remaining actions.
void addDocumentDetailMoreActions(PageTopBar *bar, const QString &keyPrefix, bool enabled,
                                  std::function<void()> open);
// A thin strip under the handset bar while a reload runs over shown content.
QWidget *documentDetailReloadStrip(const QString &keyPrefix, QWidget *parent);
// The centred progress ring in place of the whole content while the page loads.
void addDocumentDetailLoading(QVBoxLayout *column, const QString &keyPrefix, QWidget *frame);

} // namespace torvana

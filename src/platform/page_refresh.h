#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace torvana {

// Put into a page that shows service data: the window's F5, the shell's "Aktualisieren" and
// the page's own top-bar button all reload it through here, with the page's own load. A page
// without one ignores them. It goes with the widget it was given.
class PageRefresh : public QObject
{
    Q_OBJECT

public:
    PageRefresh(QWidget *page, std::function<void()> reload);

    QWidget *page() const { return m_page; }
    void reload() const;

    // The refresh of what `front` shows: the one nearest to it among its shown widgets (a page
    // inside a frame, a gate or the shell's stack), or none.
    static PageRefresh *shownIn(QWidget *front);
    // Reloads what `front` shows; false when it shows no service data.
    static bool reloadShownIn(QWidget *front);

private:
    QPointer<QWidget> m_page;
    std::function<void()> m_reload;
};

} // namespace torvana

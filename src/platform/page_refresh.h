#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace torvana {

class AppController;

// Put into a page that shows service data: the window's F5, the shell's "Aktualisieren" and
// the page's own top-bar button all reload it through here, with the page's own load. A page
// without one ignores them. It goes with the widget it was given.
//
// Given the controller, it also keeps the page in step with the client's own changes, all of which
// end through the controller's notifier (`DataChanges`): a change that ends while the page is in
// sight reloads it once its burst has settled, unless the page shows that end itself
// (`showsKeptChangeEnd`, `showsChangeEnds`); a page that was out of sight while the data revision
// (`AppController::dataRevision`) moved reloads when it comes back into sight. Only a load, or an end
// the page shows itself while it is up to date, counts a revision as seen.
class PageRefresh : public QObject
{
    Q_OBJECT

public:
    PageRefresh(QWidget *page, std::function<void()> reload);
    PageRefresh(QWidget *page, const AppController &controller, std::function<void()> reload);

    QWidget *page() const { return m_page; }
    // Runs the page's load; what it loads is as new as the data revision now.
    void reload() const;
    // Reloads now when the page is in sight, else once it comes back into sight.
    void reloadWhenShown();

    // The refresh of what `front` shows: the one nearest to it among its shown widgets (a page
    // inside a frame, a gate or the shell's stack), or none.
    static PageRefresh *shownIn(QWidget *front);
    // Reloads what `front` shows; false when it shows no service data.
    static bool reloadShownIn(QWidget *front);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inSight() const;
    void reloadIfStale();

    QPointer<QWidget> m_page;
    std::function<void()> m_reload;
    QPointer<const AppController> m_controller;
    // The controller's data revision the page last loaded at, or showed the end of itself.
    mutable quint64 m_seenRevision = 0;
    bool m_pending = false;
};

} // namespace torvana

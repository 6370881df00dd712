#pragma once

#include "core/app_lifecycle_state.h"
#include "shell/shell_destination.h"
#include "shell/shell_page_stack.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QHBoxLayout;
class QKeyEvent;
class QVBoxLayout;

namespace torvana {

class AdaptiveContentFrame;
class AppController;
class AppLifecycleSource;
class AreaRegistry;
class DesktopNavigation;
class DesktopShellHeader;
class MobileBottomNavigation;
class MobileShellHeader;
class ViewportTracker;

// What the command palette hands back: a destination to switch to, or a page to open.
struct ShellPaletteChoice
{
    std::optional<Destination> destination;
    std::function<QWidget *()> buildPage;
};

// Shows the command palette over the context with the shell's destinations and
// completes with the choice, or with nothing when it was closed without one.
using CommandPaletteRunner = std::function<QCoro::Task<std::optional<ShellPaletteChoice>>(
    QWidget *context, QList<ShellDestination> destinations)>;

// The signed-in main screen. It arranges the destinations the areas registered: on desktop
// widths a side navigation, a top bar and the page in a centred frame; on narrower
// widths a compact header, the page and a bottom navigation with a create button.
// Every visited page stays alive with its state while the shell lives. The shell
// also forwards the application's lifecycle to the controller and opens the command
// palette from Ctrl+K or Meta+K anywhere in its window.
class HomeShell : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kContentMaxWidth = 1180;

    // The shell of every area of the client.
    explicit HomeShell(AppController &controller, QWidget *parent = nullptr);
    HomeShell(AppController &controller, const AreaRegistry &areas, QWidget *parent = nullptr);
    // When the shell opens the client's window (the start), its first frame shows the chrome with
    // an empty content area; the shown page is built on the turn after that frame, in place.
    enum class FirstPage { built, afterFirstPaint };
    HomeShell(AppController &controller, const AreaRegistry &areas, FirstPage firstPage,
              QWidget *parent = nullptr);
    ~HomeShell() override;

    AppController &controller() const { return m_controller; }
    const AreaRegistry &areas() const { return m_areas; }

    // The registered destinations of the width, in order.
    static QList<ShellDestination> shellDestinations(const AreaRegistry &areas, bool desktop);
    // The destinations at the current width.
    QList<ShellDestination> destinations() const;
    bool isDesktop() const;

    // Selects the destination at the current width; false when the shell does not show it.
    bool openDestination(Destination destination);

    int selectedPosition() const { return m_selected; }
    int shownPosition() const;
    Destination shownDestination() const;
    // The shown destination's label, as the header shows it.
    QString shownLabel() const;
    QList<Destination> visited() const { return m_visited; }
    // The built page of a destination, or none before its first visit.
    QWidget *pageFor(Destination destination) const;
    ShellScrollController *scrollControllerFor(Destination destination) const
    {
        return m_scrollControllers.value(destination);
    }

    bool paletteOpen() const { return m_paletteOpen; }
    // Replaces how the palette is shown; until a palette exists it closes at once.
    void setCommandPaletteRunner(CommandPaletteRunner runner);
    QCoro::Task<void> openCommandPalette();

    // The header's "Aktualisieren" and F5 while the shell is in front: the core data and what
    // the shown destination fetched itself.
    void refreshShownPage();

    // Passes a lifecycle change of the application to the controller.
    void didChangeAppLifecycleState(AppLifecycleState state);
    AppLifecycleSource *lifecycleSource() const { return m_lifecycle; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<ShellPageStack::Entry> shellPages(bool desktop);
    void rebuild();
    void rebuildOnce();
    void buildChrome(bool desktop);
    void selectDestination(int tappedPosition);
    bool handleCommandPaletteShortcut(QObject *receiver, const QKeyEvent *event);
    ShellScrollController *ensureScrollController(Destination destination);
    QWidget *navigatorRoute() const;

    void refreshCoreData();
    void openNotifications();
    void openCreateSheet();

    AppController &m_controller;
    const AreaRegistry &m_areas;

    // View state.
    int m_selected = 0;
    QList<Destination> m_visited;
    QMap<Destination, ShellScrollController *> m_scrollControllers;
    bool m_paletteOpen = false;
    CommandPaletteRunner m_paletteRunner;

    // Parts.
    QVBoxLayout *m_column;
    QHBoxLayout *m_body;
    std::optional<bool> m_chromeDesktop;
    QPointer<DesktopShellHeader> m_desktopHeader;
    QPointer<DesktopNavigation> m_desktopNavigation;
    QPointer<MobileShellHeader> m_mobileHeader;
    QPointer<MobileBottomNavigation> m_bottomNavigation;
    ShellPageStack *m_stack;
    AdaptiveContentFrame *m_frame;
    AppLifecycleSource *m_lifecycle;
    ViewportTracker *m_viewport;
    bool m_rebuilding = false;
    bool m_rebuildAgain = false;
    // Pages wait for the shell's first frame; see FirstPage.
    bool m_pagesWaitForPaint = false;
    bool m_pagesScheduled = false;
    void buildWaitingPages();
};

} // namespace torvana

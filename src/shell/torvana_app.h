#pragma once

#include "core/app_controller.h"
#include "shell/app_theme.h"
#include "shell/torvana_root.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace torvana {

class AppController;
class AppRouter;
class Navigator;
class SingleInstance;

// The root view of the client. It owns the one controller and the router for the whole
// run: it starts the boot, keeps the theme in step with the selected company's brand,
// and when the root mode changes (signing in or out, finishing the onboarding) it
// closes every page pushed above the first one, except a sign-in link's page at the boot's
// end (it waited for the stored session). Going away disposes of the router and
// then of the controller.
//
// The window's first frame is a bare splash: the theme, the fonts, the boot and the first
// screen follow right after that frame has been painted (or at once when something asks
// for them earlier), so the window appears without waiting for the heavy pages.
class TorvanaApp : public QWidget
{
    Q_OBJECT

public:
    using ControllerFactory = std::function<std::unique_ptr<AppController>()>;

    // The controller of the real program: the session in the keychain, preferences in
    // the user's settings.
    static std::unique_ptr<AppController> createDefaultController();

    explicit TorvanaApp(ControllerFactory createController = &TorvanaApp::createDefaultController,
                        QWidget *parent = nullptr);
    ~TorvanaApp() override;

    AppController &controller() const { return *m_controller; }
    AppRouter &router()
    {
        finishStart();
        return *m_router;
    }
    Navigator *navigator()
    {
        finishStart();
        return m_navigator;
    }
    RootMode rootMode()
    {
        finishStart();
        return m_rootMode;
    }
    const std::optional<TorvanaBrandTheme> &brand()
    {
        finishStart();
        return m_brand;
    }
    const TorvanaTheme &theme()
    {
        finishStart();
        return m_theme;
    }
    // How often a theme was built, the first one included.
    int themeBuilds()
    {
        finishStart();
        return m_themeBuilds;
    }
    // Whether the start after the first frame has run.
    bool started() const { return m_started; }

    // Follows a link from outside (a "torvana:" or web address, or a path); a link of
    // any other kind is ignored.
    void openLink(const QString &link);
    // Follows the links that later starts hand over, and comes to the front for them.
    void receiveLinksFrom(SingleInstance &instance);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Builds the theme, starts the boot and shows the root page; runs once.
    void finishStart();
    // Answers whether the brand changed.
    bool applyBrandTheme();
    void handleBrandChanged();
    void handleRootModeChanged();

    // Registers the bundled fonts (and fills the font database) while the first frame is made;
    // joined before the theme uses them and before the window goes away. Started first: the
    // rest of the start waits for it.
    std::jthread m_fontLoader;
    std::unique_ptr<AppController> m_controller;
    Navigator *m_navigator;
    QWidget *m_startSplash = nullptr;
    bool m_started = false;
    AppRouter *m_router = nullptr;
    RootMode m_rootMode = RootMode::splash;
    std::optional<TorvanaBrandTheme> m_brand;
    TorvanaTheme m_theme;
    int m_themeBuilds = 0;
    QMetaObject::Connection m_brandListener;
    QMetaObject::Connection m_modeListener;
};

} // namespace torvana

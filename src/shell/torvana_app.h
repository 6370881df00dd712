#pragma once

#include "core/app_controller.h"
#include "shell/app_theme.h"
#include "shell/torvana_root.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace torvana {

class AppController;
class AppRouter;
class Navigator;
class SingleInstance;

// The root view of the client. It owns the one controller and the router for the whole
// run: it starts the boot, keeps the theme in step with the selected company's brand,
// and when the root mode changes (signing in or out, finishing the onboarding) it
// closes every page pushed above the first one. Going away disposes of the router and
// then of the controller.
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
    AppRouter &router() const { return *m_router; }
    Navigator *navigator() const { return m_navigator; }
    RootMode rootMode() const { return m_rootMode; }
    const std::optional<TorvanaBrandTheme> &brand() const { return m_brand; }
    const TorvanaTheme &theme() const { return m_theme; }
    // How often a theme was built, the first one included.
    int themeBuilds() const { return m_themeBuilds; }

    // Follows a link from outside (a "torvana:" or web address, or a path); a link of
    // any other kind is ignored.
    void openLink(const QString &link);
    // Follows the links that later starts hand over, and comes to the front for them.
    void receiveLinksFrom(SingleInstance &instance);

private:
    // Answers whether the brand changed.
    bool applyBrandTheme();
    void handleBrandChanged();
    void handleRootModeChanged();

    std::unique_ptr<AppController> m_controller;
    Navigator *m_navigator;
    AppRouter *m_router = nullptr;
    RootMode m_rootMode = RootMode::splash;
    std::optional<TorvanaBrandTheme> m_brand;
    TorvanaTheme m_theme;
    int m_themeBuilds = 0;
    QMetaObject::Connection m_brandListener;
    QMetaObject::Connection m_modeListener;
};

} // namespace torvana

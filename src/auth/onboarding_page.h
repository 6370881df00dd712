#pragma once

#include "auth/onboarding_launch_actions.h"
#include "auth/onboarding_tasks.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppController;
class OnboardingTopBar;
class ViewportTracker;

// The first-run checklist of a new account: the set-up tasks of the selected company with
// their progress, the next task, three ways to start working and signing out. Everything
// shown is derived from the controller whenever it changes; each task or action opens a
// page and, once that page is closed, the core data reload silently.
class OnboardingPage : public QWidget
{
    Q_OBJECT

public:
    // Below this window height the handset layout leaves out the bottom bar.
    static constexpr int kBottomBarMinHeight = 480;
    // The desktop checklist and its progress card stand this far apart.
    static constexpr int kColumnGap = 14;

    explicit OnboardingPage(AppController &controller, QWidget *parent = nullptr);

    bool isRefreshing() const { return m_refreshing; }
    QScrollArea *scrollArea() const { return m_scroll; }
    OnboardingTopBar *topBar() const { return m_topBar; }
    bool showsBottomBar() const;

    // Reloads the core data without a spinner over the page; a second call while one
    // runs does nothing. A failure shows as a snack and leaves what is shown.
    QCoro::Task<void> refresh();
    // Asks before signing out; only a confirmation signs out.
    QCoro::Task<void> confirmLogout();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void scheduleBuild();
    QWidget *desktopContent(const QList<OnboardingTask> &tasks, const QList<OnboardingLaunchAction> &actions);
    QWidget *handsetContent(const QList<OnboardingTask> &tasks, const QList<OnboardingLaunchAction> &actions);
    void buildBottomBar(const std::optional<OnboardingTask> &next);
    void updateBottomBar();
    void updateBackButton();

    std::function<void()> taskAction(const OnboardingTask &task);
    std::function<void()> launchAction(const OnboardingLaunchAction &action);
    // Pushes the page, waits until it is closed, then refreshes.
    QCoro::Task<void> open(std::function<QWidget *()> buildPage);

    AppController &m_controller;
    OnboardingTopBar *m_topBar;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_bottomBar;
    ViewportTracker *m_viewport;
    bool m_refreshing = false;
    bool m_buildQueued = false;
    bool m_wantsBottomBar = false;
};

} // namespace torvana

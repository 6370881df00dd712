/*
 * Builds the onboarding screen from the controller's state and rebuilds it when the controller,
 * the viewport tracker or the palette reports a change. A build derives the tasks and launch
 * actions, picks the desktop or the handset content, swaps it into the scroll area and makes the
 * bottom bar anew. Tasks and launch actions become callbacks that push a page through open, which
 * refreshes the core data afterwards. Controller changes are folded into one queued build. The
 * coroutines can outlive the page while they wait, so they hold a QPointer to it and check it
 * before they touch members again.
 */
#include "auth/onboarding_page.h"

#include "auth/onboarding_done_row.h"
#include "auth/onboarding_next_card.h"
#include "auth/onboarding_progress_bar.h"
#include "auth/onboarding_progress_card.h"
#include "auth/onboarding_task_card.h"
#include "auth/onboarding_top_bar.h"
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/action_row.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/feedback.h"
#include "kit/guarded_run.h"
#include "kit/list_group_header.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_header.h"
#include "kit/responsive_editor_action_bar.h"
#include "kit/section_card.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Vertical space that closes each group of the handset layout.
constexpr int kGroupGap = 20;

// The accessible description tells assistive technology that this label is a heading, which its
// look alone would not convey.
QLabel *groupHeader(const QString &label, QWidget *parent)
{
    auto *header = new ListGroupHeader(label, parent);
    header->setAccessibleDescription(QStringLiteral("Überschrift"));
    return header;
}

} // namespace

// The order matters: build reads m_viewport and fills m_column, m_topBar and m_scroll, so all four
// must be set before the call at the end. The top bar and the scroll area are created once and
// survive every rebuild; only the scroll area's content and the bottom bar are replaced.
OnboardingPage::OnboardingPage(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_topBar(new OnboardingTopBar(this)),
      m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("onboarding-page"));
    setAccessibleName(QStringLiteral("Einrichtung"));

    m_scroll->setObjectName(QStringLiteral("onboarding-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // Neither the scroll area nor its viewport fills itself, so the colour from paintEvent shows
    // through behind the content.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_topBar);
    m_column->addWidget(m_scroll, 1);

    connect(m_topBar, &OnboardingTopBar::backRequested, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->remove(this);
    });
    connect(m_topBar, &OnboardingTopBar::refreshRequested, this, [this] { refresh(); });
    connect(m_topBar, &OnboardingTopBar::signOutRequested, this, [this] { confirmLogout(); });
    // F5: the desktop counterpart of pulling the list down.
    new PageRefresh(this, [this] { refresh(); });

    m_viewport = new ViewportTracker(this, [this] { build(); });
    // Goes through the queue instead of calling build directly, because the signal can arrive
    // while a row of the current content is still handling its click.
    connect(&controller, &AppController::changed, this, &OnboardingPage::scheduleBuild);
    build();

    // Once the page is up, bring what it shows up to date, unless a load already runs.
    QTimer::singleShot(0, this, [this] {
        if (!m_controller.loading())
            refresh();
    });
}

void OnboardingPage::scheduleBuild()
{
    // Several changes in a row rebuild once; a row's own click may be what changed it.
    if (m_buildQueued)
        return;
    // The flag is cleared before build runs, so a change that arrives during the build queues
    // another one instead of being lost. Three changes within one pass of the event loop thus give
    // one build. With the page as context object, Qt drops the queued call if the page is
    // destroyed first.
    m_buildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_buildQueued = false;
            build();
        },
        Qt::QueuedConnection);
}

// Nothing is patched in place: the tasks, the actions and the top bar's title are read afresh from
// the controller each time. The page therefore holds no copy of the data that could go stale, and
// state that must survive a rebuild has to live in a member.
void OnboardingPage::build()
{
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    const QList<OnboardingTask> tasks = onboardingTasks(company, m_controller.serviceTemplateCount());
    const QList<OnboardingLaunchAction> actions = onboardingLaunchActions(
        m_controller.customerCount(), m_controller.invoiceCount(), m_controller.offerCount());
    const bool desktop = m_viewport->isDesktop();

    const QString companyName =
        company ? asString(company->value(QStringLiteral("name"))).trimmed() : QString();
    m_topBar->setTitle(QStringLiteral("Einrichtung"), companyName, !desktop);
    // A build can fall into a running refresh, so the top bar is given the current state again.
    m_topBar->setRefreshing(m_refreshing);

    // The new content replaces the old one where the reader was.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // setWidget would delete the previous content at once. Taking it out first and using
    // deleteLater keeps it alive until control is back in the event loop, in case one of its
    // widgets is still on the call stack. Hiding it avoids a stray frame of old content.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    QWidget *content = desktop ? desktopContent(tasks, actions) : handsetContent(tasks, actions);
    m_scroll->setWidget(content);
    // The scroll bar holds the value to its range, so content that became shorter ends up at its
    // last position rather than beyond it.
    m_scroll->verticalScrollBar()->setValue(scrolled);

    // The bottom bar only ever names a required task.
    buildBottomBar(desktop ? std::nullopt : onboardingNextTask(tasks, true));
}

// Puts the progress card to the left of the task cards and the launch actions below both. The
// returned widget has no parent yet; the scroll area takes ownership of it in build.
QWidget *OnboardingPage::desktopContent(const QList<OnboardingTask> &tasks,
                                        const QList<OnboardingLaunchAction> &actions)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("onboarding-content"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(adaptivePagePadding(AppViewportClass::desktop));
    column->setSpacing(0);

    column->addWidget(
        new PageHeader(QStringLiteral("Einrichtung"),
                       QStringLiteral("Unternehmen und freigeschaltete Abläufe sauber starten."), content));

    // Called without the flag that the handset layout passes, so an optional task may also be
    // offered as the next one here.
    const std::optional<OnboardingTask> next = onboardingNextTask(tasks);
    auto *row = new QHBoxLayout;
    row->setSpacing(kColumnGap);
    // Without a next task the callback stays empty; the card then shows its note and makes no
    // button. The card has a fixed width, so the list beside it takes the rest of the row.
    row->addWidget(new OnboardingProgressCard(onboardingProgress(tasks), next,
                                              next ? taskAction(*next) : std::function<void()>(), content),
                   0, Qt::AlignTop);
    auto *list = new QVBoxLayout;
    list->setSpacing(10);
    for (const OnboardingTask &task : tasks)
        list->addWidget(new OnboardingTaskCard(task, taskAction(task), content));
    row->addLayout(list, 1);
    column->addLayout(row);
    column->addSpacing(14);

    auto *launch = new SectionCard(QStringLiteral("Weiterarbeiten"), {}, content);
    launch->setObjectName(QStringLiteral("onboarding-launch-actions"));
    for (const OnboardingLaunchAction &action : actions) {
        auto *actionRow =
            new ActionRow(action.icon, action.title, action.detail, launchAction(action), launch);
        actionRow->setObjectName(action.key);
        launch->addWidget(actionRow);
    }
    column->addWidget(launch);
    column->addStretch(1);
    return content;
}

// Sorts each task into one place. Optional tasks go to "Optional" whether done or not, required
// ones that are done go to "Erledigt", and the remaining ones go to "Offen" unless they are the
// next task. For example, with task 1 done, 2 and 3 open, 4 optional and 2 as the next one, task 2
// stands on its own card, 3 under "Offen", 1 under "Erledigt" and 4 under "Optional".
QWidget *OnboardingPage::handsetContent(const QList<OnboardingTask> &tasks,
                                        const QList<OnboardingLaunchAction> &actions)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("onboarding-content"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(0);
    const PrimaryTones tones = themePrimaryTones(this);

    const OnboardingProgress progress = onboardingProgress(tasks);
    auto *count = new TextLabel(progress.doneText(), content);
    count->setObjectName(QStringLiteral("onboarding-progress-text"));
    count->setTextFont(18, 700);
    count->setTextColor(colors::ink);
    count->setAccessibleDescription(QStringLiteral("Überschrift"));
    column->addWidget(count);
    column->addSpacing(10);
    column->addWidget(new OnboardingProgressBar(progress.fraction, tones.primary, content));
    column->addSpacing(10);
    auto *remaining = new TextLabel(progress.remainingText(), content);
    remaining->setObjectName(QStringLiteral("onboarding-remaining-text"));
    remaining->setTextFont(14, 400);
    remaining->setTextColor(colors::muted);
    column->addWidget(remaining);
    column->addSpacing(kGroupGap);

    // An optional task is no next step on a handset; it waits in its own group.
    const std::optional<OnboardingTask> next = onboardingNextTask(tasks, true);
    if (next) {
        column->addWidget(groupHeader(QStringLiteral("Als Nächstes"), content));
        column->addSpacing(8);
        column->addWidget(new OnboardingNextCard(*next, taskAction(*next), content));
        column->addSpacing(kGroupGap);
    }

    QList<AppMenuRow *> open;
    // These two groups are made before it is known whether they get rows, and without a parent.
    // Until the loop further down adopts or deletes them, nothing else owns them, so an early
    // return in between would leak them.
    auto *done = new AppMenuGroup(QStringLiteral("Erledigt"));
    auto *optional = new AppMenuGroup(QStringLiteral("Optional"));
    bool anyDone = false;
    bool anyOptional = false;
    for (const OnboardingTask &task : tasks) {
        if (task.optional) {
            anyOptional = true;
            if (task.done) {
                optional->addRow(createOnboardingDoneRow(task, taskAction(task)));
            } else {
                AppMenuRow::Options options;
                options.subtitle = task.description;
                // A task that is not enabled gets neither a tap handler nor a chevron, so the row
                // does not look as if it led anywhere.
                if (task.enabled)
                    options.onTap = taskAction(task);
                options.chevron = task.enabled;
                options.key = QStringLiteral("onboarding-optional-%1").arg(task.number);
                // The row's label joins title and action: a title "Vorlagen" with the action label
                // "Anlegen" reads "Vorlagen anlegen".
                optional->addRow(new AppMenuRow(task.icon,
                                                task.title + QLatin1Char(' ') + task.actionLabel.toLower(),
                                                std::move(options)));
            }
        } else if (task.done) {
            anyDone = true;
            // The next task cannot reach the branch below, since its number is compared there;
            // without that check it would appear both on its card and under "Offen".
            done->addRow(createOnboardingDoneRow(task, taskAction(task)));
        } else if (!next || task.number != next->number) {
            AppMenuRow::Options options;
            if (task.enabled) {
                options.subtitle = task.description;
                options.onTap = taskAction(task);
            } else {
                // A locked row explains why it is locked in place of its description.
                options.subtitle = QStringLiteral("Wird nach dem Anlegen des Unternehmens freigeschaltet.");
                options.chevron = false;
            }
            options.key = QStringLiteral("onboarding-open-%1").arg(task.number);
            open.append(new AppMenuRow(task.icon, task.title, std::move(options)));
        }
    }
    if (!open.isEmpty()) {
        auto *group = new AppMenuGroup(QStringLiteral("Offen"), open, content);
        group->setObjectName(QStringLiteral("onboarding-group-open"));
        column->addWidget(group);
        column->addSpacing(kGroupGap);
    }
    // The order of this list is the order on screen, after "Offen". An empty group is deleted here
    // because it has no parent to do so; a filled one is handed to the content, which owns it from
    // then on.
    for (auto [group, any, key] : {std::tuple(done, anyDone, "onboarding-group-done"),
                                   std::tuple(optional, anyOptional, "onboarding-group-optional")}) {
        if (!any) {
            delete group;
            continue;
        }
        group->setParent(content);
        group->setObjectName(QLatin1String(key));
        column->addWidget(group);
        column->addSpacing(kGroupGap);
    }

    column->addWidget(groupHeader(QStringLiteral("Weiterarbeiten"), content));
    column->addSpacing(8);
    QList<AppMenuRow *> launchRows;
    for (const OnboardingLaunchAction &action : actions) {
        AppMenuRow::Options options;
        options.subtitle = action.detail;
        options.onTap = launchAction(action);
        options.key = action.key;
        launchRows.append(new AppMenuRow(action.icon, action.title, std::move(options)));
    }
    auto *launch = new AppMenuGroup(QString(), launchRows, content);
    launch->setObjectName(QStringLiteral("onboarding-launch-actions"));
    column->addWidget(launch);
    column->addStretch(1);
    return content;
}

// Takes the bar of the previous build out of the layout and makes a new one only if there is a
// next task. On the desktop build passes no task, so the bar disappears when the layout switches.
void OnboardingPage::buildBottomBar(const std::optional<OnboardingTask> &next)
{
    if (m_bottomBar) {
        m_column->removeWidget(m_bottomBar);
        m_bottomBar->hide();
        m_bottomBar->deleteLater();
    }
    // Until its deferred deletion the old bar is still reachable through m_bottomBar. With this
    // flag false, a resize in that interval keeps it hidden instead of bringing it back.
    m_wantsBottomBar = next.has_value();
    if (!next)
        return;
    QPushButton *action = createButton(next->actionLabel, ButtonVariant::filled);
    action->setObjectName(QStringLiteral("onboarding-next-action"));
    // taskAction returns an empty function for a task that is not enabled. The button is disabled
    // by the same condition, so that function is not called.
    action->setEnabled(next->enabled);
    connect(action, &QPushButton::clicked, this, taskAction(*next));
    auto *bar =
        new ResponsiveEditorActionBar(action, nullptr, QStringLiteral("Nächster Schritt"), next->title, this);
    bar->setObjectName(QStringLiteral("onboarding-bottom-bar"));
    m_bottomBar = bar;
    m_column->addWidget(bar);
    updateBottomBar();
}

// Measures the window, not the page, whose own height also depends on what surrounds it. A window
// 480 high shows the bar, one of 479 hides it.
void OnboardingPage::updateBottomBar()
{
    if (m_bottomBar)
        m_bottomBar->setVisible(m_wantsBottomBar && window()->height() >= kBottomBarMinHeight);
}

// isHidden asks only about the bar itself, so the answer holds even while the page is not on
// screen, where isVisible would be false.
bool OnboardingPage::showsBottomBar() const
{
    return m_bottomBar && !m_bottomBar->isHidden();
}

// Returns an empty function for a task that is not enabled, which callers use as the sign that
// there is nothing to open. The page is built only on the tap, not here.
std::function<void()> OnboardingPage::taskAction(const OnboardingTask &task)
{
    if (!task.enabled)
        return {};
    AppController *controller = &m_controller;
    std::function<QWidget *()> buildPage;
    switch (task.target) {
    case OnboardingTaskTarget::companyEditor:
        // The section is copied because the task is only a reference and may be gone by the time
        // of the tap. The company is asked for at that moment too, so the editor gets the current
        // one.
        buildPage = [controller, section = task.section] {
            return createCompanyEditorPage(*controller, controller->selectedCompany(), section, true);
        };
        break;
    case OnboardingTaskTarget::invoiceDesigner:
        buildPage = [controller] { return createInvoiceDesignerPage(*controller); };
        break;
    case OnboardingTaskTarget::serviceTemplates:
        buildPage = [controller] { return createServiceTemplatesPage(*controller); };
        break;
    }
    return [this, buildPage] { open(buildPage); };
}

// Unlike taskAction this never returns an empty function: the entries stay tappable without a
// company, and the check runs on the tap, against the selection at that moment.
std::function<void()> OnboardingPage::launchAction(const OnboardingLaunchAction &action)
{
    AppController *controller = &m_controller;
    std::function<QWidget *()> buildPage;
    switch (action.target) {
    case OnboardingLaunchTarget::customerEditor:
        buildPage = [controller] { return createCustomerEditorPage(*controller); };
        break;
    case OnboardingLaunchTarget::customerList:
        buildPage = [controller] { return createCustomerListPage(*controller, false); };
        break;
    case OnboardingLaunchTarget::invoiceEditor:
        buildPage = [controller] { return createInvoiceEditorPage(*controller); };
        break;
    case OnboardingLaunchTarget::invoiceList:
        buildPage = [controller] { return createInvoiceListPage(*controller, false); };
        break;
    case OnboardingLaunchTarget::offerEditor:
        buildPage = [controller] { return createOfferEditorPage(*controller); };
        break;
    case OnboardingLaunchTarget::offerList:
        buildPage = [controller] { return createOfferListPage(*controller, false); };
        break;
    }
    return [this, buildPage] {
        // Documents and customers belong to a company.
        if (!m_controller.selectedCompanyId()) {
            snack(this, QStringLiteral("Leg zuerst ein Unternehmen an."), FeedbackSeverity::warning);
            return;
        }
        open(buildPage);
    };
}

// The function is taken by value, so the coroutine keeps its own copy even if a rebuild destroys
// the row that started it. Inside, build names the local function and not the member of the same
// name.
QCoro::Task<void> OnboardingPage::open(std::function<QWidget *()> buildPage)
{
    QPointer<OnboardingPage> self(this);
    const std::function<QWidget *()> build = std::move(buildPage);
    QWidget *page = build();
    co_await push(this, page);
    // The page may have been destroyed while the pushed one was open; refresh would then run on a
    // dead object.
    if (!self)
        co_return;
    co_await refresh();
}

// m_refreshing is set before the first wait, so a second call sees it and returns without starting
// another load. It is reset after the wait only if the page still exists.
QCoro::Task<void> OnboardingPage::refresh()
{
    QPointer<OnboardingPage> self(this);
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    m_topBar->setRefreshing(true);
    CoreLoadOptions options;
    options.silent = true;
    QCoro::Task<void> load = m_controller.loadCoreData(options);
    const QString fallback = defaultSnackFallback;
    co_await runWithErrorSnack(this, std::move(load), fallback);
    if (!self)
        co_return;
    m_refreshing = false;
    m_topBar->setRefreshing(false);
}

// The answer has three states: confirmed, declined and dismissed without an answer. Comparing with
// true lets only the first through, as an empty optional is unequal to true. The controller is
// held in a local so that signing out needs nothing from the page.
QCoro::Task<void> OnboardingPage::confirmLogout()
{
    QPointer<OnboardingPage> self(this);
    AppController *controller = &m_controller;
    ConfirmDialogOptions options;
    options.destructive = true;
    const QString confirmLabel = QStringLiteral("Abmelden");
    const QString message = QStringLiteral("Dein Einrichtungsfortschritt bleibt im Unternehmen gespeichert.");
    const QString title = QStringLiteral("Jetzt abmelden?");
    const std::optional<bool> answer = co_await confirmDialog(this, confirmLabel, message, title, options);
    // Dismissing the question is no confirmation.
    if (!self || answer != true)
        co_return;
    co_await controller->logout();
}

// The back button depends on where the page sits, which is unknown in the constructor; being
// reparented or shown are the moments to look again.
bool OnboardingPage::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        updateBackButton();
    return QWidget::event(event);
}

// Shows the button only if the direct parent is a navigator with more than one page and this page
// is not its first. At index 1 of two pages it shows; at index 0 it stays hidden, even with
// another page above.
void OnboardingPage::updateBackButton()
{
    // Opened from the More page it stands above the shell; as the root's screen it is the first page.
    auto *navigator = qobject_cast<Navigator *>(parentWidget());
    m_topBar->setBackVisible(navigator && navigator->depth() > 1 && navigator->pageAt(0) != this);
}

// A change of the window's height usually reaches the page as a resize, so the height limit for
// the bottom bar is checked again here.
void OnboardingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateBottomBar();
}

void OnboardingPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Tiles take the theme's tones when they are made: a new brand colour rebuilds them.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        scheduleBuild();
}

void OnboardingPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

} // namespace torvana

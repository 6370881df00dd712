/*
 * Builds the start page from the controller's data, in a desktop or a handset arrangement, and
 * replaces the whole body on a change instead of updating its widgets in place. Controller
 * signals, resizes across the layout boundary and finished offer loads lead to scheduleRebuild(),
 * which runs rebuild() on a later turn of the event loop. Offer totals and expiring offers are
 * fetched by loadOfferMetrics() into members that rebuild() reads; the other figures come from the
 * controller. Taps lead to the open functions, which switch to a destination or push a page and
 * then reload the core data.
 */
#include "dashboard/overview_page.h"

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/page_result.h"
#include "dashboard/dashboard_api.h"
#include "dashboard/dashboard_greeting.h"
#include "dashboard/overview_cards.h"
#include "dashboard/overview_revenue_charts.h"
#include "dashboard/overview_rules.h"
#include "dashboard/start_page_elements.h"
#include "documents/document_contract.h"
#include "documents/invoice_status_rules.h"
#include "documents/offer_status_rules.h"
#include "kit/area_glyphs.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/document_list_card.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/info_box.h"
#include "kit/navigation.h"
#include "kit/page_scroll_area.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

// What one rebuild computed from the controller.
struct OverviewBuild
{
    OverviewFigureInput input;
    // Stays default constructed when rebuild() puts the figures off to a second pass, so read it
    // only where that pass is known to have computed it.
    OverviewFigures figures;
    // True when there is at least one company and one of them is selected.
    bool hasCompany = false;
};

namespace {

// Compared with the width of the split itself, not of the window: 980 gives two columns, 979 gives
// one.
constexpr int kOverviewWideContent = 980;
const QString kOverviewTitle = QStringLiteral("Übersicht");

// The desktop's tasks, quick actions and revenue: revenue (5 parts) beside tasks over quick
// actions (4 parts) from 980 wide, else one column with revenue last.
class OverviewDesktopSplit : public QWidget
{
public:
    // Takes the three panels over as children, so they live as long as the split. The first
    // arrangement follows the parent's width, because the split has no real width of its own yet;
    // without a parent it starts as one column.
    OverviewDesktopSplit(QWidget *revenue, QWidget *tasks, QWidget *quick, QWidget *parent)
        : QWidget(parent), m_revenue(revenue), m_tasks(tasks), m_quick(quick)
    {
        setObjectName(QStringLiteral("overview-desktop-split"));
        for (QWidget *part : {m_revenue, m_tasks, m_quick})
            part->setParent(this);
        arrange(parent && parent->width() >= kOverviewWideContent);
    }

    bool isSideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Rearranges only when the width crosses the limit: going from 1100 to 1000 keeps the
        // layout, going from 1000 to 970 replaces it.
        const bool wide = event->size().width() >= kOverviewWideContent;
        if (wide != m_sideBySide || !m_arranged)
            arrange(wide);
    }

private:
    void arrange(bool sideBySide)
    {
        m_sideBySide = sideBySide;
        m_arranged = true;
        // A widget accepts a new layout only after its old one is gone. Deleting the layout takes
        // the nested side column with it but leaves the three panels alive, since they belong to
        // the split.
        delete layout();
        if (sideBySide) {
            auto *row = new QHBoxLayout(this);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(16);
            // The stretch factors 5 and 4 share the width left after the gap: at 1000 that is 984,
            // so about 547 for the revenue and 437 for the side column. The top alignment keeps
            // the card at its own height when the side column is taller.
            row->addWidget(m_revenue, 5, Qt::AlignTop);
            auto *side = new QVBoxLayout;
            side->setSpacing(16);
            side->addWidget(m_tasks);
            side->addWidget(m_quick);
            // Takes up spare height when the revenue card is the taller side, so that the two
            // panels stay together at the top.
            side->addStretch(1);
            row->addLayout(side, 4);
        } else {
            auto *column = new QVBoxLayout(this);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(16);
            column->addWidget(m_tasks);
            column->addWidget(m_quick);
            column->addWidget(m_revenue);
        }
    }

    QWidget *m_revenue;
    QWidget *m_tasks;
    QWidget *m_quick;
    // The arrangement now in place, which resizeEvent() compares with the one the new width asks
    // for.
    bool m_sideBySide = false;
    bool m_arranged = false;
};

// The desktop's key figures and the revenue card's usual heights, held by their placeholders
// until the figures are in, so that the panels beside and below them stay where they are.
constexpr int kOverviewMetricCount = 4;
constexpr int kOverviewMetricTileHeight = 110;
constexpr int kOverviewRevenueCardHeight = 343;

// Returns an empty card without a parent; the grid or split it is handed to has to adopt it.
QWidget *overviewFigurePlaceholder(int height)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("overview-figure-placeholder"));
    card->setFixedHeight(height);
    return card;
}

// An invalid colour means that the hint asks for none, and the caller then keeps the card's own
// colour. That covers a missing hint as well as the other tones.
QColor overviewDueHintColor(const std::optional<InvoiceDueHint> &hint)
{
    if (hint && hint->tone == InvoiceDueHintTone::error)
        return colors::red;
    if (hint && hint->tone == InvoiceDueHintTone::warning)
        return colors::amber;
    return QColor();
}

// A failure stays with the controller as its last error, which the page shows.
QCoro::Task<void> overviewStartCoreLoad(AppController &controller)
{
    // The caller discards the task, so nobody is left to receive an exception; it has to end here.
    try {
        CoreLoadOptions options;
        co_await controller.loadCoreData(options);
    } catch (...) {
    }
}

} // namespace

OverviewPage::OverviewPage(AppController &controller, OpenDestination openDestination, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_openDestination(std::move(openDestination)),
      m_scroll(new PageScrollArea(this, &startPagePadding))
{
    setObjectName(QStringLiteral("overview-page"));
    setAccessibleName(kOverviewTitle);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scroll);
    // The stretch stays the last item of the content layout. rebuild() inserts the body above it,
    // so a short body keeps to the top of the page.
    m_scroll->contentLayout()->addStretch(1);
    connect(&m_controller, &AppController::changed, this, [this] {
        handleAppChanged();
        scheduleRebuild();
    });
    // Built once the page is in its window: built here, it would be built for a handset first.
    scheduleRebuild();
    // Runs once control is back in the event loop, so starting the load does not hold up
    // construction. The page is the timer's context object, so the call is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, &OverviewPage::afterFirstFrame);
}

// Starts the core load only when there are no companies and no load is running, so a page created
// over a filled controller reuses that data. The call to handleAppChanged() afterwards covers that
// case, in which no change signal need arrive to fetch the offer figures.
void OverviewPage::afterFirstFrame()
{
    if (m_controller.companies().isEmpty() && !m_controller.loading()) {
        overviewStartCoreLoad(m_controller);
    }
    handleAppChanged();
}

// Catches up on changes that came while the page was hidden. The widget already counts as visible
// here, so the check in handleAppChanged() lets the call through.
void OverviewPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    handleAppChanged();
}

// Decides whether the offer figures are out of date. They are loaded once for each new pair of
// revision and company: after revision 7 of company 3, further signals with the same pair do
// nothing, while revision 8 or another company loads again.
void OverviewPage::handleAppChanged()
{
    // Out of sight (another destination in front, a page above) the offer figures wait until
    // the page is shown again, so that a refresh elsewhere loads nothing for it.
    if (m_controller.loading() || !isVisible())
        return;
    const int revision = m_controller.revision();
    const std::optional<qint64> company = m_controller.selectedCompanyId();
    if (revision == m_lastRevision && company == m_lastCompany)
        return;
    // Noted before the load starts, so signals arriving during the requests do not start it again.
    // A failed load leaves the pair noted too; the next attempt comes with a new pair or through
    // refresh().
    m_lastRevision = revision;
    m_lastCompany = company;
    loadOfferMetrics();
}

// Fetches the two offer pages for the selected company and stores their results together, or not
// at all. The page can be destroyed during either wait, so members may be touched after one only
// once self has been checked.
QCoro::Task<void> OverviewPage::loadOfferMetrics()
{
    QPointer self(this);
    // Taken before the company check, so that losing the selection also outdates a load still
    // under way; its late answer cannot bring back the figures cleared below.
    const int ticket = m_offerLoads.start();
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (!companyId) {
        m_activeOfferTotal.reset();
        m_expiringOfferTotal.reset();
        m_expiringOffers.clear();
        scheduleRebuild();
        co_return;
    }
    // Remembered together with the company id, for comparison once the answers are in.
    const int session = m_controller.sessionGeneration();
    // Both go out at once; the page waits for the two answers.
    QCoro::Task<QJsonValue> activeRequest = fetchActiveOfferPage(m_controller, *companyId);
    QCoro::Task<QJsonValue> expiringRequest = fetchExpiringOfferPage(m_controller, *companyId);
    QJsonValue active;
    QJsonValue expiring;
    bool failed = false;
    try {
        active = co_await std::move(activeRequest);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // The second answer is awaited even if the first request failed, so that its own failure is
    // caught here as well.
    try {
        expiring = co_await std::move(expiringRequest);
    } catch (...) {
        failed = true;
    }
    // A failure keeps the figures of the last answer; an answer for another company,
    // another session or an older query is dropped.
    if (!self || failed || !m_offerLoads.isNewest(ticket) || m_controller.selectedCompanyId() != companyId ||
        m_controller.sessionGeneration() != session)
        co_return;
    // The totals come from the response's own count, not from the number of rows in it. The
    // expiring response serves twice: for its total and for the rows that become tasks and focus
    // items.
    m_activeOfferTotal = PageResult::fromResponse(active, 0, 1).totalItems;
    m_expiringOfferTotal = PageResult::fromResponse(expiring, 0, 1).totalItems;
    m_expiringOffers = dashboardExpiringOffers(pageContent(expiring));
    scheduleRebuild();
}

// Reloads the core data and reports a failure as a snack instead of passing it on. Callers
// therefore carry on after a failed load, and the message is skipped if the page has gone in the
// meantime.
QCoro::Task<void> OverviewPage::reloadCoreData()
{
    QPointer self(this);
    std::exception_ptr failure;
    try {
        CoreLoadOptions options;
        co_await m_controller.loadCoreData(options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        snack(this,
              AppNotice{userFacingErrorMessage(failure, defaultSnackFallback), FeedbackSeverity::error});
}

QCoro::Task<void> OverviewPage::refresh()
{
    QPointer self(this);
    // The core data goes first because loadOfferMetrics() reads the selected company when it
    // starts. Calling it directly passes by the check for a new revision, so a refresh fetches the
    // offers even if nothing else changed.
    co_await reloadCoreData();
    if (!self)
        co_return;
    co_await loadOfferMetrics();
}

// Pushes a page and reloads the core data when the push has completed, so that edits made there
// reach the overview. Callers drop the task and it runs on by itself, hence the check that this
// page still exists.
QCoro::Task<void> OverviewPage::openAndReload(QWidget *page)
{
    QPointer self(this);
    co_await push(this, page);
    if (!self)
        co_return;
    co_await reloadCoreData();
}

// Offers the destination to the callback first; if that returns true, nothing more happens here.
// Without a callback, or if it declines, the area is pushed as a page of its own. The page comes
// as a builder so that none is created when the callback takes over.
void OverviewPage::openArea(Destination destination, const std::function<QWidget *()> &build)
{
    if (m_openDestination && m_openDestination(destination))
        return;
    openAndReload(build());
}

void OverviewPage::openInvoices()
{
    openArea(Destination::invoices, [this] { return createInvoiceListPage(m_controller, false); });
}

void OverviewPage::openOffers()
{
    openArea(Destination::offers, [this] { return createOfferListPage(m_controller, false); });
}

void OverviewPage::openCustomers()
{
    openArea(Destination::customers, [this] { return createCustomerListPage(m_controller, false); });
}

// Overdue invoices lead to the dunning area whether or not the focus names a document. The other
// kinds open the named document, or the matching list if there is none: a due invoice focus with
// id 42 opens invoice 42, one without an id opens the invoice list.
void OverviewPage::openFocus(const DashboardFocus &focus)
{
    switch (focus.kind) {
    case DashboardFocusKind::overdueInvoices:
        openArea(Destination::dunning, [this] { return createDunningPage(m_controller, false); });
        return;
    case DashboardFocusKind::bouncedInvoiceEmails:
    case DashboardFocusKind::dueInvoices:
    case DashboardFocusKind::draftInvoices:
        if (focus.documentId)
            openAndReload(createInvoiceDetailPage(m_controller, *focus.documentId, false, false));
        else
            openInvoices();
        return;
    case DashboardFocusKind::bouncedOfferEmails:
    case DashboardFocusKind::expiringOffers:
        if (focus.documentId)
            openAndReload(createOfferDetailPage(m_controller, *focus.documentId));
        else
            openOffers();
        return;
    }
}

// A task names one document, so this goes straight to its detail page; every kind other than
// invoice is treated as an offer.
void OverviewPage::openTask(const DashboardTask &task)
{
    if (task.kind == DashboardTaskKind::invoice)
        openAndReload(createInvoiceDetailPage(m_controller, task.documentId, false, false));
    else
        openAndReload(createOfferDetailPage(m_controller, task.documentId));
}

// Takes the target as an int that must hold an OverviewTarget value; the callers in this class
// cast from that enum. The value none does nothing.
void OverviewPage::openTarget(int target)
{
    switch (OverviewTarget(target)) {
    case OverviewTarget::invoices:
        openInvoices();
        return;
    case OverviewTarget::offers:
        openOffers();
        return;
    case OverviewTarget::customers:
        openCustomers();
        return;
    case OverviewTarget::checklist:
        openAndReload(createOnboardingPage(m_controller));
        return;
    case OverviewTarget::newCustomer:
        openAndReload(createCustomerEditorPage(m_controller));
        return;
    case OverviewTarget::newInvoice:
        openAndReload(createInvoiceEditorPage(m_controller));
        return;
    case OverviewTarget::none:
        return;
    }
}

void OverviewPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a switch between desktop and handset needs a new body. For other width changes the
    // split rearranges itself.
    if (isDesktopLayout(this) != m_builtDesktop)
        scheduleRebuild();
}

void OverviewPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

void OverviewPage::scheduleRebuild()
{
    // Several changes in one turn of the event loop rebuild once.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change reported while it runs can queue another
        // one.
        m_rebuildPending = false;
        rebuild();
    });
}

// Builds the heading row. With the guide, the subtitle is a prompt to begin; otherwise it is
// today's date, followed on a handset by the company name if that is not blank. The button for a
// new invoice is added only on request, which rebuild() makes for a desktop with a selected
// company and no guide.
QWidget *OverviewPage::greeting(bool desktop, bool guide, bool withAction, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("overview-greeting"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(desktop ? 4 : 2);
    // Without a user the name is looked up in an empty object, so the title is still built.
    const QJsonObject user = m_controller.user().value_or(QJsonObject());
    auto *title = new TextLabel(overviewGreetingTitle(greetingNameFor(user)), box);
    title->setObjectName(QStringLiteral("overview-greeting-title"));
    title->setTextFont(desktop ? 28 : 20, 700);
    title->setLineHeight(desktop ? 1.1 : 1.25);
    title->setTextColor(colors::ink);
    title->setWrapping(true);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    texts->addWidget(title);

    QString subtitle;
    if (guide) {
        subtitle = QStringLiteral("Starte mit dem nächsten Schritt.");
    } else {
        subtitle = overviewDateLabel(Clock::today());
        const QString companyName =
            text(m_controller.selectedCompany().value_or(QJsonObject()), "name").trimmed();
        if (!desktop && !companyName.isEmpty())
            subtitle += QStringLiteral(" · ") + companyName;
    }
    auto *subtitleLabel = new TextLabel(subtitle, box);
    subtitleLabel->setObjectName(QStringLiteral("overview-greeting-subtitle"));
    subtitleLabel->setTextFont(desktop ? 15 : 14, desktop ? 700 : 400);
    subtitleLabel->setTextColor(colors::muted);
    subtitleLabel->setWrapping(true);
    if (!desktop)
        subtitleLabel->setLineHeight(1.45);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);

    if (withAction) {
        QPushButton *create =
            createButton(QStringLiteral("Rechnung erstellen"), ButtonVariant::filled, IconKind::add, box);
        create->setObjectName(QStringLiteral("overview-create-invoice"));
        create->setMinimumHeight(44);
        connect(create, &QPushButton::clicked, this,
                [this] { openAndReload(createInvoiceEditorPage(m_controller)); });
        row->addWidget(create, 0, Qt::AlignVCenter);
    }
    return box;
}

// Works in four steps: gather the input, settle the state, build a new body for that state and
// swap it for the old one. It starts no load itself, so it can run as often as changes call for
// it.
void OverviewPage::rebuild()
{
    m_rebuildPending = false;
    // The panel waited for belongs to the body about to be replaced. Forgetting it keeps a late
    // paint of that panel from asking for one more rebuild.
    m_figuresAfterPaintOf = nullptr;
    const bool desktop = isDesktopLayout(this);
    m_builtDesktop = desktop;
    // Kept before m_state is overwritten, because the desktop branch below needs to know what the
    // user saw until now.
    const State shownState = m_state;

    OverviewBuild build;
    OverviewFigureInput &input = build.input;
    input.invoices = m_controller.dashboardInvoices();
    input.offers = m_controller.dashboardOffers();
    input.expiringOffers = m_expiringOffers;
    input.invoicesLoadedInFull = m_controller.allInvoices().has_value();
    input.invoiceCount = m_controller.invoiceCount();
    input.offerCount = m_controller.offerCount();
    input.customerCount = m_controller.customerCount();
    input.activeOfferTotal = m_activeOfferTotal;
    input.expiringOfferTotal = m_expiringOfferTotal;

    const bool hasCompanies = !m_controller.companies().isEmpty();
    build.hasCompany = hasCompanies && m_controller.selectedCompanyId().has_value();
    const bool loading = m_controller.loading();
    const bool hasDocument = input.invoiceCount >= 1 || input.offerCount > 0;
    const QList<FirstUseStep> steps = overviewFirstUseSteps(input.customerCount, hasDocument);
    // A negative step means that no first step is left to do. The guide also stays away while
    // loading, when the counts may not be complete.
    const bool showGuide = build.hasCompany && !loading && firstUseCurrentStep(steps) >= 0;

    // Loading and error count only while there are no companies. Once companies are there, a
    // reload or a failed load keeps the guide or the dashboard on screen instead of replacing it
    // with a skeleton or a message.
    if (!hasCompanies && loading)
        m_state = State::loading;
    else if (!hasCompanies && m_controller.lastError())
        m_state = State::error;
    else if (!hasCompanies)
        m_state = State::noCompany;
    else if (showGuide)
        m_state = State::firstUse;
    else
        m_state = State::dashboard;

    auto *body = new QWidget(m_scroll->content());
    body->setObjectName(QStringLiteral("overview-body"));
    // The sections choose their arrangement from the width of the body they are built in. A new
    // widget is 100 pixels wide: built in that, the split and the tile grid would start in one
    // column, and the first layout after the rebuild would squeeze those heights into the
    // page until their resize handlers had arranged them again.
    const QMargins padding = m_scroll->contentLayout()->contentsMargins();
    // With a content width of 1000 and margins of 16 on each side the body gets 968, which is
    // below 980, so the split starts in one column although the page itself is wider.
    const int bodyWidth = m_scroll->content()->width() - padding.left() - padding.right();
    if (bodyWidth > 0)
        body->resize(bodyWidth, body->height());
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(greeting(desktop, showGuide, desktop && build.hasCompany && !showGuide, body));
    column->addSpacing(16);

    switch (m_state) {
    case State::loading:
        column->addWidget(new DataListSkeleton(3, QStringLiteral("Übersicht wird geladen"), body));
        break;
    case State::error: {
        // The retry callback holds a guarded pointer, so it does nothing if the page is gone when
        // it is called.
        const QPointer self(this);
        auto *error = new DataListError(
            userFacingErrorMessage(*m_controller.lastError(),
                                   QStringLiteral("Bitte prüfe deine Verbindung und versuche es erneut.")),
            [self] {
                if (self)
                    self->refresh();
            },
            body);
        error->setObjectName(QStringLiteral("overview-error"));
        column->addWidget(error);
        break;
    }
    case State::noCompany:
    case State::firstUse:
    // These states share one path. Without a company the notice comes first, and a desktop still
    // gets its sections below it, while a handset shows the notice alone. The guide replaces the
    // sections in both layouts.
    case State::dashboard: {
        if (!hasCompanies) {
            QPushButton *create =
                createButton(QStringLiteral("Unternehmen anlegen"), ButtonVariant::filled, IconKind::add);
            create->setObjectName(QStringLiteral("overview-create-company"));
            connect(create, &QPushButton::clicked, this,
                    [this] { openAndReload(createCompaniesPage(m_controller)); });
            auto *notice = new InfoBox(IconKind::business, QStringLiteral("Kein Unternehmen"),
                                       QStringLiteral("Leg zuerst ein Unternehmen an."), create, body);
            notice->setObjectName(QStringLiteral("overview-no-company"));
            column->addWidget(notice);
            column->addSpacing(16);
        }
        if (showGuide) {
            auto *guide = new FirstUseGuide(
                steps, [this](OverviewTarget target) { openTarget(int(target)); }, body);
            column->addWidget(guide);
        } else if (desktop) {
            // Coming from the loading state, what needs doing shows first; the figures over
            // every document follow right after that frame.
            const bool withFigures = shownState == State::dashboard || !hasCompanies;
            if (withFigures)
                build.figures = overviewFigures(input);
            addDesktopSections(column, build, withFigures, body);
        } else if (hasCompanies) {
            build.figures = overviewFigures(input);
            addHandsetSections(column, build, body);
        }
        break;
    }
    }
    // Index 0 puts the new body above the old one and the closing stretch.
    m_scroll->contentLayout()->insertWidget(0, body);
    // The new build takes the old one's place in the same turn: a layout would show it only in
    // the next one, and the page would stand empty in between.
    if (m_body) {
        // Hidden, the old body takes no room in the layout during the time until the event loop
        // deletes it.
        m_body->hide();
        m_body->deleteLater();
    }
    if (isVisible())
        body->show();
    m_body = body;
}

// Adds the figure tiles, then the split with revenue, tasks and quick actions. Without figures,
// placeholders stand in for the tiles and the revenue card; tasks and quick actions are complete
// in both passes, as they need only the input.
void OverviewPage::addDesktopSections(QVBoxLayout *column, const OverviewBuild &build, bool withFigures,
                                      QWidget *parent)
{
    QList<QWidget *> tiles;
    if (withFigures) {
        for (const OverviewMetric &metric : overviewMetrics(build.input, build.figures)) {
            // Copied out of the metric, because the click comes long after the loop's reference
            // has ended.
            const int target = int(metric.target);
            tiles.append(new OverviewMetricTile(metric, [this, target] { openTarget(target); }));
        }
    } else {
        for (int i = 0; i < kOverviewMetricCount; ++i)
            tiles.append(overviewFigurePlaceholder(kOverviewMetricTileHeight));
    }
    column->addWidget(new OverviewTileGrid(
        tiles, [](double width) { return overviewMetricColumns(width, 4); }, 10, parent));
    column->addSpacing(16);

    // Created without a parent, like the quick actions panel and the revenue widget below; the
    // split adopts all three.
    auto *tasksPanel = new OverviewPanel(QStringLiteral("Als Nächstes wichtig"));
    tasksPanel->setObjectName(QStringLiteral("overview-tasks"));
    const QList<DashboardTask> tasks = buildDashboardTasks(build.input.invoices, build.input.expiringOffers);
    if (tasks.isEmpty()) {
        auto *done = overviewAllDoneLine(false, nullptr);
        done->setContentsMargins(16, 0, 16, 8);
        tasksPanel->addRow(done);
    } else {
        // Shows at most five rows. With 8 tasks, five rows are followed by a button reading \"3
        // weitere anzeigen\"; with exactly 5 there is no button.
        for (qsizetype i = 0; i < std::min<qsizetype>(5, tasks.size()); ++i) {
            // A copy for the row's callback, since the list is gone when this function returns.
            const DashboardTask task = tasks.at(i);
            tasksPanel->addRow(new DashboardTaskRow(task, [this, task] { openTask(task); }));
        }
        if (tasks.size() > 5)
            tasksPanel->addRow(new OverviewPanelButton(QString::number(tasks.size() - 5) +
                                                           QStringLiteral(" weitere anzeigen"),
                                                       [this] { openInvoices(); }));
    }

    auto *quick = new OverviewPanel(QStringLiteral("Schnell erledigt"));
    quick->setObjectName(QStringLiteral("overview-quick-actions"));
    if (build.hasCompany) {
        quick->addRow(new OverviewQuickActionRow(
            QStringLiteral("Angebot erstellen"), AreaIcon::quoteRequest, colors::green,
            [this] { openAndReload(createOfferEditorPage(m_controller)); }));
        quick->addRow(new OverviewQuickActionRow(
            QStringLiteral("Kunde anlegen"), AreaIcon::personAdd, QColor(0x6D, 0x3B, 0xC4),
            [this] { openAndReload(createCustomerEditorPage(m_controller)); }));
    } else {
        auto *hint = new TextLabel(QStringLiteral("Leg zuerst ein Unternehmen an."));
        hint->setTextFont(14, 400);
        hint->setTextColor(colors::muted);
        hint->setContentsMargins(16, 0, 16, 12);
        quick->addRow(hint);
    }

    QWidget *revenue = withFigures ? static_cast<QWidget *>(new OverviewRevenueCard(build.figures.revenue))
                                   : overviewFigurePlaceholder(kOverviewRevenueCardHeight);
    column->addWidget(new OverviewDesktopSplit(revenue, tasksPanel, quick, parent));
    if (!withFigures) {
        // The first paint of the tasks panel is the sign that the placeholder frame is being
        // drawn; eventFilter() waits for it.
        m_figuresAfterPaintOf = tasksPanel;
        tasksPanel->installEventFilter(this);
    }
}

// Schedules the second pass, with figures, at the first paint of the watched panel. The filter is
// removed at once, so further paints do not repeat it, and the event is passed on, so the panel
// still paints itself.
bool OverviewPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_figuresAfterPaintOf) {
        watched->removeEventFilter(this);
        m_figuresAfterPaintOf = nullptr;
        // The frame is flushed when painting returns; the figures follow on the next turn.
        scheduleRebuild();
    }
    return QWidget::eventFilter(watched, event);
}

// Stacks the handset sections in one column: key figures, focus items, expected payments, revenue
// and recent documents. It reads build.figures throughout, so the caller has to compute them
// first.
void OverviewPage::addHandsetSections(QVBoxLayout *column, const OverviewBuild &build, QWidget *parent)
{
    QList<QWidget *> tiles;
    for (const OverviewKpi &kpi : overviewKpis(build.input, build.figures)) {
        // Stays empty for a figure without a target, so that the tile is given no action.
        std::function<void()> onTap;
        if (kpi.target != OverviewTarget::none) {
            const int target = int(kpi.target);
            onTap = [this, target] { openTarget(target); };
        }
        tiles.append(new OverviewKpiTile(kpi, std::move(onTap)));
    }
    column->addWidget(new OverviewTileGrid(
        tiles, [](double width) { return overviewKpiColumns(width, 4, startTextScale()); }, 12, parent));
    column->addSpacing(16);

    QList<OverviewFocusItem> items;
    for (const DashboardFocus &focus :
         buildDashboardFocus(build.input.invoices, build.input.expiringOffers, build.input.offers,
                             build.input.expiringOfferTotal))
        items.append(overviewFocusItem(focus, [this, focus] { openFocus(focus); }));
    column->addWidget(new OverviewFocusCard(items, parent));
    column->addSpacing(16);

    // One currency, taken from the revenue figures, serves both for sorting open invoices into
    // buckets and for labelling the card.
    const QString currency = build.figures.revenue.currency;
    column->addWidget(new OverviewExpectedPaymentsCard(
        buildExpectedPaymentBuckets(build.figures.openInvoices, currency), currency,
        [this] { openInvoices(); }, parent));
    column->addSpacing(16);
    column->addWidget(new OverviewRevenueChartCard(build.figures.revenue, parent));

    const QList<DashboardRecentDocument> recent =
        dashboardRecentDocuments(build.input.invoices, build.input.offers);
    // Leaves out the heading as well when there is nothing to list. Sections added after this
    // point would be missing in that case too.
    if (recent.isEmpty())
        return;
    column->addSpacing(16);
    column->addWidget(new OverviewSectionHeader(
        QStringLiteral("Zuletzt bearbeitet"), QStringLiteral("Alle Rechnungen"), [this] { openInvoices(); },
        parent));
    for (const DashboardRecentDocument &document : recent) {
        column->addSpacing(8);
        column->addWidget(recentDocumentCard(document, parent));
    }
}

// Turns a recent document into a list card, with generic words in place of a missing customer name
// or number. Offers and invoices share title, amount and id; number, detail, status and tap action
// depend on the kind.
QWidget *OverviewPage::recentDocumentCard(const DashboardRecentDocument &document, QWidget *parent)
{
    const QJsonObject &map = document.document;
    DocumentListCardData data;
    data.title = text(map, "customerName").trimmed();
    if (data.title.isEmpty())
        data.title = QStringLiteral("Kunde");
    QString currency = text(map, "currency").trimmed();
    data.amount = formatMoney(map.value(QStringLiteral("grossAmount")),
                              currency.isEmpty() ? QStringLiteral("EUR") : currency);
    // Read out here so that the tap action holds just the id and does not depend on the document,
    // which belongs to the caller's list.
    const qint64 id = asInt(map.value(QStringLiteral("id")));
    if (document.kind == DashboardTaskKind::offer) {
        const QString number = text(map, "offerNumber").trimmed();
        data.primaryMeta = number.isEmpty() ? QStringLiteral("Angebot") : number;
        data.secondaryMeta = offerMobileListDetail(map);
        if (offerDeadlineIsNear(map))
            data.metaColor = colors::amber;
        data.statusLabel = offerListStatusLabel(map);
        data.statusTone = offerListStatusTone(map);
        data.onTap = [this, id] { openAndReload(createOfferDetailPage(m_controller, id)); };
    } else {
        QString number = text(map, "invoiceNumber").trimmed();
        // An invoice without a number is named by its state: a draft becomes \"Rechnungsentwurf\",
        // any other \"Rechnung\".
        if (number.isEmpty())
            number = documentContract(map).lifecycleStatus == QLatin1String("DRAFT")
                         ? QStringLiteral("Rechnungsentwurf")
                         : QStringLiteral("Rechnung");
        data.primaryMeta = number;
        // Worked out once and used for both the detail text and its colour, so the two agree.
        const std::optional<InvoiceDueHint> hint = invoiceListDueHint(map);
        data.secondaryMeta = invoiceMobileListDetail(map, hint);
        const QColor hintColor = overviewDueHintColor(hint);
        if (hintColor.isValid())
            data.metaColor = hintColor;
        const InvoiceHeaderStatus status = invoiceSearchHitStatus(map);
        data.statusLabel = status.label;
        data.statusTone = status.tone;
        data.onTap = [this, id] { openAndReload(createInvoiceDetailPage(m_controller, id, false, false)); };
    }
    auto *card = new DocumentListCard(data, parent);
    // The name combines kind and id, such as overview-recent-offer-42, so an offer and an invoice
    // with the same id stay distinct.
    card->setObjectName(QStringLiteral("overview-recent-%1-%2")
                            .arg(document.kind == DashboardTaskKind::offer ? QStringLiteral("offer")
                                                                           : QStringLiteral("invoice"))
                            .arg(id));
    return card;
}

} // namespace torvana

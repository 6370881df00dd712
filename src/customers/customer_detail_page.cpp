/*
 * Shows one customer with contact data, invoices, offers, dunning notices and activity, in a
 * desktop or a handset frame. load fetches the data into m_state and calls rebuild, which replaces
 * the whole frame with one built from m_state; choosing a year, a section or more documents takes
 * the same path. What has to survive a rebuild therefore belongs in m_state, apart from the
 * activity section, which is carried from frame to frame. Coroutines and callbacks hold a QPointer
 * to the page where it may be gone by the time they go on.
 */
#include "customers/customer_detail_page.h"

#include "activity/entity_activity_section.h"
#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/failure_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/keyed_request.h"
#include "customers/customer_action_bar.h"
#include "customers/customer_api.h"
#include "customers/customer_document_card.h"
#include "customers/customer_fact_row.h"
#include "customers/customer_figure_cards.h"
#include "customers/customer_handset_controls.h"
#include "customers/customer_hero_card.h"
#include "customers/customer_hint_box.h"
#include "customers/customer_metric_grid.h"
#include "customers/customer_phone_call.h"
#include "customers/customer_stats.h"
#include "documents/customer_record_texts.h"
#include "documents/document_context_icons.h"
#include "documents/document_contract.h"
#include "documents/document_editor_icons.h"
#include "documents/document_kept_steps.h"
#include "documents/offer_status_rules.h"
#include "dunning/dunning_api.h"
#include "dunning/dunning_entry.h"
#include "kit/accessible_button.h"
#include "kit/app_action_sheet.h"
#include "kit/app_combo_box.h"
#include "kit/app_segmented.h"
#include "kit/busy_indicator.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/confirm_dialog.h"
#include "kit/detail_action_tile.h"
#include "kit/detail_hero_header.h"
#include "kit/detail_info_tile.h"
#include "kit/document_info_card.h"
#include "kit/empty_state.h"
#include "kit/entity_card.h"
#include "kit/feedback.h"
#include "kit/frame_swap.h"
#include "kit/icon_view.h"
#include "kit/info_box.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/section_card.h"
#include "kit/shell_icons.h"
#include "kit/status_badge.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/external_url.h"
#include "platform/page_refresh.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace torvana {

namespace {

const QColor violet{0x7C, 0x3A, 0xED};
const QString kDefaultCountry = QStringLiteral("Österreich");

// Callers test the result with isEmpty, so a field holding nothing but spaces counts as missing.
QString trimmed(const QJsonObject &map, const char *key)
{
    return text(map, key).trimmed();
}

// The empty page of a customer that did not load, or that this page deleted.
QString customerDetailGoneTitle(bool deleted)
{
    return deleted ? QStringLiteral("Kunde gelöscht") : QStringLiteral("Kunde nicht gefunden");
}

QString customerDetailGoneText(bool deleted)
{
    return deleted
               ? QStringLiteral("Der Kunde wurde gelöscht. Seine Rechnungen und Angebote bleiben erhalten.")
               : QStringLiteral("Der Kunde konnte nicht geladen werden.");
}

QString customerDetailDisplayName(const QJsonObject &customer)
{
    return asString(customer.value(QLatin1String("displayName")), QStringLiteral("Kunde"));
}

// Without a tone there is no colour at all, not a neutral one, so the line that receives it is
// given nothing to override.
std::optional<QColor> toneColor(CustomerDocumentHintTone tone)
{
    switch (tone) {
    case CustomerDocumentHintTone::error:
        return colors::red;
    case CustomerDocumentHintTone::warning:
        return colors::amber;
    case CustomerDocumentHintTone::none:
        break;
    }
    return std::nullopt;
}

QString documentAmount(const QJsonObject &document)
{
    // A document without a currency is shown in euros.
    return formatMoney(document.value(QLatin1String("grossAmount")),
                       asString(document.value(QLatin1String("currency")), QStringLiteral("EUR")));
}

QColor offerStatusColor(const QJsonObject &offer)
{
    return statusToneColor(offerStatusTone(offer));
}

// A status word never wraps: the badge is kept as wide as its desktop text needs.
StatusBadge *statusBadge(const QString &label, const QColor &color)
{
    auto *badge = new StatusBadge(label, color);
    // Measures the label in the 12 point-size, weight 700 kit font and adds 24 for the space
    // around it.
    badge->setMinimumWidth(QFontMetrics(kitFont(12, 700)).horizontalAdvance(label) + 24);
    return badge;
}

// Both lists end in the same sentences; the desktop and handset hints only title them differently.
QString missingDataMessage(bool addressComplete, bool contact)
{
    // With both parts missing the result is two sentences with a space between them, with one
    // missing it is that sentence alone.
    QStringList sentences;
    if (!addressComplete)
        sentences.append(QStringLiteral("Ergänze Adresse, PLZ und Ort für Rechnungen."));
    if (!contact)
        sentences.append(QStringLiteral("Ergänze E-Mail oder Telefon."));
    return sentences.join(QLatin1Char(' '));
}

// How one list ended: failure is null and items hold the answer, or failure is set and items are
// empty.
struct ListOutcome
{
    QList<QJsonObject> items;
    std::exception_ptr failure;
};

// Lets two lists load side by side: a failure is kept, not thrown, until both ended.
QCoro::Task<ListOutcome> settled(QCoro::Task<QList<QJsonObject>> task)
{
    // The task handed in already runs, because a QCoro task starts when it is created; this
    // function waits for its end. Taking the task by value lets the coroutine own it across the
    // await.
    ListOutcome outcome;
    try {
        outcome.items = co_await std::move(task);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// A thin strip under the handset bar while a reload runs over shown content.
QWidget *reloadStrip(QWidget *parent)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("customer-reload-progress"));
    strip->setFixedHeight(2);
    // A plain QWidget paints no background by itself; with this flag it fills itself with the
    // palette's Window colour, which is set just below.
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, themePrimaryTones(parent).primary);
    strip->setPalette(palette);
    return strip;
}

} // namespace

// Sets up the empty page, hooks it to refreshes, to changes of this customer and to the viewport,
// and then starts the first load. The connections use the page as their context, so they end with
// it.
CustomerDetailPage::CustomerDetailPage(AppController &controller, qint64 customerId, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_customerId(customerId)
{
    setObjectName(QStringLiteral("customer-detail-page"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // F5, the top bar's "Aktualisieren", and a change made on another page meanwhile.
    new PageRefresh(this, m_controller, [this] { load(); });
    // A change of this customer made elsewhere (its editor's save) runs: the deletion waits for it.
    const auto follow = [this](const QString &, const QString &subject) {
        // Changes of other customers or of other kinds are passed over. The rebuild asks
        // customerChanging again, and so locks or frees the delete button.
        if (subject == keptSubject(KeptEntity::customer, m_customerId))
            rebuild();
    };
    connect(&dataChanges(m_controller), &DataChanges::started, this, follow);
    // This signal also brings the outcome and the pages that show it; only name and subject matter
    // here, so the lambda drops the rest.
    connect(&dataChanges(m_controller), &DataChanges::ended, this,
            [follow](const QString &name, const QString &subject, ChangeOutcome, const QList<QObject *> &) {
                follow(name, subject);
            });
    m_viewport = new ViewportTracker(this, [this] {
        // Rebuilds just when the window crosses between handset and desktop. Other width changes
        // are left to the layouts of the present frame.
        if (m_handset != !isDesktopLayout(this))
            rebuild();
    });
    rebuild();
    // load runs up to its first real suspension before it returns, so the loading state is on show
    // when the constructor ends.
    load();
}

CustomerDetailPage::~CustomerDetailPage() = default;

// Fetches the customer first, as its record names the company, then that company's invoices and
// offers side by side, and last the dunning notices. The results wait in local variables and reach
// m_state together at the end, so a rebuild in between shows no half-loaded page. If the customer,
// the invoices or the offers fail, the data shown before stays and a message appears; failed
// dunning notices just mark their own section.
QCoro::Task<void> CustomerDetailPage::load()
{
    const QPointer<CustomerDetailPage> self(this);
    // Gives this run a number so that overlapping loads can be told apart. If run 1 is still
    // waiting when run 2 starts, m_loadSerial is 2 and run 1 drops its result at the end,
    // whichever of them finishes first.
    const int serial = ++m_loadSerial;
    m_state.loading = true;
    rebuild();
    // Copied to locals because the page may be deleted during an await, after which no member can
    // be read.
    AppController &controller = m_controller;
    const qint64 customerId = m_customerId;

    QJsonObject customer;
    QList<QJsonObject> invoices;
    QList<QJsonObject> offers;
    QList<QJsonObject> notices;
    bool noticesLoaded = false;
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await fetchCustomer(controller, customerId);
        if (!self)
            co_return;
        customer = asMap(answer);
        // A company id of 0 stands for none given. The selected company then takes its place, and
        // if there is none either, the invoice and offer lists stay empty without a request.
        qint64 companyId = asInt(customer.value(QLatin1String("companyId")));
        if (companyId == 0)
            companyId = controller.selectedCompanyId().value_or(0);
        if (companyId != 0) {
            // Both tasks are created before the first is awaited, so they run at the same time and
            // the wait is about that of the slower one. Awaiting each where it is created would
            // load them one after the other.
            QCoro::Task<ListOutcome> invoiceTask =
                settled(fetchCompanyInvoicePages(controller, companyId, 25));
            QCoro::Task<ListOutcome> offerTask = settled(fetchCompanyOfferPages(controller, companyId, 25));
            ListOutcome invoiceOutcome = co_await std::move(invoiceTask);
            ListOutcome offerOutcome = co_await std::move(offerTask);
            if (!self)
                co_return;
            // Looked at only after both tasks have ended, so neither is left running when this
            // throws. If both failed, the invoices' failure is the one reported.
            if (invoiceOutcome.failure)
                std::rethrow_exception(invoiceOutcome.failure);
            if (offerOutcome.failure)
                std::rethrow_exception(offerOutcome.failure);
            invoices = std::move(invoiceOutcome.items);
            offers = std::move(offerOutcome.items);
        }
        // An inner try of its own, so a failure here does not reach the outer catch and discard
        // the customer and documents already fetched.
        try {
            notices = co_await fetchCustomerDunningNotices(controller, customerId);
            noticesLoaded = true;
        } catch (...) {
            // Only the dunning section says so; the rest of the page still shows.
        }
        if (!self)
            co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Counts loads that ended, including failed and outdated ones, which is why it stands ahead of
    // the serial check. activitySection passes the count on as its reload token.
    ++self->m_state.loadCount;
    // An older load that ends after a newer one started is dropped.
    if (serial != self->m_loadSerial)
        co_return;
    if (failure) {
        // The previous customer and documents are left in m_state, so a failed reload falls back
        // to the page as it was. If nothing had been loaded before, the rebuild below shows the
        // not-found page.
        snack(self, userFacingFailureText(failure, defaultSnackFallback), FeedbackSeverity::info);
    } else {
        // After a failed fetch the notices are not overwritten with an empty list; the flag below
        // tells the section to report the failure instead of showing them.
        if (noticesLoaded)
            self->m_state.dunningNotices = notices;
        self->m_state.dunningLoadFailed = !noticesLoaded;
        self->m_state.applyLoad(customer, invoices, offers);
    }
    // Reached by the newest load alone. An outdated one returns above, so it cannot end the
    // loading state while its successor still runs.
    self->m_state.loading = false;
    self->rebuild();
}

// Opens the editor and brings the page and the shared lists up to date afterwards. The customer
// comes by value, because the coroutine needs its own copy once the frame that offered the button
// is replaced.
QCoro::Task<void> CustomerDetailPage::editCustomer(QJsonObject customer)
{
    const QPointer<CustomerDetailPage> self(this);
    AppController &controller = m_controller;
    co_await push(this, createCustomerEditorPage(controller, customer));
    // The outcome of the editor is not looked at, so the page reloads after a cancelled edit as
    // well. If this page is gone by then, the shared lists are still refreshed through the local
    // controller reference.
    if (self)
        co_await self->load();
    try {
        co_await controller.loadCoreData();
    } catch (...) {
        // The editor reported its own save; a failed refresh of the shared lists is not news here.
    }
}

// True while this page deletes the customer or a change with this customer as its subject runs
// anywhere in the client. m_deleting covers the whole deletion here, including the refresh of the
// shared lists after the service has answered.
bool CustomerDetailPage::customerChanging() const
{
    return m_deleting || changeRuns(m_controller, keptSubject(KeptEntity::customer, m_customerId));
}

// Asks for confirmation, deletes on the service, refreshes the shared lists and then leaves the
// page. A failed deletion puts the page back as it was with a message. A failed refresh does not
// keep the page open, since the customer is already gone; its message appears on the window
// instead.
QCoro::Task<void> CustomerDetailPage::deleteCustomer()
{
    // Nothing to delete without a loaded customer, and nothing is asked while a change of it runs.
    if (!m_state.customer || customerChanging())
        co_return;
    const QPointer<CustomerDetailPage> self(this);
    const QJsonObject customer = *m_state.customer;
    const bool confirmed = co_await showDeleteCustomerDialog(customer);
    // The page can be closed while the dialog is open, so it is tested before any member is
    // touched.
    if (!self || !confirmed)
        co_return;
    // Set after the confirmation, so cancelling leaves no trace. The rebuild disables the delete
    // button and changes its text.
    m_deleting = true;
    rebuild();
    AppController &controller = m_controller;
    const qint64 customerId = m_customerId;
    // The page leaves for the deletion's end (or says the customer is gone): it does not reload a
    // customer that no longer exists.
    const std::shared_ptr<void> shownHere =
        showsChangeEnds(controller, keptSubject(KeptEntity::customer, customerId), this);
    // shownHere is not read anywhere below; it is kept so that it lives until the coroutine ends,
    // across both awaits.
    try {
        // The namespace is spelled out because the member function of the same name would hide the
        // free one.
        co_await torvana::deleteCustomer(controller, customerId);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // The customer still exists, so the rebuild offers the deletion again.
        self->m_deleting = false;
        self->rebuild();
        snack(self, error, defaultSnackFallback);
        co_return;
    }
    // The customer is gone on the service: the page goes even when the shared lists
    // cannot be refreshed, so a second press cannot ask for the deletion again.
    std::exception_ptr reloadFailure;
    try {
        co_await controller.loadCoreData();
    } catch (...) {
        reloadFailure = std::current_exception();
    }
    if (!self)
        co_return;
    // Taken before the page leaves, since afterwards the page may no longer belong to a window.
    // The QPointer turns null if the window itself closes.
    const QPointer<QWidget> window = self->window();
    if (!leavePage(self)) {
        // A page that cannot go (a link opened it) forgets the customer and says it is gone;
        // an answer of a load still under way is dropped.
        ++self->m_loadSerial;
        // The load dropped by the new serial will not reset the loading flag itself, so that is
        // done here; without it the page would show a spinner for good. m_deleted selects the
        // texts for a deleted customer and hides the retry button on handsets.
        self->m_deleting = false;
        self->m_deleted = true;
        self->m_state.customer.reset();
        self->m_state.loading = false;
        self->rebuild();
    }
    // Shown on the window rather than the page, which has usually left by now.
    if (reloadFailure && window)
        snack(window, AppNotice::fromError(reloadFailure, defaultSnackFallback));
}

// Sums up the customer in the dialog so the user can see which one is meant. The counts come from
// the loaded lists in m_state without the year filter, so they do not shrink when a single year is
// chosen.
QCoro::Task<bool> CustomerDetailPage::showDeleteCustomerDialog(QJsonObject customer)
{
    const QString counts = customerInvoiceCountText(m_state.invoices.size()) + QStringLiteral(" · ") +
                           customerOfferCountText(m_state.offers.size());
    ConfirmDialogSummaryData summary;
    summary.title = customerDetailDisplayName(customer);
    // Handsets show the counts in the subtitle and no address. Elsewhere the address, or a note
    // that there is none, stands there and the counts go into the value.
    if (isHandsetLayout(this)) {
        summary.subtitle = counts;
    } else {
        const QString address = customerOneLineAddress(customer);
        summary.subtitle = address.isEmpty() ? QStringLiteral("Keine Adresse hinterlegt") : address;
        summary.value = counts;
    }
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::danger;
    options.confirmIcon = IconKind::deleteBin;
    options.summary = summary;
    const std::optional<bool> answer = co_await confirmDialog(
        this, QStringLiteral("Löschen"),
        QStringLiteral("Der Kundenstamm wird dauerhaft gelöscht. Bestehende Rechnungen und "
                       "Angebote bleiben erhalten."),
        QStringLiteral("Kunde löschen?"), options);
    // A dialog closed without an answer gives nullopt and counts as a refusal.
    co_return answer.value_or(false);
}

QCoro::Task<void> CustomerDetailPage::mailCustomer(QString address)
{
    const QPointer<CustomerDetailPage> self(this);
    // Built from its parts, so nothing in the address can reach beyond the path.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // Stays false for an invalid address too, so that case ends in the same message as a mail
    // program that did not open.
    bool opened = false;
    if (url.isValid())
        opened = co_await externalUrlOpener().open(url);
    if (!opened && self)
        snack(self, QStringLiteral("E-Mail-Programm konnte nicht geöffnet werden."), FeedbackSeverity::info);
}

// Expects a number already reduced by dialablePhoneNumber; the callers on this page offer no call
// when that result is empty.
QCoro::Task<void> CustomerDetailPage::callCustomer(QString number)
{
    co_await callPhoneNumber(this, number);
}

QCoro::Task<void> CustomerDetailPage::openDocument(QWidget *page)
{
    // A change made there reloads this page through its PageRefresh on the way back.
    co_await push(this, page);
}

// The handset's way to the year filter. Each option is a value with its label; for a year both are
// the same digits, while "Alle Jahre" carries the constant allYearsFilter, which the other parts
// of the page compare with.
QCoro::Task<void> CustomerDetailPage::chooseYearFromSheet()
{
    const QPointer<CustomerDetailPage> self(this);
    QList<std::pair<QString, QString>> options;
    options.append({allYearsFilter, QStringLiteral("Alle Jahre")});
    for (int year : m_state.availableYears())
        options.append({QString::number(year), QString::number(year)});
    const QString selected = m_state.yearFilter;
    const std::optional<QString> chosen =
        co_await showCustomerChoiceSheet(this, options, selected, QStringLiteral("Dokumentjahr"));
    // A sheet closed without a choice leaves the filter as it is and rebuilds nothing.
    if (!self || !chosen)
        co_return;
    self->chooseYear(*chosen);
}

// Offers on a sheet what the desktop layout shows as separate buttons. The actions keep a copy of
// the customer and a QPointer to the page, because they run later, when the frame that opened the
// sheet may have been replaced.
QCoro::Task<void> CustomerDetailPage::showHandsetMoreActions(QJsonObject customer)
{
    const QPointer<CustomerDetailPage> self(this);
    AppSheetAction edit;
    edit.icon = IconKind::edit;
    edit.label = QStringLiteral("Kunde bearbeiten");
    edit.subtitle = QStringLiteral("Name, Kontakt und Adresse ändern.");
    edit.key = QStringLiteral("customer-action-edit");
    edit.onSelected = [self, customer] {
        if (self)
            self->editCustomer(customer);
    };
    AppSheetAction refresh;
    refresh.icon = IconKind::refresh;
    refresh.label = QStringLiteral("Aktualisieren");
    refresh.subtitle = QStringLiteral("Dokumente und Verlauf neu laden.");
    refresh.key = QStringLiteral("customer-action-refresh");
    refresh.onSelected = [self] {
        if (self)
            self->load();
    };
    AppSheetAction remove;
    remove.icon = IconKind::deleteBin;
    remove.label = QStringLiteral("Kunde löschen");
    remove.subtitle = QStringLiteral("Rechnungen und Angebote bleiben erhalten.");
    remove.destructive = true;
    remove.key = QStringLiteral("customer-action-delete");
    // Tested first, because customerChanging is also true during this page's own deletion; the
    // other order would always give the general reason.
    if (m_deleting)
        remove.disabledReason = QStringLiteral("Kunde wird gelöscht …");
    else if (customerChanging())
        remove.disabledReason = documentChangeBusyText();
    remove.onSelected = [self] {
        if (self)
            self->deleteCustomer();
    };
    QList<QList<AppSheetAction>> groups;
    // Deletion stands in a group of its own, apart from the harmless actions.
    groups.append({edit, refresh});
    groups.append({remove});
    const QString name = customerDetailDisplayName(customer);
    co_await showAppActionSheet(this, QStringLiteral("Weitere Aktionen"), name, groups);
}

// This and the two functions below replace the whole frame, and with it the control the user has
// just touched. Controls inside the frame therefore call them through a zero timer, after their
// own signal handler has returned.
void CustomerDetailPage::chooseYear(const QString &year)
{
    m_state.chooseYear(year);
    rebuild();
}

void CustomerDetailPage::chooseSection(CustomerDocumentSection section)
{
    m_state.chooseSection(section);
    rebuild();
}

void CustomerDetailPage::showMore()
{
    m_state.showMore();
    rebuild();
}

// Watches the height for the docked bar, as the viewport tracker only reacts to a change of
// layout. The rebuild waits for the event loop, so the frame is not replaced while the page is
// still handling its resize.
void CustomerDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The handset bar docks at the bottom only where the window is tall enough.
    if (m_handset && m_state.customer && CustomerActionBar::docked(this) != m_docked)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

// Replaces the frame with one built from m_state. The old frame is retired first, along with what
// is needed to restore its view, then the layout flags are set, the new frame is built and shown,
// and the view is restored. Call it after changing m_state, and not directly from a signal of a
// widget inside the frame that reads that widget afterwards.
void CustomerDetailPage::rebuild()
{
    // The timeline outlives the frame: a frame without it (the spinner of a reload) keeps it
    // aside, hidden, until the next frame takes it again.
    if (m_activity) {
        m_activity->hide();
        m_activity->setParent(this);
    }
    // Has to follow the move of the timeline, which would otherwise go with the old frame as its
    // child. m_scroll still points to the old scroll area here; the build functions set it to the
    // new one or to null.
    const FrameSwapMemory kept = retireFrame(this, m_frame, m_scroll);
    // Set before building, because the handset functions read m_docked to decide where the action
    // bar goes, and the viewport tracker compares m_handset with the layout on show.
    m_handset = !isDesktopLayout(this);
    m_docked = m_handset && CustomerActionBar::docked(this);
    m_frame = m_handset ? buildHandset() : buildDesktop();
    m_column->addWidget(m_frame, 1);
    // A child added to a parent that is already visible is not shown at once, so it is shown here,
    // before its scroll position is restored.
    m_frame->show();
    restoreAfterFrameSwap(this, m_scroll, kept);
}

// ---------------------------------------------------------------- desktop

QWidget *CustomerDetailPage::buildDesktop()
{
    // The body below the top bar takes one of three forms: a spinner while a load runs, the
    // not-found page without a customer, or the scrolling content. Unlike the handset frame, this
    // one gives way to the spinner even when a customer is already loaded.
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<QJsonObject> &customer = m_state.customer;
    auto *bar = new PageTopBar(customer ? customerDetailDisplayName(*customer) : QStringLiteral("Kunde"),
                               QString(), frame);
    bar->setObjectName(QStringLiteral("customer-detail-app-bar"));
    bar->addBackButton(this);
    QToolButton *refresh = createTopBarIconButton(IconKind::refresh, QStringLiteral("Aktualisieren"),
                                                  QStringLiteral("customer-detail-refresh"), bar);
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    bar->addAction(refresh);
    if (customer) {
        QToolButton *edit = createTopBarIconButton(IconKind::edit, QStringLiteral("Kunde bearbeiten"),
                                                   QStringLiteral("customer-detail-edit"), bar);
        // The button keeps its own copy, since a later load can replace or reset the customer in
        // m_state.
        const QJsonObject shown = *customer;
        connect(edit, &QToolButton::clicked, this, [this, shown] { editCustomer(shown); });
        bar->addAction(edit);
    }
    column->addWidget(bar);

    // The spinner and the not-found page have no scroll area. Leaving the old pointer in place
    // would make the restore step work on the retired frame's area.
    m_scroll = nullptr;
    if (m_state.loading) {
        auto *busy = new BusyIndicator(32, colors::primary, 3, frame);
        busy->setObjectName(QStringLiteral("customer-detail-loading"));
        column->addStretch(1);
        column->addWidget(busy, 0, Qt::AlignCenter);
        column->addStretch(1);
        return frame;
    }
    if (!customer) {
        auto *holder = new QWidget(frame);
        auto *holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(adaptivePagePadding(this));
        auto *empty = new EmptyState(IconKind::person, customerDetailGoneTitle(m_deleted),
                                     customerDetailGoneText(m_deleted), holder);
        empty->setObjectName(QStringLiteral("customer-not-found"));
        holderColumn->addWidget(empty);
        holderColumn->addStretch(1);
        column->addWidget(holder, 1);
        return frame;
    }
    auto *scroll = new PageScrollArea(frame);
    scroll->setObjectName(QStringLiteral("customer-detail-scroll"));
    m_scroll = scroll;
    scroll->contentLayout()->setSpacing(10);
    scroll->contentLayout()->addWidget(desktopContent(*customer, scroll->content()));
    // Takes up the spare height, so short content stays at the top instead of being spread out.
    scroll->contentLayout()->addStretch(1);
    column->addWidget(scroll, 1);
    return frame;
}

// Stacks the desktop sections from the header down to the delete button. Which documents appear
// depends on the chosen section, and which of them count depends on the year filter.
QWidget *CustomerDetailPage::desktopContent(const QJsonObject &customer, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(desktopHeader(customer, content));
    // Null when address and contact are both there, and then no gap is left for the hint.
    if (QWidget *hint = missingMasterDataHint(customer, content))
        column->addWidget(hint);
    column->addWidget(quickActions(customer, content));
    column->addWidget(documentControls(content));
    switch (m_state.section) {
    case CustomerDocumentSection::invoices: {
        // Filtered once and used for the summary, the analytics and the list alike, so their
        // figures agree. The two cards count the whole filtered list, while documentList shows no
        // more than the visible part of it.
        const QList<QJsonObject> invoices = m_state.filteredInvoices();
        column->addWidget(customerInvoiceSummaryCard(invoices, m_state.yearFilter, content));
        column->addWidget(customerInvoiceAnalyticsCard(invoices, m_state.yearFilter, content));
        column->addWidget(documentList({QStringLiteral("Rechnungen"), QStringLiteral("customer-invoice-list"),
                                        Icon(ShellIcon::receipt), QStringLiteral("Keine Rechnungen"),
                                        QStringLiteral("Für diesen Kunden und Filter wurden keine "
                                                       "Rechnungen gefunden.")},
                                       invoices, &CustomerDetailPage::invoiceTile, content));
        break;
    }
    case CustomerDocumentSection::offers: {
        const QList<QJsonObject> offers = m_state.filteredOffers();
        column->addWidget(customerOfferSummaryCard(offers, content));
        column->addWidget(
            documentList({QStringLiteral("Angebotsverlauf"), QStringLiteral("customer-offer-list"),
                          Icon(ShellIcon::requestQuote), QStringLiteral("Keine Angebote"),
                          QStringLiteral("Für diesen Kunden und Filter wurden keine "
                                         "Angebote gefunden.")},
                         offers, &CustomerDetailPage::offerTile, content));
        break;
    }
    case CustomerDocumentSection::dunning:
        column->addWidget(dunningSection(content));
        break;
    }
    column->addWidget(activitySection(content));

    QPushButton *remove =
        createButton(m_deleting ? QStringLiteral("Kunde wird gelöscht...") : QStringLiteral("Kunde löschen"),
                     ButtonVariant::outlined, std::nullopt, content);
    remove->setObjectName(QStringLiteral("customer-delete"));
    remove->setIcon(kitIcon(IconKind::deleteBin, colors::red));
    // The style sheet colours just the text, so the icon above is tinted red separately.
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colors::red.name()));
    // Also locked while a change of this customer runs elsewhere. The handler of the change
    // signals rebuilds the page when it ends, which frees the button again.
    remove->setEnabled(!customerChanging());
    connect(remove, &QPushButton::clicked, this, [this] { deleteCustomer(); });
    column->addWidget(remove, 0, Qt::AlignLeft);
    return content;
}

// Builds the card with name, contact buttons and a grid of facts. The subtitle falls back to
// "Geschäftskunde" so that the header has a second line for a bare record too.
QWidget *CustomerDetailPage::desktopHeader(const QJsonObject &customer, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(QStringLiteral("customer-header"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(adaptiveCardPadding(this));
    column->setSpacing(0);
    QString subtitle = customerCardSubtitle(customer);
    if (subtitle.isEmpty())
        subtitle = QStringLiteral("Geschäftskunde");
    column->addWidget(new DetailHeroHeader(IconKind::person, colors::primary,
                                           customerDetailDisplayName(customer), subtitle, QString(), QColor(),
                                           card));
    // Null when there is neither a number to dial nor an e-mail address; the spacing is then left
    // out as well.
    if (QWidget *contacts = contactActions(customer, card)) {
        column->addSpacing(14);
        column->addWidget(contacts);
    }

    // One candidate for the grid. Facts without an action carry an empty function, and entries
    // without a value are skipped when the grid is filled.
    struct InfoTileEntry
    {
        Icon icon;
        QString label;
        QString value;
        QColor color;
        std::function<void()> onTap;
    };
    // The order of the entries is the order on the page, as the grid is filled from left to right
    // and top to bottom.
    QList<InfoTileEntry> entries;
    const QPointer<CustomerDetailPage> self(this);
    const QString email = trimmed(customer, "email");
    const QString dialable = dialablePhoneNumber(text(customer, "phone"));
    entries.append({DocumentContextIcon::badge,
                    QStringLiteral("Kontaktperson"),
                    trimmed(customer, "contactPerson"),
                    colors::primary,
                    {}});
    // The mail action is attached without a test, because an empty address makes the entry's value
    // empty and so no tile is built for it.
    entries.append(
        {DocumentContextIcon::atSign, QStringLiteral("E-Mail"), email, colors::primary, [self, email] {
             if (self)
                 self->mailCustomer(email);
         }});
    // A number with nothing to dial is shown, but opens no empty "tel:" link.
    std::function<void()> call;
    if (!dialable.isEmpty())
        call = [self, dialable] {
            if (self)
                self->callCustomer(dialable);
        };
    entries.append({DocumentContextIcon::phone, QStringLiteral("Telefon"), trimmed(customer, "phone"),
                    colors::green, call});
    // The trimmed address decides whether the tile appears, so one made of blank lines shows
    // nothing.
    entries.append({DocumentContextIcon::locationPin,
                    QStringLiteral("Rechnungsadresse"),
                    customerBillingAddress(customer).trimmed(),
                    violet,
                    {}});
    entries.append({DocumentEditorIcon::verified,
                    QStringLiteral("UID"),
                    trimmed(customer, "uidNumber"),
                    colors::green,
                    {}});
    entries.append({DocumentContextIcon::bank,
                    QStringLiteral("Firmenbuch"),
                    trimmed(customer, "commercialRegisterNumber"),
                    colors::muted,
                    {}});
    entries.append({DocumentContextIcon::notes,
                    QStringLiteral("Notizen"),
                    trimmed(customer, "notes"),
                    colors::amber,
                    {}});
    auto *grid = new QWidget(card);
    grid->setObjectName(QStringLiteral("customer-info-grid"));
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(8);
    // Counts the tiles placed, not the entries looked at, so skipped facts leave no gaps. The
    // third tile has shown = 2 and lands in row 0, column 2; the fourth has shown = 3 and starts
    // row 1 at column 0.
    int shown = 0;
    for (const InfoTileEntry &entry : entries) {
        if (entry.value.isEmpty())
            continue;
        auto *tile = new DetailInfoTile(entry.icon, entry.label, entry.value, entry.color, entry.onTap, grid);
        tile->setObjectName(QStringLiteral("customer-info-") + entry.label);
        gridLayout->addWidget(tile, shown / 3, shown % 3);
        ++shown;
    }
    // Equal stretch on the three columns, even empty ones, so that a single tile takes a third of
    // the width and not all of it.
    for (int c = 0; c < 3; ++c)
        gridLayout->setColumnStretch(c, 1);
    if (shown > 0) {
        column->addSpacing(14);
        column->addWidget(grid);
    } else {
        // The empty grid is already a child of the card. Left out of the layout but not deleted,
        // it would stay there as a stray widget.
        delete grid;
    }
    return card;
}

// Returns a row with a call and a mail button, one of them alone, or null when neither would work.
// The caller adds its spacing only for a row it gets.
QWidget *CustomerDetailPage::contactActions(const QJsonObject &customer, QWidget *parent)
{
    // Decided by the number that can be dialled, not by the text entered. A phone field without
    // one still appears as a fact in the grid but gets no call button.
    const QString dialable = dialablePhoneNumber(text(customer, "phone"));
    const QString email = trimmed(customer, "email");
    if (dialable.isEmpty() && email.isEmpty())
        return nullptr;
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("customer-contact-buttons"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const QPointer<CustomerDetailPage> self(this);
    // Builds one tinted tile with an icon above a caption. The row is captured by pointer value,
    // as the lambda's tiles become its children.
    const auto button = [row](Icon icon, const QString &label, const QColor &color, const QString &key,
                              std::function<void()> onTap) {
        auto *tile = new Card(row);
        tile->setObjectName(key);
        tile->setElevated(false);
        tile->setFill(withAlpha(color, 18));
        tile->setRadius(12);
        tile->setMinimumHeight(64);
        tile->setOnTap(std::move(onTap));
        tile->setAccessibleName(label);
        auto *column = new QVBoxLayout(tile);
        column->setContentsMargins(8, 10, 8, 10);
        column->setSpacing(4);
        column->addWidget(new IconView(icon, 22, color, tile), 0, Qt::AlignHCenter);
        auto *caption = new TextLabel(label, tile);
        caption->setTextFont(14, 700);
        caption->setTextColor(color);
        caption->setMaxLines(1);
        caption->setAlignment(Qt::AlignHCenter);
        column->addWidget(caption);
        return tile;
    };
    // Both buttons have stretch 1, so they share the row equally and a single one fills it.
    if (!dialable.isEmpty())
        layout->addWidget(button(DocumentContextIcon::phone, QStringLiteral("Anrufen"), colors::green,
                                 QStringLiteral("customer-call"),
                                 [self, dialable] {
                                     if (self)
                                         self->callCustomer(dialable);
                                 }),
                          1);
    if (!email.isEmpty())
        layout->addWidget(button(IconKind::mail, QStringLiteral("E-Mail"), colors::primary,
                                 QStringLiteral("customer-mail"),
                                 [self, email] {
                                     if (self)
                                         self->mailCustomer(email);
                                 }),
                          1);
    return row;
}

// Returns null for a record with a complete address and a contact, otherwise a box with a button
// that opens the editor.
QWidget *CustomerDetailPage::missingMasterDataHint(const QJsonObject &customer, QWidget *parent)
{
    const bool address = hasCompleteAddress(customer);
    const bool contact = hasContact(customer);
    if (address && contact)
        return nullptr;
    QPushButton *complete = createButton(QStringLiteral("Ergänzen"), ButtonVariant::outlined, IconKind::edit);
    complete->setObjectName(QStringLiteral("customer-missing-data-edit"));
    const QJsonObject shown = customer;
    connect(complete, &QPushButton::clicked, this, [this, shown] { editCustomer(shown); });
    // The title names one gap, and the address comes first: with both missing it reads "Adresse
    // fehlt", while the message lists both sentences. The handset hint has a third title for that
    // case.
    auto *box = new InfoBox(IconKind::warning,
                            address ? QStringLiteral("Kontakt fehlt") : QStringLiteral("Adresse fehlt"),
                            missingDataMessage(address, contact), complete, parent);
    box->setObjectName(QStringLiteral("customer-missing-data"));
    return box;
}

QWidget *CustomerDetailPage::quickActions(const QJsonObject &customer, QWidget *parent)
{
    Q_UNUSED(customer)
    auto *card = new SectionCard(QStringLiteral("Neues Dokument"), {}, parent);
    card->setObjectName(QStringLiteral("customer-quick-actions"));
    auto *row = new QWidget(card);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const QPointer<CustomerDetailPage> self(this);
    DetailActionTile::Options invoiceLook;
    invoiceLook.color = colors::primary;
    invoiceLook.primary = true;
    // The customer is copied into the callback, so the editor starts with the record this frame
    // was built from. The same holds for the offer below.
    auto *invoice = new DetailActionTile(
        ShellIcon::receipt, QStringLiteral("Rechnung erstellen"),
        [self, customer] {
            if (self)
                self->openDocument(createInvoiceEditorPageForCustomer(self->m_controller, customer));
        },
        invoiceLook, row);
    invoice->setObjectName(QStringLiteral("customer-create-invoice"));
    DetailActionTile::Options offerLook;
    offerLook.color = colors::green;
    offerLook.primary = true;
    auto *offer = new DetailActionTile(
        ShellIcon::requestQuote, QStringLiteral("Angebot erstellen"),
        [self, customer] {
            if (self)
                self->openDocument(createOfferEditorPageForCustomer(self->m_controller, customer));
        },
        offerLook, row);
    offer->setObjectName(QStringLiteral("customer-create-offer"));
    layout->addWidget(invoice, 1);
    layout->addWidget(offer, 1);
    card->addWidget(row);
    return card;
}

// The switch between the document sections, each named with its count.
AppSegmented *CustomerDetailPage::documentSections(bool countInParentheses, QWidget *parent)
{
    // Formats the segment names: 12 invoices read "Rechnungen (12)" with parentheses, as on the
    // desktop, and "Rechnungen 12" without, as on handsets.
    const auto named = [countInParentheses](const QString &name, qsizetype count) {
        return countInParentheses ? QStringLiteral("%1 (%2)").arg(name).arg(count)
                                  : QStringLiteral("%1 %2").arg(name).arg(count);
    };
    AppSegmented::Options options;
    // The counts are taken from the full lists, not the filtered ones, so they can be higher than
    // the number of documents shown for a chosen year. Each option's value is the enum's number,
    // which the callback turns back into a section.
    options.append({int(CustomerDocumentSection::invoices),
                    named(QStringLiteral("Rechnungen"), m_state.invoices.size())});
    options.append(
        {int(CustomerDocumentSection::offers), named(QStringLiteral("Angebote"), m_state.offers.size())});
    options.append({int(CustomerDocumentSection::dunning),
                    named(QStringLiteral("Mahnungen"), m_state.dunningNotices.size())});
    const QPointer<CustomerDetailPage> self(this);
    return new AppSegmented(
        options, int(m_state.section),
        [self](const QVariant &value) {
            // chooseSection replaces the frame this control sits in. The zero timer lets the
            // control finish its own handler first, and having the page as context drops the call
            // if the page goes before then.
            if (self)
                QTimer::singleShot(0, self, [self, value] {
                    if (self)
                        self->chooseSection(CustomerDocumentSection(value.toInt()));
                });
        },
        QStringLiteral("Bereich"), parent);
}

// The desktop card with the section switch and the year box. Both end in a rebuild, so this card
// is built anew after a choice and takes its selection from m_state.
QWidget *CustomerDetailPage::documentControls(QWidget *parent)
{
    auto *card = new SectionCard(QStringLiteral("Dokumente"), {}, parent);
    card->setObjectName(QStringLiteral("customer-document-controls"));
    auto *caption = new TextLabel(QStringLiteral("Bereich"), card);
    caption->setTextFont(12, 700);
    caption->setTextColor(colors::muted);
    card->addWidget(caption);
    auto *segments = documentSections(true, card);
    const QPointer<CustomerDetailPage> self(this);
    segments->setObjectName(QStringLiteral("customer-document-section"));
    // Room for three segments of 156 each, 468 in total.
    segments->setMinimumWidth(3 * 156);
    card->addWidget(segments);
    card->contentLayout()->addSpacing(4);

    auto *yearCaption = new TextLabel(QStringLiteral("Dokumentjahr"), card);
    yearCaption->setTextFont(12, 700);
    yearCaption->setTextColor(colors::muted);
    card->addWidget(yearCaption);
    auto *years = new AppComboBox(card);
    years->setObjectName(QStringLiteral("customer-year-filter"));
    years->setAccessibleName(QStringLiteral("Dokumentjahr"));
    years->setIconSize(QSize(18, 18));
    const QIcon calendar = kitIcon(IconKind::calendar, colors::muted);
    // The item data holds the filter value, so the label can be reworded without touching the
    // filter.
    years->addItem(calendar, QStringLiteral("Alle Jahre"), allYearsFilter);
    for (int year : m_state.availableYears())
        years->addItem(calendar, QString::number(year), QString::number(year));
    // findData gives -1 for a value that is not among the items, and the first entry, "Alle
    // Jahre", is selected then.
    const int current = years->findData(m_state.yearFilter);
    years->setCurrentIndex(current >= 0 ? current : 0);
    years->setMinimumHeight(44);
    // activated comes from the user's choice and not from setCurrentIndex, so filling the box
    // during a rebuild cannot set off another one.
    connect(years, &QComboBox::activated, this, [self, years](int index) {
        // Read now, not inside the timer, because the box may already have been replaced when the
        // timer fires.
        const QString value = years->itemData(index).toString();
        if (self)
            QTimer::singleShot(0, self, [self, value] {
                if (self)
                    self->chooseYear(value);
            });
    });
    card->addWidget(years);
    return card;
}

// Shared by invoices and offers: the look supplies the texts and names, and the member pointer
// says which function builds a tile. An empty list gets its message and no tiles.
QWidget *CustomerDetailPage::documentList(const DocumentListLook &look, const QList<QJsonObject> &documents,
                                          QWidget *(CustomerDetailPage::*tile)(const QJsonObject &,
                                                                               QWidget *),
                                          QWidget *parent)
{
    auto *card = new SectionCard(look.title, {}, parent);
    card->setObjectName(look.objectName);
    if (documents.isEmpty()) {
        card->addWidget(new EmptyState(look.icon, look.emptyTitle, look.emptyMessage, card));
        return card;
    }
    card->contentLayout()->setSpacing(8);
    // Bounded by the list and by the visible count, so a count beyond the end of a short list is
    // harmless.
    for (qsizetype i = 0; i < documents.size() && i < m_state.visibleDocumentCount; ++i)
        card->addWidget((this->*tile)(documents.at(i), card));
    if (QWidget *more = showMoreDocumentsButton(documents.size(), card))
        card->addWidget(more);
    return card;
}

// Builds one invoice tile for the desktop list. Status, due date and bounce warning are derived
// from the record by shared helpers, which the handset card calls as well, so both layouts say the
// same.
QWidget *CustomerDetailPage::invoiceTile(const QJsonObject &invoice, QWidget *parent)
{
    const qint64 id = asInt(invoice.value(QLatin1String("id")));
    auto *tile =
        new EntityCard(asString(invoice.value(QLatin1String("invoiceNumber")), QStringLiteral("Rechnung")),
                       formatDate(text(invoice, "invoiceDate")), IconKind::receipt, parent);
    // The id makes the name distinct for each invoice and the same across rebuilds.
    tile->setObjectName(QStringLiteral("customer-invoice-") + QString::number(id));
    const CustomerInvoiceDisplayStatus status = customerInvoiceDisplayStatus(invoice);
    auto *badge = statusBadge(status.label, status.color);
    tile->setTrailing(badge);
    const CustomerDocumentDateHint due = customerInvoiceDueHint(invoice);
    // The amount has no colour of its own; the due date takes the colour of its tone, red for an
    // error and amber for a warning.
    tile->setDetailLines({{QStringLiteral("Betrag"), documentAmount(invoice), std::nullopt},
                          {QStringLiteral("Fälligkeit"), due.label(), toneColor(due.tone)}});
    tile->setWarning(customerDocumentBounceWarning(invoice).value_or(QString()));
    const QPointer<CustomerDetailPage> self(this);
    // Passes on just the id, not the record, so nothing from this list has to be kept alive for
    // the detail page.
    tile->setOnTap([self, id] {
        if (self)
            self->openDocument(createInvoiceDetailPage(self->m_controller, id, false, false));
    });
    return tile;
}

// The counterpart of invoiceTile for offers, with the validity date in place of the due date.
QWidget *CustomerDetailPage::offerTile(const QJsonObject &offer, QWidget *parent)
{
    const qint64 id = asInt(offer.value(QLatin1String("id")));
    auto *tile =
        new EntityCard(asString(offer.value(QLatin1String("offerNumber")), QStringLiteral("Angebot")),
                       formatDate(text(offer, "offerDate")), IconKind::document, parent);
    tile->setObjectName(QStringLiteral("customer-offer-") + QString::number(id));
    // The label comes from the effective status, not straight from the stored field; the colour is
    // worked out from the whole offer by the tone rules.
    auto *badge =
        statusBadge(customerOfferStatusLabel(documentEffectiveStatus(offer)), offerStatusColor(offer));
    tile->setTrailing(badge);
    const CustomerDocumentDateHint valid = customerOfferValidityHint(offer);
    tile->setDetailLines({{QStringLiteral("Betrag"), documentAmount(offer), std::nullopt},
                          {QStringLiteral("Gültig bis"), valid.label(), toneColor(valid.tone)}});
    tile->setWarning(customerDocumentBounceWarning(offer).value_or(QString()));
    const QPointer<CustomerDetailPage> self(this);
    tile->setOnTap([self, id] {
        if (self)
            self->openDocument(createOfferDetailPage(self->m_controller, id));
    });
    return tile;
}

// Returns the button for the documents still hidden, or null when none are. It serves both layouts
// and must be given the length of the filtered list, the one the tiles were taken from.
QWidget *CustomerDetailPage::showMoreDocumentsButton(qsizetype total, QWidget *parent)
{
    // With 25 documents and 10 visible the button reads "Mehr anzeigen (15 weitere)". With 8
    // documents the result is -2, which the test for less than 1 catches too.
    const qsizetype remaining = total - m_state.visibleDocumentCount;
    if (remaining < 1)
        return nullptr;
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 4, 0, 0);
    QPushButton *more = createButton(QStringLiteral("Mehr anzeigen (%1 weitere)").arg(remaining),
                                     ButtonVariant::outlined, IconKind::chevronDown, holder);
    more->setObjectName(QStringLiteral("customer-documents-more"));
    const QPointer<CustomerDetailPage> self(this);
    connect(more, &QPushButton::clicked, this, [self] {
        // Deferred for the same reason as the section switch: showMore replaces the frame that
        // holds this button.
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->showMore();
            });
    });
    row->addStretch(1);
    row->addWidget(more);
    row->addStretch(1);
    return holder;
}

QWidget *CustomerDetailPage::dunningSection(QWidget *parent)
{
    auto *card = new SectionCard(QStringLiteral("Mahnungen"), {}, parent);
    card->setObjectName(QStringLiteral("customer-dunning-section"));
    // Comes before the list, so that a failed fetch is not presented as a customer without
    // notices.
    if (m_state.dunningLoadFailed) {
        auto *box = new InfoBox(IconKind::errorOutline, QStringLiteral("Nicht geladen"),
                                QStringLiteral("Mahnungen konnten nicht geladen werden."), nullptr, card);
        box->setObjectName(QStringLiteral("customer-dunning-failed"));
        card->addWidget(box);
        return card;
    }
    card->addWidget(dunningList(card));
    return card;
}

// Builds the list of notices for both layouts. It does not look at dunningLoadFailed, so the
// callers have to deal with that first.
QWidget *CustomerDetailPage::dunningList(QWidget *parent)
{
    const QPointer<CustomerDetailPage> self(this);
    DunningNoticeListOptions options;
    options.titledByDocument = true;
    options.openPdf = [self](const QJsonObject &notice) {
        if (self)
            openDunningNoticePdf(self, self->m_controller, notice);
    };
    options.openInvoice = [self](qint64 invoiceId) {
        if (self)
            self->openDocument(createInvoiceDetailPage(self->m_controller, invoiceId, false, false));
    };
    // An empty list under a year filter says nothing about other years, so the title speaks of the
    // customer as a whole only when all years are shown.
    options.emptyTitle = m_state.yearFilter == allYearsFilter
                             ? QStringLiteral("Noch keine Mahnungen für diesen Kunden.")
                             : QStringLiteral("Keine Mahnungen in diesem Jahr.");
    options.emptyText = QStringLiteral("Mahnungen erscheinen hier, sobald du sie erstellst.");
    return createDunningNoticeList(m_state.filteredDunningNotices(), options, parent);
}

// ---------------------------------------------------------------- handset

QWidget *CustomerDetailPage::buildHandset()
{
    // Differs from the desktop frame in how it treats a reload: a loaded customer stays visible
    // with a thin strip under the bar, and the spinner appears just while there is no customer to
    // show.
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<QJsonObject> &customer = m_state.customer;
    auto *bar = new PageTopBar(QStringLiteral("Kunde"), QString(), frame);
    bar->setObjectName(QStringLiteral("customer-detail-app-bar"));
    bar->addBackButton(this);
    if (customer) {
        const QJsonObject shown = *customer;
        QToolButton *edit = createTopBarIconButton(IconKind::edit, QStringLiteral("Kunde bearbeiten"),
                                                   QStringLiteral("customer-detail-edit"), bar);
        // Locked during a load, because the record in the button's copy is about to be replaced.
        // The rebuild at the load's end enables it again.
        edit->setEnabled(!m_state.loading);
        connect(edit, &QToolButton::clicked, this, [this, shown] { editCustomer(shown); });
        bar->addAction(edit);
        QToolButton *more =
            createTopBarIconButton(IconKind::moreHorizontal, QStringLiteral("Weitere Aktionen"),
                                   QStringLiteral("customer-detail-more"), bar);
        more->setEnabled(!m_state.loading);
        connect(more, &QToolButton::clicked, this, [this, shown] { showHandsetMoreActions(shown); });
        bar->addAction(more);
    }
    column->addWidget(bar);
    if (customer && m_state.loading)
        column->addWidget(reloadStrip(frame));

    m_scroll = nullptr;
    if (!customer) {
        if (m_state.loading) {
            auto *busy = new BusyIndicator(32, colors::primary, 3, frame);
            busy->setObjectName(QStringLiteral("customer-detail-loading"));
            column->addStretch(1);
            column->addWidget(busy, 0, Qt::AlignCenter);
            column->addStretch(1);
        } else {
            // Reached after a failed load and after a deletion; m_deleted tells the two apart
            // inside.
            column->addWidget(handsetLoadError(frame), 1);
        }
        return frame;
    }
    auto *scroll = new PageScrollArea(frame);
    scroll->setObjectName(QStringLiteral("customer-detail-scroll"));
    m_scroll = scroll;
    scroll->contentLayout()->addWidget(handsetContent(*customer, scroll->content()));
    scroll->contentLayout()->addStretch(1);
    column->addWidget(scroll, 1);
    // The docked bar stands below the scroll area and so stays in view while the content moves.
    // When it is not docked, handsetContent puts an inline bar into the content; both follow
    // m_docked, so there is one bar and not two.
    if (m_docked)
        column->addWidget(handsetActionBar(*customer, false, frame));
    return frame;
}

// Stacks the handset sections. With a low window the action bar comes right after the hero card,
// where it is reached without scrolling past the documents.
QWidget *CustomerDetailPage::handsetContent(const QJsonObject &customer, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(handsetHero(customer, content));
    if (!m_docked)
        column->addWidget(handsetActionBar(customer, true, content));
    if (QWidget *hint = handsetMissingDataHint(customer, content))
        column->addWidget(hint);
    column->addWidget(handsetDocuments(content));
    column->addWidget(handsetMasterData(customer, content));
    column->addWidget(activitySection(content));
    return content;
}

QWidget *CustomerDetailPage::activitySection(QWidget *parent)
{
    // One card for the page's life, so paging and opened details survive a rebuild; the
    // page's load count is its reload token, so every load of the customer reloads it.
    if (!m_activity) {
        // Created when the first frame with content is built, with the current load count as its
        // starting token, so the setReloadToken call below is not needed on this path.
        m_activity = new EntityActivitySection(m_controller, EntityActivityKind::customer, m_customerId, true,
                                               {}, parent, m_state.loadCount);
        m_activity->setObjectName(QStringLiteral("customer-activity"));
        return m_activity;
    }
    // Moves the section from the page, where rebuild parked it, into the new frame. setParent
    // leaves a widget hidden, so it has to be shown again explicitly.
    m_activity->setParent(parent);
    m_activity->show();
    // A rebuild for a year or a section leaves the count as it was and so brings no new token; a
    // load that ended has raised it.
    m_activity->setReloadToken(m_state.loadCount);
    return m_activity;
}

// Builds the top card with the name, one line below it and the contact actions. That line is the
// contact person if there is one, else the card subtitle, else "Geschäftskunde".
QWidget *CustomerDetailPage::handsetHero(const QJsonObject &customer, QWidget *parent)
{
    QString subtitle;
    const QString contactPerson = trimmed(customer, "contactPerson");
    if (!contactPerson.isEmpty())
        subtitle = QStringLiteral("Kontaktperson: ") + contactPerson;
    else {
        subtitle = customerCardSubtitle(customer);
        if (subtitle.isEmpty())
            subtitle = QStringLiteral("Geschäftskunde");
    }
    QList<CustomerContactAction> actions;
    const QPointer<CustomerDetailPage> self(this);
    const QString dialable = dialablePhoneNumber(text(customer, "phone"));
    // The same test as for the desktop buttons, so a phone text with nothing to dial gives no
    // action here either. With neither action the list stays empty and the card is still built.
    if (!dialable.isEmpty()) {
        CustomerContactAction call;
        call.icon = DocumentContextIcon::phone;
        call.label = QStringLiteral("Anrufen");
        call.key = QStringLiteral("customer-contact-call");
        call.onTap = [self, dialable] {
            if (self)
                self->callCustomer(dialable);
        };
        actions.append(call);
    }
    const QString email = trimmed(customer, "email");
    if (!email.isEmpty()) {
        CustomerContactAction mail;
        mail.icon = IconKind::mail;
        mail.label = QStringLiteral("E-Mail");
        mail.semanticLabel = QStringLiteral("E-Mail schreiben");
        mail.key = QStringLiteral("customer-contact-mail");
        mail.onTap = [self, email] {
            if (self)
                self->mailCustomer(email);
        };
        actions.append(mail);
    }
    auto *hero = new CustomerHeroCard(customerDetailDisplayName(customer), subtitle, actions, parent);
    hero->setOuterMargins(QMargins());
    return hero;
}

// Builds the two create buttons, docked or inline as the caller says. Their object names match
// those of the desktop tiles, so code that looks them up finds them in either layout.
QWidget *CustomerDetailPage::handsetActionBar(const QJsonObject &customer, bool inlineBar, QWidget *parent)
{
    Q_UNUSED(customer)
    const QPointer<CustomerDetailPage> self(this);
    // Created without a parent, as CustomerActionBar takes both buttons over in its constructor.
    QPushButton *invoice =
        createButton(QStringLiteral("Rechnung erstellen"), ButtonVariant::filled, IconKind::receipt);
    invoice->setObjectName(QStringLiteral("customer-create-invoice"));
    invoice->setMinimumHeight(48);
    connect(invoice, &QPushButton::clicked, this, [self, customer] {
        if (self)
            self->openDocument(createInvoiceEditorPageForCustomer(self->m_controller, customer));
    });
    QPushButton *offer = createButton(QStringLiteral("Angebot"), ButtonVariant::outlined, IconKind::document);
    offer->setObjectName(QStringLiteral("customer-create-offer"));
    // The visible label is short to fit beside the main button, so assistive technology gets the
    // full wording.
    offer->setAccessibleName(QStringLiteral("Angebot erstellen"));
    offer->setMinimumHeight(48);
    const auto createOffer = [self, customer] {
        if (self)
            self->openDocument(createOfferEditorPageForCustomer(self->m_controller, customer));
    };
    connect(offer, &QPushButton::clicked, this, createOffer);
    // The false asks for unequal widths: side by side, the offer button keeps its own width and
    // the invoice button takes the rest.
    auto *bar = new CustomerActionBar(invoice, offer, false, inlineBar, parent);
    bar->setObjectName(QStringLiteral("customer-action-bar"));
    return bar;
}

QWidget *CustomerDetailPage::handsetMissingDataHint(const QJsonObject &customer, QWidget *parent)
{
    const bool address = hasCompleteAddress(customer);
    const bool contact = hasContact(customer);
    if (address && contact)
        return nullptr;
    // Three cases, as this title also covers both gaps at once. Since complete records have
    // returned above, the last branch can only mean a missing contact.
    const QString title = !address && !contact ? QStringLiteral("Adresse und Kontakt fehlen")
                          : !address           ? QStringLiteral("Adresse fehlt")
                                               : QStringLiteral("Kontakt fehlt");
    QPushButton *complete = createButton(QStringLiteral("Ergänzen"), ButtonVariant::text);
    complete->setObjectName(QStringLiteral("customer-missing-data-edit"));
    const QJsonObject shown = customer;
    connect(complete, &QPushButton::clicked, this, [this, shown] { editCustomer(shown); });
    return new CustomerHintBox(missingDataMessage(address, contact), title, IconKind::warning, true, complete,
                               QStringLiteral("customer-missing-data"), parent);
}

// Builds the handset's document block: a heading with the year button, the section switch, and
// below them the chosen section. The year button opens a sheet where the desktop has a combo box,
// but both end in chooseYear.
QWidget *CustomerDetailPage::handsetDocuments(QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("customer-documents"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QHBoxLayout();
    auto *heading = new TextLabel(QStringLiteral("Dokumente"), block);
    heading->setTextFont(17, 700);
    heading->setTextColor(colors::ink);
    setHeadingRole(heading);
    head->addWidget(heading, 1);
    // A chosen year is its own label, since the filter value is the year in digits.
    const QString yearLabel =
        m_state.yearFilter == allYearsFilter ? QStringLiteral("Alle Jahre") : m_state.yearFilter;
    auto *year = new CustomerSelectButton(yearLabel, QStringLiteral("Dokumentjahr: ") + yearLabel,
                                          std::nullopt, block);
    year->setObjectName(QStringLiteral("customer-year-button"));
    connect(year, &QAbstractButton::clicked, this, [this] { chooseYearFromSheet(); });
    head->addWidget(year);
    column->addLayout(head);
    column->addSpacing(12);

    auto *segments = documentSections(false, block);
    segments->setObjectName(QStringLiteral("customer-document-section"));
    column->addWidget(segments);
    column->addSpacing(12);

    // This layout joins the column at the very end, so the widgets put into it are given block as
    // their parent from the start.
    auto *section = new QVBoxLayout();
    section->setSpacing(8);
    switch (m_state.section) {
    case CustomerDocumentSection::invoices: {
        const QList<QJsonObject> invoices = m_state.filteredInvoices();
        // Works on the whole filtered list, as does the analytics card further down, while the
        // cards between them stop at the visible count.
        section->addWidget(new CustomerMetricGrid(customerInvoiceMetrics(invoices, m_state.yearFilter),
                                                  CustomerMetricGrid::Look::handset, block));
        section->addSpacing(4);
        // The metrics above and the analytics below are shown for an empty list as well; just the
        // cards give way to the message.
        if (invoices.isEmpty()) {
            section->addWidget(new EmptyState(
                Icon(ShellIcon::receipt), QStringLiteral("Keine Rechnungen"),
                QStringLiteral("Für diesen Kunden und Filter wurden keine Rechnungen gefunden."), block));
        } else {
            for (qsizetype i = 0; i < invoices.size() && i < m_state.visibleDocumentCount; ++i)
                section->addWidget(handsetInvoiceCard(invoices.at(i), block));
            if (QWidget *more = showMoreDocumentsButton(invoices.size(), block))
                section->addWidget(more);
        }
        section->addSpacing(4);
        section->addWidget(
            customerHandsetAnalyticsCard(CustomerInvoiceStats::from(invoices), m_state.yearFilter, block));
        break;
    }
    case CustomerDocumentSection::offers: {
        const QList<QJsonObject> offers = m_state.filteredOffers();
        section->addWidget(
            new CustomerMetricGrid(customerOfferMetrics(offers), CustomerMetricGrid::Look::handset, block));
        section->addSpacing(4);
        if (offers.isEmpty()) {
            section->addWidget(new EmptyState(
                Icon(ShellIcon::requestQuote), QStringLiteral("Keine Angebote"),
                QStringLiteral("Für diesen Kunden und Filter wurden keine Angebote gefunden."), block));
        } else {
            for (qsizetype i = 0; i < offers.size() && i < m_state.visibleDocumentCount; ++i)
                section->addWidget(handsetOfferCard(offers.at(i), block));
            if (QWidget *more = showMoreDocumentsButton(offers.size(), block))
                section->addWidget(more);
        }
        break;
    }
    case CustomerDocumentSection::dunning:
        // The failure is tested here because dunningList itself does not report it.
        if (m_state.dunningLoadFailed)
            section->addWidget(new CustomerHintBox(
                QStringLiteral("Mahnungen konnten nicht geladen werden."), QStringLiteral("Nicht geladen"),
                IconKind::errorOutline, true, nullptr, QStringLiteral("customer-dunning-failed"), block));
        else
            section->addWidget(dunningList(block));
        break;
    }
    column->addLayout(section);
    return block;
}

// Condenses an invoice into a card with a single date line, where the desktop tile has two lines.
// The line says whatever matters most at this stage: the draft's hint, the time left or passed
// until payment is due, or the plain invoice date.
QWidget *CustomerDetailPage::handsetInvoiceCard(const QJsonObject &invoice, QWidget *parent)
{
    const qint64 id = asInt(invoice.value(QLatin1String("id")));
    const CustomerDocumentDateHint hint = customerInvoiceDueHint(invoice);
    CustomerDocumentCard::Content content;
    content.title = asString(invoice.value(QLatin1String("invoiceNumber")), QStringLiteral("Rechnung"));
    content.amountText = documentAmount(invoice);
    // The order matters. A draft shows its hint text whatever the detail says; after that, no
    // detail means the plain date. A detail such as "in 3 Tagen" is no phrase by itself and
    // becomes "fällig in 3 Tagen", while other details are shown as they are.
    if (isDraftCustomerInvoice(invoice))
        content.dateLine = hint.text;
    else if (hint.detail.isEmpty())
        content.dateLine = formatDate(text(invoice, "invoiceDate"));
    else if (hint.detail.startsWith(QLatin1String("in ")))
        content.dateLine = QStringLiteral("fällig ") + hint.detail;
    else
        content.dateLine = hint.detail;
    // Coloured only along with a detail, so a plain invoice date or a draft without one stays in
    // the usual colour.
    if (!hint.detail.isEmpty())
        content.dateLineColor = toneColor(hint.tone);
    const CustomerInvoiceDisplayStatus status = customerInvoiceDisplayStatus(invoice);
    content.statusLabel = status.label;
    content.statusColor = status.color;
    content.warning = customerDocumentBounceWarning(invoice);
    const QPointer<CustomerDetailPage> self(this);
    return new CustomerDocumentCard(
        content,
        [self, id] {
            if (self)
                self->openDocument(createInvoiceDetailPage(self->m_controller, id, false, false));
        },
        QStringLiteral("customer-invoice-") + QString::number(id), parent);
}

// The offer's counterpart. A validity hint with a detail shows the date the offer is valid until,
// in the colour of its tone; without a detail the card shows the offer's own date.
QWidget *CustomerDetailPage::handsetOfferCard(const QJsonObject &offer, QWidget *parent)
{
    const qint64 id = asInt(offer.value(QLatin1String("id")));
    const CustomerDocumentDateHint hint = customerOfferValidityHint(offer);
    CustomerDocumentCard::Content content;
    content.title = asString(offer.value(QLatin1String("offerNumber")), QStringLiteral("Angebot"));
    content.amountText = documentAmount(offer);
    if (!hint.detail.isEmpty()) {
        // The detail just decides the branch; what is printed is the hint's text.
        content.dateLine = QStringLiteral("gültig bis ") + hint.text;
        content.dateLineColor = toneColor(hint.tone);
    } else {
        content.dateLine = formatDate(text(offer, "offerDate"));
    }
    content.statusLabel = customerOfferStatusLabel(documentEffectiveStatus(offer));
    content.statusColor = offerStatusColor(offer);
    content.warning = customerDocumentBounceWarning(offer);
    const QPointer<CustomerDetailPage> self(this);
    return new CustomerDocumentCard(
        content,
        [self, id] {
            if (self)
                self->openDocument(createOfferDetailPage(self->m_controller, id));
        },
        QStringLiteral("customer-offer-") + QString::number(id), parent);
}

// Lists the customer's data as rows of label and value, leaving out what is blank. The rows are
// created without a parent and handed to the card together.
QWidget *CustomerDetailPage::handsetMasterData(const QJsonObject &customer, QWidget *parent)
{
    QList<QWidget *> rows;
    // Trims once more itself, because the joined address does not pass through the trimmed helper
    // as a whole.
    const auto add = [&rows](const QString &label, const QString &value, bool stacked) {
        if (!value.trimmed().isEmpty())
            rows.append(new CustomerFactRow(label, value.trimmed(), stacked));
    };
    add(QStringLiteral("Kontaktperson"), trimmed(customer, "contactPerson"), false);
    add(QStringLiteral("E-Mail"), trimmed(customer, "email"), false);
    add(QStringLiteral("Telefon"), trimmed(customer, "phone"), false);
    const QString line = trimmed(customer, "addressLine");
    QStringList postalParts;
    // Joins just the parts that exist: "1010" and "Wien" give "1010 Wien", a city alone gives
    // "Wien" without a leading space.
    for (const QString &part : {trimmed(customer, "postalCode"), trimmed(customer, "city")}) {
        if (!part.isEmpty())
            postalParts.append(part);
    }
    const QString postal = postalParts.join(QLatin1Char(' '));
    // A country alone makes no address, so the row needs a street or a postal line. The default
    // country comes in after this test; applied earlier, it would give a customer without any
    // address the row "Österreich".
    if (!line.isEmpty() || !postal.isEmpty()) {
        QString country = trimmed(customer, "country");
        if (country.isEmpty())
            country = kDefaultCountry;
        QStringList parts;
        for (const QString &part : {line, postal, country}) {
            if (!part.isEmpty())
                parts.append(part);
        }
        // Street, postal line and country go on lines of their own, and a missing one leaves no
        // empty line.
        add(QStringLiteral("Rechnungsadresse"), parts.join(QLatin1Char('\n')), false);
    }
    add(QStringLiteral("UID"), trimmed(customer, "uidNumber"), false);
    add(QStringLiteral("Firmenbuch"), trimmed(customer, "commercialRegisterNumber"), false);
    // Notes can be long, so this is the one row that is stacked.
    add(QStringLiteral("Notizen"), trimmed(customer, "notes"), true);
    // Without any row the card would be a bare heading, so a sentence takes their place.
    if (rows.isEmpty()) {
        auto *none = new TextLabel(QStringLiteral("Noch keine Kontakt- oder Adressdaten hinterlegt."));
        none->setTextFont(14, 400);
        none->setTextColor(colors::muted);
        none->setWrapping(true);
        rows.append(none);
    }
    auto *card = new DocumentInfoCard(QStringLiteral("Stammdaten"), nullptr, rows, 8, 8, nullptr, parent);
    card->setObjectName(QStringLiteral("customer-master-data"));
    return card;
}

// The handset's page without a customer. Stretches above and below centre the message, and the
// scroll area keeps it reachable in a low window.
QWidget *CustomerDetailPage::handsetLoadError(QWidget *parent)
{
    auto *scroll = new PageScrollArea(parent);
    QVBoxLayout *column = scroll->contentLayout();
    column->addStretch(1);
    auto *empty = new EmptyState(IconKind::person, customerDetailGoneTitle(m_deleted),
                                 customerDetailGoneText(m_deleted), scroll->content());
    empty->setObjectName(QStringLiteral("customer-not-found"));
    column->addWidget(empty);
    // No retry after a deletion, as loading a deleted customer again cannot succeed. The second
    // stretch is added here because this path returns before the one at the end.
    if (m_deleted) {
        column->addStretch(1);
        return scroll;
    }
    column->addSpacing(12);
    QPushButton *retry = createButton(QStringLiteral("Erneut versuchen"), ButtonVariant::outlined,
                                      IconKind::refresh, scroll->content());
    retry->setObjectName(QStringLiteral("customer-load-retry"));
    // load rebuilds the page at once, so the spinner takes the place of this message until the
    // answer is there.
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return scroll;
}

} // namespace torvana

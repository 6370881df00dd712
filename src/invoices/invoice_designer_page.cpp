/*
 * Lets a user pick the invoice layout of the selected company from system templates and own ones,
 * and create, edit or delete the own ones. What is shown lives in members; handlers change these
 * first and then call rebuild(), which replaces everything below the top bar with fresh widgets.
 * Requests, dialogs and the editor are coroutines that hold a QPointer to the page and test it
 * after a wait before they touch a member. A selection the service has confirmed is laid over the
 * controller's company map until that map has been reloaded.
 */
#include "invoices/invoice_designer_page.h"

#include "core/app_controller.h"
#include "core/failure_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_designer_icons.h"
#include "invoices/invoice_designer_parts.h"
#include "invoices/invoice_template_editor_page.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_segmented.h"
#include "kit/busy_indicator.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/confirm_dialog.h"
#include "kit/detail_line.h"
#include "kit/empty_state.h"
#include "kit/entity_card.h"
#include "kit/feedback.h"
#include "kit/flow_layout.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/page_header.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kMaxContentWidth = 1180;
const QString kTitle = QStringLiteral("Rechnungsdesigner");
const QString kUseTab = QStringLiteral("verwenden");
const QString kCreateTab = QStringLiteral("erstellen");

QString failureText(const std::exception_ptr &failure)
{
    return userFacingFailureText(failure, defaultSnackFallback);
}

// The icon's colour is fixed here from the variant, white on a filled button and ink on others.
// The key becomes the object name.
QPushButton *designerButton(const QString &text, ButtonVariant variant, const Icon &icon, const QString &key)
{
    QPushButton *created = createButton(text, variant, std::nullopt);
    created->setIcon(kitIcon(icon, variant == ButtonVariant::filled ? colors::white : colors::ink));
    created->setIconSize(QSize(18, 18));
    created->setObjectName(key);
    return created;
}

TextLabel *designerText(const QString &shown, double size, int weight, const QColor &color)
{
    auto *label = new TextLabel(shown);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    return label;
}

// Whether the answer holds a list of templates at all, as a list or under "items" or "content".
bool holdsTemplateList(const QJsonValue &answer)
{
    // Separates an empty list from an answer of another shape. An empty array or {"items": []}
    // passes and the page shows no own templates; an object with neither key fails, and load()
    // reports it as an error.
    if (answer.isArray())
        return true;
    const QJsonObject map = asMap(answer);
    return map.value(QStringLiteral("items")).isArray() || map.value(QStringLiteral("content")).isArray();
}

} // namespace

InvoiceDesignerPage::InvoiceDesignerPage(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("invoice-designer-page"));
    setAccessibleName(kTitle);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // buildBody() asks the tracker whether the viewport is a desktop one, so it has to exist
    // before the first rebuild() below. Its callback lays the page out again, as spacing and
    // status panel depend on the answer.
    m_viewport = new ViewportTracker(this, [this] { rebuild(); });
    // F5, the top bar's "Aktualisieren" or inside the shell its header's.
    new PageRefresh(this, [this] { refresh(); });

    // The company as last shown. The handler below compares against these two, so they are set
    // before it is connected.
    m_shownCompanyId = controller.selectedCompanyId();
    m_shownCompany = controller.selectedCompany();
    connect(&controller, &AppController::changed, this, [this] {
        // The controller changes often (loads, presence); only a change of the company matters.
        const std::optional<qint64> id = m_controller.selectedCompanyId();
        const std::optional<QJsonObject> company = m_controller.selectedCompany();
        // Another company makes both the template list and the confirmed selection stale. The
        // selection is dropped before load(), whose first rebuild() would otherwise lay the old
        // company's choice over the new one's map.
        if (id != m_shownCompanyId) {
            m_shownCompanyId = id;
            m_shownCompany = company;
            m_confirmedSelection = QJsonObject();
            load();
            return;
        }
        // Same company with a different map, for example after a rename: the templates are still
        // right, so a redraw is enough and no request goes out.
        if (company != m_shownCompany) {
            m_shownCompany = company;
            rebuild();
        }
    });
    rebuild();
    load();
}

InvoiceDesignerPage::~InvoiceDesignerPage() = default;

std::optional<qint64> InvoiceDesignerPage::companyId() const
{
    return m_controller.selectedCompanyId();
}

// The controller's company map with the confirmed selection written over it, key by key. If the
// map still says customInvoiceTemplateId 7 and the service has confirmed 0, callers see 0 while
// all other keys stay as they were. The controller's own map is not changed.
std::optional<QJsonObject> InvoiceDesignerPage::company() const
{
    if (!companyId())
        return std::nullopt;
    // An id without a map still counts as a company: the result is then an object holding at most
    // the confirmed keys, not nullopt, and the page shows its tabs.
    QJsonObject company = m_controller.selectedCompany().value_or(QJsonObject());
    for (auto it = m_confirmedSelection.begin(); it != m_confirmedSelection.end(); ++it)
        company.insert(it.key(), it.value());
    return company;
}

bool InvoiceDesignerPage::canCreateTemplate() const
{
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    return torvana::canCreateTemplate(companyId().has_value(), m_templates.size());
}

bool InvoiceDesignerPage::hasTopBar() const
{
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the page or a parent is not on screen.
    return m_topBar && !m_topBar->isHidden();
}

// --- Loads ---

QCoro::Task<void> InvoiceDesignerPage::load()
{
    QPointer<InvoiceDesignerPage> self(this);
    // Each load takes the next number, and an answer counts only while its number is the latest.
    // If load 5 starts while load 4 waits, the answer to 4 returns without touching the list,
    // m_loading or loadFinished(), which are left to 5. The number is taken before the company
    // check, so losing the company also discards a pending answer.
    const int sequence = ++m_loadSequence;
    const std::optional<qint64> id = companyId();
    if (!id) {
        m_templates.clear();
        m_loading = false;
        rebuild();
        emit loadFinished();
        co_return;
    }
    // Set before the rebuild, which then shows just the busy indicator until the answer is in.
    m_loading = true;
    rebuild();
    AppController &controller = m_controller;
    try {
        const QJsonValue answer = co_await fetchInvoiceDesignTemplates(controller, *id);
        if (!self || sequence != m_loadSequence)
            co_return;
        // Only a real list replaces m_templates. After another answer or an exception the entries
        // loaded before stay, and a message gives the reason.
        if (holdsTemplateList(answer))
            m_templates = sortTemplatesNewestFirst(pageContent(answer));
        else
            showMessage(QStringLiteral("Vorlagen konnten nicht geladen werden."),
                        QStringLiteral("Die Antwort enthielt keine Vorlagenliste."), true);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self || sequence != m_loadSequence)
            co_return;
        showMessage(QStringLiteral("Vorlagen konnten nicht geladen werden."), failureText(failure), true);
    }
    // showMessage() above rebuilds while m_loading is still set, so that pass yields the busy
    // indicator alone. The message becomes visible with the rebuild that follows here.
    m_loading = false;
    rebuild();
    emit loadFinished();
}

// Reloads the controller's core data first and the templates after it, so that the new list is
// drawn against the newest company map.
QCoro::Task<void> InvoiceDesignerPage::refresh()
{
    QPointer<InvoiceDesignerPage> self(this);
    AppController &controller = m_controller;
    CoreLoadOptions options;
    options.silent = true;
    // Decides whether the confirmed selection may be dropped. After a failed reload the map can
    // still name the old layout, so the selection stays on top of it. The templates are fetched in
    // both cases.
    bool reloaded = true;
    try {
        co_await controller.loadCoreData(options);
    } catch (...) {
        reloaded = false;
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(this, failure);
    }
    if (!self)
        co_return;
    // A fresh company map carries every selection the service confirmed.
    if (reloaded)
        m_confirmedSelection = QJsonObject();
    // Awaited, so that the actions below keep their buttons disabled until the list is back. If a
    // company change during the wait has already started a load, this later one takes over through
    // its higher number.
    co_await load();
}

// --- Messages and tabs ---

void InvoiceDesignerPage::showMessage(const QString &title, const QString &detail, bool error)
{
    // One message at a time: a new one replaces the last. buildBody() shows the box only when the
    // title is not empty, so a message needs a title, while the detail may be empty.
    m_messageTitle = title;
    m_messageDetail = detail;
    m_messageIsError = error;
    rebuild();
}

void InvoiceDesignerPage::clearMessage()
{
    // The error flag can keep its value, since no box is built without a title and showMessage()
    // sets the flag anew.
    m_messageTitle.clear();
    m_messageDetail.clear();
    rebuild();
}

void InvoiceDesignerPage::setTab(Tab tab)
{
    // Picking the current tab again must not cost a rebuild, which would replace all controls.
    if (tab == m_tab)
        return;
    m_tab = tab;
    rebuild();
}

// --- Editor ---

QCoro::Task<void> InvoiceDesignerPage::openEditor(std::optional<QJsonObject> customTemplate,
                                                  std::optional<QString> initialName,
                                                  std::optional<QString> initialDescription,
                                                  std::optional<QString> initialJrxml)
{
    QPointer<InvoiceDesignerPage> self(this);
    // The page can only open the editor when it sits somewhere below a navigator. Without one the
    // call ends without a message.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // A passed template is the one to edit; without it the editor gets the initial texts, if there
    // are any. The number of stored templates goes along as well.
    auto *editor = new InvoiceTemplateEditorPage(m_controller, std::move(customTemplate),
                                                 int(m_templates.size()), std::move(initialName),
                                                 std::move(initialDescription), std::move(initialJrxml));
    // Resumes when the editor page has left the navigator; the value it left with decides about
    // the message below.
    const QVariant result = co_await navigator->push(editor);
    if (!self)
        co_return;
    // Started without co_await and run for every way out of the editor, saved or not. The message
    // below is therefore set while the load is still under way and shows once the load has rebuilt
    // the page.
    load();
    // Without a JSON object as result there is no saved template to name, so the reload is all
    // that happens.
    if (!result.isValid() || !result.canConvert<QJsonObject>())
        co_return;
    const QJsonObject saved = result.value<QJsonObject>();
    const QString name = templateNameOr(saved, QStringLiteral("Vorlage"));
    if (saved.value(QStringLiteral("_activatedAfterSave")).toBool())
        showMessage(QStringLiteral("Vorlage gespeichert und aktiviert."),
                    name + QStringLiteral(" ist jetzt aktiv."));
    else
        showMessage(QStringLiteral("Vorlage gespeichert."), name + QStringLiteral(" wurde gespeichert."));
}

// --- Activation and deletion ---

QCoro::Task<bool> InvoiceDesignerPage::confirmActivation(QString title, QString kind)
{
    QPointer<InvoiceDesignerPage> self(this);
    const std::optional<QJsonObject> selected = m_controller.selectedCompany();
    // A missing or blank name is replaced below by a phrase that fits the same sentence, so the
    // text never has a gap after "von".
    QString companyName = selected ? asString(selected->value(QStringLiteral("name"))).trimmed() : QString();
    if (companyName.isEmpty())
        companyName = QStringLiteral("diesem Unternehmen");
    const QString message = QStringLiteral("Neue Rechnungs-PDFs von ") + companyName +
                            QStringLiteral(" verwenden ab sofort diese Vorlage.");
    // Names the layout that is about to be replaced. It is worked out through company(), so a
    // selection confirmed a moment ago is named even if the reload after it failed.
    TextLabel *current =
        designerText(QStringLiteral("Aktuell aktiv: ") + activeTemplateName(company(), m_templates), 13, 600,
                     colors::muted);
    current->setObjectName(QStringLiteral("designer-confirm-current"));
    ConfirmDialogSummaryData summary;
    summary.title = title;
    summary.subtitle = kind;
    ConfirmDialogOptions options;
    options.confirmIcon = IconKind::checkCircle;
    options.tone = ConfirmDialogTone::info;
    options.summary = summary;
    options.details = current;
    const QString confirmLabel = QStringLiteral("Aktivieren");
    const QString dialogTitle = QStringLiteral("Vorlage aktivieren?");
    const std::optional<bool> answer =
        co_await confirmDialog(this, confirmLabel, message, dialogTitle, options);
    // An answer without a value compares unequal to true and so counts as a no. So does a page
    // that has gone, though callers still have to test their own pointer before they use a member.
    co_return self &&answer == true;
}

// Asks first, then sends the request, shows the confirmed choice, reloads and reports, in that
// order. Nothing on the page changes before the user has agreed.
QCoro::Task<void> InvoiceDesignerPage::selectBuiltIn(DesignerBuiltInTemplate builtIn)
{
    QPointer<InvoiceDesignerPage> self(this);
    // Read before the dialog opens, so the request goes to the company that was selected at the
    // click.
    const std::optional<qint64> id = companyId();
    if (!id)
        co_return;
    const QString kind = QStringLiteral("Systemvorlage");
    const bool confirmed = co_await confirmActivation(builtIn.label, kind);
    if (!self || !confirmed)
        co_return;
    // The buttons read m_busy while they are built, so the rebuild is what disables them: use,
    // activate, edit and delete. Each way out that leaves the page alive must reset the flag, or
    // they stay disabled. Loading a base and creating a template do not depend on it.
    m_busy = true;
    rebuild();
    AppController &controller = m_controller;
    try {
        co_await selectBuiltInInvoiceDesign(controller, *id, builtIn.value);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        // Cleared before showMessage(), because the rebuild in there builds the buttons from it.
        m_busy = false;
        showMessage(QStringLiteral("Vorlage konnte nicht aktiviert werden."), failureText(failure), true);
        co_return;
    }
    if (!self)
        co_return;
    // The service switched the layout: the page shows it even when the reload below fails.
    m_confirmedSelection = QJsonObject{{QStringLiteral("customInvoiceTemplateId"), 0},
                                       {QStringLiteral("invoiceTemplate"), builtIn.value},
                                       {QStringLiteral("invoiceTemplateName"), builtIn.label}};
    // The badges are worked out from company(), which now reports the built-in layout and 0 in
    // place of an own template's id, such as 7.
    rebuild();
    co_await refresh();
    if (!self)
        co_return;
    // Held until the reload has ended, so no second activation can start against the old list. The
    // success message comes last and replaces one that load() may have set.
    m_busy = false;
    showMessage(QStringLiteral("Systemvorlage aktiviert."),
                builtIn.label + QStringLiteral(" wird jetzt für neue PDFs verwendet."));
}

// Takes the template by value on purpose: the click handler's copy lives in a button that the
// rebuild below throws away, while the coroutine still needs its own for the request and the
// messages.
QCoro::Task<void> InvoiceDesignerPage::selectCustom(QJsonObject customTemplate)
{
    QPointer<InvoiceDesignerPage> self(this);
    const std::optional<qint64> id = companyId();
    if (!id)
        co_return;
    // One name for the dialog, the confirmed selection and the final message, with "Vorlage" for
    // an entry without a usable name.
    const QString name = templateNameOr(customTemplate, QStringLiteral("Vorlage"));
    const QString kind = QStringLiteral("Eigene Vorlage");
    const bool confirmed = co_await confirmActivation(name, kind);
    if (!self || !confirmed)
        co_return;
    m_busy = true;
    rebuild();
    AppController &controller = m_controller;
    const qint64 templateId = asInt(customTemplate.value(QStringLiteral("id")));
    try {
        co_await selectCustomInvoiceDesign(controller, *id, templateId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        m_busy = false;
        showMessage(QStringLiteral("Vorlage konnte nicht aktiviert werden."), failureText(failure), true);
        co_return;
    }
    if (!self)
        co_return;
    // Covers the own template's id and name alone. The company's invoiceTemplate keys are left as
    // the controller has them.
    m_confirmedSelection = QJsonObject{{QStringLiteral("customInvoiceTemplateId"), templateId},
                                       {QStringLiteral("customInvoiceTemplateName"), name}};
    rebuild();
    co_await refresh();
    if (!self)
        co_return;
    m_busy = false;
    showMessage(QStringLiteral("Eigene Vorlage aktiviert."),
                name + QStringLiteral(" wird jetzt für neue PDFs verwendet."));
}

QCoro::Task<void> InvoiceDesignerPage::deleteTemplate(QJsonObject customTemplate)
{
    QPointer<InvoiceDesignerPage> self(this);
    // Determined while the template is still in the list and the company map still points to it.
    // The result picks the warning text now and decides after the deletion whether the selection
    // has to change.
    const bool active = isCustomTemplateActive(customTemplate, company(), m_templates);
    const QString message =
        active ? QStringLiteral("Diese Vorlage ist aktiv. Nach dem Löschen lädt das Unternehmen wieder die "
                                "hinterlegte Systemvorlage.")
               : QStringLiteral("Die eigene Rechnungsvorlage wird entfernt.");
    ConfirmDialogOptions options;
    options.destructive = true;
    const QString confirmLabel = QStringLiteral("Löschen");
    const QString dialogTitle = QStringLiteral("Vorlage löschen?");
    const std::optional<bool> answer =
        co_await confirmDialog(this, confirmLabel, message, dialogTitle, options);
    // Both a no and an answer without a value end here, before anything is disabled or sent.
    if (!self || answer != true)
        co_return;
    m_busy = true;
    rebuild();
    AppController &controller = m_controller;
    const qint64 templateId = asInt(customTemplate.value(QStringLiteral("id")));
    try {
        co_await deleteInvoiceDesignTemplate(controller, templateId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        m_busy = false;
        showMessage(QStringLiteral("Vorlage konnte nicht gelöscht werden."), failureText(failure), true);
        co_return;
    }
    if (!self)
        co_return;
    // Gone on the service: gone here at once, whatever the reload below brings.
    m_templates.removeIf([templateId](const QJsonObject &entry) {
        // Compared by id and not by the whole object, since a reload during the dialog may have
        // brought a newer map for the same template.
        return asInt(entry.value(QStringLiteral("id"))) == templateId;
    });
    // Deleting an inactive template leaves the selection alone. For the active one the id becomes
    // 0, so the page no longer points to an entry that is gone, even before the company map is
    // reloaded.
    if (active)
        m_confirmedSelection = QJsonObject{{QStringLiteral("customInvoiceTemplateId"), 0}};
    // Draws the shorter list at once: with three templates stored before, the count badge now
    // shows 2 and the card has gone.
    rebuild();
    co_await refresh();
    if (!self)
        co_return;
    m_busy = false;
    showMessage(QStringLiteral("Vorlage gelöscht."),
                templateNameOr(customTemplate, QStringLiteral("Vorlage")) +
                    QStringLiteral(" wurde entfernt."));
}

// Fetches the source of a system template and opens the editor with it as a new template. The
// stored templates and the active layout are not changed by the fetch.
QCoro::Task<void> InvoiceDesignerPage::loadBuiltInSource(DesignerBuiltInTemplate builtIn)
{
    QPointer<InvoiceDesignerPage> self(this);
    // Checked here as well as on the button, because the list can have grown since the button was
    // built.
    if (!companyId() || !canCreateTemplate())
        co_return;
    // Holds the value of the template being fetched, not just a flag, so that only that card's
    // button shows the busy state.
    m_loadingBuiltInTemplate = builtIn.value;
    rebuild();
    AppController &controller = m_controller;
    try {
        const QJsonObject source = co_await fetchBuiltInInvoiceDesignSource(controller, builtIn.value);
        if (!self)
            co_return;
        // The create tab is set before the editor covers the page, so the user finds it on return.
        // The busy marker goes now too, as the editor can stay open for a long time.
        m_tab = Tab::create;
        m_loadingBuiltInTemplate.clear();
        rebuild();
        QString name = asString(source.value(QStringLiteral("displayName")));
        if (name.trimmed().isEmpty())
            name = builtIn.label;
        // Left empty so that the editor treats the source as a new template instead of changing a
        // stored one.
        const std::optional<QJsonObject> newTemplate;
        const std::optional<QString> initialName = QStringLiteral("Eigene Vorlage - ") + name;
        const std::optional<QString> initialDescription =
            QStringLiteral("Geladen aus Systemvorlage ") + name + QLatin1Char('.');
        // Without JRXML in the answer the editor starts empty, not with the starter template.
        const std::optional<QString> initialJrxml = asString(source.value(QStringLiteral("jrxmlContent")));
        co_await openEditor(newTemplate, initialName, initialDescription, initialJrxml);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        showMessage(QStringLiteral("Systemvorlage konnte nicht geladen werden."), failureText(failure), true);
    }
    if (!self)
        co_return;
    // Cleared only if the marker is still this template's. When the fetch of a second template has
    // started meanwhile, the marker names that one and its button has to stay busy. After a
    // successful fetch it was cleared above already.
    if (m_loadingBuiltInTemplate == builtIn.value) {
        m_loadingBuiltInTemplate.clear();
        rebuild();
    }
}

// --- Layout ---

bool InvoiceDesignerPage::event(QEvent *event)
{
    // Whether the page needs a bar depends on its parent and its place in the stack, so both
    // moments are used: when it gets a new parent and when it is shown.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        updateTopBar();
    return QWidget::event(event);
}

void InvoiceDesignerPage::updateTopBar()
{
    // Only a page stacked above another one on the navigator has somewhere to go back to;
    // inside the home shell the shell's header names the page.
    auto *navigator = qobject_cast<Navigator *>(parentWidget());
    // Depth alone is not enough. In a stack of home and designer the depth is 2 and the bar is
    // wanted; with the designer at the bottom and its editor above, the depth is 2 as well, but
    // there is nothing to go back to.
    const bool wanted = navigator && navigator->depth() > 1 && navigator->pageAt(0) != this;
    // Built once on first need and afterwards only shown or hidden. It goes in at index 0, above
    // the content frame that rebuild() appends, and so survives every rebuild.
    if (wanted && !m_topBar) {
        auto *bar = new PageTopBar(kTitle, QString(), this);
        bar->setObjectName(QStringLiteral("designer-top-bar"));
        bar->addBackButton(this);
        bar->addRefreshButton(this, QStringLiteral("designer-refresh"));
        m_topBar = bar;
        m_column->insertWidget(0, bar);
    }
    if (m_topBar)
        m_topBar->setVisible(wanted);
}

void InvoiceDesignerPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

// Builds the content anew from the members and keeps the scroll offset: read from the old bar,
// applied to the new one in a later turn of the event loop. The new scroll area is the timer's
// context, so the call is dropped if that area is deleted first. The scroll bar limits the value
// to its range when the new content is shorter.
void InvoiceDesignerPage::rebuild()
{
    // A new scroll area each time: it sizes its content when it is first laid out.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // Often runs inside the click handler of a button in this very frame, so the frame is hidden
    // now and deleted later. Deleting it at once would destroy the button while its signal is
    // still being delivered.
    if (m_frame) {
        m_column->removeWidget(m_frame);
        m_frame->hide();
        m_frame->deleteLater();
    }
    auto *scroll = new PageScrollArea;
    scroll->setObjectName(QStringLiteral("designer-scroll"));
    m_scroll = scroll;
    scroll->contentLayout()->addWidget(buildBody(), 1);
    followContentHeight(scroll);
    m_frame = new AdaptiveContentFrame(scroll, kMaxContentWidth, this);
    m_column->addWidget(m_frame, 1);
    // Shown at once, so that what follows the rebuild sees the new controls.
    if (isVisible())
        m_frame->show();
    // The range is known once the new content is laid out.
    QTimer::singleShot(0, scroll, [scroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); });
}

QWidget *InvoiceDesignerPage::buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("designer-body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // While loading, neither header, message nor tabs are built. The equal stretches above and
    // below keep the indicator in the vertical middle.
    if (m_loading) {
        auto *busy = new BusyIndicator(36, themePrimaryTones(this).primary, 3, body);
        busy->setObjectName(QStringLiteral("designer-loading"));
        column->addStretch(1);
        column->addWidget(busy, 0, Qt::AlignCenter);
        column->addStretch(1);
        return body;
    }
    const bool desktop = m_viewport->isDesktop();
    column->setSpacing(desktop ? 16 : 12);

    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(12);
    headerRow->addWidget(
        new PageHeader(kTitle, QStringLiteral("Systemvorlagen verwenden, eigene JRXML-Vorlagen "
                                              "pflegen und jede PDF-Vorschau über das Backend "
                                              "prüfen.")),
        1);
    column->addLayout(headerRow);

    // Read once, so that status panel and tab choice below rest on the same state.
    const std::optional<QJsonObject> shownCompany = company();
    const bool createAllowed = canCreateTemplate();
    DesignerStatus status;
    status.templateCount = m_templates.size();
    status.canCreate = createAllowed;
    if (shownCompany)
        status.companyName =
            asString(shownCompany->value(QStringLiteral("name")), QStringLiteral("Unternehmen"));
    status.activeTemplateName = activeTemplateName(shownCompany, m_templates);
    status.workMode =
        m_tab == Tab::use ? QStringLiteral("Vorlagen verwalten") : QStringLiteral("Eigene Vorlage erstellen");
    // The free places are the maximum less the stored templates: with a maximum of three and one
    // stored, the panel says "Noch 2 freie Vorlage(n)".
    status.limit =
        createAllowed
            ? QStringLiteral("Noch %1 freie Vorlage(n)").arg(kMaxCustomInvoiceTemplates - m_templates.size())
            : QStringLiteral("Maximal drei eigene Vorlagen gespeichert");
    status.desktop = desktop;
    column->addWidget(designerStatusPanel(status));

    if (!m_messageTitle.isEmpty())
        column->addWidget(designerMessageBox(m_messageTitle, m_messageDetail, m_messageIsError,
                                             [this] { clearMessage(); }));

    const AppSegmented::Options tabs{{kUseTab, QStringLiteral("Verwenden")},
                                     {kCreateTab, QStringLiteral("Erstellen")}};
    auto *selector = new AppSegmented(
        tabs, m_tab == Tab::use ? kUseTab : kCreateTab,
        [this](const QVariant &value) { setTab(value.toString() == kCreateTab ? Tab::create : Tab::use); },
        QStringLiteral("Bereich"));
    selector->setObjectName(QStringLiteral("designer-tabs"));
    column->addWidget(selector);

    // Without a company there is nothing to activate or store, so the hint takes the place of the
    // tab's content. The tab selector above stays usable.
    if (!shownCompany) {
        auto *none =
            new InfoBox(Icon(IconKind::warning), QStringLiteral("Kein Unternehmen aktiv"),
                        QStringLiteral("Lege zuerst ein Unternehmen an oder wähle ein Unternehmen aus."));
        none->setObjectName(QStringLiteral("designer-no-company"));
        column->addWidget(none);
    } else {
        column->addWidget(m_tab == Tab::use ? buildUseTab() : buildCreateTab());
    }
    column->addStretch(1);
    return body;
}

QWidget *InvoiceDesignerPage::buildUseTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("designer-use-tab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(designerSectionHeader(
        QStringLiteral("Systemvorlagen"),
        QStringLiteral(
            "Verwende eine freigegebene Systemvorlage oder lade sie als Basis für eine eigene Vorlage.")));

    const std::optional<QJsonObject> shownCompany = company();
    const bool createAllowed = canCreateTemplate();
    QList<QWidget *> cards;
    for (const DesignerBuiltInTemplate &builtIn : designerBuiltInTemplates()) {
        const bool active = isBuiltInTemplateActive(builtIn, shownCompany, m_templates);
        auto *card = new Card;
        card->setObjectName(QStringLiteral("designer-builtin-") + builtIn.value);
        // A faint tint: 18 of 255 is a share of about 0.07 for the green.
        if (active)
            card->setFill(blend(colors::white, colors::green, 18.0 / 255.0));
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(adaptiveCardPadding(this));
        cardColumn->setSpacing(8);
        auto *badges = new QHBoxLayout;
        badges->setSpacing(8);
        badges->addWidget(new StatusBadge(builtIn.badge, colors::primary));
        if (active) {
            auto *activeBadge = new StatusBadge(QStringLiteral("Aktiv"), colors::green);
            activeBadge->setObjectName(QStringLiteral("designer-builtin-active"));
            badges->addWidget(activeBadge);
        }
        badges->addStretch(1);
        cardColumn->addLayout(badges);
        cardColumn->addWidget(designerText(builtIn.label, 16, 700, colors::ink));
        TextLabel *description = designerText(builtIn.description, 14, 400, colors::muted);
        description->setWordWrap(true);
        cardColumn->addWidget(description);

        auto *actions = new QWidget;
        auto *flow = new FlowLayout(8, 8, actions);
        flow->setContentsMargins(0, 4, 0, 0);
        QPushButton *use =
            designerButton(QStringLiteral("Verwenden"), ButtonVariant::filled, Icon(IconKind::checkCircle),
                           QStringLiteral("designer-use-") + builtIn.value);
        // The active layout cannot be chosen again, and a running action blocks the others.
        use->setEnabled(!m_busy && !active);
        // builtIn is captured by value, since the click comes long after the loop and its
        // reference have ended.
        connect(use, &QPushButton::clicked, this, [this, builtIn] { selectBuiltIn(builtIn); });
        flow->addWidget(use);
        QPushButton *base =
            designerButton(QStringLiteral("Als Basis laden"), ButtonVariant::outlined,
                           Icon(DesignerIcon::code), QStringLiteral("designer-base-") + builtIn.value);
        auto *baseBusy = new ButtonBusyState(base);
        // Two separate conditions: no free place makes the button unavailable, and only the
        // template now being fetched makes it busy. The rebuilds in loadBuiltInSource() carry both
        // over to the new button.
        baseBusy->setAvailable(createAllowed);
        baseBusy->setBusy(m_loadingBuiltInTemplate == builtIn.value);
        connect(base, &QPushButton::clicked, this, [this, builtIn] { loadBuiltInSource(builtIn); });
        flow->addWidget(base);
        cardColumn->addWidget(actions);
        cards.append(card);
    }
    column->addWidget(designerCardGrid(cards));

    // Stored over allowed templates, for example "2/3", with a colour that depends on whether
    // another one may be created.
    auto *count = new StatusBadge(QString::number(m_templates.size()) + QStringLiteral("/") +
                                      QString::number(kMaxCustomInvoiceTemplates),
                                  designerCountColor(createAllowed));
    count->setObjectName(QStringLiteral("designer-section-count"));
    column->addSpacing(8);
    column->addWidget(designerSectionHeader(
        QStringLiteral("Eigene Vorlagen"),
        QStringLiteral("Gespeicherte JRXML-Vorlagen können bearbeitet, aktiviert oder gelöscht werden."),
        count));
    column->addWidget(buildCustomTemplateCards());
    return tab;
}

QWidget *InvoiceDesignerPage::buildCreateTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("designer-create-tab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    const bool createAllowed = canCreateTemplate();
    auto *card = new Card;
    card->setObjectName(QStringLiteral("designer-new-card"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(adaptiveCardPadding(this));
    cardColumn->setSpacing(8);
    cardColumn->addWidget(designerText(QStringLiteral("Neue Vorlage"), 16, 700, colors::ink));
    TextLabel *hint = designerText(
        QStringLiteral("Starte mit einer kleinen JRXML-Vorlage oder lade im Bereich Verwenden die "
                       "Systemvorlage als Basis."),
        14, 400, colors::muted);
    hint->setWordWrap(true);
    cardColumn->addWidget(hint);
    auto *actions = new QWidget;
    auto *flow = new FlowLayout(8, 8, actions);
    flow->setContentsMargins(0, 4, 0, 0);
    QPushButton *create = designerButton(QStringLiteral("Vorlage anlegen"), ButtonVariant::filled,
                                         Icon(IconKind::add), QStringLiteral("designer-new-template"));
    // Depends on the free places alone, so a new template can be started while an activation or
    // deletion is still running.
    create->setEnabled(createAllowed);
    connect(create, &QPushButton::clicked, this, [this] { openEditor(); });
    flow->addWidget(create);
    QPushButton *builtIns =
        designerButton(QStringLiteral("Systemvorlagen öffnen"), ButtonVariant::outlined,
                       Icon(DesignerIcon::palette), QStringLiteral("designer-open-builtins"));
    // Only changes the tab; the system templates with their buttons for use as a base are listed
    // there.
    connect(builtIns, &QPushButton::clicked, this, [this] { setTab(Tab::use); });
    flow->addWidget(builtIns);
    cardColumn->addWidget(actions);
    column->addWidget(card);

    if (!createAllowed) {
        auto *limit =
            new InfoBox(Icon(IconKind::warning), QStringLiteral("Vorlagenlimit erreicht"),
                        QStringLiteral("Es sind bereits drei eigene Vorlagen gespeichert. Lösche eine "
                                       "Vorlage oder bearbeite eine bestehende."));
        limit->setObjectName(QStringLiteral("designer-limit-reached"));
        column->addWidget(limit);
    }
    column->addSpacing(8);
    column->addWidget(designerSectionHeader(
        QStringLiteral("Gespeicherte Entwürfe"),
        QStringLiteral("Bestehende Vorlagen kannst du weiter bearbeiten oder direkt aktivieren.")));
    // The same cards as on the use tab. A rebuild creates one of the two tabs, so the cards'
    // object names do not occur twice in the new content.
    column->addWidget(buildCustomTemplateCards());
    return tab;
}

QWidget *InvoiceDesignerPage::buildCustomTemplateCards()
{
    if (m_templates.isEmpty()) {
        auto *empty =
            new EmptyState(Icon(DesignerIcon::code), QStringLiteral("Keine eigenen Vorlagen"),
                           QStringLiteral("Lege eine eigene JRXML-Vorlage an oder lade die Systemvorlage "
                                          "als Basis."));
        empty->setObjectName(QStringLiteral("designer-no-templates"));
        return empty;
    }
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const std::optional<QJsonObject> shownCompany = company();
    const QString companyName =
        shownCompany ? asString(shownCompany->value(QStringLiteral("name")), QStringLiteral("Unternehmen"))
                     : QStringLiteral("Unternehmen");
    for (const QJsonObject &entry : std::as_const(m_templates)) {
        const QString id = QString::number(asInt(entry.value(QStringLiteral("id"))));
        const bool active = isCustomTemplateActive(entry, shownCompany, m_templates);
        auto *card = new EntityCard(templateNameOr(entry, QStringLiteral("Eigene Vorlage")),
                                    asString(entry.value(QStringLiteral("description"))), IconKind::document);
        card->setObjectName(QStringLiteral("designer-template-") + id);
        auto *badge = active ? new StatusBadge(QStringLiteral("Aktiv"), colors::green)
                             : new StatusBadge(QStringLiteral("Gespeichert"), colors::primary);
        badge->setObjectName(QStringLiteral("designer-template-state"));
        card->setTrailing(badge);
        // The size is counted in UTF-8 bytes, not in characters of the string: an "ü" counts as
        // two. An entry without JRXML is measured as an empty text.
        const QList<DetailLine> lines{
            {QStringLiteral("Geändert"),
             templateChangedAt(asString(entry.value(QStringLiteral("updatedAt")))), std::nullopt},
            {QStringLiteral("Unternehmen"), asString(entry.value(QStringLiteral("companyName")), companyName),
             std::nullopt},
            {QStringLiteral("JRXML"),
             fileSizeLabel(utf8ByteCount(asString(entry.value(QStringLiteral("jrxmlContent"))))),
             std::nullopt},
        };
        card->setDetailLines(lines);

        QPushButton *activate =
            designerButton(QStringLiteral("Aktivieren"), ButtonVariant::outlined, Icon(IconKind::checkCircle),
                           QStringLiteral("designer-activate-") + id);
        activate->setEnabled(!m_busy && !active);
        // Each handler keeps its own copy of the entry. load() can replace m_templates while the
        // button is alive, and a reference into the list would then dangle.
        connect(activate, &QPushButton::clicked, this, [this, entry] { selectCustom(entry); });
        QPushButton *edit = designerButton(QStringLiteral("Bearbeiten"), ButtonVariant::outlined,
                                           Icon(IconKind::edit), QStringLiteral("designer-edit-") + id);
        edit->setEnabled(!m_busy);
        connect(edit, &QPushButton::clicked, this, [this, entry] { openEditor(entry); });
        // Made without designerButton(), which knows only white and ink icons, whereas this one is
        // red.
        QPushButton *remove = createButton(QStringLiteral("Löschen"), ButtonVariant::outlined, std::nullopt);
        remove->setObjectName(QStringLiteral("designer-delete-") + id);
        remove->setIcon(kitIcon(Icon(IconKind::deleteBin), colors::red));
        remove->setIconSize(QSize(18, 18));
        // The first rule alone would keep the text red on a disabled button too, so the second
        // gives that state the paler hint colour.
        remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: %2; }")
                                  .arg(colors::red.name(), colors::hint.name()));
        remove->setEnabled(!m_busy);
        connect(remove, &QPushButton::clicked, this, [this, entry] { deleteTemplate(entry); });
        card->setActions({activate, edit, remove});
        column->addWidget(card);
    }
    return list;
}

} // namespace torvana

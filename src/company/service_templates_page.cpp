/*
 * Lists the service templates of the selected company and drives their creation, editing and
 * deletion. load() fetches the list into m_templates; refresh() derives from it, from m_loading
 * and from the selected company what is visible, then has rebuildList() make new cards. Taps on
 * the cards start coroutines that wait for an editor page, an action sheet or a confirmation;
 * edit() and remove() then load the list again instead of patching it. Since the page can be
 * destroyed during a wait, each coroutine holds a QPointer to it and tests it before touching
 * members again.
 */
#include "company/service_templates_page.h"

#include "company/catalogue_rules.h"
#include "company/company_api.h"
#include "company/custom_units_page.h"
#include "company/service_template_editor_page.h"
#include "company/service_template_tile.h"
#include "core/app_controller.h"
#include "core/failure_text.h"
#include "core/json_readers.h"
#include "documents/custom_units.h"
#include "documents/document_file_icons.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_action_sheet.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/area_glyphs.h"
#include "kit/busy_indicator.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/empty_state.h"
#include "kit/feedback.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/search_line_edit.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/tools_bottom_action_bar.h"
#include "kit/tools_panel.h"
#include "kit/tools_status_note.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Handed to the frame around the scroll area; the top bar and the bottom bar lie outside that
// frame and are not bound by it.
constexpr int kTemplatesMaxWidth = 860;

} // namespace

ServiceTemplatesPage::ServiceTemplatesPage(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("service-templates-page"));
    setAccessibleName(QStringLiteral("Leistungsvorlagen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new PageTopBar(QStringLiteral("Leistungsvorlagen"),
                               QStringLiteral("Für Rechnungen und Angebote"), this);
    bar->setObjectName(QStringLiteral("service-templates-app-bar"));
    bar->addBackButton(this);
    QToolButton *reload = createTopBarIconButton(IconKind::refresh, QStringLiteral("Aktualisieren"),
                                                 QStringLiteral("service-templates-refresh"), bar);
    // F5 runs the same load.
    auto *pageRefresh = new PageRefresh(this, [this] {
        // The disabled button alone would not stop a second load, because the key press does not
        // go through the button.
        if (!m_loading)
            load();
    });
    connect(reload, &QToolButton::clicked, pageRefresh, &PageRefresh::reload);
    m_reload = reload;
    bar->addAction(reload);
    column->addWidget(bar);

    // Spinner and frame both get stretch 1 in the column; refresh() shows one and hides the other,
    // so the visible one takes the space below the top bar.
    m_spinner = new BusyIndicator(32, colors::primary, 3, this);
    m_spinner->setObjectName(QStringLiteral("service-templates-loading"));
    column->addWidget(m_spinner, 1, Qt::AlignCenter);

    m_scroll = new PageScrollArea(this, &toolsPagePadding);
    m_scroll->setObjectName(QStringLiteral("service-templates-scroll"));
    QWidget *content = m_scroll->content();
    QVBoxLayout *contentColumn = m_scroll->contentLayout();
    contentColumn->setSpacing(16);

    m_noCompany = new ToolsStatusNote(
        ToolsNoteTone::warning, QStringLiteral("Kein Unternehmen aktiv"),
        QStringLiteral("Wähle zuerst ein Unternehmen aus, um Leistungsvorlagen zu verwalten."), false,
        content);
    m_noCompany->setObjectName(QStringLiteral("service-templates-no-company"));
    contentColumn->addWidget(m_noCompany);

    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("service-template-search"));
    m_search->setPlaceholderText(QStringLiteral("Code, Name, Einheit oder Preis"));
    m_search->setAccessibleName(QStringLiteral("Vorlagen durchsuchen"));
    decorateSearchField(m_search, QStringLiteral("service-template-search-clear"));
    // Searching works on the list already in memory: each change of the text rebuilds the cards
    // without a request.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildList(); });
    contentColumn->addWidget(m_search);

    m_listHost = new QWidget(content);
    m_listHost->setObjectName(QStringLiteral("service-templates-list"));
    m_listHost->setAccessibleName(QStringLiteral("Leistungsvorlagen"));
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    contentColumn->addWidget(m_listHost);

    AppMenuRow::Options rowOptions;
    rowOptions.subtitle = QStringLiteral("Für Positionen und Vorlagen");
    rowOptions.key = QStringLiteral("service-templates-custom-units");
    rowOptions.onTap = [this] { openCustomUnits(); };
    m_unitsRow = new AppMenuRow(Icon(AreaIcon::ruler), QStringLiteral("Eigene Einheiten"), rowOptions);
    auto *group = new AppMenuGroup(QString(), QList<AppMenuRow *>{m_unitsRow}, content);
    m_unitsGroup = group;
    contentColumn->addWidget(group);
    contentColumn->addStretch(1);

    m_frame = new AdaptiveContentFrame(m_scroll, kTemplatesMaxWidth, this);
    column->addWidget(m_frame, 1);

    m_create = createButton(QStringLiteral("Vorlage anlegen"), ButtonVariant::filled, IconKind::add);
    m_create->setObjectName(QStringLiteral("service-template-create"));
    m_create->setMinimumHeight(48);
    connect(m_create, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    m_bottomBar = new ToolsBottomActionBar(m_create, this);
    column->addWidget(m_bottomBar);

    // Must follow the creation of the widgets, because refresh() uses their pointers and most of
    // those have no default value in the class.
    refresh();
    // The returned task is dropped: a QCoro task starts at once and runs on without being awaited.
    // It handles a failed request itself, so no exception of the request is lost here.
    load();
}

QList<QJsonObject> ServiceTemplatesPage::visibleTemplates() const
{
    return ServiceTemplateCatalogue::visible(m_templates, m_search->text());
}

// Brings the whole page in line with the current state. Call it after changing m_loading,
// m_templates or m_customUnitCount; the company is read afresh from the controller.
void ServiceTemplatesPage::refresh()
{
    const bool company = m_controller.selectedCompanyId().has_value();
    m_spinner->setVisible(m_loading);
    m_frame->setVisible(!m_loading);
    // A load runs already; "Aktualisieren" waits for it.
    m_reload->setEnabled(!m_loading);
    m_noCompany->setVisible(!company);
    m_search->setVisible(company && !m_templates.isEmpty());
    m_listHost->setVisible(company);
    m_unitsGroup->setVisible(company);
    // The bar is not inside m_frame, so it needs its own test of m_loading; the search field, list
    // and units row disappear together with the frame.
    m_bottomBar->setVisible(company && !m_loading);
    // The test is for a count being present, not for its value: a count of 0 goes through
    // customUnitCountText(), and only a count not yet received shows the general text.
    if (m_unitsRow->subtitleLabel())
        m_unitsRow->subtitleLabel()->setText(m_customUnitCount
                                                 ? customUnitCountText(*m_customUnitCount)
                                                 : QStringLiteral("Für Positionen und Vorlagen"));
    rebuildList();
}

void ServiceTemplatesPage::rebuildList()
{
    // takeAt() hands over the layout item but not its widget, so both are disposed of separately.
    // deleteLater() leaves the old card a child of m_listHost until the event loop runs; without
    // hide() it would stay visible among the new cards.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Shown now rather than on the layout's next pass, so the list never flashes empty.
    struct ShowWhenFilled
    {
        QVBoxLayout *list;
        // Runs at every exit below, so the early returns for the empty states need no show() of
        // their own. Without a company the layout is empty and the loop does nothing.
        ~ShowWhenFilled()
        {
            for (int i = 0; i < list->count(); ++i) {
                if (QWidget *widget = list->itemAt(i)->widget())
                    widget->show();
            }
        }
    } showWhenFilled{m_list};
    if (!m_controller.selectedCompanyId())
        return;
    // Tested before the search result, which is empty in this case too: 0 templates give the
    // invitation to create one, while 12 templates with none matching give "Keine Treffer".
    if (m_templates.isEmpty()) {
        auto *empty = new EmptyState(Icon(DocumentFileIcon::list), QStringLiteral("Keine Leistungsvorlagen"),
                                     QStringLiteral("Lege häufige Leistungen einmal an und übernimm sie "
                                                    "später direkt in Rechnungen und Angebote."),
                                     m_listHost);
        empty->setObjectName(QStringLiteral("service-templates-empty"));
        m_list->addWidget(empty);
        return;
    }
    const QList<QJsonObject> shown = visibleTemplates();
    if (shown.isEmpty()) {
        auto *none = new EmptyState(Icon(DocumentFileIcon::searchOff), QStringLiteral("Keine Treffer"),
                                    QStringLiteral("Keine Vorlage passt zu deiner Suche."), m_listHost);
        none->setObjectName(QStringLiteral("service-templates-no-match"));
        m_list->addWidget(none);
        return;
    }
    for (const QJsonObject &entry : shown) {
        // Each callback owns a copy of its entry and a guarded page pointer, so it depends neither
        // on the list built here nor on the page still existing.
        const QPointer<ServiceTemplatesPage> self(this);
        auto *tile = new ServiceTemplateTile(
            entry,
            [self, entry] {
                if (self && !self->m_deleting)
                    self->edit(entry);
            },
            [self, entry] {
                if (self && !self->m_deleting)
                    self->openActions(entry);
            },
            true, m_listHost);
        tile->setObjectName(QStringLiteral("service-template-") +
                            QString::number(asInt(entry.value(QStringLiteral("id")))));
        m_list->addWidget(tile);
    }
}

// load() and remove() call this only with a captured exception and after checking that the page
// still exists, as the notice is attached to it.
void ServiceTemplatesPage::showFailure(const std::exception_ptr &failure)
{
    // These pages show the service's own words, as a plain notice.
    snack(this, userFacingFailureText(failure, defaultSnackFallback), FeedbackSeverity::info);
}

QCoro::Task<void> ServiceTemplatesPage::load()
{
    QPointer self(this);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (!companyId) {
        m_templates.clear();
        m_loading = false;
        refresh();
        co_return;
    }
    // Numbers this load so that a late answer cannot overwrite a newer one: if load 4 starts while
    // load 3 still waits, load 3 finds 4 in m_loadSequence and drops its result.
    const int sequence = ++m_loadSequence;
    m_loading = true;
    refresh();
    // Not awaited, so the count and the list are requested side by side. The count may arrive
    // first; its refresh() keeps the spinner because m_loading is still set.
    loadCustomUnitCount();
    const qint64 id = *companyId;
    std::exception_ptr failure;
    QList<QJsonObject> templates;
    try {
        templates = co_await listServiceTemplates(m_controller, id);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first because m_loadSequence belongs to the page. An overtaken load
    // leaves m_loading alone; the newer one clears it.
    if (!self || sequence != m_loadSequence)
        co_return;
    // After a failure m_templates keeps the previous list, which becomes visible again with the
    // refresh() below.
    if (failure)
        showFailure(failure);
    else
        m_templates = ServiceTemplateCatalogue::sorted(templates);
    m_loading = false;
    refresh();
}

// Both callers check for a selected company right before the call, so the fallback to 0 only
// covers a call without one.
QCoro::Task<void> ServiceTemplatesPage::loadCustomUnitCount()
{
    QPointer self(this);
    const qint64 companyId = m_controller.selectedCompanyId().value_or(0);
    try {
        const QList<QJsonObject> units = co_await fetchCompanyCustomUnits(m_controller, companyId);
        if (!self)
            co_return;
        m_customUnitCount = units.size();
        refresh();
    } catch (...) {
        // The row keeps what it showed.
    }
}

// Without a template the editor opens for a new one. The parameter is taken by value because the
// coroutine outlives the click, and the card that started it may be deleted by a rebuild
// meanwhile.
QCoro::Task<void> ServiceTemplatesPage::edit(std::optional<QJsonObject> serviceTemplate)
{
    QPointer self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *editor = new ServiceTemplateEditorPage(m_controller, std::move(serviceTemplate));
    const QVariant result = co_await navigator->push(editor);
    if (!self)
        co_return;
    // Reloads however the editor was left; only the message below depends on a valid result.
    co_await load();
    if (!self)
        co_return;
    if (result.isValid())
        snack(this, QStringLiteral("Leistungsvorlage wurde gespeichert."), FeedbackSeverity::info);
}

QCoro::Task<void> ServiceTemplatesPage::openActions(QJsonObject serviceTemplate)
{
    QPointer self(this);
    const QString id = QString::number(asInt(serviceTemplate.value(QStringLiteral("id"))));
    const QJsonValue storedName = serviceTemplate.value(QStringLiteral("name"));
    // Only a missing name field gives "Leistung"; a stored name is used as asString() reads it,
    // even if that is empty.
    const QString title = storedName.isUndefined() ? QStringLiteral("Leistung") : asString(storedName);
    const QString subtitle = asString(serviceTemplate.value(QStringLiteral("serviceCode"))).trimmed();

    AppSheetAction editAction;
    editAction.icon = IconKind::edit;
    editAction.label = QStringLiteral("Bearbeiten");
    editAction.key = QStringLiteral("service-template-edit-") + id;
    // Tests the page again when the action is chosen, since a delete may have begun after the
    // sheet was opened.
    editAction.onSelected = [self, serviceTemplate] {
        if (self && !self->m_deleting)
            self->edit(serviceTemplate);
    };
    AppSheetAction deleteAction;
    deleteAction.icon = IconKind::deleteBin;
    deleteAction.label = QStringLiteral("Löschen");
    deleteAction.subtitle = QStringLiteral("Die Vorlage wird dauerhaft entfernt.");
    deleteAction.destructive = true;
    deleteAction.key = QStringLiteral("service-template-delete-") + id;
    deleteAction.onSelected = [self, serviceTemplate] {
        if (self && !self->m_deleting)
            self->remove(serviceTemplate);
    };
    QList<QList<AppSheetAction>> groups;
    groups.append(QList<AppSheetAction>{editAction});
    groups.append(QList<AppSheetAction>{deleteAction});
    co_await showAppActionSheet(this, title, subtitle, groups);
}

QCoro::Task<void> ServiceTemplatesPage::remove(QJsonObject serviceTemplate)
{
    QPointer self(this);
    ConfirmDialogOptions options;
    options.destructive = true;
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Löschen"), QStringLiteral("Die Leistungsvorlage wird dauerhaft entfernt."),
        QStringLiteral("Vorlage löschen?"), options);
    // An optional without a value also differs from true, so a dialog closed without an answer
    // ends here just like a refusal.
    if (!self || confirmed != true)
        co_return;
    // Stays set through the reload, so that cards and sheet actions cannot open or delete an entry
    // while the list may still show the removed one.
    m_deleting = true;
    const qint64 id = asInt(serviceTemplate.value(QStringLiteral("id")));
    std::exception_ptr failure;
    try {
        co_await deleteServiceTemplate(m_controller, id);
        if (!self)
            co_return;
        // load() reports a failed request itself and does not pass it on. A failed reload
        // therefore does not turn the completed deletion into a failure: the success message still
        // follows.
        co_await load();
    } catch (...) {
        failure = std::current_exception();
    }
    // Covers both ways out of the try block: the page may have gone during the reload or before
    // the delete request failed.
    if (!self)
        co_return;
    if (failure)
        showFailure(failure);
    else
        snack(this, QStringLiteral("Leistungsvorlage wurde gelöscht."), FeedbackSeverity::info);
    m_deleting = false;
}

QCoro::Task<void> ServiceTemplatesPage::openCustomUnits()
{
    QPointer self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new CustomUnitsPage(m_controller));
    if (!self || !m_controller.selectedCompanyId())
        co_return;
    // Units may have been added or removed on that page; the templates are not loaded again.
    co_await loadCustomUnitCount();
}

} // namespace torvana

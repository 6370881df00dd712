#include "company/custom_units_page.h"

#include "company/catalogue_rules.h"
#include "company/company_api.h"
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "documents/custom_unit_settings.h"
#include "documents/custom_units.h"
#include "documents/document_editor_icons.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_text_field.h"
#include "kit/busy_indicator.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/data_list_error.h"
#include "kit/feedback.h"
#include "kit/icon_view.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/plain_tooltip.h"
#include "kit/search_line_edit.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/tools_bottom_action_bar.h"
#include "kit/tools_icons.h"
#include "kit/tools_panel.h"
#include "kit/tools_status_note.h"
#include "platform/page_refresh.h"

#include <QAction>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kUnitsMaxWidth = 760;
const QColor kUnitRule{0xEE, 0xF2, 0xF8};
const QColor kStandardTileGround{0xF7, 0xF9, 0xFC};

qint64 unitIdOf(const QJsonObject &unit)
{
    return asInt(unit.value(QStringLiteral("id")));
}

QString unitNameOf(const QJsonObject &unit)
{
    return asString(unit.value(QStringLiteral("name")));
}

// One unit of the list: a tap starts renaming it; a rule runs under it.
class CustomUnitRow : public QWidget
{
public:
    CustomUnitRow(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setMinimumHeight(56);
        setCursor(Qt::PointingHandCursor);
    }

    void setTint(const QColor &tint)
    {
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_tint.isValid())
            painter.fillRect(rect(), m_tint);
        painter.fillRect(QRect(0, height() - 1, width(), 1), kUnitRule);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (isEnabled() && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    QColor m_tint;
};

// A standard unit that cannot be changed: a lock and its label on a light grey box.
class StandardUnitTile : public QWidget
{
public:
    StandardUnitTile(const QString &label, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("custom-units-standard-tile"));
        setMinimumHeight(44);
        setAccessibleName(label + QStringLiteral(", Standardeinheit"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        row->addWidget(new IconView(Icon(ToolsIcon::lock), 18, colors::muted, this));
        auto *text = new TextLabel(label, this);
        text->setTextFont(14, 600);
        text->setTextColor(colors::ink);
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kStandardTileGround);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// The small grey line that stands for an empty or unmatched list.
TextLabel *customUnitsHint(const QString &text, QWidget *parent)
{
    auto *hint = new TextLabel(text, parent);
    hint->setObjectName(QStringLiteral("custom-units-hint"));
    hint->setTextFont(14, 600);
    hint->setTextColor(colors::muted);
    hint->setContentsMargins(0, 8, 0, 8);
    return hint;
}

} // namespace

CustomUnitsPage::CustomUnitsPage(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("custom-units-page"));
    setAccessibleName(QStringLiteral("Einheiten"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new PageTopBar(QStringLiteral("Einheiten"),
                               QStringLiteral("Für Rechnungen, Angebote und Vorlagen"), this);
    bar->setObjectName(QStringLiteral("custom-units-app-bar"));
    bar->addBackButton(this);
    QToolButton *reload = createTopBarIconButton(IconKind::refresh, QStringLiteral("Aktualisieren"),
                                                 QStringLiteral("custom-units-refresh"), bar);
    // F5 runs the same load.
    auto *pageRefresh = new PageRefresh(this, [this] { load(); });
    connect(reload, &QToolButton::clicked, pageRefresh, &PageRefresh::reload);
    bar->addAction(reload);
    column->addWidget(bar);

    auto *scroll = new PageScrollArea(this, &toolsPagePadding);
    scroll->setObjectName(QStringLiteral("custom-units-scroll"));
    QWidget *content = scroll->content();
    QVBoxLayout *contentColumn = scroll->contentLayout();
    contentColumn->setSpacing(16);

    m_noCompany = new ToolsStatusNote(
        ToolsNoteTone::warning, QStringLiteral("Kein Unternehmen aktiv"),
        QStringLiteral("Lege zuerst ein Unternehmen an, um eigene Einheiten zu verwalten."), false, content);
    m_noCompany->setObjectName(QStringLiteral("custom-units-no-company"));
    contentColumn->addWidget(m_noCompany);

    m_unitsPanel = new ToolsPanel(12, QMargins(16, 16, 16, 16), content);
    m_unitsPanel->setObjectName(QStringLiteral("custom-units-panel"));
    m_titleSlot = new QVBoxLayout;
    m_titleSlot->setContentsMargins(0, 0, 0, 0);
    m_unitsPanel->column()->addLayout(m_titleSlot);

    m_search = new QLineEdit(m_unitsPanel);
    m_search->setObjectName(QStringLiteral("custom-unit-search"));
    m_search->setPlaceholderText(QStringLiteral("Einheiten durchsuchen"));
    m_search->setAccessibleName(QStringLiteral("Einheiten durchsuchen"));
    decorateSearchField(m_search, QStringLiteral("custom-unit-search-clear"));
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildUnitList(); });
    m_unitsPanel->addWidget(m_search);

    m_listHost = new QWidget(m_unitsPanel);
    m_listHost->setObjectName(QStringLiteral("custom-units-list"));
    m_listHost->setAccessibleName(QStringLiteral("Eigene Einheiten"));
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    m_unitsPanel->addWidget(m_listHost);

    AppTextFieldOptions nameOptions;
    nameOptions.label = QStringLiteral("Neue Einheit");
    nameOptions.key = QStringLiteral("custom-unit-name");
    nameOptions.hint = QStringLiteral("z. B. Tag");
    nameOptions.helperText =
        QStringLiteral("Höchstens 80 Zeichen. Standardeinheiten kannst du nicht noch einmal anlegen.");
    nameOptions.capitalization = FieldCapitalization::sentences;
    nameOptions.onChanged = [this](const QString &) {
        if (m_showValidation)
            showValidation();
    };
    m_name = new AppTextField(std::move(nameOptions), m_unitsPanel);
    if (m_name->helperLabel())
        m_name->helperLabel()->setMaxLines(3);
    if (m_name->errorLabel())
        m_name->errorLabel()->setMaxLines(3);
    // The keyboard's done action saves, also while the bottom bar is hidden.
    connect(m_name->lineEdit(), &QLineEdit::returnPressed, this, [this] { save(); });
    m_unitsPanel->addWidget(m_name);
    contentColumn->addWidget(m_unitsPanel);

    m_standardPanel = standardUnitsPanel(content);
    contentColumn->addWidget(m_standardPanel);
    contentColumn->addStretch(1);
    m_frame = new AdaptiveContentFrame(scroll, kUnitsMaxWidth, this);
    column->addWidget(m_frame, 1);

    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined, std::nullopt, actions);
    m_cancel->setObjectName(QStringLiteral("custom-unit-cancel"));
    m_cancel->setMinimumHeight(48);
    connect(m_cancel, &QPushButton::clicked, this, [this] { resetForm(); });
    m_save = createButton(QStringLiteral("Einheit anlegen"), ButtonVariant::filled, IconKind::add, actions);
    m_save->setObjectName(QStringLiteral("custom-unit-save"));
    m_save->setMinimumHeight(48);
    m_saveBusy = new ButtonBusyState(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(m_cancel, 1);
    row->addWidget(m_save, 1);
    m_bottomBar = new ToolsBottomActionBar(actions, this);
    column->addWidget(m_bottomBar);

    refresh();
    load();
}

QWidget *CustomUnitsPage::standardUnitsPanel(QWidget *parent)
{
    auto *panel = new ToolsPanel(12, QMargins(16, 16, 16, 16), parent);
    panel->setObjectName(QStringLiteral("custom-units-standard"));
    panel->addWidget(new ToolsPanelTitle(QStringLiteral("Standardeinheiten"),
                                         QStringLiteral("Immer verfügbar und nicht änderbar."), QString(),
                                         panel));
    auto *grid = new QWidget(panel);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const QStringList labels = {QStringLiteral("Stunde"), QStringLiteral("Stück"), QStringLiteral("Pauschal"),
                                QStringLiteral("Einheit")};
    for (int i = 0; i < labels.size(); ++i)
        layout->addWidget(new StandardUnitTile(labels.at(i), grid), i / 2, i % 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    panel->addWidget(grid);
    return panel;
}

void CustomUnitsPage::refresh()
{
    const bool company = m_controller.selectedCompanyId().has_value();
    m_noCompany->setVisible(!company);
    m_unitsPanel->setVisible(company);
    m_standardPanel->setVisible(company);
    m_bottomBar->setVisible(company && (!m_units.isEmpty() || (!m_loading && !m_loadError)));

    if (m_title) {
        m_titleSlot->removeWidget(m_title);
        m_title->hide();
        m_title->deleteLater();
    }
    m_title = new ToolsPanelTitle(QStringLiteral("Eigene Einheiten"), QString(),
                                  customUnitCountText(m_units.size()), m_unitsPanel);
    m_title->setObjectName(QStringLiteral("custom-units-title"));
    m_titleSlot->addWidget(m_title);
    m_title->show();

    m_search->setVisible(customUnitSearchShown(m_units.size()));
    const bool editing = m_editingId.has_value();
    m_name->labelWidget()->setText(editing ? QStringLiteral("Einheit bearbeiten")
                                           : QStringLiteral("Neue Einheit"));
    m_name->setEnabled(!m_saving);
    m_cancel->setVisible(editing);
    m_cancel->setEnabled(!m_saving);
    m_save->setText(editing ? QStringLiteral("Speichern") : QStringLiteral("Einheit anlegen"));
    m_saveBusy->setIdleIcon(editing ? kitIcon(DocumentEditorIcon::save, colors::white)
                                    : kitIcon(IconKind::add, colors::white));
    m_saveBusy->setBusy(m_saving);
    rebuildUnitList();
}

void CustomUnitsPage::rebuildUnitList()
{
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
        ~ShowWhenFilled()
        {
            for (int i = 0; i < list->count(); ++i) {
                if (QWidget *widget = list->itemAt(i)->widget())
                    widget->show();
            }
        }
    } showWhenFilled{m_list};
    if (m_loading) {
        auto *box = new QWidget(m_listHost);
        box->setObjectName(QStringLiteral("custom-units-loading"));
        auto *centre = new QVBoxLayout(box);
        centre->setContentsMargins(0, 16, 0, 16);
        centre->addWidget(new BusyIndicator(24, colors::primary, 2.5, box), 0, Qt::AlignCenter);
        m_list->addWidget(box);
        return;
    }
    if (m_loadError && m_units.isEmpty()) {
        const QPointer<CustomUnitsPage> self(this);
        auto *error = new DataListError(
            QStringLiteral("Eigene Einheiten konnten nicht geladen werden."),
            [self] {
                if (self)
                    self->load();
            },
            m_listHost);
        error->setObjectName(QStringLiteral("custom-units-error"));
        m_list->addWidget(error);
        return;
    }
    if (m_units.isEmpty()) {
        m_list->addWidget(
            customUnitsHint(QStringLiteral("Noch keine eigenen Einheiten vorhanden."), m_listHost));
        return;
    }
    // The search keeps filtering while its input is hidden (fewer than seven units).
    const QList<QJsonObject> shown = visibleCustomUnits(m_units, m_search->text());
    if (shown.isEmpty()) {
        m_list->addWidget(
            customUnitsHint(QStringLiteral("Keine Einheit passt zu deiner Suche."), m_listHost));
        return;
    }
    for (const QJsonObject &unit : shown)
        m_list->addWidget(unitRow(unit, m_listHost));
}

QWidget *CustomUnitsPage::unitRow(const QJsonObject &unit, QWidget *parent)
{
    const qint64 id = unitIdOf(unit);
    const QString name = unitNameOf(unit);
    const QPointer<CustomUnitsPage> self(this);
    auto *row = new CustomUnitRow(
        [self, unit] {
            if (self)
                self->startEditing(unit);
        },
        parent);
    row->setObjectName(QStringLiteral("custom-unit-row-") + QString::number(id));
    row->setAccessibleName(name);
    const bool locked = m_saving || m_deletingId.has_value();
    row->setEnabled(!locked);
    if (m_editingId == id)
        row->setTint(themePrimaryTones(this).light);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->setSpacing(4);
    auto *label = new TextLabel(name, row);
    label->setTextFont(16, 700);
    label->setTextColor(colors::ink);
    // One line keeps every row at its own height; a long name ends in an ellipsis.
    label->setWrapping(false);
    label->setMaxLines(1);
    label->setMinimumWidth(40);
    layout->addWidget(label, 1, Qt::AlignVCenter);

    auto *editButton = new QToolButton(row);
    editButton->setObjectName(QStringLiteral("custom-unit-edit-") + QString::number(id));
    const QString editLabel = QStringLiteral("Einheit ") + name + QStringLiteral(" bearbeiten");
    editButton->setToolTip(plainToolTip(editLabel));
    editButton->setAccessibleName(editLabel);
    editButton->setIcon(kitIcon(IconKind::edit, colors::muted));
    editButton->setIconSize(QSize(20, 20));
    editButton->setFixedSize(40, 40);
    editButton->setAutoRaise(true);
    connect(editButton, &QToolButton::clicked, this, [self, unit] {
        if (self)
            self->startEditing(unit);
    });
    layout->addWidget(editButton);

    auto *deleteButton = new QToolButton(row);
    deleteButton->setObjectName(QStringLiteral("custom-unit-delete-") + QString::number(id));
    const QString deleteLabel = QStringLiteral("Einheit ") + name + QStringLiteral(" löschen");
    deleteButton->setToolTip(plainToolTip(deleteLabel));
    deleteButton->setAccessibleName(deleteLabel);
    deleteButton->setFixedSize(40, 40);
    deleteButton->setAutoRaise(true);
    if (m_deletingId == id) {
        auto *spinner = new BusyIndicator(18, colors::destructiveRed, 2, deleteButton);
        spinner->move(11, 11);
    } else {
        deleteButton->setIcon(kitIcon(IconKind::deleteBin, colors::destructiveRed));
        deleteButton->setIconSize(QSize(20, 20));
    }
    connect(deleteButton, &QToolButton::clicked, this, [self, unit] {
        if (self)
            self->remove(unit);
    });
    layout->addWidget(deleteButton);
    return row;
}

void CustomUnitsPage::showValidation()
{
    const std::optional<QString> message =
        CustomUnitSettings::validateName(m_name->text(), m_units, m_editingId);
    m_name->setErrorText(message.value_or(QString()));
}

void CustomUnitsPage::startEditing(const QJsonObject &unit)
{
    if (m_saving || m_deletingId)
        return;
    m_editingId = unitIdOf(unit);
    m_name->setText(unitNameOf(unit));
    m_showValidation = false;
    m_name->setErrorText(QString());
    refresh();
    m_name->lineEdit()->setFocus();
}

void CustomUnitsPage::resetForm()
{
    m_editingId.reset();
    m_name->setText(QString());
    m_showValidation = false;
    m_name->setErrorText(QString());
    refresh();
}

QCoro::Task<void> CustomUnitsPage::load()
{
    QPointer self(this);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (!companyId) {
        m_units.clear();
        m_loading = false;
        refresh();
        co_return;
    }
    const int sequence = ++m_loadSequence;
    // A refresh keeps the shown list.
    m_loading = m_units.isEmpty();
    m_loadError = false;
    refresh();
    const qint64 id = *companyId;
    std::exception_ptr failure;
    QList<QJsonObject> units;
    try {
        units = co_await fetchCompanyCustomUnits(m_controller, id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || sequence != m_loadSequence)
        co_return;
    m_loading = false;
    if (failure) {
        m_loadError = true;
        snack(this, AppNotice::fromError(failure,
                                         QStringLiteral("Eigene Einheiten konnten nicht geladen werden.")));
    } else {
        m_units = CustomUnitSettings::sortByName(units);
    }
    refresh();
}

QCoro::Task<void> CustomUnitsPage::save()
{
    QPointer self(this);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (m_saving || !companyId)
        co_return;
    m_showValidation = true;
    showValidation();
    if (CustomUnitSettings::validateName(m_name->text(), m_units, m_editingId)) {
        m_name->lineEdit()->setFocus();
        co_return;
    }
    const std::optional<qint64> editing = m_editingId;
    const qint64 company = *companyId;
    const QPointer<AppController> controller(&m_controller);
    QJsonObject body;
    body.insert(QStringLiteral("companyId"), company);
    body.insert(QStringLiteral("name"), m_name->text().trimmed());
    m_saving = true;
    refresh();
    std::exception_ptr failure;
    QJsonObject saved;
    try {
        if (editing) {
            const QJsonValue answer = co_await updateCustomUnit(m_controller, *editing, body);
            saved = asMap(answer);
        } else {
            const QJsonValue answer = co_await createCustomUnit(m_controller, body);
            saved = asMap(answer);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && controller) {
        // Also when the page has gone: the line editors must not offer the old names.
        invalidateCompanyCustomUnits(*controller, company);
    }
    if (!self)
        co_return;
    m_saving = false;
    if (failure) {
        // The input, the edit and the list stay as they were.
        snack(this, AppNotice::fromError(failure,
                                         QStringLiteral("Eigene Einheit konnte nicht gespeichert werden.")));
        refresh();
        co_return;
    }
    if (editing) {
        const qint64 savedId = unitIdOf(saved);
        for (QJsonObject &unit : m_units) {
            if (unitIdOf(unit) == savedId)
                unit = saved;
        }
    } else {
        m_units.prepend(saved);
    }
    m_units = CustomUnitSettings::sortByName(m_units);
    m_editingId.reset();
    m_name->setText(QString());
    m_showValidation = false;
    m_name->setErrorText(QString());
    refresh();
    snack(this, QStringLiteral("Eigene Einheit wurde gespeichert."), FeedbackSeverity::success);
}

QCoro::Task<void> CustomUnitsPage::remove(QJsonObject unit)
{
    QPointer self(this);
    if (m_saving || m_deletingId)
        co_return;
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("custom-unit-delete-name"));
    details->setMaximumWidth(420);
    details->setStyleSheet(
        QStringLiteral("#custom-unit-delete-name { border: 1px solid %1; border-radius: 10px;"
                       " background: %2; }")
            .arg(colors::line.name(), colors::pageBackground.name()));
    details->setAttribute(Qt::WA_StyledBackground);
    auto *box = new QVBoxLayout(details);
    box->setContentsMargins(12, 10, 12, 10);
    auto *name = new TextLabel(unitNameOf(unit), details);
    name->setTextFont(15, 700);
    name->setTextColor(colors::ink);
    box->addWidget(name);
    ConfirmDialogOptions options;
    options.destructive = true;
    options.details = details;
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Löschen"),
        QStringLiteral(
            "Diese Einheit wird aus der Auswahlliste entfernt. Bestehende Rechnungen, Angebote und "
            "Leistungsvorlagen behalten den gespeicherten Text."),
        QStringLiteral("Eigene Einheit löschen?"), options);
    if (!self || confirmed != true)
        co_return;
    const qint64 id = unitIdOf(unit);
    const QPointer<AppController> controller(&m_controller);
    m_deletingId = id;
    refresh();
    std::exception_ptr failure;
    try {
        co_await deleteCustomUnit(m_controller, id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && controller)
        invalidateCompanyCustomUnits(*controller, controller->selectedCompanyId());
    if (!self)
        co_return;
    m_deletingId.reset();
    if (failure) {
        snack(this,
              AppNotice::fromError(failure, QStringLiteral("Eigene Einheit konnte nicht gelöscht werden.")));
        refresh();
        co_return;
    }
    m_units.removeIf([id](const QJsonObject &entry) { return unitIdOf(entry) == id; });
    if (m_editingId == id) {
        m_editingId.reset();
        m_name->setText(QString());
        m_showValidation = false;
        m_name->setErrorText(QString());
    }
    refresh();
    snack(this, QStringLiteral("Eigene Einheit wurde gelöscht."), FeedbackSeverity::success);
}

} // namespace torvana

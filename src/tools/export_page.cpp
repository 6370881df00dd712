/*
 * Lets the user pick a company scope and a year, previews how many invoices and customers they
 * cover, and saves the invoice ZIP or the customer vCards. Handlers change the page's members
 * first and then call refresh(), which derives the labels, chips, buttons and notes from them.
 * loadMetrics() fetches both preview lists, at construction, on reload and after a change of
 * scope. The two exports run apart from it and from each other, with a busy flag and a status of
 * their own. Coroutines that use the page after a wait check a QPointer first, as the page may be
 * gone by then.
 */
#include "tools/export_page.h"

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/failure_text.h"
#include "core/formatting.h"
#include "documents/document_files.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_bar_title.h"
#include "kit/app_choice_card.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/app_text_field.h"
#include "kit/app_value_row.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/flow_layout.h"
#include "kit/icon_view.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/tools_icon_header.h"
#include "kit/tools_panel.h"
#include "kit/tools_status_note.h"
#include "platform/page_refresh.h"
#include "tools/export_api.h"
#include "tools/export_rules.h"
#include "tools/service_icons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kExportMaxWidth = 760;

// One year to pick: a pill with the year in bold figures; the page decides which is chosen.
class ExportYearChip : public QRadioButton
{
public:
    ExportYearChip(int year, bool selected, QWidget *parent) : QRadioButton(QString::number(year), parent)
    {
        setObjectName(QStringLiteral("export-year-") + QString::number(year));
        // Radio buttons under one parent are exclusive by default, and Qt then refuses to uncheck
        // the checked one. Here no chip may be checked at all, namely when the field holds no
        // valid year or one without a chip.
        setAutoExclusive(false);
        setChecked(selected);
        setAccessibleName(QString::number(year));
        setCursor(Qt::PointingHandCursor);
        setFont(kitFont(14, 700));
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The text plus its padding, with a floor for each side: a text 36 wide and 17 high gives
        // 68 by 44, since 17 + 20 stays below 44.
        return {std::max(48, metrics.horizontalAdvance(text()) + 32), std::max(44, metrics.height() + 20)};
    }
    // The same as the hint, so a layout cannot squeeze the chip until its figures are cut off.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The page sets the choice from the year field, so a click alone changes nothing here.
    void nextCheckState() override {}
    // The whole chip takes the click. A plain radio button answers only on its indicator and label
    // as the style lays them out, and this one paints neither that way.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent *) override
    {
        const PrimaryTones tones = themePrimaryTones(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inward on each side, so that a one pixel outline lies on whole pixels and
        // is not cut off at the widget's edge. A chip 44 high gets a pill 43 high with radius
        // 21.5.
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = pill.height() / 2;
        painter.setPen(QPen(isChecked() ? tones.primary : colors::fieldBorder, isChecked() ? 1.5 : 1));
        painter.setBrush(isChecked() ? tones.light : colors::white);
        painter.drawRoundedRect(pill, radius, radius);
        // The style draws nothing here, so keyboard focus has to be painted by hand. Inset and
        // radius shrink by the same 1.5, which keeps the ring parallel to the outline.
        if (hasFocus()) {
            painter.setPen(QPen(tones.primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(pill.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5, radius - 1.5);
        }
        painter.setFont(font());
        painter.setPen(isChecked() ? tones.dark : colors::ink);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

QWidget *exportActiveTag(QWidget *parent)
{
    auto *tag = new TextLabel(QStringLiteral("Aktiv"), parent);
    tag->setObjectName(QStringLiteral("export-company-active"));
    tag->setTextFont(12, 700);
    tag->setTextColor(colors::successInk);
    tag->setContentsMargins(8, 2, 8, 2);
    // Without this the Window colour set below would not be painted, as a child widget leaves its
    // background to the parent by default.
    tag->setAutoFillBackground(true);
    QPalette palette = tag->palette();
    palette.setColor(QPalette::Window, colors::successTint);
    tag->setPalette(palette);
    return tag;
}

QString exportFailureText(const std::exception_ptr &failure)
{
    return userFacingFailureText(failure, QStringLiteral("Unbekannter Fehler"));
}

// One finished list request: either the items and a null failure, or the failure and an empty
// list. Check the failure first, since an empty list alone can also be a valid answer.
struct ExportListAnswer
{
    QList<QJsonObject> items;
    std::exception_ptr failure;
};

// Lets two lists be asked at once and awaited in turn without losing the second one's
// failure when the first fails.
QCoro::Task<ExportListAnswer> exportListAnswer(QCoro::Task<QList<QJsonObject>> task)
{
    ExportListAnswer answer;
    try {
        answer.items = co_await std::move(task);
    } catch (...) {
        answer.failure = std::current_exception();
    }
    co_return answer;
}

} // namespace

ExportPage::ExportPage(AppController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("export-page"));
    setAccessibleName(QStringLiteral("Export"));
    // The scope is kept as a key, not as a company id; scopeCompanyId() turns it into an id when
    // one is needed. Without a selected company the page starts with all of them.
    m_scope = controller.selectedCompanyId() ? QStringLiteral("selected") : QStringLiteral("all");

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar =
        new PageTopBar(QStringLiteral("Export"), QStringLiteral("Rechnungs-ZIP und Kunden-VCF"), this);
    bar->setObjectName(QStringLiteral("export-app-bar"));
    bar->addBackButton(this);
    auto *reload = createTopBarIconButton(Icon(IconKind::refresh), QStringLiteral("Aktualisieren"),
                                          QStringLiteral("export-refresh"), bar);
    // The returned task is dropped. A QCoro task starts running at the call and goes on without
    // its handle, so nothing has to be stored here; the same holds for the other handlers on this
    // page.
    connect(reload, &QAbstractButton::clicked, this, [this] { refreshData(); });
    bar->addAction(reload);
    column->addWidget(bar);
    new PageRefresh(this, [this] { refreshData(); });

    auto *scroll = new PageScrollArea(nullptr, &toolsPagePadding);
    scroll->setObjectName(QStringLiteral("export-scroll"));
    QWidget *content = scroll->content();
    QVBoxLayout *body = scroll->contentLayout();
    body->setSpacing(16);

    // Scope.
    auto *scopePanel = new ToolsPanel(12, QMargins(16, 16, 16, 16), content);
    scopePanel->setObjectName(QStringLiteral("export-scope-panel"));
    scopePanel->addWidget(new ToolsPanelTitle(QStringLiteral("Umfang"), QString(), QString(), scopePanel));
    m_scopeField = new Card(scopePanel);
    m_scopeField->setObjectName(QStringLiteral("export-company"));
    m_scopeField->setElevated(false);
    m_scopeField->setFill(colors::tile);
    m_scopeField->setBorder(colors::fieldBorder);
    m_scopeField->setRadius(currentRadii().control);
    m_scopeField->setMinimumHeight(56);
    m_scopeField->setCursor(Qt::PointingHandCursor);
    m_scopeField->setOnTap([this] { pickCompany(); });
    auto *fieldRow = new QHBoxLayout(m_scopeField);
    fieldRow->setContentsMargins(14, 8, 12, 8);
    fieldRow->setSpacing(10);
    auto *fieldTexts = new QVBoxLayout;
    fieldTexts->setSpacing(2);
    auto *caption = new TextLabel(QStringLiteral("Unternehmen"), m_scopeField);
    caption->setTextFont(12, 600);
    caption->setTextColor(colors::caption);
    fieldTexts->addWidget(caption);
    m_scopeLabel = new TextLabel(QString(), m_scopeField);
    m_scopeLabel->setObjectName(QStringLiteral("export-company-label"));
    m_scopeLabel->setTextFont(15, 600);
    m_scopeLabel->setTextColor(colors::ink);
    m_scopeLabel->setWrapping(true);
    m_scopeLabel->setMaxLines(2);
    fieldTexts->addWidget(m_scopeLabel);
    fieldRow->addLayout(fieldTexts, 1);
    m_activeTag = exportActiveTag(m_scopeField);
    fieldRow->addWidget(m_activeTag, 0, Qt::AlignVCenter);
    fieldRow->addWidget(new IconView(Icon(IconKind::chevronDown), 20, colors::muted, m_scopeField), 0,
                        Qt::AlignVCenter);
    scopePanel->addWidget(m_scopeField);
    auto *both = new TextLabel(QStringLiteral("Gilt für beide Exporte."), scopePanel);
    both->setTextFont(13, 400);
    both->setTextColor(colors::muted);
    scopePanel->addWidget(both);
    // An empty layout that holds the place for a note. refresh() fills and clears it, so the note
    // appears below the scope field without the rest of the panel being rebuilt.
    m_scopeErrorSlot = new QVBoxLayout;
    m_scopeErrorSlot->setContentsMargins(0, 0, 0, 0);
    scopePanel->column()->addLayout(m_scopeErrorSlot);
    body->addWidget(scopePanel);

    // Invoice archive.
    auto *archivePanel = new ToolsPanel(12, QMargins(16, 16, 16, 16), content);
    archivePanel->setObjectName(QStringLiteral("export-archive-panel"));
    archivePanel->addWidget(new ToolsIconHeader(
        Icon(ServiceIcon::archive), QStringLiteral("Rechnungs-ZIP"),
        QStringLiteral("Alle Rechnungen eines Jahres in einem Archiv, Entwürfe ausgenommen."), archivePanel));
    AppTextFieldOptions yearOptions;
    yearOptions.label = QStringLiteral("Jahr");
    yearOptions.keyboardType = FieldKeyboardType::number;
    yearOptions.maxLength = 4;
    yearOptions.key = QStringLiteral("export-year");
    yearOptions.onChanged = [this](const QString &) { refresh(); };
    m_yearField = new AppTextField(yearOptions, archivePanel);
    m_yearField->setObjectName(QStringLiteral("export-year"));
    m_yearField->setText(QString::number(Clock::today().year()));
    // Lets through up to four digits, including the empty text and beginnings such as "20",
    // because the user has to pass through them while typing. Whether the year is in range is
    // decided in refresh().
    m_yearField->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_yearField));
    // Connected after the starting text is set, because refresh() also uses widgets that are
    // created further down, such as the chips, the count rows and the buttons.
    connect(m_yearField, &AppTextField::textChanged, this, [this] { refresh(); });
    if (m_yearField->errorLabel())
        m_yearField->errorLabel()->setMaxLines(2);
    archivePanel->addWidget(m_yearField);
    m_yearChips = new QWidget(archivePanel);
    m_yearChips->setObjectName(QStringLiteral("export-year-chips"));
    m_yearChips->setAccessibleName(QStringLiteral("Jahr wählen"));
    m_yearChipLayout = new FlowLayout(8, 8, m_yearChips);
    m_yearChipLayout->setContentsMargins(0, 0, 0, 0);
    archivePanel->addWidget(m_yearChips);
    m_invoiceCountRow = new AppValueRow(QStringLiteral("Enthält"), QString(), archivePanel);
    m_invoiceCountRow->setObjectName(QStringLiteral("export-invoices-count"));
    archivePanel->addWidget(m_invoiceCountRow);
    auto *zipFormat =
        new AppValueRow(QStringLiteral("Format"), QStringLiteral("ZIP mit PDF-Dateien"), archivePanel);
    archivePanel->addWidget(zipFormat);
    m_archiveButton =
        exportButton(QStringLiteral("Rechnungen exportieren"), QStringLiteral("export-invoices"), false);
    m_archiveButtonBusy = new ButtonBusyState(m_archiveButton);
    m_archiveButtonBusy->setIdleIcon(m_archiveButton->icon());
    connect(m_archiveButton, &QPushButton::clicked, this, [this] { exportInvoiceYearZip(); });
    archivePanel->addWidget(m_archiveButton);
    // Holds at most one note, which showStatus() relies on when it compares the shown note with
    // the new status. Put nothing else into this layout.
    m_archiveStatusSlot = new QVBoxLayout;
    m_archiveStatusSlot->setContentsMargins(0, 0, 0, 0);
    archivePanel->column()->addLayout(m_archiveStatusSlot);
    body->addWidget(archivePanel);

    // Customer vCards.
    auto *vcardPanel = new ToolsPanel(12, QMargins(16, 16, 16, 16), content);
    vcardPanel->setObjectName(QStringLiteral("export-vcard-panel"));
    vcardPanel->addWidget(new ToolsIconHeader(Icon(IconKind::people), QStringLiteral("Kunden-VCF"),
                                              QStringLiteral("Kontakte für Adressbücher und CRM-Importe."),
                                              vcardPanel));
    m_customerCountRow = new AppValueRow(QStringLiteral("Enthält"), QString(), vcardPanel);
    m_customerCountRow->setObjectName(QStringLiteral("export-customers-count"));
    vcardPanel->addWidget(m_customerCountRow);
    vcardPanel->addWidget(new AppValueRow(QStringLiteral("Format"), QStringLiteral("vCard 3.0"), vcardPanel));
    m_vcardButton =
        exportButton(QStringLiteral("Kunden exportieren"), QStringLiteral("export-customers"), true);
    m_vcardButtonBusy = new ButtonBusyState(m_vcardButton);
    m_vcardButtonBusy->setIdleIcon(m_vcardButton->icon());
    connect(m_vcardButton, &QPushButton::clicked, this, [this] { exportCustomersVcf(); });
    vcardPanel->addWidget(m_vcardButton);
    m_vcardStatusSlot = new QVBoxLayout;
    m_vcardStatusSlot->setContentsMargins(0, 0, 0, 0);
    vcardPanel->column()->addLayout(m_vcardStatusSlot);
    body->addWidget(vcardPanel);
    body->addStretch(1);

    column->addWidget(new AdaptiveContentFrame(scroll, kExportMaxWidth, this), 1);
    // Only now do all the widgets exist that refresh() touches. It fills the labels created empty
    // above; loadMetrics() then refreshes again with the loading texts before its first wait.
    refresh();
    loadMetrics();
}

QPushButton *ExportPage::exportButton(const QString &label, const QString &key, bool contactsIcon)
{
    QPushButton *button = createButton(label, ButtonVariant::filled, std::nullopt, this);
    button->setObjectName(key);
    button->setIcon(kitIcon(contactsIcon ? Icon(IconKind::people) : Icon(IconKind::download), colors::white));
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Worked out anew at each call from the scope key and the controller's present selection. A
// coroutine therefore reads it once before its first wait and keeps that copy, so that its request
// and its file name speak of the same company.
std::optional<qint64> ExportPage::scopeCompanyId() const
{
    return exportScopeCompanyId(m_scope, m_controller.selectedCompanyId());
}

// The text field is the only place where the year is kept. A chip writes its year there, and
// refresh() reads it back for the count, the error text and the checked chip.
void ExportPage::setYear(int year)
{
    m_yearField->setText(QString::number(year));
    refresh();
}

// label is the idle text. It is passed on every call because the busy text overwrites it on the
// button, so it has to be put back when the export ends.
void ExportPage::applyButton(QPushButton *button, ButtonBusyState *busy, bool isBusy, const QString &label)
{
    busy->setBusy(isBusy);
    button->setText(isBusy ? QStringLiteral("Export läuft …") : label);
}

// Brings a slot in line with a status: an equal note is left alone, a different one is replaced,
// and an empty status clears the slot.
void ExportPage::showStatus(QVBoxLayout *slot, const std::optional<Status> &status, const QString &key)
{
    // The same note stays: a new one would be read out again on every refresh of the page.
    if (QLayoutItem *item = slot->count() == 1 ? slot->itemAt(0) : nullptr; item && status) {
        // Tone, title and message together decide whether the note is the same. A note without a
        // title has no title label, so that counts as an empty title instead of being
        // dereferenced.
        const auto *shown = qobject_cast<ToolsStatusNote *>(item->widget());
        if (shown && shown->tone() == status->tone &&
            (shown->titleLabel() ? shown->titleLabel()->text() : QString()) == status->title &&
            shown->messageLabel()->text() == status->message)
            return;
    }
    // takeAt() hands over the layout item, and a layout does not own the widgets in it, so both
    // have to be deleted. Deleting only the item would leave the old note visible on the page.
    while (QLayoutItem *item = slot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!status)
        return;
    auto *note = new ToolsStatusNote(status->tone, status->title, status->message,
                                     status->tone == ToolsNoteTone::info, this);
    note->setObjectName(key);
    slot->addWidget(note);
}

// Keeps one chip per year on offer and checks the one that matches the field. The chips are built
// anew only when the list of years differs from the one shown last.
void ExportPage::rebuildYearChips()
{
    const QList<int> years = exportYearOptions(m_invoices, Clock::today().year());
    const std::optional<int> year = exportArchiveYear(m_yearField->text());
    // The years come from the loaded invoices and today's date, not from the field. A click on a
    // chip, which gets here through setYear(), thus normally changes only the check marks, and the
    // chip whose click is still being handled stays alive with its focus.
    if (years == m_shownYears) {
        // Each chip is set, not just the new one, because the chips do not exclude each other. If
        // the field holds no valid year, all of them end up unchecked.
        for (ExportYearChip *chip : m_yearChips->findChildren<ExportYearChip *>())
            chip->setChecked(year && chip->text() == QString::number(*year));
        return;
    }
    m_shownYears = years;
    while (QLayoutItem *item = m_yearChipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int option : years) {
        // Comparing an empty optional with a number gives false, so an invalid year checks none of
        // the new chips.
        auto *chip = new ExportYearChip(option, year == option, m_yearChips);
        connect(chip, &QAbstractButton::clicked, this, [this, option] { setYear(option); });
        m_yearChipLayout->addWidget(chip);
    }
}

// Redraws the page from its members and starts no request, which is why it can run on every
// keystroke in the year field. Call it after each change to the loading, error, busy or status
// members.
void ExportPage::refresh()
{
    const std::optional<qint64> companyId = scopeCompanyId();
    const QString label =
        exportScopeLabel(companyId, m_controller.companies(), m_controller.selectedCompany());
    // The first test matters: with all companies chosen and none selected, both optionals are
    // empty and would compare as equal, and the tag would mark a company that is not there.
    const bool active = companyId && companyId == m_controller.selectedCompanyId();
    m_scopeLabel->setText(label);
    m_activeTag->setVisible(active);
    // The field is read out as one control, so the company and the tag's meaning are put into its
    // name.
    m_scopeField->setAccessibleName(QStringLiteral("Unternehmen: ") + label +
                                    (active ? QStringLiteral(", aktiv") : QString()));

    while (QLayoutItem *item = m_scopeErrorSlot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // This error concerns the preview alone. Neither export looks at m_error, so both can still be
    // started while the note is shown.
    if (!m_error.isEmpty()) {
        auto *note = new ToolsStatusNote(
            ToolsNoteTone::error, QStringLiteral("Vorschau konnte nicht geladen werden"),
            QStringLiteral("Die Exporte bleiben verfügbar. Details: ") + m_error, false, this);
        note->setObjectName(QStringLiteral("export-metrics-error"));
        m_scopeErrorSlot->addWidget(note);
    }

    const std::optional<int> year = exportArchiveYear(m_yearField->text());
    m_yearField->setErrorText(year ? QString()
                                   : QStringLiteral("Bitte ein Jahr zwischen 2000 und 2100 eingeben."));
    rebuildYearChips();
    QString invoiceCount;
    // An invalid year comes before the loading text, because no count could be given for it even
    // once the lists have arrived.
    if (!year)
        invoiceCount = QStringLiteral("Bitte Jahr prüfen");
    else if (m_loading)
        invoiceCount = QStringLiteral("Wird geladen …");
    else
        invoiceCount = exportInvoiceCountText(exportableInvoiceCount(m_invoices, year));
    m_invoiceCountRow->valueWidget()->setText(invoiceCount);
    // Customers do not depend on the year, so this count stays while the year field is invalid.
    m_customerCountRow->valueWidget()->setText(m_loading ? QStringLiteral("Wird geladen …")
                                                         : exportCustomerCountText(int(m_customers.size())));

    applyButton(m_archiveButton, m_archiveButtonBusy, m_archiveBusy,
                QStringLiteral("Rechnungen exportieren"));
    applyButton(m_vcardButton, m_vcardButtonBusy, m_vcardBusy, QStringLiteral("Kunden exportieren"));
    showStatus(m_archiveStatusSlot, m_archiveStatus, QStringLiteral("export-invoices-status"));
    showStatus(m_vcardStatusSlot, m_vcardStatus, QStringLiteral("export-customers-status"));
}

// Loads both preview lists for the present scope. Several loads may overlap; each remembers the
// numbers it started with, and an outdated one leaves without touching the page.
QCoro::Task<void> ExportPage::loadMetrics()
{
    const QPointer<ExportPage> self(this);
    // Say a reload starts as number 4 and another as number 5 before the first has answered. When
    // 4 finishes, the member already holds 5, so its answer is dropped, whichever of the two
    // arrives first.
    const int generation = ++m_loadGeneration;
    const int scopeGeneration = m_scopeGeneration;
    m_loading = true;
    refresh();
    const std::optional<qint64> companyId = scopeCompanyId();
    // Both tasks are created before the first one is awaited. QCoro tasks start at creation, so
    // the requests run side by side and the wait lasts about as long as the slower one.
    QCoro::Task<ExportListAnswer> invoicesTask =
        exportListAnswer(fetchExportInvoices(m_controller, companyId));
    QCoro::Task<ExportListAnswer> customersTask =
        exportListAnswer(fetchExportCustomers(m_controller, companyId));
    ExportListAnswer invoices = co_await std::move(invoicesTask);
    ExportListAnswer customers = co_await std::move(customersTask);
    // Only the newest load for the scope still chosen is shown.
    if (!self || self->m_loadGeneration != generation || self->m_scopeGeneration != scopeGeneration)
        co_return;
    // The lists are replaced together or not at all, so the two counts never stem from different
    // loads. If one request fails, the other's answer is dropped as well.
    if (!invoices.failure && !customers.failure) {
        self->m_invoices = std::move(invoices.items);
        self->m_customers = std::move(customers.items);
        self->m_error.clear();
    } else {
        // When both requests fail, the invoice failure is the one shown.
        self->m_error = exportFailureText(invoices.failure ? invoices.failure : customers.failure);
    }
    // Only the newest load gets this far. An outdated one returns above and leaves the flag set,
    // since the newer load is still running or has already cleared it itself.
    self->m_loading = false;
    self->refresh();
}

QCoro::Task<void> ExportPage::refreshData()
{
    const QPointer<ExportPage> self(this);
    try {
        // Comes before the preview, because the scope is resolved against the controller's
        // selection and the labels come from its company list; the counts are then asked for with
        // the reloaded data.
        co_await m_controller.loadCoreData();
    } catch (...) {
        // Without core data the preview is not asked for either; counts and notes stay as they
        // were.
        co_return;
    }
    if (self)
        co_await self->loadMetrics();
}

QCoro::Task<void> ExportPage::pickCompany()
{
    const QPointer<ExportPage> self(this);
    const QList<ExportScopeOption> options = exportScopeOptions(
        m_controller.selectedCompanyId(), m_controller.selectedCompany(), m_controller.companies());
    const QString current = m_scope;
    // The builder holds copies of the options and the current scope, so the open sheet does not
    // depend on the page's members and keeps its list even if the companies are reloaded
    // meanwhile.
    AppSheetBuilder builder = [options, current](AppBottomSheet *sheet) -> QWidget * {
        auto *list = new QWidget();
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        for (const ExportScopeOption &option : options) {
            // A copy for the tap handler, which runs long after this loop has ended, while option
            // is only a reference into the list.
            const QString value = option.value;
            auto *card = new AppChoiceCard(
                option.title, option.subtitle, std::nullopt, value == current,
                [sheet, value] { sheet->close(QVariant(value)); }, QStringLiteral("export-company-") + value,
                list);
            column->addWidget(card);
        }
        return list;
    };
    const std::optional<QString> chosen =
        co_await showAppSheet<QString>(this, std::move(builder), QStringLiteral("Unternehmen wählen"),
                                       QStringLiteral("Für Rechnungs-ZIP und Kunden-VCF"));
    // The sheet can stay open for any length of time, so the page is checked before it is used.
    // Without a choice the scope stays as it is.
    if (!self || !chosen)
        co_return;
    self->chooseScope(*chosen);
}

void ExportPage::chooseScope(const QString &scope)
{
    // Picking the current scope again neither reloads the preview nor clears the notes of finished
    // exports.
    if (scope.isEmpty() || scope == m_scope)
        return;
    m_scope = scope;
    // Marks loads still under way for the former scope as outdated. It has to come before
    // loadMetrics(), which copies this number at its start and drops its own answer if the number
    // has changed by the end.
    ++m_scopeGeneration;
    // A running export keeps its note: it finishes for the scope it was started for.
    if (!m_archiveBusy)
        m_archiveStatus.reset();
    if (!m_vcardBusy)
        m_vcardStatus.reset();
    refresh();
    loadMetrics();
}

QCoro::Task<void> ExportPage::exportInvoiceYearZip()
{
    // A second click during a run is ignored. The flag is set before the first wait, so no other
    // call can slip in between this test and the setting.
    if (m_archiveBusy)
        co_return;
    const QPointer<ExportPage> self(this);
    const std::optional<int> year = exportArchiveYear(m_yearField->text());
    // Ends before the busy flag is set and before any request is made, so the button stays usable
    // and the note only asks for another year.
    if (!year) {
        m_archiveStatus = Status{ToolsNoteTone::error, QStringLiteral("Jahr prüfen"),
                                 QStringLiteral("Bitte ein gültiges Jahr zwischen 2000 und 2100 eingeben.")};
        refresh();
        co_return;
    }
    // Year, company and file name are all fixed before the first wait. Changing the field or the
    // scope during the run then affects neither the request nor the name of the saved file.
    const std::optional<qint64> companyId = scopeCompanyId();
    const QString fileName = invoiceArchiveFileName(*year, companyId);
    m_archiveBusy = true;
    m_archiveStatus = Status{ToolsNoteTone::info, QStringLiteral("Rechnungs-ZIP wird erstellt"),
                             QStringLiteral("Die PDFs für %1 werden gesammelt.").arg(*year)};
    refresh();
    // Stays empty when the save needs no note of its own. Assigning it at the end then removes the
    // progress note instead of leaving it up.
    std::optional<Status> outcome;
    try {
        const QByteArray bytes = co_await fetchInvoiceYearArchive(m_controller, *year, companyId);
        // Finished for the scope it was asked for, even when another was chosen meanwhile:
        // the file name says which.
        if (self) {
            // A second wait, in which the user may take some time, so the page is checked once
            // more after the try block.
            const DocumentFileOutcome file =
                co_await saveAndOpenDocumentBytes(self, bytes, fileName, QStringLiteral("Rechnungs-ZIP"));
            outcome = exportFileStatus(file, QStringLiteral("Rechnungs-ZIP"), fileName, bytes.size());
        }
    } catch (...) {
        // Covers the request and the save alike. The code after the block therefore runs in either
        // case and the busy flag is cleared after a failure too.
        outcome = Status{ToolsNoteTone::error, QStringLiteral("Rechnungs-ZIP konnte nicht erstellt werden"),
                         exportFailureText(std::current_exception())};
    }
    if (!self)
        co_return;
    self->m_archiveBusy = false;
    self->m_archiveStatus = outcome;
    self->refresh();
}

// Takes the same course as the ZIP export but needs no year, so an invalid year field does not
// stop it. With its own flag and status it can run while the ZIP is still being made.
QCoro::Task<void> ExportPage::exportCustomersVcf()
{
    if (m_vcardBusy)
        co_return;
    const QPointer<ExportPage> self(this);
    // Read once and used for both the request and the file name, so that a scope chosen during the
    // run cannot make them differ.
    const std::optional<qint64> companyId = scopeCompanyId();
    const QString fileName = customerVcardFileName(companyId);
    m_vcardBusy = true;
    m_vcardStatus = Status{ToolsNoteTone::info, QStringLiteral("Kunden-VCF wird erstellt"),
                           QStringLiteral("Die Kontakte werden vorbereitet.")};
    refresh();
    std::optional<Status> outcome;
    try {
        const QByteArray bytes = co_await fetchCustomerVcards(m_controller, companyId);
        if (self) {
            const DocumentFileOutcome file =
                co_await saveAndOpenDocumentBytes(self, bytes, fileName, QStringLiteral("Kunden-VCF"));
            outcome = exportFileStatus(file, QStringLiteral("Kunden-VCF"), fileName, bytes.size());
        }
    } catch (...) {
        // The failure becomes a note in this panel only; the ZIP panel and the preview error keep
        // what they show.
        outcome = Status{ToolsNoteTone::error, QStringLiteral("Kunden-VCF konnte nicht erstellt werden"),
                         exportFailureText(std::current_exception())};
    }
    if (!self)
        co_return;
    self->m_vcardBusy = false;
    // Replaces the progress note with the result, or clears it when the outcome is empty. It is
    // set together with the busy flag before refresh(), so the button and the note change in one
    // step.
    self->m_vcardStatus = outcome;
    self->refresh();
}

// Turns the result of a save into the note for its panel. The label opens the title, as in
// "Kunden-VCF wurde gespeichert.", and the message gives the file name and size.
std::optional<ExportPage::Status> ExportPage::exportFileStatus(DocumentFileOutcome outcome,
                                                               const QString &label, const QString &fileName,
                                                               qsizetype size)
{
    const QString detail = fileName + QStringLiteral(" · ") + fileSizeLabel(size);
    switch (outcome) {
    case DocumentFileOutcome::opened:
        return Status{ToolsNoteTone::success, label + QStringLiteral(" wurde gespeichert und geöffnet."),
                      detail};
    case DocumentFileOutcome::savedNotOpened:
        // Still a success, since the file exists; the title merely leaves out that it was opened.
        return Status{ToolsNoteTone::success, label + QStringLiteral(" wurde gespeichert."), detail};
    case DocumentFileOutcome::notSaved:
        // The save has said so itself; a second note would repeat it.
        break;
    }
    // An empty status makes the caller take down its progress note and show nothing in its place.
    return std::nullopt;
}

} // namespace torvana

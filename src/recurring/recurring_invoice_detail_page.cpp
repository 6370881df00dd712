/*
 * Shows one recurring invoice series with its status, details and created invoices, and lets the
 * user edit, pause, resume or archive it. load() fetches the series and then its invoices into
 * m_series and m_invoices; rebuild() discards the whole layout and draws it again from the fields,
 * so a changed field becomes visible only after a rebuild. The actions are coroutines that check a
 * QPointer after a wait before they touch the page again, and they reload after a change.
 * m_loadSerial lets only the newest load write its answer, and m_busy locks the actions while the
 * archive request runs.
 */
#include "recurring/recurring_invoice_detail_page.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/invoice_status_rules.h"
#include "kit/billing_bottom_bar.h"
#include "kit/billing_detail_row.h"
#include "kit/billing_hint_text.h"
#include "kit/billing_labeled_value.h"
#include "kit/billing_section_card.h"
#include "kit/billing_section_title.h"
#include "kit/billing_tinted_panel.h"
#include "kit/busy_indicator.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/confirm_dialog.h"
#include "kit/data_list_error.h"
#include "kit/document_info_card_link.h"
#include "kit/document_list_card.h"
#include "kit/empty_state.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "platform/page_refresh.h"
#include "recurring/recurring_api.h"
#include "recurring/recurring_icons.h"
#include "recurring/recurring_invoice_dialog.h"
#include "recurring/recurring_invoice_list_page.h"
#include "recurring/recurring_rules.h"
#include "recurring/recurring_status_pill.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The generic title stands in while no series is loaded, and also when the name is missing or null
// in the JSON.
QString recurringDetailName(const std::optional<QJsonObject> &series)
{
    const QJsonValue name = series ? series->value(QStringLiteral("name")) : QJsonValue();
    return name.isUndefined() || name.isNull() ? QStringLiteral("Wiederkehrende Rechnung") : asString(name);
}

QJsonObject recurringDetailTemplate(const QJsonObject &series)
{
    return asMap(series.value(QStringLiteral("template")));
}

// Any non-empty text in deletedAt marks a series as archived. The page then leaves out the bottom
// bar, the schedule link and the archive section, so every control that changes the series hangs
// on this test.
bool recurringIsArchived(const QJsonObject &series)
{
    return !asString(series.value(QStringLiteral("deletedAt"))).isEmpty();
}

QString recurringDetailDate(const QString &iso)
{
    return formatDate(iso);
}

// The schedule link under a thin line.
QWidget *recurringDetailLinkRow(QWidget *link)
{
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new HorizontalDivider(1, row));
    link->setParent(row);
    column->addWidget(link);
    return row;
}

// The two buttons of the bottom bar: toggle, then the edit button in the rest of the row
// from 300 pixels of the bar's scaled width; else the edit button on top and the toggle below.
class RecurringDetailActions : public QWidget
{
public:
    // Both buttons arrive without a parent and become children of this widget. It positions them
    // by hand in place(), without a layout.
    RecurringDetailActions(QPushButton *edit, QPushButton *toggle, QWidget *parent = nullptr)
        : QWidget(parent), m_edit(edit), m_toggle(toggle)
    {
        setObjectName(QStringLiteral("recurring-detail-actions"));
        m_edit->setParent(this);
        m_toggle->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A new text size may change the arrangement without changing the width.
        connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] {
            place();
            updateGeometry();
        });
    }

    bool isStacked() const { return stackedAt(width()); }

    // The hints assume a width of 360 or 120 and derive the height from it, so that each hint fits
    // the arrangement its own width would get.
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    QSize minimumSizeHint() const override { return QSize(120, heightForWidth(120)); }
    bool hasHeightForWidth() const override { return true; }
    // Has to use the same minimum heights and the same gap as place(), or the buttons would be cut
    // off or leave an empty strip. Two buttons of 48 pixels need 48 + 8 + 48 = 104 stacked, but
    // only 48 side by side.
    int heightForWidth(int width) const override
    {
        const int edit = std::max(48, m_edit->sizeHint().height());
        const int toggle = std::max(48, m_toggle->sizeHint().height());
        return stackedAt(width) ? edit + 8 + toggle : std::max(edit, toggle);
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place()
    {
        const int w = width();
        const int edit = std::max(48, m_edit->sizeHint().height());
        const int toggle = std::max(48, m_toggle->sizeHint().height());
        if (stackedAt(w)) {
            m_edit->setGeometry(0, 0, w, edit);
            m_toggle->setGeometry(0, edit + 8, w, toggle);
        } else {
            // The toggle gets its natural width plus 8, but at most half of the row, so that a
            // long label cannot squeeze out the edit button. At a width of 400 and a hint of 120
            // the toggle is 128 wide, and the edit button starts at 140 and takes the remaining
            // 260. With a hint of 300 the toggle stops at 200 and 188 are left.
            const int toggleWidth = std::min(w / 2, m_toggle->sizeHint().width() + 8);
            const int height = std::max(edit, toggle);
            m_toggle->setGeometry(0, 0, toggleWidth, height);
            m_edit->setGeometry(toggleWidth + 12, 0, w - toggleWidth - 12, height);
        }
        // Switching between row and stack changes the height that is needed, so the parent layout
        // has to ask again. The comparison ends the cycle: once the height fits, a further resize
        // requests nothing.
        if (heightForWidth(w) != height())
            updateGeometry();
    }

    // The bar's width decides, not the room inside its insets.
    static bool stackedAt(int width)
    {
        return DisplaySettings::instance().scaledWidth(width + 2 * BillingBottomBar::kSideInset) < 300;
    }

    QPushButton *m_edit;
    QPushButton *m_toggle;
};

} // namespace

// Asks for confirmation, then pauses an active series or resumes a paused one. The result is the
// server's answer, or nullopt when the user declined, the page went away during the dialog or the
// request failed. A failure has already been shown to the user by then, so callers only handle a
// value. The series is taken by value because the coroutine still reads it after the dialog, when
// the caller's copy may have changed.
QCoro::Task<std::optional<QJsonObject>> toggleRecurringSeries(QWidget *context, AppController &controller,
                                                              QJsonObject series)
{
    QPointer<QWidget> page(context);
    // A missing flag counts as paused, so the dialog then offers to resume. The same value picks
    // the icon and the texts and, negated, becomes the new state that is sent.
    const bool active = series.value(QStringLiteral("active")).toBool(false);
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    options.headerIcon = active ? Icon(RecurringIcon::pause) : Icon(RecurringIcon::play);
    const QString title = active ? QStringLiteral("Wiederkehrende Rechnung pausieren?")
                                 : QStringLiteral("Wiederkehrende Rechnung fortsetzen?");
    const QString confirm = active ? QStringLiteral("Pausieren") : QStringLiteral("Fortsetzen");
    const QString message =
        active ? QStringLiteral(
                     "Bis zum Fortsetzen werden keine neuen Abrechnungen gestartet. Bereits begonnene "
                     "Versandvorgänge können noch abgeschlossen werden.")
               : QStringLiteral(
                     "Die Abrechnung wird wieder aktiviert. Fällige Abrechnungen werden nachgeholt; je "
                     "nach Einstellung werden sie sofort versendet.");
    const std::optional<bool> confirmed = co_await confirmDialog(context, confirm, message, title, options);
    // The comparison with true covers both an empty optional and an explicit no.
    if (confirmed != true || !page)
        co_return std::nullopt;
    const qint64 id = asInt(series.value(QStringLiteral("id")));
    const QJsonValue version = series.value(QStringLiteral("version"));
    try {
        const QJsonValue answer = co_await setRecurringInvoiceActive(controller, id, !active, version);
        // The answer is returned even if the page has been destroyed during the request, so the
        // caller must check its own pointer before using it.
        co_return asMap(answer);
    } catch (...) {
        // The request may have outlived the page, and without a page there is nothing to show the
        // message on.
        if (page)
            snack(page, std::current_exception(),
                  QStringLiteral("Die wiederkehrende Rechnung konnte nicht geändert werden."));
    }
    co_return std::nullopt;
}

RecurringInvoiceDetailPage::RecurringInvoiceDetailPage(AppController &controller, qint64 seriesId,
                                                       QWidget *parent)
    : QWidget(parent), m_controller(controller), m_seriesId(seriesId), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("recurring-detail-page"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // F5, the top bar's "Aktualisieren", and a change of the series or its invoices made on another
    // page (an invoice of it opened from here and finalised or paid).
    new PageRefresh(this, m_controller, [this] {
        if (!m_loading)
            load();
    });
    rebuild();
    // Runs up to its first wait inside the constructor and continues later from the event loop.
    // Nobody awaits the task, so load() handles its own failures and the loss of the page.
    load();
}

// Fetches the series first and its invoices second, and writes the fields only at the end, so that
// the page never mixes a new series with invoices still under way. Until then the previous content
// remains visible under the progress line.
QCoro::Task<void> RecurringInvoiceDetailPage::load()
{
    // The page can be destroyed during either wait. Controller and id are therefore copied into
    // the coroutine before the first one, and nothing is read through this until self has been
    // checked.
    QPointer self(this);
    AppController &controller = m_controller;
    const qint64 seriesId = m_seriesId;
    // Two loads can overlap, for example when the editor closes while a refresh is running. If the
    // older one has serial 1 and the newer one 2, the older finds 1 != 2 on its return and leaves
    // without touching a field. It also leaves m_loading set, because the newer load is still
    // running and will clear it.
    const int serial = ++m_loadSerial;
    m_loading = true;
    rebuild();
    std::optional<QJsonObject> series;
    try {
        const QJsonObject answer = asMap(co_await fetchRecurringInvoice(controller, seriesId));
        // A series that belongs to a company other than the selected one is handled like a failed
        // request: series stays empty and the page shows "Nicht gefunden".
        const qint64 selected = controller.selectedCompanyId().value_or(0);
        if (asInt(answer.value(QStringLiteral("companyId"))) == selected)
            series = answer;
    } catch (...) {
    }
    if (!self)
        co_return;
    // A failure here must not take the series down with it, so it is kept in a flag of its own,
    // and only the history part of the page shows an error.
    std::optional<QList<QJsonObject>> invoices;
    bool invoicesFailed = false;
    if (series) {
        try {
            invoices = co_await fetchRecurringInvoiceInvoices(controller, seriesId);
        } catch (...) {
            invoicesFailed = true;
        }
        if (!self)
            co_return;
    }
    if (serial != m_loadSerial)
        co_return;
    m_series = series;
    // Without a series neither branch runs and the old invoices stay in their field. They are not
    // visible then, because rebuild() stops at the empty state.
    if (invoices) {
        m_invoices = invoices;
        m_invoicesError = false;
    } else if (invoicesFailed) {
        m_invoicesError = true;
    }
    m_loading = false;
    rebuild();
}

// Opens the dialog for interval and sending. It works on a copy of the series, since a refresh may
// replace m_series while the dialog is open. An empty result means that nothing was saved, and the
// page is left as it is.
QCoro::Task<void> RecurringInvoiceDetailPage::editSchedule()
{
    if (!m_series || m_busy)
        co_return;
    QPointer self(this);
    AppController &controller = m_controller;
    const std::optional<QJsonObject> series = m_series;
    const QJsonObject invoiceTemplate = recurringDetailTemplate(*series);
    const std::optional<QJsonObject> saved =
        co_await openRecurringInvoiceDialog(this, controller, series, invoiceTemplate, std::nullopt);
    if (!self || !saved)
        co_return;
    snack(this, QStringLiteral("Wiederkehrende Rechnung wurde gespeichert."), FeedbackSeverity::success);
    load();
}

// Opens the editor page for the template and reloads once the push has finished. The result of the
// push is not looked at, so the reload happens whether or not something was saved.
QCoro::Task<void> RecurringInvoiceDetailPage::editTemplate()
{
    if (!m_series || m_busy)
        co_return;
    QPointer self(this);
    AppController &controller = m_controller;
    const std::optional<QJsonObject> series = m_series;
    QWidget *editor = createRecurringInvoiceEditorPage(controller, series);
    co_await push(this, editor);
    if (self)
        self->load();
}

// Leaves question, request and error message to toggleRecurringSeries() and reloads only when that
// returns a changed series. The reload fetches the series anew instead of taking over the returned
// one.
QCoro::Task<void> RecurringInvoiceDetailPage::toggle()
{
    if (!m_series || m_busy)
        co_return;
    QPointer self(this);
    AppController &controller = m_controller;
    const QJsonObject series = *m_series;
    const std::optional<QJsonObject> changed = co_await toggleRecurringSeries(this, controller, series);
    if (self && changed)
        self->load();
}

// Archives the series after a confirmation and then leaves the page, or shows the archived series
// if the page cannot be left. This is the one action that sets m_busy, from the confirmed dialog
// until the request has failed or the page has been reloaded.
QCoro::Task<void> RecurringInvoiceDetailPage::archive()
{
    if (!m_series || m_busy)
        co_return;
    QPointer self(this);
    AppController &controller = m_controller;
    ConfirmDialogOptions options;
    options.destructive = true;
    options.headerIcon = Icon(RecurringIcon::archive);
    const QString confirm = QStringLiteral("Archivieren");
    const QString title = QStringLiteral("Rechnungsvorlage archivieren?");
    const QString message =
        QStringLiteral("Die wiederkehrende Abrechnung endet damit endgültig. Bereits erstellte "
                       "Rechnungen und die Historie bleiben erhalten.");
    const std::optional<bool> confirmed = co_await confirmDialog(this, confirm, message, title, options);
    // m_series is tested a second time because a refresh during the dialog may have emptied it. Id
    // and version are read only after this point, so they come from the series as last loaded and
    // not from the one shown when the dialog opened.
    if (!self || confirmed != true || !m_series)
        co_return;
    m_busy = true;
    // Draws the page with its action buttons disabled before the request starts.
    rebuild();
    const qint64 id = asInt(m_series->value(QStringLiteral("id")));
    const QJsonValue version = m_series->value(QStringLiteral("version"));
    // The exception is carried out of the handler because the code after it has to wait again, and
    // co_await is not allowed inside a catch block.
    std::exception_ptr failure;
    try {
        co_await archiveRecurringInvoice(controller, id, version);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // This reload is started even if the page disappeared during the request, since it
        // concerns the controller's data. Only the steps after it need the page.
        CoreLoadOptions quiet;
        quiet.silent = true;
        // Best-effort: the series is archived whatever the reload does.
        [](AppController &owner, CoreLoadOptions load) -> QCoro::Task<void> {
            // The lambda captures nothing on purpose. It is a temporary that is gone at the end of
            // the statement while its coroutine may still be waiting, whereas parameters live on
            // in the coroutine itself.
            try {
                co_await owner.loadCoreData(load);
            } catch (...) {
            }
        }(controller, quiet);
        if (!self)
            co_return;
        snack(this, QStringLiteral("Rechnungsvorlage wurde archiviert."), FeedbackSeverity::success);
        if (leavePage(this, QVariant(true)))
            co_return;
        // A page that cannot go (a link opened it) shows the series as it is now: archived. It
        // stays busy until it shows it, so that the series it still shows offers nothing.
        co_await load();
        if (!self)
            co_return;
        // load() drew the page while m_busy was still set, so it has to be drawn once more after
        // the flag is cleared.
        m_busy = false;
        rebuild();
        co_return;
    }
    if (!self)
        co_return;
    // The series is still there after a failure, so the buttons are enabled again for another try
    // before the message appears.
    m_busy = false;
    rebuild();
    snack(this, failure, QStringLiteral("Die Rechnungsvorlage konnte nicht archiviert werden."));
}

// Unlike editTemplate() this does not reload on return. Changes made to the invoice reach the page
// through the PageRefresh set up in the constructor.
QCoro::Task<void> RecurringInvoiceDetailPage::openInvoice(qint64 invoiceId)
{
    AppController &controller = m_controller;
    QWidget *page = createInvoiceDetailPage(controller, invoiceId);
    co_await push(this, page);
}

// --- Screen ---

void RecurringInvoiceDetailPage::rebuild()
{
    // Clicking the refresh button leads through load() to this loop, so a widget may be removed
    // while its own signal is still being handled. That is why it is only hidden, detached and
    // deleted later. takeAt() hands over the layout item but not the widget, so the item is
    // deleted separately.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    QString customer;
    if (m_series)
        customer =
            asString(recurringDetailTemplate(*m_series).value(QStringLiteral("customerName"))).trimmed();
    auto *bar = new PageTopBar(recurringDetailName(m_series), customer, this);
    bar->setObjectName(QStringLiteral("recurring-detail-app-bar"));
    bar->addBackButton(this);
    QToolButton *refresh = createTopBarIconButton(Icon(IconKind::refresh), QStringLiteral("Aktualisieren"),
                                                  QStringLiteral("recurring-detail-refresh"), bar);
    refresh->setEnabled(!m_loading);
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    bar->addAction(refresh);
    m_column->addWidget(bar);

    // A shown series being reloaded keeps its place under a thin progress line.
    if (m_series && m_loading) {
        auto *line = new QWidget(this);
        line->setObjectName(QStringLiteral("recurring-detail-progress"));
        line->setFixedHeight(2);
        // A plain QWidget child does not paint its palette's window colour by itself, so without
        // this flag the line would stay invisible.
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, colors::primary);
        line->setPalette(palette);
        m_column->addWidget(line);
    }

    // Without a series there are two cases: the first load is still running and a spinner is
    // shown, or a load has ended without a usable series and the empty state appears. Both return
    // early, because everything below reads *m_series.
    if (!m_series) {
        if (m_loading) {
            auto *spinner = new BusyIndicator(32, colors::primary, 3, this);
            spinner->setObjectName(QStringLiteral("recurring-detail-spinner"));
            m_column->addStretch(1);
            m_column->addWidget(spinner, 0, Qt::AlignCenter);
            m_column->addStretch(1);
            return;
        }
        auto *scroll = new PageScrollArea(this, &recurringPagePadding);
        scroll->contentLayout()->addWidget(
            new EmptyState(Icon(IconKind::errorOutline), QStringLiteral("Nicht gefunden"),
                           QStringLiteral("Die wiederkehrende Rechnung konnte nicht geladen werden.")));
        scroll->contentLayout()->addStretch(1);
        m_column->addWidget(scroll, 1);
        return;
    }

    auto *scroll = new PageScrollArea(this, &recurringPagePadding);
    scroll->setObjectName(QStringLiteral("recurring-detail-scroll"));
    QWidget *body = content();
    body->setParent(scroll->content());
    scroll->contentLayout()->addWidget(body);
    scroll->contentLayout()->addStretch(1);
    m_column->addWidget(scroll, 1);
    if (!recurringIsArchived(*m_series))
        m_column->addWidget(bottomBar());
}

// Builds the scrolled part from top to bottom. It and the builders it calls dereference m_series
// without a test, so they may run only after rebuild() has made sure that a series is there.
QWidget *RecurringInvoiceDetailPage::content()
{
    const QJsonObject &series = *m_series;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("recurring-detail-list"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Trimming keeps an error text made only of blanks from producing an empty warning box.
    const QString lastError = asString(series.value(QStringLiteral("lastError"))).trimmed();
    if (!lastError.isEmpty())
        column->addWidget(new InfoBox(IconKind::warning, QStringLiteral("Aktion erforderlich"), lastError));
    const bool archived = recurringIsArchived(series);
    if (archived)
        column->addWidget(
            new InfoBox(IconKind::info, QStringLiteral("Archiviert"),
                        QStringLiteral("Diese Vorlage ist archiviert. Die Rechnungshistorie bleibt "
                                       "erhalten.")));
    column->addWidget(statusCard());
    column->addWidget(detailsCard());
    auto *historyBox = new QWidget;
    auto *historyColumn = new QVBoxLayout(historyBox);
    historyColumn->setContentsMargins(0, 0, 0, 0);
    historyColumn->setSpacing(10);
    historyColumn->addWidget(new BillingSectionTitle(QStringLiteral("Erstellte Rechnungen")));
    historyColumn->addWidget(history());
    column->addWidget(historyBox);
    if (!archived)
        column->addWidget(archiveSection());
    return box;
}

// Shows the state, the number of created invoices and the next date with the ones after it. An
// empty nextRunDate means that no further invoice is planned: the card then says "Keine weitere"
// and drops both the hints and the following dates.
QWidget *RecurringInvoiceDetailPage::statusCard()
{
    const QJsonObject &series = *m_series;
    const QString status = recurringStatusText(series);
    const qint64 count = asInt(series.value(QStringLiteral("generatedInvoiceCount")));

    auto *statusLine = new QWidget;
    auto *statusRow = new QHBoxLayout(statusLine);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(10);
    statusRow->addWidget(recurringStatusPill(status, statusLine));
    auto *created =
        new TextLabel(count == 1 ? QStringLiteral("1 Rechnung erstellt")
                                 : QString::number(count) + QStringLiteral(" Rechnungen erstellt"),
                      statusLine);
    created->setObjectName(QStringLiteral("recurring-created-count"));
    created->setTextColor(colors::muted);
    statusRow->addWidget(created, 1);

    const QString next = asString(series.value(QStringLiteral("nextRunDate")));
    auto *nextBox = new QWidget;
    auto *nextRow = new QHBoxLayout(nextBox);
    nextRow->setContentsMargins(0, 0, 0, 0);
    nextRow->setSpacing(12);
    nextRow->addWidget(new IconView(Icon(IconKind::calendar), 24, colors::primary, nextBox), 0, Qt::AlignTop);
    auto *nextTexts = new QWidget(nextBox);
    auto *nextColumn = new QVBoxLayout(nextTexts);
    nextColumn->setContentsMargins(0, 0, 0, 0);
    nextColumn->setSpacing(2);
    auto *label = new TextLabel(QStringLiteral("Nächste Rechnung"), nextTexts);
    label->setTextFont(13, 600);
    label->setTextColor(colors::muted);
    nextColumn->addWidget(label);
    auto *date = new TextLabel(next.isEmpty() ? QStringLiteral("Keine weitere") : recurringDetailDate(next),
                               nextTexts);
    date->setObjectName(QStringLiteral("recurring-next-run"));
    date->setTextFont(22, 700);
    date->setTextColor(colors::ink);
    nextColumn->addWidget(date);
    if (!next.isEmpty()) {
        QStringList hints;
        const QString hint = recurringNextRunHint(series);
        if (!hint.isEmpty())
            hints << hint;
        // What happens on the due date is mentioned only for an active series, because a paused
        // one starts no billing run.
        if (series.value(QStringLiteral("active")).toBool(false))
            hints << recurringModeHint(series.value(QStringLiteral("mode")));
        if (!hints.isEmpty()) {
            auto *hintLine = new BillingHintText(hints.join(QStringLiteral(" · ")), colors::muted, nextTexts);
            hintLine->setObjectName(QStringLiteral("recurring-next-hint"));
            nextColumn->addWidget(hintLine);
        }
    }
    nextRow->addWidget(nextTexts, 1);

    QList<QWidget *> children{statusLine, new BillingTintedPanel(nextBox)};
    if (!next.isEmpty()) {
        const QString end = asString(series.value(QStringLiteral("endDate")));
        // Missing or null values fall back to a monthly interval, a count of 1 and the next date
        // as the start, so that a sparse answer still yields a preview.
        const QJsonValue intervalValue = series.value(QStringLiteral("interval"));
        const QString interval = intervalValue.isUndefined() || intervalValue.isNull()
                                     ? QStringLiteral("MONTHLY")
                                     : asString(intervalValue);
        const QJsonValue countValue = series.value(QStringLiteral("intervalCount"));
        const int intervalCount =
            countValue.isUndefined() || countValue.isNull() ? 1 : int(asInt(countValue));
        const QJsonValue startValue = series.value(QStringLiteral("startDate"));
        const QString start = startValue.isUndefined() || startValue.isNull() ? next : asString(startValue);
        const std::optional<QString> endDate = end.isEmpty() ? std::nullopt : std::optional<QString>(end);
        QStringList later;
        // Four dates are requested to show three, because the next date is already displayed above
        // and is skipped here. For 1 May, 1 June, 1 July and 1 August with 1 May as the next date,
        // the last three remain. If the next date is not in the list, the size check still stops
        // at three.
        for (const QString &day : recurringScheduleDates(endDate, next, interval, intervalCount, start, 4)) {
            if (day != next && later.size() < 3)
                later << formatDate(day);
        }
        if (!later.isEmpty()) {
            auto *after =
                new BillingLabeledValue(QStringLiteral("Danach"), later.join(QStringLiteral(" · ")));
            after->setObjectName(QStringLiteral("recurring-following-dates"));
            children << after;
        }
    }
    auto *card = new BillingSectionCard(QString(), children, 12);
    card->setObjectName(QStringLiteral("recurring-status-card"));
    return card;
}

// Lists the fixed terms of the series. Customer and mode show a dash when nothing usable is there,
// an empty end date reads as "Unbefristet", and the amount row is left out when the template
// yields no amount text.
QWidget *RecurringInvoiceDetailPage::detailsCard()
{
    const QJsonObject &series = *m_series;
    const QJsonObject invoiceTemplate = recurringDetailTemplate(series);
    const QJsonValue customer = invoiceTemplate.value(QStringLiteral("customerName"));
    const QString end = asString(series.value(QStringLiteral("endDate")));
    const std::optional<QString> mode = recurringModeLabel(asString(series.value(QStringLiteral("mode"))));
    QList<QWidget *> rows{
        new BillingDetailRow(QStringLiteral("Kunde"), customer.isUndefined() || customer.isNull()
                                                          ? QStringLiteral("–")
                                                          : asString(customer)),
        new BillingDetailRow(QStringLiteral("Wiederholung"), recurringSeriesIntervalText(series)),
        new BillingDetailRow(QStringLiteral("Start"),
                             formatDate(asString(series.value(QStringLiteral("startDate"))))),
        new BillingDetailRow(QStringLiteral("Ende"),
                             end.isEmpty() ? QStringLiteral("Unbefristet") : formatDate(end)),
        new BillingDetailRow(QStringLiteral("Bei Fälligkeit"), mode.value_or(QStringLiteral("–")))};
    const QString amount = recurringTemplateAmount(invoiceTemplate);
    if (!amount.isEmpty())
        rows << new BillingDetailRow(QStringLiteral("Betrag"), amount + QStringLiteral(" je Rechnung"));
    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    for (QWidget *row : rows)
        listColumn->addWidget(row);
    QList<QWidget *> children{list};
    if (!recurringIsArchived(series)) {
        auto *edit = new DocumentInfoCardLink(QStringLiteral("Intervall und Versand bearbeiten"),
                                              [this] { editSchedule(); });
        edit->setObjectName(QStringLiteral("recurring-edit-schedule"));
        edit->setMinimumHeight(48);
        edit->setEnabled(!m_busy);
        children << recurringDetailLinkRow(edit);
    }
    auto *card = new BillingSectionCard(QStringLiteral("Details"), children, 12);
    card->setObjectName(QStringLiteral("recurring-details-card"));
    return card;
}

// The error is tested first and so hides a list left over from an earlier load. Its retry runs the
// complete load(), which fetches the series again as well.
QWidget *RecurringInvoiceDetailPage::history()
{
    if (m_invoicesError)
        return new DataListError(QStringLiteral("Die Rechnungshistorie konnte nicht geladen werden."),
                                 [this] { load(); });
    // A list that was never loaded and one that is empty get the same hint.
    if (!m_invoices || m_invoices->isEmpty()) {
        auto *hint =
            new TextLabel(QStringLiteral("Aus dieser Vorlage wurden noch keine Rechnungen erstellt."));
        hint->setObjectName(QStringLiteral("recurring-history-empty"));
        hint->setTextColor(colors::muted);
        return hint;
    }
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("recurring-history"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // as_const keeps the loop from detaching the list. When load() calls rebuild(), its local copy
    // still shares the data, and a non-const loop would copy all invoices.
    for (const QJsonObject &invoice : std::as_const(*m_invoices)) {
        DocumentListCardData data;
        // An invoice without a number is titled as a draft, and one without a currency is
        // formatted in euros.
        const QJsonValue number = invoice.value(QStringLiteral("invoiceNumber"));
        data.title =
            number.isUndefined() || number.isNull() ? QStringLiteral("Rechnungsentwurf") : asString(number);
        const QJsonValue currency = invoice.value(QStringLiteral("currency"));
        data.amount = formatMoney(invoice.value(QStringLiteral("grossAmount")),
                                  currency.isUndefined() || currency.isNull() ? QStringLiteral("EUR")
                                                                              : asString(currency));
        data.primaryMeta = formatDate(asString(invoice.value(QStringLiteral("invoiceDate"))));
        const QString due = asString(invoice.value(QStringLiteral("dueDate")));
        if (!due.isEmpty())
            data.secondaryMeta = QStringLiteral("fällig am ") + formatDate(due);
        data.statusLabel = invoiceStatusLabel(invoice);
        data.statusTone = invoiceStatusTone(invoice);
        // The id is copied into the callback, because the tap comes long after the loop variable
        // is gone.
        const qint64 id = asInt(invoice.value(QStringLiteral("id")));
        data.onTap = [this, id] { openInvoice(id); };
        auto *card = new DocumentListCard(data, list);
        card->setObjectName(QStringLiteral("recurring-history-invoice"));
        column->addWidget(card);
    }
    return list;
}

QWidget *RecurringInvoiceDetailPage::archiveSection()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("recurring-archive-section"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new HorizontalDivider(1, section));
    auto *hint =
        new BillingHintText(QStringLiteral("Archivieren beendet die Serie endgültig. Bereits erstellte "
                                           "Rechnungen bleiben erhalten."),
                            colors::muted, section);
    column->addWidget(hint);
    auto *archive =
        createButton(QStringLiteral("Archivieren"), ButtonVariant::outlined, std::nullopt, section);
    archive->setObjectName(QStringLiteral("recurring-archive"));
    archive->setIcon(kitIcon(Icon(RecurringIcon::archive), colors::red));
    archive->setMinimumHeight(48);
    // The one argument fills both places of %1, so text and border get the same red.
    archive->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(colors::red.name()));
    archive->setEnabled(!m_busy);
    // The local button has the same name as the method, so the call must go through this.
    connect(archive, &QPushButton::clicked, this, [this] { this->archive(); });
    column->addWidget(archive, 0, Qt::AlignLeft);
    return section;
}

// Pins the actions below the scrolled part. If the rules do not allow a toggle, the edit button is
// the bar's only child; otherwise both buttons go into RecurringDetailActions, which arranges them
// by width.
QWidget *RecurringInvoiceDetailPage::bottomBar()
{
    const QJsonObject &series = *m_series;
    auto *edit = createButton(QStringLiteral("Vorlage bearbeiten"), ButtonVariant::filled, IconKind::edit);
    edit->setObjectName(QStringLiteral("recurring-edit-template"));
    edit->setMinimumHeight(48);
    edit->setEnabled(!m_busy);
    connect(edit, &QPushButton::clicked, this, [this] { editTemplate(); });
    QWidget *child = edit;
    if (canToggleRecurring(series)) {
        const bool active = series.value(QStringLiteral("active")).toBool(false);
        auto *toggle = createButton(active ? QStringLiteral("Pausieren") : QStringLiteral("Fortsetzen"),
                                    ButtonVariant::outlined);
        toggle->setObjectName(QStringLiteral("recurring-toggle"));
        toggle->setIcon(
            kitIcon(active ? Icon(RecurringIcon::pause) : Icon(RecurringIcon::play), colors::primary));
        toggle->setMinimumHeight(48);
        toggle->setEnabled(!m_busy);
        connect(toggle, &QPushButton::clicked, this, [this] { this->toggle(); });
        child = new RecurringDetailActions(edit, toggle);
    }
    return new BillingBottomBar(child, this);
}

} // namespace torvana

/*
 * Shows a company's recurring invoice series as a page of tappable cards. load() changes the
 * page's state (series, error, loading flag), and rebuild() then throws the whole column away and
 * builds it anew from that state, with body() choosing what fills the middle. Loads can overlap,
 * so each takes a number, and just the newest may write its answer. The ways to a new or an
 * existing series push another page and load again afterwards, so that changes made there show up.
 * The card reads nothing from the page and reports a tap through its callback.
 */
#include "recurring/recurring_invoice_list_page.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/billing_bar_row.h"
#include "kit/billing_bottom_bar.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/document_title_amount.h"
#include "kit/empty_state.h"
#include "kit/error_messages.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"
#include "recurring/recurring_api.h"
#include "recurring/recurring_rules.h"
#include "recurring/recurring_status_pill.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Only a missing or null name gets the general title; an empty string does not take this fallback.
QString recurringCardName(const QJsonObject &series)
{
    const QJsonValue name = series.value(QStringLiteral("name"));
    return name.isUndefined() || name.isNull() ? QStringLiteral("Wiederkehrende Rechnung") : asString(name);
}

// Only a count of 1 takes the singular, so a series without invoices so far reads "0 Rechnungen".
QString recurringInvoiceCountText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Rechnung") : QString::number(count) + QStringLiteral(" Rechnungen");
}

TextLabel *recurringCardLine(const QString &text, const QColor &color, int weight, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(13, weight);
    label->setTextColor(color);
    return label;
}

} // namespace

QMargins recurringPagePadding(AppViewportClass viewport)
{
    if (viewport == AppViewportClass::compact || viewport == AppViewportClass::mobile)
        return QMargins(16, 16, 16, 24);
    return adaptivePagePadding(viewport);
}

Card *createRecurringSeriesCard(const QJsonObject &series, std::function<void()> onTap, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(QStringLiteral("recurring-series-card"));
    card->setMinimumHeight(72);
    card->setOnTap(std::move(onTap));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);

    const QString name = recurringCardName(series);
    const QJsonObject invoiceTemplate = asMap(series.value(QStringLiteral("template")));
    const QString amount = recurringTemplateAmount(invoiceTemplate);
    // The amount is empty when the template holds no gross, net or tax amount; the name then gets
    // a plain title line of its own.
    if (!amount.isEmpty()) {
        column->addWidget(new DocumentTitleAmount(name, amount, std::nullopt, card));
    } else {
        auto *title = new TextLabel(name, card);
        title->setObjectName(QStringLiteral("recurring-card-name"));
        title->setTextFont(15, 700);
        title->setTextColor(colors::ink);
        column->addWidget(title);
    }

    QStringList who;
    const QString customer = asString(invoiceTemplate.value(QStringLiteral("customerName"))).trimmed();
    if (!customer.isEmpty())
        who << customer;
    // The count is added even without a customer, so this line is never blank: it reads "3
    // Rechnungen" alone, or the customer followed by " · 3 Rechnungen".
    who << recurringInvoiceCountText(asInt(series.value(QStringLiteral("generatedInvoiceCount"))));
    column->addWidget(recurringCardLine(who.join(QStringLiteral(" · ")), colors::muted, 400, card));

    auto *rhythmRow = new QWidget(card);
    auto *row = new QHBoxLayout(rhythmRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QStringList rhythm{recurringSeriesIntervalText(series)};
    // A mode without a label is left out and the rhythm stands alone. MONTHLY with count 1 and
    // DRAFT gives "Monatlich · Entwurf erstellen".
    if (const std::optional<QString> mode =
            recurringModeLabel(asString(series.value(QStringLiteral("mode")))))
        rhythm << *mode;
    // The text takes the spare width (stretch 1), while the pill keeps its own and sits at the
    // right end.
    row->addWidget(recurringCardLine(rhythm.join(QStringLiteral(" · ")), colors::muted, 400, rhythmRow), 1);
    const QString status = recurringStatusText(series);
    row->addWidget(recurringStatusPill(status, rhythmRow), 0, Qt::AlignVCenter);
    column->addWidget(rhythmRow);

    const QString next = asString(series.value(QStringLiteral("nextRunDate")));
    TextLabel *nextLine = nullptr;
    if (!next.isEmpty()) {
        QString text = QStringLiteral("Nächste Rechnung: ") + formatDate(next);
        // The hint is empty for an archived series or a date that cannot be read; the line then
        // ends after the date, without a dangling separator.
        const QString hint = recurringNextRunHint(series);
        if (!hint.isEmpty())
            text += QStringLiteral(" · ") + hint;
        nextLine = recurringCardLine(text, colors::ink, 600, card);
    } else {
        nextLine = recurringCardLine(QStringLiteral("Keine weitere Rechnung"), colors::muted, 400, card);
    }
    nextLine->setObjectName(QStringLiteral("recurring-card-next"));
    column->addWidget(nextLine);
    card->setAccessibleName(name);
    return card;
}

RecurringInvoiceListPage::RecurringInvoiceListPage(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("recurring-list-page"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // F5, the top bar's "Aktualisieren", and a change made on another page meanwhile.
    new PageRefresh(this, m_controller, [this] {
        // A refresh asked for while a load runs is dropped, not queued.
        if (!m_loading)
            load();
    });
    // Without a company load() returns before it builds anything, so this call is what puts the
    // "Kein Unternehmen" box on the page. With one, load() builds again at once, before it first
    // waits.
    rebuild();
    load();
}

// Fetches the series and rebuilds twice: before the wait, to show the loading state and disable
// the buttons, and after it, to show the result. The page may be destroyed during the wait, so
// everything after it goes through `self`.
QCoro::Task<void> RecurringInvoiceListPage::load()
{
    QPointer self(this);
    AppController &controller = m_controller;
    const std::optional<qint64> companyId = controller.selectedCompanyId();
    if (!companyId)
        co_return;
    // Marks the loads already under way as outdated. If load 1 is still waiting when load 2
    // starts, the number is 2, and the answer to load 1 is ignored whenever it comes.
    const int serial = ++m_loadSerial;
    m_loading = true;
    m_error.reset();
    rebuild();
    try {
        const QList<QJsonObject> series = co_await fetchRecurringInvoices(controller, *companyId);
        // `self` has to be tested first, as the number is read from the page. An outdated load
        // leaves m_loading alone too, because the flag now belongs to the newer load.
        if (!self || serial != self->m_loadSerial)
            co_return;
        self->m_series = series;
    } catch (...) {
        if (!self || serial != self->m_loadSerial)
            co_return;
        const std::exception_ptr failure = std::current_exception();
        // The error is stored even when series are shown, but body() displays it only while there
        // is no list.
        self->m_error = tooManyRequestsText(failure).value_or(
            QStringLiteral("Wiederkehrende Rechnungen konnten nicht geladen werden."));
        // The series shown stay; a refusal for too many requests says its wait.
        if (self->m_series && self->isVisible())
            snackTooManyRequests(self, failure);
    }
    // Reached after success and failure alike; both branches have already checked that the page
    // still exists.
    self->m_loading = false;
    self->rebuild();
}

QCoro::Task<void> RecurringInvoiceListPage::create()
{
    QPointer self(this);
    AppController &controller = m_controller;
    QWidget *editor = createRecurringInvoiceEditorPage(controller, std::nullopt);
    co_await push(this, editor);
    // Loads again whatever happened on the editor page, since its result is not passed back here.
    // Unlike the refresh above, this does not wait for a running load but replaces it.
    if (self)
        self->load();
}

QCoro::Task<void> RecurringInvoiceListPage::open(qint64 seriesId)
{
    QPointer self(this);
    AppController &controller = m_controller;
    QWidget *page = createRecurringInvoiceDetailPage(controller, seriesId);
    co_await push(this, page);
    if (self)
        self->load();
}

// Picks the content for the current state, and the order of the checks matters. Skeleton and error
// appear only as long as no list was ever received, so a reload, even a failed one, keeps the
// cards on screen. The widget returned has no parent; the caller must put it into a layout.
QWidget *RecurringInvoiceListPage::body()
{
    if (!m_controller.selectedCompanyId())
        return new InfoBox(IconKind::business, QStringLiteral("Kein Unternehmen"),
                           QStringLiteral("Leg zuerst ein Unternehmen an."));
    if (!m_series && m_loading)
        return new DataListSkeleton(4, QStringLiteral("Wiederkehrende Rechnungen werden geladen"));
    if (!m_series && m_error)
        return new DataListError(*m_error, [this] { load(); });
    if (!m_series || m_series->isEmpty())
        return new EmptyState(
            Icon(IconKind::calendar), QStringLiteral("Noch keine wiederkehrenden Rechnungen"),
            QStringLiteral("Erstelle eine Rechnungsvorlage und wähle das Abrechnungsintervall."));
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("recurring-list"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const QJsonObject &series : std::as_const(*m_series)) {
        // The tap captures the id and not the series, because a reload replaces the list this loop
        // runs over.
        const qint64 id = asInt(series.value(QStringLiteral("id")));
        column->addWidget(createRecurringSeriesCard(
            series, [this, id] { open(id); }, list));
    }
    return list;
}

void RecurringInvoiceListPage::rebuild()
{
    // Out of the tree at once, deleted later: the control that asked may be inside it.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands the layout item to the caller, so it is deleted here; this does not
        // delete its widget, which is dealt with above.
        delete item;
    }
    auto *bar = new PageTopBar(QStringLiteral("Wiederkehrende Rechnungen"), QString(), this);
    bar->setObjectName(QStringLiteral("recurring-list-app-bar"));
    bar->addBackButton(this);
    // Read once, so that the refresh button and the bottom bar appear or stay away together.
    const bool company = m_controller.selectedCompanyId().has_value();
    if (company) {
        QToolButton *refresh =
            createTopBarIconButton(Icon(IconKind::refresh), QStringLiteral("Aktualisieren"),
                                   QStringLiteral("recurring-list-refresh"), bar);
        refresh->setEnabled(!m_loading);
        connect(refresh, &QToolButton::clicked, this, [this] { load(); });
        bar->addAction(refresh);
    }
    m_column->addWidget(bar);

    auto *scroll = new PageScrollArea(this, &recurringPagePadding);
    scroll->setObjectName(QStringLiteral("recurring-list-scroll"));
    scroll->contentLayout()->addWidget(body());
    scroll->contentLayout()->addStretch(1);
    m_column->addWidget(scroll, 1);

    if (company) {
        auto *hint = new TextLabel(QStringLiteral("Rechnungen mit festem Rhythmus"));
        hint->setTextColor(colors::muted);
        auto *create = createButton(QStringLiteral("Serie anlegen"), ButtonVariant::filled, IconKind::add);
        create->setObjectName(QStringLiteral("recurring-create"));
        create->setMinimumHeight(48);
        create->setEnabled(!m_loading);
        // The local button hides the method of the same name, hence `this->`.
        connect(create, &QPushButton::clicked, this, [this] { this->create(); });
        m_column->addWidget(new BillingBottomBar(new BillingBarRow(hint, create), this));
    }
}

} // namespace torvana

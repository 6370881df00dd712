/*
 * Shows the history of one invoice as a column of widgets that is thrown away and rebuilt when a
 * load starts, succeeds or fails. load() is a coroutine that marks the page as loading, awaits the
 * answers, stores them in the members and calls rebuild(), which draws what the members then say
 * through subtitle(), header() and body(). A click on a name in the texts comes back through
 * openLink(), which pushes a detail page or leaves this one. The page can be deleted while a load
 * waits, so a QPointer is checked before the members are used again.
 */
#include "invoices/invoice_history_page.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_history_entry_tile.h"
#include "invoices/invoice_history_rules.h"
#include "kit/adaptive_content_frame.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/error_messages.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/linked_text_view.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace torvana {

namespace {

const QString kLoadFallback = QStringLiteral("Historie konnte nicht geladen werden.");

// Customers and offers only add links: a list that fails to load leaves its links out.
QCoro::Task<QList<QJsonObject>> orNothing(QCoro::Task<QList<QJsonObject>> task)
{
    // A failure of the task surfaces at the co_await, so that is what stands in the try. To the
    // caller a failed list looks the same as an empty one.
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return QList<QJsonObject>();
    }
}

struct InvoiceAndTimeline
{
    QJsonValue invoice;
    QJsonValue timeline;
};

QCoro::Task<InvoiceAndTimeline> fetchInvoiceAndTimeline(AppController &controller, qint64 invoiceId)
{
    // Both requests are started before the first await, so the wait is that of the slower one and
    // not the sum. The controller is held by reference and has to outlive them.
    QCoro::Task<QJsonValue> invoiceTask = fetchDocument(controller, DocumentCollection::invoices, invoiceId);
    QCoro::Task<QJsonValue> timelineTask = fetchInvoiceTimeline(controller, invoiceId);
    // Both are under way; a failure of either fails the load once both ended.
    std::exception_ptr failure;
    InvoiceAndTimeline answers;
    try {
        answers.invoice = co_await std::move(invoiceTask);
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited even when the invoice has already failed, so the error isn't reported while this
    // request still runs. The first failure is kept: if both fail, the invoice's is thrown.
    try {
        answers.timeline = co_await std::move(timelineTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return answers;
}

} // namespace

// m_column has to exist before rebuild(), which empties and fills it. m_loading starts out true,
// so the first build shows the skeleton.
InvoiceHistoryPage::InvoiceHistoryPage(AppController &controller, qint64 invoiceId, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_invoiceId(invoiceId)
{
    setObjectName(QStringLiteral("invoice-history-page"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_bar = nullptr;
    // F5, the top bar's "Aktualisieren", and a change made on another page meanwhile.
    new PageRefresh(this, m_controller, [this] {
        if (!m_loading)
            load();
    });
    rebuild();
    load();
}

QCoro::Task<void> InvoiceHistoryPage::load()
{
    // The page may be closed during a co_await below, which leaves "this" dangling; after an await
    // only self and the locals are used until self has been checked.
    const QPointer<InvoiceHistoryPage> self(this);
    // Numbers the loads so that a late answer can tell it was overtaken: if load 1 still waits
    // when load 2 starts, m_loadSerial is 2, and load 1 finds 1 != 2 and drops its result.
    const int serial = ++m_loadSerial;
    m_loading = true;
    m_error.reset();
    rebuild();
    AppController &controller = m_controller;
    const qint64 invoiceId = m_invoiceId;
    try {
        const InvoiceAndTimeline answers = co_await fetchInvoiceAndTimeline(controller, invoiceId);
        if (!self)
            co_return;
        const QJsonObject invoice = asMap(answers.invoice);
        const QList<QJsonObject> events = pageContent(answers.timeline);
        // The company is known only from the invoice, so the two lists can't start earlier. Both
        // tasks are then made before either is awaited, which lets them load side by side.
        const qint64 companyId = asInt(invoice.value(QLatin1String("companyId")));
        QCoro::Task<QList<QJsonObject>> customerTask =
            orNothing(fetchCustomerPages(controller, companyId, QString(), 50));
        QCoro::Task<QList<QJsonObject>> offerTask =
            orNothing(fetchCompanyOfferPages(controller, companyId, 50));
        const QList<QJsonObject> customers = co_await std::move(customerTask);
        const QList<QJsonObject> offers = co_await std::move(offerTask);
        // The members below are replaced together after this check, with no await in between, so
        // entries, links and matcher belong to the same load.
        if (!self || serial != self->m_loadSerial)
            co_return;
        self->m_invoice = invoice;
        self->m_entries = events;
        self->m_links = buildInvoiceHistoryLinks(customers, events, invoice, offers);
        self->m_matcher = InvoiceHistoryLinkMatcher(self->m_links);
        // Cleared before rebuild(), because body() asks for m_loading first and would draw the
        // skeleton again.
        self->m_loading = false;
        self->rebuild();
    } catch (...) {
        // A failed invoice or timeline lands here; a failed list task doesn't, as orNothing()
        // turns it into an empty list. What an earlier load stored stays, so the header keeps its
        // text while body() shows the error.
        if (!self || serial != self->m_loadSerial)
            co_return;
        self->m_loading = false;
        self->m_error = userFacingErrorMessage(std::current_exception(), kLoadFallback);
        self->rebuild();
    }
}

// Takes the link by value, so the coroutine has its own copy even when a rebuild deletes the tile
// or line that was clicked. A kind without a case would open nothing.
QCoro::Task<void> InvoiceHistoryPage::openLink(InvoiceHistoryLink link)
{
    AppController &controller = m_controller;
    switch (link.kind) {
    case EntityActivityKind::invoice:
        // The history's own invoice isn't pushed a second time: this page is removed from its
        // navigator and the task completes without waiting.
        if (link.targetId == m_invoiceId) {
            if (Navigator *navigator = Navigator::of(this))
                navigator->remove(this);
            co_return;
        }
        co_await push(this, createInvoiceDetailPage(controller, link.targetId));
        co_return;
    case EntityActivityKind::customer:
        co_await push(this, createCustomerDetailPage(controller, link.targetId));
        co_return;
    case EntityActivityKind::offer:
        co_await push(this, createOfferDetailPage(controller, link.targetId));
        co_return;
    }
}

// Number and customer with a dot between, leaving out what is blank: "R-7" and an empty name give
// "R-7" without a dot. Empty until a load has succeeded.
QString InvoiceHistoryPage::subtitle() const
{
    if (!m_invoice)
        return QString();
    QStringList parts;
    for (const char *key : {"invoiceNumber", "customerName"}) {
        const QString part = text(*m_invoice, key).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

void InvoiceHistoryPage::rebuild()
{
    // Out of the tree at once, deleted later: the control that asked may be inside it.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // takeAt() hands over the layout item, and deleting that doesn't delete its widget, so the
        // widget is disposed of separately.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_bar = new PageTopBar(QStringLiteral("Verlauf"), subtitle(), this);
    m_bar->setObjectName(QStringLiteral("invoice-history-app-bar"));
    m_bar->addBackButton(this);
    auto *refresh = new QToolButton(m_bar);
    refresh->setObjectName(QStringLiteral("invoice-history-refresh"));
    refresh->setToolTip(QStringLiteral("Aktualisieren"));
    refresh->setAccessibleName(QStringLiteral("Aktualisieren"));
    refresh->setIcon(kitIcon(IconKind::refresh, colors::ink));
    refresh->setIconSize(QSize(22, 22));
    refresh->setFixedSize(40, 40);
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setEnabled(!m_loading);
    // A click runs load() up to its first wait, including the rebuild() that takes out this very
    // button; deleteLater() there keeps it alive until its signal has returned.
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    m_bar->addAction(refresh);
    m_column->addWidget(m_bar);

    auto *scroll = new PageScrollArea(this);
    scroll->setObjectName(QStringLiteral("invoice-history-scroll"));
    scroll->contentLayout()->setSpacing(0);
    scroll->contentLayout()->addWidget(header(scroll->content()));
    scroll->contentLayout()->addSpacing(16);
    scroll->contentLayout()->addWidget(body(scroll->content()));
    scroll->contentLayout()->addStretch(1);
    m_scroll = scroll;
    auto *frame = new AdaptiveContentFrame(scroll, 1180, this);
    m_column->addWidget(frame, 1);
    // Shown now rather than on the layout's next pass, so the page never flashes empty.
    m_bar->show();
    frame->show();
}

QWidget *InvoiceHistoryPage::header(QWidget *parent)
{
    auto *head = new QWidget(parent);
    head->setObjectName(QStringLiteral("invoice-history-header"));
    auto *column = new QVBoxLayout(head);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *intro = new TextLabel(
        QStringLiteral(
            "Alle Änderungen, Statuswechsel und Versandereignisse dieser Rechnung, das Neueste zuerst."),
        head);
    intro->setTextFont(14, 400);
    intro->setTextColor(colors::muted);
    intro->setWrapping(true);
    column->addWidget(intro);
    if (m_invoice) {
        QStringList parts;
        for (const QString &part :
             {text(*m_invoice, "invoiceNumber").trimmed(), text(*m_invoice, "customerName").trimmed(),
              formatDate(text(*m_invoice, "invoiceDate"))}) {
            // A "-" counts as blank here too: number "R-7", no customer and a date shown as "-"
            // leave just "R-7".
            if (!part.isEmpty() && part != QLatin1String("-"))
                parts.append(part);
        }
        const QPointer<InvoiceHistoryPage> self(this);
        LinkedTextView *line = invoiceHistoryLinkedText(
            parts.join(QStringLiteral(" · ")), m_matcher,
            [self](const InvoiceHistoryLink &link) {
                if (self)
                    self->openLink(link);
            },
            kitFont(13.5, 600), colors::muted, head);
        line->setObjectName(QStringLiteral("invoice-history-summary"));
        column->addWidget(line);
    }
    return head;
}

// One state wins, in this order: loading, error, no entries, the list. A reload therefore shows
// the skeleton although m_entries still holds the old entries.
QWidget *InvoiceHistoryPage::body(QWidget *parent)
{
    if (m_loading) {
        auto *skeleton = new DataListSkeleton(4, QStringLiteral("Daten werden geladen"), parent);
        skeleton->setObjectName(QStringLiteral("invoice-history-loading"));
        return skeleton;
    }
    if (m_error) {
        auto *error = new DataListError(
            *m_error, [this] { load(); }, parent);
        error->setObjectName(QStringLiteral("invoice-history-error"));
        return error;
    }
    // Filtered before the test for emptiness, so a timeline of nothing but PDF_STORED entries
    // shows the empty box and not a blank list.
    const QList<QJsonObject> visible = visibleInvoiceHistoryEntries(m_entries);
    if (visible.isEmpty()) {
        auto *empty =
            new InfoBox(IconKind::info, QStringLiteral("Keine Einträge"),
                        QStringLiteral("Für diese Rechnung gibt es noch keine Einträge."), nullptr, parent);
        empty->setObjectName(QStringLiteral("invoice-history-empty"));
        return empty;
    }
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("invoice-history-days"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString companyName = m_invoice ? text(*m_invoice, "companyName") : QString();
    const QPointer<InvoiceHistoryPage> self(this);
    const OpenInvoiceHistoryLink open = [self](const InvoiceHistoryLink &link) {
        if (self)
            self->openLink(link);
    };
    bool first = true;
    for (const InvoiceHistoryDayGroup &group : groupInvoiceHistoryByDay(visible)) {
        if (!first)
            column->addSpacing(16);
        first = false;
        auto *day = new TextLabel(group.label, list);
        day->setObjectName(QStringLiteral("invoice-history-day"));
        day->setTextFont(13, 700);
        day->setTextColor(colors::muted);
        day->setAccessibleName(group.label);
        column->addWidget(day);
        column->addSpacing(8);
        for (qsizetype i = 0; i < group.entries.size(); ++i) {
            // The flag marks the last tile of its day, not of the page: with three entries, i = 2
            // gives 3 == 3.
            column->addWidget(new InvoiceHistoryEntryTile(group.entries[i], i + 1 == group.entries.size(),
                                                          companyName, m_matcher, open, list));
        }
    }
    return list;
}

} // namespace torvana

/*
 * Lists customers that match the search field, first from the list handed in and, after a pause in
 * typing, merged with the service's answer. Each text change goes through `onSearchChanged`, which
 * relists at once and restarts the timer; the timer starts `searchRemote`, and `rebuild` draws
 * whatever state is current. `m_generation` numbers the searches, so an answer that was overtaken
 * is ignored. The panel's own buttons and rows end in `choose`, which reports one result to the
 * owner.
 */
#include "customers/customer_picker_panel.h"

#include "core/json_readers.h"
#include "customers/customer_picker_row.h"
#include "customers/customer_picker_rules.h"
#include "kit/area_glyphs.h"
#include "kit/button_style.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/live_announcer.h"
#include "kit/on_screen_keyboard.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Milliseconds without a text change before the service is asked.
constexpr int kRemoteQuietMs = 300;

// A white strip with a thin line on top, under the "Neuen Kunden anlegen" button.
class FooterStrip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colors::white);
        // Drawn after the white, which would otherwise cover it.
        painter.fillRect(QRect(0, 0, width(), 1), colors::line);
    }
};

// The box shown in place of rows. `searching` means that a query is entered, not that a request is
// running: it separates "no match" from "no customers yet".
QWidget *emptyBox(bool searching)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("customer-picker-empty"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(8);
    column->addWidget(new IconView(Icon(IconKind::search), 36, colors::primary), 0, Qt::AlignHCenter);
    auto *title = new TextLabel(searching ? QStringLiteral("Kein Kunde gefunden")
                                          : QStringLiteral("Noch keine Kunden angelegt"));
    title->setObjectName(QStringLiteral("customer-picker-empty-title"));
    title->setTextFont(16, 700);
    title->setTextColor(colors::ink);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *message = new TextLabel(
        searching
            ? QStringLiteral("Passe die Suche an oder lege den Kunden neu an.")
            : QStringLiteral("Lege einen Kunden an, damit Stammdaten direkt übernommen werden können."));
    message->setObjectName(QStringLiteral("customer-picker-empty-message"));
    message->setTextFont(14, 400);
    message->setTextColor(colors::muted);
    message->setWrapping(true);
    message->setAlignment(Qt::AlignHCenter);
    column->addWidget(message);
    return box;
}

} // namespace

// Builds the widgets from top to bottom and fills the list last. A `selectedCustomerId` below 1
// means that no row is marked.
CustomerPickerPanel::CustomerPickerPanel(QList<QJsonObject> customers, CustomerPickerSearch search,
                                         qint64 selectedCustomerId, bool allowCreate, bool compact,
                                         std::function<void(CustomerPickerResult)> onClose, QWidget *parent)
    : QWidget(parent), m_customers(std::move(customers)), m_searchOperation(std::move(search)),
      m_selectedId(selectedCustomerId), m_allowCreate(allowCreate), m_compact(compact),
      m_onClose(std::move(onClose)), m_debounce(new QTimer(this))
{
    setObjectName(QStringLiteral("customer-picker-panel"));
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kRemoteQuietMs);
    // The returned task is dropped; a QCoro task starts at once and runs on without its handle, so
    // `searchRemote` has to guard itself against the panel's end.
    connect(m_debounce, &QTimer::timeout, this, [this] { searchRemote(m_search->text().trimmed()); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QWidget;
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(16, compact ? 4 : 16, 16, 8);
    headColumn->setSpacing(8);
    if (compact) {
        auto *titleRow = new QHBoxLayout;
        auto *title = new TextLabel(QStringLiteral("Kunde auswählen"));
        title->setObjectName(QStringLiteral("customer-picker-title"));
        title->setAccessibleDescription(QStringLiteral("Überschrift"));
        title->setTextFont(18, 800);
        title->setTextColor(colors::ink);
        titleRow->addWidget(title, 1, Qt::AlignVCenter);
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("customer-picker-close"));
        close->setIcon(kitIcon(Icon(IconKind::close), colors::ink));
        close->setIconSize(QSize(22, 22));
        close->setFixedSize(44, 44);
        close->setToolTip(QStringLiteral("Schließen"));
        close->setAccessibleName(QStringLiteral("Schließen"));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        // Closing reports an empty result: no customer and no wish to create one.
        connect(close, &QToolButton::clicked, this, [this] { choose(CustomerPickerResult()); });
        titleRow->addWidget(close);
        headColumn->addLayout(titleRow);
    }

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("customer-picker-search"));
    m_search->setAccessibleName(QStringLiteral("Kunden suchen"));
    m_search->setPlaceholderText(QStringLiteral("Name, Ort oder E-Mail"));
    m_search->setMinimumHeight(46);
    m_search->setFont(kitFont(15, 500));
    m_search->setStyleSheet(
        QStringLiteral(
            "QLineEdit { background: white; border: 1px solid %1; border-radius: 12px; padding: 0 8px;"
            " color: %2; } QLineEdit:focus { border: 2px solid %3; }")
            .arg(colors::fieldBorder.name(), colors::ink.name(), colors::primary.name()));
    m_search->addAction(kitIcon(Icon(IconKind::search), colors::muted), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &CustomerPickerPanel::onSearchChanged);
    headColumn->addWidget(m_search);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("customer-picker-progress"));
    // An empty range makes Qt show a busy indicator instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; }"
                                             "QProgressBar::chunk { background: %2; }")
                                  .arg(colors::lightTint.name(), colors::primary.name()));
    // The slot keeps its 2 pixels while the bar is hidden, so the list does not jump when a search
    // starts or ends.
    auto *slot = new QWidget;
    slot->setFixedHeight(2);
    auto *slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(m_progress);
    m_progress->hide();
    headColumn->addWidget(slot);
    m_status = new TextLabel;
    m_status->setObjectName(QStringLiteral("customer-picker-status"));
    m_status->setTextFont(13, 600);
    m_status->setTextColor(colors::muted);
    headColumn->addWidget(m_status);
    m_announcer = new LiveAnnouncer(head);
    column->addWidget(head);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("customer-picker-list"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = new QWidget;
    m_rowsColumn = new QVBoxLayout(m_rows);
    m_rowsColumn->setContentsMargins(0, 0, 0, 8);
    m_rowsColumn->setSpacing(0);
    m_scroll->setWidget(m_rows);
    // The rows stand on the panel's white, also below the last one.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rows->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(m_scroll, 1);

    if (allowCreate) {
        auto *strip = new FooterStrip;
        strip->setObjectName(QStringLiteral("customer-picker-footer"));
        auto *stripLayout = new QVBoxLayout(strip);
        stripLayout->setContentsMargins(16, 12, 16, 12);
        QPushButton *create = createButton(QStringLiteral("Neuen Kunden anlegen"), ButtonVariant::filled);
        create->setIcon(kitIcon(Icon(AreaIcon::personAdd), Qt::white));
        create->setObjectName(QStringLiteral("customer-picker-create"));
        create->setMinimumHeight(48);
        connect(create, &QPushButton::clicked, this, [this] {
            CustomerPickerResult result;
            result.createNew = true;
            choose(result);
        });
        stripLayout->addWidget(create);
        column->addWidget(strip);
        m_footer = strip;
        connect(&OnScreenKeyboard::instance(), &OnScreenKeyboard::changed, this,
                &CustomerPickerPanel::refreshFooter);
        // The signal reports later changes; a keyboard that is already open has to be asked for
        // here.
        refreshFooter();
    }
    // Must stay last: it uses the search field, progress bar, status, announcer and row column
    // created above.
    rebuild();
}

CustomerPickerPanel::~CustomerPickerPanel()
{
    m_debounce->stop();
    // An answer that comes after the picker closed is dropped.
    ++m_generation;
}

// The larger of the minimum height and the layout's wish: with a minimum of 560, a layout asking
// for 480 still gets 560.
int CustomerPickerPanel::heightForWidth(int width) const
{
    return std::max(minimumHeight(), layout()->totalHeightForWidth(width));
}

void CustomerPickerPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // On a page the search takes the focus; in the sheet a keyboard would hide the list.
    if (!m_compact && !m_focusedOnce) {
        // Showing the page again must not pull the focus back to the search.
        m_focusedOnce = true;
        QPointer<CustomerPickerPanel> self(this);
        // Waits for the event loop, so the focus is set after the show event has been handled.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_search->setFocus();
        });
    }
}

// Gives the list the footer's room while the on-screen keyboard is open. Without `allowCreate`
// there is no footer and nothing happens.
void CustomerPickerPanel::refreshFooter()
{
    if (m_footer)
        m_footer->setVisible(!OnScreenKeyboard::instance().isOpen());
}

// The one way out for rows, create button and the sheet's close button. The first call wins; a
// second click while the host is still closing is ignored.
void CustomerPickerPanel::choose(CustomerPickerResult result)
{
    if (m_closed)
        return;
    // Set before the callback, so a call that comes back in during closing returns early.
    m_closed = true;
    m_debounce->stop();
    // Makes the answer of a running search stale, so it no longer rebuilds the rows.
    ++m_generation;
    // Comes last because the callback closes the host, and the panel may go with it.
    if (m_onClose)
        m_onClose(std::move(result));
}

void CustomerPickerPanel::onSearchChanged(const QString &text)
{
    // The local matches follow each keystroke without waiting for the service.
    rebuild();
    const QString query = text.trimmed();
    // Each change restarts the pause: typing "a", "b", "c" within 300 ms of each other sends one
    // request, for "abc".
    m_debounce->stop();
    if (!query.isEmpty()) {
        m_debounce->start();
        return;
    }
    // An emptied field makes a running request stale. As its answer will then return early,
    // `m_searching` has to be reset here, and the second rebuild hides the progress bar.
    ++m_generation;
    m_remoteQuery.clear();
    m_remoteResults.reset();
    m_searching = false;
    rebuild();
}

// Asks the service and merges its answer into the list. While it is suspended the user may type
// on, start another search, choose or close the picker, so the state is checked again after the
// wait.
QCoro::Task<void> CustomerPickerPanel::searchRemote(QString query)
{
    QPointer<CustomerPickerPanel> self(this);
    // This search's number. A later search, a choice or an emptied field raises the member and so
    // leaves this copy behind.
    const int generation = ++m_generation;
    m_searching = true;
    rebuild();
    std::optional<QList<QJsonObject>> found;
    // An exception leaves `found` empty, which differs from a successful answer with no customers.
    try {
        found = co_await m_searchOperation(query);
    } catch (...) {
    }
    // The pointer is tested first, as `m_generation` is a member of the panel. A stale answer
    // leaves `m_searching` alone, since it may belong to a newer search.
    if (!self || generation != m_generation)
        co_return;
    if (found) {
        // Lower-cased because `rebuild` compares it with the lower-cased field text.
        m_remoteQuery = query.toLower();
        m_remoteResults = std::move(found);
    } else {
        // A failed search says nothing; the local matches stay listed.
        m_remoteQuery.clear();
        m_remoteResults.reset();
    }
    m_searching = false;
    rebuild();
}

// Recomputes `m_listed` from the field, the given customers and the last remote answer, then
// replaces all rows. It changes no search state, so it can be called after any change to it.
void CustomerPickerPanel::rebuild()
{
    const QString query = m_search->text().trimmed().toLower();
    QList<QJsonObject> local;
    for (const QJsonObject &customer : m_customers) {
        if (matchesDocumentCustomerSearch(customer, query))
            local.append(customer);
    }
    // Remote results count only for the query they answer. If the answer for "ab" arrives when the
    // field already says "abc", the local matches stand alone until "abc" is answered; going back
    // to "ab" uses the stored answer again.
    if (m_remoteResults && !query.isEmpty() && m_remoteQuery == query)
        m_listed = mergePickerCustomers(*m_remoteResults, local);
    else
        m_listed = local;
    sortPickerCustomers(m_listed);

    m_progress->setVisible(m_searching);
    const QString status = pickerCountText(int(m_listed.size()));
    m_status->setText(status);
    // Announced when the text changes, so typing that leaves "3 Kunden" in place is not read out
    // again. The first build differs from the empty start value and is announced.
    if (status != m_lastStatus) {
        m_lastStatus = status;
        m_announcer->announce(status);
    }

    m_rows->setUpdatesEnabled(false);
    // The layout item does not own its widget, so both are disposed of separately; the closing
    // stretch has no widget.
    while (QLayoutItem *item = m_rowsColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // `deleteLater` takes effect back in the event loop; until then an unhidden old row
            // would stay visible among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (m_listed.isEmpty()) {
        m_rowsColumn->addWidget(emptyBox(!query.isEmpty()));
    } else {
        for (const QJsonObject &customer : m_listed) {
            const qint64 id = asInt(customer.value(QStringLiteral("id")));
            // The test for 1 or more keeps a record whose id reads as 0 from being marked when
            // nothing is selected.
            auto *row = new CustomerPickerRow(customer, m_selectedId >= 1 && id == m_selectedId);
            QPointer<CustomerPickerPanel> self(this);
            connect(row, &QAbstractButton::clicked, this, [this, customer] {
                CustomerPickerResult result;
                result.customer = customer;
                choose(result);
            });
            m_rowsColumn->addWidget(row);
        }
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    m_rowsColumn->addStretch(1);
    m_rows->setUpdatesEnabled(true);
}

} // namespace torvana

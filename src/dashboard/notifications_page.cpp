/*
 * Shows the controller's notices as a page with a top bar and a scrolled body, and passes the
 * user's clicks back to the controller. Data runs one way: the controller's changed signal calls
 * rebuild, which sorts the notices into all-clear, unread and read and builds a new body from
 * them. Marking as read only asks the controller; the page itself moves no notice from one group
 * to the other. The top bar is replaced separately, when the unread count changes or the window
 * crosses the width at which the mark-all action changes its form.
 */
#include "dashboard/notifications_page.h"

#include "activity/activity_icons.h"
#include "core/app_controller.h"
#include "dashboard/notification_icons.h"
#include "dashboard/start_page_elements.h"
#include "kit/app_bar_title.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/guarded_run.h"
#include "kit/icon_tile.h"
#include "kit/icons.h"
#include "kit/list_group_header.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

const QString kNotificationsTitle = QStringLiteral("Benachrichtigungen");
// Shared by both forms of the header action, the text button and the icon button.
const QString kMarkAllRead = QStringLiteral("Alle gelesen");
const QColor kNotificationDivider(0xDD, 0xE4, 0xEE);
// Below these widths (divided by the text scale) the header action and a tile's
// buttons take their narrow forms.
constexpr double kNotificationsWideHeader = 340;
// The width needed grows with the text: at a text scale of 1.5 a tile must be 420 wide before its
// buttons stand side by side.
constexpr double kNotificationTileWide = 280;

// Maps a notice's pictogram to an icon from one of three catalogues, all of which convert to Icon.
// The check value leaves the switch and shares the final return, which also catches a value
// outside the enum.
Icon notificationPictogram(DashboardNotificationIcon icon)
{
    switch (icon) {
    case DashboardNotificationIcon::building:
        return IconKind::business;
    case DashboardNotificationIcon::unreadMail:
        return NotificationIcon::unreadMail;
    case DashboardNotificationIcon::warning:
        return IconKind::warning;
    case DashboardNotificationIcon::notePen:
        return ActivityIcon::notePen;
    case DashboardNotificationIcon::receipt:
        return IconKind::receipt;
    case DashboardNotificationIcon::clock:
        return IconKind::schedule;
    case DashboardNotificationIcon::check:
        break;
    }
    return IconKind::checkCircle;
}

// Builds the page a notice leads to, without a parent. The result is null for a notice that leads
// nowhere, so callers test it before pushing.
QWidget *notificationDestinationPage(AppController &controller, DashboardNotificationDestination destination)
{
    switch (destination) {
    case DashboardNotificationDestination::newCompany:
        return createCompanyEditorPage(controller, std::nullopt, CompanyEditorSection::identity, false);
    case DashboardNotificationDestination::invoiceList:
        return createInvoiceListPage(controller, false);
    case DashboardNotificationDestination::dunning:
        return createDunningPage(controller, false);
    case DashboardNotificationDestination::offerList:
        return createOfferListPage(controller, false);
    case DashboardNotificationDestination::none:
        break;
    }
    return nullptr;
}

// The tone tile, then the title over the message.
QWidget *notificationSummary(const DashboardNotification &notification, bool emphasised, QWidget *parent)
{
    auto *summary = new QWidget(parent);
    summary->setObjectName(QStringLiteral("notification-summary"));
    auto *row = new QHBoxLayout(summary);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // An unread notice sits above buttons and is aligned to the top with a bolder title; a read
    // one is a single row and is centred.
    const Qt::Alignment alignment = emphasised ? Qt::AlignTop : Qt::AlignVCenter;
    row->addWidget(
        new StartToneTile(notificationPictogram(notification.icon), startTone(notification.tone), summary), 0,
        alignment);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto *title = new TextLabel(notification.title, summary);
    title->setObjectName(QStringLiteral("notification-title"));
    title->setTextFont(15, emphasised ? 700 : 600);
    title->setTextColor(colors::ink);
    title->setWrapping(true);
    texts->addWidget(title);
    auto *message = new TextLabel(notification.message, summary);
    message->setObjectName(QStringLiteral("notification-message"));
    message->setTextFont(13, 400);
    message->setTextColor(colors::muted);
    message->setLineHeight(1.35);
    message->setWrapping(true);
    texts->addWidget(message);
    row->addLayout(texts, 1);
    // addLayout takes no alignment, so it is set afterwards; setAlignment finds the text column
    // only once it is in the row.
    row->setAlignment(texts, alignment);
    return summary;
}

// A card holding the rows at full width with a divider line between neighbours.
QWidget *notificationGroup(const QList<QWidget *> &rows, const QString &objectName, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(objectName);
    card->setElevated(false);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        // The divider precedes each row but the first, so three rows get two lines and a single
        // row gets none.
        if (i > 0) {
            auto *divider = new QWidget(card);
            divider->setObjectName(QStringLiteral("notification-divider"));
            divider->setFixedHeight(1);
            // A plain child widget does not paint its palette's window colour unless this is on;
            // without it the line would not show.
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, kNotificationDivider);
            divider->setPalette(palette);
            column->addWidget(divider);
        }
        // The rows arrive as children of the page body; from here on the card owns them.
        rows.at(i)->setParent(card);
        column->addWidget(rows.at(i));
    }
    return card;
}

// Builds the row of a read notice. An empty open callback gives a row that does not react to taps
// and has no chevron.
QWidget *readNotificationRow(const DashboardNotification &notification, std::function<void()> open,
                             QWidget *parent)
{
    auto *row = new Card(parent);
    row->setObjectName(QStringLiteral("notification-read-") + notification.id);
    row->setElevated(false);
    row->setBorder(QColor());
    row->setFill(Qt::transparent);
    row->setRadius(0);
    row->setMinimumHeight(72);
    // The row is spoken as one sentence of title and message.
    row->setAccessibleName(notification.title + QStringLiteral(", ") + notification.message);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(notificationSummary(notification, false, row), 1);
    if (open) {
        auto *chevron = new IconTile(IconKind::chevronRight, 20, 20, colors::muted, row);
        chevron->setObjectName(QStringLiteral("notification-chevron"));
        layout->addWidget(chevron, 0, Qt::AlignVCenter);
        // The callback is moved only here, after the test above has used it.
        row->setOnTap(std::move(open));
    } else {
        layout->addSpacing(8);
    }
    return row;
}

// Holds the page's body at most 720 wide, centred; the body takes the full width below that.
class NotificationsCentredColumn : public QWidget
{
public:
    explicit NotificationsCentredColumn(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
    }

    QVBoxLayout *column() const { return m_layout; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // At 1000 wide the surplus of 280 is split into 140 on either side; at 600 the difference
        // is negative and is clamped to 0.
        const int side = std::max(0, (width() - kNotificationsMaxWidth) / 2);
        // The margins are touched only when they differ, so resizing below 720 leaves the layout
        // alone.
        if (m_layout->contentsMargins().left() != side)
            m_layout->setContentsMargins(side, 0, side, 0);
        QWidget::resizeEvent(event);
    }

private:
    static constexpr int kNotificationsMaxWidth = 720;
    QVBoxLayout *m_layout;
};

} // namespace

// Builds the summary and the buttons, then stacks the buttons until the first resize tells the
// real width. m_open stays null when the notice opens no page, and the code that arranges the
// buttons depends on that. The tile changes nothing itself: both buttons only emit its signals.
UnreadNotificationTile::UnreadNotificationTile(const DashboardNotification &notification, bool canOpen,
                                               QWidget *parent)
    : QWidget(parent), m_actions(new QWidget(this))
{
    setObjectName(QStringLiteral("notification-unread-") + notification.id);
    // The tones are written into the style sheets below as fixed colour names, so the tile keeps
    // the colours it was built with.
    const PrimaryTones tones = themePrimaryTones(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 14, 12, 12);
    column->setSpacing(12);
    column->addWidget(notificationSummary(notification, true, this));

    if (canOpen) {
        const QString label =
            notification.actionLabel.isEmpty() ? QStringLiteral("Öffnen") : notification.actionLabel;
        m_open = createButton(label, ButtonVariant::filled, std::nullopt, m_actions);
        m_open->setObjectName(QStringLiteral("notification-open"));
        // Narrow padding: beside "Gelesen" in a tile 280 wide the label still fits.
        m_open->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; border-color: %1; color: %2;"
                           " padding-left: 10px; padding-right: 10px; }"
                           "QPushButton:hover { background-color: %3; border-color: %3; }")
                .arg(tones.light.name(), tones.dark.name(), tones.light.darker(106).name()));
        connect(m_open, &QPushButton::clicked, this, &UnreadNotificationTile::openRequested);
    }
    m_markRead = createButton(QStringLiteral("Gelesen"), ButtonVariant::text, IconKind::check, m_actions);
    m_markRead->setObjectName(QStringLiteral("notification-mark-read"));
    m_markRead->setIcon(kitIcon(IconKind::check, tones.dark));
    m_markRead->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; padding-left: 8px; padding-right: 8px; }")
            .arg(tones.dark.name()));
    // Several tiles can show a button "Gelesen" at once; the title in the spoken name tells them
    // apart.
    m_markRead->setAccessibleName(QStringLiteral("Als gelesen markieren: ") + notification.title);
    connect(m_markRead, &QPushButton::clicked, this, &UnreadNotificationTile::markReadRequested);

    column->addWidget(m_actions);
    // Must come after both buttons are set, because it adds m_markRead without a test.
    arrangeActions(false);
}

void UnreadNotificationTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Without an open button there is nothing to set side by side, so the tile stays stacked at
    // any width. With one, a tile 300 wide is side by side at text scale 1, but at 1.25 it counts
    // as 240 and is stacked.
    const bool sideBySide = m_open && width() / startTextScale() >= kNotificationTileWide;
    if (sideBySide != m_sideBySide)
        arrangeActions(sideBySide);
}

// Replaces the layout of the button area. Passing true requires m_open to be set, since that
// branch adds it untested; resizeEvent makes sure of it.
void UnreadNotificationTile::arrangeActions(bool sideBySide)
{
    m_sideBySide = sideBySide;
    // A widget holds one layout at a time, so the old one must go before a new one is created on
    // m_actions. Deleting a layout leaves its widgets alive; the buttons remain children of
    // m_actions. On the first call the pointer is null and nothing happens.
    delete m_actionLayout;
    if (sideBySide) {
        auto *row = new QHBoxLayout(m_actions);
        row->setSpacing(8);
        row->addWidget(m_open, 1);
        row->addWidget(m_markRead, 0);
        m_actionLayout = row;
    } else {
        auto *column = new QVBoxLayout(m_actions);
        column->setSpacing(4);
        if (m_open)
            column->addWidget(m_open);
        // Aligned left so that the text button keeps its own width instead of filling the tile.
        column->addWidget(m_markRead, 0, Qt::AlignLeft);
        m_actionLayout = column;
    }
    m_actionLayout->setContentsMargins(0, 0, 0, 0);
}

// Sets up the frame that lasts as long as the page, the column with the scroll area, and leaves
// the top bar and the body to rebuild.
NotificationsPage::NotificationsPage(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_column(new QVBoxLayout(this)),
      m_scroll(new PageScrollArea(this, &startPagePadding))
{
    setObjectName(QStringLiteral("notifications-page"));
    setAccessibleName(kNotificationsTitle);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_scroll, 1);
    // The stretch stays the last item; rebuild inserts the body above it, so a short body keeps to
    // the top instead of spreading over the page.
    m_scroll->contentLayout()->addStretch(1);
    connect(&m_controller, &AppController::changed, this, &NotificationsPage::rebuild);
    // The notices are read from the core data: reloading them is reloading those.
    new PageRefresh(this,
                    [this] { runWithErrorSnack(this, m_controller.loadCoreData(), defaultSnackFallback); });
    // The signal reports only later changes, so the first contents are built here. The scroll area
    // must already be in the column, as the top bar is inserted above it.
    rebuild();
}

// Measures the window rather than the page. For a page not yet placed in a window, window() is the
// page itself, so the answer can change later; resizeEvent asks again.
bool NotificationsPage::wideHeaderAction() const
{
    const QWidget *shown = window();
    return shown->width() / startTextScale() >= kNotificationsWideHeader;
}

void NotificationsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the mark-all action depends on the width, and it exists only with unread notices. With
    // a count of 0, or -1 before the first bar, there is nothing to change. The stored count is
    // used again, so a resize computes no notices.
    if (m_topBarUnread > 0 && wideHeaderAction() != m_topBarWide)
        rebuildTopBar(m_topBarUnread);
}

void NotificationsPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

// Builds a new top bar for the given unread count and puts it in the old one's place.
void NotificationsPage::rebuildTopBar(int unreadCount)
{
    // The old bar may be the sender of the click that led here, so it goes later.
    if (m_topBar) {
        // Hidden at once, as it stays in the column until the event loop deletes it and would
        // otherwise show below the new bar.
        m_topBar->hide();
        m_topBar->deleteLater();
    }
    // Remembered for the comparisons in rebuild and resizeEvent; both must match the bar built
    // below, or it is replaced too often or not at all.
    m_topBarUnread = unreadCount;
    m_topBarWide = wideHeaderAction();
    // Three unread notices give "3 neu"; none gives an empty subtitle.
    const QString subtitle =
        unreadCount > 0 ? QString::number(unreadCount) + QStringLiteral(" neu") : QString();
    m_topBar = new PageTopBar(startAppBarTitle(kNotificationsTitle, subtitle), this);
    m_topBar->setObjectName(QStringLiteral("notifications-top-bar"));
    m_topBar->addBackButton(this);
    m_topBar->addRefreshButton(this, QStringLiteral("notifications-refresh"));
    if (unreadCount > 0) {
        const PrimaryTones tones = themePrimaryTones(this);
        QAbstractButton *action = nullptr;
        if (m_topBarWide) {
            QPushButton *button = createButton(kMarkAllRead, ButtonVariant::text);
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(tones.dark.name()));
            action = button;
        } else {
            action = createTopBarIconButton(NotificationIcon::doneAll, kMarkAllRead,
                                            QStringLiteral("notifications-mark-all"), nullptr);
            static_cast<QToolButton *>(action)->setIcon(kitIcon(NotificationIcon::doneAll, tones.dark));
        }
        // Both forms carry the same object name, so a lookup by name finds the action at any
        // width.
        action->setObjectName(QStringLiteral("notifications-mark-all"));
        connect(action, &QAbstractButton::clicked, this, &NotificationsPage::markAllRead);
        m_topBar->addAction(action);
    }
    // Index 0 is above the scroll area, whether or not a hidden old bar is still in the column.
    m_column->insertWidget(0, m_topBar);
}

// Reads the notices afresh and replaces the body as a whole. Runs once from the constructor and
// then on the controller's changed signal.
void NotificationsPage::rebuild()
{
    // This shared pointer keeps the list alive until the end of the method, which allClear, a
    // pointer into the list, relies on.
    const DashboardNotificationList notices = dashboardNotifications(m_controller);
    const QList<DashboardNotification> unread = unreadDashboardNotifications(m_controller);
    QList<DashboardNotification> read;
    const DashboardNotification *allClear = nullptr;
    for (const DashboardNotification &notice : *notices) {
        // The all-clear notice is taken out first, so it never appears as a row under "Gelesen".
        if (notice.id == kAllClearNotificationId)
            allClear = &notice;
        else if (dashboardNotificationIsRead(m_controller, notice))
            read.append(notice);
    }

    // The bar is kept while the count is the same. Reading one of two notices takes the count from
    // 2 to 1 and replaces it.
    if (!m_topBar || m_topBarUnread != unread.size())
        rebuildTopBar(int(unread.size()));

    if (m_body) {
        // A tile in the old body may have sent the click that led here, so it must outlive this
        // call; hiding it keeps it from showing beside the new body.
        m_body->hide();
        m_body->deleteLater();
    }
    auto *body = new NotificationsCentredColumn(m_scroll->content());
    body->setObjectName(QStringLiteral("notifications-body"));
    QVBoxLayout *column = body->column();

    if (allClear) {
        auto *empty = new StartEmptyState(notificationPictogram(allClear->icon), allClear->title,
                                          allClear->message, body);
        column->addWidget(empty);
    }
    if (!unread.isEmpty()) {
        column->addWidget(new ListGroupHeader(QStringLiteral("Neu"), body));
        QList<QWidget *> tiles;
        for (const DashboardNotification &notice : unread) {
            auto *tile = new UnreadNotificationTile(
                notice, notice.destination != DashboardNotificationDestination::none, body);
            // The notice is captured by value, because the lists in this method are gone by the
            // time of a click.
            connect(tile, &UnreadNotificationTile::openRequested, this, [this, notice] { open(notice); });
            connect(tile, &UnreadNotificationTile::markReadRequested, this,
                    [this, notice] { markRead(notice); });
            tiles.append(tile);
        }
        column->addWidget(notificationGroup(tiles, QStringLiteral("notifications-new"), body));
        column->addSpacing(16);
    }
    if (!read.isEmpty()) {
        column->addWidget(new ListGroupHeader(QStringLiteral("Gelesen"), body));
        QList<QWidget *> rows;
        for (const DashboardNotification &notice : read) {
            // Stays empty for a notice without a destination, which makes the row below one that
            // cannot be tapped.
            std::function<void()> openAction;
            if (notice.destination != DashboardNotificationDestination::none)
                openAction = [this, notice] { open(notice); };
            rows.append(readNotificationRow(notice, std::move(openAction), body));
        }
        column->addWidget(notificationGroup(rows, QStringLiteral("notifications-read"), body));
    }
    // Index 0 keeps the body above the stretch that the constructor added.
    m_scroll->contentLayout()->insertWidget(0, body);
    m_body = body;
}

void NotificationsPage::open(const DashboardNotification &notification)
{
    // Opening leaves the notice unread.
    if (QWidget *page = notificationDestinationPage(m_controller, notification.destination))
        push(this, page);
}

// Changes nothing on screen; the tile moves to the read group when the controller reports the
// change. A failure is shown as a snack.
void NotificationsPage::markRead(const DashboardNotification &notification)
{
    runWithErrorSnack(this, m_controller.markNotificationRead(notification.ref()));
}

// Asks for the unread notices at the time of the click, not those the bar was built with, and
// sends them to the controller in one call.
void NotificationsPage::markAllRead()
{
    runWithErrorSnack(this, m_controller.markNotificationsRead(
                                notificationRefs(unreadDashboardNotifications(m_controller))));
}

} // namespace torvana

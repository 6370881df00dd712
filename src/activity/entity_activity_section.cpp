/*
 * Shows an entity's activity timeline as a collapsible card that loads page by page and refreshes
 * itself in the background. All state lives in the section's members; loads, polls and clicks
 * change them and then call rebuild(), which replaces the whole card. loadPage() and poll() share
 * a generation counter, so an answer that a newer request has overtaken is dropped. Anything that
 * must survive a rebuild, such as opened entries, is therefore kept by key in the section and not
 * in a widget.
 */
#include "activity/entity_activity_section.h"

#include "activity/activity_api.h"
#include "activity/activity_icons.h"
#include "activity/entity_activity_texts.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "kit/area_glyphs.h"
#include "kit/busy_indicator.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/document_info_card_link.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_tile.h"
#include "kit/icon_view.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/plain_tooltip.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace torvana {

namespace {

// Also the unit in which m_page and m_totalPages count, even after a poll that fetched several
// pages in one request.
constexpr int kPageSize = 20;
// The most entries one poll asks for. It is a multiple of kPageSize, so the capped request covers
// whole pages, here 5, and the page arithmetic in poll() comes out even.
constexpr int kPollLimit = 100;
constexpr int kPollIntervalMs = 15000;
// Cuts the handset list on display only; the remaining entries are already loaded. The desktop
// layout shows all it holds.
constexpr int kHandsetShown = 3;
constexpr int kDescriptionShown = 3;
constexpr int kActivityMotionMs = 140;

const QColor kPanelBlue{0x14, 0x63, 0xFF};
const QColor kPanelRed{0xF2, 0x26, 0x3C};

// Neutral leaves the switch and takes the grey at the end, which also serves a value outside the
// enum.
QColor toneColor(EntityActivityTone tone)
{
    switch (tone) {
    case EntityActivityTone::neutral:
        break;
    case EntityActivityTone::info:
        return QColor(0x14, 0x63, 0xFF);
    case EntityActivityTone::success:
        return QColor(0x18, 0xA9, 0x57);
    case EntityActivityTone::warning:
        return QColor(0xF5, 0x9E, 0x0B);
    case EntityActivityTone::critical:
        return QColor(0xF2, 0x26, 0x3C);
    }
    return QColor(0x66, 0x70, 0x85);
}

// The ink of the icon on a handset tile; the soft tones take the theme's primary tones.
std::optional<QColor> toneInk(EntityActivityTone tone)
{
    switch (tone) {
    case EntityActivityTone::success:
        return QColor(0x0D, 0x7A, 0x3D);
    case EntityActivityTone::warning:
        return QColor(0xB9, 0x6B, 0x04);
    case EntityActivityTone::critical:
        return QColor(0xB8, 0x12, 0x24);
    case EntityActivityTone::neutral:
    case EntityActivityTone::info:
        break;
    }
    return std::nullopt;
}

// Mixes icons of three enums, all of which convert to Icon. Invoice and offer events of the same
// sort share an icon, and an unknown event gets the clock, so a new event type of the service
// still has a picture.
Icon eventIcon(EntityActivityEventType type)
{
    switch (type) {
    case EntityActivityEventType::customerCreated:
        return AreaIcon::personAdd;
    case EntityActivityEventType::customerUpdated:
        return ActivityIcon::personGear;
    case EntityActivityEventType::invoiceCreated:
        return ActivityIcon::noteAdd;
    case EntityActivityEventType::invoiceUpdated:
        return ActivityIcon::notePen;
    case EntityActivityEventType::invoiceStatusChanged:
    case EntityActivityEventType::offerStatusChanged:
        return AreaIcon::flag;
    case EntityActivityEventType::invoiceSent:
    case EntityActivityEventType::offerSent:
        return IconKind::send;
    case EntityActivityEventType::invoiceFinalized:
        return ActivityIcon::lockClosed;
    case EntityActivityEventType::invoiceReopened:
        return ActivityIcon::lockOpen;
    case EntityActivityEventType::invoicePaymentStatusChanged:
        return AreaIcon::banknote;
    case EntityActivityEventType::invoiceDunningSent:
        return ActivityIcon::bellAlert;
    case EntityActivityEventType::creditNoteCreated:
        return IconKind::receipt;
    case EntityActivityEventType::offerCreated:
        return ActivityIcon::pageAdd;
    case EntityActivityEventType::offerUpdated:
        return ActivityIcon::pagePen;
    case EntityActivityEventType::offerPublicAccepted:
        return IconKind::checkCircle;
    case EntityActivityEventType::offerPublicDeclined:
        return ActivityIcon::cancelCircle;
    case EntityActivityEventType::offerConvertedToInvoice:
        return ActivityIcon::trayArrow;
    case EntityActivityEventType::unknown:
        break;
    }
    return ActivityIcon::history;
}

Icon actorIcon(EntityActivityActorType type)
{
    switch (type) {
    case EntityActivityActorType::user:
        return ActivityIcon::personCircle;
    case EntityActivityActorType::recipient:
        return IconKind::person;
    case EntityActivityActorType::system:
        return ActivityIcon::gear;
    case EntityActivityActorType::unknown:
        break;
    }
    return IconKind::help;
}

// The customer text doubles as the fallback after the switch, so the button has a caption for
// whatever value comes in.
QString relatedButtonText(EntityActivityKind kind)
{
    switch (kind) {
    case EntityActivityKind::invoice:
        return QStringLiteral("Rechnung öffnen");
    case EntityActivityKind::offer:
        return QStringLiteral("Angebot öffnen");
    case EntityActivityKind::customer:
        break;
    }
    return QStringLiteral("Kunde öffnen");
}

// Labels wrap unless the caller turns it off, as the headers do for the title and the count, which
// have to stay on one line beside each other.
TextLabel *activityLabel(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *shown = new TextLabel(text, parent);
    shown->setTextFont(size, weight);
    shown->setTextColor(color);
    shown->setWrapping(true);
    return shown;
}

// Installs the column as the widget's layout. A widget can have just one, so call this once per
// widget and before anything else gives it a layout. Margins default to zero in place of the
// style's own.
QVBoxLayout *columnOf(QWidget *widget, int spacing, const QMargins &margins = {})
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return column;
}

// The button shows no text, so the accessible name is what a screen reader has to go by. Callers
// may pass an empty key and set the object name themselves afterwards.
QToolButton *iconButton(Icon icon, const QString &tooltip, const QString &key, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(plainToolTip(tooltip));
    button->setAccessibleName(tooltip);
    button->setIcon(kitIcon(icon, colors::muted));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(40, 40);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A tinted box with the panel's icon (or a ring while loading), its title, message and
// an optional retry.
QWidget *statePanel(Icon icon, bool busy, const QString &title, const QString &message, const QColor &color,
                    std::function<void()> onRetry, QWidget *parent)
{
    auto *panel = new Card(parent);
    panel->setObjectName(QStringLiteral("activity-state-panel"));
    panel->setElevated(false);
    panel->setRadius(12);
    panel->setFill(withAlpha(color, 18));
    panel->setBorder(withAlpha(color, 70));
    // Joins title and message, so that the panel can be announced as one statement and not as two
    // loose labels.
    panel->setAccessibleName(title + QStringLiteral(". ") + message);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    if (busy)
        row->addWidget(new BusyIndicator(22, color, 2.5, panel), 0, Qt::AlignTop);
    else
        row->addWidget(new IconView(icon, 22, color, panel), 0, Qt::AlignTop);
    auto *texts = new QWidget(panel);
    QVBoxLayout *column = columnOf(texts, 4);
    column->addWidget(activityLabel(title, 14, 700, color, texts));
    column->addWidget(activityLabel(message, 13.5, 400, colors::muted, texts));
    // An empty std::function tests false, so the loading and empty panels pass {} and get no
    // button.
    if (onRetry) {
        QPushButton *retry = createButton(QStringLiteral("Erneut versuchen"), ButtonVariant::outlined,
                                          IconKind::refresh, texts);
        retry->setObjectName(QStringLiteral("activity-retry"));
        // The panel is the connection's context, so the connection ends with it. A click usually
        // leads to a rebuild that discards this very panel; that works because rebuild() defers
        // the deletion until after the click has been handled.
        QObject::connect(retry, &QPushButton::clicked, panel, [onRetry] { onRetry(); });
        column->addSpacing(6);
        column->addWidget(retry, 0, Qt::AlignLeft);
    }
    row->addWidget(texts, 1);
    return panel;
}

// Asks in order of precision: the widget's own height for its width, then its layout's, then the
// plain size hint. Wrapped text makes the height depend on the width, so the hint alone could give
// a wrong height. The width is raised to at least 1 for a widget that has none yet.
int activityNaturalHeight(const QWidget *widget)
{
    const int width = std::max(1, widget->width());
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(width);
    if (widget->layout() && widget->layout()->hasHeightForWidth())
        return widget->layout()->totalHeightForWidth(width);
    return widget->sizeHint().height();
}

// Opens or closes a part of the card by its height, anchored at the top. A closing part
// takes no input and is hidden at the end; with reduced motion the change is immediate.
void activitySizeTransition(QWidget *content, bool opening)
{
    // Opening content needs nothing more here, since it is already built at full height; closing
    // content must still be hidden.
    if (DisplaySettings::instance().reduceMotion()) {
        if (!opening)
            content->hide();
        return;
    }
    if (!opening)
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Caps an opening part at zero before the first step, or it could be painted once at full
    // height and then jump back.
    content->setMaximumHeight(opening ? 0 : QWIDGETSIZE_MAX);
    auto *animation = new QVariantAnimation(content);
    animation->setDuration(kActivityMotionMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The animated value is a share of the natural height, not a height in pixels: at 0.5 a part
    // that needs 200 pixels is capped at 100.
    animation->setStartValue(opening ? 0.0 : 1.0);
    animation->setEndValue(opening ? 1.0 : 0.0);
    // The full height is read on every step: the content's width is only known once the
    // layout has placed it.
    QObject::connect(animation, &QVariantAnimation::valueChanged, content, [content](const QVariant &value) {
        content->setMaximumHeight(int(std::lround(activityNaturalHeight(content) * value.toDouble())));
    });
    QObject::connect(animation, &QVariantAnimation::finished, content, [content, opening] {
        // Lifts the cap again. Left at the last animated height, it would cut off content that
        // later needs more room, for instance when a narrower card wraps its text into more lines.
        content->setMaximumHeight(QWIDGETSIZE_MAX);
        if (!opening)
            content->hide();
    });
    // The animation is a child of the content, so a rebuild in mid-motion removes both together;
    // otherwise it deletes itself when it stops.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// The order matters: m_column and m_desktop must be set before rebuild() reads them. The card is
// built once before the load begins, and loadFirstPage() then rebuilds it in its loading state.
// The poll timer runs for the section's whole life, and poll() decides at each tick whether to
// send a request.
EntityActivitySection::EntityActivitySection(AppController &controller, EntityActivityKind kind,
                                             qint64 entityId, bool initiallyExpanded,
                                             std::function<void()> onShowAll, QWidget *parent,
                                             int reloadToken)
    : QWidget(parent), m_controller(controller), m_kind(kind), m_entityId(entityId),
      m_onShowAll(std::move(onShowAll)), m_reloadToken(reloadToken), m_expanded(initiallyExpanded)
{
    setObjectName(QStringLiteral("entity-activity-section"));
    m_column = columnOf(this, 0);
    m_desktop = isDesktopLayout(this);
    m_viewport = new ViewportTracker(this, [this] {
        // Rebuilds when the layout changes between handset and desktop, not on every resize.
        if (m_desktop != isDesktopLayout(this)) {
            m_desktop = isDesktopLayout(this);
            rebuild();
        }
    });
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { poll(); });
    m_pollTimer->start();
    rebuild();
    loadFirstPage();
}

// Any different token starts a reload, whether higher or lower, so the owner just has to change
// it. Passing the same one again does nothing.
void EntityActivitySection::setReloadToken(int token)
{
    if (token == m_reloadToken)
        return;
    m_reloadToken = token;
    loadFirstPage();
}

// Identifies an entry across rebuilds for the sets of opened entries. An entry without an id gets
// its time and its place in the list, as in "null|3" for one without a time at position 3, so two
// of them with equal times stay apart.
QString EntityActivitySection::entryKey(const EntityActivityEntry &entry, int position)
{
    if (entry.id != 0)
        return QString::number(entry.id);
    const QString time =
        entry.createdAt ? entry.createdAt->toString(Qt::ISODateWithMs) : QStringLiteral("null");
    return time + QLatin1Char('|') + QString::number(position);
}

// Starts over at page 0. The entries already held stay on display until the answer replaces them,
// and they remain if the load fails.
QCoro::Task<void> EntityActivitySection::loadFirstPage()
{
    return loadPage(0, true);
}

QCoro::Task<void> EntityActivitySection::loadNextPage()
{
    // This function is not a coroutine itself, so it has to return a task even when there is
    // nothing to do; the small lambda provides one that finishes at once. The guard keeps a second
    // click from requesting the same page twice.
    if (m_loadingMore || !hasMore())
        return []() -> QCoro::Task<void> { co_return; }();
    return loadPage(m_page + 1, false);
}

// Loads one page and either replaces the list or appends to it. The section may be destroyed while
// the request is under way, so after the co_await its members are reached through `self` alone,
// and what the request needs is copied to locals beforehand.
QCoro::Task<void> EntityActivitySection::loadPage(int page, bool first)
{
    const QPointer<EntityActivitySection> self(this);
    // Makes every load or poll still under way stale. Its answer will find a different number and
    // be dropped, so a late old answer cannot overwrite a newer one.
    const int generation = ++m_generation;
    (first ? m_loadingFirst : m_loadingMore) = true;
    m_error.reset();
    // Shows the busy state, and removes an earlier error, before the request is sent.
    rebuild();
    AppController &controller = m_controller;
    const EntityActivityKind kind = m_kind;
    const qint64 entityId = m_entityId;
    try {
        const QJsonValue answer = co_await fetchEntityActivities(controller, kind, entityId, page, kPageSize);
        // A newer load or poll has taken over; its own end clears the flags.
        if (!self || generation != self->m_generation)
            co_return;
        const EntityActivityPage read = EntityActivityPage::fromResponse(answer, page, kPageSize);
        if (first) {
            self->m_entries = read.entries;
            // The new list starts with its entries closed and its long descriptions shortened. A
            // poll leaves both sets alone, so a background refresh does not close what the user
            // has open.
            self->m_expandedKeys.clear();
            self->m_allLinesKeys.clear();
        } else {
            // Paging shifts when new entries arrive between two requests. If ids 50 to 31 are held
            // and 51 is added, page 1 becomes 31 to 12, and 31 would appear twice without this
            // check. Id 0 identifies nothing, so such entries are appended without a comparison.
            QSet<qint64> listed;
            for (const EntityActivityEntry &entry : std::as_const(self->m_entries))
                listed.insert(entry.id);
            for (const EntityActivityEntry &entry : read.entries) {
                if (entry.id == 0 || !listed.contains(entry.id))
                    self->m_entries.append(entry);
            }
        }
        self->m_page = read.page;
        self->m_total = read.totalItems;
        self->m_totalPages = read.totalPages;
        // Both flags are cleared whichever load this was. When a reload overtakes a "load more",
        // the older one leaves without touching its flag, and the button would stay busy if the
        // newer one reset just its own.
        self->m_loadingFirst = false;
        self->m_loadingMore = false;
        self->rebuild();
    } catch (...) {
        if (!self || generation != self->m_generation)
            co_return;
        // The entries and m_page stay as they were, so the list remains readable and a retry of
        // the next page asks for the same page again.
        self->m_error = first ? QStringLiteral("Der Aktivitätsverlauf konnte nicht geladen werden.")
                              : QStringLiteral("Weitere Aktivitäten konnten nicht geladen werden.");
        // Remembered for body(), whose retry button has to repeat the kind of load that failed.
        self->m_errorOnFirstPage = first;
        self->m_loadingFirst = false;
        self->m_loadingMore = false;
        self->rebuild();
    }
}

// A tick is skipped while another request runs, while the card is not visible or while the
// application is in the background. Skipped ticks are not made up for; the next one simply checks
// again.
bool EntityActivitySection::canPoll() const
{
    if (m_loadingFirst || m_loadingMore || m_polling || !isVisible())
        return false;
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    // A card under a pushed page waits until it is on top again.
    const Navigator *navigator = Navigator::of(this);
    const QWidget *top = navigator ? navigator->currentPage() : nullptr;
    // Without a navigator or a current page there is nothing that could cover the card, so polling
    // goes ahead.
    return !top || top == this || top->isAncestorOf(this);
}

// Refreshes everything loaded so far with a single request from the start of the list. It shows no
// busy state, and the card is rebuilt only after a successful answer.
QCoro::Task<void> EntityActivitySection::poll()
{
    if (!canPoll())
        co_return;
    const QPointer<EntityActivitySection> self(this);
    // canPoll() has ruled out a running load, so this overtakes none. A load that starts during
    // the poll raises the number again and wins.
    const int generation = ++m_generation;
    m_polling = true;
    // With m_page 2 this asks for 60 entries. With m_page 6 it would be 140, and the limit makes
    // it 100.
    const int size = std::min((m_page + 1) * kPageSize, kPollLimit);
    AppController &controller = m_controller;
    const EntityActivityKind kind = m_kind;
    const qint64 entityId = m_entityId;
    try {
        const QJsonValue answer = co_await fetchEntityActivities(controller, kind, entityId, 0, size);
        if (!self)
            co_return;
        // Cleared before the generation check, because an overtaken poll must release the flag
        // too; otherwise canPoll() would refuse every later tick.
        self->m_polling = false;
        if (generation != self->m_generation)
            co_return;
        const EntityActivityPage read = EntityActivityPage::fromResponse(answer, 0, size);
        self->m_entries = read.entries;
        self->m_total = read.totalItems;
        // The answer counts its pages in units of `size`, so the number is worked out again in
        // units of kPageSize, rounded up: 45 entries give (45 + 19) / 20 = 3 pages.
        self->m_totalPages = read.totalItems == 0 ? 0 : (read.totalItems + kPageSize - 1) / kPageSize;
        // The refetch holds at most the first 100: "more" goes on after what it holds.
        const int heldPages = size / kPageSize;
        // Moves m_page back to the last page really held. With m_page 6 and 200 entries, the poll
        // holds 5 of 10 pages, so m_page becomes 4 and "more" asks for page 5, entries 101 to 120.
        // An empty list gives -1 here, which the next line raises to 0.
        const int lastPage = std::min(self->m_totalPages, heldPages) - 1;
        self->m_page = std::clamp(self->m_page, 0, std::max(lastPage, 0));
        // A successful refresh also removes the message of an earlier failed load, along with its
        // retry button.
        self->m_error.reset();
        self->rebuild();
    } catch (...) {
        // Background refreshes fail silently; the list stays as it was.
        if (self)
            self->m_polling = false;
    }
}

// The animation flag lasts for one rebuild, which resets it. Rebuilds for other reasons, such as a
// poll, therefore show the body without motion.
void EntityActivitySection::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    m_animateBody = true;
    rebuild();
}

// remove() tells whether the key was in the set, so a single call both closes an open entry and
// detects a closed one. The key is marked for motion in either direction, as entryView() also
// needs it to build the details that are about to close.
void EntityActivitySection::toggleEntry(const QString &key)
{
    if (!m_expandedKeys.remove(key))
        m_expandedKeys.insert(key);
    m_animatedKeys.insert(key);
    rebuild();
}

// Rejects a link to the entity whose timeline this is, since it would open the same page again. On
// the timeline of invoice 12, an entry about invoice 12 gets no button, while one about offer 12
// does, because kind and id must both match.
bool EntityActivitySection::canOpenRelated(const EntityActivityEntry &entry) const
{
    if (!entry.relatedKind || !entry.relatedId || *entry.relatedId <= 0)
        return false;
    return !(*entry.relatedKind == m_kind && *entry.relatedId == m_entityId);
}

// Creates the page that fits the kind and pushes it from this section. Nothing is done after the
// await, so no member is touched once the push has ended.
QCoro::Task<void> EntityActivitySection::openRelated(EntityActivityKind kind, qint64 id)
{
    AppController &controller = m_controller;
    QWidget *page = nullptr;
    switch (kind) {
    case EntityActivityKind::invoice:
        page = createInvoiceDetailPage(controller, id);
        break;
    case EntityActivityKind::offer:
        page = createOfferDetailPage(controller, id);
        break;
    case EntityActivityKind::customer:
        page = createCustomerDetailPage(controller, id);
        break;
    }
    co_await push(this, page);
}

// Exactly three entries are not cut, as there would be nothing to reveal. Once m_showAll is set,
// later loads and polls leave the list uncut.
bool EntityActivitySection::isCut() const
{
    return !m_desktop && !m_showAll && m_entries.size() > kHandsetShown;
}

// Entries take precedence over the loading and error states: after a failed refresh the closed
// card still names the latest activity. The list is newest first, so first() is the most recent
// one.
QString EntityActivitySection::collapsedSubtitle() const
{
    if (m_entries.isEmpty()) {
        if (m_loadingFirst)
            return QStringLiteral("Wird geladen …");
        if (m_error)
            return QStringLiteral("Öffnen und erneut versuchen");
        return QStringLiteral("Noch keine Aktivitäten");
    }
    return QStringLiteral("Zuletzt: ") + entityActivityTitle(m_entries.first());
}

QString EntityActivitySection::emptyMessage() const
{
    // The article and ending follow the German noun's gender after "Für", which is why the phrase
    // is chosen whole and not assembled from the name of the kind.
    QString whose = QStringLiteral("diesen Kunden");
    if (m_kind == EntityActivityKind::invoice)
        whose = QStringLiteral("diese Rechnung");
    else if (m_kind == EntityActivityKind::offer)
        whose = QStringLiteral("dieses Angebot");
    return QStringLiteral("Für ") + whose + QStringLiteral(" gibt es noch keine Einträge.");
}

// Replaces the card with one built from the current members. The header, the body and the entries
// read their state while they are being built, so change the members first and call this last.
void EntityActivitySection::rebuild()
{
    // Out of the tree at once, deleted later: the control that asked may be inside it.
    if (m_card) {
        m_card->hide();
        m_card->setParent(nullptr);
        m_card->deleteLater();
    }
    auto *card = new Card(this);
    card->setObjectName(QStringLiteral("activity-card"));
    card->setElevated(false);
    card->setBorder(colors::line);
    m_card = card;
    QVBoxLayout *column = columnOf(card, 0, m_desktop ? QMargins(18, 14, 18, 16) : QMargins(14, 12, 14, 12));
    column->addWidget(m_desktop ? desktopHeader(card) : handsetHeader(card));
    // A body that was just closed stays for its closing motion, then hides.
    const bool closing = !m_expanded && m_animateBody && !DisplaySettings::instance().reduceMotion();
    if (m_expanded || closing) {
        auto *bodyHolder = new QWidget(card);
        // The closing body has its own object name, so a lookup of "activity-body" does not find a
        // part that is on its way out.
        bodyHolder->setObjectName(m_expanded ? QStringLiteral("activity-body")
                                             : QStringLiteral("activity-body-closing"));
        QVBoxLayout *bodyColumn = columnOf(bodyHolder, 0);
        if (m_desktop) {
            bodyColumn->addSpacing(10);
            bodyColumn->addWidget(new HorizontalDivider(1, bodyHolder));
        }
        bodyColumn->addSpacing(12);
        bodyColumn->addWidget(body(bodyHolder));
        column->addWidget(bodyHolder);
        if (m_animateBody)
            activitySizeTransition(bodyHolder, m_expanded);
    }
    // Reset here so that the next rebuild does not replay the motion.
    m_animateBody = false;
    // The handset header has no room for this action, so it stands at the foot of the card,
    // whether the list is open or closed. On the desktop it is part of the header.
    if (!m_desktop && m_onShowAll) {
        column->addSpacing(10);
        column->addWidget(new HorizontalDivider(1, card));
        const QPointer<EntityActivitySection> self(this);
        auto *link = new DocumentInfoCardLink(
            QStringLiteral("Gesamten Verlauf anzeigen"),
            [self] {
                if (self && self->m_onShowAll)
                    self->m_onShowAll();
            },
            Icon(ActivityIcon::timeline), card);
        link->setObjectName(QStringLiteral("activity-full-history"));
        column->addWidget(link);
    }
    m_column->addWidget(card);
    // Must come after the body is built, because entryView() reads these keys. Cleared, they
    // cannot start the motion again at the next poll.
    m_animatedKeys.clear();
    // Shown now rather than on the layout's next pass, so the card never flashes empty.
    card->show();
}

// During a first-page load a disabled holder with a ring takes the button's place. It has the
// button's size of 40 by 40 and its object name, so the header does not shift and lookups still
// find it.
QWidget *EntityActivitySection::refreshControl(QWidget *parent)
{
    if (m_loadingFirst) {
        auto *holder = new QWidget(parent);
        holder->setObjectName(QStringLiteral("activity-refresh"));
        holder->setFixedSize(40, 40);
        holder->setEnabled(false);
        holder->setToolTip(QStringLiteral("Aktivitäten aktualisieren"));
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new BusyIndicator(18, colors::primary, 2, holder), 0, Qt::AlignCenter);
        return holder;
    }
    QToolButton *refresh = iconButton(IconKind::refresh, QStringLiteral("Aktivitäten aktualisieren"),
                                      QStringLiteral("activity-refresh"), parent);
    // Refreshing is blocked while more entries load, so a click cannot discard the page that is on
    // its way.
    refresh->setEnabled(!m_loadingMore);
    connect(refresh, &QToolButton::clicked, this, [this] { loadFirstPage(); });
    return refresh;
}

// The part of the header that opens and closes the list.
Card *EntityActivitySection::headerToggle(QWidget *header)
{
    auto *toggle = new Card(header);
    toggle->setObjectName(QStringLiteral("activity-header"));
    toggle->setElevated(false);
    toggle->setFill(Qt::transparent);
    toggle->setBorder(QColor());
    toggle->setRadius(10);
    // The visible sign for open or closed is just a chevron, so the state is also put into words
    // here, and the description says what a tap will do.
    toggle->setAccessibleName(QStringLiteral("Aktivitätsverlauf ") +
                              (m_expanded ? QStringLiteral("geöffnet") : QStringLiteral("geschlossen")));
    toggle->setAccessibleDescription(m_expanded ? QStringLiteral("Zum Schließen antippen")
                                                : QStringLiteral("Zum Öffnen antippen"));
    // Left empty until a total above zero is known, so that a count of zero is not announced while
    // the first load is still running.
    toggle->setProperty("kitAccessibleValue", m_total >= 1 ? activityCountLabel(m_total) : QString());
    toggle->setOnTap([this] { setExpanded(!m_expanded); });
    return toggle;
}

TextLabel *EntityActivitySection::collapsedSubtitleLabel(int maxLines, QWidget *parent)
{
    TextLabel *subtitle = activityLabel(collapsedSubtitle(), 13, 400, colors::muted, parent);
    subtitle->setObjectName(QStringLiteral("activity-collapsed-subtitle"));
    subtitle->setMaxLines(maxLines);
    return subtitle;
}

// The toggle takes all spare width, while "Gesamte Historie" and refresh sit next to it and not
// inside it, so pressing them does not open or close the list.
QWidget *EntityActivitySection::desktopHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    Card *toggle = headerToggle(header);
    auto *toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(4, 4, 4, 4);
    toggleRow->setSpacing(10);
    toggleRow->addWidget(new IconView(ActivityIcon::history, 22, themePrimaryTones(this).primary, toggle), 0,
                         Qt::AlignVCenter);
    auto *texts = new QWidget(toggle);
    QVBoxLayout *textColumn = columnOf(texts, 2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    TextLabel *title = activityLabel(QStringLiteral("Aktivitätsverlauf"), 16, 700, colors::ink, texts);
    title->setWrapping(false);
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    // No count is shown for zero, which also covers the time before the first answer.
    if (m_total > 0) {
        TextLabel *count =
            activityLabel(QString::number(m_total), 13, 700, themePrimaryTones(this).dark, texts);
        count->setObjectName(QStringLiteral("activity-total-count"));
        count->setAccessibleName(activityCountLabel(m_total));
        count->setWrapping(false);
        titleRow->addWidget(count, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    textColumn->addLayout(titleRow);
    if (!m_expanded)
        textColumn->addWidget(collapsedSubtitleLabel(1, texts));
    toggleRow->addWidget(texts, 1);
    toggleRow->addWidget(
        new IconView(m_expanded ? IconKind::chevronUp : IconKind::chevronDown, 20, colors::muted, toggle), 0,
        Qt::AlignVCenter);
    row->addWidget(toggle, 1);

    if (m_onShowAll) {
        const QPointer<EntityActivitySection> self(this);
        const auto showAll = [self] {
            if (self && self->m_onShowAll)
                self->m_onShowAll();
        };
        QWidget *control = nullptr;
        // The icon replaces the text when the section is visible and less than 420 wide: 400 gives
        // the icon, 500 the text. Before the section is shown its width says little, so the text
        // is used. The choice is made at each rebuild and not while resizing.
        if (width() >= 420 || width() == 0 || !isVisible()) {
            QPushButton *button =
                createButton(QStringLiteral("Gesamte Historie"), ButtonVariant::text, std::nullopt, header);
            connect(button, &QPushButton::clicked, this, showAll);
            control = button;
        } else {
            QToolButton *button =
                iconButton(ActivityIcon::timeline, QStringLiteral("Gesamte Historie"), QString(), header);
            connect(button, &QToolButton::clicked, this, showAll);
            control = button;
        }
        // Both variants carry the same name, so the control can be looked up without knowing the
        // width.
        control->setObjectName(QStringLiteral("activity-full-history"));
        row->addWidget(control, 0, Qt::AlignVCenter);
    }
    row->addWidget(refreshControl(header), 0, Qt::AlignVCenter);
    return header;
}

// Leaner than the desktop header: no clock icon, no link to the full history, and a closed
// subtitle that may take two lines. The count is spelled out, with the singular for exactly one
// entry.
QWidget *EntityActivitySection::handsetHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    Card *toggle = headerToggle(header);
    auto *toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(2, 2, 2, 2);
    toggleRow->setSpacing(8);
    auto *texts = new QWidget(toggle);
    QVBoxLayout *textColumn = columnOf(texts, 2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    TextLabel *title = activityLabel(QStringLiteral("Verlauf"), 16, 700, colors::ink, texts);
    title->setWrapping(false);
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    if (m_total > 0) {
        TextLabel *count =
            activityLabel(m_total == 1 ? QStringLiteral("1 Eintrag")
                                       : QString::number(m_total) + QStringLiteral(" Einträge"),
                          13, 600, colors::muted, texts);
        count->setObjectName(QStringLiteral("activity-total-count"));
        count->setAccessibleName(activityCountLabel(m_total));
        count->setWrapping(false);
        titleRow->addWidget(count, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    textColumn->addLayout(titleRow);
    if (!m_expanded)
        textColumn->addWidget(collapsedSubtitleLabel(2, texts));
    toggleRow->addWidget(texts, 1);
    toggleRow->addWidget(
        new IconView(m_expanded ? IconKind::chevronUp : IconKind::chevronDown, 20, colors::muted, toggle), 0,
        Qt::AlignVCenter);
    row->addWidget(toggle, 1);
    row->addWidget(refreshControl(header), 0, Qt::AlignVCenter);
    return header;
}

QWidget *EntityActivitySection::body(QWidget *parent)
{
    const QPointer<EntityActivitySection> self(this);
    // Without entries a panel fills the body, checked in this order: loading, then a failure with
    // retry, then truly empty. Loading comes first so that "no activities" is not claimed before
    // the answer is in.
    if (m_entries.isEmpty()) {
        if (m_loadingFirst)
            return statePanel(ActivityIcon::history, true, QStringLiteral("Aktivitäten werden geladen"),
                              QStringLiteral("Der Verlauf wird vorbereitet."), kPanelBlue, {}, parent);
        if (m_error)
            return statePanel(
                IconKind::errorOutline, false, QStringLiteral("Aktivitäten nicht verfügbar"), *m_error,
                kPanelRed,
                [self] {
                    if (self)
                        self->loadFirstPage();
                },
                parent);
        return statePanel(ActivityIcon::historyOff, false, QStringLiteral("Noch keine Aktivitäten"),
                          emptyMessage(), kPanelBlue, {}, parent);
    }
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("activity-list"));
    QVBoxLayout *column = columnOf(list, 0);
    const QList<EntityActivityEntry> shown = isCut() ? m_entries.mid(0, kHandsetShown) : m_entries;
    // Counts across all day groups without restarting, because entryKey() uses it for entries
    // without an id. The cut list starts at the same first entry as the full one, so these keys
    // stay the same when the rest is revealed.
    int position = 0;
    bool firstGroup = true;
    for (const EntityActivityDayGroup &group : groupEntityActivitiesByDay(shown, Clock::now())) {
        if (!firstGroup)
            column->addSpacing(14);
        firstGroup = false;
        TextLabel *day = activityLabel(group.label, 12.5, 700, colors::muted, list);
        day->setObjectName(QStringLiteral("activity-day"));
        column->addWidget(day);
        column->addSpacing(8);
        for (qsizetype i = 0; i < group.entries.size(); ++i) {
            // Handset entries are flat and need a line between them, 13 units in all with its
            // spacing. Desktop entries are bordered cards, where a plain gap of 8 is enough.
            if (!m_desktop && i > 0) {
                column->addSpacing(6);
                column->addWidget(new HorizontalDivider(1, list));
                column->addSpacing(6);
            } else if (m_desktop && i > 0) {
                column->addSpacing(8);
            }
            column->addWidget(entryView(group.entries[i], entryKey(group.entries[i], position), list));
            ++position;
        }
    }
    // The error panel takes the place of the "more" button, so there is one way forward at the
    // foot of the list and not two.
    if (m_error) {
        column->addSpacing(12);
        // The retry repeats what failed: a refresh of the first page, or the next page.
        const bool firstPage = m_errorOnFirstPage;
        column->addWidget(statePanel(
            IconKind::errorOutline, false, QStringLiteral("Aktivitäten nicht verfügbar"), *m_error, kPanelRed,
            [self, firstPage] {
                if (self)
                    firstPage ? self->loadFirstPage() : self->loadNextPage();
            },
            list));
    } else if (hasMore() || isCut()) {
        // The button also appears when all pages are loaded but the handset list is still cut.
        column->addSpacing(12);
        column->addWidget(loadMoreButton(list));
    }
    return list;
}

QWidget *EntityActivitySection::loadMoreButton(QWidget *parent)
{
    QPushButton *button = createButton(
        m_loadingMore ? QStringLiteral("Weitere Aktivitäten werden geladen")
                      : QStringLiteral("Weitere Aktivitäten anzeigen"),
        ButtonVariant::outlined, m_loadingMore ? std::nullopt : std::optional(IconKind::chevronDown), parent);
    button->setObjectName(QStringLiteral("activity-load-more"));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The busy button is returned before the click is connected and is disabled as well, so it
    // cannot start another load.
    if (m_loadingMore) {
        button->setEnabled(false);
        button->setIcon(busyRingIcon(16, colors::primary, 0));
        return button;
    }
    connect(button, &QPushButton::clicked, this, [this] {
        // The first press on a handset may need no request: with 20 entries held and 3 shown, it
        // reveals the other 17. The list is then no longer cut, so a further press loads the next
        // page.
        if (isCut()) {
            m_showAll = true;
            rebuild();
        } else {
            loadNextPage();
        }
    });
    return button;
}

QWidget *EntityActivitySection::entryView(const EntityActivityEntry &entry, const QString &key,
                                          QWidget *parent)
{
    const QColor tone = toneColor(entry.tone);
    const bool open = m_expandedKeys.contains(key);
    auto *view = new Card(parent);
    view->setObjectName(QStringLiteral("activity-entry-") + key);
    view->setElevated(false);
    if (m_desktop) {
        view->setRadius(12);
        view->setFill(withAlpha(tone, 14));
        view->setBorder(withAlpha(tone, 60));
    } else {
        view->setFill(Qt::transparent);
        view->setBorder(QColor());
    }
    QVBoxLayout *column = columnOf(view, 6, m_desktop ? QMargins(12, 10, 12, 12) : QMargins(0, 4, 0, 4));

    // The header row alone toggles the entry. The description and the link to the related page lie
    // outside it, so their buttons do not open or close the details.
    auto *headerRow = new Card(view);
    headerRow->setObjectName(QStringLiteral("activity-entry-toggle"));
    headerRow->setElevated(false);
    headerRow->setFill(Qt::transparent);
    headerRow->setBorder(QColor());
    headerRow->setRadius(8);
    headerRow->setAccessibleName(entityActivityTitle(entry) + QStringLiteral(", ") +
                                 entityActivityEventLabel(entry.eventType) + QStringLiteral(", ") +
                                 formatActivityDate(entry.createdAt) + QStringLiteral(", ") +
                                 entityActivityToneLabel(entry.tone));
    headerRow->setAccessibleDescription(open ? QStringLiteral("Details schließen")
                                             : QStringLiteral("Details öffnen"));
    // The key is captured by value, since the widgets and the entry it came from are gone after
    // the rebuild that a tap sets off.
    headerRow->setOnTap([this, key] { toggleEntry(key); });
    auto *row = new QHBoxLayout(headerRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *icon = new IconTile(eventIcon(entry.eventType), 34, 18, colors::white, headerRow);
    if (m_desktop) {
        icon->setRadius(-1);
        icon->setFill(tone);
    } else if (const std::optional<QColor> ink = toneInk(entry.tone)) {
        icon->setRadius(10);
        icon->setIconColor(*ink);
        icon->setFill(withAlpha(tone, 30));
        icon->setBorder(withAlpha(tone, 80));
    } else {
        const PrimaryTones tones = themePrimaryTones(this);
        icon->setRadius(10);
        icon->setIconColor(tones.dark);
        icon->setFill(tones.light);
    }
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QWidget(headerRow);
    QVBoxLayout *textColumn = columnOf(texts, 2);
    TextLabel *title = activityLabel(entityActivityTitle(entry), 14.5, 700, colors::ink, texts);
    title->setObjectName(QStringLiteral("activity-entry-title"));
    textColumn->addWidget(title);
    TextLabel *meta = activityLabel(entityActivityMetaLabel(entry), 12.5, 400, colors::muted, texts);
    meta->setObjectName(QStringLiteral("activity-entry-meta"));
    textColumn->addWidget(meta);
    row->addWidget(texts, 1);
    row->addWidget(new IconView(open ? IconKind::chevronUp : IconKind::chevronDown, 18,
                                m_desktop ? tone : colors::muted, headerRow),
                   0, Qt::AlignTop);
    column->addWidget(headerRow);

    // Parsed here just to find out whether there is anything to show; description() parses the
    // text again for the lines themselves.
    const QList<ActivityDescriptionLine> lines = parseActivityDescription(entry.description);
    if (!lines.isEmpty()) {
        auto *indented = new QWidget(view);
        auto *indent = new QHBoxLayout(indented);
        // 44 is the icon tile's 34 plus the row spacing of 10, so the description starts exactly
        // below the title. Change them together, along with the margin in entryDetails().
        indent->setContentsMargins(44, 0, 0, 0);
        indent->addWidget(description(key, entry.description, indented));
        column->addWidget(indented);
    }
    if (canOpenRelated(entry)) {
        QPushButton *related = createButton(relatedButtonText(*entry.relatedKind), ButtonVariant::text,
                                            IconKind::openInNew, view);
        related->setObjectName(QStringLiteral("activity-related-") + QString::number(entry.id));
        // Copied out of the entry, which is a reference into the list that body() iterates over
        // and does not live until the click.
        const EntityActivityKind kind = *entry.relatedKind;
        const qint64 id = *entry.relatedId;
        connect(related, &QPushButton::clicked, this, [this, kind, id] { openRelated(kind, id); });
        auto *holder = new QHBoxLayout;
        // The button's own padding lines its icon up with the texts above.
        holder->setContentsMargins(28, 0, 0, 0);
        holder->addWidget(related, 0, Qt::AlignLeft);
        column->addLayout(holder);
    }
    const bool moving = m_animatedKeys.contains(key);
    // Details are built for an open entry, and also for one that has just been closed, so that
    // there is something to shrink. With reduced motion a closed entry gets none.
    if (open || (moving && !DisplaySettings::instance().reduceMotion())) {
        QWidget *details = entryDetails(entry, view);
        if (!open)
            details->setObjectName(QStringLiteral("activity-entry-details-closing"));
        column->addWidget(details);
        // Runs just for the entry that was toggled; other open entries appear at full height at
        // once.
        if (moving)
            activitySizeTransition(details, open);
    }
    return view;
}

QWidget *EntityActivitySection::entryDetails(const EntityActivityEntry &entry, QWidget *parent)
{
    const QColor tone = toneColor(entry.tone);
    auto *details = new QWidget(parent);
    details->setObjectName(QStringLiteral("activity-entry-details"));
    QVBoxLayout *column = columnOf(details, 8, QMargins(44, 4, 0, 0));
    auto *badges = new QHBoxLayout;
    badges->setSpacing(6);
    badges->addWidget(new StatusBadge(entityActivityEventLabel(entry.eventType), tone, details));
    badges->addWidget(new StatusBadge(entityActivityToneLabel(entry.tone), tone, details));
    badges->addStretch(1);
    column->addLayout(badges);
    // One known value is enough to show the change. The other side then reads "Nicht angegeben",
    // which keeps "no value was given" visible and does not leave a gap.
    if (entry.previousValue || entry.newValue) {
        const QString before = entry.previousValue.value_or(QStringLiteral("Nicht angegeben"));
        const QString after = entry.newValue.value_or(QStringLiteral("Nicht angegeben"));
        auto *change = new Card(details);
        change->setObjectName(QStringLiteral("activity-value-change"));
        change->setElevated(false);
        change->setRadius(10);
        change->setFill(withAlpha(tone, 16));
        change->setBorder(withAlpha(tone, 50));
        // Puts the whole change into one sentence, since the labels and values are separate
        // widgets. The substitute is in lower case here because it stands after a colon within the
        // sentence.
        change->setAccessibleName(
            QStringLiteral("Änderung. Vorher: ") +
            entry.previousValue.value_or(QStringLiteral("nicht angegeben")) + QStringLiteral(". Neu: ") +
            entry.newValue.value_or(QStringLiteral("nicht angegeben")) + QStringLiteral("."));
        QVBoxLayout *changeColumn = columnOf(change, 2, QMargins(10, 8, 10, 8));
        changeColumn->addWidget(activityLabel(QStringLiteral("Vorher"), 12, 700, colors::muted, change));
        changeColumn->addWidget(activityLabel(before, 13.5, 400, colors::ink, change));
        changeColumn->addSpacing(4);
        changeColumn->addWidget(activityLabel(QStringLiteral("Neu"), 12, 700, colors::muted, change));
        changeColumn->addWidget(activityLabel(after, 13.5, 600, colors::ink, change));
        column->addWidget(change);
    }
    column->addWidget(new HorizontalDivider(1, details));
    // Without a name the line falls back to a general one for the type of actor, so it does not
    // end after the colon.
    const QString actor = entityActivityActorLineLabel(entry.actorType) + QStringLiteral(": ") +
                          entry.actorName.value_or(entityActivityActorName(entry.actorType));
    auto *actorRow = new QHBoxLayout;
    actorRow->setSpacing(6);
    actorRow->addWidget(new IconView(actorIcon(entry.actorType), 16, tone, details));
    TextLabel *actorLabel = activityLabel(actor, 12.5, 400, colors::muted, details);
    actorLabel->setObjectName(QStringLiteral("activity-actor"));
    actorLabel->setAccessibleName(actor);
    actorRow->addWidget(actorLabel, 1);
    column->addLayout(actorRow);
    return details;
}

QWidget *EntityActivitySection::description(const QString &key, const QString &text, QWidget *parent)
{
    const QList<ActivityDescriptionLine> lines = parseActivityDescription(text);
    // Looked up by entry key, so an expanded description stays expanded through polls and goes
    // back to short when the first page is loaded anew.
    const bool all = m_allLinesKeys.contains(key);
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("activity-description"));
    QVBoxLayout *column = columnOf(view, 3);
    // The explicit type is needed because size() and the int constant differ, and std::min cannot
    // deduce a common one. With 5 lines, 3 are shown and the button below reads "+ 2 weitere".
    const qsizetype shown = all ? lines.size() : std::min<qsizetype>(lines.size(), kDescriptionShown);
    for (qsizetype i = 0; i < shown; ++i) {
        const ActivityDescriptionLine &line = lines[i];
        switch (line.kind) {
        case ActivityDescriptionLineKind::heading:
            column->addWidget(activityLabel(line.text, 13, 700, colors::ink, view));
            break;
        case ActivityDescriptionLineKind::text:
            column->addWidget(activityLabel(line.text, 13, 400, colors::muted, view));
            break;
        case ActivityDescriptionLineKind::item: {
            auto *item = new QHBoxLayout;
            // Bullet and text are separate labels in a row, so wrapped lines of the text stay
            // clear of the bullet.
            item->setSpacing(8);
            item->addWidget(activityLabel(QStringLiteral("•"), 13, 700, colors::muted, view), 0,
                            Qt::AlignTop);
            item->addWidget(activityLabel(line.text, 13, 400, colors::muted, view), 1);
            column->addLayout(item);
            break;
        }
        }
    }
    // Tests the full number of lines and not the number shown, so the button remains after
    // expanding and can shorten the text again.
    if (lines.size() > kDescriptionShown) {
        QPushButton *more =
            createButton(all ? QStringLiteral("Weniger anzeigen")
                             : QStringLiteral("+ ") + QString::number(lines.size() - kDescriptionShown) +
                                   QStringLiteral(" weitere"),
                         ButtonVariant::text, std::nullopt, view);
        more->setObjectName(QStringLiteral("activity-description-more"));
        connect(more, &QPushButton::clicked, this, [this, key] {
            if (!m_allLinesKeys.remove(key))
                m_allLinesKeys.insert(key);
            rebuild();
        });
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    return view;
}

} // namespace torvana

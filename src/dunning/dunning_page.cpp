/*
 * Shows a company's overdue invoices and its past dunning notices, and starts new notices from
 * them. The state lives in the page's members; the loads change it and then call rebuild, which
 * throws the list body away and builds it again from that state. Load counters decide which answer
 * still counts, so an older one cannot overwrite a newer one or another company's data. Candidate
 * cards are the exception to building everything in one go: they are added in small passes of the
 * event loop and in batches as the person scrolls. Selecting a card changes that card and the
 * bottom bar without a rebuild.
 */
#include "dunning/dunning_page.h"

#include "core/app_controller.h"
#include "core/day_count_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/keyed_request.h"
#include "documents/document_kept_steps.h"
#include "dunning/dunning_api.h"
#include "dunning/dunning_bulk_dialog.h"
#include "dunning/dunning_dialog.h"
#include "dunning/dunning_dialog_rules.h"
#include "dunning/dunning_notice_list.h"
#include "dunning/dunning_rules.h"
#include "kit/app_segmented.h"
#include "kit/billing_bar_row.h"
#include "kit/billing_bottom_bar.h"
#include "kit/billing_hint_text.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/document_title_amount.h"
#include "kit/empty_state.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/horizontal_divider.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/list_page_parts.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/shell_icons.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "platform/page_refresh.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

const QColor kDunningPageRed = colors::destructiveRed;

// About two screens of cards: enough to scroll on while the next batch is built.
constexpr qsizetype kDunningCardBatch = 24;
// A full batch of 24 thus takes at least 12 passes, and more when the time budget below cuts a
// pass to one card.
constexpr qsizetype kDunningCardsPerPass = 2;
// Building and styling a pass's cards; laying them out and drawing them take about as long again.
constexpr qint64 kDunningPassBudgetMs = 4;

TextLabel *dunningPageText(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    return label;
}

// This id is the key that ties the page together: the cards, the selection and the running changes
// are all looked up by it.
qint64 dunningPageInvoiceId(const QJsonObject &candidate)
{
    return asInt(candidate.value(QLatin1String("invoiceId")));
}

QString dunningPageCurrency(const QJsonObject &record)
{
    return asString(record.value(QLatin1String("currency")), QStringLiteral("EUR"));
}

// The small viewports get fixed margins with more room at the bottom (24) than at the other sides
// (16); the rest use the shared padding.
QMargins dunningPagePadding(AppViewportClass viewport)
{
    if (viewport == AppViewportClass::compact || viewport == AppViewportClass::mobile)
        return QMargins(16, 16, 16, 24);
    return adaptivePagePadding(viewport);
}

StatusPill *dunningLevelPill(const QString &level, QWidget *parent)
{
    return new StatusPill(dunningLevelLabel(level), accentPillTone(statusToneColor(dunningLevelTone(level))),
                          parent);
}

// One pass's cards, measured once for the width it is laid out at and then of a given height.
// Each pass relays the column out, which asks every group for its size again: groups that
// measured their cards anew for it made each pass slower the more cards were shown.
class DunningCardGroup : public QWidget
{
public:
    using QWidget::QWidget;

    // Saying no here makes the column take the stored height from the size hints instead of asking
    // the cards how high they are for a given width.
    bool hasHeightForWidth() const override { return false; }
    // Before the first measurement the width is -1, which is raised to 0 because a negative size
    // hint would count as no hint.
    QSize sizeHint() const override { return {std::max(m_measuredWidth, 0), m_height}; }
    // The minimum width of 0 lets the group shrink with the window, while the minimum height keeps
    // the cards from being squeezed together.
    QSize minimumSizeHint() const override { return {0, m_height}; }

    // Stores the height the group's layout needs at this width. A width of 0 or below, the width
    // measured last, and a group without a layout are skipped, so repeated layout passes at the
    // same width cost next to nothing. A change inside a card at an unchanged width is therefore
    // not picked up.
    void measure(int width)
    {
        if (width <= 0 || width == m_measuredWidth || !layout())
            return;
        m_measuredWidth = width;
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                         : layout()->totalSizeHint().height();
        // The parent layout is told about a new height alone. A wider window that leaves the texts
        // on as many lines as before causes no further layout pass.
        if (height != m_height) {
            m_height = height;
            updateGeometry();
        }
    }

protected:
    // A narrower or wider window wraps the cards' texts anew.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        measure(width());
    }

private:
    // Starts below every width that measure accepts, so the first real width is measured.
    int m_measuredWidth = -1;
    int m_height = 0;
};

} // namespace

// One overdue invoice: tapping opens it, or toggles it in selection mode.
class DunningCandidateCard : public Card
{
public:
    // The optional carries two facts: nullopt means the normal mode, while a value means selection
    // mode and gives the initial check state. The mode is fixed for the life of the card; the page
    // switches modes by building new cards.
    DunningCandidateCard(const QJsonObject &candidate, std::optional<bool> selected,
                         std::function<void()> open, std::function<void()> toggle,
                         std::function<void()> remind, QWidget *parent = nullptr)
        : Card(parent), m_selecting(selected.has_value())
    {
        const qint64 invoiceId = dunningPageInvoiceId(candidate);
        setObjectName(QStringLiteral("dunning-candidate-") + QString::number(invoiceId));
        const QString number =
            asString(candidate.value(QLatin1String("invoiceNumber")), QStringLiteral("Rechnung"));
        const QString next = dunningCandidateNextLevel(candidate);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        QWidget *main = this;
        auto *mainRow = new QHBoxLayout;
        mainRow->setContentsMargins(14, 12, 14, 12);
        mainRow->setSpacing(12);
        if (m_selecting) {
            m_check = new QCheckBox(main);
            m_check->setObjectName(QStringLiteral("dunning-check-") + QString::number(invoiceId));
            m_check->setFixedSize(24, 24);
            m_check->setChecked(*selected);
            m_check->setAccessibleName(number + QStringLiteral(" auswählen"));
            // Connected to clicked and not to toggled: clicked comes from the person, whereas
            // setChecked, which setSelected calls, emits toggled. With toggled, a selection made
            // by tapping the card would be reported back and undone.
            QObject::connect(m_check, &QCheckBox::clicked, this, [toggle](bool) { toggle(); });
            mainRow->addWidget(m_check, 0, Qt::AlignVCenter);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        const QString customer =
            asString(candidate.value(QLatin1String("customerName")), QStringLiteral("Kunde"));
        texts->addWidget(new DocumentTitleAmount(
            customer,
            formatMoney(candidate.value(QLatin1String("grossAmount")), dunningPageCurrency(candidate)),
            std::nullopt, main));
        const qint64 overdue = asInt(candidate.value(QLatin1String("overdueDays")));
        // An invoice less than one day overdue shows just its number in a muted tone. From one day
        // on, the line adds how long it has been overdue and turns bold and red.
        TextLabel *invoiceLine =
            overdue < 1 ? dunningPageText(number, 13, 400, colors::muted, main)
                        : dunningPageText(number + QStringLiteral(" · seit ") +
                                              customerDayCountText(overdue) + QStringLiteral(" überfällig"),
                                          13, 600, kDunningPageRed, main);
        invoiceLine->setObjectName(QStringLiteral("dunning-candidate-invoice"));
        texts->addSpacing(4);
        texts->addWidget(invoiceLine);
        const QString last = asString(candidate.value(QLatin1String("lastLevel")));
        // Without a last level there is no notice date to show either, so the line says that no
        // notice has been made yet. Otherwise it joins the last level's label and its date.
        const QString levelLine =
            last.isEmpty() ? QStringLiteral("Noch nicht gemahnt")
                           : dunningLevelLabel(last) + QStringLiteral(" am ") +
                                 formatDate(asString(candidate.value(QLatin1String("lastNoticeDate"))));
        TextLabel *levelLabel = dunningPageText(levelLine, 13, 400, colors::muted, main);
        levelLabel->setObjectName(QStringLiteral("dunning-candidate-level"));
        texts->addSpacing(2);
        texts->addWidget(levelLabel);
        // In selection mode the footer with the next level and the button is left out, so the
        // level moves up under the texts.
        if (m_selecting) {
            texts->addSpacing(6);
            texts->addWidget(dunningLevelPill(next, main), 0, Qt::AlignLeft);
        }
        mainRow->addLayout(texts, 1);
        auto *mainHolder = new QWidget(this);
        // The attribute covers the children too. In normal mode, clicks on the texts pass through
        // to the card and its tap action; in selection mode the holder must take part in mouse
        // events, or the check box inside it could not be clicked.
        mainHolder->setAttribute(Qt::WA_TransparentForMouseEvents, !m_selecting);
        mainHolder->setMinimumHeight(72);
        mainHolder->setLayout(mainRow);
        column->addWidget(mainHolder);
        // In selection mode the tap does the same as the check box, so the whole card is a target
        // for selecting.
        setOnTap(m_selecting ? toggle : open);
        setAccessibleName(customer + QStringLiteral(", ") + number);

        if (!m_selecting) {
            column->addWidget(new HorizontalDivider(1, this));
            auto *footer = new QWidget(this);
            auto *footerRow = new QHBoxLayout(footer);
            footerRow->setContentsMargins(14, 10, 14, 12);
            footerRow->setSpacing(12);
            auto *block = new QVBoxLayout;
            block->setSpacing(4);
            block->addWidget(
                dunningPageText(QStringLiteral("Nächste Stufe"), 12, 400, colors::muted, footer));
            block->addWidget(dunningLevelPill(next, footer), 0, Qt::AlignLeft);
            footerRow->addLayout(block, 1);
            QPushButton *button =
                createButton(QStringLiteral("Mahnen"), ButtonVariant::outlined, std::nullopt, footer);
            // Kept so that setInvoiceChanging can disable it. It stays null in selection mode,
            // just as m_check stays null in normal mode.
            m_remind = button;
            button->setIcon(kitIcon(Icon(ShellIcon::notificationImportant), colors::primary));
            button->setObjectName(QStringLiteral("dunning-remind-") + QString::number(invoiceId));
            button->setMinimumHeight(48);
            // The visible text is the same on every card, so the accessible name adds the level
            // and the invoice number to tell the buttons apart.
            button->setAccessibleName(dunningLevelLabel(next) + QStringLiteral(" für ") + number +
                                      QStringLiteral(" erstellen"));
            QObject::connect(button, &QPushButton::clicked, this, [remind] { remind(); });
            footerRow->addWidget(button, 0, Qt::AlignVCenter);
            column->addWidget(footer);
        }
        // Comes last because it sets both the check box and the colours; in normal mode the
        // missing value counts as not selected and gives the plain look.
        setSelected(selected.value_or(false));
    }

    // Brings the look in line with the page's selection and reports nothing back. The page's set
    // of ids is the source, and the card merely shows it, so calling this twice with the same
    // value is harmless.
    void setSelected(bool selected)
    {
        if (m_check)
            m_check->setChecked(selected);
        if (selected) {
            const PrimaryTones tones = themePrimaryTones(this);
            setFill(tones.light);
            setBorder(tones.primary, 1.5);
        } else {
            setFill(colors::white);
            setBorder(colors::line);
        }
        update();
    }

    // While a change of its invoice runs (a payment, another notice), nothing offers a notice on
    // what the card shows from before it.
    void setInvoiceChanging(bool changing)
    {
        if (m_remind)
            m_remind->setEnabled(!changing);
        if (m_check)
            m_check->setEnabled(!changing);
    }

private:
    // Set once from the optional in the constructor, and read there to choose between the check
    // box and the footer.
    bool m_selecting;
    QCheckBox *m_check = nullptr;
    QPushButton *m_remind = nullptr;
};

// Builds the lasting frame (scroll area, holder for the bottom bar, top bar) once; rebuild later
// replaces what is inside it. No data is requested here. The first load starts in the next turn of
// the event loop, after the caller has finished its own setup.
DunningPage::DunningPage(AppController &controller, bool embedded, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("dunning-page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dunning-page-content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_scroll = new PageScrollArea(content, &dunningPagePadding);
    m_scroll->setObjectName(QStringLiteral("dunning-list"));
    // A bar that came and went with the height of the content would change the width of the
    // viewport, and with it the width the card groups were measured for.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body = m_scroll->contentLayout();
    column->addWidget(m_scroll, 1);
    m_bottomHolder = new QWidget(content);
    m_bottomColumn = new QVBoxLayout(m_bottomHolder);
    m_bottomColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bottomHolder);
    QWidget *frame = listPageFrame(content, embedded, QStringLiteral("Mahnungen"));
    outer->addWidget(frame);
    // Pushed on its own, the top bar refreshes; embedded, the shell's header does.
    if (auto *bar = embedded ? nullptr : frame->findChild<PageTopBar *>()) {
        QToolButton *reload = createTopBarIconButton(Icon(IconKind::refresh), QStringLiteral("Aktualisieren"),
                                                     QStringLiteral("dunning-refresh"), bar);
        connect(reload, &QAbstractButton::clicked, this, [this] { refresh(); });
        bar->addAction(reload);
    }
    // F5, and inside the shell its header's "Aktualisieren".
    // Also when it comes back into sight after the client changed data meanwhile (a payment, a
    // notice sent from the invoice): the list must not offer a notice the service refuses.
    new PageRefresh(this, m_controller, [this] {
        if (m_controller.selectedCompanyId())
            refresh();
    });

    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Both signals are needed: the value changes when the person scrolls, the range when cards are
    // added or the window is resized. A list too short to scroll would never report a new value.
    connect(bar, &QScrollBar::valueChanged, this, [this] { showMoreCards(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { showMoreCards(); });

    // A card waits while a change of its invoice runs, wherever it was started.
    const auto followChange = [this](const QString &, const QString &subject) {
        // The subject of a change is compared with that of each card, since the signals carry no
        // invoice id. The state is then asked for again instead of being taken from the signal, so
        // the same lambda serves both started and ended.
        for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
            if (*it && subject == keptSubject(KeptEntity::invoice, it.key()))
                (*it)->setInvoiceChanging(invoiceChanging(it.key()));
    };
    connect(&dataChanges(controller), &DataChanges::started, this, followChange);
    connect(&dataChanges(controller), &DataChanges::ended, this,
            [followChange](const QString &name, const QString &subject, ChangeOutcome,
                           const QList<QObject *> &) { followChange(name, subject); });

    // Gives the page a body before the first load has begun, so that it is not blank when it first
    // shows.
    rebuild();
    // Changes reported before the first turn are ignored, because the timer below calls
    // handleAppChanged anyway and then sees the latest company. After that, the rebuild also
    // covers changes that leave the company as it is.
    connect(&controller, &AppController::changed, this, [this] {
        if (!m_started)
            return;
        handleAppChanged();
        rebuild();
    });
    // After the first frame.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (!self)
            return;
        self->m_started = true;
        self->handleAppChanged();
    });
}

DunningPage::~DunningPage()
{
    // Answers that arrive later change nothing.
    ++m_candidateLoad;
    ++m_noticeLoad;
}

// Resets the page when the selected company differs from the one seen last, and does nothing
// otherwise. It is called for every reported change of the controller, so the early return is what
// keeps loaded data, selection and scroll depth alive.
void DunningPage::handleAppChanged()
{
    const std::optional<qint64> company = m_controller.selectedCompanyId();
    // The flag is needed because "no company" is a valid value: on the first call both sides can
    // be nullopt, and comparing them alone would take that for no change.
    if (m_companySeen && company == m_lastCompanyId)
        return;
    m_companySeen = true;
    m_lastCompanyId = company;
    m_candidates.clear();
    m_candidatesTotal.clear();
    m_oldestOverdueDays = 0;
    m_candidatesError = nullptr;
    m_notices.reset();
    m_noticesError = nullptr;
    m_selected.clear();
    m_selecting = false;
    m_cardsWanted = 0;
    // Loads for the company before are dropped when they answer.
    ++m_candidateLoad;
    ++m_noticeLoad;
    // The loads made stale above return before they clear their flags, so the flags are cleared
    // here. Left set, an unanswered load would keep the skeleton standing for a company that is
    // not loading.
    m_candidatesLoading = false;
    m_noticesLoading = false;
    if (company) {
        loadCandidates();
        // The history is loaded at once only while it is in view; otherwise selectView fetches it
        // when it is first opened.
        if (m_view == historyView)
            loadNotices();
    }
    rebuild();
}

// Fetches the overdue invoices and rebuilds twice: first to show that a load runs, then to show
// its result. A QCoro task runs at once up to its first suspension, so callers that do not await
// it still see the loading state on return. Several loads may overlap, and the last one started
// wins.
QCoro::Task<void> DunningPage::loadCandidates()
{
    QPointer self(this);
    const std::optional<qint64> company = m_controller.selectedCompanyId();
    if (!company)
        co_return;
    // Each load remembers its own number. If load 4 starts while load 3 is waiting, the answer to
    // 3 finds the counter at 4 and is dropped, whichever of the two arrives first.
    const int load = ++m_candidateLoad;
    m_candidatesLoading = true;
    m_candidatesError = nullptr;
    rebuild();
    // Taken out of the member before the suspension, so that the request works on the controller
    // itself and not through a page that may be gone.
    AppController &controller = m_controller;
    std::exception_ptr failure;
    QList<QJsonObject> answer;
    try {
        answer = co_await fetchDunningCandidates(controller, *company);
    } catch (...) {
        // The exception is kept and handled after the try block, so that the check for a stale
        // answer covers failures and successes alike.
        failure = std::current_exception();
    }
    // A newer load, a company switch or a closed page drops this answer.
    if (!self || load != m_candidateLoad || m_controller.selectedCompanyId() != company)
        co_return;
    if (failure) {
        m_candidatesError = failure;
        // The candidates shown stay; a refusal for too many requests says its wait (without them,
        // the error card says it).
        if (!m_candidates.isEmpty() && isVisible())
            snackTooManyRequests(this, failure);
    } else {
        m_candidates = answer;
        QSet<qint64> present;
        present.reserve(m_candidates.size());
        qint64 oldest = 0;
        for (const QJsonObject &candidate : m_candidates) {
            present.insert(dunningPageInvoiceId(candidate));
            oldest = std::max(oldest, asInt(candidate.value(QLatin1String("overdueDays"))));
        }
        // Invoices that have left the list, because they were paid for instance, also leave the
        // selection. With 5, 8 and 9 selected and 8 gone from the answer, 5 and 9 stay selected.
        m_selected.intersect(present);
        // The overview's figures change only with the list, not with every rebuild.
        m_candidatesTotal = dunningCandidatesTotal(m_candidates);
        m_oldestOverdueDays = oldest;
    }
    // Reached by the newest load alone. A dropped one must leave the flag as it is, since it then
    // belongs to a later load or was already reset.
    m_candidatesLoading = false;
    rebuild();
}

// Works like loadCandidates, with a counter, an error and a loading flag of its own, so the two
// lists can load and fail independently.
QCoro::Task<void> DunningPage::loadNotices()
{
    QPointer self(this);
    const std::optional<qint64> company = m_controller.selectedCompanyId();
    if (!company)
        co_return;
    const int load = ++m_noticeLoad;
    m_noticesLoading = true;
    m_noticesError = nullptr;
    rebuild();
    AppController &controller = m_controller;
    std::exception_ptr failure;
    QList<QJsonObject> answer;
    try {
        answer = co_await fetchCompanyDunningNotices(controller, *company);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || load != m_noticeLoad || m_controller.selectedCompanyId() != company)
        co_return;
    if (failure) {
        m_noticesError = failure;
        // The notices on screen stay after a failed reload. If there are none yet, buildHistory
        // shows the error card instead, so the message here would say the same thing twice.
        if (m_notices && isVisible())
            snackTooManyRequests(this, failure);
    } else {
        // From here on the optional holds a value, even for an empty list. That is how the page
        // tells "no notices" from "not loaded yet".
        m_notices = answer;
    }
    m_noticesLoading = false;
    rebuild();
}

QCoro::Task<void> DunningPage::refresh()
{
    QPointer self(this);
    // Decided before the first suspension. A history that was never opened or loaded is not
    // fetched; one loaded earlier is renewed even while the other view is shown, because
    // selectView would not load it again.
    const bool withNotices = m_view == historyView || m_notices.has_value();
    co_await loadCandidates();
    // The page may have been closed during the first load, so it is checked before the second one
    // starts.
    if (self && withNotices)
        co_await loadNotices();
}

void DunningPage::selectView(int view)
{
    // Choosing the current view again must not clear the selection.
    if (view == m_view)
        return;
    m_view = view;
    m_selecting = false;
    m_selected.clear();
    // Loads on first use, and again after a failure that left no notices. While a load is already
    // running, a second one is not started.
    if (m_view == historyView && !m_notices && !m_noticesLoading)
        loadNotices();
    rebuild();
}

// The selection is emptied in both directions, so selection mode starts with nothing chosen and
// leaves nothing behind when it ends.
void DunningPage::toggleSelecting()
{
    m_selecting = !m_selecting;
    m_selected.clear();
    rebuild();
}

// Called by a card's tap and by its check box. The set is changed first; the card and the bar then
// read their new state from it.
void DunningPage::toggleSelected(qint64 invoiceId)
{
    if (m_selected.contains(invoiceId))
        m_selected.remove(invoiceId);
    else
        m_selected.insert(invoiceId);
    // Only the card and the bar change; the list stays as it is.
    if (const QPointer<DunningCandidateCard> card = m_cards.value(invoiceId))
        card->setSelected(m_selected.contains(invoiceId));
    rebuildBottomBar();
}

// The same subject key is used by the service of running changes, so a change started on another
// page of the same controller counts here too.
bool DunningPage::invoiceChanging(qint64 invoiceId) const
{
    return changeRuns(m_controller, keptSubject(KeptEntity::invoice, invoiceId));
}

// The candidate is taken by value: a rebuild during the dialog deletes the card whose lambda
// passed it in, and the coroutine must not depend on that copy.
QCoro::Task<void> DunningPage::remind(QJsonObject candidate)
{
    QPointer self(this);
    AppController &controller = m_controller;
    // Asked again at the click although the card disables its button meanwhile, so the dialog does
    // not open for an invoice that is being changed.
    if (invoiceChanging(dunningPageInvoiceId(candidate))) {
        snack(this, documentChangeBusyText(), FeedbackSeverity::info);
        co_return;
    }
    // The notice's end reloads this page through its PageRefresh, and the core data with it.
    const std::optional<QJsonObject> notice = co_await showDunningDialog(this, controller, candidate);
    // An empty result means that the dialog gave back no notice, so there is nothing to announce.
    if (!self || !notice)
        co_return;
    snack(this, dunningCreatedMessage(*notice), FeedbackSeverity::success);
}

// Opens the dialog for an amount without an invoice. The bottom bar passes no draft and starts
// from a default one; the history passes a draft made from an earlier notice.
QCoro::Task<void> DunningPage::remindClaim(std::optional<DunningClaimDraft> draft)
{
    QPointer self(this);
    AppController &controller = m_controller;
    const DunningClaimDraft given = draft.value_or(DunningClaimDraft());
    const std::optional<QJsonObject> notice =
        co_await showDunningDialog(this, controller, std::nullopt, given);
    if (!self || !notice)
        co_return;
    snack(this, dunningCreatedMessage(*notice), FeedbackSeverity::success);
}

// Sends notices for the selected invoices through one dialog, then leaves selection mode. That
// last step also happens when nothing was sent, so closing the dialog without sending loses the
// selection.
QCoro::Task<void> DunningPage::remindSelected()
{
    QPointer self(this);
    QList<QJsonObject> chosen;
    // Walks the list and not the set, so the dialog gets full records in the order the page shows
    // them; a QSet has no defined order.
    for (const QJsonObject &candidate : m_candidates)
        if (m_selected.contains(dunningPageInvoiceId(candidate)))
            chosen.append(candidate);
    if (chosen.isEmpty())
        co_return;
    AppController &controller = m_controller;
    const int sent = co_await showDunningBulkDialog(this, controller, chosen);
    if (!self)
        co_return;
    if (sent > 0)
        snack(this,
              sent == 1 ? QStringLiteral("1 Mahnung gesendet.")
                        : QString::number(sent) + QStringLiteral(" Mahnungen gesendet."),
              FeedbackSeverity::success);
    // The notices' ends reloaded this page through its PageRefresh, and the core data with them.
    m_selecting = false;
    m_selected.clear();
    rebuild();
}

QCoro::Task<void> DunningPage::openInvoice(qint64 invoiceId)
{
    AppController &controller = m_controller;
    // A payment or notice made there reloads the list through its PageRefresh on the way back.
    co_await push(this, createInvoiceDetailPage(controller, invoiceId));
}

// ---------------------------------------------------------------- view

QString DunningPage::candidatesTabLabel() const
{
    // Without candidates, a count would be a guess while the load runs or after it failed, so the
    // tab shows the bare label. Once an empty answer has arrived, it reads "Zu mahnen 0".
    if (m_candidates.isEmpty() && (m_candidatesLoading || m_candidatesError))
        return QStringLiteral("Zu mahnen");
    return QStringLiteral("Zu mahnen ") + QString::number(m_candidates.size());
}

// Replaces the whole list body from the current state and then the bottom bar. The scroll area
// stays the same, as do the selection and the number of wanted cards, so it can be called after
// any change of state. The pointers into the old body are cleared before the new one is built.
void DunningPage::rebuild()
{
    // A list that replaces shown cards shows its first ones at once; a list that follows the
    // skeleton gets them in the next turn, so that its first frame is not also theirs.
    const bool cardsWereShown = m_cardsBuilt > 0;
    m_cards.clear();
    // A card pass that is still queued from the old list finds either null here or the column of
    // the new list, so it cannot add cards to the body being thrown away.
    m_cardColumn = nullptr;
    m_cardsBuilt = 0;
    if (m_list) {
        m_list->hide();
        // Deleted later and not at once, because a rebuild can start inside a signal or callback
        // of a widget in this very list, such as the retry of an error card.
        m_list->deleteLater();
    }
    m_list = new QWidget(m_scroll->content());
    m_list->setObjectName(QStringLiteral("dunning-list-body"));
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_body->addWidget(m_list);
    // Without a company there is nothing to load or to switch between, so the notice takes the
    // place of the overview, the tabs and the list.
    if (!m_controller.selectedCompanyId()) {
        column->addWidget(new InfoBox(Icon(IconKind::business), QStringLiteral("Kein Unternehmen"),
                                      QStringLiteral("Leg zuerst ein Unternehmen an."), nullptr, m_list));
        column->addStretch(1);
        rebuildBottomBar();
        return;
    }
    buildOverview(column);
    AppSegmented::Options views{{QVariant(int(candidatesView)), candidatesTabLabel()},
                                {QVariant(int(historyView)), QStringLiteral("Verlauf")}};
    auto *segmented = new AppSegmented(
        views, QVariant(m_view),
        [self = QPointer(this)](const QVariant &value) {
            if (!self)
                return;
            const int view = value.toInt();
            // Not while the switch that asks is being replaced.
            QTimer::singleShot(0, self, [self, view] {
                if (self)
                    self->selectView(view);
            });
        },
        QStringLiteral("Ansicht"), m_list);
    segmented->setObjectName(QStringLiteral("dunning-view"));
    column->addWidget(segmented);
    column->addSpacing(16);
    if (m_view == candidatesView)
        buildCandidates(column, cardsWereShown);
    else
        buildHistory(column);
    // Takes up the spare height, so that a short list stays at the top instead of being spread
    // over the page.
    column->addStretch(1);
    rebuildBottomBar();
}

// Adds the card with the count, the sum and the longest delay. It depends on the candidates alone,
// so it is shown above the history as well, and it is missing while there are no candidates.
void DunningPage::buildOverview(QVBoxLayout *column)
{
    if (m_candidates.isEmpty())
        return;
    auto *card = new Card(m_list);
    card->setObjectName(QStringLiteral("dunning-overview"));
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(18, 16, 18, 16);
    inner->setSpacing(4);
    const qsizetype count = m_candidates.size();
    TextLabel *countLabel =
        dunningPageText(count == 1 ? QStringLiteral("1 Rechnung überfällig")
                                   : QString::number(count) + QStringLiteral(" Rechnungen überfällig"),
                        14, 600, colors::muted, card);
    countLabel->setObjectName(QStringLiteral("dunning-overview-count"));
    inner->addWidget(countLabel);
    // Each of the two lines below the count is left out when it has nothing to say: the sum when
    // its text is empty, the delay when the oldest invoice is less than one day overdue.
    if (!m_candidatesTotal.isEmpty()) {
        TextLabel *sum = dunningPageText(m_candidatesTotal, 28, 700, colors::ink, card);
        sum->setObjectName(QStringLiteral("dunning-overview-sum"));
        inner->addWidget(sum);
    }
    const qint64 oldest = m_oldestOverdueDays;
    if (oldest > 0) {
        TextLabel *line = dunningPageText(QStringLiteral("Älteste seit ") + customerDayCountText(oldest) +
                                              QStringLiteral(" überfällig"),
                                          13, 600, kDunningPageRed, card);
        line->setObjectName(QStringLiteral("dunning-overview-oldest"));
        inner->addWidget(line);
    }
    column->addWidget(card);
    column->addSpacing(16);
}

// Chooses between skeleton, error, empty state and list. Because the first three require an empty
// list, a reload or a failed reload leaves the cards on screen. The order matters as well: the
// plain empty state comes after loading and error, or it would claim that nothing is overdue
// before an answer is known.
void DunningPage::buildCandidates(QVBoxLayout *column, bool cardsAtOnce)
{
    if (m_candidates.isEmpty() && m_candidatesLoading) {
        column->addWidget(
            new DataListSkeleton(4, QStringLiteral("Überfällige Rechnungen werden geladen"), m_list));
        return;
    }
    if (m_candidates.isEmpty() && m_candidatesError) {
        auto *error = new DataListError(
            tooManyRequestsText(m_candidatesError)
                .value_or(QStringLiteral("Überfällige Rechnungen konnten nicht geladen werden.")),
            [self = QPointer(this)] {
                if (self)
                    self->loadCandidates();
            },
            m_list);
        error->setObjectName(QStringLiteral("dunning-candidates-error"));
        column->addWidget(error);
        return;
    }
    if (m_candidates.isEmpty()) {
        auto *empty = new EmptyState(
            Icon(IconKind::checkCircle), QStringLiteral("Keine überfälligen Rechnungen"),
            QStringLiteral("Andere offene Beträge mahnst du über „Forderung mahnen“."), m_list);
        empty->setObjectName(QStringLiteral("dunning-candidates-empty"));
        column->addWidget(empty);
        return;
    }
    auto *hint =
        new BillingHintText(m_selecting ? QStringLiteral("Wähle die Rechnungen für die Sammelmahnung.")
                                        : QStringLiteral("Mehrere auf einmal mahnen"),
                            colors::muted);
    QPushButton *toggle =
        createButton(m_selecting ? QStringLiteral("Fertig") : QStringLiteral("Auswählen"),
                     ButtonVariant::outlined, m_selecting ? IconKind::close : IconKind::check);
    toggle->setObjectName(QStringLiteral("dunning-select-toggle"));
    toggle->setMinimumHeight(48);
    // Put off to the next turn because toggleSelecting rebuilds the list, and this button with it,
    // while its click is still being handled.
    connect(toggle, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(0, this, [this] { toggleSelecting(); }); });
    column->addWidget(new BillingBarRow(hint, toggle, m_list));
    column->addSpacing(8);
    auto *cards = new QWidget(m_list);
    cards->setObjectName(QStringLiteral("dunning-cards"));
    m_cardColumn = new QVBoxLayout(cards);
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(8);
    // Grows to hold a new group as soon as it is laid out, before the page above it follows.
    m_cardColumn->setSizeConstraint(QLayout::SetMinimumSize);
    column->addWidget(cards);
    // A rebuild keeps what the person had scrolled to.
    m_cardsWanted = std::max(m_cardsWanted, kDunningCardBatch);
    if (cardsAtOnce)
        appendCandidateCards(false);
    else
        queueCardPass();
}

// Adds one group of cards and queues itself again until the wanted number is reached. With 30
// candidates and 24 wanted, the passes end at 2, 4 and so on up to 24; once scrolling raises the
// wanted number to 48, it is capped at 30 and three more full passes finish the list. Without a
// card column, as in the history view, a leftover pass does nothing.
void DunningPage::appendCandidateCards(bool withinBudget)
{
    if (!m_cardColumn)
        return;
    const qsizetype wanted = std::min(m_cardsWanted, m_candidates.size());
    // A few cards per pass of the event loop, so that no frame waits for a whole batch. Each
    // pass's cards go into a group of their own, built and styled before it joins the column:
    // the column then lays out one more group instead of every card again.
    const qsizetype end = std::min(wanted, m_cardsBuilt + kDunningCardsPerPass);
    if (m_cardsBuilt < end) {
        QElapsedTimer building;
        building.start();
        auto *group = new DunningCardGroup(m_cardColumn->parentWidget());
        group->hide();
        auto *groupColumn = new QVBoxLayout(group);
        groupColumn->setContentsMargins(0, 0, 0, 0);
        groupColumn->setSpacing(m_cardColumn->spacing());
        for (qsizetype i = m_cardsBuilt; i < end; ++i) {
            // Copied, since the remind lambda below keeps the record after a later load has
            // replaced m_candidates.
            const QJsonObject candidate = m_candidates.at(i);
            const qint64 invoiceId = dunningPageInvoiceId(candidate);
            const QPointer<DunningPage> self(this);
            auto *card = new DunningCandidateCard(
                candidate, m_selecting ? std::optional<bool>(m_selected.contains(invoiceId)) : std::nullopt,
                [self, invoiceId] {
                    if (self)
                        self->openInvoice(invoiceId);
                },
                [self, invoiceId] {
                    if (self)
                        self->toggleSelected(invoiceId);
                },
                [self, candidate] {
                    if (self)
                        self->remind(candidate);
                },
                group);
            // followChange reports starts and ends to cards that exist at that moment. A card
            // built while a change is already running has missed the start, so it asks here.
            card->setInvoiceChanging(invoiceChanging(invoiceId));
            m_cards.insert(invoiceId, card);
            groupColumn->addWidget(card);
            // Applies the style now, so that its cost falls within the measured time and the sizes
            // taken below already include it.
            card->ensurePolished();
            // Counted per card and not per pass, because the budget can end the loop early. The
            // next pass then goes on at exactly the first card left out. The check comes after the
            // card is built, so a pass adds at least one card however slow the machine is.
            m_cardsBuilt = i + 1;
            // A slow machine builds fewer cards per pass rather than longer frames; a rebuilt
            // list still shows its first cards at once, as the list it replaces did.
            if (withinBudget && building.elapsed() >= kDunningPassBudgetMs)
                break;
        }
        // Laid out at the column's width from the start: a hidden group has a default width,
        // and its cards' wrapped texts would be measured for that first, then for the real one.
        if (const int columnWidth = m_body->contentsRect().width(); columnWidth > 0) {
            group->measure(columnWidth);
            group->resize(columnWidth, group->sizeHint().height());
        }
        // The group keeps its room while hidden and the column grows to hold it before it
        // shows: laid out in its old height, the column would squeeze every group before it
        // until the scroll area's turn, and lay all their cards out twice.
        keepRoomWhenHidden(group);
        m_cardColumn->addWidget(group);
        // Activating runs the layout now instead of waiting for the posted layout request, so the
        // column has its new height before the group is shown.
        m_cardColumn->activate();
        group->show();
        if (QLayout *content = m_scroll->widget()->layout())
            content->activate();
        // Besides storing the flag, this call makes QScrollArea fit its widget and scroll bars
        // right away. The range can change here and call showMoreCards, which returns while the
        // current batch is unfinished.
        m_scroll->setWidgetResizable(true);
    }
    if (m_cardsBuilt < wanted)
        queueCardPass();
}

// Raises the wanted number by one batch when less than about one screen is left below. It returns
// early without a card list, while the last batch is still being built, and when no candidates are
// left to show.
void DunningPage::showMoreCards()
{
    if (!m_cardColumn || m_cardsBuilt < m_cardsWanted || m_cardsBuilt >= m_candidates.size())
        return;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // With a viewport of 800, a maximum of 2400 and a value of 1500, 900 remain and nothing
    // happens; at 1600, 800 remain and the next batch starts. A list too short to scroll has a
    // maximum of 0 and passes as well, so it fills up by itself.
    if (bar->maximum() - bar->value() > m_scroll->viewport()->height())
        return;
    m_cardsWanted = m_cardsBuilt + kDunningCardBatch;
    // Not inside the layout pass that reported the new range.
    queueCardPass();
}

// Any number of requests within one turn leads to a single pass, since an active timer is left
// alone. The timer is made on first use and then reused across rebuilds.
void DunningPage::queueCardPass()
{
    if (!m_cardPass) {
        // A timer of the event loop's own, not a queued call: the queued calls of one turn run
        // together with the page's other posted work and its paint, in one frame.
        m_cardPass = new QTimer(this);
        m_cardPass->setSingleShot(true);
        m_cardPass->setInterval(0);
        connect(m_cardPass, &QTimer::timeout, this, [this] { appendCandidateCards(); });
    }
    if (!m_cardPass->isActive())
        m_cardPass->start();
}

// Follows the same order as buildCandidates, but tests whether the notices were loaded at all. An
// empty history is handed on to the list widget, which shows the empty state with the texts set
// here.
void DunningPage::buildHistory(QVBoxLayout *column)
{
    if (!m_notices && m_noticesLoading) {
        column->addWidget(new DataListSkeleton(4, QStringLiteral("Verlauf wird geladen"), m_list));
        return;
    }
    if (!m_notices && m_noticesError) {
        auto *error = new DataListError(
            tooManyRequestsText(m_noticesError)
                .value_or(QStringLiteral("Der Verlauf konnte nicht geladen werden.")),
            [self = QPointer(this)] {
                if (self)
                    self->loadNotices();
            },
            m_list);
        error->setObjectName(QStringLiteral("dunning-notices-error"));
        column->addWidget(error);
        return;
    }
    DunningNoticeList::Options options;
    const QPointer<DunningPage> self(this);
    // The callbacks may be kept beyond this call, so they capture a pointer to the controller and
    // a guarded pointer to the page, not the local names.
    AppController *controller = &m_controller;
    options.openPdf = [self, controller](const QJsonObject &notice) {
        if (self)
            openDunningNoticePdf(self, *controller, notice);
    };
    // The draft is filled from the old notice, so the dialog starts with its data and not with an
    // empty claim.
    options.remindAgain = [self](const QJsonObject &notice) {
        if (self)
            self->remindClaim(DunningClaimDraft::fromNotice(notice));
    };
    options.openInvoice = [self](qint64 invoiceId) {
        if (self)
            self->openInvoice(invoiceId);
    };
    options.emptyTitle = QStringLiteral("Noch keine Mahnungen");
    options.emptyText = QStringLiteral("Hier erscheinen versendete und als PDF erstellte Mahnungen.");
    column->addWidget(new DunningNoticeList(m_notices.value_or(QList<QJsonObject>()), options, m_list));
}

// Builds the bar anew, apart from rebuild, because toggling one card changes its count and button
// but nothing else in the list.
void DunningPage::rebuildBottomBar()
{
    // takeAt hands over the layout item but not its widget, so the two are released separately.
    // The widget is deleted later, because this can run while a button of the bar is still
    // handling its click.
    while (QLayoutItem *item = m_bottomColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old bar is already removed here, so a page without a company ends up with no bar at all.
    if (!m_controller.selectedCompanyId())
        return;
    QWidget *row = nullptr;
    if (m_selecting && m_view == candidatesView) {
        const qsizetype count = m_selected.size();
        // The hint and the button follow the same count: 0 asks the person to tap invoices and
        // disables the button, 1 uses the singular, and 3 gives "3 Rechnungen ausgewählt" beside
        // "3 mahnen".
        const QString hint = count == 0   ? QStringLiteral("Rechnungen zum Mahnen antippen")
                             : count == 1 ? QStringLiteral("1 Rechnung ausgewählt")
                                          : QString::number(count) + QStringLiteral(" Rechnungen ausgewählt");
        auto *hintLabel = new BillingHintText(hint, colors::muted);
        hintLabel->setObjectName(QStringLiteral("dunning-selection-hint"));
        QPushButton *button = createButton(count == 0 ? QStringLiteral("Mahnen")
                                                      : QString::number(count) + QStringLiteral(" mahnen"),
                                           ButtonVariant::filled, IconKind::send);
        button->setObjectName(QStringLiteral("dunning-bulk-button"));
        button->setMinimumHeight(48);
        button->setEnabled(count > 0);
        connect(button, &QPushButton::clicked, this, [this] { remindSelected(); });
        row = new BillingBarRow(hintLabel, button);
    } else {
        auto *hintLabel = new BillingHintText(QStringLiteral("Offener Betrag ohne Rechnung?"), colors::muted);
        QPushButton *button =
            createButton(QStringLiteral("Forderung mahnen"), ButtonVariant::filled, IconKind::add);
        button->setObjectName(QStringLiteral("dunning-claim-button"));
        button->setMinimumHeight(48);
        // The empty draft is passed explicitly, which makes the dialog start from a blank claim.
        connect(button, &QPushButton::clicked, this, [this] { remindClaim(std::nullopt); });
        row = new BillingBarRow(hintLabel, button);
    }
    auto *bar = new BillingBottomBar(row, m_bottomHolder);
    bar->setObjectName(QStringLiteral("dunning-bottom-bar"));
    m_bottomColumn->addWidget(bar);
}

} // namespace torvana

/*
 * Sends dunning notices for several invoices by e-mail, one after another, with one shared set of
 * settings. The dialog moves from settings through a run to a result: send() or retryFailed()
 * picks the rows, run() sends them and records a state for each, and rebuild() draws the whole
 * view anew from those members after each change. Rows whose answer was lost stay tied to the kept
 * request of their invoice, so a later attempt repeats the same notice. Closing hands back the
 * number of notices sent.
 */
#include "dunning/dunning_bulk_dialog.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/day_count_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/keyed_request.h"
#include "dunning/dunning_api.h"
#include "dunning/dunning_dialog_rules.h"
#include "dunning/dunning_rules.h"
#include "dunning/dunning_switch.h"
#include "kit/accessible_button.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/billing_bar_amount.h"
#include "kit/billing_bar_row.h"
#include "kit/billing_bottom_bar.h"
#include "kit/billing_flow_header.h"
#include "kit/billing_section_card.h"
#include "kit/billing_section_title.h"
#include "kit/busy_indicator.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/date_offset_quick_select.h"
#include "kit/decimal_text_field.h"
#include "kit/dialog_surface.h"
#include "kit/document_email_alert.h"
#include "kit/document_title_amount.h"
#include "kit/error_messages.h"
#include "kit/flow_layout.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/live_announcer.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

const QColor kBulkAlertRed = colors::destructiveRed;

TextLabel *bulkText(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    return label;
}

qint64 bulkInvoiceId(const QJsonObject &candidate)
{
    return asInt(candidate.value(QLatin1String("invoiceId")));
}

QString bulkEmail(const QJsonObject &candidate)
{
    // Trimmed, so an address of spaces only counts as none and the row is skipped.
    return asString(candidate.value(QLatin1String("customerEmail"))).trimmed();
}

QString bulkCurrency(const QJsonObject &candidate)
{
    // A candidate without a currency counts as EUR, both in its own row and when the total
    // compares currencies.
    return asString(candidate.value(QLatin1String("currency")), QStringLiteral("EUR"));
}

// The level of a notice that waits to be repeated, as its first attempt carried it.
QString bulkHeldLevel(const KeyedRequestPtr &held)
{
    return asString(held->body().toObject().value(QLatin1String("level")));
}

QString bulkDeadlineShown(const QString &iso)
{
    const std::optional<QDate> date = parseFlexibleDate(iso);
    // Turns a stored date into the dd.MM.yyyy form of the field; a date that cannot be read gives
    // an empty text. dunningBulkRequestBody converts the other way, to yyyy-MM-dd.
    return date ? date->toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

QString dunningCandidateNextLevel(const QJsonObject &candidate)
{
    // A level this client does not know would be shown as another one and sent as itself:
    // it counts as missing.
    const QString next = asString(candidate.value(QLatin1String("nextLevel"))).trimmed();
    if (next == paymentReminderLevel || next == firstDunningLevel || next == finalDunningLevel)
        return next;
    // Without a usable level from the service, the next one is worked out from the last level
    // sent.
    return nextDunningLevel(candidate.value(QLatin1String("lastLevel")));
}

QJsonObject dunningBulkRequestBody(const QJsonObject &candidate, const DunningBulkSettings &settings)
{
    // Taken once and used for both the level and the standard message below, so the text of the
    // letter always fits its level.
    const QString level = dunningCandidateNextLevel(candidate);
    const std::optional<QDate> deadline = parseFlexibleDate(settings.deadline.trimmed());
    const std::optional<double> fee = parseDecimalInput(settings.fee);
    QJsonObject body;
    body.insert(QStringLiteral("invoiceId"), bulkInvoiceId(candidate));
    body.insert(QStringLiteral("invoiceVersion"), asInt(candidate.value(QLatin1String("invoiceVersion"))));
    body.insert(QStringLiteral("level"), level);
    // An unreadable deadline would go out as an empty text; send() runs the field validators
    // before it starts a run.
    body.insert(QStringLiteral("paymentDeadline"),
                deadline ? deadline->toString(QStringLiteral("yyyy-MM-dd")) : QString());
    body.insert(QStringLiteral("openAmount"),
                roundToCents(asDouble(candidate.value(QLatin1String("grossAmount")))));
    // The fee is optional: an empty, unreadable or infinite input is sent as 0, and anything else
    // is rounded to cents.
    body.insert(QStringLiteral("feeAmount"), roundToCents(fee && std::isfinite(*fee) ? *fee : 0.0));
    body.insert(QStringLiteral("interestEnabled"), settings.interestEnabled);
    // The rate differs per invoice and comes from the candidate, not from the settings. With
    // interest switched off it is an explicit null, so no rate is sent that would not be charged.
    body.insert(QStringLiteral("interestRatePercent"),
                settings.interestEnabled
                    ? QJsonValue(asDouble(candidate.value(QLatin1String("suggestedInterestRatePercent"))))
                    : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("message"), dunningDefaultMessage(level));
    body.insert(QStringLiteral("delivery"), QStringLiteral("EMAIL"));
    body.insert(QStringLiteral("recipientEmail"), bulkEmail(candidate));
    return body;
}

// Adds up the gross amounts, or returns an empty text when there is nothing to add or the
// currencies differ. One invoice in EUR and one in CHF give no total, since their sum would have
// no meaning; the action row then leaves the amount out.
QString dunningCandidatesTotal(const QList<QJsonObject> &candidates)
{
    if (candidates.isEmpty())
        return QString();
    const QString currency = bulkCurrency(candidates.first());
    double sum = 0;
    for (const QJsonObject &candidate : candidates) {
        if (bulkCurrency(candidate) != currency)
            return QString();
        sum += asDouble(candidate.value(QLatin1String("grossAmount")));
    }
    return formatMoney(sum, currency);
}

// Builds the closing sentence from one level per sent notice, so duplicates in the list are what
// gets counted. With two first dunnings, one payment reminder and one failure it reads "3
// Mahnungen gesendet (", the reminder's label, "2 × " and the first dunning's label, then "), 1
// fehlgeschlagen." With nothing sent the brackets are left out.
QString dunningBulkResultText(const QStringList &sentLevels, int failed)
{
    const qsizetype sent = sentLevels.size();
    QString text = sent == 1 ? QStringLiteral("1 Mahnung gesendet")
                             : QString::number(sent) + QStringLiteral(" Mahnungen gesendet");
    if (sent > 0) {
        // By level from the mildest; a level this client does not know comes last.
        QStringList levels{paymentReminderLevel, firstDunningLevel, finalDunningLevel};
        for (const QString &level : sentLevels)
            if (!levels.contains(level))
                levels.append(level);
        QStringList named;
        for (const QString &level : levels) {
            const qsizetype count = sentLevels.count(level);
            if (count > 1)
                named.append(QString::number(count) + QStringLiteral(" × ") + dunningLevelLabel(level));
            else if (count == 1)
                named.append(dunningLevelLabel(level));
        }
        text += QStringLiteral(" (") + named.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (failed > 0)
        text += QStringLiteral(", ") + QString::number(failed) + QStringLiteral(" fehlgeschlagen");
    return text + QLatin1Char('.');
}

// ---------------------------------------------------------------- state

DunningBulkDialog::DunningBulkDialog(AppController &controller, QList<QJsonObject> candidates,
                                     QWidget *parent)
    : QDialog(parent), m_controller(controller), m_candidates(std::move(candidates))
{
    setObjectName(QStringLiteral("dunning-bulk-dialog"));
    setAttribute(Qt::WA_StyledBackground, false);
    // Fixed when the dialog opens, so the quick picks keep counting from the same day even if it
    // stays open past midnight.
    m_today = Clock::today().toString(QStringLiteral("dd.MM.yyyy"));
    // One deadline serves all rows whatever their levels, so the payment reminder's default is the
    // starting value; the user can change it before sending.
    m_settings.deadline = bulkDeadlineShown(defaultDunningDeadline(QString(paymentReminderLevel)));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    // Comes last because it needs the outer layout and reads the settings into the fields.
    rebuild();
}

DunningBulkDialog::~DunningBulkDialog()
{
    m_closed = true;
}

// The rows with an e-mail address, in the order of the candidates. skipped() is its exact
// complement, so every candidate falls into one of the two.
QList<QJsonObject> DunningBulkDialog::sendable() const
{
    QList<QJsonObject> rows;
    for (const QJsonObject &candidate : m_candidates)
        if (!bulkEmail(candidate).isEmpty())
            rows.append(candidate);
    return rows;
}

QList<QJsonObject> DunningBulkDialog::skipped() const
{
    QList<QJsonObject> rows;
    for (const QJsonObject &candidate : m_candidates)
        if (bulkEmail(candidate).isEmpty())
            rows.append(candidate);
    return rows;
}

int DunningBulkDialog::sentCount() const
{
    // Counts over the whole life of the dialog: a retry resets only the rows it sends again, so
    // notices sent in an earlier run stay counted.
    return int(std::count(m_states.cbegin(), m_states.cend(), RowState::sent));
}

// Walks the candidates instead of the state map, so that each sent row can give the level it
// really went out with through rowLevel.
QStringList DunningBulkDialog::sentLevels() const
{
    QStringList levels;
    for (const QJsonObject &candidate : m_candidates)
        if (rowState(bulkInvoiceId(candidate)) == RowState::sent)
            levels.append(rowLevel(candidate));
    return levels;
}

int DunningBulkDialog::failedCount() const
{
    return int(std::count(m_states.cbegin(), m_states.cend(), RowState::failed));
}

// Asks rowState instead of counting m_states, so a notice left without an answer before this
// dialog opened is counted as well.
int DunningBulkDialog::unknownCount() const
{
    int count = 0;
    for (const QJsonObject &candidate : sendable())
        if (rowState(bulkInvoiceId(candidate)) == RowState::unknown)
            ++count;
    return count;
}

// What this dialog has recorded wins, so a row being sent again shows as sending even though its
// request may still be held. Without a record, a missing address comes first, then a held request,
// and otherwise the row is ready.
DunningBulkDialog::RowState DunningBulkDialog::rowState(qint64 invoiceId) const
{
    if (m_states.contains(invoiceId))
        return m_states.value(invoiceId);
    for (const QJsonObject &candidate : m_candidates) {
        if (bulkInvoiceId(candidate) != invoiceId)
            continue;
        if (bulkEmail(candidate).isEmpty())
            return RowState::skipped;
        // An earlier notice of this invoice is still without an answer.
        return isDunningNoticeHeld(m_controller, invoiceId) ? RowState::unknown : RowState::ready;
    }
    return RowState::ready;
}

QString DunningBulkDialog::rowError(qint64 invoiceId) const
{
    // An unknown outcome has no entry in m_errors: its note is fetched from the held request each
    // time, with a general note when none is held any more. The other states get their stored
    // error, or an empty text if there is none.
    if (rowState(invoiceId) == RowState::unknown) {
        const KeyedRequestPtr held = heldDunningNoticeRequest(m_controller, invoiceId);
        return held ? held->heldNote() : unknownOutcomeNote();
    }
    return m_errors.value(invoiceId);
}

QString DunningBulkDialog::rowLevel(const QJsonObject &candidate) const
{
    const qint64 invoiceId = bulkInvoiceId(candidate);
    // The recorded level comes first because the held request and the candidate no longer tell
    // what was sent once a notice is through.
    if (m_sentLevels.contains(invoiceId))
        return m_sentLevels.value(invoiceId);
    // A notice that waits to be repeated goes out as it was asked for, perhaps from another
    // dialog at another level than the candidate offers now.
    if (const KeyedRequestPtr held = heldDunningNoticeRequest(m_controller, invoiceId))
        return bulkHeldLevel(held);
    return dunningCandidateNextLevel(candidate);
}

QString DunningBulkDialog::title() const
{
    const qsizetype count = m_candidates.size();
    return count == 1 ? QStringLiteral("1 Rechnung mahnen")
                      : QString::number(count) + QStringLiteral(" Rechnungen mahnen");
}

// Starts the first run. The settings fields exist only before a run, so this is where they are
// validated. Rows held from an earlier attempt are among the sendable ones and go out again in
// their old form.
void DunningBulkDialog::send()
{
    if (m_running || m_done || m_closed)
        return;
    if (!m_root || !AppTextField::validateAll(m_root))
        return;
    const QList<QJsonObject> rows = sendable();
    if (rows.isEmpty())
        return;
    run(rows);
}

// Sends again only rows that failed or stayed without an answer. Rows already sent are left out,
// so no customer gets a second notice from a retry. The settings card is gone by now, so the
// values of the first run apply again.
void DunningBulkDialog::retryFailed()
{
    if (m_running || !m_done || m_closed)
        return;
    QList<QJsonObject> rows;
    for (const QJsonObject &candidate : sendable()) {
        const RowState state = rowState(bulkInvoiceId(candidate));
        if (state == RowState::failed || state == RowState::unknown)
            rows.append(candidate);
    }
    if (rows.isEmpty())
        return;
    // Cleared before run() so that its first rebuild shows the running view and not the result.
    m_done = false;
    run(rows);
}

// Tells a run whether it may go on: the dialog is open and visible, and the session is the one the
// run began in. A change of session stops the remaining notices from going out under another one.
bool DunningBulkDialog::stillShown(int sessionGeneration) const
{
    return !m_closed && isVisible() && m_controller.sessionGeneration() == sessionGeneration;
}

QCoro::Task<void> DunningBulkDialog::run(QList<QJsonObject> rows)
{
    // The dialog can be deleted while a request is under way. After each wait this pointer is
    // tested first, because stillShown() and the members may only be touched while the dialog
    // exists.
    QPointer self(this);
    const int session = m_controller.sessionGeneration();
    AppController &controller = m_controller;
    // A copy, so that every notice of this run carries the same fee, deadline and interest choice.
    const DunningBulkSettings settings = m_settings;
    m_running = true;
    // All rows are marked as waiting before the first goes out, and old errors are dropped. Of
    // five rows, the list then shows one sending and four waiting.
    for (const QJsonObject &candidate : rows) {
        m_states.insert(bulkInvoiceId(candidate), RowState::waiting);
        m_errors.remove(bulkInvoiceId(candidate));
    }
    rebuild();

    // Strictly one at a time: the next notice starts only after the answer to the one before, so
    // the states follow the order of the list.
    for (const QJsonObject &candidate : rows) {
        if (!self || !stillShown(session))
            co_return;
        const qint64 invoiceId = bulkInvoiceId(candidate);
        m_states.insert(invoiceId, RowState::sending);
        rebuild();
        emit rowChanged(invoiceId);
        // A held request goes out as it was first sent, whatever these settings say.
        const KeyedRequestPtr request = dunningNoticeRequest(controller, invoiceId);
        const QJsonObject body = dunningBulkRequestBody(candidate, settings);
        // Read before sending, while isHeld() still tells whether the old body or the new one goes
        // out. Once the notice is through, m_sentLevels keeps this value for the row and the
        // result text.
        const QString level =
            request->isHeld() ? bulkHeldLevel(request) : dunningCandidateNextLevel(candidate);
        std::exception_ptr failure;
        try {
            co_await createDunningNotice(controller, request, body);
        } catch (...) {
            // Kept rather than passed on, so one refused notice marks its row and the run
            // continues with the next.
            failure = std::current_exception();
        }
        if (!self || !stillShown(session))
            co_return;
        // Sorts the failure, or its absence, into outcomes. The special ones are tested before the
        // plain failure, since they carry an exception too and would otherwise show as an ordinary
        // error.
        const KeyedOutcome outcome = keyedOutcomeOf(failure);
        if (outcome == KeyedOutcome::dropped)
            co_return;
        if (outcome == KeyedOutcome::unknown) {
            // No error text is stored here, because rowError() takes the note from the held
            // request.
            m_states.insert(invoiceId, RowState::unknown);
        } else if (outcome == KeyedOutcome::busy) {
            m_states.insert(invoiceId, RowState::failed);
            m_errors.insert(invoiceId, keyedBusyNote());
        } else if (failure) {
            m_states.insert(invoiceId, RowState::failed);
            m_errors.insert(invoiceId, userFacingErrorMessage(failure, QStringLiteral("Nicht gesendet.")));
        } else {
            m_states.insert(invoiceId, RowState::sent);
            m_sentLevels.insert(invoiceId, level);
        }
        rebuild();
        // Comes after the rebuild, so a listener finds the row already drawn in its new state.
        emit rowChanged(invoiceId);
    }
    // Both flags change together before the rebuild, which then shows the result and, if needed,
    // the retry button.
    m_running = false;
    m_done = true;
    rebuild();
}

void DunningBulkDialog::closeWithCount()
{
    if (m_closed)
        return;
    // Set before done(), so a second close or a late step of a run finds the dialog closed. The
    // result code is the number of sent notices, 0 when none went out.
    m_closed = true;
    setResult(sentCount());
    done(sentCount());
}

void DunningBulkDialog::reject()
{
    // No way out while notices are being sent.
    if (m_running)
        return;
    // Escape and both close buttons end here, so leaving after a run still reports how many
    // notices were sent.
    closeWithCount();
}

// ---------------------------------------------------------------- view

void DunningBulkDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The width of the window decides, not that of the dialog. The view is rebuilt only when the
    // 600 mark is crossed, so 599 to 600 switches the layout while 700 to 900 does not.
    const bool dialogFrame = window()->width() >= 600;
    if (dialogFrame != m_dialogFrame) {
        m_dialogFrame = dialogFrame;
        rebuild();
    }
}

void DunningBulkDialog::paintEvent(QPaintEvent *)
{
    // As a dialog it paints a surface of its own; on narrow windows it fills its area like a page.
    if (m_dialogFrame) {
        paintDialogSurface(this);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

// Replaces the whole view with one drawn from the current members. Input survives only if it is
// held in m_settings, and pointers to widgets of the old view must not be kept across a call.
void DunningBulkDialog::rebuild()
{
    // Read before the old view goes, so the list does not jump to the top whenever a row changes
    // its state.
    const int scrollValue = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    if (m_root) {
        m_root->hide();
        // Deleted later, not at once: a click on a button inside the old view can lead here, and
        // that button is still handling its signal. Hiding it first keeps it from showing beside
        // the new view.
        m_root->deleteLater();
    }
    m_root = new QWidget(this);
    m_root->setObjectName(QStringLiteral("dunning-bulk-root"));
    auto *column = new QVBoxLayout(m_root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_scroll = new QScrollArea(m_root);
    m_scroll->setObjectName(QStringLiteral("dunning-bulk-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    QWidget *content = buildContent();
    m_scroll->setWidget(content);

    if (m_dialogFrame) {
        column->addWidget(buildDialogHeader());
        column->addWidget(new HorizontalDivider(1, m_root));
        column->addWidget(m_scroll, 1);
        column->addWidget(new HorizontalDivider(1, m_root));
        auto *strip = new QWidget(m_root);
        strip->setObjectName(QStringLiteral("dunning-bulk-actions"));
        auto *stripRow = new QVBoxLayout(strip);
        stripRow->setContentsMargins(24, 12, 24, 14);
        stripRow->addWidget(buildActionRow());
        column->addWidget(strip);
    } else {
        BillingFlowHeader::Options header;
        header.title = title();
        header.subtitle = QStringLiteral("Sammelmahnung per E-Mail");
        // During a run the page header gets no close action; the dialog header disables its button
        // instead, and reject() refuses in either case.
        if (!m_running)
            header.onClose = [this] { reject(); };
        auto *bar = new BillingFlowHeader(std::move(header), m_root);
        bar->closeButton()->setObjectName(QStringLiteral("dunning-bulk-close"));
        column->addWidget(bar);
        column->addWidget(m_scroll, 1);
        column->addWidget(new BillingBottomBar(buildActionRow(), m_root));
    }
    m_outer->addWidget(m_root);
    m_root->show();
    const QPointer<QScrollArea> scroll(m_scroll);
    // Restored on the next pass of the event loop, when the new content has been laid out and the
    // scroll bar has its range; set now, the value could be cut to 0. Another rebuild may replace
    // the scroll area before that, hence the guarded pointer.
    QTimer::singleShot(0, this, [scroll, scrollValue] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scrollValue);
    });
}

QWidget *DunningBulkDialog::buildDialogHeader()
{
    auto *header = new QWidget(m_root);
    header->setObjectName(QStringLiteral("dunning-bulk-header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 18, 16, 16);
    row->setSpacing(14);
    row->addWidget(new IconView(IconKind::send, 24, colors::primary, header), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextLabel *titleLabel = bulkText(title(), 20, 700, colors::ink, header);
    titleLabel->setObjectName(QStringLiteral("dunning-bulk-title"));
    setHeadingRole(titleLabel);
    texts->addWidget(titleLabel);
    texts->addWidget(bulkText(QStringLiteral("Sammelmahnung per E-Mail"), 14, 400, colors::muted, header));
    row->addLayout(texts, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("dunning-bulk-close"));
    close->setIcon(kitIcon(Icon(IconKind::close), colors::muted));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setMinimumSize(44, 44);
    close->setToolTip(QStringLiteral("Schließen"));
    close->setAccessibleName(QStringLiteral("Schließen"));
    close->setEnabled(!m_running);
    connect(close, &QToolButton::clicked, this, &DunningBulkDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// The middle of the view for each phase: the settings before a run, only the rows during it, and
// the result above the rows afterwards. The notice on skipped rows stays until the result is
// there.
QWidget *DunningBulkDialog::buildContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dunning-bulk-content"));
    auto *column = new QVBoxLayout(content);
    // A dialog gets side margins of 24; a page gets 16, or 12 on windows narrower than 360.
    const int side = m_dialogFrame ? 24 : (window()->width() < 360 ? 12 : 16);
    column->setContentsMargins(side, 16, side, 24);
    column->setSpacing(0);
    if (m_done) {
        const int failed = failedCount();
        // A row without an answer is enough for a warning, even with no failure, because its
        // notice may or may not have gone out.
        auto *result = new DocumentEmailAlert(failed > 0 || unknownCount() > 0 ? FeedbackSeverity::warning
                                                                               : FeedbackSeverity::success,
                                              dunningBulkResultText(sentLevels(), failed), content);
        result->setObjectName(QStringLiteral("dunning-bulk-result"));
        column->addWidget(result);
        column->addSpacing(16);
    } else if (!m_running) {
        column->addWidget(buildSettingsCard());
        column->addSpacing(16);
    }
    column->addWidget(
        new BillingSectionTitle(QStringLiteral("Ausgewählte Rechnungen"), std::nullopt, content));
    column->addSpacing(8);
    for (qsizetype i = 0; i < m_candidates.size(); ++i) {
        if (i > 0)
            column->addSpacing(8);
        column->addWidget(buildRow(m_candidates.at(i)));
    }
    if (!m_done) {
        column->addSpacing(8);
        column->addWidget(buildSkipNotice());
    }
    column->addStretch(1);
    return content;
}

// Each input writes to m_settings as it changes and is filled from there when built, so a rebuild
// on crossing the 600 mark keeps what was typed. A new setting needs both directions, or it is
// lost on that switch.
QWidget *DunningBulkDialog::buildSettingsCard()
{
    QList<QWidget *> children;

    auto *deadlineBlock = new QWidget;
    auto *deadlineColumn = new QVBoxLayout(deadlineBlock);
    deadlineColumn->setContentsMargins(0, 0, 0, 0);
    deadlineColumn->setSpacing(8);
    AustrianDateFieldOptions deadline;
    deadline.label = QStringLiteral("Zahlbar bis");
    deadline.key = QStringLiteral("dunning-bulk-deadline");
    deadline.validator = [](const QString &text) { return dunningDeadlineError(text); };
    deadline.onChanged = [this](const QString &text) { m_settings.deadline = text; };
    auto *deadlineField = new AustrianDateField(deadline, deadlineBlock);
    deadlineField->setText(m_settings.deadline);
    deadlineColumn->addWidget(deadlineField);
    // The quick picks count from today, held in a field nobody sees.
    auto *todayHolder = new QLineEdit(m_today, deadlineBlock);
    todayHolder->hide();
    DateOffsetQuickSelectOptions quick;
    quick.key = QStringLiteral("dunning-bulk-deadline-quick");
    const QPointer<AustrianDateField> deadlineGuard(deadlineField);
    quick.onSelected = [this, deadlineGuard](int) {
        if (deadlineGuard)
            m_settings.deadline = deadlineGuard->text();
    };
    deadlineColumn->addWidget(new DateOffsetQuickSelect(QStringLiteral("Frist"), todayHolder,
                                                        deadlineField->lineEdit(), {7, 10, 14}, quick));
    children.append(deadlineBlock);

    DecimalTextFieldOptions fee;
    fee.label = QStringLiteral("Mahnspesen je Rechnung (optional)");
    fee.key = QStringLiteral("dunning-bulk-fee");
    fee.prefix = QStringLiteral("€ ");
    fee.validator = [](const QString &text) { return validateDunningFee(text); };
    fee.onChanged = [this](const QString &text) { m_settings.fee = text; };
    auto *feeField = new DecimalTextField(fee);
    feeField->setText(m_settings.fee);
    feeField->lineEdit()->setPlaceholderText(QStringLiteral("0,00"));
    children.append(feeField);

    auto *interest = new DunningInterestSwitch(QStringLiteral("Verzugszinsen verrechnen"),
                                               QStringLiteral("Je Rechnung mit dem vorgeschlagenen Zinssatz"),
                                               m_settings.interestEnabled);
    interest->setObjectName(QStringLiteral("dunning-bulk-interest"));
    connect(interest, &QAbstractButton::toggled, this, [this](bool on) { m_settings.interestEnabled = on; });
    children.append(interest);

    auto *hintBlock = new QWidget;
    auto *hintColumn = new QVBoxLayout(hintBlock);
    hintColumn->setContentsMargins(0, 0, 0, 0);
    hintColumn->setSpacing(12);
    hintColumn->addWidget(new HorizontalDivider(1, hintBlock));
    hintColumn->addWidget(bulkText(QStringLiteral("Jede Mahnung erhält den Standardtext ihrer Stufe."), 13,
                                   400, colors::muted, hintBlock));
    children.append(hintBlock);

    auto *card = new BillingSectionCard(QStringLiteral("Gilt für alle Mahnungen"), children, 16);
    card->setObjectName(QStringLiteral("dunning-bulk-settings"));
    return card;
}

QWidget *DunningBulkDialog::buildRow(const QJsonObject &candidate)
{
    const qint64 invoiceId = bulkInvoiceId(candidate);
    // Taken once and used for the colours, the label, the announcement and the error below, so
    // that one card cannot show two states.
    const RowState state = rowState(invoiceId);
    auto *card = new Card;
    card->setObjectName(QStringLiteral("dunning-bulk-row-") + QString::number(invoiceId));
    if (state == RowState::skipped) {
        card->setFill(colors::disabledTile);
        card->setElevated(false);
    }
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(0);

    const QString number =
        asString(candidate.value(QLatin1String("invoiceNumber")), QStringLiteral("Rechnung"));
    column->addWidget(new DocumentTitleAmount(
        asString(candidate.value(QLatin1String("customerName")), QStringLiteral("Kunde")),
        formatMoney(candidate.value(QLatin1String("grossAmount")), bulkCurrency(candidate)), std::nullopt,
        card));
    const qint64 overdue = asInt(candidate.value(QLatin1String("overdueDays")));
    // Fewer than one day overdue, which includes a missing value read as 0, shows the number alone
    // in grey; from one day on the delay is added in red.
    TextLabel *invoiceLine = overdue < 1
                                 ? bulkText(number, 13, 400, colors::muted, card)
                                 : bulkText(number + QStringLiteral(" · seit ") +
                                                customerDayCountText(overdue) + QStringLiteral(" überfällig"),
                                            13, 600, kBulkAlertRed, card);
    column->addSpacing(4);
    column->addWidget(invoiceLine);

    auto *statusLine = new QWidget(card);
    auto *flow = new FlowLayout(12, 6, statusLine);
    flow->setContentsMargins(0, 0, 0, 0);
    const QString level = rowLevel(candidate);
    flow->addWidget(new StatusPill(dunningLevelLabel(level),
                                   accentPillTone(statusToneColor(dunningLevelTone(level))), statusLine));
    QString label;
    QColor tone = colors::muted;
    // Left empty only by the sending state, which then gets the busy indicator instead of an icon.
    // A new state has to set one, or its row would look as if it were still sending.
    std::optional<Icon> icon;
    switch (state) {
    case RowState::ready:
        label = QStringLiteral("Bereit");
        icon = Icon(IconKind::check);
        break;
    case RowState::skipped:
        label = QStringLiteral("Wird übersprungen");
        icon = Icon(IconKind::block);
        break;
    case RowState::waiting:
        label = QStringLiteral("Wartet");
        icon = Icon(IconKind::schedule);
        break;
    case RowState::sending:
        label = QStringLiteral("Wird gesendet …");
        tone = colors::primary;
        break;
    case RowState::sent:
        label = QStringLiteral("Gesendet");
        tone = colors::green;
        icon = Icon(IconKind::checkCircleFilled);
        break;
    case RowState::failed:
        label = QStringLiteral("Fehlgeschlagen");
        tone = kBulkAlertRed;
        icon = Icon(IconKind::errorOutline);
        break;
    case RowState::unknown:
        label = QStringLiteral("Ohne Antwort");
        tone = colors::amber;
        icon = Icon(IconKind::warning);
        break;
    }
    auto *status = new QWidget(statusLine);
    status->setObjectName(QStringLiteral("dunning-bulk-status"));
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    if (icon)
        statusRow->addWidget(new IconView(*icon, 16, tone, status));
    else
        statusRow->addWidget(new BusyIndicator(16, tone, 2, status));
    TextLabel *statusLabel = bulkText(label, 13, 600, tone, status);
    statusLabel->setObjectName(QStringLiteral("dunning-bulk-status-label"));
    statusRow->addWidget(statusLabel);
    flow->addWidget(status);
    column->addSpacing(8);
    column->addWidget(statusLine);
    // Only outcomes are read out, together with the invoice number, so a listener knows which row
    // is meant: "R-12: Gesendet".
    if (state == RowState::sent || state == RowState::failed || state == RowState::unknown) {
        auto *announcer = new LiveAnnouncer(card);
        const QPointer<LiveAnnouncer> guard(announcer);
        const QString announced = number + QStringLiteral(": ") + label;
        // Delayed until the card has been placed in the view. With the announcer as the timer's
        // context, nothing runs if the card is deleted before then.
        QTimer::singleShot(0, announcer, [guard, announced] {
            if (guard)
                guard->announce(announced);
        });
    }

    const QString error = rowError(invoiceId);
    if (!error.isEmpty()) {
        TextLabel *errorLabel =
            bulkText(error, 13, 600, state == RowState::unknown ? colors::ink : kBulkAlertRed, card);
        errorLabel->setObjectName(QStringLiteral("dunning-bulk-error"));
        column->addSpacing(6);
        column->addWidget(errorLabel);
    }

    column->addSpacing(10);
    column->addWidget(new HorizontalDivider(1, card));
    column->addSpacing(8);
    auto *recipientRow = new QHBoxLayout;
    recipientRow->setSpacing(6);
    const QString email = bulkEmail(candidate);
    recipientRow->addWidget(new IconView(email.isEmpty() ? Icon(IconKind::block) : Icon(IconKind::mail), 14,
                                         colors::muted, card));
    TextLabel *recipient = bulkText(email.isEmpty() ? QStringLiteral("Keine E-Mail-Adresse hinterlegt")
                                                    : QStringLiteral("an ") + email,
                                    13, 400, colors::muted, card);
    recipient->setObjectName(QStringLiteral("dunning-bulk-recipient"));
    recipientRow->addWidget(recipient, 1);
    column->addLayout(recipientRow);
    return card;
}

// Names the invoices that will be left out, or states the general rule when every row has an
// address. An invoice without a number appears as "Rechnung", so the count and the list still
// agree.
QWidget *DunningBulkDialog::buildSkipNotice()
{
    const QList<QJsonObject> left = skipped();
    const QString tail = QStringLiteral(". Diese kannst du einzeln als PDF mahnen.");
    QString text;
    if (left.isEmpty()) {
        text = QStringLiteral("Sammelmahnungen gehen per E-Mail. Rechnungen ohne E-Mail-Adresse werden "
                              "übersprungen. Diese kannst du einzeln als PDF mahnen.");
    } else {
        QStringList numbers;
        for (const QJsonObject &candidate : left)
            numbers.append(
                asString(candidate.value(QLatin1String("invoiceNumber")), QStringLiteral("Rechnung")));
        text = left.size() == 1
                   ? QStringLiteral("1 Rechnung hat keine E-Mail-Adresse und wird übersprungen: ")
                   : QString::number(left.size()) +
                         QStringLiteral(" Rechnungen haben keine E-Mail-Adresse und werden übersprungen: ");
        text += numbers.join(QStringLiteral(", ")) + tail;
    }
    auto *notice = new DocumentEmailAlert(FeedbackSeverity::info, text);
    notice->setObjectName(QStringLiteral("dunning-bulk-skip-notice"));
    return notice;
}

QWidget *DunningBulkDialog::buildActionRow()
{
    QWidget *leading = nullptr;
    // Covers all chosen invoices, including those skipped for want of an address, so it can be
    // higher than what the notices sent claim.
    const QString total = dunningCandidatesTotal(m_candidates);
    if (!total.isEmpty()) {
        auto *amount = new BillingBarAmount(QStringLiteral("Offen gesamt"), total);
        amount->setObjectName(QStringLiteral("dunning-bulk-total"));
        leading = amount;
    } else {
        // An empty widget takes the place of the total, since the bar row is always given a
        // leading part.
        leading = new QWidget;
    }
    QWidget *trailing = nullptr;
    if (m_done) {
        auto *buttons = new QWidget;
        auto *row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The same two kinds of rows that retryFailed() picks up, so the button appears only when
        // it has something to send.
        if (failedCount() > 0 || unknownCount() > 0) {
            QPushButton *retry = createButton(QStringLiteral("Erneut versuchen"), ButtonVariant::outlined,
                                              IconKind::refresh, buttons);
            retry->setObjectName(QStringLiteral("dunning-bulk-retry"));
            retry->setMinimumHeight(48);
            connect(retry, &QPushButton::clicked, this, &DunningBulkDialog::retryFailed);
            row->addWidget(retry);
        }
        QPushButton *done =
            createButton(QStringLiteral("Fertig"), ButtonVariant::filled, IconKind::check, buttons);
        done->setObjectName(QStringLiteral("dunning-bulk-done"));
        done->setMinimumHeight(48);
        connect(done, &QPushButton::clicked, this, &DunningBulkDialog::closeWithCount);
        row->addWidget(done);
        trailing = buttons;
    } else {
        const qsizetype count = sendable().size();
        const QString label = count == 1 ? QStringLiteral("1 Mahnung senden")
                                         : QString::number(count) + QStringLiteral(" Mahnungen senden");
        QPushButton *sendButton = createButton(label, ButtonVariant::filled, IconKind::send);
        sendButton->setObjectName(QStringLiteral("dunning-bulk-send"));
        sendButton->setMinimumHeight(48);
        // Mirrors the checks in send(): nothing to send or a run under way makes the button
        // inactive. The label counts only rows with an address, so 5 chosen invoices with 2
        // lacking one read "3 Mahnungen senden".
        sendButton->setEnabled(count > 0 && !m_running);
        auto *busy = new ButtonBusyState(sendButton);
        busy->setIdleIcon(kitIcon(Icon(IconKind::send), colors::white));
        busy->setBusy(m_running);
        connect(sendButton, &QPushButton::clicked, this, &DunningBulkDialog::send);
        trailing = sendButton;
    }
    auto *row = new BillingBarRow(leading, trailing);
    row->setObjectName(QStringLiteral("dunning-bulk-action-row"));
    return row;
}

// ---------------------------------------------------------------- opening

QCoro::Task<int> showDunningBulkDialog(QWidget *context, AppController &controller,
                                       QList<QJsonObject> candidates)
{
    if (!context)
        co_return 0;
    auto *dialog = new DunningBulkDialog(controller, std::move(candidates));
    const ModalLayer::ContentPlacer placer = [](const QRect &area, QWidget *) {
        // Below 600 the dialog fills the area. The limit matches the one in resizeEvent(), and the
        // two must change together, or a dialog frame would be drawn at page size. Above it the
        // size is capped and centred: an area 700 wide allows at most 652, leaving 24 or more on
        // each side.
        if (area.width() < 600)
            return area;
        const int width = std::min(DunningBulkDialog::maxWidth, area.width() - 48);
        const int height = std::min(DunningBulkDialog::maxHeight, area.height() - 48);
        return QRect(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width,
                     height);
    };
    ModalLayer *layer = ModalLayer::open(context, dialog, placer);
    // A tap beside the dialog does not close it; Escape does, as the close button does.
    layer->setDismissible(false);
    // The dialog may already be gone when the wait ends, for example with its window, so it is
    // deleted here only if it still exists.
    QPointer<DunningBulkDialog> guard(dialog);
    const std::optional<int> result = co_await showDialog(dialog);
    if (guard)
        guard->deleteLater();
    // A dialog that ended without a result counts as nothing sent, and a negative code is raised
    // to 0, so callers can use the number as a count.
    co_return std::max(0, result.value_or(0));
}

} // namespace torvana

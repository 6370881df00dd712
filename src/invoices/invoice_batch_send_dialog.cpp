/*
 * Shows the dialog that mails several invoices at once: an address per invoice, one shared
 * message, and the progress and outcome of the run. InvoiceBatchSendRun holds the state and does
 * the sending; the dialog starts it and reacts to its signals. Each change either refreshes the
 * existing widgets or, when structureKey differs, replaces the whole tree under m_root. The
 * address and message fields are created once and moved from tree to tree, so their text survives.
 * All ways out end in finishWith, whose result is the number the caller gets back.
 */
#include "invoices/invoice_batch_send_dialog.h"

#include "invoices/invoice_batch_send_row.h"
#include "invoices/invoice_batch_send_row_view.h"
#include "invoices/invoice_batch_send_run.h"
#include "kit/app_text_field.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/dialog_body_scroll.h"
#include "kit/dialog_desktop_header.h"
#include "kit/dialog_surface.h"
#include "kit/document_email_alert.h"
#include "kit/document_flow_action_bar.h"
#include "kit/document_flow_app_bar.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_tile.h"
#include "kit/live_announcer.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kMessageLimit = 1000;
// QProgressBar counts in integers, so the run's fraction is spread over this many steps to keep
// the bar moving finely.
constexpr int kProgressSteps = 1000;

TextLabel *batchSendLabel(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *shown = new TextLabel(text, parent);
    shown->setTextFont(size, weight);
    shown->setTextColor(color);
    return shown;
}

QString progressBarSheet()
{
    return QStringLiteral("QProgressBar { min-height: 6px; max-height: 6px; border: none; border-radius: 3px;"
                          " background-color: %1; }"
                          "QProgressBar::chunk { border-radius: 3px; background-color: %2; }")
        .arg(colors::disabledTile.name(), colors::primary.name());
}

} // namespace

InvoiceBatchSendDialog::InvoiceBatchSendDialog(AppController &controller, const QList<QJsonObject> &invoices,
                                               QWidget *parent)
    : QDialog(parent), m_run(new InvoiceBatchSendRun(controller, invoices, this)),
      m_viewport(new ViewportTracker(this,
                                     [this] {
                                         // Resizing within one layout leaves the widgets to Qt's
                                         // layouts; only crossing between narrow and wide needs a
                                         // new tree.
                                         if (layoutForWindow() != m_layout)
                                             rebuild();
                                     })),
      m_outer(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("invoice-batch-send-dialog"));
    setWindowTitle(QStringLiteral("E-Mail senden"));
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    for (const InvoiceBatchSendRun::Row &row : m_run->rows()) {
        AppTextFieldOptions options;
        options.label = QStringLiteral("E-Mail-Adresse");
        options.keyboardType = FieldKeyboardType::email;
        options.validator = [](const QString &text) { return batchSendAddressError(text); };
        options.key = QStringLiteral("batch-send-email-%1").arg(row->id());
        auto *field = new AppTextField(options, this);
        field->setObjectName(options.key);
        const QString number = row->invoiceNumber();
        // Several address fields share the same visible label, so a screen reader needs the
        // invoice number to tell them apart, or the customer's name when there is no number yet.
        field->input()->setAccessibleName(QStringLiteral("E-Mail-Adresse für ") +
                                          (number.isEmpty() ? row->customerName.trimmed() : number));
        field->hide();
        // Typed text goes straight into the row, so nothing has to be collected from the fields
        // before a send. The raw pointer, also used as the map key, relies on the run keeping its
        // rows as long as the fields exist.
        InvoiceBatchSendRow *shownRow = row.get();
        connect(field, &AppTextField::textChanged, this, [this, field, shownRow](const QString &text) {
            shownRow->email = text;
            updateAttention(field);
        });
        m_emailFields.insert(row.get(), field);
        updateAttention(field);
    }

    AppTextFieldOptions messageOptions;
    messageOptions.label = QStringLiteral("Persönliche Nachricht (optional)");
    messageOptions.helperText = QStringLiteral("Gilt für alle E-Mails.");
    messageOptions.maxLines = 3;
    messageOptions.keyboardType = FieldKeyboardType::multiline;
    messageOptions.maxLength = kMessageLimit;
    messageOptions.showCounter = true;
    messageOptions.capitalization = FieldCapitalization::sentences;
    messageOptions.key = QStringLiteral("batch-send-message");
    m_message = new AppTextField(messageOptions, this);
    m_message->setObjectName(messageOptions.key);
    m_message->hide();
    connect(m_message, &AppTextField::textChanged, this,
            [this](const QString &text) { m_run->setMessage(text); });
    if (QPlainTextEdit *edit = m_message->textEdit()) {
        // Grows from three to six lines with its text, then scrolls.
        const int chrome = edit->height() - 3 * edit->fontMetrics().lineSpacing();
        connect(edit, &QPlainTextEdit::textChanged, this, [edit, chrome] {
            int lines = 0;
            for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
                lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
            edit->setFixedHeight(chrome + std::clamp(lines, 3, 6) * edit->fontMetrics().lineSpacing());
        });
    }

    // Qt treats the main Return key and the keypad's Enter as different keys, so each needs its
    // own shortcut.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut bypasses the submit button and its enabled state, so it has to test the run
        // itself. Once the run is finished it does nothing; sending again takes the retry button.
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (!m_run->running() && !m_run->finished())
                startRun(false);
        });
    }

    // The signals are connected and the first tree is built before prefillRecipients starts, so
    // that no change it reports is missed and onRunChanged has a built key to compare with.
    connect(m_run, &InvoiceBatchSendRun::changed, this, &InvoiceBatchSendDialog::onRunChanged);
    connect(m_run, &InvoiceBatchSendRun::addressesRejected, this, &InvoiceBatchSendDialog::showAddressErrors);
    rebuild();
    m_run->prefillRecipients();
}

// Also covers a dialog destroyed without finishWith. After a normal finish the run is closed a
// second time here, so its close() has to tolerate that.
InvoiceBatchSendDialog::~InvoiceBatchSendDialog()
{
    m_run->close();
}

// Searches linearly because the map is keyed by row, not by invoice id; an unknown id gives null.
AppTextField *InvoiceBatchSendDialog::emailField(qint64 invoiceId) const
{
    for (auto it = m_emailFields.begin(); it != m_emailFields.end(); ++it)
        if (it.key()->id() == invoiceId)
            return it.value();
    return nullptr;
}

// Shared by the submit button, the shortcut and the retry button; `retry` is passed on to the run.
// The validation only brings out the messages and its result is not used: rejected addresses come
// back through addressesRejected.
void InvoiceBatchSendDialog::startRun(bool retry)
{
    if (m_run->running() || m_run->loadingRecipients() || m_closed)
        return;
    // From the first attempt on, every address shows its problem as it changes.
    for (AppTextField *field : std::as_const(m_emailFields))
        field->validate();
    m_run->run(retry);
}

// Does nothing during a run, so the dialog cannot disappear while mails are going out. Otherwise
// the caller learns how many were sent.
void InvoiceBatchSendDialog::closeWithCount()
{
    if (m_run->running())
        return;
    finishWith(m_run->sentCount());
}

// QDialog calls this for Escape and when the window is closed. The override sends both through the
// same check, so during a run they leave the dialog open.
void InvoiceBatchSendDialog::reject()
{
    closeWithCount();
}

// Only the first call counts. The flag is set before the run is closed and done() is called, so a
// call arriving in between returns at once and cannot change the result.
void InvoiceBatchSendDialog::finishWith(int result)
{
    if (m_closed)
        return;
    m_closed = true;
    m_result = result;
    m_run->close();
    done(result);
}

void InvoiceBatchSendDialog::onRunChanged()
{
    // Comes before the comparison, so that a rebuild caused by the end of loading places fields
    // that already hold their addresses.
    takeAddresses();
    if (structureKey() != m_builtKey)
        rebuild();
    else
        updateInPlace();
}

// Copies the loaded addresses into the fields once, on the first change after loading. No typed
// text is overwritten, because the rows are not on screen until then; later changes must not write
// to the fields again.
void InvoiceBatchSendDialog::takeAddresses()
{
    if (m_addressesTaken || m_run->loadingRecipients())
        return;
    m_addressesTaken = true;
    for (const InvoiceBatchSendRun::Row &row : m_run->rows())
        if (AppTextField *field = m_emailFields.value(row.get()))
            field->setText(row->email);
}

void InvoiceBatchSendDialog::showAddressErrors()
{
    AppTextField *first = nullptr;
    // Goes through the rows instead of the map, whose pointer keys say nothing about the order on
    // screen, so the focus goes to the topmost bad address.
    for (const InvoiceBatchSendRun::Row &row : m_run->rows()) {
        AppTextField *field = m_emailFields.value(row.get());
        // validate() stands before the test of `first` so that the remaining fields are still
        // checked and show their errors after the first bad one is found.
        if (field && field->validate() && !first)
            first = field;
    }
    if (first) {
        first->input()->setFocus(Qt::OtherFocusReason);
        if (m_scroll)
            m_scroll->ensureWidgetVisible(first);
    }
    for (AppTextField *field : std::as_const(m_emailFields))
        updateAttention(field);
}

// Runs on each text change and again after rejected addresses, because the result depends on the
// run's submitted state as well as on the text.
void InvoiceBatchSendDialog::updateAttention(AppTextField *field)
{
    // A blank address stands out before the first attempt; after it the error says more.
    const bool attention = field->text().trimmed().isEmpty() && !m_run->submitted();
    const QString sheet =
        attention ? QStringLiteral("QLineEdit:!focus { border-color: %1; }").arg(colors::amber.name())
                  : QString();
    QWidget *input = field->input();
    // Setting a style sheet makes Qt restyle the widget, so an unchanged one is not set again on
    // every keystroke.
    if (input->styleSheet() != sheet)
        input->setStyleSheet(sheet);
    field->setProperty("attention", attention);
}

InvoiceBatchSendDialog::Layout InvoiceBatchSendDialog::layoutForWindow() const
{
    switch (viewportClass(this)) {
    case AppViewportClass::compact:
    case AppViewportClass::mobile:
        return Layout::narrow;
    case AppViewportClass::tablet:
    case AppViewportClass::desktop:
        break;
    }
    return Layout::wide;
}

// Lists whatever decides which widgets exist; a new condition in one of the build methods has to
// be added here, or the tree will not follow it. Counts enter only as yes or no: the first failure
// changes the key and causes a rebuild, while going from one failure to two is handled by
// updateInPlace.
QString InvoiceBatchSendDialog::structureKey() const
{
    QStringList parts{QString::number(int(layoutForWindow())),
                      QString::number(m_run->loadingRecipients()),
                      QString::number(m_run->running()),
                      QString::number(m_run->finished()),
                      QString::number(m_run->failedCount() > 0),
                      QString::number(m_run->unknownCount() > 0),
                      QString::number(m_run->draftCount() > 0 && !m_run->finished())};
    for (const InvoiceBatchSendRun::Row &row : m_run->rows())
        parts.append(QString::number(row->id()));
    return parts.join(QLatin1Char(','));
}

// Replaces the tree in a fixed order: remember focus and scroll position, rescue the fields, drop
// the old root, build the new one, then restore what was remembered.
void InvoiceBatchSendDialog::rebuild()
{
    QWidget *focused = QApplication::focusWidget();
    QPointer<QWidget> refocus;
    QList<QWidget *> kept{m_message};
    for (AppTextField *field : std::as_const(m_emailFields))
        kept.append(field);
    // Must happen before the fields are hidden, since hiding a widget takes its focus away. Focus
    // on a button is not kept, because the button goes with the old tree.
    for (QWidget *field : std::as_const(kept))
        if (focused && field->isAncestorOf(focused))
            refocus = focused;
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;

    // The fields outlive every rebuild with what they hold.
    for (QWidget *field : std::as_const(kept)) {
        field->hide();
        // A parent deletes its children, so a field left under m_root would be deleted with it.
        field->setParent(this);
    }
    if (m_root) {
        // Out of the tree at once (a click inside it may be running), deleted later.
        m_root->hide();
        m_root->setParent(nullptr);
        m_root->deleteLater();
    }
    // These pointers lead into the old tree. The builders set only those that the new state needs,
    // and updateInPlace skips the ones that remain null.
    m_rowViews.clear();
    m_progressText = nullptr;
    m_progressBar = nullptr;
    m_announcer = nullptr;
    m_draftNotice = nullptr;
    m_scroll = nullptr;

    m_root = new QWidget(this);
    auto *column = new QVBoxLayout(m_root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_outer->addWidget(m_root);
    m_layout = layoutForWindow();
    if (m_layout == Layout::wide)
        buildWide(column);
    else
        buildNarrow(column);
    // Inside a QDialog push buttons are auto-default, so a plain Enter in an address field would
    // press one of them and could start the sending by accident.
    for (QPushButton *button : m_root->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    m_root->show();
    m_builtKey = structureKey();
    updateInPlace();
    // The field may have no place in the new tree, such as the message once a run has started; it
    // is then hidden and must not take the focus.
    if (refocus && refocus->isVisible())
        refocus->setFocus(Qt::OtherFocusReason);
    if (m_scroll && scrolled > 0) {
        QPointer<QScrollArea> scroll(m_scroll);
        // The new scroll area has no range until it is laid out, and a value set now would be cut
        // to zero. The pointer is guarded because another rebuild may replace the area first.
        QTimer::singleShot(0, this, [scroll, scrolled] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrolled);
        });
    }
    update();
}

void InvoiceBatchSendDialog::updateInPlace()
{
    for (InvoiceBatchSendRowView *view : std::as_const(m_rowViews))
        view->refresh(m_run->running());
    if (m_draftNotice)
        m_draftNotice->setMessage(m_run->draftNotice());
    if (m_progressText) {
        const QString text = m_run->progressText();
        // Announces only a text that differs, so a screen reader does not repeat the same progress
        // with each change of the run.
        if (m_progressText->text() != text) {
            m_progressText->setText(text);
            if (m_announcer)
                m_announcer->announce(text);
        }
    }
    if (auto *bar = qobject_cast<QProgressBar *>(m_progressBar))
        bar->setValue(int(m_run->progressValue() * kProgressSteps + 0.5));
}

// Returns a block without a parent, which the caller has to place. It also sets the progress
// members that updateInPlace refreshes later.
QWidget *InvoiceBatchSendDialog::buildProgress()
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_progressText = batchSendLabel(m_run->progressText(), 15, 700, colors::ink, block);
    m_progressText->setObjectName(QStringLiteral("batch-send-progress-text"));
    column->addWidget(m_progressText);
    auto *bar = new QProgressBar(block);
    bar->setObjectName(QStringLiteral("batch-send-progress"));
    bar->setAccessibleName(QStringLiteral("Versandfortschritt"));
    bar->setRange(0, kProgressSteps);
    bar->setTextVisible(false);
    bar->setStyleSheet(progressBarSheet());
    column->addWidget(bar);
    m_progressBar = bar;
    m_announcer = new LiveAnnouncer(block);
    m_announcer->setObjectName(QStringLiteral("batch-send-progress-announcer"));
    column->addWidget(m_announcer);
    // updateInPlace will find the text unchanged after the build and stay silent, so the first
    // state is announced here.
    m_announcer->announce(m_progressText->text());
    return block;
}

// Builds the scrolling part. In the narrow layout the progress scrolls along as a card; the wide
// one keeps it above the scroll area and adds it in buildWide.
QWidget *InvoiceBatchSendDialog::buildForm(bool narrow)
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(narrow ? 16 : 14);
    const bool ready = !m_run->running() && !m_run->finished();

    if (narrow && !ready) {
        auto *card = new Card(form);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(16, 16, 16, 16);
        QWidget *progress = buildProgress();
        progress->setParent(card);
        inner->addWidget(progress);
        column->addWidget(card);
    }
    if (m_run->draftCount() > 0 && !m_run->finished()) {
        m_draftNotice = new DocumentEmailAlert(FeedbackSeverity::warning, m_run->draftNotice(), form);
        m_draftNotice->setObjectName(QStringLiteral("batch-send-draft-notice"));
        column->addWidget(m_draftNotice);
    }
    if (narrow) {
        TextLabel *heading = batchSendLabel(QStringLiteral("Empfänger"), 16, 700, colors::ink, form);
        heading->setObjectName(QStringLiteral("batch-send-recipients-heading"));
        column->addWidget(heading);
    }
    // While recipients load, a bar takes the place of the rows; m_rowViews stays empty and the
    // address fields remain hidden children of the dialog.
    if (m_run->loadingRecipients()) {
        auto *loading = new QProgressBar(form);
        loading->setObjectName(QStringLiteral("batch-send-loading"));
        loading->setAccessibleName(QStringLiteral("Empfänger werden geladen"));
        // An empty range turns the bar into Qt's busy indicator, as there is no progress to
        // measure.
        loading->setRange(0, 0);
        loading->setTextVisible(false);
        column->addWidget(loading);
    } else {
        auto *rows = new QVBoxLayout;
        rows->setSpacing(narrow ? 12 : 8);
        bool first = true;
        for (const InvoiceBatchSendRun::Row &row : m_run->rows()) {
            // Dividers go between rows only, so three rows get two. The narrow layout separates
            // them by wider spacing alone.
            if (!narrow && !first)
                rows->addWidget(new HorizontalDivider(1, form));
            first = false;
            auto *view = new InvoiceBatchSendRowView(row, m_emailFields.value(row.get()), narrow, form);
            rows->addWidget(view);
            m_rowViews.append(view);
        }
        column->addLayout(rows);
    }
    // The message can be edited only before the run. In the other states it stays hidden under the
    // dialog and keeps its text.
    if (ready) {
        if (narrow) {
            auto *card = new Card(form);
            auto *inner = new QVBoxLayout(card);
            inner->setContentsMargins(16, 16, 16, 6);
            m_message->setParent(card);
            inner->addWidget(m_message);
            column->addWidget(card);
        } else {
            m_message->setParent(form);
            column->addSpacing(6);
            column->addWidget(m_message);
        }
        // setParent hides a widget, and rebuild hid it before that, so it has to be shown
        // explicitly.
        m_message->show();
    }
    return form;
}

QPushButton *InvoiceBatchSendDialog::buildSubmit()
{
    auto *button = createButton(m_run->submitLabel(), ButtonVariant::filled, IconKind::send);
    button->setObjectName(QStringLiteral("batch-send-submit"));
    button->setMinimumHeight(48);
    // Set only at build time; this is enough because running and loading are both part of
    // structureKey and so lead to a new button.
    button->setEnabled(!m_run->running() && !m_run->loadingRecipients());
    connect(button, &QPushButton::clicked, this, [this] { startRun(false); });
    return button;
}

QPushButton *InvoiceBatchSendDialog::buildRetry()
{
    // Rows without an answer are no failures, but they go out again too.
    const QString label = m_run->unknownCount() > 0 ? QStringLiteral("Erneut senden")
                                                    : QStringLiteral("Fehlgeschlagene erneut senden");
    auto *button = createButton(label, ButtonVariant::outlined, IconKind::send);
    button->setObjectName(QStringLiteral("batch-send-retry"));
    button->setMinimumHeight(48);
    connect(button, &QPushButton::clicked, this, [this] { startRun(true); });
    return button;
}

QPushButton *InvoiceBatchSendDialog::buildDone()
{
    auto *button = createButton(QStringLiteral("Fertig"), ButtonVariant::filled);
    button->setObjectName(QStringLiteral("batch-send-done"));
    button->setMinimumHeight(48);
    connect(button, &QPushButton::clicked, this, &InvoiceBatchSendDialog::closeWithCount);
    return button;
}

// Stacks header, progress, form and buttons. Only the scroll area has a stretch factor, so it
// takes the spare height and the buttons stay in view.
void InvoiceBatchSendDialog::buildWide(QVBoxLayout *column)
{
    DialogDesktopHeaderContent head;
    head.icon = IconKind::mail;
    head.title = QStringLiteral("E-Mail senden");
    head.subtitle = m_run->countLabel();
    head.titleKey = QStringLiteral("batch-send-title");
    head.subtitleKey = QStringLiteral("batch-send-count");
    head.closeKey = QStringLiteral("batch-send-close");
    head.closeEnabled = !m_run->running();
    column->addWidget(createDialogDesktopHeader(
        head, [this] { closeWithCount(); }, m_root));

    if (m_run->running() || m_run->finished()) {
        auto *holder = new QWidget(m_root);
        auto *inner = new QVBoxLayout(holder);
        inner->setContentsMargins(24, 0, 24, 16);
        QWidget *progress = buildProgress();
        progress->setParent(holder);
        inner->addWidget(progress);
        column->addWidget(holder);
    }
    column->addWidget(new HorizontalDivider(1, m_root));
    m_scroll = createDialogBodyScroll(buildForm(false), QMargins(24, 16, 24, 16),
                                      QStringLiteral("batch-send-scroll"), m_root);
    column->addWidget(m_scroll, 1);
    column->addWidget(new HorizontalDivider(1, m_root));

    auto *actions = new QWidget(m_root);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(24, 14, 24, 16);
    row->setSpacing(12);
    row->addStretch();
    if (m_run->finished()) {
        if (m_run->failedCount() > 0 || m_run->unknownCount() > 0)
            row->addWidget(buildRetry());
        row->addWidget(buildDone());
    } else {
        auto *cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined);
        cancel->setObjectName(QStringLiteral("batch-send-cancel"));
        cancel->setMinimumHeight(48);
        cancel->setEnabled(!m_run->running());
        // Unlike the header's close button, which reports the sent count, cancelling reports 0.
        // The run is tested again at the click, in addition to the disabled state.
        connect(cancel, &QPushButton::clicked, this, [this] {
            if (!m_run->running())
                finishWith(0);
        });
        row->addWidget(cancel);
        row->addWidget(buildSubmit());
    }
    column->addWidget(actions);
}

// The narrow layout has no cancel button; before the run is finished, the close button in the app
// bar is the visible way out. Afterwards the action bar offers the done button, with retry beside
// it if a row failed or got no answer.
void InvoiceBatchSendDialog::buildNarrow(QVBoxLayout *column)
{
    auto *bar = new DocumentFlowAppBar(
        QStringLiteral("E-Mail senden"), m_run->countLabel(), [this] { closeWithCount(); }, true, m_root);
    bar->setObjectName(QStringLiteral("batch-send-app-bar"));
    bar->setCloseEnabled(!m_run->running());
    column->addWidget(bar);
    const int side = viewportClass(this) == AppViewportClass::compact ? 12 : 16;
    m_scroll = createDialogBodyScroll(buildForm(true), QMargins(side, 16, side, 24),
                                      QStringLiteral("batch-send-scroll"), m_root);
    column->addWidget(m_scroll, 1);
    DocumentFlowActionBar *actions = nullptr;
    if (m_run->finished())
        actions = m_run->failedCount() > 0 || m_run->unknownCount() > 0
                      ? new DocumentFlowActionBar(buildRetry(), buildDone(), m_root)
                                           : new DocumentFlowActionBar(buildDone(), nullptr, m_root);
    else
        actions = new DocumentFlowActionBar(buildSubmit(), nullptr, m_root);
    column->addWidget(actions);
}

// The wide dialog floats above the page and draws its own surface; the narrow one fills its whole
// area with the page colour. m_layout has to match the built tree, which is why rebuild ends with
// a repaint.
void InvoiceBatchSendDialog::paintEvent(QPaintEvent *)
{
    if (m_layout == Layout::wide) {
        paintDialogSurface(this);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

// Opens the dialog in a modal layer, waits for it and answers the number of invoices sent; 0
// without a context widget or after cancelling.
QCoro::Task<int> showInvoiceBatchSendDialog(QWidget *context, AppController &controller,
                                            QList<QJsonObject> invoices)
{
    if (!context)
        co_return 0;
    auto *dialog = new InvoiceBatchSendDialog(controller, invoices);
    // Below a width of 600 the dialog takes the whole area. From there on it is centred with at
    // least 32 pixels free at each side and 28 above and below: an area of 1000 by 700 allows at
    // most 936 by 644, less if the dialog's own maximum is smaller.
    const ModalLayer::ContentPlacer placer = [](const QRect &area, QWidget *) {
        if (area.width() < 600)
            return area;
        const int width = std::min(InvoiceBatchSendDialog::maxWidth, area.width() - 64);
        const int height = std::min(InvoiceBatchSendDialog::maxHeight, area.height() - 56);
        return QRect(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width,
                     height);
    };
    ModalLayer *layer = ModalLayer::open(context, dialog, placer);
    // A tap beside the dialog must not end a run or lose typed addresses.
    layer->setDismissible(false);
    // The dialog may be destroyed while the coroutine waits, for example together with its parent,
    // so it is deleted only if it still exists.
    QPointer<InvoiceBatchSendDialog> guard(dialog);
    const std::optional<int> code = co_await showDialog(dialog);
    if (guard)
        guard->deleteLater();
    // A missing or negative result counts as nothing sent.
    co_return std::max(0, code.value_or(0));
}

} // namespace torvana

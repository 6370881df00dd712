/*
 * Builds and updates the dunning dialog: a letter step and a delivery step, framed as a dialog
 * with header and action row or as a full-screen flow with a bottom bar. rebuild() discards the
 * widget tree and constructs it again from members that hold the input, so a new step, frame, lock
 * or sending state needs no patching of widgets. The date, amount and address fields store their
 * text in those members and call letterEdited(); refreshDerived() fills the computed labels. The
 * e-mail field, preview and send progress outlive a rebuild and must leave the old tree before it
 * goes. Builders set the label pointers that refreshDerived() tests for null.
 */
#include "dunning/dunning_dialog.h"
#include "dunning/dunning_switch.h"

#include "core/app_controller.h"
#include "core/day_count_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_email_preview.h"
#include "documents/document_email_progress.h"
#include "documents/document_file_icons.h"
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_field.h"
#include "dunning/dunning_rules.h"
#include "kit/accessible_button.h"
#include "kit/app_choice_card.h"
#include "kit/app_combo_box.h"
#include "kit/app_step_header.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/billing_amount_row.h"
#include "kit/billing_bar_amount.h"
#include "kit/billing_bar_row.h"
#include "kit/billing_bottom_bar.h"
#include "kit/billing_field_pair.h"
#include "kit/billing_flow_header.h"
#include "kit/billing_hint_text.h"
#include "kit/billing_labeled_value.h"
#include "kit/billing_section_card.h"
#include "kit/billing_section_title.h"
#include "kit/billing_tinted_panel.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/date_offset_quick_select.h"
#include "kit/decimal_text_field.h"
#include "kit/dialog_body_scroll.h"
#include "kit/dialog_surface.h"
#include "kit/document_email_alert.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/on_screen_keyboard.h"
#include "kit/plain_tooltip.h"
#include "kit/suggestion_fields.h"
#include "kit/suggestion_options_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kDunningAlertRed = colors::destructiveRed;
// Fill of a circle whose step is neither current nor done.
const QColor kDunningStepGrey{0xDD, 0xE4, 0xEE};

// Shared maker of the plain labels here. The label belongs to the parent passed in, so callers
// keep a pointer only when the text changes later.
TextLabel *dunningText(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    return label;
}

// A composed line with bold parts; data is escaped, never read as markup.
QLabel *dunningRichLine(QWidget *parent, const QString &key)
{
    auto *label = new QLabel(parent);
    label->setObjectName(key);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // The grey applies to the plain parts of the line; refreshDerived() overrides it with an
    // inline colour on the bold parts.
    label->setStyleSheet(QStringLiteral("color: #5D6985; font-size: 14px;"));
    return label;
}

// The numbered circle of the step indicator.
class DunningStepCircle : public QWidget
{
public:
    DunningStepCircle(int number, bool current, bool done, QWidget *parent)
        : QWidget(parent), m_number(number), m_current(current), m_done(done)
    {
        // The painting below relies on this fixed size: the check mark is inset by 5 and 16 wide,
        // and 5 + 16 + 5 gives the 26 pixels of the circle.
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A finished step stays blue like the current one; the check mark is what tells them
        // apart. Only a step still ahead is grey.
        const bool blue = m_current || m_done;
        painter.setBrush(blue ? colors::primary : kDunningStepGrey);
        painter.drawEllipse(rect());
        if (m_done) {
            paintIcon(painter, Icon(IconKind::check), QRectF(5, 5, 16, 16), colors::white);
            // A finished step shows the check mark instead of its number, so the text below must
            // not be drawn over it.
            return;
        }
        QFont font = painter.font();
        font.setPixelSize(13);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(m_current ? colors::white : colors::muted);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_current;
    bool m_done;
};

// Everything placed between the tags of a rich text line goes through here. Without it an
// ampersand or angle bracket in a recipient would be read as markup and change or swallow part of
// the line.
QString dunningEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Shows a letter whose request waits to be repeated as it is: its inputs can be read but
// not changed. Buttons of a step (delivery cards, switch, date chips, the PDF preview)
// are off.
void lockDunningInputs(QWidget *step)
{
    // The search is recursive, so the editors nested inside composite fields are reached as well,
    // and so is the kept e-mail field when the delivery step shows it. Read-only text can still be
    // selected and scrolled.
    for (QLineEdit *line : step->findChildren<QLineEdit *>())
        line->setReadOnly(true);
    for (QTextEdit *edit : step->findChildren<QTextEdit *>())
        edit->setReadOnly(true);
    for (QPlainTextEdit *edit : step->findChildren<QPlainTextEdit *>())
        edit->setReadOnly(true);
    // A combo box offers no read-only state for its choice, so it is disabled; its current entry
    // stays visible.
    for (QComboBox *choice : step->findChildren<QComboBox *>())
        choice->setEnabled(false);
    // Nothing turns these buttons on again. Unlocking works through the next rebuild(), which
    // creates new ones, so a change of the lock state has to be followed by a rebuild.
    for (QAbstractButton *button : step->findChildren<QAbstractButton *>())
        button->setEnabled(false);
}

// "Zurück" and the send button of the full-screen delivery bar: side by side while the bar
// is at least 300 pixels wide at the normal text size, else the send button above "Zurück",
// both the full width. Decided on the bar's own width whenever it changes.
class DunningBarButtons : public QWidget
{
public:
    DunningBarButtons(QPushButton *back, QPushButton *send, QWidget *parent = nullptr)
        : QWidget(parent), m_back(back), m_send(send)
    {
        setObjectName(QStringLiteral("dunning-bar-buttons"));
        // Both buttons arrive without a place in any layout. Taking them as children gives this
        // widget their ownership and lets place() position them by hand.
        m_back->setParent(this);
        m_send->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A changed text scale can flip the arrangement while the width stays the same, so no
        // resize event would come. The buttons are placed again and the parent layout is told that
        // the wanted height may differ.
        connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] {
            place();
            updateGeometry();
        });
    }

    bool isStacked() const { return stackedAt(width()); }

    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    QSize minimumSizeHint() const override { return QSize(120, heightForWidth(120)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Neither button gets lower than 48 pixels. Stacked with two buttons of that height, the
        // result is 48 + 10 + 48 = 106; side by side, the taller one decides.
        const int back = std::max(48, m_back->sizeHint().height());
        const int send = sendHeightAt(width);
        return stackedAt(width) ? send + 10 + back : std::max(back, send);
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    // The bar around these buttons adds its side margins to their width.
    int barWidthAt(int width) const
    {
        // Walks up to the enclosing BillingBottomBar because the limit of 300 applies to the whole
        // bar, while this widget only knows its own inner width. With side margins of 16 each, an
        // inner width of 270 counts as 302. Outside such a bar the width is used as it is.
        for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
            if (qobject_cast<BillingBottomBar *>(up)) {
                const QMargins margins = up->layout() ? up->layout()->contentsMargins() : QMargins();
                return width + margins.left() + margins.right();
            }
        }
        return width;
    }

    // The send button's text may take two lines.
    int sendHeightAt(int width) const
    {
        // heightForWidth() answers -1 for a widget without such a dependency, which the maximum
        // with 48 and the size hint absorbs.
        return std::max({48, m_send->sizeHint().height(), m_send->heightForWidth(width)});
    }

    bool stackedAt(int width) const
    {
        // The width is converted by the display settings before the comparison, so the limit
        // follows the text size. At normal size a bar of 299 pixels stacks its buttons and one of
        // 300 does not.
        return DisplaySettings::instance().scaledWidth(barWidthAt(width)) < 300;
    }

    void place()
    {
        const int w = width();
        const int back = std::max(48, m_back->sizeHint().height());
        if (stackedAt(w)) {
            const int send = sendHeightAt(w);
            // In the stacked form the send button comes first on screen, and the tab order is set
            // to match. The other branch swaps both, so keyboard focus follows what is seen after
            // each change of arrangement.
            m_send->setGeometry(0, 0, w, send);
            m_back->setGeometry(0, send + 10, w, back);
            setTabOrder(m_send, m_back);
        } else {
            // The back button gets its natural width but never more than half. With 360 pixels and
            // a natural width of 110, it takes 0 to 110 and the send button starts at 122 with the
            // remaining 238.
            const int backWidth = std::min(w / 2, m_back->sizeHint().width());
            const int send = sendHeightAt(w - backWidth - 12);
            // Both buttons share the larger height, so that a send text on two lines does not
            // leave them uneven.
            const int height = std::max(back, send);
            m_back->setGeometry(0, 0, backWidth, height);
            m_send->setGeometry(backWidth + 12, 0, w - backWidth - 12, height);
            setTabOrder(m_back, m_send);
        }
        // Asks the parent layout for another height only when the present one does not match.
        // Without the condition every placement would trigger a further layout pass.
        if (heightForWidth(w) != height())
            updateGeometry();
    }

    // Both are children of this widget and live as long as it does.
    QPushButton *m_back;
    QPushButton *m_send;
};

} // namespace

// ---------------------------------------------------------------- layout classes

bool DunningDialog::layoutChanged() const
{
    // Compares the window's size classes with those the present tree was built for. The same
    // limits stand in rebuild() and must stay equal to these, or a resize would either miss a
    // change or rebuild again and again. Growing from 700 to 800 pixels changes nothing; going
    // from 890 to 910 crosses 900 and answers true.
    const QWidget *frame = window();
    const bool dialogFrame = frame->width() >= 600;
    const bool wide = frame->width() >= 900;
    const bool compact = frame->height() < 640 || DisplaySettings::instance().textScale() > 1.3;
    return dialogFrame != m_dialogFrame || wide != m_wide || compact != m_compact;
}

void DunningDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Before the first rebuild there is no tree to replace, and the class members hold no measured
    // frame yet. Afterwards only a crossed limit costs a rebuild, while other resizes are left to
    // the layouts.
    if (m_built && layoutChanged())
        rebuild();
}

void DunningDialog::paintEvent(QPaintEvent *)
{
    // The frame flag from the last rebuild decides, not the present width, so the background
    // matches the widgets that lie on it.
    if (m_dialogFrame) {
        paintDialogSurface(this);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

// ---------------------------------------------------------------- rebuild

void DunningDialog::rebuild()
{
    // Remember where the user was typing, so that a rebuild does not take the caret away.
    QString focusKey;
    // Stays -1 when the focus is not in a text editor; the restore below then sets the focus
    // without touching a caret.
    int cursor = -1;
    QWidget *focused = QApplication::focusWidget();
    // Has to run before the tree is taken apart, as the focused widget is only recognised while it
    // is still below m_root. Focus elsewhere, for example in another window, is left alone.
    if (focused && m_root && m_root->isAncestorOf(focused)) {
        // The focus sits in an inner editor that may have no key of its own, so the nearest
        // ancestor with a "dunning-" name is remembered. The new tree uses the same names, which
        // makes them the link between the old and the new field.
        for (QWidget *w = focused; w && w != m_root; w = w->parentWidget()) {
            if (w->objectName().startsWith(QLatin1String("dunning-"))) {
                focusKey = w->objectName();
                break;
            }
        }
        if (auto *line = qobject_cast<QLineEdit *>(focused))
            cursor = line->cursorPosition();
        else if (auto *edit = qobject_cast<QTextEdit *>(focused))
            cursor = edit->textCursor().position();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(focused))
            cursor = plain->textCursor().position();
    }
    // The value is read from the old scroll area while it still exists. On the first build there
    // is none and the member keeps what it had.
    if (m_scroll)
        m_scrollValue = m_scroll->verticalScrollBar()->value();

    // The completion list must not stay open for a field that leaves its place.
    if (m_emailField->popup())
        m_emailField->popup()->close();
    // The kept field outlives a locked letter.
    m_emailField->lineEdit()->setReadOnly(false);
    // The e-mail field is not created anew like the others, so its lock has to be set here in both
    // directions. lockDunningInputs() made its line read-only during a lock, which is why that is
    // undone just before.
    m_emailField->setEnabled(!isLocked());
    // These widgets are moved from the old tree to the dialog itself. Left where they are, they
    // would be deleted together with m_root. Hiding them keeps them from floating over the dialog
    // when the new tree has no place for them.
    for (QWidget *kept : {static_cast<QWidget *>(m_preview), static_cast<QWidget *>(m_emailField),
                          static_cast<QWidget *>(m_progress.data())}) {
        if (kept) {
            kept->hide();
            kept->setParent(this);
        }
    }
    if (m_root) {
        // Out of the tree at once (a click inside it may be running), deleted later.
        m_root->hide();
        // Without a parent the old tree is no longer found by name or painted, although it exists
        // until control returns to the event loop.
        m_root->setParent(nullptr);
        m_root->deleteLater();
    }
    // The progress view is kept across rebuilds only while sending. Deleting it here makes the
    // next send start with a fresh one from buildSendProgress().
    if (!m_sending && m_progress)
        delete m_progress.data();
    // The labels behind these pointers belonged to the old tree. They are cleared before building,
    // since each builder sets just the ones it creates and refreshDerived() treats null as not
    // shown.
    m_summaryLabels.clear();
    m_summaryHost = nullptr;
    m_grossHint = nullptr;
    m_interestDays = nullptr;
    m_salutation = nullptr;
    m_barAmount = nullptr;
    m_barRecipient = nullptr;
    m_subject = nullptr;
    m_customerAddress = nullptr;

    const QWidget *frame = window();
    // Classifies the window, not this widget. A window of 920 by 600 pixels is a wide dialog frame
    // in compact form: 920 passes both width limits, and 600 lies below 640. A text scale above
    // 1.3 makes it compact at any height.
    m_dialogFrame = frame->width() >= 600;
    m_wide = frame->width() >= 900;
    m_compact = frame->height() < 640 || DisplaySettings::instance().textScale() > 1.3;

    m_root = new QWidget(this);
    // Set again by buildScroll(), which both frames call.
    m_scroll = nullptr;
    auto *column = new QVBoxLayout(m_root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_outer->addWidget(m_root);
    if (m_dialogFrame)
        buildDialogFrame(column);
    else
        buildFullScreenFrame(column);
    // In a QDialog, push buttons are auto-default, so Enter in a text field would press one of
    // them. Switching this off for the whole new tree keeps Enter from moving on or sending by
    // accident.
    for (QPushButton *button : m_root->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // From here on resizeEvent() may rebuild.
    m_built = true;
    m_root->show();
    // A parent other than the dialog means that a builder has placed the widget in the new tree.
    // It then needs its own show(), because a widget hidden explicitly does not reappear with its
    // parent. One that was not placed stays hidden below the dialog.
    if (m_preview->parentWidget() != this)
        m_preview->show();
    if (m_emailField->parentWidget() != this)
        m_emailField->show();
    if (m_progress && m_progress->parentWidget() != this)
        m_progress->show();
    // The preview answer lives in members, so a rebuild neither loses it nor has to request it
    // again.
    m_preview->setState(m_previewAnswer, m_previewLoading, m_previewError);
    // The messages sat in the fields just discarded. Once the user has tried to go on, they are
    // produced again for the new fields; before that a fresh form stays free of errors.
    if (m_attempted)
        showAllMessages();
    // Needed after each build: the summary rows, hints and bar texts are created empty and get
    // their content only here.
    refreshDerived();

    if (m_scroll) {
        // The range of the new scroll bar is known only after layout, so the position is restored
        // from the event loop. The guarded pointer covers a further rebuild that has deleted this
        // area by then; the value is copied so that it belongs to this build.
        const QPointer<QScrollArea> scroll(m_scroll);
        const int value = m_scrollValue;
        QTimer::singleShot(0, this, [scroll, value] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(value);
        });
    }
    // While sending there are no inputs to return to. If the field has vanished, such as the
    // interest rate after its switch was turned off, the lookup finds nothing and the focus is not
    // set.
    if (!focusKey.isEmpty() && !m_sending) {
        if (auto *target = m_root->findChild<QWidget *>(focusKey)) {
            // The name may belong to a composite field that holds the real editor inside, so the
            // first editor below it receives the focus. When the named widget is itself a line or
            // text edit, it wins over anything found within.
            QWidget *input = target;
            if (auto *line = target->findChild<QLineEdit *>())
                input = line;
            else if (auto *edit = target->findChild<QTextEdit *>())
                input = edit;
            else if (auto *plain = target->findChild<QPlainTextEdit *>())
                input = plain;
            if (qobject_cast<QLineEdit *>(target) || qobject_cast<QTextEdit *>(target))
                input = target;
            input->setFocus(Qt::OtherFocusReason);
            if (cursor >= 0) {
                if (auto *line = qobject_cast<QLineEdit *>(input)) {
                    // The text can be shorter than before the rebuild, so the caret is limited to
                    // its end. With a caret remembered at 12 and a text of 8 characters it lands
                    // at 8.
                    line->setCursorPosition(std::min(cursor, int(line->text().size())));
                } else if (auto *edit = qobject_cast<QTextEdit *>(input)) {
                    QTextCursor caret = edit->textCursor();
                    // The character count of a text document includes the closing paragraph
                    // separator, so the last valid caret position is one less. An empty document
                    // counts 1 and gives position 0.
                    caret.setPosition(std::min(cursor, edit->document()->characterCount() - 1));
                    edit->setTextCursor(caret);
                }
            }
        }
    }
    update();
}

void DunningDialog::scrollToTopLater()
{
    // Clears the remembered value as well as moving the bar, so that the old position is not
    // carried on. The bar itself is moved later for the same reason as in rebuild().
    m_scrollValue = 0;
    const QPointer<QScrollArea> scroll(m_scroll);
    QTimer::singleShot(0, this, [scroll] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(0);
    });
}

void DunningDialog::showAllMessages()
{
    // Before the first build there are no fields to check.
    if (!m_root)
        return;
    // The message editor is a RichNotesField and is validated in a pass of its own. Both passes
    // only reach fields that exist now, so the step not shown gets no messages.
    AppTextField::validateAll(m_root);
    for (RichNotesField *notes : m_root->findChildren<RichNotesField *>())
        notes->validate();
}

// The texts that follow every edit: summaries, hints and the salutation.
void DunningDialog::refreshDerived()
{
    // An invoice brings its due date from the candidate map in ISO form, while a claim has the
    // typed date, converted first. Fee and open amount count as 0 while they cannot be read, so
    // the totals stay computable in the middle of typing. The rate is passed on as optional.
    const DunningAmounts amounts = dunningAmounts(
        m_candidate ? asString(m_candidate->value(QLatin1String("dueDate"))) : dateInputToIso(m_claimDueDate),
        m_interestEnabled, parseDecimalInput(m_interestRate), parseDecimalInput(m_fee).value_or(0),
        parseDecimalInput(m_openAmount).value_or(0));
    const QString money = currency();
    const QString total = formatMoney(amounts.total, money);

    // The labels are held in guarded pointers, so one deleted in the meantime is skipped. Each
    // carries its own flag for naming the recipient: the dialog's action row does, while the
    // full-screen bar has a separate line for it.
    for (const QPointer<QLabel> &label : std::as_const(m_summaryLabels)) {
        if (!label)
            continue;
        const bool withRecipient = label->property("withRecipient").toBool();
        QString html = QStringLiteral("<b style=\"color:#081331\">") + dunningEscaped(total) +
                       QStringLiteral("</b> bis ") + dunningEscaped(formatDateInput(m_deadline));
        const QString recipient = m_recipientEmail.trimmed();
        // The recipient is named only on the delivery step, for e-mail and once an address has
        // been typed; a leftover address does not show up after switching to PDF.
        if (withRecipient && m_step == 1 && m_delivery == QLatin1String("EMAIL") && !recipient.isEmpty())
            html += QStringLiteral(" an <b style=\"color:#081331\">") + dunningEscaped(recipient) +
                    QStringLiteral("</b>");
        label->setText(html);
        // The label text is rich text with tags, so assistive technology gets the same sentence in
        // plain form.
        label->setAccessibleName(runningSummary(withRecipient));
    }
    if (m_barRecipient) {
        const QString recipient = m_recipientEmail.trimmed();
        // The bar shows this line only on the delivery step, so unlike the summary above it needs
        // no check of the step.
        const bool shown = m_delivery == QLatin1String("EMAIL") && !recipient.isEmpty();
        m_barRecipient->setText(QStringLiteral("an ") + recipient);
        m_barRecipient->setVisible(shown);
    }
    if (m_barAmount)
        m_barAmount->setText(total);
    if (m_grossHint) {
        const std::optional<double> entered = parseDecimalInput(m_openAmount);
        const double gross = grossAmount().value_or(0);
        // The hint with the invoice amount appears only when the typed amount departs from it by
        // half a cent or more. For an invoice of 100.00, typing 99.99 shows it, while 100.00 or an
        // unreadable text hides it.
        const bool differs = entered && std::abs(*entered - gross) >= 0.005;
        m_grossHint->setText(QStringLiteral("Rechnung: ") + formatMoney(gross, money));
        m_grossHint->setVisible(differs);
    }
    if (m_interestDays) {
        const QString due = m_candidate ? asString(m_candidate->value(QLatin1String("dueDate")))
                                        : dateInputToIso(m_claimDueDate);
        // Without a readable due date a number of days would mean nothing, so the line is hidden
        // instead of showing one.
        const bool known = parseIsoDate(due).has_value();
        m_interestDays->setText(dunningDaysText(amounts.interestDays) + QStringLiteral(" seit Fälligkeit"));
        m_interestDays->setVisible(known);
    }
    if (m_salutation)
        m_salutation->setText(salutation() + QLatin1Char(','));
    if (m_customerAddress) {
        const QString address =
            m_claimCustomer
                ? dunningCustomerAddress(*m_claimCustomer).replace(QLatin1Char('\n'), QStringLiteral(", "))
                : QString();
        // For a claim with a chosen customer the address is joined to one line with commas.
        // Without a customer it is empty and the label gives up its space.
        m_customerAddress->setText(address);
        m_customerAddress->setVisible(!address.isEmpty());
    }
    if (m_subject) {
        const QString subject = m_previewAnswer
                                    ? asString(m_previewAnswer->value(QLatin1String("subject"))).trimmed()
                                    : QString();
        // The parent of the value is hidden, not just the value, so that no empty subject row is
        // left while the preview has no answer yet.
        if (auto *value = m_subject->parentWidget())
            value->setVisible(!subject.isEmpty());
        m_subject->setText(subject);
    }
    if (m_summaryHost) {
        QLayout *rows = m_summaryHost->layout();
        // The rows are replaced on every refresh because their number changes with the interest
        // switch. The layout gives up each item it returns, so the item is deleted here, while the
        // widget is detached at once and deleted later.
        while (QLayoutItem *item = rows->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
            }
            delete item;
        }
        const auto addRow = [this, rows](const QString &label, double value, const QString &detail,
                                         bool divider, bool emphasised, const QString &key) {
            BillingAmountRow::Options options;
            options.label = label;
            options.value = formatMoney(value, currency());
            options.detail = detail;
            options.topDivider = divider;
            options.dividerColor = colors::tintBorder;
            options.emphasised = emphasised;
            options.valueKey = key;
            rows->addWidget(new BillingAmountRow(options, m_summaryHost));
        };
        // The figures come from the shared calculation and not from the fields, so they agree with
        // the total. The first row has no divider above it; the following ones do.
        addRow(isClaim() ? QStringLiteral("Betrag") : QStringLiteral("Offener Betrag"), amounts.openAmount,
               QString(), false, false, QStringLiteral("dunning-summary-open"));
        addRow(QStringLiteral("Mahnspesen"), amounts.fee, QString(), true, false,
               QStringLiteral("dunning-summary-fee"));
        if (m_interestEnabled) {
            // The detail names the rate and the days behind the interest. With a rate of 0 or one
            // not readable, the row stays but without that explanation.
            const QString detail = amounts.interestRate > 0
                                       ? formatDunningInterestRate(amounts.interestRate) +
                                             QStringLiteral(" % p. a. für ") +
                                             dunningDaysText(amounts.interestDays)
                                       : QString();
            addRow(QStringLiteral("Verzugszinsen"), amounts.interest, detail, true, false,
                   QStringLiteral("dunning-summary-interest"));
        }
        const std::optional<QDate> deadline = parseFlexibleDate(m_deadline);
        // The deadline is repeated next to the total once it can be read as a date. While it is
        // incomplete, only the amount is shown.
        addRow(QStringLiteral("Gesamtforderung"), amounts.total,
               deadline ? QStringLiteral("zahlbar bis ") + deadline->toString(QStringLiteral("dd.MM.yyyy"))
                        : QString(),
               true, true, QStringLiteral("dunning-total"));
    }
}

QString DunningDialog::runningSummary(bool withRecipient) const
{
    // Computes the amounts with the same inputs as refreshDerived(). The two must be changed
    // together, or the spoken summary would differ from the visible one.
    const DunningAmounts amounts = dunningAmounts(
        m_candidate ? asString(m_candidate->value(QLatin1String("dueDate"))) : dateInputToIso(m_claimDueDate),
        m_interestEnabled, parseDecimalInput(m_interestRate), parseDecimalInput(m_fee).value_or(0),
        parseDecimalInput(m_openAmount).value_or(0));
    QString text =
        formatMoney(amounts.total, currency()) + QStringLiteral(" bis ") + formatDateInput(m_deadline);
    const QString recipient = m_recipientEmail.trimmed();
    if (withRecipient && m_step == 1 && m_delivery == QLatin1String("EMAIL") && !recipient.isEmpty())
        text += QStringLiteral(" an ") + recipient;
    return text;
}

QString DunningDialog::overdueText() const
{
    // Claims have no candidate and so no overdue text. Callers take the empty answer as a sign to
    // leave out the highlighted part altogether.
    if (!m_candidate)
        return {};
    const qint64 days = asInt(m_candidate->value(QLatin1String("overdueDays")));
    // An invoice due today or later has a count below 1 and is not called overdue.
    if (days < 1)
        return {};
    return QStringLiteral("seit ") + customerDayCountText(days) + QStringLiteral(" überfällig");
}

// ---------------------------------------------------------------- frames

QScrollArea *DunningDialog::buildScroll(QWidget *body, const QMargins &margins)
{
    // Stores the area in the member as well as returning it, since rebuild() and
    // scrollToTopLater() need it for the scroll position.
    m_scroll = createDialogBodyScroll(body, margins, QStringLiteral("dunning-dialog-scroll"), m_root);
    return m_scroll;
}

void DunningDialog::buildDialogFrame(QVBoxLayout *column)
{
    // In the compact form the header is left out here and put at the top of the scrolled content
    // by buildContent(), so that a low window keeps its height for the fields.
    if (!m_compact) {
        column->addWidget(buildDialogHeader());
        column->addWidget(new HorizontalDivider(1, m_root));
    }
    column->addWidget(buildScroll(buildContent(), QMargins(24, 20, 24, 24)), 1);
    // While sending there is nothing to choose, so the divider and the action row are not built at
    // all.
    if (!m_sending) {
        column->addWidget(new HorizontalDivider(1, m_root));
        column->addWidget(buildDialogActions());
    }
}

void DunningDialog::buildFullScreenFrame(QVBoxLayout *column)
{
    BillingFlowHeader::Options header;
    header.title = dunningLevelLabel(m_level);
    if (!m_compact) {
        header.subtitle = headerSubtitle();
        header.highlight = overdueText();
        header.highlightColor = kDunningAlertRed;
        // The step indicator is dropped during sending, where the content is the progress view and
        // belongs to neither step.
        if (!m_sending)
            header.stepHeader = new AppStepHeader(
                m_step + 1, 2, m_step == 0 ? QStringLiteral("Mahnung") : QStringLiteral("Versand"));
    }
    // Without this callback the header cannot close the dialog, which must not happen while a
    // request is running.
    if (!m_sending)
        header.onClose = [this] { reject(); };
    auto *bar = new BillingFlowHeader(std::move(header), m_root);
    bar->setObjectName(QStringLiteral("dunning-flow-header"));
    bar->closeButton()->setObjectName(QStringLiteral("dunning-dialog-close"));
    column->addWidget(bar);
    // Very narrow windows get smaller side margins to leave room for the fields: 12 pixels at a
    // width of 340, 16 from 360 on.
    const int side = window()->width() < 360 ? 12 : 16;
    column->addWidget(buildScroll(buildContent(), QMargins(side, 16, side, 24)), 1);
    if (!m_sending)
        column->addWidget(buildBottomBar());
}

QWidget *DunningDialog::buildDialogHeader()
{
    auto *header = new QWidget(m_root);
    header->setObjectName(QStringLiteral("dunning-dialog-header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 18, 16, 16);
    row->setSpacing(14);
    row->addWidget(new IconView(IconKind::warning, 26, colors::amber, header), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextLabel *title = dunningText(dunningLevelLabel(m_level), 20, 700, colors::ink, header);
    title->setObjectName(QStringLiteral("dunning-dialog-title"));
    setHeadingRole(title);
    texts->addWidget(title);
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    TextLabel *subtitle = dunningText(headerSubtitle(), 14, 400, colors::muted, header);
    subtitle->setObjectName(QStringLiteral("dunning-dialog-subtitle"));
    subtitle->setMaxLines(1);
    // With the horizontal hint ignored, a long subtitle cannot widen the dialog; it takes the
    // space the stretch gives it and stays on one line.
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(subtitle, 1);
    const QString overdue = overdueText();
    if (!overdue.isEmpty()) {
        line->setSpacing(4);
        line->addWidget(dunningText(QStringLiteral("·"), 14, 400, colors::muted, header));
        TextLabel *highlight = dunningText(overdue, 14, 600, kDunningAlertRed, header);
        highlight->setObjectName(QStringLiteral("dunning-dialog-overdue"));
        highlight->setMaxLines(1);
        line->addWidget(highlight, 0);
        // The subtitle gives way first.
        subtitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The free space moves from the subtitle to the end of the line. The dot and the overdue
        // text then follow the subtitle directly instead of being pushed to the right edge.
        line->addStretch(1);
        line->setStretch(0, 0);
    }
    texts->addLayout(line);
    row->addLayout(texts, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("dunning-dialog-close"));
    close->setIcon(kitIcon(Icon(IconKind::close), colors::muted));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(40, 40);
    close->setToolTip(plainToolTip(QStringLiteral("Schließen")));
    close->setAccessibleName(QStringLiteral("Schließen"));
    // The close button stays visible while sending, so the header keeps its shape, but it does
    // nothing until the request has ended.
    close->setEnabled(!m_sending);
    connect(close, &QToolButton::clicked, this, &DunningDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget *DunningDialog::buildStepper()
{
    auto *stepper = new QWidget;
    stepper->setObjectName(QStringLiteral("dunning-stepper"));
    stepper->setAccessibleName(QStringLiteral("Schritt ") + QString::number(m_step + 1) +
                               QStringLiteral(" von 2"));
    auto *row = new QHBoxLayout(stepper);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(10);
    const QStringList labels{QStringLiteral("Mahnung"), QStringLiteral("Versand")};
    for (int index = 0; index < 2; ++index) {
        if (index == 1) {
            auto *divider = new HorizontalDivider(1, stepper);
            divider->setMinimumWidth(24);
            row->addWidget(divider, 1, Qt::AlignVCenter);
        }
        // Steps count from 0 in the member and from 1 on screen. On the delivery step m_step is 1:
        // circle 1 is done with a check mark, circle 2 is current and bold.
        const bool current = index == m_step;
        const bool done = index < m_step;
        row->addWidget(new DunningStepCircle(index + 1, current, done, stepper));
        TextLabel *label = dunningText(labels.at(index), 14, current ? 700 : 600,
                                       current ? colors::ink : colors::muted, stepper);
        label->setObjectName(QStringLiteral("dunning-step-") + QString::number(index + 1));
        row->addWidget(label);
    }
    // The connecting line has stretch 1 and this space 2, so the line takes a third of the free
    // width and the steps stay on the left.
    row->addStretch(2);
    return stepper;
}

QPushButton *DunningDialog::buildSendButton()
{
    const bool email = m_delivery == QLatin1String("EMAIL");
    QPushButton *button = createButton(sendButtonText(), ButtonVariant::filled,
                                       email ? std::optional<IconKind>(IconKind::send) : std::nullopt);
    // createButton() takes only icons of the kit, and the PDF symbol is a document icon, so it is
    // set afterwards.
    if (!email)
        button->setIcon(kitIcon(Icon(DocumentFileIcon::pdf), colors::white));
    button->setObjectName(QStringLiteral("dunning-send"));
    button->setMinimumHeight(48);
    connect(button, &QPushButton::clicked, this, &DunningDialog::send);
    return button;
}

QPushButton *DunningDialog::buildPdfPreviewButton()
{
    QPushButton *button = createButton(QStringLiteral("Mahnschreiben ansehen"), ButtonVariant::outlined);
    button->setObjectName(QStringLiteral("dunning-pdf-preview"));
    button->setMinimumHeight(44);
    auto *busy = new ButtonBusyState(button);
    // The idle icon is handed over before the busy state is applied. Since m_pdfLoading is a
    // member, a rebuild in the middle of loading yields a button that is busy again.
    busy->setIdleIcon(kitIcon(Icon(IconKind::eye), colors::primary));
    busy->setBusy(m_pdfLoading);
    connect(button, &QPushButton::clicked, this, &DunningDialog::showPdfPreview);
    return button;
}

QWidget *DunningDialog::buildDialogActions()
{
    auto *actions = new QWidget(m_root);
    actions->setObjectName(QStringLiteral("dunning-dialog-actions"));
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(24, 14, 24, 16);
    row->setSpacing(12);
    QLabel *summary = dunningRichLine(actions, QStringLiteral("dunning-running-summary"));
    summary->setProperty("withRecipient", true);
    // The summary takes what the buttons leave over and wraps there, so a long recipient never
    // pushes the buttons out of the row.
    summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_summaryLabels.append(summary);
    row->addWidget(summary, 1);
    if (m_step == 0) {
        QPushButton *cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined);
        cancel->setObjectName(QStringLiteral("dunning-cancel"));
        cancel->setMinimumHeight(48);
        connect(cancel, &QPushButton::clicked, this, &DunningDialog::reject);
        row->addWidget(cancel);
        QPushButton *next =
            createButton(QStringLiteral("Weiter"), ButtonVariant::filled, IconKind::arrowForward);
        next->setObjectName(QStringLiteral("dunning-next"));
        next->setMinimumHeight(48);
        // The reversed direction places the arrow behind the word.
        next->setLayoutDirection(Qt::RightToLeft);
        connect(next, &QPushButton::clicked, this, &DunningDialog::next);
        row->addWidget(next);
    } else {
        QPushButton *back = createButton(QStringLiteral("Zurück"), ButtonVariant::outlined);
        back->setObjectName(QStringLiteral("dunning-back"));
        back->setMinimumHeight(48);
        connect(back, &QPushButton::clicked, this, &DunningDialog::back);
        row->addWidget(back);
        row->addWidget(buildSendButton());
    }
    return actions;
}

QWidget *DunningDialog::buildBottomBar()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (m_step == 0) {
        auto *amount = new BillingBarAmount(QStringLiteral("Gesamtforderung"), QString(), content);
        // Only the amount part is kept; its text is empty until refreshDerived() sets the total.
        m_barAmount = amount->amountWidget();
        m_barAmount->setObjectName(QStringLiteral("dunning-bar-total"));
        QPushButton *next =
            createButton(QStringLiteral("Weiter"), ButtonVariant::filled, IconKind::arrowForward);
        next->setObjectName(QStringLiteral("dunning-next"));
        next->setMinimumHeight(48);
        next->setLayoutDirection(Qt::RightToLeft);
        connect(next, &QPushButton::clicked, this, &DunningDialog::next);
        column->addWidget(new BillingBarRow(amount, next, content));
    } else {
        // An open on-screen keyboard leaves little height, so the summary and recipient lines are
        // omitted and just the buttons remain. m_barRecipient then stays null, which
        // refreshDerived() accepts. The state is read at build time, so a change shows only after
        // a rebuild.
        if (!OnScreenKeyboard::instance().isOpen()) {
            QLabel *summary = dunningRichLine(content, QStringLiteral("dunning-running-summary"));
            summary->setProperty("withRecipient", false);
            m_summaryLabels.append(summary);
            column->addWidget(summary);
            m_barRecipient = dunningText(QString(), 14, 700, colors::ink, content);
            m_barRecipient->setObjectName(QStringLiteral("dunning-bar-recipient"));
            m_barRecipient->setMaxLines(1);
            m_barRecipient->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            column->addWidget(m_barRecipient);
        }
        QPushButton *back = createButton(QStringLiteral("Zurück"), ButtonVariant::outlined);
        back->setObjectName(QStringLiteral("dunning-back"));
        back->setMinimumHeight(48);
        connect(back, &QPushButton::clicked, this, &DunningDialog::back);
        // DunningBarButtons takes over both buttons and decides itself whether they stand side by
        // side or stacked.
        column->addWidget(new DunningBarButtons(back, buildSendButton(), content));
    }
    auto *bar = new BillingBottomBar(content, m_root);
    bar->setObjectName(QStringLiteral("dunning-bottom-bar"));
    return bar;
}

QWidget *DunningDialog::buildSendProgress()
{
    int minHeight = 300;
    if (!m_dialogFrame)
        minHeight = std::max(300, height() - 120 - 40);
    else
        minHeight = std::max(300, height() - 100 - 44);
    // Created once per send. Later rebuilds reuse the same view, so a resize does not restart its
    // display, and only its minimum height is adjusted below. For PDF delivery the recipient is
    // empty.
    if (!m_progress) {
        const QString recipient =
            m_delivery == QLatin1String("EMAIL") ? m_recipientEmail.trimmed() : QString();
        m_progress =
            new DocumentEmailSendProgress(dunningLevelLabel(m_level) + QStringLiteral(" wird gesendet"),
                                          recipient, dunningSendingSteps(isClaim()), minHeight, this);
        m_progress->setObjectName(QStringLiteral("dunning-send-progress"));
        // A view created after the request was already answered starts in the finished state.
        m_progress->setSent(m_sent);
    }
    m_progress->setMinHeight(minHeight);
    return m_progress;
}

QWidget *DunningDialog::buildContent()
{
    // Sending replaces the whole content. The steps are not built, so the e-mail field and the
    // preview remain hidden children of the dialog.
    if (m_sending)
        return buildSendProgress();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (m_compact) {
        if (m_dialogFrame) {
            QWidget *header = buildDialogHeader();
            // The header was made as a child of m_root for its usual place above the scroll area.
            // Here it scrolls with the content, whose margins already apply, so its own are
            // removed.
            header->setParent(content);
            header->layout()->setContentsMargins(0, 0, 0, 0);
            column->addWidget(header);
            column->addWidget(new HorizontalDivider(1, content));
        } else {
            auto *lines = new QVBoxLayout;
            lines->setSpacing(2);
            TextLabel *subtitle = dunningText(headerSubtitle(), 14, 400, colors::muted, content);
            subtitle->setObjectName(QStringLiteral("dunning-dialog-subtitle"));
            lines->addWidget(subtitle);
            const QString overdue = overdueText();
            if (!overdue.isEmpty()) {
                TextLabel *highlight = dunningText(overdue, 14, 600, kDunningAlertRed, content);
                highlight->setObjectName(QStringLiteral("dunning-dialog-overdue"));
                lines->addWidget(highlight);
            }
            column->addLayout(lines);
            column->addWidget(new AppStepHeader(
                m_step + 1, 2, m_step == 0 ? QStringLiteral("Mahnung") : QStringLiteral("Versand"), content));
        }
    }
    if (m_dialogFrame) {
        QWidget *stepper = buildStepper();
        stepper->setParent(content);
        column->addWidget(stepper);
    }
    // The error is a member and not bound to a widget, so it survives rebuilds until it is reset.
    if (m_error) {
        auto *alert = new DocumentEmailAlert(FeedbackSeverity::error, *m_error, content);
        alert->setObjectName(QStringLiteral("dunning-dialog-error"));
        column->addWidget(alert);
    }
    if (isLocked()) {
        auto *note = new DocumentEmailAlert(FeedbackSeverity::warning, m_request->heldNote(), content);
        note->setObjectName(QStringLiteral("dunning-dialog-unknown-outcome"));
        column->addWidget(note);
    }
    QWidget *step = m_step == 0 ? buildLetterStep() : buildDeliveryStep();
    step->setParent(content);
    // Must come after the step is complete, because only inputs that already exist are locked. The
    // notices above and the buttons of the frame lie outside the step, so closing and repeating
    // the request remain possible.
    if (isLocked())
        lockDunningInputs(step);
    column->addWidget(step);
    column->addStretch();
    return content;
}

// ---------------------------------------------------------------- letter step

QWidget *DunningDialog::buildLetterStep()
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("dunning-letter-step"));
    // The cards are collected in a layout without an owner. Whether it stands beside the summary
    // or above it is decided at the end, and the widgets get their parent once it is added there.
    auto *cards = new QVBoxLayout;
    cards->setSpacing(16);

    // Only a claim asks for recipient, title and due date; for an invoice these come with the
    // candidate.
    if (isClaim()) {
        QList<QWidget *> children;
        AppTextFieldOptions name;
        name.label = QStringLiteral("Wer wird gemahnt?");
        name.hint = QStringLiteral("Kunde wählen oder Namen eingeben");
        name.capitalization = FieldCapitalization::words;
        name.key = QStringLiteral("dunning-recipient-name");
        name.validator = [](const QString &text) { return dunningRecipientNameError(text); };
        // The name has a handler of its own instead of a plain assignment like the other fields.
        name.onChanged = [this](const QString &text) { onRecipientNameChanged(text); };
        auto *nameField = new AppTextField(name);
        nameField->setText(m_recipientName);
        auto *nameBlock = new QWidget;
        auto *nameColumn = new QVBoxLayout(nameBlock);
        nameColumn->setContentsMargins(0, 0, 0, 0);
        nameColumn->setSpacing(4);
        nameColumn->addWidget(nameField);
        auto *linkRow = new QHBoxLayout;
        linkRow->setSpacing(12);
        m_customerAddress = dunningText(QString(), 13, 400, colors::muted, nameBlock);
        m_customerAddress->setObjectName(QStringLiteral("dunning-customer-address"));
        m_customerAddress->setMaxLines(2);
        m_customerAddress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        linkRow->addWidget(m_customerAddress, 1);
        QPushButton *pick =
            createButton(QStringLiteral("Kunde wählen"), ButtonVariant::text, IconKind::person);
        pick->setObjectName(QStringLiteral("dunning-pick-customer"));
        connect(pick, &QPushButton::clicked, this, &DunningDialog::pickCustomer);
        linkRow->addWidget(pick, 0, Qt::AlignRight | Qt::AlignTop);
        nameColumn->addLayout(linkRow);
        children.append(nameBlock);

        // A chosen customer brings an address, which is shown in grey below the name, so the free
        // address field is offered only without one.
        if (!m_claimCustomerId) {
            AppTextFieldOptions address;
            address.label = QStringLiteral("Adresse (optional)");
            address.keyboardType = FieldKeyboardType::multiline;
            address.maxLines = 4;
            address.key = QStringLiteral("dunning-recipient-address");
            address.validator = [](const QString &text) { return dunningRecipientAddressError(text); };
            address.onChanged = [this](const QString &text) {
                m_recipientAddress = text;
                letterEdited();
            };
            auto *addressField = new AppTextField(address);
            addressField->setText(m_recipientAddress);
            // The field accepts up to four lines but starts at a fixed height of two lines plus 28
            // pixels, measured in its own font so that it follows the text size.
            if (QPlainTextEdit *edit = addressField->textEdit())
                edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 28);
            children.append(addressField);
        }

        AppTextFieldOptions title;
        title.label = QStringLiteral("Forderung");
        title.hint = QStringLiteral("z. B. Mietrückstand März 2026");
        title.key = QStringLiteral("dunning-claim-title");
        title.maxLength = 160;
        title.showCounter = true;
        title.capitalization = FieldCapitalization::sentences;
        title.validator = [](const QString &text) { return dunningClaimTitleError(text); };
        title.onChanged = [this](const QString &text) {
            m_claimTitle = text;
            letterEdited();
        };
        auto *titleField = new AppTextField(title);
        titleField->setText(m_claimTitle);
        children.append(titleField);

        AustrianDateFieldOptions due;
        due.label = QStringLiteral("Fällig seit");
        due.key = QStringLiteral("dunning-claim-due-date");
        due.validator = [](const QString &text) { return dunningClaimDueDateError(text); };
        due.onChanged = [this](const QString &text) {
            m_claimDueDate = text;
            letterEdited();
        };
        auto *dueField = new AustrianDateField(due);
        dueField->setText(m_claimDueDate);
        children.append(dueField);
        cards->addWidget(new BillingSectionCard(QStringLiteral("Empfänger und Forderung"), children, 12));
    }

    {
        QList<QWidget *> children;
        auto *levelBlock = new QWidget;
        auto *levelColumn = new QVBoxLayout(levelBlock);
        levelColumn->setContentsMargins(0, 0, 0, 0);
        levelColumn->setSpacing(6);
        levelColumn->addWidget(dunningText(QStringLiteral("Stufe"), 13, 600, colors::caption, levelBlock));
        auto *choice = new AppComboBox(levelBlock);
        choice->setObjectName(QStringLiteral("dunning-level"));
        choice->setAccessibleName(QStringLiteral("Stufe"));
        choice->setMinimumHeight(44);
        for (const QLatin1String level : {paymentReminderLevel, firstDunningLevel, finalDunningLevel}) {
            // The entry shows the label and carries the level itself as data. The handler below
            // reads the data, so labels can change without affecting what is stored.
            choice->addItem(dunningLevelLabel(QString(level)), QString(level));
            if (m_level == level)
                choice->setCurrentIndex(choice->count() - 1);
        }
        // Connected after the current entry has been selected; otherwise building the step would
        // itself report a changed level and cause another rebuild.
        connect(choice, &QComboBox::currentIndexChanged, this, [this, choice](int index) {
            const QString level = choice->itemData(index).toString();
            // After the choice has ended: the change rebuilds the step.
            QTimer::singleShot(0, this, [this, level] { changeLevel(level); });
        });
        levelColumn->addWidget(choice);
        if (m_candidate) {
            const QString last = asString(m_candidate->value(QLatin1String("lastLevel")));
            // The hint about the previous notice needs a recorded level; its date is added only
            // when there is one.
            if (!last.isEmpty()) {
                QString hint = QStringLiteral("Zuletzt: ") + dunningLevelLabel(last);
                const QString lastDate = asString(m_candidate->value(QLatin1String("lastNoticeDate")));
                if (!lastDate.isEmpty())
                    hint += QStringLiteral(" am ") + formatDate(lastDate);
                auto *hintLabel = new BillingHintText(hint, colors::muted, levelBlock);
                hintLabel->setObjectName(QStringLiteral("dunning-last-level"));
                levelColumn->addWidget(hintLabel);
            }
        }
        children.append(levelBlock);

        AustrianDateFieldOptions deadline;
        deadline.label = QStringLiteral("Zahlbar bis");
        deadline.key = QStringLiteral("dunning-deadline");
        deadline.validator = [](const QString &text) { return dunningDeadlineError(text); };
        deadline.onChanged = [this](const QString &text) {
            m_deadline = text;
            letterEdited();
        };
        auto *deadlineField = new AustrianDateField(deadline);
        deadlineField->setText(m_deadline);
        children.append(deadlineField);

        // The quick picks count from today, held in a field nobody sees.
        auto *todayHolder = new QLineEdit(m_today, step);
        todayHolder->hide();
        DateOffsetQuickSelectOptions quick;
        quick.key = QStringLiteral("dunning-deadline-quick");
        // The callback belongs to another widget than the field it reads, so the field is guarded
        // in case it goes first during a rebuild.
        const QPointer<AustrianDateField> deadlineGuard(deadlineField);
        quick.onSelected = [this, deadlineGuard](int) {
            if (!deadlineGuard)
                return;
            // Takes over the text the quick pick has put into the deadline field, so that the
            // member and the field agree before the edit is reported.
            m_deadline = deadlineGuard->text();
            letterEdited();
        };
        children.append(new DateOffsetQuickSelect(QStringLiteral("Frist"), todayHolder,
                                                  deadlineField->lineEdit(), {7, 10, 14}, quick));
        cards->addWidget(new BillingSectionCard(QStringLiteral("Stufe und Frist"), children, 16));
    }

    {
        QList<QWidget *> children;
        auto *openBlock = new QWidget;
        auto *openColumn = new QVBoxLayout(openBlock);
        openColumn->setContentsMargins(0, 0, 0, 0);
        openColumn->setSpacing(0);
        DecimalTextFieldOptions open;
        open.label = isClaim() ? QStringLiteral("Betrag") : QStringLiteral("Offener Betrag");
        open.key = QStringLiteral("dunning-open-amount");
        open.prefix = QStringLiteral("€ ");
        open.minFractionDigits = 2;
        const std::optional<double> gross = grossAmount();
        const QString money = currency();
        // Gross amount and currency are copied into the validator when the step is built. They
        // stay as they are for the life of the field, and without a gross amount there is no upper
        // limit.
        open.validator = [gross, money](const QString &text) {
            return dunningOpenAmountError(text, gross, money);
        };
        open.onChanged = [this](const QString &text) {
            m_openAmount = text;
            letterEdited();
        };
        auto *openField = new DecimalTextField(open, openBlock);
        openField->setText(m_openAmount);
        openColumn->addWidget(openField);
        // Only an invoice has an amount to compare with. The hint is created empty, and
        // refreshDerived() decides whether it shows.
        if (m_candidate) {
            m_grossHint = new BillingHintText(QString(), colors::muted, openBlock);
            m_grossHint->setObjectName(QStringLiteral("dunning-gross-hint"));
            openColumn->addWidget(m_grossHint);
        }
        DecimalTextFieldOptions fee;
        fee.label = QStringLiteral("Mahnspesen");
        fee.key = QStringLiteral("dunning-fee");
        fee.prefix = QStringLiteral("€ ");
        fee.minFractionDigits = 2;
        fee.validator = [](const QString &text) { return validateDunningFee(text); };
        fee.onChanged = [this](const QString &text) {
            m_fee = text;
            letterEdited();
        };
        auto *feeField = new DecimalTextField(fee);
        feeField->setText(m_fee);
        // Shows that an empty fee is allowed and counts as none, which matches the 0 used in the
        // totals.
        feeField->lineEdit()->setPlaceholderText(QStringLiteral("0,00"));
        children.append(new BillingFieldPair(openBlock, feeField, 12, 300));

        auto *interest = new DunningInterestSwitch(QStringLiteral("Verzugszinsen verrechnen"),
                                                   QStringLiteral("Vom Tag nach der Fälligkeit bis heute"),
                                                   m_interestEnabled, nullptr);
        interest->setObjectName(QStringLiteral("dunning-interest-switch"));
        // The initial state went in through the constructor, so this reports only changes made by
        // the user. Flag and totals are updated at once; the rebuild waits because it removes the
        // very switch whose click is still being handled.
        connect(interest, &QAbstractButton::toggled, this, [this](bool on) {
            m_interestEnabled = on;
            letterEdited();
            // The rate field comes and goes with the switch; after this click has ended.
            QTimer::singleShot(0, this, [this] { rebuild(); });
        });
        children.append(interest);

        // The typed rate stays in its member while the field is absent, so switching interest off
        // and on again brings it back.
        if (m_interestEnabled) {
            auto *rateBlock = new QWidget;
            auto *rateColumn = new QVBoxLayout(rateBlock);
            rateColumn->setContentsMargins(0, 0, 0, 0);
            rateColumn->setSpacing(0);
            DecimalTextFieldOptions rate;
            rate.label = QStringLiteral("Zinssatz");
            rate.key = QStringLiteral("dunning-interest-rate");
            rate.suffix = QStringLiteral("% p. a.");
            rate.maxFractionDigits = 3;
            rate.validator = [](const QString &text) { return dunningInterestRateError(text); };
            rate.onChanged = [this](const QString &text) {
                m_interestRate = text;
                letterEdited();
            };
            auto *rateField = new DecimalTextField(rate, rateBlock);
            rateField->setText(m_interestRate);
            rateColumn->addWidget(rateField);
            m_interestDays = new BillingHintText(QString(), colors::muted, rateBlock);
            m_interestDays->setObjectName(QStringLiteral("dunning-interest-days"));
            rateColumn->addWidget(m_interestDays);
            children.append(rateBlock);
        }
        cards->addWidget(new BillingSectionCard(QStringLiteral("Beträge"), children, 12));
    }

    {
        QList<QWidget *> children;
        auto *salutationValue =
            new BillingLabeledValue(QStringLiteral("Anrede"), salutation() + QLatin1Char(','));
        m_salutation = salutationValue->valueWidget();
        m_salutation->setObjectName(QStringLiteral("dunning-salutation"));
        children.append(salutationValue);
        RichNotesFieldOptions text;
        text.label = QStringLiteral("Text");
        text.key = QStringLiteral("dunning-message");
        text.minLines = 5;
        text.maxMarkupLength = 4000;
        // The text itself lives in the m_message controller, which is passed to the editor and
        // kept across rebuilds, so the handler ignores its argument. The limit of 4000 equals the
        // default that dunningLetterValid() checks and should change together with it.
        text.onChanged = [this](const QString &) { letterEdited(); };
        children.append(new RichNotesField(m_message, text));
        children.append(new BillingHintText(
            QStringLiteral("Betrag und Frist stehen im Schreiben automatisch unter dem Text."),
            colors::muted));
        cards->addWidget(new BillingSectionCard(QStringLiteral("Mahntext"), children, 16));
    }

    QWidget *summary = buildSummaryPanel();
    // In a wide window the summary stands beside the cards, which get three fifths of the width.
    // The stretch below it keeps it at the top instead of centred. Otherwise it follows the last
    // card.
    if (m_wide) {
        auto *row = new QHBoxLayout(step);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(20);
        row->addLayout(cards, 3);
        auto *side = new QVBoxLayout;
        side->addWidget(summary);
        side->addStretch();
        row->addLayout(side, 2);
    } else {
        auto *column = new QVBoxLayout(step);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addLayout(cards);
        column->addWidget(summary);
    }
    return step;
}

QWidget *DunningDialog::buildSummaryPanel()
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = new BillingSectionTitle(QStringLiteral("Zusammenfassung"), std::nullopt, inner);
    column->addWidget(title);
    m_summaryHost = new QWidget(inner);
    // The host needs its layout from the start, even without rows, because refreshDerived() fills
    // and empties exactly this layout.
    auto *rows = new QVBoxLayout(m_summaryHost);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addWidget(m_summaryHost);
    column->addSpacing(4);
    column->addWidget(buildPdfPreviewButton());
    auto *panel = new BillingTintedPanel(inner, QMargins(16, 16, 16, 16));
    panel->setObjectName(QStringLiteral("dunning-summary"));
    return panel;
}

// ---------------------------------------------------------------- delivery step

QWidget *DunningDialog::buildDeliveryStep()
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("dunning-delivery-step"));
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new BillingSectionTitle(QStringLiteral("Versandart"), std::nullopt, step));
    // Any value other than "EMAIL" is treated as PDF, so one of the two cards is always marked as
    // chosen.
    const bool email = m_delivery == QLatin1String("EMAIL");
    auto *mailCard = new AppChoiceCard(
        QStringLiteral("Per E-Mail"),
        isClaim() ? QStringLiteral("Mahnschreiben als PDF im Anhang")
                  : QStringLiteral("Mahnschreiben und Rechnung als PDF im Anhang"),
        IconKind::mail, email, [this] { chooseDelivery(QStringLiteral("EMAIL")); },
        QStringLiteral("dunning-delivery-EMAIL"));
    auto *pdfCard = new AppChoiceCard(
        QStringLiteral("Nur PDF"), QStringLiteral("Zum Ausdrucken oder für die Post"), IconKind::document,
        !email, [this] { chooseDelivery(QStringLiteral("PDF")); }, QStringLiteral("dunning-delivery-PDF"));
    column->addWidget(new BillingFieldPair(mailCard, pdfCard, 12, 480));

    if (email) {
        QList<QWidget *> recipient;
        // The field is kept across rebuilds and usually holds the text already. Setting it only
        // when it differs leaves its caret and selection alone.
        if (m_emailField->text() != m_recipientEmail)
            m_emailField->setText(m_recipientEmail);
        // Placing the kept field here gives it a new parent, by which rebuild() recognises that it
        // has to be shown. With PDF delivery it is not placed and stays hidden with its text.
        recipient.append(m_emailField);
        // Explains an empty recipient field for an invoice. A claim has no candidate, so the hint
        // does not apply there.
        if (m_candidate && asString(m_candidate->value(QLatin1String("customerEmail"))).trimmed().isEmpty()) {
            auto *hint = new BillingHintText(
                QStringLiteral("Beim Kunden ist keine E-Mail-Adresse hinterlegt."), colors::muted);
            hint->setObjectName(QStringLiteral("dunning-no-customer-email"));
            recipient.append(hint);
        }
        const std::optional<QJsonObject> company = m_controller.selectedCompany();
        const QString replyTo =
            company ? asString(company->value(QLatin1String("email"))).trimmed() : QString();
        // Without a company address there is nothing to announce about replies, so the whole row
        // is left out.
        if (!replyTo.isEmpty()) {
            auto *reply =
                new BillingLabeledValue(QStringLiteral("Antworten an"), replyTo,
                                        QStringLiteral("Antworten des Kunden gehen an deine Firmen-E-Mail."));
            reply->setObjectName(QStringLiteral("dunning-reply-to"));
            recipient.append(reply);
        }
        column->addWidget(new BillingSectionCard(QStringLiteral("Empfänger"), recipient, 16));

        QList<QWidget *> preview;
        BillingValueStyle bold;
        bold.weight = 700;
        bold.color = colors::ink;
        auto *subject = new BillingLabeledValue(QStringLiteral("Betreff"), QString(), QString(), bold);
        // Starts empty; refreshDerived() sets the subject from the preview answer and hides the
        // row until then.
        m_subject = subject->valueWidget();
        m_subject->setObjectName(QStringLiteral("dunning-email-subject"));
        preview.append(subject);
        // In a dialog the preview gets a fixed height of 320 pixels. In full screen no height is
        // prescribed; as the widget is kept, the earlier value has to be cleared explicitly when
        // the frame changes.
        m_preview->setFixedPreviewHeight(m_dialogFrame ? std::optional<int>(320) : std::nullopt);
        preview.append(m_preview);
        preview.append(buildPdfPreviewButton());
        column->addWidget(new BillingSectionCard(QStringLiteral("E-Mail-Vorschau"), preview, 12));
    } else {
        QList<QWidget *> letter;
        letter.append(new BillingHintText(
            QStringLiteral("Das Mahnschreiben wird gespeichert und als PDF geöffnet."), colors::muted));
        letter.append(buildPdfPreviewButton());
        column->addWidget(new BillingSectionCard(QStringLiteral("Mahnschreiben"), letter, 16));
    }
    return step;
}

} // namespace torvana

/*
 * Runs the modal form that edits a saved invoice's header. The input fields are created once and
 * filled from the invoice; rebuild() then moves them into a fresh widget tree whenever the window
 * class, the saving state or the error notice changes. Saving validates, skips the request when
 * nothing differs, and otherwise awaits one update. Saving and closing both end in finish(), which
 * stores the outcome in a shared holder that showInvoiceHeaderEditDialog reads once the dialog is
 * done.
 */
#include "invoices/invoice_header_edit_dialog_view.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_dialog_opening.h"
#include "documents/document_editor_icons.h"
#include "documents/document_field_pair.h"
#include "documents/document_recipient_names.h"
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_field.h"
#include "invoices/invoice_api.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/date_input_arithmetic.h"
#include "kit/date_offset_quick_select.h"
#include "kit/dialog_body_scroll.h"
#include "kit/dialog_desktop_header.h"
#include "kit/dialog_surface.h"
#include "kit/document_email_alert.h"
#include "kit/document_flow_action_bar.h"
#include "kit/document_flow_app_bar.h"
#include "kit/document_info_card.h"
#include "kit/error_messages.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_tile.h"
#include "kit/icons.h"
#include "kit/labeled_choice_field.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"
#include "platform/modal_layer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kSectionGap = 16;

// The label shows capitals, so the accessible name is set to the text in its normal case for
// screen readers.
TextLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *title = new TextLabel(text.toUpper(), parent);
    title->setTextFont(12, 700);
    title->setTextColor(colors::muted);
    QFont font = title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    title->setFont(font);
    title->setAccessibleName(text);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    return title;
}

// The two shares divide the row: 3 and 2 ask for three fifths for the first field and two fifths
// for the second.
DocumentFieldPair *fieldPair(QWidget *first, QWidget *second, int minimumWidth, int firstShare,
                             int secondShare, QWidget *parent)
{
    auto *pair = new DocumentFieldPair(first, second, minimumWidth, parent);
    pair->setShares(firstShare, secondShare);
    return pair;
}

AppTextField *textField(const QString &label, const QString &key, QWidget *parent,
                        FieldValidator validator = {}, std::optional<int> maxLength = std::nullopt,
                        FieldKeyboardType keyboard = FieldKeyboardType::text)
{
    AppTextFieldOptions options;
    options.label = label;
    options.key = key;
    options.validator = std::move(validator);
    options.maxLength = maxLength;
    options.keyboardType = keyboard;
    return new AppTextField(options, parent);
}

// The message is captured by value because the validator outlives this call; it runs whenever the
// field is validated.
FieldValidator required(const QString &message)
{
    return [message](const QString &text) { return validateInvoiceHeaderRequired(text, message); };
}

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Takes ISO text as well as what isCompleteDateInput accepts. The ISO year must have four digits,
// while month and day may have one.
bool isWholeDateInput(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
    return isCompleteDateInput(text) || iso.match(text.trimmed()).hasMatch();
}

// An exception_ptr can be inspected only by rethrowing it. Status 409 means conflict; any other
// exception type counts as an ordinary failure.
bool isConflict(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        return error.statusCode == 409;
    } catch (...) {
        return false;
    }
}

// Stacks the children in a new box and takes them over, whatever their parent was before. That is
// how kept fields move from the dialog into a form.
QWidget *headerEditColumn(const QList<QWidget *> &children, int spacing, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children) {
        child->setParent(box);
        layout->addWidget(child);
    }
    return box;
}

} // namespace

// Fields get the dialog as first parent so that they exist independently of any layout tree.
// fill() has to come before rebuild(), because the first layout should already show the invoice's
// values and isDirty() needs its starting point.
InvoiceHeaderEditDialog::InvoiceHeaderEditDialog(AppController &controller, QJsonObject invoice,
                                                 QWidget *parent)
    : QDialog(parent), m_controller(controller), m_invoice(std::move(invoice)),
      m_viewport(new ViewportTracker(this,
                                     [this] {
                                         if (layoutForWindow() != m_layout)
                                             rebuild();
                                     })),
      m_outer(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("invoice-header-dialog"));
    setWindowTitle(QStringLiteral("Kopfdaten bearbeiten"));
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    m_number = textField(QStringLiteral("Rechnungsnummer *"), QStringLiteral("invoice-header-number"), this,
                         required(QStringLiteral("Rechnungsnummer fehlt.")), 80);

    m_currency =
        new LabeledChoiceField(QStringLiteral("Währung"), QStringLiteral("invoice-header-currency"), this);
    // header() reads m_currencyValue and not the control, so the choice must be recorded here to
    // reach the save.
    connect(m_currency, &LabeledChoiceField::chosen, this,
            [this](const QString &value) { m_currencyValue = value; });

    AustrianDateFieldOptions invoiceDate;
    invoiceDate.label = QStringLiteral("Rechnungsdatum");
    invoiceDate.quickSelect = true;
    invoiceDate.required = true;
    invoiceDate.key = QStringLiteral("invoice-header-invoice-date");
    // Changes to the invoice date go through onInvoiceDateChanged, which moves the due date along;
    // the due date itself has no such callback.
    invoiceDate.onChanged = [this](const QString &text) { onInvoiceDateChanged(text); };
    m_invoiceDate = new AustrianDateField(invoiceDate, this);

    AustrianDateFieldOptions dueDate;
    dueDate.label = QStringLiteral("Fälligkeitsdatum");
    dueDate.required = false;
    dueDate.key = QStringLiteral("invoice-header-due-date");
    m_dueDate = new AustrianDateField(dueDate, this);
    // Works on the line edits of both date fields, so it is placed in one column with the due date
    // and moves with it as a unit.
    m_paymentTerm = new DateOffsetQuickSelect(QStringLiteral("Zahlungsziel"), m_invoiceDate->lineEdit(),
                                              m_dueDate->lineEdit(), {0, 14, 30}, {}, this);
    m_dueColumn = headerEditColumn({m_dueDate, m_paymentTerm}, 0, this);

    m_genderChoice =
        new LabeledChoiceField(QStringLiteral("Anrede"), QStringLiteral("invoice-header-gender"), this);
    connect(m_genderChoice, &LabeledChoiceField::chosen, this,
            [this](const QString &value) { setGender(value); });
    // The salutation has two controls, this one and the drop-down above. Both report to setGender,
    // and the layout shows one of them at a time. Empty text stands for no salutation.
    const AppSegmented::Options genders{{QString(), QStringLiteral("Keine")},
                                        {QStringLiteral("MALE"), QStringLiteral("Herr")},
                                        {QStringLiteral("FEMALE"), QStringLiteral("Frau")}};
    m_genderSegments = new AppSegmented(
        genders, QString(), [this](const QVariant &value) { setGender(value.toString()); },
        QStringLiteral("Anrede"), this);
    m_genderSegments->setObjectName(QStringLiteral("invoice-header-gender"));
    auto *genderLabel = new TextLabel(QStringLiteral("Anrede"), this);
    genderLabel->setTextFont(13, 600);
    genderLabel->setTextColor(colors::caption);
    genderLabel->setContentsMargins(2, 0, 2, 6);
    // The segments have no label of their own in the layout, so label and control are boxed and
    // kept as one widget.
    m_genderBox = headerEditColumn({genderLabel, m_genderSegments}, 0, this);
    m_genderBox->layout()->setContentsMargins(0, 0, 0, 10);

    m_name = textField(QStringLiteral("Name oder Firma *"), QStringLiteral("invoice-header-name"), this,
                       required(QStringLiteral("Name fehlt.")));
    m_email = textField(QStringLiteral("E-Mail"), QStringLiteral("invoice-header-email"), this,
                        validateInvoiceHeaderEmail, std::nullopt, FieldKeyboardType::email);
    m_address = textField(QStringLiteral("Adresse *"), QStringLiteral("invoice-header-address"), this,
                          required(QStringLiteral("Adresse fehlt.")));
    m_postalCode = textField(QStringLiteral("PLZ *"), QStringLiteral("invoice-header-postal-code"), this,
                             required(QStringLiteral("PLZ fehlt.")), std::nullopt, FieldKeyboardType::number);
    m_city = textField(QStringLiteral("Ort *"), QStringLiteral("invoice-header-city"), this,
                       required(QStringLiteral("Ort fehlt.")));
    m_country = textField(QStringLiteral("Land"), QStringLiteral("invoice-header-country"), this);
    m_uid = textField(QStringLiteral("UID-Nummer"), QStringLiteral("invoice-header-uid"), this, {}, 40);
    m_register = textField(QStringLiteral("Firmenbuchnummer"), QStringLiteral("invoice-header-register"),
                           this, {}, 80);

    // The controller owns the notes text; header() takes the markup from it, not from the field.
    m_notesController = new RichNotesController(asString(m_invoice.value(QStringLiteral("notes"))), this);
    RichNotesFieldOptions notes;
    notes.label = QStringLiteral("Hinweis auf der Rechnung");
    notes.key = QStringLiteral("invoice-header-notes");
    notes.hint = QStringLiteral("Vielen Dank für Ihr Vertrauen.");
    notes.helperText = QStringLiteral("Erscheint am Ende der Rechnung.");
    notes.minLines = 3;
    notes.maxMarkupLength = 4000;
    m_notes = new RichNotesField(m_notesController, notes, this);

    fill();
    rebuild();
}

// Puts the stored values into the fields and then records what the form says as the unchanged
// state.
void InvoiceHeaderEditDialog::fill()
{
    const auto text = [this](const char *key) { return asString(m_invoice.value(QLatin1String(key))); };
    m_number->setText(text("invoiceNumber"));
    m_currencyValue = invoiceHeaderCurrency(m_invoice.value(QStringLiteral("currency")));
    QList<LabeledChoiceField::Entry> currencies;
    for (const QString &code : invoiceHeaderCurrencyChoices(m_currencyValue))
        currencies.append({code, code});
    m_currency->setEntries(currencies, m_currencyValue);
    m_invoiceDate->setText(formatDateInput(text("invoiceDate")));
    m_dueDate->setText(formatDateInput(text("dueDate")));
    // Starting point for the payment term: onInvoiceDateChanged measures the distance to the due
    // date from here.
    m_lastValidInvoiceDate = m_invoiceDate->text();
    m_gender = normalizeCustomerGender(m_invoice.value(QStringLiteral("customerGender")));
    m_genderChoice->setEntries({{QStringLiteral("Keine"), QString()},
                                {QStringLiteral("Herr"), QStringLiteral("MALE")},
                                {QStringLiteral("Frau"), QStringLiteral("FEMALE")}},
                               m_gender.value_or(QString()));
    m_genderSegments->setCurrent(m_gender.value_or(QString()));
    m_name->setText(text("customerName"));
    m_email->setText(text("customerEmail"));
    m_address->setText(text("customerAddressLine"));
    m_postalCode->setText(text("customerPostalCode"));
    m_city->setText(text("customerCity"));
    // Just a missing or null country shows the default; a stored empty text stays empty in the
    // field.
    const QJsonValue country = m_invoice.value(QStringLiteral("customerCountry"));
    m_country->setText(country.isNull() || country.isUndefined() ? QStringLiteral("Österreich")
                                                                 : asString(country));
    m_uid->setText(text("customerUidNumber"));
    m_register->setText(text("customerCommercialRegisterNumber"));
    // Must come last. The state is read back from the fields, so reformatted dates or the default
    // country do not count as edits.
    m_initial = header();
}

// Collects the form under the key names that invoiceHeaderRequest reads. Dates are turned into ISO
// form; the other texts are left untrimmed, since the request trims them.
QJsonObject InvoiceHeaderEditDialog::header() const
{
    QJsonObject header;
    header.insert(QStringLiteral("invoiceNumber"), m_number->text());
    header.insert(QStringLiteral("currency"), m_currencyValue);
    header.insert(QStringLiteral("invoiceDate"), dateInputToIso(m_invoiceDate->text()));
    header.insert(QStringLiteral("dueDate"), dateInputToIso(m_dueDate->text()));
    header.insert(QStringLiteral("customerGender"),
                  m_gender ? QJsonValue(*m_gender) : QJsonValue(QJsonValue::Null));
    header.insert(QStringLiteral("customerName"), m_name->text());
    header.insert(QStringLiteral("customerEmail"), m_email->text());
    header.insert(QStringLiteral("customerAddressLine"), m_address->text());
    header.insert(QStringLiteral("customerPostalCode"), m_postalCode->text());
    header.insert(QStringLiteral("customerCity"), m_city->text());
    header.insert(QStringLiteral("customerCountry"), m_country->text());
    header.insert(QStringLiteral("customerUidNumber"), m_uid->text());
    header.insert(QStringLiteral("customerCommercialRegisterNumber"), m_register->text());
    header.insert(QStringLiteral("notes"), m_notesController->markup());
    return header;
}

// QJsonObject keeps its keys sorted, so equal content gives equal text. The comparison uses
// untrimmed field text: a blank added at the end of a name already counts as a change.
bool InvoiceHeaderEditDialog::isDirty() const
{
    return jsonText(header()) != jsonText(m_initial);
}

// Called by both salutation controls and keeps them in step, so switching between layouts shows
// the same choice. A value that does not normalize is treated as no salutation.
void InvoiceHeaderEditDialog::setGender(const QString &gender)
{
    m_gender = normalizeCustomerGender(gender);
    const QString value = m_gender.value_or(QString());
    m_genderSegments->setCurrent(value);
    // The drop-down may be the one reporting: it is only touched when it shows another value.
    if (m_genderChoice->value() != value)
        m_genderChoice->setEntries({{QStringLiteral("Keine"), QString()},
                                    {QStringLiteral("Herr"), QStringLiteral("MALE")},
                                    {QStringLiteral("Frau"), QStringLiteral("FEMALE")}},
                                   value);
}

void InvoiceHeaderEditDialog::onInvoiceDateChanged(const QString &text)
{
    // A date still being typed ("10.03.2" reads as the year 2) must not move the due date:
    // only a whole date with its four-digit year counts.
    if (dateInputToIso(text).isEmpty() || !isWholeDateInput(text))
        return;
    // The payment term stays when the invoice date moves; a due date set before the
    // invoice date, or an unreadable one, is left as it is.
    const std::optional<int> term = dateOffsetDays(m_lastValidInvoiceDate, m_dueDate->text());
    // With the old invoice date on the 1st and the due date on the 15th, the term is 14; moving
    // the invoice date to the 10th puts the due date on the 24th. A term of 0 is valid and keeps
    // both dates equal.
    if (term && *term >= 0) {
        if (const std::optional<QString> due = addDaysToDateInput(text, *term))
            m_dueDate->setText(*due);
    }
    // Updated even when the due date stayed, so the next change is measured from the latest whole
    // date and not from an older one.
    m_lastValidInvoiceDate = text;
}

// Runs through the fields without stopping at the first error, so the user sees all messages at
// once. A field's validate() returns something truthy when there is an error.
bool InvoiceHeaderEditDialog::validateForm()
{
    bool valid = true;
    for (AppTextField *field : {m_number, m_invoiceDate->field(), m_dueDate->field(), m_name, m_email,
                                m_address, m_postalCode, m_city, m_country, m_uid, m_register}) {
        if (field->validate())
            valid = false;
    }
    if (m_notes->validate())
        valid = false;
    return valid;
}

void InvoiceHeaderEditDialog::save()
{
    runSave();
}

// The guard pointer is made before the first suspension, because the dialog can be destroyed while
// the request is under way. A call during a running save or after closing does nothing, which
// keeps a double click from sending twice.
QCoro::Task<void> InvoiceHeaderEditDialog::runSave()
{
    QPointer self(this);
    if (m_saving || m_closed)
        co_return;
    m_submitted = true;
    // Takes the notice of the previous attempt away before validation, so an old failure does not
    // stand beside new field errors.
    if (m_error) {
        m_error.reset();
        rebuild();
    }
    if (!validateForm())
        co_return;
    // Nothing to send: the dialog closes with no outcome, the same as leaving without saving.
    if (!isDirty()) {
        finish(std::nullopt);
        co_return;
    }
    // Set before rebuild(), since the builders read it to disable the form, lock the close
    // controls and show the save button as busy.
    m_saving = true;
    rebuild();
    // Composed before the wait, from the invoice as it was opened plus the current fields. The
    // version inside it belongs to that opened state.
    const QJsonObject body = invoiceHeaderRequest(m_invoice, header());
    const qint64 invoiceId = asInt(m_invoice.value(QStringLiteral("id")));
    std::exception_ptr failure;
    QJsonValue answer;
    try {
        answer = co_await updateDocument(m_controller, DocumentCollection::invoices, invoiceId, body);
    } catch (...) {
        // Kept instead of handled here, so that the check below comes before any member is
        // touched, on success and failure alike.
        failure = std::current_exception();
    }
    // If the dialog is gone, reading m_closed would already be invalid; the order of the two tests
    // matters.
    if (!self || m_closed)
        co_return;
    InvoiceHeaderEditOutcome outcome;
    if (!failure) {
        outcome.invoice = asMap(answer);
        finish(outcome);
        co_return;
    }
    // A conflict ends the dialog too. The outcome then has no invoice, just the flag, and the
    // caller decides how to go on.
    if (isConflict(failure)) {
        outcome.conflict = true;
        finish(outcome);
        co_return;
    }
    // Other failures keep the dialog open with the typed values. The flag is cleared before
    // rebuild(), or the form would come back disabled.
    m_saving = false;
    m_error = userFacingErrorMessage(failure, QStringLiteral("Kopfdaten konnten nicht gespeichert werden."));
    rebuild();
    // Back to the top, where the notice is.
    if (m_scroll)
        m_scroll->verticalScrollBar()->setValue(0);
}

// QDialog calls this for Escape, and the cancel and close controls use it as well, so each of them
// passes the question about unsaved changes.
void InvoiceHeaderEditDialog::reject()
{
    runClose();
}

// Ignored while a save runs, after closing, and while the question is already open; without
// m_asking a second Escape could open another one. An unchanged form closes at once.
QCoro::Task<void> InvoiceHeaderEditDialog::runClose()
{
    QPointer self(this);
    if (m_saving || m_closed || m_asking)
        co_return;
    if (isDirty()) {
        m_asking = true;
        ConfirmDialogOptions options;
        options.cancelLabel = QStringLiteral("Weiter bearbeiten");
        options.tone = ConfirmDialogTone::warning;
        options.emphasizeCancel = true;
        const QString confirm = QStringLiteral("Verwerfen");
        const QString message = QStringLiteral("Deine Änderungen an den Kopfdaten werden nicht gespeichert.");
        const QString title = QStringLiteral("Änderungen verwerfen?");
        const std::optional<bool> confirmed = co_await confirmDialog(this, confirm, message, title, options);
        // The dialog may have been destroyed while the question was open.
        if (!self)
            co_return;
        // Reset before the answer is looked at, so that closing can be tried again after the user
        // chose to continue editing.
        m_asking = false;
        // No answer at all is treated like a refusal: just an explicit yes discards the edits.
        if (confirmed != true || m_closed)
            co_return;
    }
    finish(std::nullopt);
}

// The first call wins, so the outcome cannot be overwritten later. It is stored before done(),
// because the caller reads the holder as soon as the dialog has ended. done() is used since
// reject() would ask about unsaved changes again.
void InvoiceHeaderEditDialog::finish(std::optional<InvoiceHeaderEditOutcome> outcome)
{
    if (m_closed)
        return;
    m_closed = true;
    *m_outcome = std::move(outcome);
    // A conflict is an outcome as well and ends as Accepted; Rejected means that there is nothing
    // to handle.
    done(*m_outcome ? QDialog::Accepted : QDialog::Rejected);
}

// Mobile and compact windows share the full-screen form; the tablet gets the narrow form as a
// dialog.
InvoiceHeaderEditDialog::Layout InvoiceHeaderEditDialog::layoutForWindow() const
{
    switch (viewportClass(this)) {
    case AppViewportClass::desktop:
        return Layout::desktop;
    case AppViewportClass::tablet:
        return Layout::narrowDialog;
    case AppViewportClass::mobile:
    case AppViewportClass::compact:
        break;
    }
    return Layout::fullScreen;
}

// Decides whether the salutation fits as segments. It reads m_layout, so rebuild() has to set the
// layout first.
bool InvoiceHeaderEditDialog::segmentedGender() const
{
    if (m_layout == Layout::desktop)
        return false;
    // The card's inner width: the dialog less the body's and the card's padding.
    const int side = viewportClass(this) == AppViewportClass::compact ? 12 : 16;
    // A width of 320 leaves 320 - 24 - 32 = 264 in a compact window and 320 - 32 - 32 = 256
    // otherwise; display scaling is applied before the comparison with 260.
    const double cardWidth = width() - 2 * side - 32;
    return DisplaySettings::instance().scaledWidth(cardWidth) >= 260;
}

// Widgets that survive a rebuild. Anything the forms reuse must be listed here, itself or through
// its box, or it is deleted with the old tree; m_dueColumn covers the due date and its term
// picker, m_genderBox the segments.
QList<QWidget *> InvoiceHeaderEditDialog::keptWidgets() const
{
    return {m_number,  m_currency,   m_invoiceDate, m_dueColumn, m_genderChoice, m_genderBox, m_name, m_email,
            m_address, m_postalCode, m_city,        m_country,   m_uid,          m_register,  m_notes};
}

void InvoiceHeaderEditDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // m_root is null until the first build. The tree is rebuilt just when the salutation has to
    // change its control, not for every resize step.
    if (m_root && m_layout != Layout::desktop && segmentedGender() != m_segmented)
        rebuild();
}

// Replaces the whole layout tree while keeping the fields and their contents. The steps depend on
// each other: rescue the fields, drop the old root, choose the layout, build, then restore
// visibility and focus.
void InvoiceHeaderEditDialog::rebuild()
{
    // Noted before anything moves, because hiding and reparenting a field takes its focus away.
    QWidget *focused = QApplication::focusWidget();
    bool refocus = false;
    const QList<QWidget *> kept = keptWidgets();
    for (QWidget *widget : kept)
        refocus = refocus || (focused && widget->isAncestorOf(focused));

    if (m_root) {
        // The fields outlive the rebuild; the pairs that placed them go with the old tree.
        const QList<DocumentFieldPair *> pairs = m_root->findChildren<DocumentFieldPair *>();
        for (QWidget *widget : kept) {
            for (DocumentFieldPair *pair : pairs)
                widget->removeEventFilter(pair);
            widget->hide();
            widget->setParent(this);
        }
        // Out of the tree at once (a click inside it may be running), deleted later.
        m_root->hide();
        m_root->setParent(nullptr);
        m_root->deleteLater();
    } else {
        for (QWidget *widget : kept)
            widget->hide();
    }
    m_root = new QWidget(this);
    // The old scroll area goes with the old root; buildScroll sets the new one.
    m_scroll = nullptr;
    auto *rootColumn = new QVBoxLayout(m_root);
    rootColumn->setContentsMargins(0, 0, 0, 0);
    rootColumn->setSpacing(0);
    m_outer->addWidget(m_root);

    // Both values are settled before building, since the builders read them. The viewport callback
    // and resizeEvent compare against them later to see whether a rebuild is due.
    m_layout = layoutForWindow();
    m_segmented = segmentedGender();
    if (m_layout == Layout::desktop)
        buildDesktop(rootColumn);
    else
        buildNarrow(rootColumn);

    // Push buttons in a QDialog are auto-default, so Enter in a text field would press one. This
    // is repeated after each build because the buttons are new.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // A field still parented to the dialog was not placed by this layout, such as the unused
    // salutation control, and must stay hidden or it would float over the form.
    for (QWidget *widget : kept)
        widget->setVisible(widget->parentWidget() != this);
    m_root->show();
    // Skipped during a save, when the form is disabled and could not take the focus.
    if (refocus && !m_saving && focused)
        focused->setFocus(Qt::OtherFocusReason);
    update();
}

// Puts the body into the scroll area and remembers that area, so a failed save can scroll up to
// its notice.
QScrollArea *InvoiceHeaderEditDialog::buildScroll(QWidget *body, const QMargins &margins)
{
    QScrollArea *scroll =
        createDialogBodyScroll(body, margins, QStringLiteral("invoice-header-scroll"), m_root);
    // The form takes no input while the save runs.
    body->setEnabled(!m_saving);
    m_scroll = scroll;
    return scroll;
}

// Returns null when there is no error. The notice has no parent yet; the form that places it takes
// it over.
QWidget *InvoiceHeaderEditDialog::buildErrorNotice()
{
    if (!m_error)
        return nullptr;
    auto *alert = new DocumentEmailAlert(FeedbackSeverity::error, *m_error);
    alert->setObjectName(QStringLiteral("invoice-header-error"));
    return alert;
}

// Made anew for each build, with its busy look taken from m_saving. The idle icon is handed over
// as well, so the busy state knows what to show when it ends.
QPushButton *InvoiceHeaderEditDialog::buildSaveButton()
{
    auto *button = createButton(QStringLiteral("Speichern"), ButtonVariant::filled);
    button->setObjectName(QStringLiteral("invoice-header-save"));
    button->setMinimumHeight(48);
    const QIcon icon = kitIcon(Icon(DocumentEditorIcon::save), colors::white);
    button->setIcon(icon);
    auto *busy = new ButtonBusyState(button);
    busy->setIdleIcon(icon);
    busy->setBusy(m_saving);
    connect(button, &QPushButton::clicked, this, &InvoiceHeaderEditDialog::save);
    return button;
}

// Goes through reject() and not finish(), so cancelling an edited form still asks first.
QPushButton *InvoiceHeaderEditDialog::buildCancelButton()
{
    auto *button = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined);
    button->setObjectName(QStringLiteral("invoice-header-cancel"));
    button->setMinimumHeight(48);
    button->setEnabled(!m_saving);
    connect(button, &QPushButton::clicked, this, &InvoiceHeaderEditDialog::reject);
    return button;
}

// The part of the recipient that both layouts share; salutation and name are placed by the callers
// because they differ.
QWidget *InvoiceHeaderEditDialog::buildContactFields(QWidget *parent)
{
    QWidget *postalPair = fieldPair(m_postalCode, m_city, 280, 2, 3, parent);
    QWidget *registerPair = fieldPair(m_uid, m_register, 520, 1, 1, parent);
    return headerEditColumn({m_email, m_address, postalPair, m_country, registerPair}, 0, parent);
}

// The form is returned without a parent and handed to buildScroll. Spacing is added by hand, since
// the gaps between titles, rows and notice differ.
QWidget *InvoiceHeaderEditDialog::buildDesktopForm()
{
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (QWidget *notice = buildErrorNotice()) {
        notice->setParent(form);
        layout->addWidget(notice);
        layout->addSpacing(kSectionGap);
    }
    layout->addWidget(sectionTitle(QStringLiteral("Rechnung"), form));
    layout->addSpacing(10);
    layout->addWidget(fieldPair(m_number, m_currency, 420, 3, 2, form));
    layout->addWidget(fieldPair(m_invoiceDate, m_dueColumn, 520, 1, 1, form));
    layout->addSpacing(kSectionGap);
    layout->addWidget(sectionTitle(QStringLiteral("Empfänger"), form));
    layout->addSpacing(10);
    layout->addWidget(fieldPair(m_genderChoice, m_name, 420, 1, 3, form));
    layout->addWidget(buildContactFields(form));
    layout->addSpacing(6);
    m_notes->setParent(form);
    layout->addWidget(m_notes);
    return form;
}

// The same fields as on the desktop, grouped in three cards with one even gap, so the layout's own
// spacing is enough.
QWidget *InvoiceHeaderEditDialog::buildNarrowForm()
{
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionGap);
    if (QWidget *notice = buildErrorNotice()) {
        notice->setParent(form);
        layout->addWidget(notice);
    }
    QWidget *invoiceRows = headerEditColumn({fieldPair(m_number, m_currency, 300, 3, 2, form),
                                             fieldPair(m_invoiceDate, m_dueColumn, 520, 1, 1, form)},
                                            0, form);
    layout->addWidget(new DocumentInfoCard(QStringLiteral("Rechnung"), nullptr, {invoiceRows}, kSectionGap,
                                           kSectionGap, nullptr, form));
    // The control left out keeps the dialog as its parent, which is how rebuild() knows to hide
    // it.
    QWidget *gender = m_segmented ? m_genderBox : static_cast<QWidget *>(m_genderChoice);
    QWidget *recipientRows = headerEditColumn({gender, m_name, buildContactFields(form)}, 0, form);
    layout->addWidget(new DocumentInfoCard(QStringLiteral("Empfänger"), nullptr, {recipientRows}, kSectionGap,
                                           kSectionGap, nullptr, form));
    QWidget *notesRows = headerEditColumn({m_notes}, 0, form);
    layout->addWidget(new DocumentInfoCard(QStringLiteral("Hinweis"), nullptr, {notesRows}, kSectionGap,
                                           kSectionGap, nullptr, form));
    return form;
}

// Header and buttons stay fixed while the form between them scrolls.
void InvoiceHeaderEditDialog::buildDesktop(QVBoxLayout *rootColumn)
{
    DialogDesktopHeaderContent head;
    head.icon = IconKind::edit;
    head.title = QStringLiteral("Kopfdaten bearbeiten");
    // Shows the stored invoice number, not the text being edited, so the subtitle stays the same
    // while typing.
    head.subtitle = asString(m_invoice.value(QStringLiteral("invoiceNumber"))).trimmed();
    head.titleKey = QStringLiteral("invoice-header-title");
    head.subtitleKey = QStringLiteral("invoice-header-subtitle");
    head.closeKey = QStringLiteral("invoice-header-close");
    head.closeLabel = QStringLiteral("Schließen");
    head.closeEnabled = !m_saving;
    rootColumn->addWidget(createDialogDesktopHeader(
        head, [this] { reject(); }, m_root));
    rootColumn->addWidget(new HorizontalDivider(1, m_root));

    // The stretch of 1 gives the scroll area all spare height.
    rootColumn->addWidget(buildScroll(buildDesktopForm(), QMargins(24, 20, 24, 20)), 1);

    rootColumn->addWidget(new HorizontalDivider(1, m_root));
    auto *actions = new QWidget(m_root);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(24, 14, 24, 16);
    row->setSpacing(12);
    row->addStretch();
    row->addWidget(buildCancelButton());
    row->addWidget(buildSaveButton());
    rootColumn->addWidget(actions);
}

void InvoiceHeaderEditDialog::buildNarrow(QVBoxLayout *rootColumn)
{
    const QString number = asString(m_invoice.value(QStringLiteral("invoiceNumber"))).trimmed();
    auto *bar = new DocumentFlowAppBar(
        QStringLiteral("Kopfdaten bearbeiten"), number, [this] { reject(); }, m_layout == Layout::fullScreen,
        m_root);
    bar->setCloseEnabled(!m_saving);
    rootColumn->addWidget(bar);
    // Must match the side padding in segmentedGender, which derives the card width from the same
    // 12 and 16.
    const int side = viewportClass(this) == AppViewportClass::compact ? 12 : 16;
    rootColumn->addWidget(buildScroll(buildNarrowForm(), QMargins(side, 16, side, 24)), 1);
    rootColumn->addWidget(new DocumentFlowActionBar(buildSaveButton(), buildCancelButton(), m_root));
}

// The desktop form gets the shared dialog surface; the others are filled with the page colour.
void InvoiceHeaderEditDialog::paintEvent(QPaintEvent *)
{
    if (m_layout == Layout::desktop) {
        paintDialogSurface(this);
        return;
    }
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::pageBackground);
    // The bars reach the edges, so the narrow surface keeps square corners.
    painter.drawRect(rect());
}

QCoro::Task<std::optional<InvoiceHeaderEditOutcome>>
showInvoiceHeaderEditDialog(QWidget *context, AppController &controller, QJsonObject invoice)
{
    if (!context)
        co_return std::nullopt;
    // Created without a parent and handed to showDocumentDialog below. The invoice is moved in, so
    // the dialog works on its own copy.
    auto *dialog = new InvoiceHeaderEditDialog(controller, std::move(invoice));
    // The dialog goes once it has finished; the outcome lives on in the holder.
    const std::shared_ptr<std::optional<InvoiceHeaderEditOutcome>> outcome = dialog->outcomeHolder();
    // Width depends on the area when the dialog is placed: from 900 up the desktop maximum
    // applies, below it the narrow one. The height is a constant, whatever width is passed in.
    const ModalLayer::ContentPlacer placer = [](const QRect &area, QWidget *) {
        const int maxWidth = area.width() >= 900 ? InvoiceHeaderEditDialog::desktopMaxWidth
                                                 : InvoiceHeaderEditDialog::narrowMaxWidth;
        return documentDialogPlace(area, maxWidth, [](int) { return InvoiceHeaderEditDialog::dialogHeight; });
    };
    co_await showDocumentDialog(context, dialog, placer);
    // Read through the shared holder and not through the dialog, which may no longer exist. It is
    // empty when the user left without saving or nothing had changed.
    co_return *outcome;
}

} // namespace torvana

/*
 * Drives the invoice form, from opening a stored, duplicated or new invoice to typing, validating
 * and discarding it. Opening creates the line list first, then the four sections, then fills the
 * fields from the invoice or, failing that, from the customer. Edits arrive as signals in
 * fieldChanged(), which marks the document unsaved and schedules the draft, while redraw()
 * recomputes totals, summaries and frame from the current fields. The silent flag shared by both
 * keeps programmatic changes from counting as edits. Number proposals are fetched asynchronously,
 * and a request counter lets the newest one win.
 */
#include "invoices/invoice_editor_page.h"

#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/custom_units.h"
#include "documents/document_contract.h"
#include "documents/document_customer_linking.h"
#include "documents/document_editor_header.h"
#include "documents/document_editor_layout.h"
#include "documents/document_editor_texts.h"
#include "documents/document_editor_workflow_command.h"
#include "documents/document_line_list.h"
#include "documents/document_recipient_form.h"
#include "documents/document_recipient_names.h"
#include "documents/document_recipient_rules.h"
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_status_rules.h"
#include "documents/line_editor_icons.h"
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_field.h"
#include "documents/rich_notes_markup.h"
#include "documents/service_template_picker.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_editor_rules.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/austrian_postal_codes.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/confirm_dialog.h"
#include "kit/date_input_arithmetic.h"
#include "kit/date_offset_quick_select.h"
#include "kit/feedback.h"
#include "kit/flow_layout.h"
#include "kit/icon_view.h"
#include "kit/info_box.h"
#include "kit/mobile_editor_section.h"
#include "kit/page_directory.h"
#include "kit/plain_tooltip.h"
#include "kit/responsive_field_pair.h"
#include "kit/status_tones.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"
#include "platform/page_close_guard.h"
#include "recurring/recurring_rules.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

namespace torvana {

namespace {

// Fallback country when neither the invoice nor the customer names one, and the value the country
// field returns to when a new invoice is discarded.
const QString kEditorAustria = QStringLiteral("Österreich");

// Both strings are UTF-8 literals and are converted when the chips are built in
// buildPlaceholderPanel().
struct Placeholder
{
    // Inserted into a description exactly as written, braces included. The opening brace is also
    // what refreshPlaceholderPanel() looks for when it picks the lines to preview.
    const char *token;
    // Serves as the chip's tooltip and as the ending of its object name, so two entries need
    // different names to stay distinguishable.
    const char *name;
};

constexpr Placeholder kPlaceholders[] = {
    {"{monat}", "Monat"}, {"{woche}", "Kalenderwoche"}, {"{jahr}", "Jahr"}, {"{datum}", "Datum"}};

// A document value when the document has one, else the fallback.
QString documentText(const QJsonObject &document, const char *key, const QString &fallback)
{
    // A missing key yields an undefined value, which counts as absent. With an empty document each
    // lookup therefore ends at the fallback, which is how a new invoice takes over the customer's
    // data.
    const QJsonValue value = document.value(QLatin1String(key));
    return isAbsent(value) ? fallback : asString(value);
}

QString customerText(const QJsonObject &customer, const char *key)
{
    return asString(customer.value(QLatin1String(key)));
}

// The flat outlined cards the form groups its panels in.
Card *flatCard(const QString &key, int radius, const QColor &fill, const QColor &border,
               QWidget *parent = nullptr)
{
    auto *card = new Card(parent);
    card->setObjectName(key);
    card->setElevated(false);
    card->setRadius(radius);
    card->setFill(fill);
    card->setBorder(border);
    return card;
}

// Puts the children below each other without outer margins. Adding them to the layout makes the
// box their parent, so they are deleted with it and may be created without a parent.
QWidget *stack(QWidget *parent, const QList<QWidget *> &children, int spacing = 0)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget *child : children)
        column->addWidget(child);
    return box;
}

} // namespace

// --- Opening ---

InvoiceEditorPage::InvoiceEditorPage(AppController &controller, InvoiceEditorStart start, QWidget *parent)
    : DocumentEditorPage(controller, parent)
{
    setObjectName(QStringLiteral("invoice-editor-page"));
    setUpActions();
    // An existing recurring invoice implies recurring mode even when the caller did not set the
    // flag. The mode has to be settled before open(), because the sections are built differently
    // for it.
    m_recurringMode = start.recurringMode || start.recurringInvoice.has_value();
    m_editingRecurringTemplate = start.recurringInvoice.has_value();
    m_recurringInvoice = start.recurringInvoice;
    // The origin is remembered only when a new series is started from an existing invoice:
    // recurring mode, no recurring template being edited, and a duplicate id of at least 1.
    if (start.recurringMode && !start.recurringInvoice && start.duplicateId && *start.duplicateId >= 1)
        m_seriesOrigin = start.duplicateId;
    // Single shot, and restarted by each date change, so a burst of changes leads to one number
    // request 400 ms after the last of them.
    m_invoiceNumberTimer = new QTimer(this);
    m_invoiceNumberTimer->setSingleShot(true);
    m_invoiceNumberTimer->setInterval(400);
    connect(m_invoiceNumberTimer, &QTimer::timeout, this, [this] { loadAutomaticInvoiceNumber(); });

    setUpDraft();
    open(start);
}

InvoiceEditorPage::~InvoiceEditorPage()
{
    // Runs first, while the fields and line cards still exist to be read.
    flushDraft();
    m_invoiceNumberTimer->stop();
    // The line cards go while the page can still hear them.
    m_lineList->disconnect(this);
    // Deleted here rather than left to the parent widget's cleanup, which would run after this
    // class's members are gone while the list still holds callbacks that capture the page. The
    // disconnect before it keeps signals sent during the deletion from reaching redraw().
    delete m_lineList;
}

// Builds and fills the whole form once. The order matters: the line list exists before the
// sections that embed it, the sections create the fields, and only then can values be set.
void InvoiceEditorPage::open(const InvoiceEditorStart &start)
{
    // The customer whose data stands in where the invoice has no value of its own. The object is
    // empty when there is none.
    const QJsonObject known = openDocument(start.document, start.initialCustomer);
    const QJsonObject invoice = start.document.value_or(QJsonObject());

    m_notes = new RichNotesController(asString(invoice.value(QStringLiteral("notes"))), this);
    m_currency = normalizedDocumentCurrency(asString(invoice.value(QStringLiteral("currency"))));

    // Lines first: the sections show them.
    DocumentLineListSetup lineSetup;
    lineSetup.controller = &m_controller;
    lineSetup.host = this;
    // The tax rate is looked up when a line is added, not when the editor opens, so a new line
    // follows the company data of that moment.
    lineSetup.newLine = [this](int position) { return InvoiceLineDraft(position, defaultTaxRate()); };
    lineSetup.aiContext = [this](const InvoiceLineDraft &line) { return invoiceLineAiContext(line); };
    // Captures the controller instead of the page, so this callback reads nothing from the page
    // itself.
    lineSetup.improveDetails = [controller = &m_controller](QString description, QString details,
                                                            QString context) {
        return improveInvoiceLineDetails(*controller, std::move(description), std::move(details),
                                         std::move(context));
    };
    m_lineList = new DocumentLineList(std::move(lineSetup), this);
    // Three signals with different costs: a change to the set of lines is an edit and needs a
    // redraw, typing in a line is just an edit, and changed amounts just need the totals redrawn.
    // The explicit redraw is needed because fieldChanged() does not redraw on each edit.
    connect(m_lineList, &DocumentLineList::linesChanged, this, [this] {
        fieldChanged();
        redraw();
    });
    connect(m_lineList, &DocumentLineList::lineEdited, this, [this] { fieldChanged(); });
    connect(m_lineList, &DocumentLineList::lineAmountsChanged, this, [this] { redraw(); });
    QList<InvoiceLineDraft> stored;
    for (const QJsonValue &line : invoice.value(QStringLiteral("lines")).toArray())
        stored.append(InvoiceLineDraft::fromMap(asMap(line)));
    m_lineList->setLines(stored);

    // Runs at once, so it may capture locals by reference. The inner callback outlives open() and
    // therefore takes the index by value. The expanded flag is kept in the page as well, because
    // redraw() passes it back to the section each time.
    auto build = [&](int i, QWidget *content, const QString &title, IconKind icon) {
        MobileEditorSection::State state;
        state.expanded = m_sectionExpanded[i];
        m_sections[i] = new MobileEditorSection(title, icon, content, state, [this, i](bool expanded) {
            m_sectionExpanded[i] = expanded;
            m_sections[i]->setExpanded(expanded);
        });
    };
    build(0, buildRecipientContent(), QStringLiteral("Empfänger"), IconKind::person);
    build(1, buildBasicsContent(), QStringLiteral("Basisdaten"), IconKind::receipt);
    build(2, buildPositionsContent(), QStringLiteral("Positionen"), IconKind::document);
    build(3,
          closingTextContent(
              QStringLiteral("Hinweis auf der Rechnung"), QStringLiteral("invoice-closing-text"),
              QStringLiteral("Erscheint am Ende der Rechnung. Leer lassen für den Standardtext."),
              [this] { fieldChanged(); }),
          QStringLiteral("Schlusstext"), IconKind::edit);
    m_sections[0]->setObjectName(QStringLiteral("invoice-section-recipient"));
    m_sections[1]->setObjectName(QStringLiteral("invoice-section-basics"));
    m_sections[2]->setObjectName(QStringLiteral("invoice-section-positions"));
    m_sections[3]->setObjectName(QStringLiteral("invoice-section-closing-text"));

    // Discarding is offered for a new one-off invoice. A stored invoice and a recurring one get no
    // such button.
    if (!m_recurringMode && !m_state.document)
        createDiscardButton(QStringLiteral("invoice-discard-values"), [this] { discardCreateValues(); });

    // Field values: the invoice's own, else the customer's.
    const QString customerName =
        documentText(invoice, "customerName", known.isEmpty() ? QString() : documentCustomerName(known));
    setTextSilently(m_invoiceNumber, asString(invoice.value(QStringLiteral("invoiceNumber"))));
    // The single name fields and the separate name parts belong to two variants of the recipient
    // form, so the pointers of the other variant are null and each group is guarded.
    if (m_customerName) {
        setTextSilently(m_customerName, customerName);
        setTextSilently(m_customerPersonName, documentText(invoice, "customerPersonName",
                                                           documentCustomerPersonName(known, customerName)));
    }
    // Titles and name parts are read from the customer alone, not from the invoice. Without a
    // customer they start empty.
    if (m_firstName) {
        m_titlePrefix->setText(customerText(known, "titlePrefix"));
        m_titleSuffix->setText(customerText(known, "titleSuffix"));
        setTextSilently(m_businessName, customerText(known, "businessName"));
        const DocumentNameParts parts =
            known.isEmpty() ? DocumentNameParts() : documentCustomerNameParts(known);
        setTextSilently(m_firstName, parts.firstName);
        setTextSilently(m_lastName, parts.lastName);
    }
    m_email->setText(documentText(invoice, "customerEmail", customerText(known, "email")));
    // Same precedence as for the texts, but kept as a raw JSON value because
    // normalizeCustomerGender() does the conversion.
    const QJsonValue gender = isAbsent(invoice.value(QStringLiteral("customerGender")))
                                  ? known.value(QStringLiteral("gender"))
                                  : invoice.value(QStringLiteral("customerGender"));
    m_customerGender = normalizeCustomerGender(gender);
    m_recipientForm->setGender(m_customerGender);
    setTextSilently(m_uidNumber,
                    documentText(invoice, "customerUidNumber", customerText(known, "uidNumber")));
    setTextSilently(m_registerNumber, documentText(invoice, "customerCommercialRegisterNumber",
                                                   customerText(known, "commercialRegisterNumber")));
    setTextSilently(m_address,
                    documentText(invoice, "customerAddressLine", customerText(known, "addressLine")));
    setTextSilently(m_postalCode,
                    documentText(invoice, "customerPostalCode", customerText(known, "postalCode")));
    setTextSilently(m_city, documentText(invoice, "customerCity", customerText(known, "city")));
    // Three steps: the invoice's country, then the customer's, then Austria. A new invoice for a
    // customer without a country therefore shows Österreich.
    const QJsonValue country = known.value(QStringLiteral("country"));
    setTextSilently(m_country, documentText(invoice, "customerCountry",
                                            isAbsent(country) ? kEditorAustria : asString(country)));

    const QDate today = Clock::today();
    const QString invoiceDate = isAbsent(invoice.value(QStringLiteral("invoiceDate")))
                                    ? dateInputText(today)
                                    : formatDateInput(asString(invoice.value(QStringLiteral("invoiceDate"))));
    // With a term of 14 days, a new invoice opened on 1 March is due on 15 March. A stored due
    // date is shown as it is.
    const QString dueDate = isAbsent(invoice.value(QStringLiteral("dueDate")))
                                ? dateInputText(today.addDays(defaultDueDays()))
                                : formatDateInput(asString(invoice.value(QStringLiteral("dueDate"))));
    m_invoiceDate->setText(invoiceDate);
    m_dueDate->setText(dueDate);
    // The base for the next change of the invoice date: onInvoiceDateInput() needs the previous
    // whole date to decide whether the due date moves along.
    m_lastInvoiceDateInput = invoiceDate;

    // What runs on its own once the page is there.
    startSource(start);
    loadCustomUnits();
    // A unit added or renamed meanwhile is offered without reopening the editor.
    onCompanyCustomUnitsInvalidated(m_controller, this, [this] { loadCustomUnits(); });
    // No redraw is asked for here, since the one at the end of this method covers the city as
    // well.
    resolveCustomerCityFromPostalCode(false);
    // fieldChanged() and redraw() return early while this flag is set, so it has to be cleared
    // before the first redraw below, or the page would stay without its layout content.
    m_silentUpdate = false;
    redraw();
}

// --- Sections ---

QWidget *InvoiceEditorPage::buildRecipientContent()
{
    // The variant chosen here decides which fields the form creates. The page keeps direct
    // pointers to them, so code that uses a field of just one variant has to check the variant or
    // the pointer first.
    DocumentRecipientFormOptions options;
    options.keyPrefix = QStringLiteral("invoice");
    options.structured = m_structuredRecipient;
    options.companyIdentifiers = true;
    options.contactPerson = true;
    options.addressWhileUnlinked = true;
    options.companySelected = m_controller.selectedCompanyId().has_value();
    m_recipientForm = new DocumentRecipientForm(options);
    DocumentRecipientForm *form = m_recipientForm;
    m_gender = form->genderField();
    m_customerName = form->customerNameField();
    m_customerPersonName = form->customerPersonNameField();
    m_titlePrefix = form->titlePrefixField();
    m_firstName = form->firstNameField();
    m_lastName = form->lastNameField();
    m_titleSuffix = form->titleSuffixField();
    m_businessName = form->businessNameField();
    m_email = form->emailField();
    m_uidNumber = form->uidNumberField();
    m_registerNumber = form->registerNumberField();
    m_address = form->addressField();
    m_postalCode = form->postalCodeField();
    m_city = form->cityField();
    m_country = form->countryField();
    m_pickCustomer = form->pickCustomerButton();
    m_createCustomer = form->createCustomerButton();
    m_noCompany = form->noCompanyBox();
    m_recipientFields = form->fieldsBox();
    connect(form, &DocumentRecipientForm::edited, this, [this] { fieldChanged(); });
    connect(form, &DocumentRecipientForm::identityEdited, this, [this] { onRecipientIdentityChanged(); });
    connect(form, &DocumentRecipientForm::refreshWanted, this, [this] { redraw(); });
    // The page holds its own copy of the gender, so it is read back from the form before the
    // change is recorded. The extra redraw covers the case where the document was already marked
    // unsaved.
    connect(form, &DocumentRecipientForm::genderChosen, this, [this] {
        m_customerGender = m_recipientForm->gender();
        fieldChanged();
        redraw();
    });
    connect(form, &DocumentRecipientForm::pickRequested, this, [this] { pickCustomer(); });
    connect(form, &DocumentRecipientForm::createRequested, this, [this] { createCustomer(); });
    return form;
}

// Creates the number, invoice date and due date fields. The invoice date has to come before the
// due date and the payment term, because both refer to it.
QWidget *InvoiceEditorPage::buildBasicsContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    QWidget *numberControl = nullptr;
    AppTextFieldOptions number;
    number.label = QStringLiteral("Rechnungsnummer");
    number.required = m_state.document.has_value();
    const bool persisted = m_state.document.has_value();
    // Whether the invoice is stored is captured once, when the field is built. The rule differs
    // for a new invoice, whose number may still be assigned automatically.
    number.validator = [persisted](const QString &text) { return validateInvoiceNumber(text, persisted); };
    // The number appears in the header and in the section summary, so each change redraws, beyond
    // what fieldChanged() does through watch().
    number.onChanged = [this](const QString &) { redraw(); };
    if (!persisted) {
        number.key = QStringLiteral("invoice-number-field");
        number.hint = QStringLiteral("z. B. RE-2026-0001");
        number.helperText = QStringLiteral("Automatische nächste Nummer.");
    }
    m_invoiceNumber = new AppTextField(number);
    watch(m_invoiceNumber);
    if (m_recurringMode) {
        auto *label = new TextLabel(QStringLiteral("Rechnungsnummer"));
        label->setTextFont(13, 600);
        label->setTextColor(colors::caption);
        Card *box =
            flatCard(QStringLiteral("invoice-number-recurring"), 12, colors::tile, colors::fieldBorder);
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 12, 12, 12);
        auto *note = new TextLabel(QStringLiteral("Wird bei jeder Rechnung automatisch vergeben."), box);
        note->setTextColor(colors::muted);
        inner->addWidget(note);
        numberControl = stack(nullptr, {label, box}, 6);
        // The number field is kept, hidden, in recurring mode because summaries, header and
        // completeness checks still read its text. Giving it the control as parent ties its
        // lifetime to the section.
        m_invoiceNumber->hide();
        m_invoiceNumber->setParent(numberControl);
    } else {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(m_invoiceNumber, 1);
        // Created for one-off invoices alone. refreshNumberField() returns before it reaches this
        // button in recurring mode.
        m_numberReset = new QToolButton(row);
        m_numberReset->setObjectName(QStringLiteral("invoice-number-reset"));
        m_numberReset->setToolTip(plainToolTip(QStringLiteral("Automatische Nummer verwenden")));
        m_numberReset->setAccessibleName(QStringLiteral("Automatische Nummer verwenden"));
        m_numberReset->setIcon(kitIcon(Icon(LineEditorIcon::restart), colors::primary));
        m_numberReset->setIconSize(QSize(20, 20));
        m_numberReset->setFixedSize(48, 48);
        m_numberReset->setAutoRaise(true);
        m_numberReset->hide();
        connect(m_numberReset, &QToolButton::clicked, this, [this] { useAutomaticInvoiceNumber(); });
        // Level with the input, below the field's label.
        line->addWidget(m_numberReset, 0, Qt::AlignTop);
        numberControl = row;
    }

    AustrianDateFieldOptions invoiceDate;
    invoiceDate.label = QStringLiteral("Rechnungsdatum");
    invoiceDate.quickSelect = true;
    invoiceDate.required = true;
    invoiceDate.key = QStringLiteral("invoice-date");
    invoiceDate.onChanged = [this](const QString &text) { onInvoiceDateInput(text); };
    m_invoiceDate = new AustrianDateField(invoiceDate);
    watch(m_invoiceDate->field());
    column->addWidget(new ResponsiveFieldPair(numberControl, m_invoiceDate));

    AustrianDateFieldOptions dueDate;
    dueDate.label = QStringLiteral("Fälligkeitsdatum");
    dueDate.required = false;
    dueDate.key = QStringLiteral("invoice-due-date");
    // Reads the invoice date at the time of the check, so the due date is judged against what
    // stands in the field now and not against the date at opening.
    dueDate.validator = [this](const QString &text) {
        return validateInvoiceDueDate(text, m_invoiceDate->text());
    };
    dueDate.onChanged = [this](const QString &) { redraw(); };
    m_dueDate = new AustrianDateField(dueDate);
    watch(m_dueDate->field());
    column->addWidget(m_dueDate);

    // The company's own term is offered too when it is not among the usual ones: 21 days gives 0,
    // 14, 30, 21, while 14 days leaves the list unchanged.
    QList<int> offsets{0, 14, 30};
    if (!offsets.contains(defaultDueDays()))
        offsets.append(defaultDueDays());
    DateOffsetQuickSelectOptions term;
    term.key = QStringLiteral("invoice-payment-term-quick-select");
    term.onSelected = [this](int) { redraw(); };
    // Works directly on the two line edits. A chosen term thus changes the due date field itself,
    // and the callback just brings the page up to date.
    m_paymentTerm = new DateOffsetQuickSelect(QStringLiteral("Zahlungsziel"), m_invoiceDate->lineEdit(),
                                              m_dueDate->lineEdit(), offsets, term);
    column->addWidget(m_paymentTerm);
    column->addSpacing(6);
    column->addWidget(
        new InfoBox(IconKind::info, QStringLiteral("Zahlungsstatus im Detail ändern"),
                    QStringLiteral("Speichere und finalisiere die Rechnung. Danach kannst du sie im "
                                   "Rechnungsdetail als bezahlt oder offen markieren.")));
    return content;
}

// Embeds the line list that open() has already created. The placeholder panel goes above it in
// recurring mode alone.
QWidget *InvoiceEditorPage::buildPositionsContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (m_recurringMode)
        column->addWidget(buildPlaceholderPanel());

    column->addWidget(m_lineList);

    auto *actions = new QWidget(content);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto makeButton = [actions](const QString &label, Icon icon, const QString &key) {
        return documentLineActionButton(label, icon, key, actions);
    };
    m_addTemplateLine = makeButton(QStringLiteral("Vorlage einfügen"), Icon(LineEditorIcon::list),
                                   QStringLiteral("invoice-add-template-line"));
    m_addLine = makeButton(QStringLiteral("Position hinzufügen"), Icon(IconKind::add),
                           QStringLiteral("invoice-add-line"));
    connect(m_addTemplateLine, &QPushButton::clicked, this, [this] { m_lineList->addTemplateLine(); });
    connect(m_addLine, &QPushButton::clicked, this, [this] { addLine(); });
    row->addWidget(m_addTemplateLine, 1);
    row->addWidget(m_addLine, 1);
    column->addWidget(actions);
    return content;
}

// Builds the panel for recurring invoices. In other modes it is not called, so the preview label
// stays unset and refreshPlaceholderPanel() has nothing to do.
QWidget *InvoiceEditorPage::buildPlaceholderPanel()
{
    Card *panel = flatCard(QStringLiteral("invoice-recurring-placeholders"), 12, colors::tile, colors::line);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *title = new TextLabel(QStringLiteral("Platzhalter für Positionen und Rechnungshinweise"), panel);
    title->setTextFont(14, 700);
    title->setTextColor(colors::ink);
    column->addWidget(title);
    auto *note =
        new TextLabel(QStringLiteral("Tippe auf einen Platzhalter, um ihn in die Beschreibung einzufügen. "
                                     "Monat und Kalenderwoche beziehen sich auf das Rechnungsdatum."),
                      panel);
    note->setTextColor(colors::muted);
    column->addWidget(note);
    auto *chips = new QWidget(panel);
    auto *flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Placeholder &placeholder : kPlaceholders) {
        const QString token = QString::fromUtf8(placeholder.token);
        const QString name = QString::fromUtf8(placeholder.name);
        auto *chip = createButton(token, ButtonVariant::outlined, std::nullopt, chips);
        chip->setObjectName(QStringLiteral("recurring-placeholder-") + name);
        chip->setToolTip(plainToolTip(name));
        // The description keeps the focus, so the token lands where the caret is.
        chip->setFocusPolicy(Qt::NoFocus);
        // The token is captured by value, because the loop variable is gone by the time the chip
        // is clicked.
        connect(chip, &QPushButton::clicked, this, [this, token] { insertPlaceholder(token); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    m_placeholderPreview = new TextLabel(QString(), panel);
    m_placeholderPreview->setTextColor(colors::muted);
    column->addWidget(m_placeholderPreview);
    m_placeholderPanel = panel;
    return panel;
}

// --- State ---

void InvoiceEditorPage::watch(AppTextField *field)
{
    // The connection is permanent, also for programmatic changes. Those are filtered in
    // fieldChanged() by the silent flag, not by disconnecting.
    connect(field, &AppTextField::textChanged, this, [this] { fieldChanged(); });
}

// Sets a text without counting it as an edit. The former flag is restored instead of cleared, so a
// call inside a longer silent stretch, as in open(), does not end that stretch early. A null field
// is ignored, because some fields exist in one recipient variant only.
void InvoiceEditorPage::setTextSilently(AppTextField *field, const QString &text)
{
    if (!field)
        return;
    const bool previous = m_silentUpdate;
    m_silentUpdate = true;
    field->setText(text);
    m_silentUpdate = previous;
}

// Same flag handling for a plain line edit, but without the null check: the edit has to exist.
void InvoiceEditorPage::setTextSilently(QLineEdit *edit, const QString &text)
{
    const bool previous = m_silentUpdate;
    m_silentUpdate = true;
    edit->setText(text);
    m_silentUpdate = previous;
}

// Entry point for each edit. The first keystroke after opening sets the unsaved flag and redraws.
// The second one raises the edit count and schedules the draft but does not redraw, because
// nothing in the state changed. Callers whose change shows up elsewhere on the page therefore call
// redraw() themselves.
void InvoiceEditorPage::fieldChanged()
{
    if (m_silentUpdate)
        return;
    if (!m_applyingSource)
        ++m_state.editCount;
    // Every edit makes the last review stale; filling the form from a source is no edit.
    if (!m_applyingSource &&
        (!m_state.hasUnsavedChanges || m_state.reviewState != DocumentEditorReviewState::notReviewed)) {
        m_state.hasUnsavedChanges = true;
        m_state.reviewState = DocumentEditorReviewState::notReviewed;
        redraw();
    }
    // Also reached while the form is filled from a source: that counts as no edit, yet the filled
    // values belong in the draft.
    scheduleDraftSave();
}

int InvoiceEditorPage::lineCount() const
{
    return m_lineList->count();
}

// Returns a copy, so changing the result does not change the line. The index has to be between 0
// and lineCount() - 1.
InvoiceLineDraft InvoiceEditorPage::lineDraft(int index) const
{
    return *m_lineList->lines().at(index);
}

InvoiceLineEditor *InvoiceEditorPage::lineEditor(int index) const
{
    return m_lineList->editor(index);
}

// Payment term in days: 14 without a selected company, without a value, or when the value cannot
// be read as a number.
int InvoiceEditorPage::defaultDueDays() const
{
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    if (!company || isAbsent(company->value(QStringLiteral("defaultDueDays"))))
        return 14;
    return int(asInt(company->value(QStringLiteral("defaultDueDays")), 14));
}

double InvoiceEditorPage::defaultTaxRate() const
{
    return defaultLineTaxRate(m_controller.selectedCompany().value_or(QJsonObject()));
}

// The name as one text, whichever recipient variant is shown. The structured form has no single
// name field, so there the name is put together from its parts.
QString InvoiceEditorPage::displayCustomerName() const
{
    if (!m_structuredRecipient)
        return m_customerName->text().trimmed();
    return recipientDraft().customerName();
}

// Computed afresh from the current lines on each call. redraw() therefore takes the sums once and
// passes them on.
InvoiceTotals InvoiceEditorPage::totals() const
{
    return InvoiceTotals::fromLines(lineDrafts(), smallBusiness());
}

// Turning validation on opens the first incomplete section and leaves the others as they are. If
// dates and positions are both incomplete, just the dates section opens. Turning it off clears the
// flag and redraws without closing anything.
void InvoiceEditorPage::setShowValidation(bool show)
{
    m_showValidation = show;
    if (show) {
        // Same order as m_sections: recipient, dates, positions, closing text. The closing text is
        // optional and so counts as complete.
        const bool complete[4] = {isRecipientComplete(), isInvoiceSectionComplete(),
                                  isPositionsSectionComplete(), true};
        for (int i = 0; i < 4; ++i) {
            if (!complete[i]) {
                m_sectionExpanded[i] = true;
                m_sections[i]->setExpanded(true);
                break;
            }
        }
        // The address fields may be folded away behind the customer summary, where their error
        // messages would not be seen.
        if (!complete[0])
            m_recipientFieldsOpen = true;
        // Both frames: on a phone the fields stand in the handset cards.
        AppTextField::validateAll(this);
        // The line cards have a check of their own, which is run for each card and not just for
        // the first faulty one.
        for (InvoiceLineEditor *editor : m_lineList->editors())
            editor->validate();
    }
    redraw();
}

// --- Completeness and summaries ---

bool InvoiceEditorPage::isRecipientComplete() const
{
    if (m_structuredRecipient)
        return isStructuredDocumentRecipientComplete(recipientDraft());
    // A stored invoice names its recipient in one field and still needs the address.
    return isDocumentRecipientAddressComplete(recipientDraft()) &&
           !m_customerName->text().trimmed().isEmpty();
}

QString InvoiceEditorPage::recipientSummary() const
{
    return documentRecipientSectionSummary(displayCustomerName(), m_city->text());
}

// The validators return a message when something is wrong, so a negated result means valid. Using
// the same functions as the fields keeps the section's state in line with the messages shown.
bool InvoiceEditorPage::isInvoiceSectionComplete() const
{
    return !validateDateInput(m_invoiceDate->text(), true) &&
           !validateInvoiceDueDate(m_dueDate->text(), m_invoiceDate->text()) &&
           !validateInvoiceNumber(m_invoiceNumber->text(), m_state.document.has_value());
}

// Empty parts are left out before joining, so no stray separator appears. With neither number nor
// date, just the status remains.
QString InvoiceEditorPage::invoiceSectionSummary() const
{
    QStringList parts;
    const QString number = m_invoiceNumber->text().trimmed();
    if (!number.isEmpty())
        parts << number;
    const QString date = m_invoiceDate->text().trimmed();
    if (!date.isEmpty())
        parts << date;
    parts << invoiceEditorStatusLabel(documentStatus());
    return parts.join(QStringLiteral(" · "));
}

bool InvoiceEditorPage::isPositionsSectionComplete() const
{
    return m_lineList->isComplete(smallBusiness());
}

// Singular for exactly one line, plural otherwise, so an empty list reads "0 Positionen".
QString InvoiceEditorPage::positionsSectionSummary() const
{
    const int count = m_lineList->count();
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" Position") : QStringLiteral(" Positionen")) +
           QStringLiteral(" · ") + formatMoney(totals().gross, m_currency);
}

// --- Redraw ---

QWidget *InvoiceEditorPage::header(const InvoiceTotals &sums)
{
    // The proposed number stands in as title while the field is empty, and an empty due date is
    // shown as a dash.
    QString title = m_invoiceNumber->text().trimmed();
    if (title.isEmpty())
        title = m_automaticInvoiceNumber;
    const QString due = m_dueDate->text().trimmed();
    const DocumentEditorHeaderMetric dueFigure{QStringLiteral("Fällig"),
                                               due.isEmpty() ? QStringLiteral("-") : due, false};
    return showHeader(title, displayCustomerName(), &invoiceStatusTone,
                      invoiceEditorStatusLabel(documentStatus()), {dueFigure}, sums);
}

// Brings the whole page in line with the current state and can be called after any change. It
// refreshes the fields and lines first, then builds either the handset editor or the section
// frame.
void InvoiceEditorPage::redraw()
{
    // The refresh steps below change widgets, whose signals can call redraw() again. Such nested
    // calls are dropped, not queued. Each way out of this method has to clear m_redrawing, or the
    // page would never redraw again.
    if (m_silentUpdate || m_redrawing)
        return;
    m_redrawing = true;
    const InvoiceTotals sums = totals();

    refreshNumberField();
    refreshCustomerPanel();
    refreshLines();
    refreshPlaceholderPanel();
    if (useHandsetLayout()) {
        QList<DocumentReviewIssue> issues;
        // Issues are worked out just when a review has taken place. Since fieldChanged() resets
        // the review state, they disappear with the next edit.
        if (m_state.reviewState != DocumentEditorReviewState::notReviewed)
            issues = plausibilityIssues();
        buildHandsetEditor(sums, issues);
        m_redrawing = false;
        return;
    }

    auto state = [this](int i, const QString &summary, bool complete) {
        setDocumentEditorSectionState(m_sections[i], m_sectionExpanded[i], summary, complete,
                                      m_showValidation);
    };
    const bool recipient = isRecipientComplete();
    const bool basics = isInvoiceSectionComplete();
    const bool positions = isPositionsSectionComplete();
    state(0, recipientSummary(), recipient);
    state(1, invoiceSectionSummary(), basics);
    state(2, positionsSectionSummary(), positions);
    const QString notes = m_notes->text().trimmed();
    state(3, notes.isEmpty() ? QStringLiteral("Optional") : notes, true);

    // The flags go in as basics, recipient, positions, which is not the order of the sections. All
    // three are bool, so the compiler would not notice a swap.
    DocumentEditorLayoutContent content = frameContent(sums, basics, recipient, positions);
    content.header = header(sums);
    content.sections = {m_sections[0], m_sections[1], m_sections[2], m_sections[3]};
    content.totalLabel = QStringLiteral("Rechnungssumme");
    content.commands = workflowCommands();
    if (m_state.reviewState != DocumentEditorReviewState::notReviewed)
        content.issues = plausibilityIssues();
    m_layout->setContent(std::move(content));
    m_redrawing = false;
}

// Collects the parts of the frame that do not depend on the section widgets. redraw() adds header,
// sections, commands and issues to the result.
DocumentEditorLayoutContent InvoiceEditorPage::frameContent(const InvoiceTotals &totals, bool basics,
                                                            bool recipient, bool positions)
{
    DocumentEditorFrameFacts facts = frameFacts(totals, basics, recipient, positions, conflictBanner());
    facts.title = editorTitle();
    DocumentEditorLayoutContent content = m_actions->frameContent(facts, m_discard);
    content.onIssueAction = [this](const DocumentReviewIssue &issue) { handleReviewIssueAction(issue); };
    return content;
}

// Sets the help text and the reset button beside the number. Recurring mode has no visible number,
// a stored invoice keeps its own, and just a new one-off invoice gets the help about the proposal.
void InvoiceEditorPage::refreshNumberField()
{
    if (m_recurringMode)
        return;
    if (m_state.document) {
        // A stored invoice keeps its number; the proposal's help and reset are gone.
        if (m_numberReset)
            m_numberReset->hide();
        // Checked for null because a stored invoice's field is built without a helper text.
        if (TextLabel *help = m_invoiceNumber->helperLabel())
            help->hide();
        return;
    }
    const QString number = m_invoiceNumber->text();
    // A create whose answer was lost gets the number the service gave it then, unknown here.
    const std::optional<QJsonObject> held = number.trimmed().isEmpty() && m_automaticInvoiceNumber.isEmpty()
                                                ? m_actions->heldCreateBody()
                                                : std::nullopt;
    // The label is used without a check here: buildBasicsContent() gives the field a helper text
    // for a new invoice, and that text has to stay for this line to work.
    m_invoiceNumber->helperLabel()->setText(
        held ? QStringLiteral("Die Nummer steht fest, sobald die offene Anfrage beantwortet ist.")
             : invoiceNumberHelpText(number, m_automaticInvoiceNumber, m_loadingInvoiceNumber,
                                     m_invoiceNumberFailed));
    const bool custom = isCustomInvoiceNumber(number, m_automaticInvoiceNumber);
    // Shown just when there is a proposal to return to. With no proposal loaded,
    // useAutomaticInvoiceNumber() would do nothing.
    m_numberReset->setVisible(custom && !m_automaticInvoiceNumber.trimmed().isEmpty());
}

// Unlike the arrival of a proposal, this is the user's choice, so the text is set without the
// silent flag and counts as an edit.
void InvoiceEditorPage::useAutomaticInvoiceNumber()
{
    if (m_automaticInvoiceNumber.isEmpty())
        return;
    m_invoiceNumber->setText(m_automaticInvoiceNumber);
    redraw();
}

TextLabel *InvoiceEditorPage::customerSummaryLabel() const
{
    return m_recipientForm->customerSummaryLabel();
}

QWidget *InvoiceEditorPage::customerSummaryBox() const
{
    return m_recipientForm->customerSummaryBox();
}

void InvoiceEditorPage::refreshCustomerPanel()
{
    m_recipientForm->showLinkedCustomer(m_linkedCustomer);
}

// Currency, tax treatment and unit names are handed over before refresh(), so the cards are drawn
// with the current values.
void InvoiceEditorPage::refreshLines()
{
    m_lineList->setCurrency(m_currency);
    m_lineList->setSmallBusiness(smallBusiness());
    m_lineList->setCustomUnitNames(m_customUnitNames);
    m_lineList->refresh();
}

// Previews the lines whose description contains an opening brace. Numbering starts at 1, so a
// placeholder in the second line is listed as "Zeile 2". The label is hidden when no line has one.
void InvoiceEditorPage::refreshPlaceholderPanel()
{
    if (!m_placeholderPreview)
        return;
    // The descriptions as the invoice of the current invoice date will read them.
    const QString invoiceDate = m_invoiceDate ? dateInputToIso(m_invoiceDate->text()) : QString();
    QStringList previews;
    for (int i = 0; i < m_lineList->count(); ++i) {
        const QString description = m_lineList->lines().at(i)->descriptionController;
        // The description is filled in last, so a percent sign followed by a digit in the user's
        // text is not taken for an argument of the pattern.
        if (description.contains(QLatin1Char('{')))
            previews << QStringLiteral("Zeile %1: %2")
                            .arg(i + 1)
                            .arg(previewRecurringText(description, invoiceDate));
    }
    m_placeholderPreview->setText(previews.join(QLatin1Char('\n')));
    m_placeholderPreview->setVisible(!previews.isEmpty());
}

// --- Number and dates ---

void InvoiceEditorPage::onInvoiceDateInput(const QString &text)
{
    if (isCompleteDateInput(text)) {
        // Needs the old invoice date as well as the new one, which is why m_lastInvoiceDateInput
        // is updated after this call and not before. An empty result leaves the due date alone.
        const std::optional<QString> due =
            shiftedInvoiceDueDate(defaultDueDays(), m_dueDate->text(), text, m_lastInvoiceDateInput);
        // Setting the same text again is avoided, so an unchanged due date triggers nothing.
        if (due && *due != m_dueDate->text())
            m_dueDate->setText(*due);
        // Only whole dates become the base: a date typed digit by digit still moves the due date.
        m_lastInvoiceDateInput = text;
    }
    redraw();
    scheduleAutomaticInvoiceNumberRefresh();
}

// Asks for a new proposal after the invoice date changed, since the proposal is made for a date. A
// stored invoice already has its number and is skipped.
void InvoiceEditorPage::scheduleAutomaticInvoiceNumberRefresh()
{
    if (isPersisted() || m_state.document)
        return;
    // Starting a running timer begins its interval again: changes at 0 ms and 300 ms lead to one
    // request at 700 ms.
    m_invoiceNumberTimer->start();
}

// Fetches the next free number for the company and the invoice date and puts it into the field
// unless the user typed another one. Without a company or a whole date it returns and leaves the
// former proposal as it is.
QCoro::Task<void> InvoiceEditorPage::loadAutomaticInvoiceNumber()
{
    // The page may be closed while the request runs. This pointer then turns null and is checked
    // before a member is touched.
    QPointer self(this);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    const QString isoDate = dateInputToIso(m_invoiceDate->text());
    if (m_state.document || !companyId || isoDate.isEmpty())
        co_return;
    if (const std::optional<QJsonObject> held = m_actions->heldCreateBody()) {
        // A create of this draft whose answer was lost gets the number it was sent with, else the
        // one the service gave it when it stored it: a next number would be one it never gets.
        ++m_invoiceNumberRequestCount;
        const QString sent = asString(held->value(QStringLiteral("invoiceNumber"))).trimmed();
        const QString current = m_invoiceNumber->text().trimmed();
        if (current.isEmpty() || current == m_automaticInvoiceNumber)
            setTextSilently(m_invoiceNumber, sent);
        // With no proposal left, refreshNumberField() can show that the number is still open when
        // the field is empty as well.
        m_automaticInvoiceNumber.clear();
        m_loadingInvoiceNumber = false;
        m_invoiceNumberFailed = false;
        redraw();
        co_return;
    }
    // Each request remembers its own number. If request 4 is still running when request 5 starts,
    // the answer to 4 no longer matches the counter and is dropped. It leaves the loading flag
    // alone, because that now belongs to request 5.
    const int request = ++m_invoiceNumberRequestCount;
    m_loadingInvoiceNumber = true;
    m_invoiceNumberFailed = false;
    redraw();
    bool failed = false;
    QString proposed;
    try {
        proposed = co_await fetchNextInvoiceNumber(m_controller, *companyId, isoDate);
    } catch (...) {
        // The exception is turned into a flag, so a failed request ends in the help text below the
        // field instead of leaving the coroutine.
        failed = true;
    }
    if (!self || request != m_invoiceNumberRequestCount)
        co_return;
    if (failed) {
        m_invoiceNumberFailed = true;
    } else if (!m_state.document) {
        // Read before the new proposal overwrites it: a field that still equals the old proposal
        // was not changed by the user. RE-2026-0007 proposed and untouched gives way to
        // RE-2027-0001, while a typed number stays and the new proposal is just remembered for the
        // reset button.
        const QString previous = m_automaticInvoiceNumber;
        const QString current = m_invoiceNumber->text().trimmed();
        m_automaticInvoiceNumber = proposed;
        // A number the user typed is never replaced.
        if (!proposed.isEmpty() && (current.isEmpty() || current == previous))
            setTextSilently(m_invoiceNumber, proposed);
    }
    m_loadingInvoiceNumber = false;
    redraw();
}

// --- Recipient ---

void InvoiceEditorPage::onRecipientIdentityChanged()
{
    if (m_silentUpdate)
        return;
    // A link exists only as long as the identity fields match the picked customer. The
    // single-field variant keeps its link when the name is edited.
    if (m_structuredRecipient && m_linkedCustomer) {
        // The typed person is no longer the picked customer: its own data goes with it,
        // while an address the user typed stays.
        m_recipientForm->dropCustomerData(*m_linkedCustomer);
        m_linkedCustomer.reset();
        // Records that the link was given up by typing. applyCustomer() and discardCreateValues()
        // clear this again.
        m_unlinkedByHand = true;
        m_customerGender.reset();
    }
    redraw();
}

// The lookup comes first in the condition, so it runs whatever notify says. The parameter decides
// just whether a resolved city triggers a redraw.
void InvoiceEditorPage::resolveCustomerCityFromPostalCode(bool notify)
{
    if (m_recipientForm->resolveCityFromPostalCode() && notify)
        redraw();
}

// Links the customer and fills the form from it. The steps build on each other: the gender is read
// back after the form is filled, and completeness can be judged only then. The fields stay open
// when the customer's data leave something to be entered.
void InvoiceEditorPage::applyCustomer(const QJsonObject &customer)
{
    m_linkedCustomer = customer;
    m_unlinkedByHand = false;
    m_recipientForm->fillFromCustomer(customer);
    m_customerGender = m_recipientForm->gender();
    m_recipientFieldsOpen = !isRecipientComplete();
    fieldChanged();
    redraw();
}

// --- Lines ---

void InvoiceEditorPage::addLine()
{
    m_lineList->addLine();
}

void InvoiceEditorPage::duplicateLine(int index)
{
    m_lineList->duplicateLine(index);
}

void InvoiceEditorPage::moveLine(int from, int to)
{
    m_lineList->moveLine(from, to);
}

void InvoiceEditorPage::removeLine(int index)
{
    m_lineList->removeLine(index);
}

// Gathers what is known about the invoice as labelled lines of text for improving a line's
// details. A value that is empty drops its label too. The joined text goes through
// documentAiRequestText() once more as a whole.
QString InvoiceEditorPage::invoiceLineAiContext(const InvoiceLineDraft &line) const
{
    QStringList lines{QStringLiteral("Dokument: Rechnung")};
    const QJsonObject company = m_controller.selectedCompany().value_or(QJsonObject());
    auto add = [&lines](const QString &label, const QString &value) {
        if (!value.isEmpty())
            lines << label + value;
    };
    add(QStringLiteral("Anbieter: "), asString(company.value(QStringLiteral("name"))));
    add(QStringLiteral("Kunde: "), documentAiRequestText(displayCustomerName(), 180, true));
    add(QStringLiteral("Rechnungsdatum: "), m_invoiceDate->text().trimmed());
    add(QStringLiteral("Fällig bis: "), m_dueDate->text().trimmed());
    if (company.value(QStringLiteral("smallBusiness")).toBool())
        lines << QStringLiteral("Steuerhinweis: Kleinunternehmer, keine Umsatzsteuer.");
    add(QStringLiteral("Leistungsdatum der Zeile: "), line.serviceDateController.trimmed());
    add(QStringLiteral("Notizen: "), documentAiRequestText(m_notes->text(), 420, true));
    return documentAiRequestText(lines.join(QLatin1Char('\n')), 2000, false);
}

// Puts the token into the description that has the focus, or else at the end of the last line's
// description. Without focus, "Wartung " in the last line becomes "Wartung {monat}".
void InvoiceEditorPage::insertPlaceholder(const QString &token)
{
    int index = m_lineList->count() - 1;
    bool focused = false;
    for (int i = 0; i < m_lineList->count(); ++i) {
        if (m_lineList->editor(i)->descriptionEdit()->hasFocus()) {
            index = i;
            focused = true;
            break;
        }
    }
    QLineEdit *edit = m_lineList->editor(index)->descriptionEdit();
    if (focused) {
        edit->insert(token); // replaces a selection, else goes in at the caret
    } else {
        edit->setText(edit->text() + token);
        edit->setCursorPosition(int(edit->text().size()));
    }
    // The preview reads the line's draft and not the widget, so the new text is copied over before
    // the redraw below.
    m_lineList->lines().at(index)->descriptionController = edit->text();
    m_lineList->editor(index)->refreshAmounts();
    fieldChanged();
    redraw();
}

// --- Discarding and leaving ---

QCoro::Task<void> InvoiceEditorPage::discardCreateValues()
{
    // Empties a new invoice after confirmation, removes its stored draft and asks for a fresh
    // number. Without confirmation nothing is changed.
    QPointer self(this);
    const bool confirmed = co_await confirmDiscardValues();
    if (!confirmed)
        co_return;

    // Held over the whole reset, so that emptying the fields neither counts as an edit nor
    // schedules a draft of half-cleared values.
    m_silentUpdate = true;
    for (AppTextField *field :
         {m_invoiceNumber, m_customerName, m_customerPersonName, m_firstName, m_lastName, m_businessName,
          m_uidNumber, m_registerNumber, m_address, m_postalCode, m_city}) {
        // The list covers both recipient variants, and the fields of the one not in use are null.
        if (field)
            field->setText(QString());
    }
    if (m_titlePrefix) {
        m_titlePrefix->setText(QString());
        m_titleSuffix->setText(QString());
    }
    m_email->setText(QString());
    m_country->setText(kEditorAustria);
    m_customerGender.reset();
    m_recipientForm->setGender(std::nullopt);
    const QDate today = Clock::today();
    m_invoiceDate->setText(dateInputText(today));
    m_dueDate->setText(dateInputText(today.addDays(defaultDueDays())));
    m_notes->setMarkup(QString());
    m_currency = QStringLiteral("EUR");
    m_lineList->setLines({});
    m_linkedCustomer.reset();
    m_unlinkedByHand = false;
    m_recipientForm->setCityFollowsPostalCode(false);
    m_recipientFieldsOpen.reset();
    // Without this, the next date change would be compared with the date from before the reset.
    m_lastInvoiceDateInput = m_invoiceDate->text();
    m_silentUpdate = false;

    co_await clearCreateDraft();
    // The page can be closed while the draft is being removed, so the state below is touched just
    // when it still exists.
    if (!self)
        co_return;
    // Back to the state of a freshly opened form: nothing unsaved, no error marks, no review.
    m_state.hasUnsavedChanges = false;
    m_showValidation = false;
    m_state.reviewState = DocumentEditorReviewState::notReviewed;
    redraw();
    // Started without waiting for it. The number field is empty at this point, so the answer is
    // taken over as soon as it arrives.
    loadAutomaticInvoiceNumber();
    snack(this, QStringLiteral("Alle Werte wurden verworfen."), FeedbackSeverity::success);
}

// --- Focusing a line field ---

QCoro::Task<bool> focusInvoiceLineField(QList<QPointer<InvoiceLineEditor>> lines,
                                        DocumentPlausibilityFieldTarget target)
{
    // The entries are guarded pointers: a card deleted while this coroutine waits reads as null
    // instead of dangling.
    const QList<QPointer<InvoiceLineEditor>> editors = lines;
    const DocumentPlausibilityFieldTarget wanted = target;
    if (wanted.lineNumber < 1 || wanted.lineNumber > editors.size())
        co_return false;
    QPointer<InvoiceLineEditor> editor = editors.at(wanted.lineNumber - 1);
    if (!editor)
        co_return false;
    auto fieldOf = [](InvoiceLineEditor *card, DocumentLineField field) -> QWidget * {
        switch (field) {
        case DocumentLineField::description:
            return card->descriptionEdit();
        case DocumentLineField::quantity:
            return card->quantityEdit();
        case DocumentLineField::unitPrice:
            return card->unitPriceEdit();
        case DocumentLineField::taxRate:
            return card->taxRateEdit();
        case DocumentLineField::serviceDate:
            return card->serviceDateEdit();
        }
        // Reached for a field value that has no input on the card. The caller treats it as not
        // found.
        return nullptr;
    };
    // Checked before the card is opened, so a target without an input leaves the page unchanged.
    if (!fieldOf(editor, wanted.field))
        co_return false;
    if (!editor->isExpanded())
        editor->setExpanded(true);
    QTimer wait;
    wait.setSingleShot(true);
    // Gives a card that was just opened time to lay out before its field is focused and scrolled
    // to. The pause also applies to a card that was already open. The timer lives in the coroutine
    // and so survives the wait.
    wait.start(280);
    co_await wait;
    if (!editor)
        co_return false;
    // Looked up again after the wait, and a field that is still hidden is reported as false rather
    // than focused out of sight.
    QPointer<QWidget> field = fieldOf(editor, wanted.field);
    if (!field || !field->isVisible())
        co_return false;
    field->setFocus(Qt::OtherFocusReason);
    for (QWidget *up = field->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            // Scrolls the nearest enclosing scroll area with a vertical margin of two fifths of
            // its height, so the field does not end up right at the edge. In a viewport 600 pixels
            // high that is 240 pixels.
            scroll->ensureWidgetVisible(field, 0, scroll->viewport()->height() * 2 / 5);
            break;
        }
    }
    co_return true;
}

} // namespace torvana

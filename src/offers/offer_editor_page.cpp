/*
 * Runs the editor page on which an offer is created or changed. Opening builds four foldable
 * sections and fills them from the stored offer or the known customer. Afterwards an edit takes
 * two paths: scheduleDraftSave() marks the page as changed and starts the draft timer, while
 * redraw() recomputes sums and completeness and passes them to the line list, the sections and the
 * desktop or handset layout. Both paths do nothing while m_suppressChangeTracking is set, which
 * lets the page write its own fields without counting that as an edit. The wizard, the choice of a
 * customer and discarding change this same state and finish with a redraw.
 */
#include "offers/offer_editor_page.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/custom_units.h"
#include "documents/customer_record_texts.h"
#include "documents/document_contract.h"
#include "documents/document_customer_linking.h"
#include "documents/document_editor_handset_layout.h"
#include "documents/document_editor_header.h"
#include "documents/document_editor_layout.h"
#include "documents/document_editor_texts.h"
#include "documents/document_line_list.h"
#include "documents/document_recipient_form.h"
#include "documents/document_recipient_names.h"
#include "documents/document_recipient_rules.h"
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/offer_status_rules.h"
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_field.h"
#include "kit/app_combo_box.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/confirm_dialog.h"
#include "kit/date_input_arithmetic.h"
#include "kit/date_offset_quick_select.h"
#include "kit/document_conflict_banner.h"
#include "kit/feedback.h"
#include "kit/info_box.h"
#include "kit/mobile_editor_section.h"
#include "kit/page_directory.h"
#include "kit/plain_tooltip.h"
#include "kit/responsive_field_pair.h"
#include "kit/scroll_reveal.h"
#include "kit/status_tones.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "offers/offer_api.h"
#include "offers/offer_editor_rules.h"
#include "offers/offer_line_list.h"
#include "offers/offer_line_notes.h"
#include "offers/offer_validity_guard.h"
#include "offers/offer_wizard_dialog.h"
#include "platform/navigator.h"
#include "platform/page_close_guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace torvana {

namespace {

// An offer value when the offer has one, else the fallback; an empty text stays empty.
QString offerEditorText(const QJsonObject &document, const char *key, const QString &fallback)
{
    // A new offer is passed in as an empty object, so its lookups end in the fallback.
    const QJsonValue value = document.value(QLatin1String(key));
    return isAbsent(value) ? fallback : asString(value);
}

// Takes the first letter of the first two words: "Muster Bau GmbH" gives "MB", "Muster" gives "M"
// and an empty name gives an empty text. Repeated spaces produce no empty words.
QString offerEditorInitials(const QString &name)
{
    QString initials;
    const QStringList words = name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (int i = 0; i < words.size() && i < 2; ++i)
        initials += words.at(i).left(1).toUpper();
    return initials;
}

// The linked customer's card: initials, the texts and "Daten anpassen" beside them from 440
// pixels of width, below the texts when narrower.
class OfferEditorSummaryCard : public Card
{
public:
    // Must run before the card is first resized, because place() works on the grid created here.
    // The initials span both rows, which leaves row 1 of the text column free for the button when
    // the card is narrow.
    void arrange(QWidget *initials, QLayout *texts, QWidget *button)
    {
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(10, 10, 10, 10);
        m_grid->setHorizontalSpacing(10);
        m_grid->setVerticalSpacing(10);
        m_grid->setColumnStretch(1, 1);
        m_grid->addWidget(initials, 0, 0, 2, 1, Qt::AlignTop);
        m_grid->addLayout(texts, 0, 1);
        m_button = button;
        place();
    }

    bool buttonBeside() const { return m_beside; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        Card::resizeEvent(event);
        place();
    }

private:
    void place()
    {
        // At 440 pixels the button moves beside the texts; at 439 it sits below them.
        const bool beside = width() >= 440;
        // Before the first placement m_beside is already false, so comparing the side alone would
        // leave the button of a narrow card out of the grid. The index check lets that first call
        // through; later resizes that keep the side leave the layout untouched.
        if (m_grid->indexOf(m_button) >= 0 && beside == m_beside)
            return;
        m_beside = beside;
        m_grid->removeWidget(m_button);
        if (beside)
            m_grid->addWidget(m_button, 0, 2, Qt::AlignVCenter);
        else
            m_grid->addWidget(m_button, 1, 1, Qt::AlignLeft);
    }

    QGridLayout *m_grid = nullptr;
    QWidget *m_button = nullptr;
    // The side used by the last placement; it means nothing until the button is in the grid.
    bool m_beside = false;
};

} // namespace

// --- Opening ---

OfferEditorPage::OfferEditorPage(AppController &controller, OfferEditorStart start, QWidget *parent)
    : DocumentEditorPage(controller, parent)
{
    setObjectName(QStringLiteral("offer-editor-page"));
    // open() ends in a redraw that may already use m_actions, so the actions are set up before it.
    // The draft follows once the fields exist and hold their first values.
    setUpActions();
    open(start);
    setUpDraft(start);
}

OfferEditorPage::~OfferEditorPage()
{
    // A draft save still waiting is written before the form goes.
    flushDraft();
    // The line cards go while the page can still hear them.
    m_lineList->disconnect(this);
    // The inner list has a connection of its own for changed amounts and is disconnected
    // separately. Without both calls, a signal sent while the list is deleted could run redraw()
    // on a page that is being destroyed.
    m_lineList->lines()->disconnect(this);
    delete m_lineList;
}

// The order of steps matters. Currency, notes, binding type and line list come first because the
// sections are built around them; the fields can be filled only after the sections have created
// them; the closing redraw reads all of it.
void OfferEditorPage::open(const OfferEditorStart &start)
{
    const QJsonObject known = openDocument(start.document, start.initialCustomer);
    // Read straight after openDocument(); at the end it decides whether the customer of a stored
    // offer still has to be looked up.
    const bool customerKnown = m_linkedCustomer.has_value();
    const QJsonObject offer = start.document.value_or(QJsonObject());

    m_currency = start.document
                     ? normalizedDocumentCurrency(asString(offer.value(QStringLiteral("currency"))))
                     : QStringLiteral("EUR");
    m_notes =
        new RichNotesController(visibleOfferNotes(asString(offer.value(QStringLiteral("notes")))), this);
    const QJsonValue binding = offer.value(QStringLiteral("bindingType"));
    m_bindingType = isAbsent(binding) ? QStringLiteral("NON_BINDING") : asString(binding);

    m_lineList = new OfferLineList(m_controller, !start.document.has_value(), nullptr, this);
    // A new offer opens with one line at position 1, so there is something to fill in right away.
    if (start.document)
        m_lineList->lines()->setLines(offerLineDraftsFromOffer(offer, m_lineList->defaultTaxRate()));
    else
        m_lineList->lines()->setLines({newOfferLine(1, m_lineList->defaultTaxRate())});
    // The facts are gathered when the provider is called, so they reflect the current form. It
    // must not be called before buildBasisContent() has created m_validUntil further down.
    m_lineList->setFactsProvider([this] {
        OfferLineAiFacts facts;
        facts.customerName = displayCustomerName();
        facts.bindingType = m_bindingType;
        facts.validUntil = m_validUntil->text().trimmed();
        facts.closingText = m_notes->text().trimmed();
        return facts;
    });
    connect(m_lineList, &OfferLineList::changed, this, [this] {
        scheduleDraftSave();
        redraw();
    });
    // Changed amounts alone refresh the sums; the draft save hangs on the changed signal above.
    connect(m_lineList->lines(), &DocumentLineList::lineAmountsChanged, this, [this] { redraw(); });
    connect(m_lineList, &OfferLineList::wizardRequested, this, [this] { openOfferWizard(); });

    // Keeps the fold state in m_sectionOpen, which redraw() hands back to the sections, so a
    // redraw does not undo what the user folded. The inner callback copies the index because it
    // outlives this helper's call.
    auto build = [&](int i, QWidget *content, const QString &title, IconKind icon, const QString &key) {
        MobileEditorSection::State state;
        state.expanded = m_sectionOpen[i];
        m_sections[i] = new MobileEditorSection(title, icon, content, state, [this, i](bool expanded) {
            m_sectionOpen[i] = expanded;
            m_sections[i]->setExpanded(expanded);
        });
        m_sections[i]->setObjectName(key);
    };
    build(0, buildBasisContent(), QStringLiteral("Basisdaten"), IconKind::receipt,
          QStringLiteral("offer-section-basis"));
    build(1, buildRecipientContent(), QStringLiteral("Empfänger"), IconKind::person,
          QStringLiteral("offer-section-recipient"));
    build(2, m_lineList, QStringLiteral("Positionen"), IconKind::document,
          QStringLiteral("offer-section-lines"));
    QWidget *closingText = closingTextContent(
        QStringLiteral("Hinweis auf dem Angebot"), QStringLiteral("offer-closing-text"),
        QStringLiteral("Erscheint am Ende des Angebots. Leer lassen für den Standardtext."),
        [this] { scheduleDraftSave(); });
    build(3, closingText, QStringLiteral("Schlusstext"), IconKind::edit,
          QStringLiteral("offer-section-closing-text"));

    // Discarding returns to a blank form, which fits a new offer but not a stored one.
    if (!start.document)
        createDiscardButton(QStringLiteral("offer-discard-values"), [this] { discardCreateValues(); });

    // First values: the offer's own, else the customer's.
    DocumentRecipientForm *form = m_recipientForm;
    const QString name =
        offerEditorText(offer, "customerName", known.isEmpty() ? QString() : documentCustomerName(known));
    // The form has either one name field or split name fields depending on its mode, so the
    // accessors are checked for null before use.
    if (AppTextField *field = form->customerNameField())
        field->setText(name);
    if (form->firstNameField()) {
        form->titlePrefixField()->setText(asString(known.value(QStringLiteral("titlePrefix"))));
        form->titleSuffixField()->setText(asString(known.value(QStringLiteral("titleSuffix"))));
        form->businessNameField()->setText(asString(known.value(QStringLiteral("businessName"))));
        const DocumentNameParts parts =
            known.isEmpty() ? DocumentNameParts() : documentCustomerNameParts(known);
        form->firstNameField()->setText(parts.firstName);
        form->lastNameField()->setText(parts.lastName);
    }
    form->emailField()->setText(
        offerEditorText(offer, "customerEmail", asString(known.value(QStringLiteral("email")))));
    if (form->addressField()) {
        form->addressField()->setText(offerEditorText(offer, "customerAddressLine",
                                                      asString(known.value(QStringLiteral("addressLine")))));
        form->postalCodeField()->setText(offerEditorText(
            offer, "customerPostalCode", asString(known.value(QStringLiteral("postalCode")))));
        form->cityField()->setText(
            offerEditorText(offer, "customerCity", asString(known.value(QStringLiteral("city")))));
        // The country has three sources in order: the offer, then the customer, then Österreich. A
        // new offer for a customer without a country therefore starts with Österreich.
        const QJsonValue country = known.value(QStringLiteral("country"));
        form->countryField()->setText(offerEditorText(
            offer, "customerCountry", isAbsent(country) ? QStringLiteral("Österreich") : asString(country)));
        // Decided after the city has been filled: a city that came from the offer or the customer
        // is not tied to the postal code, an empty one is.
        form->setCityFollowsPostalCode(form->cityField()->text().trimmed().isEmpty());
        form->resolveCityFromPostalCode();
    }
    // The offer's own gender value wins; the customer's is used when the offer has none.
    const QJsonValue gender = isAbsent(offer.value(QStringLiteral("customerGender")))
                                  ? known.value(QStringLiteral("gender"))
                                  : offer.value(QStringLiteral("customerGender"));
    form->setGender(normalizeCustomerGender(gender));

    const QJsonValue offerDate = offer.value(QStringLiteral("offerDate"));
    m_offerDate->setText(isAbsent(offerDate) ? dateInputText(Clock::today())
                                             : formatDateInput(asString(offerDate)));
    const QJsonValue validUntil = offer.value(QStringLiteral("validUntil"));
    // Unlike the offer date, which falls back to today, a missing end of validity stays empty.
    m_validUntil->setText(isAbsent(validUntil) ? QString() : formatDateInput(asString(validUntil)));
    if (m_currencyInput) {
        const QJsonValue currency = offer.value(QStringLiteral("currency"));
        // Written in upper case already, so the field's change handler has nothing left to
        // rewrite.
        m_currencyInput->setText(
            (isAbsent(currency) ? QStringLiteral("EUR") : asString(currency)).trimmed().toUpper());
    }

    // Needed for a stored offer when openDocument() could not supply its customer; a new offer has
    // nothing to look up.
    if (start.document && !customerKnown)
        resolveLinkedCustomer();
    loadCustomUnits();
    onCompanyCustomUnitsInvalidated(m_controller, this, [this] { loadCustomUnits(); });
    // Cleared after the first values are in place, so that filling the form does not mark it as
    // changed, and before the redraw, which would return at once while the flag is set.
    m_suppressChangeTracking = false;
    redraw();
}

// --- Sections ---

QWidget *OfferEditorPage::buildBasisContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    AustrianDateFieldOptions offerDate;
    offerDate.label = QStringLiteral("Angebotsdatum");
    offerDate.quickSelect = true;
    offerDate.required = true;
    offerDate.key = QStringLiteral("offer-date-field");
    // The field is wired twice: this callback refreshes summary and completeness, the textChanged
    // connection below feeds the draft.
    offerDate.onChanged = [this](const QString &) { redraw(); };
    m_offerDate = new AustrianDateField(offerDate);
    connect(m_offerDate->field(), &AppTextField::textChanged, this, [this] { scheduleDraftSave(); });

    AustrianDateFieldOptions validUntil;
    validUntil.label = QStringLiteral("Gültig bis");
    validUntil.required = false;
    validUntil.key = QStringLiteral("offer-valid-until-field");
    // Reads the offer date at the moment of checking, so a later change of that date is taken into
    // account. This is also why m_offerDate is created first.
    validUntil.validator = [this](const QString &text) {
        return validateOfferValidUntilInput(text, m_offerDate->text());
    };
    validUntil.onChanged = [this](const QString &) { redraw(); };
    m_validUntil = new AustrianDateField(validUntil);
    connect(m_validUntil->field(), &AppTextField::textChanged, this, [this] { scheduleDraftSave(); });

    auto *validity = new QWidget;
    auto *validityColumn = new QVBoxLayout(validity);
    validityColumn->setContentsMargins(0, 0, 0, 0);
    validityColumn->setSpacing(6);
    validityColumn->addWidget(m_validUntil);
    // A new offer gets the quick select with 14, 30 and 60 days, a stored one gets two buttons for
    // 7 and 14 days. The other member stays null or empty, and redraw() copes with either case.
    if (!m_state.document) {
        DateOffsetQuickSelectOptions quick;
        quick.key = QStringLiteral("offer-validity-quick-select");
        quick.onSelected = [this](int) { redraw(); };
        m_validityQuick = new DateOffsetQuickSelect(QStringLiteral("Gültigkeit"), m_offerDate->lineEdit(),
                                                    m_validUntil->lineEdit(), {14, 30, 60}, quick);
        validityColumn->addWidget(m_validityQuick);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (int days : {7, 14}) {
            auto *button =
                createButton(days == 7 ? QStringLiteral("In 1 Woche") : QStringLiteral("In 2 Wochen"),
                             ButtonVariant::outlined, std::nullopt, validity);
            button->setObjectName(QStringLiteral("offer-valid-until-plus-%1").arg(days));
            connect(button, &QPushButton::clicked, this, [this, days] { setValidUntilAfterOfferDate(days); });
            row->addWidget(button);
            m_validityButtons << button;
        }
        row->addStretch(1);
        validityColumn->addLayout(row);
    }
    auto *dates = new ResponsiveFieldPair(m_offerDate, validity);
    dates->setObjectName(QStringLiteral("offer-dates-pair"));
    dates->followWidth(620);
    column->addWidget(dates);

    auto *bindingBox = new QWidget;
    auto *bindingColumn = new QVBoxLayout(bindingBox);
    bindingColumn->setContentsMargins(0, 0, 0, 0);
    bindingColumn->setSpacing(4);
    auto *bindingLabel = new TextLabel(QStringLiteral("Verbindlichkeit"), bindingBox);
    bindingLabel->setTextFont(13, 600);
    bindingLabel->setTextColor(colors::caption);
    bindingColumn->addWidget(bindingLabel);
    m_binding = new AppComboBox(bindingBox);
    m_binding->setObjectName(QStringLiteral("offer-binding-field"));
    m_binding->setAccessibleName(QStringLiteral("Verbindlichkeit"));
    m_binding->setMinimumHeight(44);
    m_binding->addItem(QStringLiteral("Unverbindlich"), QStringLiteral("NON_BINDING"));
    m_binding->addItem(QStringLiteral("Verbindlich"), QStringLiteral("BINDING"));
    // The activated signal comes from a choice by the user, not from setCurrentIndex(). The index
    // that redraw() sets therefore does not come back here as an edit.
    connect(m_binding, &QComboBox::activated, this, [this](int index) {
        const QString value = m_binding->itemData(index).toString();
        m_bindingType = value.isEmpty() ? QStringLiteral("NON_BINDING") : value;
        scheduleDraftSave();
        redraw();
    });
    bindingColumn->addWidget(m_binding);
    bindingColumn->addStretch(1);

    // The currency can be edited on a stored offer. For a new one m_currencyInput stays null, so
    // its users check the pointer, and m_currency keeps the EUR set on opening.
    if (m_state.document) {
        AppTextFieldOptions currency;
        currency.label = QStringLiteral("Währung");
        currency.key = QStringLiteral("offer-currency-field");
        currency.maxLength = 3;
        currency.validator = [](const QString &text) -> std::optional<QString> {
            if (text.trimmed().isEmpty())
                return QStringLiteral("Bitte gib eine Währung ein.");
            return std::nullopt;
        };
        currency.onChanged = [this](const QString &text) {
            const QString upper = text.toUpper();
            // Typing "chf" rewrites the field to "CHF" and ends this call without touching
            // m_currency; the lines below accept text that is already in upper case.
            if (upper != text) {
                m_currencyInput->setText(upper);
                return;
            }
            const QString trimmed = text.trimmed();
            // While the field is empty the sums are shown in EUR, although the validator still
            // asks for a currency.
            m_currency = trimmed.isEmpty() ? QStringLiteral("EUR") : trimmed;
            redraw();
        };
        m_currencyInput = new AppTextField(currency);
        connect(m_currencyInput, &AppTextField::textChanged, this, [this] { scheduleDraftSave(); });
        auto *pair = new ResponsiveFieldPair(bindingBox, m_currencyInput);
        pair->followWidth(620);
        column->addWidget(pair);
    } else {
        column->addWidget(bindingBox);
    }
    return content;
}

// Puts the form, the address warning, the summary card and the "Fertig" button into one column.
// They are all created up front; refreshRecipient() decides which of them are visible.
QWidget *OfferEditorPage::buildRecipientContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    DocumentRecipientFormOptions options;
    options.keyPrefix = QStringLiteral("offer");
    options.structured = m_structuredRecipient;
    options.companySelected = m_controller.selectedCompanyId().has_value();
    // A stored offer keeps no address of its own: its form asks only for what the offer stores.
    options.addressFields = m_structuredRecipient;
    options.countryIsIdentity = true;
    m_recipientForm = new DocumentRecipientForm(options, content);
    DocumentRecipientForm *form = m_recipientForm;
    // The form reports different kinds of change: edited feeds the draft, identityEdited may end
    // the link to the customer, and refreshWanted asks for nothing but a redraw.
    connect(form, &DocumentRecipientForm::edited, this, [this] { scheduleDraftSave(); });
    connect(form, &DocumentRecipientForm::identityEdited, this, [this] { onRecipientIdentityChanged(); });
    connect(form, &DocumentRecipientForm::refreshWanted, this, [this] { redraw(); });
    connect(form, &DocumentRecipientForm::genderChosen, this, [this] {
        scheduleDraftSave();
        redraw();
    });
    connect(form, &DocumentRecipientForm::pickRequested, this, [this] { pickCustomer(); });
    connect(form, &DocumentRecipientForm::createRequested, this, [this] { createCustomer(); });
    column->addWidget(form);

    m_addressMissing = new InfoBox(
        IconKind::warning, QStringLiteral("Adresse fehlt"),
        QStringLiteral(
            "Ergänze die Adresse im Kundenstamm, damit das Angebot eine vollständige Anschrift enthält."),
        nullptr, content);
    m_addressMissing->setObjectName(QStringLiteral("offer-address-missing"));
    m_addressMissing->hide();
    column->addWidget(m_addressMissing);

    column->addWidget(buildSummaryCard());

    m_recipientDone = createButton(QStringLiteral("Fertig"), ButtonVariant::text, std::nullopt, content);
    m_recipientDone->setObjectName(QStringLiteral("offer-recipient-done"));
    m_recipientDone->setMinimumHeight(44);
    // Ends the editing mode, which normally brings the summary card back. After a failed
    // validation the fields stay visible as long as the recipient is incomplete, see
    // showsRecipientSummary().
    connect(m_recipientDone, &QPushButton::clicked, this, [this] {
        m_recipientEditing = false;
        redraw();
    });
    column->addWidget(m_recipientDone, 0, Qt::AlignRight);
    return content;
}

// Returns the card hidden and without texts; refreshRecipient() fills it when it is to be shown.
// It has no parent until the caller adds it to the column's layout.
QWidget *OfferEditorPage::buildSummaryCard()
{
    auto *card = new OfferEditorSummaryCard;
    card->setObjectName(QStringLiteral("offer-recipient-summary"));
    card->setElevated(false);
    card->setRadius(10);
    card->setFill(colors::tile);
    card->setBorder(colors::line);

    m_summaryInitials = new TextLabel(QString(), card);
    m_summaryInitials->setObjectName(QStringLiteral("offer-recipient-initials"));
    m_summaryInitials->setFixedSize(40, 40);
    m_summaryInitials->setAlignment(Qt::AlignCenter);
    m_summaryInitials->setTextFont(15, 700);
    m_summaryInitials->setTextColor(colors::primary);
    m_summaryInitials->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(colors::white.name()));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_summaryName = new TextLabel(QString(), card);
    m_summaryName->setObjectName(QStringLiteral("offer-recipient-name"));
    m_summaryName->setTextFont(15, 700);
    m_summaryName->setTextColor(colors::ink);
    texts->addWidget(m_summaryName);
    // One label a line: the address and the e-mail are each one line of their own.
    m_summaryAddress = new TextLabel(QString(), card);
    m_summaryAddress->setObjectName(QStringLiteral("offer-recipient-address"));
    m_summaryAddress->setTextColor(colors::muted);
    m_summaryEmail = new TextLabel(QString(), card);
    m_summaryEmail->setObjectName(QStringLiteral("offer-recipient-email"));
    m_summaryEmail->setTextColor(colors::muted);
    texts->addWidget(m_summaryAddress);
    texts->addWidget(m_summaryEmail);

    m_summaryEdit =
        createButton(QStringLiteral("Daten anpassen"), ButtonVariant::outlined, IconKind::edit, card);
    m_summaryEdit->setObjectName(QStringLiteral("offer-recipient-edit"));
    m_summaryEdit->setMinimumHeight(44);
    // Editing swaps the card for the form's fields but keeps the customer linked. The link ends
    // when an identity field is changed.
    connect(m_summaryEdit, &QPushButton::clicked, this, [this] {
        m_recipientEditing = true;
        redraw();
    });
    card->arrange(m_summaryInitials, texts, m_summaryEdit);
    m_summaryCard = card;
    card->hide();
    return card;
}

// --- State ---

void OfferEditorPage::scheduleDraftSave()
{
    // Values written by the page itself or taken from an applied source are no user edits, so they
    // move neither the counter nor the timer.
    if (m_suppressChangeTracking || m_applyingSource)
        return;
    // Counted on each tracked edit, also when the flags below are already set. The redraw, in
    // contrast, runs only when one of them flips, so this path does not rebuild the page on every
    // keystroke.
    ++m_state.editCount;
    scheduleDraftTimer();
    // Every edit makes an earlier review stale.
    if (!m_state.hasUnsavedChanges || m_state.reviewState != DocumentEditorReviewState::notReviewed) {
        m_state.hasUnsavedChanges = true;
        m_state.reviewState = DocumentEditorReviewState::notReviewed;
        redraw();
    }
}

QString OfferEditorPage::offerStatusLabel() const
{
    return offerEditorStatusLabel(documentStatus());
}

// Computed from the current line drafts on each call; no stored sum has to be kept in step with
// the lines.
InvoiceTotals OfferEditorPage::totals() const
{
    return InvoiceTotals::fromLines(m_lineList->lines()->drafts(), smallBusiness());
}

QString OfferEditorPage::displayCustomerName() const
{
    return m_recipientForm->displayName();
}

bool OfferEditorPage::isOfferSectionComplete() const
{
    // A new offer has no currency input; it passes an empty text along with the flag saying that
    // no stored document exists.
    return isOfferBasisComplete(m_offerDate->text(), m_validUntil->text(), m_state.document.has_value(),
                                m_currencyInput ? m_currencyInput->text() : QString());
}

bool OfferEditorPage::isCustomerSectionComplete() const
{
    const DocumentRecipientDraft draft = m_recipientForm->draft();
    // The structured form has a rule set of its own for the whole draft. The simple form needs an
    // e-mail without a complaint and a name of 1 to 200 characters after trimming: 200 pass, 201
    // or mere spaces do not.
    if (m_structuredRecipient)
        return isStructuredDocumentRecipientComplete(draft);
    const QString name = m_recipientForm->customerNameField()->text().trimmed();
    return !validateRecipientEmail(draft.email) && !name.isEmpty() && name.size() <= 200;
}

bool OfferEditorPage::isPositionsSectionComplete() const
{
    return m_lineList->lines()->isComplete(smallBusiness());
}

QString OfferEditorPage::customerSectionSummary() const
{
    // The simple form is built without address fields, so there is no city to read and the summary
    // gets an empty one.
    return documentRecipientSectionSummary(
        displayCustomerName(), m_structuredRecipient ? m_recipientForm->cityField()->text() : QString());
}

QString OfferEditorPage::offerSectionSummary() const
{
    return offerBasisSummary(m_offerDate->text(), m_bindingType, documentStatus());
}

bool OfferEditorPage::showsRecipientSummary() const
{
    // The card needs a linked customer whose data is not being edited. Once validation is shown,
    // an incomplete recipient keeps the fields open, since the card would hide the inputs that
    // have to be corrected.
    return m_structuredRecipient && m_linkedCustomer && !m_recipientEditing &&
           (!m_showValidation || isCustomerSectionComplete());
}

// Shows the user what is still missing: it switches validation on, opens the first incomplete
// section, marks the fields in error and scrolls there. Set m_showValidation before redraw(),
// because the section states and the choice between card and fields both depend on it.
void OfferEditorPage::showOfferValidationSections()
{
    const bool basis = isOfferSectionComplete();
    const bool recipient = isCustomerSectionComplete();
    const bool lines = isPositionsSectionComplete();
    m_showValidation = true;
    // The inputs in error must be in view, also where the user had folded them.
    if (!recipient)
        m_recipientFieldsOpen = true;
    // The order of the sections decides. With complete basis data but both recipient and lines
    // incomplete the result is 1, the recipient; with nothing missing it is -1 and no section is
    // opened. The closing text is optional and has no part in this.
    const int open = !basis ? 0 : !recipient ? 1 : !lines ? 2 : -1;
    if (open >= 0) {
        m_sectionOpen[open] = true;
        m_sections[open]->setExpanded(true);
    }
    // The redraw comes before the checks, so an incomplete recipient already shows its fields
    // instead of the card when the errors are set.
    redraw();
    AppTextField::validateAll(this);
    // The line editors are asked one by one in addition to the page-wide pass over the text
    // fields.
    for (InvoiceLineEditor *editor : m_lineList->lines()->editors())
        editor->validate();
    // The save was pressed at the bottom: the first section to fix comes into view.
    if (open >= 0)
        revealInScrollArea(m_sections[open]);
}

// --- Redraw ---

QWidget *OfferEditorPage::header(const InvoiceTotals &sums)
{
    // A new offer has no number yet, so the header receives an empty text.
    const QString number = m_state.document
                               ? asString(m_state.document->value(QStringLiteral("offerNumber"))).trimmed()
                               : QString();
    const QString validUntil = m_validUntil->text().trimmed();
    const QList<DocumentEditorHeaderMetric> figures{
        {QStringLiteral("Gültig bis"), validUntil.isEmpty() ? QStringLiteral("-") : validUntil, false},
        {QStringLiteral("Bindung"), offerBindingTypeLabel(m_bindingType), false}};
    return showHeader(number, displayCustomerName(), &offerStatusTone, offerStatusLabel(), figures, sums);
}

void OfferEditorPage::refreshRecipient()
{
    DocumentRecipientForm *form = m_recipientForm;
    const bool summary = showsRecipientSummary();
    // The fields and the summary card exclude each other: both visibilities come from the same
    // value, so one of them is visible at a time.
    form->fieldsBox()->setVisible(!summary);
    // The structured form shows a linked customer in its own card.
    form->showLinkedCustomer(m_structuredRecipient ? std::nullopt : m_linkedCustomer);
    // The simple form has no address inputs, so a gap can be closed only in the customer record;
    // the warning says so. The structured form lets the user fill in the address itself.
    m_addressMissing->setVisible(!m_structuredRecipient && m_linkedCustomer &&
                                 !hasCompleteAddress(*m_linkedCustomer));
    // Without a linked customer there is no card to return to, so the button appears only while a
    // linked customer's data is being edited.
    m_recipientDone->setVisible(m_structuredRecipient && m_linkedCustomer && m_recipientEditing);
    m_summaryCard->setVisible(summary);
    // Texts are refreshed as long as the card is shown; a hidden card may hold old ones, which are
    // replaced before it is seen again.
    if (summary) {
        const QString name = displayCustomerName();
        m_summaryInitials->setText(offerEditorInitials(name));
        m_summaryName->setText(name);
        const QString address = form->manualAddress();
        m_summaryAddress->setText(address);
        // Hiding an empty label keeps it from leaving a blank row in the card.
        m_summaryAddress->setVisible(!address.isEmpty());
        const QString email = form->emailField()->text().trimmed();
        m_summaryEmail->setText(email);
        m_summaryEmail->setVisible(!email.isEmpty());
    }
}

void OfferEditorPage::redraw()
{
    // Setters called below can send signals that lead back here; m_redrawing cuts such nested
    // calls short. Each way out past this check has to reset it, including the early return for
    // the handset, or the page would stop updating.
    if (m_suppressChangeTracking || m_redrawing)
        return;
    m_redrawing = true;
    // Computed once, so that the lines section, the header and the frame or handset layout show
    // the same sums.
    const InvoiceTotals sums = totals();

    DocumentLineList *lines = m_lineList->lines();
    // Currency, tax mode and unit names are handed over before refresh(), so the lines are
    // refreshed with the current values.
    lines->setCurrency(m_currency);
    lines->setSmallBusiness(smallBusiness());
    lines->setCustomUnitNames(m_customUnitNames);
    lines->refresh();
    m_lineList->setBusy(m_state.busy);
    refreshRecipient();
    if (m_validityQuick)
        m_validityQuick->setEnabledFlag(!m_state.busy);
    for (QPushButton *button : std::as_const(m_validityButtons))
        button->setEnabled(!m_state.busy);
    if (m_currencyInput)
        m_currencyInput->setEnabled(!m_state.busy);
    // The index follows the order in which buildBasisContent() adds the items. A type other than
    // BINDING is displayed as "Unverbindlich", while m_bindingType itself keeps its value.
    m_binding->setCurrentIndex(m_bindingType == QLatin1String("BINDING") ? 1 : 0);

    const bool basis = isOfferSectionComplete();
    const bool recipient = isCustomerSectionComplete();
    const bool positions = isPositionsSectionComplete();
    auto state = [this](int i, const QString &summary, bool complete) {
        setDocumentEditorSectionState(m_sections[i], m_sectionOpen[i], summary, complete, m_showValidation);
    };
    state(0, offerSectionSummary(), basis);
    state(1, customerSectionSummary(), recipient);
    state(2, offerPositionsSummary(lines->count(), sums.gross, m_currency), positions);
    // The closing text may stay empty, so its section counts as complete in any case.
    state(3, offerClosingTextSummary(m_notes->text()), true);

    const bool handset = useHandsetLayout();
    // On the phone the label itself says that the date may stay empty.
    if (TextLabel *label = m_validUntil->field()->labelWidget()) {
        const QString text = handset ? QStringLiteral("Gültig bis (optional)") : QStringLiteral("Gültig bis");
        // Compared first so that the label and the accessible names are touched only when the
        // layout kind has changed.
        if (label->text() != text) {
            label->setText(text);
            m_validUntil->field()->setAccessibleName(text);
            m_validUntil->lineEdit()->setAccessibleName(text);
        }
    }
    // The handset editor takes over the display from here; the frame content below is for the
    // wider layout.
    if (handset) {
        buildHandsetEditor(sums);
        m_redrawing = false;
        return;
    }
    DocumentEditorFrameFacts facts =
        frameFacts(sums, basis, recipient, positions, m_actions->conflictBanner());
    facts.title = offerEditorTitle(isPersisted());
    DocumentEditorLayoutContent content = m_actions->frameContent(facts, m_discard);
    content.header = header(sums);
    // Same order as the indices used for m_sectionOpen and in showOfferValidationSections().
    content.sections = {m_sections[0], m_sections[1], m_sections[2], m_sections[3]};
    content.totalLabel = QStringLiteral("Angebotssumme");
    content.commands = workflowCommands();
    m_layout->setContent(std::move(content));
    m_redrawing = false;
}

// --- Basis data ---

void OfferEditorPage::setValidUntilAfterOfferDate(int days)
{
    // The draft save comes from the field's textChanged connection in buildBasisContent(), so only
    // the redraw has to be requested here.
    m_validUntil->setText(offerValidUntilAfterOfferDate(m_offerDate->text(), days, Clock::today()));
    redraw();
}

// --- Recipient ---

void OfferEditorPage::onRecipientIdentityChanged()
{
    // Keeps applyCustomer() from cutting the link it has just set when filling the form reports
    // changed identity fields.
    if (m_suppressChangeTracking)
        return;
    // In the simple form a changed identity leaves the link in place and leads to a redraw alone.
    if (m_structuredRecipient && m_linkedCustomer) {
        // The changed recipient is no longer that customer; an e-mail the user typed stays.
        const QJsonObject customer = *m_linkedCustomer;
        // The customer was copied above because dropCustomerData() still needs the record after
        // the link is gone.
        m_linkedCustomer.reset();
        // Remembers that the user's own edit ended the link; choosing a customer or discarding the
        // values clears it again.
        m_unlinkedByHand = true;
        m_recipientForm->dropCustomerData(customer);
    }
    redraw();
}

void OfferEditorPage::applyCustomer(const QJsonObject &customer)
{
    m_linkedCustomer = customer;
    m_recipientEditing = false;
    m_unlinkedByHand = false;
    // The previous value is restored later instead of simply clearing the flag, so a call made
    // while tracking is already suppressed does not end that phase early.
    const bool suppressed = m_suppressChangeTracking;
    // Writing the customer's data is no typed identity change.
    m_suppressChangeTracking = true;
    m_recipientForm->fillFromCustomer(customer);
    m_suppressChangeTracking = suppressed;
    // A complete customer folds the phone's recipient inputs away; an incomplete one opens them.
    m_recipientFieldsOpen = !isCustomerSectionComplete();
    // The writes above were suppressed, so choosing a customer is reported as one edit here.
    scheduleDraftSave();
    redraw();
}

QCoro::Task<void> OfferEditorPage::openOfferWizard()
{
    // The page may be closed while the dialog is open. The guarded pointer turns null in that case
    // and is checked before any member is touched again.
    QPointer self(this);
    if (m_state.busy)
        co_return;
    const int notesLength = int(m_notes->markup().trimmed().size());
    // A local copy lives in the coroutine's own frame, so it remains valid for as long as the
    // dialog is awaited.
    const QString currency = m_currency;
    const std::optional<OfferWizardResult> result =
        co_await showOfferWizardDialog(this, m_controller, currency, notesLength);
    // A dialog that ends without a result leaves lines, notes and draft as they were.
    if (!self || !result)
        co_return;
    m_lineList->takeOverWizardLines(result->lines);
    // The notes are read again after the dialog, so the merge starts from their current text and
    // not from the state measured before it opened.
    m_notes->setMarkup(offerWizardMergedNotes(m_notes->markup(), result->notes));
    // Opens the lines section so that the lines taken over are in view; the flag is stored too,
    // because redraw() applies it to the section.
    m_sectionOpen[2] = true;
    if (m_sections[2])
        m_sections[2]->setExpanded(true);
    scheduleDraftSave();
    redraw();
    snack(this, offerWizardTakeOverMessage(int(result->lines.size())), FeedbackSeverity::success);
}

// --- Discarding and leaving ---

QCoro::Task<void> OfferEditorPage::discardCreateValues()
{
    QPointer self(this);
    const bool confirmed = co_await confirmDiscardValues();
    if (!confirmed)
        co_return;
    // Resetting the fields is no user edit. Unsuppressed, the writes would schedule a save of the
    // very draft that is removed below and redraw the page in a half-cleared state.
    m_suppressChangeTracking = true;
    DocumentRecipientForm *form = m_recipientForm;
    // Fields that the form does not have in its current mode are null and are skipped.
    for (AppTextField *field : {form->firstNameField(), form->lastNameField(), form->businessNameField(),
                                form->addressField(), form->postalCodeField(), form->cityField()}) {
        if (field)
            field->setText(QString());
    }
    // The two title fields exist together, so checking the prefix covers the suffix as well.
    if (form->titlePrefixField()) {
        form->titlePrefixField()->setText(QString());
        form->titleSuffixField()->setText(QString());
    }
    form->emailField()->setText(QString());
    // From here on the values match those that open() gives a new offer without a customer:
    // Österreich, today's date, no end of validity, EUR, non-binding and one empty line.
    form->countryField()->setText(QStringLiteral("Österreich"));
    form->setGender(std::nullopt);
    form->setCityFollowsPostalCode(true);
    m_offerDate->setText(dateInputText(Clock::today()));
    m_validUntil->setText(QString());
    m_notes->setMarkup(QString());
    m_currency = QStringLiteral("EUR");
    m_bindingType = QStringLiteral("NON_BINDING");
    m_lineList->lines()->setLines({newOfferLine(1, m_lineList->defaultTaxRate())});
    m_linkedCustomer.reset();
    m_unlinkedByHand = false;
    m_recipientEditing = false;
    // Back to unset, which differs from false: neither the user nor applyCustomer() has decided
    // yet whether the inputs are open.
    m_recipientFieldsOpen.reset();
    // Lifted once the resets are done and before the redraw, which would otherwise return without
    // doing anything.
    m_suppressChangeTracking = false;
    // A blank form has nothing to lose, so the page counts as unchanged and unreviewed, and
    // earlier error marks on the sections go away with m_showValidation.
    m_state.hasUnsavedChanges = false;
    m_showValidation = false;
    m_state.reviewState = DocumentEditorReviewState::notReviewed;
    redraw();
    // The form is already blank on screen while the stored draft is being removed; the success
    // notice waits until that has finished.
    co_await clearCreateDraft();
    if (!self)
        co_return;
    snack(this, QStringLiteral("Alle Werte wurden verworfen."), FeedbackSeverity::success);
}

} // namespace torvana

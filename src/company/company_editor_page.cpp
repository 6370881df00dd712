/*
 * Shows the company form, keeps its draft, and saves or discards it. Text lives in the fields and
 * the other choices in m_choices; currentValues joins both, and refresh redraws everything that
 * depends on them after an edit. Whether something is unsaved is not tracked but found by
 * comparing with m_savedSnapshot, which is renewed after loading, saving and reloading. The fields
 * must exist before the form is built, since the section builders fetch them from m_fields.
 * Requests, dialogs and the logo import are coroutines: flags keep them from overlapping, and a
 * guarded pointer tells whether the page still exists after a wait.
 */
#include "company/company_editor_page.h"

#include "company/company_api.h"
#include "company/company_business_type_cards.h"
#include "company/company_editor_sections.h"
#include "company/company_form_controls.h"
#include "company/company_icons.h"
#include "company/company_logo.h"
#include "company/company_logo_picker.h"
#include "company/company_section_nav.h"
#include "company/company_validators.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/failure_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/app_segmented.h"
#include "kit/austrian_postal_codes.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/document_info_card.h"
#include "kit/feedback.h"
#include "kit/on_screen_keyboard.h"
#include "kit/page_top_bar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"
#include "platform/page_close_guard.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace torvana {

namespace {

constexpr int kCompanyContentWidth = 760;
// A card counts as reached once its top is at most this many pixels below the upper edge of the
// visible part.
constexpr int kCompanySpyOffset = 32;
const QString kCompanyLimitSnack = QStringLiteral("Du kannst aktuell maximal ein Unternehmen anlegen.");

QWidget *companyColumn(const QList<QWidget *> &children, int spacing, QWidget *parent = nullptr)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children) {
        // Null entries are skipped, so a field looked up under an unknown key leaves a gap instead
        // of a crash.
        if (!child)
            continue;
        child->setParent(box);
        layout->addWidget(child);
        // Changing the parent hides a widget, so it has to be shown again.
        child->show();
    }
    return box;
}

FieldValidator companyRequiredText(bool required, const QString &message)
{
    // An empty validator means that the field is not checked at all.
    if (!required)
        return {};
    // The message is captured by copy because the validator lives on in the field. Text made of
    // blanks counts as missing.
    return [message](const QString &text) -> std::optional<QString> {
        if (trimCompanyText(text).isEmpty())
            return message;
        return std::nullopt;
    };
}

// The explanation under the surcharge: the sum of both rates while one of them is given.
QString companyInterestSumText(const QString &base, const QString &surcharge)
{
    // With both rates blank there is nothing to add up, and the explanation disappears. If just
    // one is blank it counts as 0 in the sum.
    if (trimCompanyText(base).isEmpty() && trimCompanyText(surcharge).isEmpty())
        return QString();
    // For the initial rates 1,53 and 9,12 the sum is 10,65.
    const double sum = asDouble(QJsonValue(base.trimmed()), 0) + asDouble(QJsonValue(surcharge.trimmed()), 0);
    return QStringLiteral("Zusammen ") + formatDecimal(sum, DecimalFormat{true, 4, 0}) +
           QStringLiteral(" % p. a.");
}

// The centred column of the form, at most 760 wide.
class CompanyContentWidth : public QWidget
{
public:
    explicit CompanyContentWidth(QWidget *child)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        // Equal stretches on both sides centre the child, whose own stretch of 100 takes nearly
        // all the room until its maximum stops it. In a page of 1020 the child gets 760 and each
        // side 130.
        row->addStretch(1);
        child->setParent(this);
        child->setMaximumWidth(kCompanyContentWidth);
        row->addWidget(child, 100);
        row->addStretch(1);
    }
};

} // namespace

CompanyEditorPage::CompanyEditorPage(AppController &controller, std::optional<QJsonObject> company,
                                     CompanyEditorSection initialSection, bool onboarding, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_company(std::move(company)),
      m_initialSection(initialSection), m_onboarding(onboarding),
      m_detectsLegalForm(onboarding || !m_company), m_park(new QWidget(this)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("company-editor-page"));
    setFocusPolicy(Qt::StrongFocus);
    // A hidden parent for fields that have no place in the form: they are created here, and the
    // free-text legal form returns here while it is not needed.
    m_park->hide();
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // Every way out asks first: the navigator's back, the shell leaving, a link from outside.
    auto *guard = new PageCloseGuard(this, [this] { requestClose(); });
    // Both callbacks end in confirmLeave, so there is one place that decides whether the draft may
    // be dropped.
    guard->setLeaveQuestion([this] { return confirmLeave(); });

    // Order matters: the fields must exist to be filled, and fillFrom also sets m_choices, from
    // which the controls made in buildForm take their starting state.
    createFields();
    fillFrom(m_company);

    const QString title =
        isEditing() ? QStringLiteral("Unternehmen bearbeiten") : QStringLiteral("Unternehmen anlegen");
    const QString subtitle =
        isEditing() ? asString(m_company->value(QStringLiteral("name"))).trimmed() : QString();
    m_topBar = new PageTopBar(title, subtitle, this);
    m_topBar->setObjectName(QStringLiteral("company-editor-app-bar"));
    QAbstractButton *close = m_topBar->addCloseButton(this);
    close->setObjectName(QStringLiteral("company-editor-close"));
    m_closeButton = close;
    m_column->addWidget(m_topBar);

    QList<CompanySectionNavItem> items;
    // The chips start unmarked; the refresh at the end of the constructor puts in which sections
    // are still open.
    for (CompanyEditorSection section : companyNavigationSections())
        items.append({section, companyEditorNavLabel(section), false});
    m_nav = new CompanySectionNav(
        items, m_activeSection, [this](CompanyEditorSection section) { jumpToSection(section); }, this);
    m_column->addWidget(m_nav);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("company-editor-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // Lets the background painted by paintEvent show through behind the cards.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(buildForm());
    m_column->addWidget(m_scroll, 1);
    // Scrolling by hand moves the active chip along; jumps mute this through m_jumping.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncActiveSection(); });

    m_saveButton = createButton(QStringLiteral("Speichern"), ButtonVariant::filled);
    m_saveButton->setObjectName(QStringLiteral("company-editor-save"));
    m_saveButton->setIcon(kitIcon(Icon(CompanyIcon::save), Qt::white));
    m_saveBusy = new ButtonBusyState(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    m_cancelButton = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined);
    m_cancelButton->setObjectName(QStringLiteral("company-editor-cancel"));
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { requestClose(); });
    m_status = new CompanyStatusLine(QStringLiteral("Alle Änderungen gespeichert"), false);
    m_status->setObjectName(QStringLiteral("company-editor-status"));
    m_actionBar = new CompanyActionBar(m_saveButton, m_cancelButton, m_status, this);
    m_column->addWidget(m_actionBar);
    // The status line gives way to the on-screen keyboard, so opening or closing that needs a
    // refresh.
    connect(&OnScreenKeyboard::instance(), &OnScreenKeyboard::changed, this, [this] { refresh(); });

    // The padding belongs to the form's layout, so this has to come after buildForm.
    m_viewport = new ViewportTracker(this, [this] { applyPadding(); });
    applyPadding();

    // Taken from the filled form and not from the record, so defaults that the form put in, such
    // as 30 days, do not count as changes. A new form that was not touched can be closed without a
    // question.
    m_savedSnapshot = companyFormSnapshot(currentValues());
    // Runs up to its first wait right here and sets the loading flag, so the refresh below already
    // shows the cards as loading. It may itself reach refresh, which is why the snapshot and the
    // controls have to be ready before it.
    loadTemplatePreviews();
    refresh();
}

CompanyEditorPage::~CompanyEditorPage() = default;

// --- Fields ---

CompanyTextField *CompanyEditorPage::addField(const QString &key, CompanyTextFieldOptions options)
{
    // The JSON key serves twice: as the key in m_fields and, prefixed, as the field's own key, so
    // "iban" becomes "company-field-iban".
    options.key = QStringLiteral("company-field-") + key;
    auto *field = new CompanyTextField(std::move(options), m_park);
    // textChanged also fires for texts set by code, so filling a field from a handler updates the
    // page like typing does.
    connect(field, &AppTextField::textChanged, this, [this] { handleDraftChanged(); });
    m_fields.insert(key, field);
    return field;
}

void CompanyEditorPage::createFields()
{
    // Asked once while the fields are made; the validators of street, postal code and city keep
    // this answer for the life of the page.
    const bool required = addressRequired();
    CompanyTextFieldOptions name;
    name.label = QStringLiteral("Unternehmensname");
    if (m_onboarding)
        name.hint = QStringLiteral("z. B. Test Unternehmen e.U.");
    name.validator = companyNameValidator;
    name.capitalization = FieldCapitalization::words;
    CompanyTextField *nameField = addField(QStringLiteral("name"), name);
    // Only what the user types guesses the legal form, not the name the company came with.
    connect(nameField->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { handleCompanyNameChanged(text); });

    CompanyTextFieldOptions street;
    street.label = QStringLiteral("Straße und Hausnummer");
    street.validator = companyRequiredText(required, QStringLiteral("Bitte gib Straße und Hausnummer ein."));
    addField(QStringLiteral("addressLine"), street);

    CompanyTextFieldOptions postal;
    postal.label = QStringLiteral("PLZ");
    postal.validator = companyRequiredText(required, QStringLiteral("Bitte gib die Postleitzahl ein."));
    postal.keyboardType = FieldKeyboardType::number;
    postal.tabularFigures = true;
    CompanyTextField *postalField = addField(QStringLiteral("postalCode"), postal);
    // textEdited reports typing only. With textChanged, loading a company would look up its postal
    // code and overwrite the stored city.
    connect(postalField->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { handlePostalCodeChanged(text); });

    CompanyTextFieldOptions city;
    city.label = QStringLiteral("Ort");
    city.validator = companyRequiredText(required, QStringLiteral("Bitte gib den Ort ein."));
    addField(QStringLiteral("city"), city);

    CompanyTextFieldOptions email;
    email.label = QStringLiteral("E-Mail (optional)");
    email.validator = companyOptionalEmailValidator;
    email.keyboardType = FieldKeyboardType::email;
    email.autocorrect = false;
    addField(QStringLiteral("email"), email);

    CompanyTextFieldOptions phone;
    phone.label = QStringLiteral("Telefon (optional)");
    phone.keyboardType = FieldKeyboardType::phone;
    addField(QStringLiteral("phone"), phone);

    CompanyTextFieldOptions website;
    website.label = QStringLiteral("Website (optional)");
    website.explanation = QStringLiteral("Wird beim Speichern bei Bedarf mit https:// ergänzt.");
    website.validator = companyWebsiteValidator;
    website.keyboardType = FieldKeyboardType::url;
    website.autocorrect = false;
    addField(QStringLiteral("website"), website);

    CompanyTextFieldOptions uid;
    uid.label = QStringLiteral("UID-Nummer (optional)");
    uid.capitalization = FieldCapitalization::characters;
    uid.autocorrect = false;
    addField(QStringLiteral("uidNumber"), uid);

    CompanyTextFieldOptions register_;
    register_.label = QStringLiteral("Firmenbuchnummer (optional)");
    register_.autocorrect = false;
    addField(QStringLiteral("commercialRegisterNumber"), register_);

    // Shown by the legal-form block for a free-text legal form.
    CompanyTextFieldOptions customLegalForm;
    customLegalForm.label =
        m_onboarding ? QStringLiteral("Rechtsform") : QStringLiteral("Rechtsform Freitext");
    customLegalForm.hint = m_onboarding ? QStringLiteral("z. B. e.U. oder andere Rechtsform")
                                        : QStringLiteral("z. B. Verein, e.U. oder andere Rechtsform");
    customLegalForm.validator = customLegalFormValidator;
    addField(QStringLiteral("customLegalForm"), customLegalForm);

    CompanyTextFieldOptions iban;
    iban.label = QStringLiteral("IBAN (optional)");
    iban.validator = companyIbanValidator;
    iban.capitalization = FieldCapitalization::characters;
    iban.autocorrect = false;
    iban.tabularFigures = true;
    addField(QStringLiteral("iban"), iban);

    CompanyTextFieldOptions bic;
    bic.label = QStringLiteral("BIC (optional)");
    bic.validator = companyBicValidator;
    bic.capitalization = FieldCapitalization::characters;
    bic.autocorrect = false;
    addField(QStringLiteral("bic"), bic);

    CompanyTextFieldOptions bank;
    bank.label = QStringLiteral("Bankname (optional)");
    bank.hint = QStringLiteral("Bank Austria");
    addField(QStringLiteral("bankName"), bank);

    CompanyTextFieldOptions dueDays;
    dueDays.label = QStringLiteral("Standard-Zahlungsziel");
    dueDays.explanation = QStringLiteral("Standard: 30 Tage. Erlaubt sind 0 bis 3650 Tage.");
    dueDays.suffix = QStringLiteral("Tage");
    dueDays.validator = companyDueDaysValidator;
    dueDays.keyboardType = FieldKeyboardType::number;
    dueDays.tabularFigures = true;
    addField(QStringLiteral("defaultDueDays"), dueDays);

    // Both formats share validator and options. The labels are plain literals in UTF-8, hence
    // fromUtf8 for them, while the keys are ASCII.
    for (const auto &[key, label] : {std::pair{"invoiceNumberFormat", "Rechnungsnummer-Format"},
                                     std::pair{"offerNumberFormat", "Angebotsnummer-Format"}}) {
        CompanyTextFieldOptions format;
        format.label = QString::fromUtf8(label);
        // A placeholder until refreshExplanations writes the example number in its place.
        format.explanation = QStringLiteral(" ");
        format.validator = companyNumberFormatValidator;
        format.autocorrect = false;
        addField(QLatin1String(key), format);
    }

    for (const auto &[key, label] :
         {std::pair{"brandPrimaryColor", "Primärfarbe"}, std::pair{"brandSecondaryColor", "Sekundärfarbe"},
          std::pair{"brandAccentColor", "Akzentfarbe"}}) {
        CompanyTextFieldOptions colour;
        colour.label = QString::fromUtf8(label);
        colour.colorSwatch = true;
        colour.validator = companyHexColorValidator;
        colour.capitalization = FieldCapitalization::characters;
        colour.autocorrect = false;
        // The three colours share one hint, which stands under the last of them.
        if (QLatin1String(key) == QLatin1String("brandAccentColor"))
            colour.explanation = QStringLiteral("Farben im Format #1463FF eingeben.");
        addField(QLatin1String(key), colour);
    }

    CompanyTextFieldOptions baseRate;
    baseRate.label = QStringLiteral("Basiszinssatz (optional)");
    baseRate.suffix = QStringLiteral("%");
    baseRate.validator = companyInterestRateValidator;
    baseRate.keyboardType = FieldKeyboardType::decimal;
    baseRate.tabularFigures = true;
    addField(QStringLiteral("baseInterestRatePercent"), baseRate);

    // Copies suffix, validator and keyboard of the base rate and changes the label alone, so
    // whatever is set on baseRate above holds for both rates.
    CompanyTextFieldOptions surcharge = baseRate;
    surcharge.label = QStringLiteral("Verzugszinsen-Aufschlag (optional)");
    addField(QStringLiteral("latePaymentInterestSurchargePercent"), surcharge);
}

void CompanyEditorPage::fillFrom(const std::optional<QJsonObject> &company)
{
    // Used at the start and again after a conflict. Setting the texts fires textChanged but not
    // textEdited, so neither the guess of the legal form nor the lookup of the city runs.
    const CompanyFormValues values = companyFormValuesFrom(company);
    for (const CompanyTextKey &entry : companyTextKeys()) {
        if (CompanyTextField *field = m_fields.value(entry.key))
            field->setText(values.text(entry.key));
    }
    m_choices = values;
    // The fields hold the texts from here on; a copy in m_choices would go stale with the first
    // key press.
    m_choices.texts.clear();
    // At the first call these controls do not exist yet and take their state from m_choices when
    // they are built. On a reload they have to be set here. Person type and legal form are missing
    // on purpose, because refreshLegalForm sets those.
    if (m_smallBusiness)
        m_smallBusiness->setValue(values.smallBusiness);
    if (m_whiteLabel)
        m_whiteLabel->setValue(values.whiteLabelEnabled);
    if (m_brandStyle)
        m_brandStyle->setCurrent(values.brandStyle);
    if (m_logoPicker)
        m_logoPicker->setDataUrl(values.logoDataUrl);
}

CompanyFormValues CompanyEditorPage::currentValues() const
{
    CompanyFormValues values = m_choices;
    // Includes the field that is parked outside the form, so a hidden free-text legal form keeps
    // its text in the draft.
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        values.texts.insert(it.key(), it.value()->text());
    return values;
}

bool CompanyEditorPage::hasUnsavedChanges() const
{
    // Compares contents, so undoing an edit by hand makes the form unchanged again.
    return companyFormSnapshot(currentValues()) != m_savedSnapshot;
}

// --- Form ---

QWidget *CompanyEditorPage::buildForm()
{
    m_form = new QWidget();
    m_form->setObjectName(QStringLiteral("company-editor-form"));
    m_form->setAutoFillBackground(false);
    auto *content = new QWidget();
    m_formColumn = new QVBoxLayout(content);
    m_formColumn->setContentsMargins(0, 0, 0, 0);
    m_formColumn->setSpacing(16);

    auto *intro = new TextLabel(
        QStringLiteral("Diese Daten erscheinen auf Rechnungen, Angeboten, Mahnungen und Exporten."), content);
    intro->setTextFont(14, 400);
    intro->setTextColor(colors::muted);
    intro->setWrapping(true);
    m_formColumn->addWidget(intro);

    // The notice tells in advance what save enforces: a new company is refused while the account
    // already has one.
    if (!isEditing() && !m_controller.companies().isEmpty()) {
        auto *limit = new CompanyNoticeBox(
            QStringLiteral("Unternehmenslimit erreicht"),
            QStringLiteral(
                "Du kannst aktuell maximal ein Unternehmen anlegen. Bearbeite das bestehende Unternehmen."),
            content);
        limit->setObjectName(QStringLiteral("company-editor-limit"));
        m_formColumn->addWidget(limit);
    }

    m_completeness = new CompanyCompletenessCard(content);
    m_formColumn->addWidget(m_completeness);

    using S = CompanyEditorSection;
    // The cards must stand in the order of companyNavigationSections, because syncActiveSection
    // takes the last card in that list that has reached the top.
    m_formColumn->addWidget(sectionCard(S::identity, QStringLiteral("Stammdaten"), identityFields()));
    m_formColumn->addWidget(sectionCard(S::address, QStringLiteral("Adresse"), addressFields()));
    m_formColumn->addWidget(sectionCard(S::contact, QStringLiteral("Kontakt"), contactFields()));
    m_formColumn->addWidget(sectionCard(S::tax, QStringLiteral("Steuer und Register"), taxFields()));
    m_formColumn->addWidget(sectionCard(S::bank, QStringLiteral("Bank"), bankFields()));
    m_formColumn->addWidget(sectionCard(S::documents, QStringLiteral("Dokumente"), documentFields()));
    m_formColumn->addWidget(sectionCard(S::branding, QStringLiteral("Logo und Branding"), brandingFields()));
    m_formColumn->addWidget(
        sectionCard(S::lateInterest, QStringLiteral("Verzugszinsen"), lateInterestFields()));
    // Takes up spare height, so that the cards stay at the top of a tall window.
    m_formColumn->addStretch(1);

    auto *outer = new QVBoxLayout(m_form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new CompanyContentWidth(content));
    return m_form;
}

QWidget *CompanyEditorPage::sectionCard(CompanyEditorSection section, const QString &title,
                                        const QList<QWidget *> &rows)
{
    QWidget *body = companyColumn(rows, 6);
    auto *card = new DocumentInfoCard(title, nullptr, {body}, 14, 12);
    card->setObjectName(QStringLiteral("company-card-") + companyEditorSectionName(section));
    // Registers the card as the target for its chip; jumping, the search for errors and the scroll
    // position all work on these anchors.
    m_anchors.insert(int(section), card);
    return card;
}

QWidget *CompanyEditorPage::anchorBlock(CompanyEditorSection section, const QList<QWidget *> &children)
{
    QWidget *block = companyColumn(children, 6);
    block->setObjectName(QStringLiteral("company-anchor-") + companyEditorSectionName(section));
    // Shares the map with the cards but uses sections of its own, so the page can open directly at
    // a block inside a card while the chip of the card around it is marked.
    m_anchors.insert(int(section), block);
    return block;
}

QList<QWidget *> CompanyEditorPage::identityFields()
{
    // The legal-form block goes under the name; it carries the business-type anchor.
    return {m_fields.value(QStringLiteral("name")),
            anchorBlock(CompanyEditorSection::businessType, {legalFormBlock()})};
}

QWidget *CompanyEditorPage::legalFormBlock()
{
    auto *block = new QWidget();
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(16);
    // Onboarding offers the business type cards, the normal editor the person type with the
    // legal-form pills. The controls of the other variant are not created, which is why
    // refreshLegalForm tests each pointer.
    if (m_onboarding) {
        m_businessTypes = new CompanyBusinessTypeCards(
            selectedBusinessTypeId(),
            [this](const CompanyBusinessTypeOption &option) { selectBusinessType(option); });
        column->addWidget(
            companyColumn({new CompanyFieldLabel(QStringLiteral("Unternehmensart")), m_businessTypes}, 0));
    } else {
        const AppSegmented::Options personTypes = {
            {QStringLiteral("NATURAL_PERSON"), QStringLiteral("Natürliche Person")},
            {QStringLiteral("LEGAL_PERSON"), QStringLiteral("Juristische Person")}};
        m_personType = new AppSegmented(
            personTypes, m_choices.personType,
            [this](const QVariant &value) { selectPersonType(value.toString()); },
            QStringLiteral("Personenart"));
        m_personType->setObjectName(QStringLiteral("company-person-type"));
        column->addWidget(
            companyColumn({new CompanyFieldLabel(QStringLiteral("Personenart")), m_personType}, 0));
        // The empty value is a choice of its own: a legal person without a legal form, which the
        // request body sends as null.
        const CompanyChoicePills::Options forms = {{QString(), QStringLiteral("Keine Rechtsform")},
                                                   {QStringLiteral("OG"), QStringLiteral("OG")},
                                                   {QStringLiteral("KG"), QStringLiteral("KG")},
                                                   {QStringLiteral("GMBH"), QStringLiteral("GmbH")},
                                                   {QStringLiteral("AG"), QStringLiteral("AG")},
                                                   {QStringLiteral("FREITEXT"), QStringLiteral("Freitext")}};
        m_legalFormPills = new CompanyChoicePills(QStringLiteral("Rechtsform"), m_choices.legalForm, forms,
                                                  [this](const QString &value) { selectLegalForm(value); });
        m_legalFormPills->setObjectName(QStringLiteral("company-legal-form"));
        column->addWidget(m_legalFormPills);
    }
    // Stays empty here; refreshLegalForm moves the free-text field in and out as the choice
    // changes.
    auto *slot = new QWidget(block);
    m_customLegalFormSlot = new QVBoxLayout(slot);
    m_customLegalFormSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(slot);
    return block;
}

QString CompanyEditorPage::selectedBusinessTypeId() const
{
    const CompanyTextField *custom = m_fields.value(QStringLiteral("customLegalForm"));
    // Derived anew each time instead of stored, so it cannot drift from the choices. A legal
    // person with FREITEXT and the text "e.U." gives "einzelunternehmer-eingetragen".
    return companyBusinessTypeIdFor(custom ? custom->text() : QString(), m_choices.legalForm,
                                    m_choices.personType);
}

void CompanyEditorPage::refreshLegalForm()
{
    const bool legalPerson = m_choices.personType == QLatin1String("LEGAL_PERSON");
    const bool freeText = legalPerson && m_choices.legalForm == QLatin1String("FREITEXT");
    bool customShown = freeText;
    if (m_businessTypes) {
        const QString selected = selectedBusinessTypeId();
        m_businessTypes->setSelectedId(selected);
        // With the cards, "e.U." and "Verein" are free-text forms that have an id of their own, so
        // the field is shown for the remaining free text only. With the pills it is shown for
        // every FREITEXT.
        customShown = freeText && selected == QLatin1String("sonstiges");
    }
    if (m_personType)
        m_personType->setCurrent(legalPerson ? QStringLiteral("LEGAL_PERSON")
                                             : QStringLiteral("NATURAL_PERSON"));
    if (m_legalFormPills) {
        static const QStringList codes = {QStringLiteral("OG"), QStringLiteral("KG"), QStringLiteral("GMBH"),
                                          QStringLiteral("AG"), QStringLiteral("FREITEXT")};
        // A legal form without a pill is shown as none chosen; this changes the display and leaves
        // m_choices as it is.
        m_legalFormPills->setSelected(codes.contains(m_choices.legalForm) ? m_choices.legalForm : QString());
        m_legalFormPills->setVisible(legalPerson);
    }
    if (!m_customLegalFormSlot)
        return;
    // A hidden field is parked outside the form, so saving does not check it.
    CompanyTextField *custom = m_fields.value(QStringLiteral("customLegalForm"));
    QWidget *slot = m_customLegalFormSlot->parentWidget();
    // The field is moved only when it is in the wrong place. This runs on each key press, and
    // moving the field again would hide it and take the focus from someone typing in it.
    if (customShown && custom->parentWidget() != slot) {
        custom->setParent(slot);
        m_customLegalFormSlot->addWidget(custom);
        custom->show();
    } else if (!customShown && custom->parentWidget() != m_park) {
        m_customLegalFormSlot->removeWidget(custom);
        custom->setParent(m_park);
    }
    slot->setVisible(customShown);
}

void CompanyEditorPage::handleCompanyNameChanged(const QString &name)
{
    // Until the user picks a type or form, the name may tell it.
    if (!m_detectsLegalForm || m_legalFormChosen)
        return;
    const std::optional<DetectedLegalForm> detected = detectLegalFormFromCompanyName(name);
    // No match keeps the last guess: after "Test OG" has set OG, deleting the "OG" again does not
    // clear the legal form.
    if (!detected)
        return;
    CompanyTextField *custom = m_fields.value(QStringLiteral("customLegalForm"));
    if (detected->legalForm == QLatin1String("FREITEXT")) {
        // Replaces the text only when it differs, which spares a needless change. A match without
        // a custom form of its own leaves the field as it is.
        if (detected->customLegalForm && *detected->customLegalForm != custom->text())
            custom->setText(*detected->customLegalForm);
    } else if (!custom->text().isEmpty()) {
        custom->setText(QString());
    }
    // m_legalFormChosen stays untouched, so further typing may still correct the guess.
    m_choices.personType = QStringLiteral("LEGAL_PERSON");
    m_choices.legalForm = detected->legalForm;
    // setText above may already have refreshed the page with the old choices; this call brings it
    // in line with the new ones.
    handleDraftChanged();
}

void CompanyEditorPage::selectPersonType(const QString &personType)
{
    // Anything other than LEGAL_PERSON is treated as a natural person, and no other value gets
    // into m_choices from here.
    const bool natural = personType != QLatin1String("LEGAL_PERSON");
    if (natural)
        m_fields.value(QStringLiteral("customLegalForm"))->setText(QString());
    // From now on the typed name no longer changes the user's choice.
    m_legalFormChosen = true;
    m_choices.personType = natural ? QStringLiteral("NATURAL_PERSON") : QStringLiteral("LEGAL_PERSON");
    // A natural person loses both the legal form and its free text; coming back to a legal person
    // starts without a form.
    if (natural)
        m_choices.legalForm.clear();
    handleDraftChanged();
}

void CompanyEditorPage::selectLegalForm(const QString &legalForm)
{
    m_legalFormChosen = true;
    // The free text is kept when another form is picked, so returning to Freitext brings it back.
    // companyRequestBody leaves it out for the other forms.
    m_choices.legalForm = legalForm;
    handleDraftChanged();
}

void CompanyEditorPage::selectBusinessType(const CompanyBusinessTypeOption &option)
{
    // Has to be read before the text and the choices change, as the id is derived from them.
    const bool wasOther = selectedBusinessTypeId() == QLatin1String("sonstiges");
    CompanyTextField *custom = m_fields.value(QStringLiteral("customLegalForm"));
    const bool natural = option.personType != QLatin1String("LEGAL_PERSON");
    // Four cases: a natural person clears the text, an option with its own free text puts that in,
    // a move to another form clears it, and picking "Sonstiges" while it is already chosen changes
    // nothing.
    if (natural)
        custom->setText(QString());
    else if (option.legalForm == QLatin1String("FREITEXT") && option.customLegalForm)
        custom->setText(*option.customLegalForm);
    else if (option.legalForm != QLatin1String("FREITEXT") || !wasOther)
        custom->setText(QString()); // choosing "Sonstiges" again keeps the typed text
    m_legalFormChosen = true;
    m_choices.personType = option.personType;
    m_choices.legalForm = natural ? QString() : option.legalForm;
    // Also moves the mark to the clicked card, which does not mark itself: refresh calls
    // setSelectedId.
    handleDraftChanged();
}

QList<QWidget *> CompanyEditorPage::addressFields()
{
    auto *place = new QWidget;
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The pair and its note form one widget, so the card treats them as a single row.
    column->addWidget(new CompanyFieldPair(m_fields.value(QStringLiteral("postalCode")),
                                           m_fields.value(QStringLiteral("city")), 240, 2, 3));
    auto *note = new TextLabel(QStringLiteral("Der Ort wird aus der PLZ ergänzt."));
    note->setObjectName(QStringLiteral("company-postal-code-note"));
    note->setTextFont(12, 400);
    note->setTextColor(colors::muted);
    note->setLineHeight(1.3);
    column->addWidget(note);
    return {m_fields.value(QStringLiteral("addressLine")), place};
}

QList<QWidget *> CompanyEditorPage::contactFields()
{
    return {m_fields.value(QStringLiteral("email")), m_fields.value(QStringLiteral("phone")),
            m_fields.value(QStringLiteral("website"))};
}

QList<QWidget *> CompanyEditorPage::taxFields()
{
    m_smallBusiness = new CompanySwitchRow(
        QStringLiteral("Kleinunternehmerregelung anwenden"),
        QStringLiteral("Möglich bis € 55.000 Jahresumsatz (§ 6 Abs. 1 Z 27 UStG). Auf Rechnungen wird dann "
                       "keine USt. berechnet."),
        m_choices.smallBusiness, [this](bool value) {
            // refresh does not touch this switch, so the callback sets it itself after recording
            // the value.
            m_choices.smallBusiness = value;
            m_smallBusiness->setValue(value);
            handleDraftChanged();
        });
    m_smallBusiness->setObjectName(QStringLiteral("company-small-business"));
    return {m_fields.value(QStringLiteral("uidNumber")),
            m_fields.value(QStringLiteral("commercialRegisterNumber")), m_smallBusiness};
}

QList<QWidget *> CompanyEditorPage::bankFields()
{
    return {m_fields.value(QStringLiteral("iban")), m_fields.value(QStringLiteral("bic")),
            m_fields.value(QStringLiteral("bankName"))};
}

QList<QWidget *> CompanyEditorPage::documentFields()
{
    return {m_fields.value(QStringLiteral("defaultDueDays")),
            m_fields.value(QStringLiteral("invoiceNumberFormat")),
            m_fields.value(QStringLiteral("offerNumberFormat")),
            anchorBlock(CompanyEditorSection::templateChoice, {templateChoice()})};
}

QWidget *CompanyEditorPage::templateChoice()
{
    QList<QWidget *> rows = {new CompanyFieldLabel(QStringLiteral("Rechnungsvorlage"))};
    for (const CompanyInvoiceTemplateOption &option : companyInvoiceTemplateOptions()) {
        auto *card = new CompanyTemplateChoiceCard(option);
        // The value is captured by copy, since the loop's option is gone by the time of a click.
        // The click just records it; refresh then marks the chosen card.
        connect(card, &QAbstractButton::clicked, this, [this, value = option.value] {
            m_choices.invoiceTemplate = value;
            handleDraftChanged();
        });
        // Kept in a list because refresh hands each card its selection and its preview.
        m_templateCards.append(card);
        rows.append(card);
    }
    return companyColumn(rows, 8);
}

QList<QWidget *> CompanyEditorPage::brandingFields()
{
    m_whiteLabel =
        new CompanySwitchRow(QStringLiteral("White-Label aktivieren"),
                             QStringLiteral("Logo, Farben und Stil auf der öffentlichen Website verwenden."),
                             m_choices.whiteLabelEnabled, [this](bool value) {
                                 m_choices.whiteLabelEnabled = value;
                                 m_whiteLabel->setValue(value);
                                 handleDraftChanged();
                             });
    m_whiteLabel->setObjectName(QStringLiteral("company-white-label"));
    // Both actions work on m_choices alone; the picker gets the new picture from refresh, and the
    // service gets it with the next save.
    m_logoPicker = new CompanyLogoPicker([this] { pickLogo(); },
                                         [this] {
                                             m_choices.logoDataUrl.clear();
                                             handleDraftChanged();
                                         });
    m_logoPicker->setDataUrl(m_choices.logoDataUrl);
    auto *colours = new CompanyFieldPair(m_fields.value(QStringLiteral("brandPrimaryColor")),
                                         m_fields.value(QStringLiteral("brandSecondaryColor")), 280, 1, 1);
    const AppSegmented::Options styles = {{QStringLiteral("CLASSIC"), QStringLiteral("Klassisch")},
                                          {QStringLiteral("MODERN"), QStringLiteral("Modern")},
                                          {QStringLiteral("COMPACT"), QStringLiteral("Kompakt")}};
    m_brandStyle = new AppSegmented(
        styles, m_choices.brandStyle,
        [this](const QVariant &value) {
            // As with the switches, refresh leaves this control alone, so the callback moves the
            // selection itself.
            m_choices.brandStyle = value.toString();
            m_brandStyle->setCurrent(value);
            handleDraftChanged();
        },
        QStringLiteral("Markenstil"));
    m_brandStyle->setObjectName(QStringLiteral("company-brand-style"));
    QWidget *style = companyColumn({new CompanyFieldLabel(QStringLiteral("Markenstil")), m_brandStyle}, 0);
    return {m_logoPicker, m_whiteLabel, colours, m_fields.value(QStringLiteral("brandAccentColor")), style};
}

QList<QWidget *> CompanyEditorPage::lateInterestFields()
{
    return {m_fields.value(QStringLiteral("baseInterestRatePercent")),
            m_fields.value(QStringLiteral("latePaymentInterestSurchargePercent"))};
}

void CompanyEditorPage::applyPadding()
{
    // The viewport can report before there is a form to pad.
    if (!m_form)
        return;
    const QMargins padding = isHandsetLayout(this) ? QMargins(16, 16, 16, 24) : adaptivePagePadding(this);
    m_form->layout()->setContentsMargins(padding);
}

// --- State ---

void CompanyEditorPage::handleDraftChanged()
{
    // Filling the fields at the start comes before the controls that follow them.
    if (!m_status)
        return;
    // Every edit ends here, from typed text to a picked logo, so a new control has to call
    // handleDraftChanged after storing its value.
    refresh();
}

void CompanyEditorPage::refresh()
{
    // Read once, so status, chips, completeness and template cards all describe the same moment.
    // Nothing below may set a field's text: that would fire textChanged and lead straight back
    // here.
    const CompanyFormValues values = currentValues();
    const bool unsaved = companyFormSnapshot(values) != m_savedSnapshot;
    m_status->setState(unsaved ? QStringLiteral("Ungespeicherte Änderungen")
                               : QStringLiteral("Alle Änderungen gespeichert"),
                       unsaved);
    // A new company has no saved state to speak of, so the line is shown in editing only.
    m_status->setVisible(isEditing() && !OnScreenKeyboard::instance().isOpen());

    QList<CompanySectionNavItem> items;
    const QList<CompanySetupItem> setup = companySetupItems(values);
    for (CompanyEditorSection section : companyNavigationSections()) {
        // A chip is open as soon as one entry of its section is not done. Documents has two
        // entries, so valid number formats alone do not close it.
        const bool open = std::any_of(setup.begin(), setup.end(), [section](const CompanySetupItem &item) {
            return item.section == section && !item.done;
        });
        items.append({section, companyEditorNavLabel(section), open});
    }
    m_nav->setItems(items);
    // The active chip is handed over again after the items have been replaced.
    m_nav->setCurrent(m_activeSection);

    // m_saving drives the buttons and the form together, so whoever changes that flag has to call
    // refresh for it to show.
    m_saveBusy->setBusy(m_saving);
    m_cancelButton->setEnabled(!m_saving);
    m_closeButton->setEnabled(!m_saving);
    // While saving the form takes no input.
    m_form->setAttribute(Qt::WA_TransparentForMouseEvents, m_saving);
    m_logoPicker->setDataUrl(values.logoDataUrl);
    m_completeness->setItems(setup);
    const QString selectedTemplate = selectableInvoiceTemplateValue(values.invoiceTemplate);
    for (CompanyTemplateChoiceCard *card : std::as_const(m_templateCards)) {
        const QString value = card->option().value;
        // No value means that there is no preview for this template; together with the loading
        // flag the card can tell "not yet" from "none".
        const std::optional<QByteArray> preview =
            m_templatePreviews.contains(value) ? std::optional<QByteArray>(m_templatePreviews.value(value))
                                               : std::nullopt;
        card->setState(value == selectedTemplate, preview, m_previewsLoading);
    }
    // Writes explanations under the fields and not their texts, so it starts no new round of
    // changes.
    refreshExplanations();
    refreshLegalForm();
}

void CompanyEditorPage::refreshExplanations()
{
    const QString iban = m_fields.value(QStringLiteral("iban"))->text();
    // Shows the typed IBAN in its formatted form below the field and leaves the input itself
    // alone, so the cursor does not jump while typing.
    m_fields.value(QStringLiteral("iban"))->setExplanation(formatCompanyIban(iban));
    // The example follows the format while it is typed; the default format goes along as the
    // second argument.
    m_fields.value(QStringLiteral("invoiceNumberFormat"))
        ->setExplanation(QStringLiteral("Beispiel: ") +
                         numberFormatExample(m_fields.value(QStringLiteral("invoiceNumberFormat"))->text(),
                                             kDefaultInvoiceNumberFormat));
    m_fields.value(QStringLiteral("offerNumberFormat"))
        ->setExplanation(QStringLiteral("Beispiel: ") +
                         numberFormatExample(m_fields.value(QStringLiteral("offerNumberFormat"))->text(),
                                             kDefaultOfferNumberFormat));
    // Depends on both rates but stands under the second, so a change in the base rate alone
    // updates it too.
    m_fields.value(QStringLiteral("latePaymentInterestSurchargePercent"))
        ->setExplanation(companyInterestSumText(
            m_fields.value(QStringLiteral("baseInterestRatePercent"))->text(),
            m_fields.value(QStringLiteral("latePaymentInterestSurchargePercent"))->text()));
}

// --- Sections ---

void CompanyEditorPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page can be hidden and shown again; the jump to the initial section belongs to the first
    // time only, or it would undo the user's scrolling.
    if (m_firstShown)
        return;
    m_firstShown = true;
    // The form already starts at its top, so identity needs no jump.
    if (m_initialSection == CompanyEditorSection::identity)
        return;
    // After the first frame, once the form has its geometry.
    QPointer<CompanyEditorPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->jumpToSection(self->m_initialSection);
    });
}

void CompanyEditorPage::setActiveSection(CompanyEditorSection section)
{
    // Called for each step of scrolling, so an unchanged section stops here.
    if (section == m_activeSection)
        return;
    m_activeSection = section;
    m_nav->setCurrent(section);
}

void CompanyEditorPage::jumpToSection(CompanyEditorSection section)
{
    // The chip is that of the surrounding card, while the scroll target below is the block itself:
    // for templateChoice the Dokumente chip lights up and the page scrolls to the templates.
    setActiveSection(companyNavigationSectionOf(section));
    QWidget *anchor = sectionAnchor(section);
    if (!anchor || !m_scroll->widget())
        return;
    // Applies pending layout changes first; the anchor's position would otherwise be that of an
    // earlier layout, for example right after the free-text field has appeared.
    m_scroll->widget()->layout()->activate();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // A card near the end cannot be brought to the top: with a maximum of 900, an anchor at 1100
    // gives 900.
    const int target =
        std::clamp(anchor->mapTo(m_scroll->widget(), QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
    // A jump still running would keep pulling the bar to its old target.
    if (m_jumpAnimation) {
        m_jumpAnimation->stop();
        m_jumpAnimation->deleteLater();
    }
    if (DisplaySettings::instance().reduceMotion() || bar->value() == target) {
        // The flag mutes syncActiveSection while the bar moves, so the chip stays on the section
        // asked for even when the page ends before that section reaches the top.
        m_jumping = true;
        bar->setValue(target);
        m_jumping = false;
        return;
    }
    // Stays set for the whole animation; otherwise each card passed on the way would light up its
    // chip.
    m_jumping = true;
    auto *animation = new QVariantAnimation(this);
    m_jumpAnimation = animation;
    animation->setDuration(220);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    connect(animation, &QAbstractAnimation::finished, this, [this, animation] {
        // Only the latest animation may clear the flag, so the end of an older one cannot unmute
        // the scrolling in the middle of a newer jump.
        if (m_jumpAnimation == animation)
            m_jumping = false;
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CompanyEditorPage::syncActiveSection()
{
    if (m_jumping || !m_scroll || !m_scroll->widget())
        return;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // At the end of the page, with 2 pixels of tolerance, the last section wins, since its card
    // may be too short to reach the top. A form that fits without scrolling has a maximum of 0 and
    // skips this.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - 2) {
        setActiveSection(CompanyEditorSection::lateInterest);
        return;
    }
    // The last card that has reached the top wins. With cards at 0, 400 and 900 and the bar at
    // 380, the distances are -380, 20 and 520; the second is within 32, so the address is active.
    CompanyEditorSection candidate = CompanyEditorSection::identity;
    for (CompanyEditorSection section : companyNavigationSections()) {
        QWidget *card = sectionAnchor(section);
        if (card && card->mapTo(m_scroll->widget(), QPoint(0, 0)).y() - bar->value() <= kCompanySpyOffset)
            candidate = section;
    }
    setActiveSection(candidate);
}

void CompanyEditorPage::handlePostalCodeChanged(const QString &postalCode)
{
    // A known code names the place, also over a city typed before.
    const std::optional<QString> place = resolveAustrianCityFromPostalCode(postalCode);
    CompanyTextField *city = m_fields.value(QStringLiteral("city"));
    // An unknown or incomplete code leaves the city as it is, and an equal city is not written
    // again.
    if (place && trimCompanyText(city->text()) != *place)
        city->setText(*place);
}

QCoro::Task<void> CompanyEditorPage::loadTemplatePreviews()
{
    // The page can be deleted during any wait. self turns null then, and it has to be tested
    // before a member is used again.
    QPointer<CompanyEditorPage> self(this);
    m_previewsLoading = true;
    // A new company has no id; 0 asks for previews that belong to no company.
    const qint64 companyId = m_company ? asInt(m_company->value(QStringLiteral("id"))) : 0;
    AppController &controller = m_controller;
    QHash<QString, QByteArray> previews;
    try {
        QCoro::Task<QJsonValue> loading = fetchInvoiceTemplatePreviews(controller, companyId);
        const QJsonValue answer = co_await std::move(loading);
        previews = readInvoiceTemplatePreviews(answer);
    } catch (...) {
        // Without previews the cards show their sketch; nothing to tell the user.
    }
    // Without the page there is nothing left to show the result on.
    if (!self)
        co_return;
    for (auto it = previews.constBegin(); it != previews.constEnd(); ++it)
        m_templatePreviews.insert(it.key(), it.value());
    // Reached after a failure as well, so the cards do not stay in their loading state.
    m_previewsLoading = false;
    refresh();
}

// --- Logo ---

QCoro::Task<void> CompanyEditorPage::pickLogo()
{
    QPointer<CompanyEditorPage> self(this);
    // One import at a time, and none while a save is running, because the body being sent already
    // holds the logo of that moment.
    if (m_preparingLogo || m_saving)
        co_return;
    // Stays set through choosing, preparing and confirming. Each early return below on a living
    // page has to clear it, or the picker would stay blocked.
    m_preparingLogo = true;
    QCoro::Task<std::optional<LogoFile>> choosing = chooseLogoFile(this);
    const std::optional<LogoFile> file = co_await std::move(choosing);
    if (!self)
        co_return;
    // A cancelled choice and an empty file both end without a message.
    if (!file || file->bytes.isEmpty()) {
        m_preparingLogo = false;
        co_return;
    }
    // A file of exactly the limit is still accepted. Checked before the preparation, so an
    // oversized file costs no work.
    if (file->bytes.size() > kLogoFileByteLimit) {
        m_preparingLogo = false;
        snack(this, kLogoTooLargeMessage, FeedbackSeverity::warning);
        co_return;
    }
    std::optional<LogoChoices> choices;
    std::exception_ptr failure;
    try {
        QCoro::Task<LogoChoices> preparing = prepareLogoChoicesInBackground(file->bytes);
        choices = co_await std::move(preparing);
    } catch (...) {
        // Kept for later, so that the page's existence is tested before the message is shown on
        // it.
        failure = std::current_exception();
    }
    if (!self)
        co_return; // the editor closed meanwhile: the result is dropped
    if (failure) {
        m_preparingLogo = false;
        snack(this, failure, defaultSnackFallback);
        co_return;
    }
    // choices is moved into the dialog and must not be used after this.
    QCoro::Task<std::optional<PreparedLogo>> asking = confirmLogoImport(this, std::move(*choices));
    const std::optional<PreparedLogo> chosen = co_await std::move(asking);
    if (!self)
        co_return;
    // Cleared before looking at the answer, so that declining frees the picker too.
    m_preparingLogo = false;
    if (!chosen)
        co_return;
    // The logo is now just part of the draft: it counts as an unsaved change and goes to the
    // service with the next save.
    m_choices.logoDataUrl = chosen->dataUrl;
    handleDraftChanged();
    snack(this,
          QStringLiteral("Logo wurde vorbereitet (") + fileSizeLabel(chosen->bytes.size()) +
              QStringLiteral(")."),
          FeedbackSeverity::success);
}

// --- Saving ---

QCoro::Task<void> CompanyEditorPage::save()
{
    QPointer<CompanyEditorPage> self(this);
    if (m_saving)
        co_return;
    m_showErrors = true;
    refresh();
    // The same limit as in the notice, tested again here because the list of companies may have
    // changed since the form was built.
    if (!isEditing() && !m_controller.companies().isEmpty()) {
        snack(this, kCompanyLimitSnack, FeedbackSeverity::warning);
        co_return;
    }
    if (!AppTextField::validateAll(m_form)) {
        // The first section with a message comes into view.
        for (CompanyEditorSection section : companyNavigationSections()) {
            QWidget *card = sectionAnchor(section);
            // The search covers nested widgets, so a message inside the legal-form block or a pair
            // of fields is found through its card.
            const QList<AppTextField *> fields =
                card ? card->findChildren<AppTextField *>() : QList<AppTextField *>();
            if (std::any_of(fields.begin(), fields.end(),
                            [](AppTextField *field) { return !field->shownError().isEmpty(); })) {
                jumpToSection(section);
                break;
            }
        }
        co_return;
    }
    // Set after the checks and before the first wait: a second press returns at the top, and the
    // refresh locks the form.
    m_saving = true;
    refresh();

    // Read before the request starts, so what is sent is one consistent state of the form.
    QJsonObject body = companyRequestBody(currentValues());
    const bool editing = isEditing();
    qint64 companyId = 0;
    if (editing) {
        companyId = asInt(m_company->value(QStringLiteral("id")));
        // Sent back as it was read, so the service can notice that the company has changed since.
        // A record without a version is saved without one.
        const QJsonValue version = m_company->value(QStringLiteral("version"));
        if (!version.isNull() && !version.isUndefined())
            body.insert(QStringLiteral("version"), version);
    }
    AppController &controller = m_controller;
    std::exception_ptr failure;
    QJsonValue answer;
    try {
        if (editing)
            answer = co_await updateCompany(controller, companyId, body);
        else
            answer = co_await createCompany(controller, body);
    } catch (...) {
        // Only kept here; the page may be gone by now, and that is tested first.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Released before the messages, so the form is open again and the typed values are still
        // there for another try.
        m_saving = false;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiError &error) {
            // 409 is the HTTP status for a conflict: the banner then offers to reload. Other
            // errors get just the message below, which a conflict gets as well.
            if (error.statusCode == 409)
                showConflict(true);
        } catch (...) {
        }
        snack(this, userFacingFailureText(failure, defaultSnackFallback), FeedbackSeverity::info);
        refresh();
        co_return;
    }

    // The company is stored: from here on nothing may report the save as failed or let
    // the next press create it a second time.
    const QJsonObject saved = asMap(answer);
    // Holds the id and version of the stored company, so a later save from this page updates it
    // and sends the new version.
    m_company = saved;
    // The comparison starts from the form's own values, so a spelling that was normalised for the
    // request does not show up as an unsaved change.
    m_savedSnapshot = companyFormSnapshot(currentValues());
    showConflict(false);
    refresh();
    // The page can be closed while the data reload, so the warning hangs on the window, which is
    // guarded as well.
    QPointer<QWidget> snackContext(window());
    try {
        co_await controller.loadCoreData();
    } catch (...) {
        // The save itself has succeeded, so this failure is a warning only and the page goes on to
        // close.
        if (snackContext)
            snack(snackContext,
                  QStringLiteral("Gespeichert. Die Daten konnten aber nicht neu geladen werden: ") +
                      userFacingFailureText(std::current_exception(), defaultSnackFallback),
                  FeedbackSeverity::warning);
    }
    if (!self)
        co_return;
    // Held until the reload is over, so no second save and no closing could start in between.
    m_saving = false;
    // Lets the page go without a question when closeWith removes it.
    m_leaveAllowed = true;
    refresh();
    closeWith(saved);
}

void CompanyEditorPage::closeWith(const QJsonObject &saved)
{
    Navigator *navigator = Navigator::of(this);
    // The stored company goes along as the page's result for whoever opened it.
    if (navigator && navigator->remove(this, QVariant(saved)))
        return;
    // A page that cannot go (the first of its stack) stays with the stored company.
    m_leaveAllowed = false;
    snack(this, QStringLiteral("Unternehmen gespeichert."), FeedbackSeverity::success);
}

void CompanyEditorPage::showConflict(bool conflict)
{
    m_conflict = conflict;
    // An existing banner is replaced, not updated, because it receives m_reloading only when it is
    // made.
    if (m_banner) {
        // Its own reload button may be what called us: it goes once the click is through.
        m_banner->hide();
        // The old banner lives on until the event loop deletes it; without its name, a search for
        // "company-editor-conflict" finds the new one.
        m_banner->setObjectName(QString());
        m_banner->deleteLater();
    }
    if (!conflict)
        return;
    m_banner = new DocumentConflictBanner(
        QStringLiteral("Das Unternehmen"), [this] { reloadAfterConflict(); }, m_reloading);
    m_banner->setObjectName(QStringLiteral("company-editor-conflict"));
    // Under the introduction, above everything the user might be looking for.
    m_formColumn->insertWidget(1, m_banner);
    m_banner->show();
}

QCoro::Task<void> CompanyEditorPage::reloadAfterConflict()
{
    QPointer<CompanyEditorPage> self(this);
    // Needs a stored company, whose id is looked up again after the reload.
    if (m_reloading || !m_company)
        co_return;
    m_reloading = true;
    // Makes the banner anew, now in its reloading state.
    showConflict(true);
    const qint64 id = asInt(m_company->value(QStringLiteral("id")));
    std::exception_ptr failure;
    try {
        co_await m_controller.loadCoreData();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before showConflict, or the new banner would be made in the reloading state again.
    m_reloading = false;
    if (failure) {
        showConflict(true);
        snack(this, failure, defaultSnackFallback);
        co_return;
    }
    std::optional<QJsonObject> current;
    for (const QJsonObject &company : m_controller.companies()) {
        if (asInt(company.value(QStringLiteral("id"))) == id)
            current = company;
    }
    // The company is no longer in the list. The draft and the banner stay, so nothing the user
    // typed is lost.
    if (!current) {
        showConflict(true);
        snack(this, QStringLiteral("Das Unternehmen ist nicht mehr verfügbar."), FeedbackSeverity::warning);
        co_return;
    }
    // The service's current state replaces the form; the next save carries its version.
    m_company = current;
    // Drops the user's unsaved input in favour of the stored values.
    fillFrom(m_company);
    // Has to follow fillFrom, which refreshes against the old snapshot while it sets the texts;
    // the refresh below then shows the form as saved.
    m_savedSnapshot = companyFormSnapshot(currentValues());
    showConflict(false);
    refresh();
}

// --- Leaving ---

QCoro::Task<bool> CompanyEditorPage::confirmLeave()
{
    QPointer<CompanyEditorPage> self(this);
    // Also the way through for a page that was just saved or whose question has been answered with
    // discard.
    if (m_leaveAllowed || !hasUnsavedChanges())
        co_return true;
    // While a question is open or a save is running, the attempt to leave is turned down, so two
    // dialogs cannot pile up.
    if (m_askingToDiscard || m_saving)
        co_return false;
    m_askingToDiscard = true;
    // Numbers the questions. If question 1 has been answered and another way out opens question 2
    // before this coroutine goes on, 1 no longer equals 2 and the first attempt gives way.
    const int question = ++m_discardQuestions;
    ConfirmDialogOptions options;
    options.cancelLabel = QStringLiteral("Weiterbearbeiten");
    options.destructive = true;
    const QString confirmLabel = QStringLiteral("Änderungen verwerfen");
    const QString message =
        isEditing() ? QStringLiteral("Deine Änderungen am Unternehmen wurden noch nicht gespeichert.")
                    : QStringLiteral("Die eingegebenen Unternehmensdaten werden verworfen.");
    const QString title = QStringLiteral("Ungespeicherte Änderungen?");
    // The dialog is opened by this call and not by the wait further down, which is why the lines
    // below can already look for it as the topmost layer.
    QCoro::Task<std::optional<bool>> asking = confirmDialog(this, confirmLabel, message, title, options);
    // The question counts as open only while it is shown: once it is answered, the next
    // way out asks again at once, even before this coroutine has taken the answer.
    if (ModalLayer *layer = ModalLayer::topmostOf(this)) {
        if (auto *dialog = qobject_cast<QDialog *>(layer->content())) {
            connect(dialog, &QDialog::finished, this, [this, question] {
                if (question == m_discardQuestions)
                    m_askingToDiscard = false;
            });
        }
    }
    const std::optional<bool> answer = co_await std::move(asking);
    // The page is gone, so there is nothing left to hold back.
    if (!self)
        co_return true;
    if (question != m_discardQuestions)
        co_return false; // a newer question decides
    // Repeated here for the case that no dialog was found above to clear it.
    m_askingToDiscard = false;
    // Closing the dialog without an answer counts as staying.
    if (answer.value_or(false) != true)
        co_return false;
    m_leaveAllowed = true;
    co_return true;
}

QCoro::Task<void> CompanyEditorPage::requestClose()
{
    QPointer<CompanyEditorPage> self(this);
    // Tested before confirmLeave, which would answer yes at once for an unchanged draft even
    // during a save.
    if (m_saving || m_askingToDiscard)
        co_return;
    const bool leave = co_await confirmLeave();
    if (!self || !leave)
        co_return;
    // Also needed when nothing was unsaved: should the question come up again during the removal,
    // it is answered at once.
    m_leaveAllowed = true;
    if (Navigator *navigator = Navigator::of(this))
        navigator->remove(this);
}

void CompanyEditorPage::keyPressEvent(QKeyEvent *event)
{
    // Escape and the Back key take the same way as the buttons, including the question about
    // unsaved changes. The event is accepted so that no parent acts on it too.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        requestClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CompanyEditorPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The page fills its own background, which the form and the scroll area leave unfilled.
    painter.fillRect(rect(), colors::pageBackground);
}

} // namespace torvana

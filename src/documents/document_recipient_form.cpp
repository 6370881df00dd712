/*
 * Builds the recipient part of an editor, with the options deciding which fields exist, and moves
 * data between those fields, a customer's JSON and a draft. Fields that were not created are null,
 * and the other methods test one pointer for each group. Changes go out as separate signals for
 * any edit, for edits to the recipient's identity and for a wanted refresh, so that filling in a
 * customer is not mistaken for typing. Postal code, city and country are tied together by a flag
 * telling whether the city may be replaced.
 */
#include "documents/document_recipient_form.h"

#include "core/json_readers.h"
#include "documents/document_recipient_names.h"
#include "documents/document_recipient_rules.h"
#include "documents/line_editor_icons.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/austrian_postal_codes.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/icon_view.h"
#include "kit/info_box.h"
#include "kit/responsive_field_pair.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QString kRecipientFormAustria = QStringLiteral("Österreich");

QString recipientFormCustomerText(const QJsonObject &customer, const char *key)
{
    return asString(customer.value(QLatin1String(key)));
}

// Used for the panel and for the summary inside it, which differ only in key, radius and fill.
Card *recipientFormFlatCard(const QString &key, int radius, const QColor &fill, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(key);
    card->setElevated(false);
    card->setRadius(radius);
    card->setFill(fill);
    card->setBorder(colors::line);
    return card;
}

// A name field with its titles: each title is 96 pixels wide (128 with text 1.5 times the size
// or larger), never more than 40 percent of the row, 8 pixels from the name.
class RecipientFormNameRow : public QWidget
{
public:
    // Either title may be null and is then neither laid out nor sized. Top alignment keeps the
    // fields level at their upper edge when their heights differ.
    RecipientFormNameRow(QWidget *field, QWidget *leading, QWidget *trailing)
        : m_leading(leading), m_trailing(trailing)
    {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        if (leading)
            line->addWidget(leading, 0, Qt::AlignTop);
        line->addWidget(field, 1, Qt::AlignTop);
        if (trailing)
            line->addWidget(trailing, 0, Qt::AlignTop);
        // Sets the widths before any resize has happened. The connection below repeats it when the
        // display settings change, because the text scale affects the width without the row being
        // resized.
        fitTitles();
        connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] { fitTitles(); });
    }

    // At normal text size a row of 300 allows int(292 * 0.4) = 116, so the base of 96 holds; a row
    // of 200 allows 76, which then wins. With large text the same row of 300 gives 116 instead of
    // 128. Rows under 8 pixels would come out negative and give 0.
    static int titleWidth(int rowWidth)
    {
        const int base = DisplaySettings::instance().textScale() >= 1.5 ? 128 : 96;
        return std::min(base, std::max(0, int((rowWidth - 8) * 0.4)));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        fitTitles();
    }

private:
    void fitTitles()
    {
        // Before the first layout the row has no width of its own yet: the base width holds.
        const int width = titleWidth(testAttribute(Qt::WA_Resized) ? this->width() : 1000);
        for (QWidget *title : {m_leading, m_trailing}) {
            // An unchanged width is skipped, so that a resize does not set off another layout pass
            // for nothing.
            if (title && title->width() != width)
                title->setFixedWidth(width);
        }
    }

    QWidget *m_leading;
    QWidget *m_trailing;
};

} // namespace

// The options are stored before anything is built, because the builders read them for the object
// names and for the choice of fields.
DocumentRecipientForm::DocumentRecipientForm(DocumentRecipientFormOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!m_options.companySelected) {
        m_noCompany = new InfoBox(IconKind::warning, QStringLiteral("Kein Unternehmen aktiv"),
                                  QStringLiteral("Bitte zuerst ein Unternehmen auswählen oder anlegen."),
                                  nullptr, this);
        column->addWidget(m_noCompany);
    }
    column->addWidget(buildPanel());
    column->addWidget(buildFields());
}

QWidget *DocumentRecipientForm::customerSummaryBox() const
{
    return m_customerSummary;
}

// A prefix "invoice" with the suffix "customer-city" gives "invoice-customer-city", so forms with
// different prefixes do not share object names.
QString DocumentRecipientForm::key(const char *suffix) const
{
    return m_options.keyPrefix + QLatin1Char('-') + QLatin1String(suffix);
}

// Common way to make the plain fields. The validator captures limit and messages by value because
// it outlives this call. Each field made here already reports its changes as edited, so callers
// connect only what goes beyond that.
AppTextField *DocumentRecipientForm::textField(const QString &label, const QString &fieldKey, bool required,
                                               int maxLength, const QString &emptyMessage,
                                               const QString &tooLongMessage)
{
    AppTextFieldOptions options;
    options.label = label;
    options.required = required;
    options.key = fieldKey;
    options.validator = [required, maxLength, emptyMessage, tooLongMessage](const QString &text) {
        return validateRecipientText(text, required, maxLength, emptyMessage, tooLongMessage);
    };
    auto *field = new AppTextField(options);
    connect(field, &AppTextField::textChanged, this, &DocumentRecipientForm::edited);
    return field;
}

// Makes the field before the first name or the one after the last name. A title is part of the
// recipient's identity, so its callback reports identityEdited next to the general edited signal.
TitleSuggestionField *DocumentRecipientForm::titleField(bool prefix)
{
    TitleSuggestionFieldOptions options;
    options.label = prefix ? QStringLiteral("Titel vor") : QStringLiteral("Titel nach");
    options.hint = prefix ? QStringLiteral("Mag.") : QStringLiteral("BA");
    options.suggestions = prefix ? titlePrefixSuggestions() : titleSuffixSuggestions();
    options.maxLength = 20;
    options.key = prefix ? key("title-prefix") : key("title-suffix");
    const QString message =
        prefix ? QStringLiteral("Der vorangestellte Titel darf höchstens 20 Zeichen lang sein.")
               : QStringLiteral("Der nachgestellte Titel darf höchstens 20 Zeichen lang sein.");
    options.validator = [message](const QString &text) -> std::optional<QString> {
        // Counts the trimmed text, so spaces around a title do not use up its 20 characters. An
        // empty title is valid.
        if (text.trimmed().size() > 20)
            return message;
        return std::nullopt;
    };
    options.onChanged = [this](const QString &) { emit identityEdited(); };
    auto *field = new TitleSuggestionField(options);
    connect(field->field(), &AppTextField::textChanged, this, &DocumentRecipientForm::edited);
    return field;
}

QWidget *DocumentRecipientForm::nameRow(QWidget *field, QWidget *leading, QWidget *trailing)
{
    return new RecipientFormNameRow(field, leading, trailing);
}

QWidget *DocumentRecipientForm::buildPanel()
{
    Card *panel = recipientFormFlatCard(key("customer-panel"), 14, colors::tile, this);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto makeButton = [panel](const QString &label, LineEditorIcon icon, const QString &buttonKey) {
        auto *button = createButton(label, ButtonVariant::outlined, std::nullopt, panel);
        button->setObjectName(buttonKey);
        button->setIcon(kitIcon(Icon(icon), colors::primary));
        button->setIconSize(QSize(18, 18));
        button->setMinimumHeight(48);
        return button;
    };
    m_pickCustomer =
        makeButton(QStringLiteral("Kunde wählen"), LineEditorIcon::personSearch, key("pick-customer"));
    m_createCustomer =
        makeButton(QStringLiteral("Kunde anlegen"), LineEditorIcon::personAdd, key("create-customer"));
    // The form only announces the wish to pick or create a customer. The result comes back through
    // fillFromCustomer() and showLinkedCustomer().
    connect(m_pickCustomer, &QPushButton::clicked, this, &DocumentRecipientForm::pickRequested);
    connect(m_createCustomer, &QPushButton::clicked, this, &DocumentRecipientForm::createRequested);
    m_customerButtons = new ResponsiveFieldPair(m_pickCustomer, m_createCustomer, panel);
    m_customerButtons->setObjectName(key("customer-buttons"));
    m_customerButtons->followWidth(330, false, 8, 8);
    // The buttons keep their height; room to spare never goes between them.
    m_customerButtons->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(m_customerButtons);

    m_customerSummary = recipientFormFlatCard(key("customer-summary"), 12, colors::white, panel);
    auto *summaryRow = new QHBoxLayout(m_customerSummary);
    summaryRow->setContentsMargins(12, 10, 12, 10);
    summaryRow->setSpacing(10);
    m_customerSummaryIcon = new IconView(IconKind::checkCircle, 22, colors::green, m_customerSummary);
    summaryRow->addWidget(m_customerSummaryIcon, 0, Qt::AlignTop);
    m_customerSummaryText = new TextLabel(QString(), m_customerSummary);
    m_customerSummaryText->setObjectName(key("customer-summary-text"));
    m_customerSummaryText->setTextFont(14, 700);
    m_customerSummaryText->setTextColor(colors::ink);
    summaryRow->addWidget(m_customerSummaryText, 1);
    column->addWidget(m_customerSummary);
    // Stays hidden until showLinkedCustomer() has a customer or an address to show.
    m_customerSummary->hide();
    m_panel = panel;
    return panel;
}

// Adds the fields from top to bottom: salutation, names, e-mail, company identifiers and address.
// The e-mail field is created ahead of the names but placed after them in both variants.
QWidget *DocumentRecipientForm::buildFields()
{
    auto *fields = new QWidget(this);
    auto *fieldColumn = new QVBoxLayout(fields);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(2);

    auto *genderLabel = new TextLabel(QStringLiteral("Anrede"), fields);
    genderLabel->setTextFont(13, 600);
    genderLabel->setTextColor(colors::caption);
    fieldColumn->addWidget(genderLabel);
    const AppSegmented::Options genders{{QStringLiteral("NONE"), QStringLiteral("Keine Anrede")},
                                        {QStringLiteral("MALE"), QStringLiteral("Herr")},
                                        {QStringLiteral("FEMALE"), QStringLiteral("Frau")}};
    // "NONE" exists only as a value of the control and becomes an empty optional here. setGender()
    // emits nothing itself, so the signal for a choice is sent from this callback.
    auto onGender = [this](const QVariant &value) {
        const QString chosen = value.toString();
        setGender(chosen == QLatin1String("NONE") ? std::nullopt : std::optional<QString>(chosen));
        emit genderChosen();
    };
    m_gender = new AppSegmented(genders, QStringLiteral("NONE"), onGender, QStringLiteral("Anrede"));
    m_gender->setObjectName(key("customer-gender"));
    fieldColumn->addWidget(m_gender);
    fieldColumn->addSpacing(12);

    EmailSuggestionFieldOptions email;
    email.label = QStringLiteral("Kunden-E-Mail");
    email.key = key("customer-email");
    email.validator = validateRecipientEmail;
    email.onChanged = [this](const QString &) { emit refreshWanted(); };
    m_email = new EmailSuggestionField(email);
    connect(m_email->field(), &AppTextField::textChanged, this, &DocumentRecipientForm::edited);

    // The two variants exclude each other: either separate name parts with titles and a company,
    // or one customer name with an optional contact person. Elsewhere m_firstName being set
    // therefore stands for the whole structured group.
    if (m_options.structured) {
        m_titlePrefix = titleField(true);
        m_firstName = textField(QStringLiteral("Vorname"), key("customer-first-name"), true, 120,
                                QStringLiteral("Bitte gib den Vornamen ein."),
                                QStringLiteral("Der Vorname darf höchstens 120 Zeichen lang sein."));
        m_lastName = textField(QStringLiteral("Nachname"), key("customer-last-name"), true, 120,
                               QStringLiteral("Bitte gib den Nachnamen ein."),
                               QStringLiteral("Der Nachname darf höchstens 120 Zeichen lang sein."));
        m_titleSuffix = titleField(false);
        m_businessName =
            textField(QStringLiteral("Firma"), key("customer-business-name"), false, 200, QString(),
                      QStringLiteral("Der Firmenname darf höchstens 200 Zeichen lang sein."));
        // The focus tells typing from a take-over. fillFromCustomer() writes the same three
        // fields, and without the test filling in a customer could be reported as an edit of the
        // recipient's identity.
        for (AppTextField *identity : {m_firstName, m_lastName, m_businessName})
            connect(identity, &AppTextField::textChanged, this, [this, identity] {
                if (identity->input()->hasFocus())
                    emit identityEdited();
            });
        fieldColumn->addWidget(nameRow(m_firstName, m_titlePrefix, nullptr));
        fieldColumn->addWidget(nameRow(m_lastName, nullptr, m_titleSuffix));
        fieldColumn->addWidget(m_businessName);
    } else {
        m_customerName = textField(QStringLiteral("Kundenname"), key("customer-name"), true, 200,
                                   QStringLiteral("Bitte gib einen Kunden an."),
                                   QStringLiteral("Der Kundenname darf höchstens 200 Zeichen lang sein."));
        connect(m_customerName, &AppTextField::textChanged, this, &DocumentRecipientForm::refreshWanted);
        fieldColumn->addWidget(m_customerName);
        if (m_options.contactPerson) {
            // Made without textField() because it has no validator: the contact person may be
            // blank and has no length limit here.
            AppTextFieldOptions person;
            person.label = QStringLiteral("Ansprechpartner");
            person.key = key("customer-person-name");
            m_customerPersonName = new AppTextField(person);
            connect(m_customerPersonName, &AppTextField::textChanged, this, &DocumentRecipientForm::edited);
            fieldColumn->addWidget(m_customerPersonName);
        }
    }
    fieldColumn->addWidget(m_email);

    // Both identifiers are created together or not at all, so a test of m_uidNumber covers
    // m_registerNumber as well.
    if (m_options.companyIdentifiers) {
        m_uidNumber = textField(QStringLiteral("Kunden-UID"), key("customer-uid"), false, 40, QString(),
                                QStringLiteral("Die UID-Nummer darf höchstens 40 Zeichen lang sein."));
        connect(m_uidNumber, &AppTextField::textChanged, this, &DocumentRecipientForm::refreshWanted);
        m_registerNumber =
            textField(QStringLiteral("Kunden-Firmenbuchnummer"), key("customer-register"), false, 60,
                      QString(), QStringLiteral("Die Firmenbuchnummer darf höchstens 60 Zeichen lang sein."));
        fieldColumn->addWidget(new ResponsiveFieldPair(m_uidNumber, m_registerNumber));
    }

    if (m_options.addressFields)
        buildAddressFields(fieldColumn);
    m_fields = fields;
    return fields;
}

// Creates all four address fields together, so a set m_address or m_country stands for the whole
// group in the other methods.
void DocumentRecipientForm::buildAddressFields(QVBoxLayout *column)
{
    m_address = textField(QStringLiteral("Adresse"), key("customer-address"), true, 200,
                          QStringLiteral("Bitte gib die Adresszeile ein."),
                          QStringLiteral("Die Adresszeile darf höchstens 200 Zeichen lang sein."));
    column->addWidget(m_address);

    AppTextFieldOptions postal;
    postal.label = QStringLiteral("PLZ");
    postal.key = key("customer-postal-code");
    postal.keyboardType = FieldKeyboardType::number;
    postal.helperText = QStringLiteral("Ort wird bei österreichischer PLZ ergänzt.");
    // Reads the country each time it runs, as the postal code is judged together with it. The
    // country field is created further down, so the validator must not run before this method has
    // finished.
    postal.validator = [this](const QString &text) {
        return validateRecipientPostalCode(text, m_country->text());
    };
    // With the flag set ahead of the lookup, even a city typed by hand gives way to the place of
    // the new code. A code without a known place leaves the city as it is.
    postal.onChanged = [this](const QString &) {
        // A new postal code always brings its place.
        m_cityFollowsPostalCode = true;
        emit identityEdited();
        // identityEdited has gone out for any change by now, even for a half-typed code. A refresh
        // is wanted only once the code has led to a city.
        if (resolveCityFromPostalCode())
            emit refreshWanted();
    };
    m_postalCode = new AppTextField(postal);
    connect(m_postalCode, &AppTextField::textChanged, this, &DocumentRecipientForm::edited);
    m_city = textField(QStringLiteral("Ort"), key("customer-city"), true, 120,
                       QStringLiteral("Bitte gib den Ort ein."),
                       QStringLiteral("Der Ort darf höchstens 120 Zeichen lang sein."));
    auto *place = new ResponsiveFieldPair(m_postalCode, m_city);
    place->setObjectName(key("customer-place"));
    place->followWidth(620);
    column->addWidget(place);
    m_country = textField(QStringLiteral("Land"), key("customer-country"), false, 120, QString(),
                          QStringLiteral("Das Land darf höchstens 120 Zeichen lang sein."));
    column->addWidget(m_country);

    // Typed edits only: a take-over writes these fields without unlinking anything.
    connect(m_address->lineEdit(), &QLineEdit::textEdited, this, &DocumentRecipientForm::identityEdited);
    connect(m_city->lineEdit(), &QLineEdit::textEdited, this, [this] {
        // A city typed by hand survives a later change of the country.
        m_cityFollowsPostalCode = false;
        emit identityEdited();
    });
    // An option decides whether the country belongs to the identity. The lookup runs either way,
    // because a change to Austria can make a postal code that is already there resolvable.
    connect(m_country->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (m_options.countryIsIdentity)
            emit identityEdited();
        if (resolveCityFromPostalCode())
            emit refreshWanted();
    });
}

// Keeps the value next to the control, since the control needs the text "NONE" where a draft needs
// an empty optional. Both have to change together, so a gender is set through here and not on
// either one alone.
void DocumentRecipientForm::setGender(const std::optional<QString> &gender)
{
    m_genderValue = gender;
    m_gender->setCurrent(gender.value_or(QStringLiteral("NONE")));
}

// Copies the texts untrimmed, and groups this form lacks stay empty. The single customer name and
// the contact person have no place in the draft and are not carried over. The phone number is
// passed in because the form has no field for it.
DocumentRecipientDraft DocumentRecipientForm::draft(const QString &phone) const
{
    DocumentRecipientDraft draft;
    if (m_options.structured) {
        draft.titlePrefix = m_titlePrefix->text();
        draft.firstName = m_firstName->text();
        draft.lastName = m_lastName->text();
        draft.titleSuffix = m_titleSuffix->text();
        draft.businessName = m_businessName->text();
    }
    draft.email = m_email->text();
    draft.gender = m_genderValue;
    if (m_uidNumber) {
        draft.uidNumber = m_uidNumber->text();
        draft.commercialRegisterNumber = m_registerNumber->text();
    }
    if (m_address) {
        draft.addressLine = m_address->text();
        draft.postalCode = m_postalCode->text();
        draft.city = m_city->text();
        draft.country = m_country->text();
    }
    draft.phone = phone;
    return draft;
}

QString DocumentRecipientForm::displayName() const
{
    // The draft leaves the single customer name out, so the unstructured form answers from its own
    // field.
    if (!m_options.structured)
        return m_customerName->text().trimmed();
    return draft().customerName();
}

// Joins the typed address into one line: "Hauptstraße 5", "1010", "Wien" and "Österreich" give
// "Hauptstraße 5, 1010 Wien, Österreich". Blank parts are dropped together with their comma. If
// all are blank, the result is empty, which showLinkedCustomer() takes as a reason to hide the
// summary.
QString DocumentRecipientForm::manualAddress() const
{
    if (!m_address)
        return QString();
    QStringList parts;
    // The outer trim removes the joining space when only the code or only the city is given.
    const QString place =
        (m_postalCode->text().trimmed() + QLatin1Char(' ') + m_city->text().trimmed()).trimmed();
    for (const QString &part : {m_address->text().trimmed(), place, m_country->text().trimmed()}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

// Writes to each group of fields the form has, replacing what was typed instead of only filling
// gaps. It does not update the summary; that takes a call of showLinkedCustomer().
void DocumentRecipientForm::fillFromCustomer(const QJsonObject &customer)
{
    const QString name = documentCustomerName(customer);
    if (m_customerName)
        m_customerName->setText(name);
    if (m_customerPersonName)
        m_customerPersonName->setText(documentCustomerPersonName(customer, name));
    if (m_firstName) {
        const DocumentNameParts parts = documentCustomerNameParts(customer);
        m_firstName->setText(parts.firstName);
        m_lastName->setText(parts.lastName);
        m_titlePrefix->setText(recipientFormCustomerText(customer, "titlePrefix"));
        m_titleSuffix->setText(recipientFormCustomerText(customer, "titleSuffix"));
        m_businessName->setText(recipientFormCustomerText(customer, "businessName"));
    }
    m_email->setText(recipientFormCustomerText(customer, "email"));
    setGender(normalizeCustomerGender(customer.value(QStringLiteral("gender"))));
    if (m_uidNumber) {
        m_uidNumber->setText(recipientFormCustomerText(customer, "uidNumber"));
        m_registerNumber->setText(recipientFormCustomerText(customer, "commercialRegisterNumber"));
    }
    if (!m_address)
        return;
    m_address->setText(recipientFormCustomerText(customer, "addressLine"));
    m_postalCode->setText(recipientFormCustomerText(customer, "postalCode"));
    m_city->setText(recipientFormCustomerText(customer, "city"));
    const QJsonValue country = customer.value(QStringLiteral("country"));
    // Only an absent country falls back to Austria; a stored value is taken as it is.
    m_country->setText(isAbsent(country) ? kRecipientFormAustria : asString(country));
    // Set after the fields are written and before the lookup. A city stored with the customer is
    // kept even if its postal code names another place, while a missing one is filled in from the
    // code.
    m_cityFollowsPostalCode = m_city->text().trimmed().isEmpty();
    resolveCityFromPostalCode();
}

// Clears the gender and the company identifiers when the link to a customer ends. Names and
// address stay in place. What remains of the e-mail is worked out from its present text and the
// customer that is being unlinked.
void DocumentRecipientForm::dropCustomerData(const QJsonObject &customer)
{
    m_email->setText(recipientEmailAfterUnlinking(m_email->text(), customer));
    setGender(std::nullopt);
    if (m_uidNumber) {
        m_uidNumber->setText(QString());
        m_registerNumber->setText(QString());
    }
}

// Shows a linked customer in up to three lines: name, contact person and address, the last two
// only when they are not empty. Without a customer the typed address can take their place if the
// options ask for it. The text is a snapshot, so the method has to be called again after the
// address was edited.
void DocumentRecipientForm::showLinkedCustomer(const std::optional<QJsonObject> &customer)
{
    QString text;
    if (customer) {
        const QString name = documentCustomerName(*customer);
        QStringList lines{name};
        const QString person = documentCustomerPersonName(*customer, name);
        if (!person.isEmpty())
            lines << QStringLiteral("Ansprechpartner: ") + person;
        const QString address = documentCustomerAddress(*customer);
        if (!address.isEmpty())
            lines << address;
        text = lines.join(QLatin1Char('\n'));
    } else if (m_options.addressWhileUnlinked) {
        text = manualAddress();
    }
    // A linked customer keeps the box visible whatever its text; without one, an empty text hides
    // it.
    m_customerSummary->setVisible(customer.has_value() || !text.isEmpty());
    m_customerSummaryText->setText(text);
    // buildPanel() stores an IconView in this member, which is what the unchecked cast relies on.
    auto *icon = static_cast<IconView *>(m_customerSummaryIcon);
    icon->setIcon(customer ? Icon(IconKind::checkCircle) : Icon(LineEditorIcon::place));
    icon->setColor(customer ? colors::green : colors::muted);
}

// Returns true when the postal code names an Austrian place and the city field holds it
// afterwards, also if it did so before. Whenever it returns false, the city and the flag are
// unchanged.
bool DocumentRecipientForm::resolveCityFromPostalCode()
{
    // A form without address fields has no country field and so nothing to look up.
    if (!m_country || !isAustrianCountry(m_country->text()))
        return false;
    const std::optional<QString> found = resolveAustrianCityFromPostalCode(m_postalCode->text());
    if (!found)
        return false;
    const QString city = m_city->text().trimmed();
    // Protects a city that was typed or came with a customer. If the code leads to "Wien", an
    // empty field and "Wien" itself pass, while "Graz" is replaced only as long as the flag is
    // set.
    if (!city.isEmpty() && city != *found && !m_cityFollowsPostalCode)
        return false;
    // Compares the untrimmed text, so "Wien" with a trailing space is tidied, while an identical
    // text is not written again and causes no further change signal.
    if (m_city->text() != *found)
        m_city->setText(*found);
    // Once it matches the code, the city counts as derived, even if it had been typed by hand, and
    // a later change of the country may replace it.
    m_cityFollowsPostalCode = true;
    return true;
}

} // namespace torvana

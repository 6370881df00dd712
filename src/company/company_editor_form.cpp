/*
 * Translates a company between the service's JSON record, the values the editor shows and the
 * request body, and derives the form's completeness and section names. The list of text keys
 * drives the text part of all three conversions, so a new text field starts there. Loading fills
 * gaps with defaults; the snapshot trims the values for comparing; the request body goes further
 * and turns blanks into null, texts into numbers and leftovers of another legal form into null.
 * The functions keep no state and show nothing, so the editor can call them again on each change.
 */
#include "company/company_editor_form.h"

#include "company/company_validators.h"
#include "core/formatting.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

const QString kLegalPerson = QStringLiteral("LEGAL_PERSON");

bool companyFormBlank(const QString &text)
{
    return trimCompanyText(text).isEmpty();
}

QJsonValue companyTrimmedOrNull(const QString &text)
{
    // Blank input becomes JSON null, not an empty string: the key stays in the body, so a field
    // the user has emptied is still sent.
    const QString trimmed = trimCompanyText(text);
    return trimmed.isEmpty() ? QJsonValue() : QJsonValue(trimmed);
}

bool isCompanyInterestKey(const QString &key)
{
    return key == QLatin1String("baseInterestRatePercent") ||
           key == QLatin1String("latePaymentInterestSurchargePercent");
}

} // namespace

const QList<CompanyTextKey> &companyTextKeys()
{
    // Built on the first call and kept for the whole run, so the reference stays valid. The
    // entries copy the format constants from the header, so the first call must come after those
    // are initialised.
    static const QList<CompanyTextKey> keys = {
        {QStringLiteral("name"), {}},
        {QStringLiteral("addressLine"), {}},
        {QStringLiteral("postalCode"), {}},
        {QStringLiteral("city"), {}},
        {QStringLiteral("phone"), {}},
        {QStringLiteral("email"), {}},
        {QStringLiteral("website"), {}},
        {QStringLiteral("uidNumber"), {}},
        {QStringLiteral("customLegalForm"), {}},
        {QStringLiteral("commercialRegisterNumber"), {}},
        {QStringLiteral("iban"), {}},
        {QStringLiteral("bic"), {}},
        {QStringLiteral("bankName"), {}},
        {QStringLiteral("brandPrimaryColor"), QStringLiteral("#081331")},
        {QStringLiteral("brandSecondaryColor"), QStringLiteral("#1463FF")},
        {QStringLiteral("brandAccentColor"), QStringLiteral("#1463FF")},
        {QStringLiteral("defaultDueDays"), QStringLiteral("30")},
        {QStringLiteral("invoiceNumberFormat"), kDefaultInvoiceNumberFormat},
        {QStringLiteral("offerNumberFormat"), kDefaultOfferNumberFormat},
        {QStringLiteral("baseInterestRatePercent"), QStringLiteral("1,53")},
        {QStringLiteral("latePaymentInterestSurchargePercent"), QStringLiteral("9,12")}};
    return keys;
}

CompanyFormValues companyFormValuesFrom(const std::optional<QJsonObject> &company)
{
    // Without a company the record is empty, every lookup answers undefined and each field gets
    // its initial text.
    const QJsonObject record = company.value_or(QJsonObject());
    CompanyFormValues values;
    for (const CompanyTextKey &entry : companyTextKeys()) {
        const QJsonValue value = record.value(entry.key);
        QString text = entry.initialText;
        // The two rates arrive as numbers and are formatted as decimal text like a typed rate.
        // Other stored values go through asString, while null or missing ones keep the initial
        // text: a company without defaultDueDays shows 30.
        if (isCompanyInterestKey(entry.key) && value.isDouble())
            text = formatDecimal(value.toDouble(), DecimalFormat{false, 4, 0});
        else if (!value.isNull() && !value.isUndefined())
            text = asString(value);
        values.texts.insert(entry.key, text);
    }
    // Just a JSON true switches these on; a missing key, null, 1 or the string "true" counts as
    // off.
    values.smallBusiness = record.value(QStringLiteral("smallBusiness")) == QJsonValue(true);
    values.whiteLabelEnabled = record.value(QStringLiteral("whiteLabelEnabled")) == QJsonValue(true);
    values.personType =
        asString(record.value(QStringLiteral("personType")), QStringLiteral("NATURAL_PERSON"));
    // A natural person has no legal form, so one left in the record is dropped on loading.
    values.legalForm =
        values.personType == kLegalPerson ? asString(record.value(QStringLiteral("legalForm"))) : QString();
    values.brandStyle = asString(record.value(QStringLiteral("brandStyle")), QStringLiteral("CLASSIC"));
    values.invoiceTemplate = selectableInvoiceTemplateValue(
        asString(record.value(QStringLiteral("invoiceTemplate")), kDefaultInvoiceTemplate));
    values.logoDataUrl = asString(record.value(QStringLiteral("logoDataUrl")));
    return values;
}

QJsonObject companyFormSnapshot(const CompanyFormValues &values)
{
    QJsonObject snapshot;
    // Trimmed on both sides of the comparison, so a blank typed after "Wien" is no unsaved change
    // and taking an edit back makes the form count as saved again.
    for (const CompanyTextKey &entry : companyTextKeys())
        snapshot.insert(entry.key, trimCompanyText(values.text(entry.key)));
    snapshot.insert(QStringLiteral("personType"), values.personType);
    // Follows the same rule as loading, so a legal form left beside a natural person does not
    // count as a change.
    snapshot.insert(QStringLiteral("legalForm"),
                    values.personType == kLegalPerson ? values.legalForm : QString());
    snapshot.insert(QStringLiteral("smallBusiness"), values.smallBusiness);
    snapshot.insert(QStringLiteral("whiteLabelEnabled"), values.whiteLabelEnabled);
    snapshot.insert(QStringLiteral("brandStyle"), values.brandStyle);
    snapshot.insert(QStringLiteral("invoiceTemplate"), values.invoiceTemplate);
    snapshot.insert(QStringLiteral("logoDataUrl"), values.logoDataUrl);
    return snapshot;
}

QJsonObject companyRequestBody(const CompanyFormValues &values)
{
    QJsonObject body;
    // First pass: every text as trimmed string or null. The inserts below replace some of these
    // under the same key, since QJsonObject holds one value per key, so this loop has to stay in
    // front of them.
    for (const CompanyTextKey &entry : companyTextKeys())
        body.insert(entry.key, companyTrimmedOrNull(values.text(entry.key)));

    const QString website = normalizeCompanyWebsite(values.text(QStringLiteral("website")));
    body.insert(QStringLiteral("website"), website.isEmpty() ? QJsonValue() : QJsonValue(website));
    // Both bank codes go out in the normalised spelling, whatever way they were typed.
    for (const char *key : {"iban", "bic"}) {
        const QString normalized = normalizeCompanyIban(values.text(QLatin1String(key)));
        body.insert(QLatin1String(key), normalized.isEmpty() ? QJsonValue() : QJsonValue(normalized));
    }
    const bool legalPerson = values.personType == kLegalPerson;
    // The free text goes along just with a legal person whose form is FREITEXT. With "OG" chosen,
    // a text still standing in the field is sent as null.
    body.insert(QStringLiteral("customLegalForm"),
                legalPerson && values.legalForm == QLatin1String("FREITEXT")
                    ? companyTrimmedOrNull(values.text(QStringLiteral("customLegalForm")))
                    : QJsonValue());
    // An emptied format falls back to the default, so the body carries no null here: a blank
    // invoice format is sent as "RE-{year}-{sequence:0000}".
    const QString invoiceFormat = trimCompanyText(values.text(QStringLiteral("invoiceNumberFormat")));
    body.insert(QStringLiteral("invoiceNumberFormat"),
                invoiceFormat.isEmpty() ? kDefaultInvoiceNumberFormat : invoiceFormat);
    const QString offerFormat = trimCompanyText(values.text(QStringLiteral("offerNumberFormat")));
    body.insert(QStringLiteral("offerNumberFormat"),
                offerFormat.isEmpty() ? kDefaultOfferNumberFormat : offerFormat);
    // The body needs a number, but the form holds text; 30 is the fallback and matches the field's
    // initial text.
    body.insert(QStringLiteral("defaultDueDays"),
                asInt(QJsonValue(values.text(QStringLiteral("defaultDueDays"))), 30));
    // The rates are sent as numbers too, with 0 as the fallback, while an untouched new form
    // starts from the initial texts of the list.
    for (const char *key : {"baseInterestRatePercent", "latePaymentInterestSurchargePercent"})
        body.insert(QLatin1String(key), asDouble(QJsonValue(values.text(QLatin1String(key))), 0));
    body.insert(QStringLiteral("personType"), values.personType);
    // A legal person without a chosen form has the empty string here, which is sent as null, like
    // any legal form of a natural person.
    body.insert(QStringLiteral("legalForm"), legalPerson && !companyFormBlank(values.legalForm)
                                                 ? QJsonValue(values.legalForm)
                                                 : QJsonValue());
    body.insert(QStringLiteral("smallBusiness"), values.smallBusiness);
    body.insert(QStringLiteral("whiteLabelEnabled"), values.whiteLabelEnabled);
    body.insert(QStringLiteral("logoDataUrl"),
                companyFormBlank(values.logoDataUrl) ? QJsonValue() : QJsonValue(values.logoDataUrl));
    body.insert(QStringLiteral("brandStyle"), values.brandStyle);
    body.insert(QStringLiteral("invoiceTemplate"), selectableInvoiceTemplateValue(values.invoiceTemplate));
    return body;
}

QString selectableInvoiceTemplateValue(const QString &value)
{
    // One template is offered today; every other value falls back to it.
    return value == kDefaultInvoiceTemplate ? value : kDefaultInvoiceTemplate;
}

QList<CompanySetupItem> companySetupItems(const CompanyFormValues &values)
{
    // The lambda refers to values, so it may be used only inside this function.
    const auto blank = [&values](const char *key) {
        return companyFormBlank(values.text(QLatin1String(key)));
    };
    const QString iban = normalizeCompanyIban(values.text(QStringLiteral("iban")));
    const QString bic = normalizeCompanyIban(values.text(QStringLiteral("bic")));
    // The validators answer a message for bad input, so no message means valid. The explicit empty
    // checks are needed besides, because bank details are optional in the form and completeness
    // asks for them to be there.
    const bool bankComplete = !iban.isEmpty() && !bic.isEmpty() && !blank("bankName") &&
                              !companyIbanValidator(iban) && !companyBicValidator(bic);
    const bool formatsValid =
        !companyNumberFormatValidator(values.text(QStringLiteral("invoiceNumberFormat"))) &&
        !companyNumberFormatValidator(values.text(QStringLiteral("offerNumberFormat")));
    using S = CompanyEditorSection;
    // An address needs all three parts, while a single way of contact is enough. Documents has two
    // entries, template and number formats, and counts as open while either is not done. Tax and
    // late interest have no entry and so are not marked open.
    return {
        {!blank("name"), QStringLiteral("Unternehmensname im Abschnitt Stammdaten"), S::identity},
        {!blank("addressLine") && !blank("postalCode") && !blank("city"),
         QStringLiteral("Anschrift im Abschnitt Adresse"), S::address},
        {!blank("phone") || !blank("email") || !blank("website"),
         QStringLiteral("E-Mail, Telefon oder Website im Abschnitt Kontakt"), S::contact},
        {bankComplete, QStringLiteral("Bankdaten im Abschnitt Bank"), S::bank},
        {!values.logoDataUrl.isEmpty(), QStringLiteral("Logo im Abschnitt Branding"), S::branding},
        {!values.invoiceTemplate.isEmpty(), QStringLiteral("Rechnungsvorlage im Abschnitt Dokumente"),
         S::documents},
        {formatsValid, QStringLiteral("Nummernformate im Abschnitt Dokumente"), S::documents},
    };
}

const QList<CompanyEditorSection> &companyNavigationSections()
{
    using S = CompanyEditorSection;
    // The editor puts its cards in this same order and finds the section in view by walking this
    // list from top to bottom, so the two must be changed together.
    static const QList<S> sections = {S::identity, S::address,   S::contact,  S::tax,
                                      S::bank,     S::documents, S::branding, S::lateInterest};
    return sections;
}

CompanyEditorSection companyNavigationSectionOf(CompanyEditorSection section)
{
    // The two inner blocks have no chip of their own; the other sections stand for themselves.
    switch (section) {
    case CompanyEditorSection::businessType:
        return CompanyEditorSection::identity;
    case CompanyEditorSection::templateChoice:
        return CompanyEditorSection::documents;
    default:
        return section;
    }
}

QString companyEditorNavLabel(CompanyEditorSection section)
{
    // Mapped to the chip's section first, so businessType arrives as identity and gets the label
    // of the default branch, and templateChoice gets that of documents.
    switch (companyNavigationSectionOf(section)) {
    case CompanyEditorSection::address:
        return QStringLiteral("Adresse");
    case CompanyEditorSection::contact:
        return QStringLiteral("Kontakt");
    case CompanyEditorSection::tax:
        return QStringLiteral("Steuer");
    case CompanyEditorSection::bank:
        return QStringLiteral("Bank");
    case CompanyEditorSection::documents:
        return QStringLiteral("Dokumente");
    case CompanyEditorSection::branding:
        return QStringLiteral("Branding");
    case CompanyEditorSection::lateInterest:
        return QStringLiteral("Verzugszinsen");
    default:
        return QStringLiteral("Stammdaten");
    }
}

QString companyEditorSectionName(CompanyEditorSection section)
{
    // Without a default branch a compiler can warn when a new section has no name here. The names
    // become part of object names, such as "company-card-bank"; templateChoice is shortened to
    // "template".
    switch (section) {
    case CompanyEditorSection::identity:
        return QStringLiteral("identity");
    case CompanyEditorSection::businessType:
        return QStringLiteral("businessType");
    case CompanyEditorSection::address:
        return QStringLiteral("address");
    case CompanyEditorSection::contact:
        return QStringLiteral("contact");
    case CompanyEditorSection::tax:
        return QStringLiteral("tax");
    case CompanyEditorSection::bank:
        return QStringLiteral("bank");
    case CompanyEditorSection::documents:
        return QStringLiteral("documents");
    case CompanyEditorSection::templateChoice:
        return QStringLiteral("template");
    case CompanyEditorSection::branding:
        return QStringLiteral("branding");
    case CompanyEditorSection::lateInterest:
        return QStringLiteral("lateInterest");
    }
    return QString();
}

} // namespace torvana

#pragma once

#include "documents/document_recipient_draft.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppSegmented;
class AppTextField;
class Card;
class EmailSuggestionField;
class InfoBox;
class ResponsiveFieldPair;
class TextLabel;
class TitleSuggestionField;

struct DocumentRecipientFormOptions
{
    // Starts every key: "invoice" gives "invoice-customer-first-name" …
    QString keyPrefix;
    // Title, first and last name and company of a new document; else one free-text name.
    bool structured = true;
    // The customer's UID and commercial register numbers.
    bool companyIdentifiers = false;
    // "Ansprechpartner" below the free-text name.
    bool contactPerson = false;
    // The customer box names the typed address while no customer is linked.
    bool addressWhileUnlinked = false;
    // Without a selected company the form says so first.
    bool companySelected = true;
    // Address line, postal code, city and country; a document that stores no address has none.
    bool addressFields = true;
    // A typed country counts as a change of who the recipient is (it unlinks the customer).
    bool countryIsIdentity = false;
};

// The recipient of an invoice or offer: the customer buttons with the linked customer, the
// salutation, the name fields (structured or free text), e-mail, address, postal code with
// the Austrian place, and country. The form keeps no link: its page decides what a typed
// identity change means for a linked customer.
class DocumentRecipientForm : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentRecipientForm(DocumentRecipientFormOptions options, QWidget *parent = nullptr);

    bool isStructured() const { return m_options.structured; }
    // The customer buttons and the linked customer's box.
    QWidget *actionsPanel() const { return m_panel; }
    // Salutation and every text field, without the customer buttons.
    QWidget *fieldsBox() const { return m_fields; }

    AppSegmented *genderField() const { return m_gender; }
    AppTextField *customerNameField() const { return m_customerName; }
    AppTextField *customerPersonNameField() const { return m_customerPersonName; }
    TitleSuggestionField *titlePrefixField() const { return m_titlePrefix; }
    AppTextField *firstNameField() const { return m_firstName; }
    AppTextField *lastNameField() const { return m_lastName; }
    TitleSuggestionField *titleSuffixField() const { return m_titleSuffix; }
    AppTextField *businessNameField() const { return m_businessName; }
    EmailSuggestionField *emailField() const { return m_email; }
    AppTextField *uidNumberField() const { return m_uidNumber; }
    AppTextField *registerNumberField() const { return m_registerNumber; }
    // The address fields; none when the form was built without them.
    AppTextField *addressField() const { return m_address; }
    AppTextField *postalCodeField() const { return m_postalCode; }
    AppTextField *cityField() const { return m_city; }
    AppTextField *countryField() const { return m_country; }
    QPushButton *pickCustomerButton() const { return m_pickCustomer; }
    QPushButton *createCustomerButton() const { return m_createCustomer; }
    // The two customer buttons: side by side from 330 pixels, else one under the other.
    ResponsiveFieldPair *customerButtons() const { return m_customerButtons; }
    TextLabel *customerSummaryLabel() const { return m_customerSummaryText; }
    QWidget *customerSummaryBox() const;
    InfoBox *noCompanyBox() const { return m_noCompany; }

    std::optional<QString> gender() const { return m_genderValue; }
    void setGender(const std::optional<QString> &gender);

    // The fields as typed; `phone` is the page's, the form has no phone field.
    DocumentRecipientDraft draft(const QString &phone = QString()) const;
    // The free-text name, else the name the structured fields make.
    QString displayName() const;
    // Address line, "postal code city" and country, each when not blank, joined by ", ".
    QString manualAddress() const;

    // Writes a customer's data into every field (country "Österreich" when it has none).
    void fillFromCustomer(const QJsonObject &customer);
    // A typed identity change unlinked `customer`: its e-mail, salutation and numbers go,
    // an e-mail the user typed stays.
    void dropCustomerData(const QJsonObject &customer);
    // Shows the linked customer in the box under the buttons (or the typed address).
    void showLinkedCustomer(const std::optional<QJsonObject> &customer);

    // Whether an Austrian postal code may overwrite the city.
    bool cityFollowsPostalCode() const { return m_cityFollowsPostalCode; }
    void setCityFollowsPostalCode(bool follows) { m_cityFollowsPostalCode = follows; }
    // Writes the place of a known Austrian postal code into the city unless the user typed
    // another city; answers whether the city was written.
    bool resolveCityFromPostalCode();

signals:
    // Any text of a field changed (typed or written).
    void edited();
    // Title, name, company, address, postal code or city typed (the salutation is no identity).
    void identityEdited();
    // A change the page shows elsewhere (summaries, completeness).
    void refreshWanted();
    void genderChosen();
    void pickRequested();
    void createRequested();

private:
    AppTextField *textField(const QString &label, const QString &key, bool required, int maxLength,
                            const QString &emptyMessage, const QString &tooLongMessage);
    TitleSuggestionField *titleField(bool prefix);
    QWidget *nameRow(QWidget *field, QWidget *leading, QWidget *trailing);
    QWidget *buildPanel();
    QWidget *buildFields();
    void buildAddressFields(QVBoxLayout *column);
    QString key(const char *suffix) const;

    DocumentRecipientFormOptions m_options;
    std::optional<QString> m_genderValue;
    bool m_cityFollowsPostalCode = false;

    QWidget *m_panel = nullptr;
    QWidget *m_fields = nullptr;
    AppSegmented *m_gender = nullptr;
    AppTextField *m_customerName = nullptr;
    AppTextField *m_customerPersonName = nullptr;
    TitleSuggestionField *m_titlePrefix = nullptr;
    AppTextField *m_firstName = nullptr;
    AppTextField *m_lastName = nullptr;
    TitleSuggestionField *m_titleSuffix = nullptr;
    AppTextField *m_businessName = nullptr;
    EmailSuggestionField *m_email = nullptr;
    AppTextField *m_uidNumber = nullptr;
    AppTextField *m_registerNumber = nullptr;
    AppTextField *m_address = nullptr;
    AppTextField *m_postalCode = nullptr;
    AppTextField *m_city = nullptr;
    AppTextField *m_country = nullptr;
    QPushButton *m_pickCustomer = nullptr;
    QPushButton *m_createCustomer = nullptr;
    ResponsiveFieldPair *m_customerButtons = nullptr;
    Card *m_customerSummary = nullptr;
    TextLabel *m_customerSummaryText = nullptr;
    QWidget *m_customerSummaryIcon = nullptr;
    InfoBox *m_noCompany = nullptr;
};

} // namespace torvana

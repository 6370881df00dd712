#pragma once

#include "customers/customer_duplicate_check.h"
#include "customers/customer_form_rules.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppTextField;
class LabeledChoiceField;
class EmailSuggestionField;
class MobileEditorSection;
class TitleSuggestionField;
class VatIdCheckField;
class ViewportTracker;

// Creates a customer of the selected company or changes an existing one, and closes
// with the customer the service stored. A new customer's input is kept as a local
// draft; saving one first looks for a customer at the same address. Desktop windows
// get two sections, narrower ones titled cards with an action bar at the bottom.
class CustomerEditorPage : public QWidget
{
    Q_OBJECT

public:
    // Without a customer the page creates one.
    CustomerEditorPage(AppController &controller, std::optional<QJsonObject> customer = std::nullopt,
                       QWidget *parent = nullptr);
    ~CustomerEditorPage() override;

    bool isEditing() const { return m_customer.has_value(); }
    bool isDirty() const { return m_dirty; }
    bool isSaving() const { return m_saving; }
    bool isHandsetLook() const { return m_handset; }
    bool draftReady() const { return m_draftReady; }
    CustomerFormValues currentFormValues() const;

    // Writes a draft save that is still waiting, so nothing typed is lost when the page
    // goes or a link replaces it.
    void flushDraft();
    // Asks before unsaved changes of an existing customer are dropped; true when the
    // page may go.
    QCoro::Task<bool> confirmLeave();
    // Back key, Escape and the close controls end here.
    QCoro::Task<void> requestClose();

    QCoro::Task<void> save();

    VatIdCheckField *vatIdField() const { return m_vatId; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void createFields();
    AppTextField *textField(const QString &key, const QString &label, const QString &objectName);
    QString fieldText(const QString &key) const;
    void setFieldText(const QString &key, const QString &text);
    void fieldEdited(const QString &key);
    void formChanged();
    void setGender(const QString &value);
    void refreshCountryChoice();
    void refreshFederalStateChoice();

    void applyLayout();
    QWidget *buildDesktop();
    QWidget *buildHandset();
    void parkFields();
    void refreshStatus();
    void refreshButtons();
    void refreshSections();

    QCoro::Task<void> restoreCreateDraft();
    bool hasCreateDraftContent() const;
    void scheduleDraftSave();
    void saveCreateDraft();
    QString createDraftPayload() const;
    void clearCreateDraft();
    bool sessionLasts() const;
    void updateDirtyState();
    void resolveCityFromPostalCode();
    bool validateForm();
    void showCustomerValidationSection();
    // The text field of a form key (the service's field name), if the form has one.
    AppTextField *textFieldFor(const QString &key) const;
    // Shows each field message of a refused save at its field.
    void showServiceFieldErrors(const std::exception_ptr &failure);
    void applyVatIdCompanyData(const QJsonObject &patch);
    void resetForm();
    bool canSave() const;
    bool masterDataSectionComplete() const;
    QString masterDataSectionSummary() const;
    bool addressSectionComplete() const;
    QString addressSectionSummary() const;
    QCoro::Task<void> confirmDuplicateCustomer(CustomerDuplicateMatch match);
    QCoro::Task<void> editExistingCustomer(QJsonObject customer);
    void close(const QJsonObject &saved);

    AppController &m_controller;
    std::optional<QJsonObject> m_customer;
    CustomerFormValues m_initialValues;
    QString m_gender;
    bool m_saving = false;
    bool m_dirty = false;
    bool m_cityFollowsPostalCode = false;
    bool m_duplicateAccepted = false;
    // Where a new customer's form comes from: it names the form's kept create, and the local draft
    // carries it, so that a form taken up again finds its create.
    QString m_formOrigin;
    bool m_draftReady = false;
    bool m_restoringDraft = false;
    bool m_validationShown = false;
    bool m_masterDataExpanded = true;
    bool m_addressExpanded = false;
    bool m_handset = false;
    bool m_closing = false;
    bool m_saved = false;
    QTimer *m_draftTimer;
    // The session the page was opened in: drafts are written only while it lasts, so a
    // page that closes after a sign-out leaves nothing behind for that account.
    QPointer<AppController> m_controllerAlive;
    int m_sessionGeneration = 0;
    QString m_sessionToken;
    std::optional<qint64> m_draftCompanyId;
    std::optional<QJsonObject> m_draftUser;

    QHash<QString, AppTextField *> m_text;
    EmailSuggestionField *m_email = nullptr;
    TitleSuggestionField *m_titlePrefix = nullptr;
    TitleSuggestionField *m_titleSuffix = nullptr;
    VatIdCheckField *m_vatId = nullptr;
    LabeledChoiceField *m_genderChoice = nullptr;
    LabeledChoiceField *m_countryChoice = nullptr;      // create mode
    LabeledChoiceField *m_federalStateChoice = nullptr; // edit mode
    QString m_countryText;                              // create mode: the chosen country
    QString m_federalStateText;                         // edit mode: the chosen federal state
    QWidget *m_noCompanyBox = nullptr;
    QWidget *m_park;

    QVBoxLayout *m_column;
    QPointer<QWidget> m_body;
    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_status;
    QPointer<QPushButton> m_saveButton;
    QPointer<QPushButton> m_resetButton;
    QPointer<QPushButton> m_cancelButton;
    QPointer<QWidget> m_closeButton;
    QPointer<MobileEditorSection> m_masterSection;
    QPointer<MobileEditorSection> m_addressSection;
    QPointer<QWidget> m_nameCard;
    QPointer<QWidget> m_contactCard;
    QPointer<QWidget> m_addressCard;
    ViewportTracker *m_viewport;
};

} // namespace torvana

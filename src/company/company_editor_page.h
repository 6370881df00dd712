#pragma once

#include "company/company_editor_form.h"
#include "core/company_business_type.h"
#include "kit/page_directory.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace torvana {

class AppController;
class AppSegmented;
class ButtonBusyState;
class CompanyActionBar;
class CompanyBusinessTypeCards;
class CompanyChoicePills;
class CompanyLogoPicker;
class CompanyCompletenessCard;
class CompanyTemplateChoiceCard;
class CompanyStatusLine;
class CompanySectionNav;
class CompanySwitchRow;
class CompanyTextField;
class DocumentConflictBanner;
class PageTopBar;
class TextLabel;
class ViewportTracker;

// Creates the account's one company or changes it: one long form in sections with a
// chip for each card, a save bar with the save state, and a question before unsaved
// changes are dropped. It closes with the company the service stored.
class CompanyEditorPage : public QWidget
{
    Q_OBJECT

public:
    // Without a company the page creates one; it scrolls to the section once shown.
    CompanyEditorPage(AppController &controller, std::optional<QJsonObject> company,
                      CompanyEditorSection initialSection, bool onboarding, QWidget *parent = nullptr);
    ~CompanyEditorPage() override;

    bool isEditing() const { return m_company.has_value(); }
    bool isSaving() const { return m_saving; }
    bool showsErrors() const { return m_showErrors; }
    bool hasUnsavedChanges() const;
    bool hasConflict() const { return m_conflict; }
    CompanyEditorSection activeSection() const { return m_activeSection; }
    CompanyFormValues currentValues() const;
    CompanyTextField *field(const QString &key) const { return m_fields.value(key); }
    // Where a section starts in the form (the legal-form block and the template choice
    // have anchors of their own inside their cards).
    QWidget *sectionAnchor(CompanyEditorSection section) const { return m_anchors.value(int(section)); }
    QScrollArea *scrollArea() const { return m_scroll; }

    QCoro::Task<void> save();
    // Close button, "Abbrechen", Escape and the navigator's back end here.
    QCoro::Task<void> requestClose();
    // Asks before unsaved input is dropped; true when the page may go.
    QCoro::Task<bool> confirmLeave();
    void jumpToSection(CompanyEditorSection section);
    // The business type the person type and legal form stand for.
    QString selectedBusinessTypeId() const;
    // Asks for a picture, prepares it for the documents' logo frame and, once the user
    // takes a variant, makes it the logo to save.
    QCoro::Task<void> pickLogo();
    bool isPreparingLogo() const { return m_preparingLogo; }
    // The template preview images the service sent, by template value.
    const QHash<QString, QByteArray> &templatePreviews() const { return m_templatePreviews; }
    bool previewsLoading() const { return m_previewsLoading; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    CompanyTextField *addField(const QString &key, struct CompanyTextFieldOptions options);
    void createFields();
    void fillFrom(const std::optional<QJsonObject> &company);
    QWidget *buildForm();
    QWidget *sectionCard(CompanyEditorSection section, const QString &title, const QList<QWidget *> &rows);
    QWidget *anchorBlock(CompanyEditorSection section, const QList<QWidget *> &children);
    QList<QWidget *> identityFields();
    QList<QWidget *> addressFields();
    QList<QWidget *> contactFields();
    QList<QWidget *> taxFields();
    QList<QWidget *> bankFields();
    QList<QWidget *> documentFields();
    QWidget *templateChoice();
    QList<QWidget *> brandingFields();
    QList<QWidget *> lateInterestFields();
    bool addressRequired() const { return m_onboarding && !m_company; }
    QWidget *legalFormBlock();
    void handleCompanyNameChanged(const QString &name);
    void selectPersonType(const QString &personType);
    void selectLegalForm(const QString &legalForm);
    void selectBusinessType(const CompanyBusinessTypeOption &option);
    void refreshLegalForm();

    void handlePostalCodeChanged(const QString &postalCode);
    QCoro::Task<void> loadTemplatePreviews();
    void handleDraftChanged();
    void refresh();
    void refreshExplanations();
    void applyPadding();
    void syncActiveSection();
    void setActiveSection(CompanyEditorSection section);
    void showConflict(bool conflict);
    QCoro::Task<void> reloadAfterConflict();
    void closeWith(const QJsonObject &saved);

    AppController &m_controller;
    std::optional<QJsonObject> m_company;
    CompanyEditorSection m_initialSection;
    bool m_onboarding;
    bool m_detectsLegalForm; // a new company, or one opened from the onboarding
    bool m_legalFormChosen = false;

    CompanyFormValues m_choices; // the values that are not texts
    QJsonObject m_savedSnapshot;
    bool m_saving = false;
    bool m_showErrors = false;
    bool m_leaveAllowed = false;
    bool m_askingToDiscard = false;
    int m_discardQuestions = 0; // counts the questions asked, so only the newest one decides
    bool m_jumping = false;
    bool m_conflict = false;
    bool m_reloading = false;
    bool m_firstShown = false;
    CompanyEditorSection m_activeSection = CompanyEditorSection::identity;

    QHash<QString, CompanyTextField *> m_fields;
    QHash<int, QPointer<QWidget>> m_anchors;
    QWidget *m_park;
    QVBoxLayout *m_column;
    PageTopBar *m_topBar = nullptr;
    CompanySectionNav *m_nav = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_form = nullptr;
    QVBoxLayout *m_formColumn = nullptr;
    QPointer<DocumentConflictBanner> m_banner;
    CompanySwitchRow *m_smallBusiness = nullptr;
    AppSegmented *m_personType = nullptr;
    CompanyChoicePills *m_legalFormPills = nullptr;
    CompanyBusinessTypeCards *m_businessTypes = nullptr;
    QVBoxLayout *m_customLegalFormSlot = nullptr;
    CompanySwitchRow *m_whiteLabel = nullptr;
    CompanyLogoPicker *m_logoPicker = nullptr;
    bool m_preparingLogo = false;
    CompanyCompletenessCard *m_completeness = nullptr;
    QList<CompanyTemplateChoiceCard *> m_templateCards;
    QHash<QString, QByteArray> m_templatePreviews;
    bool m_previewsLoading = false;
    AppSegmented *m_brandStyle = nullptr;
    CompanyActionBar *m_actionBar = nullptr;
    CompanyStatusLine *m_status = nullptr;
    QPushButton *m_saveButton = nullptr;
    ButtonBusyState *m_saveBusy = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QWidget *m_closeButton = nullptr;
    QPointer<QVariantAnimation> m_jumpAnimation;
    ViewportTracker *m_viewport = nullptr;
};

} // namespace torvana

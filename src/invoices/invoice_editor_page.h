#pragma once

#include "core/keyed_request.h"
#include "documents/document_editor_card.h"
#include "documents/document_editor_header.h"
#include "documents/document_editor_layout_content.h"
#include "documents/document_editor_page.h"
#include "documents/document_editor_review.h"
#include "documents/document_editor_workflow_command.h"
#include "documents/document_email.h"
#include "documents/document_email_delivery.h"
#include "documents/document_local_draft.h"
#include "documents/document_recipient_draft.h"
#include "invoices/invoice_editor_request.h"
#include "kit/card.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppSegmented;
class AppTextField;
class AustrianDateField;
class Card;
class DateOffsetQuickSelect;
class DocumentConflictBanner;
class DocumentEditorFrame;
class DocumentEditorHandsetLayout;
class DocumentEditorLayout;
class EmailSuggestionField;
class InfoBox;
class InvoiceEditorHandsetView;
class DocumentLineList;
class DocumentRecipientForm;
class InvoiceLineDraft;
class InvoiceLineEditor;
class MobileEditorSection;
class RichNotesController;
class RichNotesField;
class TextLabel;
class TitleSuggestionField;
struct InvoiceTotals;

// Where the invoice editor starts: besides a new, a saved or a copied invoice, the template of a
// recurring series.
struct InvoiceEditorStart : DocumentEditorStart
{
    bool recurringMode = false;
    std::optional<QJsonObject> recurringInvoice;
};

// The one screen on which an invoice is written: recipient, basic data, lines and closing
// text, with the totals and the completeness of every section. Every edit marks the form
// unsaved and sets a review back; leaving with unsaved changes asks first.
class InvoiceEditorPage : public DocumentEditorPage
{
    Q_OBJECT

public:
    explicit InvoiceEditorPage(AppController &controller, InvoiceEditorStart start = {},
                               QWidget *parent = nullptr);
    ~InvoiceEditorPage() override;

    QString automaticInvoiceNumber() const { return m_automaticInvoiceNumber; }
    bool isLoadingInvoiceNumber() const { return m_loadingInvoiceNumber; }
    bool invoiceNumberFailed() const { return m_invoiceNumberFailed; }
    std::optional<QString> customerGender() const { return m_customerGender; }
    int lineCount() const;
    InvoiceLineDraft lineDraft(int index) const;
    InvoiceLineEditor *lineEditor(int index) const;
    // Shows whether every section is complete and opens the first that is not.
    void setShowValidation(bool show);

    MobileEditorSection *recipientSection() const { return m_sections[0]; }
    MobileEditorSection *basicsSection() const { return m_sections[1]; }
    MobileEditorSection *positionsSection() const { return m_sections[2]; }

    AppTextField *invoiceNumberField() const { return m_invoiceNumber; }
    QToolButton *invoiceNumberResetButton() const { return m_numberReset; }
    AustrianDateField *invoiceDateField() const { return m_invoiceDate; }
    AustrianDateField *dueDateField() const { return m_dueDate; }
    DateOffsetQuickSelect *paymentTermSelect() const { return m_paymentTerm; }
    QPushButton *addLineButton() const { return m_addLine; }
    QPushButton *addTemplateLineButton() const { return m_addTemplateLine; }
    QWidget *placeholderPanel() const { return m_placeholderPanel; }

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
    AppTextField *addressField() const { return m_address; }
    AppTextField *postalCodeField() const { return m_postalCode; }
    AppTextField *cityField() const { return m_city; }
    AppTextField *countryField() const { return m_country; }
    QPushButton *pickCustomerButton() const { return m_pickCustomer; }
    QPushButton *createCustomerButton() const { return m_createCustomer; }
    TextLabel *customerSummaryLabel() const;
    QWidget *customerSummaryBox() const;
    InfoBox *noCompanyBox() const { return m_noCompany; }

    // Takes over a customer as the recipient and links it.
    void applyCustomer(const QJsonObject &customer);
    // Inserts a recurring placeholder into the focused (else the last) line description.
    void insertPlaceholder(const QString &token);
    bool isRecipientComplete() const;
    bool isInvoiceSectionComplete() const;
    bool isPositionsSectionComplete() const;
    QString recipientSummary() const;
    QString invoiceSectionSummary() const;
    QString positionsSectionSummary() const;

    // The line operations of the positions section.
    void addLine();
    void duplicateLine(int index);
    void moveLine(int from, int to);
    void removeLine(int index);

private:
    QWidget *buildRecipientContent();
    QWidget *buildBasicsContent();
    QWidget *buildPositionsContent();
    QWidget *buildPlaceholderPanel();

    void open(const InvoiceEditorStart &start);
    void watch(AppTextField *field);
    void setTextSilently(AppTextField *field, const QString &text);
    void setTextSilently(QLineEdit *edit, const QString &text);
    void fieldChanged();
    void redraw();
    void refreshNumberField();
    void refreshCustomerPanel();
    void refreshLines();
    void refreshPlaceholderPanel();
    QWidget *header(const InvoiceTotals &totals);
    // What both frames show alike: title, discard, leave rule, completeness, totals, banner.
    DocumentEditorLayoutContent frameContent(const InvoiceTotals &totals, bool basics, bool recipient,
                                             bool positions);
    InvoiceTotals totals() const;

    int defaultDueDays() const;
    double defaultTaxRate() const;
    QString displayCustomerName() const;

    void onInvoiceDateInput(const QString &text);
    void scheduleAutomaticInvoiceNumberRefresh();
    QCoro::Task<void> loadAutomaticInvoiceNumber();
    void useAutomaticInvoiceNumber();

    void onRecipientIdentityChanged();
    void resolveCustomerCityFromPostalCode(bool notify = true);

    QString invoiceLineAiContext(const InvoiceLineDraft &line) const;

    QCoro::Task<void> discardCreateValues();

    // The request body and the checks before a request.
    DocumentRecipientDraft recipientDraft() const;
    QList<InvoiceLineDraft> lineDrafts() const;
    QJsonObject requestBody(const std::optional<QJsonObject> &invoiceCustomer = std::nullopt) const;
    void releaseFocus();
    bool fieldsValid();
    bool validateForm();
    QList<DocumentReviewIssue> plausibilityIssues() const;
    QCoro::Task<void> applyPlausibilityDecision(DocumentPlausibilityDecision decision);
    void handleReviewIssueAction(const DocumentReviewIssue &issue);
    void setUpActions();
    QList<DocumentEditorWorkflowCommand> workflowCommands();
    QWidget *conflictBanner();

    // The workflow: each runs from its command and checks its own preconditions.
    void reviewInvoice();
    QCoro::Task<void> createDraft(bool openEmail);
    QCoro::Task<void> saveDraft();
    QCoro::Task<void> finalizeDraft();
    QCoro::Task<void> sendByEmail();
    QCoro::Task<void> deliverEmail(std::shared_ptr<DocumentEmailDelivery> delivery,
                                   DocumentEmailRequest request);
    // Above open dialogs (the e-mail dialog's "PDF ansehen") the preview lies over them.
    QCoro::Task<void> previewPdf(bool aboveDialogs = false);
    QCoro::Task<void> setupRecurring();
    // The series this invoice sets up is named by what it copies: this invoice once stored, the
    // stored invoice a series copy was opened from, else the local draft.
    KeptName seriesCreateName() const;
    // A series create of this invoice whose answer was lost waits for its repeat.
    bool seriesCreateHeld() const;
    // The leave question of a new invoice whose series create is held; none without one.
    std::optional<QString> heldSeriesLeaveText() const;

    // --- Local draft and the start-up sources (invoice_editor_draft_persistence.cpp) ---
public:
    // A copied invoice or a series template is still being loaded.
    bool isLoadingSource() const { return m_loadingSource; }

private:
    void setUpDraft();
    void startSource(const InvoiceEditorStart &start);
    void scheduleDraftSave();
    QCoro::Task<void> saveCreateDraft();
    QCoro::Task<void> clearCreateDraft() override;
    QCoro::Task<void> restoreCreateDraft();
    QCoro::Task<void> claimStoredDraft();
    QCoro::Task<void> startForCustomer();
    bool hasCustomInvoiceNumber() const;
    bool hasCreateDraftContent() const override;
    QJsonObject createDraftPayload() const;
    void applyCreateDraftPayload(const QJsonObject &form, qint64 customerId) override;
    QCoro::Task<void> loadDraftCustomer(qint64 customerId) override;
    void applyDraftCustomer(const QJsonObject &customer);
    QCoro::Task<void> loadDuplicateSource(qint64 invoiceId);
    QCoro::Task<void> loadRecurringTemplate(QJsonObject series);
    void refreshDraftUi() override;
    void setDuplicateLoading();
    QWidget *sourceLoadingBar();

    // The user kept another new invoice's local draft: this page neither writes nor clears it.
    bool m_otherDraftKept = false;
    QPointer<QWidget> m_sourceLoadingBar;
    bool m_recurringMode = false;
    bool m_editingRecurringTemplate = false;
    // The stored invoice a new series is copied from (the detail page's "Wiederkehrenden Auftrag
    // erstellen"); its series is named by it.
    std::optional<qint64> m_seriesOrigin;
    std::optional<QJsonObject> m_recurringInvoice;
    std::optional<QString> m_customerGender;
    // The positions: their cards and every operation on them.
    DocumentLineList *m_lineList = nullptr;
    bool m_loadingInvoiceNumber = false;
    bool m_invoiceNumberFailed = false;
    QString m_automaticInvoiceNumber;
    int m_invoiceNumberRequestCount = 0;
    QTimer *m_invoiceNumberTimer;
    QString m_lastInvoiceDateInput;
    bool m_sectionExpanded[4] = {true, false, false, false};
    bool m_silentUpdate = true;

    AppTextField *m_invoiceNumber = nullptr;
    QToolButton *m_numberReset = nullptr;
    AustrianDateField *m_invoiceDate = nullptr;
    AustrianDateField *m_dueDate = nullptr;
    DateOffsetQuickSelect *m_paymentTerm = nullptr;
    QPushButton *m_addLine = nullptr;
    QPushButton *m_addTemplateLine = nullptr;
    QWidget *m_placeholderPanel = nullptr;
    TextLabel *m_placeholderPreview = nullptr;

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
    // The recipient's fields; the pointers above are its own.
    DocumentRecipientForm *m_recipientForm = nullptr;
    InfoBox *m_noCompany = nullptr;

    // --- The handset layout (invoice_editor_handset.cpp) ---
public:
    // Opens a line (none: a new one) on the full-page line editor, with the field focused.
    QCoro::Task<void> openHandsetLineEditor(std::optional<int> index,
                                            std::optional<DocumentLineField> focus = std::nullopt);
    // Removes a line; the only line gives way to a fresh blank one.
    void removeHandsetLine(int index);
    bool recipientFieldsVisible();
    bool handsetShowsLines() const;
    QString handsetSubtitle() const;

private:
    QString editorTitle() const;
    // Switches to the phone frame and builds it; false when the page stays on the desktop frame.
    bool useHandsetLayout();
    void buildHandsetEditor(const InvoiceTotals &totals, const QList<DocumentReviewIssue> &issues);
    DocumentEditorCard *handsetRecipientCard();
    DocumentEditorCard *handsetBasisCard();
    DocumentEditorCard *handsetPositionsCard();
    DocumentEditorCard *handsetNotesCard();
    void refreshHandsetRecipient();
    void refreshHandsetPositions(const InvoiceTotals &totals);
    // Lends a desktop field to a handset card; the desktop gets it back on the way out.
    QWidget *lendToHandset(QWidget *widget);
    bool onlyBlankLine() const;

    QWidget *m_recipientFields = nullptr;
    InvoiceEditorHandsetView *m_handset = nullptr;
};

// Opens the line's card (and the section around it) and puts the focus into the field
// the target names; false when the line or the field is not shown.
QCoro::Task<bool> focusInvoiceLineField(QList<QPointer<InvoiceLineEditor>> lines,
                                        DocumentPlausibilityFieldTarget target);

// The name a new series set up from an invoice editor is kept under: the invoice it copies (its own id
// once stored, or the stored invoice its copy was made from), else the editor's local draft; never
// its content.
KeptName invoiceEditorSeriesCreateName(const DocumentEditorState &state,
                                       std::optional<qint64> copiedInvoiceId, const QString &localDraftId);
// Once a new invoice was created from the local draft `localDraftId` (`state` holds it stored), a
// series set up from that draft whose answer was lost goes on under the stored invoice's name, so
// that the stored invoice's editor and its copies repeat it; answers whether it moved.
bool carryInvoiceEditorSeries(AppController &controller, const DocumentEditorState &state,
                              const QString &localDraftId);

} // namespace torvana

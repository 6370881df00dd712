#pragma once

#include "documents/document_editor_actions.h"
#include "documents/document_editor_card.h"
#include "documents/document_editor_header.h"
#include "documents/document_editor_review.h"
#include "documents/document_editor_workflow_command.h"
#include "documents/document_email.h"
#include "documents/document_email_delivery.h"
#include "documents/document_local_draft.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QPushButton;
class QTimer;

namespace torvana {

class AppComboBox;
class AppController;
class AppTextField;
class AustrianDateField;
class DateOffsetQuickSelect;
class DocumentConflictBanner;
class DocumentEditorFrame;
class DocumentEditorHandsetLayout;
class DocumentEditorLayout;
class InvoiceLineDraft;
class OfferEditorHandsetView;
class DocumentRecipientForm;
class InfoBox;
class MobileEditorSection;
class OfferLineList;
class RichNotesController;
class RichNotesField;
class TextLabel;
struct InvoiceTotals;

// Where the offer editor starts: a new offer (optionally for a customer) or a stored one.
struct OfferEditorStart
{
    std::optional<QJsonObject> offer;
    std::optional<QJsonObject> initialCustomer;
    // A stored offer whose content starts the new offer.
    std::optional<qint64> duplicateOfferId;
};

// The page on which an offer is written: basis data with its validity and binding, the
// recipient (picked from the customers or typed in), the lines and the closing text, with the
// totals and the completeness of every section. Leaving with unsaved changes asks first.
class OfferEditorPage : public QWidget
{
    Q_OBJECT

public:
    explicit OfferEditorPage(AppController &controller, OfferEditorStart start = {},
                             QWidget *parent = nullptr);
    ~OfferEditorPage() override;

    bool isPersisted() const;
    // The offer as the service last answered it; none while the offer is new.
    std::optional<QJsonObject> serverOffer() const { return m_state.document; }
    bool isBusy() const { return m_state.busy; }
    bool hasUnsavedChanges() const { return m_state.hasUnsavedChanges; }
    bool saveConflict() const { return m_state.conflict; }
    DocumentEditorReviewState reviewState() const { return m_state.reviewState; }
    bool isStructuredRecipient() const { return m_structuredRecipient; }
    std::optional<QJsonObject> linkedCustomer() const { return m_linkedCustomer; }
    bool customerUnlinked() const { return m_customerUnlinked; }
    bool isRecipientEditing() const { return m_recipientEditing; }
    bool showsRecipientSummary() const;
    QString bindingType() const { return m_bindingType; }
    QString currency() const { return m_currency; }

    DocumentEditorLayout *layout() const { return m_layout; }
    MobileEditorSection *basisSection() const { return m_sections[0]; }
    MobileEditorSection *recipientSection() const { return m_sections[1]; }
    MobileEditorSection *linesSection() const { return m_sections[2]; }
    MobileEditorSection *closingTextSection() const { return m_sections[3]; }
    DocumentRecipientForm *recipientForm() const { return m_recipientForm; }
    OfferLineList *lineList() const { return m_lineList; }
    AustrianDateField *offerDateField() const { return m_offerDate; }
    AustrianDateField *validUntilField() const { return m_validUntil; }
    DateOffsetQuickSelect *validityQuickSelect() const { return m_validityQuick; }
    AppComboBox *bindingField() const { return m_binding; }
    AppTextField *currencyField() const { return m_currencyInput; }
    RichNotesField *notesField() const { return m_notesField; }
    QWidget *recipientSummaryCard() const { return m_summaryCard; }
    QPushButton *recipientEditButton() const { return m_summaryEdit; }
    QPushButton *recipientDoneButton() const { return m_recipientDone; }
    QPushButton *discardButton() const { return m_discard; }

    bool isOfferSectionComplete() const;
    bool isCustomerSectionComplete() const;
    bool isPositionsSectionComplete() const;
    QString displayCustomerName() const;
    QString customerSectionSummary() const;
    QString offerSectionSummary() const;
    InvoiceTotals totals() const;

    // Opens the offer wizard and takes its lines and closing text over.
    QCoro::Task<void> openOfferWizard();
    // Takes over a customer as the recipient and links it.
    void applyCustomer(const QJsonObject &customer);
    // Shows every section's errors and opens the first incomplete one.
    void showOfferValidationSections();
    // Asks before the page goes when something is unsaved; answers whether it may go.
    QCoro::Task<bool> confirmLeave();
    // Creates a new offer or saves the stored one.
    QCoro::Task<void> save();

    // The workflow (offer_editor_workflow.cpp): each runs from its command and checks its own
    // preconditions.
    QList<DocumentEditorWorkflowCommand> workflowCommands();
    void reviewOffer();
    QCoro::Task<void> finalizeDraft();
    QCoro::Task<void> sendByEmail();
    // Above open dialogs (the e-mail dialog's "PDF ansehen") the preview lies over them.
    QCoro::Task<void> previewPdf(bool aboveDialogs = false);

    // The local draft (offer_editor_draft_persistence.cpp).
    // The start-up source is in place; from now on changes of a new offer are kept.
    bool draftSavingEnabled() const { return m_draftSavingEnabled; }
    bool isLoadingDuplicate() const { return m_duplicateLoading; }
    // Writes a local-draft save that is still waiting, so that nothing typed is lost when
    // the page goes or the application quits.
    void flushDraft();

    // The handset layout (offer_editor_handset.cpp).
    // The phone frame shown below 600 logical pixels; none until the page was that narrow.
    DocumentEditorHandsetLayout *handsetLayout() const;
    bool showsHandsetLayout() const;
    // Opens a line (none: a new one) on the full-page line editor.
    QCoro::Task<void> openHandsetLineEditor(std::optional<int> index);
    // Removes a line; the only line gives way to a fresh blank one.
    void removeHandsetLine(int index);
    bool recipientFieldsVisible();
    bool handsetShowsLines() const;
    QString handsetSubtitle() const;

private:
    // The frame that is shown now; every way out of the page goes through it.
    DocumentEditorFrame *activeFrame() const;
    // Switches to the phone frame and builds it; false when the page stays on the desktop frame.
    bool useHandsetLayout();
    void leaveHandsetLayout();
    void buildHandsetEditor(const InvoiceTotals &sums);
    DocumentEditorCardStatus handsetCardStatus(bool complete) const;
    DocumentEditorCard *handsetBasisCard();
    DocumentEditorCard *handsetRecipientCard();
    DocumentEditorCard *handsetPositionsCard();
    DocumentEditorCard *handsetNotesCard();
    QWidget *handsetStepsCard(const QList<DocumentEditorWorkflowCommand> &commands);
    void refreshHandsetBasis();
    void refreshHandsetRecipient();
    void refreshHandsetPositions(const InvoiceTotals &sums);
    QWidget *handsetLineRow(int index);
    bool onlyBlankLine() const;

    std::optional<bool> m_recipientFieldsOpen;
    OfferEditorHandsetView *m_handset = nullptr;

    void setUpActions();
    QCoro::Task<void> createNewOffer();
    bool canRunServerAction(const QString &action) const;
    QCoro::Task<void> deliverEmail(std::shared_ptr<DocumentEmailDelivery> delivery,
                                   DocumentEmailRequest request);

    void setUpDraft(const OfferEditorStart &start);
    void scheduleDraftTimer();
    QCoro::Task<void> saveCreateDraft();
    QCoro::Task<void> clearCreateDraft();
    QCoro::Task<void> restoreCreateDraft();
    QCoro::Task<void> loadDraftCustomer(qint64 customerId);
    QCoro::Task<void> loadDuplicateSource(qint64 offerId);
    bool hasCreateDraftContent() const;
    std::optional<qint64> selectedCustomerIdForDraft() const;
    QJsonObject createDraftPayload() const;
    void applyCreateDraftPayload(const QJsonObject &form, qint64 customerId);
    void refreshDraftUi();
    double defaultLineTaxRate() const;

    void open(const OfferEditorStart &start);
    QWidget *buildBasisContent();
    QWidget *buildRecipientContent();
    QWidget *buildNotesContent();
    QWidget *buildSummaryCard();
    void scheduleDraftSave();
    void redraw();
    void refreshRecipient();
    QWidget *header(const InvoiceTotals &sums);
    // What both frames show alike (the frame's own title aside).
    DocumentEditorFrameFacts frameFacts(const InvoiceTotals &sums, bool basis, bool recipient,
                                        bool positions);
    bool smallBusiness() const;
    QString documentStatus() const;
    QString offerStatusLabel() const;

    void onRecipientIdentityChanged();
    QCoro::Task<void> pickCustomer();
    QCoro::Task<void> createCustomer();
    QCoro::Task<void> resolveLinkedCustomer();
    QCoro::Task<std::optional<QJsonObject>> ensureRecipientCustomer();
    QCoro::Task<void> loadCustomUnits();
    void setValidUntilAfterOfferDate(int days);

    QJsonObject requestBody(const std::optional<QJsonObject> &customer) const;
    bool validateForm();
    void setBusy(bool busy);
    bool handleSaveConflict(const std::exception_ptr &failure);
    QCoro::Task<void> discardCreateValues();

    AppController &m_controller;
    // The offer as the service last answered it, and what the requests keep about it.
    DocumentEditorState m_state{QStringLiteral("offer-editor")};
    std::unique_ptr<DocumentEditorActions> m_actions;
    bool m_structuredRecipient = true;
    std::optional<QJsonObject> m_linkedCustomer;
    bool m_customerUnlinked = false;
    bool m_recipientEditing = false;
    QString m_currency = QStringLiteral("EUR");
    QString m_bindingType = QStringLiteral("NON_BINDING");
    QStringList m_customUnitNames;
    bool m_showValidation = false;
    bool m_sectionOpen[4] = {false, true, false, false};
    bool m_suppressChangeTracking = true;
    bool m_redrawing = false;

    bool m_draftSavingEnabled = false;
    bool m_applyingDraft = false;
    bool m_duplicateLoading = false;
    // Drafts are written only while the session the page was opened in lasts.
    DocumentLocalDraft m_localDraft;

    DocumentEditorLayout *m_layout = nullptr;
    MobileEditorSection *m_sections[4] = {};
    QPushButton *m_discard = nullptr;
    DocumentEditorHeaderSlot m_header;

    AustrianDateField *m_offerDate = nullptr;
    AustrianDateField *m_validUntil = nullptr;
    DateOffsetQuickSelect *m_validityQuick = nullptr;
    QList<QPushButton *> m_validityButtons;
    AppComboBox *m_binding = nullptr;
    AppTextField *m_currencyInput = nullptr;
    RichNotesController *m_notes = nullptr;
    RichNotesField *m_notesField = nullptr;
    OfferLineList *m_lineList = nullptr;

    DocumentRecipientForm *m_recipientForm = nullptr;
    QWidget *m_summaryCard = nullptr;
    TextLabel *m_summaryInitials = nullptr;
    TextLabel *m_summaryName = nullptr;
    TextLabel *m_summaryAddress = nullptr;
    TextLabel *m_summaryEmail = nullptr;
    QPushButton *m_summaryEdit = nullptr;
    QPushButton *m_recipientDone = nullptr;
    InfoBox *m_addressMissing = nullptr;
};

} // namespace torvana

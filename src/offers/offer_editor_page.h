#pragma once

#include "documents/document_editor_card.h"
#include "documents/document_editor_header.h"
#include "documents/document_editor_page.h"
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

// Where the offer editor starts: a new, a stored or a copied offer.
struct OfferEditorStart : DocumentEditorStart
{
};

// The page on which an offer is written: basis data with its validity and binding, the
// recipient (picked from the customers or typed in), the lines and the closing text, with the
// totals and the completeness of every section. Leaving with unsaved changes asks first.
class OfferEditorPage : public DocumentEditorPage
{
    Q_OBJECT

public:
    explicit OfferEditorPage(AppController &controller, OfferEditorStart start = {},
                             QWidget *parent = nullptr);
    ~OfferEditorPage() override;

    bool isRecipientEditing() const { return m_recipientEditing; }
    bool showsRecipientSummary() const;
    QString bindingType() const { return m_bindingType; }

    MobileEditorSection *basisSection() const { return m_sections[0]; }
    MobileEditorSection *recipientSection() const { return m_sections[1]; }
    MobileEditorSection *linesSection() const { return m_sections[2]; }
    DocumentRecipientForm *recipientForm() const { return m_recipientForm; }
    OfferLineList *lineList() const { return m_lineList; }
    AustrianDateField *offerDateField() const { return m_offerDate; }
    AustrianDateField *validUntilField() const { return m_validUntil; }
    DateOffsetQuickSelect *validityQuickSelect() const { return m_validityQuick; }
    AppComboBox *bindingField() const { return m_binding; }
    AppTextField *currencyField() const { return m_currencyInput; }
    QWidget *recipientSummaryCard() const { return m_summaryCard; }
    QPushButton *recipientEditButton() const { return m_summaryEdit; }
    QPushButton *recipientDoneButton() const { return m_recipientDone; }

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
    bool isLoadingDuplicate() const { return m_loadingSource; }

    // The handset layout (offer_editor_handset.cpp).
    // Opens a line (none: a new one) on the full-page line editor.
    QCoro::Task<void> openHandsetLineEditor(std::optional<int> index);
    // Removes a line; the only line gives way to a fresh blank one.
    void removeHandsetLine(int index);
    bool recipientFieldsVisible();
    bool handsetShowsLines() const;
    QString handsetSubtitle() const;

private:
    // Switches to the phone frame and builds it; false when the page stays on the desktop frame.
    bool useHandsetLayout();
    void buildHandsetEditor(const InvoiceTotals &sums);
    DocumentEditorCard *handsetBasisCard();
    DocumentEditorCard *handsetRecipientCard();
    DocumentEditorCard *handsetPositionsCard();
    DocumentEditorCard *handsetNotesCard();
    void refreshHandsetBasis();
    void refreshHandsetRecipient();
    void refreshHandsetPositions(const InvoiceTotals &sums);
    bool onlyBlankLine() const;

    OfferEditorHandsetView *m_handset = nullptr;

    void setUpActions();
    QCoro::Task<void> createNewOffer();
    bool canRunServerAction(const QString &action) const;
    QCoro::Task<void> deliverEmail(std::shared_ptr<DocumentEmailDelivery> delivery,
                                   DocumentEmailRequest request);

    void setUpDraft(const OfferEditorStart &start);
    void scheduleDraftTimer();
    QCoro::Task<void> saveCreateDraft();
    QCoro::Task<void> clearCreateDraft() override;
    QCoro::Task<void> restoreCreateDraft();
    QCoro::Task<void> loadDraftCustomer(qint64 customerId) override;
    QCoro::Task<void> loadDuplicateSource(qint64 offerId);
    bool hasCreateDraftContent() const override;
    QJsonObject createDraftPayload() const;
    void applyCreateDraftPayload(const QJsonObject &form, qint64 customerId) override;
    void refreshDraftUi() override;
    double defaultLineTaxRate() const;

    void open(const OfferEditorStart &start);
    QWidget *buildBasisContent();
    QWidget *buildRecipientContent();
    QWidget *buildSummaryCard();
    void scheduleDraftSave();
    void redraw();
    void refreshRecipient();
    QWidget *header(const InvoiceTotals &sums);
    QString offerStatusLabel() const;

    void onRecipientIdentityChanged();
    void setValidUntilAfterOfferDate(int days);

    QJsonObject requestBody(const std::optional<QJsonObject> &customer) const;
    bool validateForm();
    bool handleSaveConflict(const std::exception_ptr &failure);
    QCoro::Task<void> discardCreateValues();

    bool m_recipientEditing = false;
    QString m_bindingType = QStringLiteral("NON_BINDING");
    bool m_sectionOpen[4] = {false, true, false, false};
    bool m_suppressChangeTracking = true;

    AustrianDateField *m_offerDate = nullptr;
    AustrianDateField *m_validUntil = nullptr;
    DateOffsetQuickSelect *m_validityQuick = nullptr;
    QList<QPushButton *> m_validityButtons;
    AppComboBox *m_binding = nullptr;
    AppTextField *m_currencyInput = nullptr;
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

#pragma once

#include "core/status_tone.h"
#include "documents/document_editor_actions.h"
#include "documents/document_editor_handset_view.h"
#include "documents/document_editor_header.h"
#include "documents/document_editor_review.h"
#include "documents/document_editor_wording.h"
#include "documents/document_editor_workflow_command.h"
#include "documents/document_local_draft.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace torvana {

class AppController;
class DocumentEditorCard;
class DocumentEditorFrame;
class DocumentEditorHandsetLayout;
class DocumentEditorHandsetView;
class DocumentEditorLayout;
class MobileEditorSection;
class RichNotesController;
class RichNotesField;

// Where an editor starts: a new document (optionally for a customer), a stored one to edit, or a
// new one filled from a copy of a stored one.
struct DocumentEditorStart
{
    std::optional<QJsonObject> document;
    std::optional<QJsonObject> initialCustomer;
    // A stored document whose content starts the new one.
    std::optional<qint64> duplicateId;
};

// Copying a stored document into a new one: what the page fills in for its own kind.
struct DocumentEditorCopy
{
    // Where the source is read.
    DocumentCollection collection = DocumentCollection::invoices;
    // The new document's draft form from the source and the customer it stays linked to.
    std::function<QJsonObject(const QJsonObject &source, const std::optional<QJsonObject> &customer)> form;
    // Runs once the source's customer is linked, before the marks are refreshed; may be none.
    std::function<void()> filled;
    // The source's number key, and what the notice names without a number ("der Rechnung").
    QString numberKey;
    QString unnumbered;
    QString failedText;
};

// The phone frame's cards, each built once (the recipient card again when the company changed),
// with whether its section is complete.
struct DocumentEditorHandsetCards
{
    // The invoice asks for the recipient first, the offer for its basis data.
    bool recipientFirst = false;
    std::function<DocumentEditorCard *()> basis;
    std::function<DocumentEditorCard *()> recipient;
    std::function<DocumentEditorCard *()> positions;
    std::function<DocumentEditorCard *()> notes;
    bool basisComplete = false;
    bool recipientComplete = false;
    bool positionsComplete = false;
    // Brings the cards' data up to date.
    std::function<void()> refresh;
    // The key of the card that holds the steps the bottom bar leaves out.
    QString stepsKey;
};

// A line opened on the full-page line editor of the phone frame (none: a new one), and what the
// page's own kind of line needs there.
struct DocumentEditorHandsetLineEdit
{
    DocumentLineList *list = nullptr;
    std::optional<int> index;
    // Whether the list holds only the untouched first line, asked now and when the answer comes.
    std::function<bool()> onlyBlankLine;
    std::function<InvoiceLineDraft(int position)> newLine;
    QString subtitle;
    bool smallBusiness = false;
    // The page's own inputs (a field to focus, placeholders).
    std::function<void(DocumentLineEditorInputs &)> adjust;
    DocumentHandsetLineSteps steps;
    // Runs with what the answer did to the list.
    std::function<void(DocumentHandsetLineOutcome)> done;
};

// What an invoice editor and an offer editor are alike: the state their requests work on, the
// linked customer, the local draft of a new document, the two frames (desktop and phone) with the
// way out through the one shown, and the steps both take the same way. Each page adds its fields,
// its texts and its own steps.
class DocumentEditorPage : public QWidget
{
    Q_OBJECT

public:
    ~DocumentEditorPage() override;

    // The document as the service last answered it; none while it is new.
    std::optional<QJsonObject> document() const { return m_state.document; }
    bool isPersisted() const { return m_state.isPersisted(); }
    bool isBusy() const { return m_state.busy; }
    bool hasUnsavedChanges() const { return m_state.hasUnsavedChanges; }
    // The service has a newer state than the page: the banner offers a reload.
    bool saveConflict() const { return m_state.conflict; }
    DocumentEditorReviewState reviewState() const { return m_state.reviewState; }
    bool isStructuredRecipient() const { return m_structuredRecipient; }
    std::optional<QJsonObject> linkedCustomer() const { return m_linkedCustomer; }
    // The user changed the recipient away from its customer: a customer found later is not linked.
    bool unlinkedByHand() const { return m_unlinkedByHand; }
    QString currency() const { return m_currency; }

    DocumentEditorLayout *layout() const { return m_layout; }
    MobileEditorSection *closingTextSection() const { return m_sections[3]; }
    QPushButton *discardButton() const { return m_discard; }
    RichNotesField *notesField() const { return m_notesField; }

    // The start-up source is in place; from now on changes of a new document are kept.
    bool draftSavingEnabled() const { return m_draftSavingEnabled; }
    // Writes a local-draft save that is still waiting, so that nothing typed is lost when the
    // page goes or the application quits.
    void flushDraft();

    // The phone frame shown below 600 logical pixels; none until the page was that narrow.
    DocumentEditorHandsetLayout *handsetLayout() const;
    bool showsHandsetLayout() const;

    // Asks before the page goes when something is unsaved; answers whether it may go.
    QCoro::Task<bool> confirmLeave();

protected:
    // The page's desktop frame fills it; its close guard leaves through the frame shown.
    DocumentEditorPage(AppController &controller, QWidget *parent);

    // Takes the stored document (none: a new one) and links its customer, else the customer the
    // page was opened for; answers that customer's record (empty without one).
    QJsonObject openDocument(const std::optional<QJsonObject> &document,
                             const std::optional<QJsonObject> &initialCustomer);

    // Builds the actions from the page's texts, service calls and hooks; the hooks on the linked
    // customer, the company's units and the frame are the same for every editor.
    void setUpDocumentActions(DocumentEditorTexts texts, DocumentEditorServiceCalls calls,
                              DocumentEditorHooks hooks);

    // The frame that is shown now; every way out of the page goes through it.
    DocumentEditorFrame *activeFrame() const;
    // Switches to the phone frame while the page is narrow (`makeView` builds the page's own view
    // the first time); false when the page stays on the desktop frame.
    bool followHandsetLayout(QWidget *dateQuickSelect,
                             const std::function<DocumentEditorHandsetView *()> &makeView);

    // Shows the phone frame: its cards, marked, and the frame's content with the frequent steps of
    // `commands` in the bottom bar, the others in a card of their own.
    void showHandsetFrame(const DocumentEditorHandsetCards &cards, DocumentEditorLayoutContent content,
                          const QList<DocumentEditorWorkflowCommand> &commands);

    // The positions card's rows and amounts; a row opens its line through `open` unless busy.
    void refreshHandsetLines(DocumentLineList *list, bool shows, bool complete, bool smallBusiness,
                             const InvoiceTotals &totals, const QString &prefix, const QString &emptyText,
                             std::function<void(int index)> open);
    // Whether the phone shows the recipient's fields: decided once the start-up values are in,
    // so that the fields do not fold away while the person completes them.
    bool showsRecipientFields(bool complete);
    // The recipient card's head and the toggle over its fields; the head's name and lines,
    // keys and busy rule are the page's.
    void refreshHandsetRecipientHead(DocumentEditorHandsetView::RecipientHead head, bool fieldsOpen,
                                     const QString &fieldsLine, const QString &toggleKey);
    // Opens a line on the line page and applies its answer.
    QCoro::Task<void> editHandsetLine(DocumentEditorHandsetLineEdit edit);

    // The stored document's status as the service counts it; a new document is a draft.
    QString documentStatus() const;
    // The company keeps books as a small business: its lines carry no tax.
    bool smallBusiness() const;
    // What both frames show alike; `banner` stands over the form (none: nothing does).
    DocumentEditorFrameFacts frameFacts(const InvoiceTotals &totals, bool basis, bool recipient,
                                        bool positions, QWidget *banner);
    // The desktop frame's header: `title` (else "Neue …"), the recipient's name (else what to fill
    // in), the status in the stored document's tone, the amounts and the kind's own figures after them.
    QWidget *showHeader(QString title, QString recipientName, StatusTone (*toneOf)(const QJsonObject &),
                        const QString &statusLabel, const QList<DocumentEditorHeaderMetric> &figures,
                        const InvoiceTotals &totals);
    // Asks before all values of a new document are discarded; false when declined or the page went.
    QCoro::Task<bool> confirmDiscardValues();

    void setBusy(bool busy);
    QCoro::Task<void> loadCustomUnits();
    QCoro::Task<void> pickCustomer();
    QCoro::Task<void> createCustomer();
    QCoro::Task<void> resolveLinkedCustomer();
    QCoro::Task<std::optional<QJsonObject>> ensureRecipientCustomer();

    // The closing text's desktop field; `onEdited` runs on every change of the text.
    QWidget *closingTextContent(const QString &label, const QString &key, const QString &helperText,
                                std::function<void()> onEdited);
    // "Werte verwerfen" of a new document's frame.
    void createDiscardButton(const QString &key, std::function<void()> onPressed);

    // The local draft: the linked customer it names, writing it (none: the form holds nothing and
    // the stored draft goes) and clearing it, unless the page keeps no draft now (`keepsNone`).
    std::optional<qint64> selectedCustomerIdForDraft() const;
    QCoro::Task<void> writeLocalDraft(bool keepsNone, std::function<std::optional<QJsonObject>()> form);
    QCoro::Task<void> clearLocalDraft(bool keepsNone);
    // Reads the stored draft and applies it, saying so with `restoredText` when it holds
    // something; a broken one is removed without a word. Answers false when the page went.
    QCoro::Task<bool> restoreLocalDraft(QString restoredText);

    // The page's own local draft: its form applied (nothing of it counts as typing), the
    // draft's customer loaded, the marks after a change, whether the form holds anything,
    // and removing the stored draft.
    virtual void applyCreateDraftPayload(const QJsonObject &form, qint64 customerId) = 0;
    virtual QCoro::Task<void> loadDraftCustomer(qint64 customerId) = 0;
    virtual void refreshDraftUi() = 0;
    virtual bool hasCreateDraftContent() const = 0;
    virtual QCoro::Task<void> clearCreateDraft() = 0;
    // The draft's customer, read from the service; none when it is not that customer any more or
    // the page went.
    QCoro::Task<std::optional<QJsonObject>> fetchDraftCustomer(qint64 customerId);
    // Fills the new document from a copy of a stored one and says so; a failure is shown. None
    // when the page went, else whether the copy was applied.
    QCoro::Task<std::optional<bool>> applyCopy(qint64 sourceId, DocumentEditorCopy copy);

    AppController &m_controller;
    // The document as the service last answered it, and what the requests keep about it.
    DocumentEditorState m_state;
    std::unique_ptr<DocumentEditorActions> m_actions;
    bool m_structuredRecipient = true;
    std::optional<QJsonObject> m_linkedCustomer;
    // The user changed the recipient away from its customer: a customer found later is not linked.
    bool m_unlinkedByHand = false;
    QString m_currency = QStringLiteral("EUR");
    QStringList m_customUnitNames;
    bool m_showValidation = false;
    bool m_redrawing = false;

    bool m_draftSavingEnabled = false;
    // A copy or a template is still being loaded.
    bool m_loadingSource = false;
    // The phone's recipient fields were opened or closed; none: not decided yet.
    std::optional<bool> m_recipientFieldsOpen;
    // A draft or a copy is being applied: nothing of it counts as typing or is written back.
    bool m_applyingSource = false;
    // Drafts are written only while the session the page was opened in lasts.
    DocumentLocalDraft m_localDraft;

    RichNotesController *m_notes = nullptr;
    RichNotesField *m_notesField = nullptr;
    DocumentEditorLayout *m_layout = nullptr;
    MobileEditorSection *m_sections[4] = {};
    QPushButton *m_discard = nullptr;
    DocumentEditorHeaderSlot m_header;

private:
    DocumentEditorHandsetView *m_handsetView = nullptr;
    // Set by the page's hooks; the shared hooks redraw through it.
    std::function<void()> m_redraw;
};

} // namespace torvana

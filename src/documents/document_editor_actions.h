#pragma once

#include "documents/document_api.h"
#include "documents/document_editor_email_send.h"
#include "documents/document_editor_layout_content.h"
#include "documents/document_editor_requests.h"
#include "documents/document_editor_review.h"
#include "documents/document_email_delivery.h"
#include "documents/document_recipient_draft.h"
#include "documents/invoice_line_amounts.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace torvana {

class AppController;
class DocumentConflictBanner;
class DocumentEditorFrame;
class InvoiceLineEditor;
class MobileEditorSection;
class RichNotesController;
class RichNotesField;

// Takes the focus from the field being typed in, so that its last input counts.
void releaseDocumentEditorFocus(QWidget *page);
// Validates every field of the page and every line card (all of them, so each shows its error).
bool validateDocumentEditorFields(QWidget *page, const QList<InvoiceLineEditor *> &lines);
// Whether the form may be sent; else `showProblems` shows what is missing and, with a company
// (without one the form already says why), a warning asks to check the marked fields.
bool documentEditorFormReady(QWidget *page, bool valid, bool complete, bool companySelected,
                             const std::function<void()> &showProblems);
DocumentEditorReviewState documentEditorReviewResult(bool valid, bool complete);
// Shows a section's summary and completeness; once validation shows, an incomplete one counts an error.
void setDocumentEditorSectionState(MobileEditorSection *section, bool expanded, const QString &summary,
                                   bool complete, bool showValidation);

// What a document editor's requests read and change; the page draws from it.
struct DocumentEditorState
{
    bool isPersisted() const;

    // The document as the service last answered it; none while it is new.
    std::optional<QJsonObject> document;
    bool busy = false;
    bool hasUnsavedChanges = false;
    DocumentEditorReviewState reviewState = DocumentEditorReviewState::notReviewed;
    // The service has a newer state than the page: the banner offers a reload.
    bool conflict = false;
    bool reloadingAfterConflict = false;
    // The question whether to leave is open.
    bool confirmingLeave = false;
    // The page may go without asking: it was replaced, or its changes were given up.
    bool leaveAllowed = false;
    // Counts the user's edits; a request compares it with the count its body was built at,
    // so typing while a request runs stays unsaved.
    quint64 editCount = 0;
    quint64 sentEditCount = 0;
};

// The texts in which an offer editor and an invoice editor differ.
struct DocumentEditorTexts
{
    // "Dieses Angebot" / "Diese Rechnung", for the conflict banner.
    QString subject;
    // The header of a new document ("Neue Rechnung") and what it asks for without a recipient.
    QString newTitle;
    QString headerHint;
    // The object names of the header and the form.
    QString headerKey;
    QString formKey;
    // Asked before all values of a new document are discarded.
    QString discardMessage;
    QString createFailed;
    QString createEditsNotSaved;
    QString saveFailed;
    QString reviewBeforeAction;
    QString cannotFinalize;
    QString reviewBeforeFinalize;
    QString finalizeTitle;
    QString finalizeMessage;
    QString finalizeFailed;
    QString finalized;
    QString cannotSend;
    QString sendFailed;
    DocumentEmailDeliveryTexts delivery;
    QString pdfTitle;
    QString pdfCloseKey;
    QString reloadFailed;
    // Asked before a page with unsaved changes goes: of a stored document, of a new one.
    QString leaveStored;
    QString leaveNew;
    // Asked instead when the create's answer was lost: the local draft stays for its repeat.
    QString leaveHeldCreate;
};

// The service calls of one kind of document.
struct DocumentEditorServiceCalls
{
    // Where the kind's documents are read, created and saved.
    DocumentCollection collection = DocumentCollection::invoices;
    std::function<QCoro::Task<QJsonValue>(AppController &, KeyedRequestPtr, QJsonObject)> finalize;
};

// What the requests ask of the page.
struct DocumentEditorHooks
{
    std::function<void()> redraw;
    // Checks the form and shows what is wrong; true when it may be sent.
    std::function<bool()> validateForm;
    // The recipient as typed in the structured form; none when the document names it in one field.
    std::function<std::optional<DocumentRecipientDraft>()> typedRecipient;
    std::function<std::optional<QJsonObject>()> linkedCustomer;
    // Links the customer made or found for the typed recipient.
    std::function<void(const QJsonObject &customer)> linkCustomer;
    // The user changed the recipient away from its customer: a customer found later is not linked.
    std::function<bool()> unlinkedByHand;
    // Takes a customer picked or created by the user over as the recipient.
    std::function<void(const QJsonObject &customer)> applyCustomer;
    // The company's own unit names arrived.
    std::function<void(const QStringList &names)> takeCustomUnits;
    std::function<QJsonObject(const std::optional<QJsonObject> &customer)> requestBody;
    // Takes a created document over; none: it becomes the page's document as it is.
    std::function<void(const QJsonObject &created, const QJsonObject &sent, bool editedSinceSent)>
        adoptCreated;
    // The editor that replaces the page with the document loaded after a conflict.
    std::function<QWidget *(const QJsonObject &loaded)> reloadedEditor;
    // The PDF preview; above the open dialogs for the e-mail dialog's "PDF ansehen".
    std::function<void(bool aboveDialogs)> previewPdf;
    // The frame shown now; every way out of the page goes through it.
    std::function<DocumentEditorFrame *()> activeFrame;
    // Runs before the page asks whether it may go (a waiting draft write); may be none.
    std::function<void()> beforeLeave;
    // Removes the local draft of a new document.
    std::function<QCoro::Task<void>()> clearLocalDraft;
    // The name of the local draft a new document is created from: its create is kept by it.
    std::function<QString()> draftId;
    // A create of the page's own that this new document names and whose answer was lost (the
    // series of an invoice): the leave question's text, which keeps the local draft for its
    // repeat; none while nothing of the kind is held. May be none.
    std::function<std::optional<QString>()> heldOwnCreateLeaveText;
};

// Where the PDF preview comes from: the stored document's own PDF, else the service's rendering
// of the form ("pdfDataUrl").
struct DocumentEditorPdfSource
{
    std::function<QCoro::Task<QByteArray>()> stored;
    std::function<QCoro::Task<QJsonValue>()> rendered;
};

// What both frames of an editor show alike beside the page's own parts.
struct DocumentEditorFrameFacts
{
    QString title;
    QString formKey;
    QWidget *banner = nullptr;
    bool basisComplete = false;
    bool recipientComplete = false;
    bool linesComplete = false;
    InvoiceTotals totals;
    QString currency;
    bool smallBusiness = false;
    // The form of a new document holds something to discard ("Werte verwerfen" is offered).
    bool hasDraftContent = false;
};

// The closing text of an editor's desktop form (two lines to start, the service's limit).
RichNotesField *documentEditorClosingTextField(RichNotesController *notes, const QString &label,
                                               const QString &key, const QString &helperText,
                                               std::function<void()> onChanged);

// Asks before all values of a new document are discarded.
QCoro::Task<bool> confirmDocumentEditorDiscard(QWidget *page, QString message);

// Sending the stored document from its editor.
struct DocumentEditorSendOptions
{
    DocumentEmailKind kind = DocumentEmailKind::invoice;
    bool canSend = false;
    bool canFinalize = false;
    // The document's own reason not to go out now (shown as a warning).
    std::function<std::optional<QString>(const QJsonObject &)> guard;
    // Everything but the document, which is the stored one when the send starts.
    DocumentEditorEmailFacts facts;
    // A failure the page shows its own way (the conflict banner); none: the snack.
    std::function<bool(std::exception_ptr)> handleFailure;
    std::function<QString(const QString &to, const QString &sentence)> sentText;
    // The page's own delivery (it may bring the delivery's document up to date first).
    std::function<QCoro::Task<void>(std::shared_ptr<DocumentEmailDelivery>, DocumentEmailRequest)> deliver;
};

// The workflow an offer editor and an invoice editor share: creating with its follow-up change,
// saving, finalising, sending, the PDF preview and the version conflict. The page owns it (and the
// state it works on); every request checks after each wait that the page still stands.
class DocumentEditorActions
{
public:
    DocumentEditorActions(QWidget *page, AppController &controller, DocumentEditorState &state,
                          DocumentEditorTexts texts, DocumentEditorServiceCalls calls,
                          DocumentEditorHooks hooks);

    const DocumentEditorTexts &texts() const { return m_texts; }

    void setBusy(bool busy);
    // Warns unless the stored state was reviewed and nothing is unsaved.
    bool isReviewCurrent();
    // A stale version (409): the banner shows and comes into view.
    bool takeVersionConflict(const std::exception_ptr &failure);
    // The conflict banner while there is a conflict, else none.
    QWidget *conflictBanner();

    // Creates the document under the kept request of its local draft (a retry, also from a new
    // editor that takes the draft up again, repeats the first body), then sends what was edited
    // since as a change. None: the page is gone or the create failed (shown, not
    // busy any more); else whether the later edits were saved too. The page stays busy.
    QCoro::Task<std::optional<bool>> create();
    // Saves the stored document (validating first).
    QCoro::Task<void> saveStored();
    // Finalises the reviewed stored document after asking.
    QCoro::Task<void> finalize(bool allowed);
    QCoro::Task<void> sendByEmail(DocumentEditorSendOptions options);
    // The e-mail dialog's delivery, finalising under the editor's finalise key first when needed.
    QCoro::Task<void> deliverEmail(std::shared_ptr<DocumentEmailDelivery> delivery,
                                   DocumentEmailRequest request, DocumentEmailKind kind);
    QCoro::Task<void> reloadDocument();
    QCoro::Task<void> reloadDocumentQuietly();
    // Shows the PDF (the form was validated and the source chosen by the page).
    QCoro::Task<void> previewPdf(DocumentEditorPdfSource source, bool aboveDialogs);
    // Loads the stored document again and replaces the page with a fresh editor for it.
    QCoro::Task<void> reloadAfterConflict();
    // Puts `next` in the editor's own place: a page opened over the editor meanwhile stays on
    // top. The editor may go without asking from then on. Answers false (deleting `next`) when
    // the editor is no longer on a stack.
    bool replaceEditor(QWidget *next);
    // Whether a change of the stored document runs, on this page or another (not the editor's own
    // save, during which typing goes on and is saved after it).
    bool documentChangeRuns() const;
    // Whether a kept change of `subject` is a change of the stored document.
    bool changesDocument(const QString &subject) const;
    // A change another page made of the stored document ended: an untouched form starts afresh
    // from the stored document (the detail page takes over once it is finalised), an edited one
    // shows the banner of a newer state.
    QCoro::Task<void> followOtherChange();

    // The customer the document goes to: for a typed recipient the matching customer, made when
    // there is none, which the page links from now on.
    QCoro::Task<std::optional<QJsonObject>> ensureRecipientCustomer();
    // Links the stored document's customer, unless the user linked or unlinked one meanwhile.
    QCoro::Task<void> resolveLinkedCustomer();
    QCoro::Task<void> pickCustomer();
    QCoro::Task<void> createCustomer();
    QCoro::Task<void> loadCustomUnits();

    // The frame's title, discard button (given up once the document is stored), leave rule,
    // review and completeness, total, banner, preview and amounts.
    DocumentEditorLayoutContent frameContent(const DocumentEditorFrameFacts &facts, QPushButton *&discard);
    // A way out was taken while the page could not go: with unsaved changes it asks.
    void handlePopInvoked(bool didPop);
    // Asks before the page goes when something is unsaved; answers whether it may go. A new
    // document's local draft goes with a yes, unless a create it names is held.
    QCoro::Task<bool> confirmLeave();
    // The first body of this new document's create whose answer was lost; none when none is held.
    std::optional<QJsonObject> heldCreateBody();

private:
    QCoro::Task<void> askToLeave();
    // A failed save or finalise: a stale version shows the banner, a lost answer the note of an
    // unknown outcome, else the snack; input stays.
    void failChange(const std::exception_ptr &failure, const QString &text);
    void showFailure(const std::exception_ptr &failure, const QString &text);
    // The kept request that creates this document (named by its local draft), the one that saves
    // it and the one that finalises it; the names alone serve look-ups, which keep nothing.
    KeptName createName() const;
    // The customer made for a typed recipient on the way is kept by the same draft.
    KeptName customerCreateName() const;
    KeptName saveName(qint64 id) const;
    KeptName finalizeName() const;
    KeyedRequestPtr createRequest();
    KeyedRequestPtr saveRequest();
    KeyedRequestPtr finalizeRequest();
    // Held requests whose effect the reloaded document shows are over.
    void endShownFinalize(const QJsonObject &document);
    // The stored document's save: a held save is repeated unchanged first, and what was edited
    // since goes as a save of its own. Answers the saved document, or throws the failure; `repeated`
    // says that a held save stood, whatever its follow-up did.
    QCoro::Task<QJsonObject> sendStoredSave(qint64 id, std::optional<QJsonObject> customer,
                                            std::shared_ptr<std::optional<QJsonObject>> repeated);
    // The service's answer is the page's state at once; the core data only follow it.
    QCoro::Task<void> settleChange(QJsonObject answer, QString successText);
    // The stored document is locked: nothing of it can be edited here any more, so the editor
    // gives way to the document's detail page (the one it was opened from, else a new one in its
    // place). Answers false when it could not.
    bool handOverLockedDocument();

    QPointer<QWidget> m_page;
    AppController &m_controller;
    DocumentEditorState &m_state;
    DocumentEditorTexts m_texts;
    DocumentEditorServiceCalls m_calls;
    DocumentEditorHooks m_hooks;
    QPointer<DocumentConflictBanner> m_banner;
};

} // namespace torvana

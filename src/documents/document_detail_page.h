#pragma once

#include "core/keyed_request.h"
#include "documents/document_api.h"
#include "documents/document_detail_lines.h"
#include "documents/document_email.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor_sheet.h"
#include "kit/app_action_sheet.h"
#include "kit/confirm_dialog.h"
#include "kit/icons.h"
#include "kit/page_scroll_area.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppController;
class PageTopBar;
class ViewportTracker;

// A keyed step of the service on a document, as its service module offers it.
using DocumentKeyedCall =
    std::function<QCoro::Task<QJsonValue>(AppController &, KeyedRequestPtr, QJsonObject)>;
// A versioned status change without a key, under its kept request: the document and the status
// asked for.
using DocumentStatusCall =
    std::function<QCoro::Task<QJsonValue>(AppController &, KeyedRequestPtr, QJsonObject, QString)>;

// The e-mail parts of a kind, which the skeleton's send asks.
struct DocumentDetailEmail
{
    std::function<DocumentEmailKind(const QJsonObject &)> kind;
    // Whether the document may go out as it stands, and whether the dialog may finalise it first.
    std::function<bool(const QJsonObject &)> maySend;
    std::function<bool(const QJsonObject &)> mayFinalize;
    // A refusal before the dialog opens (an offer past its validity); none when empty.
    std::function<std::optional<QString>(const QJsonObject &)> refusal;
    // The address the dialog starts with, from the document and its linked customer.
    std::function<QString(const QJsonObject &, const std::optional<QJsonObject> &)> recipient;
    // The success text of a send to `recipient`, with the note of the address kept at the customer.
    std::function<QString(const QJsonObject &, const QString &recipient, const QString &note)> sentMessage;
    // The finalise the dialog may run before it sends.
    DocumentKeyedCall finalize;
};

// What a detail page of one kind is called and the calls its skeleton runs; the skeleton's
// texts follow from its word forms.
struct DocumentDetailKind
{
    QString key;           // "invoice": object names and kept requests begin with it
    QString deliveryType;  // "INVOICE": the document type of its e-mail deliveries
    QString noun;          // "Rechnung"
    QString withArticle;   // "Die Rechnung"
    QString demonstrative; // "Diese Rechnung"
    Icon notFoundIcon = IconKind::document;
    // The change of the document's status that carries a version but no key.
    QString statusAction;             // "payment-status"
    QString statusField;              // "paymentStatus"
    QString numberField;              // "invoiceNumber"
    bool largeRetry = false;          // the retry of the not-found view is a 48 px target
    bool successBeforeReload = false; // a change's success shows at once, not once reloaded
    bool warnWhenCoreDataFails = false;
    PageScrollArea::PaddingRule handsetPadding = &adaptivePagePadding;
    // Where the document is read and, with its edited lines, saved.
    DocumentCollection collection = DocumentCollection::invoices;
    DocumentDetailEmail email;
    // Lines edited in place: what one is called ("Rechnungsposition") and the unit of a new
    // one (empty: the draft's own). After a failed save
    // the sheet opens again with the edit where `reopenLineSheetAfterFailure`.
    QString lineNoun;
    QString newLineUnitType;
    bool reopenLineSheetAfterFailure = false;
};

// One tile of the desktop action grid.
struct DocumentDetailTile
{
    QString id;
    QString label;
    Icon icon;
    QColor color;
    bool primary = false;
    bool destructive = false;
};

// The skeleton both detail pages stand on: the document loaded with its latest e-mail
// delivery (the newest load decides), the runner of changes with its conflict banner and
// reload, the kept requests of its keyed steps and the note of a lost answer, the e-mail
// send with its automatic finalise, and the frames (desktop and handset) with their
// loading, not-found and reload views. A page adds its texts, its actions and its steps.
class DocumentDetailPage : public QWidget
{
    Q_OBJECT

public:
    ~DocumentDetailPage() override;

    qint64 documentId() const { return m_documentId; }
    const std::optional<QJsonObject> &document() const { return m_document; }
    const std::optional<QJsonObject> &linkedCustomer() const { return m_linkedCustomer; }
    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    bool isSendingEmail() const { return m_sending; }
    bool isSavingLines() const { return m_savingLines; }
    bool hasConflict() const { return m_conflict; }
    bool isReloadingAfterConflict() const { return m_reloadingAfterConflict; }
    int loadGeneration() const { return m_loadGeneration; }
    bool isHandsetLook() const { return m_handset; }
    // A change of the document runs (a step, a status, a line save, the header), on this page or
    // any other (a kept change belongs to the document): one at a time, so every control that
    // would change it waits; looking at it and its PDF go on.
    bool isChanging() const;
    // The kind's word ("invoice"), which its object names and kept requests begin with.
    QString kindKey() const { return m_kind.key; }
    // A change of the page whose answer was lost waits to be repeated unchanged.
    bool hasUnknownOutcome() const { return heldKeptRequest() != nullptr; }
    // The first such change, whose note the page shows; none when nothing waits.
    KeyedRequestPtr heldKeptRequest() const;

    // Reads the document and its latest e-mail; a failure keeps what is shown and says so.
    // Answers whether this load brought the document.
    QCoro::Task<bool> load();
    QCoro::Task<void> reloadAfterConflict();
    // Runs the action of the list by its id, as its tile or sheet entry does.
    void runAction(const QString &id);

    // Line editing: each change is saved at once with the whole document.
    QCoro::Task<void> addLine();
    QCoro::Task<void> editLine(int index);
    QCoro::Task<void> moveLine(int index, int delta);

    // The icon of an action both kinds offer (finalise, unlock, send, preview, PDF, duplicate);
    // anything else is deleting.
    static Icon commonActionIcon(const QString &id);

protected:
    DocumentDetailPage(AppController &controller, qint64 documentId, DocumentDetailKind kind,
                       QWidget *parent = nullptr);
    // Builds the first frame and starts the first load; the page's constructor calls it last.
    void start();

    // The document's number, else the kind's noun.
    QString documentNumber(const QJsonObject &document) const;

    // What a page supplies.
    virtual QWidget *desktopContent(const QJsonObject &document, QWidget *parent) = 0;
    virtual QWidget *handsetContent(const QJsonObject &document, QWidget *parent) = 0;
    virtual QWidget *handsetActionBar(QWidget *parent) = 0;
    // The top bar's own actions of the page; the handset bar adds "Weitere Aktionen" after them.
    virtual void addTopBarActions(PageTopBar *bar, bool handset) = 0;
    virtual QCoro::Task<void> showMoreActions() = 0;
    // Runs the page's step of an action id; the page and its document are there.
    virtual void runStep(const QString &id) = 0;
    // Whether an action can run now (an e-mail send waits for the one under way).
    virtual bool stepAvailable(const QString &) const { return true; }
    // The handler of an action's tile or sheet entry; empty while the action cannot run.
    std::function<void()> handlerFor(const QString &id);
    // The steps of the page with a kept request, for the note of a lost answer.
    virtual QStringList keyedSteps() const = 0;
    // A load brought this document, before it is shown.
    virtual void documentLoaded(const QJsonObject &) {}
    // A load brought the document, now shown.
    virtual void loaded() {}
    // Before a step that works on the stored document; false stops the step.
    virtual QCoro::Task<bool> readyForStoredChange();

    // The PDF preview the e-mail dialog opens over itself.
    virtual void previewForEmail(const QJsonObject &document) = 0;

    // Line editing in place: what the line sheet says and improves for the document's line
    // `index` of `lines` (currency, text service kind and context, footnote).
    virtual InvoiceLineEditorSheetInputs
    lineSheetInputs(const QJsonObject &document, const QList<InvoiceLineDraft> &lines, int index) const = 0;
    // Whether the document's lines may be edited, and the lines an edit starts from.
    virtual bool linesEditable(const QJsonObject &document) const = 0;
    virtual QList<InvoiceLineDraft> lineDrafts(const QJsonObject &document) const = 0;
    // The body of the save of `document` with `drafts` as its lines.
    virtual QJsonObject lineSaveRequest(const QJsonObject &document,
                                        const QList<InvoiceLineDraft> &drafts) const = 0;
    // A save of edited lines starts; it ends `stored`, or refused by a version conflict or not.
    virtual void lineSaveStarted(const QList<InvoiceLineDraft> &) {}
    virtual void lineSaveEnded(bool /*stored*/, bool /*conflict*/) {}
    // Opens the sheet for line `index` of `drafts`; a save writes the edit into `drafts`.
    QCoro::Task<bool> openLineSheet(QJsonObject document, std::shared_ptr<QList<InvoiceLineDraft>> drafts,
                                    int index, QString title);
    // What the controls of a line do on this page (move, edit) and whether a save runs.
    DocumentLineActions lineActions();
    // Saves the document with `drafts` as its lines, reloads and reports; answers whether the
    // service took them.
    QCoro::Task<bool> saveLines(QList<InvoiceLineDraft> drafts, QString successMessage);
    // Opens and saves a file the service makes, named `fileName`, labelled "`format` (size)".
    QCoro::Task<void> openServiceFile(std::function<QCoro::Task<QByteArray>()> fetch, QString fileName,
                                      QString format);
    // A step that makes an invoice under its kept request (a credit note, an invoice from an
    // offer): once made, it opens in this page's place (above it when a link opened the page,
    // which then shows its own document again), with its header dialog when `review`.
    QCoro::Task<void> runKeyedCreation(QString step, DocumentKeyedCall call, QString fallback,
                                       QString successMessage, bool review);
    // Deletes the document once the person confirmed it (`title`, `message`); the page then goes,
    // or shows that the document is gone when it cannot.
    QCoro::Task<void> runDeletion(QString title, QString message,
                                  std::function<QCoro::Task<void>(AppController &, qint64)> call,
                                  QString fallback);

    // The summary of the document in a step's confirmation.
    virtual ConfirmDialogSummaryData confirmSummary(const QJsonObject &document) const = 0;
    // Asks before a step on the shown document; true when the person agreed and the page and
    // its document are still there.
    QCoro::Task<bool> confirmStep(QString confirmLabel, QString message, QString title,
                                  ConfirmDialogOptions options);

    // The kept request of one of this page's steps ("invoice-7-finalize"); its name decides
    // whether it carries a key. It outlives the page, so that the step pressed again on a new
    // page repeats a held request.
    KeyedRequestPtr keptStep(const QString &step) const;
    // That request when the session holds one; none otherwise (nothing is made for a look).
    KeyedRequestPtr findKeptStep(const QString &step) const;
    // The save of this document (its lines here, the whole form in the editor).
    KeptName documentSaveName() const;

    // Runs a change of `step` under its kept request: the one place where its end becomes what
    // the page shows. A success takes the answer, reloads and reports; a lost answer shows the
    // note of an unknown outcome; a stale version the banner, unless a repeat after a lost answer
    // meets it and the reloaded document shows the step done; a refusal the error snack. While
    // it runs the page's steps wait. Answers whether the change stands.
    QCoro::Task<bool> runKeptChange(QString step, KeyedRequestPtr kept,
                                    std::function<QCoro::Task<QJsonValue>()> request, QString successMessage);
    // A step on the shown document under its kept request (a versioned step the service takes
    // without a key, an invoice's unlock, is kept all the same).
    QCoro::Task<bool> runKeyedChange(QString step, DocumentKeyedCall call, QString successMessage);
    // The versioned status change without a key. After a lost answer the same target repeats
    // the first attempt's body; when that repeat meets a 409 and the reloaded document
    // already holds the target, the change counts as done.
    QCoro::Task<void> runStatusChange(QString target, DocumentStatusCall call, QString successMessage);
    // Shows the change's answer and reloads, then reports it.
    QCoro::Task<void> takeChange(QJsonObject answer, QString successMessage);
    // A change of the document the page runs itself (the header dialog, a deletion) begins and
    // ends: meanwhile every other change waits.
    void beginChange();
    void endChange();
    // A version conflict shows the banner; answers whether it was one.
    bool handleConflict(const std::exception_ptr &failure);
    void showConflict();
    // A keyed step's failure: a conflict shows the banner, a lost answer the note, any
    // other the error snack with `fallback`.
    void reportStepFailure(const std::exception_ptr &failure, const QString &fallback);
    QCoro::Task<void> reloadCoreData(bool silent);
    // Takes a document as the page's own (an answer or a finalise during a send).
    void takeDocument(const QJsonObject &document);
    // Shows that the document is gone when the page cannot leave.
    void forgetDocument();

    // The e-mail send with its automatic finalise.
    QCoro::Task<void> sendEmail();

    // Views.
    void rebuild();
    // The conflict banner and the note of a lost answer, on top of the content.
    void addPageNotes(QVBoxLayout *column, QWidget *content);
    QWidget *actionTileGrid(const QList<DocumentDetailTile> &tiles, int spacing, QWidget *parent);
    // An entry of the "Weitere Aktionen" sheet, keyed by the action's id.
    AppSheetAction sheetAction(Icon icon, QString label, QString subtitle, const QString &id,
                               std::function<void()> onSelected) const;
    // The sheet with the groups, under the document's number and customer. A locked document's
    // last group says that deleting comes after unlocking.
    QCoro::Task<void> showMoreSheet(QList<QList<AppSheetAction>> groups, bool deleteAfterUnlock);

    // The column of a content widget, with its spacing.
    static QVBoxLayout *contentColumn(QWidget *content, int spacing);
    // The page's content widget: its column starts with the page's notes.
    QWidget *pageContent(QWidget *parent, int spacing, QVBoxLayout *&column);
    // The card of the notes printed on the document, when there are any.
    void addNotesCard(QVBoxLayout *column, const QString &notes, const QString &title, QWidget *parent);
    // The activity card: one for the page's life. A rebuild moves it into the new frame, where
    // it keeps what it loaded, paged in and opened; only a new load of the document reloads it.
    QWidget *activitySection(QWidget *parent);
    virtual QWidget *createActivitySection(QWidget *parent) = 0;
    virtual void reloadActivitySection(QWidget *section) = 0;
    // The card of the document's latest e-mail, when there is one ("dieser Rechnung").
    void addDeliveryCard(QVBoxLayout *column, const QJsonObject &document, const QString &subject,
                         QWidget *parent);
    QString objectKey(const QString &suffix) const { return m_kind.key + QLatin1Char('-') + suffix; }

    AppController &m_controller;
    const qint64 m_documentId;
    const DocumentDetailKind m_kind;

    std::optional<QJsonObject> m_document;
    std::optional<QJsonObject> m_linkedCustomer;
    // Counts the documents taken, so that a linked customer found for an older one is dropped.
    int m_documentSerial = 0;
    // Counts the loads, so that only the newest one decides what is shown.
    int m_loadSerial = 0;
    int m_loadGeneration = 0;
    bool m_loading = true;
    bool m_sending = false;
    bool m_savingLines = false;
    bool m_conflict = false;
    bool m_reloadingAfterConflict = false;

    bool m_handset = false;
    QPointer<QWidget> m_frame;
    QPointer<QScrollArea> m_scroll;

private:
    struct AcceptedDelivery
    {
        QJsonObject document;
        QString recipient;
        QJsonObject answer;
    };

    QCoro::Task<void> resolveLinkedCustomer(QJsonObject document);
    // The shown document when its lines may change now; else none, and a refusal says why.
    std::optional<QJsonObject> lineChangeDocument();
    // Opens the sheet for the line and saves it; see `reopenLineSheetAfterFailure`.
    QCoro::Task<void> editLineUntilSaved(QJsonObject document,
                                         std::shared_ptr<QList<InvoiceLineDraft>> drafts, int index,
                                         QString title, QString successMessage);
    QCoro::Task<void> deliverEmail(QJsonObject atOpen, DocumentEmailRequest request);
    void revealWidget(const QString &suffix);
    QWidget *buildDesktop();
    QWidget *buildHandset();
    QWidget *notFound(QWidget *parent, bool withRetry);
    QWidget *conflictBanner(QWidget *parent);
    // The steps whose kept requests the page knows: its keyed steps, the unlock and the status.
    QStringList keptChangeSteps() const;
    // Held requests whose effect the loaded document shows are over.
    void endShownSteps(const QJsonObject &document);
    // The success of `step` tells the outcome of the step it undoes.
    void endStepsAfter(const QString &step);

    std::optional<AcceptedDelivery> m_acceptedDelivery;
    QPointer<QWidget> m_activity;
    bool m_finalizedDuringSend = false;
    // The e-mail dialog sent something (a finalisation or an e-mail), whatever became of it.
    bool m_deliveryAttempted = false;
    // Kept changes under way: the steps wait for them.
    int m_changesRunning = 0;
    // The lines of a save whose answer was lost.
    QVBoxLayout *m_column;
    ViewportTracker *m_viewport;
};

} // namespace torvana

#pragma once

#include "documents/document_context_section.h"
#include "documents/document_idempotency_keys.h"
#include "documents/invoice_line_draft.h"
#include "documents/document_email.h"
#include "invoices/invoice_detail_actions.h"
#include "invoices/invoice_detail_lines.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppController;
class EntityActivitySection;
class ViewportTracker;

// One saved invoice or credit note and what can be done with it: its summary, facts,
// amounts, relations, lines, last e-mail and activity, and the actions the service
// allows, from paying and sending to crediting and deleting. Desktop windows show the
// actions as tiles; narrower ones a main button, the PDF button and a sheet with the rest.
class InvoiceDetailPage : public QWidget
{
    Q_OBJECT

public:
    InvoiceDetailPage(AppController &controller, qint64 invoiceId, bool openHeaderDialogAfterCreate = false,
                      bool openSendDialogAfterCreate = false, QWidget *parent = nullptr);
    ~InvoiceDetailPage() override;

    qint64 invoiceId() const { return m_invoiceId; }
    const std::optional<QJsonObject> &invoice() const { return m_invoice; }
    const std::optional<QJsonObject> &linkedCustomer() const { return m_linkedCustomer; }
    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    bool hasConflict() const { return m_conflict; }
    bool isReloadingAfterConflict() const { return m_reloadingAfterConflict; }
    int loadGeneration() const { return m_loadGeneration; }
    bool isHandsetLook() const { return m_handset; }
    bool isSavingLines() const { return m_savingLines; }
    // Line edits whose save failed; the lines show them until a save or a reload settles them.
    const std::optional<QList<InvoiceLineDraft>> &pendingLineDrafts() const { return m_pendingLineDrafts; }
    // The actions the page offers for the shown invoice, in order.
    QList<InvoiceDetailAction> actions() const;

    // Reads the invoice and its latest e-mail; a failure keeps what is shown and says so.
    // Answers whether this load brought the invoice.
    QCoro::Task<bool> load();
    // Runs the action of the list by its id, as its tile or sheet entry does.
    void runAction(const QString &id);
    QCoro::Task<void> reloadAfterConflict();

    // Line editing: each change is saved at once with the whole invoice.
    QCoro::Task<void> addInvoiceLine();
    QCoro::Task<void> editInvoiceLine(int index);
    QCoro::Task<void> moveInvoiceLine(int index, int delta);

private:
    struct AcceptedDelivery
    {
        QJsonObject invoice;
        QString recipient;
        QJsonObject answer;
    };

    // Loading and the dialogs that open once after a create.
    QCoro::Task<void> resolveLinkedCustomer(QJsonObject invoice);
    void maybeOpenDialogsAfterCreate();
    QCoro::Task<void> editHeader(QJsonObject invoice);

    // The runner of changing requests: takes the answer, reloads, reports.
    // `settle` runs as soon as the service took the change, before any reload.
    QCoro::Task<bool> runChange(std::function<QCoro::Task<QJsonValue>()> request, QString successMessage,
                                std::function<void()> settle = {});
    QCoro::Task<void> patchInvoice(QString step, QString successMessage);
    bool handleInvoiceConflict(const std::exception_ptr &failure);
    QCoro::Task<void> reloadCoreData(bool silent);

    QCoro::Task<void> finalizeInvoiceWithPdf(bool fromPreview);
    QCoro::Task<void> openPdfPreview(QJsonObject invoice, bool overDialog);
    QCoro::Task<void> choosePaymentStatus();
    QCoro::Task<void> confirmPaymentStatus(QString status);
    QCoro::Task<void> startDunning();
    QCoro::Task<void> openFile(QString kind);
    QCoro::Task<void> duplicateInvoice(bool recurring);
    QCoro::Task<void> unlockInvoice();
    QCoro::Task<void> createCreditNote();
    QCoro::Task<void> deleteInvoice();
    QCoro::Task<void> openRecurringSeries();
    QCoro::Task<void> openPage(QWidget *page, bool reloadAfter);

    // Lines.
    bool startLineFlow(const QJsonObject &invoice);
    QList<InvoiceLineDraft> workingLineDrafts(const QJsonObject &invoice) const;
    QCoro::Task<bool> openLineSheet(QJsonObject invoice, std::shared_ptr<QList<InvoiceLineDraft>> drafts,
                                    int index, QString title);
    QCoro::Task<void> saveInvoiceLines(QList<InvoiceLineDraft> drafts, QString successMessage);
    // Before a change that works on the stored invoice: kept line edits that did not save are
    // dropped only when the user agrees. True when the change may go on.
    QCoro::Task<bool> confirmDropPendingLines();
    InvoiceLineControls lineControls(const QJsonObject &invoice);
    QJsonObject shownLinesInvoice(const QJsonObject &invoice) const;

    // E-mail delivery.
    QCoro::Task<void> sendEmail();
    QCoro::Task<void> deliverInvoiceEmail(QJsonObject invoiceAtOpen, DocumentEmailRequest request);
    QCoro::Task<void> showMoreActions();

    // Layout.
    void rebuild();
    QWidget *buildDesktop();
    QWidget *buildHandset();
    DocumentContextSection::Options contextOptions(const QJsonObject &invoice);
    QWidget *desktopContent(const QJsonObject &invoice, QWidget *parent);
    QWidget *handsetContent(const QJsonObject &invoice, QWidget *parent);
    QWidget *actionSection(const QJsonObject &invoice, QWidget *parent);
    QWidget *handsetActionBar(QWidget *parent);
    QWidget *conflictBanner(QWidget *parent);
    QWidget *activitySection(QWidget *parent);
    void revealConflictBanner();
    QWidget *notFound(QWidget *parent, bool withRetry);
    std::function<void()> handlerFor(const QString &id);
    bool companySmallBusiness(const QJsonObject &invoice) const;
    bool isTaxFreeInvoice(const QJsonObject &invoice) const;

    AppController &m_controller;
    qint64 m_invoiceId;
    bool m_openHeaderDialogAfterCreate;
    bool m_openSendDialogAfterCreate;

    std::optional<QJsonObject> m_invoice;
    std::optional<QJsonObject> m_linkedCustomer;
    // Counts the loads, so that a linked customer found for an older load is dropped.
    int m_invoiceSerial = 0;
    // Counts the loads, so that only the newest one decides what is shown.
    int m_loadSerial = 0;
    bool m_loading = true;
    bool m_sending = false;
    bool m_savingLines = false;
    std::optional<QList<InvoiceLineDraft>> m_pendingLineDrafts;
    // The version of the invoice the kept edits were made on.
    std::optional<qint64> m_pendingLinesVersion;
    bool m_conflict = false;
    bool m_reloadingAfterConflict = false;
    bool m_sendDialogOpened = false;
    bool m_headerDialogOpened = false;
    int m_loadGeneration = 0;
    std::optional<AcceptedDelivery> m_acceptedDelivery;
    bool m_finalizedDuringSend = false;
    DocumentIdempotencyKeys m_keys;

    bool m_handset = false;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_frame;
    QPointer<EntityActivitySection> m_activity;
    QPointer<QScrollArea> m_scroll;
    ViewportTracker *m_viewport;
};

} // namespace torvana

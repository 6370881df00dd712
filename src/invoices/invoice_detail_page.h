#pragma once

#include "documents/document_context_section.h"
#include "documents/document_detail_page.h"
#include "invoices/invoice_detail_actions.h"
#include "invoices/invoice_detail_lines.h"

namespace torvana {

// One saved invoice or credit note and what can be done with it: its summary, facts,
// amounts, relations, lines, last e-mail and activity, and the actions the service
// allows, from paying and sending to crediting and deleting. Desktop windows show the
// actions as tiles; narrower ones a main button, the PDF button and a sheet with the rest.
class InvoiceDetailPage : public DocumentDetailPage
{
    Q_OBJECT

public:
    InvoiceDetailPage(AppController &controller, qint64 invoiceId, bool openHeaderDialogAfterCreate = false,
                      bool openSendDialogAfterCreate = false, QWidget *parent = nullptr);
    ~InvoiceDetailPage() override;

    qint64 invoiceId() const { return documentId(); }
    const std::optional<QJsonObject> &invoice() const { return document(); }
    // Line edits whose save failed; the lines show them until a save or a reload settles them.
    const std::optional<QList<InvoiceLineDraft>> &pendingLineDrafts() const { return m_pendingLineDrafts; }
    // The actions the page offers for the shown invoice, in order.
    QList<InvoiceDetailAction> actions() const;

    // Line editing: each change is saved at once with the whole invoice.
    QCoro::Task<void> addInvoiceLine();
    QCoro::Task<void> editInvoiceLine(int index);
    QCoro::Task<void> moveInvoiceLine(int index, int delta);

protected:
    QCoro::Task<QJsonValue> fetchDocument() override;
    QString documentNumber(const QJsonObject &invoice) const override;
    QWidget *desktopContent(const QJsonObject &invoice, QWidget *parent) override;
    QWidget *handsetContent(const QJsonObject &invoice, QWidget *parent) override;
    QWidget *handsetActionBar(QWidget *parent) override;
    void addTopBarActions(PageTopBar *bar, bool handset) override;
    QCoro::Task<void> showMoreActions() override;
    void runStep(const QString &id) override;
    bool stepAvailable(const QString &id) const override;
    QStringList keyedSteps() const override;
    void documentLoaded(const QJsonObject &invoice) override;
    void loaded() override;
    QCoro::Task<bool> readyForStoredChange() override;
    DocumentEmailKind emailKind(const QJsonObject &invoice) const override;
    bool maySendEmail(const QJsonObject &invoice) const override;
    bool mayFinalizeForEmail(const QJsonObject &invoice) const override;
    QString emailAmount(const QJsonObject &invoice) const override;
    QString emailRecipient(const QJsonObject &invoice) const override;
    void previewForEmail(const QJsonObject &invoice) override;
    QString emailSentMessage(const QJsonObject &invoice, const QString &recipient,
                             const QString &note) const override;
    QCoro::Task<QJsonValue> finalizeDocument(KeyedRequestPtr request, QJsonObject invoice) override;
    ConfirmDialogSummaryData confirmSummary(const QJsonObject &invoice) const override;
    QWidget *createActivitySection(QWidget *parent) override;
    void reloadActivitySection(QWidget *section) override;
    InvoiceLineEditorSheetInputs lineSheetInputs(const QJsonObject &invoice,
                                                 const QList<InvoiceLineDraft> &lines,
                                                 int index) const override;

private:
    // The dialogs that open once after a create.
    void maybeOpenDialogsAfterCreate();
    QCoro::Task<void> editHeader(QJsonObject invoice);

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
    QCoro::Task<void> saveInvoiceLines(QList<InvoiceLineDraft> drafts, QString successMessage);
    // Before a change that works on the stored invoice: kept line edits that did not save are
    // dropped only when the user agrees. True when the change may go on.
    QCoro::Task<bool> confirmDropPendingLines();
    InvoiceLineControls lineControls(const QJsonObject &invoice);
    QJsonObject shownLinesInvoice(const QJsonObject &invoice) const;

    // Layout.
    DocumentContextSection::Options contextOptions(const QJsonObject &invoice);
    QWidget *actionSection(const QJsonObject &invoice, QWidget *parent);
    bool companySmallBusiness(const QJsonObject &invoice) const;
    bool isTaxFreeInvoice(const QJsonObject &invoice) const;

    bool m_openHeaderDialogAfterCreate;
    bool m_openSendDialogAfterCreate;

    std::optional<QList<InvoiceLineDraft>> m_pendingLineDrafts;
    // The version of the invoice the kept edits were made on.
    std::optional<qint64> m_pendingLinesVersion;
    bool m_sendDialogOpened = false;
    bool m_headerDialogOpened = false;
};

} // namespace torvana

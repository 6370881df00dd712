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

protected:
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
    void previewForEmail(const QJsonObject &invoice) override;
    ConfirmDialogSummaryData confirmSummary(const QJsonObject &invoice) const override;
    QWidget *createActivitySection(QWidget *parent) override;
    void reloadActivitySection(QWidget *section) override;
    InvoiceLineEditorSheetInputs lineSheetInputs(const QJsonObject &invoice,
                                                 const QList<InvoiceLineDraft> &lines,
                                                 int index) const override;
    bool linesEditable(const QJsonObject &invoice) const override;
    QList<InvoiceLineDraft> lineDrafts(const QJsonObject &invoice) const override;
    QJsonObject lineSaveRequest(const QJsonObject &invoice, const QList<InvoiceLineDraft> &drafts) const override;
    void lineSaveStarted(const QList<InvoiceLineDraft> &drafts) override;
    void lineSaveEnded(bool stored, bool conflict) override;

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

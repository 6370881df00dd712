#pragma once

#include "documents/document_detail_page.h"
#include "offers/offer_detail_rules.h"

namespace torvana {

// One saved offer and what can be done with it: its summary, customer, lines and activity,
// the actions the service allows (decide, finalise, unlock, send, PDF, turn into an
// invoice, duplicate, delete) and lines edited in place. Below 900 pixels the page shows
// cards with a bottom bar of at most two actions and a sheet with the rest.
class OfferDetailPage : public DocumentDetailPage
{
    Q_OBJECT

public:
    OfferDetailPage(AppController &controller, qint64 offerId, QWidget *parent = nullptr);
    ~OfferDetailPage() override;

    qint64 offerId() const { return documentId(); }
    const std::optional<QJsonObject> &offer() const { return document(); }
    QList<OfferDetailAction> actions() const;

protected:
    QWidget *desktopContent(const QJsonObject &offer, QWidget *parent) override;
    QWidget *handsetContent(const QJsonObject &offer, QWidget *parent) override;
    QWidget *handsetActionBar(QWidget *parent) override;
    void addTopBarActions(PageTopBar *bar, bool handset) override;
    QCoro::Task<void> showMoreActions() override;
    void runStep(const QString &id) override;
    QStringList keyedSteps() const override;
    void previewForEmail(const QJsonObject &offer) override;
    ConfirmDialogSummaryData confirmSummary(const QJsonObject &offer) const override;
    QWidget *createActivitySection(QWidget *parent) override;
    void reloadActivitySection(QWidget *section) override;
    InvoiceLineEditorSheetInputs
    lineSheetInputs(const QJsonObject &offer, const QList<InvoiceLineDraft> &lines, int index) const override;
    bool linesEditable(const QJsonObject &offer) const override;
    QList<InvoiceLineDraft> lineDrafts(const QJsonObject &offer) const override;
    QJsonObject lineSaveRequest(const QJsonObject &offer, const QList<InvoiceLineDraft> &drafts) const override;

private:
    QCoro::Task<void> editOffer();
    QCoro::Task<void> openLinkedCustomer();

    // Actions.
    QCoro::Task<void> setStatus(QString target);
    QCoro::Task<void> finalizeOffer();
    QCoro::Task<void> unlockOffer();
    QCoro::Task<void> previewPdf(QJsonObject offer);
    QCoro::Task<void> openPdf();
    void copyEmailTemplate();
    QCoro::Task<void> createInvoice();
    QCoro::Task<void> openConvertedInvoice();
    QCoro::Task<void> duplicateOffer();
    QCoro::Task<void> deleteOffer();

    // Lines.
    bool smallBusiness() const;
    bool taxFree(const QJsonObject &offer) const;

    // Layout.
    QWidget *summaryCard(const QJsonObject &offer, QWidget *parent);
    QWidget *actionSection(QWidget *parent);
    QWidget *linesSection(const QJsonObject &offer, QWidget *parent);
    QWidget *lineButtons(int index, int count, QWidget *parent);
    QWidget *handsetStatusCard(const QJsonObject &offer, QWidget *parent);
    QWidget *handsetFactsCard(const QJsonObject &offer, QWidget *parent);
    QWidget *handsetLinesCard(const QJsonObject &offer, QWidget *parent);
    QWidget *handsetTotalsCard(const QJsonObject &offer, QWidget *parent);
    QWidget *contextSection(const QJsonObject &offer, bool handset, QWidget *parent);
};

} // namespace torvana

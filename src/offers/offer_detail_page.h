#pragma once

#include "documents/document_idempotency_keys.h"
#include "documents/invoice_line_draft.h"
#include "documents/document_email.h"
#include "offers/offer_detail_rules.h"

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

// One saved offer and what can be done with it: its summary, customer, lines and activity,
// the actions the service allows (decide, finalise, unlock, send, PDF, turn into an
// invoice, duplicate, delete) and lines edited in place. Below 900 pixels the page shows
// cards with a bottom bar of at most two actions and a sheet with the rest.
class OfferDetailPage : public QWidget
{
    Q_OBJECT

public:
    OfferDetailPage(AppController &controller, qint64 offerId, QWidget *parent = nullptr);
    ~OfferDetailPage() override;

    qint64 offerId() const { return m_offerId; }
    const std::optional<QJsonObject> &offer() const { return m_offer; }
    const std::optional<QJsonObject> &linkedCustomer() const { return m_linkedCustomer; }
    bool isLoading() const { return m_loading; }
    bool isSavingLines() const { return m_savingLines; }
    bool isSendingEmail() const { return m_sendingEmail; }
    bool hasConflict() const { return m_conflict; }
    bool isHandsetLook() const { return m_handset; }
    QList<OfferDetailAction> actions() const;

    // Reads the offer and its latest e-mail; answers whether this load brought the offer.
    QCoro::Task<bool> load();
    // Runs the action of the list by its id, as its tile or sheet entry does.
    void runAction(const QString &id);
    QCoro::Task<void> reloadAfterConflict();

    // Line editing: each change is saved at once with the whole offer.
    QCoro::Task<void> addOfferLine();
    QCoro::Task<void> editOfferLine(int index);
    QCoro::Task<void> moveOfferLine(int index, int step);

private:
    struct PendingEmailResult
    {
        QJsonObject offer;
        QString recipient;
        QJsonObject answer;
    };

    QCoro::Task<void> resolveLinkedCustomer(QJsonObject offer);
    bool handleOfferConflict(const std::exception_ptr &failure);
    QCoro::Task<bool> runChange(std::function<QCoro::Task<QJsonValue>()> request, QString successMessage,
                                std::function<void()> settle = {});
    QCoro::Task<void> editOffer();
    QCoro::Task<void> openLinkedCustomer();

    // Actions.
    QCoro::Task<void> setStatus(QString target);
    QCoro::Task<void> finalizeOffer();
    QCoro::Task<void> unlockOffer();
    QCoro::Task<void> sendEmail();
    QCoro::Task<void> deliverOfferEmail(QJsonObject offerAtOpen, DocumentEmailRequest request);
    QCoro::Task<void> previewPdf(QJsonObject offer);
    QCoro::Task<void> openPdf();
    void copyEmailTemplate();
    QCoro::Task<void> createInvoice();
    QCoro::Task<void> openConvertedInvoice();
    QCoro::Task<void> duplicateOffer();
    QCoro::Task<void> deleteOffer();
    QCoro::Task<void> showMoreActions();
    std::function<void()> handlerFor(const QString &id);

    // Lines.
    bool startLineChange(const QJsonObject &offer);
    QList<InvoiceLineDraft> lineDrafts(const QJsonObject &offer) const;
    QCoro::Task<bool> openLineSheet(QJsonObject offer, std::shared_ptr<QList<InvoiceLineDraft>> drafts,
                                    int index, QString title);
    // Opens the sheet for the line until it is saved or cancelled; a failed save reopens it
    // with the edit.
    QCoro::Task<void> editLineUntilSaved(QJsonObject offer, std::shared_ptr<QList<InvoiceLineDraft>> drafts,
                                         int index, QString title, QString successMessage);
    // Answers whether the change was saved (a conflict or failure answers false).
    QCoro::Task<bool> saveOfferLines(QList<InvoiceLineDraft> drafts, QString successMessage);
    bool smallBusiness() const;
    bool taxFree(const QJsonObject &offer) const;

    // Layout.
    void rebuild();
    QWidget *buildDesktop();
    QWidget *buildHandset();
    QWidget *desktopContent(const QJsonObject &offer, QWidget *parent);
    QWidget *summaryCard(const QJsonObject &offer, QWidget *parent);
    QWidget *actionSection(QWidget *parent);
    QWidget *linesSection(const QJsonObject &offer, QWidget *parent);
    QWidget *lineButtons(int index, int count, QWidget *parent);
    QWidget *handsetContent(const QJsonObject &offer, QWidget *parent);
    QWidget *handsetStatusCard(const QJsonObject &offer, QWidget *parent);
    QWidget *handsetFactsCard(const QJsonObject &offer, QWidget *parent);
    QWidget *handsetLinesCard(const QJsonObject &offer, QWidget *parent);
    QWidget *handsetTotalsCard(const QJsonObject &offer, QWidget *parent);
    QWidget *handsetActionBar(QWidget *parent);
    QWidget *conflictBanner(QWidget *parent);
    QWidget *contextSection(const QJsonObject &offer, bool handset, QWidget *parent);
    QWidget *activitySection(QWidget *parent);
    QWidget *notFound(QWidget *parent, bool withRetry);

    AppController &m_controller;
    qint64 m_offerId;

    std::optional<QJsonObject> m_offer;
    std::optional<QJsonObject> m_linkedCustomer;
    // Counts the offers taken, so that a linked customer found for an older one is dropped.
    int m_offerSerial = 0;
    // Counts the loads, so that only the newest one decides what is shown.
    int m_loadSerial = 0;
    bool m_loading = true;
    bool m_savingLines = false;
    bool m_sendingEmail = false;
    bool m_finalizedDuringSend = false;
    std::optional<PendingEmailResult> m_pendingEmail;
    bool m_conflict = false;
    bool m_reloadingAfterConflict = false;
    int m_activityReloadToken = 0;
    DocumentIdempotencyKeys m_keys;

    bool m_handset = false;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_frame;
    QPointer<EntityActivitySection> m_activity;
    QPointer<QScrollArea> m_scroll;
    ViewportTracker *m_viewport;
};

} // namespace torvana

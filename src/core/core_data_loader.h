#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace torvana {

class AppController;
class SessionState;
struct CoreDataSnapshot;

// Named options of AppController::loadCoreData.
struct CoreLoadOptions
{
    bool silent = false;
    std::optional<qint64> preferredCompanyId;
};

// The selected company's core data (companies, the first page of invoices, offers
// and customers, counts, complete lists) and the state of loading it. Loads queue
// up behind each other; an answer for a session that has ended is dropped.
class CoreDataLoader : public QObject
{
    Q_OBJECT

public:
    CoreDataLoader(AppController &controller, SessionState &session);
    ~CoreDataLoader() override;

    bool loading() const { return m_loading; }
    int listGeneration() const { return m_listGeneration; }
    int revision() const { return m_revision; }
    // Identities of the invoice and offer lists a dashboard reads (the complete list when
    // loaded, else the first page): a new number whenever that list is replaced, never
    // shared with another list or controller of the process.
    quint64 invoiceListGeneration() const { return m_invoiceListGeneration; }
    quint64 offerListGeneration() const { return m_offerListGeneration; }
    const std::optional<QDateTime> &lastLoadAt() const { return m_lastLoadAt; }
    // The controller's data revision when the newest load was asked for: a load asked for
    // before an own change of the client cannot show it.
    quint64 askedAtDataRevision() const { return m_askedAtDataRevision; }
    const std::optional<qint64> &switchingCompanyId() const { return m_switchingCompanyId; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    const QList<QJsonObject> &companies() const { return m_companies; }
    const QList<QJsonObject> &invoices() const { return m_invoices; }
    const QList<QJsonObject> &offers() const { return m_offers; }
    const QList<QJsonObject> &customers() const { return m_customers; }
    const std::optional<qint64> &invoiceTotal() const { return m_invoiceTotal; }
    const std::optional<qint64> &offerTotal() const { return m_offerTotal; }
    const std::optional<qint64> &customerTotal() const { return m_customerTotal; }
    const std::optional<qint64> &overdueInvoiceTotal() const { return m_overdueInvoiceTotal; }
    qint64 serviceTemplateCount() const { return m_serviceTemplateCount; }
    const std::optional<QList<QJsonObject>> &allInvoices() const { return m_allInvoices; }
    const std::optional<QList<QJsonObject>> &allOffers() const { return m_allOffers; }

    std::optional<QJsonObject> selectedCompany() const;
    qint64 invoiceCount() const;
    qint64 offerCount() const;
    qint64 customerCount() const;
    qint64 overdueInvoiceCount() const;
    // Whether the last load is recent enough that a return to the foreground need not reload.
    bool isFresh(std::chrono::milliseconds maximumAge) const;

    // Queued behind every load already asked for; fails with this load's own failure.
    QCoro::Task<void> load(CoreLoadOptions options);
    QCoro::Task<void> switchCompany(qint64 companyId);

    void setLastError(QString text) { m_lastError = std::move(text); }
    // Forgets everything of the session that ended; running loads find their session gone.
    void clear();
    void dispose() { m_disposed = true; }

Q_SIGNALS:
    void changed();

private:
    friend struct AppControllerTestAccess;
    class LoadStep;

    QCoro::Task<void> run(CoreLoadOptions options);
    QCoro::Task<CoreDataSnapshot> fetchSnapshot(std::optional<qint64> preferredCompanyId);
    void apply(const CoreDataSnapshot &snapshot);
    QCoro::Task<void> loadCompleteLists(qint64 companyId, bool invoices, bool offers, int sessionGeneration);

    AppController &m_controller;
    SessionState &m_session;
    bool m_disposed = false;
    std::shared_ptr<LoadStep> m_loadChain;
    int m_listGeneration = 0;
    quint64 m_askedAtDataRevision = 0;
    std::optional<QDateTime> m_lastLoadAt;
    bool m_loading = false;
    std::optional<qint64> m_switchingCompanyId;
    std::optional<QString> m_lastError;
    QList<QJsonObject> m_companies;
    QList<QJsonObject> m_invoices;
    QList<QJsonObject> m_offers;
    QList<QJsonObject> m_customers;
    std::optional<qint64> m_invoiceTotal;
    std::optional<qint64> m_offerTotal;
    std::optional<qint64> m_customerTotal;
    std::optional<qint64> m_overdueInvoiceTotal;
    qint64 m_serviceTemplateCount = 0;
    std::optional<QList<QJsonObject>> m_allInvoices;
    std::optional<QList<QJsonObject>> m_allOffers;
    int m_revision = 0;
    quint64 m_invoiceListGeneration;
    quint64 m_offerListGeneration;
};

} // namespace torvana

#pragma once

#include "core/keyed_request.h"
#include "invoices/invoice_batch_send_row.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace torvana {

class AppController;

// "E-Mail-Adresse fehlt." or "Ungültige E-Mail-Adresse." for an address a batch row cannot
// send to; nothing for a usable one.
std::optional<QString> batchSendAddressError(const QString &text);
// The text a failed row shows for the failure.
QString batchSendRowError(const std::exception_ptr &failure);

// The batch e-mail without its widgets: the rows, the recipients' lookup and the run that
// finalises drafts and sends the invoices one after the other. The dialog shows it and
// calls close() when it goes; every step checks that before it changes anything.
class InvoiceBatchSendRun : public QObject
{
    Q_OBJECT

public:
    using Row = std::shared_ptr<InvoiceBatchSendRow>;

    InvoiceBatchSendRun(AppController &controller, const QList<QJsonObject> &invoices,
                        QObject *parent = nullptr);

    // In display order; the lookup puts rows without an address first.
    const QList<Row> &rows() const { return m_rows; }
    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }

    bool loadingRecipients() const { return m_loadingRecipients; }
    bool running() const { return m_running; }
    bool finished() const { return m_finished; }
    bool submitted() const { return m_submitted; }
    bool closed() const { return m_closed; }

    int sentCount() const;
    int failedCount() const;
    // Rows whose last attempt went without an answer.
    int unknownCount() const;
    int draftCount() const;
    // Finished rows over all rows, 0 without rows.
    double progressValue() const;

    QString countLabel() const;
    QString draftNotice() const;
    QString progressText() const;
    QString submitLabel() const;

    // Fills every row's address from its customer, else from the invoice, once all lookups
    // have ended; a failed lookup counts as none.
    QCoro::Task<void> prefillRecipients();
    // Sends all rows, or with retry the failed ones and those without an answer, one after
    // the other. An unusable address stops it before any request (addressesRejected()).
    QCoro::Task<void> run(bool retry = false);
    // The dialog has gone: nothing changes any more and the run ends after its request.
    void close();

signals:
    void changed();
    void addressesRejected();

private:
    // Answers whether the row failed because the session has ended.
    QCoro::Task<bool> sendRow(Row row);
    QCoro::Task<void> attemptRow(Row row);
    void setState(InvoiceBatchSendRow &row, BatchSendState state);
    // The invoice's kept e-mail request, the one its e-mail dialog takes too.
    KeyedRequestPtr emailRequest(qint64 invoiceId) const;

    AppController &m_controller;
    QList<Row> m_rows;
    QString m_message;
    bool m_loadingRecipients = true;
    bool m_running = false;
    bool m_finished = false;
    bool m_submitted = false;
    bool m_closed = false;
};

} // namespace torvana

#pragma once

#include "core/keyed_request.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// Where one invoice of a batch send stands; a row that was never part of a run has none.
// `unknown`: the last attempt's answer was lost; the service may have acted.
enum class BatchSendState { waiting, finalizing, sending, sent, failed, unknown };

// "Wartet", "Wird gesendet …" …
QString batchSendStateLabel(BatchSendState state);

// One invoice of the batch e-mail: what the row shows, its address, and the finalising key
// that lets a retry reach the service as the same request. The e-mail itself is the
// invoice's kept e-mail request of the controller, which its e-mail dialog shares.
struct InvoiceBatchSendRow
{
    explicit InvoiceBatchSendRow(QJsonObject invoice);

    // Replaced by the service's answer whenever the run reloads or finalises the invoice.
    QJsonObject invoice;
    QString customerName;
    QString amountText;
    QString email;
    std::optional<BatchSendState> state;
    std::optional<QString> error;
    // The row failed before: its invoice is reloaded before the next attempt.
    bool stale = false;

    qint64 id() const;
    bool draft() const;
    // The trimmed invoice number; empty without one.
    QString invoiceNumber() const;
};

} // namespace torvana

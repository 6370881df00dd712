#pragma once

#include "core/keyed_request.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// Where one invoice of a batch send stands; a row that was never part of a run has none.
enum class BatchSendState { waiting, finalizing, sending, sent, failed };

// "Wartet", "Wird gesendet …" …
QString batchSendStateLabel(BatchSendState state);

// One invoice of the batch e-mail: what the row shows, its address, and the keys that let
// a retry reach the service as the same request.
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
    // Lives from the first finalisation attempt until one succeeds.
    KeyedRequestPtr finalizeRequest;
    // Lives while the e-mail body stays the same text and no refusal dropped it.
    KeyedRequestPtr emailRequest;
    // The JSON text of the body the key was drawn for, and the same without the version.
    std::optional<QString> emailBody;
    std::optional<QString> emailContent;
    // The invoice that body was built from: a retry under the kept key sends that same body.
    QJsonObject emailInvoice;
    // The last attempt broke off or hit a gateway: the service may have sent the e-mail, so
    // a retry keeps the key even when the reload shows a newer version.
    bool deliveryUncertain = false;

    qint64 id() const;
    bool draft() const;
    // The trimmed invoice number; empty without one.
    QString invoiceNumber() const;
};

} // namespace torvana

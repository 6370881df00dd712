/*
 * Supplies the state labels of a batch row and reads its facts from the invoice's JSON. Name and
 * amount are formatted once, at construction; id, draft status and number are read anew at each
 * call, so they follow an invoice that a run has replaced.
 */
#include "invoices/invoice_batch_send_row.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"

namespace torvana {

QString batchSendStateLabel(BatchSendState state)
{
    switch (state) {
    case BatchSendState::waiting:
        return QStringLiteral("Wartet");
    case BatchSendState::finalizing:
        return QStringLiteral("Wird finalisiert …");
    case BatchSendState::sending:
        return QStringLiteral("Wird gesendet …");
    case BatchSendState::sent:
        return QStringLiteral("Gesendet");
    case BatchSendState::unknown:
        return QStringLiteral("Ohne Antwort");
    case BatchSendState::failed:
        break;
    }
    return QStringLiteral("Fehlgeschlagen");
}

// The argument is moved into `invoice`, and both texts then read that member. This needs `invoice`
// declared before them, since members initialise in declaration order.
InvoiceBatchSendRow::InvoiceBatchSendRow(QJsonObject invoiceMap)
    : invoice(std::move(invoiceMap)),
      customerName(asString(invoice.value(QStringLiteral("customerName")), QStringLiteral("Kunde"))),
      amountText(formatMoney(invoice.value(QStringLiteral("grossAmount")),
                             asString(invoice.value(QStringLiteral("currency")), QStringLiteral("EUR"))))
{
}

qint64 InvoiceBatchSendRow::id() const
{
    return asInt(invoice.value(QStringLiteral("id")));
}

bool InvoiceBatchSendRow::draft() const
{
    return documentContract(invoice).lifecycleStatus == QLatin1String("DRAFT");
}

QString InvoiceBatchSendRow::invoiceNumber() const
{
    return asString(invoice.value(QStringLiteral("invoiceNumber"))).trimmed();
}

} // namespace torvana

#include "invoices/invoice_header_edit_dialog.h"

namespace torvana {

// Interim: the dialog is not built yet, so the header stays as it is.
QCoro::Task<std::optional<InvoiceHeaderEditOutcome>> showInvoiceHeaderEditDialog(QWidget *, AppController &,
                                                                                 QJsonObject)
{
    co_return std::nullopt;
}

QJsonObject invoiceHeaderRequest(const QJsonObject &invoice, const QJsonObject &)
{
    return invoice;
}

} // namespace torvana

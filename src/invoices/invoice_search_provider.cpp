/*
 * Connects invoices to the command palette: the provider hands invoicePaletteHit to the shared
 * document search, which uses it to turn invoice JSON into a palette entry.
 */
#include "invoices/invoice_search_provider.h"

#include "documents/document_list_search.h"
#include "documents/invoice_status_rules.h"
#include "invoices/invoice_api.h"
#include "kit/page_directory.h"

namespace torvana {

PaletteSearchContribution invoiceSearchProvider()
{
    return documentSearchProvider(QStringLiteral("Rechnungen"), 10, DocumentCollection::invoices,
                                  invoicePaletteHit);
}

PaletteHit invoicePaletteHit(AppController &controller, const QJsonObject &invoice)
{
    const DocumentPaletteKind kind{
        QStringLiteral("invoice"), QStringLiteral("invoiceNumber"), QStringLiteral("Rechnung"),
        IconKind::receipt,
        [](AppController &owner, qint64 id) { return createInvoiceDetailPage(owner, id); }};
    // Label and tone come from the same status object, so the text and its colour agree.
    const InvoiceHeaderStatus status = invoiceSearchHitStatus(invoice);
    return documentPaletteHit(controller, invoice, kind, status.label, status.tone);
}

} // namespace torvana

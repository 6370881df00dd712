#include "invoices/invoice_search_provider.h"

#include "core/json_readers.h"
#include "documents/invoice_status_rules.h"
#include "invoices/invoice_api.h"
#include "kit/area_glyphs.h"
#include "kit/palette_search.h"

namespace torvana {

PaletteSearchContribution invoiceSearchProvider()
{
    PaletteSearchContribution provider;
    provider.group = QStringLiteral("Rechnungen");
    provider.order = 10;
    provider.search = [](AppController &controller, qint64 companyId, QString text) {
        return searchInvoices(controller, companyId, std::move(text), 5);
    };
    provider.hit = invoicePaletteHit;
    return provider;
}

PaletteHit invoicePaletteHit(AppController &controller, const QJsonObject &invoice)
{
    PaletteHit hit;
    const qint64 id = asInt(invoice.value(QStringLiteral("id")));
    hit.key = QStringLiteral("invoice-") + QString::number(id);
    hit.icon = Icon(IconKind::receipt);
    hit.title = asString(invoice.value(QStringLiteral("invoiceNumber")));
    if (hit.title.isEmpty())
        hit.title = QStringLiteral("Rechnung");
    hit.detail = asString(invoice.value(QStringLiteral("customerName")));
    hit.amount = paletteDocumentAmount(invoice);
    const InvoiceHeaderStatus status = invoiceSearchHitStatus(invoice);
    hit.statusLabel = status.label;
    hit.statusTone = status.tone;
    hit.isDocument = true;
    AppController *owner = &controller;
    hit.buildPage = [owner, id] { return createInvoiceDetailPage(*owner, id); };
    return hit;
}

} // namespace torvana

#pragma once

// Steps that several journeys take on the way to an invoice.

#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"

#include <QTest>

namespace torvana::test {

// "Neue Rechnung" from the command palette.
inline InvoiceEditorPage *openNewInvoice(JourneyRig &rig)
{
    if (!rig.chooseFromPalette(QStringLiteral("Neue Rechnung")))
        return nullptr;
    InvoiceEditorPage *page = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (page = rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page"))); }))
        return nullptr;
    return page;
}

// The invoice's page opened from its link and loaded; nothing when it does not come.
inline InvoiceDetailPage *openInvoiceByLink(JourneyRig &rig, qint64 id)
{
    rig.app->openLink(QStringLiteral("/dashboard/rechnungen/%1").arg(id));
    InvoiceDetailPage *page = nullptr;
    const bool opened = QTest::qWaitFor(
        [&] {
            page = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"));
            return page && !page->isLoading() && page->invoiceId() == id;
        },
        10000);
    return opened ? page : nullptr;
}

} // namespace torvana::test

#pragma once

// Steps that several journeys take on the way to an invoice.

#include "e2e/journey_rig.h"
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

} // namespace torvana::test

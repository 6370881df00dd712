#pragma once

// Steps that several journeys take on the way to an invoice.

#include "e2e/journey_rig.h"
#include "invoices/invoice_editor_page.h"

#include <QRegularExpression>
#include <QTest>

namespace torvana::test {

// "Neue Rechnung" from the command palette.
inline InvoiceEditorPage *openNewInvoice(JourneyRig &rig)
{
    QTest::keyClick(rig.app.get(), Qt::Key_K, Qt::ControlModifier);
    if (!QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("command-palette-field")); }))
        return nullptr;
    rig.type(QStringLiteral("command-palette-field"), QStringLiteral("Neue Rechnung"));
    QWidget *action = nullptr;
    QTest::qWaitFor([&] {
        const QRegularExpression key(QStringLiteral("^command-palette-row-action-.*Neue Rechnung$"));
        for (QWidget *row : rig.app->findChildren<QWidget *>(key)) {
            if (row->isVisible())
                action = row;
        }
        return action != nullptr;
    });
    if (!action)
        return nullptr;
    QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
    InvoiceEditorPage *page = nullptr;
    QTest::qWaitFor(
        [&] { return (page = rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page"))); });
    return page;
}

} // namespace torvana::test

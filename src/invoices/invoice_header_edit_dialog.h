#pragma once

#include <QJsonObject>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace torvana {

class AppController;

// What the header dialog ended with: the saved invoice, or a conflict the caller handles.
struct InvoiceHeaderEditOutcome
{
    bool conflict = false;
    std::optional<QJsonObject> invoice;
};

// Edits the header of a saved invoice and saves it with one PUT; nothing when the user
// left without saving or nothing changed.
QCoro::Task<std::optional<InvoiceHeaderEditOutcome>>
showInvoiceHeaderEditDialog(QWidget *context, AppController &controller, QJsonObject invoice);

// The PUT body: the invoice's version, amounts, status and lines with the edited header.
QJsonObject invoiceHeaderRequest(const QJsonObject &invoice, const QJsonObject &header);

} // namespace torvana

#pragma once

#include <QJsonObject>
#include <QStringList>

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

// One stored line as the header save sends it back, unchanged.
QJsonObject invoiceHeaderLineRequest(const QJsonObject &line);

// The currencies the dialog offers; a current one outside them comes first.
QStringList invoiceHeaderCurrencyChoices(const QString &current);

// The trimmed, upper-cased currency; "EUR" when the invoice names none.
QString invoiceHeaderCurrency(const QJsonValue &value);

// Field rules of the dialog: a message when the text is not acceptable.
std::optional<QString> validateInvoiceHeaderEmail(const QString &text);
std::optional<QString> validateInvoiceHeaderRequired(const QString &text, const QString &message);

} // namespace torvana

#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace torvana::demo {

// What the service derives from a stored invoice or offer on the day it answers:
// the effective status, overdue days, allowed actions, and the list filters.
namespace DemoDocuments {

// The stored invoice with "lifecycleStatus", "effectiveStatus", "overdueDays" and "allowedActions".
QJsonObject invoiceView(const QJsonObject &invoice, const QDate &today);
bool isOpenInvoice(const QJsonObject &invoice);
bool isOverdueInvoice(const QJsonObject &invoice, const QDate &today);
// The statuses an invoice list may be filtered by.
const QStringList &invoiceStatusFilters();
bool invoiceMatchesStatus(const QJsonObject &invoice, const QString &status, const QDate &today);
// What the invoice still owes after what was paid: "openAmount" follows "grossAmount" and "paidAmount".
void settleOpenAmount(QJsonObject &invoice);
// Sets the invoice's payment status with everything that follows from it: its lifecycle status,
// what is paid and open, and the day it was paid. The last part payment ("partPaymentAmount")
// stays on record apart from the status, so partly paid again shows it again.
void applyPaymentStatus(QJsonObject &invoice, const QString &paymentStatus, const QDate &today);
// A credit note's lines: each line of the credited invoice with the opposite quantity and amounts.
QJsonArray creditNoteLines(const QJsonArray &invoiceLines);

QJsonObject offerView(const QJsonObject &offer, const QDate &today);
QString offerEffectiveStatus(const QJsonObject &offer, const QDate &today);
const QStringList &offerStatusFilters();
const QStringList &offerValidityFilters();
bool offerMatchesValidity(const QJsonObject &offer, const QString &validity, const QDate &today);

} // namespace DemoDocuments

} // namespace torvana::demo

#pragma once

#include <QDate>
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

QJsonObject offerView(const QJsonObject &offer, const QDate &today);
QString offerEffectiveStatus(const QJsonObject &offer, const QDate &today);
const QStringList &offerStatusFilters();
const QStringList &offerValidityFilters();
bool offerMatchesValidity(const QJsonObject &offer, const QString &validity, const QDate &today);


} // namespace DemoDocuments

} // namespace torvana::demo

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace torvana {

// The invoice export for German spreadsheets as a file's bytes: one row per invoice, in the
// order given.
QByteArray invoicesCsvFile(const QList<QJsonObject> &invoices);
// The payment column: empty for credit notes, drafts and cancelled invoices.
QString invoicePaymentStatusText(const QJsonObject &invoice);
// "rechnungen-2024.csv", or "rechnungen-alle.csv" for every year.
QString invoicesCsvFileName(const QString &year);

} // namespace torvana

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

class AppController;

// The export page's service calls. Without a company the query names none, so the service
// answers for all of the user's companies.

// Every invoice and every customer of the scope (at most 50 pages of 100 each).
QCoro::Task<QList<QJsonObject>> fetchExportInvoices(AppController &controller,
                                                    std::optional<qint64> companyId);
QCoro::Task<QList<QJsonObject>> fetchExportCustomers(AppController &controller,
                                                     std::optional<qint64> companyId);
// The ZIP of the year's invoice PDFs, as the service sends it.
QCoro::Task<QByteArray> fetchInvoiceYearArchive(AppController &controller, int year,
                                                std::optional<qint64> companyId);
// The scope's customers as one vCard file, as the service sends it.
QCoro::Task<QByteArray> fetchCustomerVcards(AppController &controller, std::optional<qint64> companyId);

} // namespace torvana

/*
 * Forwards the export page's requests to the controller and the account area. Both list calls take
 * their scope from one query builder and share one page limit, so the invoice and customer
 * previews cover the same companies. The two file calls hand their arguments on unchanged.
 */
#include "tools/export_api.h"

#include "auth/account_api.h"
#include "core/app_controller.h"
#include "core/core_data_api.h"

namespace torvana {

namespace {

constexpr int kExportMaxPages = 50;

QueryMap exportCompanyQuery(const std::optional<qint64> &companyId)
{
    QueryMap query;
    // Company 7 becomes companyId=7. An empty optional adds no key at all, which differs from
    // sending the key with a zero or an empty value.
    if (companyId)
        query.insert(QStringLiteral("companyId"), QString::number(*companyId));
    return query;
}

} // namespace

QCoro::Task<QList<QJsonObject>> fetchExportInvoices(AppController &controller,
                                                    std::optional<qint64> companyId)
{
    return controller.requestAllPages(invoicesPath(), exportCompanyQuery(companyId), kExportMaxPages);
}

QCoro::Task<QList<QJsonObject>> fetchExportCustomers(AppController &controller,
                                                     std::optional<qint64> companyId)
{
    return controller.requestAllPages(customersPath(), exportCompanyQuery(companyId), kExportMaxPages);
}

// The account area owns the two export endpoints; the export page asks through it.
QCoro::Task<QByteArray> fetchInvoiceYearArchive(AppController &controller, int year,
                                                std::optional<qint64> companyId)
{
    return exportInvoiceYear(controller, year, companyId);
}

QCoro::Task<QByteArray> fetchCustomerVcards(AppController &controller, std::optional<qint64> companyId)
{
    return exportCustomerContacts(controller, companyId);
}

} // namespace torvana

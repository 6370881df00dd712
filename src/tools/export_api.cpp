#include "tools/export_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"

namespace torvana {

namespace {

const QString kInvoiceYearArchivePath = QStringLiteral("/api/invoices/export/year");
const QString kCustomerVcardPath = QStringLiteral("/api/customers/export/vcf");
constexpr int kExportMaxPages = 50;

QueryMap exportCompanyQuery(const std::optional<qint64> &companyId)
{
    QueryMap query;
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

QCoro::Task<QByteArray> fetchInvoiceYearArchive(AppController &controller, int year,
                                                std::optional<qint64> companyId)
{
    QueryMap query = exportCompanyQuery(companyId);
    query.insert(QStringLiteral("year"), QString::number(year));
    const RequestOptions options = RequestOptions().withQuery(query);
    co_return co_await controller.requestBytes(QStringLiteral("GET"), kInvoiceYearArchivePath, options);
}

QCoro::Task<QByteArray> fetchCustomerVcards(AppController &controller, std::optional<qint64> companyId)
{
    const RequestOptions options = RequestOptions().withQuery(exportCompanyQuery(companyId));
    co_return co_await controller.requestBytes(QStringLiteral("GET"), kCustomerVcardPath, options);
}

} // namespace torvana

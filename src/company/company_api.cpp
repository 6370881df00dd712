#include "company/company_api.h"

#include "core/core_data_api.h"
#include "core/json_readers.h"

namespace torvana {

QCoro::Task<QList<QJsonObject>> listCompanies(AppController &controller)
{
    // The same list the core load reads; core owns its endpoint.
    const QJsonValue answer = co_await fetchCompanies(controller);
    co_return pageContent(answer);
}

} // namespace torvana

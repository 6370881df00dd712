#include "offers/offer_api.h"

#include "core/core_data_api.h"
#include "core/json_readers.h"

namespace torvana {

QCoro::Task<QList<QJsonObject>> searchOffers(AppController &controller, qint64 companyId, QString term,
                                             int limit)
{
    ListPageQuery query;
    query.companyId = companyId;
    query.page = 0;
    query.size = limit;
    query.search = term;
    const QJsonValue answer = co_await fetchOfferPage(controller, query, OfferOrder::unordered);
    co_return pageContent(answer);
}

} // namespace torvana

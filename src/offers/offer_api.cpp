#include "offers/offer_api.h"

#include "core/core_data_api.h"
#include "core/json_readers.h"
#include "invoices/invoice_api.h"

namespace torvana {

QCoro::Task<QList<QJsonObject>> searchOffers(AppController &controller, qint64 companyId, QString term,
                                             int limit)
{
    const ListPageQuery query = searchPageQuery(companyId, term, limit);
    const QJsonValue answer = co_await fetchOfferPage(controller, query, OfferOrder::unordered);
    co_return pageContent(answer);
}

QCoro::Task<QString> improveOfferLineDetails(AppController &controller, QString description,
                                             QString serviceDetails, QString documentContext)
{
    const QString kind = QStringLiteral("OFFER_LINE");
    co_return co_await improveDocumentLineDetails(controller, description, serviceDetails, kind,
                                                  documentContext);
}

} // namespace torvana

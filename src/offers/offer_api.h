#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The company's offers the service finds for the search term: the first page of `limit`.
QCoro::Task<QList<QJsonObject>> searchOffers(AppController &controller, qint64 companyId, QString term,
                                             int limit);

// New service details for an offer line, written by the service's text improvement.
QCoro::Task<QString> improveOfferLineDetails(AppController &controller, QString description,
                                             QString serviceDetails, QString documentContext);

} // namespace torvana

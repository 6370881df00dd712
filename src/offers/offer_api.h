#pragma once

#include <QJsonObject>
#include <QJsonValue>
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

// One stored offer.
QCoro::Task<QJsonValue> fetchOffer(AppController &controller, qint64 offerId);
// Creates an offer; the key makes a repeated request after a lost answer no second offer.
QCoro::Task<QJsonValue> createOffer(AppController &controller, QJsonObject body, QString idempotencyKey);
// Saves a stored offer; the body names the version it was edited from (409 when stale).
QCoro::Task<QJsonValue> updateOffer(AppController &controller, qint64 offerId, QJsonObject body);

} // namespace torvana

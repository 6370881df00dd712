#pragma once

#include "core/keyed_request.h"
#include "core/request_options.h"
#include "documents/document_api.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The offer list and search are the documents' shared calls (`documents/document_api.h`).

// The kept request of an offer's status, shared by its list and detail pages (without a key: the
// version keeps a repeat from counting twice).
KeyedRequestPtr offerStatusRequest(AppController &controller, qint64 offerId);
// Marks the offer ACCEPTED or DECLINED, with its version; the answer is the changed offer.
QCoro::Task<QJsonValue> updateOfferStatus(AppController &controller, KeyedRequestPtr request,
                                          QJsonObject offer, QString status);

// The public view of an offer by its link token, for someone without an account: none of
// these three calls carries the signed-in user's token.
QCoro::Task<QJsonValue> fetchPublicOffer(AppController &controller, QString token);
QCoro::Task<QByteArray> fetchPublicOfferPdf(AppController &controller, QString token);
// The kept request of the decision on one offer link: a decision whose answer was lost is
// repeated unchanged before any other goes out for that link.
KeyedRequestPtr publicOfferDecisionRequest(AppController &controller, const QString &token);
// Accepts or declines ("ACCEPT", "DECLINE") under the given name through the kept request;
// while it is held, its first decision and name go out again whatever is passed. The answer
// is the new public view.
QCoro::Task<QJsonValue> sendPublicOfferDecision(AppController &controller, KeyedRequestPtr request,
                                                QString token, QString decision, QString name);

// New service details for an offer line, written by the service's text improvement.
QCoro::Task<QString> improveOfferLineDetails(AppController &controller, QString description,
                                             QString serviceDetails, QString documentContext);

// The offer wizard's catalogue of trades, their works, questions and clarification points.
QCoro::Task<QJsonValue> fetchOfferWizardCatalog(AppController &controller);
// The lines and closing text the service proposes for the wizard's answers.
QCoro::Task<QJsonValue> requestOfferWizardDraft(AppController &controller, QJsonObject body);

// Reading, creating and saving an offer are the documents' shared calls
// (`documents/document_api.h`).

// The detail page's steps on a stored offer. Each names the version the offer was read at;
// the keyed ones answer a repeated request after a lost answer without doing it twice.
QCoro::Task<QJsonValue> finalizeOffer(AppController &controller, KeyedRequestPtr request, QJsonObject offer);
QCoro::Task<QJsonValue> unlockOffer(AppController &controller, KeyedRequestPtr request, QJsonObject offer);
// Makes an invoice draft from the offer; the answer is the new invoice.
QCoro::Task<QJsonValue> convertOfferToInvoice(AppController &controller, KeyedRequestPtr request,
                                              QJsonObject offer);
QCoro::Task<QByteArray> fetchOfferPdf(AppController &controller, qint64 offerId);
QCoro::Task<void> deleteOffer(AppController &controller, qint64 offerId);
// The PDF of the form as it stands, whether or not the offer is stored: a "pdfDataUrl" answer.
QCoro::Task<QJsonValue> previewOfferPdf(AppController &controller, QJsonObject body);

} // namespace torvana

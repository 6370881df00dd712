/*
 * Sends the offer requests: status changes, the wizard, the public link, line texts, the steps of
 * an offer, PDFs and deletion. Status changes, offer steps and public decisions go through
 * sendKeyed() with a request object that the caller passes in; the other calls are sent without
 * one. The coroutines take their data by value, so it survives suspension, but the controller is
 * held by reference and must outlive each task.
 */
#include "offers/offer_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/json_readers.h"
#include "core/request_options.h"
#include "documents/document_api.h"
#include "documents/document_contract.h"

#include <QUrl>

namespace torvana {

KeyedRequestPtr offerStatusRequest(AppController &controller, qint64 offerId)
{
    // The name holds the offer's id and the action, so a status change is kept apart from those of
    // other offers. The result is meant for updateOfferStatus().
    return keptRequest(controller, keptActionName(KeptEntity::offer, offerId, KeptAction::status));
}

QCoro::Task<QJsonValue> updateOfferStatus(AppController &controller, KeyedRequestPtr request,
                                          QJsonObject offer, QString status)
{
    const QString path =
        documentRecordPath(DocumentCollection::offers, asInt(offer.value(QStringLiteral("id")))) +
        QStringLiteral("/status");
    QJsonObject change;
    change.insert(QStringLiteral("status"), status);
    // The body is built from the whole offer together with the change, so pass the offer as it was
    // last loaded and not just its id.
    const QJsonObject body = documentMutationBody(offer, change);
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("PATCH"), path, body);
}

QCoro::Task<QJsonValue> fetchOfferWizardCatalog(AppController &controller)
{
    const RequestOptions options;
    co_return co_await controller.request(QStringLiteral("GET"), QStringLiteral("/api/offer-wizard/catalog"),
                                          options);
}

QCoro::Task<QJsonValue> requestOfferWizardDraft(AppController &controller, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(std::move(body));
    co_return co_await controller.request(QStringLiteral("POST"), QStringLiteral("/api/offer-wizard/draft"),
                                          options);
}

namespace {

// The link token is data from outside: it stays one path segment whatever it holds.
QString publicOfferPath(const QString &token)
{
    // The encoding leaves only letters, digits and "-", ".", "_", "~" as they are: "a/b?c" becomes
    // "a%2Fb%3Fc". The result is plain ASCII, so reading it as Latin-1 loses nothing.
    return QStringLiteral("/api/offers/status/") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

} // namespace

QCoro::Task<QJsonValue> fetchPublicOffer(AppController &controller, QString token)
{
    // The token in the path names the offer, so the request goes out without the user's sign-in.
    const RequestOptions options = RequestOptions().unauthenticated();
    co_return co_await controller.request(QStringLiteral("GET"), publicOfferPath(token), options);
}

QCoro::Task<QByteArray> fetchPublicOfferPdf(AppController &controller, QString token)
{
    const RequestOptions options = RequestOptions().unauthenticated();
    // Asks for raw bytes, since the answer is the PDF itself and not JSON.
    co_return co_await controller.requestBytes(QStringLiteral("GET"),
                                               publicOfferPath(token) + QStringLiteral("/pdf"), options);
}

KeyedRequestPtr publicOfferDecisionRequest(AppController &controller, const QString &token)
{
    // The link's request: a sign-in or sign-out meanwhile leaves it alone.
    return keptRequest(controller, keptPublicDecisionName(token));
}

QCoro::Task<QJsonValue> sendPublicOfferDecision(AppController &controller, KeyedRequestPtr request,
                                                QString token, QString decision, QString name)
{
    QJsonObject body;
    body.insert(QStringLiteral("decision"), decision);
    // Surrounding blanks are dropped, so a name of blanks alone is sent as an empty string.
    body.insert(QStringLiteral("name"), name.trimmed());
    // Sent as true in every case; nothing here asks the customer, so the caller must have the
    // confirmation before calling.
    body.insert(QStringLiteral("confirmed"), true);
    const QString path = publicOfferPath(token) + QStringLiteral("/decision");
    // The keyed request needs the same option as the plain reads of the link, or it would differ
    // from them in how it signs in.
    const RequestOptions extra = RequestOptions().unauthenticated();
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("POST"), path, body, extra);
}

QCoro::Task<QString> improveOfferLineDetails(AppController &controller, QString description,
                                             QString serviceDetails, QString documentContext)
{
    const QString kind = QStringLiteral("OFFER_LINE");
    // Awaited here instead of handing back the inner task, so the strings stay alive in this
    // coroutine until the inner one is done.
    co_return co_await improveDocumentLineDetails(controller, description, serviceDetails, kind,
                                                  documentContext);
}

namespace {

QString offerApiPath(qint64 offerId)
{
    return documentRecordPath(DocumentCollection::offers, offerId);
}

} // namespace

namespace {

// A POST on a step of the offer with only its version, as the keyed request: a held
// request repeats the version it first carried.
QCoro::Task<QJsonValue> postOfferStep(AppController &controller, KeyedRequestPtr request, QJsonObject offer,
                                      QString step)
{
    // The step becomes the last path segment: for "finalize" it is the offer's own path followed
    // by "/finalize".
    const QString path = offerApiPath(asInt(offer.value(QStringLiteral("id")))) + QLatin1Char('/') + step;
    // The empty object means that no field of the offer is changed by the request itself.
    const QJsonObject body = documentMutationBody(offer, QJsonObject());
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("POST"), path, body);
}

} // namespace

QCoro::Task<QJsonValue> finalizeOffer(AppController &controller, KeyedRequestPtr request, QJsonObject offer)
{
    // Request and offer are moved on and must not be used here afterwards.
    co_return co_await postOfferStep(controller, std::move(request), std::move(offer),
                                     QStringLiteral("finalize"));
}

QCoro::Task<QJsonValue> unlockOffer(AppController &controller, KeyedRequestPtr request, QJsonObject offer)
{
    co_return co_await postOfferStep(controller, std::move(request), std::move(offer),
                                     QStringLiteral("unlock"));
}

QCoro::Task<QJsonValue> convertOfferToInvoice(AppController &controller, KeyedRequestPtr request,
                                              QJsonObject offer)
{
    // The step is named for its result, "invoice", and the reply is passed back as it comes.
    co_return co_await postOfferStep(controller, std::move(request), std::move(offer),
                                     QStringLiteral("invoice"));
}

QCoro::Task<QJsonValue> previewOfferPdf(AppController &controller, QJsonObject body)
{
    // A preview is a POST only because it carries a body; the option marks it as one that changes
    // no data. Unlike fetchOfferPdf(), it returns JSON despite its path.
    const RequestOptions options = RequestOptions().withBody(body).withoutDataChange();
    co_return co_await controller.request(QStringLiteral("POST"),
                                          offersPath() + QStringLiteral("/preview/pdf"), options);
}

QCoro::Task<QByteArray> fetchOfferPdf(AppController &controller, qint64 offerId)
{
    co_return co_await controller.requestBytes(QStringLiteral("GET"),
                                               offerApiPath(offerId) + QStringLiteral("/pdf"));
}

QCoro::Task<void> deleteOffer(AppController &controller, qint64 offerId)
{
    // Only the id is sent, with no version and no keyed request. The reply is dropped, but an
    // exception from the request still reaches whoever awaits this task.
    co_await controller.request(QStringLiteral("DELETE"), offerApiPath(offerId));
}

} // namespace torvana

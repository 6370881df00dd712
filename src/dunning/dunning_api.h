#pragma once

#include "core/keyed_request.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The customer's dunning notices: the first page of 100, in the service's order.
QCoro::Task<QList<QJsonObject>> fetchCustomerDunningNotices(AppController &controller, qint64 customerId);
// The company's dunning notices, all pages up to 5 of 100, in the service's order.
QCoro::Task<QList<QJsonObject>> fetchCompanyDunningNotices(AppController &controller, qint64 companyId);
// The letter of a notice as PDF bytes.
QCoro::Task<QByteArray> fetchDunningNoticePdf(AppController &controller, qint64 noticeId);

// The overdue invoices of the company that can be dunned, in the service's order.
QCoro::Task<QList<QJsonObject>> fetchDunningCandidates(AppController &controller, qint64 companyId);
// The candidate of one invoice, as the dunning dialog is opened with it.
QCoro::Task<QJsonObject> fetchDunningCandidate(AppController &controller, qint64 invoiceId);
// The e-mail a notice with this body would send; never creates anything.
QCoro::Task<QJsonObject> previewDunningEmail(AppController &controller, QJsonObject body);
// The letter a notice with this body would carry, as PDF bytes.
QCoro::Task<QByteArray> previewDunningPdf(AppController &controller, QJsonObject body);
// The kept request of an invoice's notice, shared by the dunning dialog and bulk dunning: a
// notice whose answer was lost goes out again unchanged, in a run, a retry or the next opening.
KeyedRequestPtr dunningNoticeRequest(AppController &controller, qint64 invoiceId);
// The kept request of a claim's notice (by its stored notice; the one new claim otherwise).
KeyedRequestPtr dunningClaimRequest(AppController &controller, std::optional<qint64> noticeId);
// Whether an invoice's notice is without an answer (a look-up: it keeps nothing).
bool isDunningNoticeHeld(AppController &controller, qint64 invoiceId);
// That notice's held request, whose note says what became of it; none when it is not held.
KeyedRequestPtr heldDunningNoticeRequest(AppController &controller, qint64 invoiceId);

// Creates the notice (and sends it with delivery "EMAIL") as the keyed request, so that
// the service recognises a repeated attempt.
QCoro::Task<QJsonObject> createDunningNotice(AppController &controller, KeyedRequestPtr request,
                                             QJsonObject body);

} // namespace torvana

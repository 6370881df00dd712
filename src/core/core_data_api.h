#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

class AppController;

// The service calls the controller itself makes, each endpoint with its path,
// order and query keys spelled here once. Areas that need the same endpoint
// (a search is a list with a search term) call these instead of spelling it again.

// One page of a company's list. Empty texts and an absent page are not sent. Built as
// a local and filled in: not an aggregate, so that no braced temporary of it can end up
// inside a co_await expression, which GCC 12 destroys twice.
struct ListPageQuery
{
    ListPageQuery() {}

    qint64 companyId = 0;
    std::optional<int> page;
    int size = 100;
    QString search;
    QString status;
};

// The first page of `limit` records the service finds for the search term.
ListPageQuery searchPageQuery(qint64 companyId, const QString &term, int limit);

enum class InvoiceOrder { unordered, newestFirst, dueFirst };
enum class OfferOrder { unordered, newestFirst };
enum class CustomerOrder { unordered, byLastName };

// The account's companies (the first 50).
QCoro::Task<QJsonValue> fetchCompanies(AppController &controller);
QCoro::Task<QJsonValue> fetchInvoicePage(AppController &controller, ListPageQuery query, InvoiceOrder order);
QCoro::Task<QJsonValue> fetchOfferPage(AppController &controller, ListPageQuery query, OfferOrder order);
QCoro::Task<QJsonValue> fetchCustomerPage(AppController &controller, ListPageQuery query,
                                          CustomerOrder order);
// Every page (up to maxPages of 100) of the company's customers the service finds for the
// search term.
QCoro::Task<QList<QJsonObject>> fetchCustomerPages(AppController &controller, qint64 companyId,
                                                   QString search, int maxPages);
// The customers' collection; a customer's own path is this, "/" and its id.
const QString &customersPath();
// The invoices' collection; an invoice's own path is this, "/" and its id.
const QString &invoicesPath();
// The offers' collection; an offer's own path is this, "/" and its id.
const QString &offersPath();
// The first overdue invoice of the company; the page's total is the overdue count.
QCoro::Task<QJsonValue> fetchOverdueInvoiceCount(AppController &controller, qint64 companyId);
// The company's service templates; the catalogue's own calls add their query and body.
const QString &serviceTemplatesPath();
// A one-item page of the company's service templates; its total is their count.
QCoro::Task<QJsonValue> fetchServiceTemplateCount(AppController &controller, qint64 companyId);
// Every invoice or offer of the company, newest first, read page by page.
QCoro::Task<QList<QJsonObject>> fetchAllInvoices(AppController &controller, qint64 companyId);
QCoro::Task<QList<QJsonObject>> fetchAllOffers(AppController &controller, qint64 companyId);
// Every invoice or offer of the company in the service's own order, at most maxPages of 100.
QCoro::Task<QList<QJsonObject>> fetchCompanyInvoicePages(AppController &controller, qint64 companyId,
                                                         int maxPages);
QCoro::Task<QList<QJsonObject>> fetchCompanyOfferPages(AppController &controller, qint64 companyId,
                                                       int maxPages);

// The signed-in user's own resource; the account's calls add their sub-paths and methods.
const QString &currentUserPath();
// The signed-in user as the service knows them now.
QCoro::Task<QJsonValue> fetchCurrentUser(AppController &controller);
// Ends a demo account's session on the service.
QCoro::Task<void> endDemoSession(AppController &controller);
QCoro::Task<void> postPresenceHeartbeat(AppController &controller);

} // namespace torvana

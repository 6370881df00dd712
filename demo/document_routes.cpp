/*
 * Answers the requests that list and show invoices and offers, serve an invoice as PDF and mark an
 * offer as accepted or declined. registerDocumentRoutes binds the handlers to the service's store,
 * where they read and change the records. A handler passes a refusal slot to its readers and
 * returns that refusal when one of them yields nothing. The lists filter and sort stored records
 * first and turn them into views separately, under a key that lets the same list be reused.
 * Changing an offer checks path, body, version and state before it writes the history entry and
 * the new record.
 */
#include "demo/demo_document_pdf.h"
#include "demo/demo_documents.h"
#include "demo/demo_history.h"
#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"
#include "demo/document_save.h"

#include <QLocale>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

// An optional filter key whose value must be one of `allowed`; "ALL" when absent.
std::optional<QString> readFilter(const DemoRequest &request, const QString &key, const QStringList &allowed,
                                  std::optional<DemoAnswer> &refusal)
{
    if (!request.hasQuery(key))
        return QStringLiteral("ALL");
    // Trimmed and upper-cased before the lookup, so " paid " is compared as "PAID". The values in
    // `allowed` must therefore be upper case.
    const QString value = request.queryValue(key).trimmed().toUpper();
    if (!allowed.contains(value)) {
        // An empty result comes with `refusal` set, so a caller may test `refusal` alone before it
        // dereferences the filter.
        refusal = DemoAnswer::validation({{key, QStringLiteral("Unbekannter Filter „%1“.").arg(value)}});
        return std::nullopt;
    }
    return value;
}

// Writes the gross amount with two decimals and a decimal comma, 99.5 as "99,50", so that a search
// can match the amount as text. A missing amount reads as 0 and gives "0,00".
QString amountText(const QJsonObject &document)
{
    static const QLocale austria(QLocale::German, QLocale::Austria);
    return austria.toString(document.value(QStringLiteral("grossAmount")).toDouble(), 'f', 2);
}

// Without a year the condition holds for every document. With one, a missing or unreadable date
// counts as year 0 and so does not match 2024.
bool inYear(const QJsonObject &document, const QString &dateKey, const std::optional<int> &year)
{
    return !year || QDate::fromString(document.value(dateKey).toString(), Qt::ISODate).year() == *year;
}

QString optionalText(const std::optional<int> &number)
{
    return number ? QString::number(*number) : QString();
}

// Joins the ids in the order given: 3 and 7 become "3,7". The comma keeps them apart from the
// single id 37.
QString documentListCompanyKey(const QList<qint64> &companyIds)
{
    QStringList ids;
    for (const qint64 id : companyIds)
        ids.append(QString::number(id));
    return ids.join(QLatin1Char(','));
}

// Lists invoices across a list of companies, where listOffers takes a single one. Companies and
// query are checked one by one, then the filters are read and `refusal` is tested once for them
// together.
DemoAnswer listInvoices(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QList<qint64>> companyIds = DemoListQuery::readCompanies(request, store, refusal);
    if (!companyIds)
        return *refusal;
    const std::optional<DemoListQuery> query = DemoListQuery::read(
        request,
        {QStringLiteral("invoiceDate"), QStringLiteral("dueDate"), QStringLiteral("invoiceNumber"),
         QStringLiteral("grossAmount"), QStringLiteral("customerName"), QStringLiteral("updatedAt"),
         QStringLiteral("createdAt"), QStringLiteral("id")},
        QStringLiteral("invoiceDate,desc"), refusal);
    if (!query)
        return *refusal;
    const std::optional<QString> status =
        readFilter(request, QStringLiteral("status"), DemoDocuments::invoiceStatusFilters(), refusal);
    const std::optional<int> year = DemoListQuery::readNumber(request, QStringLiteral("year"), refusal);
    const std::optional<int> customerId =
        DemoListQuery::readNumber(request, QStringLiteral("customerId"), refusal);
    // The test is on `refusal` and not on the numbers, since an empty year or customerId can also
    // mean that no such filter was asked for. After it `status` is known to hold a value.
    if (refusal)
        return *refusal;

    const QDate today = store.today();
    // Paging through a list asks for the same filtered, sorted list again and again.
    const QString key = query->listKey({documentListCompanyKey(*companyIds), *status, optionalText(year),
                                        optionalText(customerId), today.toString(Qt::ISODate)});
    // What this depends on besides the query itself must be part of `key`: companies, status,
    // year, customer and today. A filter added here but left out of the key could hand one request
    // the list kept for another. The locals are captured by reference, so the function must not
    // outlive this call.
    const auto filtered = [&]() {
        QList<QJsonObject> found;
        QList<QJsonObject> invoices;
        for (const qint64 companyId : *companyIds)
            invoices.append(store.invoices.ofCompany(companyId));
        for (const QJsonObject &invoice : std::as_const(invoices)) {
            if (!DemoDocuments::invoiceMatchesStatus(invoice, *status, today) ||
                !inYear(invoice, QStringLiteral("invoiceDate"), year))
                continue;
            if (customerId && invoice.value(QStringLiteral("customerId")).toInteger() != *customerId)
                continue;
            if (!query->search.isEmpty() &&
                !query->matchesSearch({invoice.value(QStringLiteral("invoiceNumber")).toString(),
                                       invoice.value(QStringLiteral("customerName")).toString(),
                                       invoice.value(QStringLiteral("customerEmail")).toString(),
                                       amountText(invoice)}))
                continue;
            found.append(invoice);
        }
        // Sorting works on the stored records; the view is made separately, by the function handed
        // to keptPage.
        query->sort(found);
        return found;
    };
    return query->keptPage(store.invoices, key, filtered, [today](const QJsonObject &invoice) {
        return DemoDocuments::invoiceView(invoice, today);
    });
}

DemoAnswer listOffers(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
    if (!companyId)
        return *refusal;
    const std::optional<DemoListQuery> query = DemoListQuery::read(
        request,
        {QStringLiteral("offerDate"), QStringLiteral("offerNumber"), QStringLiteral("grossAmount"),
         QStringLiteral("customerName"), QStringLiteral("validUntil"), QStringLiteral("updatedAt"),
         QStringLiteral("createdAt"), QStringLiteral("id")},
        QStringLiteral("offerDate,desc"), refusal);
    if (!query)
        return *refusal;
    const std::optional<QString> status =
        readFilter(request, QStringLiteral("status"), DemoDocuments::offerStatusFilters(), refusal);
    const std::optional<QString> validity =
        readFilter(request, QStringLiteral("validity"), DemoDocuments::offerValidityFilters(), refusal);
    const std::optional<int> year = DemoListQuery::readNumber(request, QStringLiteral("year"), refusal);
    const std::optional<int> customerId =
        DemoListQuery::readNumber(request, QStringLiteral("customerId"), refusal);
    if (refusal)
        return *refusal;

    // Today belongs in the key because effective status and validity are worked out for a given
    // day, so a list from yesterday may no longer fit.
    const QDate today = store.today();
    const QString key = query->listKey({QString::number(*companyId), *status, *validity, optionalText(year),
                                        optionalText(customerId), today.toString(Qt::ISODate)});
    const auto filtered = [&]() {
        QList<QJsonObject> found;
        for (const QJsonObject &offer : store.offers.ofCompany(*companyId)) {
            // The filter compares the status worked out for today, not the stored one, so the list
            // agrees with the state that changeOfferStatus checks.
            const QString effective = DemoDocuments::offerEffectiveStatus(offer, today);
            if ((*status != QLatin1String("ALL") && effective != *status) ||
                !DemoDocuments::offerMatchesValidity(offer, *validity, today) ||
                !inYear(offer, QStringLiteral("offerDate"), year))
                continue;
            if (customerId && offer.value(QStringLiteral("customerId")).toInteger() != *customerId)
                continue;
            if (!query->search.isEmpty() &&
                !query->matchesSearch({offer.value(QStringLiteral("offerNumber")).toString(),
                                       offer.value(QStringLiteral("customerName")).toString(),
                                       offer.value(QStringLiteral("customerEmail")).toString(),
                                       amountText(offer)}))
                continue;
            found.append(offer);
        }
        query->sort(found);
        return found;
    };
    return query->keptPage(store.offers, key, filtered, [today](const QJsonObject &offer) {
        return DemoDocuments::offerView(offer, today);
    });
}

// The document of the path when the caller may see it.
std::optional<QJsonObject> pathDocument(DemoStore &store, DemoCollection &collection,
                                        const DemoRequest &request, const QString &missing,
                                        std::optional<DemoAnswer> &refusal)
{
    return DocumentSave::pathDocument(store, collection, request, missing, refusal);
}

// Moves a sent offer to ACCEPTED or DECLINED. The checks run before the first write, so a refused
// request leaves record and history as they were.
DemoAnswer changeOfferStatus(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> offer = pathDocument(
        store, store.offers, request, QStringLiteral("Das Angebot wurde nicht gefunden."), refusal);
    if (!offer)
        return *refusal;
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // Compared exactly as sent: "accepted" in lower case is refused, unlike the list filters,
    // which upper-case their value.
    const QString wanted = body->value(QStringLiteral("status")).toString();
    if (wanted != QLatin1String("ACCEPTED") && wanted != QLatin1String("DECLINED"))
        return DemoAnswer::validation(
            {{QStringLiteral("status"), QStringLiteral("Erlaubt sind ACCEPTED und DECLINED.")}});
    // Checked before the state, so a caller with an old copy is told to reload rather than that
    // the action is not allowed. A body without a version passes.
    if (DocumentSave::staleVersion(*body, *offer))
        return DemoAnswer::conflict(
            QStringLiteral("Das Angebot wurde inzwischen geändert. Bitte lade es neu."));
    // The effective status decides, so an offer stored as SENT is still refused once its status
    // for today is another one.
    const QString effective = DemoDocuments::offerEffectiveStatus(*offer, store.today());
    if (effective != QLatin1String("SENT"))
        return DemoAnswer::error(422,
                                 QStringLiteral("Nur ein versendetes, gültiges Angebot kann angenommen oder "
                                                "abgelehnt werden."),
                                 QStringLiteral("ACTION_NOT_ALLOWED"));
    const bool accepted = wanted == QLatin1String("ACCEPTED");
    // `event` refers to the entry that add returned, so the inserts below complete that entry in
    // place. The previous value can be fixed text because an offer that is not SENT does not get
    // this far.
    QJsonObject &event = DemoHistory::add(
        store, DemoHistory::Subject::offer, *offer, request.userId, QStringLiteral("OFFER_STATUS_CHANGED"),
        QStringLiteral("Status geändert"),
        accepted ? QStringLiteral("Als angenommen markiert") : QStringLiteral("Als abgelehnt markiert"));
    event.insert(QStringLiteral("tone"), accepted ? QStringLiteral("SUCCESS") : QStringLiteral("CRITICAL"));
    event.insert(QStringLiteral("previousValue"), QStringLiteral("Versendet"));
    event.insert(QStringLiteral("newValue"),
                 accepted ? QStringLiteral("Angenommen") : QStringLiteral("Abgelehnt"));
    QJsonObject updated = *offer;
    updated.insert(QStringLiteral("status"), wanted);
    // Counting up makes earlier copies stale: after a change from version 3 to 4, a request that
    // still names 3 gets the conflict above.
    updated.insert(QStringLiteral("version"), offer->value(QStringLiteral("version")).toInteger() + 1);
    updated.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    store.offers.replace(request.idParam(), updated);
    return DemoAnswer::json(DemoDocuments::offerView(updated, store.today()));
}

DemoAnswer invoicePdfAnswer(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> invoice = pathDocument(
        store, store.invoices, request, QStringLiteral("Die Rechnung wurde nicht gefunden."), refusal);
    if (!invoice)
        return *refusal;
    DemoAnswer answer;
    answer.body = servedDocumentPdf(store, *invoice, DemoPdfKind::invoice);
    answer.contentType = "application/pdf";
    return answer;
}

} // namespace

// The handlers hold a reference to the store, not a copy, so they see what other routes change,
// and the store must live as long as the routes do.
void registerDocumentRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoices"), Access::signedIn,
                  [&store](const DemoRequest &request) { return listInvoices(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoices/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) {
                      std::optional<DemoAnswer> refusal;
                      const std::optional<QJsonObject> invoice =
                          pathDocument(store, store.invoices, request,
                                       QStringLiteral("Die Rechnung wurde nicht gefunden."), refusal);
                      return invoice ? DemoAnswer::json(DemoDocuments::invoiceView(*invoice, store.today()))
                                     : *refusal;
                  });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoices/:id/pdf"), Access::signedIn,
                  [&store](const DemoRequest &request) { return invoicePdfAnswer(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/offers"), Access::signedIn,
                  [&store](const DemoRequest &request) { return listOffers(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/offers/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) {
                      std::optional<DemoAnswer> refusal;
                      const std::optional<QJsonObject> offer =
                          pathDocument(store, store.offers, request,
                                       QStringLiteral("Das Angebot wurde nicht gefunden."), refusal);
                      return offer ? DemoAnswer::json(DemoDocuments::offerView(*offer, store.today()))
                                   : *refusal;
                  });
    service.route(
        QStringLiteral("PATCH"), QStringLiteral("/api/offers/:id/status"), Access::signedIn,
        [&store](const DemoRequest &request) { return changeOfferStatus(store, request); },
        DemoService::version);
}

} // namespace torvana::demo

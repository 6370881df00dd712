/*
 * Answers the figures above the invoice list and records payment status changes. The summary reads
 * a company's invoices once, sorts them into buckets and lets each bucket add up its own sums per
 * currency. A status change passes a chain of checks, then works on a copy of the invoice, writes
 * a history entry and replaces the stored record last. Both judge invoices against the store's
 * clock, not the machine's.
 */
#include "demo/demo_documents.h"
#include "demo/demo_history.h"
#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QMap>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

// A missing key or a value that is not a string gives an empty string, so callers test for empty
// instead of for presence.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// What an invoice still owes: its open amount, else its gross less what was paid.
double invoiceListOwed(const QJsonObject &invoice)
{
    const QJsonValue open = invoice.value(QStringLiteral("openAmount"));
    // An open amount of 0 is still a number and is taken as it is; the subtraction runs only when
    // the field is missing, null or not numeric.
    if (open.isDouble())
        return open.toDouble();
    return invoice.value(QStringLiteral("grossAmount")).toDouble() -
           invoice.value(QStringLiteral("paidAmount")).toDouble();
}

// A bucket of the summary: how many invoices and their sums per currency; the open and
// overdue buckets sum what is still owed, the others the gross amounts.
QJsonObject bucketOf(const QList<QJsonObject> &invoices, bool owed)
{
    // The map is ordered by key, so the currencies come out alphabetically and in the same order
    // on each call.
    QMap<QString, double> sums;
    for (const QJsonObject &invoice : invoices) {
        QString currency = text(invoice, "currency");
        // Without this, invoices lacking a currency would form a separate sum under an empty name.
        if (currency.isEmpty())
            currency = QStringLiteral("EUR");
        sums[currency] +=
            owed ? invoiceListOwed(invoice) : invoice.value(QStringLiteral("grossAmount")).toDouble();
    }
    QJsonArray amounts;
    // Rounding to cents happens once, on the finished sum, to remove the noise of adding doubles:
    // 0.1 + 0.2 gives 0.30000000000000004, which becomes 30 and then 0.3.
    for (auto sum = sums.cbegin(); sum != sums.cend(); ++sum)
        amounts.append(QJsonObject{{QStringLiteral("amount"), qRound64(sum.value() * 100) / 100.0},
                                   {QStringLiteral("currency"), sum.key()}});
    return QJsonObject{{QStringLiteral("count"), int(invoices.size())}, {QStringLiteral("amounts"), amounts}};
}

DemoAnswer invoiceSummary(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
    if (!companyId)
        return *refusal;
    // No value can mean that the year was left out or that it could not be read, so the test is on
    // refusal and not on year. Without a year, the invoices of all years are counted.
    const std::optional<int> year = DemoListQuery::readNumber(request, QStringLiteral("year"), refusal);
    if (refusal)
        return *refusal;
    // Read once, so that each invoice is judged against the same day even if midnight passes
    // during the loop.
    const QDate today = store.today();
    QMap<QString, QList<QJsonObject>> buckets;
    for (const QJsonObject &invoice : store.invoices.ofCompany(*companyId)) {
        // An invoice date that cannot be parsed has the year 0, so such an invoice drops out when
        // a year such as 2026 is asked for but is counted when none is.
        if (year && QDate::fromString(text(invoice, "invoiceDate"), Qt::ISODate).year() != *year)
            continue;
        buckets[QStringLiteral("all")].append(invoice);
        // The four tests are independent of each other: an invoice goes into each bucket whose
        // status it matches, so the bucket counts need not add up to "all".
        for (const auto &[bucket, status] : {std::pair{"open", "OPEN"}, std::pair{"overdue", "OVERDUE"},
                                             std::pair{"draft", "DRAFT"}, std::pair{"paid", "PAID"}})
            if (DemoDocuments::invoiceMatchesStatus(invoice, QLatin1String(status), today))
                buckets[QLatin1String(bucket)].append(invoice);
    }
    QJsonObject answer;
    // Walks the fixed names rather than the map's keys, so a bucket without invoices is still in
    // the answer, with a count of 0 and no amounts.
    for (const char *bucket : {"all", "open", "overdue", "draft", "paid"}) {
        const bool owed = qstrcmp(bucket, "open") == 0 || qstrcmp(bucket, "overdue") == 0;
        answer.insert(QLatin1String(bucket), bucketOf(buckets.value(QLatin1String(bucket)), owed));
    }
    return DemoAnswer::json(answer);
}

// Payment can be recorded on finalised invoices only, and only on the version the caller saw.
DemoAnswer changePaymentStatus(DemoStore &store, const DemoRequest &request)
{
    const qint64 id = request.idParam();
    if (!store.invoices.contains(id))
        return DemoAnswer::notFound(QStringLiteral("Die Rechnung wurde nicht gefunden."));
    const QJsonObject invoice = store.invoices.value(id);
    if (!store.hasCompanyAccess(request.userId, invoice.value(QStringLiteral("companyId")).toInteger()))
        return DemoAnswer::forbidden();
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QString wanted = body->value(QStringLiteral("paymentStatus")).toString();
    if (wanted != QLatin1String("OPEN") && wanted != QLatin1String("PARTIALLY_PAID") &&
        wanted != QLatin1String("PAID") && wanted != QLatin1String("OVERDUE"))
        return DemoAnswer::validation(
            {{QStringLiteral("paymentStatus"),
              QStringLiteral("Erlaubt sind OPEN, PARTIALLY_PAID, PAID und OVERDUE.")}});
    // The version is optional: if it is missing or null, the change goes through unchecked. A
    // value that is not a whole number reads as -1 and so conflicts with a stored version of 0 or
    // more.
    const QJsonValue version = body->value(QStringLiteral("version"));
    if (!version.isUndefined() && !version.isNull() &&
        version.toInteger(-1) != invoice.value(QStringLiteral("version")).toInteger())
        return DemoAnswer::conflict(
            QStringLiteral("Die Rechnung wurde inzwischen geändert. Bitte lade sie neu."));
    // Two separate fields are in play: status is the stage of the document itself, paymentStatus
    // is what this route changes.
    const QString status = text(invoice, "status");
    if (status == QLatin1String("DRAFT") || status == QLatin1String("CANCELLED") ||
        text(invoice, "documentType") == QLatin1String("CREDIT_NOTE"))
        return DemoAnswer::error(
            422, QStringLiteral("Der Zahlungsstatus kann für diese Rechnung nicht geändert werden."),
            QStringLiteral("ACTION_NOT_ALLOWED"));
    // The status it already has is no change.
    const QString previous = text(invoice, "paymentStatus");
    // Returns before the version is raised and before a history entry is written, so repeating a
    // request leaves no trace. The version check has already run, so an outdated caller gets the
    // conflict even here.
    if (wanted == previous)
        return DemoAnswer::json(DemoDocuments::invoiceView(invoice, store.today()));
    // The original stays untouched, because the history entry below is made from the invoice as it
    // was before the change.
    QJsonObject updated = invoice;
    DemoDocuments::applyPaymentStatus(updated, wanted, store.today());
    // Raising the version is what makes the check above work: after a change from 3 to 4, a second
    // client still sending 3 is refused.
    updated.insert(QStringLiteral("version"), invoice.value(QStringLiteral("version")).toInteger() + 1);
    updated.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    QJsonObject &event = DemoHistory::add(
        store, DemoHistory::Subject::invoice, invoice, request.userId,
        QStringLiteral("PAYMENT_STATUS_CHANGED"), QStringLiteral("Zahlungsstatus geändert"),
        QStringLiteral("Zahlungsstatus von ") + DemoHistory::paymentStatusLabel(previous) +
            QStringLiteral(" auf ") + DemoHistory::paymentStatusLabel(wanted) + QStringLiteral(" gesetzt"));
    // event is a reference to the entry just added, so these values land in the history itself and
    // not in a copy.
    event.insert(QStringLiteral("previousValue"), DemoHistory::paymentStatusLabel(previous));
    event.insert(QStringLiteral("newValue"), DemoHistory::paymentStatusLabel(wanted));
    store.invoices.replace(id, updated);
    return DemoAnswer::json(DemoDocuments::invoiceView(updated, store.today()));
}

} // namespace

void registerInvoiceListRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoices/summary"), Access::signedIn,
                  [&store](const DemoRequest &request) { return invoiceSummary(store, request); });
    service.route(
        QStringLiteral("PATCH"), QStringLiteral("/api/invoices/:id/payment-status"), Access::signedIn,
        [&store](const DemoRequest &request) { return changePaymentStatus(store, request); },
        DemoService::version);
}

} // namespace torvana::demo

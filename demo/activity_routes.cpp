/*
 * Serves the histories of invoices, offers and customers as JSON. A request is first resolved by
 * pathRecord, which finds the record and checks company access, then a builder turns the record's
 * DemoHistory events into entries. The invoice timeline returns its list whole, while the
 * activities routes share listActivities, which sorts and pages what the builder produced.
 * Customer activities are assembled on each request from three sources: the customer's own events,
 * saved field changes, and the invoices and offers made for the customer. Nothing here writes to
 * the store.
 */
#include "demo/demo_format.h"
#include "demo/demo_history.h"
#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>

#include <algorithm>

namespace torvana::demo {

namespace {

// An invoice's, offer's or customer's history is what happened to it (DemoHistory): the seed's
// events for seeded records, then what routes did.

using Subject = DemoHistory::Subject;

// A missing key or a value that is not a string gives an empty string, so optional fields can be
// read without a check.
QString text(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

// Gives 0 when the key is missing or not an integer, which the code below relies on when it tests
// an optional id with > 0.
qint64 idOf(const QJsonObject &record, const char *key = "id")
{
    return record.value(QLatin1String(key)).toInteger();
}

// The invoice's events as its timeline lists them, newest first.
QList<QJsonObject> invoiceTimeline(DemoStore &store, const QJsonObject &invoice)
{
    QList<QJsonObject> events;
    for (const QJsonObject &event : DemoHistory::of(store, Subject::invoice, invoice)) {
        QJsonObject shown{{QStringLiteral("id"), event.value(QStringLiteral("id"))},
                          {QStringLiteral("eventType"), event.value(QStringLiteral("eventType"))},
                          {QStringLiteral("title"), event.value(QStringLiteral("title"))},
                          {QStringLiteral("description"), event.value(QStringLiteral("description"))},
                          {QStringLiteral("createdAt"), event.value(QStringLiteral("createdAt"))},
                          {QStringLiteral("changedByName"), event.value(QStringLiteral("actorName"))},
                          {QStringLiteral("changedByEmail"), event.value(QStringLiteral("actorEmail"))}};
        // Copied only when present, so an event without a related invoice has no such keys at all.
        for (const char *key : {"relatedInvoiceId", "relatedInvoiceNumber"})
            if (event.contains(QLatin1String(key)))
                shown.insert(QLatin1String(key), event.value(QLatin1String(key)));
        // Prepending reverses the history, which is kept oldest first. This list is not sorted
        // later, so its order is settled here.
        events.prepend(shown);
    }
    return events;
}

// The invoice's events as activity entries.
QList<QJsonObject> invoiceActivities(DemoStore &store, const QJsonObject &invoice)
{
    // Maps an event type of the history to the activity's event type and its tone. A type missing
    // here does not show up among the activities, so a new one needs a row. An empty tone, as for
    // UPDATED, means the entry gets no tone key.
    static const QHash<QString, std::pair<QString, QString>> kinds{
        {QStringLiteral("CREATED"), {QStringLiteral("INVOICE_CREATED"), QStringLiteral("INFO")}},
        {QStringLiteral("UPDATED"), {QStringLiteral("INVOICE_UPDATED"), QString()}},
        {QStringLiteral("STATUS_CHANGED"),
         {QStringLiteral("INVOICE_STATUS_CHANGED"), QStringLiteral("WARNING")}},
        {QStringLiteral("LOCKED"), {QStringLiteral("INVOICE_FINALIZED"), QStringLiteral("INFO")}},
        {QStringLiteral("UNLOCKED"), {QStringLiteral("INVOICE_REOPENED"), QStringLiteral("WARNING")}},
        {QStringLiteral("EMAIL_SENT"), {QStringLiteral("INVOICE_SENT"), QStringLiteral("SUCCESS")}},
        {QStringLiteral("PAYMENT_STATUS_CHANGED"),
         {QStringLiteral("INVOICE_PAYMENT_STATUS_CHANGED"), QStringLiteral("SUCCESS")}},
        {QStringLiteral("DUNNING_SENT"),
         {QStringLiteral("INVOICE_DUNNING_SENT"), QStringLiteral("CRITICAL")}},
        {QStringLiteral("CREDIT_NOTE_CREATED"),
         {QStringLiteral("CREDIT_NOTE_CREATED"), QStringLiteral("WARNING")}},
    };
    QList<QJsonObject> entries;
    for (const QJsonObject &event : DemoHistory::of(store, Subject::invoice, invoice)) {
        const auto kind = kinds.constFind(text(event, "eventType"));
        if (kind == kinds.constEnd())
            continue;
        QJsonObject entry{{QStringLiteral("id"), event.value(QStringLiteral("id"))},
                          {QStringLiteral("entityType"), QStringLiteral("INVOICE")},
                          {QStringLiteral("entityId"), idOf(invoice)},
                          {QStringLiteral("customerId"), invoice.value(QStringLiteral("customerId"))},
                          {QStringLiteral("eventType"), kind->first},
                          {QStringLiteral("title"), event.value(QStringLiteral("title"))},
                          {QStringLiteral("description"), event.value(QStringLiteral("description"))},
                          {QStringLiteral("createdAt"), event.value(QStringLiteral("createdAt"))},
                          {QStringLiteral("actorType"), event.value(QStringLiteral("actorType"))}};
        // Left out rather than sent empty when the event names no actor.
        if (event.contains(QStringLiteral("actorName")))
            entry.insert(QStringLiteral("actorName"), event.value(QStringLiteral("actorName")));
        if (!kind->second.isEmpty())
            entry.insert(QStringLiteral("tone"), kind->second);
        for (const char *key : {"previousValue", "newValue"})
            if (event.contains(QLatin1String(key)))
                entry.insert(QLatin1String(key), event.value(QLatin1String(key)));
        // An entry can point to one related record, and a related invoice takes precedence. A
        // CREATED event with relatedInvoiceId 12 points to invoice 12, one without points to the
        // customer, and other events without a related invoice get neither key.
        if (idOf(event, "relatedInvoiceId") > 0) {
            entry.insert(QStringLiteral("relatedEntityType"), QStringLiteral("INVOICE"));
            entry.insert(QStringLiteral("relatedEntityId"), event.value(QStringLiteral("relatedInvoiceId")));
        } else if (text(event, "eventType") == QLatin1String("CREATED")) {
            entry.insert(QStringLiteral("relatedEntityType"), QStringLiteral("CUSTOMER"));
            entry.insert(QStringLiteral("relatedEntityId"), invoice.value(QStringLiteral("customerId")));
        }
        entries.append(entry);
    }
    return entries;
}

// An offer's or customer's events are activity entries as they stand.
QList<QJsonObject> activityEntries(DemoStore &store, Subject subject, const QJsonObject &record)
{
    QList<QJsonObject> entries;
    for (QJsonObject event : DemoHistory::of(store, subject, record)) {
        event.remove(QStringLiteral("actorEmail"));
        entries.append(event);
    }
    return entries;
}

QList<QJsonObject> offerActivities(DemoStore &store, const QJsonObject &offer)
{
    return activityEntries(store, Subject::offer, offer);
}

// A customer's entry of a document made for it: when and by whom, as the document's history says.
QJsonObject madeEntry(DemoStore &store, Subject subject, const QJsonObject &document, qint64 id)
{
    QJsonObject entry{{QStringLiteral("id"), id},
                      {QStringLiteral("createdAt"), document.value(QStringLiteral("createdAt"))},
                      {QStringLiteral("actorType"), QStringLiteral("USER")},
                      {QStringLiteral("relatedEntityType"),
                       subject == Subject::offer ? QStringLiteral("OFFER") : QStringLiteral("INVOICE")},
                      {QStringLiteral("relatedEntityId"), idOf(document)}};
    const QList<QJsonObject> history = DemoHistory::of(store, subject, document);
    // The first event is the oldest and stands for the creation, so its actor is taken as the
    // maker. It overwrites the USER set above, which remains only for a document without history,
    // and then no name is given.
    if (!history.isEmpty()) {
        entry.insert(QStringLiteral("actorType"), history.first().value(QStringLiteral("actorType")));
        entry.insert(QStringLiteral("actorName"), history.first().value(QStringLiteral("actorName")));
    }
    return entry;
}

// Appends the three sources one after another, so the result is not in order of time.
// listActivities has to sort it before a page is cut.
QList<QJsonObject> customerActivities(DemoStore &store, const QJsonObject &customer)
{
    const qint64 id = idOf(customer);
    QList<QJsonObject> entries = activityEntries(store, Subject::customer, customer);
    const QList<QJsonObject> saved = store.customerChanges;
    // Walks the changes of all customers with an index instead of a range loop, because the
    // position in the full list becomes part of the entry's id below.
    for (qsizetype index = 0; index < saved.size(); ++index) {
        const QJsonObject &saving = saved[index];
        if (idOf(saving, "customerId") != id)
            continue;
        const QJsonArray changes = saving.value(QStringLiteral("changes")).toArray();
        QString description = QStringLiteral("Änderungen:");
        // One line per changed field, with a dash for an empty side: a field labelled "Ort" going
        // from empty to "Wien" gives "- Ort: - -> Wien".
        for (const QJsonValue &change : changes) {
            const QJsonObject field = change.toObject();
            const QString before = text(field, "before");
            const QString after = text(field, "after");
            description += QStringLiteral("\n- ") + text(field, "label") + QStringLiteral(": ") +
                           (before.isEmpty() ? QStringLiteral("-") : before) + QStringLiteral(" -> ") +
                           (after.isEmpty() ? QStringLiteral("-") : after);
        }
        // The user who saved the change may no longer exist, as accounts can be deleted while the
        // change remains. The lookup then gives null and the entry carries an empty name.
        const DemoUser *user = store.user(idOf(saving, "userId"));
        // The index counts across all customers, so a change keeps its id whichever customer's
        // list is built: the third change overall is 4000002, even if it is this customer's first.
        QJsonObject entry{{QStringLiteral("id"), 4'000'000 + qint64(index)},
                          {QStringLiteral("eventType"), QStringLiteral("CUSTOMER_UPDATED")},
                          {QStringLiteral("tone"), QStringLiteral("INFO")},
                          {QStringLiteral("title"), QStringLiteral("Kundendaten geändert")},
                          {QStringLiteral("description"), description},
                          {QStringLiteral("createdAt"), saving.value(QStringLiteral("at"))},
                          {QStringLiteral("actorType"), QStringLiteral("USER")},
                          {QStringLiteral("actorName"), user ? user->displayName : QString()}};
        // A single pair of previous and new value can describe only one field. With several
        // changes the details are found in the description alone.
        if (changes.size() == 1) {
            const QJsonObject field = changes.first().toObject();
            entry.insert(QStringLiteral("previousValue"), field.value(QStringLiteral("before")));
            entry.insert(QStringLiteral("newValue"), field.value(QStringLiteral("after")));
        }
        entries.append(entry);
    }
    // The customer's documents as they were made, by whoever made them.
    qint64 next = 3'000'000 + id * 1000;
    // The collection is read by company, so the customer filter inside the loop is what narrows it
    // down to this customer.
    for (const QJsonObject &invoice : store.invoices.ofCompany(idOf(customer, "companyId"))) {
        if (idOf(invoice, "customerId") != id)
            continue;
        // Credit notes are kept in the invoice collection and told apart by documentType. They get
        // their own event type, tone and title, but the related entity type stays INVOICE.
        const bool creditNote = text(invoice, "documentType") == QLatin1String("CREDIT_NOTE");
        QJsonObject entry = madeEntry(store, Subject::invoice, invoice, next++);
        entry.insert(QStringLiteral("eventType"),
                     creditNote ? QStringLiteral("CREDIT_NOTE_CREATED") : QStringLiteral("INVOICE_CREATED"));
        entry.insert(QStringLiteral("tone"), creditNote ? QStringLiteral("WARNING") : QStringLiteral("INFO"));
        entry.insert(QStringLiteral("title"),
                     (creditNote ? QStringLiteral("Gutschrift ") : QStringLiteral("Rechnung ")) +
                         text(invoice, "invoiceNumber") + QStringLiteral(" erstellt"));
        entry.insert(QStringLiteral("description"),
                     QStringLiteral("Brutto: ") +
                         DemoFormat::money(invoice.value(QStringLiteral("grossAmount")).toDouble(),
                                           text(invoice, "currency")));
        entries.append(entry);
    }
    for (const QJsonObject &offer : store.offers.ofCompany(idOf(customer, "companyId"))) {
        if (idOf(offer, "customerId") != id)
            continue;
        // Offers have just one kind, and unlike the invoice entries theirs carry no description
        // with an amount.
        QJsonObject entry = madeEntry(store, Subject::offer, offer, next++);
        entry.insert(QStringLiteral("eventType"), QStringLiteral("OFFER_CREATED"));
        entry.insert(QStringLiteral("tone"), QStringLiteral("INFO"));
        entry.insert(QStringLiteral("title"),
                     QStringLiteral("Angebot ") + text(offer, "offerNumber") + QStringLiteral(" erstellt"));
        entries.append(entry);
    }
    return entries;
}

// The record of the path's id in the collection, visible to members of its company only.
std::optional<QJsonObject> pathRecord(DemoStore &store, DemoCollection &collection,
                                      const DemoRequest &request, const QString &missing,
                                      std::optional<DemoAnswer> &refusal)
{
    const qint64 id = request.idParam();
    // Existence is checked first because the company that decides on access is read from the
    // record itself. An unknown id is answered with the caller's own message, a record of a
    // company the user has no access to with forbidden.
    if (!collection.contains(id)) {
        refusal = DemoAnswer::notFound(missing);
        return std::nullopt;
    }
    const QJsonObject record = collection.value(id);
    if (!store.hasCompanyAccess(request.userId, idOf(record, "companyId"))) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return record;
}

using Activities = QList<QJsonObject> (*)(DemoStore &, const QJsonObject &);

// The common path of the activities routes: read the query, find the record, build all its
// entries, sort, then cut the page. The collection and the builder have to match, since the
// builder reads fields of that kind of record.
DemoAnswer listActivities(DemoStore &store, DemoCollection &collection, const DemoRequest &request,
                          const QString &missing, Activities activities)
{
    std::optional<DemoAnswer> refusal;
    // Sorting is offered by createdAt only, newest first unless the request says otherwise. The
    // query is read before the record is looked up, so a refused query is reported even when the
    // id does not exist.
    std::optional<DemoListQuery> query = DemoListQuery::read(request, {QStringLiteral("createdAt")},
                                                             QStringLiteral("createdAt,desc"), refusal);
    if (!query)
        return *refusal;
    const std::optional<QJsonObject> record = pathRecord(store, collection, request, missing, refusal);
    if (!record)
        return *refusal;
    QList<QJsonObject> entries = activities(store, *record);
    // Sorts the full list in place. It has to come before pageOf, otherwise each page would be cut
    // from the builder's order.
    query->sort(entries);
    return DemoAnswer::json(query->pageOf(entries));
}

} // namespace

void registerActivityRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    using Access = DemoService::Access;
    // Used by two routes and captured by value in both, because the handlers run after this
    // function has returned. The store is captured by reference and belongs to the service.
    const QString invoiceMissing = QStringLiteral("Die Rechnung wurde nicht gefunden.");
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoices/:id/timeline"), Access::signedIn,
                  [&store, invoiceMissing](const DemoRequest &request) {
                      std::optional<DemoAnswer> refusal;
                      const std::optional<QJsonObject> invoice =
                          pathRecord(store, store.invoices, request, invoiceMissing, refusal);
                      if (!invoice)
                          return *refusal;
                      // The timeline goes out complete under "items", with no sorting or paging
                      // parameters, in the order invoiceTimeline produced.
                      QJsonArray events;
                      for (const QJsonObject &event : invoiceTimeline(store, *invoice))
                          events.append(event);
                      return DemoAnswer::json(QJsonObject{{QStringLiteral("items"), events}});
                  });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoices/:id/activities"), Access::signedIn,
                  [&store, invoiceMissing](const DemoRequest &request) {
                      return listActivities(store, store.invoices, request, invoiceMissing,
                                            &invoiceActivities);
                  });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/offers/:id/activities"), Access::signedIn,
                  [&store](const DemoRequest &request) {
                      return listActivities(store, store.offers, request,
                                            QStringLiteral("Das Angebot wurde nicht gefunden."),
                                            &offerActivities);
                  });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/customers/:id/activities"), Access::signedIn,
                  [&store](const DemoRequest &request) {
                      return listActivities(store, store.customers, request,
                                            QStringLiteral("Der Kunde wurde nicht gefunden."),
                                            &customerActivities);
                  });
}

} // namespace torvana::demo

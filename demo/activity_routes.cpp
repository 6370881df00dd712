#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>

#include <algorithm>

namespace torvana::demo {

namespace {

// The demo keeps no event log: an invoice's, offer's or customer's history is told from
// the record as it stands, with times between its creation and its last change.

struct Actor
{
    QString name;
    QString email;
};

Actor actorOf(DemoStore &store, qint64 userId)
{
    if (const DemoUser *user = store.user(userId))
        return {user->displayName, user->email};
    return {};
}

QString text(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

qint64 idOf(const QJsonObject &record, const char *key = "id")
{
    return record.value(QLatin1String(key)).toInteger();
}

QDateTime instant(const QJsonObject &record, const char *key)
{
    return QDateTime::fromString(text(record, key), Qt::ISODateWithMs);
}

QString money(double amount)
{
    return QString::number(amount, 'f', 2);
}

// Builds the events of one record, oldest first, each a few minutes after the previous.
class Chronicle
{
public:
    explicit Chronicle(QDateTime start) : m_at(std::move(start)) {}

    QJsonObject &add(const QString &type, const QString &title, const QString &description, int minutesLater)
    {
        m_at = m_at.addSecs(qint64(minutesLater) * 60);
        m_events.append(QJsonObject{{QStringLiteral("eventType"), type},
                                    {QStringLiteral("title"), title},
                                    {QStringLiteral("description"), description},
                                    {QStringLiteral("createdAt"), DemoStore::timestamp(m_at)}});
        return m_events.last();
    }
    void jumpTo(const QDateTime &at)
    {
        if (at.isValid() && at > m_at)
            m_at = at;
    }
    // Newest first, as the service lists them.
    QList<QJsonObject> newestFirst(qint64 firstId) const
    {
        QList<QJsonObject> events;
        qint64 id = firstId;
        for (QJsonObject event : m_events) {
            event.insert(QStringLiteral("id"), id++);
            events.prepend(event);
        }
        return events;
    }

private:
    QDateTime m_at;
    QList<QJsonObject> m_events;
};

QList<QJsonObject> invoiceTimeline(DemoStore &store, const QJsonObject &invoice, const Actor &actor)
{
    const qint64 id = idOf(invoice);
    const bool creditNote = text(invoice, "documentType") == QLatin1String("CREDIT_NOTE");
    const QString status = text(invoice, "status");
    const QString company = text(invoice, "companyName");
    const QString customer = text(invoice, "customerName");
    const QString number = text(invoice, "invoiceNumber");
    Chronicle chronicle(instant(invoice, "createdAt"));

    QString created = QStringLiteral("Unternehmen: ") + company + QStringLiteral("\nKunde: ") + customer;
    if (!text(invoice, "sourceOfferNumber").isEmpty())
        created += QStringLiteral("\nAus Angebot ") + text(invoice, "sourceOfferNumber") +
                   QStringLiteral(" übernommen");
    QJsonObject &first = chronicle.add(
        QStringLiteral("CREATED"),
        (creditNote ? QStringLiteral("Gutschrift erstellt · ") : QStringLiteral("Rechnung erstellt · ")) +
            company,
        created, 0);
    if (creditNote) {
        first.insert(QStringLiteral("relatedInvoiceId"), invoice.value(QStringLiteral("creditedInvoiceId")));
        first.insert(QStringLiteral("relatedInvoiceNumber"),
                     invoice.value(QStringLiteral("creditedInvoiceNumber")));
        first.insert(QStringLiteral("description"), QStringLiteral("Storniert ") +
                                                        text(invoice, "creditedInvoiceNumber") +
                                                        QStringLiteral(" für ") + customer);
    }
    chronicle.add(
        QStringLiteral("UPDATED"), QStringLiteral("Rechnung bearbeitet"),
        QStringLiteral("Positionen und Zahlungsziel für ") + customer + QStringLiteral(" angepasst"), 6);
    if (status == QLatin1String("DRAFT"))
        return chronicle.newestFirst(id * 100);

    chronicle.add(QStringLiteral("STATUS_CHANGED"), QStringLiteral("Status geändert"),
                  QStringLiteral("Status von Entwurf auf Finalisiert gesetzt"), 12);
    chronicle.add(
        QStringLiteral("LOCKED"), QStringLiteral("Rechnung gesperrt"),
        QStringLiteral("Nach dem Finalisieren sind Änderungen nur mehr über eine Gutschrift möglich."), 0);
    chronicle.add(QStringLiteral("PDF_STORED"), QStringLiteral("PDF gespeichert"),
                  number + QStringLiteral(".pdf"), 1);
    if (invoice.value(QStringLiteral("version")).toInt() >= 4) {
        chronicle.add(QStringLiteral("UNLOCKED"), QStringLiteral("Rechnung entsperrt"),
                      QStringLiteral("Für eine Korrektur der Anschrift wieder geöffnet"), 30);
        chronicle.add(QStringLiteral("UPDATED"), QStringLiteral("Anschrift korrigiert"),
                      QStringLiteral("Kunde: ") + customer, 4);
        chronicle.add(QStringLiteral("LOCKED"), QStringLiteral("Rechnung gesperrt"), QString(), 2);
    }
    const QJsonObject delivery = invoice.value(QStringLiteral("latestEmailDelivery")).toObject();
    if (!delivery.isEmpty()) {
        chronicle.jumpTo(instant(delivery, "sentAt").addSecs(-60));
        chronicle.add(QStringLiteral("EMAIL_SENT"), QStringLiteral("Per E-Mail versendet"),
                      QStringLiteral("Rechnung ") + number + QStringLiteral(" an ") +
                          text(delivery, "recipientEmail") + QStringLiteral(" versendet"),
                      1);
        chronicle.add(QStringLiteral("EMAIL_DELIVERY_UPDATED"), QStringLiteral("Zustellung aktualisiert"),
                      QStringLiteral("Zustellstatus: ") + text(delivery, "statusLabel"), 3);
    }
    for (const QJsonObject &notice : store.dunningNotices.all()) {
        if (idOf(notice, "invoiceId") != id)
            continue;
        chronicle.jumpTo(instant(notice, "createdAt"));
        chronicle.add(QStringLiteral("DUNNING_SENT"), QStringLiteral("Mahnung versendet"),
                      text(notice, "title").isEmpty() ? QStringLiteral("Zahlungserinnerung an ") + customer
                                                      : text(notice, "title"),
                      1);
    }
    const QString payment = text(invoice, "paymentStatus");
    if (payment == QLatin1String("PARTIALLY_PAID")) {
        chronicle.add(QStringLiteral("PAYMENT_STATUS_CHANGED"), QStringLiteral("Teilzahlung erfasst"),
                      QStringLiteral("Zahlungsstatus auf teilweise bezahlt gesetzt\nBetrag: 0 -> ") +
                          money(invoice.value(QStringLiteral("paidAmount")).toDouble()),
                      60 * 24 * 5);
    } else if (payment == QLatin1String("PAID") && !creditNote) {
        chronicle.jumpTo(instant(invoice, "paidAt"));
        chronicle.add(QStringLiteral("PAYMENT_STATUS_CHANGED"), QStringLiteral("Zahlungsstatus geändert"),
                      QStringLiteral("Zahlungsstatus auf bezahlt gesetzt"), 1);
    }
    if (idOf(invoice, "creditNoteId") > 0) {
        QJsonObject &credit =
            chronicle.add(QStringLiteral("CREDIT_NOTE_CREATED"), QStringLiteral("Gutschrift erstellt"),
                          QStringLiteral("Die Rechnung wurde mit ") + text(invoice, "creditNoteNumber") +
                              QStringLiteral(" storniert."),
                          60 * 24);
        credit.insert(QStringLiteral("relatedInvoiceId"), invoice.value(QStringLiteral("creditNoteId")));
        credit.insert(QStringLiteral("relatedInvoiceNumber"),
                      invoice.value(QStringLiteral("creditNoteNumber")));
        chronicle.add(QStringLiteral("STATUS_CHANGED"), QStringLiteral("Status geändert"),
                      QStringLiteral("Status von Versendet auf Storniert gesetzt"), 0);
    }
    QList<QJsonObject> events = chronicle.newestFirst(id * 100);
    for (QJsonObject &event : events) {
        event.insert(QStringLiteral("changedByName"), actor.name);
        event.insert(QStringLiteral("changedByEmail"), actor.email);
    }
    return events;
}

// The timeline's events as activity entries of the invoice.
QList<QJsonObject> invoiceActivities(DemoStore &store, const QJsonObject &invoice, const Actor &actor)
{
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
    for (const QJsonObject &event : invoiceTimeline(store, invoice, actor)) {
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
                          {QStringLiteral("actorType"), QStringLiteral("USER")},
                          {QStringLiteral("actorName"), actor.name}};
        if (!kind->second.isEmpty())
            entry.insert(QStringLiteral("tone"), kind->second);
        if (text(event, "eventType") == QLatin1String("STATUS_CHANGED")) {
            entry.insert(QStringLiteral("previousValue"), QStringLiteral("Entwurf"));
            entry.insert(QStringLiteral("newValue"), QStringLiteral("Finalisiert"));
        }
        if (text(event, "eventType") == QLatin1String("EMAIL_DELIVERY_UPDATED"))
            entry.insert(QStringLiteral("actorType"), QStringLiteral("SYSTEM"));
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

QList<QJsonObject> offerActivities(DemoStore &store, const QJsonObject &offer, const Actor &actor)
{
    const qint64 id = idOf(offer);
    Chronicle chronicle(instant(offer, "createdAt"));
    QJsonObject &created = chronicle.add(QStringLiteral("OFFER_CREATED"), QString(),
                                         QStringLiteral("Angebot ") + text(offer, "offerNumber") +
                                             QStringLiteral(" für ") + text(offer, "customerName"),
                                         0);
    created.insert(QStringLiteral("tone"), QStringLiteral("INFO"));
    created.insert(QStringLiteral("relatedEntityType"), QStringLiteral("CUSTOMER"));
    created.insert(QStringLiteral("relatedEntityId"), offer.value(QStringLiteral("customerId")));
    const QString status = text(offer, "status");
    if (status != QLatin1String("DRAFT")) {
        chronicle
            .add(QStringLiteral("OFFER_SENT"), QStringLiteral("Angebot versendet"),
                 QStringLiteral("An ") + text(offer, "customerEmail"), 20)
            .insert(QStringLiteral("tone"), QStringLiteral("SUCCESS"));
    }
    if (status == QLatin1String("ACCEPTED")) {
        QJsonObject &accepted =
            chronicle.add(QStringLiteral("OFFER_PUBLIC_ACCEPTED"), QString(),
                          QStringLiteral("Über die Angebotsseite angenommen"), 60 * 24 * 2);
        accepted.insert(QStringLiteral("tone"), QStringLiteral("SUCCESS"));
        accepted.insert(QStringLiteral("actorType"), QStringLiteral("RECIPIENT"));
        accepted.insert(QStringLiteral("actorName"), offer.value(QStringLiteral("customerName")));
        for (const QJsonObject &invoice : store.invoices.ofCompany(idOf(offer, "companyId"))) {
            if (idOf(invoice, "sourceOfferId") != id)
                continue;
            QJsonObject &converted =
                chronicle.add(QStringLiteral("OFFER_CONVERTED_TO_INVOICE"), QString(),
                              QStringLiteral("Rechnung ") + text(invoice, "invoiceNumber"), 60 * 24);
            converted.insert(QStringLiteral("relatedEntityType"), QStringLiteral("INVOICE"));
            converted.insert(QStringLiteral("relatedEntityId"), idOf(invoice));
        }
    } else if (status == QLatin1String("DECLINED")) {
        QJsonObject &declined =
            chronicle.add(QStringLiteral("OFFER_PUBLIC_DECLINED"), QString(),
                          QStringLiteral("Über die Angebotsseite abgelehnt"), 60 * 24 * 3);
        declined.insert(QStringLiteral("tone"), QStringLiteral("CRITICAL"));
        declined.insert(QStringLiteral("actorType"), QStringLiteral("RECIPIENT"));
    }
    QList<QJsonObject> entries = chronicle.newestFirst(1'000'000 + id * 100);
    for (QJsonObject &entry : entries) {
        if (!entry.contains(QStringLiteral("actorType"))) {
            entry.insert(QStringLiteral("actorType"), QStringLiteral("USER"));
            entry.insert(QStringLiteral("actorName"), actor.name);
        }
    }
    return entries;
}

QList<QJsonObject> customerActivities(DemoStore &store, const QJsonObject &customer, const Actor &actor)
{
    const qint64 id = idOf(customer);
    Chronicle chronicle(instant(customer, "createdAt"));
    chronicle.add(QStringLiteral("CUSTOMER_CREATED"), QString(), QStringLiteral("-"), 0)
        .insert(QStringLiteral("tone"), QStringLiteral("INFO"));
    chronicle.add(QStringLiteral("CUSTOMER_UPDATED"), QStringLiteral("Kontaktdaten ergänzt"),
                  QStringLiteral("Änderungen:\n- E-Mail: - -> ") + text(customer, "email"), 60 * 24 * 2);
    QList<QJsonObject> entries = chronicle.newestFirst(2'000'000 + id * 100);
    for (QJsonObject &entry : entries) {
        entry.insert(QStringLiteral("actorType"), QStringLiteral("USER"));
        entry.insert(QStringLiteral("actorName"), actor.name);
    }
    const QList<QJsonObject> saved = store.customerChanges;
    for (qsizetype index = 0; index < saved.size(); ++index) {
        const QJsonObject &saving = saved[index];
        if (idOf(saving, "customerId") != id)
            continue;
        const QJsonArray changes = saving.value(QStringLiteral("changes")).toArray();
        QString description = QStringLiteral("Änderungen:");
        for (const QJsonValue &change : changes) {
            const QJsonObject field = change.toObject();
            const QString before = text(field, "before");
            const QString after = text(field, "after");
            description += QStringLiteral("\n- ") + text(field, "label") + QStringLiteral(": ") +
                           (before.isEmpty() ? QStringLiteral("-") : before) + QStringLiteral(" -> ") +
                           (after.isEmpty() ? QStringLiteral("-") : after);
        }
        QJsonObject entry{{QStringLiteral("id"), 4'000'000 + qint64(index)},
                          {QStringLiteral("eventType"), QStringLiteral("CUSTOMER_UPDATED")},
                          {QStringLiteral("tone"), QStringLiteral("INFO")},
                          {QStringLiteral("title"), QStringLiteral("Kundendaten geändert")},
                          {QStringLiteral("description"), description},
                          {QStringLiteral("createdAt"), saving.value(QStringLiteral("at"))},
                          {QStringLiteral("actorType"), QStringLiteral("USER")},
                          {QStringLiteral("actorName"), actorOf(store, idOf(saving, "userId")).name}};
        if (changes.size() == 1) {
            const QJsonObject field = changes.first().toObject();
            entry.insert(QStringLiteral("previousValue"), field.value(QStringLiteral("before")));
            entry.insert(QStringLiteral("newValue"), field.value(QStringLiteral("after")));
        }
        entries.append(entry);
    }
    qint64 next = 3'000'000 + id * 1000;
    for (const QJsonObject &invoice : store.invoices.ofCompany(idOf(customer, "companyId"))) {
        if (idOf(invoice, "customerId") != id)
            continue;
        const bool creditNote = text(invoice, "documentType") == QLatin1String("CREDIT_NOTE");
        entries.append(QJsonObject{
            {QStringLiteral("id"), next++},
            {QStringLiteral("eventType"),
             creditNote ? QStringLiteral("CREDIT_NOTE_CREATED") : QStringLiteral("INVOICE_CREATED")},
            {QStringLiteral("tone"), creditNote ? QStringLiteral("WARNING") : QStringLiteral("INFO")},
            {QStringLiteral("title"),
             (creditNote ? QStringLiteral("Gutschrift ") : QStringLiteral("Rechnung ")) +
                 text(invoice, "invoiceNumber") + QStringLiteral(" erstellt")},
            {QStringLiteral("description"),
             QStringLiteral("Brutto: ") + money(invoice.value(QStringLiteral("grossAmount")).toDouble())},
            {QStringLiteral("createdAt"), invoice.value(QStringLiteral("createdAt"))},
            {QStringLiteral("actorType"), QStringLiteral("USER")},
            {QStringLiteral("actorName"), actor.name},
            {QStringLiteral("relatedEntityType"), QStringLiteral("INVOICE")},
            {QStringLiteral("relatedEntityId"), idOf(invoice)}});
    }
    for (const QJsonObject &offer : store.offers.ofCompany(idOf(customer, "companyId"))) {
        if (idOf(offer, "customerId") != id)
            continue;
        entries.append(
            QJsonObject{{QStringLiteral("id"), next++},
                        {QStringLiteral("eventType"), QStringLiteral("OFFER_CREATED")},
                        {QStringLiteral("tone"), QStringLiteral("INFO")},
                        {QStringLiteral("title"), QStringLiteral("Angebot ") + text(offer, "offerNumber") +
                                                      QStringLiteral(" erstellt")},
                        {QStringLiteral("createdAt"), offer.value(QStringLiteral("createdAt"))},
                        {QStringLiteral("actorType"), QStringLiteral("USER")},
                        {QStringLiteral("actorName"), actor.name},
                        {QStringLiteral("relatedEntityType"), QStringLiteral("OFFER")},
                        {QStringLiteral("relatedEntityId"), idOf(offer)}});
    }
    return entries;
}

// The record of the path's id in the collection, visible to members of its company only.
std::optional<QJsonObject> pathRecord(DemoStore &store, DemoCollection &collection,
                                      const DemoRequest &request, const QString &missing,
                                      std::optional<DemoAnswer> &refusal)
{
    const qint64 id = request.idParam();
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

using Activities = QList<QJsonObject> (*)(DemoStore &, const QJsonObject &, const Actor &);

DemoAnswer listActivities(DemoStore &store, DemoCollection &collection, const DemoRequest &request,
                          const QString &missing, Activities activities)
{
    std::optional<DemoAnswer> refusal;
    std::optional<DemoListQuery> query = DemoListQuery::read(request, {QStringLiteral("createdAt")},
                                                             QStringLiteral("createdAt,desc"), refusal);
    if (!query)
        return *refusal;
    const std::optional<QJsonObject> record = pathRecord(store, collection, request, missing, refusal);
    if (!record)
        return *refusal;
    QList<QJsonObject> entries = activities(store, *record, actorOf(store, request.userId));
    query->sort(entries);
    return DemoAnswer::json(query->pageOf(entries));
}

} // namespace

void registerActivityRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    using Access = DemoService::Access;
    const QString invoiceMissing = QStringLiteral("Die Rechnung wurde nicht gefunden.");
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoices/:id/timeline"), Access::signedIn,
                  [&store, invoiceMissing](const DemoRequest &request) {
                      std::optional<DemoAnswer> refusal;
                      const std::optional<QJsonObject> invoice =
                          pathRecord(store, store.invoices, request, invoiceMissing, refusal);
                      if (!invoice)
                          return *refusal;
                      QJsonArray events;
                      for (const QJsonObject &event :
                           invoiceTimeline(store, *invoice, actorOf(store, request.userId)))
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

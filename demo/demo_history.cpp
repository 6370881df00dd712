/*
 * Keeps the timeline of invoices, offers and customers. A record from the seed has no stored
 * events at first: its past is worked out from its fields each time it is read. The first event
 * added to a record stores that derived past in the store's `histories` and appends to it, and
 * from then on the stored list is what readers get. That is why the adding functions take the
 * record as it was before the change. Derived events get their ids from the record's id, added
 * ones from a counter in the store.
 */
#include "demo/demo_history.h"

#include "demo/demo_store.h"

#include <QJsonArray>

namespace torvana::demo::DemoHistory {

namespace {

QString historyText(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

// A missing or non-numeric value reads as 0, which the callers rely on: an invoice without
// "creditNoteId" gives 0 and so counts as having no credit note.
qint64 historyId(const QJsonObject &record, const char *key = "id")
{
    return record.value(QLatin1String(key)).toInteger();
}

// Text that holds no date gives an invalid time. Callers pass it on unchecked, because jumpTo()
// ignores it.
QDateTime historyInstant(const QJsonObject &record, const char *key)
{
    const QString text = historyText(record, key);
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) {
        // A day without a time ("paidAt") counts from the morning.
        const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
        if (day.isValid())
            at = QDateTime(day, QTime(9, 0), Qt::UTC);
    }
    return at;
}

// The prefix keeps records of different kinds with the same id apart: invoice 7 is "INVOICE:7",
// offer 7 is "OFFER:7". Reading, appending and forgetting must all build the key here, or they
// would miss each other's entries.
QString historyKey(Subject subject, qint64 id)
{
    const char *kind = subject == Subject::invoice ? "INVOICE:"
                       : subject == Subject::offer ? "OFFER:"
                                                   : "CUSTOMER:";
    return QLatin1String(kind) + QString::number(id);
}

struct HistoryActor
{
    QString name;
    QString email;
};

// The seed's events were the company owner's doing.
HistoryActor seedActor(DemoStore &store, qint64 companyId)
{
    // The first user who owns the company is taken; without an owner, the name and email stay
    // empty.
    for (const DemoUser *user : store.usersOfCompany(companyId))
        if (user->ownedCompanyIds.contains(companyId))
            return {user->displayName, user->email};
    return {};
}

// Tells the seed's events of one record, oldest first, each a little after the previous, never
// after the seed was made.
class Chronicle
{
public:
    // A start later than the seed is pulled back to it. An invalid `until` means there is no upper
    // limit, here and in the other steps.
    Chronicle(QDateTime start, QDateTime until, HistoryActor actor)
        : m_at(std::move(start)), m_until(std::move(until)), m_actor(std::move(actor))
    {
        if (m_until.isValid() && m_at > m_until)
            m_at = m_until;
    }

    // Moves the clock on and records an event at the new time. The returned reference lets the
    // caller add or replace fields, but it points into the growing list, so it must not be used
    // after the next add().
    QJsonObject &add(const QString &type, const QString &title, const QString &description, int minutesLater)
    {
        m_at = m_at.addSecs(qint64(minutesLater) * 60);
        // With the seed made at 12:00 and the clock at 11:55, an event 12 minutes later is stamped
        // 12:00, and so are those after it. The order in the list then still tells the sequence.
        if (m_until.isValid() && m_at > m_until)
            m_at = m_until;
        m_events.append(QJsonObject{{QStringLiteral("eventType"), type},
                                    {QStringLiteral("title"), title},
                                    {QStringLiteral("description"), description},
                                    {QStringLiteral("createdAt"), DemoStore::timestamp(m_at)},
                                    {QStringLiteral("actorType"), QStringLiteral("USER")},
                                    {QStringLiteral("actorName"), m_actor.name},
                                    {QStringLiteral("actorEmail"), m_actor.email}});
        return m_events.last();
    }
    // What the customer did on the public offer page.
    QJsonObject &addByRecipient(const QString &type, const QString &description, int minutesLater,
                                const QString &tone, const QJsonValue &name)
    {
        // add() fills in the owner as the actor, so the type and name are replaced and the owner's
        // email is taken out; otherwise it would stand beside the customer's name.
        QJsonObject &event = add(type, QString(), description, minutesLater);
        event.insert(QStringLiteral("tone"), tone);
        event.insert(QStringLiteral("actorType"), QStringLiteral("RECIPIENT"));
        event.insert(QStringLiteral("actorName"), name);
        event.remove(QStringLiteral("actorEmail"));
        return event;
    }
    // Moves the clock forward only. An invalid or earlier time leaves it where it is, so the
    // events stay in order even when the record's own dates do not.
    void jumpTo(const QDateTime &at)
    {
        if (at.isValid() && at > m_at)
            m_at = m_until.isValid() && at > m_until ? m_until : at;
    }
    // Numbers a copy of the events in the order they were added, starting at `firstId`. The same
    // record state therefore gives the same ids on each call, although nothing is stored.
    QList<QJsonObject> events(qint64 firstId) const
    {
        QList<QJsonObject> events = m_events;
        qint64 id = firstId;
        for (QJsonObject &event : events)
            event.insert(QStringLiteral("id"), id++);
        return events;
    }

private:
    QDateTime m_at;
    QDateTime m_until;
    HistoryActor m_actor;
    QList<QJsonObject> m_events;
};

// Reads the invoice's present fields backwards into the steps that must have led to them: created,
// finalised, mailed, dunned, paid, credited. Times on record move the clock by jumpTo(); steps
// without one follow the previous event by a fixed number of minutes. A credit note takes the same
// path with its own wording.
QList<QJsonObject> seededInvoiceHistory(DemoStore &store, const QJsonObject &invoice)
{
    const qint64 id = historyId(invoice);
    const bool creditNote = historyText(invoice, "documentType") == QLatin1String("CREDIT_NOTE");
    const QString status = historyText(invoice, "status");
    const QString company = historyText(invoice, "companyName");
    const QString customer = historyText(invoice, "customerName");
    const QString number = historyText(invoice, "invoiceNumber");
    Chronicle chronicle(historyInstant(invoice, "createdAt"), store.seeded.at,
                        seedActor(store, historyId(invoice, "companyId")));

    QString created = QStringLiteral("Unternehmen: ") + company + QStringLiteral("\nKunde: ") + customer;
    if (!historyText(invoice, "sourceOfferNumber").isEmpty())
        created += QStringLiteral("\nAus Angebot ") + historyText(invoice, "sourceOfferNumber") +
                   QStringLiteral(" übernommen");
    QJsonObject &first = chronicle.add(
        QStringLiteral("CREATED"),
        (creditNote ? QStringLiteral("Gutschrift erstellt · ") : QStringLiteral("Rechnung erstellt · ")) +
            company,
        created, 0);
    // A credit note points to the invoice it cancels, and its description replaces the one built
    // above. This has to happen before the next add(), while `first` still refers to a valid
    // element.
    if (creditNote) {
        first.insert(QStringLiteral("relatedInvoiceId"), invoice.value(QStringLiteral("creditedInvoiceId")));
        first.insert(QStringLiteral("relatedInvoiceNumber"),
                     invoice.value(QStringLiteral("creditedInvoiceNumber")));
        first.insert(QStringLiteral("description"), QStringLiteral("Storniert ") +
                                                        historyText(invoice, "creditedInvoiceNumber") +
                                                        QStringLiteral(" für ") + customer);
    }
    // A draft has only been created. Everything below assumes a finalised document.
    if (status == QLatin1String("DRAFT"))
        return chronicle.events(id * 100);

    // Only "previousValue" is set here, because insert() returns an iterator and cannot be chained
    // further. The matching "newValue" is filled in at the end of the function.
    chronicle
        .add(QStringLiteral("STATUS_CHANGED"), QStringLiteral("Status geändert"),
             QStringLiteral("Status von Entwurf auf Finalisiert gesetzt"), 12)
        .insert(QStringLiteral("previousValue"), QStringLiteral("Entwurf"));
    chronicle.add(
        QStringLiteral("LOCKED"),
        creditNote ? QStringLiteral("Gutschrift gesperrt") : QStringLiteral("Rechnung gesperrt"),
        creditNote
            ? QStringLiteral("Eine finalisierte Gutschrift wird nicht mehr geändert.")
            : QStringLiteral("Nach dem Finalisieren sind Änderungen nur mehr über eine Gutschrift möglich."),
        0);
    chronicle.add(QStringLiteral("PDF_STORED"), QStringLiteral("PDF gespeichert"),
                  number + QStringLiteral(".pdf"), 1);
    const QJsonObject delivery = invoice.value(QStringLiteral("latestEmailDelivery")).toObject();
    if (!delivery.isEmpty()) {
        chronicle.jumpTo(historyInstant(delivery, "sentAt"));
        chronicle.add(QStringLiteral("EMAIL_SENT"), QStringLiteral("Per E-Mail versendet"),
                      (creditNote ? QStringLiteral("Gutschrift ") : QStringLiteral("Rechnung ")) + number +
                          QStringLiteral(" an ") + historyText(delivery, "recipientEmail") +
                          QStringLiteral(" versendet"),
                      0);
        QJsonObject &update =
            chronicle.add(QStringLiteral("EMAIL_DELIVERY_UPDATED"), QStringLiteral("Zustellung aktualisiert"),
                          QStringLiteral("Zustellstatus: ") + historyText(delivery, "statusLabel"), 3);
        // The delivery report comes from the system and not from a person, so the owner's name and
        // email that add() put in are removed.
        update.insert(QStringLiteral("actorType"), QStringLiteral("SYSTEM"));
        update.remove(QStringLiteral("actorName"));
        update.remove(QStringLiteral("actorEmail"));
    }
    QList<QJsonObject> notices;
    // Notices with a higher id were made after the seed and do not belong to its past. Without
    // this limit, such a notice would slip into the derived events whenever they are built later.
    for (const QJsonObject &notice : store.dunningNotices.ofCompany(historyId(invoice, "companyId")))
        if (historyId(notice, "invoiceId") == id && historyId(notice) <= store.seeded.dunningNotices)
            notices.append(notice);
    // The clock only moves forward, so a notice handled too early would push the older ones after
    // it to its own later time. Notices with equal times keep the order the store gave them.
    std::stable_sort(notices.begin(), notices.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return historyText(a, "createdAt") < historyText(b, "createdAt");
    });
    for (const QJsonObject &notice : notices) {
        chronicle.jumpTo(historyInstant(notice, "createdAt"));
        chronicle.add(QStringLiteral("DUNNING_SENT"), QStringLiteral("Mahnung versendet"),
                      historyText(notice, "title").isEmpty()
                          ? QStringLiteral("Zahlungserinnerung an ") + customer
                          : historyText(notice, "title"),
                      0);
    }
    const QString payment = historyText(invoice, "paymentStatus");
    // No date is read for a part payment, so it is placed five days (7200 minutes) after the
    // previous event, or at the time of the seed if that comes first. Other statuses than partly
    // paid and paid add no event.
    if (payment == QLatin1String("PARTIALLY_PAID")) {
        QJsonObject &part = chronicle.add(
            QStringLiteral("PAYMENT_STATUS_CHANGED"), QStringLiteral("Teilzahlung erfasst"),
            QStringLiteral("Zahlungsstatus von Offen auf Teilweise bezahlt gesetzt"), 60 * 24 * 5);
        part.insert(QStringLiteral("previousValue"), QStringLiteral("Offen"));
        part.insert(QStringLiteral("newValue"), QStringLiteral("Teilweise bezahlt"));
    } else if (payment == QLatin1String("PAID") && !creditNote) {
        chronicle.jumpTo(historyInstant(invoice, "paidAt"));
        QJsonObject &paid =
            chronicle.add(QStringLiteral("PAYMENT_STATUS_CHANGED"), QStringLiteral("Zahlungsstatus geändert"),
                          QStringLiteral("Zahlungsstatus von Offen auf Bezahlt gesetzt"), 1);
        paid.insert(QStringLiteral("previousValue"), QStringLiteral("Offen"));
        paid.insert(QStringLiteral("newValue"), QStringLiteral("Bezahlt"));
    }
    // An invoice cancelled by a credit note gets two events at the same time: the credit note with
    // its link, then the change of status. The second one sets its own "newValue", so the loop
    // below leaves it alone.
    const qint64 creditNoteId = historyId(invoice, "creditNoteId");
    if (creditNoteId > 0) {
        chronicle.jumpTo(historyInstant(store.invoices.value(creditNoteId), "createdAt"));
        QJsonObject &credit =
            chronicle.add(QStringLiteral("CREDIT_NOTE_CREATED"), QStringLiteral("Gutschrift erstellt"),
                          QStringLiteral("Die Rechnung wurde mit ") +
                              historyText(invoice, "creditNoteNumber") + QStringLiteral(" storniert."),
                          0);
        credit.insert(QStringLiteral("relatedInvoiceId"), creditNoteId);
        credit.insert(QStringLiteral("relatedInvoiceNumber"),
                      invoice.value(QStringLiteral("creditNoteNumber")));
        QJsonObject &cancelled =
            chronicle.add(QStringLiteral("STATUS_CHANGED"), QStringLiteral("Status geändert"),
                          QStringLiteral("Status von Versendet auf Storniert gesetzt"), 0);
        cancelled.insert(QStringLiteral("previousValue"), QStringLiteral("Versendet"));
        cancelled.insert(QStringLiteral("newValue"), QStringLiteral("Storniert"));
    }
    // Ids start at the invoice's id times 100, so invoice 12 has 1200, 1201 and so on. That leaves
    // room for 100 events before the range of the next invoice begins.
    QList<QJsonObject> events = chronicle.events(id * 100);
    // Completes the finalising event, the one status change still without a "newValue". An event
    // added above with another target must set the field itself, or it would be labelled
    // "Finalisiert" here.
    for (QJsonObject &event : events)
        if (historyText(event, "eventType") == QLatin1String("STATUS_CHANGED") &&
            !event.contains(QStringLiteral("newValue")))
            event.insert(QStringLiteral("newValue"), QStringLiteral("Finalisiert"));
    return events;
}

// Works like the invoice history, from the offer's present status: created, sent unless it is a
// draft, then accepted or declined by the customer. Other statuses end with the sending.
QList<QJsonObject> seededOfferHistory(DemoStore &store, const QJsonObject &offer)
{
    const qint64 id = historyId(offer);
    Chronicle chronicle(historyInstant(offer, "createdAt"), store.seeded.at,
                        seedActor(store, historyId(offer, "companyId")));
    QJsonObject &created = chronicle.add(QStringLiteral("OFFER_CREATED"), QString(),
                                         QStringLiteral("Angebot ") + historyText(offer, "offerNumber") +
                                             QStringLiteral(" für ") + historyText(offer, "customerName"),
                                         0);
    created.insert(QStringLiteral("tone"), QStringLiteral("INFO"));
    created.insert(QStringLiteral("relatedEntityType"), QStringLiteral("CUSTOMER"));
    created.insert(QStringLiteral("relatedEntityId"), offer.value(QStringLiteral("customerId")));
    const QString status = historyText(offer, "status");
    const QJsonObject delivery = offer.value(QStringLiteral("latestEmailDelivery")).toObject();
    if (status != QLatin1String("DRAFT")) {
        // Sent when its mail went out; an offer without one was handed over some minutes later.
        const QDateTime sentAt = historyInstant(delivery, "sentAt");
        // With a valid sending time the clock jumps there and the event adds 0 minutes; without
        // one the jump does nothing and the event comes 20 minutes after the creation.
        chronicle.jumpTo(sentAt);
        QString recipient = historyText(delivery, "recipientEmail");
        if (recipient.isEmpty())
            recipient = historyText(offer, "customerEmail");
        // Handed over without an address on record: the timeline names whom it went to.
        if (recipient.isEmpty())
            recipient = historyText(offer, "customerName");
        chronicle
            .add(QStringLiteral("OFFER_SENT"), QStringLiteral("Angebot versendet"),
                 QStringLiteral("An ") + recipient, sentAt.isValid() ? 0 : 20)
            .insert(QStringLiteral("tone"), QStringLiteral("SUCCESS"));
    }
    if (status == QLatin1String("ACCEPTED")) {
        // The answer has no date of its own here and is set two days after the sending, or three
        // for a refusal, but not later than the seed.
        chronicle.addByRecipient(QStringLiteral("OFFER_PUBLIC_ACCEPTED"),
                                 QStringLiteral("Über die Angebotsseite angenommen"), 60 * 24 * 2,
                                 QStringLiteral("SUCCESS"), offer.value(QStringLiteral("customerName")));
        for (const QJsonObject &invoice : store.invoices.ofCompany(historyId(offer, "companyId"))) {
            // Looks for the seed's invoices made from this offer; each one found adds an event.
            // Later invoices are left out, since they are not part of the seed's past.
            if (historyId(invoice, "sourceOfferId") != id || historyId(invoice) > store.seeded.invoices)
                continue;
            // If the invoice is older than the assumed acceptance, the clock stays put: sent on 1
            // March and accepted on 3 March, an invoice of 2 March is still shown on 3 March,
            // after the acceptance.
            chronicle.jumpTo(historyInstant(invoice, "createdAt"));
            QJsonObject &converted =
                chronicle.add(QStringLiteral("OFFER_CONVERTED_TO_INVOICE"), QString(),
                              QStringLiteral("Rechnung ") + historyText(invoice, "invoiceNumber"), 0);
            converted.insert(QStringLiteral("relatedEntityType"), QStringLiteral("INVOICE"));
            converted.insert(QStringLiteral("relatedEntityId"), historyId(invoice));
        }
    } else if (status == QLatin1String("DECLINED")) {
        chronicle.addByRecipient(QStringLiteral("OFFER_PUBLIC_DECLINED"),
                                 QStringLiteral("Über die Angebotsseite abgelehnt"), 60 * 24 * 3,
                                 QStringLiteral("CRITICAL"), offer.value(QStringLiteral("customerName")));
    }
    // The offset keeps offer events apart from those of an invoice with the same id: offer 12
    // starts at 1001200, invoice 12 at 1200. Customers start at 2000000 for the same reason.
    return chronicle.events(1'000'000 + id * 100);
}

QList<QJsonObject> seededCustomerHistory(DemoStore &store, const QJsonObject &customer)
{
    Chronicle chronicle(historyInstant(customer, "createdAt"), store.seeded.at,
                        seedActor(store, historyId(customer, "companyId")));
    chronicle
        .add(QStringLiteral("CUSTOMER_CREATED"), QStringLiteral("Kunde angelegt"),
             historyText(customer, "displayName"), 0)
        .insert(QStringLiteral("tone"), QStringLiteral("INFO"));
    return chronicle.events(2'000'000 + historyId(customer) * 100);
}

// Ids up to the seed's mark for that kind belong to the seed and get a derived past. A record with
// a higher id gets an empty list, so its history consists of the events added to it.
QList<QJsonObject> seededHistory(DemoStore &store, Subject subject, const QJsonObject &record)
{
    const qint64 id = historyId(record);
    switch (subject) {
    case Subject::invoice:
        return id <= store.seeded.invoices ? seededInvoiceHistory(store, record) : QList<QJsonObject>();
    case Subject::offer:
        return id <= store.seeded.offers ? seededOfferHistory(store, record) : QList<QJsonObject>();
    case Subject::customer:
        return id <= store.seeded.customers ? seededCustomerHistory(store, record) : QList<QJsonObject>();
    }
    return {};
}

// Both add() and addBy() end here. `before` must be the record as it was before the change: on the
// first event its past is derived from it, and a record already marked as paid would show the
// payment once in that past and again as the new event.
QJsonObject &appendEvent(DemoStore &store, Subject subject, const QJsonObject &before, QJsonObject event)
{
    const QString key = historyKey(subject, historyId(before));
    auto history = store.histories.find(key);
    // Happens once per record. From here on the derived part is fixed and no longer follows the
    // record's fields.
    if (history == store.histories.end())
        history = store.histories.insert(key, seededHistory(store, subject, before));
    // Id and time are set last and replace any the event brought along. The counter is shared by
    // the whole store, so added events do not repeat each other's ids.
    event.insert(QStringLiteral("id"), store.nextEventId++);
    event.insert(QStringLiteral("createdAt"), DemoStore::timestamp(store.now()));
    history->append(event);
    return history->last();
}

} // namespace

// Returns a copy and stores nothing, so reading a seeded record does not fix its past. Until an
// event is added, a change to the record's fields also changes what is derived here.
QList<QJsonObject> of(DemoStore &store, Subject subject, const QJsonObject &record)
{
    const auto history = store.histories.constFind(historyKey(subject, historyId(record)));
    if (history != store.histories.cend())
        return *history;
    return seededHistory(store, subject, record);
}

// Adds the event in a user's name. An unknown user leaves name and email empty, and the event is
// still recorded. The returned reference points into the stored list: add further fields at once,
// before another event is added or the history is forgotten.
QJsonObject &add(DemoStore &store, Subject subject, const QJsonObject &before, qint64 userId,
                 const QString &type, const QString &title, const QString &description)
{
    const DemoUser *user = store.user(userId);
    QJsonObject &event = addBy(store, subject, before, QStringLiteral("USER"),
                               user ? user->displayName : QString(), type, title, description);
    event.insert(QStringLiteral("actorEmail"), user ? user->email : QString());
    return event;
}

// For actors other than a signed-in user: type and name are taken as given, and no "actorEmail" is
// set.
QJsonObject &addBy(DemoStore &store, Subject subject, const QJsonObject &before, const QString &actorType,
                   const QString &actorName, const QString &type, const QString &title,
                   const QString &description)
{
    return appendEvent(store, subject, before,
                       QJsonObject{{QStringLiteral("eventType"), type},
                                   {QStringLiteral("title"), title},
                                   {QStringLiteral("description"), description},
                                   {QStringLiteral("actorType"), actorType},
                                   {QStringLiteral("actorName"), actorName}});
}

// Drops the stored events, including the added ones. If a seeded record with this id is read
// again, its past is derived anew from its fields.
void forget(DemoStore &store, Subject subject, qint64 id)
{
    store.histories.remove(historyKey(subject, id));
}

QString paymentStatusLabel(const QString &paymentStatus)
{
    if (paymentStatus == QLatin1String("OPEN"))
        return QStringLiteral("Offen");
    if (paymentStatus == QLatin1String("PARTIALLY_PAID"))
        return QStringLiteral("Teilweise bezahlt");
    if (paymentStatus == QLatin1String("PAID"))
        return QStringLiteral("Bezahlt");
    if (paymentStatus == QLatin1String("OVERDUE"))
        return QStringLiteral("Überfällig");
    // An unknown status is shown as it is, and an empty one as "-", so the text of an event does
    // not end up with a gap.
    return paymentStatus.isEmpty() ? QStringLiteral("-") : paymentStatus;
}

} // namespace torvana::demo::DemoHistory

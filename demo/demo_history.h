#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace torvana::demo {

class DemoStore;

// What happened to an invoice, offer or customer. A seeded record starts with the history the
// seed gives it, told once from the record as it stood before its first change; from then on a
// route that changes the record adds an event, at the service's clock, with who did it.
//
// An event: "id", "eventType", "title", "description", "createdAt", "actorType" ("USER",
// "RECIPIENT", "SYSTEM"), "actorName", "actorEmail" and, where they apply, "tone",
// "previousValue", "newValue", "relatedEntityType", "relatedEntityId", "relatedInvoiceId" and
// "relatedInvoiceNumber". Invoices use the timeline's types ("CREATED", "LOCKED" …), offers and
// customers the activity types ("OFFER_SENT", "CUSTOMER_CREATED" …).
namespace DemoHistory {

enum class Subject { invoice, offer, customer };

// The record's events, oldest first.
QList<QJsonObject> of(DemoStore &store, Subject subject, const QJsonObject &record);

// Adds what a user did to the record: `before` is the record as it stood before the change, a
// new record itself. The answer is the event, to add details to before anything else is added.
QJsonObject &add(DemoStore &store, Subject subject, const QJsonObject &before, qint64 userId,
                 const QString &type, const QString &title, const QString &description = QString());
// The same for what the customer did on the public offer page, or the service on its own.
QJsonObject &addBy(DemoStore &store, Subject subject, const QJsonObject &before, const QString &actorType,
                   const QString &actorName, const QString &type, const QString &title,
                   const QString &description = QString());

// Forgets a deleted record's history.
void forget(DemoStore &store, Subject subject, qint64 id);

// The German words of a payment status, as the events tell it: "Offen", "Bezahlt" …
QString paymentStatusLabel(const QString &paymentStatus);

} // namespace DemoHistory

} // namespace torvana::demo

/*
 * Builds one JSON snapshot of the store for reading from outside. Every listed record first loses
 * its bulky fields in `storeViewRecord`; `storeViewList` then passes it to a shape function that
 * may add derived values. Invoices and offers get a shape that depends on the day, the other lists
 * go through unchanged. Records are handled as copies, so the store stays as it was.
 */
#include "demo/demo_store_view.h"

#include "demo/demo_documents.h"
#include "demo/demo_routes.h"
#include "demo/demo_store.h"

#include <QJsonArray>

#include <functional>

namespace torvana::demo {

namespace {

// The record without what a checker never compares and what makes the view large.
QJsonObject storeViewRecord(QJsonObject record)
{
    // Of the lines only the first one's text, which tells whether an edit was stored.
    const QJsonArray lines = record.value(QStringLiteral("lines")).toArray();
    // Lines described "A" and "B" leave "firstLineDescription": "A". A record with no lines gets
    // no such key.
    if (!lines.isEmpty())
        record.insert(QStringLiteral("firstLineDescription"),
                      lines.first().toObject().value(QStringLiteral("description")));
    record.remove(QStringLiteral("lines"));
    record.remove(QStringLiteral("template"));
    record.remove(QStringLiteral("notes"));
    return record;
}

// Keeps the order of `collection.all()`. `shape` runs after the trimming, so it cannot read lines,
// templates or notes, and whatever it adds stays in the view.
QJsonArray storeViewList(const DemoCollection &collection,
                         const std::function<QJsonObject(QJsonObject)> &shape)
{
    QJsonArray list;
    for (const QJsonObject &record : collection.all())
        list.append(shape(storeViewRecord(record)));
    return list;
}

} // namespace

QJsonObject demoStoreView(const DemoStore &store)
{
    // Read once, so that every derived status in a snapshot refers to the same day even if
    // midnight passes meanwhile.
    const QDate today = store.today();
    const auto plain = [](QJsonObject record) { return record; };
    QJsonArray mails;
    for (const QJsonObject &mail : store.sentMails)
        mails.append(mail);
    QJsonArray keys;
    for (const QString &scope : store.keptAnswerScopes())
        keys.append(scope);
    return QJsonObject{
        {QStringLiteral("today"), today.toString(Qt::ISODate)},
        {QStringLiteral("invoices"), storeViewList(store.invoices,
                                                   [&today](const QJsonObject &invoice) {
                                                       // As the service shows it, so that figures computed
                                                       // from it match.
                                                       return DemoDocuments::invoiceView(invoice, today);
                                                   })},
        {QStringLiteral("offers"),
         storeViewList(store.offers,
                       [&today](QJsonObject offer) {
                           // `offer` is a by-value parameter, so the two derived fields never
                           // reach the stored offer.
                           offer.insert(QStringLiteral("effectiveStatus"),
                                        DemoDocuments::offerEffectiveStatus(offer, today));
                           offer.insert(QStringLiteral("statusToken"),
                                        offerStatusToken(offer.value(QStringLiteral("id")).toInteger()));
                           return offer;
                       })},
        {QStringLiteral("series"), storeViewList(store.recurringInvoices, plain)},
        {QStringLiteral("dunningNotices"), storeViewList(store.dunningNotices, plain)},
        {QStringLiteral("customers"), storeViewList(store.customers, plain)},
        {QStringLiteral("mails"), mails},
        {QStringLiteral("keys"), keys},
    };
}

} // namespace torvana::demo

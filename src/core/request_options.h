#pragma once

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <utility>

namespace torvana {

// Ordered name/value pairs: request headers and multipart fields keep the caller's order.
using TextPairs = QList<std::pair<QString, QString>>;
// Query parameters; an entry whose value is null or empty is left out.
using QueryMap = QMap<QString, QString>;

// What a service call sends besides its method and path: `RequestOptions().withQuery(query)`.
// Not an aggregate on purpose: GCC 12 destroys a braced temporary of this kind twice
// when it is passed inside a co_await expression.
class RequestOptions
{
public:
    RequestOptions() {}

    RequestOptions withBody(QJsonValue value) const;
    RequestOptions withHeaders(TextPairs value) const;
    RequestOptions withQuery(QueryMap value) const;
    // Sends no token and never signs out; for sign-in and other public calls.
    RequestOptions unauthenticated() const;
    // A call that sends something but changes no data a page shows (the heartbeat, a preview):
    // pages need not reload after it.
    RequestOptions withoutDataChange() const;

    bool authenticated = true;
    // Whether a call other than GET counts as the client's own change of service data: it begins and
    // ends through the controller's notifier (`DataChanges`).
    bool changesData = true;
    // Set by `sendKeyed` alone: its attempt begins and ends through the notifier itself, once.
    bool countedAsKeptChange = false;
    // Undefined sends no body.
    QJsonValue body = QJsonValue::Undefined;
    TextPairs headers;
    QueryMap query;
};

} // namespace torvana

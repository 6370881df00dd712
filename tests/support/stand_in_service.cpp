/*
 * Answers HTTP requests on the loopback address from scripted routes and logs what was asked. The
 * nested server turns each request into a plain record, handle() logs it and finds the newest
 * matching route, and write() sends, delays, holds or drops the answer that route gives. WebSocket
 * handshakes bypass both log and routes; their sockets are collected by takeWebSockets().
 * Everything runs in the event loop of the owning thread, so a test has to keep that loop turning
 * while its client waits.
 */
#include "support/stand_in_service.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace torvana::test {

class StandInService::Server : public QAbstractHttpServer
{
public:
    explicit Server(StandInService *owner) : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // Taken without an answer: the server then upgrades it to a WebSocket. Refused, the
        // handshake fails.
        if (request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive) == 0)
            return bool(m_owner->m_webSocketIntake);
        Request recorded;
        // The enum keys are spelled like "Get"; upper case makes them equal to the methods on()
        // stores.
        recorded.method = QString::fromLatin1(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                                                  int(request.method())))
                              .toUpper();
        recorded.path = request.url().path();
        // Read like the service does: a bare "+" in the query is a blank.
        QString query = request.url().query(QUrl::FullyEncoded);
        // Done while the query is still encoded, when a real plus is "%2B" and stays apart:
        // "a+b%2Bc" reads as "a b+c".
        query.replace(QLatin1Char('+'), QLatin1String("%20"));
        recorded.query = QUrlQuery(query);
        for (const auto &header : request.headers())
            recorded.headers.append({header.first, header.second});
        recorded.body = request.body();
        m_owner->handle(recorded, socket);
        // Claims the request even when its answer is held or delayed; the socket is then written
        // to later.
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override { socket->abort(); }

private:
    StandInService *m_owner;
};

// Changes the answer in place and returns it, as delayed() and held() do, so a test can chain them
// behind json() or text().
StandInService::Answer &StandInService::Answer::withHeader(QByteArray name, QByteArray value)
{
    headers.append({std::move(name), std::move(value)});
    return *this;
}

StandInService::Answer &StandInService::Answer::delayed(int ms)
{
    delayMs = ms;
    return *this;
}

StandInService::Answer &StandInService::Answer::held()
{
    hold = true;
    return *this;
}

StandInService::Answer StandInService::json(const QJsonValue &value, int status)
{
    Answer answer;
    answer.status = status;
    // A JSON document is built from an object or an array only, so a scalar is wrapped and its
    // brackets cut off again: 42 becomes "[42]", then "42". An undefined value leaves the body
    // empty.
    if (value.isObject())
        answer.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        answer.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else if (!value.isUndefined())
        answer.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return answer;
}

StandInService::Answer StandInService::text(const QString &text, int status, QByteArray contentType)
{
    Answer answer;
    answer.status = status;
    answer.body = text.toUtf8();
    answer.contentType = std::move(contentType);
    return answer;
}

StandInService::Answer StandInService::empty(int status)
{
    Answer answer;
    answer.status = status;
    // Keeps write() from sending a content-type header for a body that is not there.
    answer.contentType.clear();
    return answer;
}

StandInService::Answer StandInService::error(int status, const QJsonValue &payload)
{
    return payload.isUndefined() ? empty(status) : json(payload, status);
}

StandInService::Answer StandInService::dropped()
{
    Answer answer;
    answer.drop = true;
    return answer;
}

QByteArray StandInService::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from an absent one, which header() answers alike.
bool StandInService::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto &header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString StandInService::Request::queryValue(const QString &name) const
{
    // Looked up among the decoded pairs: QUrlQuery would read a "+" in the name literally.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == name)
            return value;
    }
    return {};
}

QJsonValue StandInService::Request::json() const
{
    QJsonParseError error;
    // The brackets let a scalar body parse too: "42" becomes "[42]". An empty body gives an empty
    // array and "1,2" gives two elements, so the size check turns both away.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return QJsonValue::Undefined;
    return document.array().first();
}

StandInService::StandInService(QObject *parent) : QObject(parent), m_server(std::make_unique<Server>(this))
{
    // Port 0 lets the system choose a free port, so test programs running side by side do not
    // collide.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(m_port != 0);
    acceptWebSockets(true);
}

// The stored connection doubles as the flag that handleRequest() reads. The old one is cut first,
// so accepting twice does not connect twice. Sockets already open stay open.
void StandInService::acceptWebSockets(bool accept)
{
    QObject::disconnect(m_webSocketIntake);
    m_webSocketIntake = {};
    // Without a receiver the server refuses the handshake by itself.
    if (accept)
        m_webSocketIntake = connect(m_server.get(), &QAbstractHttpServer::newWebSocketConnection, this,
                                    [this] { takeWebSockets(); });
}

void StandInService::takeWebSockets()
{
    while (m_server->hasPendingWebSocketConnections()) {
        QWebSocket *socket = m_server->nextPendingWebSocketConnection().release();
        // The pointer was released from its unique_ptr, so the parent now owns the socket.
        socket->setParent(this);
        m_webSocketUrls.append(socket->requestUrl());
        m_webSockets.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            m_webSocketFrames.append(text);
            emit webSocketFrameReceived(text);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_webSockets.removeAll(socket);
            // Deleted later because the socket is still emitting this signal.
            socket->deleteLater();
        });
    }
}

QList<QWebSocket *> StandInService::webSockets() const
{
    QList<QWebSocket *> open;
    for (const QPointer<QWebSocket> &socket : m_webSockets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            open.append(socket);
    }
    return open;
}

void StandInService::sendWebSocketFrame(const QString &text)
{
    for (QWebSocket *socket : webSockets())
        socket->sendTextMessage(text);
}

void StandInService::dropWebSockets()
{
    // Walks the copy webSockets() returns, so a disconnect that shortens m_webSockets does not
    // disturb the loop.
    for (QWebSocket *socket : webSockets())
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
}

// Defined here, where Server is complete; the header only declares it, and the unique_ptr needs
// the full type to delete it.
StandInService::~StandInService() = default;

QString StandInService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void StandInService::on(const QString &method, const QString &pattern, Answer answer)
{
    on(method, pattern, [answer](const Request &) { return answer; });
}

void StandInService::on(const QString &method, const QString &pattern, Handler handler)
{
    Route route{method.toUpper(), pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), std::move(handler)};
    // The replaced route is removed and the new one appended, which also gives it precedence over
    // all others. Segments are compared as text, so ":id" and ":name" count as different patterns.
    m_routes.erase(std::remove_if(m_routes.begin(), m_routes.end(),
                                  [&](const Route &r) {
                                      return r.method == route.method && r.segments == route.segments;
                                  }),
                   m_routes.end());
    m_routes.append(std::move(route));
}

void StandInService::onSequence(const QString &method, const QString &pattern, QList<Answer> answers)
{
    // Shared, since copies of the handler must all draw from the same queue.
    auto remaining = std::make_shared<QList<Answer>>(std::move(answers));
    on(method, pattern, [remaining](const Request &) {
        // With answers A and B the calls get A, B, B and so on; an empty list gives 204.
        if (remaining->size() > 1)
            return remaining->takeFirst();
        return remaining->isEmpty() ? empty(204) : remaining->first();
    });
}

QList<StandInService::Request> StandInService::requests(const QString &method, const QString &path) const
{
    QList<Request> result;
    for (const Request &request : m_requests) {
        if (request.method == method.toUpper() && request.path == path)
            result.append(request);
    }
    return result;
}

int StandInService::heldCount() const
{
    // A socket the client has closed and that is deleted leaves a null pointer and is not counted.
    return int(
        std::count_if(m_held.begin(), m_held.end(), [](const auto &held) { return !held.first.isNull(); }));
}

void StandInService::release()
{
    // The list is emptied before anything is sent, so answers held from here on wait for the next
    // release.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, answer] : held) {
        if (socket) {
            Answer sent = answer;
            // Otherwise write() would put the answer straight back on hold.
            sent.hold = false;
            write(socket, sent);
        }
    }
}

bool StandInService::matches(const Route &route, const QString &method, const QString &path)
{
    if (route.method != method)
        return false;
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < route.segments.size(); ++i) {
        const QString &pattern = route.segments.at(i);
        if (pattern == QLatin1String("*") && i == route.segments.size() - 1)
            return true;
        if (i >= segments.size())
            return false;
        if (!pattern.startsWith(QLatin1Char(':')) && pattern != segments.at(i))
            return false;
    }
    // Without a final "*", a path longer than the pattern is refused here.
    return route.segments.size() == segments.size();
}

void StandInService::handle(const Request &request, QTcpSocket *socket)
{
    // Logged before the handler runs, so a handler that reads the log finds its own request there.
    m_requests.append(request);
    // The newest registration wins, so a test can override a default route.
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        if (matches(*it, request.method, request.path)) {
            write(socket, it->handler(request));
            return;
        }
    }
    write(socket, json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Nicht gefunden.")}}, 404));
}

void StandInService::write(QTcpSocket *socket, const Answer &answer)
{
    // Hold comes before delay and drop: an answer with both hold and delay starts its delay at
    // release, and a delayed drop aborts only once the time is up.
    if (answer.hold) {
        m_held.append({QPointer<QTcpSocket>(socket), answer});
        return;
    }
    if (answer.delayMs > 0) {
        Answer later = answer;
        // Cleared so that the second pass sends instead of waiting again.
        later.delayMs = 0;
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(answer.delayMs, this, [this, guard, later] {
            if (guard)
                write(guard, later);
        });
        return;
    }
    if (answer.drop) {
        socket->abort();
        return;
    }
    QByteArray reason = "Status";
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reason + "\r\n";
    if (!answer.contentType.isEmpty())
        out += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto &[name, value] : answer.headers)
        out += name + ": " + value + "\r\n";
    // The connection is not closed after the answer, so this length tells the client where the
    // body ends.
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    out += answer.body;
    socket->write(out);
}

} // namespace torvana::test

/*
 * Answers HTTP requests and live-chat handshakes from a store that is filled at construction. A
 * request passes from the nested server to handle(), which serves the two /demo endpoints itself,
 * applies a matching fault and otherwise goes on to answer(). That runs the clock work, then
 * dispatch() picks the route and checks session, version and idempotency key in this order, and
 * runIdempotent() calls the handler or replays a kept answer. write() turns the result into raw
 * HTTP on the socket. Routes are tried in the order of registration, and listen() must succeed
 * before the port and base URL mean anything.
 */
#include "demo/demo_service.h"

#include <QUrlQuery>
#include <QWebSocket>

#include "demo/demo_data.h"
#include "demo/demo_documents.h"
#include "demo/demo_routes.h"
#include "demo/demo_store_view.h"

#include <QAbstractHttpServer>
#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <exception>

namespace torvana::demo {

// Turns plain requests into a DemoRequest for handle() and accepts a WebSocket handshake just when
// a chat handler is set and the token has a session. The service owns it through m_server, so the
// raw owner pointer holds as long as the server does.
class DemoService::Server : public QAbstractHttpServer
{
public:
    explicit Server(DemoService *owner) : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // A WebSocket handshake taken here is upgraded by the server; one refused fails.
        if (request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive) == 0)
            return m_owner->m_socketHandler && m_owner->liveChatSocketUser(request.url()) > 0;
        DemoRequest parsed;
        // Turns the enum's key, such as "Get", into "GET", the upper-case form that route() stores
        // and dispatch() compares with. A method the enum has no name for becomes an empty string.
        parsed.method = QString::fromLatin1(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                                                int(request.method())))
                            .toUpper();
        parsed.path = request.url().path();
        parsed.query = request.query();
        for (const auto &header : request.headers())
            parsed.headers.append({header.first, header.second});
        parsed.body = request.body();
        m_owner->handle(std::move(parsed), socket);
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override { socket->abort(); }

private:
    DemoService *m_owner;
};

DemoService::DemoService(const DemoOptions &options, QObject *parent)
    : QObject(parent), m_options(options), m_server(std::make_unique<Server>(this))
{
    // The clock must run before anything is seeded: the options then take over its instant and
    // day, so the sample data and the service agree on what now is.
    m_store.startClock(options.startInstant());
    m_options.now = m_store.now();
    m_options.today = m_store.today();
    DemoData::populate(m_store, m_options);
    // Registration order decides between overlapping patterns, since dispatch() takes the first
    // that fits path and method. With a pattern ending in ":id" placed before one ending in
    // "preview", the word would be taken as the id and the literal route would not be reached.
    registerAuthRoutes(*this);
    registerAccountRoutes(*this);
    registerPresenceRoutes(*this);
    registerCompanyRoutes(*this);
    registerCustomerRoutes(*this);
    registerInvoiceListRoutes(*this);
    registerInvoiceEditorRoutes(*this);
    registerInvoiceSaveRoutes(*this);
    registerOfferStatusRoutes(*this);
    registerOfferSaveRoutes(*this);
    registerOfferEditorRoutes(*this);
    registerDocumentRoutes(*this);
    registerCatalogueRoutes(*this);
    registerDunningRoutes(*this);
    registerEmailRoutes(*this);
    registerInvoiceDetailRoutes(*this);
    registerOfferDetailRoutes(*this);
    registerActivityRoutes(*this);
    registerDesignerRoutes(*this);
    registerRecurringRoutes(*this);
    registerTransactionAnalysisRoutes(*this);
    registerLiveChatRoutes(*this);
    registerOfferWizardRoutes(*this);
    registerFeedbackRoutes(*this);
    connect(m_server.get(), &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (m_server->hasPendingWebSocketConnections()) {
            QWebSocket *socket = m_server->nextPendingWebSocketConnection().release();
            socket->setParent(this);
            // The upgraded socket does not carry the user found during the handshake, so the token
            // is looked up again; the session or the handler may also have gone since.
            const qint64 userId = liveChatSocketUser(socket->requestUrl());
            if (userId <= 0 || !m_socketHandler) {
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
                socket->deleteLater();
                continue;
            }
            m_socketHandler(socket, userId);
        }
    });
}

DemoService::~DemoService() = default;

// Serves both the handshake and the socket it yields, so the two follow the same rules. 0 stands
// for a wrong path, an empty token or one without a session.
qint64 DemoService::liveChatSocketUser(const QUrl &url) const
{
    if (url.path() != QLatin1String("/ws/live-chat"))
        return 0;
    const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    return token.isEmpty() ? 0 : m_store.sessionUser(token).value_or(0);
}

int DemoService::openConnections() const
{
    // The server keeps each connection's socket as a child of its listening socket until the
    // connection closes.
    int open = 0;
    for (const QTcpSocket *socket : m_server->findChildren<QTcpSocket *>()) {
        if (socket->state() != QAbstractSocket::UnconnectedState)
            ++open;
    }
    return open;
}

bool DemoService::listen()
{
    // The server returns the port it really got, which matters when the options ask for 0 and the
    // system picks one; a returned 0 means that listening failed.
    m_port = m_server->listen(QHostAddress::LocalHost, m_options.port);
    return m_port != 0;
}

QString DemoService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void DemoService::route(const QString &method, const QString &pattern, Access access, Handler handler,
                        int needs)
{
    // Empty parts are dropped here as they are from the request's path, so "/a/b/" and "a//b" name
    // the same route.
    m_routes.append(Route{method.toUpper(), pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), access,
                          std::move(handler), needs});
}

void DemoService::addFault(const DemoFault &fault)
{
    m_faults.append(fault);
}

// Finds the oldest fault that fits and uses up one of its turns. A method of "*" fits any request,
// and the path may hold ":name" segments, whose values are not needed here.
std::optional<DemoFault> DemoService::takeFault(const DemoRequest &request)
{
    const QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        DemoFault &fault = m_faults[i];
        QHash<QString, QString> params;
        if ((fault.method != QLatin1String("*") && fault.method != request.method) ||
            !matches(fault.path.split(QLatin1Char('/'), Qt::SkipEmptyParts), segments, params))
            continue;
        // Copied first, because removeAt() destroys the entry the reference points to. With times
        // 2 the first hit leaves 1, and the second reaches 0 and removes the fault; one with times
        // 0 or less stays until the faults are cleared.
        const DemoFault found = fault;
        if (fault.times > 0 && --fault.times == 0)
            m_faults.removeAt(i);
        return found;
    }
    return std::nullopt;
}

DemoAnswer DemoService::controlFaults(const DemoRequest &request)
{
    if (request.method == QLatin1String("DELETE")) {
        clearFaults();
        return DemoAnswer::noContent();
    }
    if (request.method == QLatin1String("POST")) {
        const std::optional<QJsonObject> body = request.jsonObject();
        const std::optional<DemoFault> fault = body ? DemoFault::fromJson(*body) : std::nullopt;
        if (!fault)
            return DemoAnswer::error(400,
                                     QStringLiteral("Expected {\"kind\": html500|empty502|delay|drop, "
                                                    "\"method\", \"path\", \"delayMs\", \"times\"}."),
                                     QStringLiteral("INVALID_FAULT"));
        addFault(*fault);
    } else if (request.method != QLatin1String("GET")) {
        return DemoAnswer::error(405, QStringLiteral("GET, POST or DELETE."),
                                 QStringLiteral("METHOD_NOT_ALLOWED"));
    }
    QJsonArray list;
    for (const DemoFault &fault : m_faults)
        list.append(fault.toJson());
    return DemoAnswer::json(list);
}

QString DemoService::newQrLoginLink()
{
    DemoUser *user = m_store.userByEmail(DemoData::kDemoEmail);
    if (!user)
        return {};
    return QStringLiteral("torvana://login/qr#") + m_store.issueQrLoginToken(user->id);
}

QString DemoService::offerStatusLink(bool expired)
{
    DemoUser *user = m_store.userByEmail(DemoData::kDemoEmail);
    if (!user)
        return {};
    // The newest such offer, so that it stands on the first page of the company's list.
    std::optional<QJsonObject> chosen;
    for (const QJsonObject &offer : m_store.offers.all()) {
        if (!user->companyIds.contains(offer.value(QStringLiteral("companyId")).toInteger()))
            continue;
        const QString effective = DemoDocuments::offerEffectiveStatus(offer, m_store.today());
        const QString validUntil = offer.value(QStringLiteral("validUntil")).toString();
        // Two things must agree for an expired link: the effective status, and below it a last
        // valid day before today. With today the 10th, the 9th passes and the 10th does not.
        if (effective != (expired ? QLatin1String("EXPIRED") : QLatin1String("SENT")) || validUntil.isEmpty())
            continue;
        // An expired offer whose date has passed, as a customer would find it.
        if (expired && QDate::fromString(validUntil, Qt::ISODate) >= m_store.today())
            continue;
        if (!chosen || offer.value(QStringLiteral("offerDate")).toString() >
                           chosen->value(QStringLiteral("offerDate")).toString())
            chosen = offer;
    }
    if (!chosen)
        return {};
    return QStringLiteral("torvana://angebotsstatus/") +
           offerStatusToken(chosen->value(QStringLiteral("id")).toInteger());
}

// Needs equal segment counts, so ":id" stands for exactly one segment: "/offers/:id" fits
// "/offers/7" with id = 7, but not "/offers/7/pdf".
bool DemoService::matches(const QStringList &pattern, const QStringList &segments,
                          QHash<QString, QString> &params)
{
    if (pattern.size() != segments.size())
        return false;
    // Collected apart, so that a mismatch in a later segment leaves the caller's params untouched.
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &part = pattern.at(i);
        if (part.startsWith(QLatin1Char(':')))
            found.insert(part.mid(1), segments.at(i));
        else if (part != segments.at(i))
            return false;
    }
    params = std::move(found);
    return true;
}

DemoAnswer DemoService::answer(DemoRequest request)
{
    ++m_servedCount;
    for (const std::function<void()> &work : std::as_const(m_clockWork))
        work();
    DemoAnswer result = dispatch(request);
    // Every refusal carries a reference, as the real service's do.
    if (!result.isSuccess() && result.contentType.startsWith("application/json")) {
        QJsonObject payload = QJsonDocument::fromJson(result.body).object();
        // An answer that already names its requestId keeps it, and the counter moves on only when
        // one is made up: the first becomes demo-000001.
        if (!payload.contains(QStringLiteral("requestId"))) {
            payload.insert(QStringLiteral("requestId"),
                           QStringLiteral("demo-%1").arg(++m_requestNumber, 6, 10, QLatin1Char('0')));
            result.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
        }
    }
    emit served(request.method, request.path, result.status);
    return result;
}

// Refusals come in a fixed order: unknown path or method, then session, version and idempotency
// key. A caller without a session thus gets its 401 before the body is looked at, and the handler
// can rely on all that its route asked for.
DemoAnswer DemoService::dispatch(DemoRequest &request)
{
    const QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Points into m_routes, so no route may be registered while a request is being handled;
    // growing the list could move the entry away.
    const Route *found = nullptr;
    bool pathKnown = false;
    for (const Route &candidate : m_routes) {
        QHash<QString, QString> params;
        if (!matches(candidate.segments, segments, params))
            continue;
        // The path fits but the method may not. The search goes on, because another route can
        // serve the same path with this method; if none does, the answer is 405 and not 404.
        pathKnown = true;
        if (candidate.method == request.method) {
            found = &candidate;
            request.params = std::move(params);
            break;
        }
    }
    if (!found) {
        m_unknownRoutes.append(request.method + QLatin1Char(' ') + request.path);
        emit unknownRoute(request.method, request.path);
        if (pathKnown)
            return DemoAnswer::error(405, QStringLiteral("Diese Methode wird hier nicht unterstützt."),
                                     QStringLiteral("METHOD_NOT_ALLOWED"));
        return DemoAnswer::error(404, QStringLiteral("Diesen Pfad gibt es nicht."),
                                 QStringLiteral("NOT_FOUND"));
    }

    if (found->access == Access::signedIn) {
        const QByteArray authorization = request.header("authorization");
        if (!authorization.startsWith("Bearer "))
            return DemoAnswer::unauthenticated();
        request.token = QString::fromLatin1(authorization.mid(7)).trimmed();
        const std::optional<qint64> userId = m_store.sessionUser(request.token);
        if (!userId || !m_store.user(*userId))
            return DemoAnswer::unauthenticated();
        request.userId = *userId;
    }

    if ((found->needs & version) != 0) {
        const std::optional<QJsonObject> body = request.jsonObject();
        if (!body)
            return DemoAnswer::invalidBody();
        const QJsonValue sent = body->value(QStringLiteral("version"));
        // Only the presence of a JSON number is checked; "3" in quotes is refused like a missing
        // field. Whether the version is still current is not decided here.
        if (!sent.isDouble())
            return DemoAnswer::validation(
                {{QStringLiteral("version"), QStringLiteral("Bitte sende die Version mit, auf der die "
                                                            "Änderung beruht.")}});
    }
    if ((found->needs & idempotencyKey) != 0 && request.header("idempotency-key").trimmed().isEmpty())
        return DemoAnswer::error(400,
                                 QStringLiteral("Dieser Schritt braucht einen Idempotency-Key, damit eine "
                                                "Wiederholung nicht doppelt ausgeführt wird."),
                                 QStringLiteral("IDEMPOTENCY_KEY_REQUIRED"));

    // Whatever a handler throws ends below as a 500. As the exception skips keepAnswer(), a repeat
    // with the same key runs the step anew.
    try {
        return runIdempotent(*found, request);
    } catch (const std::exception &) {
    } catch (...) {
    }
    // A fault in one route must not take the service down.
    return DemoAnswer::error(500, QStringLiteral("Interner Fehler im Demo-Dienst."),
                             QStringLiteral("INTERNAL_ERROR"));
}

DemoAnswer DemoService::runIdempotent(const Route &route, const DemoRequest &request)
{
    const QByteArray key = request.header("idempotency-key").trimmed();
    if (key.isEmpty() || request.method == QLatin1String("GET"))
        return route.handler(request);

    // The scope ties a key to user, method and path, for example "5 POST /a/b k1", so the same key
    // sent by another user or to another path is a new step. The last three values go in with one
    // arg() call, so a "%4" inside the path is not replaced.
    const QString scope = QStringLiteral("%1 %2 %3 %4")
                              .arg(request.userId)
                              .arg(request.method, request.path, QString::fromLatin1(key));
    const QByteArray digest = QCryptographicHash::hash(request.body, QCryptographicHash::Sha256);
    // The key names the step: a repeat is answered as the step was, whatever its body says now
    // (a retry may carry a version that a reload brought in meanwhile), and never runs it twice.
    if (const DemoStore::KeptAnswer *kept = m_store.keptAnswer(scope)) {
        DemoAnswer replay = kept->answer;
        return replay.withHeader("Idempotent-Replayed", "true");
    }
    const DemoAnswer result = route.handler(request);
    // Only a success is final; a refused request may be corrected and sent again.
    if (result.isSuccess())
        m_store.keepAnswer(scope, digest, result);
    return result;
}

// The list is emptied first, so stalledRequests() drops to 0 at once. start(0) lets each timer
// fire from the event loop, so the requests are served after this returns, not within it.
void DemoService::endStalls()
{
    for (const QPointer<QTimer> &wait : std::exchange(m_stalls, {}))
        if (wait && wait->isActive())
            wait->start(0);
}

int DemoService::stalledRequests() const
{
    int held = 0;
    for (const QPointer<QTimer> &wait : m_stalls)
        held += wait && wait->isActive() ? 1 : 0;
    return held;
}

// The two control endpoints come ahead of takeFault(), so no fault can shut out the caller who
// wants to clear it. They bypass answer() and so are not counted, announced or preceded by clock
// work.
void DemoService::handle(DemoRequest request, QTcpSocket *socket)
{
    if (request.path == QLatin1String("/demo/faults")) {
        // Only someone on this machine may break the demo's answers.
        write(socket, socket->peerAddress().isLoopback()
                          ? controlFaults(request)
                          : DemoAnswer::error(403, QStringLiteral("Only from loopback."),
                                              QStringLiteral("FORBIDDEN")));
        return;
    }

    if (request.path == QLatin1String("/demo/store")) {
        // A checker's read-only view of the records; like the faults, only from this machine.
        write(socket, socket->peerAddress().isLoopback() && request.method == QLatin1String("GET")
                          ? DemoAnswer::json(demoStoreView(m_store))
                          : DemoAnswer::error(403, QStringLiteral("Only GET from loopback."),
                                              QStringLiteral("FORBIDDEN")));
        return;
    }

    int delay = m_options.answerDelayMs;
    if (const std::optional<DemoFault> fault = takeFault(request)) {
        switch (fault->kind) {
        // No handler runs for html500 and empty502: the store stays as it was, and served() is
        // emitted here because answer() is passed over.
        case DemoFault::Kind::html500: {
            emit served(request.method, request.path, 500);
            DemoAnswer page;
            page.status = 500;
            page.contentType = "text/html";
            page.body = "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title></head>\n"
                        "<body><h1>Internal Server Error</h1><p>The server encountered an internal error."
                        "</p></body></html>\n";
            write(socket, page);
            return;
        }
        case DemoFault::Kind::empty502: {
            emit served(request.method, request.path, 502);
            DemoAnswer empty;
            empty.status = 502;
            empty.contentType.clear();
            write(socket, empty);
            return;
        }
        case DemoFault::Kind::drop:
            // Served and committed; the answer is lost on the way.
            answer(std::move(request));
            socket->abort();
            return;
        case DemoFault::Kind::delay:
            // Adds to the general delay: 100 ms set for the service and 400 ms from the fault make
            // 500 ms.
            delay += fault->delayMs;
            break;
        case DemoFault::Kind::stall: {
            // Served only after the wait, whether or not the client still listens then.
            QPointer<QTcpSocket> guard(socket);
            auto waiting = std::make_shared<DemoRequest>(std::move(request));
            auto *wait = new QTimer(this);
            wait->setSingleShot(true);
            wait->setTimerType(Qt::PreciseTimer);
            connect(wait, &QTimer::timeout, this, [this, wait, guard, waiting] {
                wait->deleteLater();
                const DemoAnswer result = answer(std::move(*waiting));
                if (guard)
                    write(guard, result);
            });
            // Timers that have fired delete themselves and leave null pointers here. They are
            // swept out before the new one is added, so the list does not grow with each stall.
            m_stalls.removeIf([](const QPointer<QTimer> &ended) { return !ended; });
            m_stalls.append(wait);
            wait->start(fault->delayMs + delay);
            return;
        }
        }
    }

    // Here the request is served at once and just the reply waits, unlike a stall: changes are in
    // the store before the client hears of them.
    const DemoAnswer result = answer(std::move(request));
    if (delay <= 0) {
        write(socket, result);
        return;
    }
    // The client may hang up during the wait; the guard turns null when the socket is deleted, and
    // the answer is then dropped.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delay, this, [guard, result] {
        if (guard)
            write(guard, result);
    });
}

void DemoService::write(QTcpSocket *socket, const DemoAnswer &answer)
{
    QByteArray reason;
    switch (answer.status) {
    case 200:
        reason = "OK";
        break;
    case 201:
        reason = "Created";
        break;
    case 202:
        reason = "Accepted";
        break;
    case 204:
        reason = "No Content";
        break;
    case 400:
        reason = "Bad Request";
        break;
    case 401:
        reason = "Unauthorized";
        break;
    case 403:
        reason = "Forbidden";
        break;
    case 404:
        reason = "Not Found";
        break;
    case 409:
        reason = "Conflict";
        break;
    case 422:
        reason = "Unprocessable Entity";
        break;
    case 428:
        reason = "Precondition Required";
        break;
    case 500:
        reason = "Internal Server Error";
        break;
    case 502:
        reason = "Bad Gateway";
        break;
    case 429:
        reason = "Too Many Requests";
        break;
    default:
        reason = answer.isSuccess() ? "OK" : "Error";
        break;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason + "\r\n";
    if (!answer.contentType.isEmpty() && answer.status != 204)
        out += "Content-Type: " + answer.contentType + "; charset=utf-8\r\n";
    for (const auto &[name, value] : answer.headers)
        out += name + ": " + value + "\r\n";
    // A 204 has no body by definition, so one left on the answer is dropped before the length is
    // taken.
    const QByteArray body = answer.status == 204 ? QByteArray() : answer.body;
    // Counted in bytes of the body as sent; the client relies on it to find where the reply ends
    // on a connection that stays open.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    out += body;
    socket->write(out);
}

} // namespace torvana::demo

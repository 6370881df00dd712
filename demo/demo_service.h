#pragma once

#include "demo/demo_answer.h"
#include "demo/demo_fault.h"
#include "demo/demo_options.h"
#include "demo/demo_request.h"
#include "demo/demo_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpSocket;
class QWebSocket;

namespace torvana::demo {

// The demo service: a stateful copy of the invoicing service on 127.0.0.1, seeded
// with sample data. Each area registers its routes from its own file; a request no
// route serves is answered with 404 and remembered, so an end-to-end test can fail
// on it instead of passing over it.
class DemoService : public QObject
{
    Q_OBJECT

public:
    enum class Access { open, signedIn };
    // What a route insists on before its handler runs, as the service does for changes of a
    // saved document (its "version") and for steps that must happen once ("Idempotency-Key").
    enum Need { nothing = 0, version = 1, idempotencyKey = 2 };
    using Handler = std::function<DemoAnswer(const DemoRequest &)>;

    explicit DemoService(const DemoOptions &options = {}, QObject *parent = nullptr);
    ~DemoService() override;

    // Listens on 127.0.0.1 at the options' port (a free one for 0); false when it cannot.
    bool listen();
    quint16 port() const { return m_port; }
    // For example "http://127.0.0.1:8091".
    QString baseUrl() const;

    DemoStore &store() { return m_store; }
    const DemoOptions &options() const { return m_options; }
    void setAnswerDelay(int milliseconds) { m_options.answerDelayMs = milliseconds; }

    // Patterns are paths whose segments may be ":name". A signed-in route answers 401
    // without a valid bearer token and hands the handler the caller's user id.
    void route(const QString &method, const QString &pattern, Access access, Handler handler,
               int needs = nothing);

    // Work the service does on its own as its clock moves (a scheduler): runs before every
    // request is answered, so the answer already shows it.
    void addClockWork(std::function<void()> work) { m_clockWork.append(std::move(work)); }

    // Faults of the way between client and service, for trying the client's failure paths.
    // They act on requests that come over the network, in the order they were added.
    void addFault(const DemoFault &fault);
    void clearFaults() { m_faults.clear(); }
    // Serves every request a `stall` fault holds now, instead of when its wait ends.
    void endStalls();
    // How many requests `stall` faults hold.
    int stalledRequests() const;
    const QList<DemoFault> &faults() const { return m_faults; }

    // "GET /api/unknown" for every request that no route served, oldest first.
    QStringList unknownRoutes() const { return m_unknownRoutes; }
    int servedCount() const { return m_servedCount; }
    // Connections of clients that are open on the service's side (a client that has gone is
    // counted until the service has seen its connections close).
    int openConnections() const;

    // A link that signs the demo user in once, for the client's QR-login page.
    QString newQrLoginLink();
    // The public decision link of the demo user's first open offer, or of its first offer
    // that ran out while sent; empty when there is none.
    QString offerStatusLink(bool expired = false);

    // The live chat's socket: a signed-in client that opens "/ws/live-chat" with its token
    // gets an open socket and its user id; others fail the handshake.
    using SocketHandler = std::function<void(QWebSocket *socket, qint64 userId)>;
    void setLiveChatSocketHandler(SocketHandler handler) { m_socketHandler = std::move(handler); }
    // The user of a socket handshake, 0 when its path or token is not the live chat's.
    qint64 liveChatSocketUser(const QUrl &url) const;

    // Runs a request through the routes as if it had come over the network; the
    // service's own tests use it to look at answers without a client.
    DemoAnswer answer(DemoRequest request);

signals:
    void served(const QString &method, const QString &path, int status);
    // The demo sends no mail; it announces the link that the mail would carry.
    void resetLinkSent(const QString &email, const QString &link);
    void unknownRoute(const QString &method, const QString &path);

private:
    class Server;
    struct Route
    {
        QString method;
        QStringList segments;
        Access access;
        Handler handler;
        int needs = nothing;
    };

    void handle(DemoRequest request, QTcpSocket *socket);
    DemoAnswer dispatch(DemoRequest &request);
    DemoAnswer runIdempotent(const Route &route, const DemoRequest &request);
    static bool matches(const QStringList &pattern, const QStringList &segments,
                        QHash<QString, QString> &params);
    static void write(QTcpSocket *socket, const DemoAnswer &answer);
    // The first fault for this request, counted as used; nothing when none applies.
    std::optional<DemoFault> takeFault(const DemoRequest &request);
    // The loopback-only endpoint "/demo/faults" that sets the faults while the demo runs.
    DemoAnswer controlFaults(const DemoRequest &request);

    DemoOptions m_options;
    DemoStore m_store;
    std::unique_ptr<Server> m_server;
    quint16 m_port = 0;
    QList<Route> m_routes;
    QList<DemoFault> m_faults;
    // The waits of the requests `stall` faults hold.
    QList<QPointer<QTimer>> m_stalls;
    QList<std::function<void()>> m_clockWork;
    QStringList m_unknownRoutes;
    SocketHandler m_socketHandler;
    QHash<QString, qint64> m_handshakeUsers;
    int m_servedCount = 0;
    qint64 m_requestNumber = 0;
};

} // namespace torvana::demo

#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpSocket;
class QWebSocket;

namespace torvana::test {

// The methods a test registers answers for.
inline const QString GET = QStringLiteral("GET");
inline const QString POST = QStringLiteral("POST");
inline const QString PUT = QStringLiteral("PUT");
inline const QString PATCH = QStringLiteral("PATCH");
inline const QString DELETE = QStringLiteral("DELETE");

// A scriptable stand-in of the invoicing service on 127.0.0.1. A test registers
// answers per method and path pattern and reads back what the client sent.
class StandInService : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json"; // empty: no content-type header
        QList<std::pair<QByteArray, QByteArray>> headers;
        int delayMs = 0;
        bool hold = false; // wait until release()
        bool drop = false; // close the connection without answering

        Answer &withHeader(QByteArray name, QByteArray value);
        Answer &delayed(int ms);
        Answer &held();
    };

    static Answer json(const QJsonValue &value, int status = 200);
    static Answer text(const QString &text, int status = 200,
                       QByteArray contentType = "text/plain; charset=utf-8");
    static Answer empty(int status = 204);
    static Answer error(int status, const QJsonValue &payload = QJsonValue::Undefined);
    static Answer dropped();

    struct Request
    {
        QString method;
        QString path;
        QUrlQuery query; // a bare "+" reads as a blank, as on the service
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const; // case-insensitive, empty when absent
        bool hasHeader(const QByteArray &name) const;
        QJsonValue json() const;                       // undefined when the body is no JSON
        QString queryValue(const QString &name) const; // fully decoded, found by its decoded name
    };
    using Handler = std::function<Answer(const Request &)>;

    explicit StandInService(QObject *parent = nullptr);
    ~StandInService() override;

    // The loopback address the client talks to, e.g. "http://127.0.0.1:40123".
    QString baseUrl() const;

    // Patterns are paths whose segments may be ":name" (one segment) or a final "*".
    // A later registration for the same method and pattern replaces the earlier one.
    void on(const QString &method, const QString &pattern, Answer answer);
    void on(const QString &method, const QString &pattern, Handler handler);
    // Answers in turn; the last one repeats.
    void onSequence(const QString &method, const QString &pattern, QList<Answer> answers);

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QString &method, const QString &path) const;
    int count(const QString &method, const QString &path) const { return int(requests(method, path).size()); }
    Request last() const { return m_requests.isEmpty() ? Request() : m_requests.last(); }
    void clearLog() { m_requests.clear(); }

    int heldCount() const;
    // Sends every held answer.
    void release();

    // WebSockets on any path of the service's address (the live chat's socket). Accepted
    // until a test refuses them; a refused handshake fails.
    void acceptWebSockets(bool accept);
    // The open server ends of the sockets, oldest first.
    QList<QWebSocket *> webSockets() const;
    // Every socket opened so far, with the path and query it asked for.
    QList<QUrl> webSocketUrls() const { return m_webSocketUrls; }
    // The text frames the client sent, oldest first.
    QStringList webSocketFrames() const { return m_webSocketFrames; }
    void clearWebSocketFrames() { m_webSocketFrames.clear(); }
    // Sends a text frame on every open socket.
    void sendWebSocketFrame(const QString &text);
    // Closes every open socket from the service's side.
    void dropWebSockets();

signals:
    void webSocketFrameReceived(const QString &text);

private:
    class Server;
    struct Route
    {
        QString method;
        QStringList segments;
        Handler handler;
    };

    void handle(const Request &request, QTcpSocket *socket);
    void write(QTcpSocket *socket, const Answer &answer);
    static bool matches(const Route &route, const QString &method, const QString &path);

    std::unique_ptr<Server> m_server;
    quint16 m_port = 0;
    QList<Route> m_routes;
    QList<Request> m_requests;
    QList<std::pair<QPointer<QTcpSocket>, Answer>> m_held;
    void takeWebSockets();
    QMetaObject::Connection m_webSocketIntake;
    QList<QPointer<QWebSocket>> m_webSockets;
    QList<QUrl> m_webSocketUrls;
    QStringList m_webSocketFrames;
};

} // namespace torvana::test

// Test data of several files of a folder carries answers: declared here once, since a unity group
// of two files that both declared it would not compile.
Q_DECLARE_METATYPE(torvana::test::StandInService::Answer)

#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "core/api_error.h"
#include "core/request_options.h"

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QThreadPool;

namespace torvana {

// The only HTTP access to the service's REST API. Answers outside 2xx raise
// ApiError; what the platform reports on its own raises TransportError.
class ApiClient : public QObject
{
    Q_OBJECT

public:
    explicit ApiClient(QString baseUrl = QString(), QObject *parent = nullptr);
    ~ApiClient() override;

    // The built-in base address of the service.
    static QString builtInBaseUrl();
    static QString normalizeBaseUrl(const QString &url);

    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString &baseUrl) { m_baseUrl = baseUrl; }

    QUrl apiUri(const QString &path, const QueryMap &query = {}) const;

    // The decoded answer: a JSON value, a JSON string for a text answer, or
    // undefined for an empty answer. A non-empty token is sent as the bearer;
    // `options.authenticated` is the caller's business and not read here.
    QCoro::Task<QJsonValue> request(QString method, QString path, RequestOptions options = {},
                                    QString token = {});

    // The raw answer bytes (PDF, ZIP, vCard downloads).
    QCoro::Task<QByteArray> bytes(QString method, QString path, RequestOptions options = {},
                                  QString token = {});

    // POSTs the fields and a JSON file as multipart form data to the path; answers the raw bytes.
    QCoro::Task<QByteArray> multipartJsonFile(QString path, QString jsonText, TextPairs fields,
                                              QString fileName, QString token);

    // Shuts the client: open requests, also those waiting for their answer to be parsed,
    // end with a cancellation, and later ones fail.
    void close();
    bool isClosed() const { return m_closed; }

    // The limit for establishing a connection; nothing limits the answer itself.
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }

    // From this size on a JSON answer is parsed on a worker, so that the window keeps drawing
    // meanwhile (a parse costs about 5 ms at 256 KiB and 13 ms at 512 KiB; handing it to a
    // worker and back some 35 microseconds). Smaller answers, the pages of a list among them,
    // are parsed at once in the turn they arrive: parsed on a worker, their documents are
    // allocated in the worker's heap and freed on this thread, which cost the complete lists'
    // load about half as much CPU again.
    static constexpr qsizetype kParseAwayBytes = 256 * 1024;
    // Requests whose answer is being parsed on a worker or waits to be handed back.
    int pendingParses() const { return int(m_parses.size()); }
    // Requests sent whose answer has not come in yet.
    int requestsInFlight() const { return int(m_inFlight.size()); }

private:
    struct RawAnswer
    {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
        QByteArray retryAfter;
        bool hasRetryAfter = false;
    };

    // Sends the request at most once (a request without a body sends an empty one).
    QCoro::Task<RawAnswer> send(QNetworkRequest request, QByteArray method, QByteArray body);
    static ApiError errorFromAnswer(const RawAnswer &answer);

    struct PendingParse;
    class ParseAwaiter;
    // Hands the text to a worker; false when the client is closed (the parse ends cancelled).
    bool startParse(const std::shared_ptr<PendingParse> &parse, QByteArray text);
    void finishParse(std::shared_ptr<PendingParse> parse);

    QString m_baseUrl;
    QNetworkAccessManager *m_network = nullptr;
    QSet<QNetworkReply *> m_inFlight;
    std::chrono::milliseconds m_connectTimeout{20000};
    bool m_closed = false;
    // Parses hand their documents back through watchers owned by this context, so that a
    // result arriving after the client has gone reaches nobody.
    QObject *m_parseContext = nullptr;
    // The client's own workers: waited for when the client goes.
    std::unique_ptr<QThreadPool> m_parsePool;
    std::vector<std::shared_ptr<PendingParse>> m_parses;
};

} // namespace torvana

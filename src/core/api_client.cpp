#include "core/api_client.h"

#include "build_config.h"
#include "core/api_error.h"
#include "core/multipart_body.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFutureWatcher>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <QCoro/QCoroNetworkReply>

namespace torvana {

namespace {

// The client is German; without this Qt announces the system's language.
const QByteArray kAcceptLanguage = "de-AT, de";

// The service's origin without its port; written like this it means port 8090.
QString portlessBuiltInOrigin()
{
    QUrl url(QString::fromUtf8(TORVANA_API_BASE_URL).trimmed());
    url.setPort(-1);
    return url.toString(QUrl::StripTrailingSlash);
}

// Parses any JSON text, also a bare scalar at the top level.
std::optional<QJsonValue> parseJson(const QByteArray &text)
{
    QJsonParseError error;
    // An object or array parses as it is; only a scalar needs the wrapping
    // (copying a large answer just to wrap it costs as much as parsing it).
    const qsizetype first =
        std::find_if(text.begin(), text.end(),
                     [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r'; }) -
        text.begin();
    if (first < text.size() && (text.at(first) == '{' || text.at(first) == '[')) {
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !wrapped.isArray() || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().first();
}

using ParsedJson = std::optional<QJsonValue>;

// The outcome of a request the client ended itself (closed, or gone while it waited).
// Coroutines throw through these plain functions: g++ 12 mishandles temporaries in throw
// expressions of coroutine bodies.
[[noreturn]] void failRequestCancelled()
{
    throw TransportError(TransportError::Kind::Closed, QStringLiteral("Die Anfrage wurde abgebrochen."));
}

[[noreturn]] void failClientClosed()
{
    throw TransportError(TransportError::Kind::Closed, QStringLiteral("Die Verbindung wurde geschlossen."));
}

[[noreturn]] void failConnectTimeout()
{
    throw TransportError(TransportError::Kind::Timeout, QStringLiteral("Zeitüberschreitung beim Verbinden."));
}

[[noreturn]] void failAnswerNotJson()
{
    throw TransportError(TransportError::Kind::InvalidJson,
                         QStringLiteral("Die Antwort des Servers ist kein gültiges JSON."));
}

// A request body that can be read once. Qt's HTTP layer silently sends a request
// again when the connection breaks before the answer, but only after rewinding
// the body; refusing the rewind makes that second send impossible, for every
// method (a request without a body gets an empty one). Qt asks for the same
// rewind to follow a 307/308 redirect, so those answers reach the caller as they are.
class SendOnceBody : public QIODevice
{
public:
    explicit SendOnceBody(QByteArray data) : m_data(std::move(data))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, m_data.size() - m_read);
        if (count <= 0)
            return -1;
        std::copy_n(m_data.constData() + m_read, count, data);
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

// Qt's own error strings are English; the user sees these instead.
TransportError transportErrorFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return TransportError(TransportError::Kind::ConnectFailed,
                              QStringLiteral("Keine Verbindung zum Server möglich."));
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportError(TransportError::Kind::Timeout,
                              QStringLiteral("Zeitüberschreitung beim Verbinden."));
    default:
        return TransportError(TransportError::Kind::ConnectionLost,
                              QStringLiteral("Die Verbindung zum Server wurde unterbrochen."));
    }
}

} // namespace

// A request waiting for its answer to be parsed on a worker. Only the interface thread
// touches it; the worker sees the bytes and the promise alone.
struct ApiClient::PendingParse
{
    std::coroutine_handle<> waiter;
    QFutureWatcher<ParsedJson> *watcher = nullptr;
    ParsedJson result;
    bool cancelled = false;
};

// Suspends a request until the client hands back its parsed answer, or resumes it with a
// cancellation when the client closes first.
class ApiClient::ParseAwaiter
{
public:
    ParseAwaiter(ApiClient &client, QByteArray text) : m_client(client), m_text(std::move(text)) {}

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiter)
    {
        m_parse->waiter = waiter;
        return m_client.startParse(m_parse, std::move(m_text));
    }
    ParsedJson await_resume()
    {
        if (m_parse->cancelled)
            failRequestCancelled();
        return std::move(m_parse->result);
    }

private:
    ApiClient &m_client;
    QByteArray m_text;
    std::shared_ptr<PendingParse> m_parse = std::make_shared<PendingParse>();
};

ApiClient::ApiClient(QString baseUrl, QObject *parent)
    : QObject(parent), m_baseUrl(baseUrl.isNull() ? builtInBaseUrl() : std::move(baseUrl)),
      m_network(new QNetworkAccessManager(this)), m_parseContext(new QObject(this)),
      m_parsePool(std::make_unique<QThreadPool>())
{
    m_parsePool->setMaxThreadCount(2);
}

ApiClient::~ApiClient()
{
    // Requests still waiting end while the client exists; then no worker outlives it.
    close();
    m_parsePool->waitForDone();
}

bool ApiClient::startParse(const std::shared_ptr<PendingParse> &parse, QByteArray text)
{
    if (m_closed) {
        parse->cancelled = true;
        return false;
    }
    auto promise = std::make_shared<QPromise<ParsedJson>>();
    auto *watcher = new QFutureWatcher<ParsedJson>(m_parseContext);
    parse->watcher = watcher;
    m_parses.push_back(parse);
    connect(watcher, &QFutureWatcherBase::finished, m_parseContext, [this, parse] { finishParse(parse); });
    watcher->setFuture(promise->future());
    promise->start();
    m_parsePool->start([promise, text = std::move(text)] {
        promise->addResult(parseJson(text));
        promise->finish();
    });
    return true;
}

void ApiClient::finishParse(std::shared_ptr<PendingParse> parse)
{
    const auto it = std::find(m_parses.begin(), m_parses.end(), parse);
    if (it == m_parses.end())
        return;
    m_parses.erase(it);
    QFutureWatcher<ParsedJson> *watcher = std::exchange(parse->watcher, nullptr);
    const QFuture<ParsedJson> future = watcher->future();
    if (!future.isCanceled() && future.resultCount() > 0)
        parse->result = future.result();
    else
        parse->cancelled = true;
    // The request may close or delete the client when it resumes: the watcher, whose signal
    // is running, leaves the client first.
    watcher->disconnect();
    watcher->setParent(nullptr);
    watcher->deleteLater();
    parse->waiter.resume();
}

QString ApiClient::builtInBaseUrl()
{
    return QString::fromUtf8(TORVANA_API_BASE_URL);
}

QString ApiClient::normalizeBaseUrl(const QString &url)
{
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    QString result = url.trimmed();
    result.remove(trailingSlashes);
    if (result == portlessBuiltInOrigin())
        result += QStringLiteral(":8090");
    return result;
}

QUrl ApiClient::apiUri(const QString &path, const QueryMap &query) const
{
    const QString fullPath = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    QUrl uri(normalizeBaseUrl(m_baseUrl) + fullPath);
    if (query.isEmpty())
        return uri;
    QUrlQuery merged(uri);
    for (auto it = query.begin(); it != query.end(); ++it) {
        if (it.value().isEmpty())
            continue;
        // Fully encoded, so that "+", "%" and the delimiters arrive as the text given
        // (a service reads a bare "+" as a blank).
        const QString key = QString::fromLatin1(QUrl::toPercentEncoding(it.key()));
        merged.removeAllQueryItems(key);
        merged.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(it.value())));
    }
    uri.setQuery(merged);
    return uri;
}

QCoro::Task<ApiClient::RawAnswer> ApiClient::send(QNetworkRequest request, QByteArray method, QByteArray body)
{
    if (m_closed)
        failClientClosed();

    // Streamed from a body that cannot be rewound: Qt would otherwise copy it into
    // a buffer of its own, which it can rewind and send again.
    const bool bodyless = body.isEmpty();
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto *upload = new SendOnceBody(std::move(body));
    QNetworkReply *reply = m_network->sendCustomRequest(request, method, upload);
    upload->setParent(reply);
    // Qt starts a request with a body device in its next turn of the loop; started now, it is
    // on its way while the caller goes on (a page asks first and then builds its views).
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    m_inFlight.insert(reply);
    QPointer<ApiClient> self(this);

    // Only establishing a connection is limited; a slow answer may take its time. The
    // limit runs from when Qt starts a new connection (a reused one needs none) until
    // the request went out or the TLS handshake is done.
    const std::chrono::milliseconds limit = m_connectTimeout;
    auto connectTimer = std::make_shared<QTimer>();
    auto timedOut = std::make_shared<bool>(false);
    connectTimer->setSingleShot(true);
    QObject::connect(connectTimer.get(), &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    const auto connected = [connectTimer] { connectTimer->stop(); };
    QObject::connect(
        reply, &QNetworkReply::socketStartedConnecting, reply, [reply, connectTimer, limit, bodyless] {
            connectTimer->start(limit);
            // Qt reports a request as sent only with its first body bytes, so one without a
            // body over plain HTTP says nothing once connected: a probe connection to the same
            // address tells when the service accepts connections.
            const QUrl url = reply->url();
            if (!bodyless || url.scheme() != QLatin1String("http"))
                return;
            auto *probe = new QTcpSocket(reply);
            QObject::connect(probe, &QTcpSocket::connected, probe, [connectTimer, probe] {
                connectTimer->stop();
                probe->abort();
                probe->deleteLater();
            });
            QObject::connect(probe, &QTcpSocket::errorOccurred, probe, [probe] { probe->deleteLater(); });
            probe->connectToHost(url.host(), quint16(url.port(80)));
        });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, connected);
    QObject::connect(reply, &QNetworkReply::encrypted, reply, connected);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, connected);

    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    connectTimer->stop();
    if (self)
        self->m_inFlight.remove(reply);
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (*timedOut)
        failConnectTimeout();
    if (error == QNetworkReply::OperationCanceledError)
        failRequestCancelled();
    // Errors below 200 are the network's own; from 200 on they mirror an HTTP status.
    if (!status.isValid() || (error != QNetworkReply::NoError && int(error) < 200))
        throw transportErrorFor(error);

    RawAnswer answer;
    answer.status = status.toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (answer.contentType.isEmpty())
        answer.contentType = reply->rawHeader("content-type");
    answer.hasRetryAfter = reply->hasRawHeader("retry-after");
    answer.retryAfter = reply->rawHeader("retry-after");
    co_return answer;
}

ApiError ApiClient::errorFromAnswer(const RawAnswer &answer)
{
    std::optional<int> retryAfter;
    if (answer.hasRetryAfter) {
        bool ok = false;
        const int seconds = QString::fromLatin1(answer.retryAfter).trimmed().toInt(&ok, 10);
        if (ok)
            retryAfter = seconds;
    }
    QJsonValue payload = QJsonValue::Undefined;
    if (!answer.body.isEmpty()) {
        // Parsed from the bytes as they came; only a body that is no JSON becomes text.
        std::optional<QJsonValue> json = parseJson(answer.body);
        if (!json) {
            const QString text = QString::fromUtf8(answer.body);
            // Broken UTF-8 reads as replacement characters, as in any other text.
            const QByteArray repaired = text.toUtf8();
            if (repaired != answer.body)
                json = parseJson(repaired);
            if (!json && !text.trimmed().isEmpty())
                payload = text.trimmed();
        }
        if (json)
            payload = *json;
    }
    return ApiError::fromPayload(payload, answer.status, retryAfter);
}

QCoro::Task<QJsonValue> ApiClient::request(QString method, QString path, RequestOptions options,
                                           QString token)
{
    QNetworkRequest request(apiUri(path, options.query));
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("content-type", "application/json; charset=utf-8");
    request.setRawHeader("accept-language", kAcceptLanguage);
    if (!token.isEmpty())
        request.setRawHeader("authorization", "Bearer " + token.toUtf8());
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8());

    const QJsonValue &body = options.body;
    QByteArray payload;
    if (!body.isUndefined())
        payload = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                  : body.isArray()
                      ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                      : QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact).mid(1).chopped(1);

    const RawAnswer answer = co_await send(request, method.toUtf8(), payload);
    if (answer.status < 200 || answer.status > 299)
        throw errorFromAnswer(answer);
    if (answer.status == 204 || answer.body.isEmpty())
        co_return QJsonValue(QJsonValue::Undefined);

    const QByteArray mediaType = answer.contentType.split(';').first().trimmed().toLower();
    if (!answer.contentType.isEmpty() && !mediaType.contains("json"))
        co_return QJsonValue(QString::fromUtf8(answer.body));
    std::optional<QJsonValue> json;
    if (answer.body.size() >= kParseAwayBytes && QCoreApplication::instance()) {
        ParseAwaiter parsed(*this, answer.body);
        json = co_await parsed;
    } else {
        json = parseJson(answer.body);
    }
    if (!json)
        failAnswerNotJson();
    co_return *json;
}

QCoro::Task<QByteArray> ApiClient::bytes(QString method, QString path, RequestOptions options, QString token)
{
    QNetworkRequest request(apiUri(path, options.query));
    const bool hasBody = !options.body.isUndefined();
    if (hasBody)
        request.setRawHeader("content-type", "application/json; charset=utf-8");
    request.setRawHeader("accept-language", kAcceptLanguage);
    if (!token.isEmpty())
        request.setRawHeader("authorization", "Bearer " + token.toUtf8());
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    QByteArray payload;
    if (hasBody)
        payload = options.body.isArray()
                      ? QJsonDocument(options.body.toArray()).toJson(QJsonDocument::Compact)
                      : QJsonDocument(options.body.toObject()).toJson(QJsonDocument::Compact);

    const RawAnswer answer = co_await send(request, method.toUtf8(), payload);
    if (answer.status < 200 || answer.status > 299)
        throw errorFromAnswer(answer);
    co_return answer.body;
}

QCoro::Task<QByteArray> ApiClient::multipartJsonFile(QString path, QString jsonText, TextPairs fields,
                                                     QString fileName, QString token)
{
    const QByteArray boundary = "----torvana-" +
                                QByteArray::number(QDateTime::currentMSecsSinceEpoch() * 1000) + "-" +
                                QByteArray::number(QRandomGenerator::global()->bounded(99999));
    const MultipartBody body = buildMultipartJsonFile(jsonText, fields, fileName, boundary);

    QNetworkRequest request(apiUri(path));
    request.setRawHeader("authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("content-type", "multipart/form-data; boundary=" + body.boundary);
    request.setRawHeader("accept-language", kAcceptLanguage);

    const RawAnswer answer = co_await send(request, "POST", body.bytes);
    if (answer.status < 200 || answer.status > 299)
        throw errorFromAnswer(answer);
    co_return answer.body;
}

void ApiClient::close()
{
    m_closed = true;
    const QSet<QNetworkReply *> open = std::exchange(m_inFlight, {});
    for (QNetworkReply *reply : open)
        reply->abort();
    m_network->clearConnectionCache();
    // Requests waiting for a parse end as an aborted one does; their late documents are dropped.
    const std::vector<std::shared_ptr<PendingParse>> parses = std::exchange(m_parses, {});
    for (const std::shared_ptr<PendingParse> &parse : parses) {
        delete std::exchange(parse->watcher, nullptr);
        parse->cancelled = true;
    }
    m_parsePool->clear();
    for (const std::shared_ptr<PendingParse> &parse : parses)
        parse->waiter.resume();
}

} // namespace torvana

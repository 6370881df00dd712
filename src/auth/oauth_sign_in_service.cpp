/*
 * Runs the Google and Apple sign-ins as coroutines that end in a payload, in nothing on cancel, or
 * in an exception. The Google flow makes a state and a PKCE verifier, binds a RedirectListener to
 * a loopback port, opens the browser and waits until the listener takes a redirect or its timer
 * fires. judgeCallback turns the query into a verdict, the browser gets its page, and
 * exchangeGoogleDesktopCode trades code and verifier for an ID token. Listening must come before
 * opening, because the port is part of the redirect address. The Apple flow asks a provider for a
 * credential and maps its errors to messages.
 */
#include "auth/oauth_sign_in_service.h"

#include "build_config.h"
#include "core/api_error.h"
#include "core/json_readers.h"
#include "platform/external_url.h"

#include <QCryptographicHash>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace torvana {

namespace {

const QString kGoogleProvider = QStringLiteral("google");
const QString kAppleProvider = QStringLiteral("apple");

const QString kGoogleOpenFailed = QStringLiteral("Google-Anmeldung konnte nicht geöffnet werden.");
const QString kGoogleNotFinished = QStringLiteral("Google-Anmeldung wurde nicht abgeschlossen.");
// Chosen instead of kGoogleNotFinished when the time runs out after a request with a wrong state
// was seen.
const QString kGoogleNotVerified = QStringLiteral("Google-Anmeldung konnte nicht verifiziert werden.");
const QString kGoogleNoCode = QStringLiteral("Google-Anmeldung konnte keinen Code liefern.");
const QString kGoogleFailed = QStringLiteral("Google-Anmeldung fehlgeschlagen.");
const QString kGoogleFailedPrefix = QStringLiteral("Google-Anmeldung fehlgeschlagen: ");
const QString kGoogleExchangeFailed = QStringLiteral("Google-Anmeldung konnte nicht abgeschlossen werden.");
const QString kGoogleNoIdToken = QStringLiteral("Google-Anmeldung konnte kein ID-Token liefern.");
const QString kGoogleUnavailable = QStringLiteral("Google-Anmeldung ist in dieser Version nicht verfügbar.");

const QString kAppleUnavailable = QStringLiteral("Apple-Anmeldung ist auf diesem Gerät nicht verfügbar.");
const QString kAppleImpossible =
    QStringLiteral("Apple-Anmeldung ist auf diesem Gerät nicht möglich. Prüfe, ob du "
                   "in den Einstellungen mit deiner Apple-ID angemeldet bist.");
const QString kAppleRetry =
    QStringLiteral("Apple-Anmeldung konnte nicht abgeschlossen werden. Bitte versuche es erneut.");
const QString kAppleFailed = QStringLiteral("Apple-Anmeldung fehlgeschlagen.");
const QString kAppleNoIdToken = QStringLiteral("Apple-Anmeldung konnte kein ID-Token liefern.");

// Largest request head the redirect server reads; a browser's redirect is far smaller.
constexpr qsizetype kMaxRequestHead = 16 * 1024;
// How long the result page may take to leave before the connection is dropped.
constexpr std::chrono::milliseconds kPageDeliveryTimeout{2000};

// Encodes random bytes as URL-ready Base64 without padding, so the text is longer than byteCount:
// 32 bytes give 43 characters, 64 give 86. PKCE wants verifiers of 43 to 128 characters, so fewer
// than 32 bytes would be too short for one.
QString oauthRandomString(int byteCount)
{
    QByteArray bytes(byteCount, Qt::Uninitialized);
    // State and verifier must be unpredictable, hence the operating system's generator.
    QRandomGenerator *random = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(random->bounded(256));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The hash covers the verifier's characters, not the bytes they encode, as PKCE demands. The
// 32-byte digest becomes 43 characters. The token endpoint repeats the calculation on the
// code_verifier it receives, so both requests depend on the same verifier.
QString oauthCodeChallenge(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString htmlEscape(const QString &text)
{
    return text.toHtmlEscaped();
}

// application/x-www-form-urlencoded; everything but the unreserved characters is
// percent-encoded, so "+" and "/" in a code survive.
QByteArray formEncode(const QList<std::pair<QString, QString>> &fields)
{
    // Names and values are encoded before joining, so a "&" inside a value cannot split a field:
    // "a&b" becomes "a%26b".
    QByteArrayList parts;
    for (const auto &[name, value] : fields)
        parts.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return parts.join('&');
}

// A query in form encoding: "+" stands for a blank.
QUrlQuery formQuery(QByteArray encoded)
{
    // Has to happen before parsing, since QUrlQuery leaves "+" alone. A real plus arrives as %2B
    // and is untouched: "a+b%2Bc" is read as "a b+c".
    encoded.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(encoded));
}

// FullyDecoded resolves the percent escapes that the default formatting may leave in place; state
// and code have to be compared and sent on in plain form. A missing item gives an empty string.
QString queryValue(const QUrlQuery &query, const QString &name)
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

QUrl authorizationAddress(QUrl endpoint, const QString &clientId, const QString &redirectUri,
                          const QString &state, const QString &challenge)
{
    // formEncode has already escaped the values, so StrictMode can take the query as it stands.
    // The call replaces a query that the endpoint already has.
    endpoint.setQuery(QString::fromLatin1(formEncode({
                          {QStringLiteral("client_id"), clientId},
                          {QStringLiteral("redirect_uri"), redirectUri},
                          {QStringLiteral("response_type"), QStringLiteral("code")},
                          {QStringLiteral("scope"), QStringLiteral("openid email profile")},
                          {QStringLiteral("state"), state},
                          {QStringLiteral("code_challenge"), challenge},
                          {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                          {QStringLiteral("prompt"), QStringLiteral("select_account")},
                      })),
                      QUrl::StrictMode);
    return endpoint;
}

// Title and message are escaped because the message can be the redirect's error_description, text
// from outside the program. success only picks the colour of the mark.
QString resultPage(const QString &title, const QString &message, bool success)
{
    const QString markColour = success ? QStringLiteral("#1B63E8") : QStringLiteral("#E5484D");
    return QStringLiteral(
               "<!DOCTYPE html>\n"
               "<html lang=\"de\">\n"
               "<head>\n"
               "<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "<title>Torvana</title>\n"
               "<style>\n"
               "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
               "background:#F6F8FC;color:#111827;"
               "font-family:system-ui,-apple-system,'Segoe UI',Roboto,Ubuntu,sans-serif}\n"
               ".card{box-sizing:border-box;width:420px;max-width:calc(100vw - 32px);padding:28px;"
               "background:#FFFFFF;border:1px solid #D8E2EF;border-radius:8px;"
               "box-shadow:0 12px 32px rgba(17,24,39,0.08)}\n"
               ".mark{width:40px;height:40px;border-radius:10px;display:flex;align-items:center;"
               "justify-content:center;color:#FFFFFF;font-size:20px;font-weight:900;background:") +
           markColour +
           QStringLiteral("}\n"
                          "h1{margin:20px 0 8px;font-size:24px;line-height:1.25}\n"
                          "p{margin:0;font-size:15px;line-height:1.5;color:#667085}\n"
                          "</style>\n"
                          "</head>\n"
                          "<body>\n"
                          "<main class=\"card\">\n"
                          "<div class=\"mark\" aria-hidden=\"true\">T</div>\n"
                          "<h1>") +
           htmlEscape(title) + QStringLiteral("</h1>\n<p>") + htmlEscape(message) +
           QStringLiteral("</p>\n</main>\n</body>\n</html>\n");
}

// Content-Length counts bytes, so body has to be encoded already: "ü" is one character but two
// bytes in UTF-8.
QByteArray httpResponse(const QByteArray &statusLine, const QByteArray &contentType, const QByteArray &body)
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Sends the browser its result page and ends the response; the connection is
// left once the page is out, so the flow may go on without it.
QCoro::Task<void> writeGoogleDesktopCallbackResponse(QTcpSocket *socket, QString message, bool success,
                                                     QString title)
{
    // The browser may have hung up since its request was accepted; the sign-in then goes on
    // without a page.
    if (socket->state() != QAbstractSocket::ConnectedState)
        co_return;
    socket->write(
        httpResponse("200 OK", "text/html; charset=utf-8", resultPage(title, message, success).toUtf8()));
    socket->flush();
    // Unlike abort, this closes only after the pending bytes are written, so the page is not cut
    // off.
    socket->disconnectFromHost();
    // Once flush has sent everything, the socket can be unconnected already and there is nothing
    // left to wait for.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(socket).waitForDisconnected(kPageDeliveryTimeout);
}

// The one-request HTTP server of the redirect. It takes only a GET that carries
// the flow's state; anything else gets a 404 and the wait goes on, so that
// another program on this machine can neither end nor steer the sign-in.
class RedirectListener : public QObject
{
    Q_OBJECT

public:
    // Both ways to end lead to finish: the timer passes a null socket and an empty query, a
    // matching request passes its own.
    explicit RedirectListener(QString state) : m_state(std::move(state))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { finish(nullptr, {}); });
        connect(&m_server, &QTcpServer::newConnection, this, &RedirectListener::acceptConnections);
    }

    // Port 0 lets the system pick a free port, so port() is of use only after listen has
    // succeeded. The loopback address takes connections from this machine only.
    bool listen() { return m_server.listen(QHostAddress(QHostAddress::LocalHost), 0); }
    quint16 port() const { return m_server.serverPort(); }

    // Called after the browser has been opened, so opening it does not use up the time. The
    // redirect may have come in meanwhile, and then the timer must not start.
    void startTimeout(std::chrono::milliseconds timeout)
    {
        if (!m_finished)
            m_timer.start(timeout);
    }

    bool isFinished() const { return m_finished; }
    // The connection of the accepted redirect; null after the time-out.
    QTcpSocket *redirect() const { return m_redirect; }
    QUrlQuery query() const { return m_query; }
    // Whether a request carried a state other than the flow's.
    bool sawForeignState() const { return m_sawForeignState; }

    void closeWithForce()
    {
        m_timer.stop();
        m_server.close();
        // Closing the server only stops the listening; accepted connections stay open until
        // aborted. They are found as its children because QTcpServer is the parent of the sockets
        // it hands out.
        const auto sockets = m_server.findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            socket->abort();
    }

signals:
    void finished();

private:
    void acceptConnections()
    {
        // One newConnection signal may stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_heads.remove(socket);
                // The accepted redirect is spared, since the flow still uses its raw pointer to
                // write the page; it is destroyed with m_server, its parent. Other sockets are
                // deleted later from the event loop, because they are still emitting a signal
                // here.
                if (socket != m_redirect)
                    socket->deleteLater();
            });
        }
    }

    // A head may arrive in pieces, so they are gathered per socket until the blank line that ends
    // it. "GET /?state=x&code=y HTTP/1.1" is then split into method and target. A request for
    // "/favicon.ico" has no state, so it gets the 404 and the wait goes on.
    void readRequest(QTcpSocket *socket)
    {
        const QByteArray received = socket->readAll();
        if (m_finished)
            return;
        QByteArray &head = m_heads[socket];
        head += received;
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            // The limit holds while the head is incomplete; without it, a sender that never ends
            // its head would make m_heads grow on and on.
            if (head.size() > kMaxRequestHead)
                refuse(socket);
            return;
        }
        const QByteArrayList requestLine = head.left(head.indexOf("\r\n")).split(' ');
        // value() gives an empty array for a missing part, so a malformed request line ends in
        // refuse rather than in an index out of range.
        const QByteArray method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        // head refers into m_heads and must not be used from here on; method and target are
        // copies.
        m_heads.remove(socket);

        // For "/?a=1" queryStart is 1 and the query text is "a=1"; a fragment after "#" is cut
        // off.
        const qsizetype queryStart = target.indexOf('?');
        const QUrlQuery query =
            queryStart < 0 ? QUrlQuery() : formQuery(target.mid(queryStart + 1).split('#').first());
        const bool hasState = query.hasQueryItem(QStringLiteral("state"));
        const bool stateMatches = hasState && queryValue(query, QStringLiteral("state")) == m_state;
        // Only remembered, since the flow's own redirect may still follow. The flag picks the
        // message if the time runs out.
        if (hasState && !stateMatches)
            m_sawForeignState = true;
        if (method == "GET" && stateMatches)
            finish(socket, query);
        else
            refuse(socket);
    }

    void refuse(QTcpSocket *socket)
    {
        m_heads.remove(socket);
        // Further bytes on this connection must not be parsed as a new request. The disconnected
        // handler stays connected, as it deletes the socket.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        socket->write(httpResponse("404 Not Found", "text/plain; charset=utf-8", "Nicht gefunden."));
        socket->disconnectFromHost();
    }

    // The first call wins, be it the timer's or a request's. The results are stored before the
    // signal, because the coroutine that waits for finished reads redirect() and query() once it
    // wakes.
    void finish(QTcpSocket *redirect, QUrlQuery query)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_redirect = redirect;
        m_query = std::move(query);
        m_timer.stop();
        // One request only: nobody else gets through once the redirect is in.
        m_server.close();
        emit finished();
    }

    QString m_state;
    QTcpServer m_server;
    QTimer m_timer;
    // Incomplete request heads by connection; an entry goes when its head is complete or refused,
    // or when the connection ends.
    QHash<QTcpSocket *, QByteArray> m_heads;
    QPointer<QTcpSocket> m_redirect;
    QUrlQuery m_query;
    bool m_finished = false;
    bool m_sawForeignState = false;
};

// Parses any JSON text, a bare scalar too; nothing when it is no JSON.
std::optional<QJsonValue> parseJson(const QString &text)
{
    QJsonParseError error;
    // QJsonDocument expects an object or array at the top level, so the text is wrapped: "42" is
    // parsed as "[42]" and its first element returned. The size check rejects "1,2", which is
    // valid inside the brackets, and blank text.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().first();
}

// Coroutines throw through this plain function: g++ 12 mishandles temporaries in
// throw expressions of coroutine bodies.
[[noreturn]] void fail(const QString &message)
{
    throw ApiError(message, 0);
}

// A fault of the sign-in's own machinery, shown as the generic sign-in failure.
[[noreturn]] void failOAuthInternally(const char *what)
{
    // Not an ApiError, so the catch-all of signInWithGoogleDesktop replaces it with kGoogleFailed
    // and the text of what does not reach the user.
    throw std::runtime_error(what);
}

// The ID token of the token endpoint's answer; raises the sign-in error that the
// answer calls for.
QString idTokenFromAnswer(const QVariant &status, const QByteArray &body)
{
    // No status means that no HTTP answer came, for instance after the connect timer's abort. This
    // and the JSON fault below are plain exceptions, which exchangeGoogleDesktopCode replaces with
    // kGoogleExchangeFailed.
    if (!status.isValid())
        throw std::runtime_error("token endpoint not reached");
    const QString text = QString::fromUtf8(body);
    // A blank body counts as an empty object: with status 200 it ends in kGoogleNoIdToken, with
    // 500 in kGoogleExchangeFailed.
    std::optional<QJsonValue> answer = QJsonValue(QJsonObject());
    if (!text.trimmed().isEmpty())
        answer = parseJson(text);
    if (!answer)
        throw std::runtime_error("token answer is no JSON");

    const QJsonObject map = asMap(*answer);
    const int statusCode = status.toInt();
    if (statusCode < 200 || statusCode > 299) {
        // The description is preferred to the short error code. A 400 that has only the error
        // "invalid_grant" gives the prefix followed by "invalid_grant"; with neither, the general
        // message is used.
        QString reason = asString(map.value(QStringLiteral("error_description"))).trimmed();
        if (reason.isEmpty())
            reason = asString(map.value(QStringLiteral("error"))).trimmed();
        fail(reason.isEmpty() ? kGoogleExchangeFailed : kGoogleFailedPrefix + reason);
    }
    const QString idToken = asString(map.value(QStringLiteral("id_token"))).trimmed();
    if (idToken.isEmpty())
        fail(kGoogleNoIdToken);
    return idToken;
}

// Posts the code with the verifier whose challenge went out in the authorization request. No
// client secret is sent; the verifier shows that the same program is asking. An ApiError leaves
// unchanged, while other exceptions become kGoogleExchangeFailed.
QCoro::Task<QString> exchangeGoogleDesktopCode(GoogleOAuthSettings settings, QString code, QString verifier,
                                               QString redirectUri)
{
    QNetworkAccessManager network;
    QPointer<QNetworkReply> reply;
    // Declared after network, so it runs first on the way out, while the manager that owns the
    // reply still exists.
    const auto closeClient = qScopeGuard([&reply] {
        if (reply)
            reply->abort();
    });
    QString idToken;
    try {
        QNetworkRequest request(settings.tokenEndpoint);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        // OAuth requires the redirect_uri of the authorization request here again, so the caller
        // passes the same string to both.
        const QByteArray form = formEncode({
            {QStringLiteral("client_id"), settings.clientId},
            {QStringLiteral("code"), code},
            {QStringLiteral("code_verifier"), verifier},
            {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
            {QStringLiteral("redirect_uri"), redirectUri},
        });
        reply = network.post(request, form);

        // Only reaching the endpoint is limited.
        QTimer connectTimer;
        connectTimer.setSingleShot(true);
        // The abort finishes the reply without a status, which ends the wait below. requestSent or
        // metaDataChanged, whichever comes first, stops the timer.
        QObject::connect(&connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
        QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
        connectTimer.start(settings.connectTimeout);
        // A reply that has already finished would give no further signal to wait for.
        if (!reply->isFinished())
            co_await qCoro(reply.data()).waitForFinished();
        // Status and body are handed on for error answers too, because the body of a 400 holds the
        // reason.
        idToken =
            idTokenFromAnswer(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute), reply->readAll());
    } catch (const ApiError &) {
        throw;
    } catch (...) {
        fail(kGoogleExchangeFailed);
    }
    co_return idToken;
}

// What the flow's own redirect asks for: the browser's page, and then nothing
// (cancelled), a failure, or the code to exchange.
struct CallbackVerdict
{
    QString pageTitle;
    QString pageMessage;
    // judgeCallback sets exactly one of cancelled, failure and code; success goes with code.
    bool success = false;
    bool cancelled = false;
    QString failure;
    QString code;
};

// An error in the query takes precedence over a code. "access_denied" means that the user
// declined: cancelled is set and failure stays empty. "server_error" without a description gives a
// failure that ends in "server_error"; with one, the description serves both failure and page.
CallbackVerdict judgeCallback(const QUrlQuery &query)
{
    CallbackVerdict verdict;
    const QString error = queryValue(query, QStringLiteral("error")).trimmed();
    if (!error.isEmpty()) {
        const QString description = queryValue(query, QStringLiteral("error_description")).trimmed();
        verdict.pageTitle = QStringLiteral("Google-Anmeldung abgebrochen");
        verdict.pageMessage =
            description.isEmpty() ? QStringLiteral("Du kannst dieses Fenster schließen.") : description;
        verdict.cancelled = error == QLatin1String("access_denied");
        if (!verdict.cancelled)
            verdict.failure = kGoogleFailedPrefix + (description.isEmpty() ? error : description);
        return verdict;
    }
    verdict.code = queryValue(query, QStringLiteral("code")).trimmed();
    if (verdict.code.isEmpty()) {
        verdict.pageTitle = QStringLiteral("Google-Anmeldung fehlgeschlagen");
        verdict.pageMessage = QStringLiteral("Google hat keinen Anmeldecode geliefert.");
        verdict.failure = kGoogleNoCode;
        return verdict;
    }
    verdict.pageTitle = QStringLiteral("Google-Anmeldung erfolgreich");
    verdict.pageMessage = QStringLiteral("Du kannst dieses Fenster schließen und zu Torvana zurückkehren.");
    verdict.success = true;
    return verdict;
}

// The coroutine holds its own copy of settings, because it reads them again after suspensions that
// may outlast the caller's object.
QCoro::Task<std::optional<OAuthLoginPayload>> signInWithGoogleDesktop(GoogleOAuthSettings settings)
{
    if (settings.clientId.trimmed().isEmpty())
        fail(kGoogleUnavailable);
    // state travels through the browser and comes back in the redirect. verifier leaves the
    // program only in the token request; the address opened in the browser carries just its hash.
    const QString state = oauthRandomString(32);
    const QString verifier = oauthRandomString(64);
    RedirectListener listener(state);
    // Declared after listener, so it runs before the listener is destroyed, also when an exception
    // leaves the function.
    const auto closeServer = qScopeGuard([&listener] { listener.closeWithForce(); });
    std::optional<OAuthLoginPayload> payload;
    try {
        if (!listener.listen())
            failOAuthInternally("loopback server not bound");
        // The numeric address matches the one the listener is bound to; the name "localhost" could
        // resolve to IPv6, where it does not listen.
        const QString redirectUri = QStringLiteral("http://127.0.0.1:") + QString::number(listener.port());
        const QUrl authorization = authorizationAddress(settings.authorizationEndpoint, settings.clientId,
                                                        redirectUri, state, oauthCodeChallenge(verifier));
        const bool opened = co_await externalUrlOpener().open(authorization);
        if (!opened)
            fail(kGoogleOpenFailed);

        listener.startTimeout(settings.redirectTimeout);
        // The redirect may have arrived while the opener was awaited. finished has been emitted by
        // then, and waiting for it would never end.
        if (!listener.isFinished())
            co_await qCoro(&listener, &RedirectListener::finished);
        QTcpSocket *browser = listener.redirect();
        if (!browser)
            fail(listener.sawForeignState() ? kGoogleNotVerified : kGoogleNotFinished);

        // The listener has checked the state: only the flow's own redirect gets here.
        const CallbackVerdict verdict = judgeCallback(listener.query());
        // The page goes out first, so the browser tab has its answer whatever follows.
        co_await writeGoogleDesktopCallbackResponse(browser, verdict.pageMessage, verdict.success,
                                                    verdict.pageTitle);
        if (!verdict.failure.isEmpty())
            fail(verdict.failure);
        // A cancelled flow skips the exchange and returns the payload still empty.
        if (!verdict.cancelled) {
            const QString idToken =
                co_await exchangeGoogleDesktopCode(settings, verdict.code, verifier, redirectUri);
            payload.emplace(kGoogleProvider, idToken);
        }
    } catch (const ApiError &) {
        // An ApiError already carries its message for the user; without this clause the catch-all
        // would replace it with the general one.
        throw;
    } catch (...) {
        fail(kGoogleFailed);
    }
    co_return payload;
}

// An exception while asking counts as not available, so the caller reports kAppleUnavailable.
QCoro::Task<bool> appleAvailable(std::shared_ptr<AppleSignInProvider> provider)
{
    bool available = false;
    try {
        available = co_await provider->isAvailable();
    } catch (...) {
        available = false;
    }
    co_return available;
}

// Keeps scheme and host of the API's base address, but puts "/login" in place of its path and
// removes the query.
AppleWebAuthenticationOptions appleWebOptions()
{
    QUrl signInPage(QString::fromUtf8(TORVANA_API_BASE_URL).trimmed());
    signInPage.setPath(QStringLiteral("/login"));
    signInPage.setQuery(QString());
    return AppleWebAuthenticationOptions{QStringLiteral("at.torvana.signin"), signInPage};
}

// Blank parts are left out before joining, so a single name stands without a stray blank. With
// both missing the result is nullopt, not an empty string.
std::optional<QString> appleDisplayName(const AppleIdCredential &credential)
{
    QStringList names;
    for (const QString &name :
         {credential.givenName.value_or(QString()), credential.familyName.value_or(QString())}) {
        if (!name.trimmed().isEmpty())
            names.append(name);
    }
    const QString joined = names.join(QLatin1Char(' ')).trimmed();
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

// Only the identity token is required; email, name and user identifier may be missing and are
// passed on as such.
OAuthLoginPayload applePayload(const AppleIdCredential &credential)
{
    const QString identityToken = credential.identityToken.value_or(QString());
    if (identityToken.isEmpty())
        fail(kAppleNoIdToken);
    return OAuthLoginPayload(kAppleProvider, identityToken, credential.email, appleDisplayName(credential),
                             credential.userIdentifier);
}

// The coroutine's shared pointer keeps the provider alive while the credential request is pending.
QCoro::Task<std::optional<OAuthLoginPayload>>
signInWithAppleUsing(std::shared_ptr<AppleSignInProvider> provider)
{
    const bool available = co_await appleAvailable(provider);
    if (!available)
        fail(kAppleUnavailable);

    // g++ 12 cannot take braced lists inside a co_await expression, hence the local.
    const QList<AppleIdScope> scopes{AppleIdScope::Email, AppleIdScope::FullName};
    std::optional<OAuthLoginPayload> payload;
    try {
        const AppleIdCredential credential = co_await provider->requestCredential(scopes, appleWebOptions());
        payload = applePayload(credential);
    } catch (const AppleAuthorizationError &error) {
        switch (error.code()) {
        // Cancelling is no error: payload is still empty and is returned that way.
        case AppleAuthorizationError::Code::Canceled:
            break;
        // fail does not return, so this case and the ones below need no break.
        case AppleAuthorizationError::Code::Unknown:
            fail(kAppleImpossible);
        case AppleAuthorizationError::Code::NotHandled:
        case AppleAuthorizationError::Code::NotInteractive:
            fail(kAppleRetry);
        default:
            fail(kAppleFailed);
        }
    } catch (const AppleCredentialServiceError &) {
        fail(kAppleFailed);
    }
    co_return payload;
}

} // namespace

QString builtInGoogleClientId()
{
    return QString::fromUtf8(TORVANA_GOOGLE_CLIENT_ID).trimmed();
}

// Without a provider the platform's own one is used. apple is tested before it is moved from.
OAuthSignInService::OAuthSignInService(std::shared_ptr<AppleSignInProvider> apple, GoogleOAuthSettings google)
    : m_apple(apple ? std::move(apple) : platformAppleSignInProvider()), m_google(std::move(google))
{
}

// Not a coroutine itself: m_google is copied into the parameter of the one it starts, so the task
// does not depend on this object.
QCoro::Task<std::optional<OAuthLoginPayload>> OAuthSignInService::signInWithGoogle()
{
    return signInWithGoogleDesktop(m_google);
}

QCoro::Task<std::optional<OAuthLoginPayload>> OAuthSignInService::signInWithApple()
{
    return signInWithAppleUsing(m_apple);
}

} // namespace torvana

#include "oauth_sign_in_service.moc"

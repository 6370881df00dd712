/*
 * Runs OAuthSignInService through its Google and Apple sign-ins without a real browser, Google or
 * Apple. For Google, the service opens an authorisation address through FakeBrowser, which calls
 * the loopback redirect back; the service then trades the code at a token endpoint that GoogleRig
 * serves locally. For Apple, FakeAppleProvider answers in place of the platform. The tests await
 * the coroutine and look at three outcomes: a payload, no value when the user cancelled, or an
 * ApiError. The external URL opener is set globally, so a rig has to take itself out again when it
 * ends.
 */
#include "auth/apple_sign_in_provider.h"
#include "auth/oauth_sign_in_service.h"
#include "core/api_error.h"
#include "platform/external_url.h"
#include "support/await.h"
#include "support/stand_in_service.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

using namespace torvana;
using namespace std::chrono_literals;
using torvana::test::await;
using torvana::test::awaitError;
using torvana::test::StandInService;

namespace {

// The fakes' coroutines throw through these plain functions: g++ 12 mishandles temporaries
// in throw expressions of coroutine bodies.
[[noreturn]] void oauthTestFailChannel()
{
    throw std::runtime_error("channel gone");
}

[[noreturn]] void oauthTestFailAuthorization(AppleAuthorizationError::Code code)
{
    throw AppleAuthorizationError(code, "ASAuthorizationError");
}

[[noreturn]] void oauthTestFailCredentialService()
{
    throw AppleCredentialServiceError("credential service failed");
}

[[noreturn]] void oauthTestFailOther()
{
    throw ApiError("Eigener Fehler", 503);
}

const QString kGoogleIdToken = QStringLiteral("id-token-from-google");
const QString kClientId = QStringLiteral("torvana-desktop.apps.googleusercontent.test");

// Only the token endpoint has to be reachable. The authorisation address lies under the reserved
// .test domain and is merely recorded by the fake browser, so nothing looks it up.
GoogleOAuthSettings googleSettings(const QString &tokenEndpoint, std::chrono::milliseconds redirectTimeout)
{
    GoogleOAuthSettings settings{QUrl("https://accounts.google.test/o/oauth2/v2/auth"), QUrl(tokenEndpoint),
                                 redirectTimeout, 5s};
    settings.clientId = kClientId;
    return settings;
}

// Reads a form-encoded text. There a plus stands for a blank, but QUrlQuery leaves plus signs as
// they are, so they become %20 first. A real plus travels as %2B and is not touched: "a+b%2Bc"
// ends up as "a b+c" once fully decoded.
QUrlQuery formOf(QByteArray encoded)
{
    encoded.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(encoded));
}

// Computes the PKCE challenge for a verifier: the SHA-256 hash in URL-safe base64 without padding.
// The 32 hash bytes give 43 characters, which is the length the tests expect of code_challenge.
QString s256(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Swaps the case of letters and leaves digits, "-" and "_" alone, so "a-B9" becomes "A-b9". The
// result differs from the flow's state only in case.
QString swapCase(QString text)
{
    for (QChar &ch : text)
        ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
    return text;
}

// Plays the user's browser: remembers the authorisation address it was asked to
// open, then calls the loopback redirect as Google would, one request after the
// other, and keeps every page it got back.
class FakeBrowser : public QObject, public ExternalUrlOpener
{
public:
    // One request the browser will make. The placeholders are filled in when the request goes out,
    // because the state is not known before the service has opened its address.
    struct Visit
    {
        QByteArray method;
        QString target; // "{state}" becomes the flow's state, "{STATE}" the same with swapped case
    };
    struct Page
    {
        // Stays 0 when the answer has no readable status line, so a check for 200 or 404 fails
        // then.
        int status = 0;
        QByteArray contentType;
        QString body;
    };

    // What open() reports to the service. With false no visit is made either.
    bool opens = true;
    // Has to be filled before the sign-in starts, as the visits begin soon after open().
    QList<Visit> visits;
    QUrl opened;
    QList<Page> pages;

    // Records the address and starts the visits from the event loop, so open() has given its
    // answer before the first redirect request is sent. The address is recorded even when opening
    // is reported as failed, which lets tests still find the redirect port.
    QCoro::Task<bool> open(QUrl url) override
    {
        opened = url;
        if (opens)
            QTimer::singleShot(0, this, [this] { visitNext(); });
        co_return opens;
    }

    // Gives a parameter of the opened address with its percent encoding resolved, as needed for
    // redirect_uri, whose colon and slashes may be encoded. The result is empty when the parameter
    // is missing or nothing was opened.
    QString authorizationValue(const QString &name) const
    {
        return QUrlQuery(opened).queryItemValue(name, QUrl::FullyDecoded);
    }
    // The service's listener port is known here only through the redirect_uri it sent, so this
    // value has a meaning only after open() was called.
    quint16 redirectPort() const { return quint16(QUrl(authorizationValue("redirect_uri")).port()); }

private:
    // Sends one visit and calls itself again when that connection has closed. The requests
    // therefore reach the listener strictly one after the other, and pages keeps the order of
    // visits. When the list is used up the chain simply ends.
    void visitNext()
    {
        if (m_next >= visits.size())
            return;
        const Visit visit = visits.at(m_next++);
        const QString state = authorizationValue("state");
        const QByteArray target =
            QString(visit.target).replace("{state}", state).replace("{STATE}", swapCase(state)).toLatin1();
        // The request is written out by hand so that the target reaches the listener byte for
        // byte. A URL class in between could change the encoding of "+", "%20" or "%2F", which
        // several rows depend on.
        const QByteArray request = visit.method + ' ' + target +
                                   " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(redirectPort()) +
                                   "\r\nAccept: text/html\r\n\r\n";

        auto *socket = new QTcpSocket(this);
        // The answer may come in several pieces. The handlers share this buffer, which lives as
        // long as one of them holds it.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::connected, socket, [socket, request] { socket->write(request); });
        connect(socket, &QTcpSocket::readyRead, socket,
                [socket, received] { *received += socket->readAll(); });
        // The closed connection marks the end of the answer; no Content-Length is looked at. A
        // listener that kept the connection open would thus leave pages without an entry and hold
        // back the next visit.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
            *received += socket->readAll();
            pages.append(parse(*received));
            // The socket is still emitting its signal here, so it may only be deleted later, from
            // the event loop.
            socket->deleteLater();
            visitNext();
        });
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), redirectPort());
    }

    // Splits a raw HTTP answer at the first blank line. From "HTTP/1.1 404 Not Found" the second
    // word becomes the status 404.
    static Page parse(const QByteArray &response)
    {
        Page page;
        const qsizetype headEnd = response.indexOf("\r\n\r\n");
        const QByteArrayList head = response.left(headEnd).split('\n');
        page.status = head.value(0).split(' ').value(1).toInt();
        for (const QByteArray &line : head) {
            // Header names have no fixed case, hence the lowered copy for the comparison. The 13
            // below is the length of "content-type:", and trimmed() also removes the carriage
            // return that splitting at "\n" leaves behind.
            if (line.toLower().startsWith("content-type:"))
                page.contentType = line.mid(13).trimmed();
        }
        page.body = QString::fromUtf8(response.mid(headEnd + 4));
        return page;
    }

    // Index of the next visit. It moves on before the request is sent, so no visit is made twice.
    qsizetype m_next = 0;
};

// Google's token endpoint on loopback, a browser, and the service wired to both.
struct GoogleRig
{
    // The service gets no Apple provider, as the Google tests do not need one. Its settings
    // contain the address of google, so google must already exist when service is built.
    explicit GoogleRig(std::chrono::milliseconds redirectTimeout = 10s)
        : service(nullptr, googleSettings(google.baseUrl() + "/token", redirectTimeout))
    {
        setExternalUrlOpener(&browser);
        // Like Google: the code only counts with the verifier whose S256 challenge went out.
        google.on("POST", "/token", [this](const StandInService::Request &request) {
            const QString verifier = formOf(request.body).queryItemValue("code_verifier", QUrl::FullyDecoded);
            if (s256(verifier) != browser.authorizationValue("code_challenge"))
                return StandInService::json(QJsonObject{{"error", "invalid_grant"}}, 400);
            // The blanks around id_token are there on purpose: tests compare with the bare
            // kGoogleIdToken, so they pass only if the service trims the value.
            return StandInService::json(QJsonObject{{"access_token", "ya29.unused"},
                                                    {"refresh_token", "1//unused"},
                                                    {"id_token", " " + kGoogleIdToken + " "}});
        });
    }
    // The opener was registered as a plain pointer to browser. It is taken back here, before the
    // members are destroyed, so that no later code reaches a browser that is gone.
    ~GoogleRig() { setExternalUrlOpener(nullptr); }

    QList<StandInService::Request> tokenRequests() const { return google.requests("POST", "/token"); }

    // Members are built in the order of declaration and destroyed in reverse. Keep google ahead of
    // service, whose settings are made from google.baseUrl(), and service last, so that it goes
    // before the things it talks to.
    StandInService google;
    FakeBrowser browser;
    OAuthSignInService service;
};

// Tells whether nothing listens on the port any more. Only a refused connection counts; a
// successful one, a timeout after 2000 ms or any other error gives false.
bool portIsClosed(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return !probe.waitForConnected(2000) && probe.error() == QAbstractSocket::ConnectionRefusedError;
}

// Every failure is an ApiError of a local kind: status 0, no fields.
std::optional<ApiError> signInFailure(QCoro::Task<std::optional<OAuthLoginPayload>> task)
{
    auto error = awaitError<ApiError>(std::move(task));
    // An error with a status or with fields is reported like no error at all, so the caller's
    // QVERIFY(failure) fails for it too.
    if (error && (error->statusCode != 0 || !error->fields.isEmpty()))
        return std::nullopt;
    return error;
}

// A stand-in for the platform's Sign in with Apple service.
class FakeAppleProvider : public AppleSignInProvider
{
public:
    // Picks what requestCredential() does. The value of code matters only for AuthorizationError,
    // and credential is handed out only for Credential.
    enum class Outcome { Credential, AuthorizationError, ServiceError, OtherError };

    bool available = true;
    // Wins over available: the query then throws instead of answering.
    bool availabilityFails = false;
    Outcome outcome = Outcome::Credential;
    AppleAuthorizationError::Code code = AppleAuthorizationError::Code::Unknown;
    AppleIdCredential credential;

    // Counts calls of requestCredential(), failing ones included, so a test can show that no
    // credential was asked for.
    int requests = 0;
    QList<AppleIdScope> scopes;
    AppleWebAuthenticationOptions webOptions;

    QCoro::Task<bool> isAvailable() override
    {
        if (availabilityFails)
            oauthTestFailChannel();
        co_return available;
    }

    QCoro::Task<AppleIdCredential> requestCredential(QList<AppleIdScope> requested,
                                                     AppleWebAuthenticationOptions options) override
    {
        // The call is recorded before an outcome is chosen, so scopes and options can be checked
        // after a failure as well.
        ++requests;
        scopes = requested;
        webOptions = options;
        // The error cases need no break, since the functions they call do not return. The
        // exception leaves the coroutine and is raised where the service awaits the task.
        switch (outcome) {
        case Outcome::AuthorizationError:
            oauthTestFailAuthorization(code);
        case Outcome::ServiceError:
            oauthTestFailCredentialService();
        case Outcome::OtherError:
            oauthTestFailOther();
        case Outcome::Credential:
            break;
        }
        co_return credential;
    }
};

// Builds a credential with a fixed subject and a fixed email. The email is padded and in mixed
// case so that a test can see whether the service hands it on unchanged.
AppleIdCredential
appleCredential(std::optional<QString> givenName, std::optional<QString> familyName,
                std::optional<QString> identityToken = QStringLiteral("apple-identity-token"))
{
    return AppleIdCredential{"001234.abcdef.1234", std::move(givenName), std::move(familyName),
                             QStringLiteral(" Anna@PrivateRelay.appleid.com "), std::move(identityToken)};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is no test itself: it fills the
// table for the slot of the same name, which then runs once per row.
class TestOAuthSignInService : public QObject
{
    Q_OBJECT

private slots:
    void googleSignInExchangesTheCodeWithItsVerifier();
    void googleCallbackEndsTheFlow_data();
    void googleCallbackEndsTheFlow();
    void foreignRequestsGetA404AndTheWaitGoesOn_data();
    void foreignRequestsGetA404AndTheWaitGoesOn();
    void googleWaitTimesOut_data();
    void googleWaitTimesOut();
    void browserThatDoesNotOpenFails();
    void buildWithoutClientIdFailsAtOnce_data();
    void buildWithoutClientIdFailsAtOnce();
    void tokenExchangeFailures_data();
    void tokenExchangeFailures();

    void appleUnavailable_data();
    void appleUnavailable();
    void appleFailures_data();
    void appleFailures();
    void appleCredentialBecomesPayload_data();
    void appleCredentialBecomesPayload();
};

void TestOAuthSignInService::googleSignInExchangesTheCodeWithItsVerifier()
{
    GoogleRig rig;
    // The code decodes to " 4/0AbC-d+x " and is expected at the token endpoint as "4/0AbC-d+x".
    // This covers the slash, the real plus and the trimming in one value; the extra scope
    // parameter must do no harm.
    rig.browser.visits = {{"GET", "/?state={state}&code=%204%2F0AbC-d%2Bx%20&scope=email+openid"}};

    const auto payload = await(rig.service.signInWithGoogle());
    QVERIFY(payload);
    QCOMPARE(payload->provider(), "google");
    QCOMPARE(payload->idToken(), kGoogleIdToken);
    // Comparing the whole object shows that a Google payload carries no email, name or subject.
    QCOMPARE(payload->toRequestBody(), QJsonObject({{"idToken", kGoogleIdToken}}));

    // The authorisation address, parameter by parameter and in order.
    const QUrl opened = rig.browser.opened;
    QCOMPARE(opened.adjusted(QUrl::RemoveQuery), QUrl("https://accounts.google.test/o/oauth2/v2/auth"));
    QStringList names;
    for (const auto &item : QUrlQuery(opened).queryItems())
        names.append(item.first);
    QCOMPARE(names, QStringList({"client_id", "redirect_uri", "response_type", "scope", "state",
                                 "code_challenge", "code_challenge_method", "prompt"}));
    const QString redirectUri = rig.browser.authorizationValue("redirect_uri");
    // The pattern allows no path and no slash after the port. The same text has to be sent again
    // with the code, so its exact form matters.
    QVERIFY2(QRegularExpression("^http://127\\.0\\.0\\.1:\\d+$").match(redirectUri).hasMatch(),
             qPrintable(redirectUri));
    QCOMPARE(rig.browser.authorizationValue("client_id"), kClientId);
    QCOMPARE(rig.browser.authorizationValue("response_type"), "code");
    QCOMPARE(rig.browser.authorizationValue("scope"), "openid email profile");
    QCOMPARE(rig.browser.authorizationValue("code_challenge_method"), "S256");
    QCOMPARE(rig.browser.authorizationValue("prompt"), "select_account");
    // Unpadded base64 of 32 bytes: 256 bits at 6 per character need 43 characters.
    const QRegularExpression base64Url("^[A-Za-z0-9_-]{43}$");
    QVERIFY(base64Url.match(rig.browser.authorizationValue("state")).hasMatch());
    QVERIFY(base64Url.match(rig.browser.authorizationValue("code_challenge")).hasMatch());

    // The browser got the success page before the exchange.
    QTRY_COMPARE(rig.browser.pages.size(), 1);
    const FakeBrowser::Page page = rig.browser.pages.first();
    QCOMPARE(page.status, 200);
    QCOMPARE(page.contentType, "text/html; charset=utf-8");
    QVERIFY(page.body.contains("<html lang=\"de\">"));
    QVERIFY(page.body.contains("<title>Torvana</title>"));
    QVERIFY(page.body.contains("<h1>Google-Anmeldung erfolgreich</h1>"));
    QVERIFY(page.body.contains("<p>Du kannst dieses Fenster schließen und zu Torvana zurückkehren.</p>"));
    QVERIFY(page.body.contains("#1B63E8"));

    // One form POST with the trimmed code, the verifier of the challenge and the same redirect.
    const auto requests = rig.tokenRequests();
    // The code must be redeemed once only, as an authorisation code is good for a single use.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().header("content-type"), "application/x-www-form-urlencoded");
    const QUrlQuery form = formOf(requests.first().body);
    QStringList formNames;
    for (const auto &item : form.queryItems())
        formNames.append(item.first);
    QCOMPARE(formNames, QStringList({"client_id", "code", "code_verifier", "grant_type", "redirect_uri"}));
    QCOMPARE(form.queryItemValue("client_id", QUrl::FullyDecoded), kClientId);
    QCOMPARE(form.queryItemValue("code", QUrl::FullyDecoded), "4/0AbC-d+x");
    QCOMPARE(form.queryItemValue("grant_type", QUrl::FullyDecoded), "authorization_code");
    QCOMPARE(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), redirectUri);
    const QString verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded);
    // 86 characters are the unpadded base64 of 64 bytes (512 bits at 6 each), within the 43 to 128
    // characters that PKCE allows.
    QVERIFY(QRegularExpression("^[A-Za-z0-9_-]{86}$").match(verifier).hasMatch());
    QCOMPARE(s256(verifier), rig.browser.authorizationValue("code_challenge"));

    // The listener must not outlive the flow.
    QVERIFY(portIsClosed(rig.browser.redirectPort()));
}

void TestOAuthSignInService::googleCallbackEndsTheFlow_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("error"); // empty: the user cancelled
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message"); // as the page's HTML holds it

    const QString cancelled = "Google-Anmeldung abgebrochen";
    const QString closeWindow = "Du kannst dieses Fenster schließen.";
    QTest::newRow("access denied") << "/?state={state}&error=access_denied"
                                   << "" << cancelled << closeWindow;
    // The plus signs make the error " access_denied ", which must still count as a cancellation
    // after trimming. The state comes last here, so the order of parameters must not matter. The
    // description goes to the page only.
    QTest::newRow("access denied with description")
        << "/?error=+access_denied+&error_description=Vom+Nutzer+abgelehnt&state={state}"
        << "" << cancelled << "Vom Nutzer abgelehnt";
    // A description of two blanks counts as missing: the app's message falls back to the error
    // code, the page to its standard sentence.
    QTest::newRow("error code, blank description")
        << "/?state={state}&error=invalid_scope&error_description=%20%20"
        << "Google-Anmeldung fehlgeschlagen: invalid_scope" << cancelled << closeWindow;
    // The same description is expected in two forms: as plain text in the ApiError and with its
    // markup escaped in the page.
    QTest::newRow("description with markup")
        << "/?state={state}&error=server_error&error_description=%3Cb%3EKaputt%3C%2Fb%3E+%26+mehr"
        << "Google-Anmeldung fehlgeschlagen: <b>Kaputt</b> & mehr" << cancelled
        << "&lt;b&gt;Kaputt&lt;/b&gt; &amp; mehr";
    QTest::newRow("error wins over code")
        << "/?state={state}&code=4%2Fabc&error=temporarily_unavailable"
        << "Google-Anmeldung fehlgeschlagen: temporarily_unavailable" << cancelled << closeWindow;
    // "%20+%20" decodes to three blanks, which is the same as no code at all.
    QTest::newRow("blank code") << "/?state={state}&code=%20+%20"
                                << "Google-Anmeldung konnte keinen Code liefern."
                                << "Google-Anmeldung fehlgeschlagen"
                                << "Google hat keinen Anmeldecode geliefert.";
    QTest::newRow("no code") << "/?state={state}"
                             << "Google-Anmeldung konnte keinen Code liefern."
                             << "Google-Anmeldung fehlgeschlagen"
                             << "Google hat keinen Anmeldecode geliefert.";
}

void TestOAuthSignInService::googleCallbackEndsTheFlow()
{
    QFETCH(QString, target);
    QFETCH(QString, error);
    QFETCH(QString, title);
    QFETCH(QString, message);

    GoogleRig rig;
    rig.browser.visits = {{"GET", target}};
    // An empty expected error stands for a cancellation, which ends the task without a value and
    // without an exception.
    if (error.isEmpty()) {
        QCOMPARE(await(rig.service.signInWithGoogle()), std::nullopt);
    } else {
        const auto failure = signInFailure(rig.service.signInWithGoogle());
        QVERIFY(failure);
        QCOMPARE(failure->message, error);
    }

    // The page travels over a socket of its own and may be complete only after the sign-in task
    // has ended, so the test has to wait for it.
    QTRY_COMPARE(rig.browser.pages.size(), 1);
    const FakeBrowser::Page page = rig.browser.pages.first();
    // The redirect itself was answered properly, so the status is 200 even though the page reports
    // a cancellation or failure.
    QCOMPARE(page.status, 200);
    QVERIFY2(page.body.contains("<h1>" + title + "</h1>"), qPrintable(page.body));
    QVERIFY2(page.body.contains("<p>" + message + "</p>"), qPrintable(page.body));
    // The page after a failed or cancelled sign-in has this colour where the success page has
    // #1B63E8.
    QVERIFY(page.body.contains("#E5484D"));
    // Holds for all rows, so the page template itself may not use this tag either.
    QVERIFY(!page.body.contains("<b>"));
    // Without a usable code the token endpoint must not be asked.
    QCOMPARE(rig.tokenRequests().size(), 0);
    QVERIFY(portIsClosed(rig.browser.redirectPort()));
}

void TestOAuthSignInService::foreignRequestsGetA404AndTheWaitGoesOn_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");

    QTest::newRow("other state") << QByteArray("GET") << "/?state=forged&code=evil";
    // The state has to be compared with regard to case.
    QTest::newRow("state in other case") << QByteArray("GET") << "/?state={STATE}&code=evil";
    QTest::newRow("no state") << QByteArray("GET") << "/?code=evil";
    // A cancellation counts only with the right state; otherwise any local program could end the
    // flow.
    QTest::newRow("other state, access denied") << QByteArray("GET") << "/?state=forged&error=access_denied";
    // Even the right state does not help when the method is not GET.
    QTest::newRow("POST with the right state") << QByteArray("POST") << "/?state={state}&code=evil";
    // Browsers ask for this icon by themselves, so such a request is part of a normal sign-in.
    QTest::newRow("favicon") << QByteArray("GET") << "/favicon.ico";
}

void TestOAuthSignInService::foreignRequestsGetA404AndTheWaitGoesOn()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);

    GoogleRig rig;
    // The foreign request comes first, and the proper redirect follows once its connection has
    // closed. The sign-in can succeed only if the listener went on waiting after the 404.
    rig.browser.visits = {{method, target}, {"GET", "/?state={state}&code=good"}};

    const auto payload = await(rig.service.signInWithGoogle());
    QVERIFY(payload);
    QCOMPARE(payload->idToken(), kGoogleIdToken);

    QTRY_COMPARE(rig.browser.pages.size(), 2);
    QCOMPARE(rig.browser.pages.at(0).status, 404);
    QVERIFY(!rig.browser.pages.at(0).body.contains("Google-Anmeldung"));
    QCOMPARE(rig.browser.pages.at(1).status, 200);
    QVERIFY(rig.browser.pages.at(1).body.contains("Google-Anmeldung erfolgreich"));
    const auto requests = rig.tokenRequests();
    QCOMPARE(requests.size(), 1);
    // Had the foreign request been taken, the code sent here would be "evil".
    QCOMPARE(formOf(requests.first().body).queryItemValue("code"), "good");
}

void TestOAuthSignInService::googleWaitTimesOut_data()
{
    QTest::addColumn<QString>("target"); // empty: the browser never comes back
    QTest::addColumn<QString>("error");

    QTest::newRow("no request") << ""
                                << "Google-Anmeldung wurde nicht abgeschlossen.";
    QTest::newRow("only a request without state") << "/favicon.ico"
                                                  << "Google-Anmeldung wurde nicht abgeschlossen.";
    // A redirect with a wrong state is remembered while the wait goes on, so the timeout is
    // reported with another message than when no state arrived at all.
    QTest::newRow("only a forged state") << "/?state=forged&code=evil"
                                         << "Google-Anmeldung konnte nicht verifiziert werden.";
}

void TestOAuthSignInService::googleWaitTimesOut()
{
    QFETCH(QString, target);
    QFETCH(QString, error);

    // Short, so that the rows end quickly, yet long enough for the browser's request to arrive:
    // the forged row gets its own message only if the request is seen before the timeout.
    GoogleRig rig(300ms);
    if (!target.isEmpty())
        rig.browser.visits = {{"GET", target}};

    const auto failure = signInFailure(rig.service.signInWithGoogle());
    QVERIFY(failure);
    QCOMPARE(failure->message, error);
    QCOMPARE(rig.tokenRequests().size(), 0);
    QVERIFY(portIsClosed(rig.browser.redirectPort()));
}

void TestOAuthSignInService::browserThatDoesNotOpenFails()
{
    GoogleRig rig;
    rig.browser.opens = false;

    const auto failure = signInFailure(rig.service.signInWithGoogle());
    QVERIFY(failure);
    QCOMPARE(failure->message, "Google-Anmeldung konnte nicht geöffnet werden.");
    // The browser recorded the address although it reported failure, so the port can still be
    // probed.
    QVERIFY(portIsClosed(rig.browser.redirectPort()));
}

void TestOAuthSignInService::buildWithoutClientIdFailsAtOnce_data()
{
    QTest::addColumn<QString>("clientId");
    // A client id that was not set and one made of blanks must be treated alike.
    QTest::newRow("none") << QString();
    QTest::newRow("blanks") << QStringLiteral("  ");
}

// No browser opens and nothing waits for a redirect that cannot come.
void TestOAuthSignInService::buildWithoutClientIdFailsAtOnce()
{
    QFETCH(QString, clientId);
    // This rig lends its browser and its token endpoint only; the service under test is the
    // separate one below, which has the client id of the row.
    GoogleRig rig(180s);
    GoogleOAuthSettings settings = googleSettings(rig.google.baseUrl() + "/token", 180s);
    settings.clientId = clientId;
    OAuthSignInService service(nullptr, settings);

    QElapsedTimer clock;
    clock.start();
    const auto failure = signInFailure(service.signInWithGoogle());
    // The redirect timeout is 180 seconds, so staying below two shows that the failure did not
    // come from waiting.
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(failure);
    QCOMPARE(failure->message, "Google-Anmeldung ist in dieser Version nicht verfügbar.");
    QVERIFY(rig.browser.opened.isEmpty());
    QVERIFY(rig.tokenRequests().isEmpty());
}

void TestOAuthSignInService::tokenExchangeFailures_data()
{
    QTest::addColumn<StandInService::Answer>("answer");
    QTest::addColumn<QString>("error");

    const QString notFinished = "Google-Anmeldung konnte nicht abgeschlossen werden.";
    const QString noIdToken = "Google-Anmeldung konnte kein ID-Token liefern.";
    QTest::newRow("400 with error alone")
        << StandInService::json(QJsonObject{{"error", "invalid_grant"}}, 400)
        << "Google-Anmeldung fehlgeschlagen: invalid_grant";
    // When both fields are there, the trimmed description is shown and the error code is dropped.
    QTest::newRow("description wins")
        << StandInService::json(
               QJsonObject{{"error", "invalid_grant"}, {"error_description", " Bad Request "}}, 400)
        << "Google-Anmeldung fehlgeschlagen: Bad Request";
    // Fields holding only blanks count as missing, so the general sentence takes their place.
    QTest::newRow("blank error fields")
        << StandInService::json(QJsonObject{{"error", "  "}}, 401) << notFinished;
    QTest::newRow("500 with empty body") << StandInService::empty(500) << notFinished;
    // Valid JSON that is not an object must end in the general sentence, just like an answer that
    // is no JSON.
    QTest::newRow("error answer no map")
        << StandInService::json(QJsonArray{"invalid_grant"}, 400) << notFinished;
    QTest::newRow("error answer no JSON")
        << StandInService::text("<html>Bad Gateway</html>", 502, "text/html") << notFinished;
    QTest::newRow("success without id_token")
        << StandInService::json(QJsonObject{{"access_token", "ya29"}}) << noIdToken;
    QTest::newRow("blank id_token") << StandInService::json(QJsonObject{{"id_token", "  "}}) << noIdToken;
    // An empty body with status 200 is read as an answer without a token, whereas a body in the
    // next row that cannot be parsed counts as a failed exchange.
    QTest::newRow("success with empty body") << StandInService::empty(200) << noIdToken;
    QTest::newRow("success not JSON") << StandInService::text("id_token=abc", 200) << notFinished;
    QTest::newRow("connection dropped") << StandInService::dropped() << notFinished;
}

void TestOAuthSignInService::tokenExchangeFailures()
{
    QFETCH(StandInService::Answer, answer);
    QFETCH(QString, error);

    GoogleRig rig;
    // The row's answer takes the place of the rig's own handler, so the verifier is not checked in
    // this test.
    rig.google.on("POST", "/token", answer);
    rig.browser.visits = {{"GET", "/?state={state}&code=4%2Fabc"}};

    const auto failure = signInFailure(rig.service.signInWithGoogle());
    QVERIFY(failure);
    QCOMPARE(failure->message, error);
    // The browser shows success all the same: its part went well.
    QTRY_COMPARE(rig.browser.pages.size(), 1);
    QVERIFY(rig.browser.pages.first().body.contains("Google-Anmeldung erfolgreich"));
    // Qt's HTTP client sends once more after a dropped connection.
    QVERIFY(!rig.tokenRequests().isEmpty());
    QVERIFY(portIsClosed(rig.browser.redirectPort()));
}

void TestOAuthSignInService::appleUnavailable_data()
{
    QTest::addColumn<bool>("platformProvider");
    QTest::addColumn<bool>("availabilityFails");

    // Passes no provider, so the service has to get along with what the platform offers. In the
    // other two rows the fake answers.
    QTest::newRow("this platform") << true << false;
    QTest::newRow("provider says no") << false << false;
    QTest::newRow("availability query fails") << false << true;
}

void TestOAuthSignInService::appleUnavailable()
{
    QFETCH(bool, platformProvider);
    QFETCH(bool, availabilityFails);

    auto fake = std::make_shared<FakeAppleProvider>();
    fake->available = false;
    fake->availabilityFails = availabilityFails;
    OAuthSignInService service(platformProvider ? nullptr : fake);

    const auto failure = signInFailure(service.signInWithApple());
    QVERIFY(failure);
    QCOMPARE(failure->message, "Apple-Anmeldung ist auf diesem Gerät nicht verfügbar.");
    // After a "no" or a failed query the service must not go on to ask for a credential. In the
    // first row the fake is not connected, so the count says something only for the other two.
    QCOMPARE(fake->requests, 0);
}

void TestOAuthSignInService::appleFailures_data()
{
    using Code = AppleAuthorizationError::Code;
    using Outcome = FakeAppleProvider::Outcome;
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<Code>("code");
    QTest::addColumn<std::optional<QString>>("identityToken");
    QTest::addColumn<QString>("error"); // empty: the user cancelled
    QTest::addColumn<int>("status");

    const std::optional<QString> token = QStringLiteral("apple-identity-token");
    const QString failed = "Apple-Anmeldung fehlgeschlagen.";
    const QString retry = "Apple-Anmeldung konnte nicht abgeschlossen werden. Bitte versuche es erneut.";
    // A cancellation by the user is no error, so the row expects no message and the task ends
    // without a value.
    QTest::newRow("canceled") << Outcome::AuthorizationError << Code::Canceled << token << "" << 0;
    QTest::newRow("unknown") << Outcome::AuthorizationError << Code::Unknown << token
                             << "Apple-Anmeldung ist auf diesem Gerät nicht möglich. Prüfe, ob du in den "
                                "Einstellungen mit deiner Apple-ID angemeldet bist."
                             << 0;
    // These two codes lead to a message that asks the user to try again, unlike the plain failure
    // text of the codes below.
    QTest::newRow("not handled") << Outcome::AuthorizationError << Code::NotHandled << token << retry << 0;
    QTest::newRow("not interactive") << Outcome::AuthorizationError << Code::NotInteractive << token << retry
                                     << 0;
    QTest::newRow("invalid response")
        << Outcome::AuthorizationError << Code::InvalidResponse << token << failed << 0;
    QTest::newRow("failed") << Outcome::AuthorizationError << Code::Failed << token << failed << 0;
    QTest::newRow("credential service") << Outcome::ServiceError << Code::Unknown << token << failed << 0;
    // An ApiError thrown by the provider must come through unchanged, with its message and its
    // status 503.
    QTest::newRow("other errors pass")
        << Outcome::OtherError << Code::Unknown << token << "Eigener Fehler" << 503;
    QTest::newRow("no identity token") << Outcome::Credential << Code::Unknown << std::optional<QString>()
                                       << "Apple-Anmeldung konnte kein ID-Token liefern." << 0;
    // A token that is present but empty must be refused like an absent one.
    QTest::newRow("empty identity token")
        << Outcome::Credential << Code::Unknown << std::optional<QString>("")
        << "Apple-Anmeldung konnte kein ID-Token liefern." << 0;
}

void TestOAuthSignInService::appleFailures()
{
    QFETCH(FakeAppleProvider::Outcome, outcome);
    QFETCH(AppleAuthorizationError::Code, code);
    QFETCH(std::optional<QString>, identityToken);
    QFETCH(QString, error);
    QFETCH(int, status);

    auto fake = std::make_shared<FakeAppleProvider>();
    fake->outcome = outcome;
    fake->code = code;
    // The credential is complete apart from the token in the row, so the token alone decides in
    // the rows where the provider succeeds.
    fake->credential = appleCredential("Anna", "Berger", identityToken);
    OAuthSignInService service(fake);

    if (error.isEmpty()) {
        QCOMPARE(await(service.signInWithApple()), std::nullopt);
        return;
    }
    // Not signInFailure(), because that accepts only status 0 and would turn the row with 503 into
    // a missing error.
    const auto failure = awaitError<ApiError>(service.signInWithApple());
    QVERIFY(failure);
    QCOMPARE(failure->message, error);
    QCOMPARE(failure->statusCode, status);
    QVERIFY(failure->fields.isEmpty());
}

void TestOAuthSignInService::appleCredentialBecomesPayload_data()
{
    QTest::addColumn<std::optional<QString>>("givenName");
    QTest::addColumn<std::optional<QString>>("familyName");
    QTest::addColumn<std::optional<QString>>("displayName");

    using Text = std::optional<QString>;
    // The expected name is made of the trimmed, non-blank parts joined by one blank. If no part is
    // left the name is absent, not an empty text.
    QTest::newRow("both names") << Text("Anna") << Text("Berger") << Text("Anna Berger");
    QTest::newRow("given name alone, padded") << Text(" Anna ") << Text() << Text("Anna");
    QTest::newRow("blank given name") << Text("  ") << Text("Berger") << Text("Berger");
    QTest::newRow("no names") << Text() << Text() << Text();
    QTest::newRow("blank names") << Text(" ") << Text("") << Text();
}

void TestOAuthSignInService::appleCredentialBecomesPayload()
{
    QFETCH(std::optional<QString>, givenName);
    QFETCH(std::optional<QString>, familyName);
    QFETCH(std::optional<QString>, displayName);

    auto fake = std::make_shared<FakeAppleProvider>();
    fake->credential = appleCredential(givenName, familyName);
    OAuthSignInService service(fake);

    const auto payload = await(service.signInWithApple());
    QVERIFY(payload);
    QCOMPARE(payload->provider(), "apple");
    QCOMPARE(payload->idToken(), "apple-identity-token");
    // The email is handed on with its blanks and its case; trimming is left to toRequestBody().
    QCOMPARE(payload->email(), std::optional<QString>(" Anna@PrivateRelay.appleid.com "));
    QCOMPARE(payload->displayName(), displayName);
    QCOMPARE(payload->providerSubject(), std::optional<QString>("001234.abcdef.1234"));

    // The order of the scopes is compared too.
    QCOMPARE(fake->scopes, QList<AppleIdScope>({AppleIdScope::Email, AppleIdScope::FullName}));
    QCOMPARE(fake->webOptions.redirectUri.path(), "/login");
}

QTEST_MAIN(TestOAuthSignInService)
#include "tst_oauth_sign_in_service.moc"

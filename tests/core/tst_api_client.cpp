/*
 * Checks ApiClient from building a URL to decoding the answer, mostly over real local connections
 * to a StandInService that records what reaches it. The request tests register an answer, create a
 * client on the service's base URL, await one call and then compare the result with the recorded
 * request. Failures come in two kinds: ApiError for an answer with an error status, and
 * TransportError when no usable answer came about, which includes broken JSON and a closed client.
 * The last tests deal with timing: the limit on connecting, closing while a request is open, and
 * parsing large answers away from the caller.
 */
#include "core/api_client.h"
#include "core/api_error.h"
#include "support/await.h"
#include "support/pending_parse.h"
#include "support/stand_in_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace torvana;
using torvana::test::await;
using torvana::test::awaitError;
using torvana::test::StandInService;
using torvana::test::untilParsePending;

namespace {

// Any path will do: the caller names where the upload goes.
const QString kUploadPath = QStringLiteral("/api/transaction-analyzer/george-tx-analysis/pdf");

QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> pairs)
{
    return QJsonObject(pairs);
}

// An array of records whose compact JSON takes at least `bytes` bytes.
QJsonArray apiClientLargeArray(qsizetype bytes)
{
    // Size is counted at a flat 90 for each record and not measured, so a request for 900 gives
    // ten records and a request for 0 gives an empty array. The records mix numbers, booleans,
    // null and a text with an umlaut, so comparing the parsed result covers these kinds of value.
    QJsonArray records;
    qsizetype size = 0;
    for (int i = 1; size < bytes; ++i) {
        const QJsonObject record{{"id", i},
                                 {"name", QStringLiteral("Bäckerei Mayr %1").arg(i)},
                                 {"amount", i * 1.25},
                                 {"paid", i % 2 == 0},
                                 {"note", QJsonValue::Null}};
        records.append(record);
        size += 90;
    }
    return records;
}

// Sets the body alone and leaves the other members of Answer at their defaults. Taking raw bytes
// instead of a JSON value makes it possible to serve a document that is cut off.
StandInService::Answer apiClientJsonBytes(QByteArray body)
{
    StandInService::Answer answer;
    answer.body = std::move(body);
    return answer;
}

// QJsonDocument holds only an array or an object, hence the two branches. A scalar would end up as
// "{}", so pass nothing but arrays and objects.
QByteArray apiClientCompact(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the table
// for the slot of the same name. The tests keep their service and client in local variables, so
// none depends on what an earlier one did.
class TestApiClient : public QObject
{
    Q_OBJECT

private slots:
    void normalizeBaseUrl_data();
    void normalizeBaseUrl();
    void apiUri_data();
    void apiUri();
    void queryArrivesAsGiven_data();
    void queryArrivesAsGiven();

    void requestSendsMethodPathHeadersAndBody();
    void callerHeaderReplacesDefault();
    void requestWithoutTokenOrBody();
    void decodesAnswers_data();
    void decodesAnswers();
    void invalidJsonIsATransportError();

    void errorAnswers_data();
    void errorAnswers();
    void errorPayloads_data();
    void errorPayloads();
    void confirmedAuthenticationFailure_data();
    void confirmedAuthenticationFailure();
    void twoFactorRequired_data();
    void twoFactorRequired();

    void bytesSendsNoAcceptHeader();
    void bytesRaisesOnErrorStatus();
    void multipartBodyByteForByte();
    void multipartHeadersAreSanitised();

    void refusedConnectionIsATransportError();
    void droppedConnectionIsATransportError_data();
    void droppedConnectionIsATransportError();
    void connectTimeoutLimitsOnlyConnecting();
    void closeAbortsOpenRequests();

    void largeAnswersParseOnAWorker_data();
    void largeAnswersParseOnAWorker();
    void pendingParseEndsCancelledWithTheClient_data();
    void pendingParseEndsCancelledWithTheClient();
};

void TestApiClient::normalizeBaseUrl_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The rows are derived from the built-in address, so they keep working when its host changes,
    // as long as its port is 8090.
    const QString origin = ApiClient::builtInBaseUrl();
    QString portless = origin;
    portless.remove(QRegularExpression(QStringLiteral(":8090$")));

    QTest::newRow("blanks and slashes") << "  https://example.test///  "
                                        << "https://example.test";
    // Only the service's own host without a port gets the built-in port added. With :9443 it stays
    // as it is, and so do foreign hosts.
    QTest::newRow("service origin without port") << portless + "/" << origin;
    QTest::newRow("service origin with port") << origin + "//" << origin;
    QTest::newRow("service origin other port") << portless + ":9443" << portless + ":9443";
    // Only slashes at the end are removed; a path that belongs to the base URL stays.
    QTest::newRow("path kept") << "http://127.0.0.1:4000/api/"
                               << "http://127.0.0.1:4000/api";
}

void TestApiClient::normalizeBaseUrl()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ApiClient::normalizeBaseUrl(input), expected);
}

void TestApiClient::apiUri_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QueryMap>("query");
    QTest::addColumn<QString>("expected");

    QTest::newRow("leading slash added") << "api/invoices" << QueryMap{} << "https://svc.test/api/invoices";
    // Empty and null values both drop out, so callers can pass unset filters as they are. "0" is a
    // value like any other and stays, otherwise the first page could not be asked for.
    QTest::newRow("empty values dropped")
        << "/api/invoices" << QueryMap{{"search", ""}, {"page", "0"}, {"size", "20"}, {"status", QString()}}
        << "https://svc.test/api/invoices?page=0&size=20";
    QTest::newRow("own query kept") << "/api/invoices?sort=date" << QueryMap{{"page", "1"}}
                                    << "https://svc.test/api/invoices?sort=date&page=1";
    // The caller's value wins over the one written in the path. The old page=0 is removed and
    // page=3 goes to the end, which is why sort=date now comes first.
    QTest::newRow("own query replaced by same name")
        << "/api/invoices?page=0&sort=date" << QueryMap{{"page", "3"}}
        << "https://svc.test/api/invoices?sort=date&page=3";
    QTest::newRow("own query alone unchanged") << "/api/x?a=1" << QueryMap{} << "https://svc.test/api/x?a=1";
}

void TestApiClient::apiUri()
{
    QFETCH(QString, path);
    QFETCH(QueryMap, query);
    QFETCH(QString, expected);
    // The trailing slash of the base must not add up with the leading slash of the path, or the
    // result would contain "//api".
    ApiClient client(QStringLiteral("https://svc.test/"));
    QCOMPARE(client.apiUri(path, query).toString(), expected);
}

// Each row holds characters that mean something else in a URL or need encoding there. A raw plus
// is commonly read as a blank, an ampersand starts a new parameter and a hash starts the fragment,
// so sending them unencoded would change or cut the value.
void TestApiClient::queryArrivesAsGiven_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plus") << "q"
                          << "a+b";
    QTest::newRow("ampersand") << "q"
                               << "Huber & Söhne";
    QTest::newRow("equals") << "q"
                            << "a=b";
    QTest::newRow("hash") << "q"
                          << "Nr #12";
    // Covers a percent sign with no hex digits after it and a text that looks like an encoded "A".
    // Both must arrive literally, so "%41" may not be taken as already encoded.
    QTest::newRow("percent") << "q"
                             << "100% %41";
    QTest::newRow("umlaut") << "q"
                            << "Müllergasse ä";
    QTest::newRow("blank") << "q"
                           << "a b";
    QTest::newRow("key with plus") << "a+b&c"
                                   << "x";
}

void TestApiClient::queryArrivesAsGiven()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    StandInService service;
    service.on("GET", "/api/search", StandInService::json(QJsonArray()));
    ApiClient client(service.baseUrl());

    const QueryMap query{{key, value}, {"page", "1"}};
    // Mixes a parameter written in the path with two from the options, so both ways of building
    // the query are encoded and joined in one request.
    await(client.request("GET", "/api/search?sort=date", RequestOptions().withQuery(query)));

    const auto request = service.last();
    QCOMPARE(request.queryValue(key), value);
    QCOMPARE(request.queryValue("page"), QStringLiteral("1"));
    QCOMPARE(request.queryValue("sort"), QStringLiteral("date"));
    // Exactly the tested key, page and sort. An ampersand left unencoded in "Huber & Söhne" would
    // split the value and give a fourth item.
    QCOMPARE(request.query.queryItems().size(), 3);
}

void TestApiClient::requestSendsMethodPathHeadersAndBody()
{
    StandInService service;
    service.on("POST", "/api/invoices", StandInService::json(object({{"id", 7}}), 201));
    ApiClient client(service.baseUrl());

    const RequestOptions options = RequestOptions()
                                       .withBody(object({{"customerName", "Müller"}, {"total", 12.5}}))
                                       .withHeaders({{"Idempotency-Key", "key-1"}})
                                       .withQuery({{"draft", "true"}, {"empty", ""}});
    // The path has no leading slash here, yet the service must see "/api/invoices". The status 201
    // counts as success just like 200.
    const QJsonValue answer = await(client.request("POST", "api/invoices", options, "tok-123"));

    QCOMPARE(answer.toObject().value("id").toInt(), 7);
    QCOMPARE(service.requests().size(), 1);
    const auto request = service.last();
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.path, QStringLiteral("/api/invoices"));
    // The option "empty" has no value and is dropped on the way, so only draft is left.
    QCOMPARE(request.query.toString(), QStringLiteral("draft=true"));
    QCOMPARE(request.header("accept"), QByteArray("application/json"));
    QCOMPARE(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-123"));
    QCOMPARE(request.header("idempotency-key"), QByteArray("key-1"));
    QCOMPARE(request.header("accept-language"), QByteArray("de-AT, de"));
    QCOMPARE(request.json().toObject().value("customerName").toString(), QStringLiteral("Müller"));
    QCOMPARE(request.json().toObject().value("total").toDouble(), 12.5);
}

void TestApiClient::callerHeaderReplacesDefault()
{
    StandInService service;
    service.on("GET", "/api/x", StandInService::json(QJsonObject()));
    ApiClient client(service.baseUrl());
    // The name is written in lower case on purpose: header names ignore case, so it has to replace
    // the default instead of adding a second Accept header.
    await(client.request("GET", "/api/x", RequestOptions().withHeaders({{"accept", "text/csv"}})));
    QCOMPARE(service.last().header("accept"), QByteArray("text/csv"));
}

void TestApiClient::requestWithoutTokenOrBody()
{
    StandInService service;
    service.on("GET", "/api/auth/me", StandInService::json(object({{"id", 1}})));
    ApiClient client(service.baseUrl());
    await(client.request("GET", "/api/auth/me"));
    const auto request = service.last();
    QCOMPARE(request.method, QStringLiteral("GET"));
    QVERIFY(!request.hasHeader("authorization"));
    // request() announces JSON even when there is no body. bytes() differs here and leaves the
    // header out, see bytesSendsNoAcceptHeader().
    QCOMPARE(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
    QVERIFY(request.body.isEmpty());
    // A plain GET: no body announced beyond an empty one, nothing chunked.
    QVERIFY(!request.hasHeader("content-length") || request.header("content-length") == "0");
    QVERIFY(!request.hasHeader("transfer-encoding"));
}

// An empty body becomes Undefined, whether the status is 204 or 200, which keeps "no content"
// apart from a JSON null. With content, the type decides between text and JSON, and a missing type
// is treated as JSON.
void TestApiClient::decodesAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QJsonValue>("expected");

    QTest::newRow("204") << 204 << QByteArray() << QByteArray() << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("200 empty json") << 200 << QByteArray() << QByteArray("application/json")
                                    << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("plain text") << 200 << QByteArray("Grüß Gott") << QByteArray("text/plain; charset=utf-8")
                                << QJsonValue(QStringLiteral("Grüß Gott"));
    QTest::newRow("json object") << 200 << QByteArray(R"({"a":1})") << QByteArray("application/json")
                                 << QJsonValue(QJsonObject{{"a", 1}});
    // The subtype ends in "+JSON" in capitals, so the check for JSON has to accept the suffix form
    // and ignore case.
    QTest::newRow("problem json") << 200 << QByteArray("[1,2]") << QByteArray("application/problem+JSON")
                                  << QJsonValue(QJsonArray{1, 2});
    // The result is the boolean true and not the text "true", which shows that the body was
    // parsed.
    QTest::newRow("no content type parsed") << 200 << QByteArray("true") << QByteArray() << QJsonValue(true);
    QTest::newRow("json scalar text")
        << 200 << QByteArray(R"("ok")") << QByteArray("application/json") << QJsonValue(QStringLiteral("ok"));
}

void TestApiClient::decodesAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QJsonValue, expected);

    StandInService service;
    StandInService::Answer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = contentType;
    service.on("GET", "/api/value", answer);
    ApiClient client(service.baseUrl());
    QCOMPARE(await(client.request("GET", "/api/value")), expected);
}

void TestApiClient::invalidJsonIsATransportError()
{
    StandInService service;
    // The content type promises JSON, so the body may not fall back to plain text. The status is
    // 200, yet the call has to fail, and with a TransportError because the service reported no
    // error itself.
    service.on("GET", "/api/value", StandInService::text("{not json", 200, "application/json"));
    ApiClient client(service.baseUrl());
    const auto error = awaitError<TransportError>(client.request("GET", "/api/value"));
    QVERIFY(error);
    QCOMPARE(error->kind(), TransportError::Kind::InvalidJson);
}

// The message comes from the JSON payload if it has one, otherwise from the trimmed text of the
// body, and a fixed sentence stands in when both give nothing. The waiting time comes from the
// Retry-After header first and from the payload second.
void TestApiClient::errorAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("retryAfterHeader");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("retryAfter"); // -1: absent

    QTest::newRow("html 500") << 500 << QByteArray("  <html><body>Fehler</body></html>\n")
                              << QByteArray("text/html") << QByteArray() << "<html><body>Fehler</body></html>"
                              << -1;
    QTest::newRow("empty 502") << 502 << QByteArray() << QByteArray() << QByteArray()
                               << "Anfrage fehlgeschlagen." << -1;
    QTest::newRow("blank text 503") << 503 << QByteArray("   ") << QByteArray("text/plain") << QByteArray()
                                    << "Anfrage fehlgeschlagen." << -1;
    QTest::newRow("json message") << 400 << QByteArray(R"({"message":"Ungültig","requestId":"r-1"})")
                                  << QByteArray("application/json") << QByteArray() << "Ungültig" << -1;
    // Both sources are filled with different numbers, 120 in the header and 5 in the payload, so
    // the result tells which one was used.
    QTest::newRow("header wins over payload")
        << 429 << QByteArray(R"({"message":"Zu viele","retryAfterSeconds":5})")
        << QByteArray("application/json") << QByteArray("120") << "Zu viele" << 120;
    // Retry-After may also carry a date. That form is not turned into seconds; the payload is used
    // instead, and its "7" counts although it is a text.
    QTest::newRow("http date header falls back to payload")
        << 429 << QByteArray(R"({"retryAfterSeconds":"7"})") << QByteArray("application/json")
        << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << "Anfrage fehlgeschlagen." << 7;
    // Zero seconds gives no waiting time at all, so callers see an absent value and not a wait of
    // 0.
    QTest::newRow("payload zero is absent")
        << 429 << QByteArray(R"({"retryAfterSeconds":"0"})") << QByteArray("application/json") << QByteArray()
        << "Anfrage fehlgeschlagen." << -1;
    // The byte 0xFF cannot occur in UTF-8. It becomes the replacement character U+FFFD, bytes EF
    // BF BD, and the rest of the message survives.
    QTest::newRow("malformed utf8 replaced")
        << 500 << QByteArray("Fehler \xff") << QByteArray("text/plain") << QByteArray()
        << QString::fromUtf8("Fehler \xef\xbf\xbd") << -1;
}

void TestApiClient::errorAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, retryAfterHeader);
    QFETCH(QString, message);
    QFETCH(int, retryAfter);

    StandInService service;
    auto answer = StandInService::text(QString(), status, contentType);
    // The raw bytes are put in afterwards because a QString could not carry the malformed byte of
    // the last row unchanged.
    answer.body = body;
    if (!retryAfterHeader.isEmpty())
        answer.withHeader("Retry-After", retryAfterHeader);
    service.on("GET", "/api/fail", answer);
    ApiClient client(service.baseUrl());

    const auto error = awaitError<ApiError>(client.request("GET", "/api/fail"));
    QVERIFY(error);
    QCOMPARE(error->statusCode, status);
    QCOMPARE(error->message, message);
    // The seconds are optional, and -1 stands for absent in the table, so one column covers both
    // cases.
    QCOMPARE(error->retryAfterSeconds.value_or(-1), retryAfter);
}

// Feeds payloads to ApiError directly, without a connection. Texts are strict for the message,
// where a number does not count, but lenient for code, request id and fields, where numbers are
// turned into text.
void TestApiClient::errorPayloads_data()
{
    QTest::addColumn<QJsonValue>("payload");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");      // "<none>" for absent
    QTest::addColumn<QString>("requestId"); // "<none>" for absent
    QTest::addColumn<QVariantMap>("fields");

    QTest::newRow("numeric message, text error")
        << QJsonValue(QJsonObject{{"message", 5}, {"error", "Bad Request"}}) << "Bad Request"
        << "<none>"
        << "<none>" << QVariantMap();
    // An empty text is still a text, so it wins over "error" and the message stays empty. In the
    // row above, 5 is no text and "error" is used.
    QTest::newRow("empty message kept") << QJsonValue(QJsonObject{{"message", ""}, {"error", "x"}}) << ""
                                        << "<none>"
                                        << "<none>" << QVariantMap();
    QTest::newRow("no texts") << QJsonValue(QJsonObject{{"message", QJsonValue::Null}})
                              << "Anfrage fehlgeschlagen."
                              << "<none>"
                              << "<none>" << QVariantMap();
    QTest::newRow("code and request id as text")
        << QJsonValue(QJsonObject{{"code", 42}, {"requestId", "abc"}, {"message", "m"}}) << "m"
        << "42"
        << "abc" << QVariantMap();
    QTest::newRow("null code is absent")
        << QJsonValue(QJsonObject{{"code", QJsonValue::Null}}) << "Anfrage fehlgeschlagen."
        << "<none>"
        << "<none>" << QVariantMap();
    QTest::newRow("fields as text") << QJsonValue(QJsonObject{
                                           {"fields", QJsonObject{{"email", "Pflichtfeld"}, {"count", 3}}}})
                                    << "Anfrage fehlgeschlagen."
                                    << "<none>"
                                    << "<none>" << QVariantMap{{"email", "Pflichtfeld"}, {"count", "3"}};
    // Anything but an object under "fields" is ignored and gives an empty map; the error itself is
    // still built.
    QTest::newRow("fields not an object")
        << QJsonValue(QJsonObject{{"fields", QJsonArray{1}}}) << "Anfrage fehlgeschlagen."
        << "<none>"
        << "<none>" << QVariantMap();
    QTest::newRow("text payload trimmed") << QJsonValue(QStringLiteral("  Wartung  ")) << "Wartung"
                                          << "<none>"
                                          << "<none>" << QVariantMap();
    QTest::newRow("list payload") << QJsonValue(QJsonArray{1}) << "Anfrage fehlgeschlagen."
                                  << "<none>"
                                  << "<none>" << QVariantMap();
    QTest::newRow("absent payload") << QJsonValue(QJsonValue::Undefined) << "Anfrage fehlgeschlagen."
                                    << "<none>"
                                    << "<none>" << QVariantMap();
}

void TestApiClient::errorPayloads()
{
    QFETCH(QJsonValue, payload);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(QString, requestId);
    QFETCH(QVariantMap, fields);

    const ApiError error = ApiError::fromPayload(payload, 400);
    QCOMPARE(error.message, message);
    QCOMPARE(error.toString(), message);
    QCOMPARE(error.code.value_or("<none>"), code);
    QCOMPARE(error.requestId.value_or("<none>"), requestId);
    // Copied into a QVariantMap because the expected column has that type and QCOMPARE needs the
    // same type on both sides.
    QVariantMap actualFields;
    for (auto it = error.fields.begin(); it != error.fields.end(); ++it)
        actualFields.insert(it.key(), it.value());
    QCOMPARE(actualFields, fields);
}

// A 401 is enough by itself. A 403 counts only with a code saying that the session or token is no
// longer valid, compared without outer blanks and without regard to case, since a 403 may also
// just mean a missing permission. With another status such as 400 the code does not help.
void TestApiClient::confirmedAuthenticationFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("code");
    QTest::addColumn<bool>("expected");

    QTest::newRow("401") << 401 << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("403 lower-case code with blanks") << 403 << QJsonValue(" invalid_token ") << true;
    QTest::newRow("403 session expired") << 403 << QJsonValue("SESSION_EXPIRED") << true;
    QTest::newRow("403 without code") << 403 << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("403 forbidden role") << 403 << QJsonValue("FORBIDDEN") << false;
    QTest::newRow("400 invalid token") << 400 << QJsonValue("INVALID_TOKEN") << false;
}

void TestApiClient::confirmedAuthenticationFailure()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, code);
    QFETCH(bool, expected);
    QJsonObject payload{{"message", "x"}};
    // Undefined in the table means that the key is missing, so it is left out of the payload here
    // and not sent as null.
    if (!code.isUndefined())
        payload.insert("code", code);
    QCOMPARE(ApiError::fromPayload(payload, status).isConfirmedAuthenticationFailure(), expected);
}

// All conditions have to hold together: status 428, the code, a challenge id that is not blank and
// a lifetime of at least one second. Each negative row starts from the complete payload and spoils
// one of them.
void TestApiClient::twoFactorRequired_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<bool>("expected");

    const QJsonObject full{
        {"code", "TWO_FACTOR_REQUIRED"}, {"challengeId", "c-1"}, {"challengeExpiresInSeconds", "300"}};
    QTest::newRow("text seconds") << 428 << full << true;
    QJsonObject zero = full;
    zero.insert("challengeExpiresInSeconds", 0);
    QTest::newRow("zero seconds") << 428 << zero << false;
    QJsonObject blankId = full;
    blankId.insert("challengeId", "  ");
    QTest::newRow("blank challenge") << 428 << blankId << false;
    QJsonObject lower = full;
    lower.insert("code", " two_factor_required ");
    QTest::newRow("lower-case code") << 428 << lower << true;
    QTest::newRow("other status") << 401 << full << false;
    // 0.5 lies above zero but below one second, so a mere check for a positive number would not be
    // enough.
    QJsonObject fraction = full;
    fraction.insert("challengeExpiresInSeconds", 0.5);
    QTest::newRow("fraction below one second") << 428 << fraction << false;
}

void TestApiClient::twoFactorRequired()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, payload);
    QFETCH(bool, expected);
    const ApiError error = ApiError::fromPayload(payload, status);
    QCOMPARE(error.isTwoFactorRequired(), expected);
    if (expected)
        QCOMPARE(error.challengeExpiresInSeconds.value_or(0), 300);
}

void TestApiClient::bytesSendsNoAcceptHeader()
{
    StandInService service;
    // The length is given because the data contains a zero byte; without it the array would end
    // after the nine bytes of the first line. Twelve bytes with 00 and FF in them would also be
    // damaged by any detour through text.
    const QByteArray pdf("%PDF-1.7\n\x00\x01\xff", 12);
    service.on("GET", "/api/invoices/:id/pdf", [pdf](const StandInService::Request &) {
        auto answer = StandInService::text(QString(), 200, "application/pdf");
        answer.body = pdf;
        return answer;
    });
    service.on("POST", "/api/export", StandInService::empty(200));
    ApiClient client(service.baseUrl());

    QCOMPARE(await(client.bytes("GET", "/api/invoices/5/pdf", RequestOptions(), "t")), pdf);
    auto request = service.last();
    QCOMPARE(request.method, QStringLiteral("GET"));
    QVERIFY(!request.hasHeader("accept"));
    // Without a body bytes() announces no content type, whereas request() does. The second call
    // below has a body, and there the header appears.
    QVERIFY(!request.hasHeader("content-type"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer t"));
    QCOMPARE(request.header("accept-language"), QByteArray("de-AT, de"));
    QVERIFY(request.body.isEmpty());
    QVERIFY(!request.hasHeader("content-length") || request.header("content-length") == "0");

    const RequestOptions upload =
        RequestOptions().withBody(QJsonObject{{"year", 2025}}).withQuery({{"a", "b"}});
    // An empty answer with status 200 is a valid result for bytes() and gives an empty array, not
    // an error.
    QCOMPARE(await(client.bytes("POST", "/api/export", upload)), QByteArray());
    request = service.last();
    QCOMPARE(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(request.json().toObject().value("year").toInt(), 2025);
    QCOMPARE(request.queryValue("a"), QStringLiteral("b"));
    QVERIFY(!request.hasHeader("authorization"));
}

// An error status must not hand the error document back as if it were the file. bytes() reads it
// as JSON like request() does and raises the same ApiError.
void TestApiClient::bytesRaisesOnErrorStatus()
{
    StandInService service;
    service.on("GET", "/api/pdf",
               StandInService::json(QJsonObject{{"message", "Kein PDF"}, {"code", "NO_PDF"}}, 404));
    ApiClient client(service.baseUrl());
    const auto error = awaitError<ApiError>(client.bytes("GET", "/api/pdf"));
    QVERIFY(error);
    QCOMPARE(error->statusCode, 404);
    QCOMPARE(error->message, QStringLiteral("Kein PDF"));
    QCOMPARE(error->code.value_or(QString()), QStringLiteral("NO_PDF"));
}

void TestApiClient::multipartBodyByteForByte()
{
    StandInService service;
    service.on("POST", kUploadPath, StandInService::text("PDF", 200, "application/pdf"));
    ApiClient client(service.baseUrl());

    // The é takes two bytes in UTF-8, so the comparison also notices a body encoded in another
    // way.
    const QString json = QStringLiteral(R"([{"betrag":-12.5,"text":"Café"}])");
    const QByteArray answer = await(client.multipartJsonFile(
        kUploadPath, json, {{"from", "2025-01-01"}, {"to", "2025-12-31"}}, "umsatz.json", "tok"));
    QCOMPARE(answer, QByteArray("PDF"));

    const auto request = service.last();
    QCOMPARE(request.path, kUploadPath);
    QCOMPARE(request.header("authorization"), QByteArray("Bearer tok"));
    QCOMPARE(request.header("accept-language"), QByteArray("de-AT, de"));
    QVERIFY(!request.hasHeader("accept"));
    const QByteArray contentType = request.header("content-type");
    QVERIFY(contentType.startsWith("multipart/form-data; boundary="));
    // The boundary is made by the client, so the test takes it from the header and first checks
    // its shape. The expected body below is then built with it.
    const QByteArray boundary = contentType.mid(QByteArray("multipart/form-data; boundary=").size());
    QVERIFY2(QRegularExpression(QStringLiteral("^----torvana-\\d+-\\d{1,5}$"))
                 .match(QString::fromLatin1(boundary))
                 .hasMatch(),
             boundary.constData());

    // The fields come in the order given and the file comes last. Each part starts with "--" and
    // the boundary, a blank line separates its headers from the content, and the end is marked by
    // two more dashes after the boundary. The CRLFs count as well, because receivers find the
    // parts by them.
    const QByteArray expected = "--" + boundary + "\r\n" +
                                "Content-Disposition: form-data; name=\"from\"\r\n\r\n2025-01-01\r\n"
                                "--" +
                                boundary + "\r\n" +
                                "Content-Disposition: form-data; name=\"to\"\r\n\r\n2025-12-31\r\n"
                                "--" +
                                boundary + "\r\n" +
                                "Content-Disposition: form-data; name=\"file\"; filename=\"umsatz.json\"\r\n"
                                "Content-Type: application/json; charset=utf-8\r\n\r\n" +
                                json.toUtf8() + "\r\n--" + boundary + "--\r\n";
    QCOMPARE(request.body, expected);
}

void TestApiClient::multipartHeadersAreSanitised()
{
    StandInService service;
    service.on("POST", kUploadPath, StandInService::empty(200));
    ApiClient client(service.baseUrl());

    // A line break inside a name would end the header line and a bare quote would end the name. So
    // CR and LF are removed, quotes and backslashes get a backslash in front and other characters
    // outside ASCII become "_": the file name turns into _ms_tze\"\\x.json. Field values lose
    // their line breaks and umlauts too, which makes "ab _" here.
    await(client.multipartJsonFile(kUploadPath, "{}", {{"na\"me\r\n", "a\r\nb Ü"}}, "Ümsätze\"\\\r\nx.json",
                                   "tok"));
    const QByteArray body = service.last().body;
    QVERIFY2(body.contains("name=\"na\\\"me\"\r\n\r\nab _\r\n"), body.constData());
    QVERIFY2(body.contains("filename=\"_ms_tze\\\"\\\\x.json\"\r\n"), body.constData());
}

void TestApiClient::refusedConnectionIsATransportError()
{
    quint16 port = 0;
    {
        // Listening without a port lets the system choose a free one. The block closes the server
        // again, so the client then meets a port where nobody listens and the connection is
        // refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    ApiClient client(QStringLiteral("http://127.0.0.1:%1").arg(port));
    const auto error = awaitError<TransportError>(client.request("GET", "/api/x"));
    QVERIFY(error);
    QCOMPARE(error->kind(), TransportError::Kind::ConnectFailed);
}

namespace {

enum class ApiClientCall { request, bytes, multipart };

} // namespace

// Needed so that the enum can be a column type in the test table. The macro has to stand outside
// any namespace and before the first use of the type in addColumn() or QFETCH.
Q_DECLARE_METATYPE(ApiClientCall)

void TestApiClient::droppedConnectionIsATransportError_data()
{
    QTest::addColumn<ApiClientCall>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonValue>("body");
    // Undefined stands for a call without a body. It also switches off the body comparison at the
    // end of the test, which the multipart row needs because its body is not JSON.
    const QJsonValue none(QJsonValue::Undefined);
    const QJsonValue body(QJsonObject{{"token", "qr-1"}});
    QTest::newRow("request GET") << ApiClientCall::request << "GET" << none;
    QTest::newRow("request POST") << ApiClientCall::request << "POST" << body;
    QTest::newRow("request PUT") << ApiClientCall::request << "PUT" << body;
    QTest::newRow("request DELETE") << ApiClientCall::request << "DELETE" << none;
    QTest::newRow("bytes GET") << ApiClientCall::bytes << "GET" << none;
    QTest::newRow("bytes POST") << ApiClientCall::bytes << "POST" << body;
    QTest::newRow("multipart") << ApiClientCall::multipart << "POST" << none;
}

// The service read the request and closed the connection without answering: it may
// have acted on it, so the client must not send it again on its own.
void TestApiClient::droppedConnectionIsATransportError()
{
    QFETCH(ApiClientCall, call);
    QFETCH(QString, method);
    QFETCH(QJsonValue, body);
    StandInService service;
    const QString path = call == ApiClientCall::multipart ? kUploadPath : QStringLiteral("/api/x");
    service.on(method, path, StandInService::dropped());
    // A warm connection first: Qt resends most readily on a reused one.
    service.on("GET", "/api/warm", StandInService::json(QJsonObject()));
    ApiClient client(service.baseUrl());
    // Awaited to the end, so its connection is idle and ready for reuse when the real call starts.
    await(client.request("GET", "/api/warm"));

    std::optional<TransportError> error;
    if (call == ApiClientCall::request) {
        error = awaitError<TransportError>(client.request(method, path, RequestOptions().withBody(body)));
    } else if (call == ApiClientCall::bytes) {
        error = awaitError<TransportError>(client.bytes(method, path, RequestOptions().withBody(body)));
    } else {
        error = awaitError<TransportError>(
            client.multipartJsonFile(path, "{}", {{"from", "2025-01-01"}}, "a.json", "t"));
    }
    QVERIFY(error);
    QCOMPARE(error->kind(), TransportError::Kind::ConnectionLost);
    // A resend would come after the error has been reported, so it gets 50 ms to arrive before the
    // count. Exactly one request may have reached the service, whatever the method.
    QTest::qWait(50);
    QCOMPARE(service.count(method, path), 1);
    if (!body.isUndefined())
        QCOMPARE(service.requests(method, path).first().json(), body);
}

void TestApiClient::connectTimeoutLimitsOnlyConnecting()
{
    // A listening socket whose accept queue is full never completes a new handshake.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(fd, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    const quint16 port = ntohs(address.sin_port);
    QList<QTcpSocket *> fillers;
    // Four connections are more than the tiny queue takes. They are never accepted, so they keep
    // their places and leave the client's own attempt waiting.
    for (int i = 0; i < 4; ++i) {
        auto *filler = new QTcpSocket(this);
        filler->connectToHost(QHostAddress::LocalHost, port);
        fillers.append(filler);
    }
    // connectToHost() only starts connecting. The wait runs the event loop, so the queue is full
    // before the client tries.
    QTest::qWait(100);

    ApiClient client(QStringLiteral("http://127.0.0.1:%1").arg(port));
    client.setConnectTimeout(std::chrono::milliseconds(300));
    QElapsedTimer timer;
    timer.start();
    const auto error = awaitError<TransportError>(client.request("GET", "/api/x"));
    QVERIFY(error);
    QCOMPARE(error->kind(), TransportError::Kind::Timeout);
    // The bound is generous next to the limit of 300 ms but should stay below the time the system
    // itself keeps trying, so passing means that the client's own limit ended the attempt.
    QVERIFY(timer.elapsed() < 5000);
    qDeleteAll(fillers);
    ::close(fd);

    // Once connected, a slow answer is not cut off.
    StandInService service;
    service.on("GET", "/api/slow", StandInService::json(QJsonObject{{"ok", true}}).delayed(600));
    ApiClient patient(service.baseUrl());
    // The limit of 200 ms is shorter than the delay of 600 ms, so a timer still running after the
    // connection is made would end this request too early.
    patient.setConnectTimeout(std::chrono::milliseconds(200));
    QCOMPARE(await(patient.request("GET", "/api/slow")).toObject().value("ok").toBool(), true);
}

void TestApiClient::closeAbortsOpenRequests()
{
    StandInService service;
    service.on("GET", "/api/held", StandInService::json(QJsonObject()).held());
    ApiClient client(service.baseUrl());

    std::optional<QString> failure;
    // The coroutine reaches its captured references through the lambda object, so the lambda is
    // kept in a named variable that lives as long as the task. A temporary lambda would be gone
    // after the first co_await.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await client.request("GET", "/api/held");
        } catch (const TransportError &error) {
            failure = error.message();
        }
    };
    auto task = run();
    // close() should meet a request that is really under way. Without this wait it could run
    // before the service has received anything.
    QTRY_COMPARE(service.heldCount(), 1);
    client.close();
    QTRY_VERIFY(failure.has_value());
    QCOMPARE(client.isClosed(), true);
    // Closing is final: a new call fails with a TransportError as well and does not open a
    // connection again.
    QVERIFY(awaitError<TransportError>(client.request("GET", "/api/held")).has_value());
    service.release();
}

// The rows are an array well above the limit, an object that starts with blanks, a text of exactly
// the limit and a document that breaks off. The worker has to give the same results and the same
// error as parsing in place.
void TestApiClient::largeAnswersParseOnAWorker_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonValue>("expected"); // undefined: the answer is no valid JSON

    const QJsonArray records = apiClientLargeArray(ApiClient::kParseAwayBytes * 3);
    const QByteArray compact = apiClientCompact(records);
    QTest::newRow("array") << compact << QJsonValue(records);
    QTest::newRow("object, indented after a blank line")
        << "\n  " + QJsonDocument(QJsonObject{{"content", records}, {"totalElements", records.size()}}).toJson()
        << QJsonValue(QJsonObject{{"content", records}, {"totalElements", records.size()}});
    // Two quotes and kParseAwayBytes - 2 letters make exactly kParseAwayBytes bytes, so the limit
    // itself already belongs to the large answers.
    QTest::newRow("just at the threshold")
        << QByteArray("\"" + QByteArray(ApiClient::kParseAwayBytes - 2, 'x') + "\"")
        << QJsonValue(QString(ApiClient::kParseAwayBytes - 2, QLatin1Char('x')));
    // Only the closing bracket is missing, so the parser has to read nearly everything before it
    // can fail, and the failure has to travel back from the worker.
    QTest::newRow("broken at the end") << compact.chopped(1) << QJsonValue(QJsonValue::Undefined);
}

void TestApiClient::largeAnswersParseOnAWorker()
{
    QFETCH(QByteArray, body);
    QFETCH(QJsonValue, expected);
    // Guards the table: a body below the limit would be parsed in place, and the wait for a
    // pending parse would then fail for a reason that is hard to see.
    QVERIFY(body.size() >= ApiClient::kParseAwayBytes);

    StandInService service;
    service.on("GET", "/api/large", apiClientJsonBytes(body));
    ApiClient client(service.baseUrl());
    std::optional<QJsonValue> value;
    std::optional<TransportError> failure;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            value = co_await client.request("GET", "/api/large");
        } catch (const TransportError &error) {
            failure = error;
        }
        done = true;
    };
    auto task = run();
    // Catches the moment between the arrival of the answer and the delivery of the document. The
    // check of done right after it shows that the caller is still suspended while the worker is
    // busy.
    QVERIFY(untilParsePending(client));
    QVERIFY(!done);
    QTRY_VERIFY(done);
    // The count has to go back to zero after a failed parse too, since the row with the broken
    // document passes here as well.
    QCOMPARE(client.pendingParses(), 0);
    if (expected.isUndefined()) {
        QVERIFY(failure);
        QCOMPARE(failure->kind(), TransportError::Kind::InvalidJson);
    } else {
        QVERIFY(!failure);
        QCOMPARE(*value, expected);
    }
}

void TestApiClient::pendingParseEndsCancelledWithTheClient_data()
{
    // The two rows end the client in different ways, by close() and by its destructor, and both
    // must cancel the waiting request in the same manner.
    QTest::addColumn<bool>("deleted");
    QTest::newRow("closed") << false;
    QTest::newRow("deleted") << true;
}

void TestApiClient::pendingParseEndsCancelledWithTheClient()
{
    QFETCH(bool, deleted);

    // About a megabyte: long enough to parse that the request still waits when the client goes.
    StandInService service;
    // 1 << 20 gives 11651 records at 90 counted bytes each, far beyond what the threshold rows of
    // the previous test need.
    service.on("GET", "/api/large", apiClientJsonBytes(apiClientCompact(apiClientLargeArray(1 << 20))));
    // Created with new because one row deletes the client in the middle of the test. From then on
    // the pointer may be used only when deleted is false.
    auto *client = new ApiClient(service.baseUrl());
    std::optional<TransportError> failure;
    bool answered = false;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await client->request("GET", "/api/large");
            answered = true;
        } catch (const TransportError &error) {
            failure = error;
        }
    };
    auto task = run();
    QVERIFY(untilParsePending(*client));

    // The request ends at once, as an aborted one does, while the client still exists.
    if (deleted)
        delete client;
    else
        client->close();
    // Checked without polling: the exception has to reach the coroutine inside close() or the
    // destructor. Delivered any later, it would resume code that refers to a client that is
    // already gone.
    QVERIFY(failure);
    QCOMPARE(failure->kind(), TransportError::Kind::Closed);
    QCOMPARE(failure->message(), QStringLiteral("Die Anfrage wurde abgebrochen."));
    // Only a closed client can still be asked. Its count is zero although the worker may not have
    // finished, so a cancelled parse no longer counts as pending.
    if (!deleted) {
        QCOMPARE(client->pendingParses(), 0);
        QVERIFY(awaitError<TransportError>(client->request("GET", "/api/large")).has_value());
    }
    // The parse's late document reaches nobody.
    QTest::qWait(100);
    QVERIFY(!answered);
    if (!deleted)
        delete client;
}

QTEST_MAIN(TestApiClient)
#include "tst_api_client.moc"

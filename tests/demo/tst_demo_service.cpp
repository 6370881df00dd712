/*
 * Exercises the demo service's routes for sign-in, lists, customers, catalogue entries, invoices,
 * offers and password resets by handing it requests directly. The Demo helper holds one service on
 * a fixed day, builds requests and reads JSON answers, and values() pulls one field out of a list
 * page. A typical test signs in, sends requests with the token and compares the status, the error
 * code and the fields, sometimes looking into the store as well. Records, sessions, attempt limits
 * and the clock live in the service, so steps within a test build on each other while separate
 * Demo objects share nothing through it.
 */
#include "demo/demo_data.h"
#include "demo/demo_service.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPdfDocument>
#include <QtTest>

using namespace torvana::demo;

namespace {

// Requests straight into the service's routes, without a network in between.
struct Demo
{
    // Without options the service starts on the fixed day, so results that depend on the date stay
    // the same whenever the tests run.
    explicit Demo(DemoOptions options = fixedDay()) : service(options) {}

    // Dates elsewhere in these tests are tied to this day, such as the deadline offsets of the
    // offers and the text comparison with 2025-06-16 in staleVersionIsAConflict(). Move them
    // together.
    static DemoOptions fixedDay()
    {
        DemoOptions options;
        options.today = QDate(2025, 6, 16);
        return options;
    }

    // An object is sent as compact JSON, even an empty one, and a string goes out as raw text,
    // which lets brokenBodiesGetErrorBodies() send invalid JSON. Undefined or null, which is what
    // {} gives, means no body. An empty token or key adds no header.
    DemoAnswer call(const QString &method, const QString &pathAndQuery,
                    const QJsonValue &body = QJsonValue::Undefined, const QString &token = {},
                    const QByteArray &idempotencyKey = {})
    {
        DemoRequest request;
        request.method = method;
        const QUrl url(QStringLiteral("http://127.0.0.1") + pathAndQuery);
        request.path = url.path();
        request.query = QUrlQuery(url);
        if (body.isObject())
            request.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        else if (body.isString())
            request.body = body.toString().toUtf8();
        if (!token.isEmpty())
            request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
        if (!idempotencyKey.isEmpty())
            request.headers.append({"Idempotency-Key", idempotencyKey});
        return service.answer(request);
    }

    // Works for accounts whose login answers with a token at once. If the answer has none, as with
    // a second-factor challenge, the result is an empty string and later calls go out without an
    // Authorization header.
    QString signIn(const QString &email = DemoData::kDemoEmail)
    {
        const DemoAnswer answer = call(QStringLiteral("POST"), QStringLiteral("/api/auth/email/login"),
                                       QJsonObject{{"email", email}, {"password", DemoData::kPassword}});
        return json(answer).value(QStringLiteral("token")).toString();
    }

    static QJsonObject json(const DemoAnswer &answer)
    {
        return QJsonDocument::fromJson(answer.body).object();
    }

    DemoService service;
};

// Collects one field from the rows of a page as text, in page order. Going through QVariant makes
// numbers and strings alike usable, so id 2 becomes "2". A missing or null field gives an empty
// string, which keeps the result as long as the page.
QStringList values(const QJsonObject &page, const QString &key)
{
    QStringList result;
    for (const QJsonValue &item : page.value(QStringLiteral("content")).toArray())
        result.append(item.toObject().value(key).toVariant().toString());
    return result;
}

} // namespace

class TestDemoService : public QObject
{
    Q_OBJECT

private slots:
    void sampleDataIsTheSameForTheSameSeed();
    void checkDigitsOfBankAndTaxNumbers();
    void signedInRoutesNeedAValidToken();
    void unknownRoutesAreRefusedAndRemembered();
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once per
    // row, so the two names must stay in step.
    void listsPageFilterAndSort_data();
    void listsPageFilterAndSort();
    void badListQueriesAreRefused_data();
    void badListQueriesAreRefused();
    void anotherCompanysDataIsForbidden();
    void createdCustomerIsInTheNextList();
    void createdServiceTemplateIsListed();
    void catalogueEntriesChangeWithTheirVersion();
    void invoicePdfIsARealPdf();
    void idempotencyKeyReplaysTheFirstAnswer();
    void staleVersionIsAConflict();
    void invoiceSummaryAndPaymentStatus();
    void keptListsFollowEditsAndTheDay();
    void secondFactorChallengeIsSingleUseAndExpires();
    void wrongCodesAreLimited();
    void resetAndQrTokensWorkOnce();
    void registrationChecksItsBody();
    void brokenBodiesGetErrorBodies();
};

void TestDemoService::sampleDataIsTheSameForTheSameSeed()
{
    Demo first;
    Demo second;
    // Two services with the same options must hold equal records down to the last field, so
    // anything random or taken from the real clock in the sample data would show here.
    QCOMPARE(first.service.store().customers.all(), second.service.store().customers.all());
    QCOMPARE(first.service.store().invoices.size(), 200);
    QCOMPARE(first.service.store().offers.size(), 80);
    QCOMPARE(first.service.store().customers.size(), 60);
    QCOMPARE(first.service.store().invoices.all(), second.service.store().invoices.all());

    // Every status the lists know is represented.
    const QString token = first.signIn();
    // One row per page is enough because totalElements counts the whole filtered list. The status
    // names belong to the list filter and need not match the status stored in a record.
    for (const QString status :
         {"DRAFT", "OPEN", "OVERDUE", "PARTIALLY_PAID", "PAID", "CANCELLED", "CREDIT_NOTE"}) {
        const QJsonObject page =
            Demo::json(first.call("GET", "/api/invoices?companyId=1&size=1&status=" + status, {}, token));
        QVERIFY2(page.value("totalElements").toInt() > 0, qPrintable(status));
    }
    // Offers in every status, with deadlines around today and some from before lines existed.
    QSet<QString> offerStatuses;
    QSet<QString> deadlines;
    int scopeNotes = 0;
    for (const QJsonObject &offer : first.service.store().offers.all()) {
        offerStatuses.insert(offer.value("status").toString());
        const QDate until = QDate::fromString(offer.value("validUntil").toString(), Qt::ISODate);
        // Deadlines are noted as days from the fixed day: 2025-06-23 becomes "7" and 2025-06-15
        // becomes "-1". A missing or unreadable date counts as "none".
        deadlines.insert(until.isValid() ? QString::number(Demo::fixedDay().today.daysTo(until)) : "none");
        // These offers have no lines field at all and carry their scope as a numbered list in the
        // notes. Exactly three are expected below.
        if (!offer.contains("lines") && offer.value("notes").toString().contains("\nLeistungsumfang:\n1. "))
            ++scopeNotes;
    }
    // Compared as whole sets, so a status that is new to the sample data fails the test just as a
    // missing one does.
    QCOMPARE(offerStatuses, (QSet<QString>{"DRAFT", "SENT", "ACCEPTED", "DECLINED", "EXPIRED", "CANCELLED"}));
    for (const QString days : {"-1", "0", "1", "7", "10", "none"})
        QVERIFY2(deadlines.contains(days), qPrintable(days));
    QCOMPARE(scopeNotes, 3);
    // Postal codes and places come from the Austrian table.
    for (const QJsonObject &customer : first.service.store().customers.all()) {
        // A customer may lack a postal code, but one that is present must have four digits.
        const QString code = customer.value("postalCode").toString();
        QVERIFY(code.isEmpty() || QRegularExpression("^\\d{4}$").match(code).hasMatch());
        QVERIFY(!customer.value("displayName").toString().trimmed().isEmpty());
    }

    // With the empty data set the demo account can still sign in, but there are no customers and
    // the login answer asks for onboarding.
    DemoOptions empty = Demo::fixedDay();
    empty.dataSet = DemoDataSet::empty;
    Demo bare(empty);
    QCOMPARE(bare.service.store().customers.size(), 0);
    const QJsonObject answer = Demo::json(
        bare.call("POST", "/api/auth/email/login",
                  QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}}));
    QCOMPARE(answer.value("onboardingRequired"), QJsonValue(true));
}

void TestDemoService::checkDigitsOfBankAndTaxNumbers()
{
    // Published examples: an Austrian IBAN and a valid UID.
    QCOMPARE(DemoData::austrianIban("19043", "00234573201"), QStringLiteral("AT611904300234573201"));
    // The last digit is computed: every second digit is doubled and its digits summed, so
    // 1+6+5+7+5+3+2 makes 29. Adding 4 gives 33, and 7 is missing to the next ten.
    QCOMPARE(DemoData::austrianUid("1358562"), QStringLiteral("ATU13585627"));
    QCOMPARE(DemoData::federalStateOf("1010"), QStringLiteral("Wien"));
    // The first digit does not settle the state: 6020 is in Tirol but 6900 in Vorarlberg, and 9020
    // is in Kärnten but 9900 in Tirol.
    QCOMPARE(DemoData::federalStateOf("6900"), QStringLiteral("Vorarlberg"));
    QCOMPARE(DemoData::federalStateOf("9900"), QStringLiteral("Tirol"));
}

void TestDemoService::signedInRoutesNeedAValidToken()
{
    Demo demo;
    // A missing token and an invented one must get the same answer, so the caller cannot tell the
    // two cases apart.
    for (const QString &token : {QString(), QStringLiteral("made-up")}) {
        const DemoAnswer answer = demo.call("GET", "/api/auth/me", {}, token);
        QCOMPARE(answer.status, 401);
        QCOMPARE(answer.errorCode(), QStringLiteral("UNAUTHENTICATED"));
    }
    const QString token = demo.signIn();
    QCOMPARE(Demo::json(demo.call("GET", "/api/auth/me", {}, token)).value("email").toString(),
             DemoData::kDemoEmail);
    // A 204 has no body to check, so the next line asks the store whether the heartbeat was
    // recorded.
    QCOMPARE(demo.call("POST", "/api/presence/heartbeat", {}, token).status, 204);
    QVERIFY(demo.service.store().lastSeen(1));
    // Ending the demo session voids its token.
    QCOMPARE(demo.call("DELETE", "/api/demo/session", {}, token).status, 204);
    QCOMPARE(demo.call("GET", "/api/auth/me", {}, token).status, 401);
    // The 401 answers above came from known routes, so none of them may be noted as an unknown
    // route.
    QVERIFY(demo.service.unknownRoutes().isEmpty());
}

void TestDemoService::unknownRoutesAreRefusedAndRemembered()
{
    Demo demo;
    const QString token = demo.signIn();
    const DemoAnswer missing = demo.call("GET", "/api/nowhere", {}, token);
    QCOMPARE(missing.status, 404);
    QVERIFY(!Demo::json(missing).value("requestId").toString().isEmpty());
    // The path exists but not with this method, so the answer is 405 and not 404. It is still
    // remembered below.
    QCOMPARE(demo.call("PATCH", "/api/customers", QJsonObject{}, token).status, 405);
    // A record that does not exist is an answer, not a missing route.
    QCOMPARE(demo.call("GET", "/api/customers/9999", {}, token).status, 404);
    // Entries are method and path in the order they were asked for. The missing customer 9999 is
    // absent because its route is known.
    QCOMPARE(demo.service.unknownRoutes(), QStringList({"GET /api/nowhere", "PATCH /api/customers"}));
}

void TestDemoService::listsPageFilterAndSort_data()
{
    // Each query has to contain size=100 literally, since the test swaps that text for size=7 to
    // page through the same list. The sortKey is the JSON field to compare, and descending must
    // agree with the direction in the query.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("sortKey");
    QTest::addColumn<bool>("descending");
    QTest::newRow("invoices by date") << "/api/invoices?companyId=1&size=100&sort=invoiceDate,desc"
                                      << "invoiceDate" << true;
    QTest::newRow("overdue by due date")
        << "/api/invoices?companyId=1&size=100&status=OVERDUE&sort=dueDate,asc"
        << "dueDate" << false;
    QTest::newRow("offers by number") << "/api/offers?companyId=1&size=100&sort=offerNumber,asc"
                                      << "offerNumber" << false;
    QTest::newRow("customers by place") << "/api/customers?companyId=1&size=100&sort=city,asc"
                                        << "city" << false;
    QTest::newRow("custom units by name") << "/api/custom-units?companyId=1&size=100&sort=name,asc"
                                          << "name" << false;
}

void TestDemoService::listsPageFilterAndSort()
{
    QFETCH(QString, query);
    QFETCH(QString, sortKey);
    QFETCH(bool, descending);
    Demo demo;
    const QString token = demo.signIn();
    const QJsonObject page = Demo::json(demo.call("GET", query, {}, token));
    const int total = page.value("totalElements").toInt();
    QVERIFY(total > 0);
    // Rounds up: 200 records give 2 pages of 100, and 60 records give 1.
    QCOMPARE(page.value("totalPages").toInt(), (total + 99) / 100);
    QStringList keys = values(page, sortKey);
    // Rows without a value are dropped, so the test says nothing about where the list places them.
    keys.removeAll(QString());
    QStringList sorted = keys;
    // The expected order follows Austrian German rules, ignores case and reads digit runs as
    // numbers, so 9 comes before 10. The service has to sort by equal rules for the comparison to
    // hold.
    QCollator collator(QLocale(QLocale::German, QLocale::Austria));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Being stable, the sort leaves values that compare as equal, such as two spellings differing
    // in case, in the order the service sent them. Descending order swaps the comparison instead
    // of reversing the result, which keeps such ties in place too.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) {
        return descending ? collator.compare(a, b) > 0 : collator.compare(a, b) < 0;
    });
    QCOMPARE(keys, sorted);

    // Pages of 7 add up to the whole list without repeats.
    QStringList ids;
    const QString paged = QString(query).replace("size=100", "size=7");
    // Asks until a page comes back empty, so a page past the end must answer with no rows. A list
    // of 60 fills pages 0 to 7 with 7 rows each, page 8 with 4, and page 9 ends the loop.
    for (int pageNumber = 0;; ++pageNumber) {
        const QJsonObject part =
            Demo::json(demo.call("GET", paged + "&page=" + QString::number(pageNumber), {}, token));
        const QStringList partIds = values(part, "id");
        if (partIds.isEmpty())
            break;
        ids += partIds;
    }
    // The count shows that no row was skipped and the set shows that none came twice. Both need
    // rows with equal sort values to keep the same order from one page request to the next.
    QCOMPARE(ids.size(), total);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), total);
}

void TestDemoService::badListQueriesAreRefused_data()
{
    // The second column names the entry expected under fields in the error body, which is how the
    // answer points to the wrong parameter.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("field");
    // Invoices and customers answer for every company of the caller without one.
    QTest::newRow("no company") << "/api/offers"
                                << "companyId";
    QTest::newRow("company not a number") << "/api/customers?companyId=eins"
                                          << "companyId";
    QTest::newRow("unknown sort") << "/api/offers?companyId=1&sort=colour,asc"
                                  << "sort";
    // Field and direction travel in one parameter, so a wrong direction is reported under sort as
    // well.
    QTest::newRow("unknown direction") << "/api/offers?companyId=1&sort=offerDate,up"
                                       << "sort";
    QTest::newRow("negative page") << "/api/invoices?companyId=1&page=-1"
                                   << "page";
    QTest::newRow("zero size") << "/api/invoices?companyId=1&size=0"
                               << "size";
    QTest::newRow("unknown status") << "/api/invoices?companyId=1&status=LOST"
                                    << "status";
    QTest::newRow("unknown validity") << "/api/offers?companyId=1&validity=SOON"
                                      << "validity";
    QTest::newRow("year not a number") << "/api/offers?companyId=1&year=letztes"
                                       << "year";
    QTest::newRow("unknown profile filter") << "/api/customers?companyId=1&profileStatus=VIP"
                                            << "profileStatus";
}

void TestDemoService::badListQueriesAreRefused()
{
    QFETCH(QString, query);
    QFETCH(QString, field);
    Demo demo;
    const DemoAnswer answer = demo.call("GET", query, {}, demo.signIn());
    QCOMPARE(answer.status, 400);
    QCOMPARE(answer.errorCode(), QStringLiteral("VALIDATION_FAILED"));
    // Other fields may be reported too; the check asks just for this one and prints the whole body
    // when it is missing.
    QVERIFY2(Demo::json(answer).value("fields").toObject().contains(field), answer.body.constData());
}

void TestDemoService::anotherCompanysDataIsForbidden()
{
    Demo demo;
    // The new account has no company; the sample company's lists are not its own.
    const DemoAnswer answer =
        demo.call("GET", "/api/customers?companyId=1", {}, demo.signIn(DemoData::kOnboardingEmail));
    QCOMPARE(answer.status, 403);
    QCOMPARE(answer.errorCode(), QStringLiteral("FORBIDDEN"));
    // Asking for a single record by id has no companyId to check, so the owner must come from the
    // record itself. The answer is 403, not 404, although the caller may not see the invoice.
    QCOMPARE(demo.call("GET", "/api/invoices/1", {}, demo.signIn(DemoData::kOnboardingEmail)).status, 403);
}

void TestDemoService::createdCustomerIsInTheNextList()
{
    Demo demo;
    const QString token = demo.signIn();
    // The spaces around the name and the lower-case tax number are deliberate input: the answer
    // below must show them trimmed and in capitals. A business name is enough here, with no
    // lastName given.
    const QJsonObject body{{"companyId", 1},
                           {"businessName", "  Zotter Schokolade GmbH "},
                           {"uidNumber", "atu13585627"},
                           {"email", "office@zotter.at"},
                           {"postalCode", "8333"},
                           {"city", "Riegersburg"},
                           {"gender", QJsonValue::Null}};
    const DemoAnswer created = demo.call("POST", "/api/customers", body, token);
    QCOMPARE(created.status, 201);
    const QJsonObject customer = Demo::json(created);
    QCOMPARE(customer.value("displayName").toString(), QStringLiteral("Zotter Schokolade GmbH"));
    QCOMPARE(customer.value("uidNumber").toString(), QStringLiteral("ATU13585627"));
    // A field that was not sent comes back as an explicit null. Were it left out of the answer,
    // value() would give Undefined and this comparison would fail.
    QCOMPARE(customer.value("phone"), QJsonValue(QJsonValue::Null));

    const QJsonObject page =
        Demo::json(demo.call("GET", "/api/customers?companyId=1&search=zotter", {}, token));
    // The search ignores case and has to find exactly the new customer, so no sample customer may
    // match "zotter".
    QCOMPARE(values(page, "id"), QStringList{customer.value("id").toVariant().toString()});

    // A contact person alone is contact data for the list's profile filters.
    const DemoAnswer contactOnly =
        demo.call("POST", "/api/customers",
                  QJsonObject{{"companyId", 1}, {"lastName", "Zwettler"}, {"contactPerson", "Eva"}}, token);
    QCOMPARE(contactOnly.status, 201);
    const QString contactId = Demo::json(contactOnly).value("id").toVariant().toString();
    // The two profile filters are checked from both sides: the new customer has to appear under
    // CONTACT_COMPLETE and must be absent under CONTACT_MISSING.
    QVERIFY(values(Demo::json(demo.call(
                       "GET", "/api/customers?companyId=1&search=zwettler&profileStatus=CONTACT_COMPLETE", {},
                       token)),
                   "id")
                .contains(contactId));
    QVERIFY(values(Demo::json(demo.call(
                       "GET", "/api/customers?companyId=1&search=zwettler&profileStatus=CONTACT_MISSING", {},
                       token)),
                   "id")
                .isEmpty());
    const DemoAnswer refused =
        demo.call("POST", "/api/customers",
                  QJsonObject{{"companyId", 1}, {"email", "kein-at"}, {"postalCode", "80"}}, token);
    QCOMPARE(refused.status, 400);
    const QJsonObject fields = Demo::json(refused).value("fields").toObject();
    // The problems are reported together, not one per attempt. lastName is among them because this
    // body has neither a last name nor a business name, while the first body got by with the
    // latter.
    QVERIFY(fields.contains("lastName") && fields.contains("email") && fields.contains("postalCode"));
}

void TestDemoService::createdServiceTemplateIsListed()
{
    Demo demo;
    const QString token = demo.signIn();
    const QJsonObject body{{"companyId", 1},          {"serviceCode", "A99"},
                           {"name", "Fliesen legen"}, {"description", QJsonValue::Null},
                           {"unitType", "HOUR"},      {"customUnitName", QJsonValue::Null},
                           {"unitPrice", 48.5}};
    QCOMPARE(demo.call("POST", "/api/service-templates", body, token).status, 201);
    const QJsonObject page =
        Demo::json(demo.call("GET", "/api/service-templates?companyId=1&size=200", {}, token));
    QVERIFY(values(page, "serviceCode").contains("A99"));
    // The same service code a second time in one company gives 422, not the 400 used for malformed
    // fields.
    QCOMPARE(demo.call("POST", "/api/service-templates", body, token).status, 422);
    QJsonObject other = body;
    // A fresh code rules out the duplicate check, so the 403 below can come just from the caller
    // not belonging to company 1.
    other.insert("serviceCode", "A98");
    QCOMPARE(
        demo.call("POST", "/api/service-templates", other, demo.signIn(DemoData::kOnboardingEmail)).status,
        403);
}

void TestDemoService::catalogueEntriesChangeWithTheirVersion()
{
    Demo demo;
    const QString token = demo.signIn();
    const DemoAnswer created =
        demo.call("POST", "/api/custom-units", QJsonObject{{"companyId", 1}, {"name", " Palette "}}, token);
    QCOMPARE(created.status, 201);
    const QJsonObject unit = Demo::json(created);
    QCOMPARE(unit.value("name").toString(), QStringLiteral("Palette"));
    const QString unitPath = QStringLiteral("/api/custom-units/%1").arg(unit.value("id").toInteger());
    // Without a version the change applies; a stale one is refused.
    const DemoAnswer renamed =
        demo.call("PUT", unitPath, QJsonObject{{"companyId", 1}, {"name", "Paletten"}}, token);
    QCOMPARE(renamed.status, 200);
    // The new unit started at version 1 and the rename made it 2, so the request below that still
    // names 1 is stale.
    QCOMPARE(Demo::json(renamed).value("version").toInt(), 2);
    QCOMPARE(demo.call("PUT", unitPath, QJsonObject{{"companyId", 1}, {"name", "X"}, {"version", 1}}, token).status,
             409);
    // The body's companyId has to match the unit's own company. The version is left out here, so a
    // conflict cannot be the cause of the refusal.
    QCOMPARE(demo.call("PUT", unitPath, QJsonObject{{"companyId", 2}, {"name", "X"}}, token).status, 400);
    // Names are trimmed before they are checked, so two spaces count as no name.
    QCOMPARE(demo.call("POST", "/api/custom-units", QJsonObject{{"companyId", 1}, {"name", "  "}}, token).status,
             400);
    // The refused delete has to leave the unit in place; the owner's delete on the next line would
    // not get its 204 otherwise.
    QCOMPARE(demo.call("DELETE", unitPath, {}, demo.signIn(DemoData::kOnboardingEmail)).status, 403);
    QCOMPARE(demo.call("DELETE", unitPath, {}, token).status, 204);
    QVERIFY(!values(Demo::json(demo.call("GET", "/api/custom-units?companyId=1&size=200", {}, token)), "name")
                 .contains("Paletten"));

    // The record is read before the change, so its version serves twice: as the base for the
    // expected new version and, further down, as the stale one.
    const QJsonObject stored = demo.service.store().serviceTemplates.ofCompany(1).first();
    const QString templatePath = QStringLiteral("/api/service-templates/%1").arg(stored.value("id").toInteger());
    QJsonObject change{{"companyId", 1},    {"serviceCode", "Z9"},  {"name", "Neu"},
                       {"unitType", "FLAT"}, {"customUnitName", QJsonValue::Null}, {"unitPrice", 12.5}};
    const DemoAnswer changed = demo.call("PUT", templatePath, change, token);
    QCOMPARE(changed.status, 200);
    QCOMPARE(Demo::json(changed).value("unitType").toString(), QStringLiteral("FLAT"));
    QCOMPARE(Demo::json(changed).value("version").toInt(), stored.value("version").toInt() + 1);
    // The first PUT carried no version and went through. Adding the old number to the same body
    // now turns it into a conflict.
    change.insert("version", stored.value("version"));
    QCOMPARE(demo.call("PUT", templatePath, change, token).status, 409);
    QCOMPARE(demo.call("DELETE", templatePath, {}, token).status, 204);
    // A deleted template is gone for its id as well, so a second delete finds nothing.
    QCOMPARE(demo.call("DELETE", templatePath, {}, token).status, 404);
}

void TestDemoService::invoicePdfIsARealPdf()
{
    Demo demo;
    const QString token = demo.signIn();
    const DemoAnswer raw = demo.call("GET", "/api/invoices/1/pdf", {}, token);
    QCOMPARE(raw.status, 200);
    QCOMPARE(raw.contentType, QByteArray("application/pdf"));
    // The document reads through the buffer and the buffer reads from this array, so both must
    // outlive it. Declaring them in this order ensures that, as locals are destroyed in reverse.
    QByteArray bytes = raw.body;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QCOMPARE(document.status(), QPdfDocument::Status::Ready);
    QCOMPARE(document.pageCount(), 1);
    // Extracting the text shows that the page has real content; a well-formed but blank page would
    // pass the checks above.
    QVERIFY(document.getAllText(0).text().contains("Rechnung"));
    document.close();

    // The preview answers with JSON that holds the PDF as a data URL, unlike the route above,
    // which sends the bytes themselves. Here just the prefix is checked.
    const QString url = Demo::json(demo.call("POST", "/api/invoices/1/preview/pdf", QJsonObject{}, token))
                            .value("pdfDataUrl")
                            .toString();
    QVERIFY(url.startsWith("data:application/pdf;base64,"));
}

void TestDemoService::idempotencyKeyReplaysTheFirstAnswer()
{
    Demo demo;
    const QString token = demo.signIn();
    // The later checks count from this number and not from a fixed total, so they hold when the
    // sample data grows.
    const int before = demo.service.store().customers.size();
    const QJsonObject body{{"companyId", 1}, {"lastName", "Rauch"}, {"firstName", "Eva"}};
    const DemoAnswer first = demo.call("POST", "/api/customers", body, token, "customer-create-1");
    const DemoAnswer replay = demo.call("POST", "/api/customers", body, token, "customer-create-1");
    QCOMPARE(first.status, 201);
    QCOMPARE(replay.status, 201);
    QCOMPARE(replay.body, first.body);
    QCOMPARE(demo.service.store().customers.size(), before + 1);
    // The key names the step: another body under it still gets the first answer, and no second record.
    const DemoAnswer changed =
        demo.call("POST", "/api/customers", QJsonObject{{"companyId", 1}, {"lastName", "Anders"}}, token,
                  "customer-create-1");
    QCOMPARE(changed.status, 201);
    QCOMPARE(changed.body, first.body);
    QCOMPARE(demo.service.store().customers.size(), before + 1);
    // A refused request leaves its key free for the corrected one.
    QCOMPARE(
        demo.call("POST", "/api/customers", QJsonObject{{"companyId", 1}}, token, "customer-create-2").status,
        400);
    // The body is the one already stored under the first key. Under another key it makes a second
    // record, since the key decides what counts as a repeat and not the content.
    QCOMPARE(demo.call("POST", "/api/customers", body, token, "customer-create-2").status, 201);
    QCOMPARE(demo.service.store().customers.size(), before + 2);
}

void TestDemoService::invoiceSummaryAndPaymentStatus()
{
    Demo demo;
    const QString token = demo.signIn();
    const QJsonObject summary = Demo::json(demo.call("GET", "/api/invoices/summary?companyId=1", {}, token));
    for (const char *bucket : {"all", "open", "overdue", "draft", "paid"}) {
        // The bucket's name in capitals is also the list's status filter, so "overdue" asks for
        // status=OVERDUE; "all" is asked for without a filter. Each count in the summary must
        // equal the list's total for the same filter.
        const QString status = QString::fromLatin1(bucket).toUpper();
        const QString list = "/api/invoices?companyId=1&size=1" +
                             (status == "ALL" ? QString() : QStringLiteral("&status=") + status);
        QCOMPARE(summary.value(bucket).toObject().value("count").toInt(),
                 Demo::json(demo.call("GET", list, {}, token)).value("totalElements").toInt());
        QVERIFY(summary.value(bucket).toObject().value("amounts").isArray());
    }

    QJsonObject open;
    for (const QJsonObject &invoice : demo.service.store().invoices.all()) {
        // A stored invoice keeps its status and its payment status in separate fields, so an
        // unpaid one is found by looking at both and not by the list's word OPEN.
        if (invoice.value("companyId").toInteger() == 1 && invoice.value("status") == QJsonValue("SENT") &&
            invoice.value("paymentStatus") != QJsonValue("PAID")) {
            open = invoice;
            break;
        }
    }
    QVERIFY(!open.isEmpty());
    const QString path = QStringLiteral("/api/invoices/%1/payment-status").arg(open.value("id").toInteger());
    const int version = open.value("version").toInt();
    // One below the current version must be refused and must not touch the record, or the same
    // change with the right version would fail next.
    QCOMPARE(demo.call("PATCH", path, QJsonObject{{"paymentStatus", "PAID"}, {"version", version - 1}}, token)
                 .status,
             409);
    const DemoAnswer paid =
        demo.call("PATCH", path, QJsonObject{{"paymentStatus", "PAID"}, {"version", version}}, token);
    QCOMPARE(paid.status, 200);
    QCOMPARE(Demo::json(paid).value("paymentStatus").toString(), "PAID");
    QCOMPARE(Demo::json(paid).value("version").toInt(), version + 1);
}

// The demo keeps each filtered, sorted list between requests; an edit or a new day must show at once.
void TestDemoService::keptListsFollowEditsAndTheDay()
{
    Demo demo;
    const QString token = demo.signIn();
    // Each use sends a new request, so comparing two results shows whether a kept list was renewed
    // in between.
    const auto ids = [&](const QString &pathAndQuery) {
        return values(Demo::json(demo.call("GET", pathAndQuery, {}, token)), "id");
    };
    // The large size puts the whole list on one page. With a small page an invoice could be
    // missing from the rows just because it stands further back.
    const QString openList = QStringLiteral("/api/invoices?companyId=1&status=OPEN&size=1000");
    const QString paidList = QStringLiteral("/api/invoices?companyId=1&status=PAID&size=1000");
    const QStringList open = ids(openList);
    QVERIFY(!open.isEmpty());
    // Besides proving the starting point, this asks for the paid list before the payment. Both
    // lists have then been built once, and the checks after the change would catch a copy that was
    // not renewed.
    QVERIFY(!ids(paidList).contains(open.first()));
    const QJsonObject invoice = demo.service.store().invoices.value(open.first().toLongLong());
    const QJsonObject payment{{"paymentStatus", "PAID"}, {"version", invoice.value("version")}};
    QCOMPARE(demo.call("PATCH", QStringLiteral("/api/invoices/%1/payment-status").arg(open.first()), payment,
                       token)
                 .status,
             200);
    QVERIFY(!ids(openList).contains(open.first()));
    QVERIFY(ids(paidList).contains(open.first()));

    // A renamed customer moves to its new place in the sorted list.
    const QString byName = QStringLiteral("/api/customers?companyId=1&sort=lastName,asc&size=1");
    // With one row per page the list shows just who comes first. The check below makes sure that
    // customer 2 is not there already, or the rename would prove nothing.
    const QString first = ids(byName).value(0);
    QJsonObject customer = demo.service.store().customers.value(2);
    QVERIFY(QString::number(customer.value("id").toInteger()) != first);
    customer.insert("lastName", "Aaberg");
    QCOMPARE(demo.call("PUT", "/api/customers/2", customer, token).status, 200);
    QCOMPARE(ids(byName), QStringList{"2"});

    // Invoices fall due and offers expire as the days pass, with no record changed (the
    // recurring series would add invoices, so they pause).
    for (QJsonObject series : demo.service.store().recurringInvoices.all()) {
        series.insert("active", false);
        // Written straight into the store, so neither a request nor a version is needed to pause
        // the series.
        demo.service.store().recurringInvoices.replace(series.value("id").toInteger(), series);
    }
    const auto total = [&](const QString &pathAndQuery) {
        return Demo::json(demo.call("GET", pathAndQuery, {}, token)).value("totalElements").toInt();
    };
    const QString overdue = QStringLiteral("/api/invoices?companyId=1&status=OVERDUE&size=1");
    const QString expired = QStringLiteral("/api/offers?companyId=1&status=EXPIRED&size=1");
    // The totals are taken before the clock moves, which also builds both lists for the old day.
    const int overdueBefore = total(overdue);
    const int expiredBefore = total(expired);
    // Sixty days take the demo from 16 June to 15 August. The token from the start is used again
    // afterwards, so the session has to last that long; a refused request would read as a total of
    // 0 and fail the checks.
    demo.service.store().advanceClock(qint64(60) * 86400);
    QVERIFY(total(overdue) > overdueBefore);
    QVERIFY(total(expired) > expiredBefore);
}

void TestDemoService::staleVersionIsAConflict()
{
    Demo demo;
    const QString token = demo.signIn();
    // The whole record is edited and sent back, version included. This object keeps the old number
    // after the save, which is what makes the second PUT stale.
    QJsonObject customer = demo.service.store().customers.value(2);
    const int version = customer.value("version").toInt();
    customer.insert("notes", "Zahlt immer pünktlich.");
    const DemoAnswer saved = demo.call("PUT", "/api/customers/2", customer, token);
    QCOMPARE(saved.status, 200);
    QCOMPARE(Demo::json(saved).value("version").toInt(), version + 1);
    // The same old version again: someone else's change came first.
    const DemoAnswer stale = demo.call("PUT", "/api/customers/2", customer, token);
    QCOMPARE(stale.status, 409);
    QCOMPARE(stale.errorCode(), QStringLiteral("CONFLICT"));

    // An offer is accepted once, with its current version.
    QJsonObject sent;
    for (const QJsonObject &offer : demo.service.store().offers.all()) {
        // ISO dates sort correctly as text, so this picks an offer still valid on the fixed day.
        // An offer without a date compares as an empty string and is passed over.
        if (offer.value("status") == QJsonValue("SENT") &&
            offer.value("validUntil").toString() >= "2025-06-16") {
            sent = offer;
            break;
        }
    }
    QVERIFY(!sent.isEmpty());
    const QString path = QStringLiteral("/api/offers/%1/status").arg(sent.value("id").toInteger());
    // The refused attempt with the older version must leave the offer open to be accepted with the
    // current one below.
    QCOMPARE(demo.call("PATCH", path,
                       QJsonObject{{"status", "ACCEPTED"}, {"version", sent.value("version").toInt() - 1}},
                       token)
                 .status,
             409);
    const DemoAnswer accepted = demo.call(
        "PATCH", path, QJsonObject{{"status", "ACCEPTED"}, {"version", sent.value("version")}}, token);
    QCOMPARE(accepted.status, 200);
    QCOMPARE(Demo::json(accepted).value("effectiveStatus").toString(), QStringLiteral("ACCEPTED"));
}

void TestDemoService::secondFactorChallengeIsSingleUseAndExpires()
{
    Demo demo;
    // Each call starts a new sign-in and returns its challenge; the test needs one to use up and a
    // second one to let expire.
    const auto login = [&] {
        return Demo::json(
            demo.call("POST", "/api/auth/email/login",
                      QJsonObject{{"email", DemoData::kTwoFactorEmail}, {"password", DemoData::kPassword}}));
    };
    const QJsonObject challenge = login();
    QCOMPARE(challenge.value("code").toString(), QStringLiteral("TWO_FACTOR_REQUIRED"));
    QCOMPARE(challenge.value("challengeExpiresInSeconds").toInt(), 300);
    const QString id = challenge.value("challengeId").toString();
    const QJsonObject verify{{"challengeId", id}, {"code", demo.service.store().twoFactorCode()}};

    // A wrong code does not use up the challenge: the same id is accepted with the right code just
    // below.
    const DemoAnswer wrong = demo.call("POST", "/api/auth/two-factor/verify",
                                       QJsonObject{{"challengeId", id}, {"code", "000000"}});
    QCOMPARE(wrong.status, 400);
    QCOMPARE(wrong.errorCode(), QStringLiteral("INVALID_CODE"));
    const DemoAnswer accepted = demo.call("POST", "/api/auth/two-factor/verify", verify);
    QCOMPARE(accepted.status, 200);
    QVERIFY(!Demo::json(accepted).value("token").toString().isEmpty());
    // Used once; the client reads this wording as a void challenge.
    const DemoAnswer again = demo.call("POST", "/api/auth/two-factor/verify", verify);
    QCOMPARE(again.status, 400);
    const QString message = Demo::json(again).value("message").toString().toLower();
    QVERIFY(message.contains("challenge") && message.contains("abgelaufen"));

    const QString late = login().value("challengeId").toString();
    // One second past the 300 the login announced. The code sent next is the right one, so the
    // refusal comes from the age of the challenge, and its error code differs from the one for a
    // wrong code.
    demo.service.store().advanceClock(301);
    QCOMPARE(demo.call("POST", "/api/auth/two-factor/verify",
                       QJsonObject{{"challengeId", late}, {"code", "246810"}})
                 .errorCode(),
             QStringLiteral("CHALLENGE_INVALID"));
}

void TestDemoService::wrongCodesAreLimited()
{
    Demo demo;
    const QString id = Demo::json(demo.call("POST", "/api/auth/email/login",
                                            QJsonObject{{"email", DemoData::kTwoFactorEmail},
                                                        {"password", DemoData::kPassword}}))
                           .value("challengeId")
                           .toString();
    // Keeps just the last answer of each loop: the fifth wrong attempt is the one that must report
    // the block.
    DemoAnswer answer;
    for (int attempt = 0; attempt < 5; ++attempt)
        answer = demo.call("POST", "/api/auth/two-factor/verify",
                           QJsonObject{{"challengeId", id}, {"code", "999999"}});
    QCOMPARE(answer.status, 429);
    // The waiting time is given twice, in the body and in the Retry-After header, and the two must
    // agree.
    QCOMPARE(Demo::json(answer).value("retryAfterSeconds").toInt(), 30);
    QVERIFY(answer.headers.contains(std::pair<QByteArray, QByteArray>("Retry-After", "30")));
    // Even the right code waits until the block is over.
    const QJsonObject right{{"challengeId", id}, {"code", "246810"}};
    QCOMPARE(demo.call("POST", "/api/auth/two-factor/verify", right).status, 429);
    // Past the 30-second block, but well within the 300 seconds a challenge lives, so the same id
    // can still be used.
    demo.service.store().advanceClock(31);
    QCOMPARE(demo.call("POST", "/api/auth/two-factor/verify", right).status, 200);

    // Wrong passwords are limited per address as well.
    for (int attempt = 0; attempt < 5; ++attempt)
        answer = demo.call("POST", "/api/auth/email/login",
                           QJsonObject{{"email", DemoData::kDemoEmail}, {"password", "falsch"}});
    QCOMPARE(answer.status, 429);
    // The right password is refused too while the block lasts, just as the right code was above.
    QCOMPARE(demo.call("POST", "/api/auth/email/login",
                       QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
                 .status,
             429);
}

void TestDemoService::resetAndQrTokensWorkOnce()
{
    Demo demo;
    // The spy has to exist before the first request, since it records just the signals sent after
    // it was set up.
    QSignalSpy mails(&demo.service, &DemoService::resetLinkSent);
    // Unknown addresses get the same answer, and no mail.
    QCOMPARE(demo.call("POST", "/api/auth/email/password-reset/request",
                       QJsonObject{{"email", "niemand@example.at"}})
                 .status,
             202);
    QCOMPARE(mails.size(), 0);
    QCOMPARE(demo.call("POST", "/api/auth/email/password-reset/request",
                       QJsonObject{{"email", DemoData::kDemoEmail}})
                 .status,
             202);
    QCOMPARE(mails.size(), 1);
    // The token is read from the store, and the signal's second argument must end with it, which
    // ties the link that was sent to this token.
    const QString token = demo.service.store().sentResetTokens().last();
    QVERIFY(mails.first().at(1).toString().endsWith(token));

    // A password too short leaves the link usable.
    QCOMPARE(demo.call("POST", "/api/auth/email/password-reset/confirm",
                       QJsonObject{{"token", token}, {"newPassword", "kurz"}})
                 .status,
             400);
    // A successful reset signs the user in at once, so its answer carries a session token.
    const DemoAnswer reset = demo.call("POST", "/api/auth/email/password-reset/confirm",
                                       QJsonObject{{"token", token}, {"newPassword", "ganz-neu-2025"}});
    QCOMPARE(reset.status, 200);
    QVERIFY(!Demo::json(reset).value("token").toString().isEmpty());
    // The new password is still acceptable, so the refusal can come just from the token having
    // been used.
    QCOMPARE(demo.call("POST", "/api/auth/email/password-reset/confirm",
                       QJsonObject{{"token", token}, {"newPassword", "ganz-neu-2025"}})
                 .errorCode(),
             QStringLiteral("RESET_TOKEN_INVALID"));
    QCOMPARE(demo.call("POST", "/api/auth/email/login",
                       QJsonObject{{"email", DemoData::kDemoEmail}, {"password", "ganz-neu-2025"}})
                 .status,
             200);

    const QString link = demo.service.newQrLoginLink();
    // Takes what follows the first # of the link. The token has to consist of URL-safe characters
    // and be 32 to 128 long.
    const QString qrToken = link.section('#', 1);
    QVERIFY(QRegularExpression("^[A-Za-z0-9_-]{32,128}$").match(qrToken).hasMatch());
    QCOMPARE(demo.call("POST", "/api/auth/qr-login/redeem", QJsonObject{{"token", qrToken}}).status, 200);
    QCOMPARE(demo.call("POST", "/api/auth/qr-login/redeem", QJsonObject{{"token", qrToken}}).status, 400);
    // This token has not been redeemed, so its refusal one second after the lifetime ends is due
    // to age alone.
    const QString expiring = demo.service.newQrLoginLink().section('#', 1);
    demo.service.store().advanceClock(DemoStore::kQrTokenSeconds + 1);
    QCOMPARE(demo.call("POST", "/api/auth/qr-login/redeem", QJsonObject{{"token", expiring}}).status, 400);
}

void TestDemoService::registrationChecksItsBody()
{
    Demo demo;
    const DemoAnswer refused = demo.call("POST", "/api/auth/email/register",
                                         QJsonObject{{"email", "kein-at"}, {"password", "kurz"}});
    QCOMPARE(refused.status, 400);
    const QJsonObject fields = Demo::json(refused).value("fields").toObject();
    // Both faults have to be named in one answer, not just the first one found.
    QVERIFY(fields.contains("email") && fields.contains("password"));
    // Spaces are trimmed and case is ignored before the address is compared, so this one counts as
    // taken. The fields are well-formed, hence 422 and not 400.
    QCOMPARE(demo.call("POST", "/api/auth/email/register",
                       QJsonObject{
                           {"email", " Demo@Torvana.at "}, {"password", "lang-genug"}, {"displayName", ""}})
                 .status,
             422);
    const DemoAnswer created =
        demo.call("POST", "/api/auth/email/register",
                  QJsonObject{{"email", "max@example.at"}, {"password", "lang-genug"}});
    QCOMPARE(created.status, 201);
    const QJsonObject answer = Demo::json(created);
    QCOMPARE(answer.value("onboardingRequired"), QJsonValue(true));
    // No display name was sent, so it falls back to the part of the address before the @ sign.
    QCOMPARE(answer.value("user").toObject().value("displayName").toString(), QStringLiteral("max"));
    // The password is kept only as a salted hash.
    const DemoUser *user = demo.service.store().userByEmail("max@example.at");
    QVERIFY(!user->passwordHash.contains("lang-genug"));
    // The route is known but does nothing in the demo, so it answers 501; an unknown route would
    // give 404.
    QCOMPARE(demo.call("POST", "/api/auth/oauth/google", QJsonObject{{"idToken", "x"}}).status, 501);
}

void TestDemoService::brokenBodiesGetErrorBodies()
{
    Demo demo;
    const QString token = demo.signIn();
    for (const QString path : {"/api/auth/email/login", "/api/auth/two-factor/verify", "/api/customers"}) {
        // Four ways to miss a JSON object: no body, plain text, valid JSON that is an array, and
        // an object cut off in the middle. call() passes strings on unchanged, so they arrive
        // exactly like this.
        for (const QString body : {"", "nicht json", "[1,2]", "{\"companyId\": "}) {
            // The token is needed for the customers route, which would otherwise answer 401 before
            // it looks at the body; the two sign-in routes simply get it as well.
            const DemoAnswer answer = demo.call("POST", path, body, token);
            QCOMPARE(answer.status, 400);
            QCOMPARE(answer.errorCode(), QStringLiteral("INVALID_BODY"));
        }
    }
    // Fields of the wrong type are refused per field, not by a crash.
    const DemoAnswer typed =
        demo.call("POST", "/api/customers",
                  QJsonObject{{"companyId", 1}, {"lastName", 42}, {"gender", "DIVERS"}}, token);
    QCOMPARE(typed.status, 400);
    QVERIFY(Demo::json(typed).value("fields").toObject().contains("gender"));
    // The same session still gets a normal answer after the broken requests, so none of them
    // disturbed the service.
    QCOMPARE(demo.call("GET", "/api/auth/me", {}, token).status, 200);
}

// Runs on a QCoreApplication without a GUI, so the tests, the PDF check included, need no display.
QTEST_GUILESS_MAIN(TestDemoService)
#include "tst_demo_service.moc"

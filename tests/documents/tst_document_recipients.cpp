/*
 * Checks how a typed document recipient and a stored customer find each other. The first tests
 * cover pure functions: splitting names, building labels and addresses, matching. The later ones
 * run the linking against a scripted service: look up a linked customer, create or update one for
 * a recipient, and store the address a document was sent to. RecipientRig signs in with company 5
 * and clears the request log, so that tests can count exactly the requests their own call made.
 * Each asynchronous call is awaited before its result and the log are read.
 */
#include "core/keyed_request.h"
#include "documents/document_customer_linking.h"
#include "documents/document_recipient_draft.h"
#include "documents/document_recipient_names.h"
#include "documents/document_recipient_rules.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;
using torvana::test::ControllerRig;
using torvana::test::json;
using torvana::test::StandInService;

namespace {

using Customer = std::optional<QJsonObject>;

const QString kGet = QStringLiteral("GET");
const QString kCustomers = QStringLiteral("/api/customers");

// A create of the recipient's customer that nothing sent before.
KeyedRequestPtr recipientCreate()
{
    return makeKeyedRequest(QStringLiteral("customer-create-draft"));
}

QJsonArray array(const QList<QJsonObject> &items)
{
    QJsonArray list;
    for (const QJsonObject &item : items)
        list.append(item);
    return list;
}

// Gives 0 for no customer, which lets the tests write "none" as a plain number. A customer without
// an id gives 0 as well, so the fixtures use ids above 0.
qint64 idOf(const Customer &customer)
{
    return customer ? customer->value(QStringLiteral("id")).toInteger() : 0;
}

// Company 5 with cached customers; the service's search, lookups, creates and updates
// are scripted per test.
struct RecipientRig : ControllerRig
{
    // The customer route has to be scripted before signing in, because that is when the controller
    // fills its cache from it. Clearing the log comes last, so those first requests do not count
    // in the tests.
    explicit RecipientRig(const QList<QJsonObject> &cached = {})
    {
        const QJsonObject cachedPage = torvana::test::page(array(cached));
        // One route serves two purposes: without a search text it returns the cached customers,
        // with one it asks searchAnswer. That member is read at each request, so a test can
        // replace it after the rig is built. The handler captures this, so the rig must stay where
        // it was made.
        service.on(kGet, kCustomers, [this, cachedPage](const StandInService::Request &request) {
            if (request.queryValue(QStringLiteral("search")).isEmpty())
                return StandInService::json(cachedPage);
            return searchAnswer(request);
        });
        serveCompanies({torvana::test::company(5)});
        signIn();
        service.clearLog();
    }

    // Finds nobody unless a test says otherwise, so a search ends without a match.
    std::function<StandInService::Answer(const StandInService::Request &)> searchAnswer =
        [](const StandInService::Request &) { return StandInService::json(torvana::test::page({})); };

    // Counts requests for the list only; a lookup by id has another path and does not appear here.
    QList<StandInService::Request> searches() const { return service.requests(kGet, kCustomers); }
};

// The street carries blanks on both sides, so each test that uses this draft also shows that they
// are trimmed for matching and saving.
DocumentRecipientDraft draft(const QString &first, const QString &last, const QString &business = {})
{
    DocumentRecipientDraft d;
    d.firstName = first;
    d.lastName = last;
    d.businessName = business;
    d.addressLine = QStringLiteral(" Hauptstraße 1 ");
    d.postalCode = QStringLiteral("1010");
    d.city = QStringLiteral("Wien");
    return d;
}

// A customer with empty strings, a null and padded texts side by side, so that an update shows how
// each of them is cleaned before it is sent.
QJsonObject storedCustomer()
{
    return json(R"({"id":12,"companyId":5,"businessName":" Berger GmbH ","displayName":"Berger GmbH",
        "firstName":"Eva","lastName":"Berger","titlePrefix":"","titleSuffix":null,"contactPerson":"Eva Berger",
        "email":"","phone":" 01 234 ","gender":"MALE","uidNumber":"ATU1","commercialRegisterNumber":"",
        "addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien","federalState":"Wien",
        "country":"","notes":" Stammkunde "})");
}

} // namespace

// Lets the type be a column of test data. The macro has to stand outside any namespace, hence
// after the anonymous one.
Q_DECLARE_METATYPE(DocumentNameParts)

class DocumentRecipientsTest : public QObject
{
    Q_OBJECT

private slots:
    // The last word is the last name and all before it the first name. A single word counts as
    // first name, so "Huber" leaves the last name empty.
    void splitsNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<DocumentNameParts>("parts");
        QTest::newRow("blanks around and between") << "  Anna   Huber " << DocumentNameParts{"Anna", "Huber"};
        QTest::newRow("several first names")
            << "Anna Maria Huber" << DocumentNameParts{"Anna Maria", "Huber"};
        QTest::newRow("one word") << "Huber" << DocumentNameParts{"Huber", ""};
        QTest::newRow("empty") << "  " << DocumentNameParts{};
    }

    void splitsNames()
    {
        QFETCH(QString, name);
        QFETCH(DocumentNameParts, parts);
        QCOMPARE(splitDocumentCustomerName(name), parts);
    }

    // "name" is the label of the customer, "parts" its split name, and "person" the contact shown
    // beside the label, empty when there is none to add.
    void namesCustomers_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<DocumentNameParts>("parts");
        QTest::addColumn<QString>("person");
        QTest::newRow("empty map") << "{}"
                                   << "Kunde" << DocumentNameParts{} << "";
        QTest::newRow("title and first name") << R"({"titlePrefix":"Dr.","firstName":"Max"})"
                                              << "Dr. Max" << DocumentNameParts{"Max", ""} << "";
        // The business name is the label, and without name fields the contact person is trimmed
        // and split in their place.
        QTest::newRow("contact person split")
            << R"({"businessName":"Berger GmbH","contactPerson":" Eva Maria Berger "})"
            << "Berger GmbH" << DocumentNameParts{"Eva Maria", "Berger"} << "Eva Maria Berger";
        QTest::newRow("display name split") << R"({"displayName":"Karl Maier"})"
                                            << "Karl Maier" << DocumentNameParts{"Karl", "Maier"} << "";
        // "eva" and " berger" give the label again apart from case and blanks, so that person is
        // passed over and the display name "EB" comes next.
        QTest::newRow("person never repeats the label")
            << R"({"businessName":"Eva Berger","firstName":"eva","lastName":" berger","displayName":"EB"})"
            << "Eva Berger" << DocumentNameParts{"eva", "berger"} << "EB";
    }

    void namesCustomers()
    {
        QFETCH(QString, customer);
        QFETCH(QString, name);
        QFETCH(DocumentNameParts, parts);
        QFETCH(QString, person);
        const QJsonObject map = json(customer);
        QCOMPARE(documentCustomerName(map), name);
        QCOMPARE(documentCustomerNameParts(map), parts);
        // Gets the expected label rather than the computed one, so a wrong label does not also
        // upset this check.
        QCOMPARE(documentCustomerPersonName(map, name), person);
    }

    // Only the exact words "MALE" and "FEMALE" are known; lower case, null and other values all
    // count as no gender.
    void readsGenders_data()
    {
        QTest::addColumn<QJsonValue>("gender");
        QTest::addColumn<QString>("label");
        QTest::newRow("male") << QJsonValue("MALE") << "Herr";
        QTest::newRow("female") << QJsonValue("FEMALE") << "Frau";
        QTest::newRow("lower case") << QJsonValue("male") << "-";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "-";
        QTest::newRow("other") << QJsonValue("DIVERSE") << "-";
    }

    void readsGenders()
    {
        QFETCH(QJsonValue, gender);
        QFETCH(QString, label);
        QCOMPARE(customerGenderLabel(gender), label);
        // The "-" doubles as the expectation here: a value that has no label must not normalize to
        // a gender either.
        QCOMPARE(normalizeCustomerGender(gender).has_value(), label != QLatin1String("-"));
    }

    // Each map holds the customer's own keys and the document's "customer..." keys together, since
    // the same JSON goes to both functions.
    void buildsOneLineAddresses_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("document");
        QTest::newRow("country missing reads Austria")
            << R"({"addressLine":"Gasse 2","postalCode":"1010","city":"Wien",
                  "customerAddressLine":"Gasse 2","customerPostalCode":"1010","customerCity":"Wien"})"
            << "Gasse 2, 1010 Wien, Österreich"
            << "Gasse 2, 1010 Wien, Österreich";
        // A missing country means Austria, but an empty one is a statement of its own and adds
        // nothing to the address.
        QTest::newRow("empty country drops out")
            << R"({"city":"Graz","country":"","customerCity":"Graz","customerCountry":""})"
            << "Graz"
            << "Graz";
        // The customer function does not read the document's keys, so it sees an empty customer
        // and is left with the default country. The document function returns the stored line
        // trimmed and ignores the city beside it.
        QTest::newRow("stored document address wins")
            << R"({"customerAddress":"  Am Platz 1, 8010 Graz ","customerCity":"Linz"})"
            << "Österreich"
            << "Am Platz 1, 8010 Graz";
    }

    void buildsOneLineAddresses()
    {
        QFETCH(QString, map);
        QFETCH(QString, customer);
        QFETCH(QString, document);
        QCOMPARE(documentCustomerAddress(json(map)), customer);
        QCOMPARE(documentCustomerAddressFromDocument(json(map)), document);
    }

    void namesDrafts()
    {
        DocumentRecipientDraft d = draft(QStringLiteral(" Eva "), QStringLiteral("Berger "));
        d.titlePrefix = QStringLiteral("Mag.");
        QCOMPARE(d.personName(), QStringLiteral("Mag. Eva Berger"));
        QCOMPARE(d.customerName(), QStringLiteral("Mag. Eva Berger"));
        // Without a business name the person already is the customer's name, so there is no
        // separate person to give. Once "Berger GmbH" is set, the same call returns "Mag. Eva
        // Berger".
        QCOMPARE(d.personNameFor(std::nullopt), std::nullopt);
        d.businessName = QStringLiteral(" Berger GmbH ");
        QCOMPARE(d.customerName(), QStringLiteral("Berger GmbH"));
        QCOMPARE(d.personNameFor(std::nullopt), std::optional<QString>("Mag. Eva Berger"));
        // A linked company customer's own person wins, also when it has none.
        QCOMPARE(d.personNameFor(json(R"({"businessName":"B","firstName":"Karl","lastName":"Maier"})")),
                 std::optional<QString>("Karl Maier"));
        // The linked company has no person, and the typed one must not be passed off as its
        // contact.
        QCOMPARE(d.personNameFor(json(R"({"businessName":"B"})")), std::nullopt);
    }

    // The documents are linked for company 5. An expected id of 0 means that no customer may be
    // linked.
    void linksCachedCustomers_data()
    {
        QTest::addColumn<QString>("customers");
        QTest::addColumn<QString>("document");
        QTest::addColumn<qint64>("linked");
        QTest::newRow("id of another company is not linked")
            << R"([{"id":3,"companyId":6,"businessName":"A"}])"
            << R"({"customerId":3,"customerName":"A"})" << 0ll;
        // Only a different company rules a customer out; one that names no company is accepted.
        QTest::newRow("customer without company is linked by id") << R"([{"id":3,"businessName":"A"}])"
                                                                  << R"({"customerId":3})" << 3ll;
        // The document names customer 3, who is not in the list. Linking customer 4 for the equal
        // name could tie the document to somebody else.
        QTest::newRow("an id never falls back to a namesake")
            << R"([{"id":4,"companyId":5,"businessName":"A"}])"
            << R"({"customerId":3,"customerName":"A"})" << 0ll;
        // Two customers share the name, so the address decides: only the second one's parts join
        // to "Gasse 2, Wien, Österreich".
        QTest::newRow("the namesake at the document's address")
            << R"([{"id":1,"businessName":"A","addressLine":"Weg 1","city":"Linz"},
                  {"id":2,"businessName":"A","addressLine":"Gasse 2","city":"Wien","country":"Österreich"}])"
            << R"({"customerName":"A","customerAddress":"Gasse 2, Wien, Österreich"})" << 2ll;
        // Here the document has no address line of its own and the countries differ in wording, so
        // street, postal code and city are compared, ignoring case and extra blanks.
        QTest::newRow("the namesake at the same street, postal code and city")
            << R"([{"id":1,"businessName":"A","city":"Linz"},
                  {"id":2,"businessName":"A","addressLine":"Gasse 2","city":"Wien","country":"AT"}])"
            << R"({"customerName":"A","customerAddressLine":"gasse  2","customerCity":"WIEN"})" << 2ll;
        QTest::newRow("case and blanks of the name") << R"([{"id":8,"displayName":"Berger  GmbH"}])"
                                                     << R"({"customerName":"  berger gmbh "})" << 8ll;
        QTest::newRow("no name, no link") << R"([{"id":8,"displayName":"Berger"}])"
                                          << R"({"customerName":" "})" << 0ll;
    }

    void linksCachedCustomers()
    {
        QFETCH(QString, customers);
        QFETCH(QString, document);
        QFETCH(qint64, linked);
        QList<QJsonObject> list;
        for (const QJsonValue &value : QJsonDocument::fromJson(customers.toUtf8()).array())
            list.append(value.toObject());
        QCOMPARE(idOf(findLinkedDocumentCustomerIn(list, json(document), 5)), linked);
    }

    // Names and address decide, ignoring case and surplus blanks. The customer's title and e-mail
    // address differ from the draft's and do not hinder the match.
    void matchesTypedRecipients()
    {
        const QJsonObject customer =
            json(R"({"firstName":"Eva","lastName":"Berger","addressLine":"hauptstraße  1","postalCode":"1010",
                     "city":"wien","email":"other@x.at","titlePrefix":"Dr."})");
        QVERIFY(customerMatchesDocumentRecipient(customer,
                                                 draft(QStringLiteral("eva "), QStringLiteral("BERGER"))));
        QVERIFY(!customerMatchesDocumentRecipient(customer, draft(QStringLiteral("Eva"), QString())));
        // A business name on one side only is no match, whichever side has it; otherwise a private
        // person and a company of the same contact would be mixed up.
        QVERIFY(!customerMatchesDocumentRecipient(
            customer, draft(QStringLiteral("Eva"), QStringLiteral("Berger"), "Berger GmbH")));
        QJsonObject company = customer;
        company.insert(QStringLiteral("businessName"), QStringLiteral("Berger GmbH"));
        QVERIFY(!customerMatchesDocumentRecipient(company,
                                                  draft(QStringLiteral("Eva"), QStringLiteral("Berger"))));
    }

    // A cached customer is found by id without asking the service. A document with neither an id
    // nor a name that is more than blanks also sends nothing, as there is nothing to look for.
    void resolvesFromCacheWithoutRequest()
    {
        RecipientRig rig({json(R"({"id":12,"companyId":5,"businessName":"A"})")});
        const Customer found =
            test::await(resolveLinkedDocumentCustomer(*rig.controller, json(R"({"customerId":12})")));
        QCOMPARE(idOf(found), 12);
        QVERIFY(rig.service.requests().isEmpty());
        QCOMPARE(test::await(resolveLinkedDocumentCustomer(*rig.controller, json(R"({"customerName":" "})"))),
                 std::nullopt);
        QVERIFY(rig.service.requests().isEmpty());
    }

    // The cache is empty, so the id has to be fetched. The single request in the log shows that
    // the name is not searched once the id has answered.
    void resolvesByIdBeforeName()
    {
        RecipientRig rig;
        rig.service.on(kGet, QStringLiteral("/api/customers/:id"),
                       StandInService::json(json(R"({"id":12,"businessName":"A"})")));
        const QJsonObject document = json(R"({"customerId":12,"customerName":"A","companyId":5})");
        QCOMPARE(idOf(test::await(resolveLinkedDocumentCustomer(*rig.controller, document))), 12);
        QCOMPARE(rig.service.requests().size(), 1);
        QCOMPARE(rig.service.last().path, QStringLiteral("/api/customers/12"));

        // Another failure than "not found" is no reason to link a namesake.
        rig.service.clearLog();
        rig.service.on(kGet, QStringLiteral("/api/customers/:id"), StandInService::error(500));
        // The document still carries the name "A", so an empty search log proves that the error
        // stopped the lookup before the name was tried.
        QCOMPARE(test::await(resolveLinkedDocumentCustomer(*rig.controller, document)), std::nullopt);
        QVERIFY(rig.searches().isEmpty());
    }

    // A customer id the service does not know is the one case that leads on to a search by name.
    void searchesByNameAfterNotFound()
    {
        RecipientRig rig;
        rig.service.on(kGet, QStringLiteral("/api/customers/:id"), StandInService::error(404));
        // Nine pages on offer: at most five are read.
        rig.searchAnswer = [](const StandInService::Request &request) {
            // Pages count from 0 and carry the ids 100 to 108. Only page 4 holds the name, so the
            // match is customer 104 and sits on the fifth page, the last one that may be read. A
            // limit of four would miss it.
            const int page = request.queryValue(QStringLiteral("page")).toInt();
            QJsonObject customer{
                {QStringLiteral("id"), 100 + page},
                {QStringLiteral("companyId"), 5},
                {QStringLiteral("businessName"), page == 4 ? QStringLiteral("Berger") : QStringLiteral("X")}};
            QJsonObject answer{{QStringLiteral("content"), QJsonArray{customer}},
                               {QStringLiteral("totalElements"), 900},
                               {QStringLiteral("totalPages"), 9}};
            return StandInService::json(answer);
        };
        const QJsonObject document = json(R"({"customerId":12,"customerName":" Berger ","companyId":5})");
        QCOMPARE(idOf(test::await(resolveLinkedDocumentCustomer(*rig.controller, document))), 104);
        const QList<StandInService::Request> searches = rig.searches();
        // All five reads are searches; the lookup by id that failed first is not part of this
        // list.
        QCOMPARE(searches.size(), 5);
        const StandInService::Request first = searches.first();
        QCOMPARE(first.queryValue(QStringLiteral("companyId")), QStringLiteral("5"));
        // The document's " Berger " is trimmed before it goes into the query.
        QCOMPARE(first.queryValue(QStringLiteral("search")), QStringLiteral("Berger"));
        QCOMPARE(first.queryValue(QStringLiteral("page")), QStringLiteral("0"));
        QCOMPARE(first.queryValue(QStringLiteral("size")), QStringLiteral("100"));

        // A failed search gives none.
        rig.searchAnswer = [](const StandInService::Request &) { return StandInService::error(502); };
        QCOMPARE(test::await(resolveLinkedDocumentCustomer(*rig.controller, document)), std::nullopt);
    }

    // The cached customer shares first name and address with the draft but is not taken, as the
    // draft has no last name and does have a company. The search then finds nobody, and only after
    // that a customer is created.
    void ensureCreatesWholeCustomer()
    {
        RecipientRig rig({json(R"({"id":3,"companyId":5,"firstName":"Eva","lastName":"",
                                   "addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien"})")});
        rig.service.on(QStringLiteral("POST"), kCustomers, StandInService::json(json(R"({"id":40})"), 201));
        DocumentRecipientDraft d = draft(QStringLiteral(" Eva "), QString(), QStringLiteral(" Berger GmbH "));
        d.titlePrefix = QStringLiteral("Mag.");
        d.gender = QStringLiteral("FEMALE");
        d.email = QStringLiteral(" eva@berger.at ");
        const Customer created = test::await(
            ensureCustomerForDocumentRecipient(*rig.controller, d, std::nullopt, recipientCreate()));
        QCOMPARE(idOf(created), 40);
        // Without a last name nothing matches: searched by business name, then created.
        QCOMPARE(rig.searches().size(), 1);
        QCOMPARE(rig.searches().first().queryValue(QStringLiteral("search")), QStringLiteral("Berger GmbH"));
        QCOMPARE(rig.count(QStringLiteral("POST"), kCustomers), 1);
        // The request carries every field. Texts are trimmed and blank ones become null, except
        // the last name, which stays an empty string. The contact person is put together from
        // title and name, and the country defaults to Austria.
        const QJsonObject expected = json(R"({"companyId":5,"businessName":"Berger GmbH","uidNumber":null,
            "commercialRegisterNumber":null,"contactPerson":"Mag. Eva","phone":null,"email":"eva@berger.at",
            "gender":"FEMALE","titlePrefix":"Mag.","firstName":"Eva","lastName":"","titleSuffix":null,
            "addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien","federalState":null,
            "country":"Österreich","notes":null})");
        QCOMPARE(rig.service.last().json().toObject(), expected);
    }

    // The cached customer matches the draft but is stored as "MALE", while the draft has no
    // salutation. That difference alone triggers an update, and neither a search nor a create.
    void ensureUpdatesSalutation()
    {
        QJsonObject cached = storedCustomer();
        RecipientRig rig({cached});
        rig.service.on(QStringLiteral("PUT"), QStringLiteral("/api/customers/:id"),
                       StandInService::json(json(R"({"id":12,"gender":null})")));
        DocumentRecipientDraft d =
            draft(QStringLiteral("Eva"), QStringLiteral("Berger"), QStringLiteral("Berger GmbH"));
        const Customer updated = test::await(
            ensureCustomerForDocumentRecipient(*rig.controller, d, std::nullopt, recipientCreate()));
        QCOMPARE(idOf(updated), 12);
        QVERIFY(rig.searches().isEmpty());
        QCOMPARE(rig.service.requests().size(), 1);
        QCOMPARE(rig.service.last().path, QStringLiteral("/api/customers/12"));
        // An update sends the whole customer, not just the changed salutation, so the stored
        // phone, register data and notes have to be carried along. They are cleaned on the way: "
        // 01 234 " loses its blanks, empty texts become null and the empty country becomes
        // Austria.
        const QJsonObject expected = json(R"({"companyId":5,"businessName":"Berger GmbH","uidNumber":"ATU1",
            "commercialRegisterNumber":null,"contactPerson":"Eva Berger","phone":"01 234","email":null,
            "gender":null,"titlePrefix":null,"firstName":"Eva","lastName":"Berger","titleSuffix":null,
            "addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien","federalState":"Wien",
            "country":"Österreich","notes":"Stammkunde"})");
        QCOMPARE(rig.service.last().json().toObject(), expected);

        // The same salutation asks nothing.
        rig.service.clearLog();
        d.gender = QStringLiteral("MALE");
        // The customer is now passed in as the linked one. That copy still says "MALE", whatever
        // the update above answered, so nothing differs and nothing is sent.
        QCOMPARE(idOf(test::await(
                     ensureCustomerForDocumentRecipient(*rig.controller, d, cached, recipientCreate()))),
                 12);
        QVERIFY(rig.service.requests().isEmpty());
    }

    // Uses the plain rig, which serves no company. Without one there is nowhere to create a
    // customer, so the given customer comes back unchanged.
    void ensureWithoutCompanyAsksNothing()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.clearLog();
        const Customer given = storedCustomer();
        QCOMPARE(test::await(ensureCustomerForDocumentRecipient(*rig.controller, draft("A", "B"), given,
                                                                recipientCreate())),
                 given);
        QVERIFY(rig.service.requests().isEmpty());
    }

    // The customer's e-mail address is empty, so the address the document was sent to is saved
    // there. The returned sentence starts with a blank so that it can be appended to another
    // message.
    void storesSentAddress()
    {
        RecipientRig rig({storedCustomer()});
        rig.service.on(QStringLiteral("PUT"), QStringLiteral("/api/customers/:id"),
                       StandInService::json(json(R"({"id":12,"businessName":"Berger GmbH"})")));
        const QJsonObject document = json(R"({"customerId":12,"companyId":5})");
        const QJsonObject sentTo{{QStringLiteral("recipientEmail"), QStringLiteral(" eva@berger.at ")}};
        QCOMPARE(test::await(storeSentDocumentRecipientAtLinkedCustomer(*rig.controller, document, sentTo,
                                                                        QString(), std::nullopt)),
                 QStringLiteral(" Die E-Mail-Adresse wurde bei Berger GmbH hinterlegt."));
        const QJsonObject body = rig.service.last().json().toObject();
        QCOMPARE(body.value(QStringLiteral("email")).toString(), QStringLiteral("eva@berger.at"));
        // Unlike the update from a draft, this one leaves the salutation alone, and the other
        // fields go back as they were.
        QCOMPARE(body.value(QStringLiteral("gender")).toString(), QStringLiteral("MALE"));
        QCOMPARE(body.value(QStringLiteral("notes")).toString(), QStringLiteral("Stammkunde"));
        // All 18 fields of a customer are sent, the same set as in the two bodies spelled out
        // above.
        QCOMPARE(body.size(), 18);

        // A failed update is told after the send, never as its failure.
        rig.service.on(QStringLiteral("PUT"), QStringLiteral("/api/customers/:id"),
                       StandInService::error(500, json(R"({"message":"Gesperrt"})")));
        // The send result names no recipient this time, so the address comes from the separate
        // argument instead. The failure is returned as a sentence and does not make the call
        // itself fail.
        const QString sentence = test::await(storeSentDocumentRecipientAtLinkedCustomer(
            *rig.controller, document, QJsonObject(), QStringLiteral("eva@berger.at"), std::nullopt));
        QVERIFY2(sentence.startsWith(
                     QStringLiteral(" Die E-Mail-Adresse konnte aber nicht beim Kunden hinterlegt werden: ")),
                 qPrintable(sentence));

        // A customer with an address of its own keeps it.
        rig.service.clearLog();
        QJsonObject withEmail = storedCustomer();
        withEmail.insert(QStringLiteral("email"), QStringLiteral("office@berger.at"));
        // This customer is passed in and wins over the cached one without an address. The empty
        // result means there is nothing to tell the user.
        QCOMPARE(test::await(storeSentDocumentRecipientAtLinkedCustomer(*rig.controller, document, sentTo,
                                                                        QString(), withEmail)),
                 QString());
        QVERIFY(rig.service.requests().isEmpty());
    }

    // One rule for every editor's recipient section: a typed person with an address, the
    // postal code checked against the country, every length limit after trimming.
    void structuredRecipientCompleteness_data()
    {
        // Each row changes one field of a complete draft; an empty field name changes none.
        // "complete" covers the person and the address together, "addressComplete" is the narrower
        // check.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("addressComplete");
        QTest::newRow("as typed") << QString() << QString() << true << true;
        // Names, titles and the company do not touch the address check, so these rows fail only
        // the first column.
        QTest::newRow("no first name") << "firstName"
                                       << "  " << false << true;
        QTest::newRow("long last name") << "lastName" << QString(121, QLatin1Char('x')) << false << true;
        QTest::newRow("long title") << "titlePrefix" << QString(21, QLatin1Char('x')) << false << true;
        QTest::newRow("long company") << "businessName" << QString(201, QLatin1Char('x')) << false << true;
        // A malformed e-mail address fails both checks, so it counts as part of the address.
        QTest::newRow("bad e-mail") << "email"
                                    << "eva@huber" << false << false;
        QTest::newRow("no address") << "addressLine"
                                    << "" << false << false;
        QTest::newRow("no city") << "city"
                                 << " " << false << false;
        // Only Austria is strict about the number of digits here: "101" is too short for it.
        QTest::newRow("three-digit Austrian code") << "postalCode"
                                                   << "101" << false << false;
        // Changes the country and leaves the code at 1010, which is accepted for Germany too.
        QTest::newRow("German code, other country") << "country"
                                                    << "Deutschland" << true << true;
        QTest::newRow("long country") << "country" << QString(121, QLatin1Char('x')) << false << false;
    }

    void structuredRecipientCompleteness()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, complete);
        QFETCH(bool, addressComplete);
        DocumentRecipientDraft draft;
        draft.titlePrefix = QStringLiteral("Mag.");
        draft.firstName = QStringLiteral("Eva");
        draft.lastName = QStringLiteral("Huber");
        draft.email = QStringLiteral("eva@huber.at");
        draft.addressLine = QStringLiteral("Hauptstrasse 1");
        draft.postalCode = QStringLiteral("1010");
        draft.city = QStringLiteral("Wien");
        // Picks the member that the row's field name stands for. A new name in the data needs its
        // own branch here, or the row would test the unchanged draft.
        QString *target = field == "firstName"      ? &draft.firstName
                          : field == "lastName"     ? &draft.lastName
                          : field == "titlePrefix"  ? &draft.titlePrefix
                          : field == "businessName" ? &draft.businessName
                          : field == "email"        ? &draft.email
                          : field == "addressLine"  ? &draft.addressLine
                          : field == "city"         ? &draft.city
                          : field == "postalCode"   ? &draft.postalCode
                          : field == "country"      ? &draft.country
                                                    : nullptr;
        if (target)
            *target = value;
        QCOMPARE(isStructuredDocumentRecipientComplete(draft), complete);
        QCOMPARE(isDocumentRecipientAddressComplete(draft), addressComplete);
    }

    // Without a name the prompt is shown even though a city is known. A city of blanks drops out
    // together with its separator.
    void recipientSectionSummary()
    {
        QCOMPARE(documentRecipientSectionSummary(QString(), QStringLiteral("Wien")),
                 QStringLiteral("Kunde auswählen oder eingeben"));
        QCOMPARE(documentRecipientSectionSummary(QStringLiteral("Eva Huber"), QStringLiteral(" Wien ")),
                 QStringLiteral("Eva Huber · Wien"));
        QCOMPARE(documentRecipientSectionSummary(QStringLiteral("Eva Huber"), QStringLiteral("  ")),
                 QStringLiteral("Eva Huber"));
    }

    // "shown" is the text in the e-mail field when the link to the customer is dropped, "kept"
    // what may stay there.
    void unlinkingKeepsATypedEmail_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("kept");
        QTest::newRow("the customer's own") << "office@huber.at"
                                            << "";
        // Equal apart from case and outer blanks still counts as the customer's address, so it
        // goes with the customer.
        QTest::newRow("own, other case and blanks") << " Office@Huber.at "
                                                    << "";
        // This address did not come from the customer, so removing it would lose the user's own
        // input.
        QTest::newRow("typed by the user") << "eva@huber.at"
                                           << "eva@huber.at";
        QTest::newRow("empty") << ""
                               << "";
    }

    void unlinkingKeepsATypedEmail()
    {
        QFETCH(QString, shown);
        QFETCH(QString, kept);
        const QJsonObject customer{{"id", 12}, {"email", "office@huber.at"}};
        QCOMPARE(recipientEmailAfterUnlinking(shown, customer), kept);
    }
};

QTEST_MAIN(DocumentRecipientsTest)
#include "tst_document_recipients.moc"

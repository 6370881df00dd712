/*
 * Checks which invoices and offers belong to a customer, how a customer's address is put on one
 * line, and how CustomerDetailState reacts to loads and choices. The matching rules run as data
 * rows, each pairing JSON text with the expected verdict. The state tests instead lead one object
 * through a series of applyLoad and chooseYear calls, so later steps build on the filter and the
 * count left by earlier ones. Reordering those steps changes what they prove.
 */
#include "core/clock.h"
#include "customers/customer_detail_state.h"
#include "support/json_fixture.h"

#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Without address, e-mail or register data, matching has little more than the names to go by. Both
// company names are equal; the person's name is a third candidate that must not count.
const QJsonObject kBare = json(R"({"id":7,"businessName":"Holz & Co KG","displayName":"Holz & Co KG",)"
                               R"("firstName":"Eva","lastName":"Huber"})");
// The display name lacks the "KG" here, so a row with "Holz & Co" matches through displayName and
// one with "holz & co kg" through businessName.
const QJsonObject kFull =
    json(R"({"id":7,"businessName":"Holz & Co KG","displayName":"Holz & Co",)"
         R"("uidNumber":"ATU111","commercialRegisterNumber":"FN 1 a","email":"office@holz.at",)"
         R"("addressLine":"Gasse 2","postalCode":"4020","city":"Linz","country":"Österreich"})");

// Builds one document per date, owned by customer 7 so that it survives applyLoad for kFull. Ids
// restart at 1 in every call, so two lists share ids. Dates go in unparsed, which allows empty or
// senseless ones.
QList<QJsonObject> dated(const QString &key, const QStringList &dates)
{
    QList<QJsonObject> documents;
    int id = 1;
    for (const QString &date : dates)
        documents.append(
            QJsonObject{{QStringLiteral("id"), id++}, {QStringLiteral("customerId"), 7}, {key, date}});
    return documents;
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data is no test
// itself: it fills the table for its namesake, which then runs once per row.
class TestCustomerMatching : public QObject
{
    Q_OBJECT

private slots:
    void invoices_data();
    void invoices();
    void offers_data();
    void offers();
    void addresses();
    void yearFilterFollowsLoads();
    void filtersAndSorting();
};

void TestCustomerMatching::invoices_data()
{
    // Names and types must agree with the QFETCH calls in invoices(); they are looked up at run
    // time, so a mismatch still compiles.
    QTest::addColumn<QJsonObject>("customer");
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<bool>("belongs");

    QTest::newRow("own id") << kFull << R"({"customerId":7,"customerName":"Jemand"})" << true;
    // A different customer id settles the matter; equal name and e-mail cannot win the invoice
    // back.
    QTest::newRow("other id despite same name and address")
        << kFull << R"({"customerId":8,"customerName":"Holz & Co KG","customerEmail":"office@holz.at"})"
        << false;
    QTest::newRow("id as text") << kFull << R"({"customerId":"7"})" << true;
    // Trimmed, with blanks collapsed and case ignored, the text becomes "holz & co kg" and equals
    // the stored name.
    QTest::newRow("name only, both addresses default")
        << kBare << R"({"customerName":"  holz  &   co kg "})" << true;
    // The name equals businessName, yet the invoice carries no address while the customer has one,
    // so it is refused.
    QTest::newRow("name only, customer has a street")
        << kFull << R"({"customerName":"holz & co kg"})" << false;
    // One agreeing detail outweighs a conflicting one: the VAT number differs, but the e-mail
    // agrees apart from case.
    QTest::newRow("display name, other VAT number, same e-mail")
        << kFull
        << R"({"customerName":"Holz & Co","customerUidNumber":"ATU999","customerEmail":"OFFICE@holz.at"})"
        << true;
    QTest::newRow("everything differs")
        << kFull
        << R"({"customerName":"Holz & Co","customerUidNumber":"ATU999","customerCommercialRegisterNumber":"FN 9 z",)"
           R"("customerEmail":"x@y.at","customerAddress":"Weg 1, 1010 Wien"})"
        << false;
    // The customer's separate fields must be joined to "Gasse 2, 4020 Linz, Österreich" before
    // they can equal this text, whose double blank is ignored.
    QTest::newRow("same free-text address")
        << kFull << R"({"customerName":"Holz & Co","customerAddress":"Gasse 2,  4020 Linz, Österreich"})"
        << true;
    QTest::newRow("same structured address")
        << kFull
        << R"({"customerName":"Holz & Co","customerAddressLine":"gasse 2","customerPostalCode":"4020",)"
           R"("customerCity":"Linz"})"
        << true;
    QTest::newRow("person's name is no match name") << kBare << R"({"customerName":"Eva Huber"})" << false;
    // An empty country is not replaced by the default, so both addresses are empty, nothing is
    // left to compare, and the name alone decides.
    QTest::newRow("empty country on both sides leaves no pair")
        << json(R"({"id":7,"displayName":"Holz","country":""})")
        << R"({"customerName":"holz","customerCountry":""})" << true;
}

void TestCustomerMatching::invoices()
{
    QFETCH(QJsonObject, customer);
    QFETCH(QString, invoice);
    QFETCH(bool, belongs);
    QCOMPARE(invoiceBelongsToCustomer(json(invoice), customer), belongs);
}

void TestCustomerMatching::offers_data()
{
    QTest::addColumn<QString>("offer");
    QTest::addColumn<bool>("belongs");
    // Offers are judged more loosely than invoices: with an empty e-mail the name is enough
    // against kFull, where the name-only invoice row expects false.
    QTest::newRow("name, empty e-mail") << R"({"customerName":"HOLZ & CO","customerEmail":""})" << true;
    // The blank after the e-mail belongs to the case: it has to be trimmed before comparing.
    QTest::newRow("name, same e-mail")
        << R"({"customerName":"Holz & Co","customerEmail":"office@holz.at "})" << true;
    QTest::newRow("name, other e-mail")
        << R"({"customerName":"Holz & Co","customerEmail":"a@b.at"})" << false;
    QTest::newRow("other name") << R"({"customerName":"Stein GmbH"})" << false;
    QTest::newRow("other id") << R"({"customerId":3,"customerName":"Holz & Co"})" << false;
}

void TestCustomerMatching::offers()
{
    QFETCH(QString, offer);
    QFETCH(bool, belongs);
    QCOMPARE(offerBelongsToCustomer(json(offer), kFull), belongs);
}

void TestCustomerMatching::addresses()
{
    // Null and empty differ: null falls back to Österreich, while "" stays empty. Code that turns
    // one into the other changes the address.
    QCOMPARE(customerBillingAddress(json(R"({"country":null})")), QStringLiteral("Österreich"));
    QCOMPARE(customerBillingAddress(json(R"({"country":""})")), QString());
    QCOMPARE(customerBillingAddress(kFull), QStringLiteral("Gasse 2, 4020 Linz, Österreich"));

    const QJsonObject vienna = json(R"({"addressLine":" Hauptstraße 1 ","postalCode":"1010","city":"Wien",)"
                                    R"("country":"Österreich"})");
    QCOMPARE(customerOneLineAddress(vienna), QStringLiteral("Hauptstraße 1, 1010 Wien, Österreich"));
    // With country and federalState both Wien, the line ends after the city instead of naming Wien
    // again.
    QJsonObject state = vienna;
    state.insert(QStringLiteral("country"), QStringLiteral("Wien"));
    state.insert(QStringLiteral("federalState"), QStringLiteral("Wien"));
    QCOMPARE(customerOneLineAddress(state), QStringLiteral("Hauptstraße 1, 1010 Wien"));
    QCOMPARE(customerOneLineAddress(json(R"({"address":"Hauptstraße 1\n1010 Wien"})")),
             QStringLiteral("Hauptstraße 1, 1010 Wien"));
    // The one-line form adds no default country, unlike customerBillingAddress for the same input.
    QCOMPARE(customerOneLineAddress(json(R"({"country":null})")), QString());
}

void TestCustomerMatching::yearFilterFollowsLoads()
{
    CustomerDetailState state;
    // Nothing dated yet: the filter stays on every year.
    state.applyLoad(kFull, {}, dated(QStringLiteral("offerDate"), {QString()}));
    QCOMPARE(state.yearFilter, QStringLiteral("ALL"));
    // An undated offer must not use up the choice of a starting year, which the next load still
    // has to make.
    QVERIFY(!state.yearFilterSynced);

    // The first documents open the page on their latest year.
    state.visibleDocumentCount = 30;
    state.applyLoad(kFull, dated(QStringLiteral("invoiceDate"), {"2023-04-01", "2025-02-01"}),
                    dated(QStringLiteral("offerDate"), {"2024-01-01"}));
    // 2025 comes from an invoice and 2024 from an offer: years are gathered over both lists,
    // newest first. The change of year also takes the count from 30 back to 10.
    QCOMPARE(state.yearFilter, QStringLiteral("2025"));
    QCOMPARE(state.availableYears(), (QList<int>{2025, 2024, 2023}));
    QCOMPARE(state.visibleDocumentCount, 10);

    // "Alle Jahre" once chosen survives reloads.
    state.chooseYear(QStringLiteral("ALL"));
    state.applyLoad(kFull, dated(QStringLiteral("invoiceDate"), {"2023-04-01", "2025-02-01"}), {});
    QCOMPARE(state.yearFilter, QStringLiteral("ALL"));

    // A chosen year that lost its documents falls back to the latest one left.
    state.chooseYear(QStringLiteral("2025"));
    state.visibleDocumentCount = 20;
    state.applyLoad(kFull, dated(QStringLiteral("invoiceDate"), {"2023-04-01"}), {});
    QCOMPARE(state.yearFilter, QStringLiteral("2023"));
    QCOMPARE(state.visibleDocumentCount, 10);

    // A chosen year still present stays, and so does the count.
    state.visibleDocumentCount = 20;
    // 2023 was set by the fallback, not by chooseYear, yet it holds against the newer 2024.
    state.applyLoad(kFull, dated(QStringLiteral("invoiceDate"), {"2023-04-01", "2024-01-01"}), {});
    QCOMPARE(state.yearFilter, QStringLiteral("2023"));
    QCOMPARE(state.visibleDocumentCount, 20);

    // A notice sent in January for last year's invoice is of the new year: a fresh page opens
    // there, so that the notice shows.
    CustomerDetailState fresh;
    // Notices are no argument of applyLoad, so they must be set before it to take part in picking
    // the first year.
    fresh.dunningNotices = dated(QStringLiteral("noticeDate"), {"2027-01-01"});
    fresh.applyLoad(kFull, dated(QStringLiteral("invoiceDate"), {"2026-11-20"}), {});
    QCOMPARE(fresh.availableYears(), (QList<int>{2027, 2026}));
    QCOMPARE(fresh.yearFilter, QStringLiteral("2027"));
    QCOMPARE(fresh.filteredDunningNotices().size(), 1);
}

void TestCustomerMatching::filtersAndSorting()
{
    CustomerDetailState state;
    // Five invoices go to customer 7, two of them without a usable year ("" and "nie"); number 99
    // belongs to customer 8.
    QList<QJsonObject> invoices =
        dated(QStringLiteral("invoiceDate"), {"2024-01-05", "", "2025-03-01", "nie", "2024-12-31"});
    invoices.append(QJsonObject{{QStringLiteral("id"), 99},
                                {QStringLiteral("customerId"), 8},
                                {QStringLiteral("invoiceDate"), QStringLiteral("2024-06-01")}});
    state.applyLoad(kFull, invoices, {});
    QCOMPARE(state.invoices.size(), 5); // the other customer's invoice is gone
    // Newest first as text; a missing date last.
    QCOMPARE(state.invoices.first().value(QStringLiteral("invoiceDate")).toString(), QStringLiteral("nie"));
    // The full order is "nie", 2025-03-01, 2024-12-31, 2024-01-05, "": a letter sorts above
    // digits.
    QCOMPARE(state.invoices.at(1).value(QStringLiteral("invoiceDate")).toString(),
             QStringLiteral("2025-03-01"));
    QCOMPARE(state.invoices.last().value(QStringLiteral("invoiceDate")).toString(), QString());
    // "nie" leads the list but yields no year, so the filter cannot simply be read off the first
    // invoice.
    QCOMPARE(state.yearFilter, QStringLiteral("2025"));
    state.chooseYear(QStringLiteral("2024"));
    // These are 2024-01-05 and 2024-12-31; customer 8's June invoice would have made it three.
    QCOMPARE(state.filteredInvoices().size(), 2);
    // Undated documents appear only under every year.
    state.chooseYear(QStringLiteral("ALL"));
    QCOMPARE(state.filteredInvoices().size(), 5);

    state.dunningNotices = dated(QStringLiteral("noticeDate"), {"2024-02-01", "2025-01-01"});
    state.chooseYear(QStringLiteral("2024"));
    QCOMPARE(state.filteredDunningNotices().size(), 1);
    state.chooseSection(CustomerDocumentSection::offers);
    QCOMPARE(state.visibleDocumentCount, 10);
}

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included after
// it, or linking fails.
QTEST_MAIN(TestCustomerMatching)
#include "tst_customer_matching.moc"

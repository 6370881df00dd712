/*
 * Checks which plausibility issues an invoice form raises, in which order and with which texts.
 * The table test starts from a form without issues, lets the row's function change it and compares
 * the ids of the result with the expected list. A second test looks at tones, titles, messages and
 * the action of chosen issues. Both depend on the clock being pinned to the same day as the dates
 * in the form, which is done before the first test runs.
 */
#include "core/clock.h"
#include "documents/invoice_plausibility.h"
#include "support/json_fixture.h"

#include <QtTest>

using namespace torvana;
using torvana::test::json;

namespace {

// Form dates and the pinned clock both derive from this day, so rows can state dates as distances
// from it.
const QDate today(2025, 3, 28);

// The defaults describe a line that raises nothing by itself: one hour at 100 with 20 percent tax
// and no service date. A row therefore spells out only the values it is about.
InvoicePlausibilityLine line(const QString &description, double quantity = 1, double unitPrice = 100,
                             double taxRate = 20, const QString &unit = QStringLiteral("HOUR"),
                             std::optional<QDate> serviceDate = std::nullopt)
{
    InvoicePlausibilityLine result;
    result.description = description;
    result.quantity = quantity;
    result.unitType = unit;
    result.unitPrice = unitPrice;
    result.taxRate = taxRate;
    result.serviceDate = serviceDate;
    return result;
}

// Address, postal code, city and IBAN are all filled, so neither of the two company issues appears
// unless a row removes something.
QJsonObject completeCompany()
{
    return json(QStringLiteral(R"({"addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien",
                                  "iban":"AT611904300234573201"})"));
}

// The inputs of one check; each row changes what it is about.
struct Form
{
    QString automaticNumber = QStringLiteral("RE-2025-0007");
    // Optional, because a missing company and an empty one behave differently: the first skips the
    // company checks, the second fails them.
    std::optional<QJsonObject> company = completeCompany();
    QString formUid = QStringLiteral("ATU12345678");
    std::optional<QDate> invoiceDate = today;
    // Equal to the automatic number, so the form does not count as having a number of its own.
    QString enteredNumber = QStringLiteral("RE-2025-0007");
    QList<InvoicePlausibilityLine> lines = {line(QStringLiteral("Webdesign Startseite"))};
    std::optional<QJsonObject> customer;
    // Has to be a real id: without one, or with 0, the check returns no issues at all.
    std::optional<qint64> companyId = 4;
    bool smallBusiness = false;
};

// Keeps the ids in the order they were raised, so a comparison covers missing issues, surplus ones
// and wrong order at once.
QStringList ids(const Form &form)
{
    QStringList result;
    for (const DocumentReviewIssue &issue : buildInvoicePlausibilityIssues(
             form.automaticNumber, form.company, form.formUid, form.invoiceDate, form.enteredNumber,
             form.lines, form.customer, form.companyId, form.smallBusiness))
        result.append(issue.id);
    return result;
}

} // namespace

// Qt Test stores column values in a QVariant, which needs std::function registered as a metatype.
// The alias below names the same type, so it is covered too.
Q_DECLARE_METATYPE(std::function<void(Form &)>)

using Change = std::function<void(Form &)>;

class TestInvoicePlausibility : public QObject
{
    Q_OBJECT

private slots:
    // The hour is well inside the day, so the current date is clearly the one the rows count from.
    void initTestCase() { Clock::setNowForTesting(QDateTime(today, QTime(10, 0))); }
    // The clock is shared state, so it is handed back to real time at the end.
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void issues_data();
    void issues();
    void textsAndTones();
};

// Rows with an empty list matter as much as the others: they mark the near side of a limit or a
// case in which a check has to keep quiet.
void TestInvoicePlausibility::issues_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("complete form") << Change([](Form &) {}) << QStringList();
    // The same empty company and empty lines raise three issues further down, so the missing id
    // alone silences them here.
    QTest::newRow("no company id, empty form") << Change([](Form &f) {
        f.companyId = std::nullopt;
        f.lines.clear();
        f.company = QJsonObject();
    }) << QStringList();
    // Without lines this form would report total-zero, so the empty list shows that 0 is treated
    // like no id.
    QTest::newRow("company id 0") << Change([](Form &f) {
        f.companyId = 0;
        f.lines.clear();
    }) << QStringList();
    // A blank street and a missing city are two gaps, but they are reported together as one
    // address issue.
    QTest::newRow("address and city blank: one issue") << Change([](Form &f) {
        f.company->insert(QStringLiteral("addressLine"), QStringLiteral("  "));
        f.company->remove(QStringLiteral("city"));
    }) << QStringList{QStringLiteral("company-address")};
    QTest::newRow("no company map") << Change([](Form &f) { f.company = std::nullopt; }) << QStringList();
    QTest::newRow("company issues first, in order")
        << Change([](Form &f) {
               f.company = QJsonObject();
               f.lines.clear();
           })
        << QStringList{QStringLiteral("company-address"), QStringLiteral("company-iban"),
                       QStringLiteral("total-zero")};
    // With the next row this fixes the limit: 26 February is 30 days back and accepted, 25
    // February is 31 days back and reported as old.
    QTest::newRow("invoice date 30 days back")
        << Change([](Form &f) { f.invoiceDate = today.addDays(-30); }) << QStringList();
    QTest::newRow("invoice date 31 days back") << Change([](Form &f) { f.invoiceDate = today.addDays(-31); })
                                               << QStringList{QStringLiteral("invoice-date-old")};
    QTest::newRow("invoice date tomorrow") << Change([](Form &f) { f.invoiceDate = today.addDays(1); })
                                           << QStringList{QStringLiteral("invoice-date-future")};
    QTest::newRow("own number") << Change([](Form &f) { f.enteredNumber = QStringLiteral("2025-A"); })
                                << QStringList{QStringLiteral("custom-invoice-number")};
    // An equal automatic number turns the check off, so a caller can pass the saved number for
    // both and get no warning.
    QTest::newRow("saved invoice: number passed as automatic") << Change([](Form &f) {
        f.enteredNumber = QStringLiteral("2025-A");
        f.automaticNumber = f.enteredNumber;
    }) << QStringList();
    // The single blank in the form counts as no UID, while the customer has one to offer.
    QTest::newRow("customer UID not taken over") << Change([](Form &f) {
        f.customer = json(QStringLiteral(R"({"uidNumber":"ATU999"})"));
        f.formUid = QStringLiteral(" ");
    }) << QStringList{QStringLiteral("customer-uid-not-copied")};
    QTest::newRow("empty form of a complete company")
        << Change([](Form &f) { f.lines.clear(); }) << QStringList{QStringLiteral("total-zero")};
    // The amount is tax-free, so net and gross are both exactly 10,000 and the limit is hit
    // precisely. The second line adds nothing to the total, but its rate of 10 prevents the issue
    // for wholly tax-free invoices.
    QTest::newRow("10,000.00 without UID") << Change([](Form &f) {
        f.formUid.clear();
        f.lines = {line(QStringLiteral("Projekt Pauschale"), 1, 10000, 0, QStringLiteral("FLAT")),
                   line(QStringLiteral("Wartung"), 1, 0, 10)};
    }) << QStringList{QStringLiteral("high-amount-without-uid"), QStringLiteral("line-2-zero")};
    // One cent less and the UID is no longer asked for; only the zero line remains.
    QTest::newRow("9,999.99 without UID") << Change([](Form &f) {
        f.formUid.clear();
        f.lines = {line(QStringLiteral("Projekt Pauschale"), 1, 9999.99, 0, QStringLiteral("FLAT")),
                   line(QStringLiteral("Beratung vor Ort"), 1, 0, 20)};
    }) << QStringList{QStringLiteral("line-2-zero")};
    // Case, outer blanks and repeated blanks are ignored, so "  SonSTIGES " and "a   b" are
    // caught. "Testlauf Server" passes although it begins with a generic word, and a blank
    // description is not reported here.
    QTest::newRow("generic descriptions") << Change([](Form &f) {
        f.lines = {line(QStringLiteral("Test")),
                   line(QStringLiteral("IT"), 2),
                   line(QStringLiteral("a   b"), 3),
                   line(QStringLiteral("Testlauf Server"), 4),
                   line(QStringLiteral("  SonSTIGES "), 5),
                   line(QStringLiteral("   "), 6)};
    })
                                          << QStringList{QStringLiteral("line-1-generic-description"),
                                                         QStringLiteral("line-2-generic-description"),
                                                         QStringLiteral("line-3-generic-description"),
                                                         QStringLiteral("line-5-generic-description")};
    // 19 is reported, 20 and 0 are accepted. The mixed rates also keep the issue for wholly
    // tax-free invoices away.
    QTest::newRow("tax rates") << Change([](Form &f) {
        f.lines = {line(QStringLiteral("Beratung"), 1, 100, 19),
                   line(QStringLiteral("Schulung"), 1, 100, 20.0),
                   line(QStringLiteral("Reisezeit"), 1, 100, 0)};
    }) << QStringList{QStringLiteral("line-1-tax-rate")};
    QTest::newRow("tax rate 19 of a small business") << Change([](Form &f) {
        f.smallBusiness = true;
        f.lines = {line(QStringLiteral("Beratung"), 1, 100, 19)};
    }) << QStringList();
    // The invoice is dated 23 March. The 26th is after it but already past, so one issue; the 29th
    // is after both it and today, so two; the 23rd itself is fine.
    QTest::newRow("service dates") << Change([](Form &f) {
        f.invoiceDate = today.addDays(-5);
        f.lines = {line(QStringLiteral("Beratung"), 1, 100, 20, QStringLiteral("HOUR"), today.addDays(-2)),
                   line(QStringLiteral("Schulung"), 1, 100, 20, QStringLiteral("HOUR"), today.addDays(1)),
                   line(QStringLiteral("Montage"), 1, 100, 20, QStringLiteral("HOUR"), today.addDays(-5))};
    })
                                   << QStringList{QStringLiteral("line-1-service-after-invoice"),
                                                  QStringLiteral("line-2-service-after-invoice"),
                                                  QStringLiteral("line-2-service-future")};
    // With no invoice date there is nothing to compare with, so only the comparison with today is
    // left.
    QTest::newRow("service date in future without invoice date") << Change([](Form &f) {
        f.invoiceDate = std::nullopt;
        f.lines = {line(QStringLiteral("Schulung"), 1, 100, 20, QStringLiteral("HOUR"), today.addDays(1))};
    }) << QStringList{QStringLiteral("line-1-service-future")};
    // Issues about the whole invoice come before those about a line, and within the line the order
    // is fixed: description, amount, rate, then dates.
    QTest::newRow("one line, several issues in order")
        << Change([](Form &f) {
               f.lines = {line(QStringLiteral("test"), 1, 0, 19, QStringLiteral("HOUR"), today.addDays(3))};
           })
        << QStringList{QStringLiteral("total-zero"),
                       QStringLiteral("line-1-generic-description"),
                       QStringLiteral("line-1-zero"),
                       QStringLiteral("line-1-tax-rate"),
                       QStringLiteral("line-1-service-after-invoice"),
                       QStringLiteral("line-1-service-future")};
    // Descriptions are compared without regard to case and repeated blanks. The equal lines need
    // not be neighbours, and the id lists their numbers counted from 1.
    QTest::newRow("duplicate lines 1 and 3") << Change([](Form &f) {
        f.lines = {line(QStringLiteral("Webdesign  Startseite"), 2), line(QStringLiteral("Hosting"), 2),
                   line(QStringLiteral("webdesign startseite"), 2)};
    }) << QStringList{QStringLiteral("duplicate-lines-1-3")};
    // A group is reported once with all its lines, not pair by pair, and groups follow the order
    // of their first line.
    QTest::newRow("three equal lines, second group later") << Change([](Form &f) {
        f.lines = {line(QStringLiteral("Hosting")), line(QStringLiteral("Wartung")),
                   line(QStringLiteral("Hosting")), line(QStringLiteral("Wartung")),
                   line(QStringLiteral("Hosting"))};
    }) << QStringList{QStringLiteral("duplicate-lines-1-3-5"), QStringLiteral("duplicate-lines-2-4")};
    // The later lines differ from the first in one value each: unit, price by one cent, tax rate,
    // quantity. One difference is enough to make them distinct.
    QTest::newRow("no duplicate when a number differs") << Change([](Form &f) {
        f.lines = {line(QStringLiteral("Hosting"), 1),
                   line(QStringLiteral("Hosting"), 1, 100, 20, QStringLiteral("UNIT")),
                   line(QStringLiteral("Hosting"), 1, 100.01), line(QStringLiteral("Hosting"), 1, 100, 10),
                   line(QStringLiteral("Hosting"), 1.5)};
    }) << QStringList();
    QTest::newRow("blank unit counts as hour") << Change([](Form &f) {
        f.lines = {line(QStringLiteral("Hosting")), line(QStringLiteral("Hosting"), 1, 100, 20, QString())};
    }) << QStringList{QStringLiteral("duplicate-lines-1-2")};
    QTest::newRow("all lines tax-free") << Change([](Form &f) {
        f.lines = {line(QStringLiteral("Export Beratung"), 1, 100, 0),
                   line(QStringLiteral("Export Schulung"), 1, 50, 0)};
    }) << QStringList{QStringLiteral("all-lines-zero-tax")};
    QTest::newRow("all lines tax-free, small business") << Change([](Form &f) {
        f.smallBusiness = true;
        f.lines = {line(QStringLiteral("Export Beratung"), 1, 100, 0)};
    }) << QStringList();
}

void TestInvoicePlausibility::issues()
{
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    Form form;
    change(form);
    QCOMPARE(ids(form), expected);
}

void TestInvoicePlausibility::textsAndTones()
{
    Form form;
    form.company = QJsonObject();
    form.enteredNumber = QStringLiteral("X-1");
    form.automaticNumber = QStringLiteral("  RE-8 ");
    form.lines = {line(QStringLiteral("Hosting"), 1, 100, 19), line(QStringLiteral("hosting"), 1, 100, 19)};
    const QList<DocumentReviewIssue> issues = buildInvoicePlausibilityIssues(
        form.automaticNumber, form.company, form.formUid, form.invoiceDate, form.enteredNumber, form.lines,
        form.customer, form.companyId, form.smallBusiness);
    QCOMPARE(issues.size(), 6);

    const DocumentReviewIssue &iban = issues.at(1);
    QCOMPARE(iban.tone, DocumentReviewIssueTone::warning);
    QVERIFY(iban.hasAction());
    QCOMPARE(iban.actionId, QStringLiteral("bankConnection"));
    QCOMPARE(iban.actionLabel, QStringLiteral("Bankverbindung in Einstellungen setzen"));
    // Compares addresses, so exactly the IBAN issue may have an action. This works because the
    // list is const and the loop visits its elements by reference without copying them.
    for (const DocumentReviewIssue &other : issues)
        QCOMPARE(other.hasAction(), &other == &iban);

    QCOMPARE(issues.at(2).tone, DocumentReviewIssueTone::info);
    // The automatic number was passed with blanks around it; the message shows it trimmed.
    QCOMPARE(
        issues.at(2).message,
        QStringLiteral("Die automatische nächste Nummer wäre RE-8. Prüfe die fortlaufende Nummerierung."));
    QCOMPARE(issues.at(3).title, QStringLiteral("Zeile 1: ungewöhnlicher Steuersatz"));
    QCOMPARE(issues.at(5).id, QStringLiteral("duplicate-lines-1-2"));
    QCOMPARE(issues.at(5).title, QStringLiteral("Mögliche doppelte Rechnungszeilen 1, 2"));

    form.automaticNumber = QStringLiteral("   ");
    // The company is left out so that no company issue comes first and the number issue leads the
    // list. A blank automatic number cannot be quoted, so the message takes its other wording.
    const QList<DocumentReviewIssue> blankAutomatic =
        buildInvoicePlausibilityIssues(form.automaticNumber, std::nullopt, form.formUid, form.invoiceDate,
                                       form.enteredNumber, {}, std::nullopt, form.companyId, false);
    QCOMPARE(blankAutomatic.first().id, QStringLiteral("custom-invoice-number"));
    QCOMPARE(
        blankAutomatic.first().message,
        QStringLiteral("Prüfe die fortlaufende Nummerierung, weil die automatische Nummer ersetzt wird."));
}

QTEST_GUILESS_MAIN(TestInvoicePlausibility)
#include "tst_invoice_plausibility.moc"

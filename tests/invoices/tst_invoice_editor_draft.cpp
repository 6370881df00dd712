/*
 * Checks the logic that decides whether an invoice form is worth keeping as a draft, stores and
 * restores such a draft, builds a new form from an existing invoice and rejects unusable recurring
 * templates. The helpers build one untouched form and vary single keys of it, so a row differs
 * from the baseline only where its JSON says so. Table-driven tests take their rows from the slot
 * with the same name and the suffix _data; the others hold their inputs inline. The current date
 * is passed in as a constant and the tests share no mutable state, so they can run in isolation.
 */
#include "invoices/invoice_editor_draft.h"
#include "documents/document_draft_record.h"
#include "support/json_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

// QTest keeps column values in a type-erased form, so the enum is registered as a metatype for
// addColumn and QFETCH in the restore test. The macro has to stand at global scope, outside the
// namespaces.
Q_DECLARE_METATYPE(torvana::DocumentDraftRestore::Outcome)

namespace {

// Fixed so that results do not depend on the clock. The dates in freshForm() are tied to it: the
// invoice date is this day and the due date is 14 days later. Change them together.
const QDate kToday(2026, 12, 15);

// The form of a new invoice nobody has touched yet.
QJsonObject freshForm()
{
    // Each value here must count as a default, because the "untouched" row expects no content.
    // That includes the non-blank ones: the country, EUR, and one line with quantity 1, HOUR,
    // price 0 and 20 percent. The dates use the dd.MM.yyyy notation of the form, whereas the
    // duplicate tests expect ISO dates.
    return json(
        R"({"companyId":7,"invoiceNumber":"","customerName":"","customerPersonName":"",)"
        R"("customerTitlePrefix":"","customerFirstName":"","customerLastName":"","customerTitleSuffix":"",)"
        R"("customerBusinessName":"","customerEmail":"","customerGender":null,"customerUidNumber":"",)"
        R"("customerCommercialRegisterNumber":"","customerAddressLine":"","customerPostalCode":"",)"
        R"("customerCity":"","customerCountry":"Österreich","invoiceDate":"15.12.2026",)"
        R"("dueDate":"29.12.2026","currency":"EUR","notes":"",)"
        R"("lines":[{"id":null,"position":1,"serviceCode":"","description":"","serviceDetails":"",)"
        R"("serviceDate":"","quantity":1,"unitType":"HOUR","customUnitName":"","unitPrice":0,)"
        R"("taxRatePercent":20}]})");
}

// Overwrites top-level keys of the fresh form and leaves the rest alone. The merge is not deep: a
// change that contains "lines" replaces the whole array. Use withLineChange() to alter one field
// of the line.
QJsonObject withChange(const QString &change)
{
    QJsonObject form = freshForm();
    const QJsonObject changes = json(change);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        form.insert(it.key(), it.value());
    return form;
}

// Overwrites fields of the single default line. QJsonObject and QJsonArray are values, so the line
// taken out is a copy and must be inserted again for the change to reach the form.
QJsonObject withLineChange(const QString &change)
{
    QJsonObject form = freshForm();
    QJsonObject line = form.value(QStringLiteral("lines")).toArray().first().toObject();
    const QJsonObject changes = json(change);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        line.insert(it.key(), it.value());
    form.insert(QStringLiteral("lines"), QJsonArray{line});
    return form;
}

// Parses the record and writes it back as compact JSON, the same text form that recordRoundTrip()
// feeds to the reader.
QString recordText(const QString &record)
{
    return QString::fromUtf8(QJsonDocument(json(record)).toJson(QJsonDocument::Compact));
}

} // namespace

// QTest runs the private slots as test functions and calls a _data slot to fill the table for its
// partner, so renaming one of a pair means renaming both.
class TestInvoiceEditorDraft : public QObject
{
    Q_OBJECT

private slots:
    void content_data();
    void content();
    void smallBusinessLineAtZeroRateIsNoContent();
    void restore_data();
    void restore();
    void recordRoundTrip();
    void duplicateOfLastYearsInvoice();
    void duplicateWithoutCustomerKeepsItsOwnRecipient();
    void duplicateWithCustomerTakesTheCustomer();
    void recurringProblems_data();
    void recurringProblems();
};

void TestInvoiceEditorDraft::content_data()
{
    QTest::addColumn<QJsonObject>("form");
    QTest::addColumn<qint64>("linkedCustomerId");
    QTest::addColumn<bool>("expected");

    QTest::newRow("untouched") << freshForm() << qint64(0) << false;
    QTest::newRow("linked customer") << freshForm() << qint64(4) << true;
    QTest::newRow("custom number") << withChange(R"({"invoiceNumber":"RE-77"})") << qint64(0) << true;
    // Text made only of blanks counts as empty; the notes row below expects the same.
    QTest::newRow("blank name") << withChange(R"({"customerName":"   "})") << qint64(0) << false;
    QTest::newRow("e-mail") << withChange(R"({"customerEmail":"a@b.at"})") << qint64(0) << true;
    QTest::newRow("gender") << withChange(R"({"customerGender":"FEMALE"})") << qint64(0) << true;
    QTest::newRow("city") << withChange(R"({"customerCity":"Graz"})") << qint64(0) << true;
    // The country is compared without regard to case or surrounding blanks, so this still equals
    // the default "Österreich".
    QTest::newRow("country in lower case with a blank")
        << withChange(R"({"customerCountry":"österreich "})") << qint64(0) << false;
    QTest::newRow("blank country") << withChange(R"({"customerCountry":""})") << qint64(0) << false;
    QTest::newRow("other country") << withChange(R"({"customerCountry":"Deutschland"})") << qint64(0) << true;
    // The due date stays at 29.12., so the distance between the two dates also shrinks, from 14 to
    // 13 days.
    QTest::newRow("invoice date tomorrow")
        << withChange(R"({"invoiceDate":"16.12.2026"})") << qint64(0) << true;
    // Cleared dates are no content, but a partly typed one, as in the next row, is input that
    // would be lost.
    QTest::newRow("invoice date blank")
        << withChange(R"({"invoiceDate":"","dueDate":""})") << qint64(0) << false;
    QTest::newRow("invoice date half typed")
        << withChange(R"({"invoiceDate":"15.12."})") << qint64(0) << true;
    // 14.01.2027 is 30 days after the invoice date instead of the default 14.
    QTest::newRow("due date at another distance")
        << withChange(R"({"dueDate":"14.01.2027"})") << qint64(0) << true;
    // With no invoice date to measure from, the due date is measured from today: 15.12. plus 14
    // days is 29.12., which is the default.
    QTest::newRow("unreadable invoice date leaves the due date on today")
        << withChange(R"({"invoiceDate":"","dueDate":"29.12.2026"})") << qint64(0) << false;
    QTest::newRow("only the currency") << withChange(R"({"currency":"CHF"})") << qint64(0) << true;
    QTest::newRow("blank notes") << withChange(R"({"notes":"  "})") << qint64(0) << false;
    QTest::newRow("notes") << withChange(R"({"notes":"Danke **sehr**"})") << qint64(0) << true;
    // Both lines hold only default values, so it is the number of lines that makes this content.
    // An empty list, in contrast, is not content.
    QTest::newRow("two empty lines")
        << withChange(R"({"lines":[{"quantity":1,"unitType":"HOUR","unitPrice":0,"taxRatePercent":20},)"
                      R"({"quantity":1,"unitType":"HOUR","unitPrice":0,"taxRatePercent":20}]})")
        << qint64(0) << true;
    QTest::newRow("no lines") << withChange(R"({"lines":[]})") << qint64(0) << false;
    QTest::newRow("description") << withLineChange(R"({"description":"Beratung"})") << qint64(0) << true;
    QTest::newRow("service date") << withLineChange(R"({"serviceDate":"01.12.2026"})") << qint64(0) << true;
    // The difference of 0.0005 is too small to count as a changed quantity, so numbers are not
    // compared exactly.
    QTest::newRow("quantity within rounding")
        << withLineChange(R"({"quantity":1.0005})") << qint64(0) << false;
    QTest::newRow("quantity") << withLineChange(R"({"quantity":2})") << qint64(0) << true;
    QTest::newRow("unit") << withLineChange(R"({"unitType":"PIECE"})") << qint64(0) << true;
    QTest::newRow("price") << withLineChange(R"({"unitPrice":0.5})") << qint64(0) << true;
    QTest::newRow("reduced rate") << withLineChange(R"({"taxRatePercent":10})") << qint64(0) << true;
}

void TestInvoiceEditorDraft::content()
{
    QFETCH(QJsonObject, form);
    QFETCH(qint64, linkedCustomerId);
    QFETCH(bool, expected);
    // Only the date is set. The other members keep their initial values, which must agree with the
    // 14 days and 20 percent in freshForm() for the "untouched" row to hold.
    InvoiceDraftDefaults defaults;
    defaults.today = kToday;
    // A linked customer id of 0 is passed as a real value, not as nullopt, and still has to mean
    // that no customer is linked.
    QCOMPARE(invoiceDraftHasContent(form, linkedCustomerId, defaults), expected);
}

// The line's tax rate is judged against the configured default, not against a fixed 20. With a
// default of 0 the roles swap: 0 percent is untouched and 20 percent is content.
void TestInvoiceEditorDraft::smallBusinessLineAtZeroRateIsNoContent()
{
    InvoiceDraftDefaults defaults;
    defaults.today = kToday;
    defaults.defaultTaxRate = 0;
    QVERIFY(!invoiceDraftHasContent(withLineChange(R"({"taxRatePercent":0})"), std::nullopt, defaults));
    QVERIFY(invoiceDraftHasContent(withLineChange(R"({"taxRatePercent":20})"), std::nullopt, defaults));
}

// The outcomes separate what becomes of the stored text: nothing to restore, remove a useless
// record, keep one that belongs elsewhere, or apply it. Customer id 0 means none and is expected
// for every outcome but a record that names a customer.
void TestInvoiceEditorDraft::restore_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("selectedCompanyId");
    QTest::addColumn<DocumentDraftRestore::Outcome>("outcome");
    QTest::addColumn<qint64>("customerId");

    using Outcome = DocumentDraftRestore::Outcome;
    // A fragment without outer braces, placed at %1 in the records below.
    const QString form = QStringLiteral(R"("form":{"customerName":"Berger"})");
    // A null QString stands for a missing record; restore() turns it into nullopt. The blank text
    // in the next row is passed on as a present value and must give the same outcome.
    QTest::newRow("nothing stored") << QString() << qint64(7) << Outcome::nothing << qint64(0);
    QTest::newRow("blank") << QStringLiteral("  ") << qint64(7) << Outcome::nothing << qint64(0);
    QTest::newRow("unreadable") << QStringLiteral("{\"form\":") << qint64(7) << Outcome::remove << qint64(0);
    QTest::newRow("not an object") << QStringLiteral("[1,2]") << qint64(7) << Outcome::remove << qint64(0);
    // The record names company 8 while 7 is selected. It is kept rather than removed, so it
    // remains available for its own company.
    QTest::newRow("another company's") << recordText(QStringLiteral("{%1,\"selectedCompanyId\":8}").arg(form))
                                       << qint64(7) << Outcome::keep << qint64(0);
    // The company matches, but a form without keys has nothing to restore.
    QTest::newRow("empty form") << recordText(R"({"form":{},"selectedCompanyId":7})") << qint64(7)
                                << Outcome::remove << qint64(0);
    QTest::newRow("with its customer")
        << recordText(QStringLiteral("{%1,\"selectedCompanyId\":7,\"selectedCustomerId\":42}").arg(form))
        << qint64(7) << Outcome::apply << qint64(42);
    // A null company does not conflict with the selected one, so the draft is applied, and the
    // null customer is read back as 0.
    QTest::newRow("without a company")
        << recordText(QStringLiteral("{%1,\"selectedCompanyId\":null,\"selectedCustomerId\":null}").arg(form))
        << qint64(7) << Outcome::apply << qint64(0);
}

void TestInvoiceEditorDraft::restore()
{
    QFETCH(QString, text);
    QFETCH(qint64, selectedCompanyId);
    QFETCH(DocumentDraftRestore::Outcome, outcome);
    QFETCH(qint64, customerId);
    const std::optional<QString> stored = text.isNull() ? std::nullopt : std::optional<QString>(text);
    const DocumentDraftRestore restore = readDocumentDraftRecord(stored, selectedCompanyId);
    QCOMPARE(restore.outcome, outcome);
    QCOMPARE(restore.customerId, customerId);
    // The form is compared only when it is to be applied; for the other outcomes the test makes no
    // demand on it.
    if (outcome == DocumentDraftRestore::Outcome::apply)
        QCOMPARE(restore.form.value(QStringLiteral("customerName")).toString(), QStringLiteral("Berger"));
}

void TestInvoiceEditorDraft::recordRoundTrip()
{
    const QJsonObject form = withLineChange(R"({"description":"Beratung"})");
    const QJsonObject record =
        documentDraftRecord(form, qint64(0), qint64(7), QDateTime(kToday, QTime(9, 30)));
    // Customer id 0 is written as JSON null, not as the number 0, matching the null that the
    // reader accepts for no customer.
    QVERIFY(record.value(QStringLiteral("selectedCustomerId")).isNull());
    // The timestamp is ISO text with milliseconds and no zone suffix.
    QCOMPARE(record.value(QStringLiteral("savedAt")).toString(), QStringLiteral("2026-12-15T09:30:00.000"));
    const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    const DocumentDraftRestore restore = readDocumentDraftRecord(text, qint64(7));
    QCOMPARE(restore.outcome, DocumentDraftRestore::Outcome::apply);
    QCOMPARE(restore.form, form);
}

// The source lines are out of order, contain an empty object and carry unusable values, so one
// call covers sorting, dropping and the fallback for each field.
void TestInvoiceEditorDraft::duplicateOfLastYearsInvoice()
{
    const QJsonObject source = json(
        R"({"invoiceNumber":"RE-2025-010","invoiceDate":"2025-03-01","currency":"CHF",)"
        R"("customerName":"Anna Maria Huber","sourceOfferNumber":"AN-5",)"
        R"("notes":"Erstellt aus Angebot AN-5. Zahlbar ohne Abzug.",)"
        R"("lines":[{"id":9,"position":2,"description":"Zweite","serviceDate":"2025-02-01","quantity":"2,5",)"
        R"("unitType":"CUSTOM","customUnitName":"Seite","unitPrice":10,"taxRatePercent":10},)"
        R"({},)"
        R"({"id":8,"position":1,"description":"Erste","quantity":null,"unitType":" ","customUnitName":"x",)"
        R"("unitPrice":"abc"}]})");
    // No customer, 14 days to pay, not a small business, default rate 20. The due date follows
    // from today: 2026-12-15 plus 14 days is 2026-12-29.
    const QJsonObject form = invoiceDuplicateDraftForm(source, std::nullopt, 14, false, 20, kToday);
    QCOMPARE(form.value(QStringLiteral("invoiceNumber")).toString(), QString());
    QCOMPARE(form.value(QStringLiteral("invoiceDate")).toString(), QStringLiteral("2026-12-15"));
    QCOMPARE(form.value(QStringLiteral("dueDate")).toString(), QStringLiteral("2026-12-29"));
    QCOMPARE(form.value(QStringLiteral("currency")).toString(), QStringLiteral("CHF"));
    // The sentence that names the source offer AN-5 is cut from the notes, and the text after it
    // stays without a leading blank.
    QCOMPARE(form.value(QStringLiteral("notes")).toString(), QStringLiteral("Zahlbar ohne Abzug."));

    const QJsonArray lines = form.value(QStringLiteral("lines")).toArray();
    // Three source entries give two lines because the empty object is dropped. Sorting by position
    // then puts "Erste" ahead of "Zweite".
    QCOMPARE(lines.size(), 2);
    const QJsonObject first = lines.at(0).toObject();
    const QJsonObject second = lines.at(1).toObject();
    QCOMPARE(first.value(QStringLiteral("description")).toString(), QStringLiteral("Erste"));
    QCOMPARE(first.value(QStringLiteral("position")).toInt(), 1);
    QVERIFY(!first.contains(QStringLiteral("id")));
    // This line has nothing usable to copy: a null quantity becomes 1, a blank unit becomes HOUR,
    // the price "abc" becomes 0 and the missing rate becomes the default 20. The custom unit name
    // "x" is cleared, since the unit is not CUSTOM.
    QCOMPARE(first.value(QStringLiteral("quantity")).toDouble(), 1.0);
    QCOMPARE(first.value(QStringLiteral("unitType")).toString(), QStringLiteral("HOUR"));
    QCOMPARE(first.value(QStringLiteral("customUnitName")).toString(), QString());
    QCOMPARE(first.value(QStringLiteral("unitPrice")).toDouble(), 0.0);
    QCOMPARE(first.value(QStringLiteral("taxRatePercent")).toDouble(), 20.0);
    QCOMPARE(second.value(QStringLiteral("position")).toInt(), 2);
    // The old service date is not carried over to the new invoice.
    QCOMPARE(second.value(QStringLiteral("serviceDate")).toString(), QString());
    // The source holds the text "2,5", so a decimal comma must be understood.
    QCOMPARE(second.value(QStringLiteral("quantity")).toDouble(), 2.5);
    QCOMPARE(second.value(QStringLiteral("customUnitName")).toString(), QStringLiteral("Seite"));
    QCOMPARE(second.value(QStringLiteral("taxRatePercent")).toDouble(), 10.0);

    // For a small business the rate is 0 on each line, even on the one whose source states 10
    // percent.
    const QJsonObject smallBusiness = invoiceDuplicateDraftForm(source, std::nullopt, 14, true, 0, kToday);
    for (const QJsonValue &line : smallBusiness.value(QStringLiteral("lines")).toArray())
        QCOMPARE(line.toObject().value(QStringLiteral("taxRatePercent")).toDouble(), 0.0);
}

void TestInvoiceEditorDraft::duplicateWithoutCustomerKeepsItsOwnRecipient()
{
    const QJsonObject source = json(
        R"({"customerName":"  Anna Maria Huber ","customerEmail":" anna@huber.at ","customerGender":"FEMALE",)"
        R"("customerCountry":"  ","customerCity":"Linz","customerTitlePrefix":"Dr."})");
    const QJsonObject form = invoiceDuplicateDraftForm(source, std::nullopt, 14, false, 20, kToday);
    QCOMPARE(form.value(QStringLiteral("customerName")).toString(), QStringLiteral("Anna Maria Huber"));
    // The trimmed name is split at its last blank, so "Anna Maria Huber" gives the first name
    // "Anna Maria" and the last name "Huber".
    QCOMPARE(form.value(QStringLiteral("customerFirstName")).toString(), QStringLiteral("Anna Maria"));
    QCOMPARE(form.value(QStringLiteral("customerLastName")).toString(), QStringLiteral("Huber"));
    QCOMPARE(form.value(QStringLiteral("customerEmail")).toString(), QStringLiteral("anna@huber.at"));
    QCOMPARE(form.value(QStringLiteral("customerGender")).toString(), QStringLiteral("FEMALE"));
    // A country of blanks is treated as missing and replaced by the default, while the filled-in
    // city is kept.
    QCOMPARE(form.value(QStringLiteral("customerCountry")).toString(), QStringLiteral("Österreich"));
    QCOMPARE(form.value(QStringLiteral("customerCity")).toString(), QStringLiteral("Linz"));
    // Without a customer the source's titles and business name are not copied.
    for (const char *key : {"customerTitlePrefix", "customerTitleSuffix", "customerBusinessName", "companyId",
                            "customerPersonName"})
        QVERIFY2(!form.contains(QLatin1String(key)), key);
}

// When a customer is given, its data wins over the recipient stored in the source: none of the
// expected values below come from "Alt GmbH".
void TestInvoiceEditorDraft::duplicateWithCustomerTakesTheCustomer()
{
    const QJsonObject source = json(R"({"customerName":"Alt GmbH","customerEmail":"alt@firma.at"})");
    const QJsonObject customer =
        json(R"({"id":4,"firstName":"Eva","lastName":"Berger","titlePrefix":"Mag.","email":"eva@berger.at",)"
             R"("gender":"FEMALE","postalCode":"8010","city":"Graz","country":"Deutschland"})");
    const QJsonObject form = invoiceDuplicateDraftForm(source, customer, 14, false, 20, kToday);
    QCOMPARE(form.value(QStringLiteral("customerEmail")).toString(), QStringLiteral("eva@berger.at"));
    QCOMPARE(form.value(QStringLiteral("customerTitlePrefix")).toString(), QStringLiteral("Mag."));
    QCOMPARE(form.value(QStringLiteral("customerFirstName")).toString(), QStringLiteral("Eva"));
    QCOMPARE(form.value(QStringLiteral("customerLastName")).toString(), QStringLiteral("Berger"));
    QCOMPARE(form.value(QStringLiteral("customerCountry")).toString(), QStringLiteral("Deutschland"));
    // The display name is built from the customer's parts. Only the last name is checked, so the
    // exact arrangement of title and names is left open here.
    QVERIFY(form.value(QStringLiteral("customerName")).toString().contains(QStringLiteral("Berger")));
}

void TestInvoiceEditorDraft::recurringProblems_data()
{
    QTest::addColumn<QJsonObject>("series");
    QTest::addColumn<QString>("problem");
    // A null deletedAt means not archived, and the null QString means that no problem is expected.
    QTest::newRow("own") << json(R"({"companyId":7,"deletedAt":null})") << QString();
    QTest::newRow("another company") << json(R"({"companyId":8})")
                                     << QStringLiteral(
                                            "Diese Rechnungsvorlage gehört zu einem anderen Unternehmen.");
    QTest::newRow("archived") << json(R"({"companyId":7,"deletedAt":"2026-11-01T10:00:00"})")
                              << QStringLiteral("Diese Rechnungsvorlage ist archiviert.");
}

void TestInvoiceEditorDraft::recurringProblems()
{
    QFETCH(QJsonObject, series);
    QFETCH(QString, problem);
    // No problem arrives as nullopt and is mapped to an empty string, which QCOMPARE treats as
    // equal to the null one in the table.
    QCOMPARE(recurringTemplateProblem(series, 7).value_or(QString()), problem);
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestInvoiceEditorDraft)
#include "tst_invoice_editor_draft.moc"

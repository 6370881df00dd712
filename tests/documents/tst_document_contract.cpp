/*
 * Pins down how loosely typed JSON from the service is turned into a DocumentContract and into the
 * values derived from it. Data rows feed raw JSON fragments through the parser and compare
 * statuses, numbers, allowed actions and the PDF and snapshot states, with the emphasis on
 * missing, null, blank and wrongly typed input. Where a free function answers the same question as
 * the contract, both are asked so that they cannot drift apart. Further tests cover the version
 * put into request bodies, the German summary line and the format of idempotency keys. The tests
 * are independent of each other; the one shared state is the clock, which is reset after each of
 * them.
 */
#include "core/clock.h"
#include "core/keyed_request.h"
#include "documents/document_contract.h"
#include "support/json_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace torvana;
using torvana::test::json;

// Qt Test stores column values as QVariant, so both enums must be known to the meta-type system
// before they can be used in addColumn and QFETCH.
Q_DECLARE_METATYPE(DocumentPdfState)
Q_DECLARE_METATYPE(DocumentSnapshotState)

class TestDocumentContract : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test even when it failed, so the time fixed by keyFormat cannot leak into
    // another test.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void bareStatusGivesDefaults();
    void statuses_data();
    void statuses();
    void integers_data();
    void integers();
    void mutationBodyCarriesVersion();
    void allowedActions_data();
    void allowedActions();
    void allowedActionsAreNormalisedIntoASet();
    void states_data();
    void states();
    void snapshotReady_data();
    void snapshotReady();
    void lifecycleSummary_data();
    void lifecycleSummary();

    void keyFormat();
};

// The least a document can carry. One status fills both status fields, and everything else reads
// as not known: the optionals stay empty and the states are `unknown`. hasAllowedActions is
// checked apart from the empty set because a missing list and an empty list mean different things
// in allows().
void TestDocumentContract::bareStatusGivesDefaults()
{
    const DocumentContract contract = DocumentContract::fromJson(json(R"({"status": "DRAFT"})"));
    QCOMPARE(contract.lifecycleStatus, QStringLiteral("DRAFT"));
    QCOMPARE(contract.effectiveStatus, QStringLiteral("DRAFT"));
    QVERIFY(!contract.version);
    QVERIFY(!contract.hasAllowedActions);
    QVERIFY(contract.allowedActions.isEmpty());
    QCOMPARE(contract.pdfState, DocumentPdfState::unknown);
    QCOMPARE(contract.snapshotState, DocumentSnapshotState::unknown);
    QVERIFY(!contract.convertedInvoiceId);
}

// The rows fix the order in which the fields are consulted. The effective status falls back to the
// lifecycle status, the lifecycle status to the effective one, and `status` comes last.
void TestDocumentContract::statuses_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("lifecycle");
    QTest::addColumn<QString>("effective");

    QTest::newRow("both given") << R"({"lifecycleStatus": "FINALIZED", "effectiveStatus": "OVERDUE"})"
                                << "FINALIZED"
                                << "OVERDUE";
    QTest::newRow("only lifecycle") << R"({"lifecycleStatus": "FINALIZED"})"
                                    << "FINALIZED"
                                    << "FINALIZED";
    // The effective status stands in for the missing lifecycle status before `status` is looked
    // at, so SENT appears in neither result.
    QTest::newRow("only effective") << R"({"effectiveStatus": "OVERDUE", "status": "SENT"})"
                                    << "OVERDUE"
                                    << "OVERDUE";
    // An empty string is a given value and stops the search, whereas the null in the next row
    // counts as missing and lets PAID through.
    QTest::newRow("empty text is not skipped") << R"({"effectiveStatus": "", "status": "SENT"})"
                                               << ""
                                               << "";
    QTest::newRow("null falls through") << R"({"lifecycleStatus": null, "status": "PAID"})"
                                        << "PAID"
                                        << "PAID";
    // Statuses are passed on unchanged, blanks and lower case included, unlike the actions and the
    // PDF and snapshot states, which are normalised.
    QTest::newRow("kept as sent") << R"({"status": " sent "})"
                                  << " sent "
                                  << " sent ";
    QTest::newRow("none") << "{}"
                          << ""
                          << "";
}

// Asks the contract and the free function for the effective status, so a change to one that misses
// the other shows up here.
void TestDocumentContract::statuses()
{
    QFETCH(QString, document);
    QFETCH(QString, lifecycle);
    QFETCH(QString, effective);
    const QJsonObject map = json(document);
    const DocumentContract contract = documentContract(map);
    QCOMPARE(contract.lifecycleStatus, lifecycle);
    QCOMPARE(contract.effectiveStatus, effective);
    QCOMPARE(documentEffectiveStatus(map), effective);
}

void TestDocumentContract::integers_data()
{
    // Holds a piece of JSON source, not a value: "7" is the number and R"("7")" is the text.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("integer") << "7" << true << qint64(7);
    QTest::newRow("integral text") << R"("7")" << true << qint64(7);
    // JSON numbers lose their fraction towards zero: 7.9 gives 7 and -7.9 gives -7, where rounding
    // down would give -8.
    QTest::newRow("fraction truncated") << "7.9" << true << qint64(7);
    QTest::newRow("negative fraction towards zero") << "-7.9" << true << qint64(-7);
    // Text is stricter than a number: it must be a whole number as written, so "7.0" yields no
    // value at all although the number 7.9 is accepted.
    QTest::newRow("fraction text") << R"("7.0")" << false << qint64(0);
    QTest::newRow("empty text") << R"("")" << false << qint64(0);
    QTest::newRow("letters") << R"("abc")" << false << qint64(0);
    QTest::newRow("null") << "null" << false << qint64(0);
    QTest::newRow("flag") << "true" << false << qint64(0);
    QTest::newRow("object") << "{}" << false << qint64(0);
}

void TestDocumentContract::integers()
{
    QFETCH(QString, value);
    QFETCH(bool, present);
    QFETCH(qint64, expected);
    // arg() replaces both occurrences of %1, so one row checks the same rule for the version and
    // for the converted invoice's id.
    const DocumentContract contract =
        documentContract(json(QStringLiteral(R"({"version": %1, "convertedInvoiceId": %1})").arg(value)));
    QCOMPARE(contract.version.has_value(), present);
    QCOMPARE(contract.convertedInvoiceId.has_value(), present);
    // An empty optional must not be dereferenced, so the expected number is compared just for rows
    // that have one.
    if (present) {
        QCOMPARE(*contract.version, expected);
        QCOMPARE(*contract.convertedInvoiceId, expected);
    }
}

// The version of the document at hand goes into the request, whatever the body said before: the
// text "7" replaces the 1 and is sent as the number 7.
void TestDocumentContract::mutationBodyCarriesVersion()
{
    const QJsonObject body = json(R"({"version": 1, "notes": "x"})");

    const QJsonObject versioned = documentMutationBody(json(R"({"version": "7"})"), body);
    QCOMPARE(versioned, json(R"({"version": 7, "notes": "x"})"));
    // The caller's object is left as it was, so a body can be reused for another request.
    QCOMPARE(body.value("version").toInt(), 1);

    // "7.0" is no readable version, as in integers_data, so no version member is added.
    QCOMPARE(documentMutationBody(json(R"({"version": "7.0"})"), json(R"({"notes": "x"})")),
             json(R"({"notes": "x"})"));
    // Without a known version the caller's body goes out unchanged.
    QCOMPARE(documentMutationBody(json("{}"), body), body);
}

void TestDocumentContract::allowedActions_data()
{
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("expected");

    // Mixed case, outer blanks, a null and a duplicate in one list, so every row using it also
    // depends on the entries being normalised.
    const QString list = R"([" send ", null, "edit", "SEND"])";
    QTest::newRow("listed, asked in lower case") << list << "send" << false << true;
    QTest::newRow("listed, asked with blanks") << list << " Edit " << false << true;
    // The fallback is for documents without a list. Once a list exists it decides alone, here
    // against a fallback of true, and an empty list in the next row allows nothing.
    QTest::newRow("not listed beats fallback") << list << "DELETE" << true << false;
    QTest::newRow("empty list allows nothing") << "[]"
                                               << "EDIT" << true << false;
    QTest::newRow("missing: fallback true") << ""
                                            << "EDIT" << true << true;
    QTest::newRow("missing: fallback false") << ""
                                             << "EDIT" << false << false;
    QTest::newRow("null: fallback") << "null"
                                    << "EDIT" << true << true;
    // The text happens to equal the action asked for, but it is no list. It is treated like a
    // missing one, and the fallback of false is the answer.
    QTest::newRow("text: fallback") << R"("EDIT")"
                                    << "EDIT" << false << false;
    QTest::newRow("object: fallback") << R"({"EDIT": true})"
                                      << "EDIT" << true << true;
}

void TestDocumentContract::allowedActions()
{
    QFETCH(QString, allowed);
    QFETCH(QString, action);
    QFETCH(bool, fallback);
    QFETCH(bool, expected);
    // An empty `allowed` column means that the member is missing. Inserted into the template it
    // would give invalid JSON, so the document becomes an empty object instead.
    const QJsonObject map =
        allowed.isEmpty() ? json("{}") : json(QStringLiteral(R"({"allowedActions": %1})").arg(allowed));
    // The free function and the parsed contract must agree for each row.
    QCOMPARE(documentAllows(map, action, fallback), expected);
    QCOMPARE(documentContract(map).allows(action, fallback), expected);
}

// The five usable or unusable spellings end in three entries: " send " and "SEND" fall together,
// the null and the empty text are dropped, and the number 5 is kept as the text "5".
void TestDocumentContract::allowedActionsAreNormalisedIntoASet()
{
    const DocumentContract contract =
        documentContract(json(R"({"allowedActions": [" send ", null, "", "edit", "SEND", 5]})"));
    QVERIFY(contract.hasAllowedActions);
    QCOMPARE(contract.allowedActions, (QSet<QString>{"SEND", "EDIT", "5"}));
}

// Each value is given to both state fields. A word known to one enum and not to the other must
// read as `unknown` there, so the rows also show which words belong to which state.
void TestDocumentContract::states_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<DocumentPdfState>("pdf");
    QTest::addColumn<DocumentSnapshotState>("snapshot");

    // The one word in these rows that both enums know, written in lower case with outer blanks to
    // cover the normalising too.
    QTest::newRow("not created") << R"(" not_created ")" << DocumentPdfState::notCreated
                                 << DocumentSnapshotState::notCreated;
    QTest::newRow("available / unknown")
        << R"(" available ")" << DocumentPdfState::available << DocumentSnapshotState::unknown;
    QTest::newRow("generating") << R"("GENERATING")" << DocumentPdfState::generating
                                << DocumentSnapshotState::unknown;
    QTest::newRow("failed") << R"("failed")" << DocumentPdfState::failed << DocumentSnapshotState::unknown;
    QTest::newRow("created") << R"("CREATED")" << DocumentPdfState::unknown << DocumentSnapshotState::created;
    QTest::newRow("review required") << R"("Review_Required")" << DocumentPdfState::unknown
                                     << DocumentSnapshotState::reviewRequired;
    QTest::newRow("empty") << R"("")" << DocumentPdfState::unknown << DocumentSnapshotState::unknown;
    QTest::newRow("null") << "null" << DocumentPdfState::unknown << DocumentSnapshotState::unknown;
    // A number is not converted to a state; it reads as `unknown`, like null and empty text.
    QTest::newRow("number") << "3" << DocumentPdfState::unknown << DocumentSnapshotState::unknown;
}

void TestDocumentContract::states()
{
    QFETCH(QString, value);
    QFETCH(DocumentPdfState, pdf);
    QFETCH(DocumentSnapshotState, snapshot);
    const DocumentContract contract =
        documentContract(json(QStringLiteral(R"({"pdfState": %1, "snapshotState": %1})").arg(value)));
    QCOMPARE(contract.pdfState, pdf);
    QCOMPARE(contract.snapshotState, snapshot);
}

// Ready means that both hold at once: the snapshot is created and its PDF is available. The middle
// rows break one condition each, and the first shows that case and blanks do not matter.
void TestDocumentContract::snapshotReady_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("ready");

    QTest::newRow("created, available")
        << R"({"snapshotState": "created", "pdfState": " AVAILABLE "})" << true;
    QTest::newRow("created, generating")
        << R"({"snapshotState": "CREATED", "pdfState": "GENERATING"})" << false;
    QTest::newRow("review, available")
        << R"({"snapshotState": "REVIEW_REQUIRED", "pdfState": "AVAILABLE"})" << false;
    QTest::newRow("nothing") << "{}" << false;
}

void TestDocumentContract::snapshotReady()
{
    QFETCH(QString, document);
    QFETCH(bool, ready);
    QCOMPARE(isDocumentSnapshotReady(json(document)), ready);
}

void TestDocumentContract::lifecycleSummary_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("includeSnapshot");
    QTest::addColumn<QString>("expected");

    // Each of the three fields contributes one phrase. Phrases are joined in the order snapshot,
    // PDF, delivery, and a field without a phrase leaves no separator behind.
    const QString full =
        R"({"snapshotState": "CREATED", "pdfState": "AVAILABLE", "deliveryStatus": "DELIVERED"})";
    QTest::newRow("all three") << full << true << "Finalisierter Stand gespeichert · PDF bereit · Zugestellt";
    QTest::newRow("without snapshot") << full << false << "PDF bereit · Zugestellt";
    QTest::newRow("empty map") << "{}" << true << "";
    QTest::newRow("normalised values")
        << R"({"snapshotState": " review_required ", "pdfState": "not_created", "deliveryStatus": "bounced"})"
        << true << "Positionen müssen geprüft werden · PDF noch nicht erstellt · Nicht zugestellt";
    // GENERATING and COMPLAINED have no phrase, so the snapshot's text stands alone. The word with
    // a text is COMPLAINT, tested below; the two differ by their ending.
    QTest::newRow("silent values")
        << R"({"snapshotState": "NOT_CREATED", "pdfState": "GENERATING", "deliveryStatus": "COMPLAINED"})"
        << true << "Noch nicht finalisiert";
    // A failed PDF and a queued mail are both left out, so the summary is empty although two
    // fields are set.
    QTest::newRow("failed pdf, queued mail")
        << R"({"pdfState": "FAILED", "deliveryStatus": "QUEUED"})" << true << "";
    QTest::newRow("delivery only") << R"({"deliveryStatus": "ACCEPTED_BY_MAIL_SERVER"})" << true
                                   << "Vom Mailserver angenommen";
    QTest::newRow("complaint") << R"({"deliveryStatus": "COMPLAINT"})" << true << "Als unerwünscht gemeldet";
    // An unknown PDF state says nothing, while an unknown delivery state in the next row has a
    // text of its own.
    QTest::newRow("not sent, unknown pdf")
        << R"({"pdfState": "UNKNOWN", "deliveryStatus": "NOT_SENT"})" << true << "Noch nicht versendet";
    QTest::newRow("unknown delivery")
        << R"({"deliveryStatus": "UNKNOWN"})" << true << "Versandstatus unbekannt";
}

void TestDocumentContract::lifecycleSummary()
{
    QFETCH(QString, document);
    QFETCH(bool, includeSnapshot);
    QFETCH(QString, expected);
    QCOMPARE(documentLifecycleSummary(json(document), includeSnapshot), expected);
}

// The key is the given name, the time in microseconds and 32 hexadecimal digits. The fixed clock
// of 1740823200123 ms therefore appears as 1740823200123000.
void TestDocumentContract::keyFormat()
{
    Clock::setNowForTesting(QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1740823200123), Qt::UTC));
    const QString key = newIdempotencyKey(QStringLiteral("invoice-42-finalize"));
    const QRegularExpression format(QStringLiteral("^invoice-42-finalize-1740823200123000-[0-9a-f]{32}$"));
    QVERIFY2(format.match(key).hasMatch(), qPrintable(key));
    // The clock still stands, so the time part is the same for both keys and the difference must
    // come from the hexadecimal part. Two steps started at the same instant thus get separate
    // keys.
    QVERIFY(newIdempotencyKey(QStringLiteral("invoice-42-finalize")) != key);
}

QTEST_MAIN(TestDocumentContract)
#include "tst_document_contract.moc"

/*
 * Checks the rules behind a document list's status filter and its search text. They are plain
 * functions over strings and JSON records, so no window or service is needed. One part builds the
 * filter's options, another decides whether a record passes a chosen status, and the last gathers
 * the text that a search looks through.
 */
#include "documents/document_list_rules.h"

#include <QJsonObject>
#include <QtTest>

using namespace torvana;

namespace {

// Writes each option as "key=label", so a failed comparison shows the differing option as readable
// text.
QStringList listRulesLabels(const QList<DocumentListOption> &options)
{
    QStringList labels;
    for (const DocumentListOption &option : options)
        labels.append(option.key + QLatin1Char('=') + option.label);
    return labels;
}

} // namespace

class DocumentListRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // The drop-downs name each status as a filter does: the groups still to be paid by their own
    // words, the others by the status word.
    void statusFilterOptions_data()
    {
        QTest::addColumn<QString>("allLabel");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("expected");
        // The list of statuses does not name "ALL": the function puts it in front with the given
        // label and keeps the order of the rest, so seven statuses give eight options.
        QTest::newRow("invoices") << "Alle Rechnungen"
                                  << QStringList{"OPEN", "PAID",    "DRAFT",    "FINALIZED",
                                                 "SENT", "OVERDUE", "CANCELLED"}
                                  << QStringList{"ALL=Alle Rechnungen",   "OPEN=Offen",
                                                 "PAID=Bezahlt",          "DRAFT=Entwurf",
                                                 "FINALIZED=Finalisiert", "SENT=Versendet",
                                                 "OVERDUE=Überfällig",    "CANCELLED=Storniert"};
        QTest::newRow("offers") << "Alle Angebote" << QStringList{"DRAFT",    "SENT",    "ACCEPTED",
                                                                  "DECLINED", "EXPIRED", "CANCELLED"}
                                << QStringList{"ALL=Alle Angebote",  "DRAFT=Entwurf",
                                               "SENT=Versendet",     "ACCEPTED=Angenommen",
                                               "DECLINED=Abgelehnt", "EXPIRED=Abgelaufen",
                                               "CANCELLED=Storniert"};
    }

    void statusFilterOptions()
    {
        QFETCH(QString, allLabel);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, expected);
        QCOMPARE(listRulesLabels(documentStatusFilterOptions(allLabel, statuses)), expected);
    }

    // A status with a rule of its own passes by the rule or by the service's status; "ALL" passes all.
    void statusFilter_data()
    {
        // "late" is a field of the test record that only the rule for "EXPIRED" reads; for the
        // other statuses it has no effect.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("recordStatus");
        QTest::addColumn<bool>("late");
        QTest::addColumn<bool>("passes");
        QTest::newRow("all") << "ALL"
                             << "DRAFT" << false << true;
        QTest::newRow("same status") << "SENT"
                                     << "SENT" << false << true;
        QTest::newRow("other status") << "SENT"
                                      << "DRAFT" << false << false;
        // The record still says "SENT", but its rule holds, so it shows up under "EXPIRED". The
        // next row is the reverse: the rule fails and the record's own status lets it pass.
        QTest::newRow("own rule") << "EXPIRED"
                                  << "SENT" << true << true;
        QTest::newRow("own rule, said by the service") << "EXPIRED"
                                                       << "EXPIRED" << false << true;
        QTest::newRow("own rule fails") << "EXPIRED"
                                        << "SENT" << false << false;
    }

    void statusFilter()
    {
        QFETCH(QString, status);
        QFETCH(QString, recordStatus);
        QFETCH(bool, late);
        QFETCH(bool, passes);
        // Only "EXPIRED" has a rule here. "SENT" has none and is decided by comparing the status
        // alone.
        const QMap<QString, DocumentStatusRule> rules{
            {"EXPIRED", [](const QJsonObject &record) { return record.value("late").toBool(); }}};
        const QJsonObject record{{"status", recordStatus}, {"late", late}};
        QCOMPARE(documentMatchesStatusFilter(record, status, rules), passes);
    }

    void haystackHoldsWhatASearchFinds()
    {
        // Mixed case, a number and a nested object, to show that the search text reaches into all
        // of them.
        const QJsonObject record{{"invoiceNumber", "RE-7"},
                                 {"customerName", "Anna Huber"},
                                 {"customerEmail", "Anna@Example.at"},
                                 {"grossAmount", 12.5},
                                 {"latestEmailDelivery", QJsonObject{{"statusLabel", "Zugestellt"}}}};
        // The second argument names the field that holds the document's number, and the last two
        // are status words that the record itself does not contain.
        const QString haystack = documentHaystack(record, "invoiceNumber", "Versendet", "Bezahlt");
        // The part is also the failure message, so a failing run names the text that was not
        // found.
        for (const char *part :
             {"re-7", "anna huber", "anna@example.at", "versendet", "bezahlt", "zugestellt"})
            QVERIFY2(haystack.contains(QLatin1String(part)), part);
        // The amount 12.5 is searchable as it is displayed, with a decimal comma and two places.
        QVERIFY(haystack.contains(QStringLiteral("12,50")));
        // The whole text is lower case, so a case-sensitive lookup needs its term in lower case
        // too.
        QCOMPARE(haystack, haystack.toLower());
    }
};

QTEST_MAIN(DocumentListRulesTest)
#include "tst_document_list_rules.moc"

/*
 * Analyses a bank export from picking the file to reading the finished PDF. The file dialog and
 * the program that opens documents are replaced by hooks, so the journey runs without either. The
 * export goes through the page's direction and year filters, the demo service makes the report,
 * and the path given to the opener leads back to a file whose bytes are checked. The hooks must be
 * set before the file is picked, and cleanup() takes them out again.
 */
#include "demo/demo_data.h"
#include "documents/document_files.h"
#include "documents/document_preview_page.h"
#include "e2e/journey_rig.h"
#include "kit/app_segmented.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "tools/transaction_analysis_page.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// A small export as George writes it: two payments out in 2024, one in, one without partner.
const char *const kJourneyGeorgeExport = R"({
  "georgeTransactionList": [
    {"booking": "2024-03-15T00:00:00.000+0100", "partnerName": "Tischlerei Holz GmbH",
     "amount": {"value": -12990, "precision": 2, "currency": "EUR"}},
    {"booking": "2024-04-02T00:00:00.000+0200", "partnerName": "Österreichische Post AG",
     "amount": {"value": -455, "precision": 2, "currency": "EUR"}},
    {"booking": "2024-05-20T00:00:00.000+0200", "partnerName": "Gasthof zur Post",
     "amount": {"value": 250000, "precision": 2, "currency": "EUR"}},
    {"booking": "2023-12-30T00:00:00.000+0100", "partnerName": "",
     "amount": {"value": -1000, "precision": 2, "currency": "EUR"}}
  ]
})";

} // namespace

class TestTransactionAnalysisJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup()
    {
        // The hooks outlive the journey, and the opener holds a reference to one of its local
        // lists. Both are emptied here, also after a failure, so that nothing calls into variables
        // that are gone.
        setTransactionFileChooserForTesting({});
        setDocumentFileOpenerForTesting({});
        JourneyRig::verifyEveryRequestServed();
    }

    void analyseAnExportAndOpenTheReport()
    {
        // Declared before the rig and so destroyed after it: the folder with the export stays on
        // disk as long as the client runs.
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("george-export-2024.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kJourneyGeorgeExport);
        // Closing writes the buffered text to disk before the client reads the file.
        file.close();
        // Stands in for the file dialog and finishes at once with the path, which it holds as a
        // copy.
        setTransactionFileChooserForTesting(
            [path](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return path; });
        QStringList opened;
        // Only notes the path and reports success, so no viewer is started on the machine running
        // the test.
        setDocumentFileOpenerForTesting([&opened](const QString &openedPath) {
            opened.append(openedPath);
            return true;
        });

        JourneyRig rig;
        // Gives an empty text while the label is not shown. A waiting comparison then simply tries
        // again instead of reading through a null pointer.
        const auto shownText = [&rig](const QString &key) {
            auto *label = rig.shown<TextLabel>(key);
            return label ? label->text() : QString();
        };
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("shell-tab-Transaktionsanalyse")), 10000);
        rig.click(QStringLiteral("shell-tab-Transaktionsanalyse"));
        QTRY_VERIFY(rig.shown<TransactionAnalysisPage>(QStringLiteral("shell-page-Transaktionsanalyse")));
        // A main page of the shell: no way back of its own.
        QVERIFY(!rig.shown(QStringLiteral("page-back")));

        rig.click(QStringLiteral("transaction-pick"));
        QTRY_COMPARE(shownText(QStringLiteral("transaction-file-name")),
                     QStringLiteral("george-export-2024.json"));
        // Segments count from zero, so this is the second one; the summary below confirms that it
        // stands for the payments out.
        QTest::mouseClick(rig.shown<AppSegmented>(QStringLiteral("transaction-direction"))->segment(1),
                          Qt::LeftButton);
        rig.click(QStringLiteral("transaction-year-2024"));
        // The amounts -12990 and -455 with precision 2 are -129,90 and -4,55, together -134,45.
        // The direction drops the incoming 2500,00 and the year drops the 10,00 paid in December
        // 2023. There is no wait, so the filters must take effect within the clicks.
        QCOMPARE(shownText(QStringLiteral("transaction-summary")), QStringLiteral("2 Ausgaben · -€ 134,45"));
        rig.shot(QStringLiteral("e2e-transaction-analysis"));

        rig.click(QStringLiteral("transaction-generate"));
        DocumentPreviewPage *preview = nullptr;
        // The preview is searched again on each poll, as it appears only once the report has been
        // made.
        QTRY_VERIFY_WITH_TIMEOUT(
            (preview = rig.app->findChild<DocumentPreviewPage *>()) && preview->isVisible(), 10000);
        rig.shot(QStringLiteral("e2e-transaction-analysis-pdf"));
        rig.click(QStringLiteral("page-back"));
        QTRY_VERIFY(rig.shown<TransactionAnalysisPage>(QStringLiteral("shell-page-Transaktionsanalyse")));
        QTRY_COMPARE(shownText(QStringLiteral("transaction-generated")),
                     QStringLiteral("Transaktionsanalyse Ausgaben 2024.pdf wurde erstellt."));

        // The report the demo made from the upload: the direction, the year and the sum.
        rig.click(QStringLiteral("transaction-download-again"));
        // A size of exactly one also shows that the preview did not call the opener; only the
        // second download did.
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(opened.first().endsWith(QStringLiteral("Transaktionsanalyse Ausgaben 2024.pdf")));
        QFile report(opened.first());
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray pdf = report.readAll();
        // The searches run on the raw bytes, so they work only while the demo writes the report's
        // text uncompressed and each phrase in one piece.
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(pdf.contains("Transaktionsanalyse Ausgaben"));
        QVERIFY(pdf.contains("Zeitraum: 2024"));
        QVERIFY(pdf.contains("Datei: george-export-2024.json"));
        QVERIFY(pdf.contains("Buchungen: 2"));
        // The same sum as in the page's summary, but in the report's own format with the currency
        // behind the number.
        QVERIFY(pdf.contains("Summe: -134,45 EUR"));
    }
};

// Creates main() for this one class; the moc output has to follow in the same source file, where
// the class is defined.
QTEST_MAIN(TestTransactionAnalysisJourneys)
#include "tst_transaction_analysis_journeys.moc"

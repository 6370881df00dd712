/*
 * Drives the export and feedback pages as a user would and compares what comes out with the data
 * in the demo service. A journey signs in, waits until a company is selected, opens its page from
 * the More tab and then finds widgets by object name. Saved files are not handed to the system: an
 * opener hook notes their paths in m_opened, and the export journey reads the ZIP and the vCards
 * back from those paths. The hook has to be in place before a file is saved, so it is set anew for
 * each test.
 */
#include "demo/demo_data.h"
#include "documents/document_files.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_api.h"
#include "kit/app_menu_row.h"
#include "kit/app_value_row.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "kit/tools_status_note.h"
#include "platform/display_settings.h"
#include "support/await.h"
#include "tools/export_page.h"
#include "tools/feedback_page.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace torvana;
using namespace torvana::test;
using namespace std::chrono_literals;
using demo::DemoData;

namespace {

// Opens the row of the More page whose title is given.
void openMoreRow(const JourneyRig &rig, const QString &title)
{
    // A QTRY check that fails returns from this helper alone; the calling test runs on and relies
    // on its own next check to stop.
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("shell-tab-Mehr")), 10000);
    rig.click(QStringLiteral("shell-tab-Mehr"));
    AppMenuRow *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The search runs anew on each try, so rows that appear late are found. The comma ends
            // the title: "Export" matches "Export, ..." but not a row named "Exporte, ...".
            for (AppMenuRow *candidate : rig.app->findChildren<AppMenuRow *>()) {
                if (candidate->isVisible() &&
                    candidate->accessibleName().startsWith(title + QStringLiteral(",")))
                    row = candidate;
            }
            return row != nullptr;
        }(),
        10000);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
}

// Every entry of a ZIP file with its bytes, read with libzip.
QList<std::pair<QString, QByteArray>> journeyZipEntries(const QString &path)
{
    QList<std::pair<QString, QByteArray>> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty list, which the caller's comparison with a
    // count above zero turns into a failure.
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        // libzip owns stat.name, so it is copied into a QString before zip_close ends its life.
        entries.append({QString::fromUtf8(stat.name), data});
    }
    zip_close(archive);
    return entries;
}

// Reads the number before the first space: "12 Rechnungen" gives 12. Text that is empty or does
// not start with a plain number gives 0, and the export journey takes 0 as nothing to export.
int journeyCountIn(const QString &text)
{
    return text.section(QLatin1Char(' '), 0, 0).toInt();
}

} // namespace

class TestExportFeedbackJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Saved files land in a home of this test's own, so parallel tests never share them.
        qputenv("HOME", m_home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        DisplaySettings::instance().setReduceMotion(true);
        // A snack stays up for a minute, longer than the 10 second waits, so sendFeedback can
        // still read it after the answer has come.
        SnackMessenger::setDisplayDuration(60000ms);
    }

    void init()
    {
        QDir(documentFilesFolder()).removeRecursively();
        m_opened.clear();
        setDocumentFileOpenerForTesting([this](const QString &path) {
            m_opened.append(path);
            return true;
        });
    }

    void cleanup()
    {
        // The hook captures this test object, so it is taken out after a test, also after a failed
        // one.
        setDocumentFileOpenerForTesting({});
        JourneyRig::verifyEveryRequestServed();
    }

    // The figures on the page are the expected values: the archive and the vCard file have to hold
    // as many entries as the page announces.
    void exportTheYearsInvoicesAndTheCustomers()
    {
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        // selectedCompanyId is an optional; the wait makes sure it holds a value before it is
        // dereferenced.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading() && rig.controller().selectedCompanyId(), 10000);
        const qint64 companyId = *rig.controller().selectedCompanyId();
        openMoreRow(rig, QStringLiteral("Export"));
        QTRY_VERIFY(rig.shown<ExportPage>(QStringLiteral("export-page")));
        auto *page = rig.shown<ExportPage>(QStringLiteral("export-page"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);

        // The oldest year chip that holds invoices: each of its invoices' PDFs is drawn once.
        const auto invoiceCount = [&rig] {
            return rig.shown<AppValueRow>(QStringLiteral("export-invoices-count"))->valueWidget()->text();
        };
        // Goes upwards from 2000 and skips years without a chip. With chips for 2023 and 2024 and
        // no invoices in 2023, it ends on 2024.
        for (int year = 2000; year <= Clock::today().year(); ++year) {
            QWidget *chip = rig.shown(QStringLiteral("export-year-%1").arg(year));
            if (!chip)
                continue;
            QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
            QTRY_COMPARE(rig.shown(QStringLiteral("export-year"))->findChild<QLineEdit *>()->text(),
                         QString::number(year));
            if (journeyCountIn(invoiceCount()) > 0)
                break;
        }
        const int expected = journeyCountIn(invoiceCount());
        QVERIFY2(expected > 0, qPrintable(invoiceCount()));
        const QString year = rig.shown(QStringLiteral("export-year"))->findChild<QLineEdit *>()->text();

        rig.click(QStringLiteral("export-invoices"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isArchiveBusy(), 15000);
        ToolsStatusNote *note = nullptr;
        // The inner parentheses keep the assignment as the condition: the macro retries until the
        // note is shown and leaves it in the pointer.
        QTRY_VERIFY((note = rig.shown<ToolsStatusNote>(QStringLiteral("export-invoices-status"))));
        QCOMPARE(note->titleLabel()->text(), QStringLiteral("Rechnungs-ZIP wurde gespeichert und geöffnet."));
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(QFileInfo(m_opened.first()).fileName(),
                 QStringLiteral("rechnungen-%1-unternehmen-%2.zip").arg(year).arg(companyId));
        const auto entries = journeyZipEntries(m_opened.first());
        QCOMPARE(int(entries.size()), expected);
        for (const auto &[name, bytes] : entries) {
            QVERIFY2(name.endsWith(QStringLiteral(".pdf")) && !name.contains(QLatin1Char('/')),
                     qPrintable(name));
            QVERIFY2(bytes.startsWith("%PDF-") && bytes.contains("%%EOF"), qPrintable(name));
        }
        // Each is the invoice's own PDF, byte for byte as its page downloads it, never a stand-in.
        QHash<QString, qint64> idsByEntry;
        // Entry names are built from the invoice number, so this table leads from a name back to
        // the id that fetchInvoicePdf needs. It is not limited to the chosen year, which is enough
        // for a lookup by name.
        for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId))
            idsByEntry.insert(invoice.value(QStringLiteral("invoiceNumber")).toString() +
                                  QStringLiteral(".pdf"),
                              invoice.value(QStringLiteral("id")).toInteger());
        for (const auto &[name, bytes] : entries) {
            QVERIFY2(idsByEntry.contains(name), qPrintable(name));
            const QByteArray stored = await(fetchInvoicePdf(rig.controller(), idsByEntry.value(name)));
            QVERIFY2(stored == bytes, qPrintable(name));
        }
        rig.shot(QStringLiteral("e2e-export"));

        rig.click(QStringLiteral("export-customers"));
        // The ZIP is the first opened file, so the vCard file is there when the list holds two.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isVcardBusy() && m_opened.size() == 2, 15000);
        QCOMPARE(QFileInfo(m_opened.last()).fileName(),
                 QStringLiteral("kunden-unternehmen-%1.vcf").arg(companyId));
        QFile cards(m_opened.last());
        QVERIFY(cards.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(cards.readAll());
        const int customers = journeyCountIn(
            rig.shown<AppValueRow>(QStringLiteral("export-customers-count"))->valueWidget()->text());
        QVERIFY(customers > 0);
        // vCard lines end in CR LF. Opening and closing lines are counted apart, so a card that is
        // not closed shows up.
        QCOMPARE(int(text.count(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n"))), customers);
        QCOMPARE(int(text.count(QStringLiteral("END:VCARD\r\n"))), customers);
    }

    // Waits for exactly one stored entry, so it relies on a store that starts without feedback.
    void sendFeedback()
    {
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading() && rig.controller().selectedCompanyId(), 10000);
        openMoreRow(rig, QStringLiteral("Feedback"));
        QTRY_VERIFY(rig.shown<FeedbackPage>(QStringLiteral("feedback-page")));
        auto *page = rig.shown<FeedbackPage>(QStringLiteral("feedback-page"));
        rig.click(QStringLiteral("feedback-star-5"));
        auto *message = rig.shown<QPlainTextEdit>(QStringLiteral("feedback-message"));
        message->setFocus();
        QTest::keyClicks(message, QStringLiteral("Die Jahresexporte sparen mir viel Zeit."));
        rig.shot(QStringLiteral("e2e-feedback"));
        rig.click(QStringLiteral("feedback-send"));
        // Both conditions matter: the entry can be stored before the page has dealt with the
        // answer, and the check on the emptied field needs the latter.
        QTRY_VERIFY_WITH_TIMEOUT(rig.service->store().feedbackEntries.size() == 1 && !page->isSending(),
                                 10000);
        const QJsonObject stored = rig.service->store().feedbackEntries.first();
        QCOMPARE(stored.value("type").toString(), QStringLiteral("FEEDBACK"));
        QCOMPARE(stored.value("rating").toInt(), 5);
        QCOMPARE(stored.value("companyId").toInteger(), *rig.controller().selectedCompanyId());
        QCOMPARE(stored.value("message").toString(),
                 QStringLiteral("Die Jahresexporte sparen mir viel Zeit."));
        QVERIFY(stored.value("userAgent").toString().startsWith(QStringLiteral("Torvana App (")));
        QCOMPARE(message->toPlainText(), QString());
        QTRY_VERIFY(SnackMessenger::of(page)->current());
        QCOMPARE(SnackMessenger::of(page)->current()->message,
                 QStringLiteral("Danke, dein Feedback wurde gespeichert."));
    }

private:
    QTemporaryDir m_home;
    QStringList m_opened;
};

QTEST_MAIN(TestExportFeedbackJourneys)
#include "tst_export_feedback_journeys.moc"

/*
 * Drives the invoice list through one journey: sign in, select three invoices, download them as a
 * ZIP, drop one from the selection, then e-mail the other two and retry the one that failed. The
 * steps share one rig and one list page, so each relies on the selection the step before left
 * behind. Results are checked on screen, in the archive read back through libzip, and in the demo
 * service's store.
 */
#include "core/clock.h"
#include "demo/demo_data.h"
#include "documents/document_files.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_batch_rules.h"
#include "invoices/invoice_batch_send_dialog.h"
#include "invoices/invoice_batch_send_run.h"
#include "invoices/invoice_list_page.h"
#include "kit/app_text_field.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include <zip.h>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// The names of a ZIP archive's entries and whether each holds a PDF.
QList<std::pair<QString, bool>> zipEntries(const QString &path)
{
    QList<std::pair<QString, bool>> entries;
    int error = 0;
    // ZIP_CHECKCONS makes libzip reject an inconsistent archive. A file that cannot be opened
    // gives an empty list, which the caller's count check turns into a failure.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        char head[4] = {};
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // The read count must be 4, so an entry shorter than the signature is no PDF. The array
        // has no terminating zero, hence the explicit length.
        const bool pdf = file && zip_fread(file, head, 4) == 4 && QByteArray(head, 4) == "%PDF";
        if (file)
            zip_fclose(file);
        // The name belongs to the archive, so it is copied into a QString before zip_close() frees
        // it.
        entries.append({QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)), pdf});
    }
    zip_close(archive);
    return entries;
}

} // namespace

// Several invoices of the demo's list downloaded as one ZIP and sent in one batch, one of
// them through a mail gateway that fails once.
class TestInvoiceBatchJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DisplaySettings::instance().setReduceMotion(true);
        // Qt then uses separate test directories for writable data, settings and cache, which
        // keeps them apart from the user's own.
        QStandardPaths::setTestModeEnabled(true);
    }
    void cleanup()
    {
        // The opener refers to a list local to the test function, which is gone by now. QtTest
        // runs cleanup() after a failed check too, so the reset happens either way.
        setDocumentFileOpenerForTesting({});
        JourneyRig::verifyEveryRequestServed();
    }

    void downloadThreeAsZipAndSendTwo()
    {
        QStringList opened;
        // Records the path instead of opening the file. The list is declared before the rig and
        // therefore outlives it.
        setDocumentFileOpenerForTesting([&opened](const QString &path) {
            opened.append(path);
            return true;
        });
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
        QTRY_VERIFY(rig.shown(QStringLiteral("shell-tab-Rechnungen")));
        rig.click(QStringLiteral("shell-tab-Rechnungen"));
        InvoiceListPage *page = nullptr;
        // The assignment sits inside the polled expression, so the lookup is repeated until the
        // page exists.
        QTRY_VERIFY((page = rig.app->findChild<InvoiceListPage *>()) && page->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->pageResult().items.size() >= 3, 10000);

        QList<qint64> ids;
        // The same invoices are downloaded and mailed, so each must pass both rules. Their order
        // matters later: the third leaves the selection, the first gets the failing address.
        for (const QJsonObject &invoice : page->pageResult().items)
            if (ids.size() < 3 && canDownloadInvoicePdf(invoice) && canBatchSendInvoice(invoice))
                ids.append(invoice.value(QStringLiteral("id")).toInteger());
        QCOMPARE(ids.size(), 3);

        rig.click(QStringLiteral("invoice-select-toggle"));
        for (const qint64 id : std::as_const(ids)) {
            const QString card = QStringLiteral("invoice-card-%1").arg(id);
            QTRY_VERIFY2(rig.shown(card), qPrintable(card));
            rig.click(card);
        }
        QCOMPARE(page->selection().size(), 3);
        QTRY_VERIFY(rig.shown(QStringLiteral("invoice-selection-pdf")));
        rig.click(QStringLiteral("invoice-selection-pdf"));
        // Three invoices must produce one opened file, not three.
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        QCOMPARE(
            QFileInfo(opened.first()).fileName(),
            QStringLiteral("Rechnungen_%1.zip").arg(Clock::today().toString(QStringLiteral("yyyy-MM-dd"))));
        const auto entries = zipEntries(opened.first());
        QCOMPARE(entries.size(), 3);
        for (const auto &[name, pdf] : entries) {
            QVERIFY2(name.endsWith(QStringLiteral(".pdf")) && pdf, qPrintable(name));
        }
        // While no notice is showing, the default one is compared instead, so the polling simply
        // goes on.
        QTRY_COMPARE(SnackMessenger::of(page)->current().value_or(AppNotice()).message,
                     QStringLiteral("3 Rechnungen heruntergeladen."));
        QTRY_VERIFY(rig.shown<QPushButton>(QStringLiteral("invoice-selection-send"))->isEnabled());
        rig.shot(QStringLiteral("e2e-invoice-batch-selection"));

        // Two of them by e-mail; the first address meets the demo's flaky gateway.
        rig.click(QStringLiteral("invoice-card-%1").arg(ids.at(2)));
        // A second click on a selected card takes it out again: 3 becomes 2, leaving the first two
        // ids.
        QTRY_COMPARE(page->selection().size(), 2);
        rig.click(QStringLiteral("invoice-selection-send"));
        InvoiceBatchSendDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.app->findChild<InvoiceBatchSendDialog *>()) && dialog->isVisible());
        // The fields are read below to decide whether an address is needed, so the recipients have
        // to be loaded first.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->run()->loadingRecipients(), 10000);
        AppTextField *flaky = dialog->emailField(ids.at(0));
        QVERIFY(flaky);
        // Any address already filled in is removed, or the typed one would be added to it.
        flaky->lineEdit()->selectAll();
        QTest::keyClick(flaky->lineEdit(), Qt::Key_Delete);
        rig.type(flaky->objectName(), QStringLiteral("buchhaltung@stoerung.example"));
        AppTextField *other = dialog->emailField(ids.at(1));
        // A recipient that was loaded is kept; an address is typed only into an empty field.
        if (other->text().trimmed().isEmpty())
            rig.type(other->objectName(), QStringLiteral("office@kunde.example"));
        rig.click(QStringLiteral("batch-send-submit"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->run()->finished(), 10000);
        QCOMPARE(dialog->progressLabel()->text(), QStringLiteral("1 gesendet, 1 ohne Antwort"));
        rig.shot(QStringLiteral("e2e-invoice-batch-send-failed"));
        rig.click(QStringLiteral("batch-send-retry"));
        // finished() already held before the retry, so running() is asked as well, and the label
        // below is polled until it counts both invoices.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->run()->finished() && !dialog->run()->running(), 10000);
        QTRY_COMPARE(dialog->progressLabel()->text(), QStringLiteral("2 Rechnungen gesendet"));
        rig.click(QStringLiteral("batch-send-done"));
        QTRY_VERIFY(!page->isSelecting());
        QVERIFY(page->selection().isEmpty());

        // This is the invoice that failed first, so its stored recipient shows that the retry got
        // through with the typed address.
        const QJsonObject sent = rig.service->store().invoices.value(ids.at(0));
        QCOMPARE(sent.value(QStringLiteral("latestEmailDelivery"))
                     .toObject()
                     .value(QStringLiteral("recipientEmail")),
                 QJsonValue(QStringLiteral("buchhaltung@stoerung.example")));
    }
};

QTEST_MAIN(TestInvoiceBatchJourneys)
#include "tst_invoice_batch_journeys.moc"

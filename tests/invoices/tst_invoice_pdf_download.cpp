#include "core/app_controller.h"
#include "core/clock.h"
#include "documents/document_files.h"
#include "documents/pdf_files.h"
#include "invoices/invoice_pdf_download.h"
#include "kit/snack_messenger.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/test_look.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <zip.h>

using namespace torvana;
using namespace torvana::test;

namespace {

// The id inside the bytes makes each answer distinct, so a test can tell which invoice ended up in
// which file.
QByteArray pdfOf(qint64 id)
{
    return QByteArrayLiteral("%PDF-1.4\n% invoice ") + QByteArray::number(id) +
           QByteArrayLiteral("\n%%EOF\n");
}

// An undefined number leaves the key out, whereas a JSON null is stored as null.
QJsonObject pdfInvoice(qint64 id, const QJsonValue &number)
{
    QJsonObject map{{QStringLiteral("id"), id}, {QStringLiteral("status"), QStringLiteral("SENT")}};
    if (!number.isUndefined())
        map.insert(QStringLiteral("invoiceNumber"), number);
    return map;
}

// The entries of a ZIP archive in order, each with its bytes and Unix mode.
struct ZipContent
{
    QStringList names;
    QList<QByteArray> bytes;
    QList<quint32> modes;
};

// Returns empty content when the archive can't be opened, so the caller's comparisons fail instead
// of the helper.
ZipContent readZip(const QByteArray &archiveBytes)
{
    ZipContent content;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. The source only points into archiveBytes, which
    // must stay alive until the archive is closed.
    zip_source_t *source =
        zip_source_buffer_create(archiveBytes.constData(), zip_uint64_t(archiveBytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        // A successful open hands the source to the archive, and zip_close() releases it. After a
        // failed open it still belongs to this function.
        if (source)
            zip_source_free(source);
        return content;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        content.names.append(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS)));
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        content.bytes.append(data);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        // The upper 16 bits of the attributes hold the Unix mode, and the mask drops the file
        // type: 0100644 becomes 0644.
        content.modes.append((attributes >> 16) & 0777);
    }
    zip_close(archive);
    return content;
}

} // namespace

class InvoicePdfDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    // When a check fails here, QtTest runs none of the test functions, so init() never empties a
    // folder outside the temp directory.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Each test empties the documents folder: it must be this program's own, never one that
        // a program running beside it (or the user) saves into.
        QVERIFY(documentFilesFolder().startsWith(QDir::tempPath() + QLatin1Char('/')));
        applyTestLook();
        // A minute is long enough that no snack expires before snacks() reads it.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        // The ZIP is named after the current day, so the fixed clock gives
        // Rechnungen_2026-03-10.zip on any date.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }

    void init()
    {
        QDir(documentFilesFolder()).removeRecursively();
        m_opened.clear();
        setDocumentFileOpenerForTesting([this](const QString &path) {
            m_opened.append(path);
            return true;
        });
        m_rig = std::make_unique<ControllerRig>();
        m_rig->serveCompanies(QJsonArray{company(1, QStringLiteral("Tischlerei Holz"))});
        m_rig->signIn();
        m_rig->service.on(QStringLiteral("GET"), QStringLiteral("/api/invoices/:id/pdf"),
                          [](const StandInService::Request &request) {
                              // Splitting "/api/invoices/4/pdf" at the slashes gives an empty
                              // section 0, then "api", "invoices" and "4", so the id is section 3.
                              const qint64 id = request.path.section(QLatin1Char('/'), 3, 3).toLongLong();
                              StandInService::Answer answer;
                              answer.body = pdfOf(id);
                              answer.contentType = "application/pdf";
                              return answer;
                          });
        m_page = std::make_unique<QWidget>();
        m_page->resize(800, 600);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    // The empty opener drops the lambda that captured this fixture.
    void cleanup()
    {
        m_page.reset();
        m_rig.reset();
        setDocumentFileOpenerForTesting({});
    }

    void missingText_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{"RE-1"} << "RE-1 fehlt";
        QTest::newRow("two") << QStringList{"RE-1", "RE-2"} << "RE-1 und RE-2 fehlen";
        // Only the first two names are spelled out. With four missing, the other 4 - 2 = 2 are
        // counted.
        QTest::newRow("four") << QStringList{"RE-1", "RE-2", "RE-3", "RE-4"}
                              << "RE-1, RE-2 und 2 weitere fehlen";
    }

    void missingText()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QCOMPARE(batchMissingText(names), text);
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("names");
        // The slash turns into an underscore, so both labels lead to 2025_1 and the second one
        // needs a suffix.
        QTest::newRow("slash and underscore")
            << QStringList{"2025/1", "2025_1"} << QStringList{"2025_1.pdf", "2025_1-2.pdf"};
        QTest::newRow("three alike") << QStringList{"N", "N", "N"}
                                     << QStringList{"N.pdf", "N-2.pdf", "N-3.pdf"};
        QTest::newRow("no way out") << QStringList{"../../etc/passwd"} << QStringList{"_._etc_passwd.pdf"};
        const QString longStart(130, QLatin1Char('7'));
        // The whole name is held to 120 characters. The first keeps 116 digits plus ".pdf"; the
        // others give up two more digits for "-2" or "-3", so 114 + 2 + 4 is again 120.
        QTest::newRow("long numbers sharing their start")
            << QStringList{longStart + "1", longStart + "2", longStart + "3"}
            << QStringList{QString(116, QLatin1Char('7')) + ".pdf", QString(114, QLatin1Char('7')) + "-2.pdf",
                           QString(114, QLatin1Char('7')) + "-3.pdf"};
        // The trailing dot is dropped, so "CON." collides with "CON" after both got their
        // underscore.
        QTest::newRow("device names") << QStringList{"CON", "CON."} << QStringList{"_CON.pdf", "_CON-2.pdf"};
        // Unpacked on Windows these would be one file.
        QTest::newRow("differing in case only")
            << QStringList{"re-2026-1", "RE-2026-1", "Re-2026-1"}
            << QStringList{"re-2026-1.pdf", "RE-2026-1-2.pdf", "Re-2026-1-3.pdf"};
        // Comparing names without regard to case has to reach beyond ASCII: Ü and ü count as the
        // same letter.
        QTest::newRow("umlaut in other case")
            << QStringList{"Büro", "BÜRO"} << QStringList{"Büro.pdf", "BÜRO-2.pdf"};
    }

    void uniqueNames()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, names);
        // The set is shared by all calls of one row, and the loop never adds to it. The function
        // itself has to record each name it hands out.
        QSet<QString> taken;
        QStringList made;
        for (const QString &label : labels)
            made.append(uniqueBulkPdfName(label, taken));
        QCOMPARE(made, names);
        for (const QString &name : made)
            QVERIFY(!name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')));
    }

    // The route for invoice 4 is added after the general one from init() and has to win over it.
    void fiveInvoicesBecomeOneZipWithTheMissingOneNamed()
    {
        // Two invoices share a number; one PDF cannot be fetched; two drafts were left out.
        m_rig->service.on(QStringLiteral("GET"), QStringLiteral("/api/invoices/4/pdf"),
                          StandInService::error(500, QJsonObject{{"message", "Speicher nicht erreichbar"}}));
        const QList<QJsonObject> invoices{pdfInvoice(1, "RE-2026/001"), pdfInvoice(2, "RE-2026_001"),
                                          pdfInvoice(3, QJsonValue::Null), pdfInvoice(4, "RE-2026-004"),
                                          pdfInvoice(5, "RE-2026-005")};
        QList<std::pair<int, int>> progress;
        await(downloadInvoicePdfs(
            m_page.get(), *m_rig->controller, invoices,
            [&progress](int done, int total) {
                progress.append({done, total});
            },
            2, true));

        // The failed fourth invoice counts as done too, so the progress still reaches 5 of 5.
        QCOMPARE(progress, (QList<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
        // One request at a time, in the order of the selection.
        QStringList paths;
        for (const auto &request : m_rig->service.requests())
            if (request.path.endsWith(QStringLiteral("/pdf")))
                paths.append(request.path);
        QCOMPARE(paths, (QStringList{"/api/invoices/1/pdf", "/api/invoices/2/pdf", "/api/invoices/3/pdf",
                                     "/api/invoices/4/pdf", "/api/invoices/5/pdf"}));

        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(QFileInfo(m_opened.first()).fileName(), QStringLiteral("Rechnungen_2026-03-10.zip"));
        QFile file(m_opened.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray archive = file.readAll();
        const ZipContent content = readZip(archive);
        // The first two numbers differ only in slash and underscore and are told apart by "-2". A
        // null number falls back to "Rechnung", and invoice 4 leaves no entry.
        QCOMPARE(content.names,
                 (QStringList{"RE-2026_001.pdf", "RE-2026_001-2.pdf", "Rechnung.pdf", "RE-2026-005.pdf"}));
        QCOMPARE(content.bytes, (QList<QByteArray>{pdfOf(1), pdfOf(2), pdfOf(3), pdfOf(5)}));
        QCOMPARE(content.modes, (QList<quint32>{0644, 0644, 0644, 0644}));

        // Where unzip is installed, its own integrity test gives a second opinion besides libzip.
        // Elsewhere this step is skipped.
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (!unzip.isEmpty()) {
            QProcess check;
            check.start(unzip, {QStringLiteral("-t"), m_opened.first()});
            QVERIFY(check.waitForFinished(10000));
            QCOMPARE(check.exitCode(), 0);
        }

        // Five requested minus one failure gives "4 von 5". The two left out come from the call's
        // 2, and its true selects the word "Entwürfe".
        QCOMPARE(snacks(),
                 QStringList{QString::fromUtf8(
                     "4 von 5 heruntergeladen, RE-2026-004 fehlt. 2 Entwürfe ohne PDF übersprungen.")});
        QCOMPARE(SnackMessenger::of(m_page.get())->current()->severity, FeedbackSeverity::warning);
    }

    // A single invoice is opened as a plain PDF named after its number, with no ZIP around it.
    // With false as the last argument, the one left out is called "Rechnung" rather than
    // "Entwurf".
    void oneInvoiceOpensItsPdf()
    {
        await(downloadInvoicePdfs(m_page.get(), *m_rig->controller, {pdfInvoice(7, "RE-7")}, {}, 1, false));
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(QFileInfo(m_opened.first()).fileName(), QStringLiteral("RE-7.pdf"));
        QFile file(m_opened.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pdfOf(7));
        QCOMPARE(snacks(), QStringList{"1 Rechnung heruntergeladen. 1 Rechnung ohne PDF übersprungen."});
    }

    void nothingFetchedIsAnError_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("fallbackOnly");
        QTest::newRow("one: the failure's own words") << 1 << false;
        QTest::newRow("several: one sentence") << 3 << true;
    }

    void nothingFetchedIsAnError()
    {
        QFETCH(int, count);
        QFETCH(bool, fallbackOnly);
        // Registering the same pattern again has to replace the answer set up in init().
        m_rig->service.on(QStringLiteral("GET"), QStringLiteral("/api/invoices/:id/pdf"),
                          StandInService::error(503));
        QList<QJsonObject> invoices;
        for (int i = 1; i <= count; ++i)
            invoices.append(pdfInvoice(i, QStringLiteral("RE-%1").arg(i)));
        await(downloadInvoicePdfs(m_page.get(), *m_rig->controller, invoices, {}, 2, true));
        QVERIFY(m_opened.isEmpty());
        const QStringList shown = snacks();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(SnackMessenger::of(m_page.get())->current()->severity, FeedbackSeverity::error);
        if (fallbackOnly) {
            QCOMPARE(shown.first(), QStringLiteral("PDFs konnten nicht heruntergeladen werden."));
        } else {
            // A lone failure keeps its specific reason, so the general sentence must not appear.
            // The two skipped invoices go unmentioned because nothing was downloaded.
            QVERIFY(!shown.first().isEmpty());
            QVERIFY(shown.first() != QStringLiteral("PDF konnte nicht heruntergeladen werden."));
            QVERIFY(!shown.first().contains(QStringLiteral("übersprungen")));
        }
    }

    void unwrittenFileShowsNoSuccess()
    {
        setDocumentFileOpenerForTesting({});
        // The documents folder cannot be created: a file stands where it should be.
        QDir().mkpath(QFileInfo(documentFilesFolder()).absolutePath());
        // init() has removed the folder, so its path is free for a plain file of the same name.
        QFile blocker(documentFilesFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        await(downloadInvoicePdfs(m_page.get(), *m_rig->controller,
                                  {pdfInvoice(1, "RE-1"), pdfInvoice(2, "RE-2")}, {}, 0, false));
        // Success texts end the count with "heruntergeladen." and its full stop, as in "1 Rechnung
        // heruntergeladen.", so that is what must be absent.
        for (const QString &text : snacks())
            QVERIFY2(!text.contains(QStringLiteral("heruntergeladen.")), qPrintable(text));
        // init() only clears a directory. A file left here would keep the folder from being
        // created in later tests.
        QFile::remove(documentFilesFolder());
    }

private:
    // Lists the shown message first and then the queued ones, so a list of one also proves that
    // nothing else is waiting.
    QStringList snacks() const
    {
        QStringList messages;
        auto *messenger = SnackMessenger::of(m_page.get());
        if (messenger->current())
            messages << messenger->current()->message;
        for (const AppNotice &notice : messenger->waiting())
            messages << notice.message;
        return messages;
    }

    std::unique_ptr<ControllerRig> m_rig;
    std::unique_ptr<QWidget> m_page;
    // Paths passed to the recording opener, in order; init() clears them before each test.
    QStringList m_opened;
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(InvoicePdfDownloadTest)
#include "tst_invoice_pdf_download.moc"

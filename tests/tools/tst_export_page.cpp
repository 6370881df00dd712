#include "core/clock.h"
#include "documents/document_files.h"
#include "documents/zip_archive.h"
#include "kit/app_choice_card.h"
#include "kit/app_text_field.h"
#include "kit/app_value_row.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "kit/tools_status_note.h"
#include "support/accessibility_events.h"
#include "support/await.h"
#include "support/readable_texts.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"
#include "tools/export_page.h"
#include "tools/export_rules.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace torvana;
using namespace torvana::test;

namespace {

// The invoice number follows from the id, so id 20 gives RE-20. Status and date decide whether an
// invoice is counted and which year it adds to the choice.
QJsonObject exportTestInvoice(qint64 id, const QString &status, const QString &date)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("invoiceDate"), date},
                       {QStringLiteral("invoiceNumber"), QStringLiteral("RE-%1").arg(id)}};
}

QByteArray exportTestPdf(const QString &number)
{
    // Only the opening and closing marks of a PDF, which is enough for tests that look at the
    // first bytes. The number makes each entry's content different.
    return QByteArrayLiteral("%PDF-1.4\n% ") + number.toUtf8() + QByteArrayLiteral("\n%%EOF\n");
}

// The entries of a ZIP file on disk, read with libzip.
QList<std::pair<QString, QByteArray>> exportTestZipEntries(const QString &path)
{
    // Entries keep the order of the archive, so the first one here is the first one packed.
    QList<std::pair<QString, QByteArray>> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty list, and the caller's comparison of the
    // size then fails.
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // Sized from the entry's uncompressed length and left uninitialized, since the read below
        // fills it.
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        // libzip owns the name, which is valid only while the archive is open, so it is copied
        // before zip_close.
        entries.append({QString::fromUtf8(stat.name), data});
    }
    zip_close(archive);
    return entries;
}

// The vCards of a file: each card's properties by name.
QList<QMap<QString, QString>> exportTestVcards(const QByteArray &bytes)
{
    // Lines in front of the first BEGIN:VCARD are ignored, and a property that a card repeats
    // keeps its last value.
    QList<QMap<QString, QString>> cards;
    for (const QString &line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // The key is everything before the first colon, parameters included, as in
        // "EMAIL;TYPE=INTERNET"; later colons stay in the value. Escapes such as a backslash
        // before a comma are left as they are.
        if (line == QLatin1String("BEGIN:VCARD"))
            cards.append(QMap<QString, QString>());
        else if (!cards.isEmpty() && line != QLatin1String("END:VCARD"))
            cards.last().insert(line.section(QLatin1Char(':'), 0, 0), line.section(QLatin1Char(':'), 1));
    }
    return cards;
}

// Two companies (the first listed twice), company 7 selected; each company's lists answer
// after its own delay, so a test can let an older scope's answer arrive last.
struct ExportPageRig : ShellWindowRig
{
    // A test may still replace the answers set here, but those that the first load needs have to
    // be in place before open().
    ExportPageRig()
    {
        // Comes before the page is created, so that the page is built with the theme and without
        // animation.
        applyTestLook();
        // The year 2024 becomes the page's preset, and the years on offer are counted from it, so
        // the expected texts do not depend on the day of the run.
        Clock::setNowForTesting(QDateTime(QDate(2024, 6, 10), QTime(9, 0)));
        rig.serveCompanies(QJsonArray{company(7, QStringLiteral("Tischlerei Holz")),
                                      company(8, QStringLiteral("Bäckerei Korn")),
                                      company(7, QStringLiteral("Tischlerei Holz"))});
        rig.signIn();
        // The handler reads slowSevenMs anew for each request, so a test can slow company 7 down
        // after the page has loaded.
        rig.service.on(GET, QStringLiteral("/api/invoices"), [this](const StandInService::Request &request) {
            const QString companyId = request.queryValue(QStringLiteral("companyId"));
            QJsonArray items;
            // Requests without a company, as for all companies, get the long list too. For 2024 it
            // holds three countable invoices: ids 1 to 3. The draft of 2019 only adds a year to
            // choose, 1999 is out of range, and the last date is unreadable.
            if (companyId != QLatin1String("8")) {
                items =
                    QJsonArray{exportTestInvoice(1, QStringLiteral("SENT"), QStringLiteral("2024-02-01")),
                               exportTestInvoice(2, QStringLiteral("PAID"), QStringLiteral("2024-03-05")),
                               exportTestInvoice(3, QStringLiteral("OVERDUE"), QStringLiteral("2024-12-31")),
                               exportTestInvoice(4, QStringLiteral("DRAFT"), QStringLiteral("2024-05-01")),
                               exportTestInvoice(5, QStringLiteral("DRAFT"), QStringLiteral("2019-05-01")),
                               exportTestInvoice(6, QStringLiteral("PAID"), QStringLiteral("1999-12-01")),
                               exportTestInvoice(9, QStringLiteral("PAID"), QStringLiteral("kein Datum"))};
            } else {
                items =
                    QJsonArray{exportTestInvoice(20, QStringLiteral("SENT"), QStringLiteral("2024-01-15"))};
            }
            StandInService::Answer answer = StandInService::json(torvana::test::page(items));
            // Only a request that names company 7 is delayed; the scope for all companies answers
            // at once.
            answer.delayMs = companyId == QLatin1String("7") ? slowSevenMs : 0;
            return answer;
        });
        // Company 8 has 5 customers and every other scope 2, so a count on the page tells whose
        // answer it shows. This answer has no delay.
        rig.service.on(GET, QStringLiteral("/api/customers"), [](const StandInService::Request &request) {
            const int count = request.queryValue(QStringLiteral("companyId")) == QLatin1String("8") ? 5 : 2;
            return StandInService::json(torvana::test::page(documents(count)));
        });
    }

    // The fixed time is set through a static call and would otherwise stay in force for the tests
    // that follow.
    ~ExportPageRig() { Clock::setNowForTesting(std::nullopt); }

    // Returns once the first figures are in, so tests start from a settled page.
    void open(QSize size = QSize(900, 1100))
    {
        exportPage = new ExportPage(*rig.controller);
        showPage(exportPage, size);
        // On a timeout the macro returns from open() only; the test itself goes on with the
        // failure recorded.
        QTRY_VERIFY(!exportPage->isLoading());
    }

    // The row has to exist, since the lookup's result is used without a check.
    QString value(const QString &rowKey) const { return key<AppValueRow>(rowKey)->valueWidget()->text(); }

    // Gives null as long as no such note is shown; tests use that both to wait for a note and to
    // check that there is none.
    ToolsStatusNote *note(const QString &noteKey) const { return key<ToolsStatusNote>(noteKey); }

    // Records the snacks the window shows from now on.
    void recordSnacks()
    {
        // The window is the connection's context object, so the connection ends when the window
        // goes.
        QObject::connect(SnackMessenger::of(window.get()), &SnackMessenger::noticeShown, window.get(),
                         [this](const AppNotice &notice) { snacks << notice.message; });
    }

    // Milliseconds by which invoice lists for company 7 are held back; 0 answers at once.
    int slowSevenMs = 0;
    ExportPage *exportPage = nullptr;
    // Stays empty until recordSnacks() has been called.
    QStringList snacks;
};

} // namespace

// Tests that need the page build their own rig, so the window, the service's log and the page's
// state start afresh each time; only the home folder and the list of opened files belong to the
// class.
class TestExportPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Saved files land in a home of this test's own, so parallel tests never share them.
        qputenv("HOME", m_home.path().toLocal8Bit());
        // Sends Qt's standard locations to its separate test folders, so no real user folder is
        // touched. It has to happen before init() first asks for the documents folder.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        // failedSaveIsReportedOnce() puts a plain file where the folder belongs. This call removes
        // such a leftover, and the next one removes a real folder with its contents.
        QFile::remove(documentFilesFolder());
        QDir(documentFilesFolder()).removeRecursively();
        m_opened.clear();
        // Records the path instead of starting a desktop program. Returning true reports the file
        // as opened, which leads to the wording "gespeichert und geöffnet".
        setDocumentFileOpenerForTesting([this](const QString &path) {
            m_opened.append(path);
            return true;
        });
    }

    // The recorder captures this object, so it is taken away after each test; that also covers the
    // test that installs its own.
    void cleanup() { setDocumentFileOpenerForTesting({}); }

    // In the year column 0 stands for no valid year. The range runs from 2000 to 2100 with both
    // ends included, blanks around the number are ignored, and any other character makes the text
    // invalid.
    void yearValidation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::newRow("1999") << "1999" << 0;
        QTest::newRow("2000") << "2000" << 2000;
        QTest::newRow("2100") << "2100" << 2100;
        QTest::newRow("2101") << "2101" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blanks around") << " 2024 " << 2024;
        QTest::newRow("letters") << "20a4" << 0;
        QTest::newRow("sign") << "-2024" << 0;
    }

    void yearValidation()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        QCOMPARE(exportArchiveYear(text).value_or(0), year);
    }

    // The names are formed with company 3 as the selected one, so a 3 in a name shows that the
    // selection was used.
    void fileNames_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("vcard");
        QTest::newRow("all") << "all"
                             << "rechnungen-2024.zip"
                             << "kunden.vcf";
        // "selected" is resolved to the company's number, so the file name does not depend on
        // which company is active later.
        QTest::newRow("selected") << "selected"
                                  << "rechnungen-2024-unternehmen-3.zip"
                                  << "kunden-unternehmen-3.vcf";
        QTest::newRow("company 7") << "company:7"
                                   << "rechnungen-2024-unternehmen-7.zip"
                                   << "kunden-unternehmen-7.vcf";
        // A company id that is no number gives no company, and the names are then those for all
        // companies.
        QTest::newRow("not a company") << "company:x"
                                       << "rechnungen-2024.zip"
                                       << "kunden.vcf";
    }

    void fileNames()
    {
        QFETCH(QString, scope);
        QFETCH(QString, archive);
        QFETCH(QString, vcard);
        const std::optional<qint64> companyId = exportScopeCompanyId(scope, qint64(3));
        QCOMPARE(invoiceArchiveFileName(2024, companyId), archive);
        QCOMPARE(customerVcardFileName(companyId), vcard);
    }

    void countsAndChipsFromTheInvoices()
    {
        // The set mixes what counts for a year with what does not: drafts, years just outside the
        // range, an empty date, and a date with a time late on the last day of the year.
        const QList<QJsonObject> invoices{exportTestInvoice(1, "SENT", "2024-02-01"),
                                          exportTestInvoice(2, "DRAFT", "2024-03-01"),
                                          exportTestInvoice(3, "PAID", "2024-12-31T23:30:00"),
                                          exportTestInvoice(4, "DRAFT", "2019-01-01"),
                                          exportTestInvoice(5, "PAID", "1999-01-01"),
                                          exportTestInvoice(6, "PAID", "2101-01-01"),
                                          exportTestInvoice(7, "PAID", "")};
        // Ids 1 and 3 count. The draft does not, and the time 23:30 does not push 31 December into
        // the next year.
        QCOMPARE(exportableInvoiceCount(invoices, 2024), 2);
        // The year is known only from a draft, so it can be chosen but has nothing to export.
        QCOMPARE(exportableInvoiceCount(invoices, 2019), 0);
        QCOMPARE(exportableInvoiceCount(invoices, std::nullopt), 0);
        // Next year down to two years back are always offered: 2025 to 2022. 2019 comes from the
        // draft, while 1999 and 2101 lie outside the range; the list has no duplicates and runs
        // from new to old.
        QCOMPARE(exportYearOptions(invoices, 2024), (QList<int>{2025, 2024, 2023, 2022, 2019}));
        // Next year would be 2101, which is out of range, so three years remain.
        QCOMPARE(exportYearOptions({}, 2100), (QList<int>{2100, 2099, 2098}));
        QCOMPARE(exportInvoiceCountText(1), QStringLiteral("1 Rechnung"));
        QCOMPARE(exportInvoiceCountText(0), QStringLiteral("0 Rechnungen"));
        QCOMPARE(exportCustomerCountText(1), QStringLiteral("1 Kunde"));
        QCOMPARE(exportCustomerCountText(12), QStringLiteral("12 Kunden"));
    }

    void scopeSheetOffersEachCompanyOnce()
    {
        // Both companies are listed twice, and the last entry has its id as text and no name.
        const QList<QJsonObject> companies{company(7, "Tischlerei Holz"), company(8, "Bäckerei Korn"),
                                           company(7, "Tischlerei Holz"), company(8, "Bäckerei Korn"),
                                           QJsonObject{{"id", "9"}}};
        // Company 7 is the selected one and therefore appears as "selected" only, not again as
        // "company:7". The id "9" is accepted although it is a text.
        const QList<ExportScopeOption> options = exportScopeOptions(qint64(7), companies.first(), companies);
        QStringList values;
        for (const ExportScopeOption &option : options)
            values.append(option.value);
        QCOMPARE(values, (QStringList{"all", "selected", "company:8", "company:9"}));
        QCOMPARE(options.at(1).title, QStringLiteral("Tischlerei Holz"));
        QCOMPARE(options.at(1).subtitle, QStringLiteral("Aktives Unternehmen"));
        // A company without a name gets a general title instead of an empty line.
        QCOMPARE(options.at(3).title, QStringLiteral("Unternehmen"));
        // Without a selection and without companies, the choice of all companies is still there.
        QCOMPARE(exportScopeOptions(std::nullopt, std::nullopt, {}).size(), 1);
        QCOMPARE(exportScopeLabel(std::nullopt, companies, std::nullopt), QStringLiteral("Alle Unternehmen"));
        QCOMPARE(exportScopeLabel(qint64(8), companies, std::nullopt), QStringLiteral("Bäckerei Korn"));
        // An id that no known company matches gets a general label.
        QCOMPARE(exportScopeLabel(qint64(5), {}, std::nullopt), QStringLiteral("Ausgewähltes Unternehmen"));
    }

    void showsTheCountsOfTheActiveCompany()
    {
        ExportPageRig page;
        page.open();
        // The page starts with the active company, not with all companies.
        QCOMPARE(page.exportPage->scope(), QStringLiteral("selected"));
        QCOMPARE(page.key<TextLabel>("export-company-label")->text(), QStringLiteral("Tischlerei Holz"));
        QCOMPARE(page.key<QWidget>("export-company")->accessibleName(),
                 QStringLiteral("Unternehmen: Tischlerei Holz, aktiv"));
        // Three of the seven invoices served: the one sent, the one paid and the one overdue in
        // 2024.
        QCOMPARE(page.value("export-invoices-count"), QStringLiteral("3 Rechnungen"));
        QCOMPARE(page.value("export-customers-count"), QStringLiteral("2 Kunden"));
        QCOMPARE(page.rig.service.requests(GET, "/api/invoices").first().queryValue("companyId"),
                 QStringLiteral("7"));
        // 2025 to 2022 always, 2019 from a draft; 1999 lies outside.
        for (int year : {2025, 2024, 2023, 2022, 2019})
            QVERIFY2(page.key<QAbstractButton>(QStringLiteral("export-year-%1").arg(year)),
                     qPrintable(QString::number(year)));
        QVERIFY(!page.key<QAbstractButton>("export-year-1999"));
        QVERIFY(page.key<QAbstractButton>("export-year-2024")->isChecked());

        // A rebuilt row shows its buttons a turn of the event loop later: tap once it shows.
        QTRY_VERIFY(page.key<QAbstractButton>("export-year-2019")->isVisible());
        // The chip fills the text field, moves the mark and updates the count together. 2019 has
        // only a draft, so the count drops to 0.
        page.tap("export-year-2019");
        QCOMPARE(kitFieldText(page), QStringLiteral("2019"));
        QVERIFY(page.key<QAbstractButton>("export-year-2019")->isChecked());
        QVERIFY(!page.key<QAbstractButton>("export-year-2024")->isChecked());
        QCOMPARE(page.value("export-invoices-count"), QStringLiteral("0 Rechnungen"));
        saveScreenshot(page.window.get(), QStringLiteral("export-page"));
    }

    // The shown column is what is left in the field after typing, since the field itself filters
    // the keys.
    void invalidYearSendsNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1999") << "1999"
                              << "1999";
        QTest::newRow("2101") << "2101"
                              << "2101";
        QTest::newRow("empty") << ""
                               << "";
        // The letters are dropped, which leaves 2, 0, 2, 4 and 5; the fifth digit no longer fits,
        // so 2024 remains.
        QTest::newRow("letters are not taken, five digits cut to four") << "2a0b2c4d5"
                                                                        << "2024";
    }

    void invalidYearSendsNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ExportPageRig page;
        page.open();
        QLineEdit *year = page.key<AppTextField>("export-year")->lineEdit();
        // The preset year is deleted on its own, because the row with an empty text types nothing
        // that could replace the selection.
        year->selectAll();
        QTest::keyClick(year, Qt::Key_Backspace);
        QTest::keyClicks(year, typed);
        QCOMPARE(year->text(), shown);
        // The row with letters ends in a valid year, so the error checks below do not apply to it.
        if (shown == QLatin1String("2024"))
            return;
        QCOMPARE(page.key<AppTextField>("export-year")->shownError(),
                 QStringLiteral("Bitte ein Jahr zwischen 2000 und 2100 eingeben."));
        QCOMPARE(page.value("export-invoices-count"), QStringLiteral("Bitte Jahr prüfen"));
        // The button stays usable with a wrong year; the tap then explains the problem in a note.
        QVERIFY(page.key<QPushButton>("export-invoices")->isEnabled());
        page.tap("export-invoices");
        QTRY_VERIFY(page.note("export-invoices-status"));
        QCOMPARE(page.note("export-invoices-status")->titleLabel()->text(), QStringLiteral("Jahr prüfen"));
        QCOMPARE(page.note("export-invoices-status")->messageLabel()->text(),
                 QStringLiteral("Bitte ein gültiges Jahr zwischen 2000 und 2100 eingeben."));
        // The year is checked before anything is sent, so the service sees no export request.
        QCOMPARE(page.rig.count(GET, "/api/invoices/export/year"), 0);
    }

    // Follows one export from the tap to the file on disk: the busy state, the query, the file's
    // name and content, and the closing note.
    void archiveOfCompanySevenIsSavedAndOpened()
    {
        ExportPageRig page;
        // A real archive, so that the saved file can be opened and read with libzip afterwards.
        const QByteArray zip = zipArchive({{QStringLiteral("RE-1.pdf"), exportTestPdf("RE-1")},
                                           {QStringLiteral("RE-2.pdf"), exportTestPdf("RE-2")}});
        StandInService::Answer archive;
        archive.body = zip;
        archive.contentType = "application/zip";
        // The delay keeps the export running long enough for the busy state to be checked.
        page.rig.service.on(GET, QStringLiteral("/api/invoices/export/year"), archive.delayed(150));
        page.open();
        // Company 7 is already the active one, but this scope names it explicitly; the query and
        // the file name must both carry the 7.
        page.exportPage->chooseScope(QStringLiteral("company:7"));
        QTRY_VERIFY(!page.exportPage->isLoading());
        page.tap("export-invoices");
        QTRY_VERIFY(page.exportPage->isArchiveBusy());
        QCOMPARE(page.key<QPushButton>("export-invoices")->text(), QStringLiteral("Export läuft …"));
        QVERIFY(!page.key<QPushButton>("export-invoices")->isEnabled());
        QCOMPARE(page.note("export-invoices-status")->titleLabel()->text(),
                 QStringLiteral("Rechnungs-ZIP wird erstellt"));
        QVERIFY(page.note("export-invoices-status")->isBusy());
        QTRY_VERIFY(!page.exportPage->isArchiveBusy());

        const StandInService::Request request =
            page.rig.service.requests(GET, "/api/invoices/export/year").last();
        QCOMPARE(request.queryValue("year"), QStringLiteral("2024"));
        QCOMPARE(request.queryValue("companyId"), QStringLiteral("7"));
        // The opener ran exactly once, and its path is the saved file read below.
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(QFileInfo(m_opened.first()).fileName(), QStringLiteral("rechnungen-2024-unternehmen-7.zip"));
        const auto entries = exportTestZipEntries(m_opened.first());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).first, QStringLiteral("RE-1.pdf"));
        for (const auto &[name, bytes] : entries)
            QVERIFY2(bytes.startsWith("%PDF-"), qPrintable(name));
        ToolsStatusNote *note = page.note("export-invoices-status");
        QCOMPARE(note->tone(), ToolsNoteTone::success);
        QCOMPARE(note->titleLabel()->text(), QStringLiteral("Rechnungs-ZIP wurde gespeichert und geöffnet."));
        // Only the start of the message is compared; what follows the separator is left open.
        QVERIFY(
            note->messageLabel()->text().startsWith(QStringLiteral("rechnungen-2024-unternehmen-7.zip · ")));
        QCOMPARE(page.key<QPushButton>("export-invoices")->text(), QStringLiteral("Rechnungen exportieren"));
    }

    // Each note is read out once when it appears; refreshes of the page do not repeat it.
    void notesAreAnnouncedOnce()
    {
        ExportPageRig page;
        page.rig.service.on(
            GET, QStringLiteral("/api/customers/export/vcf"),
            StandInService::text(QStringLiteral("BEGIN:VCARD\r\nEND:VCARD\r\n"), 200, "text/vcard"));
        page.open();
        // Created after open(), so announcements made while the page loads are not among those
        // counted.
        AccessibilityEventLog events;
        page.tap("export-customers");
        QTRY_VERIFY(page.note("export-customers-status") &&
                    page.note("export-customers-status")->tone() == ToolsNoteTone::success);
        // One alert for the busy note and one for the result that takes its place.
        QTRY_COMPARE(events.allAlerts().size(), 2);
        // An alert joins title and message with a comma, which is why the next expected text has a
        // full stop followed by a comma.
        QCOMPARE(events.allAlerts().first(),
                 QStringLiteral("Kunden-VCF wird erstellt, Die Kontakte werden vorbereitet."));
        QVERIFY(events.allAlerts().last().startsWith(
            QStringLiteral("Kunden-VCF wurde gespeichert und geöffnet., kunden-unternehmen-7.vcf · ")));
        QLineEdit *year = page.key<QWidget>("export-year")->findChild<QLineEdit *>();
        year->setFocus();
        year->selectAll();
        // A new year makes the page refresh its figures while the success note is still showing.
        QTest::keyClicks(year, QStringLiteral("2023"));
        // Leaves time for a repeated alert to arrive; comparing at once would miss a late one.
        QTest::qWait(50);
        QCOMPARE(events.allAlerts().size(), 2);
    }

    void vcardsOfAllCompaniesReadBack()
    {
        ExportPageRig page;
        // The second card has a comma escaped with a backslash, to show that the file is saved
        // byte for byte and not rewritten.
        const QByteArray cards = QByteArrayLiteral(
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna "
            "Berger\r\nEMAIL;TYPE=INTERNET:anna@example.at\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Holz & Co\\, KG\r\nORG:Holz & Co\\, KG\r\nEND:VCARD\r\n");
        page.rig.service.on(GET, QStringLiteral("/api/customers/export/vcf"),
                            StandInService::text(QString::fromUtf8(cards), 200, "text/vcard"));
        page.open();
        page.exportPage->chooseScope(QStringLiteral("all"));
        QTRY_VERIFY(!page.exportPage->isLoading());
        QCOMPARE(page.key<TextLabel>("export-company-label")->text(), QStringLiteral("Alle Unternehmen"));
        // The mark for the active company has no meaning while all companies are chosen.
        QVERIFY(page.key<QWidget>("export-company-active")->isHidden());
        // All companies are asked for by leaving companyId out, not by sending it empty. The
        // export request below follows the same rule.
        QVERIFY(!page.rig.service.requests(GET, "/api/customers").last().query.hasQueryItem("companyId"));
        page.tap("export-customers");
        QTRY_VERIFY(page.note("export-customers-status") &&
                    page.note("export-customers-status")->tone() == ToolsNoteTone::success);
        QVERIFY(!page.rig.service.requests(GET, "/api/customers/export/vcf")
                     .last()
                     .query.hasQueryItem("companyId"));
        QCOMPARE(QFileInfo(m_opened.first()).fileName(), QStringLiteral("kunden.vcf"));
        // Read back from disk, so the check covers the saved file and not just the answer.
        QFile saved(m_opened.first());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QList<QMap<QString, QString>> read = exportTestVcards(saved.readAll());
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).value("FN"), QStringLiteral("Anna Berger"));
        QCOMPARE(read.at(1).value("ORG"), QStringLiteral("Holz & Co\\, KG"));
        QCOMPARE(page.note("export-customers-status")->titleLabel()->text(),
                 QStringLiteral("Kunden-VCF wurde gespeichert und geöffnet."));
    }

    // The save reports its own failure; the page adds no second report and no success.
    void failedSaveIsReportedOnce()
    {
        ExportPageRig page;
        page.rig.service.on(
            GET, QStringLiteral("/api/customers/export/vcf"),
            StandInService::text(QStringLiteral("BEGIN:VCARD\r\nEND:VCARD\r\n"), 200, "text/vcard"));
        page.open();
        page.recordSnacks();
        // A file where the folder should be: the save cannot succeed.
        QDir().mkpath(QFileInfo(documentFilesFolder()).absolutePath());
        // The parent folder has to exist, or this file could not be created and the save would not
        // be blocked.
        QFile blocker(documentFilesFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        page.tap("export-customers");
        // The request is part of the condition, because the page is also not busy before the
        // export has started.
        QTRY_VERIFY(page.rig.count(GET, QStringLiteral("/api/customers/export/vcf")) == 1 &&
                    !page.exportPage->isVcardBusy());
        QTRY_COMPARE(page.snacks.size(), 1);
        // Gives a second report time to appear before the count is checked again.
        QTest::qWait(50);
        // Removed before the remaining checks, since the first failing one leaves the test at
        // once.
        QFile::remove(documentFilesFolder());
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(page.snacks.size(), 1);
        QVERIFY(!page.note("export-customers-status"));
        // Searches the whole window, so a word of success anywhere on it fails the test.
        QVERIFY(!readableTexts(page.window.get()).join('\n').contains(QStringLiteral("gespeichert")));
        QCOMPARE(page.key<QPushButton>("export-customers")->text(), QStringLiteral("Kunden exportieren"));
    }

    // A file that the desktop could not open is named in the save's dialog; the page then
    // says it was saved, not that it was opened.
    void savedButNotOpenedSaysSo()
    {
        // Replaces the opener set by init(): the path is still recorded, but opening is reported
        // as failed.
        setDocumentFileOpenerForTesting([this](const QString &path) {
            m_opened.append(path);
            return false;
        });
        ExportPageRig page;
        page.rig.service.on(
            GET, QStringLiteral("/api/customers/export/vcf"),
            StandInService::text(QStringLiteral("BEGIN:VCARD\r\nEND:VCARD\r\n"), 200, "text/vcard"));
        page.open();
        page.tap("export-customers");
        QWidget *close = nullptr;
        // The pointer is assigned inside the awaited condition, so the loop ends with the button
        // found; the extra parentheses mark the assignment as intended.
        QTRY_VERIFY((close = page.window->findChild<QWidget *>(QStringLiteral("text-dialog-close"))));
        // The dialog is closed first; the export is expected to finish and show its note after
        // that.
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!page.exportPage->isVcardBusy());
        QTRY_VERIFY(page.note("export-customers-status"));
        ToolsStatusNote *note = page.note("export-customers-status");
        // The file is on disk, so the outcome still counts as a success; only the title no longer
        // speaks of opening.
        QCOMPARE(note->tone(), ToolsNoteTone::success);
        QCOMPARE(note->titleLabel()->text(), QStringLiteral("Kunden-VCF wurde gespeichert."));
        QVERIFY(note->messageLabel()->text().startsWith(QStringLiteral("kunden-unternehmen-7.vcf · ")));
        QVERIFY(!readableTexts(page.window.get()).join('\n').contains(QStringLiteral("geöffnet")));
    }

    void failedDownloadShowsTheServiceMessage()
    {
        ExportPageRig page;
        // The service's own message has to reach the note unchanged, under a title that comes from
        // the page.
        page.rig.service.on(
            GET, QStringLiteral("/api/invoices/export/year"),
            StandInService::error(404, QJsonObject{{"message", "Für 2024 gibt es keine Rechnungen."}}));
        page.open();
        page.tap("export-invoices");
        // The first half guards against the note not being there yet; the second waits until the
        // busy note has given way to the error.
        QTRY_VERIFY(page.note("export-invoices-status") &&
                    page.note("export-invoices-status")->tone() == ToolsNoteTone::error);
        QCOMPARE(page.note("export-invoices-status")->titleLabel()->text(),
                 QStringLiteral("Rechnungs-ZIP konnte nicht erstellt werden"));
        QCOMPARE(page.note("export-invoices-status")->messageLabel()->text(),
                 QStringLiteral("Für 2024 gibt es keine Rechnungen."));
        // A failed download leaves nothing to open, and the page is ready for another try.
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!page.exportPage->isArchiveBusy());
    }

    void staleScopeFiguresAreDroppedAndExportsFinish()
    {
        ExportPageRig page;
        page.open();
        // Company 7's lists now answer late; company 8's at once.
        page.slowSevenMs = 400;
        // With the log emptied, the first invoice request found below is the one for company 7 and
        // not the page's first load.
        page.rig.service.clearLog();
        // Both choices are made without returning to the event loop, so company 7's answer is
        // still outstanding when company 8 is chosen.
        page.exportPage->chooseScope(QStringLiteral("company:7"));
        page.exportPage->chooseScope(QStringLiteral("company:8"));
        QTRY_VERIFY(!page.exportPage->isLoading());
        // 1 invoice and 5 customers can only come from company 8; company 7 would show 3 and 2.
        QCOMPARE(page.value("export-invoices-count"), QStringLiteral("1 Rechnung"));
        QCOMPARE(page.value("export-customers-count"), QStringLiteral("5 Kunden"));
        // Longer than the 400 ms delay, so company 7's answer has had time to arrive before the
        // figures are compared again.
        QTest::qWait(600);
        // Shows that a request for company 7 did go out, without which the test would prove
        // nothing about late answers.
        QCOMPARE(page.rig.service.requests(GET, "/api/invoices").first().queryValue("companyId"),
                 QStringLiteral("7"));
        QCOMPARE(page.value("export-invoices-count"), QStringLiteral("1 Rechnung"));
        QCOMPARE(page.value("export-customers-count"), QStringLiteral("5 Kunden"));

        // An archive asked for company 8 arrives after the scope moved on: it is still saved
        // under company 8's name, and its note stays and tells so.
        StandInService::Answer archive;
        archive.body = zipArchive({{QStringLiteral("RE-20.pdf"), exportTestPdf("RE-20")}});
        archive.contentType = "application/zip";
        // 300 ms leave room to change the scope while the archive is still on its way.
        page.rig.service.on(GET, QStringLiteral("/api/invoices/export/year"), archive.delayed(300));
        page.tap("export-invoices");
        QTRY_VERIFY(page.exportPage->isArchiveBusy());
        // Changes the scope in the middle of the export; the busy note must survive the reload
        // this sets off.
        page.exportPage->chooseScope(QStringLiteral("all"));
        QTRY_VERIFY(page.note("export-invoices-status"));
        QCOMPARE(page.note("export-invoices-status")->titleLabel()->text(),
                 QStringLiteral("Rechnungs-ZIP wird erstellt"));
        QTRY_VERIFY(!page.exportPage->isArchiveBusy());
        QCOMPARE(m_opened.size(), 1);
        // The name belongs to the company that was chosen at the tap, not to the scope shown when
        // the answer arrives.
        QCOMPARE(QFileInfo(m_opened.first()).fileName(), QStringLiteral("rechnungen-2024-unternehmen-8.zip"));
        QTRY_VERIFY(page.note("export-invoices-status") &&
                    page.note("export-invoices-status")->tone() == ToolsNoteTone::success);
        QVERIFY(page.note("export-invoices-status")
                    ->messageLabel()
                    ->text()
                    .startsWith(QStringLiteral("rechnungen-2024-unternehmen-8.zip · ")));
        QCOMPARE(page.key<QPushButton>("export-invoices")->text(), QStringLiteral("Rechnungen exportieren"));
    }

    void pickingTheSameScopeLoadsNothing()
    {
        ExportPageRig page;
        page.open();
        // Taken after the first load, as the number that must not change when the same scope is
        // picked again.
        const int loads = page.rig.count(GET, "/api/invoices");
        page.tap("export-company");
        QTRY_VERIFY(page.key<AppChoiceCard>("export-company-company:8"));
        QVERIFY(page.key<AppChoiceCard>("export-company-selected")->isChosen());
        // All companies, the active one and company 8: company 7, listed twice by the service,
        // gets no card of its own.
        QCOMPARE(page.window->findChildren<AppChoiceCard *>().size(), 3);
        saveScreenshot(page.window.get(), QStringLiteral("export-scope-sheet"));
        page.tap("export-company-selected");
        QTRY_VERIFY(!page.key<AppChoiceCard>("export-company-selected"));
        // Leaves time for an unwanted request to reach the service before the count is compared.
        QTest::qWait(100);
        QCOMPARE(page.rig.count(GET, "/api/invoices"), loads);

        // The counterpart: a different scope does load, and company 8's 5 customers appear.
        page.tap("export-company");
        QTRY_VERIFY(page.key<AppChoiceCard>("export-company-company:8"));
        page.tap("export-company-company:8");
        QTRY_COMPARE(page.exportPage->scope(), QStringLiteral("company:8"));
        QTRY_COMPARE(page.value("export-customers-count"), QStringLiteral("5 Kunden"));
        QCOMPARE(page.key<TextLabel>("export-company-label")->text(), QStringLiteral("Bäckerei Korn"));
    }

    void failedFiguresKeepTheExportsUsable()
    {
        ExportPageRig page;
        page.open();
        // Set after open(), so the first load succeeds and only the reload for the new scope
        // fails.
        page.rig.service.on(
            GET, QStringLiteral("/api/customers"),
            StandInService::error(500, QJsonObject{{"message", "Datenbank nicht erreichbar"}}));
        page.exportPage->chooseScope(QStringLiteral("company:8"));
        QTRY_VERIFY(!page.exportPage->isLoading());
        ToolsStatusNote *note = page.key<ToolsStatusNote>("export-metrics-error");
        QVERIFY(note);
        QCOMPARE(note->titleLabel()->text(), QStringLiteral("Vorschau konnte nicht geladen werden"));
        // The service's message is added to a sentence saying that the exports still work.
        QCOMPARE(note->messageLabel()->text(),
                 QStringLiteral("Die Exporte bleiben verfügbar. Details: Datenbank nicht erreichbar"));
        // The row keeps the last count that was loaded, the 2 customers from before the change;
        // company 8 would have 5.
        QCOMPARE(page.value("export-customers-count"), QStringLiteral("2 Kunden"));
        QVERIFY(page.key<QPushButton>("export-customers")->isEnabled());
    }

private:
    // Reads the year through the field itself, so a test sees what a chip has written there.
    static QString kitFieldText(const ExportPageRig &page)
    {
        return page.key<AppTextField>("export-year")->text();
    }

    // Lives as long as the test object and deletes the folder with all saved files when that goes.
    QTemporaryDir m_home;
    // Paths handed to the opener in the order of the calls, emptied by init() before each test.
    QStringList m_opened;
};

// The set-up that QTEST_MAIN brings runs before the test object is made, so the application exists
// before any widget does.
QTEST_MAIN(TestExportPage)
#include "tst_export_page.moc"

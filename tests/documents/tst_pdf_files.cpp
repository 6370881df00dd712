/*
 * Takes PDF bytes and files through naming, decoding, saving, opening, previewing, sharing and
 * printing, and reads the results back. Two helpers paint sample PDFs in known colours, so tests
 * can judge rendered or printed pages by their pixels instead of comparing whole images. Saved
 * files go to a folder below a temporary home, which initTestCase must set up before anything is
 * written. Steps that wait for a user run as coroutines started without waiting, while the test
 * body clicks through the dialog or page and then checks that they ended.
 */
#include "core/api_error.h"
#include "core/state_error.h"
#include "documents/document_files.h"
#include "documents/document_preview_page.h"
#include "documents/pdf_files.h"
#include "kit/text_label.h"
#include "support/await.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonObject>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace torvana;
using torvana::test::ShellWindowRig;
using torvana::test::StandInService;

namespace {

// Rendering a PDF under the sanitizers on a busy machine can take seconds.
constexpr int kSlowWaitMs = 20000;

// Strong red stays far from white paper and from the blue mark, so near() can tell the three
// apart.
const QColor kFill(0xC0, 0x10, 0x20);

// A two-page A4 PDF: the first page filled red, the second with a line of text.
QByteArray samplePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The writer fills the byte array through this buffer, which has to be open for writing before
    // painting starts.
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point, so the 595 x 842 rectangle below covers a
    // whole A4 page. The page setup comes before the painter because starting to paint opens the
    // first page.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, 595, 842), kFill);
    writer.newPage();
    painter.drawText(QPointF(72, 72), QStringLiteral("Rechnung RE-15"));
    // Ending the painter finishes the PDF, so the bytes are complete when they are returned and
    // not only once the painter goes out of scope.
    painter.end();
    return bytes;
}

// Lies 176 away from the fill in red and 160 in blue, so with a tolerance below 24 no pixel can
// count as both colours.
const QColor kMark(0x10, 0x30, 0xC0);

// One page per size given in points, filled red with a blue square of 40 points in its
// top left corner: a print that shrinks or shifts the page moves the square.
QByteArray markedPdf(const QList<QSizeF> &pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    // A wide page is given as its upright size plus landscape orientation: 595 x 420 goes in as
    // 420 x 595 turned sideways, which is 595 wide again. The empty margins let the painting reach
    // the paper's edge.
    const auto layoutOf = [](const QSizeF &points) {
        const bool landscape = points.width() > points.height();
        return QPageLayout(QPageSize(landscape ? points.transposed() : points, QPageSize::Point),
                           landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    };
    // The first page opens with the painter, so its layout must be set before that.
    writer.setPageLayout(layoutOf(pages.first()));
    QPainter painter(&writer);
    for (int i = 0; i < pages.size(); ++i) {
        // A new layout takes effect with the next page, so it is set before newPage; the other way
        // round each page would get the size of the one before it.
        if (i > 0) {
            writer.setPageLayout(layoutOf(pages.at(i)));
            writer.newPage();
        }
        // The fill goes first, or it would cover the mark.
        painter.fillRect(QRectF(QPointF(0, 0), pages.at(i)), kFill);
        painter.fillRect(QRectF(0, 0, 40, 40), kMark);
    }
    painter.end();
    return bytes;
}

// Allows each channel to be off by up to 23, since rendering and colour conversion do not return
// exact values. For the fill's red channel of 192 that means 169 to 215.
bool near(const QColor &pixel, const QColor &color)
{
    return qAbs(pixel.red() - color.red()) < 24 && qAbs(pixel.green() - color.green()) < 24 &&
           qAbs(pixel.blue() - color.blue()) < 24;
}

// Looks at every third pixel in both directions, so one hit stands for about nine pixels. A 200 x
// 283 image gives 67 x 95 = 6365 samples; thresholds in the tests count samples, not pixels.
int countNear(const QImage &image, const QColor &color)
{
    int hits = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - color.red()) < 24 && qAbs(pixel.green() - color.green()) < 24 &&
                qAbs(pixel.blue() - color.blue()) < 24)
                ++hits;
        }
    }
    return hits;
}

// Keeps events running while it waits for Ready. A document that ends in an error never gets
// there, so the result is false after the full timeout.
bool waitReady(QPdfDocument *document)
{
    return QTest::qWaitFor([document] { return document->status() == QPdfDocument::Status::Ready; },
                           kSlowWaitMs);
}

} // namespace

class PdfFilesTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and removes its contents with it, so files saved by one
    // test remain for the next.
    QTemporaryDir m_home;
    // Asked for at each use instead of being stored, because the answer counts only after
    // initTestCase has moved the home folder.
    QString folder() const { return documentFilesFolder(); }

private slots:
    void initTestCase()
    {
        // Keep saved files out of the real documents folder.
        qputenv("HOME", m_home.path().toUtf8());
        // On Linux Qt reads the location of the documents folder from a file in the configuration
        // folder. Left alone, that file could still point to the real one.
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
        // A failure in initTestCase keeps Qt Test from running the test slots, so nothing is
        // written when the redirection did not work.
        QVERIFY(folder().startsWith(m_home.path()));
        test::applyTestLook();
    }

    // Runs after each test and each row. The openers installed below capture local variables by
    // reference, so one left in place would write to variables that no longer exist.
    void cleanup() { setDocumentFileOpenerForTesting({}); }

    void safeFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        // Each reserved character becomes one underscore and blanks inside stay, so the length
        // does not change here.
        QTest::newRow("reserved characters, blanks kept")
            << QStringLiteral("RE 1/2: \"Bau\"") << QStringLiteral("RE 1_2_ _Bau_");
        QTest::newRow("backslash, bar, question mark, star, angles")
            << QStringLiteral("a\\b|c?d*e<f>") << QStringLiteral("a_b_c_d_e_f_");
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("torvana-datei");
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc\x01") << QStringLiteral("a_b_c_");
        // Slashes turn into underscores and no pair of dots is left, so the result is a single
        // name and not a path.
        QTest::newRow("climbing up") << QStringLiteral("../../etc/passwd") << QStringLiteral("_._etc_passwd");
        QTest::newRow("leading dots") << QStringLiteral("..hidden.pdf") << QStringLiteral("hidden.pdf");
        QTest::newRow("only dots") << QStringLiteral("...") << QStringLiteral("torvana-datei");
        QTest::newRow("trimmed") << QStringLiteral("  RE-15  ") << QStringLiteral("RE-15");
        QTest::newRow("no extension added") << QStringLiteral("Bericht") << QStringLiteral("Bericht");
        // Names are limited to 120 characters and the cut takes from the stem: of 200 letters 116
        // remain, plus the four of ".pdf".
        QTest::newRow("long name keeps extension") << QString(200, QLatin1Char('x')) + QStringLiteral(".pdf")
                                                   << QString(116, QLatin1Char('x')) + QStringLiteral(".pdf");

        // Windows reserves names such as CON or LPT9 for devices, whatever their case and
        // extension. An underscore in front makes them ordinary names.
        QTest::newRow("device name") << QStringLiteral("CON") << QStringLiteral("_CON");
        QTest::newRow("device name in any case, with extension")
            << QStringLiteral("nul.pdf") << QStringLiteral("_nul.pdf");
        QTest::newRow("numbered device with two extensions")
            << QStringLiteral("Com1.tar.gz") << QStringLiteral("_Com1.tar.gz");
        QTest::newRow("printer port") << QStringLiteral("LPT9") << QStringLiteral("_LPT9");
        // The blank before the dot does not hide the device name, so the part compared has to be
        // trimmed first.
        QTest::newRow("device name before a blank")
            << QStringLiteral("aux .txt") << QStringLiteral("_aux .txt");
        QTest::newRow("not a device: longer") << QStringLiteral("CONTO.pdf") << QStringLiteral("CONTO.pdf");
        QTest::newRow("not a device: port zero") << QStringLiteral("COM0") << QStringLiteral("COM0");
        // Removing the first dot uncovers a blank and then another dot, so one pass for dots and
        // one for blanks would not be enough.
        QTest::newRow("dot behind a leading blank") << QStringLiteral(". .x") << QStringLiteral("x");
        QTest::newRow("trailing dot") << QStringLiteral("RE 15.") << QStringLiteral("RE 15");
        QTest::newRow("trailing dots and blanks") << QStringLiteral("RE 15 . .") << QStringLiteral("RE 15");
        // The device check has to come after trailing dots are dropped; before that, "PRN." would
        // not yet have its final form.
        QTest::newRow("device name left after the trailing dot")
            << QStringLiteral("PRN.") << QStringLiteral("_PRN");
        // The long ending is not kept as an extension here: the cut at 120 leaves 119 letters and
        // a dot, and that dot is then dropped as well.
        QTest::newRow("cut name ends in a dot")
            << QString(119, QLatin1Char('x')) + QStringLiteral(".yyyyyyyyyyyyyyy")
            << QString(119, QLatin1Char('x'));
        // The name has 123 characters. Keeping ".gz" leaves 117 for the stem, which then ends in
        // the dot before "tar"; without that dot the result has 119.
        QTest::newRow("cut before the extension ends in a dot")
            << QStringLiteral("Com") + QString(112, QLatin1Char('x')) + QStringLiteral("0.tar.gz")
            << QStringLiteral("Com") + QString(112, QLatin1Char('x')) + QStringLiteral("0.gz");
        // The added underscore counts towards the limit: 6 characters up to the blank, 110 letters
        // and ".pdf" make 120. Cutting first and adding it afterwards would give 121.
        QTest::newRow("long device name stays in length")
            << QStringLiteral("CON. ") + QString(115, QLatin1Char('y')) + QStringLiteral(".pdf")
            << QStringLiteral("_CON. ") + QString(110, QLatin1Char('y')) + QStringLiteral(".pdf");
    }

    void safeFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(safeFileName(name), safe);
        QVERIFY(safeFileName(name).size() <= 120);
        // A safe name passes again unchanged (archives make their entry names safe once more).
        QCOMPARE(safeFileName(safe), safe);
    }

    void pdfFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("suffix added") << QStringLiteral("RE-15") << QStringLiteral("RE-15.pdf");
        QTest::newRow("any case kept") << QStringLiteral("angebot.PDF") << QStringLiteral("angebot.PDF");
        QTest::newRow("blank") << QString() << QStringLiteral("torvana-datei.pdf");
        // Room for the suffix is kept free, so a long title is cut to 116 letters and still ends
        // in ".pdf".
        QTest::newRow("long") << QString(300, QLatin1Char('y')) << QString(116, QLatin1Char('y')) + ".pdf";
    }

    void pdfFileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(pdfFileName(title), name);
    }

    void dataUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("failure"); // "api", "format" or empty
        QTest::newRow("pdf") << QStringLiteral("data:application/pdf;base64,JVBERi0xLjQ=")
                             << QByteArray("%PDF-1.4") << QString();
        // An empty payload decodes to empty bytes without an error; whether bytes look like a PDF
        // is a separate question for isPdfBytes.
        QTest::newRow("empty payload")
            << QStringLiteral("data:application/pdf;base64,") << QByteArray() << QString();
        // The prefix is compared exactly, so a different case is refused like a wrong media type
        // or plain base64.
        QTest::newRow("prefix in other case") << QStringLiteral("DATA:application/PDF;base64,JVBERi0xLjQ=")
                                              << QByteArray() << QStringLiteral("api");
        QTest::newRow("other media type")
            << QStringLiteral("data:image/png;base64,JVBERi0xLjQ=") << QByteArray() << QStringLiteral("api");
        QTest::newRow("no data url") << QStringLiteral("JVBERi0xLjQ=") << QByteArray()
                                     << QStringLiteral("api");
        // Here the prefix is right and the payload is not, which raises a StateError instead of an
        // ApiError.
        QTest::newRow("broken base64") << QStringLiteral("data:application/pdf;base64,JVB*ERi!")
                                       << QByteArray() << QStringLiteral("format");
    }

    void dataUrls()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failure);
        try {
            QCOMPARE(pdfBytesFromDataUrl(url), bytes);
            // Rows that expect a failure also carry empty bytes, so a call that wrongly returned
            // nothing would pass the comparison above; this line catches it.
            QVERIFY(failure.isEmpty());
        } catch (const ApiError &error) {
            QCOMPARE(failure, QStringLiteral("api"));
            QCOMPARE(error.message, QStringLiteral("Backend hat keine gültige PDF-Vorschau geliefert."));
            QCOMPARE(error.statusCode, 0);
            QVERIFY(error.fields.isEmpty());
        } catch (const StateError &) {
            QCOMPARE(failure, QStringLiteral("format"));
        }
    }

    void recognisesPdfBytes()
    {
        // The first four bytes decide. Three are too few, what follows them is not looked at, and
        // a blank in front already spoils the match.
        QVERIFY(!isPdfBytes(QByteArray("\x25\x50\x44")));
        QVERIFY(isPdfBytes(QByteArray("\x25\x50\x44\x46")));
        QVERIFY(isPdfBytes(QByteArray("%PDF garbage follows")));
        QVERIFY(!isPdfBytes(QByteArray(" %PDF")));
    }

    // The time of storing is required: without it, or with a blank one, the summary is empty even
    // if a file name is present. A time without a zone is shown as it stands, while 08:00 UTC in
    // July becomes 10:00 because Vienna is then two hours ahead.
    void storedPdfSummary()
    {
        QCOMPARE(documentStoredPdfSummary({{"pdfFileName", "RE-1.pdf"}}), QString());
        QCOMPARE(documentStoredPdfSummary({{"pdfStoredAt", "  "}, {"pdfFileName", "RE-1.pdf"}}), QString());
        QCOMPARE(documentStoredPdfSummary({{"pdfStoredAt", "2025-03-01T10:15:00"}}),
                 QStringLiteral("Gespeichert am 01.03.2025 10:15"));
        QCOMPARE(
            documentStoredPdfSummary({{"pdfStoredAt", "2025-03-01T10:15:00"}, {"pdfFileName", " RE-1.pdf "}}),
            QStringLiteral("Gespeichert am 01.03.2025 10:15 · RE-1.pdf"));
        // A time with a zone is shown in Vienna's time.
        QCOMPARE(documentStoredPdfSummary({{"pdfStoredAt", "2025-07-01T08:00:00Z"}}),
                 QStringLiteral("Gespeichert am 01.07.2025 10:00"));
    }

    void writesAndReplacesFiles()
    {
        const QString path =
            test::await(writeDocumentBytes(QByteArray("erste"), QStringLiteral("liste.csv")));
        QCOMPARE(path, QDir(folder()).filePath(QStringLiteral("liste.csv")));
        // Writing under the same name again must replace the file, not create a numbered copy, so
        // the path stays the same and only the content changes.
        const QString again =
            test::await(writeDocumentBytes(QByteArray("zweite"), QStringLiteral("liste.csv")));
        QCOMPARE(again, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("zweite"));

        // A name from data never leaves the folder, and PDF bytes always end in ".pdf".
        const QString pdf =
            test::await(writeDocumentBytes(QByteArray("%PDF-1.4"), QStringLiteral("../RE-15")));
        QCOMPARE(QFileInfo(pdf).dir().absolutePath(), QDir(folder()).absolutePath());
        // The leading dots go, the slash becomes an underscore and the suffix is added, which
        // turns "../RE-15" into "_RE-15.pdf".
        QCOMPARE(QFileInfo(pdf).fileName(), QStringLiteral("_RE-15.pdf"));
        QVERIFY(QFile::exists(pdf));
    }

    void opensOrNamesTheSavedFile()
    {
        ShellWindowRig rig;
        auto *page = new QWidget;
        rig.showPage(page, QSize(800, 600));
        QStringList opened;
        // Stands in for starting a real application: it records the path, and returning true means
        // that the file was opened.
        setDocumentFileOpenerForTesting([&opened](const QString &path) {
            opened.append(path);
            return true;
        });
        QVERIFY(test::await(
            openDocumentBytes(page, QByteArray("a;b"), QStringLiteral("export.csv"), "CSV-Export")));
        QCOMPARE(opened, QStringList{QDir(folder()).filePath(QStringLiteral("export.csv"))});

        // Without an application the dialog names the path instead.
        setDocumentFileOpenerForTesting([](const QString &) { return false; });
        // Set only after the call below returns, which lets the test check that the dialog really
        // holds it up.
        bool done = false;
        // Started without waiting, because the call ends only when the dialog is closed and the
        // test itself has to close it. The lambda needs a name: its captures live in this object,
        // and a temporary would be gone when the coroutine resumes.
        auto run = [&]() -> QCoro::Task<void> {
            co_await openDocumentBytes(page, QByteArray("BEGIN:VCARD"), QStringLiteral("kunde.vcf"),
                                       QStringLiteral("Kontakt"));
            done = true;
        };
        run();
        QDialog *dialog = nullptr;
        // The dialog appears only after the file has been written, so it is looked for repeatedly
        // while events run.
        QVERIFY(QTest::qWaitFor([&] { return (dialog = rig.window->findChild<QDialog *>("text-dialog")); },
                                kSlowWaitMs));
        // Sizes and positions are checked next, and they count only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Every line of the wrapped message shows, also after the window was made narrower.
        auto *body = dialog->findChild<TextLabel *>("text-dialog-text");
        auto *close = dialog->findChild<QWidget *>("text-dialog-close");
        // The message must wrap to two lines or more, be as tall as its width demands and end
        // above the close button; failing one of these means that text is cut off or covered.
        const auto wholeText = [body, close] {
            return body->visibleLineCount() >= 2 && body->height() >= body->heightForWidth(body->width()) &&
                   body->geometry().bottom() < close->geometry().top();
        };
        QTRY_VERIFY(wholeText());
        test::saveScreenshot(dialog, QStringLiteral("saved-not-opened"));
        // At the minimum width the text wraps into at least as many lines, so the label may have
        // to grow again.
        dialog->resize(dialog->minimumWidth(), dialog->height());
        QTRY_VERIFY(wholeText());
        // A plain message, no field with a caret.
        QVERIFY(!dialog->findChild<QPlainTextEdit *>());
        const QString text = dialog->findChild<QLabel *>("text-dialog-text")->text();
        QCOMPARE(text, QStringLiteral("Kontakt wurde unter ") + QDir(folder()).filePath("kunde.vcf") +
                           QStringLiteral(" gespeichert, konnte aber nicht automatisch geöffnet werden."));
        // Checked before the click, so that the later change can only come from closing the
        // dialog.
        QVERIFY(!done);
        QTest::mouseClick(dialog->findChild<QWidget *>("text-dialog-close"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return done; }, kSlowWaitMs));
    }

    void failedWriteReportsNotWritten()
    {
        ShellWindowRig rig;
        auto *page = new QWidget;
        rig.showPage(page, QSize(800, 600));
        // A file where the folder should be: nothing can be saved.
        QDir(folder()).removeRecursively();
        // An ordinary file now takes the folder's path, so the folder cannot be created. The real
        // folder had to go first, since earlier tests leave files in it.
        QFile blocker(folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        bool opened = false;
        // The assignment records the call and also returns true, so a false result below must come
        // from the failed write and not from the opener.
        setDocumentFileOpenerForTesting([&opened](const QString &) { return opened = true; });
        QVERIFY(!test::await(
            openDocumentBytes(page, samplePdf(), QStringLiteral("RE-1"), QStringLiteral("PDF"))));
        QVERIFY(!opened);
        // Frees the path again, so that later tests can create the folder.
        QVERIFY(QFile::remove(folder()));
    }

    void previewRendersThePdfFromTheService_data()
    {
        // The two widths lie on either side of 900, where the page changes its layout.
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1100, 800);
        QTest::newRow("handset") << QSize(400, 780);
    }

    void previewRendersThePdfFromTheService()
    {
        QFETCH(QSize, size);
        ShellWindowRig rig;
        const QString url =
            QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(samplePdf().toBase64());
        // The service answers with the sample PDF as a data URL, so the bytes take the whole way
        // from request through decoding to preview. The ":id" part matches the 7 requested below.
        rig.rig.service.on(QStringLiteral("POST"), QStringLiteral("/api/invoices/:id/preview/pdf"),
                           StandInService::json(QJsonObject{{"pdfDataUrl", url}}));
        auto *home = new QWidget;
        rig.showPage(home, size);
        const QJsonValue answer = test::await(rig.rig.controller->request(
            QStringLiteral("POST"), QStringLiteral("/api/invoices/7/preview/pdf")));
        const QByteArray bytes = pdfBytesFromDataUrl(answer.toObject().value("pdfDataUrl").toString());
        bool closed = false;
        // Same pattern as with the dialog: previewPdfBytes returns only when the page is left, so
        // the test must stay free to tap.
        auto run = [&]() -> QCoro::Task<void> {
            co_await previewPdfBytes(home, bytes, QStringLiteral("RE-15"));
            closed = true;
        };
        run();
        auto *page = rig.key<DocumentPreviewPage>(QStringLiteral("document-preview-page"));
        QVERIFY(page);
        QCOMPARE(page->isDesktopLayout(), size.width() >= 900);
        QCOMPARE(page->fileName(), QStringLiteral("RE-15.pdf"));
        // The page count is known only after loading has finished.
        QVERIFY(waitReady(page->document()));
        QCOMPARE(page->document()->pageCount(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(page->view()->isVisible(), kSlowWaitMs);
        // The view renders its pages on a thread of its own: wait for the first one.
        const bool drawn = QTest::qWaitFor(
            [&] { return countNear(page->view()->viewport()->grab().toImage(), kFill) > 500; }, kSlowWaitMs);
        // More than 500 samples are asked for, about 4500 red pixels, which stray coloured pixels
        // in the window would not reach.
        QVERIFY2(drawn, "the red first page is not drawn");
        QVERIFY(rig.key<QWidget>(QStringLiteral("document-preview-print"))->isVisible());
        QVERIFY(rig.key<QWidget>(QStringLiteral("document-preview-share"))->isVisible());
        // The hint belongs to the narrow layout; on the desktop size it must not exist at all, not
        // merely be hidden.
        QCOMPARE(rig.key<QWidget>(QStringLiteral("document-preview-hint")) != nullptr, size.width() < 900);
        test::saveScreenshot(rig.window.get(), size.width() >= 900 ? QStringLiteral("pdf-preview-desktop")
                                                                   : QStringLiteral("pdf-preview-handset"));
        // Still open before the back tap, so the check after it shows that leaving the page ends
        // the call.
        QVERIFY(!closed);
        rig.tap(QStringLiteral("page-back"));
        QTRY_VERIFY_WITH_TIMEOUT(closed, kSlowWaitMs);
    }

    void unreadablePdfShowsTheNote()
    {
        ShellWindowRig rig;
        // These bytes start with the PDF signature and would pass isPdfBytes, so only the attempt
        // to load them shows that they are unreadable.
        auto *page = new DocumentPreviewPage(QStringLiteral("RE-1"), QByteArray("%PDF kaputt"));
        rig.showPage(page, QSize(400, 700));
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.key<QWidget>(QStringLiteral("document-preview-unavailable"))->isVisible(), kSlowWaitMs);
    }

    void printsEveryPageToAFile()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        // Printing into a file needs no real printer and lets the pages be loaded again.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("druck.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printPdfBytes(samplePdf(), printer);

        QPdfDocument printed;
        printed.load(dir.filePath(QStringLiteral("druck.pdf")));
        // Loading by file name is done when load returns, so no waiting is needed here.
        QCOMPARE(printed.status(), QPdfDocument::Status::Ready);
        QCOMPARE(printed.pageCount(), 2);
        // The size keeps the A4 proportions. Of its 6365 samples more than 1000 must be red, which
        // a blank page or a small remnant would miss.
        const QImage first = printed.render(0, QSize(200, 283));
        QVERIFY2(countNear(first, kFill) > 1000, "the first page lost its fill");

        // A second printer with its own file keeps the failing job away from the one checked
        // above.
        QPrinter unused(QPrinter::HighResolution);
        unused.setOutputFormat(QPrinter::PdfFormat);
        unused.setOutputFileName(dir.filePath(QStringLiteral("nichts.pdf")));
        QVERIFY_THROWS_EXCEPTION(StateError, printPdfBytes(QByteArray("kein pdf"), unused));
    }

    // Read back at full size: every page keeps its own size and fills it from corner to
    // corner, whatever paper and margins the printer had before.
    void printsEachPageAtItsOwnSize_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::newRow("printer at 300 dpi") << 300;
        QTest::newRow("printer at 72 dpi") << 72;
    }

    void printsEachPageAtItsOwnSize()
    {
        QFETCH(int, resolution);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("druck.pdf")));
        printer.setResolution(resolution);
        // Letter paper with 20 mm margins is wrong for all three pages on purpose. If it stayed in
        // force, the pages would measure 612 x 792 points and the content could shift by about 57.
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                          QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
        // One upright A4 page, one wide and one small page in a single job, so the page size has
        // to change between pages and not just once at the start.
        const QList<QSizeF> sizes{QSizeF(595, 842), QSizeF(595, 420), QSizeF(300, 500)};
        printPdfBytes(markedPdf(sizes), printer);

        QPdfDocument printed;
        printed.load(dir.filePath(QStringLiteral("druck.pdf")));
        QCOMPARE(printed.status(), QPdfDocument::Status::Ready);
        QCOMPARE(printed.pageCount(), sizes.size());
        for (int page = 0; page < sizes.size(); ++page) {
            const QSizeF points = printed.pagePointSize(page);
            // Sizes pass through whole printer dots and may be off slightly; 1.5 points allows for
            // that but not for another paper size.
            QVERIFY2(qAbs(points.width() - sizes.at(page).width()) < 1.5 &&
                         qAbs(points.height() - sizes.at(page).height()) < 1.5,
                     qPrintable(QStringLiteral("page %1 is %2 x %3 points")
                                    .arg(page + 1)
                                    .arg(points.width())
                                    .arg(points.height())));
            // One pixel per point: the mark sits in the corner at its size, the rest is the fill.
            const QImage image = printed.render(page, points.toSize());
            // The mark covers 0 to 40. A page shrunk below 90 percent loses blue at 36, one
            // enlarged beyond 110 percent shows it at 44, and a shifted page loses it at 3.
            QVERIFY(near(image.pixelColor(3, 3), kMark));
            QVERIFY(near(image.pixelColor(36, 36), kMark));
            QVERIFY(near(image.pixelColor(44, 44), kFill));
            // The far corners must be red as well, since a white border there would mean that the
            // page does not fill its paper. Staying 3 pixels inside avoids blended edge pixels.
            QVERIFY(near(image.pixelColor(image.width() - 3, image.height() - 3), kFill));
            QVERIFY(near(image.pixelColor(image.width() - 3, 3), kFill));
        }
    }

    void printImageSizes_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QSize>("size");
        QTest::newRow("72 dpi: one pixel per point") << 72 << QSize(595, 842);
        // Points times resolution divided by 72, rounded: 595 x 300 / 72 is 2479.2 and 842 x 300 /
        // 72 is 3508.3. At 600 dpi the height of 7016.7 becomes 7017, so cutting off decimals
        // would fail.
        QTest::newRow("300 dpi") << 300 << QSize(2479, 3508);
        QTest::newRow("600 dpi") << 600 << QSize(4958, 7017);
        // Resolution is capped at 600, because the uncapped image would hold four times as many
        // pixels.
        QTest::newRow("1200 dpi counts as 600") << 1200 << QSize(4958, 7017);
    }

    void printImageSizes()
    {
        QFETCH(int, resolution);
        QFETCH(QSize, size);
        QCOMPARE(printImageSize(QSizeF(595, 842), resolution), size);
    }

    void sharingSavesWhereTheUserPicks()
    {
        ShellWindowRig rig;
        auto *page = new DocumentPreviewPage(QStringLiteral("angebot.PDF"), samplePdf());
        rig.showPage(page, QSize(400, 780));
        QTemporaryDir target;
        rig.tap(QStringLiteral("document-preview-share"));
        QFileDialog *dialog = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (dialog = rig.window->findChild<QFileDialog *>()); }, kSlowWaitMs));
        // The proposed name keeps the capital suffix, so no second ".pdf" is added.
        QVERIFY(dialog->selectedFiles().value(0).endsWith(QStringLiteral("/angebot.PDF")));
        // A name without an extension is chosen on purpose: the file must still arrive as
        // "geteilt.pdf".
        dialog->selectFile(target.filePath(QStringLiteral("geteilt")));
        // QFileDialog::accept is protected and cannot be called directly, so it is invoked by name
        // as a slot.
        QMetaObject::invokeMethod(dialog, "accept");
        const QString saved = target.filePath(QStringLiteral("geteilt.pdf"));
        // Saving goes on after the dialog closes, so the file is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), kSlowWaitMs);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(isPdfBytes(file.readAll()));
    }
};

// As the class is declared in this .cpp, the moc include has to follow it.
QTEST_MAIN(PdfFilesTest)
#include "tst_pdf_files.moc"

#include "documents/document_files.h"
#include "documents/document_preview_page.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/service_page_controls.h"
#include "kit/sheet_choice_chip.h"
#include "kit/text_label.h"
#include "support/frame_probe.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"
#include "tools/transaction_analysis_page.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The service answers and the request counts are both keyed by this path.
const QString kAnalysisPath = QStringLiteral("/api/transaction-analyzer/george-tx-analysis/pdf");
// Just enough of a PDF to be accepted as one; the download test compares the saved file with these
// bytes.
const QByteArray kAnalysisPdf = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n";

// Gives one booking as JSON. The value is in cents because of precision 2: -1000 is -€ 10,00. The
// texts go in unescaped, so callers must pass none with quotes or backslashes.
QString analysisElement(qint64 value, const QString &booking, const QString &partner = "Tischlerei Holz GmbH")
{
    return QStringLiteral("{\"booking\": \"%1\", \"partnerName\": \"%2\", \"amount\": {\"value\": %3, "
                          "\"precision\": 2, \"currency\": \"EUR\"}}")
        .arg(booking, partner)
        .arg(value);
}

// Joins the elements into the object the page expects; an empty list still gives valid JSON.
QString analysisExport(const QStringList &elements)
{
    return QStringLiteral("{\"georgeTransactionList\": [") + elements.join(QStringLiteral(", ")) +
           QStringLiteral("]}");
}

// A pretty-printed export of about the given size, as George saves it.
QString largeAnalysisExport(qsizetype bytes)
{
    // The text is pure ASCII, so the UTF-16 length counted here equals the size in UTF-8 bytes.
    QString out = QStringLiteral("{\n  \"georgeTransactionList\": [\n");
    // Stops at the first element that reaches the size, so the result overshoots by at most one
    // element and the closing lines.
    for (int i = 0; out.size() < bytes; ++i) {
        if (i > 0)
            out += QStringLiteral(",\n");
        // The dates cycle through 700 days from 1 January 2023, which covers exactly the years
        // 2023 and 2024. Every third amount is positive: element 0 is +1,00, element 1 is -1,01.
        // The single arg call for i fills both %2 places.
        out += QStringLiteral(
                   "    {\n      \"booking\": \"%1T00:00:00.000+0100\",\n"
                   "      \"partnerName\": \"Partner %2\",\n"
                   "      \"reference\": \"RE-2026-%2\",\n"
                   "      \"amount\": {\"value\": %3, \"precision\": 2, \"currency\": \"EUR\"}\n    }")
                   .arg(QDate(2023, 1, 1).addDays(i % 700).toString(Qt::ISODate))
                   .arg(i)
                   .arg((i % 3 == 0 ? 1 : -1) * (100 + i % 9000));
    }
    out += QStringLiteral("\n  ]\n}\n");
    return out;
}

// Adds to the shell window what this page needs: the page itself, a scripted file chooser and a
// record of opened files. The hooks are global and point into the rig, so only one rig may live at
// a time.
struct AnalysisRig : ShellWindowRig
{
    // Signing in and setting the hooks come before the page is built and shown, so the page never
    // runs against the real chooser or opener.
    explicit AnalysisRig(QSize size = QSize(1280, 900), bool signIn = true)
    {
        if (signIn)
            rig.signIn();
        // Records the path instead of starting a viewer and reports success.
        setDocumentFileOpenerForTesting([this](const QString &path) {
            opened.append(path);
            return true;
        });
        // The lambda reads nextFile when the chooser is asked, not now, so a test can prepare a
        // different file before each click.
        setTransactionFileChooserForTesting(
            [this](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return nextFile; });
        page = new TransactionAnalysisPage(*rig.controller);
        showPage(page, size);
    }

    // Both hooks capture this. Left in place, they would point to a destroyed rig during the next
    // test.
    ~AnalysisRig()
    {
        setDocumentFileOpenerForTesting({});
        setTransactionFileChooserForTesting({});
    }

    // Several widgets may share a name, and layouts keep hidden ones around, so the first visible
    // match counts. isVisible also requires visible parents. The null result is what tests use to
    // prove that something is not shown.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    // An absent label and an empty one both give an empty text. That makes it usable in QTRY
    // comparisons while the label has yet to appear.
    QString shownText(const QString &name) const
    {
        auto *label = shown<TextLabel>(name);
        return label ? label->text() : QString();
    }

    // A failed check returns from this helper only; the test is marked as failed but carries on
    // after the call.
    void click(const QString &name) const
    {
        auto *button = shown<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    }

    // Expands the editor section only if it is closed, since a second click on the toggle would
    // close it again. Calling it repeatedly is fine.
    QPlainTextEdit *openEditor() const
    {
        if (!page->isEditorExpanded()) {
            auto *toggle = shown<QWidget>("transaction-json-toggle");
            QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(20, 20));
        }
        return page->editor()->textEdit();
    }

    // Pastes the text into the editor as a person would.
    void paste(const QString &text) const
    {
        QPlainTextEdit *edit = openEditor();
        edit->setFocus();
        // Replacing the selection keeps the undo history, which setPlainText would clear. With an
        // empty text this deletes everything.
        edit->selectAll();
        edit->insertPlainText(text);
    }

    // Writes the file and makes it the chooser's next answer. Nothing reaches the page until the
    // test clicks a pick or replace button. The file is closed first so that all bytes are on disk
    // by then.
    QString pickFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        nextFile = path;
        return path;
    }

    // Handed over to showPage in the constructor; the rig never deletes it itself.
    TransactionAnalysisPage *page = nullptr;
    QTemporaryDir files;
    // Without a prepared file the chooser returns no path.
    std::optional<QString> nextFile;
    QStringList opened;
};

} // namespace

class TestTransactionAnalysisPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, so each window is built with the same look and the layout checks
    // have a fixed base.
    void initTestCase() { applyTestLook(); }

    // Follows one pasted export through file box, summary, direction, year filter and back to the
    // empty state. The short texts are read during the paste itself, hence the comparisons without
    // waiting.
    void pastedExportShowsFileBoxAndPreview()
    {
        AnalysisRig r;
        QCOMPARE(r.shownText("transaction-file-details"), QStringLiteral("Noch keine Datei ausgewählt."));
        QVERIFY(r.shown<QPushButton>("transaction-pick"));
        QVERIFY(!r.shown<QPushButton>("transaction-generate")->isEnabled());
        QCOMPARE(r.shownText("transaction-summary"),
                 QStringLiteral("Wähle zuerst deinen George-Export aus."));

        // Two expenses in 2024 and one income in 2023, so direction and year each select a
        // different part.
        r.paste(analysisExport({analysisElement(-1000, "2024-01-10"), analysisElement(-550, "2024-02-01"),
                                analysisElement(2500, "2023-05-05")}));
        QCOMPARE(r.page->sourceName(), QStringLiteral("Manuelle Eingabe"));
        QCOMPARE(r.shownText("transaction-file-name"), QStringLiteral("Manuelle Eingabe"));
        // Only the start is compared because the size of the text follows. The years run from
        // oldest to newest, although the bookings come in another order.
        QVERIFY(
            r.shownText("transaction-file-details").startsWith(QStringLiteral("3 Buchungen · 2023–2024 · ")));
        QCOMPARE(r.shownText("transaction-file-status"), QStringLiteral("Datei erfolgreich geladen"));
        QCOMPARE(r.shown<QPushButton>("transaction-replace")->text(), QStringLiteral("Datei wählen"));
        QCOMPARE(r.shown<QPushButton>("transaction-clear")->text(), QStringLiteral("Eingabe leeren"));
        // Income is the starting direction: 2500 cents show as € 25,00, and a single booking takes
        // the singular and one date instead of a range.
        QCOMPARE(r.shownText("transaction-summary"), QStringLiteral("1 Einnahme · € 25,00"));
        QCOMPARE(r.shownText("transaction-period"), QStringLiteral("05.05.2023"));

        // Segment 1 is expenses: -10,00 and -5,50 give -€ 15,50.
        QTest::mouseClick(r.page->findChild<AppSegmented *>("transaction-direction")->segment(1),
                          Qt::LeftButton);
        QCOMPARE(r.shownText("transaction-summary"), QStringLiteral("2 Ausgaben · -€ 15,50"));
        QCOMPARE(r.shownText("transaction-period"), QStringLiteral("10.01.2024 – 01.02.2024"));
        QVERIFY(r.shown<QPushButton>("transaction-generate")->isEnabled());

        // Chips: all years, then newest first; a year narrows the preview.
        QVERIFY(r.shown<SheetChoiceChip>("transaction-year-all")->isChosen());
        QVERIFY(r.shown<SheetChoiceChip>("transaction-year-2024"));
        r.click("transaction-year-2023");
        QCOMPARE(r.page->yearFilter(), QStringLiteral("2023"));
        // 2023 holds only the income, so expenses for that year are empty. The page explains this
        // and blocks the report instead of offering an empty one.
        QCOMPARE(r.shownText("transaction-summary"), QStringLiteral("Keine Ausgaben im Jahr 2023."));
        QVERIFY(!r.shown<QPushButton>("transaction-generate")->isEnabled());

        // A text without that year drops the filter.
        r.paste(analysisExport({analysisElement(-1000, "2024-01-10")}));
        QCOMPARE(r.page->yearFilter(), QString());
        QVERIFY(!r.shown<SheetChoiceChip>("transaction-year-2023"));

        // Emptying the editor is no file at all.
        r.paste(QString());
        QCOMPARE(r.shownText("transaction-file-details"), QStringLiteral("Noch keine Datei ausgewählt."));
        QVERIFY(r.shown<QPushButton>("transaction-pick"));
        QVERIFY(!r.page->currentExport());
    }

    // One text fails as JSON, the other is valid JSON without the George list; each has its own
    // message.
    void unreadableTextsShowTheirError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("not json") << "Datum;Betrag"
                                  << "Die Datei ist keine gültige JSON-Datei.";
        QTest::newRow("no list") << "{\"items\": []}"
                                 << "In der Datei wurden keine George-Umsätze gefunden.";
    }

    // The error appears twice, as a note and as the state of the file box, and the two have
    // different lifetimes.
    void unreadableTextsShowTheirError()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        AnalysisRig r;
        r.paste(text);
        QCOMPARE(r.shownText("transaction-message"), message);
        QCOMPARE(r.shownText("transaction-file-status"),
                 QStringLiteral("Datei konnte nicht ausgewertet werden"));
        // An unreadable text is treated like no export here: the summary asks for a file again.
        QCOMPARE(r.shownText("transaction-summary"),
                 QStringLiteral("Wähle zuerst deinen George-Export aus."));
        // A direction change empties the note; the file box keeps its line.
        QTest::mouseClick(r.page->findChild<AppSegmented *>("transaction-direction")->segment(1),
                          Qt::LeftButton);
        QVERIFY(!r.shown<TextLabel>("transaction-message"));
        QCOMPARE(r.shownText("transaction-file-status"),
                 QStringLiteral("Datei konnte nicht ausgewertet werden"));
    }

    // Takes picked files through their cases in one window: too large, normal, edited afterwards,
    // empty and removed.
    void pickedFilesAreSizedBeforeReading()
    {
        AnalysisRig r;
        // Larger than the limit: refused by its size; the file is never read.
        const QString huge = r.pickFile("gross.json", QByteArray());
        // One byte above the limit, the smallest size that must be refused. Resizing sets the
        // length without building 25 MB in memory.
        QFile(huge).resize(kBankExportByteLimit + 1);
        r.click("transaction-pick");
        // The chooser is a coroutine and its result may arrive later, so the message is polled
        // while events are processed.
        QTRY_COMPARE(r.shownText("transaction-message"),
                     QStringLiteral("Die JSON-Datei ist zu groß. Maximal 25 MB sind erlaubt."));
        // A refused file leaves no name behind; the page stays as if nothing had been picked.
        QCOMPARE(r.page->sourceName(), QString());
        QVERIFY(!r.page->isReading());

        r.pickFile("umsaetze-2024.json", analysisExport({analysisElement(-1000, "2024-01-10")}).toUtf8());
        r.click("transaction-pick");
        QTRY_COMPARE(r.page->sourceName(), QStringLiteral("umsaetze-2024.json"));
        QVERIFY(!r.shown<TextLabel>("transaction-message"));
        // The button texts depend on the source: a picked file is replaced or removed, while
        // pasted text offers choosing a file or emptying the input.
        QCOMPARE(r.shown<QPushButton>("transaction-replace")->text(), QStringLiteral("Datei ersetzen"));
        QCOMPARE(r.shown<QPushButton>("transaction-clear")->text(), QStringLiteral("Datei entfernen"));
        QVERIFY(r.shownText("transaction-file-details").startsWith(QStringLiteral("1 Buchung · 2024 · ")));

        // Typing into the picked text turns it into manual input.
        QPlainTextEdit *edit = r.openEditor();
        QCOMPARE(edit->toPlainText(), r.page->jsonText());
        edit->moveCursor(QTextCursor::End);
        // A blank after the closing brace leaves the JSON valid, so the only thing that changes is
        // where the text comes from.
        QTest::keyClicks(edit, " ");
        QCOMPARE(r.page->sourceName(), QStringLiteral("Manuelle Eingabe"));
        QCOMPARE(r.shown<QPushButton>("transaction-replace")->text(), QStringLiteral("Datei wählen"));
        // The size is counted in UTF-8 bytes of the edited text, no longer taken from the file.
        QCOMPARE(r.page->sourceSize(), qint64(edit->toPlainText().toUtf8().size()));

        // An empty file: its name, 0,0 KB and no export yet; nothing to generate.
        r.pickFile("leer.json", QByteArray());
        r.click("transaction-replace");
        // Unlike an emptied editor, an empty file counts as a source and keeps its name until it
        // is cleared.
        QTRY_COMPARE(r.page->sourceName(), QStringLiteral("leer.json"));
        QCOMPARE(r.shownText("transaction-file-details"), QStringLiteral("0,0 KB"));
        QCOMPARE(r.shownText("transaction-summary"), QStringLiteral("Datei wird gelesen …"));
        QVERIFY(!r.shown<QPushButton>("transaction-generate")->isEnabled());

        r.click("transaction-clear");
        QCOMPARE(r.page->sourceName(), QString());
        QCOMPARE(r.page->jsonText(), QString());
        QCOMPARE(r.shownText("transaction-file-details"), QStringLiteral("Noch keine Datei ausgewählt."));
    }

    // The exact upload: the fields in their order, then the file under a header-safe name.
    void uploadSendsTheExactMultipart()
    {
        AnalysisRig r;
        StandInService::Answer pdf;
        pdf.body = kAnalysisPdf;
        pdf.contentType = "application/pdf";
        // The answer is held back so that the busy state can be examined. held() works on a copy,
        // which leaves pdf unheld for the second upload.
        r.rig.service.on(POST, kAnalysisPath, StandInService::Answer(pdf).held());
        const QByteArray json =
            analysisExport({analysisElement(-1000, "2024-01-10"), analysisElement(-200, "2023-01-10")})
                .toUtf8();
        // Quotes and an umlaut in the name test the header: the quotes must be escaped and the ä
        // replaced, since it is not ASCII.
        r.pickFile(QStringLiteral("Konto \"März\".json"), json);
        r.click("transaction-pick");
        QTRY_VERIFY(r.page->currentExport());
        QTest::mouseClick(r.page->findChild<AppSegmented *>("transaction-direction")->segment(1),
                          Qt::LeftButton);
        r.click("transaction-year-2024");
        r.click("transaction-generate");
        // Waiting for the request first makes sure the upload is really under way before the busy
        // state is checked.
        QTRY_COMPARE(r.rig.service.count(POST, kAnalysisPath), 1);
        QVERIFY(r.page->isBusy());
        QCOMPARE(r.shownText("transaction-progress-step"),
                 QStringLiteral("Schritt 1 von 4 · JSON wird geprüft"));
        QCOMPARE(r.shown<QPushButton>("transaction-generate")->text(), QStringLiteral("PDF wird erstellt …"));
        QVERIFY(!r.shown<QPushButton>("transaction-replace")->isEnabled());
        // The answer is still held, so the progress text must move on by itself and not in
        // response to the service.
        QTRY_COMPARE_WITH_TIMEOUT(r.shownText("transaction-progress-step"),
                                  QStringLiteral("Schritt 2 von 4 · Transaktionen werden gelesen"), 3000);
        // Direction and year stay while the report is made.
        r.click("transaction-year-all");
        // The chip is still enabled, or click() would have failed; the page has to ignore the
        // click by itself.
        QCOMPARE(r.page->yearFilter(), QStringLiteral("2024"));
        r.rig.service.release();

        const StandInService::Request sent = r.rig.service.requests(POST, kAnalysisPath).first();
        const QByteArray contentType = sent.header("Content-Type");
        QVERIFY(contentType.startsWith("multipart/form-data; boundary="));
        // The boundary is made up by the sender, so the expected body is built around the one it
        // announced. It is everything after the equals sign.
        const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
        // Compares every byte, with both line breaks of each part and the two dashes that end the
        // body. The filter fields come before the file. The JSON has no outer blanks, so trimmed()
        // changes nothing in this case.
        const QByteArray expected = "--" + boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"direction\"\r\n\r\noutgoing\r\n" +
                                    "--" + boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"year\"\r\n\r\n2024\r\n" + "--" +
                                    boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"file\"; "
                                    "filename=\"Konto \\\"M_rz\\\".json\"\r\n"
                                    "Content-Type: application/json; charset=utf-8\r\n\r\n" +
                                    json.trimmed() + "\r\n--" + boundary + "--\r\n";
        QCOMPARE(sent.body, expected);
        QVERIFY(sent.header("Authorization").startsWith("Bearer "));

        // The preview opens; the page stays busy until it is closed.
        DocumentPreviewPage *preview = nullptr;
        // The page may exist before it is on screen, so both are awaited. The condition is
        // evaluated again at each try and leaves the found page in preview.
        QTRY_VERIFY((preview = r.window->findChild<DocumentPreviewPage *>()) && preview->isVisible());
        QVERIFY(r.page->isBusy());
        // The name carries direction and year; here the chosen year, not the span of the export.
        QCOMPARE(r.page->pdfFileName(), QStringLiteral("Transaktionsanalyse Ausgaben 2024.pdf"));
        r.click("page-back");
        QTRY_VERIFY(!r.page->isBusy());
        QTRY_COMPARE(r.shownText("transaction-generated"),
                     QStringLiteral("Transaktionsanalyse Ausgaben 2024.pdf wurde erstellt."));

        r.click("transaction-download-again");
        // The first opening happens only now, so the preview did not go through the document
        // opener.
        QTRY_COMPARE(r.opened.size(), 1);
        QVERIFY(r.opened.first().endsWith(QStringLiteral("/Transaktionsanalyse Ausgaben 2024.pdf")));
        QFile saved(r.opened.first());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), kAnalysisPdf);

        // Changing the year drops the report.
        r.click("transaction-year-all");
        QVERIFY(!r.shown<TextLabel>("transaction-generated"));

        // All years: only the direction goes up; pasted text goes up as "Manuelle Eingabe".
        r.rig.service.on(POST, kAnalysisPath, pdf);
        r.paste(QString::fromUtf8(json));
        r.click("transaction-generate");
        QTRY_COMPARE(r.rig.service.count(POST, kAnalysisPath), 2);
        const QByteArray second = r.rig.service.requests(POST, kAnalysisPath).last().body;
        QVERIFY(second.contains("name=\"direction\"\r\n\r\noutgoing\r\n"));
        QVERIFY(!second.contains("name=\"year\""));
        // The pasted text goes up under its source name as it is, with no .json added.
        QVERIFY(second.contains("filename=\"Manuelle Eingabe\""));
        QTRY_VERIFY((preview = r.window->findChild<DocumentPreviewPage *>()) && preview->isVisible());
        // Without a year filter the name shows the span of the bookings, 2023 to 2024.
        QCOMPARE(r.page->pdfFileName(), QStringLiteral("Transaktionsanalyse Ausgaben 2023–2024.pdf"));
        r.click("page-back");
        QTRY_VERIFY(!r.page->isBusy());
    }

    // Two answers have status 200 but no usable PDF: a wrong type and an empty body. The third is
    // a real error, whose own message must reach the user.
    void refusedAnswersKeepNoPdf_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        QTest::newRow("html instead of a pdf")
            << 200 << QByteArray("<html>Wartung</html>") << QByteArray("text/html")
            << "Der Server hat keine PDF-Datei zurückgegeben.";
        QTest::newRow("empty answer") << 200 << QByteArray() << QByteArray("application/pdf")
                                      << "Der Server hat keine PDF-Datei zurückgegeben.";
        QTest::newRow("service error")
            << 400 << QByteArray("{\"message\": \"Die Datei ist leer.\", \"code\": \"INVALID\"}")
            << QByteArray("application/json") << "Die Datei ist leer.";
    }

    // After a bad answer the page must hold no PDF, open no preview and be ready for another try.
    void refusedAnswersKeepNoPdf()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);
        AnalysisRig r;
        StandInService::Answer answer;
        answer.status = status;
        answer.body = body;
        answer.contentType = contentType;
        r.rig.service.on(POST, kAnalysisPath, answer);
        r.paste(analysisExport({analysisElement(1000, "2024-01-10")}));
        r.click("transaction-generate");
        // Not being busy is also true before the upload starts, so the request count is part of
        // the condition.
        QTRY_VERIFY(!r.page->isBusy() && r.rig.service.count(POST, kAnalysisPath) == 1);
        QTRY_COMPARE(r.shownText("transaction-message"), message);
        QVERIFY(r.page->messageIsError());
        QVERIFY(r.page->pdfBytes().isEmpty());
        // The preview must not exist at all, not merely be hidden, so this looks for the object
        // and not with shown().
        QVERIFY(!r.window->findChild<DocumentPreviewPage *>());
        QVERIFY(!r.shown<TextLabel>("transaction-generated"));
        QVERIFY(r.shown<QPushButton>("transaction-generate")->isEnabled());
    }

    // At 420 pixels the button moves to a bar at the bottom and the two cards lie below each
    // other.
    void narrowWindowPutsGenerateInTheBottomBar()
    {
        AnalysisRig r(QSize(420, 860));
        QVERIFY(r.shown<QWidget>("transaction-bottom-bar"));
        QPushButton *generate = r.shown<QPushButton>("transaction-generate");
        QVERIFY(generate);
        // Proves that the visible button is the one inside the bar, not one of the same name in a
        // card.
        QVERIFY(r.window->findChild<QWidget *>("transaction-bottom-bar")->isAncestorOf(generate));
        r.paste(analysisExport({analysisElement(1000, "2024-01-10")}));
        QVERIFY(r.shown<QPushButton>("transaction-generate")->isEnabled());
        // Upload and analysis cards stack.
        auto *upload = r.window->findChild<QWidget *>("transaction-upload-card");
        auto *analysis = r.window->findChild<QWidget *>("transaction-analysis-card");
        // Gives the layout time to settle after the paste; the positions read below would
        // otherwise be old ones.
        QTest::qWait(50);
        QVERIFY(analysis->y() >= upload->y() + upload->height());
        // The card must not be squeezed below its wanted height; one pixel is left for rounding.
        QVERIFY(upload->height() >= upload->sizeHint().height() - 1);
        saveScreenshot(r.window.get(), "transaction-analysis-narrow");
    }

    // At full width the cards stand side by side. The data has three expenses and one income over
    // three years, so the screenshot shows a filled page.
    void wideWindowLooksFinished()
    {
        AnalysisRig r(QSize(1280, 900));
        r.pickFile(
            "george-export-2024.json",
            analysisExport({analysisElement(-12990, "2024-01-10"), analysisElement(-4550, "2024-02-01"),
                            analysisElement(250000, "2023-05-05"), analysisElement(-1999, "2025-03-01")})
                .toUtf8());
        r.click("transaction-pick");
        QTRY_VERIFY(r.page->currentExport());
        QTest::mouseClick(r.page->findChild<AppSegmented *>("transaction-direction")->segment(1),
                          Qt::LeftButton);
        auto *upload = r.window->findChild<QWidget *>("transaction-upload-card");
        auto *analysis = r.window->findChild<QWidget *>("transaction-analysis-card");
        // The analysis card keeps its width of 420 and starts level with the upload card.
        QCOMPARE(analysis->width(), 420);
        QCOMPARE(analysis->y(), upload->y());
        // Opened only after the geometry checks, so that the screenshot includes the editor.
        r.openEditor();
        QTest::qWait(50);
        saveScreenshot(r.window.get(), "transaction-analysis");
    }

    // Edits in a long text reach the page's copy piece by piece; it stays the editor's text.
    void longTextFollowsEveryEdit()
    {
        AnalysisRig r;
        // Twice the inline limit, so this text is read in the background while the page's copy
        // must already match at once.
        const QString text = largeAnalysisExport(kTransactionInlineParseChars * 2);
        r.paste(text);
        QPlainTextEdit *edit = r.openEditor();
        QCOMPARE(r.page->jsonText(), edit->toPlainText());
        // The fixed seed gives the same edits on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int i = 0; i < 40; ++i) {
            QTextCursor cursor(edit->document());
            // characterCount includes the final paragraph mark, and bounded excludes its upper
            // end, so the position always lies inside the text.
            const int at = int(random.bounded(edit->document()->characterCount() - 1));
            cursor.setPosition(at);
            switch (i % 4) {
            case 0:
                cursor.insertText(QStringLiteral("x"));
                break;
            case 1:
                // Removes up to five characters, possibly across a line break, and is cut off at
                // the end of the text.
                cursor.setPosition(std::min(at + 5, edit->document()->characterCount() - 1),
                                   QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                break;
            case 2:
                // A new line, a non-ASCII letter and a no-break space. toPlainText turns the last
                // one into a normal blank, so the page's copy has to do the same to stay equal.
                cursor.insertText(QStringLiteral("\n  ä\u00a0"));
                break;
            default:
                // Takes back the latest edit, which reaches the page as a change it did not get
                // from typing.
                edit->undo();
            }
        }
        QCOMPARE(r.page->jsonText(), edit->toPlainText());
        // Undoing back to the pasted text reads the whole export again, in the background.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        edit->insertPlainText(text);
        QCOMPARE(r.page->jsonText(), text);
        // Checked directly after the edit: a long text must not be read on the spot, which would
        // block the window.
        QVERIFY(r.page->isReading());
        QTRY_VERIFY_WITH_TIMEOUT(!r.page->isReading(), 30000);
        QVERIFY(r.page->currentExport());
        // Parsing the same text directly gives the expected result, so no counts have to be
        // written down here.
        const GeorgeExport direct = parseGeorgeExport(text);
        QCOMPARE(r.page->currentExport()->itemCount, direct.itemCount);
        QCOMPARE(r.page->currentExport()->years, direct.years);
        QCOMPARE(r.page->sourceSize(), qint64(text.toUtf8().size()));
    }

    // Typing in the editor while a large export is in it: the window keeps drawing, and the
    // export read in the background is the one the reader gives for the same text.
    void typingBesideALargeExportKeepsDrawing()
    {
        AnalysisRig r;
        // The variable sets the size in MB for runs with larger exports. Unset or not a number
        // reads as 0 and falls back to 8 MB.
        const qsizetype size = qEnvironmentVariableIntValue("TORVANA_LARGE_EXPORT_MB") > 0
                                   ? qEnvironmentVariableIntValue("TORVANA_LARGE_EXPORT_MB") * 1024 * 1024
                                   : 8 * 1024 * 1024;
        const QString text = largeAnalysisExport(size);
        QElapsedTimer load;
        load.start();
        // Only the paste itself is timed; the background read is awaited after the clock has been
        // read.
        r.paste(text);
        const qint64 loadMs = load.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(!r.page->isReading(), 60000);
        QVERIFY(r.page->currentExport());

        QPlainTextEdit *edit = r.page->editor()->textEdit();
        QTextCursor cursor(edit->document());
        // Position 40 lies in the indentation before "booking" of the first element. The typed
        // field therefore lands inside an object, and with its closing comma the JSON is valid
        // again.
        cursor.setPosition(40);
        edit->setTextCursor(cursor);
        qint64 typingMs = 0;
        {
            // The block limits the probe to the typing; its longest frame is taken before it goes
            // out of scope.
            FrameProbe probe;
            for (const QChar ch : QStringLiteral("  \"note\": \"Miete Juni\",")) {
                QTest::keyClicks(edit, QString(ch));
                // Lets events run between the keys so that frames are drawn and measured, as with
                // a person typing.
                QTest::qWait(15);
            }
            typingMs = probe.longest;
        }
        // The same text read at once gives the same export.
        QTRY_VERIFY_WITH_TIMEOUT(!r.page->isReading(), 60000);
        qint64 settleMs = 0;
        {
            // A second probe watches the time after the read is finished, when the result is
            // already in the page. The wait between the two blocks is not measured.
            FrameProbe probe;
            QTest::qWait(100);
            settleMs = probe.longest;
        }
        const QString typed = edit->toPlainText();
        QCOMPARE(r.page->jsonText(), typed);
        QVERIFY(r.page->currentExport());
        const GeorgeExport direct = parseGeorgeExport(typed);
        // The added field belongs to an existing booking, so the number of bookings must not
        // change.
        QCOMPARE(r.page->currentExport()->itemCount, direct.itemCount);
        QCOMPARE(r.page->currentExport()->transactions.size(), direct.transactions.size());
        // The page still has its starting direction and no year, so the direct summary uses income
        // and an empty filter.
        const TransactionAnalysisSummary shown = *r.page->summary();
        const TransactionAnalysisSummary expected =
            summarizeGeorgeExport(direct, kTransactionIncoming, QString());
        QCOMPARE(shown.count, expected.count);
        QCOMPARE(shown.sum, expected.sum);

        qInfo("export of %.1f MB: pasted in %lld ms; longest frame while typing %lld ms, after the "
              "background read %lld ms (budget %lld ms)",
              double(size) / 1048576, loadMs, typingMs, settleMs, kFrameBudgetMs);
        // The limit comes from frameLimitMs, while the line above prints the plain budget for
        // comparison.
        QVERIFY2(typingMs <= frameLimitMs(), qPrintable(QString::number(typingMs)));
        QVERIFY2(settleMs <= frameLimitMs(), qPrintable(QString::number(settleMs)));
    }

    // Destroys the window in the middle of a background read; a late result must not reach the
    // page that is gone.
    void closingWhileReadingLeavesNothingRunning()
    {
        // Held by pointer so that the test decides when the rig is destroyed and can go on
        // afterwards.
        auto r = std::make_unique<AnalysisRig>();
        // Four times the inline limit makes the read long enough to be likely still running at the
        // reset.
        r->paste(largeAnalysisExport(kTransactionInlineParseChars * 4));
        QTest::qWait(kTransactionParsePauseMs + 20); // the worker starts
        r.reset();
        // Events run on for a moment, so a result delivered to the destroyed page would show up
        // inside this test.
        QTest::qWait(50);
    }
};

QTEST_MAIN(TestTransactionAnalysisPage)
#include "tst_transaction_analysis_page.moc"

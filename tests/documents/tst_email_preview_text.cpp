/*
 * Checks how an e-mail record becomes plain text and how the preview widget shows it. Table-driven
 * tests feed HTML to plainEmailBody, raw text to normalizeEmailText and JSON records to
 * emailPreviewText, comparing exact strings, so each blank and line break counts. The later tests
 * hand records to DocumentEmailPreview through setState and then look at either its text view or
 * its alert, and finally at its size in a real window. The test functions share no state; each
 * builds its own input and widgets.
 */
#include "documents/document_email_preview.h"
#include "documents/email_preview_text.h"
#include "kit/document_email_alert.h"
#include "kit/text_label.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace torvana;

class EmailPreviewTextTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the look is in place before a widget is
    // built or measured.
    void initTestCase() { test::applyTestLook(); }

    // Qt Test calls plainBody once per row. The column names and types here must match its QFETCH
    // lines, or the run aborts.
    void plainBody_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paragraphs") << QStringLiteral(
                                           "<p>Sehr geehrte Frau Berger,</p>\n<p>anbei Ihre Rechnung.</p>")
                                    << QStringLiteral("Sehr geehrte Frau Berger,\n\nanbei Ihre Rechnung.");
        // A br gives a single line break, while a paragraph boundary gives a blank line.
        QTest::newRow("br in any case") << QStringLiteral("Zeile 1<br>Zeile 2<BR/>Zeile 3<br />Zeile 4")
                                        << QStringLiteral("Zeile 1\nZeile 2\nZeile 3\nZeile 4");
        // Each item becomes a block of its own with a "- " prefix, so a blank line stands between
        // items too.
        QTest::newRow("list")
            << QStringLiteral("<p>Enthalten:</p><ul><li>Beratung</li><li class=\"x\">Montage</li></ul>")
            << QStringLiteral("Enthalten:\n\n- Beratung\n\n- Montage");
        // Cells of one row are joined by a blank; otherwise label and amount would run together as
        // "Betrag1.200,00 €".
        QTest::newRow("table row") << QStringLiteral(
                                          "<table><tr><td>Betrag</td><td>1.200,00 €</td></tr></table>")
                                   << QStringLiteral("Betrag 1.200,00 €");
        // The hidden block must leave neither its text nor a leading break behind.
        QTest::newRow("hidden preheader")
            << QStringLiteral(
                   "<div style=\"display: none; max-height:0\">Ihre Rechnung ist da</div><p>Guten Tag,</p>")
            << QStringLiteral("Guten Tag,");
        // Only the paragraph styled pre-line keeps its source line break. The second paragraph has
        // no such style, so its break folds into a blank.
        QTest::newRow("pre-line keeps its breaks")
            << QStringLiteral("<p style=\"white-space: pre-line\">Danke für\nIhren "
                              "Auftrag</p><p>Mit\nfreundlichen Grüßen</p>")
            << QStringLiteral("Danke für\nIhren Auftrag\n\nMit freundlichen Grüßen");
        // The title counts as head content and is dropped with the styles and script. The comment
        // spans two lines and the SCRIPT tag is in capitals, so matching has to cope with both.
        QTest::newRow("head script style comment")
            << QStringLiteral(
                   "<html><head><title>Rechnung</title><style>p{color:red}</style></head><body>"
                   "<!-- Kopf\n -->"
                   "<SCRIPT type=\"text/javascript\">alert('x')</SCRIPT><style>.a{}</style><h1>Hallo</h1>"
                   "<p>Text</p></body></html>")
            << QStringLiteral("Hallo\n\nText");
        QTest::newRow("link keeps its text")
            << QStringLiteral("<p>Online ansehen: <a href=\"https://example.at/r/1\">Rechnung öffnen</a></p>")
            << QStringLiteral("Online ansehen: Rechnung öffnen");
        // Decimal 228 and hex E4 are the same character, ä. Names are case-sensitive, so &AMP;
        // stays as written, as does &copy;. The last reference is one past U+10FFFF, the highest
        // Unicode code point, and stays literal as well.
        QTest::newRow("entities")
            << QStringLiteral("<p>A &amp; B &#228; &#xE4; &#XE4; &auml; &copy; &AMP; &#x110000;</p>")
            << QStringLiteral("A & B ä ä ä ä &copy; &AMP; &#x110000;");
        // Decoded angle brackets must not be taken for tags afterwards; if entities were decoded
        // before tags are removed, the <b> would vanish.
        QTest::newRow("escaped markup stays text, nbsp is a blank")
            << QStringLiteral("<p>&lt;b&gt;fett&lt;/b&gt;&nbsp;&euro;&nbsp;5</p>")
            << QStringLiteral("<b>fett</b> € 5");
        QTest::newRow("no-break spaces fold into the blanks around them")
            << QStringLiteral("<p>Betrag:\n  €\u00A01.234,50 bis &nbsp; \u00A01.\u00A0März</p>")
            << QStringLiteral("Betrag: € 1.234,50 bis 1. März");
        QTest::newRow("rule and divs")
            << QStringLiteral("<div>Oben</div><hr/><div>Unten</div>") << QStringLiteral("Oben\n\nUnten");
        // However many empty paragraphs lie between two texts, one blank line remains.
        QTest::newRow("many empty paragraphs")
            << QStringLiteral("<p>Eins</p><p> </p><p></p><p>Zwei</p>") << QStringLiteral("Eins\n\nZwei");
    }

    void plainBody()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(plainEmailBody(html), expected);
    }

    void recordText_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("expected");
        // The text field wins over html and is not treated as markup: the entity and the tags stay
        // literal. Three CRLF pairs shrink to two line breaks, and the zero-width space at the end
        // is dropped.
        QTest::newRow("text is tidied, not decoded")
            << QJsonObject{{QStringLiteral("text"),
                            QStringLiteral("Hallo\r\n\r\n\r\nWelt &amp; <b>x</b>\u200B")},
                           {QStringLiteral("html"), QStringLiteral("<p>ignoriert</p>")}}
            << QStringLiteral("Hallo\n\nWelt &amp; <b>x</b>");
        // The body field is converted as HTML, unlike text, so its paragraphs become separate
        // blocks.
        QTest::newRow("body before html")
            << QJsonObject{{QStringLiteral("body"), QStringLiteral("<p>A</p><p>B</p>")}}
            << QStringLiteral("A\n\nB");
        // A text value that is not a string counts as absent, and subject is no source of preview
        // text, so the fixed fallback comes back.
        QTest::newRow("nothing") << QJsonObject{{QStringLiteral("subject"), QStringLiteral("Rechnung")},
                                                {QStringLiteral("text"), QJsonArray{QStringLiteral("x")}}}
                                 << noEmailPreviewText;
    }

    void recordText()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, expected);
        QCOMPARE(emailPreviewText(record), expected);
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A lone carriage return is a line break, so two of them make a blank line. Blanks around
        // breaks go, and so does the U+FEFF mark.
        QTest::newRow("blanks, breaks, marks")
            << QStringLiteral("  a \t b  \n  c\r\rd\uFEFF ") << QStringLiteral("a b\nc\n\nd");
        QTest::newRow("a run of blanks, tabs and no-break spaces is one blank")
            << QStringLiteral("€ \u00A0 5\u00A0\u00A0und\t\u00A03") << QStringLiteral("€ 5 und 3");
        QTest::newRow("a no-break space alone is a blank")
            << QStringLiteral("1.200,00\u00A0€") << QStringLiteral("1.200,00 €");
        QTest::newRow("no-break spaces at a break and at the ends go")
            << QStringLiteral("\u00A0a\u00A0\n\u00A0b\u00A0") << QStringLiteral("a\nb");
    }

    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalizeEmailText(text), expected);
    }

    // The text functions give blanks; the view keeps an amount and its "€" on one line, whichever
    // way the record brought them, and leaves other blanks as they are.
    void viewKeepsAmountAndEuroTogether_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("shown");
        // The minus sign belongs to the amount, so the blank between "€" and "-5" is bound as
        // well.
        QTest::newRow("html with nbsp")
            << QJsonObject{{QStringLiteral("html"),
                            QStringLiteral("<p>Summe 1.200,00&nbsp;&euro;, Rabatt &euro;&nbsp;-5</p>")}}
            << QStringLiteral("Summe 1.200,00\u00A0€, Rabatt €\u00A0-5");
        // In "€ 5, 3 Stück" only the blank next to the euro sign changes; the one before "Stück"
        // stays breakable.
        QTest::newRow("text with blanks")
            << QJsonObject{{QStringLiteral("text"), QStringLiteral("Summe 1.200,00 € und € 5, 3 Stück")}}
            << QStringLiteral("Summe 1.200,00\u00A0€ und €\u00A05, 3 Stück");
    }

    void viewKeepsAmountAndEuroTogether()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, shown);
        DocumentEmailPreview view;
        view.setState(record, false, std::nullopt);
        QCOMPARE(view.shownText(), shown);
        auto *text = qobject_cast<QTextEdit *>(view.textView());
        QVERIFY(text);
        // What it lays out, no-break spaces included (toPlainText would turn them into blanks).
        QCOMPARE(text->document()->toRawText(), shown);
    }

    void viewFallsBackToAlert_data()
    {
        QTest::addColumn<std::optional<QJsonObject>>("record");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("shown");
        // The optionals are spelled out because Qt Test checks each value's type against its
        // column; a bare QJsonObject would not match.
        QTest::newRow("no keys, caller's text")
            << std::optional<QJsonObject>(
                   QJsonObject{{QStringLiteral("subject"), QStringLiteral("Rechnung")}})
            << std::optional<QString>(QStringLiteral("E-Mail-Vorschau konnte nicht geladen werden."))
            << QStringLiteral("E-Mail-Vorschau konnte nicht geladen werden.");
        QTest::newRow("no record, own text") << std::optional<QJsonObject>() << std::optional<QString>()
                                             << QStringLiteral("Die Vorschau ist derzeit nicht verfügbar.");
        // Once the tags are gone only a line break is left, which counts as no text and leads to
        // the alert.
        QTest::newRow("html of tags only")
            << std::optional<QJsonObject>(
                   QJsonObject{{QStringLiteral("html"), QStringLiteral("<div><br></div>")}})
            << std::optional<QString>() << QStringLiteral("Die Vorschau ist derzeit nicht verfügbar.");
    }

    void viewFallsBackToAlert()
    {
        QFETCH(std::optional<QJsonObject>, record);
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, shown);
        DocumentEmailPreview view;
        view.setState(record, false, error);
        QVERIFY(view.alert());
        QCOMPARE(view.alert()->severity(), FeedbackSeverity::info);
        QCOMPARE(view.alert()->message(), shown);
        // Alert and text view exclude each other; the fallback leaves no text view behind.
        QVERIFY(!view.textView());
    }

    void viewHeights()
    {
        // Forty paragraphs are enough to overflow the 460 pixel preview, which the scroll bar
        // check below depends on.
        QString html;
        for (int i = 1; i <= 40; ++i)
            html += QStringLiteral("<p>Absatz %1 der Nachricht</p>").arg(i);
        const QJsonObject record{{QStringLiteral("html"), html}};

        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *fixed = new DocumentEmailPreview(460, &window);
        auto *growing = new DocumentEmailPreview(std::nullopt, &window);
        // Top alignment lets each preview keep its own height; without it the row could stretch
        // the growing one to the window's height.
        row->addWidget(fixed, 0, Qt::AlignTop);
        row->addWidget(growing, 0, Qt::AlignTop);
        // The same widget goes through the loading state first, so the next call also shows that a
        // record can replace it.
        fixed->setState(std::nullopt, true, std::nullopt);
        QVERIFY(fixed->findChild<QWidget *>(QStringLiteral("document-email-preview-loading")));
        fixed->setState(record, false, std::nullopt);
        growing->setState(
            QJsonObject{{QStringLiteral("html"), QStringLiteral("<p>Kurz</p><p>&amp; bündig</p>")}}, false,
            std::nullopt);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(fixed->height(), 460);
        auto *fixedText = qobject_cast<QTextEdit *>(fixed->textView());
        QVERIFY(fixedText);
        // toPlainText turns no-break spaces into blanks; the comparison holds because this text
        // has no euro amount.
        QCOMPARE(fixedText->toPlainText(), fixed->shownText());
        // Layout may settle only after the window is exposed, so the check is retried until the
        // range appears.
        QTRY_VERIFY(fixedText->verticalScrollBar()->maximum() > 0);
        QVERIFY(fixedText->isReadOnly());
        QVERIFY(fixedText->textInteractionFlags() & Qt::TextSelectableByMouse);

        auto *growingText = qobject_cast<QTextEdit *>(growing->textView());
        QCOMPARE(growingText->toPlainText(), QStringLiteral("Kurz\n\n& bündig"));
        // A maximum of 0 means the whole text fits without scrolling. Together with the limit of
        // 200 below, it shows that the height follows the content.
        QTRY_COMPARE(growingText->verticalScrollBar()->maximum(), 0);
        QVERIFY(growing->height() < 200);
        test::saveScreenshot(&window, QStringLiteral("email-preview-heights"));
    }
};

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(EmailPreviewTextTest)
#include "tst_email_preview_text.moc"

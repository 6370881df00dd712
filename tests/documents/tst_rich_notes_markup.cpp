/*
 * Checks the notes markup without widgets: how text and its marks are written as tagged text, how
 * tagged text is read back, and how the controller changes marks on typing, toggling and bullets.
 * Marks are a list with one set per UTF-16 unit of the text, and marksOf and specOf translate it
 * from and to a shorthand that keeps the tables readable. The writer and the reader are tested
 * alone, then chained in the round trip, where the controller must give the same result. A toggle
 * or an edit works from the selection and pending marks left by earlier calls, so the order of
 * calls in the controller tests matters.
 */
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_markup.h"

#include <QtTest>

using namespace torvana;

namespace {

// One token per character, blank-separated: "-" for no marks, else the tag letters
// ("bi" bold and italic).
RichNotesMarks marksOf(const QString &shorthand)
{
    RichNotesMarks marks;
    // Empty parts are skipped so that an empty shorthand gives an empty list and not one unmarked
    // character.
    const QStringList tokens = shorthand.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        RichNotesMarkSet set;
        if (token.contains(QLatin1Char('b')))
            set = set.with(RichNotesMark::bold);
        if (token.contains(QLatin1Char('i')))
            set = set.with(RichNotesMark::italic);
        if (token.contains(QLatin1Char('u')))
            set = set.with(RichNotesMark::underline);
        // Appended even when no letter matched, so that "-" still takes up a position: "- u u -"
        // gives four sets, the outer two empty.
        marks.append(set);
    }
    return marks;
}

// The reverse of marksOf. Letters come out in the fixed order b, i, u, so equal sets give equal
// strings however they were built.
QString specOf(const RichNotesMarks &marks)
{
    QStringList tokens;
    for (const RichNotesMarkSet &set : marks) {
        QString token;
        if (set.contains(RichNotesMark::bold))
            token += QLatin1Char('b');
        if (set.contains(RichNotesMark::italic))
            token += QLatin1Char('i');
        if (set.contains(RichNotesMark::underline))
            token += QLatin1Char('u');
        tokens.append(token.isEmpty() ? QStringLiteral("-") : token);
    }
    return tokens.join(QLatin1Char(' '));
}

} // namespace

// Qt Test calls a slot ending in _data first to fill a table, then runs the slot of the same name
// once per row. QFETCH finds a column by its name and type, so both must match addColumn.
class TestRichNotesMarkup : public QObject
{
    Q_OBJECT

private slots:
    void writer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QString>("markup");
        // A change of marks closes all open tags and starts afresh, so the bold shared by both
        // letters is written twice.
        QTest::newRow("adjacent runs are not merged") << "ab"
                                                      << "bi b"
                                                      << "<b><i>a</i></b><b>b</b>";
        QTest::newRow("all three marks nest bold outside") << "x"
                                                           << "biu"
                                                           << "<b><i><u>x</u></i></b>";
        QTest::newRow("mixed runs") << "abcd"
                                    << "- u u -"
                                    << "a<u>bc</u>d";
        QTest::newRow("unmarked trailing blanks go") << "Hallo  "
                                                     << "- - - - - - -"
                                                     << "Hallo";
        // Unlike the plain blanks of the row above, a marked blank is kept at the end of the text.
        QTest::newRow("marked trailing blank stays") << "Hi "
                                                     << "b b b"
                                                     << "<b>Hi </b>";
        // The CR is the only marked character. It goes together with its mark, so no empty pair of
        // tags is left behind.
        QTest::newRow("a marked CR at a line end goes") << "a\r\nb"
                                                       << "- b - -"
                                                       << "a\nb";
        // The newline carries bold too, but tags are closed before it and opened again after it,
        // so a line of markup can stand alone.
        QTest::newRow("tags close at each line end") << "a\nb"
                                                     << "b b b"
                                                     << "<b>a</b>\n<b>b</b>";
        QTest::newRow("outer blank lines vanish, inner stay") << "\n\nA\n\nB\n\n"
                                                              << ""
                                                              << "A\n\nB";
        // A list of marks shorter than the text is allowed; "b" and "c" have no entry and count as
        // unmarked.
        QTest::newRow("characters beyond the marks are unmarked") << "abc"
                                                                  << "b"
                                                                  << "<b>a</b>bc";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // Nothing is escaped on writing, so a tag typed as text becomes a real tag when the markup
        // is read again.
        QTest::newRow("markup characters stay literal") << "a<b>&"
                                                        << "- - - - -"
                                                        << "a<b>&";
    }

    void writer()
    {
        QFETCH(QString, text);
        QFETCH(QString, marks);
        QFETCH(QString, markup);
        QCOMPARE(richNotesMarkup(text, marksOf(marks)), markup);
    }

    void reader_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marks");
        QTest::newRow("nested and adjacent") << "<b><i>a</i></b><b>b</b>"
                                             << "ab"
                                             << "bi b";
        QTest::newRow("upper-case tags") << "<B>x</B>y"
                                         << "xy"
                                         << "b -";
        // The four marks belong to "a", "b", the newline and "c": the reader marks newlines as
        // well and does not end a mark at a line end.
        QTest::newRow("unclosed underline runs across lines") << "a<u>b\nc"
                                                              << "ab\nc"
                                                              << "- u u u";
        QTest::newRow("stray closing tag does nothing") << "</i>x"
                                                        << "x"
                                                        << "-";
        // A mark is on or off and has no depth, so the first closing tag ends the bold although
        // two tags opened it.
        QTest::newRow("second opening tag does nothing") << "<b>a<b>b</b>c"
                                                         << "abc"
                                                         << "b b -";
        QTest::newRow("tags need not nest") << "<b>a<i>b</b>c</i>"
                                            << "abc"
                                            << "b bi i";
        QTest::newRow("other letters are text") << "<x>y</x>"
                                                << "<x>y</x>"
                                                << "- - - - - - - -";
        QTest::newRow("blanks inside brackets are text") << "< b>"
                                                         << "< b>"
                                                         << "- - - -";
        QTest::newRow("attributes are text") << "<b x>a"
                                             << "<b x>a"
                                             << "- - - - - -";
        QTest::newRow("crlf keeps the marks") << "<b>a\r\nb</b>"
                                              << "a\nb"
                                              << "b b b";
        // The CR and the LF count as one line end even with a tag between them. The newline that
        // remains takes the marks at the LF, which is none here.
        QTest::newRow("crlf split by a tag") << "a<b>\r</b>\nc"
                                             << "a\nc"
                                             << "- - -";
        QTest::newRow("lone cr stays") << "a\rb"
                                       << "a\rb"
                                       << "- - -";
        // The emoji is one character to the reader of the notes but two UTF-16 units in a QString,
        // so it needs two marks.
        QTest::newRow("surrogate pairs count twice")
            << QString::fromUtf8("<b>\xF0\x9F\x98\x80</b>") << QString::fromUtf8("\xF0\x9F\x98\x80") << "b b";
    }

    void reader()
    {
        QFETCH(QString, markup);
        QFETCH(QString, text);
        QFETCH(QString, marks);
        const RichNotesContent content = parseRichNotesMarks(markup);
        QCOMPARE(content.text, text);
        // Comparing the shorthand also checks the number of marks, since an unmarked character
        // gives a "-".
        QCOMPARE(specOf(content.marks), marks);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("written");
        QTest::newRow("canonical stays") << "<b><i>a</i></b><b>b</b> c"
                                         << "<b><i>a</i></b><b>b</b> c";
        QTest::newRow("upper case written lower") << "<B>x</B>"
                                                  << "<b>x</b>";
        QTest::newRow("open mark closed per line") << "<u>a\nb"
                                                   << "<u>a</u>\n<u>b</u>";
        // The letters read as bold, bold with italic, and italic. Each set is written as a run of
        // its own, so the overlap turns into proper nesting.
        QTest::newRow("improper nesting straightened") << "<b>a<i>b</b>c</i>"
                                                       << "<b>a</b><b><i>b</i></b><i>c</i>";
        QTest::newRow("bullets are text") << "\u2022 <b>eins</b>\n\u2022 zwei"
                                          << "\u2022 <b>eins</b>\n\u2022 zwei";
        // The blank and the three CRs before the newline all go in a single write, the marked one
        // included. The two CRs at the start stay because "a" follows them on the line.
        QTest::newRow("carriage returns before a line end settle")
            << "\r\ra<b>\r</b>\r\r \nx"
            << "\r\ra\nx";
        QTest::newRow("crlf read as lf") << "<b>a</b>\r\n<i>b</i>"
                                         << "<b>a</b>\n<i>b</i>";
    }

    void roundTrip()
    {
        QFETCH(QString, markup);
        QFETCH(QString, written);
        const RichNotesContent content = parseRichNotesMarks(markup);
        QCOMPARE(richNotesMarkup(content.text, content.marks), written);
        // Markup given to the constructor must come out in the same written form as from reader
        // and writer called directly.
        RichNotesController controller(markup);
        QCOMPARE(controller.markup(), written);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("plain");
        QTest::newRow("tags removed") << "<b>Hallo</b>"
                                      << "Hallo";
        // Only the known tags are removed here: the CR and the blank before the line end stay,
        // though the writer would drop them.
        QTest::newRow("any case, other text kept") << "<B>a</b> <x> & \r\n"
                                                   << "a <x> & \r\n";
    }

    void plainText()
    {
        QFETCH(QString, markup);
        QFETCH(QString, plain);
        QCOMPARE(richNotesToPlainText(markup), plain);
    }

    void markupWriteResetsState()
    {
        RichNotesController controller(QStringLiteral("ab"));
        controller.setSelection(1, 1);
        controller.toggle(RichNotesMark::bold);
        QVERIFY(controller.pendingMarks().contains(RichNotesMark::bold));
        // The spy starts after the toggle, so the one signal counted below comes from setMarkup
        // alone.
        QSignalSpy changed(&controller, &RichNotesController::changed);
        controller.setMarkup(QStringLiteral("<i>xyz</i>"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller.text(), QStringLiteral("xyz"));
        QVERIFY(controller.pendingMarks().isEmpty());
        // The cursor goes to the end of the new text. No mark is pending there, although the
        // character before it is italic.
        QCOMPARE(controller.selectionBase(), 3);
        QCOMPARE(controller.selectionExtent(), 3);
    }

    // Moves the cursor to `caret`, then applies the edit as the field reports it.
    void editRule_data()
    {
        // newText is the whole visible text after the edit, without tags, and caret is where the
        // cursor then stands. The selection columns give the state before the edit.
        QTest::addColumn<QString>("markup");
        QTest::addColumn<int>("selBase");
        QTest::addColumn<int>("selExtent");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expected");
        QTest::newRow("typing inside a bold word")
            << "<b>fett</b> normal" << 2 << 2 << "feXtt normal" << 3 << "<b>feXtt</b> normal";
        QTest::newRow("typing at the end of a bold word")
            << "<b>fett</b> normal" << 4 << 4 << "fettX normal" << 5 << "<b>fettX</b> normal";
        // New text takes the marks of the character before it. At position 0 there is none, so the
        // X stays plain in front of a bold word.
        QTest::newRow("typing at the start of the text")
            << "<b>fett</b>" << 0 << 0 << "Xfett" << 1 << "X<b>fett</b>";
        QTest::newRow("typing after the start of a bold word")
            << "a <b>fett</b>" << 2 << 2 << "a Xfett" << 3 << "a X<b>fett</b>";
        QTest::newRow("typing after a newline") << "<b>fett</b>\n"
                                                << 5 << 5 << "fett\nx" << 6 << "<b>fett</b>\nx";
        // Both characters arrive in one edit and follow the bold "t". The newline is written
        // outside the tags, while the "x" behind it stays bold.
        QTest::newRow("newline typed in bold is unmarked")
            << "<b>fett</b>" << 4 << 4 << "fett\nx" << 6 << "<b>fett</b>\n<b>x</b>";
        QTest::newRow("deleting inside")
            << "<b>fett</b> normal" << 2 << 2 << "ftt normal" << 1 << "<b>ftt</b> normal";
        // The cursor at 6 has nothing selected, yet three characters vanish: the last "t", the
        // blank and the "n". What was removed therefore has to come from comparing the texts, not
        // from the selection.
        QTest::newRow("deleting across the edge")
            << "<b>fett</b> normal" << 6 << 6 << "fetormal" << 3 << "<b>fet</b>ormal";
        QTest::newRow("replacing inside") << "<b>fett</b>" << 1 << 3 << "fXt" << 2 << "<b>fXt</b>";
        QTest::newRow("replacing from the start")
            << "<b>fett</b> normal" << 0 << 4 << "Y normal" << 1 << "Y normal";
        // The selection runs backwards from 3 to 1 and covers the plain "b" and the bold "c". Z
        // takes the marks of "a" before it, so it is plain, and "d" keeps its bold.
        QTest::newRow("replacing over the edge") << "ab<b>cd</b>" << 3 << 1 << "aZd" << 2 << "aZ<b>d</b>";
        // The text alone can't tell which "a" is the new one; all three have to be bold either
        // way.
        QTest::newRow("repeated letters") << "<b>aa</b>" << 2 << 2 << "aaa" << 3 << "<b>aaa</b>";
        QTest::newRow("pasting lines") << "<i>x</i>" << 1 << 1 << "xa\nb" << 4 << "<i>xa</i>\n<i>b</i>";
    }

    void editRule()
    {
        QFETCH(QString, markup);
        QFETCH(int, selBase);
        QFETCH(int, selExtent);
        QFETCH(QString, newText);
        QFETCH(int, caret);
        QFETCH(QString, expected);
        RichNotesController controller(markup);
        // The cursor arrives from elsewhere, as a click would put it there.
        controller.setSelection(0, 0);
        // Loading already leaves the cursor at the end without pending marks. Without the detour
        // over 0, the rows that type at the end would set the selection it already has.
        controller.setSelection(selBase, selExtent);
        controller.setValue(newText, caret, caret);
        QCOMPARE(controller.markup(), expected);
        // The marks must stay as long as the text after an insertion, deletion or replacement;
        // otherwise later marks would belong to the wrong characters.
        QCOMPARE(controller.marks().size(), controller.text().size());
    }

    void typingKeepsPendingMarks()
    {
        RichNotesController controller;
        controller.toggle(RichNotesMark::bold);
        controller.setValue(QStringLiteral("a"), 1, 1);
        controller.toggle(RichNotesMark::bold);
        controller.toggle(RichNotesMark::italic);
        // After the "a" bold is still pending. The two toggles switch it off and italic on, so the
        // "b" is italic only.
        controller.setValue(QStringLiteral("ab"), 2, 2);
        QCOMPARE(controller.markup(), QStringLiteral("<b>a</b><i>b</i>"));
        QVERIFY(controller.isActive(RichNotesMark::italic));
        QVERIFY(!controller.isActive(RichNotesMark::bold));
        // A typed tag is text until the notes are read back.
        controller.setValue(QStringLiteral("ab<b>c</b>"), 10, 10);
        // The typed tag takes the pending italic, so the saved text is <b>a</b><i>b<b>c</b></i>.
        // Read back, the inner tag is real, which makes "c" bold and italic and leaves three
        // visible characters.
        const QString saved = controller.markup();
        QCOMPARE(richNotesToPlainText(saved), QStringLiteral("abc"));
        RichNotesController reloaded(saved);
        QCOMPARE(reloaded.text(), QStringLiteral("abc"));
        QCOMPARE(specOf(reloaded.marks()), QStringLiteral("b i bi"));
    }

    void toggleRange_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("extent");
        QTest::addColumn<bool>("wasActive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("marks a word") << "fett normal" << 0 << 4 << false << "<b>fett</b> normal";
        QTest::newRow("unmarks a bold word") << "<b>fett</b> normal" << 0 << 4 << true << "fett normal";
        // The range counts as bold only if all its letters are bold. Here " no" is not, so the
        // toggle adds bold to the rest instead of removing it from "tt".
        QTest::newRow("partly bold gets bold")
            << "<b>fett</b> normal" << 2 << 7 << false << "<b>fett no</b>rmal";
        QTest::newRow("backwards selection")
            << "<b>fett</b> normal" << 7 << 2 << false << "<b>fett no</b>rmal";
        QTest::newRow("newlines are skipped") << "a\nb" << 0 << 3 << false << "<b>a</b>\n<b>b</b>";
        // The newline doesn't count when the range is tested, so two bold lines are active as a
        // whole and the toggle clears both.
        QTest::newRow("bold lines with a newline between")
            << "<b>a</b>\n<b>b</b>" << 0 << 3 << true << "a\nb";
        // The range 1 to 3 holds just the two newlines. With no letter to judge by, it is not
        // active, and the toggle leaves the markup as it was.
        QTest::newRow("only newlines") << "a\n\nb" << 1 << 3 << false << "a\n\nb";
        QTest::newRow("selection past the end is clamped") << "ab" << 1 << 99 << false << "a<b>b</b>";
    }

    void toggleRange()
    {
        QFETCH(QString, markup);
        QFETCH(int, base);
        QFETCH(int, extent);
        QFETCH(bool, wasActive);
        QFETCH(QString, expected);
        RichNotesController controller(markup);
        controller.setSelection(base, extent);
        QCOMPARE(controller.isActive(RichNotesMark::bold), wasActive);
        QSignalSpy changed(&controller, &RichNotesController::changed);
        controller.toggle(RichNotesMark::bold);
        // One signal is expected for each toggle, also in the row whose markup does not change.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller.markup(), expected);
    }

    void bulletOnOneLine()
    {
        RichNotesController controller(QStringLiteral("eins\nzwei"));
        // Position 7 lies between "w" and "i" of the second line, so the bullet must go to the
        // start of that line and not to the cursor.
        controller.setSelection(7, 7);
        QVERIFY(!controller.bulletActive());
        controller.toggleBullet();
        QCOMPARE(controller.text(), QStringLiteral("eins\n\u2022 zwei"));
        // The bullet and its blank come in before the cursor and push it from 7 to 9; taking them
        // out brings it back to 7.
        QCOMPARE(controller.selectionExtent(), 9);
        QVERIFY(controller.bulletActive());
        controller.toggleBullet();
        QCOMPARE(controller.text(), QStringLiteral("eins\nzwei"));
        QCOMPARE(controller.selectionExtent(), 7);
        QCOMPARE(controller.marks().size(), controller.text().size());
    }

    void bulletOverSeveralLines()
    {
        RichNotesController controller(QStringLiteral("a\n\u2022 <b>b</b>\nc"));
        const int length = int(controller.text().size());
        controller.setSelection(0, length);
        QVERIFY(!controller.bulletActive());
        controller.toggleBullet();
        QCOMPARE(controller.markup(), QStringLiteral("\u2022 a\n\u2022 <b>b</b>\n\u2022 c"));
        QCOMPARE(controller.selectionBase(), 0);
        // The text has 7 characters. The middle line already has its bullet, so two lines gain two
        // characters each and the end moves from 7 to 11. The start stays at 0, which keeps the
        // first bullet inside the selection.
        QCOMPARE(controller.selectionExtent(), length + 4);
        QVERIFY(controller.bulletActive());
        controller.toggleBullet();
        QCOMPARE(controller.markup(), QStringLiteral("a\n<b>b</b>\nc"));
        // Now all three lines lose their bullet, the middle one included: 11 - 6 = 5, two less
        // than at the start.
        QCOMPARE(controller.selectionExtent(), length - 2);
    }

    void bulletWithoutSelectionTakesTheLastLine()
    {
        RichNotesController controller(QStringLiteral("a\nb"));
        // A selection of -1 means there is no cursor. The bullet then goes to the last line and
        // the cursor to the end of the text, which is 5 characters long.
        controller.setSelection(-1, -1);
        controller.toggleBullet();
        QCOMPARE(controller.text(), QStringLiteral("a\n\u2022 b"));
        QCOMPARE(controller.selectionExtent(), 5);
    }
};

// Creates only a QCoreApplication, so tests added here must not use widgets or fonts.
QTEST_GUILESS_MAIN(TestRichNotesMarkup)
#include "tst_rich_notes_markup.moc"

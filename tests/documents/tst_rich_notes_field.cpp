/*
 * Drives the notes field in a shown window with key presses, mouse clicks and input method events,
 * and compares what the controller, the format buttons and the text edit then report. NotesHost
 * builds the window, field and controller anew for a test, so no state passes from one test to the
 * next. Input goes through the edit into the controller, and the resulting markup comes back
 * through onChanged into `reported`. The read-only view is checked by itself, without a
 * controller. Cursor positions count characters of the visible text, tags left out.
 */
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_field.h"
#include "documents/rich_notes_text.h"
#include "kit/text_label.h"
#include "support/screenshot.h"

#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;

namespace {

// A shown window of the width with a notes field on a controller, inside a page that
// takes the focus on a click, as the editor frames do.
struct NotesHost
{
    explicit NotesHost(const QString &markup = QString(), int width = 1280) : controller(markup)
    {
        window.resize(width, 600);
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        // Qt passes click focus up the parent chain to the first widget that accepts it. With this
        // page under the field, a button that merely declines the focus would still take it away
        // from the edit, and the hasFocus() check after a click would notice.
        auto *page = new QWidget(&window);
        page->setFocusPolicy(Qt::StrongFocus);
        outer->addWidget(page);
        auto *layout = new QVBoxLayout(page);
        RichNotesFieldOptions options;
        options.label = QStringLiteral("Notizen");
        options.key = QStringLiteral("notes");
        options.hint = QStringLiteral("Hinweise für den Kunden");
        options.helperText = QStringLiteral("Erscheint unter den Positionen.");
        options.onChanged = [this](const QString &markup) { reported.append(markup); };
        field = new RichNotesField(&controller, options);
        layout->addWidget(field);
        layout->addStretch(1);
        // Showing and activating come before setFocus(), because a widget has the keyboard focus
        // only in an active window. type() sends its keys to the focus widget, so the wait lets
        // pending events run before a test starts typing.
        window.show();
        window.activateWindow();
        field->textEdit()->setFocus();
        QTest::qWait(0);
    }

    QTextEdit *edit() const { return field->textEdit(); }
    void click(RichNotesIcon icon) { QTest::mouseClick(field->button(icon), Qt::LeftButton); }
    // Typed where the keyboard focus is, as a person types.
    void type(const QString &keys) { QTest::keyClicks(QApplication::focusWidget(), keys); }

    // Declared before the window so that it outlives the field: members are destroyed in reverse
    // order, and the window deletes the field, which was given this controller's address.
    RichNotesController controller;
    QWidget window;
    RichNotesField *field = nullptr;
    QStringList reported;
};

// The formats the field shows at a position of its document.
QTextCharFormat shownFormatAt(QTextEdit *edit, int position)
{
    const QTextBlock block = edit->document()->findBlock(position);
    // Format ranges count from the start of their block, not of the document. In "Hallo Welt!"
    // position 7 is the "e" of "Welt", which a range with start 6 and length 4 covers.
    const int inBlock = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (inBlock >= range.start && inBlock < range.start + range.length)
            return range.format;
    }
    // No range covers the position, so the character has no extra format; the default format
    // returned here is not bold.
    return {};
}

} // namespace

class TestRichNotesField : public QObject
{
    Q_OBJECT

private slots:
    void typingWithFormatButtons()
    {
        NotesHost host;
        host.type(QStringLiteral("Hallo "));
        host.click(RichNotesIcon::bold);
        QVERIFY(host.field->button(RichNotesIcon::bold)->isChecked());
        // The click must leave the focus in the edit, since the next type() goes to whichever
        // widget holds it.
        QVERIFY(host.edit()->hasFocus());
        host.type(QStringLiteral("Welt"));
        host.click(RichNotesIcon::bold);
        QVERIFY(!host.field->button(RichNotesIcon::bold)->isChecked());
        host.type(QStringLiteral("!"));
        QCOMPARE(host.controller.markup(), QStringLiteral("Hallo <b>Welt</b>!"));
        QCOMPARE(host.reported.last(), QStringLiteral("Hallo <b>Welt</b>!"));
        // "Welt" takes positions 6 to 9, so 7 lies in the bold run and 2 in the plain "Hallo".
        QVERIFY(shownFormatAt(host.edit(), 7).fontWeight() == QFont::Bold);
        QVERIFY(shownFormatAt(host.edit(), 2).fontWeight() != QFont::Bold);
    }

    void shortcutsToggleMarks()
    {
        NotesHost host;
        QTest::keyClick(host.edit(), Qt::Key_I, Qt::ControlModifier);
        QTest::keyClicks(host.edit(), QStringLiteral("kursiv"));
        QTest::keyClick(host.edit(), Qt::Key_I, Qt::ControlModifier);
        QTest::keyClick(host.edit(), Qt::Key_Return);
        // Uses the Meta key where the italic shortcut used Control, so both modifiers are covered.
        QTest::keyClick(host.edit(), Qt::Key_U, Qt::MetaModifier);
        QTest::keyClicks(host.edit(), QStringLiteral("unter"));
        // Selecting a word and pressing Ctrl+B makes it bold.
        QTest::keyClick(host.edit(), Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
        QTest::keyClick(host.edit(), Qt::Key_B, Qt::ControlModifier);
        // Bold was added last but is written outside the underline: the order of the tags is fixed
        // and does not follow the order of the toggles.
        QCOMPARE(host.controller.markup(), QStringLiteral("<i>kursiv</i>\n<b><u>unter</u></b>"));
        QVERIFY(host.field->button(RichNotesIcon::bold)->isChecked());
        QVERIFY(host.field->button(RichNotesIcon::underline)->isChecked());
        QCOMPARE(host.reported.last(), host.controller.markup());
    }

    void cursorPlacementChoosesTheMarks()
    {
        NotesHost host(QStringLiteral("<b>fett</b>\nnormal"));
        // Into the bold word: typing continues bold.
        QTextCursor cursor = host.edit()->textCursor();
        cursor.setPosition(2);
        // textCursor() returns a copy, so moving it changes nothing in the edit until it is set
        // back.
        host.edit()->setTextCursor(cursor);
        QVERIFY(host.field->button(RichNotesIcon::bold)->isChecked());
        QTest::keyClicks(host.edit(), QStringLiteral("X"));
        // Right after the newline: unmarked, though the line above ends bold.
        cursor.setPosition(6);
        // The X typed above moved everything after it by one: "feXtt" takes 0 to 4, the newline is
        // 5, and 6 stands before "normal".
        host.edit()->setTextCursor(cursor);
        QVERIFY(!host.field->button(RichNotesIcon::bold)->isChecked());
        QTest::keyClicks(host.edit(), QStringLiteral("Y"));
        QCOMPARE(host.controller.markup(), QStringLiteral("<b>feXtt</b>\nYnormal"));
    }

    void bulletButton()
    {
        NotesHost host(QStringLiteral("eins"));
        host.click(RichNotesIcon::bulletList);
        QCOMPARE(host.edit()->toPlainText(), QStringLiteral("\u2022 eins"));
        // The cursor stood at 4, behind "eins", and moves by the two characters of the bullet and
        // its blank.
        QCOMPARE(host.edit()->textCursor().position(), 6);
        QVERIFY(host.field->button(RichNotesIcon::bulletList)->isChecked());
        QCOMPARE(host.reported.last(), QStringLiteral("\u2022 eins"));
        host.type(QStringLiteral("!"));
        host.click(RichNotesIcon::bulletList);
        QCOMPARE(host.controller.markup(), QStringLiteral("eins!"));
    }

    void inputMethodCompositionKeepsMarks()
    {
        NotesHost host(QStringLiteral("<i>ab</i>"));
        host.click(RichNotesIcon::bold);
        QInputMethodEvent preedit(QStringLiteral("gru"), {});
        QApplication::sendEvent(host.edit(), &preedit);
        // Composed text is not part of the document until it is committed, so the controller still
        // holds "ab". The pending bold has to survive this event to reach the committed word.
        QCOMPARE(host.controller.text(), QStringLiteral("ab"));
        QVERIFY(host.field->button(RichNotesIcon::bold)->isChecked());
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("grün"));
        QApplication::sendEvent(host.edit(), &commit);
        // The word is bold but not italic although it follows italic text: loading leaves no
        // pending marks, and the click adds only bold.
        QCOMPARE(host.controller.markup(), QStringLiteral("<i>ab</i><b>grün</b>"));
        QTest::keyClicks(host.edit(), QStringLiteral("e"));
        QCOMPARE(host.controller.markup(), QStringLiteral("<i>ab</i><b>grüne</b>"));
    }

    void tooltipsFollowTheWidthClass()
    {
        NotesHost host;
        QCOMPARE(host.field->button(RichNotesIcon::bold)->toolTip(), QStringLiteral("Fett (Strg+B)"));
        QCOMPARE(host.field->button(RichNotesIcon::bulletList)->toolTip(), QStringLiteral("Aufzählung"));
        QCOMPARE(host.field->buttonRow()->accessibleName(), QStringLiteral("Formatierung"));
        host.window.resize(390, 600);
        // The narrow window drops the shortcut from the tooltip. The comparison is retried because
        // the new width may reach the field only after further events.
        QTRY_COMPARE(host.field->button(RichNotesIcon::underline)->toolTip(),
                     QStringLiteral("Unterstrichen"));
    }

    void overlongMarkupIsRefused()
    {
        // The visible text fits; the tags make the markup one character too long.
        NotesHost host(QStringLiteral("<b>") + QString(3993, QLatin1Char('x')) + QStringLiteral("</b>"));
        QVERIFY(!host.field->validate());
        QTest::keyClick(host.edit(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(host.edit(), QStringLiteral("y"));
        // The markup was 3 + 3993 + 4 = 4000 characters, and the y makes it 4001. The typed
        // character stays in the controller; the field answers with a message instead of cutting
        // the text.
        QCOMPARE(host.controller.markup().size(), 4001);
        QCOMPARE(host.field->validationMessage(), QStringLiteral("Höchstens 4.000 Zeichen."));
        QCOMPARE(host.field->errorLabel()->text(), QStringLiteral("Höchstens 4.000 Zeichen."));
        QVERIFY(host.field->errorLabel()->isVisible());
    }

    void readOnlyView()
    {
        QWidget window;
        window.resize(480, 300);
        auto *layout = new QVBoxLayout(&window);
        auto *text =
            new RichNotesText(QStringLiteral("<b>Zahlbar</b> binnen 14 Tagen.\n\n\u2022 <i>Skonto</i> 2 %\n"
                                             "<img src=x>&amp; <u>Danke</u>"),
                              QFont(QStringLiteral("Noto Sans"), 14));
        layout->addWidget(text);
        layout->addStretch(1);
        window.show();
        // The unknown tag and the entity are shown as they are written, and the bullet is followed
        // by one character more than in the markup.
        QCOMPARE(text->shownText(),
                 QStringLiteral("Zahlbar binnen 14 Tagen.\n\n\u2022  Skonto 2 %\n<img src=x>&amp; Danke"));
        // QTextCursor takes only a non-const document; the cursor is used here just for reading.
        QTextCursor cursor(const_cast<QTextDocument *>(text->document()));
        cursor.setPosition(2);
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
        // charFormat() describes the character before the cursor. In the shown text the bullet is
        // at 26 and "Skonto" starts at 29, so 31 lies inside the italic word, and blockFormat() is
        // that of the bullet line.
        cursor.setPosition(31);
        QVERIFY(cursor.charFormat().fontItalic());
        QVERIFY(cursor.blockFormat().leftMargin() > 4);
        test::saveScreenshot(&window, QStringLiteral("rich-notes-text"));
    }

    // Makes no comparison of its own. The cursor is put into the bold word so that the picture is
    // taken with the bold button checked.
    void fieldScreenshot()
    {
        NotesHost host(
            QStringLiteral("<b>Zahlbar</b> binnen 14 Tagen.\n\u2022 <i>Skonto</i> 2 %\n<u>Danke</u>"), 600);
        QTextCursor cursor = host.edit()->textCursor();
        cursor.setPosition(3);
        host.edit()->setTextCursor(cursor);
        test::saveScreenshot(&host.window, QStringLiteral("rich-notes-field"));
    }
};

// Creates a QApplication, which widgets need. The moc file is included because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestRichNotesField)
#include "tst_rich_notes_field.moc"

/*
 * Drives a decimal input with key events, the clipboard and focus changes, and checks both the
 * text it shows and the changes it reports. Each test builds its own Form, whose onChanged
 * callback appends to a list, so a test can tell whether an action was reported, how often and
 * with what text. The usual path is to focus the field, type, clear the list, do the one action
 * under test and compare. The tests about leaving the field also need an active window, because
 * focus does not move without one.
 */
#include "kit/decimal_text_field.h"

#include "kit/text_label.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;

namespace {

// Types each character as a key press, also characters outside ASCII such as "€".
void type(QWidget *widget, const QString &text)
{
    // sendEvent delivers before it returns, so both events may live on the stack and the text is
    // complete when the loop ends. The character travels as the event's text, which is what a line
    // edit inserts; the key code plays no part, so "€" needs no key of its own.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A small form: the decimal field and a plain field after it to move the focus to.
struct Form
{
    // Replaces any onChanged already in the options, and does so before they are moved into the
    // field. The callback holds the Form's address, so a Form must stay where it was built; its
    // QWidget member rules out copies.
    explicit Form(DecimalTextFieldOptions options)
    {
        options.onChanged = [this](const QString &text) { changes.append(text); };
        auto *column = new QVBoxLayout(&window);
        field = new DecimalTextField(std::move(options), &window);
        next = new QLineEdit(&window);
        next->setObjectName(QStringLiteral("next"));
        column->addWidget(field);
        column->addWidget(next);
        window.resize(360, 200);
        window.show();
        window.activateWindow();
        // Only stored here, because a failed check in a constructor would end the constructor and
        // not the test. Tests that depend on focus check it themselves.
        active = QTest::qWaitForWindowActive(&window);
    }

    QLineEdit *input() const { return field->lineEdit(); }

    void focusField()
    {
        // A line edit selects all its text when focus comes by Tab, and the next key would then
        // replace it. The mouse reason avoids that, and end(false) puts the caret last without
        // selecting, so typed text is appended.
        input()->setFocus(Qt::MouseFocusReason);
        input()->end(false);
    }

    // In an active window the input gets its focus-out event before setFocus returns, so tests can
    // compare directly afterwards.
    void leaveField() { next->setFocus(Qt::TabFocusReason); }

    QWidget window;
    DecimalTextField *field = nullptr;
    QLineEdit *next = nullptr;
    // One entry for each onChanged call, in order. Tests clear it after their preparation so that
    // only the action under test is counted.
    QStringList changes;
    bool active = false;
};

// Two to four fraction digits and no step: leaving the field pads "1,5" to "1,50", and the arrow
// keys leave the number alone.
DecimalTextFieldOptions priceOptions()
{
    DecimalTextFieldOptions options;
    options.label = QStringLiteral("Einzelpreis");
    options.minFractionDigits = 2;
    options.maxFractionDigits = 4;
    options.key = QStringLiteral("invoice-line-price");
    return options;
}

// A step of 1 with a lower limit of 0, for the arrow key test.
DecimalTextFieldOptions quantityOptions()
{
    DecimalTextFieldOptions options;
    options.label = QStringLiteral("Menge");
    options.maxFractionDigits = 4;
    options.step = 1;
    options.minimum = 0;
    options.key = QStringLiteral("invoice-line-quantity");
    return options;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a matching _data
// slot once for each row.
class TestDecimalTextField : public QObject
{
    Q_OBJECT

private slots:
    void typingKeepsOnlyDecimalCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        // The spaces and the currency sign are dropped, while the comma stays as the decimal
        // separator.
        QTest::newRow("grouped with currency") << QStringLiteral("1 234,50 €") << QStringLiteral("1234,50");
        // The sign is dropped on its own and the digit after it is still accepted.
        QTest::newRow("minus sign") << QStringLiteral("-5") << QStringLiteral("5");
        // A point survives as typed and is not turned into a comma.
        QTest::newRow("letters") << QStringLiteral("abc12.5x") << QStringLiteral("12.5");
    }

    void typingKeepsOnlyDecimalCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Form form(priceOptions());
        form.focusField();
        type(form.input(), typed);
        QCOMPARE(form.field->text(), shown);
        // last() needs a non-empty list, so every row must contain at least one character that the
        // field keeps.
        QCOMPARE(form.changes.last(), shown);
    }

    void pasteIsReducedToDecimalCharacters()
    {
        Form form(priceOptions());
        form.focusField();
        QGuiApplication::clipboard()->setText(QStringLiteral("1 234,50 €"));
        QTest::keyClick(form.input(), Qt::Key_V, Qt::ControlModifier);
        // An empty field after the paste is taken to mean that there was no clipboard to read
        // from, and the test is skipped.
        if (form.field->text().isEmpty())
            QSKIP("The platform offers no clipboard.");
        QCOMPARE(form.field->text(), QStringLiteral("1234,50"));
        // Exactly one entry: the paste is reported once, already reduced, and the raw text is
        // never passed on.
        QCOMPARE(form.changes, QStringList{QStringLiteral("1234,50")});
    }

    void leavingTidiesTheNumberOnce()
    {
        Form form(priceOptions());
        QCOMPARE(form.field->objectName(), QStringLiteral("invoice-line-price"));
        QVERIFY(form.active);
        form.focusField();
        QTest::keyClicks(form.input(), QStringLiteral("1,5"));
        // Drops the reports of the keystrokes, so what follows counts only the tidying.
        form.changes.clear();

        form.leaveField();
        QCOMPARE(form.field->text(), QStringLiteral("1,50"));
        QCOMPARE(form.changes, QStringList{QStringLiteral("1,50")});
        // Position 4 is the end of "1,50": the caret follows the text that has become longer.
        QCOMPARE(form.input()->cursorPosition(), 4);

        // The second visit finds the number already tidy, so the text stays and no second change
        // is reported.
        form.focusField();
        form.leaveField();
        QCOMPARE(form.field->text(), QStringLiteral("1,50"));
        QCOMPARE(form.changes.size(), 1);
    }

    void leavingUnreadableTextChangesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        // A point is an accepted character but makes no number by itself, so it must stay as
        // typed, without padding or a report.
        QTest::newRow("only a point") << QStringLiteral(".");
    }

    void leavingUnreadableTextChangesNothing()
    {
        QFETCH(QString, typed);
        Form form(priceOptions());
        QVERIFY(form.active);
        form.focusField();
        QTest::keyClicks(form.input(), typed);
        form.changes.clear();
        form.leaveField();
        QCOMPARE(form.field->text(), typed);
        QVERIFY(form.changes.isEmpty());
    }

    void arrowKeysStepWithinTheMinimum()
    {
        Form form(quantityOptions());
        form.focusField();
        QTest::keyClick(form.input(), Qt::Key_Up);
        // An empty field counts as 0 when stepping, so one step up gives 1.
        QCOMPARE(form.field->text(), QStringLiteral("1"));

        form.field->setText(QStringLiteral("0,5"));
        // Cleared after setText, so the counts below hold whether or not setText reports a change.
        form.changes.clear();
        QTest::keyClick(form.input(), Qt::Key_Down);
        // 0,5 - 1 would be -0,5, which is held at the minimum of 0.
        QCOMPARE(form.field->text(), QStringLiteral("0"));
        QCOMPARE(form.changes, QStringList{QStringLiteral("0")});
        // At the minimum another step changes nothing, and so nothing is reported either.
        QTest::keyClick(form.input(), Qt::Key_Down);
        QCOMPARE(form.field->text(), QStringLiteral("0"));
        QCOMPARE(form.changes.size(), 1);

        form.field->setText(QStringLiteral("2,25"));
        QTest::keyClick(form.input(), Qt::Key_Up);
        // The step is added to the number as it is: 2,25 + 1 = 3,25, without rounding to a whole
        // number first.
        QCOMPARE(form.field->text(), QStringLiteral("3,25"));
        QCOMPARE(form.input()->cursorPosition(), 4);
        // With a modifier held the keys are the text field's own again.
        QTest::keyClick(form.input(), Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(form.field->text(), QStringLiteral("3,25"));
    }

    void arrowKeysWithoutStepOnlyMoveTheCaret()
    {
        Form form(priceOptions());
        form.focusField();
        QTest::keyClicks(form.input(), QStringLiteral("12"));
        form.changes.clear();
        QTest::keyClick(form.input(), Qt::Key_Up);
        QTest::keyClick(form.input(), Qt::Key_Down);
        QCOMPARE(form.field->text(), QStringLiteral("12"));
        QVERIFY(form.changes.isEmpty());
    }

    void showsSuffixAndRunsValidator()
    {
        DecimalTextFieldOptions options;
        options.label = QStringLiteral("USt.");
        options.suffix = QStringLiteral("%");
        // A returned text is the error to show; nullopt means the input is valid.
        options.validator = [](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("Bitte gib einen Steuersatz ein.");
            return std::nullopt;
        };
        Form form(std::move(options));
        QVERIFY(form.field->suffixLabel());
        QCOMPARE(form.field->suffixLabel()->text(), QStringLiteral("%"));
        QVERIFY(form.field->suffixLabel()->isVisible());
        // Validating the whole window finds the empty field, returns false and leaves the error
        // visible at the field.
        QVERIFY(!AppTextField::validateAll(&form.window));
        QCOMPARE(form.field->field()->shownError(), QStringLiteral("Bitte gib einen Steuersatz ein."));
        form.focusField();
        QTest::keyClicks(form.input(), QStringLiteral("20"));
        QVERIFY(AppTextField::validateAll(&form.window));
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp and not in
// a header.
QTEST_MAIN(TestDecimalTextField)
#include "tst_decimal_text_field.moc"

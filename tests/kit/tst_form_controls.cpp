/*
 * Drives the kit's form widgets with simulated keys, clicks, pastes and resizes, then checks their
 * text, messages, geometry and callbacks. Before each test a fresh phone-sized window with one
 * column is built, and afterwards it is destroyed and the shared text scale and keyboard height
 * are put back, so tests do not affect one another. Today is pinned to 12 March 2024 for the whole
 * run, and the date expectations rest on it. Fields given the window as parent belong to it, and
 * picker dialogs are looked up beneath it. Layout, focus and closing dialogs may need the event
 * loop, which is why many checks wait and retry instead of comparing at once.
 */
#include "core/clock.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/calendar_picker_dialog.h"
#include "kit/filter_summary_button.h"
#include "kit/list_pagination_footer.h"
#include "kit/list_result_line.h"
#include "kit/mobile_editor_section.h"
#include "kit/on_screen_keyboard.h"
#include "kit/relative_date_quick_select.h"
#include "kit/responsive_editor_action_bar.h"
#include "kit/responsive_field_pair.h"
#include "kit/section_card.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/modal_layer.h"
#include "support/test_look.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace torvana;

namespace {

// Gives the widget's upper edge in the coordinates of an enclosing widget, so that two widgets in
// different nested containers can be compared. mapTo requires that the second argument is an
// ancestor of the first.
int top(QWidget *widget, QWidget *in)
{
    return widget->mapTo(in, QPoint(0, 0)).y();
}

// Clicks the day of the shown month in the picker's calendar, as a person would.
bool clickDay(QCalendarWidget *calendar, int day)
{
    // QCalendarWidget has no public access to its grid, so the inner view is found by the object
    // name Qt gives it. If that name is missing the caller gets false.
    auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    if (!view)
        return false;
    QAbstractItemModel *model = view->model();
    // The first row holds the day names; days of the previous month come before day 1.
    bool inMonth = false;
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // The model shows days as numbers; a cell with other text converts to 0 and so matches
            // no day.
            const int shown = model->data(index, Qt::DisplayRole).toInt();
            // A number alone is ambiguous, because the grid is filled up with days of the
            // neighbouring months. With weeks starting on Monday, March 2024 opens with 26 to 29
            // February, so asking for 29 without this flag would click the February cell.
            if (shown == 1)
                inMonth = true;
            if (inMonth && shown == day) {
                // Item views take mouse events on their viewport, and visualRect is in the
                // viewport's coordinates; a click sent to the view itself would miss the cell.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                return true;
            }
        }
    }
    // Reached when the shown month has no such day, so the caller's check fails here instead of at
    // a later, puzzling comparison.
    return false;
}

} // namespace

class FormControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        torvana::test::applyTestLook();
        // Must come before a test reads the date: "heute", "gestern" and the picker's start for an
        // empty field are all computed from this day.
        Clock::setNowForTesting(QDateTime(QDate(2024, 3, 12), QTime(10, 0)));
    }

    // Passing no value removes the pinned time, so it does not outlast this class.
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        // 390 is narrow enough for the stacked, foldable phone layouts; tests that want the
        // desktop resize to 1280 themselves.
        m_window->resize(390, 844);
        m_column = new QVBoxLayout(m_window.get());
        // Keeps the column at its content's height at the top, where it would otherwise spread
        // over all 844 pixels. The widgets still get the full width, which the width checks need.
        m_column->setAlignment(Qt::AlignTop);
    }

    // Qt Test calls this after a failed test too. A failing QCOMPARE leaves its function at once,
    // so a reset at the end of a test would be skipped.
    void cleanup()
    {
        // The window goes first, so its widgets no longer exist when the shared settings change
        // back.
        m_window.reset();
        DisplaySettings::instance().setTextScale(1.0);
        OnScreenKeyboard::instance().setHeightForTesting(std::nullopt);
    }

    void requiredFieldAsksToBeFilled()
    {
        AppTextFieldOptions options;
        options.label = QStringLiteral("Firmenname");
        options.required = true;
        auto *field = new AppTextField(options, m_window.get());
        m_column->addWidget(field);
        m_window->show();
        // Blanks count as empty for a required field, and typing alone shows no message before the
        // first validate().
        QTest::keyClicks(field->lineEdit(), QStringLiteral("   "));
        QVERIFY(field->shownError().isEmpty());
        // validate() both returns the message and puts it on the field.
        QCOMPARE(field->validate(), std::optional<QString>(QStringLiteral("Bitte ausfüllen.")));
        QCOMPARE(field->shownError(), QStringLiteral("Bitte ausfüllen."));
        QVERIFY(field->errorLabel()->isVisible());
        QVERIFY(field->lineEdit()->property("error").toBool());
        // Once validated, the message follows the typing.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("Muster GmbH"));
        QVERIFY(field->shownError().isEmpty());
        // Looks for fields below the given widget, so a form can be checked as a whole without a
        // list of its fields.
        QVERIFY(AppTextField::validateAll(m_window.get()));
    }

    void callersValidatorReplacesTheRequiredCheck()
    {
        AppTextFieldOptions options;
        options.label = QStringLiteral("Kunden-Firmenbuchnummer");
        options.required = true;
        // This validator accepts an empty text. Since the field is also marked required, the first
        // check passes only if the built-in "Bitte ausfüllen." test is left out entirely.
        options.validator = [](const QString &text) -> std::optional<QString> {
            if (!text.isEmpty() && !text.startsWith(QStringLiteral("FN")))
                return QStringLiteral("Beginnt mit FN.");
            return std::nullopt;
        };
        AppTextField field(options);
        QCOMPARE(field.validate(), std::optional<QString>());
        field.setText(QStringLiteral("123"));
        QCOMPARE(field.validate(), std::optional<QString>(QStringLiteral("Beginnt mit FN.")));
        // A message from outside, such as a server's refusal, takes the place of the validator's
        // own.
        field.setErrorText(QStringLiteral("Vom Server abgelehnt."));
        QCOMPARE(field.shownError(), QStringLiteral("Vom Server abgelehnt."));
    }

    void obscuredFieldsHaveOneLine()
    {
        AppTextFieldOptions options;
        options.label = QStringLiteral("Passwort");
        options.obscured = true;
        // The two options contradict each other and obscured wins: a QLineEdit can hide its text,
        // a QPlainTextEdit has no echo mode.
        options.maxLines = 3;
        AppTextField field(options);
        QVERIFY(!field.isMultiLine());
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
    }

    void notesCountTheirLength()
    {
        QStringList changes;
        AppTextFieldOptions options;
        options.label = QStringLiteral("Notizen");
        options.maxLines = 3;
        options.maxLength = 10;
        options.showCounter = true;
        options.helperText = QStringLiteral("Erscheint auf der Rechnung.");
        options.onChanged = [&changes](const QString &text) { changes << text; };
        auto *field = new AppTextField(options, m_window.get());
        m_column->addWidget(field);
        m_window->show();
        QVERIFY(field->isMultiLine());
        QCOMPARE(field->counterLabel()->text(), QStringLiteral("0 / 10"));
        QVERIFY(field->counterLabel()->isVisible());
        QVERIFY(field->helperLabel()->isVisible());
        field->textEdit()->setFocus();
        // Of the 21 characters typed the first 10 are kept, "Danke fuer"; the rest are refused one
        // by one and the counter stops at "10 / 10".
        QTest::keyClicks(field->textEdit(), QStringLiteral("Danke fuers Vertrauen"));
        QCOMPARE(field->text(), QStringLiteral("Danke fuer"));
        QCOMPARE(field->counterLabel()->text(), QStringLiteral("10 / 10"));
        QCOMPARE(changes.last(), QStringLiteral("Danke fuer"));
        // onChanged reports what a person does, not what the program sets. Comparing the number of
        // calls shows that setText added none.
        const int calls = int(changes.size());
        field->setText(QStringLiteral("Neu"));
        QCOMPARE(changes.size(), calls);

        AppTextFieldOptions plain;
        plain.maxLength = 10;
        AppTextField quiet(plain);
        // A limit does not bring up a counter by itself. isHidden is asked because this field is
        // never shown, and isVisible would then be false for a counter that was not hidden as
        // well.
        QVERIFY(quiet.counterLabel()->isHidden());
    }

    void notesCutPastesAndKeepStoredText_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caretAfter");
        // With a limit of 10, "Hallo " takes 6 places and leaves 4, so "Welt" fits and the rest is
        // dropped.
        QTest::newRow("at the end") << "Hallo " << 6 << "Welt und mehr"
                                    << "Hallo Welt" << 10;
        // "AB" leaves 8 places: 12345678 goes in at the caret and the 9 is lost. The text behind
        // the caret is kept, and the caret lands at 1 + 8 = 9.
        QTest::newRow("in the middle") << "AB" << 1 << "123456789"
                                       << "A12345678B" << 9;
        // A line break counts as one character: 7 for "Zeile 1", 1 for the break and 2 for "Ze"
        // make 10.
        QTest::newRow("lines") << "" << 0 << "Zeile 1\nZeile 2"
                               << "Zeile 1\nZe" << 10;
        // With no place left nothing goes in, and the caret stays at 4.
        QTest::newRow("full already") << "0123456789" << 4 << "x"
                                      << "0123456789" << 4;
    }

    // A paste over the limit is cut at it, as in a single-line field, not thrown away.
    void notesCutPastesAndKeepStoredText()
    {
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        QFETCH(int, caretAfter);
        QStringList changes;
        AppTextFieldOptions options;
        options.label = QStringLiteral("Notizen");
        options.maxLines = 3;
        options.maxLength = 10;
        options.showCounter = true;
        options.onChanged = [&changes](const QString &text) { changes << text; };
        auto *field = new AppTextField(options, m_window.get());
        m_column->addWidget(field);
        m_window->show();
        field->setText(before);
        // textCursor() returns a copy, so moving it has no effect on the field until it is set
        // back.
        QTextCursor cursor = field->textEdit()->textCursor();
        cursor.setPosition(caret);
        field->textEdit()->setTextCursor(cursor);
        field->textEdit()->setFocus();

        QGuiApplication::clipboard()->setText(pasted);
        // Pasting by shortcut takes the same way through the widget as a person's paste, which a
        // direct call to setText would go round.
        QTest::keyClick(field->textEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), after);
        QCOMPARE(field->textEdit()->textCursor().position(), caretAfter);
        // One paste gives exactly one report, carrying the text after the cut. The row with the
        // full field expects that one call too, and setText(before) must have reported nothing.
        QCOMPARE(changes, QStringList{after});
        QCOMPARE(field->counterLabel()->text(), QStringLiteral("%1 / 10").arg(after.size()));
        // One undo takes the whole paste back.
        QTest::keyClick(field->textEdit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), before);
    }

    // Stored notes longer than the limit load whole and are not wiped by typing.
    void notesKeepLongerTextSetByTheProgram()
    {
        AppTextFieldOptions options;
        options.label = QStringLiteral("Notizen");
        options.maxLines = 3;
        options.maxLength = 10;
        options.showCounter = true;
        auto *field = new AppTextField(options, m_window.get());
        m_column->addWidget(field);
        m_window->show();
        const QString stored = QStringLiteral("Zahlbar binnen 14 Tagen.");
        field->setText(stored);
        QCOMPARE(field->text(), stored);
        // The stored text has 24 characters. The counter shows the true length beyond the limit,
        // so the person can see how much has to go.
        QCOMPARE(field->counterLabel()->text(), QStringLiteral("24 / 10"));

        field->textEdit()->setFocus();
        // While the text is too long a typed character is refused, but the existing text must
        // stay; cutting back to 10 here would lose stored notes.
        QTest::keyClicks(field->textEdit(), QStringLiteral("!"));
        QCOMPARE(field->text(), stored);
        // Deleting has to work even though 23 characters are still over the limit, or the text
        // could never be brought down to it. Losing the last character also shows that the caret
        // stood at the end.
        QTest::keyClick(field->textEdit(), Qt::Key_Backspace);
        QCOMPARE(field->text(), stored.chopped(1));
        field->setText(QString(2000, QLatin1Char('x')));
        QCOMPARE(field->text().size(), 2000);
    }

    // A single-line field takes a longer text from the program whole, so its validator can
    // say what is too long; typing cannot make it longer, and once it fits the limit holds.
    void lineKeepsLongerTextSetByTheProgram()
    {
        AppTextFieldOptions options;
        options.label = QStringLiteral("Titel vor");
        // QLineEdit's own maximum length cuts a longer text when it is set, so the field cannot
        // simply rely on it for the 26 characters below.
        options.maxLength = 20;
        options.validator = [](const QString &text) -> std::optional<QString> {
            if (text.trimmed().size() > 20)
                return QStringLiteral("Zu lang.");
            return std::nullopt;
        };
        auto *field = new AppTextField(options, m_window.get());
        m_column->addWidget(field);
        m_window->show();
        const QString stored = QStringLiteral("Univ.-Prof. Dipl.-Ing. Dr.");
        field->setText(stored);
        QCOMPARE(field->text(), stored);
        QCOMPARE(field->validate(), std::optional<QString>(QStringLiteral("Zu lang.")));
        QCOMPARE(field->shownError(), QStringLiteral("Zu lang."));

        field->lineEdit()->setFocus();
        // Moves the caret without selecting. With the text selected the typed "x" would replace it
        // instead of being refused.
        field->lineEdit()->end(false);
        QTest::keyClicks(field->lineEdit(), QStringLiteral("x"));
        QCOMPARE(field->text(), stored);
        // Deleting in the middle until it fits keeps the caret where the person works.
        field->lineEdit()->setCursorPosition(11);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("Univ. Dipl.-Ing. Dr."));
        QCOMPARE(field->lineEdit()->cursorPosition(), 5);
        // Exactly 20 characters is full, so one more is refused even with the caret in the middle.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("x"));
        QCOMPARE(field->text(), QStringLiteral("Univ. Dipl.-Ing. Dr."));
        field->lineEdit()->selectAll();
        // Typing over a selection makes the text shorter and must be let through. The validator
        // runs again as the text changes and clears its message.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("Dr."));
        QCOMPARE(field->shownError(), QString());
        // "Dr." takes 3 places, so 17 of the 30 letters are accepted.
        QTest::keyClicks(field->lineEdit(), QString(30, QLatin1Char('a')));
        QCOMPARE(field->text().size(), 20);
    }

    // A pair that follows its own width stands side by side from the breakpoint on, the width
    // divided by the text scale.
    void pairFollowsItsOwnWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("stacked");
        // The breakpoint itself counts as wide. For the scaled rows 900 / 1.5 = 600 stacks, while
        // 930 / 1.5 = 620 just reaches it.
        QTest::newRow("at the breakpoint") << 620 << 1.0 << false;
        QTest::newRow("one below") << 619 << 1.0 << true;
        QTest::newRow("large text") << 900 << 1.5 << true;
        QTest::newRow("large text, wide") << 930 << 1.5 << false;
    }
    void pairFollowsItsOwnWidth()
    {
        QFETCH(int, width);
        QFETCH(double, scale);
        QFETCH(bool, stacked);
        DisplaySettings::instance().setTextScale(scale);
        AppTextFieldOptions first;
        first.label = QStringLiteral("PLZ");
        AppTextFieldOptions second;
        second.label = QStringLiteral("Ort");
        // In a window of a desktop's width, so that the window's width class says "side by side".
        m_window->resize(1280, 860);
        auto *host = new QWidget(m_window.get());
        // A fixed host inside the wide window sets the pair's width apart from the window's.
        // Without margins the pair gets exactly this width, so a single pixel at the breakpoint
        // can be tested.
        host->setFixedWidth(width);
        auto *hostColumn = new QVBoxLayout(host);
        hostColumn->setContentsMargins(0, 0, 0, 0);
        auto *pair = new ResponsiveFieldPair(new AppTextField(first), new AppTextField(second));
        // Switches the pair from the window's width class to its own width;
        // enterMovesToTheNextField covers the pair without this call.
        pair->followWidth(620);
        hostColumn->addWidget(pair);
        m_column->addWidget(host);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The pair gets its width when the layout runs, so the width is awaited before the
        // arrangement is judged.
        QTRY_COMPARE(pair->width(), width);
        QTRY_COMPARE(pair->isStacked(), stacked);
        DisplaySettings::instance().setTextScale(1.0);
    }

    void enterMovesToTheNextField()
    {
        AppTextFieldOptions first;
        first.label = QStringLiteral("PLZ");
        AppTextFieldOptions second;
        second.label = QStringLiteral("Ort");
        auto *plz = new AppTextField(first, m_window.get());
        auto *city = new AppTextField(second, m_window.get());
        auto *pair = new ResponsiveFieldPair(plz, city, m_window.get());
        m_column->addWidget(pair);
        m_window->show();
        // Keyboard focus is given only within an active window, so the hasFocus check below needs
        // more than a visible one.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(pair->isStacked());
        QVERIFY(city->y() > plz->y());
        plz->lineEdit()->setFocus();
        QTest::keyClick(plz->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(city->lineEdit()->hasFocus());

        // The same two fields are rearranged when the window widens; the pair does not have to be
        // built again.
        m_window->resize(1280, 860);
        QTRY_VERIFY(!pair->isStacked());
        QTRY_COMPARE(city->y(), plz->y());
        QVERIFY(city->x() > plz->x());
    }

    void dateFieldValidatesAndStartsThePickerInRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("start");
        // Dates outside 1 January 1900 to 31 December 2100 move to the nearer end, because the
        // calendar cannot select a day beyond its limits.
        QTest::newRow("after the range") << "31.12.2200" << QDate(2100, 12, 31);
        QTest::newRow("before the range") << "01.01.1800" << QDate(1900, 1, 1);
        // Text that is no date, or none at all, starts the picker at the pinned today.
        QTest::newRow("unreadable") << "bald" << QDate(2024, 3, 12);
        QTest::newRow("empty") << "" << QDate(2024, 3, 12);
        // The ISO form is understood besides the Austrian one; 2024 is a leap year, so 29 February
        // exists.
        QTest::newRow("iso") << "2024-02-29" << QDate(2024, 2, 29);
    }

    void dateFieldValidatesAndStartsThePickerInRange()
    {
        QFETCH(QString, text);
        QFETCH(QDate, start);
        AustrianDateFieldOptions options;
        options.label = QStringLiteral("Rechnungsdatum");
        auto *field = new AustrianDateField(options, m_window.get());
        m_column->addWidget(field);
        m_window->show();
        field->setText(text);
        // The start date can be asked for without opening the picker; the dialog must then select
        // the same day.
        QCOMPARE(field->pickerStartDate(), start);
        QTest::mouseClick(field->pickerButton(), Qt::LeftButton);
        CalendarPickerDialog *picker = openPicker();
        QVERIFY(picker);
        QCOMPARE(picker->calendar()->selectedDate(), start);
        QCOMPARE(picker->calendar()->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2100, 12, 31));
        QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
        // findChild also finds hidden widgets, so this waits until the dialog is really gone and
        // not just closed.
        QTRY_VERIFY(!m_window->findChild<CalendarPickerDialog *>());
        // Cancelling leaves even unreadable or out-of-range text as it was typed, neither
        // corrected nor replaced by the start date.
        QCOMPARE(field->text(), text);
    }

    void dateFieldMessages()
    {
        AustrianDateFieldOptions options;
        options.label = QStringLiteral("Rechnungsdatum");
        AustrianDateField required(options);
        // An empty field and an unreadable one get different messages. The options do not set
        // required, so a date field is required unless told otherwise.
        QCOMPARE(required.validate(),
                 std::optional<QString>("Bitte gib ein Datum im Format TT.MM.JJJJ ein."));
        // The shape is right but February has no 31st, so the date has to be checked against the
        // calendar and not just against a pattern.
        required.setText(QStringLiteral("31.02.2025"));
        QCOMPARE(required.validate(), std::optional<QString>("Bitte verwende das Format TT.MM.JJJJ."));
        QCOMPARE(required.lineEdit()->placeholderText(), QStringLiteral("TT.MM.JJJJ"));
        QCOMPARE(required.pickerButton()->toolTip(), QStringLiteral("Rechnungsdatum auswählen"));
        QVERIFY(!required.quickSelect());

        options.required = false;
        options.label = QStringLiteral("Fälligkeitsdatum");
        AustrianDateField optional(options);
        QCOMPARE(optional.validate(), std::optional<QString>());
    }

    void pickingADateInTheCalendar()
    {
        QStringList changes;
        AustrianDateFieldOptions options;
        options.label = QStringLiteral("Rechnungsdatum");
        options.onChanged = [&changes](const QString &text) { changes << text; };
        auto *field = new AustrianDateField(options, m_window.get());
        m_column->addWidget(field);
        m_window->show();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("1.3.2024"));
        // Drops whatever the typing reported, so the final comparison counts the pick alone.
        changes.clear();
        QTest::mouseClick(field->findChild<QToolButton *>("austrian-date-field-picker"), Qt::LeftButton);
        CalendarPickerDialog *picker = openPicker();
        QVERIFY(picker);
        QCOMPARE(picker->findChild<TextLabel *>("calendar-picker-heading")->text(),
                 QStringLiteral("Rechnungsdatum auswählen"));
        // The typed "1.3.2024" is read without leading zeros and opens the calendar on March 2024,
        // where day 5 is to be found.
        QVERIFY(clickDay(picker->calendar(), 5));
        // The heading follows the click at once, while the field takes the date only after OK.
        QCOMPARE(picker->dateLabel()->text(), QStringLiteral("Di., 5. März 2024"));
        QTest::mouseClick(picker->okButton(), Qt::LeftButton);
        QTRY_COMPARE(field->text(), QStringLiteral("05.03.2024"));
        // The caret goes behind the ten characters of the new date, ready for more typing.
        QCOMPARE(field->lineEdit()->cursorPosition(), 10);
        QCOMPARE(changes, QStringList({"05.03.2024"}));
    }

    void typingADateInThePicker()
    {
        QStringList changes;
        AustrianDateFieldOptions options;
        options.label = QStringLiteral("Gültig bis");
        options.required = false;
        options.onChanged = [&changes](const QString &text) { changes << text; };
        auto *field = new AustrianDateField(options, m_window.get());
        m_column->addWidget(field);
        m_window->show();
        QTest::mouseClick(field->pickerButton(), Qt::LeftButton);
        CalendarPickerDialog *picker = openPicker();
        QVERIFY(picker);
        QTest::mouseClick(picker->findChild<QToolButton *>("calendar-picker-mode"), Qt::LeftButton);
        QVERIFY(picker->isTyping());
        QCOMPARE(picker->findChild<TextLabel *>("calendar-picker-input-label")->text(),
                 QStringLiteral("Gültig bis"));
        QLineEdit *input = picker->findChild<QLineEdit *>("calendar-picker-input");
        // The field is empty, so typing starts from the pinned today, written with leading zeros.
        QCOMPARE(input->text(), QStringLiteral("12.03.2024"));

        input->clear();
        QTest::keyClicks(input, QStringLiteral("31.02.2025"));
        // Return tries to accept just as the OK button does. A date that cannot be read shows a
        // message and keeps the dialog open.
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(picker->inputError()->text(), QStringLiteral("Ungültiges Format."));
        input->clear();
        // One day past the last allowed date. It is a real date, so it gets a message of its own,
        // different from the one for unreadable text.
        QTest::keyClicks(input, QStringLiteral("01.01.2101"));
        QTest::mouseClick(picker->okButton(), Qt::LeftButton);
        QCOMPARE(picker->inputError()->text(), QStringLiteral("Außerhalb des Bereichs."));
        QVERIFY(picker->isVisible());
        QVERIFY(changes.isEmpty());

        input->clear();
        QTest::keyClicks(input, QStringLiteral("5.4.2024"));
        // Back to the calendar and forth keeps the typed date.
        QTest::mouseClick(picker->modeButton(), Qt::LeftButton);
        // Switching to the calendar reads the typed text and selects that day, and switching back
        // carries it along again.
        QCOMPARE(picker->calendar()->selectedDate(), QDate(2024, 4, 5));
        QTest::mouseClick(picker->modeButton(), Qt::LeftButton);
        QTest::keyClick(picker->input(), Qt::Key_Return);
        // The short "5.4.2024" arrives in the field with leading zeros, and the two refused
        // attempts reported nothing.
        QTRY_COMPARE(field->text(), QStringLiteral("05.04.2024"));
        QCOMPARE(changes, QStringList({"05.04.2024"}));
    }

    void dismissingThePickerChangesNothing()
    {
        int changes = 0;
        AustrianDateFieldOptions options;
        options.label = QStringLiteral("Angebotsdatum");
        options.onChanged = [&changes](const QString &) { ++changes; };
        auto *field = new AustrianDateField(options, m_window.get());
        m_column->addWidget(field);
        m_window->show();
        // Reports no change, or the count at the end could not be 0.
        field->setText(QStringLiteral("01.03.2024"));
        QTest::mouseClick(field->pickerButton(), Qt::LeftButton);
        CalendarPickerDialog *picker = openPicker();
        // Picks another day first, so Escape has something to throw away.
        QVERIFY(clickDay(picker->calendar(), 20));
        QTest::keyClick(picker, Qt::Key_Escape);
        QTRY_VERIFY(!m_window->findChild<CalendarPickerDialog *>());
        QCOMPARE(field->text(), QStringLiteral("01.03.2024"));
        QCOMPARE(changes, 0);
    }

    void dateFieldWithQuickSelect()
    {
        QStringList changes;
        AustrianDateFieldOptions options;
        options.label = QStringLiteral("Rechnungsdatum");
        options.quickSelect = true;
        options.onChanged = [&changes](const QString &text) { changes << text; };
        auto *field = new AustrianDateField(options, m_window.get());
        m_column->addWidget(field);
        m_window->show();
        QVERIFY(field->quickSelect());
        QTest::mouseClick(field->findChild<QAbstractButton *>("relative-date-heute"), Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("12.03.2024"));
        QTest::mouseClick(field->findChild<QAbstractButton *>("relative-date-gestern"), Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("11.03.2024"));
        // The quick buttons act for the person, so each click is reported, unlike a setText from
        // the program.
        QCOMPARE(changes, QStringList({"12.03.2024", "11.03.2024"}));
    }

    void actionBarArrangement_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("keyboard");
        QTest::addColumn<QString>("expected");
        // The limit for sharing a row is 360, divided by the text scale like the pair's: 360 / 1.5
        // = 240, so large text stacks at the same width.
        QTest::newRow("359 stacks") << 359 << 1.0 << 0 << "stacked";
        QTest::newRow("360 shares a row") << 360 << 1.0 << 0 << "row";
        QTest::newRow("360 with large text stacks") << 360 << 1.5 << 0 << "stacked";
        // On a handset an open keyboard takes away height, so the bar shrinks to its main button.
        // The same keyboard height at 1280 changes nothing.
        QTest::newRow("keyboard on a handset") << 390 << 1.0 << 300 << "primary";
        QTest::newRow("tablet") << 700 << 1.0 << 0 << "wide";
        QTest::newRow("keyboard on the desktop") << 1280 << 1.0 << 300 << "wide";
    }

    void actionBarArrangement()
    {
        QFETCH(int, width);
        QFETCH(double, scale);
        QFETCH(int, keyboard);
        QFETCH(QString, expected);
        DisplaySettings::instance().setTextScale(scale);
        OnScreenKeyboard::instance().setHeightForTesting(keyboard);
        auto *save = new QPushButton(QStringLiteral("Speichern"));
        auto *preview = new QPushButton(QStringLiteral("Vorschau"));
        auto *bar = new ResponsiveEditorActionBar(save, preview, QStringLiteral("Gesamt"),
                                                  QStringLiteral("€ 1.240,00"), m_window.get());
        m_column->addStretch(1);
        m_column->addWidget(bar);
        m_window->resize(width, 700);
        m_window->show();
        // Both buttons get their geometry from the layout, so the comparisons wait until a width
        // has been given out; the qWait after it lets pending events run.
        QTRY_VERIFY(save->width() > 0);
        QTest::qWait(0);
        if (expected == QLatin1String("primary")) {
            QVERIFY(bar->showsOnlyPrimary());
            QVERIFY(!preview->isVisible());
            QVERIFY(bar->summaryBlock()->isHidden());
        } else if (expected == QLatin1String("stacked")) {
            // Stacked, the secondary button stands above the main one and both are equally wide.
            QVERIFY(top(preview, bar) < top(save, bar));
            QCOMPARE(preview->width(), save->width());
        } else if (expected == QLatin1String("row")) {
            QCOMPARE(top(preview, bar), top(save, bar));
            // An odd number of pixels cannot be halved evenly, so one pixel of difference is
            // allowed.
            QVERIFY(qAbs(preview->width() - save->width()) <= 1);
            QVERIFY(bar->summaryBlock()->isVisible());
        } else {
            QCOMPARE(save->width(), 180);
            QCOMPARE(preview->width(), 180);
            QCOMPARE(top(preview, bar), top(save, bar));
            QVERIFY(bar->summaryBlock()->isVisible());
        }
        // Holds for all four arrangements: the main button keeps a height that a finger can hit,
        // even when it shares the row or stands alone.
        QVERIFY(save->height() >= 48);
    }

    void actionBarWithoutAValueHasNoSummary()
    {
        // A summary needs a value; the label alone does not bring one up. The missing second
        // button is passed as nullptr.
        auto *bar =
            new ResponsiveEditorActionBar(new QPushButton(QStringLiteral("Weiter")), nullptr,
                                          QStringLiteral("Nächster Schritt"), QString(), m_window.get());
        m_column->addWidget(bar);
        m_window->show();
        QVERIFY(!bar->hasSummary());
        QVERIFY(bar->summaryBlock()->isHidden());
        // Setting a value later must bring the hidden block back, so it is not enough to decide
        // this in the constructor.
        bar->setSummary(QStringLiteral("Nächster Schritt"), QStringLiteral("Adresse"));
        QVERIFY(bar->summaryBlock()->isVisible());
    }

    void editorSectionFoldsAndKeepsItsFields()
    {
        QList<bool> asked;
        AppTextFieldOptions nameOptions;
        nameOptions.label = QStringLiteral("Name");
        auto *name = new AppTextField(nameOptions);
        MobileEditorSection::State state;
        state.expanded = true;
        state.summary = QStringLiteral("Muster GmbH · Wien");
        state.complete = true;
        state.errorCount = 2;
        // Declared ahead of the constructor call because the callback refers to it. The callback
        // runs on a later click, when the pointer has been set.
        MobileEditorSection *section = nullptr;
        section = new MobileEditorSection(
            QStringLiteral("Stammdaten"), IconKind::business, name, state,
            [&](bool expanded) {
                // A click only asks for the change and the owner carries it out through
                // setExpanded.
                asked << expanded;
                section->setExpanded(expanded);
            },
            m_window.get());
        m_column->addWidget(section);
        m_window->show();
        QVERIFY(!section->isDesktopLook());
        QVERIFY(section->errorBadge());
        QCOMPARE(section->errorBadge()->label(), QStringLiteral("2 Fehler"));
        QCOMPARE(section->errorBadge()->color(), QColor(0xD1, 0x1F, 0x35));
        // The state says complete and has 2 errors; the errors win and the mark stays away until
        // the count is 0.
        QVERIFY(section->completeMark()->isHidden());
        // The summary stands in for the fields while they are folded away, so it is hidden as long
        // as they can be seen.
        QVERIFY(section->summaryLabel()->isHidden());
        QCOMPARE(section->header()->accessibleName(), QStringLiteral("Stammdaten geöffnet"));

        QTest::keyClicks(name->lineEdit(), QStringLiteral("Muster GmbH"));
        QTest::mouseClick(section->header(), Qt::LeftButton);
        QCOMPARE(asked, QList<bool>({false}));
        QVERIFY(!section->isExpanded());
        QVERIFY(section->body()->isHidden());
        QVERIFY(section->summaryLabel()->isVisible());
        QCOMPARE(section->header()->accessibleName(), QStringLiteral("Stammdaten geschlossen"));
        QTest::mouseClick(section->header(), Qt::LeftButton);
        QVERIFY(section->body()->isVisible());
        // Folding hides the body and does not rebuild it, so typed text survives closing and
        // opening.
        QCOMPARE(name->text(), QStringLiteral("Muster GmbH"));

        state.errorCount = 0;
        section->setState(state);
        QVERIFY(!section->errorBadge());
        QVERIFY(section->completeMark()->isVisible());

        // On the desktop it is a plain titled card with the same field.
        m_window->resize(1280, 860);
        QTRY_VERIFY(section->isDesktopLook());
        QVERIFY(section->desktopCard()->isVisible());
        QCOMPARE(section->desktopCard()->titleLabel()->text(), QStringLiteral("Stammdaten"));
        // The same field widget moves into the desktop card, so its text comes along when the
        // window is widened.
        QVERIFY(section->desktopCard()->isAncestorOf(name));
        QCOMPARE(name->text(), QStringLiteral("Muster GmbH"));
    }

    void paginationFooter_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        // Pages count from 0 and hold 25 entries. With 25 in total there is one page and nothing
        // to turn, so the footer stays hidden; the 26th entry makes a second page.
        QTest::newRow("one page") << 25 << 0 << false << "1-25 von 25 Rechnungen"
                                  << "1 / 1" << false << false;
        QTest::newRow("second of two") << 26 << 1 << true << "26-26 von 26 Rechnungen"
                                       << "2 / 2" << true << false;
        // Pages outside the list move to the nearest one: 7 becomes the last page, index 1, and in
        // the next row -3 becomes 0.
        QTest::newRow("page 7 of 2") << 26 << 7 << true << "26-26 von 26 Rechnungen"
                                     << "2 / 2" << true << false;
        QTest::newRow("page -3") << 26 << -3 << true << "1-25 von 26 Rechnungen"
                                 << "1 / 2" << false << true;
    }

    void paginationFooter()
    {
        QFETCH(int, total);
        QFETCH(int, page);
        QFETCH(bool, shown);
        QFETCH(QString, range);
        QFETCH(QString, badge);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        QList<int> asked;
        auto *footer = new ListPaginationFooter(
            total, page, 25, QStringLiteral("Rechnungen"), [&asked](int p) { asked << p; }, m_window.get());
        m_column->addWidget(footer);
        m_window->show();
        QCOMPARE(footer->isVisible(), shown);
        QCOMPARE(footer->rangeLabel()->text(), range);
        QCOMPARE(footer->badgeText(), badge);
        QCOMPARE(footer->previousButton()->isEnabled(), previous);
        QCOMPARE(footer->nextButton()->isEnabled(), next);
        // A hidden footer cannot be clicked. In the shown rows exactly one of the two buttons is
        // enabled, and that is the one pressed.
        if (shown) {
            QTest::mouseClick(previous ? footer->previousButton() : footer->nextButton(), Qt::LeftButton);
            // The step starts from the page shown, not the one passed in: given page 7 of 2, the
            // previous button asks for 0 and not for 6.
            QCOMPARE(asked, QList<int>({footer->shownPage() + (previous ? -1 : 1)}));
        }
    }

    void filterButtonAndResultLine()
    {
        int pressed = 0;
        int resets = 0;
        auto *plain = new FilterSummaryButton(
            QStringLiteral("Filter und Sortierung"), [&pressed] { ++pressed; }, 0, m_window.get());
        // The callback may be left out; this button is there for its badge, which appears because
        // the filter count is above 0.
        auto *active =
            new FilterSummaryButton(QStringLiteral("Offen · Neueste zuerst"), nullptr, 3, m_window.get());
        auto *result = new ListResultLine(
            0, [&resets] { ++resets; }, m_window.get());
        m_column->addWidget(plain);
        m_column->addWidget(active);
        m_column->addWidget(result);
        m_window->show();
        QVERIFY(!plain->showsBadge());
        QVERIFY(active->showsBadge());
        QCOMPARE(active->activeFilterCount(), 3);
        QVERIFY(plain->height() >= 48);
        // The badge must not change the button's width in the column.
        QCOMPARE(plain->width(), active->width());
        QTest::mouseClick(plain, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        QCOMPARE(result->countLabel()->text(), QStringLiteral("0 Treffer"));
        QVERIFY(result->resetButton()->height() >= 44);
        QTest::mouseClick(result->resetButton(), Qt::LeftButton);
        QCOMPARE(resets, 1);
    }

private:
    CalendarPickerDialog *openPicker()
    {
        CalendarPickerDialog *picker = nullptr;
        // Waits until the dialog exists and is visible, letting events run meanwhile. The lambda
        // may have found a dialog that never became visible, so a timeout returns nullptr
        // explicitly and not the pointer found.
        if (!QTest::qWaitFor([&] {
                picker = m_window->findChild<CalendarPickerDialog *>();
                return picker && picker->isVisible();
            }))
            return nullptr;
        return picker;
    }

    // Owns the window and, through Qt's parent links, the widgets placed in it.
    std::unique_ptr<QWidget> m_window;
    // Belongs to the window as its layout, so it must not be deleted here. It is valid from init()
    // until cleanup() destroys the window.
    QVBoxLayout *m_column = nullptr;
};

QTEST_MAIN(FormControlsTest)
#include "tst_form_controls.moc"

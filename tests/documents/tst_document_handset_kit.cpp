/*
 * Exercises the phone form of the document editor, from single widgets (bottom bar, pills, cards,
 * recipient, field pair) up to the whole layout and its closing through a navigator. Small
 * builders in the unnamed namespace supply commands, cards and a complete layout content, and the
 * tests compare geometry, texts, selection and callback counts with fixed values. Text scale,
 * keyboard height and the clock are process-wide state: the clock is pinned once for the run, the
 * other two are put back after each test. Widgets that hold no state of their own report a wish
 * through a callback, and the tests check that they do not change by themselves.
 */
#include "core/clock.h"
#include "documents/document_choice_pill.h"
#include "documents/document_date_offset_pills.h"
#include "documents/document_editor_card.h"
#include "documents/document_editor_expand_row.h"
#include "documents/document_editor_handset_bar.h"
#include "documents/document_editor_handset_layout.h"
#include "documents/document_editor_review_card.h"
#include "documents/document_editor_steps_card.h"
#include "documents/document_field_pair.h"
#include "documents/document_recipient_summary.h"
#include "documents/document_relative_date_pills.h"
#include "documents/document_workflow_button.h"
#include "kit/app_bar_title.h"
#include "kit/app_menu_row.h"
#include "kit/horizontal_divider.h"
#include "kit/initials_avatar.h"
#include "kit/on_screen_keyboard.h"
#include "kit/page_scroll_area.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;

namespace {

// The default callback does nothing but is callable, so the command counts as available. Passing
// nullptr instead leaves the function empty, which is how the tests below ask for an unavailable
// step.
DocumentEditorWorkflowCommand handsetCommand(
    DocumentEditorWorkflowAction action, std::function<void()> onPressed = [] {})
{
    DocumentEditorWorkflowCommand result;
    result.action = action;
    result.onPressed = std::move(onPressed);
    return result;
}

// The order matters: the bottom bar fills the last command and outlines the ones before it. Here
// that is setupRecurring, whose primary flag is false, so a bar that followed the flag would fail
// barArrangement().
QList<DocumentEditorWorkflowCommand> threeCommands()
{
    DocumentEditorWorkflowCommand recurring = handsetCommand(DocumentEditorWorkflowAction::setupRecurring);
    recurring.primary = false; // position, not the flag, decides on phones
    return {handsetCommand(DocumentEditorWorkflowAction::saveDraft),
            handsetCommand(DocumentEditorWorkflowAction::review), recurring};
}

// Visibility is asked relative to the given widget, so the result does not depend on whether the
// widget itself is on screen. A label that was hidden, or sits in a hidden child, is left out.
QStringList handsetShownTexts(const QWidget *widget)
{
    QStringList texts;
    for (const TextLabel *label : widget->findChildren<TextLabel *>())
        if (label->isVisibleTo(widget))
            texts << label->text();
    return texts;
}

QWidget *sectionCard(const QString &title, DocumentEditorCardStatus status, QList<QWidget *> body)
{
    return new DocumentEditorCard(title, false, status, body);
}

// Each call builds new section cards, because a layout that gets new content drops the cards of
// the old one. Tests that count cards rely on there being exactly two sections here.
DocumentEditorLayoutContent handsetContent(DocumentEditorReviewState state)
{
    DocumentEditorLayoutContent content;
    content.title = QStringLiteral("Neue Rechnung");
    content.subtitle = QStringLiteral("Entwurf · Muster GmbH");
    // The layout gives this key to the form as its object name; handsetLayout() looks it up inside
    // the scroll area.
    content.formKey = QStringLiteral("invoice-form");
    content.reviewState = state;
    content.validation = {true, false, true};
    content.sections = {sectionCard(QStringLiteral("Basisdaten"), DocumentEditorCardStatus::complete,
                                    {new QLineEdit(QStringLiteral("01.03.2025"))}),
                        sectionCard(QStringLiteral("Empfänger"), DocumentEditorCardStatus::error, {})};
    content.totalLabel = QStringLiteral("Gesamt brutto");
    content.totalValue = QStringLiteral("1.440,00 €");
    content.commands = threeCommands();
    return content;
}

} // namespace

// Makes the enum usable as a column type for addColumn and QFETCH. The macro has to stand at
// global scope, outside the unnamed namespace, and before the first use of the type as test data.
Q_DECLARE_METATYPE(DocumentEditorHandsetBar::Arrangement)

class TestDocumentHandsetKit : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The pinned day is the first of a year on purpose:
    // relativeDatePills() needs yesterday to fall into the year before.
    void initTestCase()
    {
        torvana::test::applyTestLook();
        Clock::setNowForTesting(QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
    }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }
    // Runs after every test function and after every data row. A failed check returns from the
    // test at once, so a reset at the end of a test body would be skipped and, for example, a text
    // scale of 1.4 would carry over into the next row.
    void cleanup()
    {
        OnScreenKeyboard::instance().setHeightForTesting(std::nullopt);
        DisplaySettings::instance().setTextScale(1.0);
    }

    void handsetWidth();
    void barArrangement_data();
    void barArrangement();
    void barKeyboard();
    void choicePill();
    void relativeDatePills();
    void cardAndExpandRow();
    void stepsCard();
    void recipientSummary_data();
    void recipientSummary();
    void dateOffsetPills();
    void fieldPair_data();
    void fieldPair();
    void handsetLayout();
    void handsetLayoutClosing();
    void screenshot();
};

// Pins the limit from both sides: a width of 600 is not a handset any more, 599 still is. The
// window is never shown, as resizing a hidden widget already sets its width.
void TestDocumentHandsetKit::handsetWidth()
{
    QWidget window;
    window.resize(600, 800);
    QVERIFY(!isDocumentEditorHandset(&window));
    window.resize(599, 800);
    QVERIFY(isDocumentEditorHandset(&window));
}

// Width, text scale, height and number of commands each change the outcome. 360 wide holds three
// buttons in a row at scale 1.0 but not at 1.2, and 320 is too narrow at 1.0. At a height of 470
// the same 320 uses the row after all and gives up the total, which saves height. A single command
// ignores these and fills the width.
void TestDocumentHandsetKit::barArrangement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("commands");
    QTest::addColumn<DocumentEditorHandsetBar::Arrangement>("arrangement");
    QTest::addColumn<bool>("total");
    using A = DocumentEditorHandsetBar::Arrangement;
    QTest::newRow("360, three: row") << 360 << 800 << 1.0 << 3 << A::row << true;
    QTest::newRow("360 at 1.2: stacked") << 360 << 800 << 1.2 << 3 << A::stacked << true;
    QTest::newRow("320: stacked") << 320 << 800 << 1.0 << 3 << A::stacked << true;
    QTest::newRow("one command") << 320 << 800 << 1.0 << 1 << A::single << true;
    QTest::newRow("470 high: row, no total") << 320 << 470 << 1.0 << 3 << A::row << false;
}

void TestDocumentHandsetKit::barArrangement()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, scale);
    QFETCH(int, commands);
    QFETCH(DocumentEditorHandsetBar::Arrangement, arrangement);
    QFETCH(bool, total);
    DisplaySettings::instance().setTextScale(scale);
    QWidget window;
    window.resize(width, height);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    auto *bar = new DocumentEditorHandsetBar(&window);
    column->addWidget(bar);
    // Takes the commands from the end of the list: 3 keeps all of them with mid(0), 1 keeps only
    // the last with mid(2). The single button is therefore the recurring step, which must be
    // filled although its flag says it is not primary.
    bar->setContent(QStringLiteral("Gesamt"), QStringLiteral("1.440,00 €"),
                    threeCommands().mid(3 - commands));
    window.show();
    // The arrangement depends on the size the bar really gets, so nothing is compared before the
    // window is exposed and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(bar->arrangement(), arrangement);
    QCOMPARE(bar->showsTotal(), total);
    // findChild also finds hidden widgets, so this asks for more than an invisible total: without
    // a total the widget must not exist at all.
    QCOMPARE(bool(bar->findChild<QWidget *>(QStringLiteral("document-handset-total"))), total);
    const auto buttons = bar->buttons();
    QCOMPARE(buttons.size(), commands);
    QVERIFY(buttons.last()->isFilled());
    // Written as i + 1 < size so that the last, filled button is left out; with one command the
    // loop does not run.
    for (int i = 0; i + 1 < buttons.size(); ++i)
        QVERIFY(!buttons.at(i)->isFilled());
    QTRY_VERIFY(buttons.last()->width() > 0);
    // buttons() keeps the order of the commands in every arrangement. Stacked, the last one is
    // drawn at the top, so list order and screen order are opposite here.
    if (arrangement == DocumentEditorHandsetBar::Arrangement::stacked) {
        QTRY_VERIFY(buttons.last()->y() < buttons.first()->y()); // primary on top
    } else if (arrangement == DocumentEditorHandsetBar::Arrangement::row) {
        QCOMPARE(buttons.first()->y(), buttons.last()->y());
        // A width that does not divide evenly among the buttons leaves a pixel over, hence the
        // tolerance of one.
        QVERIFY(qAbs(buttons.first()->width() - buttons.last()->width()) <= 1);
    } else {
        // The bar keeps 32 pixels free in total at its sides: in the 320 wide window the button is
        // 288 wide.
        QCOMPARE(buttons.first()->width(), width - 32);
    }
}

// The bar gives way to the on-screen keyboard and comes back when it closes. Height changes reach
// the bar synchronously, so the checks follow without waiting.
void TestDocumentHandsetKit::barKeyboard()
{
    QWidget window;
    window.resize(390, 800);
    auto *column = new QVBoxLayout(&window);
    column->addStretch(1);
    auto *bar = new DocumentEditorHandsetBar(&window);
    column->addWidget(bar);
    bar->setContent(QStringLiteral("Gesamt"), QStringLiteral("1,00 €"), threeCommands());
    window.show();
    QVERIFY(bar->isVisible());
    OnScreenKeyboard::instance().setHeightForTesting(300);
    QVERIFY(!bar->isVisible());
    // While hidden the bar holds no buttons, so a pointer taken from buttons() before the keyboard
    // opened must not be used afterwards. The list has to be asked for again.
    QVERIFY(bar->buttons().isEmpty());
    OnScreenKeyboard::instance().setHeightForTesting(std::nullopt);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->buttons().size(), 3);
    // The buttons built anew start with the first command again, and the object name carries the
    // name of the action.
    QCOMPARE(bar->buttons().first()->objectName(), QStringLiteral("document-action-saveDraft"));
    // No button of an earlier arrangement stays behind.
    window.resize(320, 800);
    // At 320 the buttons change from the row to the stack and are built again. Replaced widgets
    // may live until the event loop has run, so the count is waited for.
    QTRY_COMPARE(bar->findChildren<DocumentWorkflowButton *>().size(), 3);
}

// A pill only reports the tap. Its selection is set from outside, and without a callback it is
// disabled.
void TestDocumentHandsetKit::choicePill()
{
    int taps = 0;
    DocumentChoicePill selected(
        QStringLiteral("Stück"), true, [&] { ++taps; }, true);
    selected.show();
    // Even a short label must leave an area large enough for a finger, at least 44 in both
    // directions.
    QVERIFY(selected.width() >= 44 && selected.height() >= 44);
    QTest::mouseClick(&selected, Qt::LeftButton);
    QCOMPARE(taps, 1);
    QVERIFY(selected.isSelected()); // the editor owns the selection

    DocumentChoicePill disabled(QStringLiteral("Pauschal"), false, nullptr);
    disabled.show();
    QVERIFY(!disabled.isEnabled());
    QTest::mouseClick(&disabled, Qt::LeftButton);
    QVERIFY(!disabled.isSelected());
}

// The pills and the text field follow each other: a tap writes the date into the field, and a
// change of the field's text decides which pill is selected. The days are counted from the pinned
// clock.
void TestDocumentHandsetKit::relativeDatePills()
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    QStringList changes;
    auto *pills = new DocumentRelativeDatePills(field, QStringLiteral("Leistungsdatum"),
                                                [&](const QString &text) { changes << text; });
    column->addWidget(field);
    column->addWidget(pills);
    window.show();
    QCOMPARE(pills->accessibleName(), QStringLiteral("Leistungsdatum Schnellwahl"));
    auto *today = window.findChild<DocumentChoicePill *>(QStringLiteral("relative-date-heute"));
    auto *yesterday = window.findChild<DocumentChoicePill *>(QStringLiteral("relative-date-gestern"));
    QVERIFY(today && yesterday);
    // An empty field holds no date, so neither pill may be selected at the start.
    QVERIFY(!today->isSelected() && !yesterday->isSelected());

    // Today is 1 January 2025: yesterday is the last day of the previous year.
    QTest::mouseClick(yesterday, Qt::LeftButton);
    QCOMPARE(field->text(), QStringLiteral("31.12.2024"));
    // The cursor ends behind the ten characters of 31.12.2024, so that further typing continues at
    // the end.
    QCOMPARE(field->cursorPosition(), 10);
    // One tap gives exactly one call, with the same text the field received.
    QCOMPARE(changes, QStringList{QStringLiteral("31.12.2024")});
    QVERIFY(yesterday->isSelected() && !today->isSelected());

    // A date typed by hand selects its pill at once.
    field->clear();
    // The day and month are typed without leading zeros. The pill must still recognise 1 January,
    // so dates are compared, not the texts.
    QTest::keyClicks(field, QStringLiteral("1.1.2025"));
    QVERIFY(today->isSelected() && !yesterday->isSelected());
    // The extra character makes the text unreadable as a date, and the selection has to go with
    // that same keystroke.
    QTest::keyClicks(field, QStringLiteral("x"));
    QVERIFY(!today->isSelected());

    // The last argument turns the whole group off. This object has no parent and is declared after
    // the window, so it is destroyed before the field it refers to.
    DocumentRelativeDatePills off(field, QStringLiteral("Datum"), nullptr, false);
    for (DocumentChoicePill *pill : off.pills())
        QVERIFY(!pill->isEnabled());
}

void TestDocumentHandsetKit::cardAndExpandRow()
{
    // The flag for optional adds the suffix to the title; the caller passes the plain word.
    DocumentEditorCard optional(QStringLiteral("Notizen"), true, DocumentEditorCardStatus::none,
                                {new QLineEdit});
    QCOMPARE(optional.findChild<TextLabel *>(QStringLiteral("document-editor-card-title"))->text(),
             QStringLiteral("Notizen (optional)"));
    // A card without a status has no icon object at all, so callers have to check statusIcon() for
    // null before using it.
    QVERIFY(!optional.statusIcon());
    DocumentEditorCard failing(QStringLiteral("Empfänger"), false, DocumentEditorCardStatus::error, {});
    QVERIFY(failing.statusIcon());
    QCOMPARE(failing.statusIcon()->accessibleName(), QStringLiteral("Unvollständig"));

    // An editor keeps its card while the person types: the mark follows, and a footer row
    // the editor hides takes its rule along.
    auto *shownRow = new QLineEdit;
    auto *hiddenRow = new QLineEdit;
    // The explicit hide has to come before the card is shown. Qt shows children together with
    // their parent unless they were hidden on purpose, so without this line kept.show() would
    // bring the row up too.
    hiddenRow->hide();
    DocumentEditorCard kept(QStringLiteral("Positionen"), false, DocumentEditorCardStatus::none, {},
                            {shownRow, hiddenRow});
    kept.resize(358, kept.sizeHint().height());
    kept.show();
    // One rule belongs to each footer row, in the order of the rows: rules.at(0) goes with
    // shownRow, rules.at(1) with hiddenRow. The list is taken once and used for all following
    // checks, so the card must show and hide these same dividers and not build new ones.
    const auto rules = kept.findChildren<HorizontalDivider *>();
    QCOMPARE(rules.size(), 2);
    QVERIFY(shownRow->isVisible());
    QVERIFY(rules.at(0)->isVisible());
    QVERIFY(!hiddenRow->isVisible());
    QVERIFY(!rules.at(1)->isVisible());
    hiddenRow->show();
    QVERIFY(rules.at(1)->isVisible());
    shownRow->hide();
    QVERIFY(!rules.at(0)->isVisible());
    // The status changes on the living card. The icon is fetched again after each call because it
    // can appear, change its accessible name or disappear.
    kept.setStatus(DocumentEditorCardStatus::complete);
    QVERIFY(kept.statusIcon() && kept.statusIcon()->isVisible());
    QCOMPARE(kept.statusIcon()->accessibleName(), QStringLiteral("Vollständig"));
    kept.setStatus(DocumentEditorCardStatus::error);
    QCOMPARE(kept.statusIcon()->accessibleName(), QStringLiteral("Unvollständig"));
    kept.setStatus(DocumentEditorCardStatus::none);
    QVERIFY(!kept.statusIcon());

    QList<bool> wanted;
    DocumentEditorExpandRow row(QStringLiteral("Weitere Angaben"), QString(), false,
                                [&](bool expanded) { wanted << expanded; });
    row.resize(300, 60);
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton);
    // The callback receives the state that is wanted, not the present one: the row is closed, so
    // the tap asks for true.
    QCOMPARE(wanted, QList<bool>{true});
    QVERIFY(!row.isExpanded()); // the editor decides
}

// The card turns commands into menu rows in the order given. Covered are an ordinary step, one
// without a callback and one that is running.
void TestDocumentHandsetKit::stepsCard()
{
    int finalized = 0;
    DocumentEditorWorkflowCommand finalize =
        handsetCommand(DocumentEditorWorkflowAction::finalize, [&] { ++finalized; });
    finalize.description = QStringLiteral("Nummer vergeben und sperren");
    // The explicit nullptr leaves onPressed empty, and that alone disables the row.
    DocumentEditorWorkflowCommand email = handsetCommand(DocumentEditorWorkflowAction::prepareEmail, nullptr);
    DocumentEditorWorkflowCommand send = handsetCommand(DocumentEditorWorkflowAction::send);
    // This command has a callable callback, so its row can only be disabled because of the busy
    // flag.
    send.busy = true;
    send.label = QStringLiteral("Jetzt senden");
    DocumentEditorStepsCard card(QStringLiteral("Weitere Schritte"), {finalize, email, send});
    card.resize(358, card.sizeHint().height());
    card.show();

    QCOMPARE(card.findChild<TextLabel *>(QStringLiteral("document-editor-card-title"))->text(),
             QStringLiteral("Weitere Schritte"));
    QVERIFY(!card.statusIcon());
    const auto rows = card.rows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0)->objectName(), QStringLiteral("document-action-finalize"));
    // The finalize command sets no label and gets the built-in title for its action. The send
    // command below sets one, which replaces the title.
    QCOMPARE(rows.at(0)->titleLabel()->text(), QStringLiteral("Finalisieren"));
    QCOMPARE(rows.at(0)->subtitleLabel()->text(), QStringLiteral("Nummer vergeben und sperren"));
    QVERIFY(rows.at(0)->chevron());
    QCOMPARE(rows.at(2)->titleLabel()->text(), QStringLiteral("Jetzt senden"));
    // In list order, top to bottom.
    QVERIFY(rows.at(0)->y() < rows.at(1)->y() && rows.at(1)->y() < rows.at(2)->y());

    QTest::mouseClick(rows.at(0), Qt::LeftButton);
    QCOMPARE(finalized, 1);
    // Not available now, or running: greyed and deaf.
    QVERIFY(!rows.at(1)->isEnabled());
    QVERIFY(!rows.at(2)->isEnabled());
    QTest::mouseClick(rows.at(2), Qt::LeftButton);
    QCOMPARE(finalized, 1);
}

// Room for the button beside the name depends on width and text scale. 358 is what remains of a
// 390 phone after 16 on either side, the margin screenshot() gives its cards; the same 358 is too
// little once the text grows to 1.4.
void TestDocumentHandsetKit::recipientSummary_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("below");
    QTest::newRow("390: at the row's end") << 358 << 1.0 << false;
    QTest::newRow("250: under the row") << 250 << 1.0 << true;
    QTest::newRow("358 at 1.4: under the row") << 358 << 1.4 << true;
}

void TestDocumentHandsetKit::recipientSummary()
{
    QFETCH(int, width);
    QFETCH(double, scale);
    QFETCH(bool, below);
    DisplaySettings::instance().setTextScale(scale);
    int changes = 0;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    // Of the three detail lines only the first has content. The empty one and the one made of
    // blanks must leave neither a label nor a gap, which the comparison of the shown texts below
    // checks.
    auto *summary = new DocumentRecipientSummary(
        QStringLiteral("Muster GmbH"), {QStringLiteral("Hauptstraße 1"), QString(), QStringLiteral("  ")},
        QStringLiteral("Ändern"), [&] { ++changes; });
    column->addWidget(summary);
    column->addStretch(1);
    window.resize(width, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(handsetShownTexts(summary),
             (QStringList{QStringLiteral("Muster GmbH"), QStringLiteral("Hauptstraße 1")}));
    QCOMPARE(summary->findChild<InitialsAvatar *>()->initialsText(), QStringLiteral("MG"));
    auto *change = summary->findChild<QPushButton *>(QStringLiteral("document-recipient-change"));
    QVERIFY(change);
    QCOMPARE(change->text(), QStringLiteral("Ändern"));
    // Where the button goes is decided once the summary knows its width, so this and the size
    // checks wait for the layout to settle.
    QTRY_COMPARE(summary->isButtonBelow(), below);
    QTRY_VERIFY(change->height() >= 48 && change->width() >= 48);
    auto *avatar = summary->findChild<InitialsAvatar *>();
    if (below) {
        // Under the row the button takes the whole width and starts clearly below the avatar.
        QTRY_COMPARE(change->width(), summary->width());
        QVERIFY(change->y() >= avatar->geometry().bottom() + 12);
    } else {
        // QRect::right() is the last pixel inside the rectangle, so a flush button ends at width
        // minus one, 357 for a summary of 358.
        QTRY_COMPARE(change->geometry().right(), summary->width() - 1);
        // Starting above the avatar's lower edge shows that the button shares the row with it.
        QVERIFY(change->y() < avatar->geometry().bottom());
    }
    QTest::mouseClick(change, Qt::LeftButton);
    QCOMPARE(changes, 1);

    // Without an action, or without its label, there is no button at all.
    DocumentRecipientSummary noAction(QStringLiteral("Muster GmbH"), {}, QStringLiteral("Ändern"), nullptr);
    QVERIFY(!noAction.findChild<QPushButton *>(QStringLiteral("document-recipient-change")));
    DocumentRecipientSummary noLabel(QStringLiteral("Muster GmbH"), {}, QString(), [] {});
    QVERIFY(!noLabel.findChild<QPushButton *>(QStringLiteral("document-recipient-change")));
}

// Each pill stands for the base date plus a number of days. Both fields are watched: the target
// decides the selection, and the base decides whether the pills can be used at all.
void TestDocumentHandsetKit::dateOffsetPills()
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *base = new QLineEdit(QStringLiteral("01.03.2025"));
    auto *target = new QLineEdit(QStringLiteral("31.03.2025"));
    QList<int> chosen;
    // The offsets come unsorted and with 30 twice; the pills must come out as 0, 14 and 30. Zero
    // days carries the given word instead of a number.
    auto *pills = new DocumentDateOffsetPills(QStringLiteral("Zahlungsziel"), base, target, {30, 0, 14, 30},
                                              QStringLiteral("Sofort"), [&](int days) { chosen << days; });
    column->addWidget(base);
    column->addWidget(target);
    column->addWidget(pills);
    window.resize(390, 300);
    window.show();
    QCOMPARE(pills->accessibleName(), QStringLiteral("Zahlungsziel"));

    QStringList labels;
    QStringList keys;
    for (DocumentChoicePill *pill : pills->pills()) {
        labels << pill->text();
        keys << pill->objectName();
    }
    QCOMPARE(labels,
             (QStringList{QStringLiteral("Sofort"), QStringLiteral("14 Tage"), QStringLiteral("30 Tage")}));
    QCOMPARE(keys, (QStringList{QStringLiteral("date-offset-0"), QStringLiteral("date-offset-14"),
                                QStringLiteral("date-offset-30")}));
    // Reads the pills anew at each call, so the checks below compare the present state and not an
    // earlier list.
    const auto selection = [&] {
        QList<bool> result;
        for (DocumentChoicePill *pill : pills->pills())
            result << pill->isSelected();
        return result;
    };
    // From 01.03. to 31.03. are 30 days, so the last pill is selected from the start, without a
    // tap.
    QCOMPARE(selection(), (QList<bool>{false, false, true}));

    QTest::mouseClick(pills->pills().at(1), Qt::LeftButton);
    // 01.03. plus 14 days. The tap writes the target and leaves the base alone.
    QCOMPARE(target->text(), QStringLiteral("15.03.2025"));
    QCOMPARE(target->cursorPosition(), 10);
    QCOMPARE(chosen, QList<int>{14});
    QCOMPARE(selection(), (QList<bool>{false, true, false}));

    // A target typed by hand selects its pill at once.
    target->clear();
    QTest::keyClicks(target, QStringLiteral("1.3.2025"));
    // The target now equals the base: the difference is 0 days, which selects the first pill.
    QCOMPARE(selection(), (QList<bool>{true, false, false}));

    // Without a readable base date every pill is disabled and none selected.
    base->clear();
    // The target still holds a date, but without a base there is no difference to compare.
    QCOMPARE(selection(), (QList<bool>{false, false, false}));
    for (DocumentChoicePill *pill : pills->pills())
        QVERIFY(!pill->isEnabled());
    QTest::mouseClick(pills->pills().at(2), Qt::LeftButton);
    // Still only the one tap from above. Typing a target does not call the callback, and neither
    // does a click on a disabled pill.
    QCOMPARE(chosen, QList<int>{14});
    QTest::keyClicks(base, QStringLiteral("01.03.2025"));
    QVERIFY(pills->pills().at(2)->isEnabled());

    DocumentDateOffsetPills off(QStringLiteral("Zahlungsziel"), base, target, {0, 14},
                                QStringLiteral("Sofort"), nullptr, false);
    for (DocumentChoicePill *pill : off.pills())
        QVERIFY(!pill->isEnabled());
}

// The limit of 300 belongs to the side-by-side form: exactly 300 still fits, 299 does not. It
// grows with the text: 326 is enough at 1.0 but not at 1.2, where 300 times 1.2 would be 360.
void TestDocumentHandsetKit::fieldPair_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("stacked");
    QTest::newRow("326: side by side") << 326 << 1.0 << false;
    QTest::newRow("300 exactly: side by side") << 300 << 1.0 << false;
    QTest::newRow("299: stacked") << 299 << 1.0 << true;
    QTest::newRow("326 at 1.2: stacked") << 326 << 1.2 << true;
}

void TestDocumentHandsetKit::fieldPair()
{
    QFETCH(int, width);
    QFETCH(double, scale);
    QFETCH(bool, stacked);
    DisplaySettings::instance().setTextScale(scale);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *first = new QLineEdit;
    auto *second = new QWidget;
    second->setMinimumHeight(80); // a taller field: both still start at the top
    auto *pair = new DocumentFieldPair(first, second, 300);
    column->addWidget(pair);
    column->addStretch(1);
    window.resize(width, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(pair->width(), width);
    QCOMPARE(pair->isStacked(), stacked);
    if (stacked) {
        QCOMPARE(first->width(), width);
        QCOMPARE(second->width(), width);
        // bottom() is the last pixel of the first field, so plus one is the first free row: the
        // fields must not overlap.
        QVERIFY(second->y() >= first->geometry().bottom() + 1);
        QTRY_VERIFY(pair->height() >= first->height() + second->height());
    } else {
        QCOMPARE(first->y(), second->y());
        QVERIFY(qAbs(first->width() - second->width()) <= 1);
        // Subtracting right() and one more gives the free pixels between the fields. At 326 each
        // field gets (326 - 12) / 2 = 157: the first covers 0 to 156, the second starts at 169,
        // and 169 - 156 - 1 is 12.
        QCOMPARE(second->x() - first->geometry().right() - 1, 12);
        // Side by side, the pair is as high as its taller field, the minimum of 80 set above.
        QTRY_COMPARE(pair->height(), 80);
    }

    // Typing a field does not take it out of its place.
    QTest::keyClicks(first, QStringLiteral("12,50"));
    QCOMPARE(first->text(), QStringLiteral("12,50"));
}

// Sets content on the same layout three times: not reviewed, reviewed with issues, and not
// reviewed again. Each time the new parts must appear and the parts of the content before must go.
void TestDocumentHandsetKit::handsetLayout()
{
    DocumentEditorHandsetLayout layout;
    layout.setContent(handsetContent(DocumentEditorReviewState::notReviewed));
    layout.resize(390, 844);
    layout.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layout));

    QCOMPARE(layout.titleView()->titleLabel()->text(), QStringLiteral("Neue Rechnung"));
    QCOMPARE(layout.titleView()->subtitleLabel()->text(), QStringLiteral("Entwurf · Muster GmbH"));
    auto *close = layout.findChild<QPushButton *>(QStringLiteral("document-editor-close"));
    QVERIFY(close);
    QCOMPARE(close->toolTip(), QStringLiteral("Schließen"));
    // On the phone these two parts must not exist, not even hidden; findChild would find hidden
    // ones as well.
    QVERIFY(!layout.findChild<QWidget *>(QStringLiteral("document-editor-back")));
    QVERIFY(!layout.findChild<QWidget *>(QStringLiteral("document-editor-header")));
    auto *scroll = layout.findChild<PageScrollArea *>(QStringLiteral("document-editor-scroll"));
    QVERIFY(scroll);
    QVERIFY(scroll->findChild<QWidget *>(QStringLiteral("invoice-form")));
    QVERIFY(!layout.reviewCard());
    QVERIFY(layout.findChild<QWidget *>(QStringLiteral("document-handset-bar")));
    QCOMPARE(layout.handsetBar()->buttons().size(), 3);

    // After a review the card comes first, then the sections, 16 apart.
    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("sample-banner"));
    banner->setMinimumHeight(40);
    DocumentEditorLayoutContent reviewed = handsetContent(DocumentEditorReviewState::issues);
    // The banner is created without a parent and handed over with the content. From then on the
    // layout decides how long it lives, as the last check of this test shows.
    reviewed.banner = banner;
    layout.setContent(std::move(reviewed));
    QVERIFY(layout.reviewCard());
    QVERIFY(!layout.reviewCard()->isReady());
    // The sections of the first build go.
    QTRY_COMPARE(scroll->content()->findChildren<DocumentEditorCard *>().size(), 2);
    const auto cards = scroll->content()->findChildren<DocumentEditorCard *>();
    // Bottom plus one is the first row below a widget, and 16 is the gap. The same sum is used for
    // each step from the banner down to the last section.
    QTRY_COMPARE(layout.reviewCard()->y(), banner->geometry().bottom() + 1 + 16);
    QCOMPARE(cards.first()->y(), layout.reviewCard()->geometry().bottom() + 1 + 16);
    QCOMPARE(cards.last()->y(), cards.first()->geometry().bottom() + 1 + 16);
    QVERIFY(handsetShownTexts(layout.reviewCard()).contains(QStringLiteral("Prüfung unvollständig")));

    // Back to not reviewed: the card goes, the old sections are replaced.
    layout.setContent(handsetContent(DocumentEditorReviewState::notReviewed));
    // The accessor must be null at once, even while old widgets still wait for their deletion.
    QVERIFY(!layout.reviewCard());
    QTRY_COMPARE(scroll->content()->findChildren<DocumentEditorCard *>().size(), 2);
    QTRY_VERIFY(!layout.findChild<QWidget *>(QStringLiteral("sample-banner")));
}

// While the content forbids leaving, every way out is refused but reported to the callback; once
// it allows leaving, the page is popped and deleted.
void TestDocumentHandsetKit::handsetLayoutClosing()
{
    Navigator navigator;
    navigator.resize(390, 844);
    navigator.show();
    // A first page lies underneath, so that popping the editor has somewhere to return to and the
    // depth can fall from 2 to 1.
    navigator.push(new QWidget);
    auto *layout = new DocumentEditorHandsetLayout;
    QList<bool> attempts;
    bool allowed = false;
    const auto setContent = [&] {
        DocumentEditorLayoutContent content = handsetContent(DocumentEditorReviewState::notReviewed);
        // The value is copied into the content when the lambda runs. Changing allowed later has no
        // effect until setContent() is called again.
        content.canPop = allowed;
        content.onPopInvoked = [&](bool didPop, const QVariant &) { attempts << didPop; };
        layout->setContent(std::move(content));
    };
    setContent();
    navigator.push(layout);
    QCOMPARE(navigator.depth(), 2);

    // The button is looked up once and clicked again after the second setContent(), so the layout
    // has to keep this button when its content is replaced.
    auto *close = layout->findChild<QPushButton *>(QStringLiteral("document-editor-close"));
    QTest::mouseClick(close, Qt::LeftButton);
    // Escape goes to a text field inside the form, not to the layout, so the field must not
    // swallow it.
    QTest::keyClick(layout->findChild<QLineEdit *>(), Qt::Key_Escape);
    QTest::keyClick(layout, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(!navigator.requestPop());
    // One entry for each attempt: the close button, Escape, Alt with the left arrow, and the
    // direct request. False says that the page stayed.
    QCOMPARE(attempts, (QList<bool>{false, false, false, false}));
    QCOMPARE(navigator.depth(), 2);

    allowed = true;
    setContent();
    const QPointer<DocumentEditorHandsetLayout> alive(layout);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(attempts.last(), true);
    QCOMPARE(navigator.depth(), 1);
    // The page leaves the stack immediately, but its deletion may come later through the event
    // loop. The guarded pointer turns null then.
    QTRY_VERIFY(!alive);
}

// Compares nothing: it only produces pictures for a person to look at, and is skipped unless the
// environment variable names where they are wanted.
void TestDocumentHandsetKit::screenshot()
{
    if (!qEnvironmentVariableIsSet("TORVANA_SCREENSHOT_DIR"))
        QSKIP("screenshots only on request");
    QWidget window;
    window.resize(390, 844);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(0xF7, 0xF9, 0xFC)));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 16, 0, 0);
    auto *cards = new QVBoxLayout;
    cards->setContentsMargins(16, 0, 16, 0);
    cards->setSpacing(16);
    auto *field = new QLineEdit(QStringLiteral("01.01.2025"));
    auto *pills = new DocumentRelativeDatePills(field, QStringLiteral("Rechnungsdatum"), nullptr);
    auto *units = new QWidget;
    auto *unitRow = new QHBoxLayout(units);
    unitRow->setContentsMargins(0, 8, 0, 0);
    unitRow->setSpacing(8);
    unitRow->addWidget(new DocumentChoicePill(
        QStringLiteral("Stunde"), true, [] {}, true));
    unitRow->addWidget(new DocumentChoicePill(
        QStringLiteral("Stück"), false, [] {}, true));
    unitRow->addWidget(new DocumentChoicePill(QStringLiteral("Pauschal"), false, nullptr, true));
    unitRow->addStretch(1);
    cards->addWidget(new DocumentEditorCard(QStringLiteral("Basisdaten"), false,
                                            DocumentEditorCardStatus::complete, {field, pills, units}));
    auto *expand = new DocumentEditorExpandRow(
        QStringLiteral("Weitere Angaben"), QStringLiteral("Leistungszeitraum, Notizen"), false, [](bool) {});
    expand->setContentsMargins(16, 0, 16, 0);
    auto *expandBox = new QWidget;
    auto *expandLayout = new QHBoxLayout(expandBox);
    expandLayout->setContentsMargins(16, 0, 16, 0);
    expandLayout->addWidget(expand);
    cards->addWidget(new DocumentEditorCard(QStringLiteral("Notizen"), true, DocumentEditorCardStatus::error,
                                            {}, {expandBox}));
    column->addLayout(cards);
    column->addStretch(1);
    auto *bar = new DocumentEditorHandsetBar(&window);
    bar->setContent(QStringLiteral("Gesamt brutto"), QStringLiteral("1.440,00 €"), threeCommands());
    column->addWidget(bar);
    window.show();
    // Gives the layout and the first painting time to finish before the window is captured.
    QTest::qWait(100);
    torvana::test::saveScreenshot(&window, QStringLiteral("handset-kit-390"));

    // A whole phone editor: review card, recipient, dates with quick picks, a field pair
    // and the further steps above the bottom bar.
    DocumentEditorHandsetLayout frame;
    DocumentEditorLayoutContent content;
    content.title = QStringLiteral("Neue Rechnung");
    content.subtitle = QStringLiteral("Entwurf · noch nicht gespeichert");
    content.reviewState = DocumentEditorReviewState::ready;
    content.validation = {true, true, true};
    content.summaryMetrics = {{QStringLiteral("Positionen"), QStringLiteral("3"), false},
                              {QStringLiteral("Brutto"), QStringLiteral("1.440,00 €"), true}};
    content.onPreviewPdf = [] {};
    auto *recipient = new DocumentRecipientSummary(
        QStringLiteral("Muster GmbH"),
        {QStringLiteral("Hauptstraße 1"), QStringLiteral("1010 Wien"), QStringLiteral("office@muster.at")},
        QStringLiteral("Ändern"), [] {});
    // With the pinned clock this date is today, and the due date lies 14 days later, so the values
    // match the pills for today and for 14 days.
    auto *invoiceDate = new QLineEdit(QStringLiteral("01.01.2025"));
    auto *dueDate = new QLineEdit(QStringLiteral("15.01.2025"));
    auto *datePills = new DocumentRelativeDatePills(invoiceDate, QStringLiteral("Rechnungsdatum"), nullptr);
    auto *offsets = new DocumentDateOffsetPills(QStringLiteral("Zahlungsziel"), invoiceDate, dueDate,
                                                {0, 14, 30}, QStringLiteral("Sofort"), nullptr);
    auto *number = new QLineEdit(QStringLiteral("RE-2025-0007"));
    auto *reference = new QLineEdit;
    reference->setPlaceholderText(QStringLiteral("Bestellnummer"));
    auto *dates = new QWidget;
    auto *dateColumn = new QVBoxLayout(dates);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    dateColumn->setSpacing(8);
    // Leaves out the minimum width that fieldPair() passes, so the pair uses its default.
    dateColumn->addWidget(new DocumentFieldPair(number, reference));
    dateColumn->addSpacing(4);
    // The casts are needed because a braced list in a range loop takes one element type, and these
    // pointers have different ones.
    for (QWidget *part : {static_cast<QWidget *>(invoiceDate), static_cast<QWidget *>(datePills)})
        dateColumn->addWidget(part);
    dateColumn->addSpacing(4);
    for (QWidget *part : {static_cast<QWidget *>(dueDate), static_cast<QWidget *>(offsets)})
        dateColumn->addWidget(part);
    DocumentEditorWorkflowCommand finalize = handsetCommand(DocumentEditorWorkflowAction::finalize);
    finalize.description = QStringLiteral("Nummer vergeben und Rechnung sperren");
    // No callback, so the row is greyed out; the description tells the person why.
    DocumentEditorWorkflowCommand email = handsetCommand(DocumentEditorWorkflowAction::prepareEmail, nullptr);
    email.description = QStringLiteral("Erst nach dem Finalisieren möglich");
    content.sections = {new DocumentEditorCard(QStringLiteral("Empfänger"), false,
                                               DocumentEditorCardStatus::complete, {recipient}),
                        new DocumentEditorCard(QStringLiteral("Basisdaten"), false,
                                               DocumentEditorCardStatus::complete, {dates}),
                        new DocumentEditorStepsCard(QStringLiteral("Weitere Schritte"), {finalize, email})};
    content.totalLabel = QStringLiteral("Gesamt brutto");
    content.totalValue = QStringLiteral("1.440,00 €");
    content.commands = threeCommands();
    frame.setContent(std::move(content));
    // First a height well beyond a phone, to get far more of the form into one picture, then the
    // real screen height for what a person sees at once.
    frame.resize(390, 1500);
    frame.show();
    QTest::qWait(100);
    torvana::test::saveScreenshot(&frame, QStringLiteral("handset-editor-390"));
    frame.resize(390, 844);
    QTest::qWait(100);
    torvana::test::saveScreenshot(&frame, QStringLiteral("handset-editor-390-screen"));
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestDocumentHandsetKit)
#include "tst_document_handset_kit.moc"

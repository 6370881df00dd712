/*
 * Tests bottom sheets and action sheets together with the rows, cards and labels used in and
 * around them. A sheet is opened from a coroutine that stores its result in shared state; the test
 * finds the sheet in the window through openSheet, works it with mouse and keyboard, then waits
 * for the done flag. Dismissing must yield no value, while close with a value must deliver it. The
 * smaller controls are built without a sheet and checked for text, colour, state and reported
 * taps.
 */
#include "kit/app_action_sheet.h"
#include "kit/app_bar_title.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_choice_card.h"
#include "kit/app_count_badge.h"
#include "kit/app_group_label.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/app_segmented.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/app_step_header.h"
#include "kit/app_value_row.h"
#include "kit/icon_tile.h"
#include "kit/initials_avatar.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/modal_layer.h"
#include "support/test_look.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace torvana;

namespace {

// Keeps "finished" apart from "has a value", because a dismissed sheet finishes with an empty
// value and could not otherwise be told from one that is still open.
template <typename T> struct Outcome
{
    bool done = false;
    std::optional<T> value;
};

// Called without awaiting, so it returns to the test as soon as the sheet is waiting for an
// answer. The parameters are taken by value and live in the coroutine's frame; the shared outcome
// therefore stays valid even if the test returns early on a failed check.
QCoro::Task<void> openTextSheet(QWidget *context, std::shared_ptr<Outcome<QString>> outcome,
                                std::function<QWidget *(AppBottomSheet *)> builder)
{
    // Suspends here until the sheet closes. The value is stored before done is set, so a test that
    // has seen done can read value straight away.
    outcome->value = co_await showAppSheet<QString>(context, std::move(builder), QStringLiteral("Filter"),
                                                    QStringLiteral("Welche Rechnungen?"));
    outcome->done = true;
}

// Reports only that the sheet has finished; which action was chosen shows through the onSelected
// callbacks.
QCoro::Task<void> openActions(QWidget *context, std::shared_ptr<bool> done,
                              QList<QList<AppSheetAction>> groups)
{
    co_await showAppActionSheet(context, QStringLiteral("Rechnung RE-2024-001"),
                                QStringLiteral("Muster GmbH"), std::move(groups));
    *done = true;
}

} // namespace

class SheetsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { torvana::test::applyTestLook(); }

    // Gives each test and data row its own window of 390 by 844, with a line edit that serves as
    // the context from which the sheets are opened.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(390, 844);
        m_field = new QLineEdit(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // Destroys the line edit and whatever else is still parented to the window, so a sheet
        // left open by a failed test does not reach the next one.
        m_window.reset();
        DisplaySettings::instance().setTextScale(1.0);
    }

    void chosenActionRunsAfterTheSheetClosed()
    {
        QStringList ran;
        bool sheetGoneWhenRun = false;
        QWidget *window = m_window.get();
        AppSheetAction edit;
        edit.icon = IconKind::edit;
        edit.label = QStringLiteral("Bearbeiten");
        edit.subtitle = QStringLiteral("Positionen und Daten ändern");
        edit.key = QStringLiteral("invoice-action-edit");
        // The callback notes whether a modal layer still covers the window at the moment it runs.
        // This is how the test proves that the sheet is gone before the action starts, so an
        // action could open a dialog of its own.
        edit.onSelected = [&ran, &sheetGoneWhenRun, window] {
            ran << QStringLiteral("edit");
            sheetGoneWhenRun = !ModalLayer::topmostOf(window);
        };
        AppSheetAction send;
        send.icon = IconKind::send;
        send.label = QStringLiteral("Senden");
        send.subtitle = QStringLiteral("Per E-Mail an den Kunden");
        // A reason makes the row disabled and takes the place of its subtitle, as the checks on
        // sendRow show.
        send.disabledReason = QStringLiteral("Der Kunde hat keine E-Mail-Adresse.");
        send.key = QStringLiteral("invoice-action-send");
        send.onSelected = [&ran] { ran << QStringLiteral("send"); };
        AppSheetAction remove;
        remove.icon = IconKind::deleteBin;
        remove.label = QStringLiteral("Löschen");
        remove.destructive = true;
        remove.key = QStringLiteral("invoice-action-delete");

        auto done = std::make_shared<bool>(false);
        // Three groups are passed and the middle one is empty, so two menu groups are expected.
        openActions(m_field, done, {{edit, send}, {}, {remove}});
        auto *sheet = openSheet();
        QVERIFY(sheet);
        auto *scaffold = sheet->findChild<AppSheetScaffold *>();
        QCOMPARE(scaffold->titleLabel()->text(), QStringLiteral("Rechnung RE-2024-001"));
        QCOMPARE(scaffold->subtitleLabel()->text(), QStringLiteral("Muster GmbH"));
        // The empty group is left out.
        QCOMPARE(sheet->findChildren<AppMenuGroup *>().size(), 2);

        auto *sendRow = sheet->findChild<AppMenuRow *>("invoice-action-send");
        QVERIFY(!sendRow->isEnabled());
        QCOMPARE(sendRow->subtitleLabel()->text(), QStringLiteral("Der Kunde hat keine E-Mail-Adresse."));
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(sendRow);
        QCOMPARE(access->role(), QAccessible::Button);
        QVERIFY(access->state().disabled);
        QTest::mouseClick(sendRow, Qt::LeftButton);
        // Proving that nothing happens needs a little time: had the disabled row accepted the
        // click, the sheet could finish during this wait.
        QTest::qWait(20);
        QVERIFY(!*done);

        auto *deleteRow = sheet->findChild<AppMenuRow *>("invoice-action-delete");
        QVERIFY(deleteRow->isDestructive());
        QCOMPARE(deleteRow->titleLabel()->textColor(), QColor(0xB8, 0x12, 0x24));
        // A destructive row carries no chevron, unlike the plain row in
        // menuRowWithoutActionIsDisabled.
        QVERIFY(!deleteRow->chevron());

        QTest::mouseClick(sheet->findChild<AppMenuRow *>("invoice-action-edit"), Qt::LeftButton);
        // done is set once the awaited action sheet has returned, and by then the chosen callback
        // must have run. The list also shows that the earlier click on the disabled row left
        // nothing behind.
        QTRY_VERIFY(*done);
        QCOMPARE(ran, QStringList({"edit"}));
        QVERIFY(sheetGoneWhenRun);
    }

    // Each row names one way of leaving a sheet without choosing; the test body turns the word
    // into the matching input.
    void dismissingGivesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << QStringLiteral("close");
        QTest::newRow("click beside") << QStringLiteral("outside");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("drag down") << QStringLiteral("drag");
    }

    void dismissingGivesNothing()
    {
        QFETCH(QString, how);
        auto outcome = std::make_shared<Outcome<QString>>();
        // The builder receives the sheet, so its content can close it with a value. The button is
        // returned without a parent and handed over to the sheet.
        openTextSheet(m_field, outcome, [](AppBottomSheet *sheet) {
            auto *choose = new QPushButton(QStringLiteral("Offen"));
            choose->setObjectName(QStringLiteral("choose-open"));
            // With the sheet as context object, Qt drops the connection when the sheet is
            // destroyed, so the lambda cannot run with a dangling pointer.
            QObject::connect(choose, &QPushButton::clicked, sheet,
                             [sheet] { sheet->close(QStringLiteral("open")); });
            return choose;
        });
        AppBottomSheet *sheet = openSheet();
        QVERIFY(sheet);
        if (how == QLatin1String("close")) {
            QTest::mouseClick(sheet->findChild<QToolButton *>("app-sheet-close"), Qt::LeftButton);
        } else if (how == QLatin1String("outside")) {
            // The click goes to the modal layer itself, near its top left corner and thus beside
            // the sheet at the bottom.
            QTest::mouseClick(ModalLayer::topmostOf(m_window.get()), Qt::LeftButton, {}, QPoint(10, 10));
        } else if (how == QLatin1String("escape")) {
            // The key is sent to whichever widget has the focus, so this also relies on opening
            // the sheet having moved the focus into it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            QWidget *header = sheet->findChild<QWidget *>("app-sheet-header");
            // The pointer goes down at y 20 and is released at y 220, in the header's own
            // coordinates. That is far enough to dismiss, while the drag from 20 to 40 in
            // closingWithAValue is not.
            QTest::mousePress(header, Qt::LeftButton, {}, QPoint(60, 20));
            QTest::mouseMove(header, QPoint(60, 120));
            QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(60, 220));
        }
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, std::optional<QString>());
        // The sheet may outlive its result for a moment, so its removal from the window is awaited
        // separately.
        QTRY_VERIFY(!m_window->findChild<AppBottomSheet *>());
    }

    void closingWithAValue()
    {
        auto outcome = std::make_shared<Outcome<QString>>();
        openTextSheet(m_field, outcome, [](AppBottomSheet *sheet) {
            auto *choose = new QPushButton(QStringLiteral("Offen"));
            choose->setObjectName(QStringLiteral("choose-open"));
            QObject::connect(choose, &QPushButton::clicked, sheet,
                             [sheet] { sheet->close(QStringLiteral("open")); });
            return choose;
        });
        AppBottomSheet *sheet = openSheet();
        // A short drag lets the sheet spring back.
        QWidget *header = sheet->findChild<QWidget *>("app-sheet-header");
        // The position is compared right after the release with no waiting, so the sheet must
        // already be back in its place when the release has been handled.
        const QPoint rest = sheet->pos();
        QTest::mousePress(header, Qt::LeftButton, {}, QPoint(60, 20));
        QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(60, 40));
        QCOMPARE(sheet->pos(), rest);
        QTest::mouseClick(sheet->findChild<QPushButton *>("choose-open"), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        // The QString passed to close comes back through the awaited call as the typed value.
        QCOMPARE(outcome->value, std::optional<QString>("open"));
    }

    void contentThatRefusesStaysOpen()
    {
        auto outcome = std::make_shared<Outcome<QString>>();
        openTextSheet(m_field, outcome, [](AppBottomSheet *sheet) {
            // Blocks the close button, Escape and the click beside the sheet. A call to close from
            // the content still works, which is why the button below can end it.
            sheet->setDismissible(false);
            auto *done = new QPushButton(QStringLiteral("Fertig"));
            done->setObjectName(QStringLiteral("sheet-done"));
            QObject::connect(done, &QPushButton::clicked, sheet,
                             [sheet] { sheet->close(QStringLiteral("fertig")); });
            return done;
        });
        AppBottomSheet *sheet = openSheet();
        QTest::mouseClick(sheet->findChild<QToolButton *>("app-sheet-close"), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::mouseClick(ModalLayer::topmostOf(m_window.get()), Qt::LeftButton, {}, QPoint(10, 10));
        // Leaves time for a close that was wrongly started to come through before the sheet is
        // checked.
        QTest::qWait(30);
        QVERIFY(!outcome->done);
        QVERIFY(sheet->isVisible());
        QTest::mouseClick(sheet->findChild<QPushButton *>("sheet-done"), Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, std::optional<QString>("fertig"));
    }

    void emptyActionSheetShowsItsHeader()
    {
        auto done = std::make_shared<bool>(false);
        // Both groups are empty, so no row is built, yet the sheet must still open with its header
        // and be dismissible.
        openActions(m_field, done, {{}, {}});
        AppBottomSheet *sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->findChildren<AppMenuRow *>().isEmpty());
        QCOMPARE(sheet->findChild<AppSheetScaffold *>()->titleLabel()->text(),
                 QStringLiteral("Rechnung RE-2024-001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(*done);
    }

    void tallSheetOnAWideWindowScrollsItsBody()
    {
        // Resized before the sheet opens, so that it is laid out for the wide window from the
        // start.
        m_window->resize(1000, 700);
        auto outcome = std::make_shared<Outcome<int>>();
        // Kept in a named variable and without captures; context and outcome travel as parameters
        // and so remain valid while the coroutine is suspended.
        auto open = [](QWidget *context, std::shared_ptr<Outcome<int>> outcome) -> QCoro::Task<void> {
            // Being a local of the coroutine, the builder stays alive across the co_await below.
            const AppSheetBuilder build = [](AppBottomSheet *) -> QWidget * {
                auto *body = new QWidget;
                auto *column = new QVBoxLayout(body);
                // Forty buttons need far more height than the sheet may take, which forces the
                // body to scroll.
                for (int i = 0; i < 40; ++i)
                    column->addWidget(new QPushButton(QStringLiteral("Zeile %1").arg(i)));
                auto *footer = new QPushButton(QStringLiteral("Anwenden"));
                footer->setObjectName(QStringLiteral("sheet-apply"));
                return new AppSheetScaffold(QStringLiteral("Lange Liste"), QString(), body, footer);
            };
            outcome->value = co_await showAppBottomSheet<int>(context, build);
            outcome->done = true;
        };
        open(m_field, outcome);
        AppBottomSheet *sheet = openSheet();
        QCOMPARE(sheet->width(), 720);
        // The sheet is centred: (1000 - 720) / 2 = 140.
        QCOMPARE(sheet->x(), 140);
        // The limit is 92 percent of the window's height, here 644 of 700 pixels.
        QVERIFY(sheet->height() <= int(700 * 0.92));
        // QRect's bottom is top + height - 1, so a sheet that touches the lower edge of a 700
        // pixel window ends at 699.
        QCOMPARE(sheet->geometry().bottom(), 699);
        auto *scaffold = sheet->findChild<AppSheetScaffold *>();
        // An empty subtitle creates no label at all, so subtitleLabel returns null and callers
        // have to check it.
        QVERIFY(!scaffold->subtitleLabel());
        QTRY_VERIFY(scaffold->bodyArea()->verticalScrollBar()->maximum() > 0);
        // Header and footer stay whole inside the sheet.
        QWidget *footer = scaffold->findChild<QPushButton *>("sheet-apply");
        // The footer is mapped into the sheet's coordinates and must fit completely inside it;
        // only the body between header and footer may be cut off and scrolled.
        QVERIFY(footer->isVisible());
        QVERIFY(sheet->rect().contains(QRect(footer->mapTo(sheet, QPoint(0, 0)), footer->size())));
        QVERIFY(scaffold->titleLabel()->mapTo(sheet, QPoint(0, 0)).y() >= 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->value);
    }

    void segmentedReportsOnlyOtherSegments()
    {
        QList<QVariant> reported;
        // The callback only collects values and does not pass them back, so the test can tell
        // reporting a choice from showing it.
        AppSegmented segmented(
            {{QStringLiteral("month"), QStringLiteral("Monat")},
             {QStringLiteral("year"), QStringLiteral("Jahr")}},
            QStringLiteral("month"), [&reported](const QVariant &v) { reported << v; },
            QStringLiteral("Zeitraum"));
        segmented.resize(300, segmented.heightForWidth(300));
        segmented.show();
        QCOMPARE(segmented.segment(0)->width(), segmented.segment(1)->width());
        QVERIFY(segmented.segment(0)->isChecked());
        // Clicking the segment that is already selected must not be reported.
        QTest::mouseClick(segmented.segment(0), Qt::LeftButton);
        QVERIFY(reported.isEmpty());
        QTest::mouseClick(segmented.findChild<QAbstractButton *>("app-segment-year"), Qt::LeftButton);
        QCOMPARE(reported, QList<QVariant>({QStringLiteral("year")}));
        // It stays as it was until the caller passes the new value.
        QVERIFY(segmented.segment(0)->isChecked());
        // Only setCurrent moves the selection. A caller that ignores the callback leaves the old
        // segment checked, despite the click.
        segmented.setCurrent(QStringLiteral("year"));
        QVERIFY(segmented.segment(1)->isChecked());
        QVERIFY(!segmented.segment(0)->isChecked());
        QCOMPARE(segmented.accessibleName(), QStringLiteral("Zeitraum"));
    }

    void choiceCardShowsWhatItIsGiven()
    {
        int taps = 0;
        AppChoiceCard card(
            QStringLiteral("Kleinunternehmer"), QStringLiteral("Ohne Umsatzsteuer"), IconKind::business,
            false, [&taps] { ++taps; }, QStringLiteral("choice-small-business"));
        card.resize(360, card.heightForWidth(360));
        card.show();
        QVERIFY(card.height() >= 64);
        QCOMPARE(card.iconTile()->fill(), QColor(0xEA, 0xF1, 0xFF));
        QTest::mouseClick(&card, Qt::LeftButton);
        // The tap is reported, but the card does not switch itself; like the segments, it waits
        // for setChosen.
        QCOMPARE(taps, 1);
        QVERIFY(!card.isChosen());
        card.setChosen(true);
        QCOMPARE(card.iconTile()->fill(), QColor(0x14, 0x63, 0xFF));
        QCOMPARE(card.iconTile()->iconColor(), QColor(Qt::white));
        // The chosen state must also reach assistive technology as a checked state, beyond the
        // change of colour.
        QVERIFY(QAccessible::queryAccessibleInterface(&card)->state().checked);
    }

    void menuRowWithoutActionIsDisabled()
    {
        AppMenuRow::Options plain;
        // A subtitle made only of spaces counts as none, so no label is created for it.
        plain.subtitle = QStringLiteral("  ");
        AppMenuRow row(IconKind::person, QStringLiteral("Profil"), plain);
        // No onTap was given, and that alone disables the row and gives it the muted colours; the
        // chevron stays.
        QVERIFY(!row.isEnabled());
        QVERIFY(!row.subtitleLabel());
        QCOMPARE(row.titleLabel()->textColor(), QColor(0x5D, 0x69, 0x85));
        QCOMPARE(row.iconTile()->iconColor(), QColor(0x66, 0x70, 0x85));
        QVERIFY(row.chevron());

        AppMenuRow::Options active;
        int taps = 0;
        active.onTap = [&taps] { ++taps; };
        AppMenuRow tappable(IconKind::person, QStringLiteral("Profil"), active);
        tappable.resize(360, 60);
        tappable.show();
        QVERIFY(tappable.height() >= 60);
        QTest::mouseClick(&tappable, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QCOMPARE(tappable.iconTile()->iconColor(), QColor(0x0A, 0x43, 0xBE));

        // The rows are created without a parent and handed to the group, whose caption is shown in
        // capitals although it was given as "Konto".
        AppMenuGroup group(QStringLiteral("Konto"),
                           {new AppMenuRow(IconKind::person, QStringLiteral("A"), active),
                            new AppMenuRow(IconKind::mail, QStringLiteral("B"), active)});
        QCOMPARE(group.label()->text(), QStringLiteral("KONTO"));
        QCOMPARE(group.rows().size(), 2);
    }

    void smallParts()
    {
        // The number is shown up to 99; from 100 on the badge reads "99+", while the accessible
        // name keeps the exact text it was given.
        QCOMPARE(AppCountBadge(99, QStringLiteral("99 ungelesen")).text(), QStringLiteral("99"));
        AppCountBadge many(100, QStringLiteral("100 ungelesen"));
        QCOMPARE(many.text(), QStringLiteral("99+"));
        QCOMPARE(many.accessibleName(), QStringLiteral("100 ungelesen"));

        AppStepHeader first(1, 5, QStringLiteral("Unternehmen"));
        QCOMPARE(first.textLabel()->text(), QStringLiteral("Schritt 1 von 5 · Unternehmen"));
        // Progress is current divided by total: 1 / 5 = 0.2.
        QCOMPARE(first.progress(), 0.2);
        // A total of zero must not lead to a division by zero; the text is built as usual and
        // progress stays at 0.0.
        AppStepHeader none(1, 0, QStringLiteral("Start"));
        QCOMPARE(none.textLabel()->text(), QStringLiteral("Schritt 1 von 0 · Start"));
        QCOMPARE(none.progress(), 0.0);
        QCOMPARE(none.progressBar()->accessibleName(), QStringLiteral("Fortschritt"));

        AppValueRow value(QStringLiteral("Netto"), QStringLiteral("€ 1.200,00"));
        // Plain text keeps a value that happens to contain markup from being rendered as rich
        // text.
        QCOMPARE(value.valueWidget()->textFormat(), Qt::PlainText);

        AppBarTitle title(QStringLiteral("Rechnungen"), QStringLiteral(" "));
        QVERIFY(!title.subtitleLabel());
        QCOMPARE(title.titleLabel()->maxLines(), 1);
    }

    void avatarInitialsKeepTheirSize()
    {
        InitialsAvatar named(QStringLiteral("Anna Huber"), 40);
        QCOMPARE(named.initialsText(), QStringLiteral("AH"));
        QCOMPARE(named.initialsFont().pixelSize(), 14);
        InitialsAvatar nameless(QStringLiteral("  "), 40);
        // A name of only spaces has no initials, so a fixed pair of letters takes their place.
        QCOMPARE(nameless.initialsText(), QStringLiteral("KD"));
        DisplaySettings::instance().setTextScale(2.0);
        // The font depends on the avatar's size, 14 pixels for 40, and not on the text scale; at
        // 2.0 it would otherwise be 28 and outgrow the circle.
        QCOMPARE(InitialsAvatar(QStringLiteral("Anna Huber"), 40).initialsFont().pixelSize(), 14);
        // The start pages' title grows at most 1.3 times.
        QCOMPARE(startAppBarTitle(QStringLiteral("Start"))->titleLabel()->font().pixelSize(), 22);
    }

private:
    // Polls until a sheet exists and is visible, handling events meanwhile. On timeout it returns
    // null even if a hidden sheet was found, so a result other than null can be clicked at once.
    // With several sheets, findChild would pick just one, so tests open one at a time.
    AppBottomSheet *openSheet()
    {
        AppBottomSheet *sheet = nullptr;
        if (!QTest::qWaitFor([&] {
                sheet = m_window->findChild<AppBottomSheet *>();
                return sheet && sheet->isVisible();
            }))
            return nullptr;
        return sheet;
    }

    std::unique_ptr<QWidget> m_window;
    // Owned by the window; the pointer is stale after cleanup until init sets it again.
    QLineEdit *m_field = nullptr;
};

QTEST_MAIN(SheetsTest)
#include "tst_sheets.moc"

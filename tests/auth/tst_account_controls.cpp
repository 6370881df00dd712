/*
 * Checks the building blocks of the account pages for behaviour, accessibility, spacing and
 * painted colour, and ends with a sample page saved as screenshots. Most tests fill an options
 * struct, create the control, put it into a Host window and read geometry or grabbed pixels, which
 * are settled only once that window is shown. The theme is shared by the whole program, so init()
 * puts the standard one back before each test. Gaps are measured between QRect edges, where
 * right() and bottom() name the last pixel inside, hence the many corrections by 1.
 */
#include "auth/account_bottom_bar.h"
#include "auth/account_button_style.h"
#include "auth/account_field_label.h"
#include "auth/account_helper_text.h"
#include "auth/account_note_box.h"
#include "auth/account_outlined_list.h"
#include "auth/account_section_card.h"
#include "auth/account_status_row.h"
#include "auth/account_title_chips_field.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/page_scroll_area.h"
#include "kit/sheet_choice_chip.h"
#include "kit/status_pill.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "shell/app_theme.h"
#include "support/screenshot.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;
using torvana::test::saveScreenshot;

namespace {

// A shown window of the given width holding the controls at the top.
struct Host
{
    // Adding a control to the layout makes it a child of `window`, which deletes it at the end of
    // the test, so controls are passed in with plain `new`. A failed QVERIFY here leaves the
    // constructor alone, and the test still goes on.
    Host(int width, const QList<QWidget *> &controls)
    {
        window.resize(width, 900);
        auto *layout = new QVBoxLayout(&window);
        // Margins of 16 on both sides leave a control 32 less than the window: 390 gives 358.
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(16);
        for (QWidget *control : controls)
            layout->addWidget(control);
        // The stretch takes the free height, so the controls keep their own heights and the
        // vertical gaps can be checked to the pixel.
        layout->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
};

// Taps the chip the way a person does: scrolled into view first.
void tapChip(AccountTitleChipsField &field, const QString &shortForm)
{
    SheetChoiceChip *chip = field.chip(shortForm);
    QVERIFY2(chip, qPrintable(shortForm));
    field.chipRow()->ensureWidgetVisible(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
}

// Lists the labels in chip order. The tests expect one at most, since a title is chosen or
// replaced and never combined.
QStringList chosenChips(const AccountTitleChipsField &field)
{
    QStringList chosen;
    for (const SheetChoiceChip *chip : field.chips()) {
        if (chip->isChosen())
            chosen << chip->label();
    }
    return chosen;
}

// Qt keeps the interface in its own cache, so it is not deleted here.
QAccessible::Role roleOf(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->role();
}

// The colour shown at a point of the widget, as a person sees it.
QColor shownColor(QWidget *widget, QPoint at)
{
    // `at` is in logical pixels while the grabbed image is in device pixels. At a ratio of 2 the
    // point (4, 20) is read at (8, 40); without the factor the sample would come from another spot
    // on such screens.
    return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF());
}

// Compares each channel on its own and ignores alpha. With the default of 3, a red of 245 matches
// 248 but not 249, which leaves room for rounding when translucent colours are mixed.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A translucent colour as it shows over the backdrop.
QColor over(const QColor &color, const QColor &backdrop)
{
    // The alpha is taken off the colour and handed to blend() as the share instead, so it counts
    // once. An alpha of 26 is a share of about 0.10.
    return blend(backdrop, QColor(color.red(), color.green(), color.blue()), color.alphaF());
}

// A button with its hint right under it, as the account pages stack them.
QWidget *withHelper(QPushButton *button, const QString &hint)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    // No spacing here, because AccountHelperText brings its own 6 pixels above the text; more
    // would push the hint away from its button.
    column->setSpacing(0);
    column->addWidget(button);
    column->addWidget(new AccountHelperText(hint));
    return block;
}

QColor backdropOf(const QWidget &window)
{
    return window.palette().color(QPalette::Window);
}

} // namespace

class TestAccountControls : public QObject
{
    Q_OBJECT

private slots:
    // Runs once ahead of everything, the _data functions included, whereas init() runs only when a
    // test row is about to start.
    void initTestCase() { applyTorvanaTheme(buildTorvanaTheme()); }

    void init()
    {
        // Tests that recolour the theme leave the standard one behind.
        applyTorvanaTheme(buildTorvanaTheme());
    }

    void titleChipTapsChooseReplaceOrClear_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QString>("after");
        // What onChanged is expected to report, in order. A list holding one empty string means
        // one report of an emptied field, and an empty list means no report at all.
        QTest::addColumn<QStringList>("reported");

        // The blanks are ignored when the text is matched, so the Dr. chip is chosen from the
        // start and tapping it clears the field, blanks included.
        QTest::newRow("blanks around the title choose it, a tap empties")
            << QStringLiteral("  Dr. ") << true << QStringLiteral("Dr.") << QString()
            << QStringList{QString()};
        QTest::newRow("another title replaces, never combines")
            << QStringLiteral("Dr.") << true << QStringLiteral("Mag.") << QStringLiteral("Mag.")
            << QStringList{QStringLiteral("Mag.")};
        QTest::newRow("typed text is replaced")
            << QStringLiteral("Magister") << true << QStringLiteral("Mag.") << QStringLiteral("Mag.")
            << QStringList{QStringLiteral("Mag.")};
        QTest::newRow("empty field takes the title")
            << QString() << true << QStringLiteral("DI (FH)") << QStringLiteral("DI (FH)")
            << QStringList{QStringLiteral("DI (FH)")};
        // This row and the next tap a chip that is not chosen and one that is, so both replacing
        // and clearing are shown to be blocked while the field is disabled.
        QTest::newRow("disabled field ignores taps")
            << QStringLiteral("Dr.") << false << QStringLiteral("Mag.") << QStringLiteral("Dr.")
            << QStringList{};
        QTest::newRow("disabled field is not emptied either")
            << QStringLiteral("Dr.") << false << QStringLiteral("Dr.") << QStringLiteral("Dr.")
            << QStringList{};
    }

    void titleChipTapsChooseReplaceOrClear()
    {
        QFETCH(QString, before);
        QFETCH(bool, enabled);
        QFETCH(QString, tapped);
        QFETCH(QString, after);
        QFETCH(QStringList, reported);

        QStringList changes;
        AccountTitleChipsFieldOptions options;
        options.text = before;
        options.label = QStringLiteral("Titel vor (optional)");
        options.suggestions = titlePrefixSuggestions();
        options.suggestionsLabel = QStringLiteral("Vorschläge für Titel vor");
        options.enabled = enabled;
        // Holds a reference to `changes`, so each report lands in the list that is compared after
        // the tap.
        options.onChanged = [&changes](const QString &text) { changes << text; };
        auto *field = new AccountTitleChipsField(options);
        Host host(390, {field});

        // Before the tap, the Dr. chip is the one that can be chosen: "Magister" and the empty
        // text match no chip.
        QCOMPARE(chosenChips(*field), before.trimmed() == QStringLiteral("Dr.")
                                          ? QStringList{QStringLiteral("Dr.")}
                                          : QStringList{});
        tapChip(*field, tapped);
        QCOMPARE(field->lineEdit()->text(), after);
        QCOMPARE(changes, reported);
        // A tap that changes the text leaves the cursor behind its last character, at 7 for "DI
        // (FH)", so typing goes on at the end. An emptied field gives 0.
        if (enabled)
            QCOMPARE(field->lineEdit()->cursorPosition(), int(after.size()));
        const QStringList chosen = chosenChips(*field);
        // After the tap the chosen chip is derived from the text alone. An empty text has no chip
        // of its own, and then none may be chosen.
        QCOMPARE(chosen, field->chip(after.trimmed()) ? QStringList{after.trimmed()} : QStringList{});
    }

    void typingMarksTheMatchingChip()
    {
        QStringList changes;
        AccountTitleChipsFieldOptions options;
        options.label = QStringLiteral("Titel nach (optional)");
        options.suggestions = titleSuffixSuggestions();
        options.suggestionsLabel = QStringLiteral("Vorschläge für Titel nach");
        options.onChanged = [&changes](const QString &text) { changes << text; };
        auto *field = new AccountTitleChipsField(options);
        Host host(390, {field});

        QLineEdit *edit = field->lineEdit();
        edit->setFocus();
        // The letters are sent one at a time, each changing the text. The last report therefore
        // has to be the full "MSc", after which its chip is chosen.
        QTest::keyClicks(edit, QStringLiteral("MSc"));
        QCOMPARE(chosenChips(*field), QStringList{QStringLiteral("MSc")});
        QCOMPARE(changes.last(), QStringLiteral("MSc"));
        // A longer title that merely starts like a chip chooses none.
        QTest::keyClicks(edit, QStringLiteral(" MBA"));
        QCOMPARE(chosenChips(*field), QStringList{});
        // A program's change is followed as well.
        const qsizetype reports = changes.size();
        // setText() moves the chosen chip but does not call onChanged, so the number of reports
        // stays as it was. Callers can write a value back without hearing their own change.
        field->setText(QStringLiteral("PhD"));
        QCOMPARE(chosenChips(*field), QStringList{QStringLiteral("PhD")});
        QCOMPARE(changes.size(), reports);
        // Typing stops at 40 characters.
        edit->clear();
        // 45 characters are sent and the last 5 are refused.
        QTest::keyClicks(edit, QString(45, QLatin1Char('x')));
        QCOMPARE(int(edit->text().size()), 40);
    }

    void titleChipsAreNamedForAssistiveTechnology()
    {
        AccountTitleChipsFieldOptions options;
        options.label = QStringLiteral("Titel vor (optional)");
        options.suggestions = titlePrefixSuggestions();
        options.suggestionsLabel = QStringLiteral("Vorschläge für Titel vor");
        auto *field = new AccountTitleChipsField(options);
        Host host(390, {field});

        QCOMPARE(field->chips().size(), titlePrefixSuggestions().size());
        // The chip shows the short form alone, while its accessible name adds the meaning in
        // brackets, so that a screen reader says more than "Dr.".
        QCOMPARE(field->chips().first()->label(), titlePrefixSuggestions().first().shortForm);
        QCOMPARE(field->chip(QStringLiteral("Dr."))->accessibleName(), QStringLiteral("Dr. (Doktor)"));
        QVERIFY(field->chip(QStringLiteral("Dr."))->isPill());
        QCOMPARE(roleOf(field->chipRow()), QAccessible::Grouping);
        QCOMPARE(QAccessible::queryAccessibleInterface(field->chipRow())->text(QAccessible::Name),
                 QStringLiteral("Vorschläge für Titel vor"));
        // The row is narrower than its chips: it scrolls sideways, the page does not widen.
        QVERIFY(field->chipRow()->horizontalScrollBar()->maximum() > 0);
        QVERIFY(host.window.width() <= 390);
    }

    void titleFieldFollowsTheEnabledFlag()
    {
        AccountTitleChipsFieldOptions options;
        options.text = QStringLiteral("Dr.");
        options.suggestions = titlePrefixSuggestions();
        auto *field = new AccountTitleChipsField(options);
        Host host(390, {field});

        // The same tap is made twice, first disabled and then enabled. The second shows that the
        // first failed because of the flag and not because the chip could not be hit.
        field->setFieldEnabled(false);
        QVERIFY(!field->lineEdit()->isEnabled());
        tapChip(*field, QStringLiteral("Mag."));
        QCOMPARE(field->text(), QStringLiteral("Dr."));
        field->setFieldEnabled(true);
        tapChip(*field, QStringLiteral("Mag."));
        QCOMPARE(field->text(), QStringLiteral("Mag."));
    }

    void sectionCardShowsOnlyWhatItIsGiven_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("withPill");
        QTest::addColumn<bool>("descriptionShown");

        QTest::newRow("title only") << QString() << false << false;
        // The description counts as given unless it is empty. Three blanks are not trimmed away,
        // so the label is created and takes up its space.
        QTest::newRow("blank description is shown") << QStringLiteral("   ") << false << true;
        QTest::newRow("description and pill")
            << QStringLiteral("Anmelden mit Fingerabdruck.") << true << true;
    }

    void sectionCardShowsOnlyWhatItIsGiven()
    {
        QFETCH(QString, description);
        QFETCH(bool, withPill);
        QFETCH(bool, descriptionShown);

        auto *child = new QPushButton(QStringLiteral("Weiter"));
        AccountSectionCardOptions options;
        options.title = QStringLiteral("Passkeys");
        options.description = description;
        // A null pill means no pill. Otherwise the card takes the widget into its tree, and the
        // test finds it there by type.
        options.statusPill = withPill ? new StatusPill(QStringLiteral("Keine"), StatusTone::muted) : nullptr;
        options.children = {child};
        auto *card = new AccountSectionCard(options);
        Host host(390, {card});

        QAccessibleInterface *title = QAccessible::queryAccessibleInterface(card->titleLabel());
        QCOMPARE(title->role(), QAccessible::Heading);
        QCOMPARE(title->text(QAccessible::Name), QStringLiteral("Passkeys"));
        QCOMPARE(card->titleLabel()->font().pixelSize(), 17);
        QCOMPARE(card->titleLabel()->textColor(), colors::ink);
        QCOMPARE(card->descriptionLabel() != nullptr, descriptionShown);
        QCOMPARE(card->findChildren<StatusPill *>().size(), withPill ? 1 : 0);

        // A label's geometry is relative to its parent, here the row that holds title and pill.
        // Adding the row's position turns it into card coordinates, which surfaceRect() uses as
        // well.
        const QRect titleBox =
            card->titleLabel()->geometry().translated(card->titleLabel()->parentWidget()->pos());
        QCOMPARE(titleBox.topLeft(), card->surfaceRect().topLeft() + QPoint(16, 16));
        // `below` is the first pixel row under what has been measured so far, and each next part
        // is checked against it: 6 down to the description, 16 down to the child.
        int below = titleBox.bottom() + 1;
        if (withPill) {
            // Beside the title, 12 apart.
            const QRect pill = card->statusPill()->geometry();
            // For a title ending at pixel 79 and a pill starting at 92 this gives 92 - 79 - 1 =
            // 12.
            QCOMPARE(pill.left() - card->titleLabel()->geometry().right() - 1, 12);
            // The row is as tall as the taller of its two parts, so the description is measured
            // from whichever ends lower.
            below = std::max(below, card->statusPill()->mapTo(card, QPoint(0, pill.height())).y());
        }
        if (descriptionShown) {
            QCOMPARE(card->descriptionLabel()->text(), description);
            QCOMPARE(card->descriptionLabel()->geometry().top() - below, 6);
            below = card->descriptionLabel()->geometry().bottom() + 1;
        }
        // The child 16 below, stretched across the card less its margins.
        QCOMPARE(child->geometry().top() - below, 16);
        // 16 on each side are taken off the card's surface, so 32 in all.
        QCOMPARE(child->width(), card->surfaceRect().width() - 32);
    }

    void sectionCardPillWrapsUnderALongTitle()
    {
        AccountSectionCardOptions options;
        options.title = QStringLiteral("Zwei-Faktor-Authentifizierung");
        options.statusPill = new StatusPill(QStringLiteral("Nicht gesetzt"), StatusTone::muted);
        auto *card = new AccountSectionCard(options);
        // A window of 300 leaves the card 268 and its content at most 236, too little for this
        // title and the pill side by side.
        Host host(300, {card});

        const QRect title = card->titleLabel()->geometry();
        const QRect pill = card->statusPill()->geometry();
        // The pill moves to a line of its own, flush with the title and 4 below it. The title is
        // neither cut nor pushed past the card's margins to make room.
        QCOMPARE(pill.left(), title.left());
        QCOMPARE(pill.top() - title.bottom() - 1, 4);
        QVERIFY(card->titleLabel()->width() <= card->surfaceRect().width() - 32);
        QVERIFY(!card->titleLabel()->isElided());
    }

    void sectionCardTakesItsColours()
    {
        AccountSectionCardOptions options;
        options.title = QStringLiteral("Konto löschen");
        options.titleColor = colors::destructiveRed;
        options.borderColor = withAlpha(colors::destructiveRed, 60);
        auto *card = new AccountSectionCard(options);
        Host host(390, {card});
        QCOMPARE(card->titleLabel()->textColor(), colors::destructiveRed);
        // The border keeps its alpha of 60: the card hands back the colour it was given, not one
        // already mixed with the ground.
        QCOMPARE(card->borderColor(), withAlpha(colors::destructiveRed, 60));
        QCOMPARE(card->radius(), double(currentRadii().card));
        // Without a border colour the card keeps the theme's border.
        AccountSectionCardOptions plainOptions;
        plainOptions.title = QStringLiteral("Passwort");
        // Created on the stack and never shown, since the border colour is settled when the card
        // is constructed.
        AccountSectionCard plain(plainOptions);
        QCOMPARE(plain.borderColor(), colors::line);
    }

    void noteBoxLaysOutWhatItHas_data()
    {
        // The tone travels as an int and is cast back in the test. QFETCH has to name the same
        // type as the column.
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withButton");

        QTest::newRow("info without title or button") << int(AccountNoteTone::info) << QString() << false;
        QTest::newRow("warning with title and button")
            << int(AccountNoteTone::warning) << QStringLiteral("Auswirkungen nicht verfügbar") << true;
    }

    void noteBoxLaysOutWhatItHas()
    {
        QFETCH(int, tone);
        QFETCH(QString, title);
        QFETCH(bool, withButton);

        auto *button = withButton ? new QPushButton(QStringLiteral("Erneut versuchen")) : nullptr;
        if (button)
            accountOutlinedButtonStyle().applyTo(button);
        const auto noteTone = AccountNoteTone(tone);
        // With no icon passed, the note picks one from its tone, which the check of icon() below
        // relies on.
        auto *note = new AccountNoteBox(noteTone, title,
                                        QStringLiteral("Neue Passkeys richtest du im Web-Dashboard ein."),
                                        std::nullopt, button);
        Host host(390, {note});

        const QRect icon = note->iconRect();
        QCOMPARE(icon, QRect(12, 12, 20, 20));
        QVERIFY(note->icon() == (noteTone == AccountNoteTone::warning ? AuthIconView::Kind(IconKind::warning)
                                                                      : AuthIconView::Kind(IconKind::info)));
        // The icon is painted, not a child that assistive technology would meet.
        QCOMPARE(QAccessible::queryAccessibleInterface(note)->childCount(),
                 (title.isEmpty() ? 1 : 2) + (withButton ? 1 : 0));

        // The first line is the title when there is one, else the text, 10 right of the icon.
        QWidget *first = title.isEmpty() ? static_cast<QWidget *>(note->textLabel()) : note->titleLabel();
        QCOMPARE(title.isEmpty(), note->titleLabel() == nullptr);
        // The icon covers pixels 12 to 31, so the text starts at 31 + 1 + 10 = 42, level with the
        // icon's top.
        QCOMPARE(first->geometry().topLeft(), QPoint(icon.right() + 1 + 10, 12));
        QCOMPARE(note->textLabel()->textColor(), note->toneColors().text);
        // It ends with the text, or with the button 8 under it.
        QWidget *last = withButton ? button : static_cast<QWidget *>(note->textLabel());
        // The bottom margin is 12, like the one at the top, whichever part comes last. The note
        // therefore has no spare height when the button is missing.
        QCOMPARE(note->height() - last->geometry().bottom() - 1, 12);
        if (withButton)
            QCOMPARE(button->geometry().top() - note->textLabel()->geometry().bottom() - 1, 8);
        // The box is painted in its tone.
        QVERIFY(
            near(shownColor(note, QPoint(note->width() - 4, note->height() / 2)), note->toneColors().ground));
    }

    void toneColours()
    {
        // The standard theme that init() restored is in force here, so the tones can be compared
        // with fixed values. Warning and success have translucent borders, and these are compared
        // with their alpha.
        const AccountToneColors warning = accountNoteToneColors(AccountNoteTone::warning, nullptr);
        QCOMPARE(warning.ground, QColor(0xFF, 0xF5, 0xDF));
        QCOMPARE(warning.border, QColor::fromRgb(0xC2, 0x9A, 0x45, 71));
        QCOMPARE(warning.text, QColor(0x5F, 0x4A, 0x18));
        QCOMPARE(warning.icon, QColor(0xB9, 0x6B, 0x04));
        const AccountToneColors info = accountNoteToneColors(AccountNoteTone::info, nullptr);
        QCOMPARE(info.ground, QColor(0xF5, 0xF8, 0xFF));
        QCOMPARE(info.border, QColor(0xCB, 0xDD, 0xFF));
        QCOMPARE(info.icon, colors::primary);
        const AccountToneColors success = accountStatusToneColors(AccountStatusTone::success, nullptr);
        QCOMPARE(success.ground, QColor::fromRgb(0x2D, 0x6A, 0x5B, 26));
        QCOMPARE(success.border, QColor::fromRgb(0x2D, 0x6A, 0x5B, 61));
        QCOMPARE(success.icon, QColor(0x1F, 0x5C, 0x4C));
        const AccountToneColors neutral = accountStatusToneColors(AccountStatusTone::neutral, nullptr);
        QCOMPARE(neutral.ground, colors::lightTint);
        // An invalid colour is how a tone says that it has no border. Code that paints it has to
        // test isValid() first, because an invalid QColor still reads as black.
        QVERIFY(!neutral.border.isValid());
        QCOMPARE(neutral.icon, colors::darkTone);
    }

    void statusRowShowsTileTitleAndSubtitle()
    {
        auto *on =
            new AccountStatusRow(AuthIcon::shield, QStringLiteral("Authenticator aktiv"),
                                 QStringLiteral("Beim E-Mail-Login wird zusätzlich ein Code verlangt."),
                                 AccountStatusTone::success);
        auto *off = new AccountStatusRow(AuthIcon::lock, QStringLiteral("Authenticator einrichten"),
                                         QStringLiteral("Richte eine Authenticator-App ein."),
                                         AccountStatusTone::neutral);
        Host host(390, {on, off});

        QCOMPARE(on->tile()->size(), QSize(40, 40));
        // Tile and title stand 12 apart and the subtitle follows 2 under the title. The narrow
        // host matters here, as the long subtitle has to fit into what the tile leaves.
        QCOMPARE(on->titleLabel()->geometry().left() - on->tile()->geometry().right() - 1, 12);
        QCOMPARE(on->subtitleLabel()->geometry().top() - on->titleLabel()->geometry().bottom() - 1, 2);
        QCOMPARE(on->titleLabel()->font().pixelSize(), 15);
        QCOMPARE(on->subtitleLabel()->textColor(), colors::muted);
        // The tiles read their tone: translucent green over the page, the light tint.
        QVERIFY(near(shownColor(on->tile(), QPoint(4, 20)),
                     over(on->toneColors().ground, backdropOf(host.window))));
        QVERIFY(near(shownColor(off->tile(), QPoint(4, 20)), colors::lightTint));
    }

    void outlinedListSeparatesRowsAndNamesTheGroup()
    {
        auto *list = new AccountOutlinedList({new TextLabel(QStringLiteral("Muster GmbH")),
                                              new TextLabel(QStringLiteral("Huber OG")),
                                              new TextLabel(QStringLiteral("Kern KG"))},
                                             QStringLiteral("Auswirkungen je Unternehmen"));
        Host host(390, {list});

        QCOMPARE(list->rows().size(), 3);
        QCOMPARE(roleOf(list), QAccessible::Grouping);
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
                 QStringLiteral("Auswirkungen je Unternehmen"));
        // One line between neighbours, none before the first or after the last.
        const QRect first = list->rows()[0]->geometry();
        const QRect second = list->rows()[1]->geometry();
        QCOMPARE(second.top() - first.bottom() - 1, 1);
        QVERIFY(near(shownColor(list, QPoint(list->width() / 2, first.bottom() + 1)), colors::line));
        QCOMPARE(first.top(), 1);
        QCOMPARE(list->height() - list->rows()[2]->geometry().bottom() - 1, 1);
    }

    void bottomBarHoldsItsButtonInside()
    {
        auto *button = new QPushButton(QStringLiteral("Änderungen speichern"));
        setButtonVariant(button, ButtonVariant::filled);
        auto *bar = new AccountBottomBar(button);
        Host host(390, {bar});

        // The button is inset by 16 at the sides and at the bottom but by 13 at the top, where the
        // bar's upper line is drawn. Row 0 shows that line, and row 6 is already white.
        QCOMPARE(button->geometry().left(), 16);
        QCOMPARE(bar->width() - button->geometry().right() - 1, 16);
        QCOMPARE(button->geometry().top(), 13);
        QCOMPARE(bar->height() - button->geometry().bottom() - 1, 16);
        QVERIFY(near(shownColor(bar, QPoint(4, 0)), colors::line));
        QVERIFY(near(shownColor(bar, QPoint(4, 6)), colors::white));
    }

    void captionAndHelperText()
    {
        auto *caption = new AccountFieldLabel(QStringLiteral("Anrede"));
        auto *helper =
            new AccountHelperText(QStringLiteral("Erst möglich, wenn das Eigentum übertragen ist."));
        Host host(390, {caption, helper});
        QCOMPARE(caption->font().pixelSize(), 13);
        QCOMPARE(caption->textColor(), QColor(0x46, 0x53, 0x6F));
        QCOMPARE(helper->font().pixelSize(), 13);
        QCOMPARE(helper->textColor(), colors::muted);
        // The gap above the hint is part of the label itself, so it comes along wherever the label
        // is placed. withHelper() counts on this when it stacks button and hint without spacing.
        QCOMPARE(helper->contentsRect().top(), 6);
    }

    void buttonStylesAreFullWidthAndColoured()
    {
        auto *outlined = new QPushButton(QStringLiteral("Abbrechen"));
        accountOutlinedButtonStyle().applyTo(outlined);
        auto *danger = new QPushButton(QStringLiteral("Konto endgültig löschen"));
        accountDangerOutlinedButtonStyle().applyTo(danger, IconKind::deleteBin);
        auto *disabledDanger = new QPushButton(QStringLiteral("Authenticator deaktivieren"));
        accountDangerOutlinedButtonStyle().applyTo(disabledDanger);
        // Disabled after the style was applied, so the style has to cover both states and follow
        // the change by itself.
        disabledDanger->setEnabled(false);
        auto *tonal = new QPushButton(QStringLiteral("Passwort ändern"));
        accountTonalButtonStyle(tonal).applyTo(tonal);

        // In a row they still take the whole width.
        auto *row = new QWidget;
        // The outlined button sits in a horizontal row, while the others lie directly in the
        // host's column. All four have to reach 390 - 32 = 358 either way.
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(outlined);
        Host host(390, {row, danger, disabledDanger, tonal});

        for (QPushButton *button : {outlined, danger, disabledDanger, tonal}) {
            QVERIFY2(button->height() >= 48, qPrintable(button->text()));
            QCOMPARE(button->width(), 390 - 32);
        }
        // Border, then fill, as shown; a translucent border shows over the button's own white.
        const QPoint edge(0, outlined->height() / 2);
        // A focused button shows its focus border instead.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QVERIFY(near(shownColor(outlined, edge), colors::fieldBorder));
        QVERIFY(near(shownColor(danger, edge), colors::destructiveRed));
        // The disabled border is the same red at an alpha of 82. It is mixed with white and not
        // with the window's colour, because it is painted over the button's own ground.
        QVERIFY(near(shownColor(disabledDanger, edge),
                     over(withAlpha(colors::destructiveRed, 82), colors::white)));
        // The point is 20 in from the left at half of the 48 minimum height, so it meets the fill
        // beside the centred text.
        QVERIFY(near(shownColor(tonal, QPoint(20, 24)), colors::lightTint));
        QCOMPARE(accountTonalButtonStyle(tonal).foreground, colors::darkTone);
    }

    void tonalButtonFollowsANewPrimaryColour()
    {
        auto *tonal = new QPushButton(QStringLiteral("Passwort ändern"));
        accountTonalButtonStyle(tonal).applyTo(tonal);
        Host host(390, {tonal});
        QVERIFY(near(shownColor(tonal, QPoint(20, 24)), colors::lightTint));

        // The button is already styled and shown when the brand changes, so this checks that it
        // follows a later theme and does not keep the colours from its creation.
        TorvanaBrandTheme brand;
        brand.primary = QColor(0x0E, 0x7C, 0x43);
        brand.soft = QColor(0xDD, 0xF0, 0xE5);
        brand.dark = QColor(0x0A, 0x5D, 0x32);
        brand.accent = QColor(0x0E, 0x7C, 0x43);
        applyTorvanaTheme(buildTorvanaTheme(brand));
        // Retried, because the new colours may reach the button only with a later event. The
        // expected tint is worked out from the primary colour by themePrimaryTones(), not read
        // from `brand.soft`.
        QTRY_VERIFY(
            near(shownColor(tonal, QPoint(20, 24)), themePrimaryTones(QColor(0x0E, 0x7C, 0x43)).light));
    }

    void samplePageScreenshot()
    {
        auto *scroll = new PageScrollArea;
        QVBoxLayout *column = scroll->contentLayout();
        column->setSpacing(16);

        AccountTitleChipsFieldOptions before;
        before.text = QStringLiteral("Dr.");
        before.label = QStringLiteral("Titel vor (optional)");
        before.suggestions = titlePrefixSuggestions();
        before.suggestionsLabel = QStringLiteral("Vorschläge für Titel vor");
        AccountSectionCardOptions personal;
        personal.title = QStringLiteral("Persönliche Daten");
        auto *salutation = new QWidget;
        auto *salutationColumn = new QVBoxLayout(salutation);
        salutationColumn->setContentsMargins(0, 0, 0, 0);
        salutationColumn->setSpacing(6);
        salutationColumn->addWidget(new AccountFieldLabel(QStringLiteral("Anrede")));
        // The first choice has an empty key, which is how "no salutation" is told apart from the
        // two real values. FRAU is passed as the current one.
        salutationColumn->addWidget(new AppSegmented({{QString(), QStringLiteral("Keine")},
                                                      {QStringLiteral("HERR"), QStringLiteral("Herr")},
                                                      {QStringLiteral("FRAU"), QStringLiteral("Frau")}},
                                                     QStringLiteral("FRAU"), nullptr,
                                                     QStringLiteral("Anrede")));
        personal.children = {salutation, new AccountTitleChipsField(before)};
        column->addWidget(new AccountSectionCard(personal));

        auto *password = new QPushButton(QStringLiteral("Passwort ändern"));
        AccountSectionCardOptions passwordCard;
        passwordCard.title = QStringLiteral("Passwort");
        passwordCard.statusPill = new StatusPill(QStringLiteral("Gesetzt"), StatusTone::success);
        passwordCard.description =
            QStringLiteral("Verwende mindestens acht Zeichen und ein anderes Passwort als bisher.");
        passwordCard.children = {password};
        column->addWidget(new AccountSectionCard(passwordCard));
        // Styled after the card has taken the button, whereas other tests style theirs before it
        // has a parent; both orders have to give the same look.
        accountTonalButtonStyle(password).applyTo(password);

        auto *disable = new QPushButton(QStringLiteral("Authenticator deaktivieren"));
        accountDangerOutlinedButtonStyle().applyTo(disable);
        AccountSectionCardOptions twoFactor;
        twoFactor.title = QStringLiteral("Zwei-Faktor-Authentifizierung");
        twoFactor.children = {
            new AccountStatusRow(
                AuthIcon::shield, QStringLiteral("Authenticator aktiv"),
                QStringLiteral("Beim E-Mail-Login wird zusätzlich ein 6-stelliger Code aus deiner "
                               "Authenticator-App verlangt."),
                AccountStatusTone::success),
            new AccountStatusRow(
                AuthIcon::lock, QStringLiteral("Authenticator einrichten"),
                QStringLiteral("Richte eine Authenticator-App über den Server-Schlüssel ein."),
                AccountStatusTone::neutral),
            withHelper(disable, QStringLiteral(
                                    "Zum Deaktivieren bestätigst du mit Passwort oder Authenticator-Code."))};
        column->addWidget(new AccountSectionCard(twoFactor));

        AccountSectionCardOptions passkeys;
        passkeys.title = QStringLiteral("Passkeys");
        passkeys.statusPill = new StatusPill(QStringLiteral("2 Passkeys"), StatusTone::success);
        passkeys.description = QStringLiteral("Anmelden mit Fingerabdruck, Gesicht oder Geräte-PIN.");
        // Plain labels have no inset of their own, so the margins are set here to keep the text
        // off the list's outline and separators.
        auto rowOf = [](const QString &text) {
            auto *label = new TextLabel(text);
            label->setContentsMargins(14, 12, 14, 12);
            return label;
        };
        passkeys.children = {
            new AccountOutlinedList({rowOf(QStringLiteral("MacBook Pro")), rowOf(QStringLiteral("iPhone"))},
                                    QStringLiteral("Passkeys")),
            new AccountNoteBox(AccountNoteTone::info, QString(),
                               QStringLiteral("Neue Passkeys richtest du im Web-Dashboard ein."))};
        column->addWidget(new AccountSectionCard(passkeys));

        auto *retry = new QPushButton(QStringLiteral("Erneut versuchen"));
        setButtonVariant(retry, ButtonVariant::outlined);
        auto *cancel = new QPushButton(QStringLiteral("Abbrechen"));
        accountOutlinedButtonStyle().applyTo(cancel);
        auto *remove = new QPushButton(QStringLiteral("Konto endgültig löschen"));
        accountDangerOutlinedButtonStyle().applyTo(remove, IconKind::deleteBin);
        // Disabled so that the screenshot shows the state the hint below it explains.
        remove->setEnabled(false);
        AccountSectionCardOptions deletion;
        deletion.title = QStringLiteral("Konto löschen");
        deletion.titleColor = colors::destructiveRed;
        deletion.borderColor = withAlpha(colors::destructiveRed, 60);
        deletion.description =
            QStringLiteral("Vor der endgültigen Löschung siehst du, welche Unternehmen gelöscht "
                           "werden und wo nur dein Zugriff entfernt wird.");
        deletion.children = {
            new AccountNoteBox(
                AccountNoteTone::warning, QStringLiteral("Auswirkungen nicht verfügbar"),
                QStringLiteral("Ohne aktuelle Auswirkungsübersicht kann das Konto nicht gelöscht werden."),
                IconKind::cloudOff, retry),
            cancel, withHelper(remove, QStringLiteral("Erst möglich, wenn das Eigentum übertragen ist."))};
        column->addWidget(new AccountSectionCard(deletion));

        auto *save = new QPushButton(QStringLiteral("Änderungen speichern"));
        setButtonVariant(save, ButtonVariant::filled);
        // The window lives on the stack and its layout takes over the scroll area and the bar, so
        // the whole sample is deleted with it when the test ends.
        QWidget window;
        window.setObjectName(QStringLiteral("account-sample"));
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        // The stretch of 1 gives the scroll area all spare height, so the bar keeps its own height
        // and stays at the bottom while the page scrolls above it.
        outer->addWidget(scroll, 1);
        outer->addWidget(new AccountBottomBar(save));
        window.resize(390, 844);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Nothing is wider than the handset.
        QWidget *page = scroll->content();
        // If one card needed more than the 390 pixels, the content would grow past the viewport
        // and the two widths would differ.
        QCOMPARE(page->width(), scroll->viewport()->width());
        saveScreenshot(&window, QStringLiteral("account-controls-top"));
        // Grabs the content widget instead of the window, so this picture holds the whole column,
        // including what lies below the 844 pixels of the first one.
        saveScreenshot(page, QStringLiteral("account-controls-full"));
    }
};

// The generated moc code is included after the class because TestAccountControls is declared in
// this .cpp file; without it the Q_OBJECT parts would have no definition to link.
QTEST_MAIN(TestAccountControls)
#include "tst_account_controls.moc"

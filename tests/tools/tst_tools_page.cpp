/*
 * Works the tools page the way a person does, with clicks and keys sent to its real widgets, and
 * reads back what it then shows. Each test builds its own ToolsPageRig, a window with a signed-in
 * user, so no input carries over. The usual path is to choose a tool, type into a field found by
 * its key and compare the active result card's headline, rows and badge. The calculators have
 * their result ready when the typing returns, so these checks need no waiting. The UID check asks
 * the service instead; its tests register an answer first and then wait for the card.
 */
#include "core/formatting.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/app_segmented.h"
#include "kit/decimal_text_field.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/sheet_choice_chip.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/tools_status_note.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"
#include "tools/tool_parts.h"
#include "tools/tools_page.h"
#include "tools/tools_rules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Adds the page and its input helpers to the window rig. The helpers are const because they change
// the widgets, not the rig.
struct ToolsPageRig : ShellWindowRig
{
    // Signs in before the page is built, so the page starts with a user. The default size is the
    // desktop one; a test that needs the narrow layout or a page that scrolls passes a smaller
    // size.
    explicit ToolsPageRig(QSize size = QSize(1280, 860))
    {
        rig.signIn();
        page = new ToolsPage(*rig.controller);
        showPage(page, size);
    }

    // Number fields are DecimalTextField and hand out their own line edit. Other fields, such as
    // "tools-uid", are found as plain widgets and searched for the line edit inside. The key must
    // belong to an existing widget, as the second search goes straight on to its child.
    QLineEdit *field(const QString &key) const
    {
        auto *decimal = window->findChild<DecimalTextField *>(key);
        return decimal ? decimal->lineEdit() : window->findChild<QWidget *>(key)->findChild<QLineEdit *>();
    }

    // Replaces the field's text as a person would: select all, type.
    void type(const QString &key, const QString &text) const
    {
        QLineEdit *line = field(key);
        line->setFocus();
        line->selectAll();
        // With the old text selected, the first key typed replaces it. An empty text has no first
        // key and would leave the old one standing, so Backspace deletes the selection.
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Backspace);
        else
            for (const QChar ch : text) {
                // Qt Test's key clicks know only Latin-1; other characters arrive as typed text.
                if (ch.unicode() < 0x80) {
                    // Below 0x80 a character is the same in Latin-1, so the conversion loses
                    // nothing.
                    QTest::keyClick(line, ch.toLatin1());
                } else {
                    // The event carries the character as its text, which is what the line edit
                    // inserts; no key code fits it. sendEvent() delivers it before returning, so
                    // the order of the characters holds.
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(line, &press);
                }
            }
    }

    // Clicks the middle of the widget, in its own coordinates. A QVERIFY in a helper returns from
    // the helper alone: with a null widget the test is marked as failed, but its next lines still
    // run.
    void click(QWidget *widget) const
    {
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    }

    // Goes through the switcher's chip, as a user would, and not through a call on the page. A key
    // without a chip ends in the null check of click().
    void chooseTool(const QString &key) const
    {
        click(window->findChild<ListFilterChipBar *>("tools-switcher")->chip(key));
    }

    // Asked anew each time, because the active card changes with the tool and with the answer of
    // the UID check. It is null while a tool has no result, for example before a UID was checked.
    ToolResultCard *card() const { return page->activeResultCard(); }
    // Empty when there is no card, so a comparison fails with a message and does not crash.
    QString headline() const { return card() ? card()->headlineLabel()->text() : QString(); }

    ToolsPage *page = nullptr;
};

// Collects the titles in the order of the rows. The group is looked up on each call because its
// rows depend on the active tool, which is not listed among the others.
QStringList moreToolTitles(QWidget *window)
{
    QStringList titles;
    auto *group = window->findChild<AppMenuGroup *>("tools-more");
    for (AppMenuRow *row : group->rows())
        titles.append(row->titleLabel()->text());
    return titles;
}

} // namespace

class TestToolsPage : public QObject
{
    Q_OBJECT

private slots:
    // Applied once, before the first window is built.
    void initTestCase() { applyTestLook(); }

    void opensOnTheEstimate()
    {
        ToolsPageRig s;
        QCOMPARE(s.page->activeTool(), QStringLiteral("sv"));
        // The sample profit the page opens with, computed with the allowance switched on.
        QCOMPARE(s.field("tools-profit")->text(), QStringLiteral("30000"));
        QCOMPARE(s.headline(), QStringLiteral("€ 20.998,08"));
        // One twelfth of the headline: 20.998,08 / 12 = 1.749,84.
        QCOMPARE(s.card()->messageLabel()->text(), QStringLiteral("€ 1.749,84 pro Monat"));
        // The share of the profit that is gone: 30.000 - 20.998,08 = 9.001,92, which is 30,0 % of
        // 30.000.
        QCOMPARE(s.card()->rowValue("Belastungsquote"), QStringLiteral("30,0 %"));
        QCOMPARE(moreToolTitles(s.window.get()), QStringList({"Kleinunternehmer-Rechner", "UID-Nummer prüfen",
                                                              "Netto-Brutto-Rechner", "Rechnungs-Check"}));
        auto *note = s.key<ToolsStatusNote>("tools-disclaimer");
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->messageLabel()->text(),
                 QStringLiteral("Die Rechner liefern Schätzungen und ersetzen keine steuerliche Beratung."));
        // Under a rows heading the first row has its divider too.
        QVERIFY(s.card()->rowsHeadingLabel());
        QVERIFY(s.card()->firstRowHasDivider());

        // Without the allowance, and a high profit in red.
        s.click(s.key<QWidget>("tools-profit-allowance"));
        // Less is left without the allowance: 9.919,78 of 30.000 is gone, which gives the 33,1 %
        // below.
        QCOMPARE(s.headline(), QStringLiteral("€ 20.080,22"));
        QCOMPARE(s.card()->rowValue("Belastungsquote"), QStringLiteral("33,1 %"));
        // The second click switches the allowance on again, so the next two profits are computed
        // with it.
        s.click(s.key<QWidget>("tools-profit-allowance"));
        s.type("tools-profit", "0");
        // A profit of 0 does not give 0. Part of the burden is due without any profit, so the
        // result is negative, with the sign in front of the euro sign.
        QCOMPARE(s.headline(), QStringLiteral("-€ 1.824,57"));
        s.type("tools-profit", "120000");
        // A high burden is read from the row's pill and not from its value, because the colour is
        // part of what is checked.
        StatusPill *burden = s.card()->rowPill("Belastungsquote");
        QVERIFY(burden);
        QCOMPARE(burden->label(), QStringLiteral("49,3 %"));
        QCOMPARE(burden->tone(), accentPillTone(colors::red));
    }

    void switchingKeepsInputsAndScrollsUp()
    {
        // Small enough that the page is taller than the window; otherwise there would be nothing
        // to scroll.
        ToolsPageRig s(QSize(390, 640));
        s.chooseTool("vat");
        QCOMPARE(s.page->activeTool(), QStringLiteral("vat"));
        s.type("tools-net", "500");
        QCOMPARE(s.headline(), QStringLiteral("€ 600,00"));
        QScrollBar *bar = s.page->scrollArea()->verticalScrollBar();
        // The range of the scroll bar is known once the layout has run, so it is waited for.
        // Setting the value earlier would leave the page at the top and the check further down
        // would prove nothing.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // Lets pending events run, so the page has moved before the row is clicked.
        QTest::qWait(0);
        auto *row = s.key<AppMenuRow>("tools-open-check");
        QVERIFY(row);
        s.click(row);
        QCOMPARE(s.page->activeTool(), QStringLiteral("check"));
        // The page starts at its top for the new tool, although it was at the very bottom before
        // the click.
        QTRY_COMPARE(bar->value(), 0);
        QVERIFY(!moreToolTitles(s.window.get()).contains("Rechnungs-Check"));

        // Coming back shows the 500 typed earlier and its result, 500 plus 20 % = 600, not the
        // sample values.
        s.chooseTool("vat");
        QCOMPARE(s.field("tools-net")->text(), QStringLiteral("500"));
        QCOMPARE(s.headline(), QStringLiteral("€ 600,00"));
        // The active tool again changes nothing.
        s.chooseTool("vat");
        QCOMPARE(s.page->activeTool(), QStringLiteral("vat"));
        QCOMPARE(s.field("tools-net")->text(), QStringLiteral("500"));
    }

    // One slider step is 500 euros, so 110 stands for 55.000. The rows sit on both sides of the
    // two limits, and each limit itself still belongs to the better case: 55.000 is within the
    // small business rule and 60.500, ten per cent more, within the tolerance.
    void smallBusinessSliderFollowsText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("sliderSteps");
        QTest::addColumn<QString>("sliderLabel");
        QTest::addColumn<bool>("room");
        // Exactly on the limit nothing is left, but the row for the remaining room is still shown.
        QTest::newRow("55000") << "55000"
                               << "Du bleibst Kleinunternehmer"
                               << "Kleinunternehmer" << 110 << "€ 55.000,00" << true;
        // One cent more changes the case and drops the row. The slider cannot show a cent and
        // stays at 110, while its label gives the exact amount.
        QTest::newRow("55000,01") << "55000,01"
                                  << "Toleranzbereich"
                                  << "Toleranz" << 110 << "€ 55.000,01" << false;
        QTest::newRow("60500") << "60500"
                               << "Toleranzbereich"
                               << "Toleranz" << 121 << "€ 60.500,00" << false;
        QTest::newRow("60500,01") << "60500,01"
                                  << "Umsatzsteuerpflichtig"
                                  << "USt.-pflichtig" << 121 << "€ 60.500,01" << false;
        // 95.000 would be step 190, but the slider ends at 160, which is 80.000. The label and the
        // result keep the typed amount, so the slider's end must not be written back to the field.
        QTest::newRow("95000") << "95000"
                               << "Umsatzsteuerpflichtig"
                               << "USt.-pflichtig" << 160 << "€ 95.000,00" << false;
    }

    void smallBusinessSliderFollowsText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, room);
        ToolsPageRig s;
        s.chooseTool("small");
        s.type("tools-revenue", typed);
        QTEST(s.headline(), "headline");
        QTEST(s.card()->badge()->label(), "badge");
        QTEST(s.key<QSlider>("tools-revenue-slider")->value(), "sliderSteps");
        QTEST(s.key<TextLabel>("tools-revenue-slider-label")->text(), "sliderLabel");
        QCOMPARE(s.card()->rowLabels().contains("Spielraum bis zur Grenze"), room);
        // The counterpart to the estimate: this card has no heading over its rows, so the first
        // row goes without a divider.
        QVERIFY(!s.card()->rowsHeadingLabel());
        QVERIFY(!s.card()->firstRowHasDivider());
    }

    void sliderWritesTheRevenue()
    {
        ToolsPageRig s;
        s.chooseTool("small");
        auto *slider = s.key<QSlider>("tools-revenue-slider");
        // The sample revenue of 42.000 in steps of 500.
        QCOMPARE(slider->value(), 84);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        // One step to the right adds 500 and is written to the field as plain digits without
        // grouping. The room left follows from it: 55.000 - 42.500 = 12.500.
        QCOMPARE(s.field("tools-revenue")->text(), QStringLiteral("42500"));
        QCOMPARE(s.card()->rowValue("Spielraum bis zur Grenze"), QStringLiteral("€ 12.500,00"));
    }

    void netAndGross()
    {
        ToolsPageRig s;
        s.chooseTool("vat");
        QCOMPARE(s.card()->titleLabel()->text(), QStringLiteral("Brutto"));
        // The sample net of 1.000 plus 20 %.
        QCOMPARE(s.headline(), QStringLiteral("€ 1.200,00"));
        s.click(s.key<AppSegmented>("tools-vat-direction")->segment(1));
        // Both fields exist the whole time and the direction decides which one is visible, so a
        // field found by its key need not be on screen.
        QVERIFY(s.field("tools-gross")->isVisible());
        QVERIFY(!s.field("tools-net")->isVisible());
        QCOMPARE(s.card()->titleLabel()->text(), QStringLiteral("Netto"));
        // Computed back from gross: 1.200 / 1,2 = 1.000, with 200 of tax. Taking 20 % off the
        // gross would wrongly give 960.
        QCOMPARE(s.headline(), QStringLiteral("€ 1.000,00"));
        QCOMPARE(s.card()->rowValue("USt. (20,0 %)"), QStringLiteral("€ 200,00"));

        s.type("tools-gross", "113");
        // The chip writes its rate into the field, and the result follows: 113 / 1,13 = 100.
        s.click(s.key<SheetChoiceChip>("tools-vat-chip-13"));
        QCOMPARE(s.field("tools-vat-rate")->text(), QStringLiteral("13"));
        QCOMPARE(s.headline(), QStringLiteral("€ 100,00"));
        QVERIFY(s.key<SheetChoiceChip>("tools-vat-chip-13")->isChosen());

        s.type("tools-vat-rate", "7,5");
        // A rate with no chip of its own is still used, and then none of the four chips is marked.
        QCOMPARE(s.card()->messageLabel()->text(), QStringLiteral("Umsatzsteuer 7,5 %"));
        for (const char *rate : {"20", "13", "10", "0"})
            QVERIFY(!s.key<SheetChoiceChip>(QStringLiteral("tools-vat-chip-") + rate)->isChosen());
        s.type("tools-vat-rate", "");
        // An emptied rate falls back to 20 %, as the marked chip shows, and does not become 0 %.
        QVERIFY(s.key<SheetChoiceChip>("tools-vat-chip-20")->isChosen());
    }

    // A loss is typed with its sign and computed as a loss.
    void aSignIsTyped()
    {
        ToolsPageRig s;
        s.type("tools-profit", "-5000");
        QCOMPARE(s.field("tools-profit")->text(), QStringLiteral("-5000"));
        QVERIFY(s.card()->isVisible());
        // The expected amount comes from the calculator itself, so this checks that the sign
        // reaches it. The next line makes sure that a lost sign would give another amount; without
        // it the comparison could pass by chance.
        QCOMPARE(s.headline(), formatMoney(computeSvEstimate(QStringLiteral("-5000"), true).net));
        QVERIFY(s.headline() != formatMoney(computeSvEstimate(QStringLiteral("5000"), true).net));
        // A minus inside the number is dropped.
        s.type("tools-profit", "50-00");
        QCOMPARE(s.field("tools-profit")->text(), QStringLiteral("5000"));

        s.chooseTool("small");
        // This is the typographic minus, U+2212, which type() sends as text. The field turns it
        // into the plain hyphen, so later code has one form of the sign to deal with.
        s.type("tools-revenue", QStringLiteral("−5"));
        QCOMPARE(s.field("tools-revenue")->text(), QStringLiteral("-5"));
        // The label follows the text even below zero, a value the revenue slider is not needed
        // for.
        QCOMPARE(s.key<TextLabel>("tools-revenue-slider-label")->text(), QStringLiteral("-€ 5,00"));
    }

    // A number beyond the calculators' range is named under its field, not computed as 0.
    void unusableNumbersAreNamed_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString tooLarge =
            QStringLiteral("Diese Zahl kann nicht verwendet werden: höchstens 1.000.000.000.000.");
        const QString tooSmall =
            QStringLiteral("Diese Zahl kann nicht verwendet werden: mindestens 0,00000001.");
        QTest::newRow("profit above a trillion") << "sv"
                                                 << "tools-profit"
                                                 << "2000000000000" << tooLarge;
        // The limit goes by the size without the sign, so a large loss gets the same message as a
        // large profit.
        QTest::newRow("a loss below minus a trillion") << "sv"
                                                       << "tools-profit"
                                                       << "-2000000000000" << tooLarge;
        // Half a euro above the limit is enough.
        QTest::newRow("revenue above a trillion") << "small"
                                                  << "tools-revenue"
                                                  << "1000000000000,5" << tooLarge;
        // The smallest usable amount has eight decimal places and this one has nine. It is refused
        // with a message and not rounded to 0.
        QTest::newRow("net below the smallest amount") << "vat"
                                                       << "tools-net"
                                                       << "0,000000001" << tooSmall;
        QTest::newRow("rate above a trillion") << "vat"
                                               << "tools-vat-rate"
                                               << "5000000000000" << tooLarge;
    }
    void unusableNumbersAreNamed()
    {
        QFETCH(QString, tool);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        ToolsPageRig s;
        s.chooseTool(tool);
        s.type(key, typed);
        // Looked up as the number field itself, because the message belongs to it and not to its
        // line edit.
        auto *field = s.window->findChild<DecimalTextField *>(key);
        QCOMPARE(field->field()->shownError(), error);
        // A missing card and a hidden one both count: what matters is that no result stands beside
        // the message.
        QVERIFY(!s.card() || !s.card()->isVisible());
        // A usable number brings the result back and clears the message.
        s.type(key, "1000");
        QCOMPARE(field->field()->shownError(), QString());
        QVERIFY(s.card() && s.card()->isVisible());
    }

    void invoiceCheck()
    {
        ToolsPageRig s;
        s.chooseTool("check");
        // The check opens with everything ticked, so the clicks below take ticks away.
        QCOMPARE(s.headline(), QStringLiteral("Pflichtangaben vollständig"));
        QCOMPARE(s.card()->badge()->label(), QStringLiteral("OK"));
        s.click(s.key<QWidget>("tools-check-Entgelt"));
        s.click(s.key<QWidget>("tools-check-Leistungsdatum"));
        QCOMPARE(s.headline(), QStringLiteral("2 Pflichtangaben fehlen"));
        // Entgelt was clicked first but is named second. The missing items follow the order of the
        // list, not of the clicks.
        QCOMPARE(s.card()->messageLabel()->text(), QStringLiteral("Leistungsdatum, Entgelt"));
        QCOMPARE(s.card()->badge()->label(), QStringLiteral("Fehlt"));
        QCOMPARE(s.card()->badge()->tone(), accentPillTone(colors::amber));
    }

    void uidCheckAsksOnceAndShowsTheAnswer()
    {
        ToolsPageRig s;
        // held() keeps the answer back until release(), which gives the test time to look at the
        // page while the check runs.
        s.rig.service.on("POST", "/api/tools/vies-check",
                         StandInService::json(QJsonObject{{"valid", true},
                                                          {"countryCode", "AT"},
                                                          {"vatNumber", "U12345678"},
                                                          {"name", "Alpenblick Handels GmbH"},
                                                          {"address", "Mariahilfer Straße 12, 1070 Wien"},
                                                          {"requestDate", "2026-01-15+01:00"}})
                             .held());
        s.chooseTool("uid");
        QVERIFY(!s.card());
        // Lower case, the space and the hyphen are tidied up before sending, and the country
        // prefix is split off: the request further down carries AT and U12345678.
        s.type("tools-uid", "atu 1234-5678");
        auto *button = s.key<QPushButton>("tools-uid-check");
        s.click(button);
        QVERIFY(s.page->isUidCheckBusy());
        QCOMPARE(button->text(), QStringLiteral("Wird geprüft …"));
        // A second press and the keyboard's search action start nothing while it runs.
        s.click(button);
        s.field("tools-uid")->setFocus();
        QTest::keyClick(s.field("tools-uid"), Qt::Key_Return);
        // The request arrives a little later, so it is waited for. The 50 ms after that give a
        // wrong second request time to show up before the requests are counted.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QTest::qWait(50);
        QCOMPARE(s.rig.count("POST", "/api/tools/vies-check"), 1);
        const QJsonObject body =
            s.rig.service.requests("POST", "/api/tools/vies-check").first().json().toObject();
        QCOMPARE(body, QJsonObject({{"countryCode", "AT"}, {"vatNumber", "U12345678"}}));

        s.rig.service.release();
        QTRY_VERIFY(s.card());
        QVERIFY(!s.page->isUidCheckBusy());
        QCOMPARE(button->text(), QStringLiteral("UID prüfen"));
        QCOMPARE(s.headline(), QStringLiteral("UID gültig"));
        QCOMPARE(s.card()->messageLabel()->text(), QStringLiteral("VIES hat die UID bestätigt."));
        QCOMPARE(s.card()->badge()->label(), QStringLiteral("Gültig"));
        // The country code and the number of the answer are joined again for display.
        QCOMPARE(s.card()->rowValue("UID"), QStringLiteral("ATU12345678"));
        QCOMPARE(s.card()->rowValue("Name"), QStringLiteral("Alpenblick Handels GmbH"));
        // The register's date has a zone offset but no time. The day is shown as it stands,
        // without being moved to another zone.
        QCOMPARE(s.card()->rowValue("Datum"), QStringLiteral("15.01.2026"));

        // Another country keeps the result; typing drops it.
        s.key<QComboBox>("tools-uid-country")->setCurrentText("DE");
        QVERIFY(s.card());
        s.field("tools-uid")->setFocus();
        QTest::keyClick(s.field("tools-uid"), Qt::Key_1);
        // One more digit makes the shown answer one about another number, so the card goes as soon
        // as the text changes.
        QVERIFY(!s.card());
    }

    void uidCheckFailureAndEmptyNumber()
    {
        ToolsPageRig s;
        s.rig.service.on("POST", "/api/tools/vies-check",
                         StandInService::error(502, QJsonObject{{"message", "Bad Gateway vom Register"}}));
        s.chooseTool("uid");
        // Only the country prefix, so no number is left once it is split off.
        s.type("tools-uid", "AT");
        s.click(s.key<QPushButton>("tools-uid-check"));
        // Nothing signals a request that is not made, so the test waits briefly and then counts
        // none.
        QTest::qWait(50);
        QCOMPARE(s.rig.count("POST", "/api/tools/vies-check"), 0);
        QVERIFY(!s.card());

        s.type("tools-uid", "ATU99999999");
        s.click(s.key<QPushButton>("tools-uid-check"));
        QTRY_VERIFY(s.card());
        QCOMPARE(s.headline(), QStringLiteral("VIES-Abfrage fehlgeschlagen"));
        // The service's own message does not appear; the card shows a fixed German text instead.
        QCOMPARE(s.card()->messageLabel()->text(),
                 QStringLiteral("VIES-Abfrage fehlgeschlagen. Bitte später erneut versuchen."));
        QCOMPARE(s.card()->badge()->label(), QStringLiteral("Prüfen"));
        QCOMPARE(s.card()->badge()->tone(), accentPillTone(colors::red));
        // A failed answer brings no data, so the number comes from what was typed and the date is
        // shown as "-".
        QCOMPARE(s.card()->rowValue("UID"), QStringLiteral("ATU99999999"));
        QCOMPARE(s.card()->rowValue("Datum"), QStringLiteral("-"));
    }

    // Five tools in two sizes give ten rows. The widths differ, and the width later keeps the file
    // names apart.
    void screenshots_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QSize>("size");
        for (const char *tool : {"sv", "small", "uid", "vat", "check"}) {
            QTest::addRow("%s desktop", tool) << QString(tool) << QSize(1280, 860);
            QTest::addRow("%s handset", tool) << QString(tool) << QSize(390, 844);
        }
    }

    void screenshots()
    {
        // Checked before the rig is built, so a normal run skips these rows without opening a
        // window.
        if (qEnvironmentVariableIsEmpty("TORVANA_SCREENSHOT_DIR"))
            QSKIP("TORVANA_SCREENSHOT_DIR is not set");
        QFETCH(QString, tool);
        QFETCH(QSize, size);
        ToolsPageRig s(size);
        // Registered for each tool, though only the UID check asks for it. It is not held back, so
        // the card comes without a release(). The address has a line break here, which puts a row
        // with two lines into the picture.
        s.rig.service.on("POST", "/api/tools/vies-check",
                         StandInService::json(QJsonObject{{"valid", true},
                                                          {"countryCode", "AT"},
                                                          {"vatNumber", "U12345678"},
                                                          {"name", "Alpenblick Handels GmbH"},
                                                          {"address", "Mariahilfer Straße 12\n1070 Wien"},
                                                          {"requestDate", "2026-01-15+01:00"}}));
        s.chooseTool(tool);
        // The other tools show their result from the sample values. This one has none until a
        // check was made, so its picture would lack the card.
        if (tool == "uid") {
            s.type("tools-uid", "ATU12345678");
            s.click(s.key<QPushButton>("tools-uid-check"));
            QTRY_VERIFY(s.card());
        }
        // Gives the layout and pending repaints a moment before the picture is taken.
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("tools-%1-%2").arg(tool).arg(size.width()));
    }
};

QTEST_MAIN(TestToolsPage)
#include "tst_tools_page.moc"

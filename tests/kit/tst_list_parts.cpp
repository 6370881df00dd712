/*
 * Checks the parts that document lists are built from: cards, status pills, pager, filter chips,
 * drop-downs and month groups. Before each test and data row init() makes a new window with a
 * column layout; a test adds its widgets, shows the window where layout or visibility matters,
 * then clicks or reads back. The window owns what is added to it, and cleanup() destroys it. Taps
 * arrive through callbacks that write to locals of the test, so none may fire after the test has
 * returned. Chips and cards only report a tap; the caller decides what changes.
 */
#include "kit/app_combo_box.h"
#include "kit/document_list_card.h"
#include "kit/document_title_amount.h"
#include "kit/labeled_choice_field.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/list_group_header.h"
#include "kit/list_square_icon_button.h"
#include "kit/mobile_list_pager.h"
#include "kit/sheet_choice_chip.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "support/screenshot.h"
#include "support/status_tone_text.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace torvana;

namespace {

// The date goes in as plain text and is not parsed here, so a test can also hand in one that is no
// date. The key has to match the field name given to groupedByMonth().
QJsonObject invoice(const QString &date, const QString &number)
{
    return QJsonObject{{QStringLiteral("invoiceDate"), date}, {QStringLiteral("number"), number}};
}

} // namespace

class ListPartsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { torvana::test::applyTestLook(); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(390, 844);
        m_column = new QVBoxLayout(m_window.get());
        // Keeps the widgets at the top with their own heights; without it the column would spread
        // them over the 844 pixels and the height checks would say little.
        m_column->setAlignment(Qt::AlignTop);
    }

    void cleanup()
    {
        // The window goes first, so none of its widgets is left to react when the scale changes
        // back.
        m_window.reset();
        DisplaySettings::instance().setTextScale(1.0);
    }

    void narrowCards_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("narrow");
        // The limit lies between 229 and 230 at scale 1.0. Larger text counts as less room: 400 at
        // scale 2.0 has the space of 200 and is narrow. A width of NaN has to come out as not
        // narrow, which is also what a plain less-than with NaN gives.
        QTest::newRow("229") << 229.0 << 1.0 << true;
        QTest::newRow("230") << 230.0 << 1.0 << false;
        QTest::newRow("400 at double text") << 400.0 << 2.0 << true;
        QTest::newRow("not a number") << double(NAN) << 1.0 << false;
    }

    void narrowCards()
    {
        QFETCH(double, width);
        QFETCH(double, scale);
        QFETCH(bool, narrow);
        DisplaySettings::instance().setTextScale(scale);
        QCOMPARE(documentCardIsNarrow(width), narrow);
    }

    // Each tone: its plain colour and the four pill colours.
    void pillTones_data()
    {
        QTest::addColumn<StatusTone>("tone");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QRgb>("border");
        QTest::addColumn<QRgb>("dot");
        QTest::addColumn<QRgb>("fill");
        QTest::addColumn<QRgb>("text");
        // Values are alpha, red, green, blue: 0x3D2D6A5B is the dot's 2D6A5B at alpha 61 of 255,
        // about 24 percent. The u suffix matters, because a row value must have exactly the
        // column's type, and a literal such as 0x3D2D6A5B would otherwise be an int and not a
        // QRgb.
        QTest::newRow("success") << StatusTone::success << 0xFF0E7C43u << 0x3D2D6A5Bu << 0xFF2D6A5Bu
                                 << 0x1A2D6A5Bu << 0xFF1F5C4Cu;
        QTest::newRow("danger") << StatusTone::danger << 0xFFD11F35u << 0x42B43E3Au << 0xFFB43E3Au
                                << 0x1AB43E3Au << 0xFF923432u;
        // Border and fill need not be tints of the dot: here both use C29A45 while the dot is
        // B8871D, so each of the four colours is stated on its own.
        QTest::newRow("warning") << StatusTone::warning << 0xFFB45309u << 0x47C29A45u << 0xFFB8871Du
                                 << 0x1FC29A45u << 0xFF5F4A18u;
        QTest::newRow("info") << StatusTone::info << 0xFF1463FFu << 0x38083F78u << 0xFF0E5EA8u << 0x14083F78u
                              << 0xFF083F78u;
        QTest::newRow("neutral") << StatusTone::neutral << 0xFF607D8Bu << 0x2E0F2334u << 0xFF5A6A7Cu
                                 << 0x120F2334u << 0xFF17324Du;
        QTest::newRow("muted") << StatusTone::muted << 0xFF5D6985u << 0x38636C7Au << 0xFF6B7280u
                               << 0x14636C7Au << 0xFF3E4856u;
    }

    void pillTones()
    {
        QFETCH(StatusTone, tone);
        QFETCH(QRgb, color);
        QFETCH(QRgb, border);
        QFETCH(QRgb, dot);
        QFETCH(QRgb, fill);
        QFETCH(QRgb, text);
        QCOMPARE(statusToneColor(tone).rgba(), color);
        const StatusPillTone colours = statusPillTone(tone);
        QCOMPARE(colours.border.rgba(), border);
        QCOMPARE(colours.dot.rgba(), dot);
        QCOMPARE(colours.fill.rgba(), fill);
        QCOMPARE(colours.text.rgba(), text);
        // The markup in the text is there on purpose: the label has to be in plain text mode, so
        // that a status name is shown letter by letter and never read as rich text.
        StatusPill pill(QStringLiteral("<b>Offen</b>"), tone);
        QCOMPARE(pill.tone(), colours);
        QVERIFY(pill.sizeHint().height() >= 22);
        QCOMPARE(pill.labelWidget()->textFormat(), Qt::PlainText);
        QCOMPARE(pill.labelWidget()->textColor().rgba(), text);
    }

    // Unlike the success tone, whose text 1F5C4C is darker than its dot 2D6A5B, an accent colour
    // serves unchanged as dot and text. Border and fill are the same colour at alpha 0x42 (66 of
    // 255, about 26 percent) and 0x18 (24 of 255, about 9 percent).
    void accentPillUsesTheColourItself()
    {
        const QColor accent(0x7B, 0x1F, 0xA2);
        const StatusPillTone colours = accentPillTone(accent);
        QCOMPARE(colours.border.rgba(), 0x427B1FA2u);
        QCOMPARE(colours.dot.rgba(), 0xFF7B1FA2u);
        QCOMPARE(colours.fill.rgba(), 0x187B1FA2u);
        QCOMPARE(colours.text.rgba(), 0xFF7B1FA2u);
        StatusPill pill(QStringLiteral("Eigene Farbe"), colours);
        QCOMPARE(pill.labelWidget()->textColor().rgba(), 0xFF7B1FA2u);
    }

    void pagerShowsItsPage_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("pageLine");
        QTest::addColumn<QString>("rangeLine");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        // Pages count from 0 in the code and from 1 in the text, with 25 entries each. Exactly 25
        // entries still make one page, and the pager then hides although its labels stay filled
        // in.
        QTest::newRow("fits one page") << 25 << 0 << false << "Seite 1 von 1"
                                       << QString::fromUtf8("1–25 von 25 Rechnungen") << false << false;
        // The second page starts at 1 * 25 + 1 = 26 and ends at the smaller of 50 and 26, so the
        // range reads 26–26.
        QTest::newRow("last of two") << 26 << 1 << true << "Seite 2 von 2"
                                     << QString::fromUtf8("26–26 von 26 Rechnungen") << true << false;
        // A page outside the list is pulled to the nearest real one: 75 entries make 3 pages, so 7
        // shows the third and -3 the first.
        QTest::newRow("beyond the end") << 75 << 7 << true << "Seite 3 von 3"
                                        << QString::fromUtf8("51–75 von 75 Rechnungen") << true << false;
        QTest::newRow("before the start") << 75 << -3 << true << "Seite 1 von 3"
                                          << QString::fromUtf8("1–25 von 75 Rechnungen") << false << true;
    }

    void pagerShowsItsPage()
    {
        QFETCH(int, total);
        QFETCH(int, page);
        QFETCH(bool, shown);
        QFETCH(QString, pageLine);
        QFETCH(QString, rangeLine);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        QList<int> asked;
        auto *pager = new MobileListPager(
            total, page, 25, QStringLiteral("Rechnungen"), [&asked](int p) { asked << p; }, m_window.get());
        m_column->addWidget(pager);
        m_window->show();
        // isVisible() is true only while the parents are shown too, so the window has to be shown
        // before this; a false then means that the pager hid itself.
        QCOMPARE(pager->isVisible(), shown);
        QCOMPARE(pager->pageLabel()->text(), pageLine);
        QCOMPARE(pager->rangeLabel()->text(), rangeLine);
        QCOMPARE(pager->previousButton()->isEnabled(), previous);
        QCOMPARE(pager->nextButton()->isEnabled(), next);
        QCOMPARE(pager->accessibleName(), QStringLiteral("Seiten"));
        if (shown && previous) {
            QTest::mouseClick(pager->previousButton(), Qt::LeftButton);
            // The expectation starts from shownPage() and not from page: for "beyond the end" page
            // is 7 while the label reads "Seite 3 von 3", and going back has to start from what is
            // shown.
            QCOMPARE(asked, QList<int>({pager->shownPage() - 1}));
        }
    }

    void pagingThroughAList()
    {
        int page = 0;
        // Declared before it is built, because the callback refers to it. The callback runs only
        // on a click, when the pointer has been set.
        MobileListPager *pager = nullptr;
        pager = new MobileListPager(
            60, page, 25, QStringLiteral("Angeboten"),
            [&](int p) {
                page = p;
                // The caller hands the new page back while the pager is still reporting the click,
                // so setPage() has to cope with being called from inside the callback.
                pager->setPage(p);
            },
            m_window.get());
        m_column->addWidget(pager);
        m_window->show();
        QTest::mouseClick(pager->findChild<QAbstractButton *>("mobile-list-pager-next"), Qt::LeftButton);
        QTest::mouseClick(pager->findChild<QAbstractButton *>("mobile-list-pager-next"), Qt::LeftButton);
        // 60 entries make pages of 25, 25 and 10. Two clicks lead from index 0 to 2, where the
        // range is 51–60 and there is no next page.
        QCOMPARE(page, 2);
        QCOMPARE(pager->pageLabel()->text(), QStringLiteral("Seite 3 von 3"));
        QCOMPARE(pager->rangeLabel()->text(), QString::fromUtf8("51–60 von 60 Angeboten"));
        QVERIFY(!pager->nextButton()->isEnabled());
        // A disabled button keeps the icon colour and lowers only its alpha: 97 of 255 is about 38
        // percent.
        QCOMPARE(pager->nextButton()->shownIconColor(), QColor(0x08, 0x13, 0x31, 97));
        QCOMPARE(pager->previousButton()->shownIconColor(), QColor(0x08, 0x13, 0x31));
        QCOMPARE(pager->previousButton()->size(), QSize(48, 48));
        QCOMPARE(pager->previousButton()->toolTip(), QStringLiteral("Vorherige Seite"));
    }

    void filterChipsReportEveryTap()
    {
        QStringList reported;
        auto *bar = new ListFilterChipBar(
            {{QStringLiteral("all"), QStringLiteral("Alle"), 12},
             {QStringLiteral("open"), QStringLiteral("Offen"), 3},
             {QStringLiteral("paid"), QStringLiteral("Bezahlt"), std::nullopt}},
            QStringLiteral("open"), [&reported](const QString &v) { reported << v; },
            QStringLiteral("Filter"), QMargins(), m_window.get());
        m_column->addWidget(bar);
        m_window->show();
        QAbstractButton *open = m_window->findChild<QAbstractButton *>("list-filter-open");
        QVERIFY(open);
        QVERIFY(open->isChecked());
        // This chip is already the chosen one, and the tap must be reported all the same.
        QTest::mouseClick(open, Qt::LeftButton);
        QTest::mouseClick(m_window->findChild<QAbstractButton *>("list-filter-paid"), Qt::LeftButton);
        QCOMPARE(reported, QStringList({"open", "paid"}));
        // The bar keeps the selection it was given until the caller passes a new one.
        QVERIFY(open->isChecked());
        bar->setSelectedValue(QStringLiteral("paid"));
        QVERIFY(!open->isChecked());
        QVERIFY(bar->chip(QStringLiteral("paid"))->isChecked());
        QCOMPARE(bar->accessibleName(), QStringLiteral("Filter"));

        // New counts for the same chips change them in place; other chips are refused.
        const int widthBefore = open->sizeHint().width();
        QVERIFY(bar->updateChips({{QStringLiteral("all"), QStringLiteral("Alle"), 120},
                                  {QStringLiteral("open"), QStringLiteral("Offen"), 1234},
                                  {QStringLiteral("paid"), QStringLiteral("Bezahlt"), 5}}));
        // The same pointer as before shows that the chip was kept and not built anew, so pointers
        // held by callers stay valid.
        QCOMPARE(bar->chip(QStringLiteral("open")), open);
        QCOMPARE(open->accessibleName(), QStringLiteral("Offen, 1234"));
        QCOMPARE(bar->chip(QStringLiteral("paid"))->accessibleName(), QStringLiteral("Bezahlt, 5"));
        QVERIFY(open->sizeHint().width() > widthBefore);
        QVERIFY(bar->chip(QStringLiteral("paid"))->isChecked());
        // "late" stands where "open" was, so the whole update is turned down. Nothing is applied
        // in part: "all" keeps its 120 and does not take the 1 that came along.
        QVERIFY(!bar->updateChips({{QStringLiteral("all"), QStringLiteral("Alle"), 1},
                                   {QStringLiteral("late"), QStringLiteral("Überfällig"), 1},
                                   {QStringLiteral("paid"), QStringLiteral("Bezahlt"), 1}}));
        QCOMPARE(bar->chip(QStringLiteral("all"))->accessibleName(), QStringLiteral("Alle, 120"));
    }

    // A drop-down set to what it already shows keeps its entries; none of it counts as a choice.
    void comboOptionsChangeOnlyWhatDiffers()
    {
        AppComboBox box;
        int changes = 0;
        // Counts over the whole test and has to stay 0, although the calls below move the index
        // from -1 to 1 and later to 0. setComboOptions() must therefore keep its own changes from
        // reaching listeners.
        QObject::connect(&box, &QComboBox::currentIndexChanged, [&changes] { ++changes; });
        setComboOptions(&box, {{"Alle (3)", "ALL"}, {"Offen (1)", "OPEN"}}, "OPEN");
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.currentData().toString(), "OPEN");
        // A tool tip serves as a marker on the entry. It survives only if the entry itself is
        // kept, so it tells a skipped refill from one that puts back the same texts.
        box.setItemData(0, QStringLiteral("marker"), Qt::ToolTipRole);
        setComboOptions(&box, {{"Alle (3)", "ALL"}, {"Offen (1)", "OPEN"}}, "OPEN");
        QCOMPARE(box.itemData(0, Qt::ToolTipRole).toString(), "marker");
        // The labels differ, so the entries are made anew and the marker is lost. "GONE" matches
        // no entry, and the box then falls back to the first one instead of showing none.
        setComboOptions(&box, {{"Alle (4)", "ALL"}, {"Offen (2)", "OPEN"}}, "GONE");
        QCOMPARE(box.itemText(0), "Alle (4)");
        QCOMPARE(box.itemData(0, Qt::ToolTipRole), QVariant());
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(changes, 0);
    }

    // A drop-down built into a part that then moves into the page makes no popup until it is
    // opened; opened, it lists its entries and a key picks one.
    void dropDownMakesItsPopupWhenOpened()
    {
        auto *part = new QWidget;
        auto *row = new QHBoxLayout(part);
        auto *box = new AppComboBox;
        row->addWidget(box);
        setComboOptions(box, {{"Alle", "ALL"}, {"Entwurf", "DRAFT"}, {"Versendet", "SENT"}}, "ALL");
        m_column->addWidget(part);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Looks for a child view instead of calling view(), because QComboBox::view() creates the
        // popup's container when there is none and would spoil the check.
        QVERIFY(!box->findChild<QAbstractItemView *>());
        QString picked;
        // activated comes only from a choice by the user, unlike currentIndexChanged, which code
        // can also set off.
        QObject::connect(box, &QComboBox::activated,
                         [box, &picked](int index) { picked = box->itemData(index).toString(); });
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(box->view()->model()->rowCount(), 3);
        // The list opens on the current entry "Alle", so one step down reaches "Entwurf" with the
        // value DRAFT, and Return picks it.
        QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QTRY_COMPARE(picked, QStringLiteral("DRAFT"));
        QCOMPARE(box->currentText(), QStringLiteral("Entwurf"));
    }

    // Every drop-down has the one look: the field's frame and the chevron at its end, also a
    // labelled one of a form and a disabled one.
    void dropDownsShowTheirChevron()
    {
        auto *plain = new AppComboBox(m_window.get());
        plain->setObjectName(QStringLiteral("sort"));
        plain->addItem(QStringLiteral("Neueste zuerst"));
        plain->setMinimumHeight(40);
        auto *form =
            new LabeledChoiceField(QStringLiteral("Anrede"), QStringLiteral("salutation"), m_window.get());
        form->setEntries({{QStringLiteral("Keine Anrede hinterlegt"), QString()}}, QString());
        auto *off = new AppComboBox(m_window.get());
        off->addItem(QStringLiteral("Unverbindlich"));
        off->setMinimumHeight(44);
        off->setEnabled(false);
        m_column->addWidget(plain);
        m_column->addWidget(form);
        m_column->addWidget(off);
        m_window->resize(360, 260);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        test::saveScreenshot(m_window.get(), QStringLiteral("kit-drop-downs"));
        // The casts give the list one element type, which a braced list in a range-for needs.
        for (QComboBox *box :
             {static_cast<QComboBox *>(plain), form->comboBox(), static_cast<QComboBox *>(off)}) {
            const QImage image = box->grab().toImage();
            const QColor glyph = box->isEnabled() ? colors::muted : colors::hint;
            // The chevron sits in the last 36 pixels; the text never reaches there.
            int marks = 0;
            // The scan covers 32 columns and leaves out 4 pixels at the right, top and bottom
            // edges, so that the frame isn't counted as part of the chevron.
            for (int x = image.width() - 36; x < image.width() - 4; ++x) {
                for (int y = 4; y < image.height() - 4; ++y) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Drawn edges are blended with the background, so a pixel counts when each
                    // channel is less than 40 away from the glyph colour. At least 5 such pixels
                    // are needed.
                    if (std::abs(pixel.red() - glyph.red()) < 40 &&
                        std::abs(pixel.green() - glyph.green()) < 40 &&
                        std::abs(pixel.blue() - glyph.blue()) < 40)
                        ++marks;
                }
            }
            QVERIFY2(marks > 4, qPrintable(box->objectName()));
            // The frame is the field's: a light tile inside, not the platform's square button.
            QCOMPARE(image.pixelColor(6, image.height() / 2).rgb(), colors::tile.rgb());
        }
    }

    void choiceChip()
    {
        int taps = 0;
        auto *pill = new SheetChoiceChip(
            QStringLiteral("30 Tage"), true, [&taps] { ++taps; }, QString(), true, m_window.get());
        auto *wide = new SheetChoiceChip(
            QStringLiteral("Monat"), false, [&taps] { ++taps; }, QStringLiteral("Zeitraum Monat"), false,
            m_window.get());
        // With an alignment the layout gives the chip the width of its size hint; the second chip
        // has none and can take the whole column, which the width comparison relies on.
        m_column->addWidget(pill, 0, Qt::AlignLeft);
        m_column->addWidget(wide);
        m_window->show();
        QVERIFY(pill->width() < wide->width());
        QVERIFY(pill->height() >= 44 && pill->width() >= 48);
        // The tap is counted but the chip stays unchosen: the chosen state is given by the caller,
        // here through the constructor.
        QTest::mouseClick(wide, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QVERIFY(!wide->isChosen());
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(pill);
        QVERIFY(access->state().checked);
        // An accessible name that is passed in replaces the visible text "Monat" for screen
        // readers.
        QCOMPARE(QAccessible::queryAccessibleInterface(wide)->text(QAccessible::Name),
                 QStringLiteral("Zeitraum Monat"));
    }

    void monthGroups()
    {
        // RE-3 has no readable date and sits between two January entries. It must neither open a
        // group of its own nor end the current one, so RE-4 follows without a second January
        // header.
        const QList<QJsonObject> items{invoice("2024-01-05", "RE-1"), invoice("2024-01-20", "RE-2"),
                                       invoice("kein Datum", "RE-3"), invoice("2024-01-28", "RE-4"),
                                       invoice("2024-02-01", "RE-5")};
        QList<QWidget *> views =
            groupedByMonth(items, QStringLiteral("invoiceDate"), true, [](const QJsonObject &item) {
                return new TextLabel(item.value(QStringLiteral("number")).toString());
            });
        QStringList shown;
        // Turns the mixed list into text that can be compared: headers get a leading "# ", entries
        // show their number, and anything else is taken for a gap and shown by its height. An 8
        // follows each entry, the last one included.
        for (QWidget *view : views) {
            if (auto *header = qobject_cast<ListGroupHeader *>(view))
                shown << QStringLiteral("# ") + header->text();
            else if (auto *label = qobject_cast<TextLabel *>(view))
                shown << label->text();
            else
                shown << QString::number(view->height());
        }
        // The views have no parent, so the test deletes them itself, and must do so before the
        // variable takes the next list. The texts in shown are copies and stay usable.
        qDeleteAll(views);
        QCOMPARE(shown, QStringList({"# Jänner 2024", "RE-1", "8", "RE-2", "8", "RE-3", "8", "RE-4", "8",
                                     "# Februar 2024", "RE-5", "8"}));

        views = groupedByMonth(items, QStringLiteral("invoiceDate"), false,
                               [](const QJsonObject &) { return new QWidget; });
        // Without headers 5 entries and their 5 gaps remain.
        QCOMPARE(views.size(), 10);
        QVERIFY(std::none_of(views.begin(), views.end(),
                             [](QWidget *w) { return qobject_cast<ListGroupHeader *>(w); }));
        qDeleteAll(views);
        QCOMPARE(austrianMonthName(3), QStringLiteral("März"));
        QCOMPARE(austrianMonthName(12), QStringLiteral("Dezember"));
    }

    void cardOutsideSelection()
    {
        int taps = 0;
        DocumentListCardData data = sample();
        // With only the first part left, the meta line must show it alone, without the " · " that
        // otherwise joins the two.
        data.secondaryMeta.clear();
        data.onTap = [&taps] { ++taps; };
        auto *card = new DocumentListCard(data, m_window.get());
        m_column->addWidget(card);
        m_window->show();
        QVERIFY(card->height() >= 72);
        // sample() leaves selected unset, which means that no selection is going on and there is
        // no box. Setting it to false, as selectingCards() does, means a selection in which this
        // card isn't chosen.
        QVERIFY(!card->checkBox());
        QCOMPARE(card->metaLine()->shownText(), QStringLiteral("RE-2024-014"));
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(taps, 1);
        // Wide enough: the pill stands beside the meta line, the amount beside the title.
        QVERIFY(!card->isPillStacked());
        QVERIFY(!card->titleAmount()->isNarrow());
        QVERIFY(card->statusPill()->width() <= 150);
        // Both positions are mapped to the card, since the two widgets may sit in different
        // parents. The pill's top may be at most 10 pixels below that of the meta line, or it
        // would count as standing underneath.
        QCOMPARE(card->statusPill()->mapTo(card, QPoint(0, 0)).y() >
                     card->metaLine()->mapTo(card, QPoint()).y() + 10,
                 false);
    }

    void cardMetaLineSplitsWhenTight()
    {
        DocumentListCardData data = sample();
        data.secondaryMeta = QStringLiteral("fällig seit 12 Tagen, zweite Mahnung versendet");
        auto *card = new DocumentListCard(data, m_window.get());
        m_column->addWidget(card);
        m_window->resize(600, 400);
        m_window->show();
        QTRY_VERIFY(card->metaLine()->width() > 0);
        QCOMPARE(card->metaLine()->shownText(),
                 QStringLiteral("RE-2024-014 · fällig seit 12 Tagen, zweite Mahnung versendet"));
        m_window->resize(300, 400);
        // The resize reaches the card through later layout events, so the text is checked
        // repeatedly until the separator has given way to a line break.
        QTRY_COMPARE(card->metaLine()->shownText(),
                     QStringLiteral("RE-2024-014\nfällig seit 12 Tagen, zweite Mahnung versendet"));
    }

    void selectingCards()
    {
        QStringList toggled;
        DocumentListCardData chosen = sample();
        chosen.selected = true;
        chosen.onTap = [&toggled] { toggled << QStringLiteral("chosen"); };
        DocumentListCardData other = sample();
        other.selected = false;
        other.onTap = [&toggled] { toggled << QStringLiteral("other"); };
        DocumentListCardData locked = sample();
        locked.selected = false;
        locked.selectable = false;
        locked.unselectableReason = QStringLiteral("Bereits storniert.");
        locked.onTap = [&toggled] { toggled << QStringLiteral("locked"); };
        // Copied after the callback was set, so a tap on either locked card would add "locked". A
        // reason of nothing but spaces counts as none and gets no label.
        DocumentListCardData lockedQuiet = locked;
        lockedQuiet.unselectableReason = QStringLiteral("  ");

        auto *first = new DocumentListCard(chosen, m_window.get());
        auto *second = new DocumentListCard(other, m_window.get());
        auto *third = new DocumentListCard(locked, m_window.get());
        auto *fourth = new DocumentListCard(lockedQuiet, m_window.get());
        for (QWidget *w : {first, second, third, fourth})
            m_column->addWidget(w);
        m_window->show();
        QVERIFY(first->height() >= 96);

        QCOMPARE(first->fill(), QColor(0xEA, 0xF1, 0xFF));
        QCOMPARE(first->borderColor(), QColor(0x14, 0x63, 0xFF));
        QVERIFY(first->checkBox()->isChecked());
        // The window is 390 wide as in cardOutsideSelection(), where the pill stands beside the
        // meta line; during a selection it goes underneath.
        QVERIFY(first->isPillStacked());
        QCOMPARE(first->checkBox()->accessibleName(), QStringLiteral("RE-2024-014, Muster GmbH, € 1.240,00"));

        QTest::mouseClick(second, Qt::LeftButton);
        QTest::mouseClick(second->checkBox(), Qt::LeftButton);
        // One entry for the click on the card and one for the click on its box. A third would mean
        // that the box had passed its click on to the card as well.
        QCOMPARE(toggled, QStringList({"other", "other"}));
        // The box shows what it is given; the caller toggles.
        QVERIFY(!second->checkBox()->isChecked());

        QVERIFY(third->isLocked());
        QVERIFY(!third->isTappable());
        QVERIFY(!third->checkBox()->isEnabled());
        QTest::mouseClick(third, Qt::LeftButton);
        QTest::mouseClick(third->checkBox(), Qt::LeftButton);
        // Still the two entries from the second card: neither the locked card nor its disabled box
        // reports a tap, although onTap is set.
        QCOMPARE(toggled.size(), 2);
        QCOMPARE(third->fill(), QColor(0xF7, 0xF9, 0xFC));
        // The dimming sits on the content widget and not on the card. The cast gives null when
        // there is no effect or one of another kind, and the check below then fails.
        auto *dim = qobject_cast<QGraphicsOpacityEffect *>(
            third->findChild<QWidget *>("document-card-content")->graphicsEffect());
        QVERIFY(dim);
        QCOMPARE(dim->opacity(), 0.6);
        QCOMPARE(third->reasonLabel()->text(), QStringLiteral("Bereits storniert."));
        QVERIFY(!fourth->reasonLabel());
    }

    void narrowCardPutsTheAmountUnderTheTitle()
    {
        auto *card = new DocumentListCard(sample(), m_window.get());
        m_column->addWidget(card);
        m_window->resize(250, 600);
        m_window->show();
        // The column's margins leave the card less than the window's 250 pixels. The layout runs
        // after the resize, hence the repeated check; the lines after it rely on that layout being
        // done.
        QTRY_VERIFY(card->titleAmount()->isNarrow());
        QVERIFY(card->isPillStacked());
        QVERIFY(card->titleAmount()->amountLabel()->y() > card->titleAmount()->titleLabel()->y());
    }

private:
    // Returns a new value on each call, so a test can change its copy freely. selected and onTap
    // are left as they are by default, and tests that need them set them.
    static DocumentListCardData sample()
    {
        DocumentListCardData data;
        data.title = QStringLiteral("Muster GmbH");
        data.amount = QStringLiteral("€ 1.240,00");
        data.primaryMeta = QStringLiteral("RE-2024-014");
        data.secondaryMeta = QStringLiteral("fällig 20.03.2024");
        data.statusLabel = QStringLiteral("Offen");
        data.statusTone = StatusTone::warning;
        return data;
    }

    // Owns the layout and, through Qt's parent links, the widgets added to it; resetting it in
    // cleanup() deletes them all.
    std::unique_ptr<QWidget> m_window;
    // Belongs to m_window, so it must not be used between cleanup() and the next init(), which
    // sets it again.
    QVBoxLayout *m_column = nullptr;
};

QTEST_MAIN(ListPartsTest)
#include "tst_list_parts.moc"

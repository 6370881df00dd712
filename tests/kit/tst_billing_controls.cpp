/*
 * Lays out the billing widgets in real windows and checks their geometry: gaps, alignment, and the
 * switch from side by side to stacked when the width is too small for the text scale. The text
 * scale lives in one shared DisplaySettings instance, which is reset after each test function and
 * row. Layout settles only once a window is shown, so tests that depend on it wait for exposure
 * and poll with the QTRY macros. A sample page with fixed texts and amounts puts the widgets
 * together for the screenshots.
 */
#include "kit/app_step_header.h"
#include "kit/app_text_field.h"
#include "kit/billing_amount_row.h"
#include "kit/billing_bar_amount.h"
#include "kit/billing_bar_row.h"
#include "kit/billing_bottom_bar.h"
#include "kit/billing_detail_row.h"
#include "kit/billing_field_pair.h"
#include "kit/billing_flow_header.h"
#include "kit/billing_hint_text.h"
#include "kit/billing_labeled_value.h"
#include "kit/billing_section_card.h"
#include "kit/billing_section_title.h"
#include "kit/billing_tinted_panel.h"
#include "kit/button_style.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QFontMetricsF>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace torvana;

namespace {

// Names the widget a table row is about, so that one test can run the same width checks on four
// unrelated classes.
enum class BillingMember { fieldPair, barRow, amountRow, detailRow };

// A window whose column gives the member exactly `width` pixels.
struct BillingSlot
{
    // `window` must stay declared before `column`: members are initialised in this order, and the
    // layout is built on the window's address.
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);

    explicit BillingSlot(QWidget *member, int width)
    {
        // With no margins the member is as wide as the window. The stretch below it takes the
        // spare height, so the member keeps its own height at the top. Adding it to the layout
        // also makes it a child of the window, which then deletes it.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(member);
        column->addStretch();
        window.resize(width, 400);
    }
};

AppTextField *billingField(const QString &label)
{
    AppTextFieldOptions options;
    options.label = label;
    // The field has no parent yet; the caller must place it in a layout or a widget, or it is
    // never deleted.
    return new AppTextField(options);
}

QWidget *billingControlsSample(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("billing-sample"));
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    BillingFlowHeader::Options header;
    header.title = QStringLiteral("Mahnung für RE-2025-0042 an Hausverwaltung Ost GmbH");
    header.subtitle = QStringLiteral("Hausverwaltung Ost GmbH · fällig seit 12.05.2025");
    header.highlight = QStringLiteral("Seit 37 Tagen überfällig");
    // An empty function still counts as a handler and keeps the close button enabled;
    // flowHeaderClose() shows that a null one disables it.
    header.onClose = [] {};
    header.stepHeader = new AppStepHeader(2, 3, QStringLiteral("Versand"));
    column->addWidget(new BillingFlowHeader(header));

    auto *body = new QWidget;
    auto *cards = new QVBoxLayout(body);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(16);

    auto *deadline = new BillingFieldPair(billingField(QStringLiteral("Zahlungsfrist")),
                                          billingField(QStringLiteral("Mahngebühr")), 12, 300);
    auto *labeled = new BillingLabeledValue(QStringLiteral("Verzugszinsen"), QStringLiteral("10,65 % p. a."),
                                            QStringLiteral("Basiszinssatz 1,53 % plus 9,12 % Aufschlag"));
    cards->addWidget(new BillingSectionCard(QStringLiteral("Mahnstufe und Frist"), {deadline, labeled}, 16));

    auto *amounts = new QWidget;
    auto *amountColumn = new QVBoxLayout(amounts);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(0);
    // The amounts add up: 1.200,50 + 5,00 + 15,76 = 1.221,26. The total is written again in the
    // bottom bar, so a change to one amount has to be carried to both places.
    amountColumn->addWidget(
        new BillingAmountRow({QStringLiteral("Offener Betrag"), QStringLiteral("€ 1.200,50"), QString(),
                              false, QColor(), false, QString()}));
    amountColumn->addWidget(new BillingAmountRow({QStringLiteral("Mahngebühr"), QStringLiteral("€ 5,00"),
                                                  QString(), false, QColor(), false, QString()}));
    amountColumn->addWidget(
        new BillingAmountRow({QStringLiteral("Verzugszinsen"), QStringLiteral("€ 15,76"),
                              QStringLiteral("10,65 % für 45 Tage"), false, QColor(), false, QString()}));
    amountColumn->addWidget(
        new BillingAmountRow({QStringLiteral("Gesamtforderung"), QStringLiteral("€ 1.221,26"), QString(),
                              true, QColor(), true, QStringLiteral("billing-total")}));
    auto *details = new QWidget;
    auto *detailColumn = new QVBoxLayout(details);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    detailColumn->addWidget(new BillingDetailRow(QStringLiteral("Rechnung"), QStringLiteral("RE-2025-0042")));
    detailColumn->addWidget(new BillingDetailRow(QStringLiteral("Empfänger der Mahnung per E-Mail"),
                                                 QStringLiteral("buchhaltung@hausverwaltung-ost.at")));
    detailColumn->addWidget(new BillingDetailRow(QStringLiteral("Fällig"), QStringLiteral("12.05.2025")));
    cards->addWidget(new BillingSectionCard(
        QStringLiteral("Zusammenfassung"),
        {new BillingTintedPanel(amounts), details,
         new BillingHintText(QStringLiteral("Zinsen laufen ab dem Tag nach der Fälligkeit."))},
        12));
    cards->addStretch();
    // The body takes the spare height, which keeps the bottom bar at the lower edge when the page
    // is taller than its content. The stretch before this keeps the cards at the top.
    column->addWidget(body, 1);

    auto *send = createButton(QStringLiteral("Mahnung senden"), ButtonVariant::filled);
    // screenshots() looks the button up by this name.
    send->setObjectName(QStringLiteral("billing-send"));
    column->addWidget(new BillingBottomBar(new BillingBarRow(
        new BillingBarAmount(QStringLiteral("Gesamtforderung"), QStringLiteral("€ 1.221,26")), send)));
    return page;
}

} // namespace

// Qt's meta type system needs this for the table column. The macro specialises a template and so
// has to stand at global scope, outside the unnamed namespace, and before the first use of the
// type in addColumn().
Q_DECLARE_METATYPE(BillingMember)

class BillingControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyTestLook(); }
    // Runs after each test function and each data row, even when a check failed and returned
    // early. Without it a scale of 2.0 would carry over into the next test and shift its limits.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    void sectionCardGaps()
    {
        auto *only = new TextLabel(QStringLiteral("Allein"));
        // An empty title creates no title widget, so the single child sits directly below the
        // inset. The gap value 16 has no effect with only one child.
        BillingSectionCard bare(QString(), {only}, 16);
        bare.resize(300, 200);
        bare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bare));
        QVERIFY(!bare.titleWidget());
        QCOMPARE(only->geometry().top(), bare.contentsRect().top() + 16);
        // Nothing but the inset around the one child.
        QCOMPARE(bare.column()->sizeHint().height(), only->sizeHint().height() + 32);

        auto *first = new TextLabel(QStringLiteral("Erstes"));
        auto *second = new TextLabel(QStringLiteral("Zweites"));
        BillingSectionCard titled(QStringLiteral("Frist"), {first, second}, 12);
        titled.resize(300, 300);
        titled.show();
        QVERIFY(QTest::qWaitForWindowExposed(&titled));
        QVERIFY(titled.titleWidget());
        QCOMPARE(titled.titleWidget()->textLabel()->text(), QStringLiteral("Frist"));
        // The inset stays 16 while the gap between the children is 12 here, so a mix-up of the two
        // values would show.
        QCOMPARE(titled.titleWidget()->geometry().top(), titled.contentsRect().top() + 16);
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the free
        // space between two widgets needs the extra -1.
        QCOMPARE(first->geometry().top() - titled.titleWidget()->geometry().bottom() - 1, 12);
        QCOMPARE(second->geometry().top() - first->geometry().bottom() - 1, 12);
        // Title and two children have two gaps between them: 2 * 12 = 24, plus 16 above and 16
        // below.
        QCOMPARE(titled.column()->sizeHint().height(), titled.titleWidget()->sizeHint().height() +
                                                           first->sizeHint().height() +
                                                           second->sizeHint().height() + 2 * 12 + 32);
    }

    void widthSwitching_data()
    {
        QTest::addColumn<BillingMember>("member");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("stacked");
        // The rows fit a limit that grows with the text scale: 300 for the pair and the bar row,
        // 240 for the other two. At 1.2 the pair needs 360, so 320 stacks; at 2.0 the bar row
        // needs 600, so 500 stacks.
        QTest::newRow("pair 320 at 1.0") << BillingMember::fieldPair << 320 << 1.0 << false;
        QTest::newRow("pair 320 at 1.2") << BillingMember::fieldPair << 320 << 1.2 << true;
        QTest::newRow("bar row 300") << BillingMember::barRow << 300 << 1.0 << false;
        // The limit itself still counts as wide enough: 300 stays side by side and 299 stacks. The
        // amount row does the same at 240 and 239.
        QTest::newRow("bar row 299") << BillingMember::barRow << 299 << 1.0 << true;
        QTest::newRow("bar row 500 at 2.0") << BillingMember::barRow << 500 << 2.0 << true;
        QTest::newRow("amount row 240") << BillingMember::amountRow << 240 << 1.0 << false;
        QTest::newRow("amount row 239") << BillingMember::amountRow << 239 << 1.0 << true;
        // 240 * 1.2 = 288, so 290 is just wide enough and 280 is not.
        QTest::newRow("detail row 290 at 1.2") << BillingMember::detailRow << 290 << 1.2 << false;
        QTest::newRow("detail row 280 at 1.2") << BillingMember::detailRow << 280 << 1.2 << true;
    }

    void widthSwitching()
    {
        QFETCH(BillingMember, member);
        QFETCH(int, width);
        QFETCH(double, scale);
        QFETCH(bool, stacked);
        DisplaySettings::instance().setTextScale(scale);
        QWidget spare; // keeps the labels a member does not take
        // The labels start out as children of `spare`. The ones a member takes move to its layout,
        // and the rest are deleted with `spare`, so no case has to clean up.
        auto *first = new TextLabel(QStringLiteral("Zahlungsfrist"), &spare);
        auto *second = new TextLabel(QStringLiteral("€ 1.221,26"), &spare);
        QWidget *widget = nullptr;
        // Keeps the typed call to isStacked() behind one signature, since `widget` is a plain
        // QWidget from here on.
        std::function<bool()> isStacked;
        switch (member) {
        case BillingMember::fieldPair: {
            auto *pair = new BillingFieldPair(first, second, 12, 300);
            widget = pair;
            isStacked = [pair] { return pair->isStacked(); };
            break;
        }
        case BillingMember::barRow: {
            auto *button = createButton(QStringLiteral("Senden"), ButtonVariant::filled);
            auto *row = new BillingBarRow(first, button);
            // The bar row takes only `first`; the unused label stays with `spare`, and clearing
            // the pointer keeps it out of the later checks.
            second = nullptr;
            widget = row;
            isStacked = [row] { return row->isStacked(); };
            break;
        }
        case BillingMember::amountRow: {
            auto *row = new BillingAmountRow({QStringLiteral("Gesamt"), QStringLiteral("€ 1.221,26"),
                                              QString(), false, QColor(), false, QString()});
            widget = row;
            isStacked = [row] { return row->isStacked(); };
            break;
        }
        case BillingMember::detailRow: {
            auto *row = new BillingDetailRow(QStringLiteral("Rechnung"), QStringLiteral("RE-1"));
            widget = row;
            isStacked = [row] { return row->isStacked(); };
            break;
        }
        }
        BillingSlot slot(widget, width);
        slot.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slot.window));
        // The stacking depends on the width, so the width has to be confirmed before the stacking
        // is compared.
        QTRY_COMPARE(widget->width(), width);
        QTRY_COMPARE(isStacked(), stacked);
        if (member == BillingMember::fieldPair) {
            if (stacked) {
                QCOMPARE(first->width(), width);
                // The gap stays 12 although this case runs at a scale of 1.2, so it does not grow
                // with the text.
                QCOMPARE(second->geometry().top() - first->geometry().bottom() - 1, 12);
            } else {
                QCOMPARE(first->geometry().top(), second->geometry().top());
                // One pixel of difference is allowed because the width left after the gap may be
                // odd. At 320 it is 308, or 154 for each half.
                QVERIFY(qAbs(first->width() - second->width()) <= 1);
                QCOMPARE(second->geometry().left() - first->geometry().right() - 1, 12);
            }
        }
        if (member == BillingMember::barRow) {
            auto *button = widget->findChild<QPushButton *>();
            if (stacked) {
                QCOMPARE(button->width(), width); // the action becomes a full-width button
                QVERIFY(button->geometry().top() > first->geometry().bottom());
            } else {
                QCOMPARE(button->width(), button->sizeHint().width());
                // QRect::right() is the last column inside the rectangle, so the right edge of a
                // row of `width` pixels is width - 1.
                QCOMPARE(button->geometry().right(), width - 1);
            }
        }
        // Larger text shows larger, and the same row follows the change without a rebuild.
        DisplaySettings::instance().setTextScale(1.0);
        // At scale 1.0 the plain limits apply again, so the pair at 320 and the bar row at 500 go
        // back to side by side, while the bar row at 299 stays stacked. The expected value is
        // computed because it differs from the `stacked` column in those rows.
        QTRY_COMPARE(isStacked(),
                     width <
                         (member == BillingMember::barRow || member == BillingMember::fieldPair ? 300 : 240));
    }

    void amountRowAlignment()
    {
        QWidget window;
        // This row asks for a divider in blue and names its amount; the next one is emphasised as
        // a total and has neither. The checks below rely on these differences.
        auto *plainRow = new BillingAmountRow({QStringLiteral("Verzugszinsen"), QStringLiteral("€ 15,76"),
                                               QStringLiteral("10,65 % für 45 Tage"), true, QColor(Qt::blue),
                                               false, QStringLiteral("interest-value")});
        auto *totalRow =
            new BillingAmountRow({QStringLiteral("Gesamtforderung"), QStringLiteral("€ 1.221,26"),
                                  QStringLiteral("inkl. Gebühr"), false, QColor(), true, QString()});
        BillingAmountRow &plain = *plainRow;
        BillingAmountRow &total = *totalRow;
        auto *column = new QVBoxLayout(&window);
        column->addWidget(plainRow);
        column->addWidget(totalRow);
        window.resize(420, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!plain.isStacked() && !total.isStacked());
        QCOMPARE(plain.valueWidget()->objectName(), QStringLiteral("interest-value"));
        // The detail text makes the label block taller than the amount, so top and bottom
        // alignment can be told apart. An ordinary row aligns at the top and a total at the
        // bottom.
        QCOMPARE(plain.labelBlock()->geometry().top(), plain.valueWidget()->geometry().top());
        QVERIFY(plain.labelBlock()->height() > plain.valueWidget()->height());
        QCOMPARE(total.labelBlock()->geometry().bottom(), total.valueWidget()->geometry().bottom());
        QVERIFY(total.valueWidget()->font().pixelSize() > plain.valueWidget()->font().pixelSize());
        QCOMPARE(plain.valueWidget()->geometry().right(), plain.contentsRect().right());
        // The divider runs along the top in the given colour.
        const QImage shot = plain.grab().toImage();
        // Reads the middle of the topmost pixel row. The position comes from the image's own
        // width, so it also holds when the grab has more pixels than the widget has units.
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, 0)), QColor(Qt::blue));
        // Amounts line up: every digit is as wide as the others.
        const QFontMetricsF metrics(plain.valueWidget()->font());
        // The digit 1 is left out because it is the reference; in proportional figures it is often
        // the narrowest.
        for (const QChar digit : QStringLiteral("023456789"))
            QCOMPARE(metrics.horizontalAdvance(digit), metrics.horizontalAdvance(QLatin1Char('1')));
    }

    void detailRowKeepsTheLabelWithin45Percent()
    {
        auto *detail =
            new BillingDetailRow(QStringLiteral("Empfänger der Mahnung per E-Mail an die Buchhaltung"),
                                 QStringLiteral("RE-2025-0042"));
        // At a width of 400 the label may take at most 45 percent, which is 180 pixels.
        BillingSlot slot(detail, 400);
        BillingDetailRow &row = *detail;
        slot.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slot.window));
        QTRY_VERIFY(!row.isStacked());
        QVERIFY(row.labelWidget()->width() <= 180);
        // The long label has to wrap inside its share; otherwise it would be cut off or push the
        // value away.
        QVERIFY(row.labelWidget()->visibleLineCount() > 1);
        QVERIFY(row.valueWidget()->geometry().left() > row.labelWidget()->geometry().right());
        // The slot is 400 wide and has no margins, so column 399 is the last one and the value
        // ends flush with it.
        QCOMPARE(row.valueWidget()->geometry().right(), 399);
        QVERIFY(row.valueWidget()->alignment() & Qt::AlignRight);
    }

    void emptyTextsLeaveNoRoom()
    {
        BillingFlowHeader::Options bare;
        bare.title = QStringLiteral("Serie bearbeiten");
        BillingFlowHeader plain(bare);
        // Starts from the same title, so the only difference between the two headers is that the
        // texts here are set explicitly to empty.
        BillingFlowHeader::Options blanks = bare;
        blanks.subtitle = QString();
        blanks.highlight = QString();
        BillingFlowHeader withBlanks(blanks);
        QVERIFY(!withBlanks.subtitleLabel() && !withBlanks.highlightLabel());
        // Equal heights show that no spacing remains for the missing labels, which a null pointer
        // alone would not prove.
        QCOMPARE(withBlanks.sizeHint().height(), plain.sizeHint().height());

        BillingAmountRow row({QStringLiteral("Mahngebühr"), QStringLiteral("€ 5,00"), QString(), false,
                              QColor(), false, QString()});
        QVERIFY(!row.detailWidget());
        BillingLabeledValue value(QStringLiteral("Nächster Lauf"), QStringLiteral("01.05.2025"));
        QVERIFY(!value.hintWidget());
        BillingLabeledValue hinted(QStringLiteral("Nächster Lauf"), QStringLiteral("01.05.2025"),
                                   QStringLiteral("in 7 Tagen"));
        QVERIFY(hinted.hintWidget());
        // The counterpart to the checks above: a hint that is given must add height, so the null
        // results are not just a widget that ignores it.
        QVERIFY(hinted.sizeHint().height() > value.sizeHint().height());
    }

    void flowHeaderClose()
    {
        int closed = 0;
        BillingFlowHeader::Options options;
        // Long enough to need more than two lines at a width of 320, which is what makes the
        // elision check below meaningful.
        options.title = QStringLiteral("Mahnung für RE-2025-0042 an Hausverwaltung Ost GmbH mit sehr langem "
                                       "Namen, der nicht in zwei Zeilen passt");
        options.subtitle = QStringLiteral("Hausverwaltung Ost GmbH");
        options.highlight = QStringLiteral("Seit 37 Tagen überfällig");
        // The handler refers to the local counter, so the counter must outlive the header; it is
        // declared first and destroyed last.
        options.onClose = [&closed] { ++closed; };
        BillingFlowHeader header(options);
        header.resize(320, header.sizeHint().height());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QCOMPARE(header.closeButton()->toolTip(), QStringLiteral("Schließen"));
        QTest::mouseClick(header.closeButton(), Qt::LeftButton);
        QCOMPARE(closed, 1);
        QCOMPARE(header.titleLabel()->visibleLineCount(), 2);
        QVERIFY(header.titleLabel()->isElided());
        QCOMPARE(header.highlightLabel()->textColor(), QColor(0xD1, 0x1F, 0x35));

        // The copy changes nothing but the handler. With none set the button remains in the header
        // but is disabled, so callers block closing by passing null.
        BillingFlowHeader::Options sending = options;
        sending.onClose = nullptr;
        BillingFlowHeader busy(sending);
        QVERIFY(!busy.closeButton()->isEnabled());
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        // Covers the narrow layout with enlarged text and the wide one with normal text. Since the
        // file name holds only the width, each further row needs a width of its own.
        QTest::newRow("320 at 1.2") << 320 << 1.2;
        QTest::newRow("900") << 900 << 1.0;
    }

    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(double, scale);
        DisplaySettings::instance().setTextScale(scale);
        QScrollArea window;
        // Lets the scroll area resize the page with its viewport. Without this the page would keep
        // its own width and the widgets would not react to the window.
        window.setWidgetResizable(true);
        window.setFrameShape(QFrame::NoFrame);
        window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A visible vertical bar would take width from the page and could tip the stacking.
        window.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QWidget *sample = billingControlsSample(nullptr);
        // The scroll area takes ownership of the page and deletes it.
        window.setWidget(sample);
        window.resize(width, 1200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *pair = sample->findChild<BillingFieldPair *>();
        auto *bar = sample->findChild<BillingBarRow *>();
        const bool narrow = width == 320;
        // At 320 and 1.2 the limit is 360, so both rows stack; at 900 and 1.0 neither does.
        QTRY_COMPARE(pair->isStacked(), narrow);
        QTRY_COMPARE(bar->isStacked(), narrow);
        // The button spans the bar only when stacked, so half the window width separates the
        // cases: 160 of 320 and 450 of 900.
        QTRY_COMPARE(sample->findChild<QPushButton *>(QStringLiteral("billing-send"))->width() > width / 2,
                     narrow);
        // The height of 1200 was only a start. Wrapped text makes the needed height depend on the
        // width, so it is asked for here; heightForWidth() returns -1 for a widget without such a
        // dependency, and the size hint then serves instead.
        window.resize(width, sample->heightForWidth(width) > 0 ? sample->heightForWidth(width)
                                                               : sample->sizeHint().height());
        // Lets pending resize and layout events run, so that the picture shows the new height.
        QTest::qWait(0);
        test::saveScreenshot(&window, QStringLiteral("billing-controls-%1").arg(width));
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(BillingControlsTest)
#include "tst_billing_controls.moc"

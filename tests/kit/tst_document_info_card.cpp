/*
 * Checks rows of a label and a value, and the card that collects them under a heading. The row
 * tests place a single row in a RowHost of a given width and read from the geometry whether the
 * value stands beside or below its label. The other tests use mouse, keyboard and the
 * accessibility interface on the same widget, to show that a link row or a link footer acts as one
 * target. The look is applied before each test, and the shared text scale is reset afterwards.
 */
#include "kit/document_info_card.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "support/test_look.h"

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;

namespace {

// A row shown alone at the width.
struct RowHost
{
    // The layout makes the window the owner of the row, so the row lives exactly as long as the
    // host. Tests check exposed themselves, as a failed check here would not end the test.
    RowHost(DocumentInfoRow *row, int width) : row(row)
    {
        auto *column = new QVBoxLayout(&window);
        // Without margins the row is as wide as the window, so the width passed in is the one
        // under test.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(row);
        // Takes the rest of the 200 pixels so that the row isn't stretched in height.
        column->addStretch(1);
        window.resize(width, 200);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    QWidget window;
    DocumentInfoRow *row;
    bool exposed = false;
};

} // namespace

class DocumentInfoCardTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { test::applyTestLook(); }
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    void rowStacksBelow230_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("stacked");
        // 229 and 230 lie on both sides of the limit: a row of exactly 230 still fits side by
        // side.
        QTest::newRow("229") << 229 << 1.0 << true;
        QTest::newRow("230") << 230 << 1.0 << false;
        QTest::newRow("360") << 360 << 1.0 << false;
        // If the limit grows with the text, it is 230 * 1.6 = 368 here, so 360 stacks and the 400
        // of the next row does not.
        QTest::newRow("large text stacks earlier") << 360 << 1.6 << true;
        QTest::newRow("large text, wide row") << 400 << 1.6 << false;
    }

    void rowStacksBelow230()
    {
        QFETCH(int, width);
        QFETCH(double, scale);
        QFETCH(bool, stacked);
        // Set before the row is built, so that its first layout already uses the scale.
        DisplaySettings::instance().setTextScale(scale);
        RowHost host(new DocumentInfoRow(QStringLiteral("Rechnungsnummer"), QStringLiteral("RE-2025-0042")),
                     width);
        QVERIFY(host.exposed);
        // Wait for the real width first, because the stacked state is derived from it.
        QTRY_COMPARE(host.row->width(), width);
        QCOMPARE(host.row->isStacked(), stacked);
        const QRect label = host.row->labelWidget()->geometry();
        const QRect value = host.row->valueWidget()->geometry();
        if (stacked) {
            QVERIFY(value.top() > label.bottom());
            QCOMPARE(value.left(), 0);
            QVERIFY(host.row->valueWidget()->alignment() & Qt::AlignLeft);
        } else {
            QCOMPARE(value.top(), label.top());
            // The label takes at most half, then a gap of 16, the value at the end.
            QVERIFY(label.width() <= width / 2);
            // right() is the last column inside the label, so the - 1 gives the free columns
            // between the two. The same counting makes width - 1 the last column of the row in the
            // next check.
            QCOMPARE(value.left() - label.right() - 1, 16);
            QCOMPARE(value.right(), width - 1);
            QVERIFY(host.row->valueWidget()->alignment() & Qt::AlignRight);
        }
    }

    void rowWithValuePartStacks()
    {
        auto *part = new TextLabel(QStringLiteral("Zeile eins\nZeile zwei"));
        DocumentInfoRow::Options options;
        // A widget of the caller's own takes the place of the value text. Such a row stacks even
        // at a width of 600 and has no valueWidget(), so code that handles rows in general must
        // expect null there.
        options.valuePart = part;
        RowHost host(new DocumentInfoRow(QStringLiteral("Notizen"), QString(), options), 600);
        QVERIFY(host.exposed);
        QVERIFY(host.row->isStacked());
        QVERIFY(!host.row->valueWidget());
        QVERIFY(part->geometry().top() > host.row->labelWidget()->geometry().bottom());
    }

    void linkRowIsOneTarget()
    {
        int taps = 0;
        DocumentInfoRow::Options options;
        options.onTap = [&taps] { ++taps; };
        options.announcement = QStringLiteral("E-Mail an a@b.at schreiben");
        RowHost host(new DocumentInfoRow(QStringLiteral("E-Mail"), QStringLiteral("a@b.at"), options), 400);
        QVERIFY(host.exposed);
        QVERIFY(host.row->height() >= 48);
        // Clicks on the label and not on the value, so it counts only if the whole row reacts.
        QTest::mouseClick(host.row, Qt::LeftButton, {}, host.row->labelWidget()->geometry().center());
        QCOMPARE(taps, 1);
        host.row->setFocus();
        QTest::keyClick(host.row, Qt::Key_Space);
        QCOMPARE(taps, 2);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(host.row);
        QCOMPARE(face->role(), QAccessible::Link);
        // The announcement replaces label and value as the accessible name.
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("E-Mail an a@b.at schreiben"));
        // The way assistive tools press the row; it has to end in the same callback as mouse and
        // keyboard.
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(taps, 3);
    }

    void cardHasHeadingAndLinkFooter()
    {
        int opened = 0;
        auto *link = new DocumentInfoCardLink(
            QStringLiteral("Kunde öffnen"), [&opened] { ++opened; }, Icon(IconKind::person));
        DocumentInfoCard card(
            QStringLiteral("Empfänger"), new StatusPill(QStringLiteral("Offen"), StatusTone::info),
            {new DocumentInfoRow(QStringLiteral("UID"), QStringLiteral("ATU123"))}, 8, 6, link);
        // The card has no parent whose layout would size it, so it gets the height that it asks
        // for at this width.
        card.resize(360, card.heightForWidth(360));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.titleWidget()->font().pixelSize(), 17);
        QCOMPARE(card.titleWidget()->font().weight(), QFont::Bold);
        QCOMPARE(QAccessible::queryAccessibleInterface(card.titleWidget())->role(), QAccessible::Heading);
        QVERIFY(card.trailingBesideTitle());
        // At the far end of the title's line, inside the padding.
        const int trailingEnd = card.trailing()->mapTo(&card, QPoint(card.trailing()->width(), 0)).x();
        // The end was mapped into the card's coordinates, since the trailing widget may be nested.
        // It must lie less than 20 from the right edge; the message prints the position on
        // failure.
        QVERIFY2(trailingEnd > card.width() - 20, qPrintable(QString::number(trailingEnd)));

        // The link closes the card below the padded rows and is one button.
        QTRY_VERIFY(link->geometry().bottom() >= card.height() - 4);
        QVERIFY(link->height() >= 48);
        // The link begins at the card's very edge and is not indented like the padded rows.
        QCOMPARE(link->geometry().left(), 0);
        // Ten pixels from the right end, well away from the text's start, to show that the full
        // width can be clicked.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() - 10, link->height() / 2));
        QCOMPARE(opened, 1);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(link);
        // The footer reports itself as a button, unlike the tappable row above, which is a link.
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Kunde öffnen"));

        // Without room the trailing control goes under the title.
        card.resize(150, card.heightForWidth(150));
        QTRY_VERIFY(!card.trailingBesideTitle());
        QVERIFY(card.trailing()->geometry().top() > card.titleWidget()->geometry().bottom());
    }
};

QTEST_MAIN(DocumentInfoCardTest)
#include "tst_document_info_card.moc"

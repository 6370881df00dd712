/*
 * Checks a label that shows text literally, wraps or cuts it, and remembers its measured sizes.
 * The first tests set a line limit, a line height or a width and compare the results with
 * worked-out values. The last one compares a label that was measured before a change with one that
 * had the change from the start. The labels are never shown, so the tests size them by hand, often
 * with the height the label itself asks for.
 */
#include "kit/text_label.h"

#include <QTest>

#include <functional>

#include <cmath>

using namespace torvana;

class TextLabelTest : public QObject
{
    Q_OBJECT

private slots:
    void showsMarkupAsWritten()
    {
        TextLabel label(QStringLiteral("<b>fett</b> <a href='x'>Link</a>"));
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(label.text(), QStringLiteral("<b>fett</b> <a href='x'>Link</a>"));
        label.setWrapping(false);
        // Plain text is measured with its tags: it is wider than the word "fett Link".
        QVERIFY(label.sizeHint().width() >
                QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("fett Link")) * 2);
    }

    void lineLimitEndsInAnEllipsis()
    {
        TextLabel label(
            QStringLiteral("Eins zwei drei vier fünf sechs sieben acht neun zehn elf zwölf dreizehn"));
        label.setTextFont(14, 400);
        label.setMaxLines(2);
        label.resize(120, label.heightForWidth(120));
        QCOMPARE(label.visibleLineCount(), 2);
        QVERIFY(label.isElided());
        // The height is rounded up, so a fractional line spacing does not cut off the bottom of
        // the second line.
        QCOMPARE(label.heightForWidth(120), int(std::ceil(2 * QFontMetricsF(label.font()).lineSpacing())));

        // Zero lifts the limit. The label still has its two-line size, so line count and cut state
        // here follow from the width and not from the height.
        label.setMaxLines(0);
        QVERIFY(label.visibleLineCount() > 2);
        QVERIFY(!label.isElided());
    }

    void lineHeightSetsTheLineBox()
    {
        TextLabel label(QStringLiteral("Zeile eins\nZeile zwei"));
        label.setTextFont(20, 700);
        label.setLineHeight(1.5);
        // Each line box is 20 * 1.5 = 30 pixels high, and the two lines make 60.
        QCOMPARE(label.heightForWidth(400), 60);
    }

    void singleLineIsCutToTheWidth()
    {
        TextLabel label(QStringLiteral("Rechnungsdatum und Leistungszeitraum"));
        label.setWrapping(false);
        label.resize(60, 20);
        QVERIFY(label.isElided());
        QCOMPARE(label.visibleLineCount(), 1);
        // At its own size hint the text must fit; a hint rounded down would still cut it.
        label.resize(label.sizeHint());
        QVERIFY(!label.isElided());
    }
    // Sizes are remembered between layout passes: after any change the label must
    // measure as a label built with that setting from the start would.
    void sizesFollowEveryChange_data()
    {
        using Change = std::function<void(TextLabel &)>;
        QTest::addColumn<Change>("change");
        QTest::newRow("text") << Change([](TextLabel &l) {
            l.setText(QStringLiteral(
                "Ein deutlich längerer Text, der bei schmaler Breite auf mehrere Zeilen umbricht"));
        });
        // Both texts have 30 characters, so sizes remembered by length alone would be wrong here.
        QTest::newRow("same length, other text")
            << Change([](TextLabel &l) { l.setText(QStringLiteral("MMMM MMMM MMMM MMMM MMMM MMMMM")); });
        QTest::newRow("font") << Change([](TextLabel &l) { l.setTextFont(22, 700); });
        QTest::newRow("line height") << Change([](TextLabel &l) { l.setLineHeight(1.8); });
        QTest::newRow("line limit") << Change([](TextLabel &l) { l.setMaxLines(1); });
        QTest::newRow("no wrapping") << Change([](TextLabel &l) { l.setWrapping(false); });
        QTest::newRow("margins") << Change([](TextLabel &l) { l.setContentsMargins(5, 6, 7, 8); });
        QTest::newRow("style sheet") << Change(
            [](TextLabel &l) { l.setStyleSheet(QStringLiteral("font-size: 21px")); });
    }

    void sizesFollowEveryChange()
    {
        using Change = std::function<void(TextLabel &)>;
        QFETCH(Change, change);
        const auto base = [](TextLabel &l) {
            l.setTextFont(14, 400);
            l.setLineHeight(1.3);
        };
        const auto measures = [](TextLabel &l) {
            // A style sheet takes effect when a widget is polished, which Qt otherwise does on
            // showing it.
            l.ensurePolished();
            QList<int> values;
            // 90 comes twice, so a width already measured is asked for again after others came
            // between.
            for (int width : {90, 140, 400, 90}) {
                l.resize(width, l.heightForWidth(width));
                values << l.heightForWidth(width) << l.visibleLineCount() << int(l.isElided());
            }
            values << l.sizeHint().width() << l.sizeHint().height() << l.minimumSizeHint().width()
                   << l.minimumSizeHint().height();
            return values;
        };

        TextLabel used(QStringLiteral("Wird gleich geändert, ein Text"));
        base(used);
        // Measuring here fills the remembered sizes. Without this step the change would have
        // nothing outdated to replace.
        const QList<int> before = measures(used);
        change(used);

        TextLabel fresh(QStringLiteral("Wird gleich geändert, ein Text"));
        base(fresh);
        change(fresh);
        const QList<int> expected = measures(fresh);
        QVERIFY(expected != before); // the change must show in some measure
        QCOMPARE(measures(used), expected);
    }
};

QTEST_MAIN(TextLabelTest)
#include "tst_text_label.moc"

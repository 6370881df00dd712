#include "kit/text_label.h"

#include <QTest>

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
        QCOMPARE(label.heightForWidth(120), int(std::ceil(2 * QFontMetricsF(label.font()).lineSpacing())));

        label.setMaxLines(0);
        QVERIFY(label.visibleLineCount() > 2);
        QVERIFY(!label.isElided());
    }

    void lineHeightSetsTheLineBox()
    {
        TextLabel label(QStringLiteral("Zeile eins\nZeile zwei"));
        label.setTextFont(20, 700);
        label.setLineHeight(1.5);
        QCOMPARE(label.heightForWidth(400), 60);
    }

    void singleLineIsCutToTheWidth()
    {
        TextLabel label(QStringLiteral("Rechnungsdatum und Leistungszeitraum"));
        label.setWrapping(false);
        label.resize(60, 20);
        QVERIFY(label.isElided());
        QCOMPARE(label.visibleLineCount(), 1);
        label.resize(label.sizeHint());
        QVERIFY(!label.isElided());
    }
};

QTEST_MAIN(TextLabelTest)
#include "tst_text_label.moc"

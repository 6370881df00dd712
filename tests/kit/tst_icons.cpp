#include "kit/icons.h"

#include <QPainter>
#include <QtTest>

namespace torvana {

// A feature's set as the catalogue takes it: an enum and its drawing function beside it.
enum class SampleIcon { bar };

void drawIcon(QPainter &painter, SampleIcon)
{
    glyph::fill(painter, glyph::polyline({{0, 0}, {24, 0}, {24, 12}, {0, 12}}, true));
}

} // namespace torvana

using namespace torvana;

namespace {

// The icon drawn 24 pixels wide on transparent ground.
QImage render(const Icon &icon, const QColor &color = Qt::black, int side = 24)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintIcon(painter, icon, QRectF(0, 0, side, side), color);
    return image;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    // Entries of different sets never match, even with the same number behind them.
    void entriesCompareBySetValueAndForm()
    {
        QCOMPARE(int(SampleIcon::bar), int(IconKind::info));
        QVERIFY(Icon(IconKind::info) == Icon(IconKind::info));
        QVERIFY(Icon(IconKind::info) != Icon(IconKind::checkCircle));
        QVERIFY(Icon(SampleIcon::bar) != Icon(IconKind::info));
        QVERIFY(Icon(IconKind::people) != Icon(IconKind::people).withForm(IconForm::filled));
        QCOMPARE(Icon(IconKind::people).withForm(IconForm::filled).form(), IconForm::filled);
    }

    void aFeatureSetDrawsThroughTheCatalogue()
    {
        const QImage image = render(SampleIcon::bar);
        QCOMPARE(image.pixelColor(12, 4).alpha(), 255);
        QCOMPARE(image.pixelColor(12, 20).alpha(), 0);
        QVERIFY(render(IconKind::info) != image);
    }

    // An icon's image is drawn once and kept: a kept one must never stand in for another
    // colour, size or state.
    void keptImagesKeepColourSizeAndState()
    {
        QCOMPARE(render(SampleIcon::bar, Qt::red).pixelColor(12, 4), QColor(Qt::red));
        QCOMPARE(render(SampleIcon::bar, Qt::blue).pixelColor(12, 4), QColor(Qt::blue));
        const QImage small = render(SampleIcon::bar, Qt::blue, 12);
        QCOMPARE(small.pixelColor(6, 2), QColor(Qt::blue));
        QCOMPARE(small.pixelColor(6, 9).alpha(), 0);

        const QIcon icon = kitIcon(SampleIcon::bar, Qt::blue);
        const QImage normal = icon.pixmap(QSize(24, 24)).toImage();
        const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
        QCOMPARE(normal.pixelColor(12, 4).alpha(), 255);
        QVERIFY(disabled.pixelColor(12, 4).alpha() < 150);
        QCOMPARE(kitIcon(SampleIcon::bar, Qt::red).pixmap(QSize(24, 24)).toImage().pixelColor(12, 4),
                 QColor(Qt::red));
    }

    void filledFormFillsTheShape()
    {
        // The middle of the front figure's head: ring only when outlined.
        const QImage outlined = render(IconKind::people);
        const QImage filled = render(Icon(IconKind::people, IconForm::filled));
        QCOMPARE(outlined.pixelColor(9, 8).alpha(), 0);
        QVERIFY(filled.pixelColor(9, 8).alpha() > 200);
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"

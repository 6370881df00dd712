/*
 * Checks the loading placeholder for lists: the number and spacing of its cards, the alternating
 * bar lengths and the pulsing colour. The pulse depends on the shared DisplaySettings, which the
 * tests switch both before and after a skeleton is created. With reduced motion the pulse must
 * rest at its midpoint, 0.5.
 */
#include "kit/data_list_skeleton.h"
#include "platform/display_settings.h"

#include <QTest>
#include <QVBoxLayout>

using namespace torvana;

class DataListSkeletonTest : public QObject
{
    Q_OBJECT

private slots:
    // The setting lives in a singleton and outlasts each test, so it is put back even when a test
    // fails halfway.
    void cleanup() { DisplaySettings::instance().setReduceMotion(false); }

    void showsAtLeastOneCard()
    {
        DataListSkeleton skeleton(0, QStringLiteral("Rechnungen werden geladen"));
        QCOMPARE(skeleton.cardCount(), 1);
        QCOMPARE(skeleton.accessibleName(), QStringLiteral("Rechnungen werden geladen"));
    }

    void everySecondCardUsesTheShorterBars()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *skeleton = new DataListSkeleton(4, QStringLiteral("Kunden werden geladen"));
        // Aligned to the top, the skeleton keeps its own height instead of filling the 900 pixels;
        // otherwise the check for space below the last card would measure the window.
        layout->addWidget(skeleton, 0, Qt::AlignTop);
        window.resize(1280, 900);
        window.show();
        const QList<QWidget *> cards = skeleton->cards();
        QCOMPARE(cards.size(), 4);
        QList<bool> alternate;
        for (QWidget *card : cards)
            alternate << card->property("alternate").toBool();
        QCOMPARE(alternate, QList<bool>({false, true, false, true}));
        // QRect::bottom() is the last row inside the card, hence the extra 1: a card ending at row
        // 99 followed by one at y 110 leaves 110 - 99 - 1 = 10 pixels.
        for (int i = 1; i < cards.size(); ++i)
            QCOMPARE(cards[i]->y() - cards[i - 1]->geometry().bottom() - 1, 10);
        // No space after the last card.
        QCOMPARE(cards.last()->geometry().bottom(), skeleton->height() - 1);
    }

    void pulsesUnlessMotionIsReduced()
    {
        DataListSkeleton skeleton(2, QStringLiteral("Angebote werden geladen"));
        QVERIFY(skeleton.isPulsing());
        const double before = skeleton.pulse();
        QTRY_VERIFY(skeleton.pulse() != before);

        DisplaySettings::instance().setReduceMotion(true);
        QVERIFY(!skeleton.isPulsing());
        QCOMPARE(skeleton.pulse(), 0.5);
        QCOMPARE(skeleton.boxColor(), DataListSkeleton::colorAt(0.5));
        // Lets some time pass to show that no timer still moves the pulse after the switch.
        QTest::qWait(60);
        QCOMPARE(skeleton.pulse(), 0.5);

        DisplaySettings::instance().setReduceMotion(false);
        QVERIFY(skeleton.isPulsing());
    }

    void startsStillWhenMotionIsAlreadyReduced()
    {
        DisplaySettings::instance().setReduceMotion(true);
        DataListSkeleton skeleton(1, QStringLiteral("Rechnungen werden geladen"));
        QVERIFY(!skeleton.isPulsing());
        // Halfway between #E4EBF5 and #F5F8FC.
        const QColor steady = skeleton.boxColor();
        // For red, (0xE4 + 0xF5) / 2 = (228 + 245) / 2 = 236.5, which may become 236 (0xEC) or
        // 237. The tolerance of 1 allows for either rounding.
        QVERIFY(qAbs(steady.red() - 0xEC) <= 1 && qAbs(steady.green() - 0xF1) <= 1 &&
                qAbs(steady.blue() - 0xF8) <= 1);
    }
};

QTEST_MAIN(DataListSkeletonTest)
#include "tst_data_list_skeleton.moc"

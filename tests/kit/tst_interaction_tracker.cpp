/*
 * Checks InteractionTracker against a real button: one test gives the button focus for different
 * reasons and then takes it away, the other sends it enter and leave events. The tracker is built
 * on the button before the input arrives and is asked for its state afterwards. The focus test
 * needs an active window, while the hover test needs none.
 */
#include "kit/interaction_tracker.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;

class TestInteractionTracker : public QObject
{
    Q_OBJECT

private slots:
    void onlyKeyboardFocusCounts_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("backtab") << int(Qt::BacktabFocusReason) << true;
        QTest::newRow("click") << int(Qt::MouseFocusReason) << false;
        QTest::newRow("program") << int(Qt::OtherFocusReason) << false;
    }

    void onlyKeyboardFocusCounts()
    {
        QFETCH(int, reason);
        QFETCH(bool, keyboard);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *other = new QLineEdit(&window);
        auto *button = new QPushButton(QStringLiteral("Anmelden"), &window);
        layout->addWidget(other);
        layout->addWidget(button);
        InteractionTracker tracker(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        button->setFocus(Qt::FocusReason(reason));
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(tracker.keyboardFocus(), keyboard);

        // Focus leaves with a Tab reason on purpose: a keyboard reason on the way out must still
        // clear the state.
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!button->hasFocus());
        QVERIFY(!tracker.keyboardFocus());
    }

    void followsHover()
    {
        QPushButton button(QStringLiteral("Weiter"));
        InteractionTracker tracker(&button);
        QVERIFY(!tracker.hovered());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // sendEvent delivers synchronously, so the state can be checked on the next line without
        // waiting.
        QCoreApplication::sendEvent(&button, &enter);
        QVERIFY(tracker.hovered());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        QVERIFY(!tracker.hovered());
    }
};

QTEST_MAIN(TestInteractionTracker)
#include "tst_interaction_tracker.moc"

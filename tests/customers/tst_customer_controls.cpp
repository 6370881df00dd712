/*
 * Shows the customer controls in small windows and checks how they arrange themselves and what
 * they start. The action bar is measured at several widths and text scales, the choice sheet and
 * the list card are clicked like a user would, and phone calls end in a fake opener that records
 * the link. Opener and text scale are shared by the whole process, so cleanup resets both after
 * each test.
 */
#include "customers/customer_action_bar.h"
#include "customers/customer_handset_controls.h"
#include "customers/customer_phone_call.h"
#include "kit/app_choice_card.h"
#include "kit/feedback.h"
#include "kit/snack_messenger.h"
#include "platform/display_settings.h"
#include "platform/external_url.h"
#include "support/await.h"
#include "support/test_look.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace torvana;

namespace {

// Stands in for the system's link opener: it keeps each URL and reports whatever answer is set, so
// no dialler starts.
class FakeDialer : public ExternalUrlOpener
{
public:
    // False plays a device on which the call could not be started.
    bool answer = true;
    QList<QUrl> opened;

    QCoro::Task<bool> open(QUrl url) override
    {
        opened.append(url);
        co_return answer;
    }
};

} // namespace

class CustomerControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyTestLook(); }
    void cleanup()
    {
        // The dialers are locals of their tests, so the registered pointer must not outlast them.
        // Cleanup also runs when a check has ended a test early.
        setExternalUrlOpener(nullptr);
        DisplaySettings::instance().setTextScale(1.0);
    }

    void actionBarArrangement_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("equalWidths");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("sideBySide");
        // With equal widths 320 pixels are enough. Buttons at their own widths still stack at 320
        // and fit at 340, and text at 1.5 times its size makes even equal ones stack at 320.
        QTest::newRow("320 equal") << 320 << true << 1.0 << true;
        QTest::newRow("320 own width") << 320 << false << 1.0 << false;
        QTest::newRow("340 own width") << 340 << false << 1.0 << true;
        QTest::newRow("320 equal, large text") << 320 << true << 1.5 << false;
    }

    void actionBarArrangement()
    {
        QFETCH(int, width);
        QFETCH(bool, equalWidths);
        QFETCH(double, scale);
        QFETCH(bool, sideBySide);
        // Set before the widgets exist, so they are built at this scale.
        DisplaySettings::instance().setTextScale(scale);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // Without margins the bar gets the full window width, which the wait for its width below
        // relies on.
        column->setContentsMargins(0, 0, 0, 0);
        auto *primary = new QPushButton("Speichern");
        auto *secondary = new QPushButton("Abbrechen");
        auto *bar = new CustomerActionBar(primary, secondary, equalWidths, false);
        column->addWidget(bar);
        column->addStretch(1);
        window.resize(width, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(bar->width(), width);
        QCOMPARE(bar->isSideBySide(), sideBySide);
        // The order turns with the arrangement: side by side the secondary button is on the left,
        // stacked the primary one is on top and both are equally wide.
        if (sideBySide) {
            QVERIFY(secondary->geometry().right() < primary->geometry().left());
        } else {
            QVERIFY(primary->geometry().bottom() < secondary->geometry().top());
            QCOMPARE(primary->width(), secondary->width());
        }
    }

    void dockedByWindowHeight()
    {
        QWidget window;
        // At normal text size the bar docks from a height of 300. Doubled text makes 300 too low,
        // while 600, twice as much, is enough. The window is never shown; resizing a hidden widget
        // is enough for its size to be read.
        window.resize(390, 299);
        QVERIFY(!CustomerActionBar::docked(&window));
        window.resize(390, 300);
        QVERIFY(CustomerActionBar::docked(&window));
        DisplaySettings::instance().setTextScale(2.0);
        QVERIFY(!CustomerActionBar::docked(&window));
        window.resize(390, 600);
        QVERIFY(CustomerActionBar::docked(&window));
    }

    void callingDialsATelLink()
    {
        FakeDialer dialer;
        setExternalUrlOpener(&dialer);
        QWidget window;
        window.resize(390, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The number carries what would be a query in a link. All of it has to stay in the path,
        // so the query must be empty.
        test::await(callPhoneNumber(&window, "+431234567?body=x"));
        QCOMPARE(dialer.opened.size(), 1);
        QCOMPARE(dialer.opened.first().scheme(), QStringLiteral("tel"));
        QCOMPARE(dialer.opened.first().path(), QStringLiteral("+431234567?body=x"));
        QVERIFY(dialer.opened.first().query().isEmpty());
        // No notice appears when the opener reports success; the second call below gets false and
        // has to show one.
        QVERIFY(!SnackMessenger::of(&window)->current());

        dialer.answer = false;
        test::await(callPhoneNumber(&window, "0664"));
        QTRY_VERIFY(SnackMessenger::of(&window)->current());
        QCOMPARE(SnackMessenger::of(&window)->current()->message,
                 QStringLiteral("Anruf konnte nicht gestartet werden."));
    }

    void choiceSheet()
    {
        QWidget window;
        window.resize(390, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The outer optional is empty until the sheet has answered, the inner one is the answer
        // itself. The pointer is shared with the coroutine, which may still be running if a check
        // ends the test early.
        auto chosen = std::make_shared<std::optional<std::optional<QString>>>();
        // Captures nothing: context and result are parameters and so live in the coroutine's own
        // frame.
        auto run = [](QWidget *context,
                      std::shared_ptr<std::optional<std::optional<QString>>> out) -> QCoro::Task<void> {
            QList<std::pair<QString, QString>> options = {{"lastName,asc", "Nachname"},
                                                          {"updatedAt,desc", "Zuletzt"}};
            *out = co_await showCustomerChoiceSheet(context, options, QStringLiteral("updatedAt,desc"),
                                                    QStringLiteral("Sortierung"));
        };
        // Not awaited, because the sheet waits for the click made below. The coroutine starts at
        // once and goes on after its task object is dropped.
        run(&window, chosen);
        AppChoiceCard *last = nullptr;
        // A card's object name is the prefix plus the option's value, here the sort key and not
        // the label.
        QTRY_VERIFY((last = window.findChild<AppChoiceCard *>("customer-choice-lastName,asc")));
        QVERIFY(!last->isChosen());
        QVERIFY(window.findChild<AppChoiceCard *>("customer-choice-updatedAt,desc")->isChosen());
        QTest::mouseClick(last, Qt::LeftButton);
        QTRY_VERIFY(chosen->has_value());
        QCOMPARE(chosen->value().value_or(QString()), QStringLiteral("lastName,asc"));
    }

    void listCardCallsOnlyWithANumber()
    {
        FakeDialer dialer;
        setExternalUrlOpener(&dialer);
        // Declared before the window, so the counter outlives the card whose callback refers to
        // it.
        int taps = 0;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *withPhone = new CustomerListCard(
            "Eva Huber", "Privat", [&taps] { ++taps; }, QStringLiteral("Adresse fehlt"), "+431234567");
        auto *withoutPhone = new CustomerListCard(
            "Huber KG", QString(), [] {}, std::nullopt, QString());
        column->addWidget(withPhone);
        column->addWidget(withoutPhone);
        window.resize(390, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(withPhone->callButton());
        // An empty number gives no call button at all.
        QVERIFY(!withoutPhone->callButton());
        QCOMPARE(withPhone->callButton()->accessibleName(), QStringLiteral("Eva Huber anrufen"));
        QTest::mouseClick(withPhone->callButton(), Qt::LeftButton);
        // The click on the button dials but must not count as a tap on the card around it, hence
        // taps is still 0. The next click lands on the card beside the button and is counted.
        QTRY_COMPARE(dialer.opened.size(), 1);
        QCOMPARE(taps, 0);
        QTest::mouseClick(withPhone, Qt::LeftButton, {}, QPoint(30, 20));
        QCOMPARE(taps, 1);
    }
};

QTEST_MAIN(CustomerControlsTest)
#include "tst_customer_controls.moc"

/*
 * Exercises a stack of pages where pushing a page hands back a coroutine task that completes with
 * that page's result. The tests pass the task to a small helper that stores the value in a shared
 * outcome, then change the stack and check it. Stack changes are visible as soon as a call
 * returns, while waiters complete later from the event loop, so plain checks come first and
 * retrying ones follow. The later tests use the same set-up in an active window for keyboard
 * focus, the way back from a lone first page and the F5 reload, and the last one awaits a QDialog.
 */
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"
#include "support/await.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;

namespace {

// Records the result of a push once the task completes.
struct Outcome
{
    // Tells a waiter that is still pending from one that completed with an invalid QVariant, which
    // the value alone cannot.
    bool done = false;
    QVariant value;
};

// Both parameters are taken by value, so they live in the coroutine frame and stay valid after the
// caller has returned.
QCoro::Task<void> record(QCoro::Task<QVariant> task, std::shared_ptr<Outcome> outcome)
{
    // The value is stored before the flag is set, so a test that sees done can read the value at
    // once.
    outcome->value = co_await std::move(task);
    outcome->done = true;
}

// Returns without waiting for the page to close. The page is already on the stack by then, which
// is why the tests can check the depth straight away.
std::shared_ptr<Outcome> pushAndRecord(Navigator &navigator, QWidget *page)
{
    auto outcome = std::make_shared<Outcome>();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, and the coroutine keeps its own share of the outcome.
    record(navigator.push(page), outcome);
    return outcome;
}

// Makes a page without a parent, for a navigator to take over. The object name lets a test
// recognise a page it holds no pointer to.
QWidget *page(const QString &name)
{
    auto *widget = new QWidget;
    widget->setObjectName(name);
    return widget;
}

} // namespace

class NavigatorTest : public QObject
{
    Q_OBJECT

private slots:
    void pushedPageShowsAndPopCompletesWithResult()
    {
        Navigator navigator;
        navigator.resize(400, 300);
        // isVisible() is true only when the ancestors are shown as well, so the visibility checks
        // below need the navigator on screen.
        navigator.show();
        navigator.resetTo(page("first"));
        auto *second = page("second");
        auto outcome = pushAndRecord(navigator, second);

        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.currentPage(), second);
        QVERIFY(second->isVisible());
        QVERIFY(!navigator.pageAt(0)->isVisible());

        // The navigator deletes the page after the pop, so the test watches it through a QPointer,
        // which turns null by itself.
        QPointer<QWidget> watched(second);
        QVERIFY(navigator.pop(QStringLiteral("gespeichert")));
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage()->objectName(), QStringLiteral("first"));
        // The waiter resumes from the event loop, not inside pop().
        QVERIFY(!outcome->done);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value.toString(), QStringLiteral("gespeichert"));
        // The page may outlive pop() for a moment, so its deletion is awaited instead of checked
        // at once.
        QTRY_VERIFY(watched.isNull());
    }

    // Depth 1 is the floor: pop() and remove() both return false for the last page and leave the
    // stack as it is. This holds without a way back; with one set, pop() on the first page
    // succeeds.
    void firstPageIsNeverPopped()
    {
        Navigator navigator;
        navigator.resetTo(page("first"));
        QVERIFY(!navigator.pop());
        QVERIFY(!navigator.remove(navigator.pageAt(0)));
        QCOMPARE(navigator.depth(), 1);
    }

    // Each waiter belongs to its page and not to a position. The depth goes from 3 to 2 when the
    // middle page is removed, back to 3 with "deeper", and to 1 after popToFirst().
    void removingPagesCompletesEachWaiter()
    {
        Navigator navigator;
        navigator.resetTo(page("first"));
        auto *middle = page("middle");
        auto middleOutcome = pushAndRecord(navigator, middle);
        auto topOutcome = pushAndRecord(navigator, page("top"));

        // The removed page is a covered one, so the page in front stays in front and only the
        // middle waiter gets the 7.
        QVERIFY(navigator.remove(middle, 7));
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.currentPage()->objectName(), QStringLiteral("top"));
        QTRY_VERIFY(middleOutcome->done);
        QCOMPARE(middleOutcome->value.toInt(), 7);

        auto replacing = pushAndRecord(navigator, page("deeper"));
        navigator.popToFirst();
        QCOMPARE(navigator.depth(), 1);
        // Pages dropped by popToFirst() still complete their waiters, each with an invalid
        // QVariant, so nobody waits for good.
        QTRY_VERIFY(topOutcome->done && replacing->done);
        QVERIFY(!topOutcome->value.isValid());
        QVERIFY(!replacing->value.isValid());
    }

    // In replaceTop() the second argument goes to the waiter of the page that leaves, while the
    // returned task waits for the page that comes in. Here the editor's waiter gets 42 and the
    // detail page's waiter gets "fertig" from the later pop.
    void replaceTopHandsTheOldPageItsResult()
    {
        Navigator navigator;
        navigator.resetTo(page("list"));
        auto editor = pushAndRecord(navigator, page("editor"));
        auto detail = std::make_shared<Outcome>();
        record(navigator.replaceTop(page("detail"), 42), detail);

        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.currentPage()->objectName(), QStringLiteral("detail"));
        QTRY_VERIFY(editor->done);
        QCOMPARE(editor->value.toInt(), 42);
        // Checked after the editor's waiter has finished: the event loop has run by then, so a
        // detail waiter completed by mistake would show.
        QVERIFY(!detail->done);
        navigator.pop(QStringLiteral("fertig"));
        QTRY_VERIFY(detail->done);
        QCOMPARE(detail->value.toString(), QStringLiteral("fertig"));
    }

    // Swaps a page below the top. The stack list, detail, history becomes list, credit, history,
    // with the same depth and the same page in front, and the waiter of the old page gets the 5.
    void replacingAPageKeepsThePagesAboveIt()
    {
        Navigator navigator;
        navigator.resize(400, 300);
        navigator.show();
        navigator.resetTo(page("list"));
        auto *detail = page("detail");
        auto detailOutcome = pushAndRecord(navigator, detail);
        auto *history = page("history");
        pushAndRecord(navigator, history);

        auto *credit = page("credit");
        QVERIFY(navigator.replacePage(detail, credit, 5));
        QCOMPARE(navigator.depth(), 3);
        QCOMPARE(navigator.pageAt(1), credit);
        QCOMPARE(navigator.currentPage(), history);
        QVERIFY(history->isVisible());
        // The replacement comes in hidden, because it takes a covered place; it is shown once the
        // page above it is popped.
        QVERIFY(!credit->isVisible());
        QTRY_VERIFY(detailOutcome->done);
        QCOMPARE(detailOutcome->value.toInt(), 5);

        // Back from the page on top shows the replacement.
        QVERIFY(navigator.pop());
        QCOMPARE(navigator.currentPage(), credit);
        QVERIFY(credit->isVisible());

        // The top page itself is replaced in view; a page off the stack is refused.
        auto *again = page("again");
        QVERIFY(navigator.replacePage(credit, again));
        QCOMPARE(navigator.currentPage(), again);
        // By now credit has been replaced and is off the stack, so it serves as the page that
        // cannot be found.
        QPointer<QWidget> stray(page("stray"));
        QVERIFY(!navigator.replacePage(credit, stray));
        // A refused replacement is deleted within the call, so the caller has nothing to clean up.
        QVERIFY(stray.isNull());
        // Two pages are left, list and again, since history was popped before.
        QCOMPARE(navigator.depth(), 2);
    }

    // A page may also be deleted without the navigator being asked. It leaves the stack within the
    // delete, so depth and current page are right at once, and its waiter completes later with an
    // invalid value.
    void pageDeletedElsewhereCompletesWithoutResult()
    {
        Navigator navigator;
        navigator.resetTo(page("first"));
        auto *second = page("second");
        auto outcome = pushAndRecord(navigator, second);
        delete second;
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage()->objectName(), QStringLiteral("first"));
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->value.isValid());
    }

    void destroyedNavigatorReleasesItsWaiters()
    {
        // Created outside the block, because the waiter finishes after the navigator is gone.
        auto outcome = std::make_shared<Outcome>();
        QPointer<QWidget> pushed;
        {
            Navigator navigator;
            navigator.resetTo(page("first"));
            pushed = page("second");
            record(navigator.push(pushed), outcome);
        }
        // No retry here: the pages are destroyed together with the navigator, while the waiter
        // still needs the event loop to complete.
        QVERIFY(pushed.isNull());
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->value.isValid());
    }

    void pushFromInsideAPageAwaitsItsResult()
    {
        Navigator navigator;
        navigator.show();
        auto *list = page("list");
        navigator.resetTo(list);
        auto *editor = new QWidget;
        auto *save = new QPushButton(QStringLiteral("Speichern"), editor);
        // The editor is the context object, so the connection ends with it. The navigator is
        // looked up at the click, because the editor belongs to none while the connection is made.
        connect(save, &QPushButton::clicked, editor,
                [editor] { Navigator::of(editor)->pop(QStringLiteral("ok")); });

        // The closure is a temporary that lives until the whole expression ends, so its captures
        // by reference stay valid while the coroutine is awaited.
        const QVariant result = test::await([&]() -> QCoro::Task<QVariant> {
            // Queued before the push, yet it fires only once control is back in the event loop. By
            // then the push has put the editor on the stack, so the click finds a navigator to
            // pop.
            QTimer::singleShot(0, save, [save] { QTest::mouseClick(save, Qt::LeftButton); });
            co_return co_await Navigator::of(list)->push(editor);
        }());
        QCOMPARE(result.toString(), QStringLiteral("ok"));
    }

    void focusReturnsToThePageBelow()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *navigator = new Navigator(&window);
        layout->addWidget(navigator);
        auto *first = new QWidget;
        auto *field = new QLineEdit(first);
        new QVBoxLayout(first);
        first->layout()->addWidget(field);
        navigator->resetTo(first);
        window.show();
        // A widget counts as QApplication::focusWidget() only while its window is active, so the
        // focus checks have to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);

        auto *second = new QWidget;
        auto *other = new QLineEdit(second);
        // Nothing in the test gives the new field the focus: the push moves it into the new page,
        // and the pop puts it back on the field that had it before.
        pushAndRecord(*navigator, second);
        QCOMPARE(QApplication::focusWidget(), other);
        navigator->pop();
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // The page in front keeps the keyboard: when the control that held it goes (a part rebuilt
    // after a load) or a dialog closes whose opener went meanwhile, the keyboard lands on the page,
    // or on the dialog still open below a closed preview, never nowhere.
    void keyboardStaysOnThePageInFront_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("focused control rebuilt") << "rebuilt";
        QTest::newRow("dialog closed after its opener went") << "dialog";
        QTest::newRow("preview closed over a dialog") << "preview";
        // This text contains "preview" as well, so the row runs the same branch as the one above
        // and ends with the same final check.
        QTest::newRow("preview closed over a rebuilt dialog") << "rebuilt preview";
    }
    void keyboardStaysOnThePageInFront()
    {
        QFETCH(QString, what);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *navigator = new Navigator(&window);
        layout->addWidget(navigator);
        navigator->resetTo(page("start"));
        window.resize(480, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *linked = page("linked");
        auto *column = new QVBoxLayout(linked);
        auto *opener = new QPushButton(QStringLiteral("Öffnen"), linked);
        column->addWidget(opener);
        column->addWidget(new QLineEdit(linked));
        pushAndRecord(*navigator, linked);
        // The push itself focused the button, the first control of the page. The branches below
        // depend on it as the place the keyboard comes from.
        QCOMPARE(QApplication::focusWidget(), opener);
        // True when the widget or one of its descendants has the focus. isAncestorOf() is false
        // for the widget itself, hence the separate comparison, and no focus at all counts as a
        // failure.
        const auto holds = [](const QWidget *widget) {
            const QWidget *focus = QApplication::focusWidget();
            return focus && (focus == widget || widget->isAncestorOf(focus));
        };

        if (what == "rebuilt") {
            delete opener;
        } else if (what == "dialog") {
            auto *card = new QWidget;
            new QPushButton(QStringLiteral("OK"), card);
            ModalLayer::open(linked, card, ModalLayer::Placement::Center);
            QVERIFY(holds(card));
            // The opener has to go before the card, so that when the card closes, the control that
            // had the keyboard before no longer exists.
            delete opener;
            delete card;
        } else {
            auto *dialog = new QWidget;
            auto *dialogColumn = new QVBoxLayout(dialog);
            auto *show = new QPushButton(QStringLiteral("Ansehen"), dialog);
            dialogColumn->addWidget(show);
            ModalLayer::open(linked, dialog, ModalLayer::Placement::Center);
            QCOMPARE(QApplication::focusWidget(), show);
            // The dialog may rebuild the button while the preview loads; the preview opens over it.
            if (what == "rebuilt preview") {
                delete show;
                show = new QPushButton(QStringLiteral("Ansehen"), dialog);
                dialogColumn->addWidget(show);
                // A child created under a parent that is already visible stays hidden until it is
                // shown, and a hidden button cannot hold the focus.
                show->show();
            }
            auto *preview = new QWidget;
            new QPushButton(QStringLiteral("Schließen"), preview);
            ModalLayer::open(dialog, preview, ModalLayer::Placement::Center);
            QVERIFY(holds(preview));
            delete preview;
            // Back on the button that opened the preview, else on the dialog's first control.
            QTRY_VERIFY(holds(dialog));
            // Gives pending events time to run, so the next check sees where the focus finally
            // rests and not a passing state.
            QTest::qWait(20);
            QCOMPARE(QApplication::focusWidget(), show);
            // The opener is still alive in this branch, so closing the dialog brings the keyboard
            // back to it and not just to the page.
            delete dialog;
        }
        QTRY_VERIFY(holds(linked));
        // Where the keyboard was, else the page itself, from which Tab goes on to its first control.
        if (what.contains("preview")) {
            QCOMPARE(QApplication::focusWidget(), opener);
        } else {
            QCOMPARE(QApplication::focusWidget(), linked);
            // The opener was deleted in these two branches, which leaves the line edit as the
            // page's only control for Tab to reach.
            QTest::keyClick(linked, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), linked->findChild<QLineEdit *>());
        }
    }

    // A page a link opened on its own leads where its way back says, by every way out; a new
    // first page has none.
    void wayBackTakesThePlaceOfTheFirstPage_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("pop") << "pop";
        QTest::newRow("request") << "request";
        QTest::newRow("Alt+Left") << "key";
        QTest::newRow("mouse back button") << "mouse";
    }
    void wayBackTakesThePlaceOfTheFirstPage()
    {
        QFETCH(QString, way);
        Navigator navigator;
        navigator.resize(400, 300);
        navigator.show();
        navigator.resetTo(page("linked"));
        QVERIFY(!navigator.canGoBack());
        // Counts how often the home page is built: still 0 after the way back is set, and 1 after
        // it is used. The page is made only when it is needed.
        int built = 0;
        navigator.setWayBack([&built] {
            ++built;
            return page("home");
        });
        QVERIFY(navigator.canGoBack());
        QCOMPARE(built, 0);
        // Replacing the linked page in place keeps the way back.
        auto replaced = std::make_shared<Outcome>();
        // Recorded so that the test can also show that leaving by the way back completes the
        // waiter of the page left behind.
        record(navigator.replaceTop(page("converted")), replaced);
        QCOMPARE(navigator.depth(), 1);
        QVERIFY(navigator.canGoBack());

        QPointer<QWidget> linked(navigator.currentPage());
        if (way == "pop")
            QVERIFY(navigator.pop());
        else if (way == "request")
            QVERIFY(navigator.requestPop());
        else if (way == "key")
            QTest::keyClick(&navigator, Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(&navigator, Qt::BackButton);
        QCOMPARE(built, 1);
        // The depth stays 1 because the home page takes the place of the linked one instead of
        // going on top of it. The way back is used up with it, so a second pop() is refused.
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage()->objectName(), QStringLiteral("home"));
        QVERIFY(!navigator.canGoBack());
        QVERIFY(!navigator.pop());
        QTRY_VERIFY(replaced->done);
        QTRY_VERIFY(linked.isNull());

        // Set anew so that the false after resetTo() comes from the reset and not from the way
        // back having been used before.
        navigator.setWayBack([] { return page("again"); });
        navigator.resetTo(page("fresh"));
        QVERIFY(!navigator.canGoBack());
    }

    // F5 anywhere in the window reloads the page in front, never one it covers, and waits while
    // a dialog is open.
    void refreshKeyReloadsThePageInFront()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *navigator = new Navigator(&window);
        layout->addWidget(navigator);
        auto *first = page("first");
        int firstLoads = 0;
        new PageRefresh(first, [&firstLoads] { ++firstLoads; });
        navigator->resetTo(first);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Sent to the window itself, not to a widget of the page, since the key must work wherever
        // the keyboard is.
        QTest::keyClick(&window, Qt::Key_F5);
        QCOMPARE(firstLoads, 1);

        // A page in a frame: its refresh is found inside.
        auto *frame = page("frame");
        auto *inner = new QWidget(frame);
        (new QVBoxLayout(frame))->addWidget(inner);
        auto *field = new QLineEdit(inner);
        int innerLoads = 0;
        new PageRefresh(inner, [&innerLoads] { ++innerLoads; });
        pushAndRecord(*navigator, frame);
        field->setFocus();
        // Sent to a line edit this time: a focused text field must not keep the key from the
        // page's refresh. Only the front page's count goes up, the covered one's stays at 1.
        QTest::keyClick(field, Qt::Key_F5);
        QCOMPARE(innerLoads, 1);
        QCOMPARE(firstLoads, 1);

        auto *card = new QWidget;
        card->resize(200, 100);
        ModalLayer::open(frame, card, ModalLayer::Placement::Center);
        QTest::keyClick(&window, Qt::Key_F5);
        QCOMPARE(innerLoads, 1);
        delete card;
        // The layer goes some time after its card. Without this wait, the refusal below could come
        // from an open dialog instead of from the plain page.
        QTRY_VERIFY(!ModalLayer::topmostOf(&window));

        // A page without service data takes no refresh.
        pushAndRecord(*navigator, page("plain"));
        // Returns false, and the unchanged counts show that it does not fall back to a page below.
        QVERIFY(!navigator->refreshCurrentPage());
        QCOMPARE(innerLoads, 1);
        QCOMPARE(firstLoads, 1);
    }

    void dialogResultIsAwaitedWithoutNestedLoop()
    {
        auto *dialog = new QDialog;
        // The dialog deletes itself once it is closed, so its code has to arrive through the task
        // and cannot be read from the dialog afterwards.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(0, dialog, [dialog] { dialog->done(5); });
        QCOMPARE(test::await(showDialog(dialog)), std::optional<int>(5));

        auto *deleted = new QDialog;
        // A dialog that is deleted without done() gives an empty optional, which a caller can tell
        // from a code of 0.
        QTimer::singleShot(0, deleted, [deleted] { delete deleted; });
        QCOMPARE(test::await(showDialog(deleted)), std::optional<int>());
    }
};

QTEST_MAIN(NavigatorTest)
#include "tst_navigator.moc"

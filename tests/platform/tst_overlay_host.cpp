/*
 * Checks how layers lie over a window's own content: a host shared by the whole window orders
 * overlays by level and places them by a geometry function, and a modal layer sizes its content,
 * catches clicks and holds the keyboard until the content is gone. Before each test init() builds
 * an active window of 1000 by 700 with a focused field, and the expected positions are worked out
 * from that size. Destroying the window in cleanup() ends the layers with it.
 */
#include "platform/modal_layer.h"
#include "platform/overlay_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;

namespace {

// A sheet-like content with one field and a wish for its height.
class Content : public QWidget
{
public:
    explicit Content(int height) : m_height(height)
    {
        auto *layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
    }
    // Reports a fixed width of 400 and the height given to the constructor, so a test decides
    // whether the content fits the window.
    QSize sizeHint() const override { return {400, m_height}; }
    QLineEdit *field;

private:
    int m_height;
};

} // namespace

class OverlayHostTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again for each data row, so no layer or
    // focus carries over.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_pageField = new QLineEdit(m_window.get());
        m_window->show();
        // Focus can only be checked in an active window, so every test depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_pageField->setFocus();
    }

    void cleanup() { m_window.reset(); }

    void overlaysStayAboveLaterContentAndFollowTheSize()
    {
        OverlayHost *host = OverlayHost::of(m_pageField);
        QCOMPARE(OverlayHost::of(m_window.get()), host);
        auto *low = new QWidget;
        auto *high = new QWidget;
        // The higher level is added first, so the order checked below must come from the level and
        // not from the order of adding.
        host->addOverlay(high, OverlayHost::SnackLevel, OverlayHost::fill());
        host->addOverlay(low, OverlayHost::ModalLevel, [](const QRect &area, QWidget *) {
            // QRect::bottom() is the last row inside the area. At a height of 700 that is 699, so
            // the strip starts at 650 and its 50 rows end at the edge; at 500 it starts at 450.
            return QRect(area.left(), area.bottom() - 49, area.width(), 50);
        });
        high->show();
        low->show();
        QCOMPARE(high->geometry(), m_window->rect());
        QCOMPARE(host->overlays(), QList<QWidget *>({low, high}));

        // Qt stacks a new child above its older siblings, and children() runs from the bottom to
        // the top. The host has to raise its overlays again to stay above this one.
        auto *late = new QWidget(m_window.get());
        late->show();
        const QList<QObject *> children = m_window->children();
        QVERIFY(children.indexOf(late) < children.indexOf(low));
        QVERIFY(children.indexOf(low) < children.indexOf(high));

        m_window->resize(400, 500);
        QCOMPARE(high->geometry(), QRect(0, 0, 400, 500));
        QCOMPARE(low->geometry(), QRect(0, 450, 400, 50));
        // A deleted overlay leaves the host's list at once, without the event loop.
        delete high;
        QCOMPARE(host->overlays(), QList<QWidget *>({low}));
    }

    void modalLayerPlacesItsContent()
    {
        auto *dialog = new Content(200);
        ModalLayer::open(m_pageField, dialog, ModalLayer::Placement::Center);
        QCOMPARE(dialog->size(), QSize(400, 200));
        QCOMPARE(dialog->geometry().center(), m_window->rect().center());

        // Far taller than the window, so the limits apply: 92 percent of 700 gives 644 rows, and
        // the width becomes 720 instead of the 400 asked for. The last row is 699, which puts the
        // sheet at the window's lower edge.
        auto *sheet = new Content(2000);
        ModalLayer *sheetLayer = ModalLayer::open(m_pageField, sheet, ModalLayer::Placement::Bottom);
        QCOMPARE(sheet->width(), 720);
        QCOMPARE(sheet->height(), int(700 * 0.92));
        QCOMPARE(sheet->geometry().bottom(), 699);
        QCOMPARE(ModalLayer::topmostOf(m_pageField), sheetLayer);
    }

    void clickBesideOrEscapeAsksForDismissal()
    {
        auto *content = new Content(200);
        ModalLayer *layer = ModalLayer::open(m_pageField, content, ModalLayer::Placement::Center);
        QSignalSpy dismissed(layer, &ModalLayer::dismissRequested);
        // The centred content covers x from 300 to 699 and y from 250 to 449, so this point lies
        // beside it.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(dismissed.count(), 1);
        // The click is sent to the layer although the point lies over the content, so the layer
        // has to compare the position itself. The count stays at 1.
        QTest::mouseClick(layer, Qt::LeftButton, {}, content->geometry().center());
        QCOMPARE(dismissed.count(), 1);
        QTest::keyClick(content->field, Qt::Key_Escape);
        QCOMPARE(dismissed.count(), 2);

        // From here on both ways are ignored, so the count stays at 2. The signal is only a
        // request, which is why the layer is still open after the earlier ones.
        layer->setDismissible(false);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(content->field, Qt::Key_Escape);
        QCOMPARE(dismissed.count(), 2);
    }

    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("plainClicks");
        QTest::addColumn<int>("checkClicks");
        // The enum is cast because the streamed type must match the type of the column exactly.
        QTest::newRow("return on a button") << int(Qt::Key_Return) << "plain" << 1 << 0;
        QTest::newRow("enter on a button") << int(Qt::Key_Enter) << "plain" << 1 << 0;
        // A check box keeps Return for itself; in a field Return presses nothing.
        QTest::newRow("return on a check box") << int(Qt::Key_Return) << "check" << 0 << 0;
        QTest::newRow("return in a field") << int(Qt::Key_Return) << "field" << 0 << 0;
    }

    // In any content of the layer, a dialog or a sheet, Return and Enter press the button that has
    // the focus, as Space does; nothing reaches the page below.
    void returnPressesTheFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(QString, focused);
        QFETCH(int, plainClicks);
        QFETCH(int, checkClicks);
        auto *content = new Content(200);
        auto *plain = new QPushButton(QStringLiteral("Abbrechen"), content);
        // A QPushButton reacts to Return by itself only when it is a default or auto-default
        // button. With that turned off, the click has to come from the layer.
        plain->setAutoDefault(false);
        // A checkable button stands in for the check box of the data rows.
        auto *check = new QPushButton(QStringLiteral("Merken"), content);
        check->setCheckable(true);
        check->setAutoDefault(false);
        content->layout()->addWidget(plain);
        content->layout()->addWidget(check);
        QSignalSpy plainClicked(plain, &QPushButton::clicked);
        QSignalSpy checkClicked(check, &QPushButton::clicked);
        QSignalSpy pageReturn(m_pageField, &QLineEdit::returnPressed);
        ModalLayer::open(m_pageField, content, ModalLayer::Placement::Bottom);
        QWidget *target = focused == QLatin1String("plain")   ? static_cast<QWidget *>(plain)
                          : focused == QLatin1String("check") ? static_cast<QWidget *>(check)
                                                              : static_cast<QWidget *>(content->field);
        target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // The Enter key of the keypad carries the keypad modifier, so the layer must accept that
        // one as well as none.
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(plainClicked.count(), plainClicks);
        QCOMPARE(checkClicked.count(), checkClicks);
        QCOMPARE(pageReturn.count(), 0);
    }

    void focusStaysInsideAndReturnsAfterwards()
    {
        auto *content = new Content(200);
        // The layer deletes itself after its content is hidden, so it is watched through a
        // QPointer.
        QPointer<ModalLayer> layer = ModalLayer::open(m_pageField, content, ModalLayer::Placement::Center);
        QTRY_VERIFY(content->field->hasFocus());
        // Asking for focus on the page while the layer is open is undone at once, without a turn
        // of the event loop.
        m_pageField->setFocus();
        QVERIFY(content->field->hasFocus());
        // The page underneath gets no clicks.
        QCOMPARE(m_window->childAt(m_pageField->geometry().center()), layer.data());

        content->hide();
        QTRY_VERIFY(layer.isNull());
        QVERIFY(m_pageField->hasFocus());
    }

    void tabGoesRoundTheContentOnly()
    {
        auto *content = new Content(200);
        auto *button = new QPushButton(QStringLiteral("OK"), content);
        content->layout()->addWidget(button);
        ModalLayer::open(m_pageField, content, ModalLayer::Placement::Center);
        QTRY_VERIFY(content->field->hasFocus());
        // The page's field sits in the same window and would have its turn in the normal tab
        // order. The layer must wrap from its last control to its first, and back again with
        // Shift+Tab.
        QTest::keyClick(content->field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), content->field);
        QTest::keyClick(content->field, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), button);
    }

    void customPlacementFollowsTheContentsWish()
    {
        auto *content = new Content(100);
        // Shared with the placement function, so a later change of the number is seen the next
        // time the function runs.
        auto height = std::make_shared<int>(100);
        ModalLayer::open(m_pageField, content, [height](const QRect &area, QWidget *) {
            return QRect(area.left() + 10, area.top() + 20, 300, *height);
        });
        QCOMPARE(content->geometry(), QRect(10, 20, 300, 100));
        *height = 180;
        // Changing the number moves nothing by itself. This call announces the new wish, and the
        // layer places its content again from the event loop.
        content->updateGeometry();
        QTRY_COMPARE(content->geometry(), QRect(10, 20, 300, 180));
    }

    void hidingTheWindowKeepsTheLayer()
    {
        QPointer<ModalLayer> layer =
            ModalLayer::open(m_pageField, new Content(100), ModalLayer::Placement::Center);
        // Hiding the window makes the content invisible too, but nobody hid the content itself, so
        // the layer must not take this for its end.
        m_window->hide();
        m_window->show();
        // Leaves time for a deferred deletion, which would otherwise go unnoticed by the next
        // check.
        QTest::qWait(10);
        QVERIFY(!layer.isNull());
        QVERIFY(layer->content()->isVisible());
    }

private:
    std::unique_ptr<QWidget> m_window;
    // Owned by the window, so it is valid only between init() and cleanup().
    QLineEdit *m_pageField = nullptr;
};

QTEST_MAIN(OverlayHostTest)
#include "tst_overlay_host.moc"

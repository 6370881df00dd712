/*
 * Tests the short messages shown at the foot of a window: their queue, wording, colours and
 * position. A call to snack hands a notice to the SnackMessenger that SnackMessenger::of finds for
 * the page; one notice is current, later ones wait, and a SnackBar shows the current one. Bar and
 * messenger belong to the window and not to the page, so a message outlives its page. The display
 * duration is static and shared, so a test that shortens it relies on cleanup to restore it.
 */
#include "core/api_error.h"
#include "kit/feedback.h"
#include "kit/snack_bar.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/modal_layer.h"
#include "platform/overlay_host.h"
#include "support/screenshot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;
using namespace std::chrono_literals;

class SnackTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        // The page is a plain child without a layout around it, so it can be deleted alone and
        // does not follow the window's size.
        m_page = new QWidget(m_window.get());
        m_window->show();
    }

    void cleanup()
    {
        m_window.reset();
        // The duration is static and would outlast the window; showsForFourSecondsByDefault
        // depends on it being 4000 ms again.
        SnackMessenger::setDisplayDuration(4000ms);
    }

    void showsForFourSecondsByDefault()
    {
        QCOMPARE(SnackMessenger::displayDuration(), 4000ms);
        snack(m_page, QStringLiteral("Gespeichert."), FeedbackSeverity::success);
        auto *messenger = SnackMessenger::of(m_page);
        QVERIFY(messenger->currentBar());
        // Waits for only a fraction of the four seconds: enough to catch a message that vanishes
        // at once, without slowing the run. The full time is covered by the check of
        // displayDuration.
        QTest::qWait(300);
        QVERIFY(messenger->current().has_value());
    }

    void messagesWaitTheirTurnInOrder()
    {
        // Set before the first message, so the short time applies to all three and they pass in
        // roughly 3 x 60 = 180 ms.
        SnackMessenger::setDisplayDuration(60ms);
        auto *messenger = SnackMessenger::of(m_page);
        // The spies must be connected before the first snack, because that one becomes current
        // during the call itself and its signal would be missed.
        QSignalSpy shown(messenger, &SnackMessenger::noticeShown);
        QSignalSpy hidden(messenger, &SnackMessenger::noticeHidden);

        snack(m_page, QStringLiteral("Erste"), FeedbackSeverity::info);
        snack(m_page, QStringLiteral("Zweite"), FeedbackSeverity::warning);
        snack(m_page, QStringLiteral("Dritte"), FeedbackSeverity::success);

        QCOMPARE(messenger->current()->message, QStringLiteral("Erste"));
        // The notice on display is not counted as waiting: three were sent, one is current, two
        // remain.
        QCOMPARE(messenger->waiting().size(), 2);
        QCOMPARE(messenger->waiting().first().message, QStringLiteral("Zweite"));
        // Nothing is removed early: the first stays until its time is up.
        QCOMPARE(hidden.count(), 0);

        QTRY_COMPARE(hidden.count(), 3);
        QCOMPARE(shown.count(), 3);
        QStringList order;
        // Each recorded signal carries its notice as the first argument, which gives the order in
        // which they were really shown.
        for (const auto &args : shown)
            order << args.first().value<AppNotice>().message;
        QCOMPARE(order, QStringList({"Erste", "Zweite", "Dritte"}));
        QVERIFY(!messenger->current());
        // The bar may stay a little longer than the notice it showed, so its removal is awaited
        // and not checked at once.
        QTRY_VERIFY(!messenger->currentBar());
    }

    void severitiesPickColourAndText_data()
    {
        // The severity travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("severity");
        QTest::addColumn<QColor>("background");
        QTest::newRow("info") << int(FeedbackSeverity::info) << QColor(0x14, 0x63, 0xFF);
        QTest::newRow("success") << int(FeedbackSeverity::success) << QColor(0x18, 0xA9, 0x57);
        QTest::newRow("warning") << int(FeedbackSeverity::warning) << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("error") << int(FeedbackSeverity::error) << QColor(0xF2, 0x26, 0x3C);
    }

    void severitiesPickColourAndText()
    {
        QFETCH(int, severity);
        QFETCH(QColor, background);
        // The spaces around the text must be gone in the bar, whatever the severity.
        snack(m_page, QStringLiteral("  Entwurf wurde gespeichert.  "), FeedbackSeverity(severity));
        SnackBar *bar = SnackMessenger::of(m_page)->currentBar();
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Entwurf wurde gespeichert."));
        QCOMPARE(bar->background(), background);
        auto *label = bar->findChild<TextLabel *>(QStringLiteral("snack-bar-text"));
        QCOMPARE(label->textColor(), QColor(Qt::white));
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void technicalTextShowsTheFallbackInTheCallersSeverity()
    {
        // Text that looks like a program error is not shown to the user; the fallback replaces it.
        // Only the wording changes, so the bar keeps the success severity the caller asked for.
        snack(m_page, QStringLiteral("Exception: NullPointer"), FeedbackSeverity::success,
              QStringLiteral("Speichern fehlgeschlagen."));
        SnackBar *bar = SnackMessenger::of(m_page)->currentBar();
        QCOMPARE(bar->text(), QStringLiteral("Speichern fehlgeschlagen."));
        QCOMPARE(bar->notice().severity, FeedbackSeverity::success);
    }

    void errorsAlwaysShowAsErrors()
    {
        // The message "stale" does not appear in the bar. The wording follows from status 409, and
        // the reference R-9 is added at its end.
        const ApiError conflict(QStringLiteral("stale"), 409, std::nullopt, {}, std::nullopt,
                                QStringLiteral("R-9"));
        snack(m_page, conflict);
        SnackBar *bar = SnackMessenger::of(m_page)->currentBar();
        QCOMPARE(bar->text(),
                 QStringLiteral("Der Server enthält bereits einen neueren Stand. Referenz: R-9."));
        QCOMPARE(bar->notice().severity, FeedbackSeverity::error);
        // A notice made directly from the error gets the error severity as well, without the
        // caller naming one.
        QCOMPARE(AppNotice::fromError(conflict, QStringLiteral("x")).severity, FeedbackSeverity::error);
    }

    void htmlIsShownAsWritten()
    {
        // Tags and the ampersand must come through unchanged, so customer data cannot alter how
        // the message looks.
        snack(m_page, QStringLiteral("<b>Kunde</b> & Co"), FeedbackSeverity::info);
        QCOMPARE(SnackMessenger::of(m_page)->currentBar()->text(), QStringLiteral("<b>Kunde</b> & Co"));
    }

    void barFloatsAtTheBottomAboveLaterContent()
    {
        snack(m_page, QStringLiteral("Hallo"), FeedbackSeverity::info);
        SnackBar *bar = SnackMessenger::of(m_page)->currentBar();
        // The bar hangs on the window, so its geometry is in window coordinates and can be
        // compared with the window's directly.
        QCOMPARE(bar->parentWidget(), m_window.get());
        QVERIFY(bar->isVisible());
        // The lowest pixel row of the window is 599; with a margin of 12 the bar ends at 587.
        QCOMPARE(bar->geometry().bottom(), m_window->height() - 1 - 12);
        QVERIFY(bar->width() <= 560);
        QCOMPARE(bar->geometry().center().x(), m_window->rect().center().x());

        // A sibling created later is normally stacked on top in Qt. It covers the whole window
        // here, so childAt would return it if the bar did not raise itself again.
        auto *late = new QWidget(m_window.get());
        late->setGeometry(m_window->rect());
        late->show();
        QWidget *hit = m_window->childAt(bar->geometry().center());
        QVERIFY(hit == bar || bar->isAncestorOf(hit));

        // In the wider window the margin is 24, so the bar ends at 860 - 1 - 24 = 835, and its
        // width reaches the cap of 560. The check follows the resize directly, so the bar must
        // move along with it.
        m_window->resize(1280, 860);
        QCOMPARE(bar->geometry().bottom(), 860 - 1 - 24);
        QCOMPARE(bar->width(), 560);
    }

    // A snack never lies over an open dialog's buttons or its heading: over a card that reaches
    // down to it, it sits at the card's foot above the buttons, and returns once the dialog has gone.
    void snackKeepsClearOfAnOpenDialog_data()
    {
        QTest::addColumn<int>("cardHeight");
        QTest::addColumn<bool>("snackFirst");
        QTest::addColumn<bool>("inCard");
        // Centred in 600 pixels, a card of about 560 leaves some 20 free below it, too little for
        // the bar. One of 200 ends near 400 and leaves the usual place free.
        QTest::newRow("tall dialog, then snack") << 560 << false << true;
        QTest::newRow("snack, then tall dialog") << 560 << true << true;
        QTest::newRow("small dialog") << 200 << false << false;
    }
    void snackKeepsClearOfAnOpenDialog()
    {
        QFETCH(int, cardHeight);
        QFETCH(bool, snackFirst);
        QFETCH(bool, inCard);
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("snack-test-card"));
        card->setAutoFillBackground(true);
        card->setMinimumWidth(420);
        // The spacing is 100 pixels less than the wanted height, which leaves room for the
        // heading, the button and the margins.
        auto *column = new QVBoxLayout(card);
        auto *heading = new QLabel(QStringLiteral("Mahnung erstellen"), card);
        column->addWidget(heading);
        // The card asks for its height through its layout, as a dialog's content does.
        column->addSpacing(cardHeight - 100);
        auto *confirm = new QPushButton(QStringLiteral("Speichern"), card);
        column->addWidget(confirm);
        const auto openCard = [this, card] { ModalLayer::open(m_page, card, ModalLayer::Placement::Center); };
        // Both orders matter: a new snack has to take notice of a dialog that is already open, and
        // a snack already on display has to move when a dialog opens beneath it.
        if (!snackFirst)
            openCard();
        snack(m_page, QStringLiteral("Rechnungsentwurf wurde erstellt."), FeedbackSeverity::success);
        SnackBar *bar = SnackMessenger::of(m_page)->currentBar();
        if (snackFirst)
            openCard();
        QVERIFY(ModalLayer::topmostOf(m_window.get()));
        const QRect cardRect = ModalLayer::topmostOf(m_window.get())->contentRect();
        // The button sits deep inside the card, so it is mapped to the window, the coordinate
        // system the bar uses.
        const QRect buttonRect(confirm->mapTo(m_window.get(), QPoint(0, 0)), confirm->size());
        const QRect headingRect(heading->mapTo(m_window.get(), QPoint(0, 0)), heading->size());
        // Repeated until it holds, as the bar may move only after the dialog has been laid out.
        QTRY_VERIFY(!bar->geometry().intersects(buttonRect));
        QVERIFY(!bar->geometry().intersects(headingRect));
        if (inCard) {
            QVERIFY(cardRect.contains(bar->geometry()));
            // Leaves 12 free pixel rows above the button: with its top at 500 the bar ends at 487,
            // and rows 488 to 499 stay empty.
            QCOMPARE(bar->geometry().bottom(), buttonRect.top() - 1 - 12);
        } else {
            QVERIFY(!cardRect.intersects(bar->geometry()));
        }
        test::saveScreenshot(m_window.get(),
                             QStringLiteral("snack-over-dialog-") + QString::number(cardHeight));

        // Once the dialog has gone, the snack is back at the bottom.
        card->hide();
        // Hiding the card is enough to end its modal layer; the bar's return is awaited
        // afterwards, because it follows from that.
        QTRY_VERIFY(!ModalLayer::topmostOf(m_window.get()));
        QTRY_COMPARE(bar->geometry().bottom(), m_window->height() - 1 - 12);
    }

    // On a page the snack sits above the buttons of its action bar at the foot, while buttons
    // that scroll with the page's content do not move it.
    void snackKeepsClearOfAPagesActionBar()
    {
        auto *column = new QVBoxLayout(m_page);
        column->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(m_page);
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        for (int i = 0; i < 30; ++i)
            rows->addWidget(new QPushButton(QStringLiteral("Zeile %1").arg(i), content));
        scroll->setWidget(content);
        // The stretch gives all spare height to the scroll area and so keeps the action bar at the
        // foot of the page.
        column->addWidget(scroll, 1);
        auto *actionBar = new QWidget(m_page);
        auto *actions = new QHBoxLayout(actionBar);
        actions->setContentsMargins(16, 12, 16, 12);
        actions->addStretch(1);
        auto *save = new QPushButton(QStringLiteral("Speichern"), actionBar);
        actions->addWidget(save);
        auto *cancel = new QPushButton(QStringLiteral("Verwerfen"), actionBar);
        actions->addWidget(cancel);
        actions->addStretch(1);
        column->addWidget(actionBar);
        // No layout ties the page to the window, so it is sized by hand. The events are then
        // processed so that the buttons have their final places before their rectangles are read
        // below.
        m_page->resize(m_window->size());
        QCoreApplication::processEvents();

        snack(m_page, QStringLiteral("Entwurf gespeichert."), FeedbackSeverity::success);
        SnackBar *bar = SnackMessenger::of(m_page)->currentBar();
        const QRect saveRect(save->mapTo(m_window.get(), QPoint(0, 0)), save->size());
        const QRect cancelRect(cancel->mapTo(m_window.get(), QPoint(0, 0)), cancel->size());
        // The bar keeps its distance from whichever button starts higher, so buttons of unequal
        // height are both left free.
        QTRY_COMPARE(bar->geometry().bottom(), std::min(saveRect.top(), cancelRect.top()) - 1 - 12);
        QVERIFY(!bar->geometry().intersects(saveRect) && !bar->geometry().intersects(cancelRect));
        test::saveScreenshot(m_window.get(), QStringLiteral("snack-over-action-bar"));

        // Without the bar, the rows behind it leave the snack at the window's foot.
        actionBar->hide();
        m_window->resize(820, 600);
        // The height is still 600, so the expected bottom is 587. Rows of the scroll area now lie
        // at the foot, and they must not push the bar up.
        QTRY_COMPARE(bar->geometry().bottom(), m_window->height() - 1 - 12);
    }

    void messagesOutliveThePageThatAsked()
    {
        snack(m_page, QStringLiteral("Gelöscht."), FeedbackSeverity::success);
        // Deleting a child removes it from its parent, so the window will not delete it again in
        // cleanup. The pointer must not be used after this, which is why the messenger is looked
        // up through the window.
        delete m_page;
        SnackMessenger *messenger = m_window->findChild<SnackMessenger *>();
        QVERIFY(messenger);
        QCOMPARE(messenger->current()->message, QStringLiteral("Gelöscht."));
    }

private:
    std::unique_ptr<QWidget> m_window;
    QWidget *m_page = nullptr;
};

QTEST_MAIN(SnackTest)
#include "tst_snack.moc"

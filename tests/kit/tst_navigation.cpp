/*
 * Tests how pages open other pages and external links. Each test gets a fresh window whose
 * Navigator holds one root page, while a RecordingOpener is installed through setExternalUrlOpener
 * in place of the real one. A call to launchExternalUrl should therefore end either in that
 * opener's list or in a message from the window's SnackMessenger. Pushed pages and links are
 * coroutines, so the tests set a flag after the co_await and watch that flag to learn when the
 * operation has finished.
 */
#include "kit/navigation.h"
#include "kit/snack_messenger.h"
#include "platform/external_url.h"
#include "platform/navigator.h"
#include "platform/result_slot.h"
#include "support/await.h"

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;

namespace {

// Records the addresses it is asked to open; answers as told, optionally only later.
class RecordingOpener : public ExternalUrlOpener
{
public:
    // The address is recorded before any waiting, so a test can see the request even while the
    // answer is held back. With hold set, the coroutine suspends until the slot is completed and
    // turns that value into a bool; otherwise it answers at once.
    QCoro::Task<bool> open(QUrl url) override
    {
        opened.append(url);
        if (hold) {
            const QVariant answer = co_await *hold;
            co_return answer.toBool();
        }
        co_return answer;
    }

    QList<QUrl> opened;
    bool answer = true;
    std::optional<ResultSlot> hold;
};

} // namespace

class NavigationTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The window owns the navigator through its layout,
    // so only the window needs a smart pointer.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        new QVBoxLayout(m_window.get());
        m_navigator = new Navigator(m_window.get());
        m_window->layout()->addWidget(m_navigator);
        m_page = new QWidget;
        m_navigator->resetTo(m_page);
        m_window->show();
        setExternalUrlOpener(&m_opener);
    }

    void cleanup()
    {
        // The opener is withdrawn before the window goes. Assigning a new RecordingOpener then
        // empties the list, sets answer back to true and drops hold; without that, the counts in
        // the next data row would start too high.
        setExternalUrlOpener(nullptr);
        m_window.reset();
        m_opener = RecordingOpener();
    }

    void pushCompletesWhenThePageCloses()
    {
        bool done = false;
        auto *detail = new QWidget;
        // The lambda captures nothing because it is a temporary that is gone once the statement
        // ends, while the coroutine lives on. Its parameters are kept in the coroutine's own
        // frame.
        [](QWidget *context, QWidget *page, bool &flag) -> QCoro::Task<void> {
            co_await push(context, page);
            flag = true;
        }(m_page, detail, done);
        QCOMPARE(m_navigator->currentPage(), detail);
        QVERIFY(!done);
        // The value handed to pop has no receiver here, since push is awaited without a result;
        // the page closing is what resumes the coroutine.
        m_navigator->pop(QStringLiteral("ignored"));
        QTRY_VERIFY(done);
    }

    void opensOnlyWebMailAndPhoneLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://torvana.at/agb") << true;
        QTest::newRow("http") << QStringLiteral("http://example.at") << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:office@example.at") << true;
        QTest::newRow("tel") << QStringLiteral("tel:+431234567") << true;
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://torvana.at") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("custom handler") << QStringLiteral("ms-settings:privacy") << false;
        QTest::newRow("no scheme") << QStringLiteral("torvana.at") << false;
        QTest::newRow("blank") << QStringLiteral("   ") << false;
        QTest::newRow("unparsable") << QStringLiteral("http://[::1") << false;
    }

    void opensOnlyWebMailAndPhoneLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        test::await(launchExternalUrl(m_page, link));
        QCOMPARE(m_opener.opened.size(), opened ? 1 : 0);
        // findChild only looks for a messenger and may return null, so an opened link passes both
        // when there is none and when there is one with nothing to show.
        auto *messenger = m_window->findChild<SnackMessenger *>();
        if (opened) {
            QVERIFY(!messenger || !messenger->current());
        } else {
            QVERIFY(messenger && messenger->current());
            QCOMPARE(messenger->current()->message, QStringLiteral("Link konnte nicht geöffnet werden."));
            QCOMPARE(messenger->current()->severity, FeedbackSeverity::info);
        }
    }

    void refusedLinkShowsOneMessage()
    {
        m_opener.answer = false;
        test::await(launchExternalUrl(m_page, QStringLiteral("https://torvana.at")));
        auto *messenger = m_window->findChild<SnackMessenger *>();
        QVERIFY(messenger && messenger->current());
        QCOMPARE(messenger->current()->message, QStringLiteral("Link konnte nicht geöffnet werden."));
        QVERIFY(messenger->waiting().isEmpty());
    }

    void closedPageShowsNothing()
    {
        // Holding the answer back lets the page close while its link is still being opened.
        m_opener.hold = ResultSlot();
        auto *page = new QWidget;
        m_navigator->push(page);
        bool done = false;
        [](QWidget *context, bool &flag) -> QCoro::Task<void> {
            co_await launchExternalUrl(context, QStringLiteral("https://torvana.at"));
            flag = true;
        }(page, done);
        const QPointer<QWidget> watched(page);
        m_navigator->pop();
        QTRY_VERIFY(watched.isNull());
        // A refusal would normally bring up the message, as in refusedLinkShowsOneMessage. It
        // arrives only after the page has been destroyed, so the coroutine must finish without
        // using that page.
        m_opener.hold->complete(false);
        QTRY_VERIFY(done);
        QVERIFY(!m_window->findChild<SnackMessenger *>());
    }

private:
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    QWidget *m_page = nullptr;
    RecordingOpener m_opener;
};

QTEST_MAIN(NavigationTest)
#include "tst_navigation.moc"

#pragma once

#include "core/app_controller.h"
#include "core/clock.h"
#include "demo/demo_data.h"
#include "demo/demo_service.h"
#include "kit/snack_messenger.h"
#include "platform/navigator.h"
#include "shell/torvana_app.h"
#include "shell/torvana_root.h"
#include "support/fake_stores.h"
#include "support/pinned_instants.h"
#include "support/screenshot.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace torvana::test {

// The real client (TorvanaApp) against the demo service started in this process, on
// a free port, with the session and preferences in memory. Journeys drive it by the
// controls' keys, as a person would.
class JourneyRig
{
public:
    // Both clocks pinned to the matrix's ordinary weekday at noon, so that no journey depends on
    // the day it runs; TORVANA_TEST_NOW (an ISO instant, "2027-01-20T11:00:00Z") pins them there
    // instead, to replay the suite at an hour or a day (`scripts/days`).
    explicit JourneyRig(QSize size = QSize(1280, 860)) : JourneyRig(journeyRigDefaultInstant(), size) {}

    // The same with both clocks pinned to one instant (`support/pinned_instants.h`): the client's
    // stays there, the demo's starts there and runs on, and its sample data is seeded for that day.
    // The client's clock is let go when the rig goes. An invalid instant pins nothing.
    explicit JourneyRig(const QDateTime &pinnedAt, QSize size = QSize(1280, 860))
    {
        pinClientClock(pinnedAt);
        demo::DemoOptions options;
        options.now = pinnedAt;
        service = std::make_unique<demo::DemoService>(options);
        if (!service->listen())
            qFatal("the demo service cannot listen");
        startClient(service->baseUrl(), size);
    }

    // The client alone, against a service that runs as a process of its own (the soak run
    // measures the client's process without the service in it); with `pinnedAt`, the client's
    // clock is pinned there, for a service started with "--now" at the same instant.
    explicit JourneyRig(const QString &baseUrl, QSize size = QSize(1280, 860), const QDateTime &pinnedAt = {})
    {
        pinClientClock(pinnedAt);
        startClient(baseUrl, size);
    }

    // The instant TORVANA_TEST_NOW names, else the ordinary weekday's noon.
    static QDateTime journeyRigDefaultInstant()
    {
        if (const std::optional<PinnedInstant> replayed = replayedInstant())
            return replayed->at;
        return pinnedInstant(kPinnedWeekday, QTime(12, 0)).at;
    }

    ~JourneyRig()
    {
        if (service)
            unservedRequests() += service->unknownRoutes();
        closeClient();
        if (m_pinned)
            Clock::setNowForTesting(std::nullopt);
    }

    // Ends the client as quitting does, and lets the requests it still had in flight end.
    void closeClient()
    {
        // Requests still in flight end through the event loop while the service answers: the
        // loop turns until the service has seen every connection of the client close (a
        // service in a process of its own: a few turns), and then a few turns more for what
        // the ends post.
        app.reset();
        QDeadlineTimer deadline(30000);
        int closedTurns = 0;
        while (closedTurns < 5) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const bool open = service && service->openConnections() > 0;
            closedTurns = open ? 0 : closedTurns + 1;
            if (open && deadline.hasExpired()) {
                qWarning("the demo service still has %d connections open", service->openConnections());
                break;
            }
            if (open)
                QTest::qWait(5); // sleeps in the loop until the network has something
        }
    }

    // A new start of the client on the same device and service: the stores stay.
    void restartClient(QSize size = QSize(1280, 860))
    {
        closeClient();
        startClient(service->baseUrl(), size);
    }

    void startClient(const QString &baseUrl, QSize size)
    {
        auto secureStorage = secure;
        auto preferenceStore = preferences;
        app = std::make_unique<TorvanaApp>([secureStorage, preferenceStore, baseUrl] {
            return std::make_unique<AppController>(secureStorage, preferenceStore, baseUrl);
        });
        app->resize(size);
        app->show();
        app->activateWindow();
        if (!QTest::qWaitForWindowExposed(app.get()))
            qWarning("window not exposed");
    }

    AppController &controller() const { return app->controller(); }
    TorvanaRoot *root() const { return qobject_cast<TorvanaRoot *>(app->navigator()->pageAt(0)); }
    QString mode() const { return root() ? rootModeKey(root()->mode()) : QString(); }

    // The visible control with this key, or nothing.
    template <typename T = QWidget> T *shown(const QString &key) const
    {
        const QList<T *> found = app->findChildren<T *>(key);
        for (T *widget : found) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Types into the visible text field with this key.
    void type(const QString &key, const QString &text) const
    {
        QWidget *field = shown(key);
        QVERIFY2(field, qPrintable(key));
        QLineEdit *line = qobject_cast<QLineEdit *>(field);
        if (!line)
            line = field->findChild<QLineEdit *>();
        QVERIFY2(line, qPrintable(key));
        line->setFocus();
        QTest::keyClicks(line, text);
    }

    // Clicks the visible widget with this key; false while none shows (a list that searches as
    // the person types can replace its rows between two turns).
    bool clickIfShown(const QString &key) const
    {
        QWidget *target = shown(key);
        if (!target || !target->isEnabled())
            return false;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        return true;
    }

    void click(const QString &key) const
    {
        QWidget *target = shown(key);
        QVERIFY2(target, qPrintable(key));
        QVERIFY2(target->isEnabled(), qPrintable(key));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Opens the command palette and chooses its action with this label ("Neue Rechnung");
    // false when the palette or the action does not show.
    bool chooseFromPalette(const QString &label) const
    {
        QTest::keyClick(app.get(), Qt::Key_K, Qt::ControlModifier);
        if (!QTest::qWaitFor([this] { return shown(QStringLiteral("command-palette-field")) != nullptr; }))
            return false;
        type(QStringLiteral("command-palette-field"), label);
        const QRegularExpression key(QStringLiteral("^command-palette-row-action-.*") +
                                     QRegularExpression::escape(label) + QLatin1Char('$'));
        QWidget *action = nullptr;
        const bool found = QTest::qWaitFor([&] {
            for (QWidget *row : app->findChildren<QWidget *>(key)) {
                if (row->isVisible())
                    action = row;
            }
            return action != nullptr;
        });
        if (!found)
            return false;
        QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
        return true;
    }

    // The sign-in step, as the person would fill it in.
    void signIn(const QString &email, const QString &password) const
    {
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("auth"), 10000);
        QTRY_VERIFY(shown(QStringLiteral("login-form")));
        type(QStringLiteral("auth-email"), email);
        type(QStringLiteral("auth-password"), password);
        click(QStringLiteral("login-submit"));
    }

    // Signs in to the demo's account and collects every snack shown from then on into `snacks`;
    // false when the home shell does not come with its data.
    bool signInCollectingSnacks(QStringList &snacks) const
    {
        signIn(demo::DemoData::kDemoEmail, demo::DemoData::kPassword);
        if (!QTest::qWaitFor([this] { return mode() == QLatin1String("home"); }, 10000) ||
            !QTest::qWaitFor([this] { return !controller().loading(); }, 10000))
            return false;
        QObject::connect(SnackMessenger::of(app.get()), &SnackMessenger::noticeShown, app.get(),
                         [&snacks](const AppNotice &notice) { snacks << notice.message; });
        return true;
    }

    // Whether a snack said `message`: shown already, or waiting behind the one before it.
    bool said(const QStringList &shown, const QString &message) const
    {
        if (shown.contains(message))
            return true;
        for (const AppNotice &notice : SnackMessenger::of(app.get())->waiting())
            if (notice.message == message)
                return true;
        return false;
    }

    void shot(const QString &name) const
    {
        QTest::mouseMove(app.get(), QPoint(2, app->height() / 2));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        saveScreenshot(app.get(), name);
    }

    // Every request that a journey's demo could not serve, collected when the rig goes;
    // the test's cleanup fails on any.
    static QStringList &unservedRequests()
    {
        static QStringList requests;
        return requests;
    }
    // A test's cleanup: fails on any request the demo could not serve, and starts the list afresh.
    static void verifyEveryRequestServed()
    {
        const QStringList unserved = std::exchange(unservedRequests(), {});
        QVERIFY2(unserved.isEmpty(), qPrintable(QStringLiteral("the demo could not serve: ") +
                                                unserved.join(QStringLiteral(", "))));
    }

    void pinClientClock(const QDateTime &at)
    {
        if (!at.isValid())
            return;
        Clock::setNowForTesting(at.toLocalTime());
        m_pinned = true;
    }

    bool m_pinned = false;
    std::shared_ptr<FakeSecureStorage> secure = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    std::unique_ptr<demo::DemoService> service;
    // Declared last so that it goes first, while the service still answers.
    std::unique_ptr<TorvanaApp> app;
};

// The rows of a journey that runs at pinned instants: the column "pinnedAt" (for `JourneyRig`'s
// pinning constructor) and a row per instant, named by it; in a replay, the replayed instant's.
inline void addPinnedInstantRows(const QList<PinnedInstant> &instants)
{
    QTest::addColumn<QDateTime>("pinnedAt");
    for (const PinnedInstant &instant : pinnedOrReplayed(instants))
        QTest::newRow(instant.name.constData()) << instant.at;
}

} // namespace torvana::test

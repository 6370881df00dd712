#include "auth/auth_status_banner.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/secure_storage.h"
#include "kit/theme_tokens.h"
#include "platform/desktop_window.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "platform/single_instance.h"
#include "shell/app_router.h"
#include "shell/authenticated_link_gate.h"
#include "shell/home_shell.h"
#include "shell/placeholder_page.h"
#include "shell/splash_screen.h"
#include "shell/torvana_app.h"
#include "shell/torvana_root.h"
#include "support/await.h"
#include "support/controller_rig.h"

#include <QApplication>
#include <QJsonArray>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <QCoro/QCoroSignal>

#include <algorithm>

using namespace torvana;
using namespace torvana::test;

// Secure storage whose reads wait until the test lets them finish, so the boot can be
// watched while it reads the session record.
class HeldSecureStorage : public QObject, public SecureStorage
{
    Q_OBJECT

public:
    // Suspends until release has been called and then reports that nothing is stored, whatever the
    // key. Reads that start after the release return at once, so they do not wait for a signal
    // that has already gone by.
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        if (!m_released)
            co_await qCoro(this, &HeldSecureStorage::released);
        co_return std::nullopt;
    }
    // Writing and removing succeed without keeping anything, so a later read still finds nothing.
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }

    void release()
    {
        // The flag is set before the signal, because a resumed reader may start another read
        // straight away, which must find the storage open.
        m_released = true;
        emit released();
    }

signals:
    void released();

private:
    bool m_released = false;
};

namespace {

// Entries in extra are inserted last and replace those with the same key, so a test can override a
// default as well as add, for example, selectedCompanyId.
QJsonObject storedSession(const QJsonObject &extra = {})
{
    QJsonObject record{{QStringLiteral("token"), QStringLiteral("stored-token")},
                       {QStringLiteral("user"), ControllerRig::defaultUser()},
                       {QStringLiteral("onboardingPending"), false}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// The root view on the stand-in service, with the rig's stores unless told otherwise;
// `prepare` sets up the service and the stores before the app starts its boot.
struct AppRig
{
    explicit AppRig(const std::function<void(ControllerRig &)> &prepare = {},
                    std::shared_ptr<SecureStorage> secure = nullptr)
    {
        // Has to run before the window exists, as the boot reads the stores and calls the service
        // on its own once it starts.
        if (prepare)
            prepare(rig);
        if (!secure)
            secure = rig.secure;
        const QString baseUrl = rig.service.baseUrl();
        auto preferences = rig.preferences;
        // The factory is called by the window when it wants its controller, possibly after this
        // constructor has returned. It therefore holds its own copies of the store pointers and
        // the address instead of references to locals.
        app = std::make_unique<TorvanaApp>([secure, preferences, baseUrl] {
            return std::make_unique<AppController>(secure, preferences, baseUrl);
        });
        app->resize(1280, 860);
        app->show();
        // A window that is not exposed leads to a warning, and the checks in the test itself
        // decide the result.
        if (!QTest::qWaitForWindowExposed(app.get()))
            qWarning("window not exposed");
    }

    // A signed-in account with one company, restored from the stored session.
    static void signedIn(ControllerRig &rig)
    {
        // Static and with the signature of prepare, so tests can pass it directly or call it from
        // their own setup and add to it.
        rig.serveCompanies({company(3)});
        rig.storeSession(storedSession());
    }

    // The window goes first, while the service in rig still exists. The rounds of processEvents
    // then let open requests finish, and objects waiting in deleteLater are flushed explicitly,
    // since processEvents alone does not reliably delete them.
    ~AppRig()
    {
        // Requests still in flight end through the event loop while the service answers.
        app.reset();
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The root is the bottom page of the navigator, so this finds it whatever has been pushed on
    // top. It gives null when the bottom page is of another type, such as a link gate.
    TorvanaRoot *root() const { return qobject_cast<TorvanaRoot *>(app->navigator()->pageAt(0)); }

    // Declared before app, so it is also destroyed after it.
    ControllerRig rig;
    std::unique_ptr<TorvanaApp> app;
};

// Notes every widget put straight into a home shell, so a test can tell whether the shell
// built parts only to throw them away.
class TorvanaAppShellChildWatch : public QObject
{
public:
    // A filter on the application object sees the events of other objects too, so the shell need
    // not exist yet. The watch must be created before the window, or children added early would be
    // missed.
    TorvanaAppShellChildWatch() { qApp->installEventFilter(this); }
    ~TorvanaAppShellChildWatch() override { qApp->removeEventFilter(this); }

    int added() const { return int(m_children.size()); }
    // A QPointer turns null when its object is destroyed, so the null entries are the dropped
    // widgets. The count has to be read while the shell is alive, as its end would clear the rest
    // as well.
    int dropped() const
    {
        return int(std::count_if(m_children.begin(), m_children.end(),
                                 [](const QPointer<QObject> &child) { return child.isNull(); }));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast succeeds once HomeShell's own constructor is running; children added earlier,
        // by a base class, are not counted.
        if (event->type() == QEvent::ChildAdded && qobject_cast<HomeShell *>(watched)) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            // The child may still be under construction when this event arrives, so it is asked
            // for nothing more than whether it is a widget.
            if (child->isWidgetType())
                m_children.append(child);
        }
        // The filter just watches; returning false lets the event go on to its receiver.
        return false;
    }

private:
    QList<QPointer<QObject>> m_children;
};

} // namespace

class TestTorvanaApp : public QObject
{
    Q_OBJECT

private slots:
    // Without motion the splash stands still and the tests need not wait for animations that
    // follow this setting.
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }

    void storedSessionLandsInTheShell();
    void withoutSessionSplashThenSignIn();
    void signingOutClosesPushedPages();
    void signInSaysWhyTheSessionEnded_data();
    void signInSaysWhyTheSessionEnded();
    void aPageOpenedByTheNewModeStays();
    void brandFollowsTheSelectedCompany();
    void windowOpensCentred();
    void firstFrameIsTheSplashThenTheRootStarts();
    void forwardedLinksReachTheRouter_data();
    void forwardedLinksReachTheRouter();
};

void TestTorvanaApp::storedSessionLandsInTheShell()
{
    TorvanaAppShellChildWatch shellChildren;
    AppRig rig([](ControllerRig &service) {
        AppRig::signedIn(service);
        // The boot waits for the account until the test lets it through.
        service.service.on(QStringLiteral("GET"), QStringLiteral("/api/auth/me"),
                           StandInService::json(ControllerRig::defaultUser()).held());
    });

    // One held request means the boot has come as far as the account query and is waiting there,
    // so the splash can be checked without a race.
    QTRY_COMPARE(rig.rig.service.heldCount(), 1);
    QCOMPARE(rig.app->rootMode(), RootMode::splash);
    QVERIFY(qobject_cast<SplashScreen *>(rig.root()->currentScreen()));
    rig.rig.service.release();

    QTRY_COMPARE(rig.root()->mode(), RootMode::home);
    QCOMPARE(rig.app->rootMode(), RootMode::home);
    auto *shell = qobject_cast<HomeShell *>(rig.root()->currentScreen());
    QVERIFY(shell);
    QVERIFY(shell->isVisible());
    // The root swaps its own screen instead of pushing a page, so the depth stays at 1 through the
    // boot.
    QCOMPARE(rig.app->navigator()->depth(), 1);
    QCOMPARE(rig.app->router().location(), QStringLiteral("/"));
    // Built inside the desktop window, the shell made its desktop parts and nothing else.
    QVERIFY(shellChildren.added() > 0);
    // A dropped child would mean that the shell first built parts for another layout and then
    // replaced them.
    QCOMPARE(shellChildren.dropped(), 0);
}

void TestTorvanaApp::withoutSessionSplashThenSignIn()
{
    auto storage = std::make_shared<HeldSecureStorage>();
    AppRig rig({}, storage);

    // Gives the boot time to go wrong: if it did not wait for the storage, the mode would have
    // left splash by now.
    QTest::qWait(50);
    QCOMPARE(rig.root()->mode(), RootMode::splash);
    QVERIFY(rig.app->findChild<QWidget *>(QStringLiteral("splash"))->isVisible());

    storage->release();

    QTRY_COMPARE(rig.root()->mode(), RootMode::auth);
    QWidget *auth = rig.app->findChild<QWidget *>(QStringLiteral("auth"));
    QVERIFY(auth);
    QVERIFY(auth->isVisible());
    // Waited for separately, as the old screen may be deleted a little after the mode has changed.
    QTRY_VERIFY(!rig.app->findChild<SplashScreen *>());
}

void TestTorvanaApp::signingOutClosesPushedPages()
{
    AppRig rig(&AppRig::signedIn);
    TorvanaRoot *root = rig.root();
    QTRY_COMPARE(root->mode(), RootMode::home);
    Navigator *navigator = rig.app->navigator();
    navigator->push(new PlaceholderPage(QStringLiteral("Rechnung")));
    navigator->push(new PlaceholderPage(QStringLiteral("Kunde")));
    // The root and the two pushed pages.
    QCOMPARE(navigator->depth(), 3);

    await(rig.app->controller().logout());

    // The pages may close in a later turn than the one in which the logout finishes.
    QTRY_COMPARE(navigator->depth(), 1);
    QCOMPARE(navigator->currentPage(), root);
    QCOMPARE(root->mode(), RootMode::auth);
    QVERIFY(root->findChild<QWidget *>(QStringLiteral("auth"))->isVisible());
}

// The column said tells whether the sign-in form must explain itself. That is expected when the
// service refused a session, at the start or later, but not when the user signed out or had no
// session.
void TestTorvanaApp::signInSaysWhyTheSessionEnded_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("said");
    QTest::newRow("stored session refused at the start") << "stored" << true;
    QTest::newRow("session refused later") << "later" << true;
    QTest::newRow("signed out by the user") << "logout" << false;
    QTest::newRow("never signed in") << "none" << false;
}

void TestTorvanaApp::signInSaysWhyTheSessionEnded()
{
    QFETCH(QString, how);
    QFETCH(bool, said);
    AppRig rig([&how](ControllerRig &service) {
        // Nothing is stored in this case, so the boot finds no session to restore.
        if (how == QLatin1String("none"))
            return;
        AppRig::signedIn(service);
        if (how == QLatin1String("stored"))
            service.service.on(QStringLiteral("GET"), QStringLiteral("/api/auth/me"),
                               StandInService::error(401));
        // Registered for the three cases with a session, but requested just in the case "later".
        service.service.on(QStringLiteral("GET"), QStringLiteral("/api/probe"), StandInService::error(401));
    });
    // These two cases start with a valid session, so they must reach home before it ends. The
    // other two go from the splash to the sign-in form.
    if (how == QLatin1String("later") || how == QLatin1String("logout")) {
        QTRY_COMPARE(rig.root()->mode(), RootMode::home);
        if (how == QLatin1String("later")) {
            const std::optional<ApiError> refused = awaitError<ApiError>(
                rig.app->controller().request(QStringLiteral("GET"), QStringLiteral("/api/probe")));
            // Should the request succeed after all, there is no error to read; 0 then makes the
            // comparison fail instead of reading an empty optional.
            QCOMPARE(refused ? refused->statusCode : 0, 401);
        } else {
            await(rig.app->controller().logout());
        }
    }

    QTRY_COMPARE(rig.root()->mode(), RootMode::auth);
    auto *banner = rig.root()->findChild<AuthStatusBanner *>();
    // A banner that does not exist or is hidden counts as an empty text, so one comparison serves
    // both the cases with a message and those without.
    QTRY_COMPARE(banner && banner->isVisible() ? banner->message() : QString(),
                 said ? QStringLiteral("Deine Sitzung ist abgelaufen. Bitte melde dich erneut an.")
                      : QString());
    if (!said)
        return;
    QVERIFY(banner->isFailure());
    // The next sign-in ends the note: signing out afterwards shows an empty form again.
    rig.rig.serveCompanies({company(3)});
    await(rig.app->controller().authenticate(
        QJsonObject{{QStringLiteral("token"), QStringLiteral("new-token")},
                    {QStringLiteral("user"), ControllerRig::defaultUser()}}));
    QTRY_COMPARE(rig.root()->mode(), RootMode::home);
    await(rig.app->controller().logout());
    QTRY_COMPARE(rig.root()->mode(), RootMode::auth);
    // The second sign-out was the user's own, so the flag from the refused session must be gone by
    // then.
    QVERIFY(!rig.app->controller().sessionExpired());
    auto *after = rig.root()->findChild<AuthStatusBanner *>();
    QVERIFY(!after || !after->isVisible());
}

void TestTorvanaApp::aPageOpenedByTheNewModeStays()
{
    AppRig rig(&AppRig::signedIn);
    QTRY_COMPARE(rig.root()->mode(), RootMode::home);
    Navigator *navigator = rig.app->navigator();
    // A QPointer, so that the test can see the page being deleted after the sign-out.
    QPointer<QWidget> old = new PlaceholderPage(QStringLiteral("Rechnung"));
    Q_UNUSED(navigator->push(old));
    // A page opened in the same turn as the change, before the old pages are closed
    // (the onboarding's company editor right after signing in).
    AppController &controller = rig.app->controller();
    QPointer<QWidget> opened;
    // Ends the connection when it is destroyed. As it is declared after opened and after the rig,
    // it goes first, and the lambda cannot run on locals that no longer exist.
    QObject context;
    // The signal may come several times during a sign-out, so the page is opened just once. The
    // mode is worked out from the controller, because the root may not have switched yet at this
    // moment.
    connect(&controller, &AppController::changed, &context, [&] {
        if (!opened && rootModeFor(controller) == RootMode::auth) {
            opened = new PlaceholderPage(QStringLiteral("Hilfe"));
            Q_UNUSED(navigator->push(opened));
        }
    });

    await(controller.logout());

    QTRY_VERIFY(!old);
    QVERIFY(opened);
    // The root and the new page are left, so the old page was taken out from between them.
    QCOMPARE(navigator->depth(), 2);
    QCOMPARE(navigator->currentPage(), opened.data());
}

void TestTorvanaApp::brandFollowsTheSelectedCompany()
{
    QJsonObject branded = company(3);
    branded.insert(QStringLiteral("whiteLabelEnabled"), true);
    branded.insert(QStringLiteral("brandSecondaryColor"), QStringLiteral("#0E7C43"));
    AppRig rig([&branded](ControllerRig &service) {
        // Company 3 carries a brand and company 4 does not; the stored selection makes the boot
        // restore company 3.
        service.serveCompanies({branded, company(4)});
        service.storeSession(storedSession({{QStringLiteral("selectedCompanyId"), 3}}));
    });
    TorvanaApp &app = *rig.app;

    // The default theme first, then the restored company's brand.
    QTRY_VERIFY(app.brand().has_value());
    // Counting the builds shows that the theme is not rebuilt more often than needed: once for the
    // default and once for the brand.
    QCOMPARE(app.themeBuilds(), 2);
    QCOMPARE(app.theme().primary, app.brand()->primary);
    // The application palette is shared by all widgets, so it must follow the theme and not stay
    // at the default.
    QCOMPARE(QApplication::palette().color(QPalette::Highlight),
             app.theme().palette.color(QPalette::Highlight));
    QVERIFY(app.theme().primary != colors::primary);

    // Other data changes leave the theme alone.
    await(app.controller().loadCoreData());
    QCOMPARE(app.themeBuilds(), 2);

    // Company 4 has no brand, so the default colours return, at the cost of a third build.
    await(app.controller().setSelectedCompany(4));
    QVERIFY(!app.brand());
    QCOMPARE(app.themeBuilds(), 3);
    QCOMPARE(app.theme().primary, colors::primary);
    QCOMPARE(QApplication::palette().color(QPalette::Highlight),
             app.theme().palette.color(QPalette::Highlight));
}

// AppRig is not used here because it waits for the window to be exposed, and by then the first
// frame may already have been painted.
void TestTorvanaApp::firstFrameIsTheSplashThenTheRootStarts()
{
    ControllerRig rig;
    const QString baseUrl = rig.service.baseUrl();
    auto secure = rig.secure;
    auto preferences = rig.preferences;
    TorvanaApp app([secure, preferences, baseUrl] {
        return std::make_unique<AppController>(secure, preferences, baseUrl);
    });
    app.resize(1280, 860);
    app.show();
    // Nothing heavy before the first frame: no boot, no router, no sign-in screen.
    QVERIFY(!app.started());
    QVERIFY(app.findChild<SplashScreen *>(QStringLiteral("start-splash")));
    QVERIFY(!app.findChild<QWidget *>(QStringLiteral("auth")));

    // Once that splash has painted, the rest follows and the start splash goes.
    QTRY_VERIFY(app.started());
    QTRY_VERIFY(app.findChild<QWidget *>(QStringLiteral("auth")));
    QTRY_VERIFY(!app.findChild<SplashScreen *>(QStringLiteral("start-splash")));

    // A window that is never shown starts without a frame.
    TorvanaApp hidden([secure, preferences, baseUrl] {
        return std::make_unique<AppController>(secure, preferences, baseUrl);
    });
    QTRY_VERIFY(hidden.started());
}

void TestTorvanaApp::windowOpensCentred()
{
    QWidget window;
    configureDesktopWindow(&window);

    QCOMPARE(window.windowTitle(), QStringLiteral("Torvana"));
    QCOMPARE(window.size(), QSize(1280, 860));
    QCOMPARE(window.minimumSize(), QSize(980, 680));
    QVERIFY(window.isVisible());
    const QPoint screenCentre = window.screen()->availableGeometry().center();
    // Both centres are rounded to whole pixels, so a small distance is allowed, counted as the sum
    // of the horizontal and vertical offsets.
    QVERIFY((window.geometry().center() - screenCentre).manhattanLength() <= 2);

    // Both sides are below the minimum, so the window stops at 980 by 680.
    window.resize(640, 480);
    QCOMPARE(window.size(), QSize(980, 680));
}

// The column screen holds a class name for a built page, a title for a placeholder, or the root's
// mode key when the link opens nothing. The app link and the web link are both expected to be
// reduced to their path.
void TestTorvanaApp::forwardedLinksReachTheRouter_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("screen"); // what the navigator's only page shows
    QTest::addColumn<QString>("location");

    QTest::newRow("app link") << "torvana://dashboard/kunden/5"
                              << "torvana::CustomerDetailPage"
                              << "/dashboard/kunden/5";
    QTest::newRow("web link") << "https://app.torvana.at/dashboard/rechnungen/neu"
                              << "torvana::InvoiceEditorPage"
                              << "/dashboard/rechnungen/neu";
    QTest::newRow("path") << "/dashboard/mahnungen"
                          << "torvana::DunningPage"
                          << "/dashboard/mahnungen";
    // Only the window comes forward.
    QTest::newRow("no link") << ""
                             << "home"
                             << "/";
    QTest::newRow("other kind of link") << "mailto:anna@example.at"
                                        << "home"
                                        << "/";
}

void TestTorvanaApp::forwardedLinksReachTheRouter()
{
    QFETCH(QString, link);
    QFETCH(QString, screen);
    QFETCH(QString, location);

    // A socket in a temporary folder keeps the test apart from an application that is really
    // running, and the rows apart from each other.
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("links"));
    AppRig rig(&AppRig::signedIn);
    QTRY_COMPARE(rig.root()->mode(), RootMode::home);

    // Plays the running application. It must be listening before the second instance below
    // forwards its link through the same socket.
    SingleInstance running(socket);
    QVERIFY(running.listen());
    rig.app->receiveLinksFrom(running);
    QSignalSpy received(&running, &SingleInstance::linkReceived);

    SingleInstance later(socket);
    QVERIFY(later.forwardToRunning(link));

    // An empty link is delivered too, so the count is 1 for each row, even when no page opens.
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toString(), link);
    // The link's page takes the place of the root instead of being pushed on top of it.
    QCOMPARE(rig.app->navigator()->depth(), 1);
    QCOMPARE(rig.app->router().location(), location);
    QWidget *page = rig.app->navigator()->currentPage();
    // Links to a page end up in a gate that shows the target inside it. In the rows that stay at
    // home the bottom page is still the root, so its mode is compared instead.
    if (auto *gate = qobject_cast<AuthenticatedLinkGate *>(page)) {
        QWidget *shown = gate->currentScreen();
        QVERIFY(shown && shown->isVisible());
        // Pages not built yet are placeholders named by their title; built ones by their class.
        if (auto *placeholder = qobject_cast<PlaceholderPage *>(shown))
            QCOMPARE(placeholder->title(), screen);
        else
            QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), screen);
    } else {
        QCOMPARE(rootModeKey(qobject_cast<TorvanaRoot *>(page)->mode()), screen);
    }
}

// Supplies main with a QApplication, which the widgets need. The include below brings in the
// meta-object code for the Q_OBJECT classes, as they are declared in a source file and not in a
// header.
QTEST_MAIN(TestTorvanaApp)
#include "tst_torvana_app.moc"

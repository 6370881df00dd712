#include "core/app_controller.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/destination.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "shell/home_shell.h"
#include "shell/password_reset_confirm_page.h"
#include "shell/qr_login_page.h"
#include "shell/torvana_app.h"
#include "shell/torvana_root.h"
#include "support/await.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/fake_stores.h"
#include "support/readable_texts.h"
#include "support/screenshot.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <QCoro/QCoroSignal>

using namespace torvana;
using namespace torvana::test;

// A sign-in link that changes the account while one is open: the window shows nothing of the
// account that was open, also when the new session's first load fails, and a link handed over
// while the client starts with a stored session asks once that session is back.

namespace {

const QString kOwnerToken = QStringLiteral("owner-session");
const QString kMemberToken = QStringLiteral("member-session");
const QString kMemberQr = QStringLiteral("qrMEMBER_0123456789-abcdefghijklmnopqrst");
const QString kOwnerQr = QStringLiteral("qrOWNER_0123456789-abcdefghijklmnopqrstu");
const QString kResetToken = QStringLiteral("reset_0123456789abcdefghijklmnopqrstuvwxyz");
const QString kSwitchRedeem = QStringLiteral("/api/auth/qr-login/redeem");
const QString kSwitchResetConfirm = QStringLiteral("/api/auth/email/password-reset/confirm");
// The owner's own company and customer, which nobody else may see.
constexpr qint64 kOwnerCompany = 3;
constexpr qint64 kSharedCompany = 7;
const QString kOwnerCustomer = QStringLiteral("Alpenblick Gästehaus");
const QString kOwnerCustomerEmail = QStringLiteral("buchung@alpenblick.at");

QJsonObject switchOwner()
{
    return QJsonObject{{QStringLiteral("id"), 1},
                       {QStringLiteral("email"), QStringLiteral("owner@example.at")},
                       {QStringLiteral("displayName"), QStringLiteral("Olga Owner")}};
}

QJsonObject switchMember()
{
    return QJsonObject{{QStringLiteral("id"), 2},
                       {QStringLiteral("email"), QStringLiteral("member@example.at")},
                       {QStringLiteral("displayName"), QStringLiteral("Max Member")}};
}

QJsonObject switchSession(const QString &token, const QJsonObject &user)
{
    return QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("user"), user}};
}

QString switchBearerOf(const StandInService::Request &request)
{
    return QString::fromUtf8(request.header("Authorization")).section(QLatin1Char(' '), 1);
}

// The stand-in of a service with two accounts: the owner of the companies 3 and 7, and a member
// of 7 only. A document or customer list of a company the caller is no member of is refused
// (403), as the service does; `memberCompaniesFail` makes the member's company list answer 429.
struct TwoAccountService
{
    explicit TwoAccountService(ControllerRig &rig) : rig(rig)
    {
        StandInService &service = rig.service;
        service.on(GET, QStringLiteral("/api/auth/me"), [this](const StandInService::Request &request) {
            if (heldMe && !meHeldOnce) {
                meHeldOnce = true;
                return StandInService::json(userOf(switchBearerOf(request))).held();
            }
            return StandInService::json(userOf(switchBearerOf(request)));
        });
        service.on(GET, QStringLiteral("/api/companies"), [this](const StandInService::Request &request) {
            const QString token = switchBearerOf(request);
            if (token == kMemberToken && memberCompaniesFail)
                return StandInService::error(429, QJsonObject{{QStringLiteral("message"),
                                                               QStringLiteral("Zu viele Anfragen.")}})
                    .withHeader("Retry-After", "30");
            QJsonArray companies;
            if (token == kOwnerToken)
                companies.append(company(kOwnerCompany, QStringLiteral("Alpenblick GmbH")));
            companies.append(company(kSharedCompany, QStringLiteral("Bergwerk OG")));
            return StandInService::json(page(companies));
        });
        for (const QString &path : {QStringLiteral("/api/customers"), QStringLiteral("/api/invoices"),
                                    QStringLiteral("/api/offers")}) {
            service.on(GET, path, [this, path](const StandInService::Request &request) {
                const qint64 companyId = request.queryValue(QStringLiteral("companyId")).toLongLong();
                if (companyId == kOwnerCompany && switchBearerOf(request) != kOwnerToken)
                    return StandInService::error(403);
                if (companyId != kOwnerCompany || path != QLatin1String("/api/customers"))
                    return StandInService::json(page({}));
                const QJsonObject customer{{QStringLiteral("id"), 11},
                                           {QStringLiteral("displayName"), kOwnerCustomer},
                                           {QStringLiteral("companyName"), kOwnerCustomer},
                                           {QStringLiteral("email"), kOwnerCustomerEmail}};
                return StandInService::json(page({customer}));
            });
        }
        service.on(POST, kSwitchRedeem, [](const StandInService::Request &request) {
            const QString code = request.json().toObject().value(QStringLiteral("token")).toString();
            if (code == kMemberQr)
                return StandInService::json(switchSession(kMemberToken, switchMember()));
            if (code == kOwnerQr)
                return StandInService::json(switchSession(kOwnerToken, switchOwner()));
            return StandInService::error(400);
        });
        service.on(POST, kSwitchResetConfirm,
                   StandInService::json(switchSession(kMemberToken, switchMember())));
        rig.storeSession(QJsonObject{{QStringLiteral("token"), kOwnerToken},
                                     {QStringLiteral("user"), switchOwner()},
                                     {QStringLiteral("selectedCompanyId"), kOwnerCompany}});
    }

    static QJsonObject userOf(const QString &token)
    {
        return token == kMemberToken ? switchMember() : switchOwner();
    }

    // Requests sent with the member's token for the owner's own company.
    int memberAsksForOwnersCompany() const
    {
        int asked = 0;
        for (const StandInService::Request &request : rig.service.requests()) {
            if (switchBearerOf(request) == kMemberToken &&
                request.queryValue(QStringLiteral("companyId")) == QString::number(kOwnerCompany))
                ++asked;
        }
        return asked;
    }

    ControllerRig &rig;
    bool memberCompaniesFail = false;
    bool heldMe = false;
    bool meHeldOnce = false;
};

// Secure storage whose reads wait until the test opens it, as a slow keychain would.
class AccountSwitchHeldStorage : public QObject, public FakeSecureStorage
{
    Q_OBJECT

public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        QPointer<AccountSwitchHeldStorage> self(this);
        ++waiting;
        if (!m_open)
            co_await qCoro(this, &AccountSwitchHeldStorage::opened);
        if (!self)
            co_return std::nullopt;
        co_return co_await FakeSecureStorage::read(key);
    }
    void open()
    {
        m_open = true;
        emit opened();
    }

    int waiting = 0;

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// Where the client's start waits while the test hands over a link.
enum class AccountSwitchBootHold { none, storedRecord, account };

// The real root view on the two-account stand-in, started with the owner's stored session.
struct AccountSwitchApp
{
    explicit AccountSwitchApp(AccountSwitchBootHold hold = AccountSwitchBootHold::none) : accounts(rig)
    {
        accounts.heldMe = hold == AccountSwitchBootHold::account;
        const QString baseUrl = rig.service.baseUrl();
        std::shared_ptr<SecureStorage> secure = rig.secure;
        if (hold == AccountSwitchBootHold::storedRecord) {
            heldStorage = std::make_shared<AccountSwitchHeldStorage>();
            heldStorage->values = rig.secure->values;
            secure = heldStorage;
        }
        auto preferences = rig.preferences;
        app = std::make_unique<TorvanaApp>([secure, preferences, baseUrl] {
            return std::make_unique<AppController>(secure, preferences, baseUrl);
        });
        app->resize(1280, 860);
        app->show();
        if (!QTest::qWaitForWindowExposed(app.get()))
            qWarning("window not exposed");
        QObject::connect(SnackMessenger::of(app.get()), &SnackMessenger::noticeShown, app.get(),
                         [this](const AppNotice &notice) { notes << notice.message; });
    }

    ~AccountSwitchApp()
    {
        // A start still held goes on, so that nothing waits for ever; requests still in flight end
        // through the event loop while the service answers.
        releaseBoot();
        app.reset();
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    AppController &controller() const { return app->controller(); }
    TorvanaRoot *root() const { return qobject_cast<TorvanaRoot *>(app->navigator()->pageAt(0)); }
    HomeShell *shell() const { return root() ? qobject_cast<HomeShell *>(root()->currentScreen()) : nullptr; }

    ConfirmDialog *question() const
    {
        for (auto *dialog : app->findChildren<ConfirmDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    template <typename T = QWidget> T *shown(const QString &key = QString()) const
    {
        for (T *widget : app->findChildren<T *>(key)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Whether a snack said `message`: shown already, or waiting behind the one before it.
    bool said(const QString &message) const
    {
        if (notes.contains(message))
            return true;
        for (const AppNotice &notice : SnackMessenger::of(app.get())->waiting()) {
            if (notice.message == message)
                return true;
        }
        return false;
    }

    // Whether any text the window shows holds the owner's customer.
    bool showsOwnersCustomer() const
    {
        for (const QString &text : readableTexts(app.get())) {
            if (text.contains(kOwnerCustomer) || text.contains(kOwnerCustomerEmail))
                return true;
        }
        return false;
    }

    bool signedInAs(const QJsonObject &user) const
    {
        return controller().token() && !controller().booting() && !controller().loading() &&
               controller().user().value_or(QJsonObject()) == user;
    }

    // Agrees to the link's question once it shows; false when it does not.
    bool answerQuestion(bool agree) const
    {
        if (!QTest::qWaitFor([this] { return question() != nullptr; }, 10000))
            return false;
        QPushButton *button = agree ? question()->confirmButton() : question()->cancelButton();
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // Lets the start go on that waits where the app was told to hold it.
    void releaseBoot()
    {
        if (heldStorage)
            heldStorage->open();
        rig.service.release();
    }

    ControllerRig rig;
    TwoAccountService accounts;
    std::shared_ptr<AccountSwitchHeldStorage> heldStorage;
    std::unique_ptr<TorvanaApp> app;
    QStringList notes;
};

} // namespace

class TestAccountSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }

    void aLinksSwitchWhoseFirstLoadFailsShowsNothingOfTheOldAccount();
    void aSwitchBackStartsFromTheAccountsOwnCompanies();
    void aSignInOverTheShellBuildsItAnew();
    void aSignInLinkAtStartAsksOnceTheStoredSessionIsBack_data();
    void aSignInLinkAtStartAsksOnceTheStoredSessionIsBack();
};

void TestAccountSwitch::aLinksSwitchWhoseFirstLoadFailsShowsNothingOfTheOldAccount()
{
    AccountSwitchApp s;
    QTRY_VERIFY_WITH_TIMEOUT(s.signedInAs(switchOwner()) && s.shell(), 10000);
    QCOMPARE(s.controller().selectedCompanyId(), std::optional<qint64>(kOwnerCompany));
    QVERIFY(s.shell()->openDestination(Destination::customers));
    QTRY_VERIFY_WITH_TIMEOUT(s.showsOwnersCustomer(), 10000);
    QVERIFY(s.shell()->openDestination(Destination::overview));

    // The member's QR link, agreed to; the new session's first load is refused.
    s.accounts.memberCompaniesFail = true;
    s.app->openLink(QStringLiteral("torvana://login/qr#") + kMemberQr);
    QVERIFY(s.answerQuestion(true));
    QTRY_VERIFY_WITH_TIMEOUT(s.signedInAs(switchMember()), 10000);
    QTRY_COMPARE(s.app->navigator()->depth(), 1);
    QTRY_VERIFY(s.said(QStringLiteral("Du bist jetzt als member@example.at angemeldet.")));

    // Nothing of the owner's account is left: no company is selected, no record is kept, and the
    // overview shows the failure.
    QTRY_VERIFY(s.shown(QStringLiteral("overview-error")));
    QVERIFY(!s.showsOwnersCustomer());
    QVERIFY(!s.controller().selectedCompanyId());
    QVERIFY(s.controller().companies().isEmpty());
    QVERIFY(s.controller().customers().isEmpty());
    QVERIFY(s.controller().invoices().isEmpty());
    QVERIFY(s.controller().lastError().has_value());
    saveScreenshot(s.app.get(), QStringLiteral("account-switch-first-load-failed"));

    // "Kunden" lists nothing of the owner's either, and the member's token never asks for the
    // owner's company.
    QVERIFY(s.shell()->openDestination(Destination::customers));
    QTRY_VERIFY(s.shown(QStringLiteral("customer-search")));
    QVERIFY(waitUntilClientIdle(s.controller().api()));
    QVERIFY(!s.showsOwnersCustomer());
    QCOMPARE(s.accounts.memberAsksForOwnersCompany(), 0);
    saveScreenshot(s.app.get(), QStringLiteral("account-switch-customers"));
}

void TestAccountSwitch::aSwitchBackStartsFromTheAccountsOwnCompanies()
{
    AccountSwitchApp s;
    QTRY_VERIFY_WITH_TIMEOUT(s.signedInAs(switchOwner()) && s.shell(), 10000);
    QCOMPARE(s.controller().selectedCompanyId(), std::optional<qint64>(kOwnerCompany));

    s.app->openLink(QStringLiteral("torvana://login/qr#") + kMemberQr);
    QVERIFY(s.answerQuestion(true));
    QTRY_VERIFY_WITH_TIMEOUT(s.signedInAs(switchMember()), 10000);
    QCOMPARE(s.controller().selectedCompanyId(), std::optional<qint64>(kSharedCompany));
    QTRY_COMPARE(s.app->navigator()->depth(), 1);

    // Back to the owner: the member's company was the member's choice, not the owner's.
    s.app->openLink(QStringLiteral("torvana://login/qr#") + kOwnerQr);
    QVERIFY(s.answerQuestion(true));
    QTRY_VERIFY_WITH_TIMEOUT(s.signedInAs(switchOwner()), 10000);
    QCOMPARE(s.controller().selectedCompanyId(), std::optional<qint64>(kOwnerCompany));
    QCOMPARE(s.accounts.memberAsksForOwnersCompany(), 0);
}

// Whatever puts another session in (here the sign-in a link makes, without its page), the shell
// of the account before goes with its pages and their state.
void TestAccountSwitch::aSignInOverTheShellBuildsItAnew()
{
    AccountSwitchApp s;
    QTRY_VERIFY_WITH_TIMEOUT(s.signedInAs(switchOwner()) && s.shell(), 10000);
    const QPointer<HomeShell> ownersShell = s.shell();
    QVERIFY(ownersShell->openDestination(Destination::customers));
    QTRY_VERIFY_WITH_TIMEOUT(s.showsOwnersCustomer(), 10000);

    s.accounts.memberCompaniesFail = true;
    const QJsonObject answer = switchSession(kMemberToken, switchMember());
    await(s.controller().authenticate(answer));

    QTRY_VERIFY(!ownersShell);
    QVERIFY(s.shell());
    QCOMPARE(s.shell()->shownLabel(), QStringLiteral("Übersicht"));
    QTRY_VERIFY(s.shown(QStringLiteral("overview-error")));
    QVERIFY(!s.showsOwnersCustomer());
}

void TestAccountSwitch::aSignInLinkAtStartAsksOnceTheStoredSessionIsBack_data()
{
    QTest::addColumn<AccountSwitchBootHold>("hold");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("agree");
    const std::pair<const char *, AccountSwitchBootHold> holds[] = {
        {"record read", AccountSwitchBootHold::account},
        {"record unread", AccountSwitchBootHold::storedRecord}};
    for (const auto &[name, hold] : holds) {
        QTest::addRow("QR link, Abbrechen, %s", name) << hold << false << false;
        QTest::addRow("QR link, Anmelden, %s", name) << hold << false << true;
        QTest::addRow("reset link, Abbrechen, %s", name) << hold << true << false;
        QTest::addRow("reset link, Anmelden, %s", name) << hold << true << true;
    }
}

// The desktop hands the link to a client that is not running: the client starts with the stored
// session of another account, and the link's page waits over the splash until it is back.
void TestAccountSwitch::aSignInLinkAtStartAsksOnceTheStoredSessionIsBack()
{
    QFETCH(AccountSwitchBootHold, hold);
    QFETCH(bool, reset);
    QFETCH(bool, agree);
    AccountSwitchApp s(hold);
    if (hold == AccountSwitchBootHold::account)
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
    else
        QTRY_COMPARE(s.heldStorage->waiting, 1);
    QCOMPARE(s.app->rootMode(), RootMode::splash);

    s.app->openLink(reset ? QStringLiteral("torvana://password-reset?token=") + kResetToken
                          : QStringLiteral("torvana://login/qr#") + kMemberQr);
    // Over the splash, whether or not the stored record has been read.
    QTRY_COMPARE(s.app->navigator()->depth(), 2);
    s.releaseBoot();
    QTRY_VERIFY_WITH_TIMEOUT(s.signedInAs(switchOwner()) && s.app->rootMode() == RootMode::home, 10000);
    // The boot's end has closed what it closes.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();

    const QString redeemPath = reset ? kSwitchResetConfirm : kSwitchRedeem;
    if (reset) {
        // The form stays, and asks when it is sent.
        auto *page = s.shown<PasswordResetConfirmPage>();
        QVERIFY(page);
        QVERIFY(page->passwordForm()->isVisible());
        page->newPasswordField()->lineEdit()->setFocus();
        QTest::keyClicks(page->newPasswordField()->lineEdit(), QStringLiteral("Neues-Passwort-1"));
        QTest::keyClicks(page->repeatField()->lineEdit(), QStringLiteral("Neues-Passwort-1"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(s.question(), 10000);
    const QString action = reset ? PasswordResetConfirmPage::kSwitchQuestion : QrLoginPage::kSwitchQuestion;
    QCOMPARE(s.question()->messageLabel()->text(),
             QStringLiteral("Du bist als owner@example.at angemeldet. ") + action);
    saveScreenshot(s.app.get(),
                   QString::fromLatin1(reset ? "account-switch-start-reset" : "account-switch-start-qr"));
    QCOMPARE(s.rig.service.count(POST, redeemPath), 0);

    QTest::mouseClick(agree ? s.question()->confirmButton() : s.question()->cancelButton(), Qt::LeftButton);
    if (!agree) {
        QTRY_COMPARE(s.app->navigator()->depth(), 1);
        QVERIFY(s.shell());
        QVERIFY(s.signedInAs(switchOwner()));
        QCOMPARE(s.controller().token(), std::optional<QString>(kOwnerToken));
        QCOMPARE(s.rig.service.count(POST, redeemPath), 0);
        QVERIFY(s.notes.isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(s.signedInAs(switchMember()), 10000);
    QCOMPARE(s.rig.service.count(POST, redeemPath), 1);
    QTRY_VERIFY(s.said(QStringLiteral("Du bist jetzt als member@example.at angemeldet.")));
    QTRY_COMPARE(s.app->navigator()->depth(), 1);
    QTRY_VERIFY(s.shell());
    QCOMPARE(s.controller().selectedCompanyId(), std::optional<qint64>(kSharedCompany));
}

QTEST_MAIN(TestAccountSwitch)
#include "tst_account_switch.moc"

/*
 * Drives the app's router with link locations and checks which page stands in the navigator, how
 * deep the stack is and where leaving leads. Tables feed most tests: a location goes through the
 * route matcher and a real window, and the page found is turned into a short text to compare. Some
 * tests share one signed-in window, while those that change the session or need a fresh start
 * build their own rig and window. In each case the controller has to exist before the window and
 * outlive it. The later tests cover pages with unsaved input, the keyboard, and sign-in links that
 * arrive while an account is open.
 */
#include "core/app_controller.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/info_box.h"
#include "kit/section_card.h"
#include "kit/text_label.h"
#include "offers/offer_editor_page.h"
#include "platform/display_settings.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"
#include "platform/page_close_guard.h"
#include "shell/app_router.h"
#include "shell/app_routes.h"
#include "shell/authenticated_link_gate.h"
#include "shell/deep_link_list_scaffold.h"
#include "shell/home_shell.h"
#include "shell/placeholder_page.h"
#include "shell/safe_incoming_link_page.h"
#include "shell/shell_icon_button.h"
#include "shell/splash_screen.h"
#include "shell/torvana_root.h"
#include "support/await.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Tokens made of every allowed kind of character.
QString token(int length)
{
    // Twelve characters, repeated up to the length asked for: token(31) is two full rounds and
    // "AZaz09_", token(32) ends one further, in "-". The same length gives the same token, so a
    // row can name its expected token by calling this again.
    const QString alphabet = QStringLiteral("AZaz09_-Qx7k");
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(i % alphabet.size()));
    return text;
}

// What a page of the navigator shows, in words a table can hold: "gate:" before what
// a gate shows, "list:" and the title before a framed list, "invalid:" and the title
// for a safe page, and the title of a placeholder.
QString describe(QWidget *page)
{
    // A null page gives "none", so a row that finds no page fails with a readable text instead of
    // a crash.
    if (!page)
        return QStringLiteral("none");
    // A gate is described by what it currently shows. With its page open the description goes on
    // into that page, for example "gate:list:Kunden/torvana::CustomerListPage"; otherwise its key
    // is used, as in "gate:auth".
    if (auto *gate = qobject_cast<AuthenticatedLinkGate *>(page)) {
        return QStringLiteral("gate:") + (gate->currentKey() == AuthenticatedLinkGate::kPageKey
                                              ? describe(gate->currentScreen())
                                              : gate->currentKey());
    }
    // Both texts go into one arg() call, which fills the places in a single pass, so a "%2" inside
    // a title would stay as it is.
    if (auto *list = qobject_cast<DeepLinkListScaffold *>(page))
        return QStringLiteral("list:%1/%2").arg(list->title(), describe(list->page()));
    if (auto *safe = qobject_cast<SafeIncomingLinkPage *>(page))
        return QStringLiteral("invalid:") + safe->title();
    if (auto *root = qobject_cast<TorvanaRoot *>(page))
        return QStringLiteral("root:") + rootModeKey(root->mode());
    if (qobject_cast<HomeShell *>(page))
        return QStringLiteral("shell");
    if (auto *placeholder = qobject_cast<PlaceholderPage *>(page))
        return placeholder->title();
    // These three pages are given fixed German words; the tables must use them and not the class
    // names.
    if (qobject_cast<InvoiceEditorPage *>(page))
        return QStringLiteral("Neue Rechnung");
    if (qobject_cast<OfferEditorPage *>(page))
        return QStringLiteral("Neues Angebot");
    if (qobject_cast<InvoiceDetailPage *>(page))
        return QStringLiteral("Rechnung");
    // Any other page is named by its class with the namespace, such as "torvana::DunningPage".
    // Renaming a page class therefore means changing the rows that expect it.
    return QString::fromLatin1(page->metaObject()->className());
}

// A window whose navigator the router serves.
struct RouterWindow
{
    // The controller is only borrowed and must outlive this window. The default size is the
    // desktop one; safePageScreenshots passes a narrow one too.
    explicit RouterWindow(AppController &controller, QSize size = QSize(1280, 860))
    {
        auto *column = new QVBoxLayout(&window);
        // Without margins the navigator fills the window, so a page gets exactly the size the test
        // asked for.
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        column->addWidget(navigator);
        router = new AppRouter(controller, navigator);
        window.resize(size);
        window.show();
        // A window that is not exposed in time only leaves a warning, and the test goes on. Later
        // checks of visibility or focus may then fail because of it.
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("window not exposed");
    }

    // The current page is read as soon as the router returns, so tests using this rely on the new
    // page being in place without a turn of the event loop.
    QWidget *go(const QString &location)
    {
        router->go(location);
        return navigator->currentPage();
    }

    // The window is a member and the navigator its child, so the navigator goes with it; the two
    // pointers below must not be used after that.
    QWidget window;
    Navigator *navigator = nullptr;
    AppRouter *router = nullptr;
};

// Whether the keyboard is on the widget or inside it.
bool holdsKeyboard(const QWidget *widget)
{
    // No focus at all and a null widget both count as false. isAncestorOf() looks within one
    // window only, so focus in another top-level window does not count either.
    const QWidget *focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

// The control a page a link opened shows to leave it, if it shows one.
QAbstractButton *shownWayBack(QWidget *page)
{
    // Different pages name their control differently, so the known names are tried in turn. A
    // hidden button is passed over, because a page may hold one it does not show.
    for (const char *key : {"page-back", "document-editor-back", "deep-link-home"}) {
        for (auto *button : page->findChildren<QAbstractButton *>(QString::fromLatin1(key))) {
            if (button->isVisible())
                return button;
        }
    }
    // Null is an ordinary answer while a page is still settling; the callers ask again until a
    // button shows.
    return nullptr;
}

// Stands in for the dialog that would ask the user. The answer is taken by value and so lives in
// the coroutine itself, independent of the lambda that called it.
QCoro::Task<bool> answerWith(bool leave)
{
    co_return leave;
}

// The caller drops the task. QCoro tasks start at once, so the push has already run up to its
// first wait when the call returns, and the caller can check the current page directly.
QCoro::Task<void> pushOnto(Navigator *navigator, QWidget *page)
{
    co_await navigator->push(page);
}

// Puts the router's answer where a test can poll it: empty means not decided yet, which a plain
// bool could not tell from "not followed". The location is a copy because the coroutine may
// outlast the caller's temporary; the optional must stay alive until it is set.
QCoro::Task<void> followInto(AppRouter *router, QString location, std::optional<bool> *followed)
{
    *followed = co_await router->followLink(location);
}

} // namespace

// Qt Test runs the slots in the order they are declared here, each with the table of the same name
// plus "_data". Tests on m_window find it as the one before left it, so they begin by going to a
// location of their own.
class TestAppRouter : public QObject
{
    Q_OBJECT

private slots:
    // The shared controller is booted and signed in before its window exists, because rows such as
    // "root:home" and "gate:Rechnung" need an open session.
    void initTestCase()
    {
        applyTestLook();
        m_rig = std::make_unique<ControllerRig>();
        m_rig->serveCompanies({company(3)});
        await(m_rig->controller->boot());
        m_rig->signIn();
        m_window = std::make_unique<RouterWindow>(*m_rig->controller);
    }

    void cleanupTestCase()
    {
        // The window goes before the rig, since its router and pages work on the rig's controller.
        m_window.reset();
        m_rig.reset();
    }

    void routeTable_data();
    void routeTable();
    void incomingLinks_data();
    void incomingLinks();
    void signedOutLinks_data();
    void signedOutLinks();
    void gateFollowsTheSession();
    void signInShowsTheLinkedPageInPlace();
    void safePagesLeadHome_data();
    void safePagesLeadHome();
    void safePageScreenshots();
    void linksAskPagesWithUnsavedInput_data();
    void linksAskPagesWithUnsavedInput();
    void linkedPagesLeadBack_data();
    void linkedPagesLeadBack();
    void signInLinksStandOverThePages_data();
    void signInLinksStandOverThePages();

private:
    // Declared in this order so that plain destruction, which runs backwards, also ends the window
    // first.
    std::unique_ptr<ControllerRig> m_rig;
    std::unique_ptr<RouterWindow> m_window;
};

// Each row gives a location, the text describe() must return, and the id and token the matcher
// must read from it. An id of 0 and an empty token stand for "none", which is also what a refused
// link has to give.
void TestAppRouter::routeTable_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("page");
    // The column type must match exactly: a bare 0 would be an int, hence the qint64(0) in the
    // rows. String literals are fine, as Qt Test stores them as QString.
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("token");

    // "invalid:" and the page title, just as describe() builds it. The title differs by the kind
    // of link that failed.
    const QString invoiceInvalid = QStringLiteral("invalid:Rechnungslink ungültig");
    const QString qrInvalid = QStringLiteral("invalid:QR-Code ungültig");
    const QString resetInvalid = QStringLiteral("invalid:Passwortlink ungültig");
    const QString offerLinkInvalid = QStringLiteral("invalid:Angebotslink ungültig");
    const QString unknown = QStringLiteral("invalid:Link nicht erkannt");

    // "/" gives the root view itself, while "/dashboard" gives the shell inside a gate.
    QTest::newRow("root") << "/"
                          << "root:home" << qint64(0) << QString();
    QTest::newRow("dashboard") << "/dashboard"
                               << "gate:shell" << qint64(0) << QString();

    // Invoices: fixed words come before the id pattern.
    QTest::newRow("invoice list") << "/dashboard/rechnungen"
                                  << "gate:list:Rechnungen/torvana::InvoiceListPage" << qint64(0)
                                  << QString();
    // One slash at the end is tolerated, unlike the empty segment in the middle that the last row
    // refuses.
    QTest::newRow("invoice list, trailing slash")
        << "/dashboard/rechnungen/"
        << "gate:list:Rechnungen/torvana::InvoiceListPage" << qint64(0) << QString();
    QTest::newRow("new invoice is no id") << "/dashboard/rechnungen/neu"
                                          << "gate:Neue Rechnung" << qint64(0) << QString();
    QTest::newRow("recurring is no id") << "/dashboard/rechnungen/wiederkehrend"
                                        << "gate:torvana::RecurringInvoiceListPage" << qint64(0) << QString();
    QTest::newRow("recurring series")
        << "/dashboard/rechnungen/wiederkehrend/12"
        << "gate:torvana::RecurringInvoiceDetailPage" << qint64(12) << QString();
    // The title here is the general "Link ungültig", not the invoice one, although the path lies
    // below the invoices.
    QTest::newRow("recurring series 0") << "/dashboard/rechnungen/wiederkehrend/0"
                                        << "invalid:Link ungültig" << qint64(0) << QString();
    QTest::newRow("dunning") << "/dashboard/mahnungen"
                             << "gate:torvana::DunningPage" << qint64(0) << QString();
    QTest::newRow("invoice 1") << "/dashboard/rechnungen/1"
                               << "gate:Rechnung" << qint64(1) << QString();
    // A sign and leading zeros are accepted and the id is the number they stand for: "+7" and
    // "007" both give 7.
    QTest::newRow("invoice +7") << "/dashboard/rechnungen/+7"
                                << "gate:Rechnung" << qint64(7) << QString();
    QTest::newRow("invoice 007") << "/dashboard/rechnungen/007"
                                 << "gate:Rechnung" << qint64(7) << QString();
    // Ids start at 1, so 0 and negative numbers are refused like text, and a number with a letter
    // behind it is not cut down to its digits.
    QTest::newRow("invoice 0") << "/dashboard/rechnungen/0" << invoiceInvalid << qint64(0) << QString();
    QTest::newRow("invoice -1") << "/dashboard/rechnungen/-1" << invoiceInvalid << qint64(0) << QString();
    QTest::newRow("invoice 12a") << "/dashboard/rechnungen/12a" << invoiceInvalid << qint64(0) << QString();
    QTest::newRow("invoice abc") << "/dashboard/rechnungen/abc" << invoiceInvalid << qint64(0) << QString();
    // "%20" is a blank, so the segment reads " 5". Ids are not trimmed, whereas the tokens further
    // down are.
    QTest::newRow("invoice id with blank")
        << "/dashboard/rechnungen/%205" << invoiceInvalid << qint64(0) << QString();
    // Twenty nines exceed the largest qint64, 9223372036854775807. The link must be refused rather
    // than wrap round to some other invoice's id.
    QTest::newRow("invoice id beyond 64 bits")
        << "/dashboard/rechnungen/99999999999999999999" << invoiceInvalid << qint64(0) << QString();

    // Offers and customers.
    QTest::newRow("offer list") << "/dashboard/angebote"
                                << "gate:list:Angebote/torvana::OfferListPage" << qint64(0) << QString();
    QTest::newRow("new offer") << "/dashboard/angebote/neu"
                               << "gate:Neues Angebot" << qint64(0) << QString();
    QTest::newRow("offer 4") << "/dashboard/angebote/4"
                             << "gate:torvana::OfferDetailPage" << qint64(4) << QString();
    QTest::newRow("offer x") << "/dashboard/angebote/x" << offerLinkInvalid << qint64(0) << QString();
    QTest::newRow("customer list") << "/dashboard/kunden"
                                   << "gate:list:Kunden/torvana::CustomerListPage" << qint64(0) << QString();
    QTest::newRow("new customer") << "/dashboard/kunden/neu"
                                  << "gate:torvana::CustomerEditorPage" << qint64(0) << QString();
    QTest::newRow("customer 5") << "/dashboard/kunden/5"
                                << "gate:torvana::CustomerDetailPage" << qint64(5) << QString();
    QTest::newRow("customer 0") << "/dashboard/kunden/0"
                                << "invalid:Kundenlink ungültig" << qint64(0) << QString();

    // Profile under both paths.
    QTest::newRow("profile") << "/profile"
                             << "gate:torvana::ProfileSecurityPage" << qint64(0) << QString();
    QTest::newRow("dashboard profile") << "/dashboard/profil"
                                       << "gate:torvana::ProfileSecurityPage" << qint64(0) << QString();

    // QR sign-in: the token is the trimmed fragment, 32 to 128 characters.
    QTest::newRow("qr without fragment") << "/login/qr" << qrInvalid << qint64(0) << QString();
    // The four lengths stand on both sides of each limit: 31 and 129 are refused, 32 and 128 pass.
    QTest::newRow("qr 31") << "/login/qr#" + token(31) << qrInvalid << qint64(0) << QString();
    QTest::newRow("qr 32") << "/login/qr#" + token(32) << "torvana::QrLoginPage" << qint64(0) << token(32);
    QTest::newRow("qr 128") << "/login/qr#" + token(128) << "torvana::QrLoginPage" << qint64(0) << token(128);
    QTest::newRow("qr 129") << "/login/qr#" + token(129) << qrInvalid << qint64(0) << QString();
    // The blanks belong to the location but not to the token, so the expected token is the bare 40
    // characters.
    QTest::newRow("qr blanks around") << "/login/qr#  " + token(40) + " "
                                      << "torvana::QrLoginPage" << qint64(0) << token(40);
    // Encoded blanks are trimmed as well, which needs the fragment decoded before it is trimmed.
    QTest::newRow("qr encoded blanks") << "/login/qr#%20" + token(40) + "%20"
                                       << "torvana::QrLoginPage" << qint64(0) << token(40);
    // One character outside the allowed set spoils the token although its length of 41 would fit.
    QTest::newRow("qr other character")
        << "/login/qr#" + token(40) + "." << qrInvalid << qint64(0) << QString();
    // A token in the query does not replace the missing fragment.
    QTest::newRow("qr token in query only")
        << "/login/qr?token=" + token(40) << qrInvalid << qint64(0) << QString();

    // Password reset: "resetToken" when present, even empty, else "token".
    QTest::newRow("reset by resetToken") << "/login/passwort-vergessen?resetToken=" + token(32)
                                         << "torvana::PasswordResetConfirmPage" << qint64(0) << token(32);
    // A reset token may be twice as long as a QR one: 256 characters pass and 257 do not, with the
    // same lower limit of 32.
    QTest::newRow("reset by token") << "/password-reset?token=" + token(256)
                                    << "torvana::PasswordResetConfirmPage" << qint64(0) << token(256);
    QTest::newRow("reset token 257") << "/password-reset?token=" + token(257) << resetInvalid << qint64(0)
                                     << QString();
    QTest::newRow("reset token 31") << "/password-reset?token=" + token(31) << resetInvalid << qint64(0)
                                    << QString();
    QTest::newRow("reset without token") << "/password-reset" << resetInvalid << qint64(0) << QString();
    QTest::newRow("empty resetToken beats token")
        << "/password-reset?resetToken=&token=" + token(40) << resetInvalid << qint64(0) << QString();
    // The unusable resetToken comes second in the query and still wins, so neither the order nor a
    // valid "token" rescues the link.
    QTest::newRow("short resetToken beats token")
        << "/login/passwort-vergessen?token=" + token(40) + "&resetToken=abc" << resetInvalid << qint64(0)
        << QString();
    QTest::newRow("reset token trimmed") << "/password-reset?resetToken=%20" + token(40) + "%20"
                                         << "torvana::PasswordResetConfirmPage" << qint64(0) << token(40);

    // Public offer decision: a UUID of version 1 to 5, variant 8, 9, a or b; not gated.
    const QString upperV4 = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    // The first digit of the third group is the version, here 1, and the first of the fourth is
    // the variant, here b. The refused rows change just one of these: version 0, version 6,
    // variant c.
    const QString lowerV1 = QStringLiteral("c232ab00-9414-11ec-b3c8-9f6bdeced846");
    const QString offerPage = QStringLiteral("torvana::PublicOfferDecisionPage");
    // The token is expected exactly as written, upper case included.
    QTest::newRow("uuid v4 upper case") << "/angebotsstatus/" + upperV4 << offerPage << qint64(0) << upperV4;
    QTest::newRow("uuid v1 variant b") << "/angebotsstatus/" + lowerV1 << offerPage << qint64(0) << lowerV1;
    QTest::newRow("uuid version 0") << "/angebotsstatus/3f2504e0-4f89-01d3-9a0c-0305e82c3301"
                                    << offerLinkInvalid << qint64(0) << QString();
    QTest::newRow("uuid version 6") << "/angebotsstatus/3f2504e0-4f89-61d3-9a0c-0305e82c3301"
                                    << offerLinkInvalid << qint64(0) << QString();
    QTest::newRow("uuid variant c") << "/angebotsstatus/3f2504e0-4f89-41d3-ca0c-0305e82c3301"
                                    << offerLinkInvalid << qint64(0) << QString();
    // In a regular expression "$" also matches before a final line break, so a check resting on it
    // alone would let this value through.
    QTest::newRow("uuid with line break")
        << "/angebotsstatus/" + upperV4 + "%0A" << offerLinkInvalid << qint64(0) << QString();
    QTest::newRow("uuid missing a group")
        << "/angebotsstatus/3f2504e0-4f89-41d3-0305e82c3301" << offerLinkInvalid << qint64(0) << QString();

    // No route.
    QTest::newRow("unknown") << "/x" << unknown << qint64(0) << QString();
    QTest::newRow("unknown with query and fragment") << "/x?a=1#b" << unknown << qint64(0) << QString();
    // The first three segments are a valid customer link, but a match must cover the whole path.
    QTest::newRow("too deep") << "/dashboard/kunden/5/bearbeiten" << unknown << qint64(0) << QString();
    // The double slash is not folded into one, so this does not reach the customer list.
    QTest::newRow("empty segment") << "/dashboard//kunden" << unknown << qint64(0) << QString();
}

// Checks the matcher by itself first and then the window, because the id does not appear in the
// page's description and would otherwise go untested.
void TestAppRouter::routeTable()
{
    QFETCH(QString, location);
    QFETCH(QString, page);
    QFETCH(qint64, id);
    // This local hides the function token() for the rest of the method.
    QFETCH(QString, token);

    const AppRouteMatch match = matchAppRoute(location);
    QCOMPARE(match.id, id);
    QCOMPARE(match.token, token);

    // The rows share one window, so each location also has to replace whatever the row before it
    // left there.
    QWidget *shown = m_window->go(location);
    QCOMPARE(describe(shown), page);
    // A sign-in link stands over the pages of the open session.
    const bool overPages = page == QLatin1String("torvana::QrLoginPage") ||
                           page == QLatin1String("torvana::PasswordResetConfirmPage");
    // The rows "qr 32" and "qr 128" follow each other and both expect 2: a second sign-in link
    // takes the place of the first instead of piling up as a third page.
    QCOMPARE(m_window->navigator->depth(), overPages ? 2 : 1);
    // The router keeps the location as it was given, with its trailing slash, blanks, query or
    // fragment, and also for a refused link.
    QCOMPARE(m_window->router->location(), location);
    if (auto *safe = qobject_cast<SafeIncomingLinkPage *>(shown)) {
        // The card and the box inside must carry the texts of the match, so that what the user
        // reads fits the check that failed.
        QCOMPARE(safe->card()->titleLabel()->text(), safe->title());
        QCOMPARE(safe->infoBox()->titleLabel()->text(), QStringLiteral("Sicherer Zustand"));
        QCOMPARE(safe->infoBox()->messageLabel()->text(), match.invalidText);
        // The unknown path is named without its query and fragment.
        if (location.startsWith(QStringLiteral("/x")))
            QCOMPARE(safe->text(),
                     QStringLiteral("Das Ziel „/x“ ist in dieser App-Version nicht verfügbar."));
    }
}

// Covers the step before routing, in which a link from outside becomes a location or is turned
// down.
void TestAppRouter::incomingLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("location"); // "-" when the link is not followed

    // In the app's own scheme the part after "//" is parsed as a host, yet it is the first path
    // segment here: "dashboard" has to come back in front of "/kunden/5". A web link's host is
    // dropped instead.
    QTest::newRow("app link") << "torvana://dashboard/kunden/5"
                              << "/dashboard/kunden/5";
    QTest::newRow("app link without host") << "torvana:///dashboard/kunden/5"
                                           << "/dashboard/kunden/5";
    QTest::newRow("app link with fragment") << "torvana://login/qr#abc"
                                            << "/login/qr#abc";
    QTest::newRow("app link with query") << "torvana://password-reset?token=abc"
                                         << "/password-reset?token=abc";
    QTest::newRow("web link") << "https://app.torvana.at/dashboard/rechnungen/5?x=1"
                              << "/dashboard/rechnungen/5?x=1";
    // A web link without a path still needs a location, the start page.
    QTest::newRow("web link to the start") << "https://app.torvana.at"
                                           << "/";
    // A bare path is accepted, and blanks around it are removed.
    QTest::newRow("path") << "  /dashboard/rechnungen/5 "
                          << "/dashboard/rechnungen/5";
    QTest::newRow("empty") << ""
                           << "-";
    QTest::newRow("mail link") << "mailto:anna@example.at"
                               << "-";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "-";
    // Without the leading slash it is neither a path nor a link with a scheme, so it is not
    // followed.
    QTest::newRow("relative") << "dashboard/kunden"
                              << "-";
}

void TestAppRouter::incomingLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, location);
    // "-" cannot be mistaken for a location, since the ones in the table begin with a slash.
    QCOMPARE(incomingLinkLocation(link).value_or(QStringLiteral("-")), location);
}

// Three outcomes without a session: a refused link, a gate that shows the sign-in, and pages that
// stand without a gate.
void TestAppRouter::signedOutLinks_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("page");

    // A failing check shows its safe page at once, before any gate.
    QTest::newRow("bad invoice id") << "/dashboard/rechnungen/0"
                                    << "invalid:Rechnungslink ungültig";
    QTest::newRow("customer") << "/dashboard/kunden/5"
                              << "gate:auth";
    QTest::newRow("offer decision needs no session") << "/angebotsstatus/3F2504E0-4F89-41D3-9A0C-0305E82C3301"
                                                     << "torvana::PublicOfferDecisionPage";
    QTest::newRow("qr needs no session") << "/login/qr#" + token(32) << "torvana::QrLoginPage";
}

// Checks the page and also the traffic: a link opened without a session must not make the client
// ask for account data.
void TestAppRouter::signedOutLinks()
{
    QFETCH(QString, location);
    QFETCH(QString, page);
    // Declared before the window and so destroyed after it, as in the other tests that build their
    // own pair.
    ControllerRig rig;
    await(rig.controller->boot());
    RouterWindow window(*rig.controller);

    QCOMPARE(describe(window.go(location)), page);
    // Gives the event loop a turn, so that work the page queued when it was shown can run before
    // the requests are looked at.
    QTest::qWait(0);
    // Only the QR page and the offer decision talk to the service on their own, and without a session.
    const bool talks = location.startsWith(QStringLiteral("/login/qr")) ||
                       location.startsWith(QStringLiteral("/angebotsstatus/"));
    // This bounds the traffic without demanding any: an empty list passes. What was sent may go to
    // these two paths only and must carry no authorization header.
    for (const auto &request : rig.service.requests()) {
        QVERIFY(request.path == QStringLiteral("/api/auth/qr-login/redeem") ||
                request.path == QStringLiteral("/api/offers/status/3F2504E0-4F89-41D3-9A0C-0305E82C3301"));
        QVERIFY(!request.hasHeader("authorization"));
    }
    if (!talks)
        QVERIFY(rig.service.requests().isEmpty());
}

// Follows one gate through the states of a session. The same object has to change its content from
// splash to sign-in, onboarding, linked page and back to sign-in, without the link being opened
// again.
void TestAppRouter::gateFollowsTheSession()
{
    ControllerRig rig;
    // No company at first, so that the onboarding stays pending until one is served further down.
    rig.serveCompanies({});
    RouterWindow window(*rig.controller);
    auto *gate = qobject_cast<AuthenticatedLinkGate *>(window.go(QStringLiteral("/dashboard/rechnungen/3")));
    QVERIFY(gate);

    // boot() has not run yet, so the gate cannot know whether there is a session.
    QCOMPARE(gate->currentKey(), QStringLiteral("splash"));
    QVERIFY(qobject_cast<SplashScreen *>(gate->currentScreen()));

    // There is no stored session, so the end of the boot leads to the sign-in.
    await(rig.controller->boot());
    QCOMPARE(gate->currentKey(), QStringLiteral("auth"));
    QVERIFY(gate->findChild<QWidget *>(QStringLiteral("auth")));

    // A new account without a company goes through the onboarding first.
    await(rig.controller->authenticate(QJsonObject{{QStringLiteral("token"), QStringLiteral("token-1")},
                                                   {QStringLiteral("user"), ControllerRig::defaultUser()},
                                                   {QStringLiteral("onboardingRequired"), true}}));
    QVERIFY(rig.controller->onboardingPending());
    QCOMPARE(gate->currentKey(), QStringLiteral("onboarding"));

    rig.serveCompanies({company(3)});
    await(rig.controller->loadCoreData());
    QCOMPARE(describe(gate), QStringLiteral("gate:Rechnung"));

    await(rig.controller->logout(false));
    QCOMPARE(describe(gate), QStringLiteral("gate:auth"));
    // The gate is still the navigator's page after the logout, so a new sign-in could lead to the
    // linked invoice again.
    QCOMPARE(window.navigator->currentPage(), gate);
}

// The link is opened first and the session comes second. The customer must then appear inside the
// gate that is already there.
void TestAppRouter::signInShowsTheLinkedPageInPlace()
{
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    await(rig.controller->boot());
    RouterWindow window(*rig.controller);
    QWidget *gate = window.go(QStringLiteral("/dashboard/kunden/5"));
    QCOMPARE(describe(gate), QStringLiteral("gate:auth"));

    rig.signIn();

    // Checked straight after signIn() without waiting, so the gate has to react to the session
    // change at once. An equal pointer and a depth of 1 show that no page was pushed or replaced.
    QCOMPARE(window.navigator->currentPage(), gate);
    QCOMPARE(window.navigator->depth(), 1);
    QCOMPARE(describe(gate), QStringLiteral("gate:torvana::CustomerDetailPage"));
    // Being the current screen is not enough, as a screen exchanged inside a visible gate could
    // still be hidden.
    QVERIFY(qobject_cast<AuthenticatedLinkGate *>(gate)->currentScreen()->isVisible());
}

void TestAppRouter::safePagesLeadHome_data()
{
    // The button column holds an object name; it finds the button and also names the screenshot.
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("button");
    QTest::newRow("safe page") << "/dashboard/rechnungen/abc"
                               << "safe-link-home";
    QTest::newRow("framed list") << "/dashboard/kunden"
                                 << "deep-link-home";
}

// Both ways home, the text button of a refused link and the icon in the frame of a list, must end
// in the same state: root page, depth 1, location "/".
void TestAppRouter::safePagesLeadHome()
{
    QFETCH(QString, location);
    QFETCH(QString, button);
    QWidget *page = m_window->go(location);
    auto *home = page->findChild<QAbstractButton *>(button);
    QVERIFY(home);
    QVERIFY(home->isVisible());
    // The icon button has no wording to read, so its tooltip is compared; the other button is
    // compared by its text.
    if (auto *icon = qobject_cast<ShellIconButton *>(home))
        QCOMPARE(icon->toolTip(), QStringLiteral("Zur Übersicht"));
    else
        QCOMPARE(home->text(), QStringLiteral("Zur Torvana-Startseite"));

    saveScreenshot(&m_window->window, button);

    QTest::mouseClick(home, Qt::LeftButton);

    QCOMPARE(describe(m_window->navigator->currentPage()), QStringLiteral("root:home"));
    QCOMPARE(m_window->navigator->depth(), 1);
    // The router's location has to move along with the page, or it would still name the link that
    // was left.
    QCOMPARE(m_window->router->location(), QStringLiteral("/"));
}

// Besides taking pictures, this checks the layout of the refused-link page at a desktop and a
// handset width.
void TestAppRouter::safePageScreenshots()
{
    struct Shot
    {
        QString name;
        QSize size;
        QString location;
    };
    // One location has no route and the other has a bad invoice id, so the pictures show two
    // different texts.
    const QList<Shot> shots{
        {QStringLiteral("safe_link_desktop"), QSize(1280, 860), QStringLiteral("/dashboard/berichte/2024")},
        {QStringLiteral("safe_link_handset"), QSize(390, 844), QStringLiteral("/dashboard/rechnungen/abc")},
    };
    for (const Shot &shot : shots) {
        // A window for each shot, since the size is set before the window is first shown.
        RouterWindow window(*m_rig->controller, shot.size);
        auto *page = qobject_cast<SafeIncomingLinkPage *>(window.go(shot.location));
        QVERIFY(page);
        // Leaves time for the layout to settle before the card is measured.
        QTest::qWait(50);
        // The card keeps to its width and stays inside the window.
        const QRect card(page->card()->mapTo(page, QPoint(0, 0)), page->card()->size());
        // The wide window tests this limit; in the one 390 wide it is the next check, that the
        // card lies inside the page, that matters more.
        QVERIFY(card.width() <= SafeIncomingLinkPage::kMaxContentWidth);
        QVERIFY(page->rect().contains(card));
        QVERIFY(page->homeButton()->isVisible());
        // The whole text shows, wrapped, however narrow the window.
        TextLabel *message = page->infoBox()->messageLabel();
        // heightForWidth() is the height the wrapped text needs at the label's present width. A
        // lower label would cut lines off. It is tried again because a layout pass may still
        // change the width.
        QTRY_VERIFY(message->height() >= message->heightForWidth(message->width()));
        saveScreenshot(&window.window, shot.name);
    }
}

// Provides main(). The test methods defined below it still run, because Qt Test finds them through
// the class's meta-object and not by their place in the text.
QTEST_MAIN(TestAppRouter)
void TestAppRouter::linksAskPagesWithUnsavedInput_data()
{
    QTest::addColumn<bool>("leave");
    QTest::newRow("the page stays") << false;
    QTest::newRow("the page may go") << true;
}

// A page with unsaved input is asked before a link replaces it, and its answer decides both the
// page shown and what followLink() returns.
void TestAppRouter::linksAskPagesWithUnsavedInput()
{
    QFETCH(bool, leave);
    // Gives the shared window a known location, which the row where the page stays compares with
    // afterwards.
    m_window->go(QStringLiteral("/dashboard/rechnungen/abc"));
    // A QPointer turns null when its widget is deleted, which is how the test sees that the page
    // is really gone.
    QPointer<QWidget> editor = new QWidget;
    // Counts the questions, as one link must not ask the user twice.
    int asked = 0;
    auto *guard = new PageCloseGuard(editor, [] {});
    guard->setLeaveQuestion([&asked, leave] {
        ++asked;
        return answerWith(leave);
    });
    // The page needs its guard and question before it is pushed, so that it is ready when the link
    // arrives.
    pushOnto(m_window->navigator, editor);
    QCOMPARE(m_window->navigator->currentPage(), editor.data());

    std::optional<bool> followed;
    followInto(m_window->router, QStringLiteral("/"), &followed);
    // The answer comes through a coroutine and may need turns of the event loop, so it is polled.
    QTRY_VERIFY(followed.has_value());
    QCOMPARE(*followed, leave);
    QCOMPARE(asked, 1);
    if (leave) {
        QCOMPARE(describe(m_window->navigator->currentPage()), QStringLiteral("root:home"));
        // Waits, because the page may be deleted only in a later turn of the event loop.
        QTRY_VERIFY(!editor);
    } else {
        QCOMPARE(m_window->navigator->currentPage(), editor.data());
        // A link that was declined must leave no trace in the location either.
        QCOMPARE(m_window->router->location(), QStringLiteral("/dashboard/rechnungen/abc"));
        // Leads the shared window away from the test page, whose question refers to the local
        // counter, before this method ends.
        m_window->go(QStringLiteral("/"));
    }
}

void TestAppRouter::linkedPagesLeadBack_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("key");
    // Only the form of this UUID matters here; no offer is set up for it.
    const QString offerToken = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    const QStringList locations{
        "/angebotsstatus/" + offerToken,
        "/login/qr#" + token(32),
        "/password-reset?token=" + token(40),
        "/login/passwort-vergessen?resetToken=" + token(40),
        QStringLiteral("/dashboard/rechnungen"),
        QStringLiteral("/dashboard/rechnungen/neu"),
        QStringLiteral("/dashboard/rechnungen/wiederkehrend"),
        QStringLiteral("/dashboard/rechnungen/wiederkehrend/5"),
        QStringLiteral("/dashboard/mahnungen"),
        QStringLiteral("/dashboard/rechnungen/7"),
        QStringLiteral("/dashboard/angebote"),
        QStringLiteral("/dashboard/angebote/neu"),
        QStringLiteral("/dashboard/angebote/8"),
        QStringLiteral("/dashboard/kunden"),
        QStringLiteral("/dashboard/kunden/9"),
        QStringLiteral("/dashboard/profil"),
        QStringLiteral("/profile"),
    };
    // 17 locations, each with and without a session, make 34 rows. The key alternates: location 0
    // gets Esc signed in and Alt+Left signed out, location 1 the other way round.
    for (qsizetype i = 0; i < locations.size(); ++i) {
        for (const bool signedIn : {true, false}) {
            // Both keys over the table, each page with one of them.
            const QString key =
                (i + (signedIn ? 1 : 0)) % 2 ? QStringLiteral("Esc") : QStringLiteral("Alt+Left");
            // Long tokens are cut off to keep the names readable. The first 48 characters still
            // differ between all locations, so the names stay distinct.
            const QString name =
                locations.at(i).left(48) +
                (signedIn ? QStringLiteral(", signed in, ") : QStringLiteral(", signed out, ")) + key;
            QTest::newRow(qPrintable(name)) << locations.at(i) << signedIn << key;
        }
    }
}

// A page a link opened on its own stands over the client with a way back, its control and the
// keys: into the shell with a session, into the sign-in without one.
void TestAppRouter::linkedPagesLeadBack()
{
    QFETCH(QString, location);
    QFETCH(bool, signedIn);
    QFETCH(QString, key);
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    await(rig.controller->boot());
    if (signedIn)
        rig.signIn();
    RouterWindow window(*rig.controller);
    // Keyboard focus exists only in an active window; without this step
    // QApplication::focusWidget() could be null and the keys would have no target.
    window.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.window));
    // Leaving a link ends at the root view, which shows the shell or the sign-in depending on the
    // session.
    const QString landing = signedIn ? QStringLiteral("root:home") : QStringLiteral("root:auth");
    // Signed out, a gated link shows the sign-in in the page's place: no page with a control.
    const bool control = signedIn || !matchAppRoute(location).gated;

    QWidget *page = window.go(location);
    QVERIFY(page);
    // True although a link's page may be alone on the stack: going back then means the start page,
    // not a page below.
    QVERIFY(window.navigator->canGoBack());
    if (!control)
        QCOMPARE(describe(page), QStringLiteral("gate:auth"));
    // The owner opening the customer's decision page is told whose view it is.
    if (location.startsWith(QStringLiteral("/angebotsstatus/"))) {
        // Whether the note shows can depend on the page's answers from the service, so the client
        // has to be idle first.
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        bool noteShown = false;
        for (QWidget *note : page->findChildren<QWidget *>(QStringLiteral("public-offer-owner-note")))
            noteShown = noteShown || note->isVisible();
        // Checked both ways: the note must show for the signed-in owner and must not show to a
        // customer without a session.
        QCOMPARE(noteShown, signedIn);
        if (signedIn)
            saveScreenshot(&window.window, QStringLiteral("link_decision_page_signed_in"));
    }
    // Once the page has settled, the keyboard is on it (or on the question a sign-in link asks
    // over it), so the keys work without a click first.
    QVERIFY(waitUntilClientIdle(rig.controller->api()));
    // Null unless a question lies over the page. The QR link does raise one while an account is
    // open, and the focus is then expected in the question.
    ModalLayer *question = ModalLayer::topmostOf(&window.window);
    QTRY_VERIFY(holdsKeyboard(question ? question->content() : window.navigator->currentPage()));
    // The question takes Escape as its "Abbrechen" and keeps the session.
    if (key == QLatin1String("Esc") || question)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    // In the row "qr, signed in, Alt+Left" Escape is what was pressed, because of the question.
    // The landing is the same for both keys.
    QTRY_COMPARE(describe(window.navigator->currentPage()), landing);
    QCOMPARE(window.navigator->depth(), 1);
    // At the start page the way back ends; one more key press has nowhere to go.
    QVERIFY(!window.navigator->canGoBack());
    // Leaving must neither end a session nor begin one.
    QCOMPARE(rig.controller->token().has_value(), signedIn);
    // The page it leads back to has the keyboard too.
    QTRY_VERIFY(holdsKeyboard(window.navigator->currentPage()));
    if (!control)
        return;

    // Opens the same link a second time to leave it by its button. The page from before has been
    // left, so the pointer is set anew.
    page = window.go(location);
    QAbstractButton *back = nullptr;
    // An assignment on purpose, hence the double parentheses. QTRY_VERIFY evaluates it again on
    // each try, so the pointer is the one found last.
    QTRY_VERIFY((back = shownWayBack(page)));
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_COMPARE(describe(window.navigator->currentPage()), landing);
    QCOMPARE(window.navigator->depth(), 1);
}

void TestAppRouter::signInLinksStandOverThePages_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("signedIn");
    // Two kinds of link with and without a session, four rows in all. Both tokens have 40
    // characters, within the limits of either kind.
    for (const bool signedIn : {true, false}) {
        const QString who = signedIn ? QStringLiteral(", signed in") : QStringLiteral(", signed out");
        QTest::newRow(qPrintable("qr" + who)) << "/login/qr#" + token(40) << signedIn;
        QTest::newRow(qPrintable("reset" + who)) << "/password-reset?token=" + token(40) << signedIn;
    }
}

// While an account is open, a sign-in link goes over the pages the user was on, and "no" leads
// back to them as they were; signed out it replaces them as every link does.
void TestAppRouter::signInLinksStandOverThePages()
{
    QFETCH(QString, location);
    QFETCH(bool, signedIn);
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    // If the client did redeem the code it would get a plain refusal. With a session open the
    // request must not be made at all, which the count at the end checks.
    rig.service.on(
        QStringLiteral("POST"), QStringLiteral("/api/auth/qr-login/redeem"),
        StandInService::error(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")}}));
    await(rig.controller->boot());
    if (signedIn)
        rig.signIn();
    RouterWindow window(*rig.controller);
    window.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.window));
    // Held weakly to tell two outcomes apart: signed out this page must be deleted, signed in the
    // very same widget must come back, not a new one like it.
    const QPointer<QWidget> start = window.go(QStringLiteral("/"));

    window.go(location);
    QCOMPARE(window.router->location(), location);
    if (!signedIn) {
        QCOMPARE(window.navigator->depth(), 1);
        QTRY_VERIFY(!start);
        // The start page has been replaced, so there are no earlier pages to return to and the
        // rest does not apply.
        return;
    }
    QCOMPARE(window.navigator->depth(), 2);
    QCOMPARE(window.navigator->pageAt(0), start.data());
    // The QR page asks at once, so "no" is Escape on the question. The reset page shows its form
    // first and is left by its back button.
    if (location.startsWith(QStringLiteral("/login/qr"))) {
        ModalLayer *question = nullptr;
        QTRY_VERIFY((question = ModalLayer::topmostOf(&window.window)));
        // Waiting for the focus makes sure that Escape goes to the question and not to the page
        // beneath it.
        QTRY_VERIFY(holdsKeyboard(question->content()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        QAbstractButton *back = nullptr;
        QTRY_VERIFY((back = shownWayBack(window.navigator->currentPage())));
        QTest::mouseClick(back, Qt::LeftButton);
    }
    QTRY_COMPARE(window.navigator->depth(), 1);
    QCOMPARE(window.navigator->currentPage(), start.data());
    // The location returns to that of the uncovered page, possibly a little after the page itself.
    QTRY_COMPARE(window.router->location(), QStringLiteral("/"));
    // Lets requests still under way finish first, so that a late redeem would be counted too.
    QVERIFY(waitUntilClientIdle(rig.controller->api()));
    QCOMPARE(rig.count(QStringLiteral("POST"), QStringLiteral("/api/auth/qr-login/redeem")), 0);
    // The token from signIn() is unchanged, so declining has kept the open account.
    QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("token-1")));
}

#include "tst_app_router.moc"

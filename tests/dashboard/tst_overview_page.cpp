#include "core/app_controller.h"
#include "core/clock.h"
#include "dashboard/dashboard_notifications.h"
#include "dashboard/overview_cards.h"
#include "dashboard/overview_page.h"
#include "dashboard/overview_revenue_charts.h"
#include "dunning/dunning_page.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "shell/app_theme.h"
#include "support/await.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;

namespace {

// A Wednesday in June: revenue in several months, the current one highlighted.
const QDate kOverviewToday(2025, 6, 18);

// Negative offsets lie in the past: -12 gives 2025-06-06 and 6 gives 2025-06-24.
QString overviewIso(int offsetDays)
{
    return kOverviewToday.addDays(offsetDays).toString(Qt::ISODate);
}

// `dated` and `dueIn` are both days from the fixed today, not from each other: dated -40 and due
// -12 means written on 9 May and due on 6 June. A draft gets an empty invoice number. The update
// time follows the invoice date, so a later invoice is also the one changed last.
QJsonObject overviewInvoice(qint64 id, const QString &status, const QString &payment, double gross, int dated,
                            int dueIn)
{
    return QJsonObject{{"id", id},
                       {"status", status},
                       {"paymentStatus", payment},
                       {"invoiceNumber",
                        status == QLatin1String("DRAFT") ? QString() : QStringLiteral("RE-2025-%1").arg(id)},
                       {"customerName", QStringLiteral("Kunde %1").arg(id)},
                       {"currency", "EUR"},
                       {"grossAmount", gross},
                       {"invoiceDate", overviewIso(dated)},
                       {"dueDate", overviewIso(dueIn)},
                       {"updatedAt", overviewIso(dated) + QStringLiteral("T09:00:00Z")}};
}

// Paid revenue in earlier months, two overdue, two due soon, two drafts and open ones later.
QJsonArray overviewInvoices()
{
    // Other tests count on these rows. Ids 4 and 5 are 12 and 3 days overdue, 6 and 7 fall due in
    // 2 and 6 days, 9 and 10 are drafts: six tasks before any offer is added. Id 8, due in 30
    // days, adds none. The paid ones are dated 18 February, 20 March and 19 April. A changed date
    // or status here shifts the task counts expected below.
    return QJsonArray{overviewInvoice(1, "SENT", "PAID", 1800, -120, -100),
                      overviewInvoice(2, "SENT", "PAID", 2400, -90, -70),
                      overviewInvoice(3, "SENT", "PAID", 3150, -60, -40),
                      overviewInvoice(4, "SENT", "OPEN", 980, -40, -12),
                      overviewInvoice(5, "SENT", "OPEN", 1250, -30, -3),
                      overviewInvoice(6, "SENT", "OPEN", 640, -10, 2),
                      overviewInvoice(7, "SENT", "OPEN", 2200, -5, 6),
                      overviewInvoice(8, "SENT", "OPEN", 4100, -2, 30),
                      overviewInvoice(9, "DRAFT", "OPEN", 520, -1, 13),
                      overviewInvoice(10, "DRAFT", "OPEN", 760, 0, 14)};
}

// `validFor` is the number of days from today on which the offer ends, so 5 gives 2025-06-23. The
// rig's service compares that date with its 14 day limit.
QJsonObject overviewOffer(qint64 id, int validFor)
{
    return QJsonObject{{"id", id},
                       {"status", "SENT"},
                       {"offerNumber", QStringLiteral("AN-2025-%1").arg(id)},
                       {"customerName", QStringLiteral("Interessent %1").arg(id)},
                       {"currency", "EUR"},
                       {"grossAmount", 1000.0 * id},
                       {"offerDate", overviewIso(-20)},
                       {"validUntil", overviewIso(validFor)},
                       {"updatedAt", overviewIso(-3) + QStringLiteral("T10:00:00Z")}};
}

// Unlike a rig that does everything at once, this one neither signs in nor shows the page when
// built. That leaves room to set totals or hold a company first; then come signIn() and show(), in
// that order in most tests.
struct OverviewRig : ShellWindowRig
{
    // The offer list answers its validity queries by company: `activeTotals` per company id.
    explicit OverviewRig(const QJsonArray &invoices, const QJsonArray &offers,
                         const QJsonArray &companies = QJsonArray{company(1, "Huber Grafik e.U.")},
                         qint64 customers = 12)
    {
        rig.serveCompanies(companies);
        rig.serveDocuments(QStringLiteral("/api/invoices"), page(invoices));
        // The page carries at most three customers while the total names them all: 12 customers
        // give three rows and a total of 12. With 0 both are empty, which the first use test
        // needs.
        rig.serveDocuments(QStringLiteral("/api/customers"),
                           page(documents(int(std::min<qint64>(customers, 3))), customers));
        serveOffers(offers);
    }

    void serveOffers(const QJsonArray &offers)
    {
        // The offers are copied into the handler, but the totals and the held company are read
        // through `this` at each request. A test can therefore change those fields after
        // construction, and the next request sees the new values.
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/offers"),
                       [this, offers](const StandInService::Request &request) {
                           const QString validity = request.queryValue(QStringLiteral("validity"));
                           const qint64 companyId =
                               request.queryValue(QStringLiteral("companyId")).toLongLong();
                           // One document with a total of its own, because the caller wants just
                           // the count. A company without an entry in `activeTotals` gets the
                           // number of offers served.
                           if (validity == QLatin1String("ACTIVE")) {
                               StandInService::Answer answer = StandInService::json(
                                   page(documents(1), activeTotals.value(companyId, qint64(offers.size()))));
                               // A held answer stays with the service until release() is called,
                               // which lets a test decide when, or after what, it arrives.
                               if (holdCompany == companyId)
                                   answer.held();
                               return answer;
                           }
                           if (validity == QLatin1String("EXPIRING")) {
                               QJsonArray expiring;
                               qint64 total = 0;
                               for (const QJsonValue &offer : offers) {
                                   const QDate until = QDate::fromString(
                                       offer.toObject().value("validUntil").toString(), Qt::ISODate);
                                   // The limit is inclusive: an offer ending in 14 days counts and
                                   // one ending in 15 does not. Of offers ending in 5, 40 and 9
                                   // days, two remain.
                                   if (kOverviewToday.daysTo(until) > 14)
                                       continue;
                                   // Counted before the page is cut to five, so eight matching
                                   // offers give five entries and a total of 8. Moving this inside
                                   // the check below would make the total equal to the page size.
                                   ++total;
                                   if (expiring.size() < 5)
                                       expiring.append(offer);
                               }
                               StandInService::Answer answer =
                                   StandInService::json(page(expiring, expiringTotal.value_or(total)));
                               if (holdCompany == companyId)
                                   answer.held();
                               return answer;
                           }
                           // A request without one of these two validity values gets the whole
                           // list, with no limit by date.
                           return StandInService::json(page(offers));
                       });
    }

    // Separate from the constructor, so a test can also sign in without waiting and show the page
    // while a load is still running. `openDestination` is handed over here and has to be set
    // before this call if it is wanted.
    void show(QSize size)
    {
        showPage(new QWidget, size);
        overview = new OverviewPage(*rig.controller, openDestination);
        navigator->push(overview);
        QTRY_COMPARE(navigator->currentPage(), overview);
    }

    // Counts the requests the service has recorded for one validity, so a test can prove that a
    // query was not sent again.
    int offerQueries(const QString &validity) const
    {
        int count = 0;
        for (const StandInService::Request &request :
             rig.service.requests(QStringLiteral("GET"), "/api/offers")) {
            if (request.queryValue(QStringLiteral("validity")) == validity)
                ++count;
        }
        return count;
    }

    // Rebuilding can leave a hidden widget with the same name in the window, so the first visible
    // one is taken; null means none is on screen.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    QString shownText(const QString &name) const
    {
        auto *label = shown<TextLabel>(name);
        return label ? label->text() : QString();
    }

    // Set apart from the length of the offer list on purpose in the tests: 17 against three offers
    // shows that the figure comes from the service's total and not from counting a list.
    QHash<qint64, qint64> activeTotals;
    // The total the service gives for its expiring query; by default the offers that match.
    std::optional<qint64> expiringTotal;
    // The company whose validity queries are held. -1 matches nothing: the ids used here start at
    // 1, and a request without a company id reads as 0.
    qint64 holdCompany = -1;
    OpenDestination openDestination;
    // Null until show() has run.
    OverviewPage *overview = nullptr;
};

} // namespace

class OverviewPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTestLook(); }
    // Runs before each test and each data row; the due dates and the offer limit above are all
    // counted from this same day.
    void init() { Clock::setNowForTesting(QDateTime(kOverviewToday, QTime(9, 0))); }
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    // Tells a mere change signal from a finished load: the first must not send the two offer
    // queries again, the second sends each of them once.
    void offerQueriesOncePerRevision()
    {
        OverviewRig r(overviewInvoices(),
                      QJsonArray{overviewOffer(1, 5), overviewOffer(2, 40), overviewOffer(3, 9)});
        r.activeTotals.insert(1, 17);
        r.rig.signIn();
        r.show(QSize(1280, 900));
        QTRY_COMPARE(r.overview->activeOfferTotal(), std::optional<qint64>(17));
        // The offers ending in 5 and 9 days; the one ending in 40 is past the limit.
        QCOMPARE(r.overview->expiringOffers().size(), 2);
        QCOMPARE(r.offerQueries("ACTIVE"), 1);
        QCOMPARE(r.offerQueries("EXPIRING"), 1);
        // The expiring offers are listed, so five are asked for, soonest end first. For the active
        // ones a page of one is enough, since just the total is used.
        for (const StandInService::Request &request : r.rig.service.requests("GET", "/api/offers")) {
            if (request.queryValue("validity") == QLatin1String("EXPIRING")) {
                QCOMPARE(request.queryValue("size"), QStringLiteral("5"));
                QCOMPARE(request.queryValue("sort"), QStringLiteral("validUntil,asc"));
                QCOMPARE(request.queryValue("companyId"), QStringLiteral("1"));
            } else if (request.queryValue("validity") == QLatin1String("ACTIVE")) {
                QCOMPARE(request.queryValue("size"), QStringLiteral("1"));
            }
        }
        QTRY_COMPARE(r.shownText("overview-metric-value").isEmpty(), false);

        // Changes without a new load ask nothing.
        for (int i = 0; i < 3; ++i)
            emit r.rig.controller->changed();
        // That nothing happens can't be polled for. The wait gives an unwanted query time to go
        // out before the count is compared.
        QTest::qWait(100);
        QCOMPARE(r.offerQueries("ACTIVE"), 1);

        // A finished load asks once more.
        await(r.rig.controller->loadCoreData());
        QTRY_COMPARE(r.offerQueries("ACTIVE"), 2);
        QTest::qWait(100);
        // The retried check above would pass on the way to 3; comparing again after a pause shows
        // that the count stays at 2.
        QCOMPARE(r.offerQueries("ACTIVE"), 2);
        QCOMPARE(r.offerQueries("EXPIRING"), 2);
    }

    // The service's page of expiring offers holds five; the figures are the service's total of
    // that query, as the active count is, on both layouts: all the company has, also where the
    // client holds fewer of them.
    void expiringCountIsNotThePageSize_data()
    {
        // Tile and figure have different object names on the two layouts, so each row brings its
        // own. An empty `serviceTotal` leaves the rig to count the matching offers itself.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<std::optional<qint64>>("serviceTotal");
        QTest::addColumn<int>("count");
        QTest::newRow("desktop") << QSize(1280, 900) << QStringLiteral("overview-metric-offers")
                                 << QStringLiteral("overview-metric-hint") << std::optional<qint64>() << 8;
        QTest::newRow("handset") << QSize(390, 1400) << QStringLiteral("overview-kpi-offers")
                                 << QStringLiteral("overview-kpi-detail") << std::optional<qint64>() << 8;
        QTest::newRow("desktop, more than the client holds")
            << QSize(1280, 900) << QStringLiteral("overview-metric-offers")
            << QStringLiteral("overview-metric-hint") << std::optional<qint64>(23) << 23;
    }
    void expiringCountIsNotThePageSize()
    {
        QFETCH(QSize, size);
        QFETCH(QString, tile);
        QFETCH(QString, figure);
        QFETCH(std::optional<qint64>, serviceTotal);
        QFETCH(int, count);
        QJsonArray offers;
        // The offers end in 2, 3, 4, 5, 6, 7, 1 and 2 days, so all eight are within the limit. The
        // ninth, at 40 days, is there to be left out.
        for (int id = 1; id <= 8; ++id)
            offers.append(overviewOffer(id, 1 + id % 7));
        offers.append(overviewOffer(9, 40));
        OverviewRig r(overviewInvoices(), offers);
        // Must come before the sign-in and show(), so that the first expiring answer already
        // carries this total.
        r.expiringTotal = serviceTotal;
        r.rig.signIn();
        r.show(size);
        // The list really is cut at five in each row, so a figure of 8 or 23 below can't have come
        // from its length.
        QTRY_COMPARE(r.overview->expiringOffers().size(), 5);
        // Looks up tile and label on each try, since a rebuilt page would leave an earlier pointer
        // on an old tile. An empty text simply makes the retried check go round again.
        const auto offerFigure = [&r, &tile, &figure] {
            QWidget *shownTile = r.shown(tile);
            auto *label = shownTile ? shownTile->findChild<TextLabel *>(figure) : nullptr;
            return label ? label->text() : QString();
        };
        QTRY_COMPARE(offerFigure(), QString::number(count) + QStringLiteral(" laufen bald ab"));
        // Where the focus names the expiring offers, it counts them all too.
        for (TextLabel *title : r.window->findChildren<TextLabel *>("overview-focus-title")) {
            if (title->text().contains(QStringLiteral("bald ab")))
                QCOMPARE(title->text(), QString::number(count) + QStringLiteral(" Angebote laufen bald ab"));
        }
        // The notice below is built from the controller, which was served nine offers of which
        // eight end soon. The row with a service total of 23 stops here, as its number can't be
        // found in that list.
        if (serviceTotal)
            return;

        const DashboardNotificationList notices = dashboardNotifications(*r.rig.controller);
        QString bell;
        for (const DashboardNotification &notice : *notices) {
            if (notice.id == QLatin1String("expiring-offers"))
                bell = notice.title;
        }
        QCOMPARE(bell, QStringLiteral("8 Angebote laufen bald ab"));
    }

    void companySwitchDropsTheOldAnswer()
    {
        OverviewRig r(overviewInvoices(), QJsonArray{overviewOffer(1, 5)},
                      QJsonArray{company(1, "Erste"), company(2, "Zweite")});
        r.activeTotals.insert(1, 11);
        r.activeTotals.insert(2, 22);
        // Both validity queries of the first company are held, the active and the expiring one,
        // which makes the two held answers awaited below.
        r.holdCompany = 1;
        r.rig.signIn();
        r.show(QSize(1280, 900));
        QTRY_COMPARE(r.rig.service.heldCount(), 2);

        // Affects new requests only: the second company is answered at once, while the two answers
        // already held stay back until release().
        r.holdCompany = -1;
        await(r.rig.controller->setSelectedCompany(2));
        QTRY_COMPARE(r.overview->activeOfferTotal(), std::optional<qint64>(22));
        // The first company's answer arrives late and changes nothing.
        r.rig.service.release();
        // Leaves time for the late answer of 11 to be handled. If it were taken for the selected
        // company, the total would fall from 22 to 11.
        QTest::qWait(200);
        QCOMPARE(r.overview->activeOfferTotal(), std::optional<qint64>(22));
        // One query per company; the late answer did not set off a further one.
        QCOMPARE(r.offerQueries("ACTIVE"), 2);
    }

    void failedLoadIsNotRetriedByItself()
    {
        OverviewRig r({}, {});
        // Replaces the company answer the rig's constructor had set up, so the load during sign-in
        // fails.
        r.rig.service.on("GET", "/api/companies", StandInService::error(503));
        // The failing load may surface as an exception from await(). It is part of the setup and
        // is swallowed, so that the test can go on to what the page makes of it.
        try {
            await(r.rig.controller->authenticate(
                QJsonObject{{"token", "token-1"}, {"user", ControllerRig::defaultUser()}}));
        } catch (...) {
        }
        QTRY_VERIFY(!r.rig.controller->loading());
        // The sign-in has already asked for companies, so the page's own load is measured against
        // this count and not against zero.
        const int before = r.rig.count("GET", "/api/companies");
        r.show(QSize(420, 860));
        // One load after the first frame, then nothing more.
        QTRY_COMPARE(r.rig.count("GET", "/api/companies"), before + 1);
        QTRY_COMPARE(r.overview->state(), OverviewPage::State::error);
        // Long enough for a page that retried by itself to send another request, which the next
        // line would catch.
        QTest::qWait(300);
        QCOMPARE(r.rig.count("GET", "/api/companies"), before + 1);
        // The offer queries belong to a company, and none was loaded.
        QCOMPARE(r.offerQueries("ACTIVE"), 0);
        QVERIFY(r.shown<DataListError>("overview-error"));
        saveScreenshot(r.window.get(), QStringLiteral("overview-error"));

        // The retry loads again; with the service back the dashboard appears.
        r.rig.serveCompanies(QJsonArray{company(1)});
        QTest::mouseClick(r.shown<DataListError>("overview-error")->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(r.overview->state(), OverviewPage::State::firstUse);
        // The retry asks for the offer figures, and so does the new revision.
        QTRY_COMPARE(r.offerQueries("ACTIVE"), 2);
    }

    // Holds the company answer to keep the page in its loading state for as long as the checks
    // need, then lets an empty list through.
    void loadingThenNoCompany()
    {
        OverviewRig r({}, {}, QJsonArray{});
        r.rig.service.on("GET", "/api/companies", StandInService::json(page({})).held());
        // Not awaited: the load can't finish while the company answer is held, so waiting here
        // would block until release(), which comes later in this same function.
        r.rig.controller->authenticate(
            QJsonObject{{"token", "token-1"}, {"user", ControllerRig::defaultUser()}});
        QTRY_VERIFY(r.rig.controller->loading());
        r.show(QSize(1280, 860));
        QCOMPARE(r.overview->state(), OverviewPage::State::loading);
        QTRY_COMPARE(r.rig.service.heldCount(), 1);
        // Accepts a skeleton that exists in the window but isn't visible yet, since the page may
        // have been pushed a moment ago.
        QVERIFY(r.shown<DataListSkeleton>(QString()) || r.window->findChild<DataListSkeleton *>());
        r.rig.service.release();
        QTRY_COMPARE(r.overview->state(), OverviewPage::State::noCompany);
        QTRY_VERIFY(r.shown("overview-no-company"));
        // On desktop the sections follow with empty figures, without the invoice button.
        QTRY_VERIFY(r.shown("overview-quick-actions"));
        // Both controls need a company to write for, so they must be missing although the quick
        // actions are shown.
        QVERIFY(!r.shown("overview-create-invoice"));
        QVERIFY(!r.shown("overview-quick-angebot"));
    }

    void firstUseGuide_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("shot");
        QTest::newRow("handset") << QSize(400, 860) << QStringLiteral("overview-first-use-handset");
        QTest::newRow("desktop") << QSize(1280, 860) << QStringLiteral("overview-first-use-desktop");
    }

    void firstUseGuide()
    {
        QFETCH(QSize, size);
        QFETCH(QString, shot);
        // One company but 0 customers: the first of the three steps is done, the second is the
        // open one, and the third waits for it.
        OverviewRig r({}, {}, QJsonArray{company(1)}, 0);
        r.rig.signIn(QJsonObject{{"id", 7}, {"firstName", "Anna"}});
        r.show(size);
        QTRY_COMPARE(r.overview->state(), OverviewPage::State::firstUse);
        QTRY_VERIFY(r.shown("first-use-guide"));
        QTRY_COMPARE(r.shownText("overview-greeting-title"), QStringLiteral("Guten Tag, Anna"));
        QCOMPARE(r.shownText("overview-greeting-subtitle"),
                 QStringLiteral("Starte mit dem nächsten Schritt."));
        QCOMPARE(r.shownText("first-use-count"), QStringLiteral("1 von 3 erledigt"));
        QVERIFY(!r.shown("overview-create-invoice"));
        // The one action offered is that of the second step, in line with "1 von 3 erledigt".
        auto *action = r.shown<QPushButton>("first-use-action");
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Kunde anlegen"));
        // Step 3 is locked: grey title, no action.
        auto *third = r.shown<FirstUseStepRow>("first-use-step-3");
        QVERIFY(third && !third->actionControl());
        QCOMPARE(third->titleLabel()->textColor(), colors::muted);
        // The step sits side by side from a window width of 560, so the handset row at 400 stacks
        // and the desktop row at 1280 does not.
        QCOMPARE(r.shown<FirstUseStepRow>("first-use-step-2")->isSideBySide(), size.width() >= 560);
        saveScreenshot(r.window.get(), shot);
    }

    // The widths lie on both sides of two limits. 1280 and 950 give the desktop build, 860 and 400
    // the other. 950 is desktop, yet its content can't reach 980, so its cards stack and the tiles
    // take two columns.
    void dashboardLayouts_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("shot");
        QTest::newRow("desktop") << QSize(1280, 1000) << QStringLiteral("overview-desktop");
        QTest::newRow("middle") << QSize(950, 1100) << QStringLiteral("overview-middle");
        QTest::newRow("tablet") << QSize(860, 1800) << QStringLiteral("overview-tablet");
        QTest::newRow("handset") << QSize(400, 2600) << QStringLiteral("overview-handset");
    }

    void dashboardLayouts()
    {
        QFETCH(QSize, size);
        QFETCH(QString, shot);
        OverviewRig r(overviewInvoices(),
                      QJsonArray{overviewOffer(1, 5), overviewOffer(2, 40), overviewOffer(3, 9)});
        r.activeTotals.insert(1, 3);
        r.rig.signIn(QJsonObject{{"id", 7}, {"firstName", "Katharina"}});
        r.show(size);
        QTRY_COMPARE(r.overview->state(), OverviewPage::State::dashboard);
        // The optional is empty until the active answer has arrived, so this waits for a value and
        // not for a particular number.
        QTRY_VERIFY(r.overview->activeOfferTotal());
        const bool desktop = size.width() >= 900;
        QTRY_COMPARE(r.overview->isDesktopBuild(), desktop);
        QTRY_COMPARE(r.shownText("overview-greeting-title"), QStringLiteral("Guten Tag, Katharina"));
        const QString date = QStringLiteral("Mittwoch, 18.06.2025");
        // The smaller layouts add the company's name to the date; on desktop the line is the date
        // alone.
        QTRY_COMPARE(r.shownText("overview-greeting-subtitle"),
                     desktop ? date : date + QStringLiteral(" · Huber Grafik e.U."));
        QCOMPARE(bool(r.shown("overview-create-invoice")), desktop);
        if (desktop) {
            QVERIFY(r.shown("overview-metric-invoices"));
            QTRY_VERIFY(r.shown("overview-revenue-card"));
            QVERIFY(r.shown<MonthlyRevenueChart>("overview-monthly-chart"));
            // Ten invoices: 2 overdue, 2 due this week, 2 drafts plus 2 expiring offers → 8 tasks.
            // The expiring offers come with the offer list's own answer, which may arrive later.
            const auto moreText = [&r] {
                auto *more = r.shown<Card>("overview-panel-button");
                return more ? more->accessibleName() : QString();
            };
            // Eight tasks less the five rows shown leave three. Before the offer answer arrives
            // there are just the six invoice tasks and the text names fewer, which is why it is
            // read anew on each try.
            QTRY_COMPARE(moreText(), QStringLiteral("3 weitere anzeigen"));
            // Hidden widgets count here too, so five also means that no rows of an earlier build
            // are left in the window.
            QCOMPARE(r.window->findChildren<DashboardTaskRow *>().size(), 5);
            auto *split = r.window->findChild<QWidget *>("overview-desktop-split");
            QVERIFY(split);
            // Side by side from 980 of content width.
            auto *revenue = r.shown("overview-revenue-card");
            auto *tasks = r.shown("overview-tasks");
            // The cards may have different parents, so both positions are mapped to the window
            // first. Equal heights mean side by side. The split's width is read again on each try,
            // because a scroll bar can still change it.
            QTRY_COMPARE(revenue->mapTo(r.window.get(), QPoint()).y() ==
                             tasks->mapTo(r.window.get(), QPoint()).y(),
                         split->width() >= 980);
            QTRY_COMPARE(r.shown<OverviewTileGrid>("overview-tile-grid")->columns(),
                         split->width() >= 980 ? 4 : 2);
        } else {
            QTRY_COMPARE(r.window->findChildren<OverviewKpiTile *>().size(), 4);
            // The column count is tested against the grid's own width, which is less than the
            // window's by the margins around it.
            auto *grid = r.shown<OverviewTileGrid>("overview-tile-grid");
            QVERIFY(grid);
            QCOMPARE(grid->columns(), grid->width() >= 700 ? 4 : 2);
            QVERIFY(r.shown("overview-focus-card"));
            QVERIFY(r.shown("overview-expected-payments"));
            auto *chartCard = r.shown<OverviewRevenueChartCard>("overview-revenue-chart-card");
            QVERIFY(chartCard && chartCard->chart());
            QVERIFY(
                chartCard->summary().startsWith(QStringLiteral("Umsatz 2025 nach Monat, bezahlt und offen. "
                                                               "Stärkster Monat: ")));
            // The chart is painted, so its text for screen readers has to carry the same summary
            // the card gives.
            QCOMPARE(chartCard->chart()->accessibleName(), chartCard->summary());
            QVERIFY(r.shown("overview-section-header"));
            // Invoice 10 is dated today, the latest of the ten, so it belongs among the recent
            // ones.
            QVERIFY(r.shown("overview-recent-invoice-10"));
        }
        QTest::qWait(100);
        saveScreenshot(r.window.get(), shot);
    }

    // A long key figure is drawn smaller to fit its tile, never cut with "…".
    void longKeyFiguresShrinkToFit()
    {
        QJsonObject large = overviewInvoice(1, "SENT", "OPEN", 12345678.9, -5, 20);
        // insert() replaces the value already stored under this key, so the invoice has CHF in
        // place of EUR. That makes the figure 17 characters long, with the currency in front.
        large.insert("currency", "CHF");
        OverviewRig r(QJsonArray{large}, QJsonArray{});
        r.rig.signIn();
        r.show(QSize(360, 1400));
        QTRY_COMPARE(r.overview->state(), OverviewPage::State::dashboard);
        auto *tile = r.shown<OverviewKpiTile>("overview-kpi-invoices");
        QTRY_VERIFY(tile);
        TextLabel *value = tile->findChild<TextLabel *>("overview-kpi-value");
        QCOMPARE(value->text(), QStringLiteral("CHF 12.345.678,90"));
        // Retried because the factor depends on the width the layout gives the label. Below 1
        // shows that the text really was too wide at full size, so the checks that follow are not
        // passed by a figure that fitted anyway.
        QTRY_VERIFY(value->shrinkFactor() < 1);
        QVERIFY(!value->isElided());
        QVERIFY(value->geometry().right() <= tile->contentsRect().right());
        QTest::qWait(50);
        saveScreenshot(r.window.get(), QStringLiteral("overview-handset-long-figure"));
    }

    // The revenue card's head: title and paid amount beside the total while both fit, the
    // total under them when not; nothing of either is cut.
    void revenueHeadWrapsOnNarrowWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("wide") << 720 << false;
        QTest::newRow("narrow") << 330 << true;
    }
    void revenueHeadWrapsOnNarrowWidths()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        // Built by hand and given straight to the card, with no rig or controller. Both amounts
        // are long, so the head has to choose between one line and two at the widths of the data
        // rows.
        DashboardRevenue revenue;
        revenue.year = 2025;
        revenue.currency = QStringLiteral("EUR");
        revenue.monthlyGross[5] = 1234567.89;
        revenue.totalGross = 1234567.89;
        revenue.paidGross = 987654.32;
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *card = new OverviewRevenueCard(revenue);
        column->addWidget(card);
        // The stretch takes up the spare height of the 600 pixel host, so the card keeps its
        // natural height and isn't pulled tall.
        column->addStretch(1);
        host.resize(width, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *title = card->findChild<TextLabel *>("overview-revenue-title");
        auto *paid = card->findChild<TextLabel *>("overview-revenue-paid");
        auto *total = card->findChild<TextLabel *>("overview-revenue-total");
        // Both positions are mapped to the card, as the labels may sit in different containers. A
        // total that starts lower than the paid amount counts as stacked.
        QTRY_COMPARE(total->mapTo(card, QPoint()).y() > paid->mapTo(card, QPoint()).y(), stacked);
        QVERIFY(!title->isElided());
        QVERIFY(!paid->isElided());
        QVERIFY(!total->isElided());
        // The mapped point is one past the label's last pixel, while QRect::right() is the last
        // pixel inside the rectangle. The + 1 makes a label that ends exactly at the edge pass.
        QVERIFY(total->mapTo(card, QPoint(total->width(), 0)).x() <= card->contentsRect().right() + 1);
        saveScreenshot(&host, QStringLiteral("overview-revenue-head-") + QString::number(width));
    }

    // Axis labels keep their one size; what does not fit in their box is cut with "…".
    void chartAxisLabelsAreCutNotShrunk()
    {
        QList<double> values(12, 0.0);
        // One large month sets the scale of the axis, so its top label is a long amount with the
        // currency.
        values[2] = 1500000;
        MonthlyRevenueChart chart(values, QStringLiteral("CHF"), 2);
        chart.resize(640, 240);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // The labels are those of a real paint, so at least one has to have happened before they
        // are read.
        QTRY_VERIFY(chart.paintCount() > 0);
        const QStringList labels = chart.drawnAxisLabels();
        QCOMPARE(labels.size(), 3);
        // The last label is the one that must be cut; on failure the message lists all of them.
        QVERIFY2(labels.last().endsWith(QStringLiteral("…")), qPrintable(labels.join('|')));
        saveScreenshot(&chart, QStringLiteral("overview-monthly-chart-long-axis"));
    }

    // The page is rebuilt or restyled while another page covers it; shown again, every task row
    // keeps at least its minimum height and none lies over another.
    // The first dashboard after loading shows what needs doing at once; its key figures and
    // revenue follow its first paint. Under a page the overview paints nothing, so they wait.
    void figuresFollowTheFirstPaint()
    {
        OverviewRig r(overviewInvoices(), QJsonArray{overviewOffer(1, 5)});
        // With this answer held, the controller is still loading when the page is shown, and the
        // dashboard can be made to appear for the first time while the page is covered.
        r.rig.service.on("GET", "/api/companies",
                         StandInService::json(page({company(1, "Huber Grafik e.U.")})).held());
        // Holds the offer answers as well. The dashboard must come up from the invoices alone,
        // without waiting for them.
        r.holdCompany = 1;
        r.rig.controller->authenticate(
            QJsonObject{{"token", "token-1"}, {"user", ControllerRig::defaultUser()}});
        r.show(QSize(1280, 860));
        QTRY_COMPARE(r.rig.service.heldCount(), 1);
        auto *cover = new QWidget;
        // The cover goes on before the answer is released. The other way round, the overview could
        // paint its dashboard first and the figures would already be there.
        r.navigator->push(cover);
        QTRY_VERIFY(!r.overview->isVisible());
        r.rig.service.release();
        QTRY_COMPARE(r.overview->state(), OverviewPage::State::dashboard);
        // findChildren() is used in place of shown(), since nothing on a covered page is visible.
        // The six invoice tasks are enough to fill the five rows without any offers.
        QCOMPARE(r.window->findChildren<DashboardTaskRow *>().size(), 5);
        QCOMPARE(r.window->findChildren<QWidget *>("overview-figure-placeholder").size(), 5);
        // The real cards must not exist yet, not merely be hidden behind the placeholders.
        QVERIFY(!r.window->findChild<OverviewRevenueCard *>());
        QVERIFY(!r.window->findChild<OverviewMetricTile *>());

        // Uncovering the page gives it its first paint as a dashboard, and that is what lets the
        // figures follow.
        r.navigator->pop();
        QTRY_VERIFY(r.shown("overview-revenue-card"));
        QTRY_VERIFY(r.shown("overview-metric-invoices"));
        QVERIFY(!r.shown("overview-figure-placeholder"));
        // The first release() let go of the company answer alone. The offer queries came after it
        // and are still held, so a second call is needed for the active total to arrive.
        r.rig.service.release();
        QTRY_VERIFY(r.overview->activeOfferTotal());
    }

    void tasksKeepTheirHeightAfterAPageOverTheOverview_data()
    {
        // `covered` says when the change happens: under the other page and finished before coming
        // back, or right after the overview is shown again. `reload` and `restyle` say what the
        // change is.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("reload");
        QTest::addColumn<bool>("restyle");
        // 1034: the content is 980 wide without a scroll bar and narrower with one.
        QTest::newRow("covered, reload and restyle") << 1280 << true << true << true;
        QTest::newRow("shown, reload") << 1280 << false << true << false;
        QTest::newRow("shown, restyle") << 1280 << false << false << true;
        QTest::newRow("shown, reload and restyle") << 1280 << false << true << true;
        QTest::newRow("shown at the split's width, reload and restyle") << 1034 << false << true << true;
    }

    void tasksKeepTheirHeightAfterAPageOverTheOverview()
    {
        QFETCH(int, width);
        QFETCH(bool, covered);
        QFETCH(bool, reload);
        QFETCH(bool, restyle);
        // Puts the test look back even when a check below leaves the function early. It is
        // declared before the rig, so it runs after the rig and its window are gone.
        const auto plainLook = qScopeGuard([] { applyTestLook(); });
        OverviewRig r(overviewInvoices(),
                      QJsonArray{overviewOffer(1, 5), overviewOffer(2, 40), overviewOffer(3, 9)});
        r.rig.signIn();
        r.show(QSize(width, 860));
        QTRY_COMPARE(r.overview->state(), OverviewPage::State::dashboard);
        QTRY_VERIFY(r.overview->activeOfferTotal());
        QTRY_COMPARE(r.window->findChildren<DashboardTaskRow *>().size(), 5);
        QTest::qWait(50);

        auto *cover = new QWidget;
        r.navigator->push(cover);
        QTRY_COMPARE(r.navigator->currentPage(), cover);
        QTRY_VERIFY(!r.overview->isVisible());
        // The load is started but not awaited, so in the uncovered rows the loop below can watch
        // the page while the load runs and the builds change over.
        auto change = [&] {
            if (reload)
                r.rig.controller->loadCoreData(CoreLoadOptions());
            if (restyle) {
                TorvanaBrandTheme brand;
                brand.primary = QColor(0x0B, 0x6E, 0x4F);
                brand.soft = QColor(0xD5, 0xEA, 0xE3);
                brand.dark = QColor(0x08, 0x52, 0x3B);
                brand.accent = QColor(0x0B, 0x6E, 0x4F);
                applyTorvanaTheme(buildTorvanaTheme(brand));
            }
        };
        // Under the cover the change is completed first, so coming back meets a page that was
        // rebuilt or restyled without being on screen.
        if (covered) {
            change();
            QTRY_VERIFY(!r.rig.controller->loading());
            QTest::qWait(50);
        }
        r.navigator->pop();
        if (!covered)
            change();
        // Takes visible rows alone, as a replaced build can still have hidden ones in the window.
        // Sorting from top to bottom lets the next check compare neighbours.
        auto visibleRows = [&r] {
            QList<DashboardTaskRow *> rows;
            for (DashboardTaskRow *row : r.window->findChildren<DashboardTaskRow *>()) {
                if (row->isVisible())
                    rows.append(row);
            }
            std::sort(rows.begin(), rows.end(),
                      [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
            return rows;
        };
        // Whenever the rows are on screen, between two turns of the event loop, they are laid
        // out: a picture or a paint at that moment shows them whole.
        auto rowsLaidOut = [&r](const QList<DashboardTaskRow *> &rows) {
            for (int i = 0; i < rows.size(); ++i) {
                if (rows.at(i)->height() < std::max(60, rows.at(i)->minimumSizeHint().height()))
                    return false;
                if (i > 0 && rows.at(i)->y() < rows.at(i - 1)->geometry().bottom() + 1)
                    return false;
            }
            auto *tasks = r.shown("overview-tasks");
            auto *quick = r.shown("overview-quick-actions");
            return tasks && quick && tasks->height() >= tasks->minimumSizeHint().height() &&
                   quick->mapTo(r.window.get(), QPoint()).y() >=
                       tasks->mapTo(r.window.get(), QPoint(0, tasks->height())).y();
        };
        // Taken after the change has been started. With a reload, the page counts as settled once
        // one more expiring query than this has gone out.
        const int offerLoads = r.offerQueries(QStringLiteral("EXPIRING"));
        int turns = 0;
        int shownTurns = 0;
        QTimer tick; // wakes the loop below while nothing else happens
        tick.start(20);
        QElapsedTimer clock;
        clock.start();
        std::optional<qint64> settledAt;
        // Watches for 400 ms after the page has settled, to catch a late relayout: settled at 700
        // ms, it runs to 1100. Ten seconds is the limit if it never settles.
        while (clock.elapsed() < 10000 && (!settledAt || clock.elapsed() - *settledAt < 400)) {
            // Handles one batch of events and returns, so the checks below look at the page after
            // each turn and not just at the end. Waiting with QTest::qWait() would skip over a bad
            // state that lasts for one turn.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ++turns;
            // The page is never empty while one build replaces the other.
            QVERIFY2(r.navigator->currentPage() != r.overview || r.shown("overview-body"),
                     qPrintable(QStringLiteral("no overview shown after %1 turns").arg(turns)));
            const QList<DashboardTaskRow *> rows = visibleRows();
            // A different number of rows means that the builds are changing over or the page is
            // not on screen, and such a turn isn't judged.
            if (rows.size() == 5) {
                ++shownTurns;
                if (!rowsLaidOut(rows)) {
                    saveScreenshot(r.window.get(), QStringLiteral("overview-after-cover"));
                    QFAIL(qPrintable(QStringLiteral("task rows squeezed after %1 turns").arg(turns)));
                }
            }
            const bool done = r.navigator->currentPage() == r.overview && !r.rig.controller->loading() &&
                              (!reload || r.offerQueries(QStringLiteral("EXPIRING")) > offerLoads);
            // Set once and not taken back if a new load starts afterwards, so the page and the
            // loading state are checked again after the loop.
            if (done && !settledAt)
                settledAt = clock.elapsed();
        }
        // Without this the test could pass with no turn in which the five rows were on screen and
        // measured.
        QVERIFY(shownTurns > 0);
        QCOMPARE(r.navigator->currentPage(), r.overview);
        QVERIFY(!r.rig.controller->loading());
        saveScreenshot(r.window.get(), QStringLiteral("overview-after-cover"));
    }

    void overdueFocusOpensDunningAndReloads()
    {
        // Two overdue invoices and no offers. At a width of 420 the page has its focus card, whose
        // rows can be clicked.
        OverviewRig r(overviewInvoices(), QJsonArray{});
        r.rig.signIn();
        r.show(QSize(420, 900));
        QTRY_VERIFY(r.shown("overview-focus-card"));
        QList<OverviewFocusRow *> rows;
        for (OverviewFocusRow *row : r.window->findChildren<OverviewFocusRow *>()) {
            if (row->isVisible())
                rows.append(row);
        }
        QVERIFY(!rows.isEmpty());
        // The overdue invoices lead the focus, so the first row is the one that opens the dunning
        // page.
        QVERIFY(rows.first()->accessibleName().endsWith(QStringLiteral("Mahnen")));
        // Read just before leaving, so that the load on coming back can be told from those before.
        // The companies request stands for one whole load.
        const int loads = r.rig.count("GET", "/api/companies");
        QTest::mouseClick(rows.first(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<DunningPage *>(r.navigator->currentPage()));
        QTest::qWait(100);
        r.navigator->pop();
        QTRY_COMPARE(r.navigator->currentPage(), r.overview);
        // Invoices may have changed on the dunning page, so coming back loads the data once more.
        QTRY_COMPARE(r.rig.count("GET", "/api/companies"), loads + 1);
    }

    void largeTextStacksTheFocusRow()
    {
        // Set before the page is built, so the first layout already uses it. cleanup() brings it
        // back to 1.
        DisplaySettings::instance().setTextScale(2.0);
        OverviewRig r(overviewInvoices(), QJsonArray{});
        r.rig.signIn();
        r.show(QSize(400, 2400));
        QTRY_VERIFY(r.shown("overview-focus-card"));
        auto *row = r.window->findChild<OverviewFocusRow *>();
        QTRY_VERIFY(!row->isSideBySide());
        // At normal text size the same grid has two or four columns; doubled text leaves room for
        // one.
        QTRY_COMPARE(r.shown<OverviewTileGrid>("overview-tile-grid")->columns(), 1);
        saveScreenshot(r.window.get(), QStringLiteral("overview-handset-large-text"));
    }
};

QTEST_MAIN(OverviewPageTest)
#include "tst_overview_page.moc"

#include "core/clock.h"
#include "core/keyed_request.h"
#include "kit/confirm_dialog.h"
#include "kit/data_list_error.h"
#include "kit/empty_state.h"
#include "kit/feedback.h"
#include "kit/info_box.h"
#include "kit/snack_messenger.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "recurring/recurring_api.h"
#include "recurring/recurring_invoice_detail_page.h"
#include "recurring/recurring_invoice_list_page.h"
#include "support/await.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kGet = QStringLiteral("GET");
const QString kRecurringPagesPut = QStringLiteral("PUT");
const QString kDelete = QStringLiteral("DELETE");
const QString kList = QStringLiteral("/api/recurring-invoices");
// The 7 here matches the id in runningSeries and the id showDetail opens. The sub-routes /invoices
// and /active are built by appending to this path.
const QString kSeven = QStringLiteral("/api/recurring-invoices/7");

// An active monthly series of company 1, the company PagesRig signs in with. The blanks around the
// customer name are deliberate input: the list test expects "Muster GmbH · 1 Rechnung" without
// them. The null endDate is what the detail page shows as "Unbefristet".
QJsonObject runningSeries()
{
    return {{"id", 7},
            {"companyId", 1},
            {"name", "Wartung Musterhaus"},
            {"interval", "MONTHLY"},
            {"intervalCount", 1},
            {"startDate", "2026-01-15"},
            {"endDate", QJsonValue::Null},
            {"nextRunDate", "2026-03-15"},
            {"mode", "SEND"},
            {"active", true},
            {"version", 3},
            {"generatedInvoiceCount", 1},
            {"template", QJsonObject{{"customerName", " Muster GmbH "},
                                     {"customerEmail", "office@muster.at"},
                                     {"grossAmount", 120}}}};
}

// An ended series that still says active: true. What marks it as ended is the empty nextRunDate,
// so the expected pill "Beendet" shows that the state isn't read from the active flag alone. It
// also has no endDate, no gross amount and no e-mail, which exercises missing fields.
QJsonObject endedSeries()
{
    return {{"id", 8},
            {"companyId", 1},
            {"name", "Logo-Lizenz"},
            {"interval", "YEARLY"},
            {"intervalCount", 1},
            {"startDate", "2024-02-01"},
            {"nextRunDate", ""},
            {"mode", "DRAFT"},
            {"active", true},
            {"version", 1},
            {"generatedInvoiceCount", 0},
            {"template", QJsonObject{{"customerName", "Holz AG"}}}};
}

// One sent invoice with a number and one draft without number, due date or currency. The detail
// page is expected to name the first "RE-2026-0031" and the second "Rechnungsentwurf".
QJsonArray seriesInvoices()
{
    return {QJsonObject{{"id", 501},
                        {"invoiceNumber", "RE-2026-0031"},
                        {"grossAmount", 120},
                        {"currency", "EUR"},
                        {"invoiceDate", "2026-02-15"},
                        {"dueDate", "2026-03-01"},
                        {"status", "SENT"},
                        {"paymentStatus", "OPEN"}},
            QJsonObject{{"id", 502},
                        {"grossAmount", 120},
                        {"invoiceDate", "2026-01-15"},
                        {"status", "DRAFT"},
                        {"paymentStatus", "OPEN"}}};
}

// Collects whole label texts, so a contains() on the result matches a complete label and not a
// part of one. Visibility is taken relative to root: a label hidden inside root is left out, even
// though root itself need not be on screen.
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    for (TextLabel *label : root->findChildren<TextLabel *>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

struct PagesRig : ShellWindowRig
{
    explicit PagesRig(bool withCompany = true)
    {
        // Companies are served before signing in, so that the sign-in already finds them. With
        // false the account has no company at all, which is the state
        // listWithoutCompanyAsksNothing needs.
        rig.serveCompanies(withCompany ? QJsonArray{company(1, QStringLiteral("Tischlerei Holz"))}
                                       : QJsonArray());
        rig.signIn();
    }

    void showList(QSize size = QSize(1280, 860))
    {
        // A plain widget is the bottom page and the list is pushed over it. Snacks are connected
        // before the push, so a notice raised while the page opens is collected too.
        showPage(new QWidget, size);
        snacksFrom();
        list = new RecurringInvoiceListPage(*rig.controller);
        navigator->push(list);
    }

    void showDetail(QSize size = QSize(1280, 860))
    {
        showPage(new QWidget, size);
        snacksFrom();
        // The id is fixed, so a fixture served for this page must sit under kSeven.
        detail = new RecurringInvoiceDetailPage(*rig.controller, 7);
        // A fresh, empty optional for each page shown. It stays empty while the page is open and
        // is filled when the page closes; a page closed without a value would still fill it, with
        // an invalid QVariant.
        result = std::make_shared<std::optional<QVariant>>();
        pushDetail(navigator, detail, result);
    }

    // Waits for the pushed page to close and stores what it was closed with. It is static and
    // takes the shared pointer by value, so the suspended coroutine owns its share of the result
    // and doesn't reach into the rig after showDetail has returned.
    static QCoro::Task<void> pushDetail(Navigator *navigator, QWidget *page,
                                        std::shared_ptr<std::optional<QVariant>> result)
    {
        const QVariant value = co_await navigator->push(page);
        *result = value;
    }

    void snacksFrom()
    {
        // The window is the context object, so the connection ends with the window. Messages are
        // appended in order and not cleared, so later checks in a test see the earlier ones as
        // well.
        QObject::connect(SnackMessenger::of(window.get()), &SnackMessenger::noticeShown, window.get(),
                         [this](const AppNotice &notice) { snacks << notice.message; });
    }

    // Returns the first visible widget of that name, or null. Hidden ones are passed over because
    // a page covered by another can still be in the window, so null means "not on screen" rather
    // than "doesn't exist". Tests use this to check that a button is absent.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    void press(const QString &name) const
    {
        QWidget *target = shown(name);
        // QVERIFY2 returns from this helper only. The test is marked as failed, but the calling
        // test function carries on with its next line.
        QVERIFY2(target && target->isEnabled(), qPrintable(name));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // The dialog on screen, or null. Tests poll this both for a dialog to open and for it to be
    // gone, hence the visibility check instead of mere existence.
    ConfirmDialog *confirm() const
    {
        for (ConfirmDialog *candidate : window->findChildren<ConfirmDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    QStringList snacks;
    RecurringInvoiceListPage *list = nullptr;
    RecurringInvoiceDetailPage *detail = nullptr;
    std::shared_ptr<std::optional<QVariant>> result;
};

// Answers the two loads of the detail page: the series itself and its invoices. The series can be
// replaced, but it is served under id 7 whatever its own id says.
void serveDetail(StandInService &service, const QJsonObject &series = runningSeries())
{
    service.on(kGet, kSeven, StandInService::json(series));
    service.on(kGet, kSeven + QStringLiteral("/invoices"), StandInService::json(page(seriesInvoices())));
}

// A series list's stand-in that holds the series it lists: a change on the service shows in the
// next load of the list, and only there.
struct HeldSeries
{
    // The handlers capture this, so the object must stay at its address, neither copied nor moved,
    // while requests can arrive. Constructing it already answers the list route; creates and
    // changes are answered once serveCreate and serveChanges are called.
    explicit HeldSeries(StandInService &service) : service(service)
    {
        held = {runningSeries()};
        service.on(kGet, kList, [this](const StandInService::Request &) {
            QJsonArray listed;
            // Built anew for each request from the current held, so a change made between two
            // loads shows in the second one. as_const keeps the range loop from detaching the
            // list.
            for (const QJsonObject &series : std::as_const(held))
                listed.append(series);
            return StandInService::json(page(listed));
        });
    }

    enum class Answered { atOnce, lost, late };

    // Stores a new series and answers at once, loses the answer, or holds it back until released.
    void serveCreate(Answered answered)
    {
        service.on(POST, kList, [this, answered](const StandInService::Request &request) {
            // Based on the ended series, so its nextRunDate is empty and the list shows it as
            // "Beendet". Id 9 keeps it apart from 7 and 8, and the name comes from the request,
            // which shows that the body arrived.
            QJsonObject created = endedSeries();
            created.insert("id", 9);
            created.insert("name", request.json().toObject().value("name"));
            // Stored before the kind of answer is chosen. With a lost or late answer the service
            // therefore has the series already, while the client can't know it yet.
            held.append(created);
            if (answered == Answered::lost)
                return StandInService::dropped();
            StandInService::Answer answer = StandInService::json(created, 201);
            return answered == Answered::late ? answer.held() : answer;
        });
    }

    void serveChanges()
    {
        // The changes work on held[0], the running series: created ones are appended behind it, so
        // its place is stable until it is deleted. The version sent along isn't checked or raised
        // here.
        service.on(kRecurringPagesPut, kSeven + QStringLiteral("/active"),
                   [this](const StandInService::Request &request) {
                       held[0].insert("active", request.json().toObject().value("active"));
                       return StandInService::json(held[0]);
                   });
        service.on(kRecurringPagesPut, kSeven, [this](const StandInService::Request &request) {
            // The request body replaces the series whole, so it has to carry every field the list
            // shows. Clearing nextRunDate makes any such update end the series, whatever endDate
            // says.
            held[0] = request.json().toObject();
            held[0].insert("nextRunDate", "");
            return StandInService::json(held[0]);
        });
        service.on(kDelete, kSeven, [this](const StandInService::Request &) {
            // Needs a series to be left, as removeFirst requires a list that isn't empty. Deleting
            // the sole series makes the next load an empty page.
            held.removeFirst();
            return StandInService::empty();
        });
    }

    StandInService &service;
    QList<QJsonObject> held;
};

// What the list shows of each series: its name and its state.
QStringList listedSeries(QWidget *list)
{
    QStringList shown;
    if (!list)
        return shown;
    for (QWidget *card :
         list->findChildren<QWidget *>(QStringLiteral("recurring-series-card"), Qt::FindDirectChildrenOnly))
        shown << card->accessibleName() + QStringLiteral(": ") + card->findChild<StatusPill *>()->label();
    return shown;
}

enum class SeriesChange { created, paused, ended, archived, createdAnswerLost, createdAnswerInSight };

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class RecurringPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook();
        // Friday morning, 13 March 2026. Against it the running series' next date, 15 March, reads
        // "in 2 Tagen"; with the real clock that text would change daily.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 13), QTime(9, 0)));
    }

    void listShowsEverySeries_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1280, 860);
        QTest::newRow("handset") << QSize(390, 844);
    }

    void listShowsEverySeries()
    {
        QFETCH(QSize, size);
        PagesRig s;
        s.rig.service.on(kGet, kList, StandInService::json(page({runningSeries(), endedSeries()})));
        s.showList(size);
        QTRY_VERIFY(s.shown(QStringLiteral("recurring-list")));
        // The list must ask for the signed-in company's series, here company 1.
        QCOMPARE(s.rig.service.requests(kGet, kList).first().queryValue("companyId"), QStringLiteral("1"));
        const QList<QWidget *> cards = s.shown(QStringLiteral("recurring-list"))
                                           ->findChildren<QWidget *>(QStringLiteral("recurring-series-card"),
                                                                     Qt::FindDirectChildrenOnly);
        // Looked up among direct children, so a nested widget of the same name wouldn't be counted
        // as a card.
        QCOMPARE(cards.size(), 2);
        const QStringList first = shownTexts(cards.at(0));
        QVERIFY2(first.contains("Wartung Musterhaus") && first.contains("€ 120,00"),
                 qPrintable(first.join('|')));
        QVERIFY(first.contains("Muster GmbH · 1 Rechnung"));
        QVERIFY(first.contains("Monatlich · Sofort versenden"));
        // The next run date 2026-03-15 less the pinned day 2026-03-13 gives the two days.
        QVERIFY(first.contains("Nächste Rechnung: 15.03.2026 · in 2 Tagen"));
        QCOMPARE(cards.at(0)->findChild<StatusPill *>()->label(), QStringLiteral("Aktiv"));
        const QStringList second = shownTexts(cards.at(1));
        QVERIFY2(second.contains("Logo-Lizenz") && second.contains("Holz AG · 0 Rechnungen"),
                 qPrintable(second.join('|')));
        QVERIFY(second.contains("Jährlich · Entwurf erstellen"));
        // The empty nextRunDate takes the place of a date line here, and gives the pill "Beendet"
        // below although the fixture is active.
        QVERIFY(second.contains("Keine weitere Rechnung"));
        QCOMPARE(cards.at(1)->findChild<StatusPill *>()->label(), QStringLiteral("Beendet"));
        // Ended series are grey #667085.
        QCOMPARE(cards.at(1)->findChild<StatusPill *>()->tone().dot, QColor(0x66, 0x70, 0x85));
        QVERIFY(s.shown(QStringLiteral("recurring-create"))->isEnabled());
        saveScreenshot(s.window.get(), QStringLiteral("recurring-list-") + QTest::currentDataTag());
    }

    void listWithoutCompanyAsksNothing()
    {
        PagesRig s(false);
        s.showList();
        // There is no event to wait for when nothing should be sent, so a stray request gets 100
        // ms to appear before the count is checked.
        QTest::qWait(100);
        QVERIFY(shownTexts(s.window.get()).contains("Kein Unternehmen"));
        QVERIFY(!s.shown(QStringLiteral("recurring-create")));
        QCOMPARE(s.rig.count(kGet, kList), 0);
    }

    // A failed first load offers a retry; an empty answer shows the empty state.
    void listFailureRetriesToEmpty()
    {
        PagesRig s;
        // Answers are used in order: the first load fails with 500, and the retry gets an empty
        // page.
        s.rig.service.onSequence(kGet, kList,
                                 {StandInService::error(500), StandInService::json(page(QJsonArray()))});
        s.showList();
        DataListError *failure = nullptr;
        // The assignment sits inside the condition because QTRY_VERIFY evaluates it again on each
        // try; the error widget may not exist yet on the first one.
        QTRY_VERIFY((failure = s.window->findChild<DataListError *>()) && failure->isVisible());
        QCOMPARE(failure->messageLabel()->text(),
                 QStringLiteral("Wiederkehrende Rechnungen konnten nicht geladen werden."));
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(shownTexts(s.window.get()).contains("Noch keine wiederkehrenden Rechnungen"));
    }

    void detailShowsTheSeries_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1280, 860);
        QTest::newRow("handset") << QSize(390, 844);
    }

    void detailShowsTheSeries()
    {
        QFETCH(QSize, size);
        PagesRig s;
        serveDetail(s.rig.service);
        s.showDetail(size);
        QTRY_VERIFY(s.shown(QStringLiteral("recurring-status-card")));
        const QStringList texts = shownTexts(s.window.get());
        // Each expected text must equal a whole label. "1 Rechnung erstellt" follows
        // generatedInvoiceCount, not the two invoices served. The dates after "Danach" are the
        // next run of 15 March moved on by one, two and three monthly steps: 15 April, 15 May and
        // 15 June.
        for (const char *expected :
             {"1 Rechnung erstellt", "15.03.2026", "in 2 Tagen · wird automatisch versendet", "Danach",
              "15.04.2026 · 15.05.2026 · 15.06.2026", "Monatlich", "15.01.2026", "Unbefristet",
              "Sofort versenden", "€ 120,00 je Rechnung", "Erstellte Rechnungen", "RE-2026-0031",
              "Rechnungsentwurf"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(s.shown(QStringLiteral("recurring-edit-schedule")));
        QVERIFY(s.shown(QStringLiteral("recurring-archive")));
        QCOMPARE(s.shown<QPushButton>(QStringLiteral("recurring-toggle"))->text(),
                 QStringLiteral("Pausieren"));
        saveScreenshot(s.window.get(), QStringLiteral("recurring-detail-") + QTest::currentDataTag());
    }

    // A series created, paused, ended or archived on another page shows in the list when it is in
    // front again, without F5 and with one load: also when the create's answer was lost (the
    // service may have made it), and when its answer lands while the list is in front.
    void listFollowsSeriesChangedElsewhere_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("shown");
        const QString running = QStringLiteral("Wartung Musterhaus: Aktiv");
        const QString created = QStringLiteral("Serie von woanders: Beendet");
        QTest::newRow("created") << int(SeriesChange::created) << QStringList{running, created};
        QTest::newRow("paused") << int(SeriesChange::paused)
                                << QStringList{QStringLiteral("Wartung Musterhaus: Pausiert")};
        QTest::newRow("ended") << int(SeriesChange::ended)
                               << QStringList{QStringLiteral("Wartung Musterhaus: Beendet")};
        // The one series is gone, so no line is expected.
        QTest::newRow("archived") << int(SeriesChange::archived) << QStringList();
        QTest::newRow("created, answer lost")
            << int(SeriesChange::createdAnswerLost) << QStringList{running, created};
        QTest::newRow("created, answer lands with the list in front")
            << int(SeriesChange::createdAnswerInSight) << QStringList{running, created};
    }

    void listFollowsSeriesChangedElsewhere()
    {
        QFETCH(int, change);
        QFETCH(QStringList, shown);
        PagesRig s;
        HeldSeries service(s.rig.service);
        service.serveChanges();
        s.showList();
        QTRY_VERIFY(s.shown(QStringLiteral("recurring-list")));
        QCOMPARE(listedSeries(s.shown(QStringLiteral("recurring-list"))),
                 QStringList{QStringLiteral("Wartung Musterhaus: Aktiv")});
        // The baseline: one load so far. The final count of 2 then stands for exactly one reload.
        QCOMPARE(s.rig.count(kGet, kList), 1);

        // Another page over the list makes the change through the area's own calls.
        auto *other = new QWidget;
        s.navigator->push(other);
        // The list has to be covered before the change is made; otherwise the test wouldn't show
        // that coming back to the front triggers the load.
        QTRY_VERIFY(other->isVisible() && !s.list->isVisible());
        AppController &controller = *s.rig.controller;
        const QJsonObject body{{"name", "Serie von woanders"}};
        // Not a coroutine itself: it hands back the task of createRecurringInvoice. The request is
        // kept under a name built from "woanders", and the lost-answer case looks it up by the
        // same name.
        const auto create = [&] {
            return createRecurringInvoice(
                controller, keptRequest(controller, keptSeriesCreationName(std::nullopt, "woanders")), body);
        };
        // Holds the create that is still under way across the pop back to the list. It stays empty
        // in the other cases, which finish their call before going back.
        std::optional<QCoro::Task<QJsonValue>> landing;
        switch (SeriesChange(change)) {
        case SeriesChange::created:
            service.serveCreate(HeldSeries::Answered::atOnce);
            await(create());
            break;
        case SeriesChange::paused:
            await(setRecurringInvoiceActive(controller, 7, false, 3));
            break;
        case SeriesChange::ended: {
            QJsonObject ended = runningSeries();
            ended.insert("endDate", "2026-03-01");
            await(updateRecurringInvoice(controller, 7, ended));
            break;
        }
        case SeriesChange::archived:
            await(archiveRecurringInvoice(controller, 7, 3));
            break;
        case SeriesChange::createdAnswerLost: {
            service.serveCreate(HeldSeries::Answered::lost);
            bool lost = false;
            try {
                await(create());
            } catch (...) {
                lost = true;
            }
            QVERIFY(lost);
            // The dropped answer reaches the caller as an exception, yet the request must still be
            // found under its name and be held, since its outcome is open.
            const KeyedRequestPtr kept =
                findKeptRequest(controller, keptSeriesCreationName(std::nullopt, "woanders"));
            QVERIFY(kept && kept->isHeld());
            break;
        }
        case SeriesChange::createdAnswerInSight:
            service.serveCreate(HeldSeries::Answered::late);
            landing.emplace(create());
            // Once an answer is held, the handler has run and the series is stored. Going back
            // before that point would test a different order.
            QTRY_COMPARE(s.rig.service.heldCount(), 1);
            break;
        }
        QVERIFY(s.navigator->pop());
        QTRY_VERIFY(s.list->isVisible());
        if (landing) {
            // Back in front before the answer: nothing moved yet, then the answer lands.
            QTest::qWait(50);
            // Coming to the front alone doesn't reload here, although the service has the new
            // series already. The load is due when the released answer lands.
            QCOMPARE(s.rig.count(kGet, kList), 1);
            s.rig.service.release();
        }
        QTRY_COMPARE(listedSeries(s.shown(QStringLiteral("recurring-list"))), shown);
        // Leaves time for a surplus load to show up, so the count proves one reload and not merely
        // at least one.
        QTest::qWait(50);
        QCOMPARE(s.rig.count(kGet, kList), 2);
    }

    // Another company's series, a missing one and an ended one.
    void detailStates()
    {
        PagesRig s;
        QJsonObject foreign = runningSeries();
        // The service does answer, but the series belongs to company 2 while company 1 is signed
        // in. The page must treat it as not found and offer no editing.
        foreign.insert("companyId", 2);
        serveDetail(s.rig.service, foreign);
        s.showDetail();
        QTRY_VERIFY(shownTexts(s.window.get()).contains("Nicht gefunden"));
        QVERIFY(!s.shown(QStringLiteral("recurring-edit-template")));

        PagesRig t;
        QJsonObject ended = endedSeries();
        // The fixture has id 8, while the page opens 7.
        ended.insert("id", 7);
        serveDetail(t.rig.service, ended);
        t.showDetail();
        QTRY_VERIFY(t.shown(QStringLiteral("recurring-status-card")));
        QVERIFY(shownTexts(t.window.get()).contains("Keine weitere"));
        QVERIFY(!shownTexts(t.window.get()).contains("Danach"));
        // An ended series can't be paused or resumed, but its template can still be edited and the
        // series archived.
        QVERIFY(!t.shown(QStringLiteral("recurring-toggle")));
        QVERIFY(t.shown(QStringLiteral("recurring-edit-template")));
        QVERIFY(t.shown(QStringLiteral("recurring-archive")));
    }

    // Pausing asks first, sends the new state with the version, and reloads; a stale version
    // is reported and the series stays as shown.
    void pauseSendsTheStateAndVersion()
    {
        PagesRig s;
        serveDetail(s.rig.service);
        // The first change sent is refused as stale with 409, the second succeeds. The cancelled
        // dialog sends nothing and so uses up no answer.
        s.rig.service.onSequence(kRecurringPagesPut, kSeven + QStringLiteral("/active"),
                                 {StandInService::error(409, QJsonObject{{"message", "Veraltet."}}),
                                  StandInService::json(runningSeries())});
        s.showDetail();
        QTRY_VERIFY(s.shown(QStringLiteral("recurring-toggle")));

        s.press(QStringLiteral("recurring-toggle"));
        ConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = s.confirm()));
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        // The dialog must be gone before the next press, or the following wait could pick up the
        // old one.
        QTRY_VERIFY(!s.confirm());
        QCOMPARE(s.rig.count(kRecurringPagesPut, kSeven + QStringLiteral("/active")), 0);

        s.press(QStringLiteral("recurring-toggle"));
        QTRY_VERIFY((confirm = s.confirm()));
        QCOMPARE(
            confirm->messageLabel()->text(),
            QStringLiteral("Bis zum Fortsetzen werden keine neuen Abrechnungen gestartet. Bereits begonnene "
                           "Versandvorgänge können noch abgeschlossen werden."));
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        // The page shows its own wording for a conflict, not the "Veraltet." from the answer.
        QTRY_COMPARE(s.snacks, QStringList{"Der Server enthält bereits einen neueren Stand."});
        const QJsonObject body =
            s.rig.service.requests(kRecurringPagesPut, kSeven + QStringLiteral("/active"))
                .first()
                .json()
                .toObject();
        QCOMPARE(body, (QJsonObject{{"active", false}, {"version", 3}}));
        // Still the one load from opening the page: a refused change doesn't reload, so version 3
        // stays in place.
        QCOMPARE(s.rig.count(kGet, kSeven), 1);
        QCOMPARE(s.detail->series()->value("version").toInt(), 3);

        s.press(QStringLiteral("recurring-toggle"));
        QTRY_VERIFY((confirm = s.confirm()));
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        // The accepted change brings the second load.
        QTRY_COMPARE(s.rig.count(kGet, kSeven), 2);
    }

    // Archiving sends the version and closes the page with true; a failure re-enables the page.
    void archiveClosesThePage()
    {
        PagesRig s;
        serveDetail(s.rig.service);
        s.rig.service.onSequence(kDelete, kSeven, {StandInService::error(500), StandInService::empty()});
        s.showDetail();
        QTRY_VERIFY(s.shown(QStringLiteral("recurring-archive")));
        s.press(QStringLiteral("recurring-archive"));
        ConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = s.confirm()));
        QCOMPARE(confirm->tone(), ConfirmDialogTone::danger);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(s.snacks.size(), 1);
        // Waits until the button is back and enabled after the failed delete, since press()
        // demands an enabled target for the second attempt.
        QTRY_VERIFY(s.shown(QStringLiteral("recurring-archive")) &&
                    s.shown(QStringLiteral("recurring-archive"))->isEnabled());
        QVERIFY(s.shown(QStringLiteral("recurring-edit-template"))->isEnabled());
        // The version goes in the query string here, whereas pausing sends it in the body.
        QCOMPARE(s.rig.service.requests(kDelete, kSeven).first().queryValue("version"), QStringLiteral("3"));

        s.press(QStringLiteral("recurring-archive"));
        QTRY_VERIFY((confirm = s.confirm()));
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(s.result->has_value());
        QCOMPARE(s.result->value(), QVariant(true));
        // last() can be read because the failure's message is already in the list. The limit is
        // raised above QTRY_COMPARE's default of five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(s.snacks.last(), QStringLiteral("Rechnungsvorlage wurde archiviert."),
                                  8000);
    }

    // The bar's own width, divided by the text scale, decides from 300 on; enlarged text
    // stacks the buttons earlier.
    void bottomBarStacksByTheBarsWidth_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        // The rule is width / scale < 300 stacks: 540 / 2.0 = 270 does, 480 / 1.5 = 320 doesn't.
        // 450 / 1.5 is exactly 300 and stays side by side, so the limit itself counts as wide
        // enough, while 448 / 1.5 is about 298.7 and stacks.
        QTest::newRow("large text, 540 counts 270") << 2.0 << 540 << true;
        QTest::newRow("bar 480 counts 320") << 1.5 << 480 << false;
        QTest::newRow("bar 450 counts 300") << 1.5 << 450 << false;
        QTest::newRow("bar 448 counts 298") << 1.5 << 448 << true;
    }
    void bottomBarStacksByTheBarsWidth()
    {
        QFETCH(double, scale);
        QFETCH(int, width);
        QFETCH(bool, stacked);
        // Set before the rig is built, so the page is laid out at this scale from the start. The
        // setting is shared by the whole process.
        DisplaySettings::instance().setTextScale(scale);
        PagesRig s;
        serveDetail(s.rig.service);
        s.showDetail(QSize(width, 860));
        QTRY_VERIFY(s.shown(QStringLiteral("recurring-toggle")));
        QWidget *edit = s.shown(QStringLiteral("recurring-edit-template"));
        QWidget *toggle = s.shown(QStringLiteral("recurring-toggle"));
        QCOMPARE(edit->window()->width(), width);
        // The bar spans the full window, which is what lets the rows give a window width and mean
        // the bar's.
        QCOMPARE(s.detail->findChild<QWidget *>(QStringLiteral("billing-bottom-bar"))->width(), width);
        if (stacked) {
            // Stacked, the edit button lies above the toggle and both have the same width. Side by
            // side, the toggle is on the left.
            QTRY_VERIFY(edit->y() < toggle->y());
            QCOMPARE(edit->width(), toggle->width());
        } else {
            QTRY_VERIFY(edit->y() == toggle->y());
            QVERIFY(toggle->x() < edit->x());
        }
        // Puts the shared scale back for later tests. At 1.0 the narrowest row still counts 448,
        // so the open page must move the buttons side by side without being shown again.
        DisplaySettings::instance().setTextScale(1.0);
        QTRY_VERIFY(edit->y() == toggle->y());
    }
};

// Supplies main() with the application object the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(RecurringPagesTest)
#include "tst_recurring_pages.moc"

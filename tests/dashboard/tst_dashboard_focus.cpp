/*
 * Checks how invoices and offers become two lists for a dashboard: focus items, which sum up a
 * group of documents in a title and a detail line, and tasks, which stand for one document each.
 * The free functions under test take plain lists of JSON objects, some of them already narrowed
 * down to expiring offers. The helpers count due dates from the same constant day that Clock is
 * pinned to before each test, so offsets in the input and days in the expected texts agree.
 */
#include "core/clock.h"
#include "core/formatting.h"
#include "dashboard/dashboard_focus.h"
#include "support/json_fixture.h"

#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Written-out dates below, such as 2025-03-23 for nine days on, depend on this day too and have to
// move with it.
const QDate kFocusToday(2025, 3, 14);

QString focusIso(int offsetDays)
{
    return kFocusToday.addDays(offsetDays).toString(Qt::ISODate);
}

// An issued, unpaid invoice due in `dueIn` days.
QJsonObject focusDue(qint64 id, int dueIn, double gross = 10, const QString &number = QString())
{
    QJsonObject invoice{{"id", id},
                        {"status", "SENT"},
                        {"paymentStatus", "OPEN"},
                        {"grossAmount", gross},
                        {"dueDate", focusIso(dueIn)},
                        {"customerName", "Huber"}};
    // An empty number gives R- and the id, so R-1 in an expected text is the invoice with id 1.
    invoice.insert("invoiceNumber", number.isEmpty() ? QStringLiteral("R-%1").arg(id) : number);
    return invoice;
}

// Works on a copy and returns it, so calls can be nested to set several keys, and a base object
// shared by several rows stays unchanged.
QJsonObject focusWith(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

QStringList focusTitles(const QList<DashboardFocus> &focus)
{
    QStringList titles;
    for (const DashboardFocus &item : focus)
        titles.append(item.title);
    return titles;
}

} // namespace

class DashboardFocusTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setNowForTesting(QDateTime(kFocusToday, QTime(9, 0))); }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void nothingToDo()
    {
        QVERIFY(buildDashboardFocus({}, {}, {}).isEmpty());
        QVERIFY(buildDashboardTasks({}, {}).isEmpty());
    }

    // The invoices are listed in the reverse of the expected order, so the order of the items has
    // to come from their kinds. Invoice 1 is two days overdue, 3 has a bounced e-mail, 4 is due in
    // two days and 5 is a draft. Invoice 3 is paid, so it appears for its bounce alone.
    void focusKindsInOrder()
    {
        const QList<QJsonObject> invoices{
            focusWith(focusDue(5, 20), "status", "DRAFT"),
            focusDue(4, 2),
            focusWith(focusWith(focusDue(3, 30), "paymentStatus", "PAID"), "latestEmailDelivery",
                      QJsonObject{{"status", "BOUNCED"}}),
            focusDue(1, -2),
        };
        const QList<QJsonObject> offers{
            json(R"({"id":9,"offerNumber":"A-9","latestEmailDelivery":{"status":"BOUNCED"}})")};
        const QList<QJsonObject> expiring{json(R"({"id":8,"offerNumber":"A-8","validUntil":"2025-03-20"})")};

        // The expiring offers come before the loaded offers here. Both lists have the same type,
        // so swapping them would still compile.
        const QList<DashboardFocus> focus = buildDashboardFocus(invoices, expiring, offers);
        QCOMPARE(focus.size(), 6);
        const QList<DashboardFocusKind> kinds{
            DashboardFocusKind::overdueInvoices,    DashboardFocusKind::bouncedInvoiceEmails,
            DashboardFocusKind::bouncedOfferEmails, DashboardFocusKind::dueInvoices,
            DashboardFocusKind::draftInvoices,      DashboardFocusKind::expiringOffers};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(focus.at(i).kind, kinds.at(i));
        // The extra brackets keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(focusTitles(focus), (QStringList{"1 Rechnung überfällig", "E-Mail nicht zugestellt",
                                                  "E-Mail nicht zugestellt", "1 Rechnung bald fällig",
                                                  "1 Rechnungsentwurf offen", "1 Angebot läuft bald ab"}));
        QCOMPARE(focus.at(0).detail, formatMoney(10) + " · seit 2 Tagen");
        QCOMPARE(focus.at(0).documentId, std::optional<qint64>(1));
        // A paid invoice's bounce still counts.
        QCOMPARE(focus.at(1).detail, QStringLiteral("R-3"));
        QCOMPARE(focus.at(1).documentId, std::optional<qint64>(3));
        QCOMPARE(focus.at(2).detail, QStringLiteral("A-9"));
        QCOMPARE(focus.at(3).detail, formatMoney(10) + " · fällig in 2 Tagen");
        QCOMPARE(focus.at(4).detail, QStringLiteral("Zuletzt für Huber"));
        QCOMPARE(focus.at(5).detail, QStringLiteral("A-8 gilt bis 20.03.2025"));
        QCOMPARE(focus.at(5).documentId, std::optional<qint64>(8));
    }

    // The overview's page of expiring offers holds five; the service's total of that query is
    // the figure, and before it answered the loaded offers count.
    void expiringFocusCountsEveryOffer_data()
    {
        QTest::addColumn<bool>("companyList");
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::addColumn<int>("count");
        // A typed empty optional, because the value streamed into a row must have the column's
        // type, and std::nullopt has a type of its own.
        const std::optional<qint64> none;
        QTest::newRow("total above the loaded offers") << true << std::optional<qint64>(23) << 23;
        // The total wins even over a larger number of loaded offers, here 6 against 8.
        QTest::newRow("total below the loaded offers") << true << std::optional<qint64>(6) << 6;
        QTest::newRow("total never below the page") << false << std::optional<qint64>(2) << 5;
        QTest::newRow("no total: the loaded offers") << true << none << 8;
        QTest::newRow("no total, first page only: the page") << false << none << 5;
    }

    void expiringFocusCountsEveryOffer()
    {
        QFETCH(bool, companyList);
        QFETCH(std::optional<qint64>, total);
        QFETCH(int, count);
        QList<QJsonObject> offers;
        // The offsets id % 7 are 1 to 6, then 0 and 1, so all eight offers expire within a week
        // and count as expiring.
        for (int id = 1; id <= 8; ++id)
            offers.append(QJsonObject{{"id", id},
                                      {"status", "SENT"},
                                      {"offerNumber", QStringLiteral("A-%1").arg(id)},
                                      {"validUntil", focusIso(id % 7)}});
        const QList<QJsonObject> page = offers.mid(0, 5);
        const QList<QJsonObject> loaded = companyList ? offers : QList<QJsonObject>();
        // The count takes the loaded offers first and the page second, while buildDashboardFocus()
        // below takes the page first.
        QCOMPARE(dashboardExpiringOfferCount(loaded, page, total), count);
        const QList<DashboardFocus> focus = buildDashboardFocus({}, page, loaded, total);
        QCOMPARE(focusTitles(focus), QStringList{QString::number(count) + " Angebote laufen bald ab"});
    }

    // Amounts add up, and the detail names the most urgent document whatever its position: -1 and
    // -4 give 20 and four days, 5 and 2 give 20 and two days. An invoice due today or tomorrow
    // gets a word instead of a number, and one due on the eighth day is not yet soon.
    void focusCountsAndDetails_data()
    {
        QTest::addColumn<QList<int>>("dueIn");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("lastDetail");
        QTest::addColumn<bool>("singleId");
        const QString twenty = formatMoney(20);
        const QString ten = formatMoney(10);
        QTest::newRow("two overdue") << QList<int>{-1, -4} << QStringList{"2 Rechnungen überfällig"}
                                     << twenty + " · älteste seit 4 Tagen" << false;
        QTest::newRow("due today") << QList<int>{0} << QStringList{"1 Rechnung bald fällig"}
                                   << ten + " · heute fällig" << true;
        QTest::newRow("due tomorrow")
            << QList<int>{1} << QStringList{"1 Rechnung bald fällig"} << ten + " · morgen fällig" << true;
        QTest::newRow("two due, nearest first") << QList<int>{5, 2} << QStringList{"2 Rechnungen bald fällig"}
                                                << twenty + " · nächste fällig in 2 Tagen" << false;
        QTest::newRow("due in 8 days is neither") << QList<int>{8} << QStringList() << QString() << false;
    }
    void focusCountsAndDetails()
    {
        QFETCH(QList<int>, dueIn);
        QFETCH(QStringList, titles);
        QFETCH(QString, lastDetail);
        QFETCH(bool, singleId);
        QList<QJsonObject> invoices;
        for (int i = 0; i < dueIn.size(); ++i)
            invoices.append(focusDue(i + 1, dueIn.at(i)));
        const QList<DashboardFocus> focus = buildDashboardFocus(invoices, {}, {});
        QCOMPARE(focusTitles(focus), titles);
        // The row with 8 days expects no items, so there is no last() to look at and its detail
        // and id flag are not compared.
        if (!focus.isEmpty()) {
            QCOMPARE(focus.last().detail, lastDetail);
            // The id is set when the item stands for one document and empty when it sums up two.
            QCOMPARE(focus.last().documentId.has_value(), singleId);
        }
    }

    void neverOverdueOrDue()
    {
        // Paid, draft, cancelled, credit note, no due date, and an "OVERDUE" status without a date.
        const QList<QJsonObject> invoices{
            focusWith(focusDue(1, -3), "paymentStatus", "PAID"),
            focusWith(focusDue(2, -3), "status", "DRAFT"),
            focusWith(focusDue(3, -3), "status", "CANCELLED"),
            focusWith(focusDue(4, -3), "documentType", "CREDIT_NOTE"),
            focusWith(focusDue(5, 0), "dueDate", "  "),
            json(R"({"id":6,"status":"SENT","paymentStatus":"OVERDUE","overdueDays":4})"),
        };
        // The draft's due date is three days past, yet it counts as a draft and not as overdue.
        // Invoice 6 has overdueDays but no dueDate, which is not enough here.
        const QList<DashboardFocus> focus = buildDashboardFocus(invoices, {}, {});
        QCOMPARE(focusTitles(focus), QStringList{"1 Rechnungsentwurf offen"});
        const QList<DashboardTask> tasks = buildDashboardTasks(invoices, {});
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.at(0).tone, DashboardTaskTone::neutral);
    }

    // lifecycleStatus decides where it is present, whatever effectiveStatus says, so invoice 1 is
    // a draft and 2 is not. Invoice 3 has none and goes by its status. It comes first because its
    // invoiceDate is newer, 5 against 1 March.
    void draftsGoByLifecycle()
    {
        const QList<QJsonObject> invoices{
            json(R"({"id":1,"lifecycleStatus":"DRAFT","effectiveStatus":"SENT","invoiceDate":"2025-03-01"})"),
            json(R"({"id":2,"lifecycleStatus":"SENT","effectiveStatus":"DRAFT"})"),
            json(R"({"id":3,"status":"DRAFT","invoiceDate":"2025-03-05"})"),
        };
        const QList<QJsonObject> drafts = dashboardDraftInvoices(invoices);
        QCOMPARE(drafts.size(), 2);
        QCOMPARE(drafts.at(0).value("id").toInt(), 3);
        QCOMPARE(drafts.at(1).value("id").toInt(), 1);
    }

    // Overdue invoices come first, then those due soon, expiring offers and drafts, although the
    // draft leads the input. A task shows its own document's amount in that document's currency,
    // so the 12.5 stays in CHF.
    void tasksInOrderWithTexts()
    {
        const QList<QJsonObject> invoices{
            json(R"({"id":7,"status":"DRAFT","grossAmount":5,"customerName":"Maier"})"),
            focusWith(focusDue(2, 3, 12.5), "currency", "CHF"),
            focusDue(1, -1, 99),
        };
        const QList<QJsonObject> expiring{json(R"({"id":9,"offerNumber":"A-9","validUntil":"2025-03-23"})")};
        const QList<DashboardTask> tasks = buildDashboardTasks(invoices, expiring);
        QCOMPARE(tasks.size(), 4);
        QCOMPARE(tasks.at(0).subtitle, QStringLiteral("Seit 1 Tag überfällig"));
        QCOMPARE(tasks.at(0).tone, DashboardTaskTone::error);
        // Number and customer are joined when both are there; the offer below has no customer and
        // shows its number alone.
        QCOMPARE(tasks.at(0).title, QStringLiteral("R-1 · Huber"));
        QCOMPARE(tasks.at(0).amount, formatMoney(99));
        QCOMPARE(tasks.at(0).documentId, qint64(1));
        QCOMPARE(tasks.at(1).subtitle, QStringLiteral("Fällig in 3 Tagen"));
        QCOMPARE(tasks.at(1).tone, DashboardTaskTone::warning);
        QCOMPARE(tasks.at(1).amount, formatMoney(12.5, "CHF"));
        QCOMPARE(tasks.at(2).kind, DashboardTaskKind::offer);
        QCOMPARE(tasks.at(2).subtitle, QStringLiteral("Läuft in 9 Tagen ab"));
        QCOMPARE(tasks.at(2).tone, DashboardTaskTone::primary);
        QCOMPARE(tasks.at(2).title, QStringLiteral("A-9"));
        QCOMPARE(tasks.at(3).subtitle, QStringLiteral("Entwurf – noch nicht finalisiert"));
        QCOMPARE(tasks.at(3).tone, DashboardTaskTone::neutral);
        // Without a number the customer stands alone.
        QCOMPARE(tasks.at(3).title, QStringLiteral("Maier"));
    }

    // A partly paid receivable shows what is still owed: its open amount, else gross minus paid.
    void partlyPaidTasksShowWhatIsOwed_data()
    {
        QTest::addColumn<QJsonObject>("invoice");
        QTest::addColumn<double>("owed");
        // The base has neither openAmount nor paidAmount, so each of the two rows using it adds
        // just the key it tests. In the second, 2142 - 711.4 gives 1430.6.
        const QJsonObject partly = focusWith(focusDue(1, -4, 2142), "paymentStatus", "PARTIALLY_PAID");
        QTest::newRow("open amount") << focusWith(partly, "openAmount", 1430.6) << 1430.6;
        QTest::newRow("gross minus paid") << focusWith(partly, "paidAmount", 711.4) << 1430.6;
        QTest::newRow("due soon") << focusWith(focusWith(focusDue(2, 2, 500), "paidAmount", 120),
                                               "paymentStatus", "PARTIALLY_PAID")
                                  << 380.0;
    }
    void partlyPaidTasksShowWhatIsOwed()
    {
        QFETCH(QJsonObject, invoice);
        QFETCH(double, owed);
        const QList<DashboardTask> tasks = buildDashboardTasks({invoice}, {});
        QCOMPARE(tasks.size(), 1);
        // Comparing formatted texts keeps a tiny binary remainder of the subtraction from failing
        // the test.
        QCOMPARE(tasks.first().amount, formatMoney(owed));
    }

    // The two texts part ways for past dates: the invoice counts the days overdue, while the offer
    // still reads as expiring today. Offers are taken as handed in, so picking those that have not
    // yet expired is up to the caller.
    void taskSubtitles_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("invoiceText");
        QTest::addColumn<QString>("offerText");
        QTest::newRow("today") << 0 << "Heute fällig"
                               << "Läuft heute ab";
        QTest::newRow("tomorrow") << 1 << "Morgen fällig"
                                  << "Läuft morgen ab";
        QTest::newRow("in 7 days") << 7 << "Fällig in 7 Tagen"
                                   << "Läuft in 7 Tagen ab";
        QTest::newRow("yesterday") << -1 << "Seit 1 Tag überfällig"
                                   << "Läuft heute ab";
        QTest::newRow("ten days ago") << -10 << "Seit 10 Tagen überfällig"
                                      << "Läuft heute ab";
    }
    void taskSubtitles()
    {
        QFETCH(int, days);
        QFETCH(QString, invoiceText);
        QFETCH(QString, offerText);
        const QList<QJsonObject> expiring{QJsonObject{{"id", 3}, {"validUntil", focusIso(days)}}};
        // In each row the invoice is overdue or due within seven days, so it comes before the
        // offer and the indexes below hold.
        const QList<DashboardTask> tasks = buildDashboardTasks({focusDue(1, days)}, expiring);
        QCOMPARE(tasks.size(), 2);
        QCOMPARE(tasks.at(0).subtitle, invoiceText);
        QCOMPARE(tasks.at(1).subtitle, offerText);
    }
};

// Supplies main(), so this source builds as a test program of its own.
QTEST_MAIN(DashboardFocusTest)
#include "tst_dashboard_focus.moc"

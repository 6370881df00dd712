#include "demo/demo_history.h"
#include "demo/demo_options.h"
#include "demo/demo_service.h"
#include "demo/demo_store_view.h"
#include "demo_test_calls.h"
#include "support/pinned_instants.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <ctime>

using namespace torvana::demo;
using namespace torvana::demo::tests;
using namespace torvana::test;

namespace {

// The instants, as a "pinnedAt" column with its day, one row per instant named by it (in a replay,
// the replayed instant's).
void addDemoClockRows(const QList<PinnedInstant> &instants)
{
    QTest::addColumn<QDateTime>("pinnedAt");
    QTest::addColumn<QDate>("day");
    for (const PinnedInstant &instant : pinnedOrReplayed(instants))
        QTest::newRow(instant.name.constData()) << instant.at << instant.day;
}

// Every date-time text in `value` (at any depth) that lies after `now`, with its path.
void collectDemoClockFuture(const QJsonValue &value, const QString &path, const QDateTime &now,
                            QStringList &ahead)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectDemoClockFuture(it.value(), path + QLatin1Char('.') + it.key(), now, ahead);
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i)
            collectDemoClockFuture(array.at(i), path + QStringLiteral("[%1]").arg(i), now, ahead);
    } else if (value.isString() && value.toString().size() > 10 &&
               value.toString().at(10) == QLatin1Char('T')) {
        const QDateTime at = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (at.isValid() && at > now)
            ahead.append(path + QStringLiteral(" = ") + value.toString());
    }
}

// Days of things that have happened (written, sent, paid, dunned, run): never after today.
void collectDemoClockFutureDays(const QJsonArray &records, const QString &name, const QDate &today,
                                QStringList &ahead)
{
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        for (const char *key : {"invoiceDate", "offerDate", "noticeDate", "paidAt", "lastRunDate"}) {
            const QDate day =
                QDate::fromString(record.value(QLatin1String(key)).toString().left(10), Qt::ISODate);
            if (day.isValid() && day > today)
                ahead.append(QStringLiteral("%1 %2.%3 = %4")
                                 .arg(name)
                                 .arg(record.value(QStringLiteral("id")).toInteger())
                                 .arg(QLatin1String(key), day.toString(Qt::ISODate)));
        }
    }
}

QJsonObject demoClockCandidate(DemoService &service, const QString &token, qint64 invoiceId)
{
    return demoJson(demoCall(service, token, QStringLiteral("GET"),
                             QStringLiteral("/api/dunning/candidates/%1").arg(invoiceId)));
}

} // namespace

// The demo's clock: it starts at the instant it is given and runs on from there, its data is
// seeded for that instant's day and never lies after it, and an invoice's last notice is decided
// by its level and day, not by a time stamp. The cases run in Vienna's zone, the zone of the
// client's people, so that "today" is Vienna's day.
class TestDemoClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_zone = qgetenv("TZ");
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Vienna");
        tzset();
    }

    void cleanupTestCase()
    {
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
    }

    void seedLiesAtOrBeforeNow_data() { addDemoClockRows(pinnedInstants()); }

    void seedLiesAtOrBeforeNow()
    {
        QFETCH(QDateTime, pinnedAt);
        QFETCH(QDate, day);
        DemoOptions options;
        options.now = pinnedAt;
        DemoService service(options);
        DemoStore &store = service.store();
        const QDateTime now = store.now();
        QVERIFY2(now >= pinnedAt && now < pinnedAt.addSecs(60), qPrintable(DemoStore::timestamp(now)));
        QCOMPARE(store.today(), day);
        const QJsonObject view = demoStoreView(store);
        QCOMPARE(view.value("today").toString(), day.toString(Qt::ISODate));

        // Records, notices, series, deliveries and mails as the store holds them, then the
        // timelines of every record and the accounts.
        QStringList ahead;
        collectDemoClockFuture(view, QStringLiteral("store"), now, ahead);
        for (const char *collection : {"invoices", "offers", "dunningNotices", "series"})
            collectDemoClockFutureDays(view.value(QLatin1String(collection)).toArray(),
                                       QLatin1String(collection), day, ahead);
        const auto timelines = [&](DemoHistory::Subject subject, DemoCollection &records, const char *name) {
            for (const QJsonObject &record : records.all()) {
                QJsonArray events;
                for (const QJsonObject &event : DemoHistory::of(store, subject, record))
                    events.append(event);
                collectDemoClockFuture(events,
                                       QStringLiteral("%1 %2 timeline")
                                           .arg(QLatin1String(name))
                                           .arg(record.value("id").toInteger()),
                                       now, ahead);
            }
        };
        timelines(DemoHistory::Subject::invoice, store.invoices, "invoice");
        timelines(DemoHistory::Subject::offer, store.offers, "offer");
        timelines(DemoHistory::Subject::customer, store.customers, "customer");
        const QString token = demoOwnerToken(service);
        collectDemoClockFuture(
            demoJson(demoCall(service, token, QStringLiteral("GET"), QStringLiteral("/api/auth/me"))),
            QStringLiteral("me"), store.now(), ahead);
        QVERIFY2(ahead.isEmpty(),
                 qPrintable(QStringLiteral("%1 times after %2: %3")
                                .arg(ahead.size())
                                .arg(DemoStore::timestamp(now), ahead.mid(0, 8).join(", "))));
    }

    // A notice sent for an invoice that the seed dunned today is its last one, whatever the hour;
    // a lower level sent after it does not take its place.
    void aNoticeSentNowIsTheInvoicesLast_data()
    {
        addDemoClockRows(pinnedHoursOf(kPinnedWeekday) + pinnedHoursOf(kPinnedSpringChange));
    }

    void aNoticeSentNowIsTheInvoicesLast()
    {
        QFETCH(QDateTime, pinnedAt);
        QFETCH(QDate, day);
        DemoOptions options;
        options.now = pinnedAt;
        DemoService service(options);
        const QString token = demoOwnerToken(service);
        const QString today = day.toString(Qt::ISODate);

        QJsonObject dunnedToday;
        const QJsonArray candidates =
            QJsonDocument::fromJson(demoCall(service, token, QStringLiteral("GET"),
                                             QStringLiteral("/api/dunning/candidates?companyId=1"))
                                        .body)
                .array();
        for (const QJsonValue &value : candidates) {
            const QJsonObject candidate = value.toObject();
            if (candidate.value("lastNoticeDate").toString() == today &&
                candidate.value("lastLevel").toString() != QLatin1String("FINAL_DUNNING"))
                dunnedToday = candidate;
        }
        QVERIFY2(!dunnedToday.isEmpty(), "the seed dunned no invoice today");
        const qint64 invoiceId = dunnedToday.value("invoiceId").toInteger();
        const QString next = dunnedToday.value("nextLevel").toString();
        QVERIFY(next != dunnedToday.value("lastLevel").toString());

        const auto send = [&](const QString &level, const QByteArray &key) {
            const QJsonObject invoice = service.store().invoices.value(invoiceId);
            const QJsonObject body{{"invoiceId", invoiceId},
                                   {"invoiceVersion", invoice.value("version")},
                                   {"level", level},
                                   {"paymentDeadline", day.addDays(14).toString(Qt::ISODate)},
                                   {"openAmount", dunnedToday.value("grossAmount")},
                                   {"feeAmount", 0},
                                   {"interestEnabled", false},
                                   {"message", "Bitte begleichen Sie den offenen Betrag."},
                                   {"delivery", "PDF"}};
            return demoCall(service, token, QStringLiteral("POST"), QStringLiteral("/api/dunning/notices"),
                            body, key)
                .status;
        };
        QCOMPARE(send(next, "clock-next"), 201);
        QJsonObject after = demoClockCandidate(service, token, invoiceId);
        QCOMPARE(after.value("lastLevel").toString(), next);
        QCOMPARE(after.value("lastNoticeDate").toString(), today);
        const QString following = after.value("nextLevel").toString();

        // A reminder sent a minute later is the newest, but not the furthest the dunning went.
        service.store().advanceClock(60);
        QCOMPARE(send(QStringLiteral("PAYMENT_REMINDER"), "clock-reminder"), 201);
        after = demoClockCandidate(service, token, invoiceId);
        QCOMPARE(after.value("lastLevel").toString(), next);
        QCOMPARE(after.value("nextLevel").toString(), following);
    }

    // The clock starts at the instant given, or at noon of the day given, and runs on; moved on,
    // its day follows.
    void clockStartsWhereToldAndRunsOn()
    {
        DemoOptions options;
        options.today = QDate(2026, 3, 28);
        DemoService service(options);
        DemoStore &store = service.store();
        const QDateTime noon(QDate(2026, 3, 28), QTime(12, 0));
        QVERIFY(store.now() >= noon && store.now() < noon.addSecs(60));
        QCOMPARE(store.today(), QDate(2026, 3, 28));
        const QDateTime before = store.now();
        QVERIFY(QTest::qWaitFor([&] { return store.now() > before; }, 1000));
        store.advanceClock(12 * 3600 + 60);
        QCOMPARE(store.today(), QDate(2026, 3, 29));
    }

private:
    QByteArray m_zone;
    bool m_hadZone = false;
};

QTEST_MAIN(TestDemoClock)
#include "tst_demo_clock.moc"

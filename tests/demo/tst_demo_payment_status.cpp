#include "demo_test_calls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

using namespace torvana::demo;
using namespace torvana::demo::tests;

namespace {

// The ids the list shows under a status filter, and the count it reports.
std::pair<QSet<qint64>, int> paymentListed(DemoService &service, const QString &token, const QString &status)
{
    const QJsonObject page =
        demoJson(demoCall(service, token, "GET", "/api/invoices?companyId=1&size=500&status=" + status));
    QSet<qint64> ids;
    for (const QJsonValue &invoice : page.value("content").toArray())
        ids.insert(invoice.toObject().value("id").toInteger());
    return {ids, page.value("totalElements").toInt()};
}

double paymentEuros(const QJsonObject &bucket)
{
    for (const QJsonValue &amount : bucket.value("amounts").toArray())
        if (amount.toObject().value("currency").toString() == QLatin1String("EUR"))
            return amount.toObject().value("amount").toDouble();
    return 0;
}

} // namespace

// A payment change leaves one consistent record: its status, what is paid and open, the summary's
// buckets and the list's filters all tell the same.
class TestDemoPaymentStatus : public QObject
{
    Q_OBJECT

private slots:
    void everyTransitionKeepsTheRecordConsistent_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("open to paid") << QStringList{"PAID"};
        QTest::newRow("paid back to open") << QStringList{"PAID", "OPEN"};
        QTest::newRow("partially paid") << QStringList{"PARTIALLY_PAID"};
        QTest::newRow("paid to partially paid") << QStringList{"PAID", "PARTIALLY_PAID"};
        QTest::newRow("overdue") << QStringList{"OVERDUE"};
        QTest::newRow("paid to overdue") << QStringList{"PAID", "OVERDUE"};
        QTest::newRow("overdue to open") << QStringList{"OVERDUE", "OPEN"};
    }
    void everyTransitionKeepsTheRecordConsistent()
    {
        QFETCH(QStringList, steps);
        DemoOptions options;
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        const QString token = demoOwnerToken(service);

        // A sent invoice not yet due, nothing paid.
        QJsonObject invoice;
        for (const QJsonObject &candidate : service.store().invoices.ofCompany(1))
            if (candidate.value("status") == QJsonValue("SENT") &&
                candidate.value("paymentStatus") == QJsonValue("OPEN") &&
                candidate.value("documentType") == QJsonValue("INVOICE") &&
                QDate::fromString(candidate.value("dueDate").toString(), Qt::ISODate) > options.today) {
                invoice = candidate;
                break;
            }
        QVERIFY(!invoice.isEmpty());
        const qint64 id = invoice.value("id").toInteger();
        const double gross = invoice.value("grossAmount").toDouble();
        const QString path = QStringLiteral("/api/invoices/%1").arg(id);

        for (const QString &step : std::as_const(steps)) {
            const qint64 version =
                demoJson(demoCall(service, token, "GET", path)).value("version").toInteger();
            const DemoAnswer answer = demoCall(service, token, "PATCH", path + "/payment-status",
                                               {{"paymentStatus", step}, {"version", version}});
            QCOMPARE(answer.status, 200);
            QCOMPARE(demoJson(answer).value("version").toInteger(), version + 1);
        }
        const QString last = steps.last();
        const QJsonObject record = demoJson(demoCall(service, token, "GET", path));
        QCOMPARE(record.value("paymentStatus").toString(), last);
        const bool paid = last == QLatin1String("PAID");
        const bool overdue = last == QLatin1String("OVERDUE");
        QCOMPARE(record.value("status").toString(), paid ? QStringLiteral("PAID") : QStringLiteral("SENT"));
        QCOMPARE(record.value("effectiveStatus").toString(), paid      ? QStringLiteral("PAID")
                                                             : overdue ? QStringLiteral("OVERDUE")
                                                                       : QStringLiteral("SENT"));
        QCOMPARE(record.value("paidAmount").toDouble(), paid ? gross : 0.0);
        QCOMPARE(record.value("openAmount").toDouble(), paid ? 0.0 : gross);
        QCOMPARE(record.value("paidAt").isString(), paid);
        const QJsonArray allowed = record.value("allowedActions").toArray();
        QVERIFY(allowed.contains(QStringLiteral("UPDATE_PAYMENT_STATUS")));
        QCOMPARE(allowed.contains(QStringLiteral("UNLOCK")), !paid);

        // The list's filters and the summary's buckets agree with the record and with each other.
        const QJsonObject summary =
            demoJson(demoCall(service, token, "GET", "/api/invoices/summary?companyId=1"));
        const QMap<QString, bool> expected{{"OPEN", !paid},
                                           {"PAID", paid},
                                           {"OVERDUE", overdue},
                                           {"PARTIALLY_PAID", last == QLatin1String("PARTIALLY_PAID")}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const auto [ids, total] = paymentListed(service, token, it.key());
            QVERIFY2(ids.contains(id) == it.value(), qPrintable(it.key()));
            QCOMPARE(int(ids.size()), total);
            const QString bucket = it.key().toLower();
            if (summary.contains(bucket))
                QVERIFY2(summary.value(bucket).toObject().value("count").toInt() == total,
                         qPrintable(bucket));
        }
        // The open sum holds the invoice's rest exactly when it is listed as open.
        double openSum = 0;
        for (const qint64 listed : paymentListed(service, token, "OPEN").first)
            openSum += service.store().invoices.value(listed).value("openAmount").toDouble();
        QCOMPARE(qRound64(paymentEuros(summary.value("open").toObject()) * 100), qRound64(openSum * 100));
    }

    // Asking for the status the invoice already has changes nothing.
    void theSameStatusIsNoChange()
    {
        DemoService service;
        const QString token = demoOwnerToken(service);
        QJsonObject invoice;
        for (const QJsonObject &candidate : service.store().invoices.ofCompany(1))
            if (candidate.value("status") == QJsonValue("PAID")) {
                invoice = candidate;
                break;
            }
        QVERIFY(!invoice.isEmpty());
        const QString path = QStringLiteral("/api/invoices/%1").arg(invoice.value("id").toInteger());
        const QJsonArray timeline =
            demoJson(demoCall(service, token, "GET", path + "/timeline")).value("items").toArray();
        const DemoAnswer answer =
            demoCall(service, token, "PATCH", path + "/payment-status",
                     {{"paymentStatus", "PAID"}, {"version", invoice.value("version")}});
        QCOMPARE(answer.status, 200);
        QCOMPARE(demoJson(answer).value("version"), invoice.value("version"));
        QCOMPARE(demoJson(demoCall(service, token, "GET", path + "/timeline")).value("items").toArray(),
                 timeline);
    }
};

QTEST_MAIN(TestDemoPaymentStatus)
#include "tst_demo_payment_status.moc"

/*
 * Changes an invoice's payment status through the API and then compares every place that reports
 * it: the record, the list filters, the summary and, for the open sum, the store. Each data row is
 * a chain of statuses applied one after the other, and only the state after the last step is
 * examined in full. The amounts are compared in whole cents, since they travel as doubles. A
 * second test checks that asking for the present status leaves version and timeline alone.
 */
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
    // One large page is requested, so that the ids can stand for the whole list. The caller
    // compares their number with the reported total, which would show a page cut short.
    const QJsonObject page =
        demoJson(demoCall(service, token, "GET", "/api/invoices?companyId=1&size=500&status=" + status));
    // As a set, an invoice listed twice makes the size fall below the total.
    QSet<qint64> ids;
    for (const QJsonValue &invoice : page.value("content").toArray())
        ids.insert(invoice.toObject().value("id").toInteger());
    return {ids, page.value("totalElements").toInt()};
}

// Picks the euro entry among the bucket's amounts by currency. A bucket without one counts as 0,
// which matches the sum over an empty list.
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
        // What was paid before the steps (RE-2025-0037: 711,40 of 2.142,00), 0 for nothing.
        QTest::addColumn<double>("partPaidBefore");
        QTest::newRow("open to paid") << QStringList{"PAID"} << 0.0;
        QTest::newRow("paid back to open") << QStringList{"PAID", "OPEN"} << 0.0;
        QTest::newRow("partially paid records a part payment") << QStringList{"PARTIALLY_PAID"} << 0.0;
        QTest::newRow("paid to partially paid") << QStringList{"PAID", "PARTIALLY_PAID"} << 0.0;
        QTest::newRow("overdue") << QStringList{"OVERDUE"} << 0.0;
        QTest::newRow("paid to overdue") << QStringList{"PAID", "OVERDUE"} << 0.0;
        QTest::newRow("overdue to open") << QStringList{"OVERDUE", "OPEN"} << 0.0;
        // Paying in full sets the paid amount to gross, yet going back must bring 711.40 again and
        // not some other part payment.
        QTest::newRow("part payment stands across paid and back")
            << QStringList{"PAID", "PARTIALLY_PAID"} << 711.40;
        // The same through OPEN, where the record shows 0 as paid in between: the part payment has
        // to be remembered outside that figure.
        QTest::newRow("part payment stands across open and back")
            << QStringList{"OPEN", "PARTIALLY_PAID"} << 711.40;
        QTest::newRow("part payment, then paid") << QStringList{"PAID"} << 711.40;
        QTest::newRow("part payment, then open") << QStringList{"OPEN"} << 711.40;
    }
    void everyTransitionKeepsTheRecordConsistent()
    {
        QFETCH(QStringList, steps);
        QFETCH(double, partPaidBefore);
        DemoOptions options;
        // Fixes today, and the search below takes only invoices due after it. An OVERDUE in the
        // result can then come only from a step, not from the calendar.
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        const QString token = demoOwnerToken(service);

        // A sent invoice not yet due, nothing paid.
        QJsonObject invoice;
        // Takes the first match from company 1. The document type is part of the test because the
        // store holds other kinds beside invoices.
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
        if (partPaidBefore > 0) {
            // Partly paid as the seed makes it: gross, what was paid and what is open.
            invoice.insert("grossAmount", 2142.00);
            invoice.insert("paymentStatus", "PARTIALLY_PAID");
            invoice.insert("paidAmount", partPaidBefore);
            // 2142.00 less 711.40 leaves 1430.60 open, so the record is consistent before the
            // first step.
            invoice.insert("openAmount", 2142.00 - partPaidBefore);
            // The service works on the stored record; without this the changes would stay in the
            // local copy.
            service.store().invoices.replace(id, invoice);
        }
        // Read after the block above, so that it is 2142.00 in the rows with a part payment and
        // the seeded amount otherwise.
        const double gross = invoice.value("grossAmount").toDouble();
        const QString path = QStringLiteral("/api/invoices/%1").arg(id);

        for (const QString &step : std::as_const(steps)) {
            // Fetched anew for each step, because every accepted change raises it by one and the
            // next call has to name the current one.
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
        // The document's own status knows only SENT and PAID here. An overdue invoice stays SENT
        // in it and shows as OVERDUE only in effectiveStatus; a partly paid one shows as SENT in
        // both.
        QCOMPARE(record.value("status").toString(), paid ? QStringLiteral("PAID") : QStringLiteral("SENT"));
        QCOMPARE(record.value("effectiveStatus").toString(), paid      ? QStringLiteral("PAID")
                                                             : overdue ? QStringLiteral("OVERDUE")
                                                                       : QStringLiteral("SENT"));
        const bool partlyPaid = last == QLatin1String("PARTIALLY_PAID");
        const double paidAmount = record.value("paidAmount").toDouble();
        if (partlyPaid && partPaidBefore > 0)
            // The recorded part payment stands, whatever the steps in between.
            QCOMPARE(paidAmount, partPaidBefore);
        else if (partlyPaid)
            // Partly paid is a part payment the record shows: more than nothing, less than all.
            QVERIFY2(paidAmount > 0 && paidAmount < gross, qPrintable(QString::number(paidAmount)));
        else
            QCOMPARE(paidAmount, paid ? gross : 0.0);
        // Rounds to cents on both sides, as a difference of doubles such as 2142.00 - 711.40 need
        // not be exactly 1430.60; both become 143060.
        QCOMPARE(qRound64(record.value("openAmount").toDouble() * 100), qRound64((gross - paidAmount) * 100));
        // Going back from PAID must also take the payment date away.
        QCOMPARE(record.value("paidAt").isString(), paid);
        const QJsonArray allowed = record.value("allowedActions").toArray();
        QVERIFY(allowed.contains(QStringLiteral("UPDATE_PAYMENT_STATUS")));
        // A paid invoice can no longer be unlocked, while its payment status can still be changed,
        // as the line before requires.
        QCOMPARE(allowed.contains(QStringLiteral("UNLOCK")), !paid);

        // The list's filters and the summary's buckets agree with the record and with each other.
        const QJsonObject summary =
            demoJson(demoCall(service, token, "GET", "/api/invoices/summary?companyId=1"));
        // OPEN means "not paid" in the list: after OVERDUE the invoice appears under both OPEN and
        // OVERDUE, and after PAID under PAID alone.
        const QMap<QString, bool> expected{{"OPEN", !paid},
                                           {"PAID", paid},
                                           {"OVERDUE", overdue},
                                           {"PARTIALLY_PAID", last == QLatin1String("PARTIALLY_PAID")}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const auto [ids, total] = paymentListed(service, token, it.key());
            QVERIFY2(ids.contains(id) == it.value(), qPrintable(it.key()));
            QCOMPARE(int(ids.size()), total);
            const QString bucket = it.key().toLower();
            // The summary need not have a bucket for every filter; where it has one, under the
            // lower-case name, the counts must match.
            if (summary.contains(bucket))
                QVERIFY2(summary.value(bucket).toObject().value("count").toInt() == total,
                         qPrintable(bucket));
        }
        // The open sum holds the invoice's rest exactly when it is listed as open.
        double openSum = 0;
        // Adds up the stored open amounts of the listed invoices, so the summary is checked
        // against the records and not against another answer.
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
        // Taken before the call, to show that a change to the same status writes no entry.
        const QJsonArray timeline =
            demoJson(demoCall(service, token, "GET", path + "/timeline")).value("items").toArray();
        // Sends the current version, so the 200 is not owed to a skipped version check. The
        // version must then stay as it is, where a real change would raise it by one.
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

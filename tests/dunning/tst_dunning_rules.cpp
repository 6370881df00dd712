/*
 * Checks the dunning rules, from levels, texts and deadlines to amounts, rates, salutations and
 * result messages, against tables of expected values. Each `_data` slot fills the rows that the
 * slot of the same name then runs one by one. Rules that depend on today read a clock the test
 * pins, and `cleanup` releases it after every row, so no row sees the time of another. The time
 * zone is set once before all tests, because several rows turn on the night the clock changes.
 */
#include "core/clock.h"
#include "core/status_tone.h"
#include "dunning/dunning_rules.h"

#include <QJsonDocument>
#include <QtTest>

#include <ctime>
#include <limits>

using namespace torvana;

// Lets the struct travel through the `QVariant`-based test tables, as the column `expected` needs.
// The macro has to stand outside every namespace, hence the full name.
Q_DECLARE_METATYPE(torvana::DunningAmounts)

namespace torvana {
// `QCOMPARE` finds this overload by argument-dependent lookup, so it must live in the namespace of
// `DunningAmounts`. Qt Test frees the returned text with `delete[]`, which is why it is allocated
// by `qstrdup`.
char *toString(const DunningAmounts &a)
{
    return qstrdup(QStringLiteral("open %1 fee %2 rate %3 days %4 interest %5 total %6")
                       .arg(a.openAmount)
                       .arg(a.fee)
                       .arg(a.interestRate)
                       .arg(a.interestDays)
                       .arg(a.interest)
                       .arg(a.total)
                       .toUtf8()
                       .constData());
}
} // namespace torvana

namespace {

// Text that does not parse gives an empty object without any message, so a typing error in a row
// would quietly test a record with no fields.
QJsonObject dunningJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The pinned instant is local time, so its meaning depends on the zone set in `initTestCase`.
// Tests that care about day borders pass their own time instead of 9:30.
void pinDunningToday(QDate date, QTime time = QTime(9, 30))
{
    Clock::setNowForTesting(QDateTime(date, time, Qt::LocalTime));
}

const QString reminderText = QStringLiteral(
    "sicher ist es nur ein Versehen: Die unten angeführte Rechnung ist noch offen. Bitte überweisen Sie den "
    "Betrag bis zum angegebenen Datum.\n\nSollten Sie bereits bezahlt haben, betrachten Sie dieses Schreiben "
    "bitte als gegenstandslos.");

} // namespace

class DunningRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Vienna changes to summer time on 30 March 2025.
        qputenv("TZ", "Europe/Vienna");
        // The C library may keep using the zone it has already read; this call makes it read `TZ`
        // again before any date is converted.
        tzset();
    }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // Two kinds of odd level are told apart. Nothing yet (null or an empty string) leads to the
    // first step, `PAYMENT_REMINDER`, while a value that is there but not known leads to
    // `FINAL_DUNNING`. For label, tone, interest and text both kinds share one fallback.
    void levels_data()
    {
        QTest::addColumn<QJsonValue>("level");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("interest");
        QTest::addColumn<StatusTone>("tone");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("missing") << QJsonValue() << "PAYMENT_REMINDER"
                                 << "Mahnung" << true << StatusTone::warning << "sicher ist es";
        QTest::newRow("empty") << QJsonValue(QString()) << "PAYMENT_REMINDER"
                               << "Mahnung" << true << StatusTone::warning << "sicher ist es";
        QTest::newRow("reminder") << QJsonValue("PAYMENT_REMINDER") << "FIRST_DUNNING"
                                  << "Zahlungserinnerung" << false << StatusTone::warning << "sicher ist es";
        QTest::newRow("first") << QJsonValue("FIRST_DUNNING") << "FINAL_DUNNING"
                               << "1. Mahnung" << true << StatusTone::warning << "leider konnten wir";
        QTest::newRow("final repeats") << QJsonValue("FINAL_DUNNING") << "FINAL_DUNNING"
                                       << "Letzte Mahnung" << true << StatusTone::danger << "trotz unserer";
        QTest::newRow("unknown") << QJsonValue("SECOND_DUNNING") << "FINAL_DUNNING"
                                 << "Mahnung" << true << StatusTone::warning << "sicher ist es";
        // Level names are compared exactly: the lower-case spelling counts as unknown and does not
        // switch the interest off as the real reminder does.
        QTest::newRow("lower case") << QJsonValue("payment_reminder") << "FINAL_DUNNING"
                                    << "Mahnung" << true << StatusTone::warning << "sicher ist es";
        // A number reads as an empty string through `QJsonValue::toString()`. A rule that looked
        // only at that string would answer `PAYMENT_REMINDER` here, so the row pins that the
        // value's presence counts, not its text.
        QTest::newRow("number") << QJsonValue(2) << "FINAL_DUNNING"
                                << "Mahnung" << true << StatusTone::warning << "sicher ist es";
    }

    void levels()
    {
        QFETCH(QJsonValue, level);
        QFETCH(QString, next);
        QFETCH(QString, label);
        QFETCH(bool, interest);
        QFETCH(StatusTone, tone);
        QFETCH(QString, messageStart);
        QCOMPARE(nextDunningLevel(level), next);
        QCOMPARE(dunningLevelLabel(level), label);
        QCOMPARE(defaultDunningInterest(level), interest);
        QCOMPARE(dunningLevelTone(level), tone);
        const QString message = dunningDefaultMessage(level);
        QVERIFY2(message.startsWith(messageStart), qPrintable(message));
        // Two paragraphs with one empty line between them.
        QCOMPARE(message.split(QStringLiteral("\n\n")).size(), 2);
        // The split alone would miss a third line break: "a\n\n\nb" also splits into two parts,
        // "a" and "\nb".
        QVERIFY(!message.contains(QStringLiteral("\n\n\n")));
    }

    void unknownLevelGetsTheReminderText()
    {
        QCOMPARE(dunningDefaultMessage(QJsonValue("SOMETHING")), reminderText);
        QVERIFY(dunningDefaultMessage(QJsonValue("FINAL_DUNNING"))
                    .endsWith(QStringLiteral("übergeben wir die Forderung ohne weitere Ankündigung zur "
                                             "Eintreibung.")));
    }

    // Seven days for the final notice, ten for the others and for a level that is not known. For
    // example, 25 February 2024 plus ten days is 6 March, because that February has 29 days.
    void deadlines_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("deadline");
        QTest::newRow("first on 25 January") << QDate(2025, 1, 25) << "FIRST_DUNNING"
                                             << "2025-02-04";
        QTest::newRow("final on 25 January") << QDate(2025, 1, 25) << "FINAL_DUNNING"
                                             << "2025-02-01";
        QTest::newRow("reminder across the year") << QDate(2025, 12, 28) << "PAYMENT_REMINDER"
                                                  << "2026-01-07";
        QTest::newRow("unknown takes ten days") << QDate(2024, 2, 25) << "X"
                                                << "2024-03-06";
        // The row that needs the late hour set in `deadlines`. Seven times 24 hours after 25 March
        // 23:30 is 2 April 00:30 in summer time, while seven calendar days end on 1 April.
        QTest::newRow("across summer time") << QDate(2025, 3, 25) << "FINAL_DUNNING"
                                            << "2025-04-01";
    }

    void deadlines()
    {
        QFETCH(QDate, today);
        QFETCH(QString, level);
        QFETCH(QString, deadline);
        // Just before midnight: a 24-hour step would land on the wrong day after the clock change.
        pinDunningToday(today, QTime(23, 30));
        QCOMPARE(defaultDunningDeadline(level), deadline);
    }

    // The limit lies 90 calendar days ahead, not three months. From 28 December that is 28 March
    // in an ordinary year and 27 March when a 29 February lies in between.
    void limitDate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("limit");
        QTest::newRow("no leap year next") << QDate(2026, 12, 28) << QDate(2027, 3, 28);
        QTest::newRow("leap year next") << QDate(2027, 12, 28) << QDate(2028, 3, 27);
        QTest::newRow("across summer time") << QDate(2025, 1, 1) << QDate(2025, 4, 1);
    }

    void limitDate()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, limit);
        // Ten past midnight in a Vienna winter is still 23:10 of the day before in UTC, so a limit
        // counted from the UTC date would come out one day early.
        pinDunningToday(today, QTime(0, 10));
        QCOMPARE(dunningLimitDate(), limit);
    }

    // Expected values stand in the order open amount, fee, rate, days, interest, total. Interest
    // is simple and counted on 365 days, then rounded to cents: 1000 at 10.65 % for 12 days is
    // 1000 * 0.1065 * 12 / 365 = 3.501, so 3.50, and with the fee of 10 the total is 1013.50.
    void amounts_data()
    {
        QTest::addColumn<int>("daysOverdue");
        QTest::addColumn<bool>("interestOn");
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("open");
        QTest::addColumn<DunningAmounts>("expected");
        using R = std::optional<double>;
        QTest::newRow("12 days at 10.65")
            << 12 << true << R(10.65) << 10.0 << 1000.0 << DunningAmounts{1000, 10, 10.65, 12, 3.5, 1013.5};
        QTest::newRow("45 days at 10.65") << 45 << true << R(10.65) << 5.0 << 1200.5
                                          << DunningAmounts{1200.5, 5, 10.65, 45, 15.76, 1221.26};
        QTest::newRow("30 days at 4")
            << 30 << true << R(4) << 0.0 << 250.0 << DunningAmounts{250, 0, 4, 30, 0.82, 250.82};
        QTest::newRow("due today") << 0 << true << R(10.65) << 0.0 << 250.0
                                   << DunningAmounts{250, 0, 10.65, 0, 0, 250};
        // A due date ahead of today counts as zero days and never as negative interest; the rate
        // is still reported.
        QTest::newRow("due in the future")
            << -5 << true << R(10.65) << 0.0 << 250.0 << DunningAmounts{250, 0, 10.65, 0, 0, 250};
        // With interest off, rate and days are reported as 0 too, although the invoice is 30 days
        // late. A rate that is zero, negative, absent or not a number ends the same way, as the
        // next rows show.
        QTest::newRow("switch off") << 30 << false << R(10.65) << 5.0 << 250.0
                                    << DunningAmounts{250, 5, 0, 0, 0, 255};
        QTest::newRow("rate 0") << 30 << true << R(0) << 0.0 << 250.0 << DunningAmounts{250, 0, 0, 0, 0, 250};
        QTest::newRow("negative rate")
            << 30 << true << R(-3) << 0.0 << 250.0 << DunningAmounts{250, 0, 0, 0, 0, 250};
        QTest::newRow("no rate") << 30 << true << R() << 0.0 << 250.0 << DunningAmounts{250, 0, 0, 0, 0, 250};
        QTest::newRow("rate not a number") << 30 << true << R(std::numeric_limits<double>::quiet_NaN()) << 0.0
                                           << 250.0 << DunningAmounts{250, 0, 0, 0, 0, 250};
        // 2.005 has no exact double and is stored slightly below its written value, yet it must
        // round up to 2.01. The total is then 99.99 + 2.01 = 102.
        QTest::newRow("amounts rounded to cents")
            << 0 << false << R() << 2.005 << 99.994 << DunningAmounts{99.99, 2.01, 0, 0, 0, 102};
        // An amount that is not finite counts as 0, so it cannot spread into the total. Rate and
        // days stay as they are, since interest was asked for and the invoice is late.
        QTest::newRow("infinite open amount")
            << 30 << true << R(4) << 5.0 << std::numeric_limits<double>::infinity()
            << DunningAmounts{0, 5, 4, 30, 0, 5};
        QTest::newRow("fee not a number") << 0 << false << R() << std::numeric_limits<double>::quiet_NaN()
                                          << 10.0 << DunningAmounts{10, 0, 0, 0, 0, 10};
    }

    void amounts()
    {
        QFETCH(int, daysOverdue);
        QFETCH(bool, interestOn);
        QFETCH(std::optional<double>, rate);
        QFETCH(double, fee);
        QFETCH(double, open);
        QFETCH(DunningAmounts, expected);
        const QDate today(2025, 6, 18);
        pinDunningToday(today);
        // The rule takes the due date as ISO text, so the row's number of days is turned back into
        // a date; a negative number gives a date after today.
        const QString due = today.addDays(-daysOverdue).toString(Qt::ISODate);
        QCOMPARE(dunningAmounts(due, interestOn, rate, fee, open), expected);
    }

    // The two rows over one week rule out counting by elapsed hours. From midnight on 30 March to
    // 6 April 00:05 only 167 hours pass, which rounds down to 6 days; to 23:55 it is nearly 191
    // hours, which rounds to 8. Both must give 7.
    void interestDaysUseCalendarDates_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QDateTime>("now");
        // The column type is why the rows write `7LL`: Qt Test checks that a value has exactly the
        // type of its column, and a plain 7 is an `int`.
        QTest::addColumn<qint64>("days");
        // 30 March 2025 is the last Sunday of March; the clock jumps that night.
        QTest::newRow("a week across the change, early")
            << "2025-03-30" << QDateTime(QDate(2025, 4, 6), QTime(0, 5)) << 7LL;
        QTest::newRow("a week across the change, late")
            << "2025-03-30" << QDateTime(QDate(2025, 4, 6), QTime(23, 55)) << 7LL;
        QTest::newRow("back to winter time")
            << "2025-10-25" << QDateTime(QDate(2025, 10, 27), QTime(0, 30)) << 2LL;
        QTest::newRow("empty due date") << "" << QDateTime(QDate(2025, 4, 6), QTime(12, 0)) << 0LL;
        QTest::newRow("unreadable due date") << "bald" << QDateTime(QDate(2025, 4, 6), QTime(12, 0)) << 0LL;
        QTest::newRow("a leap day in between")
            << "2024-02-28" << QDateTime(QDate(2024, 3, 1), QTime(12, 0)) << 2LL;
    }

    void interestDaysUseCalendarDates()
    {
        QFETCH(QString, due);
        QFETCH(QDateTime, now);
        QFETCH(qint64, days);
        Clock::setNowForTesting(now);
        const DunningAmounts amounts = dunningAmounts(due, true, 10.0, 0, 3650);
        QCOMPARE(amounts.interestDays, days);
        QCOMPARE(amounts.interest, double(days)); // 3650 at 10 % is 1 a day
    }

    // A private customer gets 4, a business the sum of base rate and surcharge. Each part has its
    // own default, also when there is no company at all.
    void suggestedRates_data()
    {
        QTest::addColumn<QJsonObject>("company");
        QTest::addColumn<bool>("hasCompany");
        QTest::addColumn<bool>("business");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("shown");
        QTest::newRow("private") << QJsonObject() << true << false << 4.0 << "4";
        QTest::newRow("business, no keys") << QJsonObject() << true << true << 10.65 << "10,65";
        QTest::newRow("business, no company") << QJsonObject() << false << true << 10.65 << "10,65";
        QTest::newRow("own rates") << dunningJson(R"({"baseInterestRatePercent":2.5,
                                                     "latePaymentInterestSurchargePercent":9.2})")
                                   << true << true << 11.7 << "11,7";
        // Only the part that cannot be read falls back: the surcharge of 8 is kept and the base
        // becomes 1.53, which gives 9.53.
        QTest::newRow("unreadable base") << dunningJson(R"({"baseInterestRatePercent":"viel",
                                                           "latePaymentInterestSurchargePercent":8})")
                                         << true << true << 9.53 << "9,53";
        // The sum 9.1205 is rounded to three decimals, not to two as money is.
        QTest::newRow("three decimals kept") << dunningJson(R"({"baseInterestRatePercent":0.0005,
                                                               "latePaymentInterestSurchargePercent":9.12})")
                                             << true << true << 9.121 << "9,121";
    }

    void suggestedRates()
    {
        QFETCH(QJsonObject, company);
        QFETCH(bool, hasCompany);
        QFETCH(bool, business);
        QFETCH(double, rate);
        QFETCH(QString, shown);
        const std::optional<QJsonObject> selected = hasCompany ? std::optional(company) : std::nullopt;
        const double suggested = suggestedDunningInterestRate(selected, business);
        QCOMPARE(suggested, rate);
        QCOMPARE(formatDunningInterestRate(suggested), shown);
    }

    void rateAndDayTexts()
    {
        QCOMPARE(formatDunningInterestRate(std::nullopt), QStringLiteral("0"));
        QCOMPARE(formatDunningInterestRate(9.125), QStringLiteral("9,125"));
        QCOMPARE(formatDunningInterestRate(1234.5), QStringLiteral("1.234,5"));
        QCOMPARE(dunningDaysText(1), QStringLiteral("1 Tag"));
        QCOMPARE(dunningDaysText(0), QStringLiteral("0 Tage"));
        QCOMPARE(dunningDaysText(12), QStringLiteral("12 Tage"));
    }

    // Names are trimmed and blank ones skipped, so a business name of two spaces gives way to the
    // display name. A ready address text is taken as it is; otherwise the lines are built from
    // street, postal code with city, and country, where a blank country becomes "Österreich".
    void customers_data()
    {
        QTest::addColumn<QJsonObject>("customer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("address");
        QTest::newRow("business with address text")
            << dunningJson(
                   R"({"businessName":" Berg GmbH ","displayName":"Berg","address":" Hauptplatz 1\n8010 Graz "})")
            << "Berg GmbH"
            << "Hauptplatz 1\n8010 Graz";
        QTest::newRow("display name, address lines")
            << dunningJson(R"({"businessName":"  ","displayName":"Familie Huber","addressLine":"Ringstraße 5",
                              "postalCode":"1010","city":"Wien","country":"Deutschland"})")
            << "Familie Huber"
            << "Ringstraße 5\n1010 Wien\nDeutschland";
        QTest::newRow("person, only the city")
            << dunningJson(R"({"firstName":" Anna ","lastName":"Berg","city":"Wien"})") << "Anna Berg"
            << "Wien\nÖsterreich";
        QTest::newRow("last name, only a street")
            << dunningJson(R"({"firstName":" ","lastName":"Berg","addressLine":"Gasse 2","country":" "})")
            << "Berg"
            << "Gasse 2\nÖsterreich";
        // A country alone makes no address: without street or city the result is empty, not a lone
        // "Österreich".
        QTest::newRow("contact person, no address")
            << dunningJson(R"({"contactPerson":" Herr Maier ","country":"Österreich"})") << "Herr Maier"
            << "";
        QTest::newRow("nothing") << QJsonObject() << ""
                                 << "";
    }

    void customers()
    {
        QFETCH(QJsonObject, customer);
        QFETCH(QString, label);
        QFETCH(QString, address);
        QCOMPARE(dunningCustomerLabel(customer), label);
        QCOMPARE(dunningCustomerAddress(customer), address);
    }

    // The typed name counts only when the customer record yields no person's name or there is no
    // customer. The form of address follows the record's gender, and without a known one it is
    // "Guten Tag".
    void salutations_data()
    {
        QTest::addColumn<QJsonObject>("customer");
        QTest::addColumn<bool>("hasCustomer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("salutation");
        QTest::newRow("titled woman")
            << dunningJson(R"({"gender":"FEMALE","titlePrefix":"Dr.","firstName":"Anna","lastName":"Berg"})")
            << true << "Typed"
            << "Sehr geehrte Frau Dr. Anna Berg";
        QTest::newRow("man with suffix")
            << dunningJson(R"({"gender":"MALE","firstName":" Paul ","lastName":"Huber","titleSuffix":"MSc"})")
            << true << ""
            << "Sehr geehrter Herr Paul Huber MSc";
        QTest::newRow("man without any name") << dunningJson(R"({"gender":"MALE"})") << true << "  "
                                              << "Sehr geehrter Herr";
        QTest::newRow("woman without any name") << dunningJson(R"({"gender":"FEMALE"})") << true << ""
                                                << "Sehr geehrte Frau";
        QTest::newRow("contact person")
            << dunningJson(R"({"gender":"DIVERSE","contactPerson":" Sam Ott "})") << true << "Typed"
            << "Guten Tag Sam Ott";
        // A business name is no person's name, so the typed text is used, trimmed but otherwise
        // unchanged, after the form that the gender gives.
        QTest::newRow("customer without names takes the typed one")
            << dunningJson(R"({"gender":"FEMALE","businessName":"Ost GmbH"})") << true << " Frau Ost "
            << "Sehr geehrte Frau Frau Ost";
        QTest::newRow("no customer") << QJsonObject() << false << " Hausverwaltung Ost "
                                     << "Guten Tag Hausverwaltung Ost";
        QTest::newRow("nothing at all") << QJsonObject() << false << ""
                                        << "Guten Tag";
    }

    void salutations()
    {
        QFETCH(QJsonObject, customer);
        QFETCH(bool, hasCustomer);
        QFETCH(QString, typed);
        QFETCH(QString, salutation);
        const std::optional<QJsonObject> claimCustomer = hasCustomer ? std::optional(customer) : std::nullopt;
        QCOMPARE(dunningClaimSalutation(claimCustomer, typed), salutation);
    }

    // The message speaks of sending only when the delivery is `EMAIL` and a recipient is left
    // after trimming; every other row ends in the PDF wording.
    void createdMessages_data()
    {
        QTest::addColumn<QJsonObject>("notice");
        QTest::addColumn<QString>("message");
        QTest::newRow("sent by e-mail")
            << dunningJson(R"({"level":"FIRST_DUNNING","delivery":"EMAIL","recipientEmail":" a@b.at "})")
            << "1. Mahnung an a@b.at gesendet.";
        QTest::newRow("e-mail without recipient")
            << dunningJson(R"({"level":"PAYMENT_REMINDER","delivery":"EMAIL","recipientEmail":"  "})")
            << "Zahlungserinnerung als PDF erstellt.";
        QTest::newRow("pdf") << dunningJson(
                                    R"({"level":"FINAL_DUNNING","delivery":"PDF","recipientEmail":"a@b.at"})")
                             << "Letzte Mahnung als PDF erstellt.";
        QTest::newRow("nothing known") << QJsonObject() << "Mahnung als PDF erstellt.";
    }

    void createdMessages()
    {
        QFETCH(QJsonObject, notice);
        QFETCH(QString, message);
        QCOMPARE(dunningCreatedMessage(notice), message);
    }
};

// The rules need no window, so the test runs with a plain core application and no display. The
// class with `Q_OBJECT` stands in a source file, which is why the generated moc file is included
// below it.
QTEST_GUILESS_MAIN(DunningRulesTest)
#include "tst_dunning_rules.moc"

/*
 * Checks the rules that turn an invoice's JSON into openness, overdue state, labels, tones, due
 * hints and permission to dun. Each test is a table: a row holds the invoice or input text with
 * the expected results, and the test function passes it to the rules. Dates are judged against a
 * clock pinned to half past midnight in a fixed time zone, which has to be set up before the first
 * row runs. That moment exposes mix-ups of local and UTC dates, and the dates nearby cross a
 * change of the clocks.
 */
#include "core/clock.h"
#include "documents/invoice_status_rules.h"
#include "support/json_fixture.h"
#include "support/status_tone_text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <ctime>

using namespace torvana;
using torvana::test::json;

namespace {

// Gives tones a readable name, so a failed comparison prints words. The return after the switch is
// reached only by a value outside the enumerators.
QString toneName(InvoiceDueHintTone tone)
{
    switch (tone) {
    case InvoiceDueHintTone::neutral:
        return QStringLiteral("neutral");
    case InvoiceDueHintTone::warning:
        return QStringLiteral("warning");
    case InvoiceDueHintTone::error:
        return QStringLiteral("error");
    }
    return QString();
}

// "text / tone", or the empty text without a hint.
QString describe(const std::optional<InvoiceDueHint> &hint)
{
    // Joining text and tone lets one string column check both. A missing hint becomes the empty
    // text, so it cannot be confused with a hint, which has at least the separator and a tone.
    return hint ? hint->text + QStringLiteral(" / ") + toneName(hint->tone) : QString();
}

} // namespace

// Today is Friday 28 March 2025 in Vienna, shortly after midnight (still the 27th in UTC);
// summer time starts on Sunday the 30th.
class TestInvoiceStatusRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void calendarDays_data();
    void calendarDays();
    void overdue_data();
    void overdue();
    void statusLabelAndTone_data();
    void statusLabelAndTone();
    void dueHints_data();
    void dueHints();
    void headerStatus_data();
    void headerStatus();
    void dunning_data();
    void dunning();
    void hasBeenSent_data();
    void hasBeenSent();
    void customInvoiceNumber_data();
    void customInvoiceNumber();
};

void TestInvoiceStatusRules::initTestCase()
{
    // The zone is set before the clock, because the QDateTime below is read as local time.
    qputenv("TZ", "Europe/Vienna");
    // Makes the C library read TZ again; a zone it had already cached would otherwise stay in use.
    tzset();
    Clock::setNowForTesting(QDateTime(QDate(2025, 3, 28), QTime(0, 30)));
    // Guards the setup itself: 00:30 in Vienna is 23:30 UTC on the day before. If the zone were
    // not in effect, the date rows would lose their point, so the run stops here.
    QCOMPARE(Clock::now().toUTC().date(), QDate(2025, 3, 27));
}

void TestInvoiceStatusRules::cleanupTestCase()
{
    // Returns the shared clock to real time.
    Clock::setNowForTesting(std::nullopt);
}

void TestInvoiceStatusRules::calendarDays_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("days"); // -999: no date

    QTest::newRow("today") << "2025-03-28" << 0;
    QTest::newRow("yesterday") << "2025-03-27" << -1;
    // The 30th has only 23 hours, so the two midnights are 71 hours apart. Dividing by 24 would
    // give 2; counting calendar days gives 3.
    QTest::newRow("across the change to summer time") << "2025-03-31" << 3;
    // The time of day is dropped: one minute before midnight is still the same three days away.
    QTest::newRow("date-time, late evening") << "2025-03-31T23:59:00" << 3;
    QTest::newRow("blank") << "  " << -999;
    QTest::newRow("letters") << "bald" << -999;
}

void TestInvoiceStatusRules::calendarDays()
{
    QFETCH(QString, date);
    QFETCH(int, days);
    // The substitute for a missing value lies far outside the distances used here, so it cannot
    // pass for a real one.
    QCOMPARE(documentCalendarDaysUntil(date).value_or(-999), days);
}

// Openness and overdue state are checked on the same invoice, because an invoice that is not open
// must not be overdue whatever its dates say.
void TestInvoiceStatusRules::overdue_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("overdue");

    QTest::newRow("due yesterday") << R"({"status": "SENT", "dueDate": "2025-03-27"})" << true << true;
    // The due day itself still counts as in time; overdue begins on the day after.
    QTest::newRow("due today") << R"({"status": "SENT", "dueDate": "2025-03-28"})" << true << false;
    QTest::newRow("no due date") << R"({"status": "SENT"})" << true << false;
    QTest::newRow("null due date") << R"({"status": "SENT", "dueDate": null})" << true << false;
    // A date that cannot be read is treated like no date, not as an error and not as overdue.
    QTest::newRow("unreadable due date") << R"({"status": "SENT", "dueDate": "bald"})" << true << false;
    // A positive overdueDays is enough by itself and outweighs a due date still to come.
    QTest::newRow("overdue days, due later")
        << R"({"status": "SENT", "overdueDays": 3, "dueDate": "2025-04-30"})" << true << true;
    // The count may also arrive as text and is read as a number.
    QTest::newRow("overdue days as text") << R"({"status": "SENT", "overdueDays": "2"})" << true << true;
    QTest::newRow("overdue days 0") << R"({"status": "SENT", "overdueDays": 0})" << true << false;
    // Without any date or count, the stated OVERDUE decides; the next row shows the same for
    // paymentStatus.
    QTest::newRow("effective status")
        << R"({"lifecycleStatus": "FINALIZED", "effectiveStatus": "OVERDUE"})" << true << true;
    QTest::newRow("payment status") << R"({"status": "SENT", "paymentStatus": "OVERDUE"})" << true << true;
    // The draft state in lifecycleStatus is passed over: SENT makes the invoice open, and the due
    // date of 1 March then makes it overdue.
    QTest::newRow("effective status decides openness")
        << R"({"lifecycleStatus": "DRAFT", "effectiveStatus": "SENT", "dueDate": "2025-03-01"})" << true
        << true;
    QTest::newRow("draft") << R"({"status": "DRAFT", "dueDate": "2025-03-01"})" << false << false;
    QTest::newRow("cancelled") << R"({"status": "CANCELLED", "overdueDays": 9})" << false << false;
    QTest::newRow("paid") << R"({"status": "SENT", "paymentStatus": "PAID", "dueDate": "2025-03-01"})"
                          << false << false;
    // Status values are compared with their exact case, so "paid" does not close the invoice.
    QTest::newRow("lower-case paid is not paid")
        << R"({"status": "SENT", "paymentStatus": "paid", "dueDate": "2025-03-01"})" << true << true;
}

void TestInvoiceStatusRules::overdue()
{
    QFETCH(QString, invoice);
    QFETCH(bool, open);
    QFETCH(bool, overdue);
    QCOMPARE(isOpenInvoice(json(invoice)), open);
    QCOMPARE(isOverdueInvoice(json(invoice)), overdue);
}

// The rows mainly fix precedence: most invoices here match more than one rule, and the expected
// label shows which rule wins.
void TestInvoiceStatusRules::statusLabelAndTone_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("label");
    QTest::addColumn<StatusTone>("tone");

    const StatusTone green = StatusTone::success, blueGrey = StatusTone::neutral, red = StatusTone::danger,
                     amber = StatusTone::warning, blue = StatusTone::info;
    // Being a credit note comes before every status, even CANCELLED.
    QTest::newRow("credit note first") << R"({"documentType": "CREDIT_NOTE", "status": "CANCELLED"})"
                                       << "Gutschrift" << green;
    QTest::newRow("cancelled before paid") << R"({"status": "CANCELLED", "paymentStatus": "PAID"})"
                                           << "Storniert" << blueGrey;
    // A draft is not open, so the long-past due date does not turn it red.
    QTest::newRow("draft, past due") << R"({"status": "DRAFT", "dueDate": "2025-01-01"})"
                                     << "Entwurf" << blueGrey;
    QTest::newRow("paid, past due")
        << R"({"status": "SENT", "paymentStatus": "PAID", "dueDate": "2025-01-01"})"
        << "Bezahlt" << green;
    QTest::newRow("paid status") << R"({"status": "PAID"})"
                                 << "Bezahlt" << green;
    QTest::newRow("sent, due yesterday") << R"({"status": "SENT", "dueDate": "2025-03-27"})"
                                         << "Überfällig" << red;
    QTest::newRow("sent, due today") << R"({"status": "SENT", "dueDate": "2025-03-28"})"
                                     << "Versendet" << blue;
    // FINALIZED has its own label and tone, but like SENT it gives way to overdue.
    QTest::newRow("finalized, due today") << R"({"status": "FINALIZED", "dueDate": "2025-03-28"})"
                                          << "Finalisiert" << amber;
    QTest::newRow("finalized, effective overdue")
        << R"({"lifecycleStatus": "FINALIZED", "effectiveStatus": "OVERDUE"})"
        << "Überfällig" << red;
    QTest::newRow("overdue days, due later")
        << R"({"status": "SENT", "overdueDays": 3, "dueDate": "2025-04-30"})"
        << "Überfällig" << red;
    // The label reads lifecycleStatus first and finds OVERDUE, while openness reads
    // effectiveStatus first and finds CANCELLED. The invoice is therefore not overdue, and the
    // stated status gets its plain label instead of the red one.
    QTest::newRow("stated overdue, no longer open")
        << R"({"lifecycleStatus": "OVERDUE", "effectiveStatus": "CANCELLED"})"
        << "Fällig" << blue;
    // A null is skipped like a missing key. The next source is effectiveStatus, so DRAFT wins over
    // the SENT in status.
    QTest::newRow("null lifecycle status falls through")
        << R"({"lifecycleStatus": null, "effectiveStatus": "DRAFT", "status": "SENT"})"
        << "Entwurf" << blueGrey;
    // The same for openness: after the null comes lifecycleStatus with SENT, so the DRAFT in
    // status is not consulted and yesterday's due date counts.
    QTest::newRow("null effective status falls through")
        << R"({"effectiveStatus": null, "lifecycleStatus": "SENT", "status": "DRAFT", "dueDate": "2025-03-27"})"
        << "Überfällig" << red;
    // A value no rule knows, here because of its case, is shown as it came, in the default tone.
    QTest::newRow("raw status") << R"({"status": "sent"})"
                                << "sent" << blue;
    QTest::newRow("nothing") << "{}"
                             << "" << blue;
}

void TestInvoiceStatusRules::statusLabelAndTone()
{
    QFETCH(QString, invoice);
    QFETCH(QString, label);
    QFETCH(StatusTone, tone);
    QCOMPARE(invoiceStatusLabel(json(invoice)), label);
    QCOMPARE(invoiceStatusTone(json(invoice)), tone);
}

// The three hints are listed side by side because they differ on purpose: the list shows a
// distance with a tone, the mobile line falls back to a date, and the detail page also describes
// the payment term of a draft.
void TestInvoiceStatusRules::dueHints_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("listHint");
    QTest::addColumn<QString>("mobileLine");
    QTest::addColumn<QString>("detailHint");

    QTest::newRow("due today")
        << R"({"status": "SENT", "invoiceDate": "2025-03-01", "dueDate": "2025-03-28"})"
        << "heute fällig / warning"
        << "heute fällig"
        << "heute fällig / warning";
    QTest::newRow("due tomorrow") << R"({"status": "SENT", "dueDate": "2025-03-29"})"
                                  << "in 1 Tag / warning"
                                  << "fällig in 1 Tag"
                                  << "in 1 Tag / warning";
    // Again three calendar days although the clocks change in between.
    QTest::newRow("due across the clock change") << R"({"status": "SENT", "dueDate": "2025-03-31"})"
                                                 << "in 3 Tagen / warning"
                                                 << "fällig in 3 Tagen"
                                                 << "in 3 Tagen / warning";
    // The last day with a warning: 4 April is exactly 7 days ahead.
    QTest::newRow("due in 7 days") << R"({"status": "FINALIZED", "dueDate": "2025-04-04"})"
                                   << "in 7 Tagen / warning"
                                   << "fällig in 7 Tagen"
                                   << "in 7 Tagen / warning";
    // From 8 days on the tone is neutral and the mobile line names the date instead of the
    // distance. The blanks around the date are ignored.
    QTest::newRow("due in 8 days") << R"({"status": "FINALIZED", "dueDate": " 2025-04-05 "})"
                                   << "in 8 Tagen / neutral"
                                   << "fällig am 05.04.2025"
                                   << "in 8 Tagen / neutral";
    QTest::newRow("due yesterday") << R"({"status": "SENT", "dueDate": "2025-03-27"})"
                                   << "seit 1 Tag überfällig / error"
                                   << "seit 1 Tag überfällig"
                                   << "seit 1 Tag überfällig / error";
    QTest::newRow("due 3 days ago") << R"({"status": "SENT", "dueDate": "2025-03-25"})"
                                    << "seit 3 Tagen überfällig / error"
                                    << "seit 3 Tagen überfällig"
                                    << "seit 3 Tagen überfällig / error";
    // A settled invoice has no hint, so the mobile line shows the invoice date.
    QTest::newRow("paid, past due")
        << R"({"status": "SENT", "paymentStatus": "PAID", "invoiceDate": "2025-03-01", "dueDate": "2025-03-15"})"
        << ""
        << "01.03.2025"
        << "";
    QTest::newRow("cancelled, past due")
        << R"({"status": "CANCELLED", "invoiceDate": "2025-03-01", "dueDate": "2025-03-15"})"
        << ""
        << "01.03.2025"
        << "";
    // A credit note gets no hint either, although it is sent and its due date has passed.
    QTest::newRow("credit note")
        << R"({"documentType": "CREDIT_NOTE", "status": "SENT", "invoiceDate": "2025-03-01",
               "dueDate": "2025-03-15"})"
        << ""
        << "01.03.2025"
        << "";
    QTest::newRow("open, no due date") << R"({"status": "SENT", "invoiceDate": "2025-03-01", "dueDate": " "})"
                                       << ""
                                       << "01.03.2025"
                                       << "";
    // For a draft the detail hint measures from the invoice date to the due date. Zero days read
    // as due immediately, while the list gives no hint.
    QTest::newRow("draft, same day")
        << R"({"status": "DRAFT", "invoiceDate": "2025-03-28", "dueDate": "2025-03-28"})"
        << ""
        << "28.03.2025"
        << "Sofort fällig / neutral";
    // From 1 to 15 March are 14 days, although the due date lies in the past as seen from today.
    QTest::newRow("draft, 14 days")
        << R"({"status": "DRAFT", "invoiceDate": "2025-03-01", "dueDate": "2025-03-15"})"
        << ""
        << "01.03.2025"
        << "Zahlungsziel 14 Tage / neutral";
    QTest::newRow("draft, 1 day")
        << R"({"status": "DRAFT", "invoiceDate": "2025-03-29", "dueDate": "2025-03-30"})"
        << ""
        << "29.03.2025"
        << "Zahlungsziel 1 Tag / neutral";
    // The term would be minus 9 days; it is treated like zero instead of being shown as negative.
    QTest::newRow("draft, due before the invoice date")
        << R"({"status": "DRAFT", "invoiceDate": "2025-03-10", "dueDate": "2025-03-01"})"
        << ""
        << "10.03.2025"
        << "Sofort fällig / neutral";
    // The hints go by DRAFT here, although openness would follow SENT. There is no invoice date,
    // so the term matches a count from today, 28 to 29 March, and the mobile line falls back to
    // the due date.
    QTest::newRow("draft whose effective status is open")
        << R"({"lifecycleStatus": "DRAFT", "effectiveStatus": "SENT", "dueDate": "2025-03-29"})"
        << ""
        << "fällig am 29.03.2025"
        << "Zahlungsziel 1 Tag / neutral";
}

void TestInvoiceStatusRules::dueHints()
{
    QFETCH(QString, invoice);
    QFETCH(QString, listHint);
    QFETCH(QString, mobileLine);
    QFETCH(QString, detailHint);
    const QJsonObject map = json(invoice);
    const std::optional<InvoiceDueHint> hint = invoiceListDueHint(map);
    QCOMPARE(describe(hint), listHint);
    // The mobile line is handed the list hint computed above and does not work on the invoice
    // alone, so both have to come from the same invoice.
    QCOMPARE(invoiceMobileListDetail(map, hint), mobileLine);
    QCOMPARE(describe(invoiceDetailDueHint(map)), detailHint);
}

// The header of the detail page has its own wording and tones: drafts and cancelled invoices are
// muted, and an open invoice reads "Offen" instead of "Versendet". The overdue flag is checked
// separately, since the label does not always reveal it.
void TestInvoiceStatusRules::headerStatus_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("label");
    QTest::addColumn<StatusTone>("tone");
    QTest::addColumn<bool>("overdue");

    // Label and flag part ways: the type decides the label and its tone, yet the past due date
    // still sets the flag.
    QTest::newRow("credit note")
        << R"({"documentType": "CREDIT_NOTE", "status": "SENT", "dueDate": "2025-01-01"})"
        << "Gutschrift" << StatusTone::success << true;
    // Only a draft adds its state to the label; the sent credit note above shows the type alone.
    QTest::newRow("credit note draft") << R"({"documentType": "CREDIT_NOTE", "status": "DRAFT"})"
                                       << "Gutschrift · Entwurf" << StatusTone::success << false;
    QTest::newRow("draft") << R"({"status": "DRAFT", "dueDate": "2025-01-01"})"
                           << "Entwurf" << StatusTone::muted << false;
    QTest::newRow("cancelled") << R"({"status": "CANCELLED", "overdueDays": 4})"
                               << "Storniert" << StatusTone::muted << false;
    QTest::newRow("paid") << R"({"status": "SENT", "paymentStatus": "PAID", "dueDate": "2025-01-01"})"
                          << "Bezahlt" << StatusTone::success << false;
    // A part payment leaves the invoice open, so it stays overdue, but the label tells of the
    // payment and not of the delay.
    QTest::newRow("partly paid, past due")
        << R"({"status": "SENT", "paymentStatus": "PARTIALLY_PAID", "dueDate": "2025-01-01"})"
        << "Teilweise bezahlt" << StatusTone::info << true;
    QTest::newRow("due yesterday") << R"({"status": "SENT", "dueDate": "2025-03-27"})"
                                   << "Überfällig" << StatusTone::danger << true;
    QTest::newRow("overdue days") << R"({"status": "FINALIZED", "overdueDays": 2})"
                                  << "Überfällig" << StatusTone::danger << true;
    QTest::newRow("due today") << R"({"status": "SENT", "dueDate": "2025-03-28"})"
                               << "Offen" << StatusTone::warning << false;
    // An unreadable date cannot make the invoice overdue, so it stays plainly open.
    QTest::newRow("unreadable due date") << R"({"status": "SENT", "dueDate": "bald"})"
                                         << "Offen" << StatusTone::warning << false;
}

void TestInvoiceStatusRules::headerStatus()
{
    QFETCH(QString, invoice);
    QFETCH(QString, label);
    QFETCH(StatusTone, tone);
    QFETCH(bool, overdue);
    const InvoiceHeaderStatus status = invoiceDetailHeaderStatus(json(invoice));
    QCOMPARE(status.label, label);
    QCOMPARE(status.tone, tone);
    QCOMPARE(isInvoiceDetailOverdue(json(invoice)), overdue);
}

// Dunning asks for more than being overdue: the invoice also has to be issued, and it must not be
// a credit note.
void TestInvoiceStatusRules::dunning_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<bool>("dunnable");

    QTest::newRow("finalized, due yesterday")
        << R"({"status": "FINALIZED", "dueDate": "2025-03-27"})" << true;
    QTest::newRow("sent, overdue days") << R"({"status": "SENT", "overdueDays": 5})" << true;
    QTest::newRow("effective overdue")
        << R"({"lifecycleStatus": "FINALIZED", "effectiveStatus": "OVERDUE"})" << true;
    // OVERDUE does not say whether the invoice was ever finalized, so the locked flag has to show
    // it. The next row has the same status without the flag and is refused.
    QTest::newRow("locked, stated overdue") << R"({"status": "OVERDUE", "locked": true})" << true;
    QTest::newRow("stated overdue, not locked") << R"({"status": "OVERDUE"})" << false;
    QTest::newRow("sent, due today") << R"({"status": "SENT", "dueDate": "2025-03-28"})" << false;
    QTest::newRow("paid, past due")
        << R"({"status": "SENT", "paymentStatus": "PAID", "dueDate": "2025-01-01"})" << false;
    QTest::newRow("credit note") << R"({"documentType": "CREDIT_NOTE", "status": "SENT", "overdueDays": 5})"
                                 << false;
    // The lock does not help a draft, not even with overdue days stated.
    QTest::newRow("draft, locked") << R"({"status": "DRAFT", "locked": true, "overdueDays": 5})" << false;
}

void TestInvoiceStatusRules::dunning()
{
    QFETCH(QString, invoice);
    QFETCH(bool, dunnable);
    QCOMPARE(invoiceCanBeDunned(json(invoice)), dunnable);
}

// Two sources are read: the record of the latest e-mail and the plain delivery status. A row
// without usable data in either counts as not sent.
void TestInvoiceStatusRules::hasBeenSent_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<bool>("sent");

    QTest::newRow("neither key") << "{}" << false;
    // Waiting in the queue already counts as sent.
    QTest::newRow("queued") << R"({"deliveryStatus": "QUEUED"})" << true;
    QTest::newRow("not sent") << R"({"deliveryStatus": "NOT_SENT"})" << false;
    QTest::newRow("null status") << R"({"deliveryStatus": null})" << false;
    // A record counts even when its delivery failed, and it outweighs the NOT_SENT beside it.
    QTest::newRow("delivery record wins")
        << R"({"latestEmailDelivery": {"status": "FAILED"}, "deliveryStatus": "NOT_SENT"})" << true;
    // An object without content is no evidence of a delivery.
    QTest::newRow("empty delivery record") << R"({"latestEmailDelivery": {}})" << false;
}

void TestInvoiceStatusRules::hasBeenSent()
{
    QFETCH(QString, invoice);
    QFETCH(bool, sent);
    QCOMPARE(invoiceHasBeenSent(json(invoice)), sent);
}

// A number is custom only if something was entered and it differs from the automatic one, with
// outer blanks removed on both sides.
void TestInvoiceStatusRules::customInvoiceNumber_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("automatic");
    QTest::addColumn<bool>("custom");

    QTest::newRow("blank") << "  "
                           << "RE-2025-001" << false;
    QTest::newRow("same apart from blanks") << " RE-2025-001 "
                                            << "RE-2025-001  " << false;
    QTest::newRow("own number") << "A-17"
                                << "RE-2025-001" << true;
    // With nothing to compare against, an entered number counts as custom.
    QTest::newRow("no automatic number") << "A-17"
                                         << "" << true;
}

void TestInvoiceStatusRules::customInvoiceNumber()
{
    QFETCH(QString, entered);
    QFETCH(QString, automatic);
    QFETCH(bool, custom);
    QCOMPARE(isCustomInvoiceNumber(entered, automatic), custom);
}

QTEST_MAIN(TestInvoiceStatusRules)
#include "tst_invoice_status_rules.moc"

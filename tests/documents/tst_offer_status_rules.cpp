/*
 * Pins down how an offer's JSON becomes status labels, tones, deadline texts, send and decision
 * checks and error messages, by comparing the results of free functions with fixed values, many of
 * them German texts. A slot whose name ends in _data fills a table, and Qt Test then runs the slot
 * of the same name once per row. The clock is the shared state: initTestCase freezes it before the
 * first row, so functions called without a day count from that date. Moving the frozen date would
 * shift the expected countdowns and expiry flags.
 */
#include "core/clock.h"
#include "documents/offer_status_rules.h"
#include "offers/offer_validity_guard.h"
#include "support/status_tone_text.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;

namespace {

// Today is Monday 2 June 2025 in every case below.
QJsonObject offerDue(const QString &status, const QString &validUntil)
{
    // The offer date is fixed, so lines that show it instead of the deadline read "vom 20.05.2025"
    // whichever deadline a row passes.
    return QJsonObject{{"status", status}, {"validUntil", validUntil}, {"offerDate", "2025-05-20"}};
}

} // namespace

class OfferStatusRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Half an hour before midnight, tomorrow is only 30 minutes away but must still count as 1
    // day, so a count by elapsed hours would fail here.
    void initTestCase() { Clock::setNowForTesting(QDateTime(QDate(2025, 6, 2), QTime(23, 30))); }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    // From 29 to 31 March 2025 only 47 hours pass in Central European time, because the clocks go
    // forward on the 30th. Whole days taken from those hours would give 1 where 2 is expected.
    void dayCounts()
    {
        QCOMPARE(offerDaysUntil("2025-06-02"), 0);
        QCOMPARE(offerDaysUntil("2025-06-03"), 1);
        QCOMPARE(offerDaysUntil("2025-06-01"), -1);
        // Text that is no date yields no count at all, which keeps it apart from 0, meaning today.
        QCOMPARE(offerDaysUntil("bald"), std::nullopt);
        // Across the change to summer time the count stays in calendar days.
        QCOMPARE(offerDaysUntil("2025-03-31", QDate(2025, 3, 29)), 2);
        // A draft has no deadline even when its date is readable, which fits the draft row below
        // that never expires. A sent offer's date comes back without the blanks around it.
        QCOMPARE(offerDeadline(offerDue("DRAFT", "2025-06-03")), std::nullopt);
        QCOMPARE(offerDeadline(offerDue("SENT", " 2025-06-03 ")), QStringLiteral("2025-06-03"));
        // The last valid day still belongs to the offer: seen from 1 June the count is 0, so it
        // has not expired. Seen from 2 June it is -1 and the same offer has, as the "sent,
        // yesterday" row shows.
        QVERIFY(!isOfferExpired(offerDue("SENT", "2025-06-01"), QDate(2025, 6, 1)));
    }

    void validity_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<StatusTone>("listTone");
        // Separate from the list tone because the two differ for a sent offer past its date: the
        // list turns amber while this one stays blue, following the stored status.
        QTest::addColumn<StatusTone>("detailTone");
        // expired, active, expiring, near
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("listLine");
        QTest::addColumn<QString>("overviewLine");
        QTest::addColumn<QString>("countdown");
        QTest::addColumn<QString>("hint");
        const StatusTone green = StatusTone::success, amber = StatusTone::warning, blue = StatusTone::info,
                         red = StatusTone::danger, grey = StatusTone::neutral;
        const QString vom = QStringLiteral("vom 20.05.2025");

        QTest::newRow("draft past its date never expires")
            << offerDue("DRAFT", "2025-05-01") << "Entwurf" << grey << grey << "-A--" << vom << vom << ""
            << "";
        // Day 0 is still valid, so the offer is active, expiring and near at once, and the texts
        // say "heute" rather than a number.
        QTest::newRow("sent, today") << offerDue("SENT", "2025-06-02") << "Versendet" << blue << blue
                                     << "-AEN"
                                     << "gilt bis 02.06.2025"
                                     << "läuft heute ab"
                                     << "Läuft heute ab"
                                     << "Läuft heute ab";
        QTest::newRow("sent, tomorrow")
            << offerDue("SENT", "2025-06-03") << "Versendet" << blue << blue << "-AEN"
            << "gilt bis 03.06.2025"
            << "läuft morgen ab"
            << "Läuft morgen ab"
            << "Läuft morgen ab";
        // Upper edge of the near range: 9 June minus 2 June is 7, and 7 still counts. The
        // countdown and the hint start to differ here, the hint changing to "Noch 7 Tage".
        QTest::newRow("sent, in 7 days")
            << offerDue("SENT", "2025-06-09") << "Versendet" << blue << blue << "-AEN"
            << "gilt bis 09.06.2025"
            << "läuft in 7 Tagen ab"
            << "Läuft in 7 Tagen ab"
            << "Noch 7 Tage";
        // One day beyond the near range the N flag goes, the countdown is empty and the overview
        // line falls back to the plain date. The hint keeps counting.
        QTest::newRow("sent, in 8 days")
            << offerDue("SENT", "2025-06-10") << "Versendet" << blue << blue << "-AE-"
            << "gilt bis 10.06.2025"
            << "gültig bis 10.06.2025"
            << ""
            << "Noch 8 Tage";
        QTest::newRow("sent, in 10 days")
            << offerDue("SENT", "2025-06-12") << "Versendet" << blue << blue << "-AE-"
            << "gilt bis 12.06.2025"
            << "gültig bis 12.06.2025"
            << ""
            << "Noch 10 Tage";
        // Upper edge of the expiring range: 14 days still sets E, and the next row with 15 days no
        // longer does.
        QTest::newRow("sent, in 14 days")
            << offerDue("SENT", "2025-06-16") << "Versendet" << blue << blue << "-AE-"
            << "gilt bis 16.06.2025"
            << "gültig bis 16.06.2025"
            << ""
            << "Noch 14 Tage";
        QTest::newRow("sent, in 15 days")
            << offerDue("SENT", "2025-06-17") << "Versendet" << blue << blue << "-A--"
            << "gilt bis 17.06.2025"
            << "gültig bis 17.06.2025"
            << ""
            << "Noch 15 Tage";
        // A count of -1 swaps A for X, turns the list label and tone to expired and changes "gilt"
        // to "galt". The hint needs the singular "1 Tag" here and the plural "2 Tagen" in the next
        // row.
        QTest::newRow("sent, yesterday")
            << offerDue("SENT", "2025-06-01") << "Abgelaufen" << amber << blue << "X---"
            << "galt bis 01.06.2025"
            << "gültig bis 01.06.2025"
            << ""
            << "Seit 1 Tag abgelaufen";
        QTest::newRow("sent, two days ago")
            << offerDue("SENT", "2025-05-31") << "Abgelaufen" << amber << blue << "X---"
            << "galt bis 31.05.2025"
            << "gültig bis 31.05.2025"
            << ""
            << "Seit 2 Tagen abgelaufen";
        // The stored status alone makes an offer expired, even with ten days left. The hint looks
        // at the date only and therefore still reads "Noch 10 Tage".
        QTest::newRow("expired status, future date")
            << offerDue("EXPIRED", "2025-06-12") << "Abgelaufen" << amber << amber << "X---"
            << "galt bis 12.06.2025"
            << "gültig bis 12.06.2025"
            << ""
            << "Noch 10 Tage";
        // A deadline that cannot be read never counts as passed, so the offer stays active. The
        // date is shown as "-", and countdown and hint stay empty because there is no number to
        // show.
        QTest::newRow("unreadable date") << offerDue("SENT", "bald") << "Versendet" << blue << blue << "-A--"
                                         << "gilt bis -"
                                         << "gültig bis -"
                                         << ""
                                         << "";
        QTest::newRow("accepted past its date") << offerDue("ACCEPTED", "2025-05-01") << "Angenommen" << green
                                                << green << "----" << vom << vom << ""
                                                << "";
        // A deadline of tomorrow would set E and N for a sent offer; a declined one is settled, so
        // none of the four flags is set and the lines show the offer date.
        QTest::newRow("declined") << offerDue("DECLINED", "2025-06-03") << "Abgelehnt" << red << red << "----"
                                  << vom << vom << ""
                                  << "";
        // Without an offer date the lines are empty, not "vom" followed by a placeholder.
        QTest::newRow("cancelled, no offer date")
            << QJsonObject{{"status", "CANCELLED"}, {"validUntil", "2025-06-03"}} << "Storniert" << red << red
            << "----"
            << ""
            << ""
            << ""
            << "";
        QTest::newRow("effective status wins over status")
            << QJsonObject{{"status", "DRAFT"}, {"effectiveStatus", "ACCEPTED"}} << "Angenommen" << green
            << green << "----"
            << ""
            << ""
            << ""
            << "";
        // Expected cells equal those of "sent, yesterday": an unknown word is handled like a sent
        // offer, so its deadline still applies.
        QTest::newRow("lower-case word is no status")
            << offerDue("sent", "2025-06-01") << "Abgelaufen" << amber << blue << "X---"
            << "galt bis 01.06.2025"
            << "gültig bis 01.06.2025"
            << ""
            << "Seit 1 Tag abgelaufen";
    }
    void validity()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(QString, flags);
        // QTEST fetches the named column itself and compares it with the result, so only the offer
        // and the flags are fetched by hand above.
        QTEST(offerListStatusLabel(offer), "label");
        QTEST(offerListStatusTone(offer), "listTone");
        QTEST(offerStatusTone(offer), "detailTone");
        // Joins four answers into one word in a fixed order, so a failing row shows the whole
        // combination. A sent offer due today gives "-AEN", one that ended yesterday "X---".
        const QString shown = QString(isOfferExpired(offer) ? "X" : "-") +
                              (isOfferActive(offer) ? "A" : "-") + (isOfferExpiring(offer) ? "E" : "-") +
                              (offerDeadlineIsNear(offer) ? "N" : "-");
        QCOMPARE(shown, flags);
        QTEST(offerListDateDetail(offer), "listLine");
        QTEST(offerMobileListDetail(offer), "overviewLine");
        QTEST(offerDeadlineCountdown(offer), "countdown");
        QTEST(offerDeadlineHint(offer), "hint");
    }

    void displayBindingAndMail()
    {
        // The display text ignores the status: a draft shows its date here although offerDeadline
        // returns none for it. A blank date becomes a fixed phrase.
        QCOMPARE(offerDeadlineDisplay(offerDue("DRAFT", "2025-05-01")), QStringLiteral("01.05.2025"));
        QCOMPARE(offerDeadlineDisplay(offerDue("SENT", "  ")), QStringLiteral("Nicht festgelegt"));
        QCOMPARE(offerBindingTypeLabel(QJsonValue(" binding ")), QStringLiteral("Verbindlich"));
        QCOMPARE(offerBindingTypeLabel(QJsonValue("NON_BINDING")), QStringLiteral("Unverbindlich"));
        // A null value falls back to non-binding, so an offer is shown as binding only when the
        // data says so.
        QCOMPARE(offerBindingTypeLabel(QJsonValue()), QStringLiteral("Unverbindlich"));

        // The status is written in lower case with blanks around it, so both checks below also
        // prove that it is trimmed and matched in any case.
        const auto bounced = [](const QJsonValue &description) {
            return QJsonObject{{"latestEmailDelivery",
                                QJsonObject{{"status", " bounced "}, {"statusDescription", description}}}};
        };
        QCOMPARE(offerBouncedEmailWarning(bounced(" Postfach voll ")), QStringLiteral("Postfach voll"));
        // An empty description still has to warn, with a general text. Only another delivery
        // status, as in the next check, gives no warning.
        QCOMPARE(offerBouncedEmailWarning(bounced("")), QStringLiteral("E-Mail abgewiesen"));
        QCOMPARE(
            offerBouncedEmailWarning(QJsonObject{{"latestEmailDelivery", QJsonObject{{"status", "SENT"}}}}),
            std::nullopt);
    }

    void emailSent_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<bool>("sent");
        // Any status text in the delivery record counts as sent, even "x"; a record without one
        // proves nothing, as the next row expects.
        QTest::newRow("delivery record")
            << QJsonObject{{"latestEmailDelivery", QJsonObject{{"status", "x"}}}} << true;
        QTest::newRow("empty record, no status")
            << QJsonObject{{"latestEmailDelivery", QJsonObject{}}} << false;
        // These rows have no delivery record, so deliveryStatus decides: blank or "not sent" in
        // any case means no, another word means yes.
        QTest::newRow("not sent, any case") << QJsonObject{{"deliveryStatus", " not_sent "}} << false;
        QTest::newRow("other status") << QJsonObject{{"deliveryStatus", "QUEUED"}} << true;
        QTest::newRow("blank status") << QJsonObject{{"deliveryStatus", "  "}} << false;
    }
    void emailSent()
    {
        QFETCH(QJsonObject, offer);
        QTEST(offerEmailSent(offer), "sent");
    }

    void decision_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<bool>("decidable");
        QTest::newRow("sent with a date") << offerDue("SENT", "2025-06-10") << true;
        QTest::newRow("sent without a date") << offerDue("SENT", "") << false;
        QTest::newRow("draft") << offerDue("DRAFT", "2025-06-10") << false;
        // A list of allowed actions overrides the rule of status plus date: declining alone is
        // enough, although the same offer without the list is refused two rows up.
        QJsonObject declineOnly = offerDue("SENT", "");
        declineOnly.insert("allowedActions", QJsonArray{" decline "});
        QTest::newRow("the service allows declining") << declineOnly << true;
        // The override works the other way too: this offer would pass by status and date, but its
        // list names neither decision.
        QJsonObject none = offerDue("SENT", "2025-06-10");
        none.insert("allowedActions", QJsonArray{"EDIT"});
        QTest::newRow("the service allows neither") << none << false;
    }
    void decision()
    {
        QFETCH(QJsonObject, offer);
        QTEST(canDecideOffer(offer), "decidable");
    }

    void confirmSummary()
    {
        const ConfirmDialogSummaryData full = offerConfirmSummary(QJsonObject{{"offerNumber", "AN-7"},
                                                                              {"customerName", "Holz KG"},
                                                                              {"grossAmount", 1200.5},
                                                                              {"currency", "usd"}});
        QCOMPARE(full.title, QStringLiteral("AN-7"));
        QCOMPARE(full.subtitle, QStringLiteral("Holz KG"));
        // Only parts of the amount are checked, so the place of the currency and the kind of blank
        // beside it stay open. German grouping turns 1200.5 into "1.200,50", and "usd" must appear
        // in capitals.
        QVERIFY2(full.value->contains(QStringLiteral("1.200,50")), qPrintable(*full.value));
        QVERIFY2(full.value->contains(QStringLiteral("USD")), qPrintable(*full.value));
        const ConfirmDialogSummaryData bare = offerConfirmSummary(QJsonObject{{"grossAmount", 10}});
        QCOMPARE(bare.title, QStringLiteral("Angebot"));
        QVERIFY(bare.value->contains(QStringLiteral("€")));
        // An offer number that is present but empty stays empty; the word "Angebot" stands in only
        // when the key is absent.
        QCOMPARE(offerConfirmSummary(QJsonObject{{"offerNumber", ""}}).title, QString());
    }

    void guards_data()
    {
        QTest::addColumn<QString>("validUntil");
        QTest::addColumn<QString>("offerDate");
        QTest::addColumn<QString>("target");
        // Each row feeds both guards, one for changing the status and one for sending the e-mail.
        // An empty cell means that the guard lets the offer through.
        QTest::addColumn<QString>("statusError");
        QTest::addColumn<QString>("emailError");
        const QString order =
            QStringLiteral("Das Gültig-bis-Datum muss am oder nach dem Angebotsdatum liegen.");
        const QString check = QStringLiteral("Bitte prüfe das Gültig-bis-Datum, bevor du fortfährst.");
        // Going back to draft needs no date, but sending an e-mail does, so the two guards
        // disagree.
        QTest::newRow("missing, to draft")
            << ""
            << "2025-06-01"
            << "DRAFT"
            << ""
            << "Bitte gib ein Gültig-bis-Datum an, bevor du das Angebot versendest.";
        QTest::newRow("missing, to accepted")
            << " "
            << "2025-06-01"
            << "ACCEPTED"
            << "Bitte gib ein Gültig-bis-Datum an, bevor du den Angebotsstatus änderst."
            << "Bitte gib ein Gültig-bis-Datum an, bevor du das Angebot versendest.";
        QTest::newRow("same day") << "2025-06-01"
                                  << "2025-06-01"
                                  << "ACCEPTED"
                                  << ""
                                  << "";
        QTest::newRow("a day early") << "2025-05-31"
                                     << "2025-06-01"
                                     << "DECLINED" << order << order;
        // Compared as text, "31.5.2025" would sort after "2025-06-01" and pass. It must be read as
        // a date, also without the leading zero, to be found a day early.
        QTest::newRow("typed form, a day early") << "31.5.2025"
                                                 << "2025-06-01"
                                                 << "SENT" << order << order;
        QTest::newRow("typed form, later") << "30.06.2025"
                                           << "2025-06-01"
                                           << "SENT"
                                           << ""
                                           << "";
        QTest::newRow("unreadable") << "demnächst"
                                    << "2025-06-01"
                                    << "SENT" << check << check;
        // Without a readable offer date there is nothing to compare with, so only the deadline
        // itself has to be readable.
        QTest::newRow("unreadable offer date passes") << "2025-06-01"
                                                      << "x"
                                                      << "SENT"
                                                      << ""
                                                      << "";
    }
    void guards()
    {
        QFETCH(QString, validUntil);
        QFETCH(QString, offerDate);
        QFETCH(QString, target);
        QFETCH(QString, statusError);
        QFETCH(QString, emailError);
        const QJsonObject offer{{"validUntil", validUntil}, {"offerDate", offerDate}};
        // The guards return no value when nothing is wrong; value_or maps that to the empty cell
        // of the table. The target matters to the status guard only.
        QCOMPARE(offerValidityErrorForStatusChange(offer, target).value_or(QString()), statusError);
        QCOMPARE(offerValidityErrorForEmailSend(offer).value_or(QString()), emailError);
    }

    void validUntilField_data()
    {
        QTest::addColumn<QString>("validUntil");
        QTest::addColumn<QString>("offerDate");
        QTest::addColumn<QString>("error");
        // Unlike the guards, the form field accepts a blank date.
        QTest::newRow("blank") << ""
                               << "01.06.2025"
                               << "";
        // The text has the right shape, but February has no 31st day, so the calendar is checked
        // and not just the pattern.
        QTest::newRow("unreadable") << "31.02.2025"
                                    << "01.06.2025"
                                    << "Bitte verwende das Format TT.MM.JJJJ.";
        QTest::newRow("before the offer date")
            << "31.05.2025"
            << "01.06.2025"
            << "Das Gültig-bis-Datum muss am oder nach dem Angebotsdatum liegen.";
        QTest::newRow("same day") << "01.06.2025"
                                  << "1.6.2025"
                                  << "";
        QTest::newRow("no offer date") << "01.06.2025"
                                       << ""
                                       << "";
    }
    void validUntilField()
    {
        QFETCH(QString, validUntil);
        QFETCH(QString, offerDate);
        QTEST(validateOfferValidUntilInput(validUntil, offerDate).value_or(QString()), "error");
    }
};

// The test class with Q_OBJECT lives in this .cpp, so its moc output is included right below;
// without it the meta-object code would be undefined when linking.
QTEST_MAIN(OfferStatusRulesTest)
#include "tst_offer_status_rules.moc"

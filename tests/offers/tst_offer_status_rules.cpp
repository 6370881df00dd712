/*
 * Checks which German label and which colour tone the offer list shows for an offer, with both
 * derived from the stored status and the end of validity. The clock is pinned to 2 June 2025,
 * because a sent offer turns into an expired one as the days pass. One table feeds both functions,
 * so label and tone cannot drift apart unnoticed.
 */
#include "core/clock.h"
#include "offers/offer_status_rules.h"
#include "support/status_tone_text.h"

#include <QTest>

using namespace torvana;

class OfferStatusRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::setNowForTesting(QDateTime(QDate(2025, 6, 2), QTime(10, 0))); }
    // Removes the pinned time again after the last test.
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void labelAndTone_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<StatusTone>("tone");
        const StatusTone green = StatusTone::success, amber = StatusTone::warning, blue = StatusTone::info,
                         red = StatusTone::danger, grey = StatusTone::neutral;
        // Only a sent offer expires by date; an accepted one keeps its label.
        QTest::newRow("accepted, even when past validity")
            << QJsonObject{{"status", "ACCEPTED"}, {"validUntil", "2025-01-01"}} << "Angenommen" << green;
        QTest::newRow("expired") << QJsonObject{{"status", "EXPIRED"}} << "Abgelaufen" << amber;
        QTest::newRow("sent past validity")
            << QJsonObject{{"status", "SENT"}, {"validUntil", "2025-06-01"}} << "Abgelaufen" << amber;
        // The last day still counts as valid: 2025-06-02 is the pinned day, whereas 2025-06-01 in
        // the row above has expired.
        QTest::newRow("sent, valid today")
            << QJsonObject{{"status", "SENT"}, {"validUntil", "2025-06-02"}} << "Versendet" << blue;
        // A date that cannot be read never makes an offer expire.
        QTest::newRow("unreadable date")
            << QJsonObject{{"status", "SENT"}, {"validUntil", "bald"}} << "Versendet" << blue;
        QTest::newRow("declined") << QJsonObject{{"status", "DECLINED"}} << "Abgelehnt" << red;
        QTest::newRow("cancelled") << QJsonObject{{"status", "CANCELLED"}} << "Storniert" << red;
        QTest::newRow("draft") << QJsonObject{{"status", "DRAFT"}} << "Entwurf" << grey;
        // A status that is no string is treated like a draft.
        QTest::newRow("missing or odd") << QJsonObject{{"status", 5}} << "Entwurf" << grey;
    }
    void labelAndTone()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(QString, label);
        QFETCH(StatusTone, tone);
        QCOMPARE(offerListStatusLabel(offer), label);
        QCOMPARE(offerListStatusTone(offer), tone);
    }
};

QTEST_MAIN(OfferStatusRulesTest)
#include "tst_offer_status_rules.moc"

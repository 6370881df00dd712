#include "core/clock.h"
#include "offers/offer_status_rules.h"

#include <QTest>

using namespace torvana;

class OfferStatusRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::setNowForTesting(QDateTime(QDate(2025, 6, 2), QTime(10, 0))); }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void labelAndColour_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        const QColor green(0x0E, 0x7C, 0x43), amber(0xB4, 0x53, 0x09), blue(0x14, 0x63, 0xFF),
            red(0xD1, 0x1F, 0x35), grey(0x60, 0x7D, 0x8B);
        QTest::newRow("accepted, even when past validity")
            << QJsonObject{{"status", "ACCEPTED"}, {"validUntil", "2025-01-01"}} << "Angenommen" << green;
        QTest::newRow("expired") << QJsonObject{{"status", "EXPIRED"}} << "Abgelaufen" << amber;
        QTest::newRow("sent past validity")
            << QJsonObject{{"status", "SENT"}, {"validUntil", "2025-06-01"}} << "Abgelaufen" << amber;
        QTest::newRow("sent, valid today")
            << QJsonObject{{"status", "SENT"}, {"validUntil", "2025-06-02"}} << "Versendet" << blue;
        QTest::newRow("unreadable date") << QJsonObject{{"status", "SENT"}, {"validUntil", "bald"}} << "Versendet"
                                         << blue;
        QTest::newRow("declined") << QJsonObject{{"status", "DECLINED"}} << "Abgelehnt" << red;
        QTest::newRow("cancelled") << QJsonObject{{"status", "CANCELLED"}} << "Storniert" << red;
        QTest::newRow("draft") << QJsonObject{{"status", "DRAFT"}} << "Entwurf" << grey;
        QTest::newRow("missing or odd") << QJsonObject{{"status", 5}} << "Entwurf" << grey;
    }
    void labelAndColour()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        QCOMPARE(offerListStatusLabel(offer), label);
        QCOMPARE(offerListStatusColor(offer), color);
    }
};

QTEST_MAIN(OfferStatusRulesTest)
#include "tst_offer_status_rules.moc"

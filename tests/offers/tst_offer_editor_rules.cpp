/*
 * Checks the wording and date rules of the offer editor by calling free functions directly, with
 * no window, controller or service involved. Dates go in as typed German text, status and binding
 * as codes, and the tests pin the exact German text that comes back. The completeness rule is
 * table-driven: Qt Test runs the matching _data slot first and then the test once per row. The
 * valid-until test passes its own "today", so its results do not depend on the day of the run.
 */
#include "offers/offer_editor_rules.h"

#include <QTest>

using namespace torvana;

class OfferEditorRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void statusLabelsAndTitles()
    {
        QCOMPARE(offerEditorStatusLabel(QStringLiteral("DRAFT")), QStringLiteral("Entwurf"));
        QCOMPARE(offerEditorStatusLabel(QStringLiteral("SENT")), QStringLiteral("Versendet"));
        QCOMPARE(offerEditorStatusLabel(QStringLiteral("ACCEPTED")), QStringLiteral("Angenommen"));
        QCOMPARE(offerEditorStatusLabel(QStringLiteral("DECLINED")), QStringLiteral("Abgelehnt"));
        QCOMPARE(offerEditorStatusLabel(QStringLiteral("EXPIRED")), QStringLiteral("Abgelaufen"));
        QCOMPARE(offerEditorStatusLabel(QStringLiteral("CANCELLED")), QStringLiteral("Storniert"));
        // A code without a label of its own comes back unchanged, so an unknown status still shows
        // something.
        QCOMPARE(offerEditorStatusLabel(QStringLiteral("ARCHIVED")), QStringLiteral("ARCHIVED"));
        QCOMPARE(offerEditorTitle(true), QStringLiteral("Angebot bearbeiten"));
        QCOMPARE(offerEditorTitle(false), QStringLiteral("Angebot erstellen"));
    }

    void basisSummary()
    {
        // The padded date is trimmed before the parts are joined.
        QCOMPARE(offerBasisSummary(QStringLiteral(" 02.06.2025 "), QStringLiteral("BINDING"), "SENT"),
                 QStringLiteral("02.06.2025 · Verbindlich · Versendet"));
        // An empty date drops out together with its separator, and a null binding value reads as
        // "Unverbindlich".
        QCOMPARE(offerBasisSummary(QString(), QJsonValue(), QStringLiteral("DRAFT")),
                 QStringLiteral("Unverbindlich · Entwurf"));
    }

    void basisCompleteness_data()
    {
        QTest::addColumn<QString>("offerDate");
        QTest::addColumn<QString>("validUntil");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<bool>("complete");
        QTest::newRow("new, no validity") << "02.06.2025"
                                          << "" << false << "" << true;
        QTest::newRow("valid until later") << "02.06.2025"
                                           << "16.06.2025" << false << "" << true;
        // The same day still counts: a valid-until date fails once it lies before the offer date,
        // as the next row shows with 01.06. against 02.06.
        QTest::newRow("valid until the same day") << "02.06.2025"
                                                  << "02.06.2025" << false << "" << true;
        QTest::newRow("valid until before") << "02.06.2025"
                                            << "01.06.2025" << false << "" << false;
        QTest::newRow("no offer date") << ""
                                       << "" << false << "" << false;
        // 31 February does not exist. Text that is no date makes the basis incomplete, while an
        // empty valid-until is accepted.
        QTest::newRow("broken valid until") << "02.06.2025"
                                            << "31.02.2025" << false << "" << false;
        // The currency counts once the offer is stored; the new-offer rows pass with an empty one.
        // A blank is as good as missing, and lower case is accepted.
        QTest::newRow("stored without currency") << "02.06.2025"
                                                 << "" << true << " " << false;
        QTest::newRow("stored with currency") << "02.06.2025"
                                              << "" << true << "chf" << true;
    }

    void basisCompleteness()
    {
        QFETCH(QString, offerDate);
        QFETCH(QString, validUntil);
        QFETCH(bool, stored);
        QFETCH(QString, currency);
        QFETCH(bool, complete);
        QCOMPARE(isOfferBasisComplete(offerDate, validUntil, stored, currency), complete);
    }

    void validUntilFromTheOfferDate()
    {
        const QDate today(2025, 6, 2);
        // 2025 is no leap year, so 28.02. plus 7 days ends on 07.03.
        QCOMPARE(offerValidUntilAfterOfferDate(QStringLiteral("28.02.2025"), 7, today),
                 QStringLiteral("07.03.2025"));
        // 20.12. plus 14 days runs past the end of the year.
        QCOMPARE(offerValidUntilAfterOfferDate(QStringLiteral("20.12.2025"), 14, today),
                 QStringLiteral("03.01.2026"));
        // No offer date: counted from today.
        QCOMPARE(offerValidUntilAfterOfferDate(QStringLiteral("gestern"), 7, today),
                 QStringLiteral("09.06.2025"));
    }

    void closingTextSummary()
    {
        QCOMPARE(offerClosingTextSummary(QStringLiteral("  Danke!\n")), QStringLiteral("Danke!"));
        // Nothing is left after trimming, so the placeholder takes the text's place.
        QCOMPARE(offerClosingTextSummary(QStringLiteral(" \n ")), QStringLiteral("Optional"));
    }
};

QTEST_MAIN(OfferEditorRulesTest)
#include "tst_offer_editor_rules.moc"

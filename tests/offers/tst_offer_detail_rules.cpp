/*
 * Checks the plain functions that turn an offer's JSON into the page's action list, the two
 * buttons of the handset bar, the text shown for a locked offer and the body of an update request.
 * No window or service is involved: a case feeds in JSON and compares the result. The handset bar
 * is computed from the action list, so a change to offerDetailActions() can show up in both tests.
 */
#include "offers/offer_detail_rules.h"
#include "support/action_ids.h"
#include "support/fixed_day_test.h"
#include "support/json_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Gives an empty string when the id is not in the list, so an empty expected label in the rows
// means that the action is missing.
QString offerRulesLabel(const QList<OfferDetailAction> &actions, const QString &id)
{
    for (const OfferDetailAction &action : actions)
        if (action.id == id)
            return action.label;
    return {};
}

// Has no "allowedActions", so the actions have to be worked out from status and lock alone. The
// validity ends a month after the fixed day.
QJsonObject offerRulesSent()
{
    return json(R"({"id":4,"status":"SENT","validUntil":"2025-07-15","offerDate":"2025-06-01","locked":false})");
}

} // namespace

// Every case runs on 15 June 2025.
class TestOfferDetailRules : public FixedDayTest
{
    Q_OBJECT

private slots:
    void actionList_data();
    void actionList();
    void handsetBar_data();
    void handsetBar();
    void lockedText_data();
    void lockedText();
    void updateBody();
};

// The ids are listed in the order in which they must appear. The rows "no list" leave out
// "allowedActions"; the others show how that list, the delivery state and an existing invoice
// shape the result.
void TestOfferDetailRules::actionList_data()
{
    QTest::addColumn<QJsonObject>("offer");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("previewLabel");
    QTest::addColumn<QString>("emailLabel");

    QTest::newRow("no list, sent") << offerRulesSent()
                                   << QStringList{"accept", "decline", "email", "preview", "template", "duplicate",
                                                  "delete"}
                                   << "Ansehen" << "E-Mail senden";
    // Compared with the row above, the lock takes away "email" and "delete" and brings in "pdf".
    QJsonObject locked = offerRulesSent();
    locked.insert("locked", true);
    QTest::newRow("no list, locked") << locked
                                     << QStringList{"accept", "decline", "preview", "pdf", "template", "duplicate"}
                                     << "Ansehen" << QString();
    // Once accepted, "accept" and "decline" make way for "create-invoice".
    QJsonObject acceptedNoList = offerRulesSent();
    acceptedNoList.insert("effectiveStatus", "ACCEPTED");
    acceptedNoList.insert("status", "ACCEPTED");
    QTest::newRow("no list, accepted")
        << acceptedNoList << QStringList{"email", "preview", "template", "create-invoice", "duplicate", "delete"}
        << "Ansehen" << "E-Mail senden";
    // EMAIL_PREPARE is enough for the e-mail action, even without SEND. While the offer can still
    // be finalised, the preview is labelled as a check.
    QJsonObject finalizeOnly = json(R"({"status":"DRAFT","allowedActions":["EMAIL_PREPARE","FINALIZE","VIEW_PDF"]})");
    QTest::newRow("finalize without send") << finalizeOnly
                                           << QStringList{"finalize", "email", "preview", "template", "duplicate"}
                                           << "Prüfen" << "E-Mail senden";
    // The service still allows CREATE_INVOICE, but invoice 81 exists already. The action therefore
    // opens that invoice instead of making a second one.
    QJsonObject converted =
        json(R"({"status":"ACCEPTED","effectiveStatus":"ACCEPTED","convertedInvoiceId":81,)"
             R"("snapshotState":"CREATED","pdfState":"AVAILABLE","allowedActions":["VIEW_PDF","CREATE_INVOICE"]})");
    QTest::newRow("converted") << converted
                               << QStringList{"preview", "pdf", "template", "open-invoice", "duplicate"} << "Ansehen"
                               << QString();
    // After a delivery the e-mail action stays but is worded as sending again, and actionList()
    // then expects it not to be the primary one.
    QJsonObject accepted = json(
        R"({"status":"ACCEPTED","effectiveStatus":"ACCEPTED","deliveryStatus":"DELIVERED","snapshotState":"CREATED",)"
        R"("pdfState":"AVAILABLE","allowedActions":["VIEW_PDF","SEND","EMAIL_PREPARE","CREATE_INVOICE"]})");
    QTest::newRow("accepted, sent") << accepted
                                    << QStringList{"email", "preview", "pdf", "template", "create-invoice", "duplicate"}
                                    << "Ansehen" << "Erneut senden";
}

void TestOfferDetailRules::actionList()
{
    QFETCH(QJsonObject, offer);
    QFETCH(QStringList, ids);
    QFETCH(QString, previewLabel);
    QFETCH(QString, emailLabel);
    const QList<OfferDetailAction> actions = offerDetailActions(offer);
    // Compares whole lists, so a wrong order fails just like a missing or an extra action.
    QCOMPARE(actionIds(actions), ids);
    QCOMPARE(offerRulesLabel(actions, "preview"), previewLabel);
    QCOMPARE(offerRulesLabel(actions, "email"), emailLabel);
    for (const OfferDetailAction &action : actions) {
        if (action.id == QLatin1String("email"))
            QCOMPARE(action.primary, emailLabel == QLatin1String("E-Mail senden"));
        // Deleting is the one action marked as destructive; the check runs over the full list, so
        // no other may carry the mark.
        QCOMPARE(action.destructive, action.id == QLatin1String("delete"));
    }
}

// An empty id stands for a free place in the bar.
void TestOfferDetailRules::handsetBar_data()
{
    QTest::addColumn<QJsonObject>("offer");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");

    QTest::newRow("accept and decline") << offerRulesSent() << "accept" << "decline";
    QTest::newRow("finalize with check")
        << json(R"({"status":"DRAFT","allowedActions":["FINALIZE","VIEW_PDF"]})") << "finalize" << "preview";
    // E-mail is allowed here too, yet after a delivery the next step is the invoice, so it gets no
    // place in the bar.
    QTest::newRow("accepted and sent")
        << json(R"({"status":"ACCEPTED","effectiveStatus":"ACCEPTED","deliveryStatus":"DELIVERED",)"
                R"("allowedActions":["VIEW_PDF","CREATE_INVOICE","SEND","EMAIL_PREPARE"]})")
        << "create-invoice" << "preview";
    // Nothing allows a preview here, so the second place stays free.
    QTest::newRow("unsent draft") << json(R"({"status":"DRAFT","allowedActions":["SEND","EMAIL_PREPARE"]})")
                                  << "email" << QString();
    // An empty list is not the same as no list: it allows nothing, and the bar stays empty.
    QTest::newRow("nothing") << json(R"({"status":"DECLINED","allowedActions":[]})") << QString() << QString();
}

void TestOfferDetailRules::handsetBar()
{
    QFETCH(QJsonObject, offer);
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    const OfferHandsetBar bar = offerHandsetBar(offerDetailActions(offer));
    QCOMPARE(bar.primary ? bar.primary->id : QString(), primary);
    QCOMPARE(bar.secondary ? bar.secondary->id : QString(), secondary);
    QCOMPARE(bar.isEmpty(), primary.isEmpty() && secondary.isEmpty());
}

void TestOfferDetailRules::lockedText_data()
{
    QTest::addColumn<QString>("storedAt");
    QTest::addColumn<QString>("expected");
    const QString tail = QStringLiteral(" Positionen kannst du erst nach dem Entsperren ändern.");
    QTest::newRow("without PDF") << QString()
                                 << QStringLiteral("Der versandte Stand ist unveränderlich.") + tail;
    // The stored time is in UTC and the text shows local time: 08:30 becomes 10:30, two hours
    // ahead as in Austrian summer time.
    QTest::newRow("with PDF") << "2025-06-01T08:30:00Z"
                              << QStringLiteral("Das gespeicherte PDF vom 01.06.2025 10:30") +
                                     QStringLiteral(" ist der verbindliche Stand.") + tail;
}

void TestOfferDetailRules::lockedText()
{
    QFETCH(QString, storedAt);
    QFETCH(QString, expected);
    QJsonObject offer = json(R"({"locked":true})");
    // Without a PDF the field is left out altogether rather than set to an empty string.
    if (!storedAt.isEmpty())
        offer.insert("pdfStoredAt", storedAt);
    QCOMPARE(lockedOfferText(offer), expected);
}

// Builds the update body twice from the same line draft, first for an old offer with many fields
// missing, then with some of them filled in. The raw string that holds the notes needs its J
// delimiter, because the text contains a closing bracket followed by a quote, which would end a
// plain raw string early.
void TestOfferDetailRules::updateBody()
{
    // A legacy offer: its scope lives in the notes, it has no status, binding or version.
    const QJsonObject offer =
        json(R"({"id":4,"companyId":3,"customerName":"Holzmann","offerDate":"2025-06-01","currency":"EUR",)"
             R"("netAmount":500,"taxAmount":100,"grossAmount":600,)"
             R"J("notes":"Danke für Ihre Anfrage.\n\nLeistungsumfang:\n1. Planung (2 Stunden à 100,00 €)"})J");
    QList<InvoiceLineDraft> drafts;
    InvoiceLineDraft line(1, 20);
    line.descriptionController = QStringLiteral("Planung");
    line.quantityController = QStringLiteral("2");
    line.unitPriceController = QStringLiteral("100");
    drafts.append(line);
    const QJsonObject body = offerRequestFromLineDrafts(offer, drafts, false, 9, QDate(2025, 6, 15));
    // The scope section is cut from the notes, heading and blank lines included, since its content
    // now travels as lines.
    QCOMPARE(body.value("notes").toString(), QStringLiteral("Danke für Ihre Anfrage."));
    QVERIFY(!body.contains("grossAmount"));
    QVERIFY(!body.contains("version"));
    QVERIFY(!body.contains("status"));
    QCOMPARE(body.value("bindingType").toString(), QStringLiteral("NON_BINDING"));
    QCOMPARE(body.value("companyId").toInteger(), 3);
    // The totals are computed from the drafts, not taken from the stored 500 and 100: 2 × 100 =
    // 200 net, and 20 percent of that is 40.
    QCOMPARE(body.value("netAmount").toDouble(), 200.0);
    QCOMPARE(body.value("taxAmount").toDouble(), 40.0);
    QCOMPARE(body.value("lines").toArray().first().toObject().value("position").toInt(), 1);

    // A stored status and version go along unchanged; a blank name stays blank, not a placeholder.
    QJsonObject stored = offer;
    stored.insert("status", "SENT");
    stored.insert("version", 5);
    stored.insert("customerName", "  ");
    const QJsonObject again = offerRequestFromLineDrafts(stored, drafts, false, 9, QDate(2025, 6, 15));
    QCOMPARE(again.value("status").toString(), QStringLiteral("SENT"));
    QCOMPARE(again.value("version").toInteger(), 5);
    // isNull() is false for a missing key, so this also demands that the field is sent, with an
    // explicit null.
    QVERIFY(again.value("customerName").isNull());
}

QTEST_MAIN(TestOfferDetailRules)
#include "tst_offer_detail_rules.moc"

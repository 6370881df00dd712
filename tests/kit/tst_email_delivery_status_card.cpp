/*
 * Builds the card about a document's last e-mail from JSON records and compares everything it
 * shows: the pill, the description and the rows. Most cases sit in one table whose records leave
 * out, blank or spoil single keys, so each row documents one fallback. Expected times are local,
 * so the time zone is fixed before any test or table runs. Two further tests cover the layout on
 * narrow cards and render sample cards at two widths.
 */
#include "core/formatting.h"
#include "kit/email_delivery_status_card.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QTest>
#include <QVBoxLayout>

#include <ctime>

using namespace torvana;
using torvana::test::json;

namespace {

using Rows = QList<QPair<QString, QString>>;

// Reduces the row widgets to pairs of label and value in display order, so that a single
// comparison covers number, order and text.
Rows shownRows(const EmailDeliveryStatusCard &card)
{
    Rows rows;
    for (DocumentInfoRow *row : card.rows())
        rows.append({row->label(), row->value()});
    return rows;
}

} // namespace

// Lets Rows serve as a column of the test table. The alias is needed here, since the comma inside
// the full type would split it into two macro arguments.
Q_DECLARE_METATYPE(Rows)

class EmailDeliveryStatusCardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Vienna: the service's UTC times are shown one hour later in winter, two in summer.
        qputenv("TZ", "Europe/Vienna");
        // Makes the C library read the changed TZ variable. This slot runs before the table is
        // built, which matters for the row that calls formatDateTime itself.
        tzset();
    }

    void shows_data()
    {
        QTest::addColumn<QString>("delivery");
        QTest::addColumn<QString>("dative");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<StatusTone>("pillTone");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("alarming");
        QTest::addColumn<Rows>("rows");

        const StatusTone green = StatusTone::success, red = StatusTone::danger, amber = StatusTone::warning,
                         blue = StatusTone::info;
        // Spaces around the description and the recipient are trimmed. lastEventAt wins over
        // updatedAt, so the time is that of 1 July: 08:05 UTC plus two hours is 10:05. In January
        // 10:30 becomes 11:30.
        QTest::newRow("delivered")
            << R"({"status":"DELIVERED","statusLabel":"Zugestellt","statusDescription":"  Angekommen. ",
                  "recipientEmail":"  kunde@example.at ","sentAt":"2025-01-15T10:30:00Z",
                  "lastEventAt":"2025-07-01T08:05:00Z","updatedAt":"2025-07-02T08:05:00Z"})"
            << "dieser Rechnung"
            << "Zugestellt" << green << "Angekommen." << false
            << Rows{{"An", "kunde@example.at"},
                    {"Versendet am", "15.01.2025 11:30"},
                    {"Letzte Statusmeldung", "01.07.2025 10:05"}};
        // Without texts from the service, a bounce gets its own label and a sentence that ends
        // with the dative phrase passed to the card. Dates that are absent produce no rows.
        QTest::newRow("bounced without texts")
            << R"({"status":"BOUNCED","recipientEmail":"x@y.at"})"
            << "dieser Rechnung"
            << "Nicht zugestellt" << red
            << "Die letzte E-Mail zu dieser Rechnung konnte nicht zugestellt werden." << true
            << Rows{{"An", "x@y.at"}};
        // A null counts as a missing key, so the same fallbacks apply, and the other dative phrase
        // shows up in the sentence.
        QTest::newRow("bounced with null texts")
            << R"({"status":"BOUNCED","statusLabel":null,"statusDescription":null})"
            << "diesem Angebot"
            << "Nicht zugestellt" << red
            << "Die letzte E-Mail zu diesem Angebot konnte nicht zugestellt werden." << true << Rows{};
        // An empty description is different from a missing one: it is respected, so no fallback
        // sentence appears and the card has no description line.
        QTest::newRow("bounced with empty description")
            << R"({"status":"BOUNCED","statusLabel":"Abgewiesen","statusDescription":""})"
            << "dieser Rechnung"
            << "Abgewiesen" << red << "" << true << Rows{};
        // For the event time an empty string does count as missing. 23:15 UTC plus one hour, as
        // summer time has not begun on 10 March, is 00:15 on the next day, so the date moves too.
        QTest::newRow("updatedAt stands in for an empty lastEventAt")
            << R"({"status":"COMPLAINT","statusLabel":"Beschwerde","lastEventAt":"",
                  "updatedAt":"2025-03-10T23:15:00Z"})"
            << "dieser Rechnung"
            << "Beschwerde" << amber << "" << false << Rows{{"Letzte Statusmeldung", "11.03.2025 00:15"}};
        // A time without a zone is taken as local and shown unshifted, 09:00 as 09:00.
        QTest::newRow("other status in blue")
            << R"({"status":"OPENED","statusLabel":"Geöffnet","statusDescription":"Gelesen.",
                  "sentAt":"2025-02-01T09:00:00"})"
            << "diesem Angebot"
            << "Geöffnet" << blue << "Gelesen." << false << Rows{{"Versendet am", "01.02.2025 09:00"}};
        // An empty record still gives a complete card, with a fallback label and neither
        // description nor rows.
        QTest::newRow("no keys") << "{}"
                                 << "dieser Rechnung"
                                 << "Unbekannt" << blue << "" << false << Rows{};
        // Markup must appear literally. "gestern" is no date, so the expected value is whatever
        // formatDateTime makes of it, and the row is kept.
        QTest::newRow("service text stays plain")
            << R"({"statusLabel":"<b>Fett</b>","recipientEmail":"<i>a@b.at</i>","sentAt":"gestern"})"
            << "dieser Rechnung"
            << "<b>Fett</b>" << blue << "" << false
            << Rows{{"An", "<i>a@b.at</i>"}, {"Versendet am", formatDateTime(QStringLiteral("gestern"))}};
    }

    void shows()
    {
        QFETCH(QString, delivery);
        QFETCH(QString, dative);
        QFETCH(QString, pill);
        QFETCH(StatusTone, pillTone);
        QFETCH(QString, description);
        QFETCH(bool, alarming);
        QFETCH(Rows, rows);

        EmailDeliveryStatusCard card(json(delivery), dative);
        card.resize(600, card.heightForWidth(600));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        QCOMPARE(card.title(), QStringLiteral("Letzte E-Mail"));
        QCOMPARE(card.statusPill()->label(), pill);
        // The pill holds the converted tone, so the expected one goes through the same conversion.
        QCOMPARE(card.statusPill()->tone(), statusPillTone(pillTone));
        QCOMPARE(card.statusPill()->labelWidget()->textFormat(), Qt::PlainText);
        QCOMPARE(shownRows(card), rows);
        for (DocumentInfoRow *row : card.rows())
            QCOMPARE(row->valueWidget()->textFormat(), Qt::PlainText);
        // The bottom padding depends on the content: 6 below rows, 16 when there are none.
        QCOMPARE(card.bottomPadding(), rows.isEmpty() ? 16 : 6);

        TextLabel *line = card.descriptionLabel();
        // The label exists exactly when there is text for it, so an empty description means null
        // and not an empty label.
        QCOMPARE(line != nullptr, !description.isEmpty());
        if (line) {
            QCOMPARE(line->text(), description);
            // Only bounces are marked as alarming in the table; for them the line is red and
            // semi-bold instead of grey and normal.
            QCOMPARE(line->textColor(), alarming ? QColor(0xB8, 0x12, 0x24) : QColor(0x5D, 0x69, 0x85));
            QCOMPARE(line->font().weight(), alarming ? QFont::DemiBold : QFont::Normal);
        }
    }

    void rowsStackOnNarrowCards()
    {
        EmailDeliveryStatusCard card(json(R"({"status":"DELIVERED","recipientEmail":"kunde@example.at"})"),
                                     QStringLiteral("dieser Rechnung"));
        // Less the padding of 16 on each side, a row gets 700 - 32 = 668, far above the limit for
        // stacking.
        card.resize(700, 200);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // value(0) gives null on an empty list, where an index would abort, so a missing row is
        // reported as an ordinary failure.
        DocumentInfoRow *row = card.rows().value(0);
        QVERIFY(row);
        QTRY_VERIFY(!row->isStacked());
        QVERIFY(row->labelWidget()->geometry().top() == row->valueWidget()->geometry().top());
        // A gap keeps the label from running into the value.
        QVERIFY(row->valueWidget()->geometry().left() > row->labelWidget()->geometry().right() + 8);
        // Rows stack below 230 of their own width (the card pads 16 on each side).
        card.resize(240, 240);
        // 240 - 32 = 208 is below 230. Polled, as the new size reaches the rows only with the next
        // layout.
        QTRY_VERIFY(row->isStacked());
        QTRY_VERIFY(row->valueWidget()->geometry().top() > row->labelWidget()->geometry().bottom());
    }

    void screenshots()
    {
        torvana::test::applyTestLook(torvana::test::TestMotion::unchanged);
        // A fresh page for each width holds three cards: a full record, a bounce that relies on
        // the fallbacks and an empty record.
        for (const auto &[width, name] : {std::pair{1280, "desktop"}, std::pair{390, "handset"}}) {
            QWidget page;
            page.setAutoFillBackground(true);
            page.setPalette(QPalette(QColor(0xF7, 0xF9, 0xFC)));
            auto *layout = new QVBoxLayout(&page);
            layout->addWidget(
                new EmailDeliveryStatusCard(json(R"({"status":"DELIVERED","statusLabel":"Zugestellt",
                         "statusDescription":"Die E-Mail wurde vom Server des Empfängers angenommen.",
                         "recipientEmail":"buchhaltung@beispiel-gmbh.at","sentAt":"2025-01-15T10:30:00Z",
                         "lastEventAt":"2025-01-15T10:31:12Z"})"),
                                            QStringLiteral("dieser Rechnung")));
            layout->addWidget(
                new EmailDeliveryStatusCard(json(R"({"status":"BOUNCED","recipientEmail":"falsch@beispiel.at",
                         "sentAt":"2025-06-02T07:00:00Z","updatedAt":"2025-06-02T07:02:00Z"})"),
                                            QStringLiteral("diesem Angebot")));
            layout->addWidget(new EmailDeliveryStatusCard(QJsonObject(), QStringLiteral("dieser Rechnung")));
            // Takes the spare height, so the cards aren't pulled apart on the 720 pixel page.
            layout->addStretch();
            page.resize(width, 720);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // Nothing here compares the picture; the test itself only requires that the page gets
            // on screen.
            test::saveScreenshot(&page, QStringLiteral("email-delivery-status-card-") + QLatin1String(name));
        }
    }
};

QTEST_MAIN(EmailDeliveryStatusCardTest)
#include "tst_email_delivery_status_card.moc"

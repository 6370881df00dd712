/*
 * Checks the rules behind the invoice history without a window: which labels become links, where a
 * text contains them, which company wording is removed, how an entry is classified and how entries
 * fall into local days. The table tests hold their input as JSON text, parse it with objects() or
 * json() and mostly compare strings, so that a failing row prints readable values. Link building
 * and matching work in sequence: buildInvoiceHistoryLinks() gives an ordered list of labels, from
 * which InvoiceHistoryLinkMatcher cuts a text into plain and linked runs.
 */
#include "invoices/invoice_history_links.h"
#include "invoices/invoice_history_rules.h"
#include "support/json_fixture.h"
#include "support/status_tone_text.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

using Links = QList<InvoiceHistoryLink>;

// json() gives an object, so the array is wrapped as the member "a" first. An element that is no
// object would become an empty one, as QJsonValue::toObject() returns it.
QList<QJsonObject> objects(const QString &array)
{
    QList<QJsonObject> list;
    for (const QJsonValue &value :
         json(QStringLiteral("{\"a\":") + array + QLatin1Char('}')).value(QStringLiteral("a")).toArray())
        list.append(value.toObject());
    return list;
}

InvoiceHistoryLink link(const QString &label, EntityActivityKind kind, qint64 id)
{
    return {label, kind, id};
}

constexpr auto kHistoryInvoiceKind = EntityActivityKind::invoice;
constexpr auto kHistoryOfferKind = EntityActivityKind::offer;
constexpr auto kHistoryCustomerKind = EntityActivityKind::customer;

// "R-2024-10" as [plain "A", link "R-2024-1"] and so on: a link run is written in brackets.
QString shown(const QList<InvoiceHistoryTextRun> &runs)
{
    // A linked run with the text R-2024-1 and the target 1 becomes "[R-2024-1>1]", a plain run is
    // added unchanged. One string thus shows the cuts, the kept spelling and the targets together.
    QString text;
    for (const InvoiceHistoryTextRun &run : runs)
        text += run.link ? QLatin1Char('[') + run.text + QLatin1Char('>') +
                               QString::number(run.link->targetId) + QLatin1Char(']')
                         : run.text;
    return text;
}

} // namespace

// Lets the test table carry the list inside a QVariant. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Links)

class InvoiceHistoryRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void buildsLinks_data()
    {
        QTest::addColumn<QString>("customers");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("offers");
        QTest::addColumn<Links>("expected");

        // The label lengths run 24, 19, 15 and then four times 12, where the order of the sources
        // decides: the invoice's number, its offer, the related invoice, the remaining offer. The
        // invoice's spelling of the customer wins over displayName, the double space in the
        // contact person becomes one, the related id 0 gives no link, and the offer found in two
        // sources appears once.
        QTest::newRow("every source, longest first")
            << R"([{"id":7,"displayName":"Tischlerei Holzmann","businessName":"Tischlerei Holzmann GmbH",
                    "contactPerson":"Martin  Holzmann"}])"
            << R"([{"relatedInvoiceId":12,"relatedInvoiceNumber":"GS-2025-0001"},{"relatedInvoiceId":0,
                    "relatedInvoiceNumber":"RE-9"}])"
            << R"({"id":3,"invoiceNumber":"RE-2025-0003","customerName":"tischlerei holzmann",
                   "sourceOfferNumber":"AN-2025-0002","sourceOfferId":2})"
            << R"([{"id":2,"offerNumber":"AN-2025-0002"},{"id":4,"offerNumber":"AN-2025-0004"}])"
            << Links{link("Tischlerei Holzmann GmbH", kHistoryCustomerKind, 7),
                     link("tischlerei holzmann", kHistoryCustomerKind, 7),
                     link("Martin Holzmann", kHistoryCustomerKind, 7),
                     link("RE-2025-0003", kHistoryInvoiceKind, 3),
                     link("AN-2025-0002", kHistoryOfferKind, 2),
                     link("GS-2025-0001", kHistoryInvoiceKind, 12),
                     link("AN-2025-0004", kHistoryOfferKind, 4)};
        // "Al" and "R1" are dropped for their length although their ids are valid; labels match
        // inside longer words, so two letters would mark ordinary text. The other labels have no
        // id or the id 0.
        QTest::newRow("short labels and missing ids give nothing")
            << R"([{"displayName":"Ohne Id"},{"id":5,"displayName":"Al"}])"
            << R"([])"
            << R"({"id":3,"invoiceNumber":"R1","sourceOfferNumber":"AN-1"})"
            << R"([{"id":0,"offerNumber":"AN-0"}])" << Links{};
        // The earlier record keeps the label, so the link leads to 8 and not to 9. The same name
        // in the invoice adds no second link.
        QTest::newRow("the first of two equal names wins")
            << R"([{"id":8,"displayName":"Muster KG"},{"id":9,"displayName":"Muster KG"}])"
            << R"([])"
            << R"({"id":3,"customerName":"Muster KG"})"
            << R"([])" << Links{link("Muster KG", kHistoryCustomerKind, 8)};
        // "Alpha Bau" counts as the label already taken by customer 8, even though it comes from
        // businessName and not from displayName. The first spelling and its id stay.
        QTest::newRow("labels differing in case count once")
            << R"([{"id":8,"displayName":"ALPHA Bau"},{"id":9,"businessName":"Alpha Bau"}])"
            << R"([])"
            << R"({"id":3})"
            << R"([])" << Links{link("ALPHA Bau", kHistoryCustomerKind, 8)};
        // Customer 8 has just an e-mail address. If a general word stood in for the missing name,
        // the invoice's "Kunde" would be linked to this customer.
        QTest::newRow("a customer without a name gives no fallback word")
            << R"([{"id":8,"email":"x@example.at"}])"
            << R"([])"
            << R"({"id":3,"customerName":"Kunde"})"
            << R"([])" << Links{};
        // First and last name joined by a space form the label when there is no display or
        // business name.
        QTest::newRow("the person's name of a customer without business")
            << R"([{"id":8,"firstName":"Eva","lastName":"Berger"}])"
            << R"([])"
            << R"({"id":3,"customerName":"Eva Berger"})"
            << R"([])" << Links{link("Eva Berger", kHistoryCustomerKind, 8)};
    }

    void buildsLinks()
    {
        QFETCH(QString, customers);
        QFETCH(QString, events);
        QFETCH(QString, invoice);
        QFETCH(QString, offers);
        QFETCH(Links, expected);
        const Links built =
            buildInvoiceHistoryLinks(objects(customers), objects(events), json(invoice), objects(offers));
        // Each link is flattened to "label/kind/id", so a mismatch shows the differing entry. The
        // order counts as well, because it decides which label the matcher prefers.
        QStringList got;
        for (const InvoiceHistoryLink &l : built)
            got.append(QStringLiteral("%1/%2/%3").arg(l.label).arg(int(l.kind)).arg(l.targetId));
        QStringList want;
        for (const InvoiceHistoryLink &l : expected)
            want.append(QStringLiteral("%1/%2/%3").arg(l.label).arg(int(l.kind)).arg(l.targetId));
        QCOMPARE(got, want);
    }

    void marksLabelsInTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // R-2024-1 is the beginning of R-2024-10. Tried first, it would give "[R-2024-1>1]0", so
        // the longer label has to come first.
        QTest::newRow("longer number wins") << "Storno R-2024-10"
                                            << "Storno [R-2024-10>10]";
        // Labels are found without regard to word limits: the leading A stays plain and the rest
        // becomes the link.
        QTest::newRow("inside a longer word") << "AR-2024-1 erfasst"
                                              << "A[R-2024-1>1] erfasst";
        // The run keeps the capitals of the text, while the target comes from the label "Muster
        // (Wien) KG". The parentheses match as plain characters.
        QTest::newRow("any case") << "an MUSTER (WIEN) KG gesendet"
                                  << "an [MUSTER (WIEN) KG>8] gesendet";
        // The plus sign makes this text differ from the label, so it stays a single plain text.
        QTest::newRow("no pattern from names") << "Muster (Wien)+ KG"
                                               << "Muster (Wien)+ KG";
        QTest::newRow("nothing to mark") << "Rechnung erstellt"
                                         << "Rechnung erstellt";
    }

    void marksLabelsInTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The matcher holds three labels: the customer name with 16 characters, R-2024-10 with 9
        // and R-2024-1 with 8. The empty last argument means that there are no offers.
        const InvoiceHistoryLinkMatcher matcher(buildInvoiceHistoryLinks(
            objects(R"([{"id":8,"displayName":"Muster (Wien) KG"}])"),
            objects(R"([{"relatedInvoiceId":10,"relatedInvoiceNumber":"R-2024-10"}])"),
            json(R"({"id":1,"invoiceNumber":"R-2024-1"})"), {}));
        QCOMPARE(shown(matcher.runs(text)), expected);
    }

    void cleansCompanyReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("expected");
        // The separator goes together with the name, so the title does not end in a dangling dot.
        QTest::newRow("name after a separator") << "Rechnung erstellt · Muster GmbH"
                                                << "Muster GmbH"
                                                << "Rechnung erstellt";
        // Neither the word before the colon nor the name depends on case, and the spaces around
        // the given name are ignored. The line break goes with the line, so the result starts with
        // the customer.
        QTest::newRow("company line dropped") << "UNTERNEHMEN: Muster GmbH\nKunde: Huber"
                                              << " muster gmbh "
                                              << "Kunde: Huber";
        // Without a name to compare, the company line stays; the outer spaces are trimmed all the
        // same.
        QTest::newRow("no company name") << "  Unternehmen: Muster GmbH "
                                         << ""
                                         << "Unternehmen: Muster GmbH";
    }

    void cleansCompanyReferences()
    {
        QFETCH(QString, text);
        QFETCH(QString, company);
        QFETCH(QString, expected);
        QCOMPARE(cleanInvoiceHistoryCompanyReferences(text, company), expected);
    }

    void classifiesEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<StatusTone>("tone");
        QTest::newRow("paid in any case")
            << R"({"eventType":"PAYMENT_STATUS_CHANGED","title":"Status AUF BEZAHLT"})" << true
            << StatusTone::success;
        // The description counts like the title, and "auf paid" counts like "auf bezahlt".
        QTest::newRow("paid in the description")
            << R"({"eventType":"PAYMENT_STATUS_CHANGED","description":"von open auf paid"})" << true
            << StatusTone::success;
        // The tone stays success for a payment change even when the status went back to open; only
        // the paid flag depends on the wording.
        QTest::newRow("set to open")
            << R"({"eventType":"PAYMENT_STATUS_CHANGED","title":"auf offen gesetzt"})" << false
            << StatusTone::success;
        // The wording counts only together with the type PAYMENT_STATUS_CHANGED; here the same
        // words leave the entry unpaid and its tone muted.
        QTest::newRow("paid words elsewhere")
            << R"({"eventType":"UPDATED","title":"auf bezahlt"})" << false << StatusTone::muted;
        QTest::newRow("dunning") << R"({"eventType":"DUNNING_SENT"})" << false << StatusTone::warning;
        // An event type without a rule of its own falls back to info.
        QTest::newRow("unknown") << R"({"eventType":"SOMETHING"})" << false << StatusTone::info;
    }

    void classifiesEntries()
    {
        QFETCH(QString, entry);
        QFETCH(bool, paid);
        QFETCH(StatusTone, tone);
        QCOMPARE(isPaidInvoiceHistoryEntry(json(entry)), paid);
        QCOMPARE(invoiceHistoryEventTone(json(entry)), tone);
    }

    void groupsVisibleEntriesByLocalDay()
    {
        // Vienna is one hour ahead of UTC at the beginning of March, which all expected days and
        // times below build on.
        qputenv("TZ", "Europe/Vienna");
        tzset();
        const QList<QJsonObject> entries = visibleInvoiceHistoryEntries(objects(
            R"([{"eventType":"UPDATED","createdAt":"2025-03-02T23:30:00Z"},
                {"eventType":"PDF_STORED","createdAt":"2025-03-02T10:00:00Z"},
                {"eventType":"CREATED","createdAt":"2025-03-02T08:05:00Z"},
                {"eventType":"UPDATED","createdAt":"2025-03-01T12:00:00Z"},
                {"eventType":"UPDATED","createdAt":"2025-03-02T07:00:00Z"},
                {"eventType":"UPDATED"}])"));
        QCOMPARE(entries.size(), 5);
        // A new group starts where the day differs from that of the entry before; nothing is
        // sorted. The entry of 07:00 UTC on 2 March therefore opens a second group for its day
        // behind 1 March, and the entry without a time gets the label "-".
        const QList<InvoiceHistoryDayGroup> groups = groupInvoiceHistoryByDay(entries);
        QStringList labels;
        for (const InvoiceHistoryDayGroup &group : groups)
            labels.append(group.label + QLatin1Char('/') + QString::number(group.entries.size()));
        // 23:30 UTC is already the next day in Vienna; equal days apart stay apart.
        QCOMPARE(labels,
                 QStringList({"03.03.2025/1", "02.03.2025/1", "01.03.2025/1", "02.03.2025/1", "-/1"}));
        // The indices count after the PDF_STORED entry has gone: 1 is the CREATED entry, whose
        // 08:05 UTC reads 09:05, and 4 is the one without createdAt, whose time is empty.
        QCOMPARE(invoiceHistoryTime(entries[1]), QStringLiteral("09:05"));
        QCOMPARE(invoiceHistoryTime(entries[4]), QString());
    }
};

// The rules need no widgets, so the test runs with a core application and without a display.
QTEST_GUILESS_MAIN(InvoiceHistoryRulesTest)
#include "tst_invoice_history_rules.moc"

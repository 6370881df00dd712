/*
 * Checks how a George bank export is read, summed and described. The helpers build small JSON
 * texts and pass them through parseGeorgeExport or georgeTransaction, so the summary tests run
 * through the parser as well. Qt Test pairs each slot with the _data slot of the same name and
 * runs it once per table row. The tests need no window or service and share no state, so their
 * order does not matter.
 */
#include "tools/bank_export_rules.h"

#include <QtTest>

using namespace torvana;

namespace {

// The export's error text, or "" when it reads.
QString bankExportFailure(const QString &text)
{
    // Only the export's own error type is caught, so any other exception escapes and fails the
    // test instead of passing for a format error.
    try {
        parseGeorgeExport(text);
        // The result is dropped; what counts here is whether parsing throws.
        return {};
    } catch (const BankExportFormatError &error) {
        return error.message();
    }
}

// The arguments are raw JSON, so a text value brings its own quotes. An empty argument leaves its
// key out altogether, which is a different case from null. For example, amount 12, no booking and
// partner "A" in quotes give {"amount": 12, "partnerName": "A"}.
QString bankExportElement(const QString &amount, const QString &booking, const QString &partner)
{
    QStringList keys;
    if (!amount.isEmpty())
        keys.append(QStringLiteral("\"amount\": ") + amount);
    if (!booking.isEmpty())
        keys.append(QStringLiteral("\"booking\": ") + booking);
    if (!partner.isEmpty())
        keys.append(QStringLiteral("\"partnerName\": ") + partner);
    return QLatin1Char('{') + keys.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Reads one element the way the parser would meet it inside a list.
GeorgeTransaction bankExportTransaction(const QString &element)
{
    // The element is wrapped in a list and taken out again, so that a bare 1, "x" or null can be
    // tried as well as an object. A typing error in the element would give an empty array and an
    // undefined value, not an error.
    return georgeTransaction(QJsonDocument::fromJson(("[" + element + "]").toUtf8()).array().at(0));
}

// Amounts are given in hundredths: -550 with precision 2 is read as -5.50. Each row gets the
// partner "Firma", because elements without a partner are counted but not kept and would be
// missing from the sums.
GeorgeExport bankExportOf(const QList<std::tuple<qint64, QString, QString>> &rows)
{
    QStringList elements;
    // A row without a date passes an empty argument on, so its booking key is absent rather than
    // an empty text.
    for (const auto &[value, currency, booking] : rows)
        elements.append(
            bankExportElement(QStringLiteral("{\"value\": %1, \"precision\": 2, \"currency\": \"%2\"}")
                                  .arg(value)
                                  .arg(currency),
                              booking.isEmpty() ? QString() : '"' + booking + '"', "\"Firma\""));
    return parseGeorgeExport(QLatin1Char('[') + elements.join(',') + QLatin1Char(']'));
}

} // namespace

class TestBankExportRules : public QObject
{
    Q_OBJECT

private slots:
    // The items column counts the list's elements, kept only those that became transactions. Rows
    // that expect a failure carry 0 in both, and shapes() does not compare them.
    void shapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("kept");
        // The second partner name is blank, so this list has 2 items of which 1 is kept.
        const QString two = "[{\"partnerName\": \"A\"}, {\"partnerName\": \" \"}]";
        QTest::newRow("top-level list") << two << "" << 2 << 1;
        QTest::newRow("empty list") << "[]"
                                    << "" << 0 << 0;
        QTest::newRow("george list key") << "{\"georgeTransactionList\": " + two + "}"
                                         << "" << 2 << 1;
        QTest::newRow("transactions key") << "{\"transactions\": " + two + "}"
                                          << "" << 2 << 1;
        // The presence of the George key decides, not its content: null there hides the usable
        // list under "transactions".
        QTest::newRow("george key wins even when null")
            << "{\"georgeTransactionList\": null, \"transactions\": " + two + "}" << kBankExportNoListText
            << 0 << 0;
        QTest::newRow("map without list") << "{\"items\": []}" << kBankExportNoListText << 0 << 0;
        QTest::newRow("list under key is a map")
            << "{\"transactions\": {}}" << kBankExportNoListText << 0 << 0;
        // A bare number, text, true or null is valid JSON, so these rows expect the message about
        // the missing list, not the one about unreadable JSON.
        QTest::newRow("top-level number") << "12" << kBankExportNoListText << 0 << 0;
        QTest::newRow("top-level text") << "\"abc\"" << kBankExportNoListText << 0 << 0;
        QTest::newRow("top-level true") << " true " << kBankExportNoListText << 0 << 0;
        QTest::newRow("top-level null") << "null" << kBankExportNoListText << 0 << 0;
        QTest::newRow("not json") << "Buchung;Betrag" << kBankExportNotJsonText << 0 << 0;
        // The text starts with a valid value, but what follows the 1 makes the whole unreadable as
        // JSON.
        QTest::newRow("two values") << "1,2" << kBankExportNotJsonText << 0 << 0;
        QTest::newRow("cut off") << "[{\"amount\": " << kBankExportNotJsonText << 0 << 0;
        QTest::newRow("empty") << "" << kBankExportNotJsonText << 0 << 0;
        // Elements of the wrong type still count as items, and so does the empty object; none of
        // the five has a partner, so none is kept.
        QTest::newRow("odd elements count") << "[1, \"x\", null, [], {}]"
                                            << "" << 5 << 0;
    }

    void shapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, failure);
        QFETCH(int, items);
        QFETCH(int, kept);
        // Compared first, because a mismatch ends the test here; the second parse below therefore
        // runs only on text that has just been read without a failure.
        QCOMPARE(bankExportFailure(text), failure);
        if (failure.isEmpty()) {
            const GeorgeExport data = parseGeorgeExport(text);
            QCOMPARE(data.itemCount, items);
            QCOMPARE(data.transactions.size(), kept);
        }
    }

    // The expected value is the whole number divided by ten to the power of the precision: 12345
    // with precision 2 gives 123.45. Each further row bends one input and shows which fallback or
    // limit applies.
    void transaction_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<bool>("hasPartner");
        QTest::newRow("ordinary") << "{\"value\": 12345, \"precision\": 2, \"currency\": \"EUR\"}"
                                  << "\"Tischlerei Holz GmbH\"" << 123.45 << "EUR" << true;
        // The precision is capped at 8: 123456789 / 10^8 = 1.23456789.
        QTest::newRow("precision 10 acts as 8") << "{\"value\": 123456789, \"precision\": 10}"
                                                << "\"A\"" << 1.23456789 << "EUR" << true;
        // A negative precision is raised to 0, so -42 stays -42 instead of being multiplied by
        // ten.
        QTest::newRow("precision -1 acts as 0") << "{\"value\": -42, \"precision\": -1}"
                                                << "\"A\"" << -42.0 << "EUR" << true;
        // Blanks around a number given as text are ignored: 1500 / 10^3 = 1.5.
        QTest::newRow("precision as text") << "{\"value\": 1500, \"precision\": \" 3 \"}"
                                           << "\"A\"" << 1.5 << "EUR" << true;
        // Without a precision, 2 is assumed: 1550 / 100 = 15.5.
        QTest::newRow("precision missing") << "{\"value\": 1550}"
                                           << "\"A\"" << 15.5 << "EUR" << true;
        // Cut to 2, not rounded: a precision of 3 would give 1.55.
        QTest::newRow("precision 2.9 truncated") << "{\"value\": 1550, \"precision\": 2.9}"
                                                 << "\"A\"" << 15.5 << "EUR" << true;
        // The fraction is dropped before the precision applies; rounding would give 13.
        QTest::newRow("value as text truncated") << "{\"value\": \"12.9\", \"precision\": 0}"
                                                 << "\"A\"" << 12.0 << "EUR" << true;
        // Rounding down would give -4, so this row tells truncation apart from floor.
        QTest::newRow("negative text truncated toward zero") << "{\"value\": \"-3.7\", \"precision\": 0}"
                                                             << "\"A\"" << -3.0 << "EUR" << true;
        // The exponent is understood: 1e3 is 1000, and the assumed two decimals make it 10.
        QTest::newRow("value with exponent") << "{\"value\": \"1e3\", \"precision\": 2}"
                                             << "\"A\"" << 10.0 << "EUR" << true;
        // The text must be a number as a whole; the leading 12 is not picked out, and the amount
        // becomes 0.
        QTest::newRow("value text without number") << "{\"value\": \"12 EUR\"}"
                                                   << "\"A\"" << 0.0 << "EUR" << true;
        // 1e999 lies beyond the range of a double; it counts as 0, so no infinite amount can reach
        // a sum.
        QTest::newRow("value text infinite") << "{\"value\": \"1e999\"}"
                                             << "\"A\"" << 0.0 << "EUR" << true;
        // True is not taken for 1, which would show as 0.01.
        QTest::newRow("value bool") << "{\"value\": true}"
                                    << "\"A\"" << 0.0 << "EUR" << true;
        // A blank currency falls back to EUR just like a missing one.
        QTest::newRow("blank currency") << "{\"value\": 100, \"currency\": \"  \"}"
                                        << "\"A\"" << 1.0 << "EUR" << true;
        // Blanks are trimmed, but the letters keep their case.
        QTest::newRow("lower-case currency kept") << "{\"value\": 100, \"currency\": \" usd \"}"
                                                  << "\"A\"" << 1.0 << "usd" << true;
        // A number in place of the currency is kept as its digits and not replaced by EUR.
        QTest::newRow("number as currency") << "{\"value\": 100, \"currency\": 978}"
                                            << "\"A\"" << 1.0 << "978" << true;
        QTest::newRow("amount not a map") << "12"
                                          << "\"A\"" << 0.0 << "EUR" << true;
        // Numbers and both truth values count as a partner, even 0 and false. Blank text, null,
        // lists, maps and a missing key do not.
        QTest::newRow("partner 0") << "{}"
                                   << "0" << 0.0 << "EUR" << true;
        QTest::newRow("partner true") << "{}"
                                      << "true" << 0.0 << "EUR" << true;
        QTest::newRow("partner false") << "{}"
                                       << "false" << 0.0 << "EUR" << true;
        QTest::newRow("partner blank") << "{}"
                                       << "\"  \"" << 0.0 << "EUR" << false;
        QTest::newRow("partner null") << "{}"
                                      << "null" << 0.0 << "EUR" << false;
        QTest::newRow("partner list") << "{}"
                                      << "[\"A\"]" << 0.0 << "EUR" << false;
        QTest::newRow("partner map") << "{}"
                                     << "{\"name\": \"A\"}" << 0.0 << "EUR" << false;
        QTest::newRow("partner missing") << "{}"
                                         << "" << 0.0 << "EUR" << false;
    }

    void transaction()
    {
        QFETCH(QString, amount);
        QFETCH(QString, partner);
        QFETCH(double, value);
        QFETCH(QString, currency);
        QFETCH(bool, hasPartner);
        // No booking is passed, so the missing date checked at the end holds for every row.
        const GeorgeTransaction read = bankExportTransaction(bankExportElement(amount, {}, partner));
        // QCOMPARE allows doubles a tiny relative difference, so the division need not be exact to
        // the last bit; where 0.0 is expected, only zero passes.
        QCOMPARE(read.amount, value);
        QCOMPARE(read.currency, currency);
        QCOMPARE(read.hasPartner, hasPartner);
        QVERIFY(!read.bookingDate);
    }

    // An element of the wrong type reads as an empty transaction instead of throwing, so one odd
    // entry cannot make a whole export unreadable.
    void malformedElementsNeverFail()
    {
        // The last element is an object whose fields have the wrong types; amount and booking each
        // fall back on their own.
        for (const QString element : {"1", "\"x\"", "null", "[]", "{\"amount\": [], \"booking\": 5}"}) {
            const GeorgeTransaction read = bankExportTransaction(element);
            QCOMPARE(read.amount, 0.0);
            QCOMPARE(read.currency, QStringLiteral("EUR"));
            QVERIFY(!read.bookingDate);
            QVERIFY(!read.hasPartner);
        }
    }

    // The booking column is raw JSON, hence the inner quotes. An empty date column means that no
    // date is read.
    void bookingDate_data()
    {
        QTest::addColumn<QString>("booking");
        QTest::addColumn<QString>("date");
        // The date part is taken as written and not converted: midnight at +0100 is still 14 March
        // in UTC, which would move the booking by a day.
        QTest::newRow("date with time and zone") << "\"2024-03-15T00:00:00.000+0100\""
                                                 << "2024-03-15";
        QTest::newRow("plain iso") << "\" 2024-03-15 \""
                                   << "2024-03-15";
        QTest::newRow("austrian") << "\"15.03.2024\""
                                  << "2024-03-15";
        // Eight digits are read as year, month and day without separators.
        QTest::newRow("eight digits") << "\"20240315\""
                                      << "2024-03-15";
        // The day is checked against 1 to 31, not against the length of the month, and the date
        // stays a text; turning it into a QDate would lose it.
        QTest::newRow("day 31 of february kept") << "\"2024-02-31\""
                                                 << "2024-02-31";
        // Years before 1900 and after 2100 give no date, even when the form is right.
        QTest::newRow("before 1900") << "\"1899-12-31\""
                                     << "";
        QTest::newRow("after 2100") << "\"2101-01-01\""
                                    << "";
        QTest::newRow("month 13") << "\"2024-13-01\""
                                  << "";
        QTest::newRow("day 32") << "\"32.01.2024\""
                                << "";
        QTest::newRow("day 0") << "\"20240300\""
                               << "";
        // Month and day need two digits each, in the ISO form as well as in the Austrian one
        // below.
        QTest::newRow("single digits iso") << "\"2024-3-5\""
                                           << "";
        QTest::newRow("single digits austrian") << "\"15.3.2024\""
                                                << "";
        // A time after the date is accepted in the ISO form only.
        QTest::newRow("austrian with time") << "\"15.03.2024 10:00\""
                                            << "";
        QTest::newRow("nine digits") << "\"202403150\""
                                     << "";
        // The same eight digits are a date as text but not as a number.
        QTest::newRow("number") << "20240315"
                                << "";
        QTest::newRow("null") << "null"
                              << "";
    }

    void bookingDate()
    {
        QFETCH(QString, booking);
        QFETCH(QString, date);
        const GeorgeTransaction read = bankExportTransaction(bankExportElement({}, booking, "\"A\""));
        // A missing date is compared as an empty text, which is how the table writes it.
        QCOMPARE(read.bookingDate.value_or(QString()), date);
    }

    // The list of years and the list of transactions are filled by different rules: a date is
    // enough for the first, while the second needs a partner.
    void yearsComeFromEveryDatedElement()
    {
        const GeorgeExport data = parseGeorgeExport(QStringLiteral(
            "[{\"booking\": \"2023-05-01\", \"partnerName\": \"A\"}, {\"booking\": \"20250101\"},"
            " {\"booking\": \"01.02.2023\", \"partnerName\": \"B\"}, {\"partnerName\": \"C\"}]"));
        // All four elements count, but the one dated 20250101 has no partner and is not kept,
        // which leaves three.
        QCOMPARE(data.itemCount, 4);
        QCOMPARE(data.transactions.size(), 3);
        // The element without a partner still gives its year.
        QCOMPARE(data.years, QList<int>({2025, 2023}));
        // So a year can be on offer although no counted booking falls in it.
        QCOMPARE(summarizeGeorgeExport(data, kTransactionIncoming, "2025").count, 0);
    }

    // Row values are hundredths, while the sum column holds whole currency units. An empty year
    // stands for all years, and an empty period means that no counted booking has a date.
    void summary_data()
    {
        using Rows = QList<std::tuple<qint64, QString, QString>>;
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("period");
        // Money out is 10.00 and 5.50, money in is 25.00, and the zero booking belongs to neither
        // side. The dates are out of order on purpose of the period check: the earliest is in the
        // second row.
        const Rows mixed{{-1000, "EUR", "2024-01-10"},
                         {-550, "EUR", "2023-06-01"},
                         {0, "EUR", "2024-02-01"},
                         {2500, "EUR", "2024-03-05"}};
        // -10.00 and -5.50 add up to -15.50, and the period runs from the earliest date to the
        // latest, whatever the order of the rows.
        QTest::newRow("outgoing all years") << mixed << "outgoing"
                                            << "" << 2 << -15.5 << "EUR"
                                            << "-€ 15,50"
                                            << "01.06.2023 – 10.01.2024";
        // A single counted date is shown once, not as a span from itself to itself.
        QTest::newRow("outgoing one year") << mixed << "outgoing"
                                           << "2024" << 1 << -10.0 << "EUR"
                                           << "-€ 10,00"
                                           << "10.01.2024";
        QTest::newRow("incoming skips zero") << mixed << "incoming"
                                             << "" << 1 << 25.0 << "EUR"
                                             << "€ 25,00"
                                             << "05.03.2024";
        // The only booking of 2023 is money out, so nothing is counted; the empty result is shown
        // in euros.
        QTest::newRow("nothing in that year") << mixed << "incoming"
                                              << "2023" << 0 << 0.0 << "EUR"
                                              << "€ 0,00"
                                              << "";
        // Any key other than the incoming one is summed as money out, with the same result as
        // "outgoing".
        QTest::newRow("other direction key counts money out") << mixed << "elsewhere"
                                                              << "" << 2 << -15.5 << "EUR"
                                                              << "-€ 15,50"
                                                              << "01.06.2023 – 10.01.2024";
        // The sum adds 10 and 5 to 15 across currencies, so it is no amount in either of them; the
        // text lists each currency by itself. Undated bookings count as long as no year is chosen.
        QTest::newRow("mixed currencies shown apart")
            << Rows{{1000, "EUR", ""}, {500, "USD", ""}} << "incoming"
            << "" << 2 << 15.0 << "EUR"
            << "€ 10,00 · USD 5,00"
            << "";
        // Two bookings on the same day give one date as the period, and the foreign currency
        // stands in both the field and the text.
        QTest::newRow("one foreign currency")
            << Rows{{1000, "CHF", "2024-01-01"}, {1000, "CHF", "2024-01-01"}} << "incoming"
            << "" << 2 << 20.0 << "CHF"
            << "CHF 20,00"
            << "01.01.2024";
        // Once a year is chosen, a booking without a date belongs to none and drops out.
        QTest::newRow("year needs a date") << Rows{{1000, "EUR", ""}} << "incoming"
                                           << "2024" << 0 << 0.0 << "EUR"
                                           << "€ 0,00"
                                           << "";
    }

    void summary()
    {
        using Rows = QList<std::tuple<qint64, QString, QString>>;
        // The alias keeps the commas of the tuple type out of QFETCH, which would take them for
        // separate macro arguments.
        QFETCH(Rows, rows);
        QFETCH(QString, direction);
        QFETCH(QString, year);
        QFETCH(int, count);
        QFETCH(double, sum);
        QFETCH(QString, currency);
        QFETCH(QString, amount);
        QFETCH(QString, period);
        const TransactionAnalysisSummary summary = summarizeGeorgeExport(bankExportOf(rows), direction, year);
        QCOMPARE(summary.count, count);
        QCOMPARE(summary.sum, sum);
        QCOMPARE(summary.currency, currency);
        QCOMPARE(transactionSummaryAmount(summary), amount);
        QCOMPARE(summary.period, period);
    }

    // Sizes are in bytes and shown in steps of 1024 with a decimal comma: 422195 / 1024 is about
    // 412.3 KB.
    void details_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QList<int>>("years");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("span");
        // With no years and a size of 0, both parts are left out together with their separators.
        QTest::newRow("empty file") << 0 << QList<int>{} << qint64(0) << "0 Buchungen"
                                    << "";
        QTest::newRow("one") << 1 << QList<int>{2024} << qint64(2048) << "1 Buchung · 2024 · 2,0 KB"
                             << "2024";
        QTest::newRow("many") << 12345 << QList<int>{2025, 2024, 2023} << qint64(422195)
                              << "12.345 Buchungen · 2023–2025 · 412,3 KB"
                              << "2023–2025";
        // The span names only the first and the last year, so the gap at 2024 does not show.
        QTest::newRow("megabytes") << 1284 << QList<int>{2025, 2023} << qint64(3 * 1048576)
                                   << "1.284 Buchungen · 2023–2025 · 3,0 MB"
                                   << "2023–2025";
    }

    void details()
    {
        QFETCH(int, items);
        QFETCH(QList<int>, years);
        QFETCH(qint64, size);
        QFETCH(QString, details);
        QFETCH(QString, span);
        // Filled by hand with an empty transaction list: the text must take its number from
        // itemCount, which also covers elements that were not kept.
        GeorgeExport data;
        data.itemCount = items;
        data.years = years;
        QCOMPARE(georgeExportDetails(data, size), details);
        QCOMPARE(transactionYearSpan(years), span);
    }

    // A chosen year goes into the name as it is; otherwise the span of the export's years does,
    // and without any years the name ends after the direction.
    void pdfFileName_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QList<int>>("years");
        QTest::addColumn<QString>("name");
        QTest::newRow("incoming with year")
            << "incoming"
            << "2024" << QList<int>{2024, 2023} << "Transaktionsanalyse Einnahmen 2024.pdf";
        QTest::newRow("outgoing over years")
            << "outgoing"
            << "" << QList<int>{2025, 2023} << "Transaktionsanalyse Ausgaben 2023–2025.pdf";
        QTest::newRow("no years") << "incoming"
                                  << "" << QList<int>{} << "Transaktionsanalyse Einnahmen.pdf";
        QTest::newRow("one year") << "outgoing"
                                  << "" << QList<int>{2024} << "Transaktionsanalyse Ausgaben 2024.pdf";
        // An unknown direction has no label, so its word is left out of the name, although a
        // summary would count it as money out.
        QTest::newRow("unknown direction") << "sideways"
                                           << "2024" << QList<int>{} << "Transaktionsanalyse 2024.pdf";
        // The expected name is empty, which limits this row to the three general checks in
        // pdfFileName().
        QTest::newRow("path in the year stays one name") << "incoming"
                                                         << "../../etc/x" << QList<int>{} << "";
    }

    void pdfFileName()
    {
        QFETCH(QString, direction);
        QFETCH(QString, year);
        QFETCH(QList<int>, years);
        QFETCH(QString, name);
        const QString fileName = transactionAnalysisPdfFileName(direction, year, years);
        // These three checks hold for every row: one plain file name without a folder part, ending
        // in .pdf.
        QVERIFY(!fileName.contains('/'));
        QVERIFY(!fileName.contains(".."));
        QVERIFY(fileName.endsWith(".pdf"));
        if (!name.isEmpty())
            QCOMPARE(fileName, name);
    }

    // The second argument picks the plural, used for headings such as the PDF's name, over the
    // singular.
    void directionLabels()
    {
        QCOMPARE(transactionDirectionLabel(kTransactionIncoming, true), QStringLiteral("Einnahmen"));
        QCOMPARE(transactionDirectionLabel(kTransactionIncoming, false), QStringLiteral("Einnahme"));
        QCOMPARE(transactionDirectionLabel(kTransactionOutgoing, true), QStringLiteral("Ausgaben"));
        QCOMPARE(transactionDirectionLabel(kTransactionOutgoing, false), QStringLiteral("Ausgabe"));
        // An unknown key gives an empty label, not one of the two known ones.
        QCOMPARE(transactionDirectionLabel(QStringLiteral("x"), true), QString());
    }
};

// The test class is declared in this source file, so moc's output has to be included below it;
// without that its meta-object would be missing at link time.
QTEST_MAIN(TestBankExportRules)
#include "tst_bank_export_rules.moc"

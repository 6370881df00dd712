/*
 * Checks invoices, offers, credit notes and recurring series of an in-process DemoService, both
 * through its API and in the store behind it. A test typically builds its own service, logs in,
 * picks or edits a seeded record directly in the store, and then compares the JSON or the PDF text
 * that the API returns. Where dates matter, DemoOptions::today is fixed before the service is
 * constructed. Tests that change a record write the edited copy back with replace() before the
 * request that should see it. PDF content is read with demoPdfText(), which also reports the page
 * count.
 */
#include "demo/demo_data.h"
#include "demo/demo_recurring.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"
#include "demo_test_calls.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

using namespace torvana::demo;
using namespace torvana::demo::tests;

namespace {

// A body that is not a JSON object comes back as an empty object, so a failed request shows up as
// missing values in the comparisons that follow.
QJsonObject demoDocumentsJson(const DemoAnswer &answer)
{
    return QJsonDocument::fromJson(answer.body).object();
}

// Answers a request without any network. The path may carry a query string, as in
// "/api/invoices?companyId=1&size=500", and the key is sent as an Idempotency-Key header when it
// is not empty.
DemoAnswer demoDocumentsCall(DemoService &service, const QString &token, const QString &method,
                             const QString &path, const QJsonObject &body = {}, const QByteArray &key = {})
{
    DemoRequest request;
    request.method = method;
    // The scheme and host are there so that QUrl can split path and query; just those two parts go
    // into the request.
    const QUrl url(QStringLiteral("http://127.0.0.1") + path);
    request.path = url.path();
    request.query = QUrlQuery(url);
    // Each method other than GET gets a JSON body, which is "{}" when the caller passes none.
    if (method != QLatin1String("GET"))
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
    if (!key.isEmpty())
        request.headers.append({"Idempotency-Key", key});
    return service.answer(request);
}

QString demoDocumentsLogin(DemoService &service)
{
    DemoRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/api/auth/email/login");
    request.body =
        QJsonDocument(QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
            .toJson();
    // The token comes back without a look at the status; if the answer has none, the result is an
    // empty string.
    return demoDocumentsJson(service.answer(request)).value("token").toString();
}

// Picks the euro amount out of a summary bucket, whose amounts are listed per currency. A bucket
// without a euro entry counts as 0, the same as an empty one.
double demoDocumentsEuros(const QJsonObject &bucket)
{
    for (const QJsonValue &amount : bucket.value("amounts").toArray())
        if (amount.toObject().value("currency").toString() == QLatin1String("EUR"))
            return amount.toObject().value("amount").toDouble();
    return 0;
}

} // namespace

// The demo's documents as a newcomer meets them: the list's figures, documents made from
// other documents, the seeded series and the PDFs the customer receives.
class TestDemoDocuments : public QObject
{
    Q_OBJECT

private slots:
    // "Offen" and "Überfällig" sum what is still owed; a partly paid invoice counts with its rest.
    void summarySumsWhatIsOwed()
    {
        DemoOptions options;
        // With a fixed day, which invoices are overdue does not depend on when the test runs.
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        const QString token = demoDocumentsLogin(service);
        DemoStore &store = service.store();
        // One overdue invoice is paid in part, and one created later states no open amount.
        bool partlyPaid = false;
        // The loop variable is a copy, so the edits below reach the store through replace() and
        // not before.
        for (QJsonObject invoice : store.invoices.all()) {
            // Wanted are sent, unpaid invoices whose due date lies before today; one due on
            // 2026-12-15 itself is not overdue yet and is skipped.
            if (invoice.value("status") != QJsonValue("SENT") ||
                invoice.value("paymentStatus") != QJsonValue("OPEN") ||
                QDate::fromString(invoice.value("dueDate").toString(), Qt::ISODate) >= options.today)
                continue;
            const double gross = invoice.value("grossAmount").toDouble();
            // The flag tells the two edits apart. The first match becomes partly paid: with a
            // gross amount of 480, 100 is paid and 380 stays open. The second stays open with
            // nothing paid and loses its openAmount, which forces the sum to fall back on gross
            // minus paid.
            invoice.insert("paymentStatus", partlyPaid ? "OPEN" : "PARTIALLY_PAID");
            invoice.insert("paidAmount", partlyPaid ? 0.0 : 100.0);
            if (partlyPaid)
                invoice.remove("openAmount");
            else
                invoice.insert("openAmount", gross - 100);
            store.invoices.replace(invoice.value("id").toInteger(), invoice);
            if (partlyPaid)
                break;
            partlyPaid = true;
        }
        // Without an overdue invoice in the seed, nothing would have been edited and the sums
        // below would prove little.
        QVERIFY(partlyPaid);

        // Requested after the edits, so the figures have to include them.
        const QJsonObject summary =
            demoDocumentsJson(demoDocumentsCall(service, token, "GET", "/api/invoices/summary?companyId=1"));
        for (const char *bucket : {"open", "overdue"}) {
            double owed = 0;
            double gross = 0;
            // The bucket names double as the list's filter values once upper-cased: "overdue" asks
            // for status=OVERDUE.
            const QString status = QString::fromLatin1(bucket).toUpper();
            const QJsonArray listed =
                demoDocumentsJson(demoDocumentsCall(service, token, "GET",
                                                    "/api/invoices?companyId=1&size=500&status=" + status))
                    .value("content")
                    .toArray();
            // The count has to match the filtered list, so both sides agree on which invoices
            // belong to the bucket. The page size of 500 leaves room for the 200 seeded invoices
            // on one page.
            QCOMPARE(listed.size(), summary.value(bucket).toObject().value("count").toInt());
            for (const QJsonValue &value : listed) {
                const QJsonObject invoice = value.toObject();
                gross += invoice.value("grossAmount").toDouble();
                // Repeats the rule for the rest owed: the stated openAmount if there is one,
                // otherwise gross minus paid.
                owed += invoice.contains("openAmount") ? invoice.value("openAmount").toDouble()
                                                       : invoice.value("grossAmount").toDouble() -
                                                             invoice.value("paidAmount").toDouble();
            }
            // Adding doubles leaves tiny errors, so the sum is rounded to whole cents before it is
            // compared.
            QCOMPARE(demoDocumentsEuros(summary.value(bucket).toObject()), std::round(owed * 100) / 100);
            // Both sums would be equal in a bucket without a partly paid invoice, and the
            // comparison above could then not tell owed from gross. This makes sure each bucket
            // holds one.
            QVERIFY2(owed < gross, bucket);
        }
        // The other buckets stay gross sums.
        double allGross = 0;
        // Sums straight from the store, so the partly paid invoice counts here with its full gross
        // amount.
        for (const QJsonObject &invoice : store.invoices.ofCompany(1))
            allGross += invoice.value("grossAmount").toDouble();
        QCOMPARE(demoDocumentsEuros(summary.value("all").toObject()), std::round(allGross * 100) / 100);
    }

    // An invoice made from an offer is due after the company's own payment term.
    void convertedInvoiceTakesTheCompanysTerm()
    {
        DemoOptions options;
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        const QString token = demoDocumentsLogin(service);
        DemoStore &store = service.store();
        QJsonObject company = store.companies.value(1);
        // Sets a term of its own, so the due date below can be traced to this value and not to
        // whatever the seed holds.
        company.insert("defaultDueDays", 30);
        store.companies.replace(1, company);
        QJsonObject offer = store.offers.all().first();
        const qint64 id = offer.value("id").toInteger();
        // Puts the offer into a known state, accepted and not yet converted, whatever state the
        // first seeded offer is in.
        offer.insert("status", "ACCEPTED");
        offer.remove("convertedInvoiceId");
        store.offers.replace(id, offer);

        const DemoAnswer answer =
            demoDocumentsCall(service, token, "POST", QStringLiteral("/api/offers/%1/invoice").arg(id),
                              {{"version", offer.value("version")}}, "convert-term");
        QCOMPARE(answer.status, 201);
        const QJsonObject invoice = demoDocumentsJson(answer);
        QCOMPARE(invoice.value("invoiceDate").toString(), QStringLiteral("2026-12-15"));
        // 30 days after 15 December: 16 days lead to the 31st and the other 14 to 14 January,
        // which also crosses the year.
        QCOMPARE(invoice.value("dueDate").toString(), QStringLiteral("2027-01-14"));
    }

    // A draft offer that goes out by e-mail is what the customer got: final, with its PDF.
    void sentDraftOfferReadsAsFinal()
    {
        DemoService service;
        const QString token = demoDocumentsLogin(service);
        QString path;
        QJsonObject before;
        // Looks for an unlocked draft by asking the API for each offer, since effectiveStatus is
        // read from the answer and not from the stored record. On a match, path and before keep
        // that offer for the rest of the test.
        for (const QJsonObject &offer : service.store().offers.all()) {
            path = QStringLiteral("/api/offers/%1").arg(offer.value("id").toInteger());
            before = demoDocumentsJson(demoDocumentsCall(service, token, "GET", path));
            if (before.value("effectiveStatus") == QJsonValue("DRAFT") && !before.value("locked").toBool())
                break;
            // Clearing the candidate lets the check after the loop tell "none found" from "the
            // last one looked at".
            before = {};
        }
        QVERIFY(!before.isEmpty());
        // The draft must offer finalising first; otherwise its absence after sending would show
        // nothing.
        QVERIFY(before.value("allowedActions").toArray().contains("FINALIZE"));

        const DemoAnswer sent =
            demoDocumentsCall(service, token, "POST", path + "/email",
                              {{"recipientEmail", "kunde@example.at"}, {"version", before.value("version")}},
                              "send-draft-offer");
        QCOMPARE(sent.status, 200);
        // Reads the offer again rather than trusting the answer to the sending, so the changes
        // have to be stored.
        const QJsonObject after = demoDocumentsJson(demoDocumentsCall(service, token, "GET", path));
        QCOMPARE(after.value("status").toString(), QStringLiteral("SENT"));
        QCOMPARE(after.value("locked"), QJsonValue(true));
        QCOMPARE(after.value("snapshotState").toString(), QStringLiteral("CREATED"));
        QCOMPARE(after.value("pdfState").toString(), QStringLiteral("AVAILABLE"));
        const QJsonArray allowed = after.value("allowedActions").toArray();
        QVERIFY(!allowed.contains("FINALIZE"));
        // Sending swaps what the customer can still do: accepting and viewing the PDF are possible
        // where finalising was before.
        QVERIFY(allowed.contains("ACCEPT") && allowed.contains("VIEW_PDF"));
    }

    // Every seeded offer that went out is final, as a sent one is: locked, no finalising or editing,
    // delivered to its customer's address, its timeline naming the recipient, and its PDF the one
    // stored when it went out. The offer behind the printed offer link is one of them.
    void seededSentOffersWentOutFinalised()
    {
        DemoOptions options;
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        DemoStore &store = service.store();
        const QString token = demoDocumentsLogin(service);
        const QString linked = service.offerStatusLink();
        QVERIFY(!linked.isEmpty());
        bool linkedIsSent = false;
        // Holds each sent offer's PDF by offer id as it is before the address changes; the last
        // loop compares against it.
        QHash<qint64, QByteArray> pdfs;
        for (const QJsonObject &stored : store.offers.ofCompany(1)) {
            if (stored.value("status") != QJsonValue("SENT"))
                continue;
            const qint64 id = stored.value("id").toInteger();
            const QString path = QStringLiteral("/api/offers/%1").arg(id);
            const QString number = stored.value("offerNumber").toString();
            // The stored record serves to find the offer and name it in messages; the flags are
            // checked on what the API returns.
            const QJsonObject offer = demoDocumentsJson(demoDocumentsCall(service, token, "GET", path));
            QVERIFY2(offer.value("locked").toBool(), qPrintable(number));
            QCOMPARE(offer.value("snapshotState").toString(), QStringLiteral("CREATED"));
            const QJsonArray allowed = offer.value("allowedActions").toArray();
            QVERIFY2(!allowed.contains("FINALIZE") && !allowed.contains("EDIT"), qPrintable(number));
            // The expected recipient comes from the customer record, so delivery and timeline are
            // both measured against a source outside the offer.
            const QString address =
                store.customers.value(offer.value("customerId").toInteger()).value("email").toString();
            QVERIFY2(!address.isEmpty(), qPrintable(number));
            QCOMPARE(offer.value("latestEmailDelivery").toObject().value("recipientEmail").toString(),
                     address);
            QVERIFY2(offer.value("deliveryStatus") != QJsonValue("NOT_SENT"), qPrintable(number));
            // The timeline may hold other entries, so one whose text is exactly "An " and the
            // address is enough.
            bool named = false;
            for (const QJsonValue &entry :
                 demoDocumentsJson(demoDocumentsCall(service, token, "GET", path + "/activities?size=100"))
                     .value("content")
                     .toArray())
                named = named ||
                        entry.toObject().value("description").toString() == QStringLiteral("An ") + address;
            QVERIFY2(named, qPrintable(number));
            // The slash before the token makes the whole last path segment match, not merely the
            // end of a longer token.
            linkedIsSent = linkedIsSent || linked.endsWith(QLatin1Char('/') + offerStatusToken(id));
            pdfs.insert(id, demoDocumentsCall(service, token, "GET", path + "/pdf").body);
        }
        // The checks in the loop run per sent offer, so a seed with few or none would pass
        // unnoticed without this lower limit.
        QVERIFY(pdfs.size() > 10);
        QVERIFY(linkedIsSent);

        // Moves the company after the PDFs were fetched. A PDF drawn anew would carry the new
        // address, so equal bytes show that the stored one is served.
        QJsonObject company = store.companies.value(1);
        company.insert("addressLine", "Neue Gasse 99");
        store.companies.replace(1, company);
        for (auto it = pdfs.cbegin(); it != pdfs.cend(); ++it)
            QVERIFY(
                demoDocumentsCall(service, token, "GET", QStringLiteral("/api/offers/%1/pdf").arg(it.key()))
                    .body == it.value());
    }

    // Each seeded series lists the invoices of its schedule: its dates, its amounts, its count.
    void seededSeriesFollowTheirSchedule()
    {
        DemoOptions options;
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        DemoStore &store = service.store();
        // Pins the size of the seed: invoices that belong to a series are part of the 200, not on
        // top of them.
        QCOMPARE(store.invoices.size(), 200);
        QCOMPARE(store.recurringInvoices.size(), 3);
        for (const QJsonObject &series : store.recurringInvoices.all()) {
            // A live series has to carry deletedAt as an explicit null. If the key is missing,
            // value() gives undefined, for which isNull() is false, and the series would count as
            // archived.
            const bool archived = !series.value("deletedAt").isNull();
            QList<QDate> dates;
            for (const QJsonObject &invoice : store.invoices.all()) {
                if (invoice.value("recurringInvoiceId") != series.value("id"))
                    continue;
                dates.append(QDate::fromString(invoice.value("invoiceDate").toString(), Qt::ISODate));
                const QJsonObject invoiceTemplate = series.value("template").toObject();
                // Amount and customer of each generated invoice have to be those of the series'
                // template.
                QCOMPARE(invoice.value("grossAmount").toDouble(),
                         invoiceTemplate.value("grossAmount").toDouble());
                QCOMPARE(invoice.value("customerId"), invoiceTemplate.value("customerId"));
                QVERIFY(!invoice.value("invoiceNumber").toString().isEmpty());
            }
            // The schedule runs in date order, whereas the invoices are gathered in the order the
            // store lists them.
            std::sort(dates.begin(), dates.end());
            // An archived series is expected to stop ten days before today, here on 2026-12-05; a
            // live one runs up to today.
            const QList<QDate> schedule =
                DemoRecurring::runDatesUntil(series, archived ? options.today.addDays(-10) : options.today);
            // Comparing whole lists catches a missing run, an extra one and a shifted date alike.
            QCOMPARE(dates, schedule);
            QCOMPARE(series.value("generatedInvoiceCount").toInt(), int(schedule.size()));
            if (series.value("interval") == QJsonValue("MONTHLY"))
                QCOMPARE(schedule.size(), 5);
            // The next run must lie strictly after today, because a run due today already belongs
            // to the schedule compared above.
            if (!archived)
                QVERIFY(QDate::fromString(series.value("nextRunDate").toString(), Qt::ISODate) >
                        options.today);
        }
    }

    // The PDF is the document: number, dates, customer, lines, totals and the company's details.
    void pdfCarriesTheDocument_data()
    {
        // The kind is used as the path segment of the API as well as to choose the collection, so
        // the values must stay the plural names.
        QTest::addColumn<QString>("kind");
        QTest::newRow("invoice") << "invoices";
        QTest::newRow("offer") << "offers";
    }
    void pdfCarriesTheDocument()
    {
        QFETCH(QString, kind);
        DemoService service;
        const QString token = demoDocumentsLogin(service);
        const bool invoice = kind == QLatin1String("invoices");
        // A reference avoids copying the collection, and the service has to outlive it, which it
        // does as a local of the same test.
        DemoCollection &documents = invoice ? service.store().invoices : service.store().offers;
        QJsonObject document;
        for (const QJsonObject &candidate : documents.all()) {
            // Takes a document with at least two lines, so that the table is really tested. Offers
            // pass the last condition if they have no documentType, since an undefined value
            // differs from the string.
            if (candidate.value("lines").toArray().size() >= 2 &&
                candidate.value("status") != QJsonValue("DRAFT") &&
                candidate.value("documentType") != QJsonValue("CREDIT_NOTE")) {
                document = candidate;
                break;
            }
        }
        QVERIFY(!document.isEmpty());
        const QString path = QStringLiteral("/api/%1/%2/pdf").arg(kind).arg(document.value("id").toInteger());
        QElapsedTimer timer;
        timer.start();
        const DemoAnswer answer = demoDocumentsCall(service, token, "GET", path);
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.body.startsWith("%PDF"));
        // The time is logged for information and does not decide the test.
        qInfo() << "PDF" << answer.body.size() << "bytes in" << timer.elapsed() << "ms";

        int pages = 0;
        const QString text = demoPdfText(answer.body, &pages);
        // A seeded document is expected to fit on one page; longDocumentTakesMorePages() covers
        // the other case.
        QCOMPARE(pages, 1);
        const QString number = document.value(invoice ? "invoiceNumber" : "offerNumber").toString();
        QVERIFY2(text.contains(number), qPrintable(text));
        QVERIFY2(text.contains(document.value("customerName").toString()), qPrintable(text));
        for (const QJsonValue &line : document.value("lines").toArray())
            QVERIFY2(text.contains(line.toObject().value("description").toString()), qPrintable(text));
        const QJsonObject company = service.store().companies.value(1);
        // The company's details are looked up under their field names, and the name of a missing
        // one is the failure message.
        for (const char *key : {"name", "addressLine", "uidNumber", "iban"})
            QVERIFY2(text.contains(company.value(QLatin1String(key)).toString()), key);
        QVERIFY(text.contains(QStringLiteral("Gesamtbetrag")));
        // Offers skip this check. The date is stored as ISO and printed the German way: 2026-12-29
        // appears as 29.12.2026.
        if (invoice)
            QVERIFY(text.contains(QDate::fromString(document.value("dueDate").toString(), Qt::ISODate)
                                      .toString(QStringLiteral("dd.MM.yyyy"))));

        // Writes demo-invoices.pdf and demo-offers.pdf for viewing if the variable names a
        // directory. A file that cannot be opened is skipped and does not fail the test.
        if (qEnvironmentVariableIsSet("TORVANA_SCREENSHOT_DIR")) {
            QFile file(qEnvironmentVariable("TORVANA_SCREENSHOT_DIR") + QStringLiteral("/demo-") + kind +
                       QStringLiteral(".pdf"));
            if (file.open(QIODevice::WriteOnly))
                file.write(answer.body);
        }
    }

    // A credit note is the invoice's opposite: negative lines whose sums per rate add up to its
    // negative totals, under its own name, seeded or made in the client.
    void creditNotesAddUp()
    {
        DemoOptions options;
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        const QString token = demoDocumentsLogin(service);
        DemoStore &store = service.store();
        QJsonObject sent;
        // Takes the first sent document that is itself an invoice, as the seed also holds credit
        // notes.
        for (const QJsonObject &invoice : store.invoices.ofCompany(1))
            if (invoice.value("status") == QJsonValue("SENT") &&
                invoice.value("documentType") == QJsonValue("INVOICE")) {
                sent = invoice;
                break;
            }
        QVERIFY(!sent.isEmpty());
        // Made before the loop below, so the new note goes through the same checks as the seeded
        // ones.
        const DemoAnswer made = demoDocumentsCall(
            service, token, "POST",
            QStringLiteral("/api/invoices/%1/credit-note").arg(sent.value("id").toInteger()),
            {{"version", sent.value("version")}}, "credit-1");
        QCOMPARE(made.status, 201);
        const qint64 madeId = demoDocumentsJson(made).value("id").toInteger();

        int checked = 0;
        for (const QJsonObject &note : store.invoices.ofCompany(1)) {
            if (note.value("documentType") != QJsonValue("CREDIT_NOTE"))
                continue;
            const QString number = note.value("invoiceNumber").toString();
            // Net and tax are gathered per rate, since a note may mix rates and the tax depends on
            // each.
            QMap<double, double> netByRate;
            QMap<double, double> taxByRate;
            for (const QJsonValue &value : note.value("lines").toArray()) {
                const QJsonObject line = value.toObject();
                // A line without a rate counts as 20 percent.
                const double rate = line.value("taxRatePercent").toDouble(20);
                // Lines without a stated net amount get quantity times unit price, rounded to
                // cents: -3 times 19.99 gives -59.97.
                const double net = line.contains("netAmount")
                                       ? line.value("netAmount").toDouble()
                                       : std::round(line.value("quantity").toDouble() *
                                                    line.value("unitPrice").toDouble() * 100) /
                                             100;
                QVERIFY2(net < 0, qPrintable(number));
                netByRate[rate] += net;
                // Net times a rate in percent is the tax in cents, so rounding comes before the
                // division: -12.34 at 20 gives -246.8, rounded to -247, which is -2.47.
                taxByRate[rate] += std::round(net * rate) / 100;
            }
            double net = 0;
            double tax = 0;
            for (const double rate : netByRate.keys()) {
                net += netByRate.value(rate);
                tax += taxByRate.value(rate);
            }
            // Comparing whole cents as integers keeps the rounding errors of doubles out of the
            // result.
            QVERIFY2(qRound64(net * 100) == qRound64(note.value("netAmount").toDouble() * 100),
                     qPrintable(number));
            QVERIFY2(qRound64(tax * 100) == qRound64(note.value("taxAmount").toDouble() * 100),
                     qPrintable(number));
            QVERIFY2(qRound64((net + tax) * 100) == qRound64(note.value("grossAmount").toDouble() * 100),
                     qPrintable(number));
            QCOMPARE(note.value("pdfFileName").toString(),
                     QStringLiteral("Gutschrift-") + number + QStringLiteral(".pdf"));
            ++checked;
        }
        // One note was made above, so a count of two or more means that at least one seeded note
        // was checked as well.
        QVERIFY(checked >= 2);
        QVERIFY(store.invoices.value(madeId).value("lines").toArray().size() > 0);

        // Its PDF is a credit note's, with the sums it states.
        const QJsonObject note = store.invoices.value(madeId);
        int pages = 0;
        const QString text = demoPdfText(
            demoDocumentsCall(service, token, "GET", QStringLiteral("/api/invoices/%1/pdf").arg(madeId)).body,
            &pages);
        QVERIFY2(text.contains(QStringLiteral("Gutschrift ") + note.value("invoiceNumber").toString()),
                 qPrintable(text));
        // The invoice's label must be gone, not merely joined by the credit note's title.
        QVERIFY(!text.contains(QStringLiteral("Rechnungsnummer")));
        for (const char *key : {"netAmount", "taxAmount", "grossAmount"}) {
            // The amounts are negative, so the number is formatted without its sign and the minus
            // is set by hand after the euro sign: -1234.5 is looked for as "€ −1.234,50".
            const QString amount =
                QStringLiteral("€ −") + QLocale(QLocale::German, QLocale::Germany)
                                            .toString(-note.value(QLatin1String(key)).toDouble(), 'f', 2);
            QVERIFY2(text.contains(amount), qPrintable(amount + QStringLiteral(" in ") + text));
        }
    }

    // An older offer keeps its items in its notes: its PDF lists them in the table, says its
    // closing line once and states whether it binds.
    void offerWithItemsInItsNotesListsThem()
    {
        DemoService service;
        const QString token = demoDocumentsLogin(service);
        int checked = 0;
        for (const QJsonObject &offer : service.store().offers.ofCompany(1)) {
            // Selects offers that have no lines of their own but the heading in their notes.
            if (offer.contains("lines") ||
                !offer.value("notes").toString().contains(QStringLiteral("Leistungsumfang")))
                continue;
            int pages = 0;
            const QString text =
                demoPdfText(
                    demoDocumentsCall(service, token, "GET",
                                      QStringLiteral("/api/offers/%1/pdf").arg(offer.value("id").toInteger()))
                        .body,
                    &pages)
                    .simplified();
            // Finds numbered lines such as "2. Montage" and captures "Montage". A match ends
            // before the line break, which leaves that break for the next item to start with.
            static const QRegularExpression item(QStringLiteral("(?:^|\\n)\\d+\\. ([^\\n]+)"));
            auto items = item.globalMatch(offer.value("notes").toString());
            int listed = 0;
            while (items.hasNext()) {
                const QString description = items.next().captured(1).trimmed();
                // The text was simplified above, so a description that wraps in the table is still
                // found as one run of words.
                QVERIFY2(text.contains(description), qPrintable(description + QStringLiteral(" in ") + text));
                ++listed;
            }
            // Without an item found, the loop would have checked nothing for this offer.
            QVERIFY(listed > 0);
            // The heading belongs to the notes; once the items stand in the table, it should not
            // be printed as well.
            QVERIFY2(!text.contains(QStringLiteral("Leistungsumfang")), qPrintable(text));
            QCOMPARE(text.count(QStringLiteral("Wir freuen uns auf Ihren Auftrag.")), 1);
            // The search is case-sensitive, so "Verbindlich" is not found inside "Unverbindlich"
            // and the two cases stay apart.
            QVERIFY(text.contains(offer.value("bindingType") == QJsonValue("BINDING")
                                      ? QStringLiteral("Verbindlich")
                                      : QStringLiteral("Unverbindlich")));
            ++checked;
        }
        QVERIFY(checked >= 3);
    }

    // A new invoice's PDF: a wide negative amount stays on one line, and without a date of
    // supply the invoice's date is named as it.
    void newInvoicePdfStatesItsAmountsAndSupplyDate()
    {
        DemoService service;
        const QString token = demoDocumentsLogin(service);
        // No date of supply is given, which is what calls for the sentence checked at the end. The
        // negative first line produces the wide amounts.
        const QJsonObject body{{"companyId", 1},
                               {"customerName", "Huber KG"},
                               {"invoiceDate", "2026-12-15"},
                               {"dueDate", "2026-12-29"},
                               {"lines", QJsonArray{QJsonObject{{"description", "Anzahlung"},
                                                                {"quantity", 1},
                                                                {"unitType", "FLAT"},
                                                                {"unitPrice", -10000},
                                                                {"taxRatePercent", 20}},
                                                    QJsonObject{{"description", "Umbau"},
                                                                {"quantity", 1},
                                                                {"unitType", "FLAT"},
                                                                {"unitPrice", 1404},
                                                                {"taxRatePercent", 20}}}}};
        const DemoAnswer created = demoDocumentsCall(service, token, "POST", "/api/invoices", body, "new-1");
        QCOMPARE(created.status, 201);
        int pages = 0;
        const QString text =
            demoPdfText(demoDocumentsCall(service, token, "GET",
                                          QStringLiteral("/api/invoices/%1/pdf")
                                              .arg(demoDocumentsJson(created).value("id").toInteger()))
                            .body,
                        &pages);
        // The last two are totals: -10,000 plus 1,404 is -8,596 net, and 20 percent tax of
        // -1,719.20 brings it to -10,315.20. Each amount is searched in the unsimplified text, so
        // a line break inside one makes the test fail.
        for (const QString &amount : {QStringLiteral("€ −10.000,00"), QStringLiteral("€ 1.404,00"),
                                      QStringLiteral("€ −8.596,00"), QStringLiteral("€ −10.315,20")})
            QVERIFY2(text.contains(amount), qPrintable(amount + QStringLiteral(" in ") + text));
        // Here line breaks are allowed, so the text is simplified before the sentence is looked
        // for.
        QVERIFY2(
            text.simplified().contains(QStringLiteral("Das Leistungsdatum entspricht dem Rechnungsdatum.")),
            qPrintable(text));
    }

    // A finalised document's PDF is the one stored when it was finalised: a later change of the
    // company's address does not reach it; a draft's shows the address as it is now.
    void finalisedPdfIsTheStoredOne()
    {
        DemoService service;
        const QString token = demoDocumentsLogin(service);
        DemoStore &store = service.store();
        // The old address has to be read before the company is changed, because the seeded invoice
        // is checked against it later.
        const QString before = store.companies.value(1).value("addressLine").toString();
        QJsonObject seeded;
        QJsonObject draft;
        // Takes the first sent and the first draft invoice: one was finalised by the seed, the
        // other is finalised by this test.
        for (const QJsonObject &invoice : store.invoices.ofCompany(1)) {
            if (seeded.isEmpty() && invoice.value("status") == QJsonValue("SENT"))
                seeded = invoice;
            if (draft.isEmpty() && invoice.value("status") == QJsonValue("DRAFT"))
                draft = invoice;
        }
        QVERIFY(!seeded.isEmpty() && !draft.isEmpty());
        const QString draftPath = QStringLiteral("/api/invoices/%1").arg(draft.value("id").toInteger());
        QCOMPARE(demoDocumentsCall(service, token, "PATCH", draftPath + "/finalize",
                                   {{"version", draft.value("version")}}, "finalize-1")
                     .status,
                 200);
        // Fetched while the old address still holds; the same request after the change must return
        // identical bytes.
        const QByteArray finalised = demoDocumentsCall(service, token, "GET", draftPath + "/pdf").body;

        QJsonObject company = store.companies.value(1);
        company.insert("addressLine", "Neue Gasse 99");
        store.companies.replace(1, company);

        int pages = 0;
        QCOMPARE(demoDocumentsCall(service, token, "GET", draftPath + "/pdf").body, finalised);
        const QString seededText = demoPdfText(
            demoDocumentsCall(service, token, "GET",
                              QStringLiteral("/api/invoices/%1/pdf").arg(seeded.value("id").toInteger()))
                .body,
            &pages);
        // The old address being present matters as much as the new one being absent, as a PDF
        // without any address would pass the second check alone.
        QVERIFY(seededText.contains(before));
        QVERIFY(!seededText.contains(QStringLiteral("Neue Gasse 99")));
        // Unlocked, it is drawn anew, with the address as it is now.
        const QJsonObject stored = store.invoices.value(draft.value("id").toInteger());
        // The version comes from the record just read from the store, not from the draft picked at
        // the start, because finalising came in between.
        QCOMPARE(demoDocumentsCall(service, token, "PATCH", draftPath + "/unlock",
                                   {{"version", stored.value("version")}})
                     .status,
                 200);
        QVERIFY(demoPdfText(demoDocumentsCall(service, token, "GET", draftPath + "/pdf").body, &pages)
                    .contains(QStringLiteral("Neue Gasse 99")));
    }

    // A long document runs onto further pages.
    void longDocumentTakesMorePages()
    {
        DemoService service;
        const QString token = demoDocumentsLogin(service);
        // Writes the lines directly into the store, so the totals keep their old values; the test
        // looks at pages and descriptions, not at sums.
        QJsonObject invoice = service.store().invoices.all().first();
        QJsonArray lines;
        for (int i = 1; i <= 40; ++i)
            lines.append(QJsonObject{{"position", i},
                                     {"description", QStringLiteral("Leistung %1").arg(i)},
                                     {"quantity", 1},
                                     {"unitType", "PIECE"},
                                     {"unitPrice", 10},
                                     {"taxRatePercent", 20}});
        invoice.insert("lines", lines);
        service.store().invoices.replace(invoice.value("id").toInteger(), invoice);
        const DemoAnswer answer =
            demoDocumentsCall(service, token, "GET",
                              QStringLiteral("/api/invoices/%1/pdf").arg(invoice.value("id").toInteger()));
        QCOMPARE(answer.status, 200);
        int pages = 0;
        const QString text = demoPdfText(answer.body, &pages);
        QVERIFY(pages >= 2);
        // The last line has to be there too, so that a table cut off at a page's end does not
        // pass.
        QVERIFY(text.contains(QStringLiteral("Leistung 40")));
    }
};

// Qt's font handling needs a QGuiApplication, which this macro sets up when the test is built with
// Qt Gui or Widgets.
QTEST_MAIN(TestDemoDocuments)
#include "tst_demo_documents.moc"

/*
 * Checks the rules behind the invoice detail page: which actions it offers, how texts and amounts
 * are worded, and which JSON is sent for a preview or for edited lines. The inputs are small JSON
 * literals parsed by json(), passed to free functions of the torvana namespace and compared with
 * exact lists, texts or whole objects. Most cases are table-driven: a _data slot supplies named
 * rows, and the slot of the same name fetches the columns and compares. The line cases start from
 * InvoiceLineDraft objects, whose fields hold typed text, and follow them into the request body
 * and back into a displayable invoice. The overdue rows and the default invoice date depend on the
 * fixed day, so their dates must be read against it.
 */
#include "documents/document_detail_lines.h"
#include "invoices/invoice_detail_actions.h"
#include "invoices/invoice_detail_line_rules.h"
#include "invoices/invoice_detail_lines.h"
#include "invoices/invoice_relations_section.h"
#include "support/action_ids.h"
#include "support/fixed_day_test.h"
#include "support/json_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Keeps the order of the action list, so the comparison notices a second primary action or a
// missing one as well as a wrong one.
QStringList primaryIds(const QList<InvoiceDetailAction> &actions)
{
    QStringList list;
    for (const InvoiceDetailAction &action : actions) {
        if (action.primary)
            list.append(action.id);
    }
    return list;
}

} // namespace

// Every case runs on 15 June 2025.
class TestInvoiceDetailRules : public FixedDayTest
{
    Q_OBJECT

private slots:

    // Qt Test runs these private slots in declaration order and finds the rows of a test through
    // the same name with _data appended. Both names have to change together, or the test loses its
    // rows and its QFETCH calls find no data.
    void actionList_data();
    void actionList();
    void actionLabelsFollowState();
    void linesSortByPositionThenId();
    void visibleNotesDropTheSourceSentence_data();
    void visibleNotesDropTheSourceSentence();
    void previewRequestDefaults();
    void storedPdfOrRenderedPreview_data();
    void storedPdfOrRenderedPreview();
    void preferredRecipient_data();
    void preferredRecipient();
    void deliveryText();
    void relations_data();
    void relations();
    void lineRequestBody_data();
    void lineRequestBody();
    void lineRequestAmountsFollowTheFlag();
    void companySmallBusiness_data();
    void companySmallBusiness();
    void lineAiContext_data();
    void lineAiContext();
    void moveLineDraft_data();
    void moveLineDraft();
    void lockedText_data();
    void lockedText();
    void taxFree_data();
    void taxFree();
    void lineSummary_data();
    void lineSummary();
};

void TestInvoiceDetailRules::actionList_data()
{
    // The columns are filled by position, so the values streamed into a row must follow this order
    // and match these types. The column primary holds the ids flagged as primary in the full list,
    // while handsetPrimary is the single id that invoiceHandsetPrimaryAction picks from the same
    // list.
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("primary");
    QTest::addColumn<QString>("handsetPrimary");

    // Without an allowed-action list the page falls back on the lock and the status.
    QTest::newRow("unsent draft of the own company")
        << R"({"companyId":1,"status":"DRAFT","locked":false,"deliveryStatus":"NOT_SENT"})"
        << QStringList{"finalize", "send", "preview", "xml", "duplicate", "recurring", "delete"}
        << QStringList{"send"} << "send";
    // Due on 30 June, 15 days after the fixed day, so no dunning appears. The lock swaps finalize,
    // send and delete for the payment actions, pdf, unlock and credit-note.
    QTest::newRow("locked, sent, unpaid, not overdue")
        << R"({"companyId":1,"status":"SENT","locked":true,"paymentStatus":"OPEN","deliveryStatus":"DELIVERED",)"
           R"("dueDate":"2025-06-30"})"
        << QStringList{"payment-toggle", "payment-choose", "preview", "pdf",        "xml",
                       "duplicate",      "recurring",      "unlock",  "credit-note"}
        << QStringList{"payment-toggle"} << "payment-toggle";
    // Only the due date differs from the row before: 1 May lies before 15 June, which adds
    // dunning. The primary flag stays on payment-toggle while the handset picks dunning, so the
    // handset's choice is not simply the first action flagged primary.
    QTest::newRow("overdue: dunning takes the handset's main button")
        << R"({"companyId":1,"status":"SENT","locked":true,"paymentStatus":"OPEN","deliveryStatus":"DELIVERED",)"
           R"("dueDate":"2025-05-01"})"
        << QStringList{"payment-toggle", "payment-choose", "dunning", "preview",    "pdf", "xml",
                       "duplicate",      "recurring",      "unlock",  "credit-note"}
        << QStringList{"payment-toggle"} << "dunning";
    // The same overdue invoice, but with companyId 2 while company 1 is selected. Dunning and
    // recurring disappear, and without dunning the handset goes back to payment-toggle.
    QTest::newRow("another company's overdue invoice")
        << R"({"companyId":2,"status":"SENT","locked":true,"paymentStatus":"OPEN","deliveryStatus":"DELIVERED",)"
           R"("dueDate":"2025-05-01"})"
        << QStringList{"payment-toggle", "payment-choose", "preview",    "pdf", "xml",
                       "duplicate",      "unlock",         "credit-note"}
        << QStringList{"payment-toggle"} << "payment-toggle";
    // A credit note past its due date gets no dunning and none of duplicate, recurring, unlock or
    // credit-note. Its payment toggle is offered without being primary, which leaves the handset
    // without a main button.
    QTest::newRow("locked credit note")
        << R"({"companyId":1,"documentType":"CREDIT_NOTE","status":"SENT","locked":true,"paymentStatus":"OPEN",)"
           R"("deliveryStatus":"DELIVERED","dueDate":"2025-05-01"})"
        << QStringList{"payment-toggle", "payment-choose", "preview", "pdf", "xml"} << QStringList{} << "";
    // The status is already FINALIZED, yet the result equals that of the unsent draft, including
    // finalize and delete, because locked is still false.
    QTest::newRow("finalised, not sent: finalise stays secondary to sending")
        << R"({"companyId":1,"status":"FINALIZED","locked":false,"deliveryStatus":"NOT_SENT"})"
        << QStringList{"finalize", "send", "preview", "xml", "duplicate", "recurring", "delete"}
        << QStringList{"send"} << "send";
    // With a list, only its names count, also for a locked invoice.
    QTest::newRow("list: paid invoice")
        << R"({"companyId":1,"status":"SENT","locked":true,"paymentStatus":"PAID","deliveryStatus":"DELIVERED",)"
           R"("allowedActions":["VIEW_PDF","SEND","EMAIL_PREPARE","UPDATE_PAYMENT_STATUS","CREATE_CREDIT_NOTE"],)"
           R"("snapshotState":"CREATED","pdfState":"AVAILABLE"})"
        << QStringList{"payment-toggle", "payment-choose", "send",       "preview", "pdf", "xml",
                       "duplicate",      "recurring",      "credit-note"}
        << QStringList{} << "";
    // VIEW_PDF is allowed and the snapshot exists, but the PDF state is GENERATING: pdf drops out
    // while preview stays. The paid invoice above, with state AVAILABLE, gets both.
    QTest::newRow("list: stored PDF not ready yet")
        << R"({"companyId":1,"status":"FINALIZED","locked":true,"allowedActions":["VIEW_PDF"],)"
           R"("snapshotState":"CREATED","pdfState":"GENERATING"})"
        << QStringList{"preview", "xml", "duplicate", "recurring"} << QStringList{} << "";
    // The list names no SEND, yet send is expected and is even the main action, with finalize
    // beside it. Preview and pdf are absent because VIEW_PDF is not in the list.
    QTest::newRow("list: draft may be finalised but not sent")
        << R"({"companyId":1,"status":"DRAFT","allowedActions":["EDIT","FINALIZE","DELETE"]})"
        << QStringList{"finalize", "send", "xml", "duplicate", "recurring", "delete"} << QStringList{"send"}
        << "send";
    // An empty list is still a list, so the fallback on the lock does not apply and unlock stays
    // away. What remains is xml, duplicate and recurring, which need no entry in the list.
    QTest::newRow("list: locked text TRUE does not bring back unlocking")
        << R"({"companyId":1,"status":"SENT","locked":"TRUE","allowedActions":[]})"
        << QStringList{"xml", "duplicate", "recurring"} << QStringList{} << "";
}

// Runs one invoice through both steps, the full list first and then the handset's choice from that
// list. The selected company is always 1, so the companyId in a row decides whether the invoice
// belongs to it.
void TestInvoiceDetailRules::actionList()
{
    QFETCH(QString, invoice);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, primary);
    QFETCH(QString, handsetPrimary);
    const QList<InvoiceDetailAction> actions = invoiceDetailActions(json(invoice), qint64(1));
    QCOMPARE(actionIds(actions), expected);
    QCOMPARE(primaryIds(actions), primary);
    const std::optional<InvoiceDetailAction> main = invoiceHandsetPrimaryAction(actions);
    // The handset action is optional. Without one an empty id is compared, so the optional is not
    // dereferenced when it holds nothing.
    QCOMPARE(main ? main->id : QString(), handsetPrimary);
    // Holds for all rows: delete must be flagged destructive and no other action may be, so a new
    // destructive action needs a change here too.
    for (const InvoiceDetailAction &action : actions)
        QCOMPARE(action.destructive, action.id == QLatin1String("delete"));
}

// Checks wording that depends on state, which the id lists of actionList cannot show. The payment
// labels are read by index and so rely on payment-toggle and payment-choose coming first for a
// locked invoice.
void TestInvoiceDetailRules::actionLabelsFollowState()
{
    const QJsonObject paid = json(
        R"({"companyId":1,"status":"SENT","locked":true,"paymentStatus":"PAID","deliveryStatus":"DELIVERED"})");
    const QList<InvoiceDetailAction> actions = invoiceDetailActions(paid, qint64(1));
    QCOMPARE(actions.at(0).label, QStringLiteral("Als unbezahlt markieren"));
    QCOMPARE(actions.at(0).description, QStringLiteral("Zählt danach wieder als offen."));
    QCOMPARE(actions.at(1).sheetLabel, QStringLiteral("Zahlungsstatus wählen"));

    // There is no deliveryStatus here, so the only sign of an earlier sending is the nested
    // latestEmailDelivery. That is enough to turn send into a resend and to take away its primary
    // flag.
    const QJsonObject sentDraft =
        json(R"({"status":"FINALIZED","latestEmailDelivery":{"status":"DELIVERED"}})");
    const QList<InvoiceDetailAction> resend = invoiceDetailActions(sentDraft, std::nullopt);
    const auto send = std::find_if(resend.cbegin(), resend.cend(), [](const InvoiceDetailAction &a) {
        return a.id == QLatin1String("send");
    });
    // A failed QVERIFY returns from the test function, so the iterator is not dereferenced below
    // when the send action is missing.
    QVERIFY(send != resend.cend());
    QCOMPARE(send->label, QStringLiteral("Erneut senden"));
    QVERIFY(!send->primary);
    // Without a selected company nothing counts as the own company.
    QVERIFY(!actionIds(resend).contains(QStringLiteral("recurring")));

    // The payment box waits for finalising, but not for a credit note.
    QVERIFY(invoicePaymentStatusNeedsFinalize(json(R"({"status":"DRAFT"})")));
    QVERIFY(!invoicePaymentStatusNeedsFinalize(json(R"({"status":"DRAFT","documentType":"CREDIT_NOTE"})")));
    QVERIFY(!invoicePaymentStatusNeedsFinalize(json(R"({"status":"SENT","locked":true})")));
}

// Position is the first key and id breaks ties: the stored order (2,9), (1,7), (1,3) becomes
// (1,3), (1,7), (2,9). Without the second key, two lines sharing position 1 could appear in either
// order.
void TestInvoiceDetailRules::linesSortByPositionThenId()
{
    const QJsonObject invoice =
        json(R"({"lines":[{"position":2,"id":9},{"position":1,"id":7},{"position":1,"id":3}]})");
    QList<std::pair<qint64, qint64>> order;
    for (const QJsonObject &line : sortedInvoiceLines(invoice))
        order.append({line.value("position").toInteger(), line.value("id").toInteger()});
    const QList<std::pair<qint64, qint64>> expected{{1, 3}, {1, 7}, {2, 9}};
    QCOMPARE(order, expected);
    // A null lines value counts as no lines, not as an error.
    QVERIFY(sortedInvoiceLines(json(R"({"lines":null})")).isEmpty());
    // The preview sends them in the same order, positions as stored.
    const QJsonArray sent = invoicePreviewRequest(invoice, 1).value("lines").toArray();
    QCOMPARE(sent.at(0).toObject().value("id").toInteger(), 3);
    QCOMPARE(sent.at(2).toObject().value("position").toInteger(), 2);
}

// The sentence is removed only when it names the invoice's own sourceOfferNumber. That number is
// trimmed first, so "  A-7 " still matches "Angebot A-7." in the notes, and the space left before
// the sentence goes too.
void TestInvoiceDetailRules::visibleNotesDropTheSourceSentence_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("expected");
    QTest::newRow("source sentence removed")
        << R"({"notes":"Danke für den Auftrag. Erstellt aus Angebot A-7.","sourceOfferNumber":"  A-7 "})"
        << "Danke für den Auftrag.";
    QTest::newRow("no source: trimmed only")
        << R"({"notes":"  Danke für den Auftrag. Erstellt aus Angebot A-7. "})"
        << "Danke für den Auftrag. Erstellt aus Angebot A-7.";
    // As a regular expression, A.7 would also match AX7 and both sentences would vanish. The
    // number has to be matched literally, so the second sentence survives.
    QTest::newRow("number read as text, not a pattern")
        << R"({"notes":"Erstellt aus Angebot A.7. Erstellt aus Angebot AX7.","sourceOfferNumber":"A.7"})"
        << "Erstellt aus Angebot AX7.";
}

void TestInvoiceDetailRules::visibleNotesDropTheSourceSentence()
{
    QFETCH(QString, invoice);
    QFETCH(QString, expected);
    QCOMPARE(visibleInvoiceNotes(json(invoice)), expected);
}

// Fixes what the preview body contains when the invoice leaves values out. The company id comes
// from the second argument here, as the invoice has none.
void TestInvoiceDetailRules::previewRequestDefaults()
{
    const QJsonObject body = invoicePreviewRequest(
        json(
            R"({"customerName":" Huber ","customerEmail":"  ","customerGender":"divers","lines":[{"description":"A"}]})"),
        4);
    QCOMPARE(body.value("customerCountry").toString(), QStringLiteral("Österreich"));
    QCOMPARE(body.value("status").toString(), QStringLiteral("DRAFT"));
    QCOMPARE(body.value("paymentStatus").toString(), QStringLiteral("OPEN"));
    QCOMPARE(body.value("currency").toString(), QStringLiteral("EUR"));
    QCOMPARE(body.value("companyId").toInteger(), 4);
    // The preview keeps the name as stored, spaces included, whereas the request built from line
    // drafts trims it.
    QCOMPARE(body.value("customerName").toString(), QStringLiteral(" Huber "));
    // For a missing key QJsonObject::value returns undefined, for which isNull() is false. These
    // checks therefore prove that the key is sent with an explicit null, unlike version and
    // grossAmount below, which must be absent altogether.
    QVERIFY(body.value("customerEmail").isNull());
    QVERIFY(body.value("customerGender").isNull());
    QVERIFY(body.value("customerId").isNull());
    QVERIFY(!body.contains("version"));
    QVERIFY(!body.contains("grossAmount"));
    QVERIFY(body.value("lines").toArray().at(0).toObject().value("id").isNull());
    QCOMPARE(invoicePreviewRequest(json(R"({"version":5})"), 1).value("version").toInteger(), 5);
}

// Without allowedActions the lock alone decides, and the text TRUE counts as locked. With a list
// the lock no longer matters: a locked invoice without VIEW_PDF gets the rendered preview, and one
// without any locked value uses the stored PDF when VIEW_PDF, CREATED and AVAILABLE come together.
void TestInvoiceDetailRules::storedPdfOrRenderedPreview_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<bool>("stored");
    QTest::newRow("no list, locked text TRUE") << R"({"locked":"TRUE"})" << true;
    QTest::newRow("no list, not locked") << R"({"locked":false})" << false;
    QTest::newRow("list without VIEW_PDF")
        << R"({"locked":true,"allowedActions":["SEND"],"snapshotState":"CREATED","pdfState":"AVAILABLE"})"
        << false;
    QTest::newRow("list with a ready snapshot")
        << R"({"allowedActions":["VIEW_PDF"],"snapshotState":"CREATED","pdfState":"AVAILABLE"})" << true;
}

void TestInvoiceDetailRules::storedPdfOrRenderedPreview()
{
    QFETCH(QString, invoice);
    QFETCH(bool, stored);
    QCOMPARE(invoiceUsesStoredPdf(json(invoice)), stored);
}

// The order is linked customer, then invoice, then last delivery, and the result is trimmed. A
// blank customer address falls through to the invoice, but an invoice address that is present and
// empty ends the search; only a missing customerEmail key lets the last delivery's address in.
void TestInvoiceDetailRules::preferredRecipient_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("linked customer first") << R"({"customerEmail":"rechnung@a.at"})"
                                           << R"({"email":" office@a.at "})"
                                           << "office@a.at";
    QTest::newRow("customer without address: the invoice's") << R"({"customerEmail":" rechnung@a.at"})"
                                                             << R"({"email":""})"
                                                             << "rechnung@a.at";
    QTest::newRow("empty invoice address stays empty")
        << R"({"customerEmail":"","latestEmailDelivery":{"recipientEmail":"alt@a.at"}})"
        << ""
        << "";
    QTest::newRow("no address at all: the last delivery's")
        << R"({"latestEmailDelivery":{"recipientEmail":" alt@a.at "}})"
        << ""
        << "alt@a.at";
}

void TestInvoiceDetailRules::preferredRecipient()
{
    QFETCH(QString, invoice);
    QFETCH(QString, customer);
    QFETCH(QString, expected);
    // An empty customer column stands for an invoice without a linked customer, which is passed as
    // an empty optional and not as an empty object.
    std::optional<QJsonObject> linked;
    if (!customer.isEmpty())
        linked = json(customer);
    QCOMPARE(preferredInvoiceRecipientEmail(json(invoice), linked), expected);
}

void TestInvoiceDetailRules::deliveryText()
{
    // Without sentAt there is no text at all, even when a recipient is known.
    QVERIFY(invoiceDeliveryText(json(R"({"recipientEmail":"a@b.at"})")).isEmpty());
    const QString shown =
        invoiceDeliveryText(json(R"({"sentAt":"2025-06-03T12:05:00Z","recipientEmail":" a@b.at "})"));
    // Vienna's time, in summer two hours after UTC.
    QCOMPARE(shown, QStringLiteral("Versendet am 03.06.2025 14:05 an a@b.at"));
    // The status is given in lower case here and in upper case in the next check, so the
    // comparison must ignore case.
    QVERIFY(invoiceDeliveryTrouble(json(R"({"status":"bounced"})")));
    QVERIFY(!invoiceDeliveryTrouble(json(R"({"status":"DELIVERED"})")));
    QCOMPARE(invoicePaymentLabel(json(R"({"paymentStatus":"PARTIALLY_PAID"})")),
             QStringLiteral("Teilweise bezahlt"));
    // An unknown payment status is shown as its raw code, so a new value stays visible; a dash
    // appears only when the status is missing.
    QCOMPARE(invoicePaymentLabel(json(R"({"paymentStatus":"DISPUTED"})")), QStringLiteral("DISPUTED"));
    QCOMPARE(invoicePaymentLabel(json(R"({})")), QStringLiteral("-"));
}

// The title depends on the number and the link on the id, independently of each other. A number
// without an id gives a title and an empty link label, an id without a number gives a general
// title with a link. The credited invoice counts only when the document is a credit note.
void TestInvoiceDetailRules::relations_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("offer number only: no link") << R"({"sourceOfferNumber":" AN-2025-0004 "})"
                                                << QStringList{"Angebot AN-2025-0004"} << QStringList{""};
    QTest::newRow("offer id only") << R"({"sourceOfferId":12})" << QStringList{"Verknüpftes Angebot"}
                                   << QStringList{"Angebot öffnen"};
    QTest::newRow("invoice with a credited id shows no credit relation")
        << R"({"creditedInvoiceId":4})" << QStringList{} << QStringList{};
    QTest::newRow("credit note")
        << R"({"documentType":"CREDIT_NOTE","creditedInvoiceId":4,"creditedInvoiceNumber":"RE-1"})"
        << QStringList{"Rechnung RE-1"} << QStringList{"Originalrechnung öffnen"};
    QTest::newRow("credit note without reference")
        << R"({"documentType":"CREDIT_NOTE"})" << QStringList{} << QStringList{};
}

void TestInvoiceDetailRules::relations()
{
    QFETCH(QString, invoice);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, links);
    const QList<InvoiceRelation> relations = invoiceRelations(json(invoice));
    QStringList shownTitles;
    QStringList shownLinks;
    for (const InvoiceRelation &relation : relations) {
        shownTitles.append(relation.title);
        shownLinks.append(relation.linkLabel);
    }
    QCOMPARE(shownTitles, titles);
    QCOMPARE(shownLinks, links);
    // hasInvoiceRelations must agree with the list for every row, otherwise an empty section could
    // be shown or a filled one hidden.
    QCOMPARE(hasInvoiceRelations(json(invoice)), !titles.isEmpty());
}

namespace {

// Builds drafts numbered from 1 in list order and fills in nothing but the description. The id
// stays unset, so a test that needs a stored line assigns one itself.
QList<InvoiceLineDraft> draftsOf(const QStringList &descriptions)
{
    QList<InvoiceLineDraft> drafts;
    for (const QString &description : descriptions) {
        InvoiceLineDraft draft(int(drafts.size()) + 1);
        draft.descriptionController = description;
        drafts.append(draft);
    }
    return drafts;
}

} // namespace

void TestInvoiceDetailRules::lineRequestBody_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("expected");

    // The text "3" becomes the number 3 as company id, and surrounding spaces go from the text
    // fields. Markup in the notes is kept. The stored grossAmount of 999 is not passed on, and the
    // net and tax amounts are 0 because no drafts are given.
    QTest::newRow("stored values, trimmed where text")
        << R"({"companyId":"3","customerId":5,"invoiceNumber":" RE-1 ","customerName":" Berger KG ",)"
           R"("customerPersonName":" Eva Berger ","customerEmail":" eva@berger.at ","customerGender":"FEMALE",)"
           R"("customerUidNumber":" ATU12345678 ","customerCommercialRegisterNumber":" FN 1a ",)"
           R"("customerAddressLine":" Hauptplatz 1 ","customerPostalCode":" 8010 ","customerCity":" Graz ",)"
           R"("customerCountry":" Deutschland ","invoiceDate":"2025-06-01","dueDate":"2025-06-15",)"
           R"("status":"FINALIZED","paymentStatus":"PARTIALLY_PAID","currency":" CHF ","notes":" <b>Danke</b> ",)"
           R"("version":7,"grossAmount":999})"
        << R"({"companyId":3,"customerId":5,"invoiceNumber":"RE-1","customerName":"Berger KG",)"
           R"("customerPersonName":"Eva Berger","customerEmail":"eva@berger.at","customerGender":"FEMALE",)"
           R"("customerUidNumber":"ATU12345678","customerCommercialRegisterNumber":"FN 1a",)"
           R"("customerAddressLine":"Hauptplatz 1","customerPostalCode":"8010","customerCity":"Graz",)"
           R"("customerCountry":"Deutschland","invoiceDate":"2025-06-01","dueDate":"2025-06-15",)"
           R"("status":"FINALIZED","paymentStatus":"PARTIALLY_PAID","currency":"CHF","notes":"<b>Danke</b>",)"
           R"("netAmount":0,"taxAmount":0,"version":7})";
    // Nothing stored: no invented company or name, today, no status and no version.
    QTest::newRow("blank invoice")
        << R"({"customerId":0,"customerName":"  ","status":" ","invoiceDate":"","customerGender":" "})"
        << R"({"companyId":null,"customerId":null,"invoiceNumber":null,"customerName":null,)"
           R"("customerPersonName":null,"customerEmail":null,"customerGender":null,"customerUidNumber":null,)"
           R"("customerCommercialRegisterNumber":null,"customerAddressLine":null,"customerPostalCode":null,)"
           R"("customerCity":null,"customerCountry":"Österreich","invoiceDate":"2025-06-15","dueDate":null,)"
           R"("paymentStatus":"OPEN","currency":"EUR","netAmount":0,"taxAmount":0,"notes":null})";
}

// The day is passed in as an argument, which is where the blank invoice gets its invoiceDate of
// 2025-06-15.
void TestInvoiceDetailRules::lineRequestBody()
{
    QFETCH(QString, invoice);
    QFETCH(QString, expected);
    QJsonObject body = invoiceRequestFromLineDrafts(json(invoice), {}, false, QDate(2025, 6, 15));
    // take() returns the lines and also removes them, so the remaining object can be compared as a
    // whole. An extra key then fails the test just as a missing one does, which is how the absent
    // status and version of the blank invoice are checked.
    QCOMPARE(body.take("lines"), QJsonValue(QJsonArray()));
    QCOMPARE(body, json(expected));
}

// Follows two drafts through the saved request, once with tax and once for a small business, and
// then through the invoice shown before saving. The quantities and prices are typed text with a
// decimal comma.
void TestInvoiceDetailRules::lineRequestAmountsFollowTheFlag()
{
    QList<InvoiceLineDraft> drafts = draftsOf({"Beratung", "Material"});
    drafts[0].quantityController = "1,5";
    drafts[0].unitPriceController = "80";
    drafts[1].quantityController = "3";
    drafts[1].unitPriceController = "9,99";
    drafts[1].taxRateController = "10";
    drafts[1].id = 44;
    const QJsonObject invoice = json(R"({"companyId":1,"customerName":"Berger"})");

    const QJsonObject regular = invoiceRequestFromLineDrafts(invoice, drafts, false, QDate(2025, 6, 15));
    // 1.5 × 80 = 120.00 and 3 × 9.99 = 29.97, together 149.97.
    QCOMPARE(regular.value("netAmount").toDouble(), 149.97);
    // Tax is rounded per line to cents: 20 % of 120.00 is 24.00, and 10 % of 29.97 is 2.997, so
    // 3.00. The first draft sets no rate, so the 20 % is its starting value. Unrounded, the sum
    // would be 26.997 and the comparison would fail.
    QCOMPARE(regular.value("taxAmount").toDouble(), 27.0);
    const QJsonArray lines = regular.value("lines").toArray();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).toObject().value("position"), QJsonValue(1));
    // A new line carries no id key at all, while the second line keeps its id 44. The positions
    // are counted from the list order, starting at 1.
    QVERIFY(!lines.at(0).toObject().contains("id"));
    QCOMPARE(lines.at(1).toObject().value("position"), QJsonValue(2));
    QCOMPARE(lines.at(1).toObject().value("id"), QJsonValue(44));
    QCOMPARE(lines.at(1).toObject().value("taxRatePercent"), QJsonValue(10));
    QVERIFY(!regular.contains("grossAmount"));

    // The flag overrides the drafts: the 10 % typed for the second line is sent as 0 and the tax
    // total falls to 0, while the net amount is unchanged.
    const QJsonObject small = invoiceRequestFromLineDrafts(invoice, drafts, true, QDate(2025, 6, 15));
    QCOMPARE(small.value("netAmount").toDouble(), 149.97);
    QCOMPARE(small.value("taxAmount").toDouble(), 0.0);
    QCOMPARE(small.value("lines").toArray().at(1).toObject().value("taxRatePercent"), QJsonValue(0));

    // Shown before it is saved: the drafts as lines, with gross amounts and totals.
    const QJsonObject shown = invoiceWithLineDrafts(invoice, drafts, false);
    // 149.97 net plus 27.00 tax gives 176.97, and the second line alone 29.97 + 3.00 = 32.97.
    // Gross amounts exist only in this displayed form; the request above must not contain them.
    QCOMPARE(shown.value("grossAmount").toDouble(), 176.97);
    QCOMPARE(shown.value("lines").toArray().at(1).toObject().value("grossAmount").toDouble(), 32.97);
    QCOMPARE(sortedInvoiceLines(shown).at(1).value("description"), QJsonValue("Material"));
}

// The invoice's own company decides if its id is found in the list, even against the selected
// company. Only an unknown or missing company falls back on the selected one.
void TestInvoiceDetailRules::companySmallBusiness_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<bool>("selectedSmall");
    QTest::addColumn<bool>("expected");
    // Company 2 is a small business, company 3 is not; 1 is selected.
    QTest::newRow("own company small, selected not") << R"({"companyId":2})" << false << true;
    QTest::newRow("own company not small, selected small") << R"({"companyId":3})" << true << false;
    QTest::newRow("company not in the list: the selected decides") << R"({"companyId":8})" << true << true;
    QTest::newRow("no company: the selected decides") << R"({})" << true << true;
    QTest::newRow("no company, selected not small") << R"({"companyId":0})" << false << false;
}

void TestInvoiceDetailRules::companySmallBusiness()
{
    QFETCH(QString, invoice);
    QFETCH(bool, selectedSmall);
    QFETCH(bool, expected);
    // Company 3 holds the text "true", not a JSON boolean, and the rows expect it to count as not
    // small. The flag is thus read more strictly than locked, where the text TRUE is accepted.
    const QList<QJsonObject> companies{json(R"({"id":1,"smallBusiness":false})"),
                                       json(R"({"id":2,"smallBusiness":true})"),
                                       json(R"({"id":3,"smallBusiness":"true"})")};
    // A copy with its own flag: company 1 in the list stays false, so a result of true for an
    // unknown company can only come from the selected one.
    QJsonObject selected = companies.first();
    selected.insert("smallBusiness", selectedSmall);
    // The namespace is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(torvana::companySmallBusiness(json(invoice), companies, selected), expected);
}

// The expected text is compared as a whole, so the order of its parts and the line breaks count
// too. Index 1 is the line being edited, and its own description must not appear among the others.
void TestInvoiceDetailRules::lineAiContext_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<bool>("smallBusiness");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    const QStringList seven{"L1", "L2", "L3", "L4", "L5", "L6", "L7"};
    // Without L2 six others remain; the first five are taken and L7 is left out. Line breaks and
    // runs of spaces in the name and notes shrink to one space, and the tags around "Bar" are
    // removed.
    QTest::newRow("line 2 of 7: five others")
        << R"({"customerName":"Berger\n  KG","invoiceDate":"2025-06-01","notes":"<b>Bar</b>\nbezahlt"})"
        << false << seven << 1
        << "Dokument: Rechnung\nAnbieter: Huber Grafik\nKunde: Berger KG\nRechnungsdatum: 01.06.2025\n"
           "Notizen: Bar bezahlt\nWeitere Rechnungspositionen: L1; L3; L4; L5; L6";
    // Both other descriptions are blank, so the whole part about further lines disappears instead
    // of ending in an empty list. The blank customer name drops its part in the same way.
    QTest::newRow("small business, empty values left out, blank descriptions skipped")
        << R"({"customerName":" ","dueDate":"2025-06-30"})" << true << QStringList{"", "Neu", "  "} << 1
        << "Dokument: Rechnung\nAnbieter: Huber Grafik\nFällig bis: 30.06.2025\n"
           "Steuerhinweis: Kleinunternehmer, keine Umsatzsteuer.";
    QTest::newRow("descriptions cut to 90")
        << R"({})" << false << QStringList{QString(100, 'x'), "Neu"} << 1
        << "Dokument: Rechnung\nAnbieter: Huber Grafik\nWeitere Rechnungspositionen: " + QString(90, 'x');
}

void TestInvoiceDetailRules::lineAiContext()
{
    QFETCH(QString, invoice);
    QFETCH(bool, smallBusiness);
    QFETCH(QStringList, descriptions);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QJsonObject company = json(R"({"id":1,"name":"Huber Grafik"})");
    company.insert("smallBusiness", smallBusiness);
    const QList<InvoiceLineDraft> drafts = draftsOf(descriptions);
    QCOMPARE(invoiceLineAiContext(json(invoice), company, drafts, index), expected);
}

// A move swaps two neighbours: index 2 with delta -1 turns A B C D into A C B D. If the source or
// the target index lies outside the list, the order stays as it is.
void TestInvoiceDetailRules::moveLineDraft_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("third of four up") << 2 << -1 << QStringList{"A", "C", "B", "D"};
    QTest::newRow("first down") << 0 << 1 << QStringList{"B", "A", "C", "D"};
    QTest::newRow("first up stays") << 0 << -1 << QStringList{"A", "B", "C", "D"};
    QTest::newRow("last down stays") << 3 << 1 << QStringList{"A", "B", "C", "D"};
    QTest::newRow("outside stays") << 7 << -1 << QStringList{"A", "B", "C", "D"};
}

void TestInvoiceDetailRules::moveLineDraft()
{
    QFETCH(int, index);
    QFETCH(int, delta);
    QFETCH(QStringList, expected);
    QList<InvoiceLineDraft> drafts = draftsOf({"A", "B", "C", "D"});
    const bool moved = torvana::moveLineDraft(drafts, index, delta);
    QStringList order;
    for (const InvoiceLineDraft &draft : drafts)
        order.append(draft.descriptionController);
    QCOMPARE(order, expected);
    // The return value must be true exactly when the order changed, so a caller can rely on it to
    // tell a real move from one that did nothing.
    QCOMPARE(moved, expected != (QStringList{"A", "B", "C", "D"}));
}

// The stored time has no zone suffix and is shown unchanged as 08:30, unlike the delivery time
// above, whose Z marks it as UTC and leads to a conversion. A blank time selects the sentence
// without a date.
void TestInvoiceDetailRules::lockedText_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("expected");
    const QString tail = " Kopfdaten, Positionen und Löschen sind bis zur Entsperrung deaktiviert.";
    QTest::newRow("stored PDF") << R"({"pdfStoredAt":"2025-06-01T08:30:00"})"
                                << "Gespeichertes PDF vom 01.06.2025 08:30 ist der verbindliche Stand." +
                                       tail;
    QTest::newRow("no time") << R"({"pdfStoredAt":" "})"
                             << "Das gespeicherte PDF ist der verbindliche Stand." + tail;
}

void TestInvoiceDetailRules::lockedText()
{
    QFETCH(QString, invoice);
    QFETCH(QString, expected);
    QCOMPARE(lockedInvoiceText(json(invoice)), expected);
}

// Three conditions must hold together: the small business flag, a tax total of 0 and a rate of 0
// on the lines. Each of the last three rows breaks just one of them.
void TestInvoiceDetailRules::taxFree_data()
{
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<bool>("smallBusiness");
    QTest::addColumn<bool>("expected");
    const QString zero = R"({"taxAmount":0,"lines":[{"taxRatePercent":0},{"taxRatePercent":0}]})";
    QTest::newRow("small business without tax") << zero << true << true;
    QTest::newRow("not a small business") << zero << false << false;
    QTest::newRow("a line with tax")
        << R"({"taxAmount":0,"lines":[{"taxRatePercent":0},{"taxRatePercent":20}]})" << true << false;
    QTest::newRow("a tax total") << R"({"taxAmount":4,"lines":[{"taxRatePercent":0}]})" << true << false;
}

void TestInvoiceDetailRules::taxFree()
{
    QFETCH(QString, invoice);
    QFETCH(bool, smallBusiness);
    QFETCH(bool, expected);
    QCOMPARE(invoiceIsTaxFree(json(invoice), smallBusiness), expected);
}

// Hours carry two decimals even for whole numbers, while pieces are shown as a bare 3. The
// singular "Stunde" belongs to exactly 1, so 1.5 already takes the plural. The tax part follows
// the taxFree argument.
void TestInvoiceDetailRules::lineSummary_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("taxFree");
    QTest::addColumn<QString>("expected");
    QTest::newRow("hours, fractional: plural")
        << R"({"quantity":1.5,"unitType":"HOUR","unitPrice":80,"taxRatePercent":20})" << false
        << "1,50 Stunden × € 80,00 · USt. 20 %";
    QTest::newRow("no unit type reads as hours")
        << R"({"quantity":1,"unitType":" ","unitPrice":80,"taxRatePercent":20})" << false
        << "1,00 Stunde × € 80,00 · USt. 20 %";
    QTest::newRow("tax-free: no tax part")
        << R"({"quantity":3,"unitType":"PIECE","unitPrice":9.5,"taxRatePercent":0})" << true
        << "3 Stück × € 9,50";
}

void TestInvoiceDetailRules::lineSummary()
{
    QFETCH(QString, line);
    QFETCH(bool, taxFree);
    QFETCH(QString, expected);
    QCOMPARE(invoiceLineSummary(json(line), QStringLiteral("EUR"), taxFree), expected);
}

// Generates main(), which creates the test object and runs its slots. The moc include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header; its
// name has to follow the name of the source file.
QTEST_MAIN(TestInvoiceDetailRules)
#include "tst_invoice_detail_rules.moc"

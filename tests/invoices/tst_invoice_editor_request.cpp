/*
 * Checks the plain functions behind the invoice editor without any window or service. One group
 * feeds a filled form to invoiceRequestBody() and reads the JSON it returns; the other gives
 * invoiceWorkflowCommands() a state and reads the commands it offers. The request tests start from
 * newForm() and change a few fields at a time. A comparison with QJsonValue() asks for a key that
 * is present and null, because a missing key yields an undefined value, which is not equal to
 * null; contains() is used where the key must be absent.
 */
#include "documents/invoice_line_draft.h"
#include "invoices/invoice_editor_request.h"
#include "invoices/invoice_editor_workflow.h"
#include "support/json_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// A new invoice that needs no correction, with one line of 2 times 50,00. The form holds text as
// typed, so dates are in day-first order and the price has a decimal comma.
InvoiceRequestForm newForm()
{
    InvoiceRequestForm form;
    form.companyId = 1;
    form.invoiceNumber = QStringLiteral("RE-2026-0007");
    // Equal to the number above, which marks the proposal as untouched. Changing one of the two
    // makes the number count as the person's own.
    form.automaticInvoiceNumber = QStringLiteral("RE-2026-0007");
    form.recipient.firstName = QStringLiteral("Eva");
    form.recipient.lastName = QStringLiteral("Huber");
    // The spaces around the street are there to show that the request trims it.
    form.recipient.addressLine = QStringLiteral(" Ring 3 ");
    form.recipient.postalCode = QStringLiteral("1010");
    form.recipient.city = QStringLiteral("Wien");
    form.invoiceDate = QStringLiteral("01.03.2026");
    form.dueDate = QStringLiteral("15.03.2026");
    InvoiceLineDraft line(1, 20);
    line.descriptionController = QStringLiteral("Beratung");
    line.quantityController = QStringLiteral("2");
    line.unitPriceController = QStringLiteral("50,00");
    form.lines = {line};
    // Net, tax and gross: 2 times 50 is 100, 20 percent of it is 20, together 120. The request
    // takes over the first two from here.
    form.totals = {100, 20, 120};
    return form;
}

// The version and the customer id matter here: a request for a saved invoice has to send both
// back.
QJsonObject savedInvoice()
{
    return json(R"({"id":41,"version":3,"customerId":9,"status":"DRAFT","invoiceNumber":"RE-2026-0041"})");
}

} // namespace

class InvoiceEditorRequestTest : public QObject
{
    Q_OBJECT

private slots:
    // Takes one form from new to saved. A new invoice sends its starting status and no version; a
    // saved one sends its version and leaves both status fields out.
    void newAndSavedInvoicesDiffer()
    {
        InvoiceRequestForm form = newForm();
        QJsonObject body = invoiceRequestBody(form);
        QCOMPARE(body.value("invoiceNumber"), QJsonValue()); // the proposal is the service's
        QCOMPARE(body.value("status").toString(), QStringLiteral("DRAFT"));
        QCOMPARE(body.value("paymentStatus").toString(), QStringLiteral("OPEN"));
        QVERIFY(!body.contains("version"));
        // The gross sum of 120 is in the form but is never sent.
        QVERIFY(!body.contains("grossAmount"));
        QCOMPARE(body.value("invoiceDate").toString(), QStringLiteral("2026-03-01"));
        QCOMPARE(body.value("dueDate").toString(), QStringLiteral("2026-03-15"));
        QCOMPARE(body.value("netAmount").toDouble(), 100.0);
        QCOMPARE(body.value("taxAmount").toDouble(), 20.0);
        QCOMPARE(body.value("notes"), QJsonValue());
        QCOMPARE(body.value("customerName").toString(), QStringLiteral("Eva Huber"));
        QCOMPARE(body.value("customerAddressLine").toString(), QStringLiteral("Ring 3"));
        QCOMPARE(body.value("customerCountry").toString(), QStringLiteral("Österreich"));
        QCOMPARE(body.value("customerId"), QJsonValue());
        QCOMPARE(body.value("lines").toArray().size(), 1);
        QCOMPARE(body.value("lines").toArray().first().toObject().value("position").toInt(), 1);

        // Differs from the proposal, so it is sent, without the surrounding spaces.
        form.invoiceNumber = QStringLiteral(" RE-2026-0100 ");
        QCOMPARE(invoiceRequestBody(form).value("invoiceNumber").toString(), QStringLiteral("RE-2026-0100"));

        form.invoice = savedInvoice();
        form.invoiceNumber = QStringLiteral("RE-2026-0041");
        form.dueDate = QStringLiteral("31.02.2026"); // unreadable: none
        // The two dates fail differently: an unreadable due date is sent as null, while an
        // unreadable invoice date falls back to today.
        form.invoiceDate = QStringLiteral("kein Datum");
        body = invoiceRequestBody(form);
        QCOMPARE(body.value("invoiceNumber").toString(), QStringLiteral("RE-2026-0041"));
        QCOMPARE(body.value("version").toInt(), 3);
        QVERIFY(!body.contains("status"));
        QVERIFY(!body.contains("paymentStatus"));
        QCOMPARE(body.value("dueDate"), QJsonValue());
        QCOMPARE(body.value("invoiceDate").toString(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(body.value("customerId").toInt(), 9); // the saved invoice's customer
        form.invoiceNumber = QStringLiteral("  ");
        QCOMPARE(invoiceRequestBody(form).value("invoiceNumber"), QJsonValue());
        // Once the recipient has been changed by hand, the link to customer 9 is dropped and null
        // is sent in its place.
        form.recipientEditedByHand = true;
        QCOMPARE(invoiceRequestBody(form).value("customerId"), QJsonValue());

        // The body of a saved invoice carries a version and no status. The template made from it
        // has to lose the first and gain DRAFT, as it stands for invoices yet to be created.
        const QJsonObject recurring = recurringInvoiceTemplate(invoiceRequestBody(form));
        QVERIFY(!recurring.contains("version"));
        QCOMPARE(recurring.value("status").toString(), QStringLiteral("DRAFT"));
    }

    // The line in the form keeps its rate of 20, yet the request must send 0 for it. The totals
    // come ready-made with no tax, so the rates are what is really converted here.
    void smallBusinessSendsNoTax()
    {
        InvoiceRequestForm form = newForm();
        form.smallBusiness = true;
        form.totals = {100, 0, 100};
        const QJsonObject body = invoiceRequestBody(form);
        QCOMPARE(body.value("taxAmount").toDouble(), 0.0);
        for (const QJsonValue &line : body.value("lines").toArray())
            QCOMPARE(line.toObject().value("taxRatePercent").toDouble(), 0.0);
    }

    // The linked customer fills what the form leaves blank; a customer handed in wins.
    void structuredRecipientTakesTheCustomer()
    {
        InvoiceRequestForm form = newForm();
        form.linkedCustomer = json(R"({"id":7,"displayName":"Holzbau GmbH","businessName":"Holzbau GmbH",)"
                                   R"("firstName":"Karl","lastName":"Berger","email":" office@holzbau.at ",)"
                                   R"("gender":"MALE","uidNumber":"","country":"Deutschland"})");
        // The blank country is taken from the customer and becomes Deutschland. The tax number
        // goes the other way: the customer's is empty, so the form's value stays.
        form.recipient.country = QString();
        form.recipient.uidNumber = QStringLiteral("ATU99");
        QJsonObject body = invoiceRequestBody(form);
        QCOMPARE(body.value("customerId").toInt(), 7);
        QCOMPARE(body.value("customerName").toString(), QStringLiteral("Holzbau GmbH"));
        // Both names come from the customer even though the form says Eva Huber. The person is
        // sent separately because the main name is that of the business.
        QCOMPARE(body.value("customerPersonName").toString(), QStringLiteral("Karl Berger"));
        QCOMPARE(body.value("customerEmail").toString(), QStringLiteral("office@holzbau.at"));
        QCOMPARE(body.value("customerGender").toString(), QStringLiteral("MALE"));
        QCOMPARE(body.value("customerUidNumber").toString(), QStringLiteral("ATU99"));
        QCOMPARE(body.value("customerCommercialRegisterNumber"), QJsonValue());
        QCOMPARE(body.value("customerCountry").toString(), QStringLiteral("Deutschland"));

        const QJsonObject created =
            json(R"({"id":12,"firstName":"Eva","lastName":"Huber","email":"eva@huber.at"})");
        // The customer handed in replaces the linked one completely. It has no business name, so
        // there is no separate person, and its missing country gives Österreich, not the linked
        // customer's Deutschland.
        body = invoiceRequestBody(form, created);
        QCOMPARE(body.value("customerId").toInt(), 12);
        QCOMPARE(body.value("customerEmail").toString(), QStringLiteral("eva@huber.at"));
        QCOMPARE(body.value("customerPersonName"), QJsonValue());
        QCOMPARE(body.value("customerCountry").toString(), QStringLiteral("Österreich"));
    }

    // The person's name is sent only when it says something the customer name does not; otherwise
    // null is expected.
    void freeTextPersonName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("other person") << "Huber KG"
                                      << " Eva Huber " << QJsonValue("Eva Huber");
        // The names are compared without regard to case or repeated spaces, so "huber   kg" counts
        // as Huber KG.
        QTest::newRow("same name, other case and spacing") << "Huber KG"
                                                           << "huber   kg" << QJsonValue();
        QTest::newRow("empty") << "Huber KG"
                               << "  " << QJsonValue();
    }

    void freeTextPersonName()
    {
        QFETCH(QString, name);
        QFETCH(QString, person);
        QFETCH(QJsonValue, expected);
        InvoiceRequestForm form = newForm();
        // Switches from the separate name fields to the two free-text names, so Eva Huber from
        // newForm() plays no part in the customer name.
        form.structuredRecipient = false;
        form.customerName = name;
        form.customerPersonName = person;
        // Spaces alone count as blank, so the default country is sent.
        form.recipient.country = QStringLiteral("  ");
        form.recipient.email = QString();
        const QJsonObject body = invoiceRequestBody(form);
        QCOMPARE(body.value("customerPersonName"), expected);
        QCOMPARE(body.value("customerName").toString(), name.trimmed());
        QCOMPARE(body.value("customerCountry").toString(), QStringLiteral("Österreich"));
        QCOMPARE(body.value("customerEmail"), QJsonValue());
    }

    // Which commands the bar offers, and which can be pressed, by state and allowed actions.
    void workflowCommands_data()
    {
        QTest::addColumn<QString>("invoice"); // empty: new invoice
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("company");
        QTest::addColumn<QString>("expected"); // action names, "!" marks a disabled one
        QTest::newRow("new") << "" << false << true << "saveDraft review prepareEmail setupRecurring";
        QTest::newRow("new without company")
            << "" << false << false << "saveDraft review !prepareEmail setupRecurring";
        // Being busy takes no command away; it leaves the same four in place and disables them.
        QTest::newRow("new while busy")
            << "" << true << true << "!saveDraft !review !prepareEmail !setupRecurring";
        // Without a list of allowed actions a saved invoice can still be saved and reviewed, but
        // finalising and sending are not offered.
        QTest::newRow("saved without list") << R"({"id":4})" << false << true << "saveDraft review";
        QTest::newRow("draft") << R"({"id":4,"allowedActions":["EDIT","FINALIZE","EMAIL_PREPARE"]})" << false
                               << true << "saveDraft review finalize send";
        QTest::newRow("draft without e-mail step") << R"({"id":4,"allowedActions":["EDIT","FINALIZE"]})"
                                                   << false << true << "saveDraft review finalize";
        // Without EDIT there is no saving, and without FINALIZE no finalising; what remains is
        // looking at the invoice and sending it.
        QTest::newRow("finalised") << R"({"id":4,"allowedActions":["VIEW_PDF","SEND","EMAIL_PREPARE"]})"
                                   << false << true << "review send";
        // The action is written in lower case here, as in the busy draft below, so case must not
        // matter.
        QTest::newRow("cancelled") << R"({"id":4,"allowedActions":["view_pdf"]})" << false << true
                                   << "review";
        QTest::newRow("draft while busy")
            << R"({"id":4,"allowedActions":["edit","finalize","email_prepare"]})" << true << true
            << "!saveDraft !review !finalize !send";
    }

    void workflowCommands()
    {
        QFETCH(QString, invoice);
        QFETCH(bool, busy);
        QFETCH(bool, company);
        QFETCH(QString, expected);
        InvoiceWorkflowState state;
        if (!invoice.isEmpty())
            state.invoice = json(invoice);
        state.busy = busy;
        state.companySelected = company;
        InvoiceWorkflowHandlers handlers;
        // All handlers are set, and do nothing. A command without onPressed is therefore disabled
        // by the state and not by a handler that was left out.
        handlers.save = handlers.review = handlers.prepareEmail = handlers.finalize = handlers.send =
            handlers.setupRecurring = [] {};
        QStringList shown;
        // Builds one word per command, such as "!review" for a disabled one, and joins them in
        // order. The comparison thus covers which commands appear, their order and whether they
        // can be pressed.
        for (const DocumentEditorWorkflowCommand &command : invoiceWorkflowCommands(state, handlers))
            shown << (command.onPressed ? QString() : QStringLiteral("!")) +
                         documentWorkflowActionName(command.action);
        QCOMPARE(shown.join(' '), expected);
    }

    // In recurring mode the bar shrinks to two commands, and with a series the second one is
    // labelled as saving it. While busy, that second command carries the busy mark and the first
    // just loses its handler.
    void recurringModeOffersTwoCommands()
    {
        InvoiceWorkflowState state;
        state.recurringMode = true;
        state.recurringSeries = true;
        state.busy = true;
        InvoiceWorkflowHandlers handlers;
        handlers.review = handlers.setupRecurring = [] {};
        const QList<DocumentEditorWorkflowCommand> commands = invoiceWorkflowCommands(state, handlers);
        QCOMPARE(commands.size(), 2);
        QCOMPARE(commands.at(1).shownLabel(), QStringLiteral("Wiederkehrende Rechnung speichern"));
        QVERIFY(commands.at(1).busy);
        QVERIFY(!commands.at(0).onPressed);
    }
};

// No widgets are used, so the macro without a GUI is enough and the test runs without a display.
QTEST_GUILESS_MAIN(InvoiceEditorRequestTest)
#include "tst_invoice_editor_request.moc"

/*
 * Tests the editing of an invoice's header data on two levels: the functions that turn an invoice
 * and its edited header into a request body, and the dialog itself, driven by mouse and keyboard
 * in a real window. The request tests compare JSON in with JSON out and need no window. The dialog
 * tests build a rig, open the dialog through a coroutine and wait until its result lands in a
 * shared Outcome. They then look at that result and at the PUT requests the service recorded. A
 * test that expects a PUT has to register the service's answer before it clicks save.
 */
#include "core/clock.h"
#include "invoices/invoice_header_edit_dialog.h"
#include "invoices/invoice_header_edit_dialog_view.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/date_input_arithmetic.h"
#include "kit/date_offset_option.h"
#include "kit/date_offset_quick_select.h"
#include "kit/document_email_alert.h"
#include "kit/labeled_choice_field.h"
#include "kit/relative_date_quick_select.h"
#include "kit/text_label.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;

namespace {

// The 7 in the path is the id in storedInvoice(). The pair serves both to register answers and to
// count requests, so a changed fixture id needs a changed path, or the counts of 0 would hold for
// the wrong reason.
const QString kPut = QStringLiteral("PUT");
const QString kPath = QStringLiteral("/api/invoices/7");

// Holds values in the raw form a request must not repeat: a lower-case currency, a padded person
// name, a tax amount as text with a decimal comma, an empty register number and a custom unit name
// on a line billed by the hour. requestBody() shows what becomes of each.
QJsonObject storedInvoice()
{
    return {
        {"id", 7},
        {"version", 4},
        {"companyId", 1},
        {"customerId", 12},
        {"invoiceNumber", "RE-2025-0042"},
        {"currency", "eur"},
        {"invoiceDate", "2025-03-01"},
        {"dueDate", "2025-03-15"},
        {"customerGender", "FEMALE"},
        {"customerName", "Berger Bau GmbH"},
        {"customerPersonName", " Anna Berger "},
        {"customerEmail", "office@berger.at"},
        {"customerAddressLine", "Hauptstraße 1"},
        {"customerPostalCode", "1010"},
        {"customerCity", "Wien"},
        {"customerCountry", "Österreich"},
        {"customerUidNumber", "ATU12345678"},
        {"customerCommercialRegisterNumber", ""},
        {"status", "DRAFT"},
        {"paymentStatus", "OPEN"},
        {"netAmount", 1000},
        {"taxAmount", "200,5"},
        {"notes", "<b>Danke</b> für den Auftrag."},
        {"lines", QJsonArray{QJsonObject{{"id", 31},
                                         {"position", 1},
                                         {"description", " Beratung "},
                                         {"serviceDetails", ""},
                                         {"serviceDate", "2025-02-27"},
                                         {"quantity", 2},
                                         {"unitType", "HOUR"},
                                         {"customUnitName", "Einsatz"},
                                         {"unitPrice", 500},
                                         {"taxRatePercent", 20},
                                         {"grossAmount", 1200}}}},
    };
}

// Copies the fields unchanged, so a request built from this header and the same invoice differs
// from the input just by what the request function does. customerPersonName is not in the list; in
// requestBody() it can come from the invoice alone. A key the invoice lacks stays absent, since
// inserting an undefined value into a QJsonObject removes the key.
QJsonObject headerOf(const QJsonObject &invoice)
{
    QJsonObject header;
    for (const char *key :
         {"invoiceNumber", "currency", "invoiceDate", "dueDate", "customerGender", "customerName",
          "customerEmail", "customerAddressLine", "customerPostalCode", "customerCity", "customerCountry",
          "customerUidNumber", "customerCommercialRegisterNumber", "notes"})
        header.insert(QLatin1String(key), invoice.value(QLatin1String(key)));
    return header;
}

// Takes the base by value, so the caller's object stays as it was. The text "<drop>" removes a
// key, which a null in the patch could not do: a null is inserted like other values and leaves the
// key present.
QJsonObject patched(QJsonObject base, const QJsonObject &patch)
{
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value() == QJsonValue(QStringLiteral("<drop>")))
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

// Two fields are needed because an empty value is a proper result: the dialog was closed and
// nothing was saved. Without done, a test could not tell that from a dialog that is still open.
struct Outcome
{
    bool done = false;
    std::optional<InvoiceHeaderEditOutcome> value;
};

// The task starts running at the call and goes on after the caller has dropped it. That is why the
// invoice and the shared pointer come by value: the coroutine keeps its own copies. The window and
// the controller are not kept alive here and must outlast the dialog. The value is stored before
// done is set, so whoever sees done may read the value.
QCoro::Task<void> open(QWidget *context, AppController &controller, QJsonObject invoice,
                       std::shared_ptr<Outcome> outcome)
{
    outcome->value = co_await showInvoiceHeaderEditDialog(context, controller, std::move(invoice));
    outcome->done = true;
}

// Sends real key events, one per character, so the field passes through an empty state and each
// partial text, as it does for a user. With an empty text the field is simply left cleared.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Signed-in shell window with an empty page for the dialog to open over. The company served has id
// 1, the companyId of storedInvoice(). The default size gives the desktop layout, while 390 by 844
// gives the full-screen one. Each test makes its own rig, so request counts and the outcome start
// fresh.
struct DialogRig : ShellWindowRig
{
    explicit DialogRig(QSize size = QSize(1280, 860))
    {
        rig.serveCompanies({company(1, QStringLiteral("Tischlerei Holz"))});
        rig.signIn();
        showPage(new QWidget, size);
    }

    // Looks for the dialog straight after the call, which works because the coroutine runs up to
    // its first suspension before open() returns. The short wait then lets pending events run
    // before a test sends input. Returns nullptr if there is no dialog. The outcome belongs to the
    // rig, so a second dialog in the same rig would write into the same one.
    InvoiceHeaderEditDialog *openDialog(const QJsonObject &invoice = storedInvoice())
    {
        open(window.get(), *rig.controller, invoice, outcome);
        auto *found = window->findChild<InvoiceHeaderEditDialog *>();
        if (found)
            QTest::qWait(20);
        return found;
    }

    // Checks visibility because a closed dialog can remain a child of the window until it is
    // deleted. nullptr therefore means that no question is on screen, and a second question is not
    // mistaken for the first.
    ConfirmDialog *confirm() const
    {
        for (ConfirmDialog *candidate : window->findChildren<ConfirmDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Shared with the coroutine, which may still write to it while the rig is being torn down.
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
};

// Finds QPushButtons by object name and gives nullptr for an unknown one. The close button in the
// title is a QToolButton, so it has to be looked up separately.
QPushButton *button(InvoiceHeaderEditDialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class InvoiceHeaderEditDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the look is in place before a window is built.
    void initTestCase() { applyTestLook(); }

    // Compares whole objects rather than single keys, so a field that is added to the request by
    // mistake fails the test just like a missing one.
    void requestBody()
    {
        const QJsonObject invoice = storedInvoice();
        const QJsonObject body = invoiceHeaderRequest(invoice, headerOf(invoice));
        const QJsonObject line = body.value("lines").toArray().first().toObject();
        // The stored line has no serviceCode, yet the key is sent as null. grossAmount is left
        // out, " Beratung " is trimmed, the empty details become null, and "Einsatz" is dropped
        // because the unit is HOUR.
        QCOMPARE(line, (QJsonObject{{"id", 31},
                                    {"position", 1},
                                    {"serviceCode", QJsonValue::Null},
                                    {"description", "Beratung"},
                                    {"serviceDetails", QJsonValue::Null},
                                    {"serviceDate", "2025-02-27"},
                                    {"quantity", 2},
                                    {"unitType", "HOUR"},
                                    {"customUnitName", QJsonValue::Null},
                                    {"unitPrice", 500},
                                    {"taxRatePercent", 20}}));
        // The lines were checked above; without them the remaining fields can be compared in one
        // go.
        QJsonObject rest = body;
        rest.remove("lines");
        // The text "200,5" arrives as the number 200.5, "eur" as "EUR", and the empty register
        // number as null. The invoice's id is not part of the body; it is in the path.
        QCOMPARE(rest, (QJsonObject{{"version", 4},
                                    {"companyId", 1},
                                    {"customerId", 12},
                                    {"invoiceNumber", "RE-2025-0042"},
                                    {"customerName", "Berger Bau GmbH"},
                                    {"customerPersonName", "Anna Berger"},
                                    {"customerEmail", "office@berger.at"},
                                    {"customerGender", "FEMALE"},
                                    {"customerUidNumber", "ATU12345678"},
                                    {"customerCommercialRegisterNumber", QJsonValue::Null},
                                    {"customerAddressLine", "Hauptstraße 1"},
                                    {"customerPostalCode", "1010"},
                                    {"customerCity", "Wien"},
                                    {"customerCountry", "Österreich"},
                                    {"invoiceDate", "2025-03-01"},
                                    {"dueDate", "2025-03-15"},
                                    {"status", "DRAFT"},
                                    {"paymentStatus", "OPEN"},
                                    {"currency", "EUR"},
                                    {"netAmount", 1000},
                                    {"taxAmount", 200.5},
                                    {"notes", "<b>Danke</b> für den Auftrag."}}));
    }

    // Each row changes the invoice, the header or neither, and names one key of the body with the
    // value expected there. Which side is patched shows where the request takes the field from:
    // version, ids, status and amounts from the invoice, the editable fields from the header.
    void requestBodyCases_data()
    {
        QTest::addColumn<QJsonObject>("invoicePatch");
        QTest::addColumn<QJsonObject>("headerPatch");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("expected");
        const QJsonValue null(QJsonValue::Null);
        // Undefined stands for a key that must be absent, as opposed to null, which must be
        // present.
        const QJsonValue gone(QJsonValue::Undefined);
        QTest::newRow("no version, no key")
            << QJsonObject{{"version", "<drop>"}} << QJsonObject() << "version" << gone;
        QTest::newRow("version as text")
            << QJsonObject{{"version", "9"}} << QJsonObject() << "version" << QJsonValue(9);
        // An id of 0 counts as no customer and becomes null. The company id in the next row
        // behaves differently: unreadable text turns into 0, not null.
        QTest::newRow("customer id 0")
            << QJsonObject{{"customerId", 0}} << QJsonObject() << "customerId" << null;
        QTest::newRow("unreadable company")
            << QJsonObject{{"companyId", "x"}} << QJsonObject() << "companyId" << QJsonValue(0);
        QTest::newRow("blank number")
            << QJsonObject() << QJsonObject{{"invoiceNumber", "  "}} << "invoiceNumber" << null;
        // The name stays a string even when blank, whereas a blank number, e-mail or note is sent
        // as null.
        QTest::newRow("name trimmed, never null")
            << QJsonObject() << QJsonObject{{"customerName", "  "}} << "customerName" << QJsonValue("");
        QTest::newRow("empty e-mail")
            << QJsonObject() << QJsonObject{{"customerEmail", ""}} << "customerEmail" << null;
        QTest::newRow("salutation none")
            << QJsonObject() << QJsonObject{{"customerGender", null}} << "customerGender" << null;
        QTest::newRow("salutation unknown")
            << QJsonObject() << QJsonObject{{"customerGender", "DIVERS"}} << "customerGender" << null;
        // A blank country does not become null either; it falls back to "Österreich", much as a
        // missing status falls back to "DRAFT" and a blank payment status to "OPEN".
        QTest::newRow("empty country") << QJsonObject() << QJsonObject{{"customerCountry", " "}}
                                       << "customerCountry" << QJsonValue("Österreich");
        QTest::newRow("cleared due date")
            << QJsonObject() << QJsonObject{{"dueDate", ""}} << "dueDate" << null;
        QTest::newRow("no status") << QJsonObject{{"status", "<drop>"}} << QJsonObject() << "status"
                                   << QJsonValue("DRAFT");
        QTest::newRow("blank payment status")
            << QJsonObject{{"paymentStatus", " "}} << QJsonObject() << "paymentStatus" << QJsonValue("OPEN");
        // The code is trimmed and put in upper case, but not replaced by a default: " sek " goes
        // out as "SEK".
        QTest::newRow("foreign currency kept")
            << QJsonObject() << QJsonObject{{"currency", " sek "}} << "currency" << QJsonValue("SEK");
        QTest::newRow("blank notes") << QJsonObject() << QJsonObject{{"notes", "  "}} << "notes" << null;
        QTest::newRow("unreadable net")
            << QJsonObject{{"netAmount", "abc"}} << QJsonObject() << "netAmount" << QJsonValue(0);
        QTest::newRow("no lines") << QJsonObject{{"lines", "<drop>"}} << QJsonObject() << "lines"
                                  << QJsonValue(QJsonArray());
    }

    // The header is built from the unpatched fixture, so an invoice patch cannot slip into the
    // header and each row tests one source.
    void requestBodyCases()
    {
        QFETCH(QJsonObject, invoicePatch);
        QFETCH(QJsonObject, headerPatch);
        QFETCH(QString, key);
        QFETCH(QJsonValue, expected);
        const QJsonObject invoice = patched(storedInvoice(), invoicePatch);
        const QJsonObject body =
            invoiceHeaderRequest(invoice, patched(headerOf(storedInvoice()), headerPatch));
        // contains() separates an absent key from one that is present with null; the expected
        // value is undefined just in the first case.
        QCOMPARE(body.contains(key), !expected.isUndefined());
        QCOMPARE(body.value(key), expected);
    }

    // Rows give partial lines and list just the keys that matter to them.
    void lineRequestCases_data()
    {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<QJsonObject>("expected");
        // " CUSTOM " is trimmed before it is compared, otherwise the unit's own name would be
        // dropped as in the next row.
        QTest::newRow("own unit kept, trimmed")
            << QJsonObject{{"unitType", " CUSTOM "}, {"customUnitName", " Einsatz "}}
            << QJsonObject{{"unitType", "CUSTOM"}, {"customUnitName", "Einsatz"}};
        QTest::newRow("leftover own unit dropped")
            << QJsonObject{{"unitType", "PIECE"}, {"customUnitName", "Einsatz"}}
            << QJsonObject{{"unitType", "PIECE"}, {"customUnitName", QJsonValue::Null}};
        QTest::newRow("new line without id")
            << QJsonObject{{"id", 0}} << QJsonObject{{"id", QJsonValue::Null}};
        // "1,5" is read with a decimal comma as 1.5, "3" as 3, and the unreadable price falls back
        // to 0.
        QTest::newRow("numbers from text")
            << QJsonObject{{"quantity", "1,5"}, {"unitPrice", "x"}, {"position", "3"}}
            << QJsonObject{{"quantity", 1.5}, {"unitPrice", 0}, {"position", 3}};
    }

    // Walks over the expected keys alone, so other keys in the body do not affect the result.
    // requestBody() covers the complete line.
    void lineRequestCases()
    {
        QFETCH(QJsonObject, line);
        QFETCH(QJsonObject, expected);
        const QJsonObject body = invoiceHeaderLineRequest(line);
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(body.value(it.key()), it.value());
    }

    // Saving an untouched dialog closes it with an empty value and without a request. No answer is
    // registered for the PUT, since none may be sent.
    void saveWithoutChangesSendsNothing()
    {
        DialogRig s;
        InvoiceHeaderEditDialog *dialog = s.openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->currentLayout(), InvoiceHeaderEditDialog::Layout::desktop);
        QCOMPARE(dialog->numberField()->text(), QStringLiteral("RE-2025-0042"));
        // The ISO dates of the invoice are shown as day.month.year.
        QCOMPARE(dialog->invoiceDateField()->text(), QStringLiteral("01.03.2025"));
        // The stored "eur" is shown as "EUR". This conversion must not count as an edit, or the
        // save below would send a request.
        QCOMPARE(dialog->currencyField()->value(), QStringLiteral("EUR"));
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("invoice-header-dialog-1280"));
        QTest::mouseClick(button(dialog, "invoice-header-save"), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        // Read after done is set: an empty value here means closed without saving, not still open.
        QVERIFY(!s.outcome->value);
        QCOMPARE(s.rig.count(kPut, kPath), 0);
    }

    // Being dirty depends on the current values against the loaded ones, not on whether something
    // was typed. Going from "Wien" to "Graz" and back makes the dialog clean again, so closing it
    // raises no question.
    void restoredEditClosesWithoutAsking()
    {
        DialogRig s;
        InvoiceHeaderEditDialog *dialog = s.openDialog();
        retype(dialog->cityField()->lineEdit(), QStringLiteral("Graz"));
        QVERIFY(dialog->isDirty());
        retype(dialog->cityField()->lineEdit(), QStringLiteral("Wien"));
        QVERIFY(!dialog->isDirty());
        QTest::mouseClick(dialog->findChild<QToolButton *>("invoice-header-close"), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(!s.confirm());
        QVERIFY(!s.outcome->value);
    }

    // Goes through the question twice in one dialog: first declined, which must leave the dialog
    // and its text alone, then accepted, which must close it with an empty value and no PUT.
    void discardingAsksFirst()
    {
        DialogRig s;
        InvoiceHeaderEditDialog *dialog = s.openDialog();
        retype(dialog->nameField()->lineEdit(), QStringLiteral("Berger Holding"));
        QTest::mouseClick(button(dialog, "invoice-header-cancel"), Qt::LeftButton);
        QTRY_VERIFY(s.confirm());
        ConfirmDialog *confirm = s.confirm();
        QCOMPARE(confirm->tone(), ConfirmDialogTone::warning);
        QCOMPARE(confirm->messageLabel()->text(),
                 QStringLiteral("Deine Änderungen an den Kopfdaten werden nicht gespeichert."));
        QCOMPARE(confirm->cancelButton()->text(), QStringLiteral("Weiter bearbeiten"));
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.confirm());
        // Gives a wrongly triggered close time to happen. Checking at once that done is false
        // would pass even if the close were still on its way.
        QTest::qWait(50);
        QVERIFY(!s.outcome->done);
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Berger Holding"));

        // Escape asks the same way; "Verwerfen" closes without saving.
        dialog->nameField()->lineEdit()->setFocus();
        // The key goes to the focused line edit, so this also covers Escape reaching the dialog
        // from inside a field.
        QTest::keyClick(dialog->nameField()->lineEdit(), Qt::Key_Escape);
        QTRY_VERIFY(s.confirm());
        QTest::mouseClick(s.confirm()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(!s.outcome->value);
        QCOMPARE(s.rig.count(kPut, kPath), 0);
    }

    // The term is the number of days between the two stored dates. From 1 to 15 March it is 14, so
    // an invoice date of 10 March moves the due date to 24 March. A term of 0 moves along too.
    // From 10 back to 1 March it would be negative, and the due date stays, as it does when it
    // cannot be read.
    void invoiceDateKeepsPaymentTerm_data()
    {
        QTest::addColumn<QString>("invoiceDate");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expectedDue");
        QTest::newRow("14 days move along") << "2025-03-01"
                                            << "2025-03-15"
                                            << "10.03.2025"
                                            << "24.03.2025";
        QTest::newRow("same day") << "2025-03-01"
                                  << "2025-03-01"
                                  << "31.12.2025"
                                  << "31.12.2025";
        QTest::newRow("due before invoice date stays") << "2025-03-10"
                                                       << "2025-03-01"
                                                       << "20.03.2025"
                                                       << "01.03.2025";
        QTest::newRow("unreadable due stays") << "2025-03-10"
                                              << "bald"
                                              << "20.03.2025"
                                              << "bald";
    }

    // retype() empties the invoice date before typing the new one, so the term has to survive a
    // stretch in which there is no readable invoice date to compute it from. The stored dates are
    // ISO, the typed and expected ones in the displayed form.
    void invoiceDateKeepsPaymentTerm()
    {
        QFETCH(QString, invoiceDate);
        QFETCH(QString, dueDate);
        QFETCH(QString, typed);
        QFETCH(QString, expectedDue);
        DialogRig s;
        QJsonObject invoice = storedInvoice();
        invoice.insert("invoiceDate", invoiceDate);
        invoice.insert("dueDate", dueDate);
        InvoiceHeaderEditDialog *dialog = s.openDialog(invoice);
        // Typed key by key: the dates on the way ("10.03.2") must not move the due date.
        retype(dialog->invoiceDateField()->lineEdit(), typed);
        QCOMPARE(dialog->dueDateField()->text(), expectedDue);
    }

    // Checks the shortcut buttons beside the dates: a picked invoice date carries the due date
    // along like a typed one, and a picked term sets the due date itself.
    void quickPicksFollowTheTerm()
    {
        DialogRig s;
        InvoiceHeaderEditDialog *dialog = s.openDialog();
        QTest::mouseClick(dialog->invoiceDateField()->quickSelect()->findChild<QAbstractButton *>(
                              QStringLiteral("relative-date-heute")),
                          Qt::LeftButton);
        const QString today = dateInputText(Clock::today());
        QCOMPARE(dialog->invoiceDateField()->text(), today);
        // 14 days is the term of the stored invoice, from 1 to 15 March, and it is kept although
        // the date came from a button.
        QCOMPARE(dialog->dueDateField()->text(), *addDaysToDateInput(today, 14));

        // A cleared due date is sent as null; "30 Tage" fills it again.
        retype(dialog->dueDateField()->lineEdit(), QString());
        // toString() gives an empty string for null as well, so the check holds for both forms of
        // an empty date.
        QCOMPARE(dialog->header().value("dueDate").toString(), QString());
        // The due date is empty at this point and offers nothing to count from. The expected
        // result is the invoice date, which is now today, plus 30 days.
        QTest::mouseClick(dialog->paymentTermPicks()->option(30), Qt::LeftButton);
        QCOMPARE(dialog->dueDateField()->text(), *addDaysToDateInput(today, 30));
    }

    // A failed check stops the save before a request is made and leaves the dialog open. The
    // second half corrects the fields in the same dialog and saves, which shows that the earlier
    // errors do not block it.
    void invalidFieldsKeepTheDialogOpen()
    {
        DialogRig s;
        InvoiceHeaderEditDialog *dialog = s.openDialog();
        // Has an @ but no dot in the domain, which the dialog rejects.
        retype(dialog->emailField()->lineEdit(), QStringLiteral("office@berger"));
        retype(dialog->numberField()->lineEdit(), QString());
        QTest::mouseClick(button(dialog, "invoice-header-save"), Qt::LeftButton);
        // Compared without waiting: the messages must be there as soon as the click has been
        // handled, and for both fields at once rather than for the first one found.
        QCOMPARE(dialog->emailField()->shownError(), QStringLiteral("Ungültige E-Mail-Adresse."));
        QCOMPARE(dialog->numberField()->shownError(), QStringLiteral("Rechnungsnummer fehlt."));
        // From now on the messages follow the typing.
        QTest::keyClicks(dialog->numberField()->lineEdit(), QStringLiteral("RE-1"));
        QCOMPARE(dialog->numberField()->shownError(), QString());
        // Leaves time for a request or a close that should not come before their absence is
        // checked.
        QTest::qWait(50);
        QVERIFY(!s.outcome->done);
        QCOMPARE(s.rig.count(kPut, kPath), 0);

        // An empty address is fine and goes as null.
        s.rig.service.on(kPut, kPath, StandInService::json(storedInvoice()));
        retype(dialog->emailField()->lineEdit(), QString());
        QTest::mouseClick(button(dialog, "invoice-header-save"), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        // The rejected save sent nothing, as the count of 0 above confirms, so the first recorded
        // request is the one from the second click.
        const QJsonObject sent = s.rig.service.requests(kPut, kPath).first().json().toObject();
        QCOMPARE(sent.value("customerEmail"), QJsonValue(QJsonValue::Null));
        QCOMPARE(sent.value("invoiceNumber"), QJsonValue("RE-1"));
    }

    // The service answers with a newer version than the one loaded, which makes it possible to
    // tell whose data ends up in the outcome.
    void savedOutcomeCarriesTheAnswer()
    {
        DialogRig s;
        QJsonObject answer = storedInvoice();
        answer.insert("version", 5);
        answer.insert("customerCity", "Graz");
        s.rig.service.on(kPut, kPath, StandInService::json(answer));
        QJsonObject invoice = storedInvoice();
        invoice.insert("currency", "SEK");
        InvoiceHeaderEditDialog *dialog = s.openDialog(invoice);
        // A currency outside the usual choices is put first in the list, making five entries, so
        // that opening and saving such an invoice does not change its currency.
        QCOMPARE(dialog->currencyField()->comboBox()->itemText(0), QStringLiteral("SEK"));
        QCOMPARE(dialog->currencyField()->comboBox()->count(), 5);
        retype(dialog->cityField()->lineEdit(), QStringLiteral(" Graz "));
        QTest::mouseClick(button(dialog, "invoice-header-save"), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(s.outcome->value);
        QVERIFY(!s.outcome->value->conflict);
        // The outcome holds the invoice as the service returned it, with version 5, and not the
        // dialog's own values.
        QCOMPARE(s.outcome->value->invoice, std::optional<QJsonObject>(answer));
        const QJsonObject sent = s.rig.service.requests(kPut, kPath).first().json().toObject();
        QCOMPARE(sent.value("customerCity"), QJsonValue("Graz"));
        QCOMPARE(sent.value("currency"), QJsonValue("SEK"));
        // The request carries the version that was loaded, 4, even though the answer has 5. The
        // single line goes along as well, although the dialog edits just the header.
        QCOMPARE(sent.value("version"), QJsonValue(4));
        QCOMPARE(sent.value("lines").toArray().size(), 1);
    }

    // A 409 closes the dialog with a value whose conflict flag is set and whose invoice is empty.
    // The caller can thus tell it from a cancelled dialog, which gives no value at all, and from
    // other failures, which keep the dialog open.
    void conflictClosesWithTheFlag()
    {
        DialogRig s;
        s.rig.service.on(kPut, kPath, StandInService::error(409));
        InvoiceHeaderEditDialog *dialog = s.openDialog();
        retype(dialog->numberField()->lineEdit(), QStringLiteral("RE-2025-0043"));
        QTest::mouseClick(button(dialog, "invoice-header-save"), Qt::LeftButton);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(s.outcome->value);
        QVERIFY(s.outcome->value->conflict);
        QVERIFY(!s.outcome->value->invoice);
    }

    // Holding back the answer freezes the dialog in the middle of a save, so its locked state can
    // be checked before the error is let through. Afterwards the typed text must still be there
    // and saving must be possible again.
    void failedSaveKeepsTheValues()
    {
        DialogRig s;
        s.rig.service.on(kPut, kPath, StandInService::error(500).held());
        InvoiceHeaderEditDialog *dialog = s.openDialog();
        retype(dialog->cityField()->lineEdit(), QStringLiteral("Linz"));
        QPushButton *save = button(dialog, "invoice-header-save");
        QTest::mouseClick(save, Qt::LeftButton);
        // Waits until the request has reached the service; before that, release() would have
        // nothing to let go.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(dialog->isSaving());
        QVERIFY(!button(dialog, "invoice-header-cancel")->isEnabled());
        QVERIFY(!dialog->cityField()->isEnabled());
        // No second save and no way out while it runs.
        QTest::keyClick(dialog, Qt::Key_Escape);
        s.rig.service.release();
        QTRY_VERIFY(dialog->errorText());
        QCOMPARE(*dialog->errorText(), QStringLiteral("Kopfdaten konnten nicht gespeichert werden."));
        // Looked up once, after errorText() is set, so the notice has to exist by then; the wait
        // below covers just its becoming visible.
        auto *notice = dialog->findChild<DocumentEmailAlert *>(QStringLiteral("invoice-header-error"));
        QTRY_VERIFY(notice && notice->isVisible());
        QCOMPARE(notice->message(), *dialog->errorText());
        QVERIFY(!dialog->isSaving());
        QCOMPARE(dialog->cityField()->text(), QStringLiteral("Linz"));
        QVERIFY(button(dialog, "invoice-header-save")->isEnabled());
        QVERIFY(!s.outcome->done);
        // Still a single PUT: neither Escape nor the failure led to another one.
        QCOMPARE(s.rig.count(kPut, kPath), 1);
    }

    // In a narrow window the dialog takes the full width, and the salutation is chosen from
    // segments in place of the drop-down.
    void handsetFillsTheScreen()
    {
        DialogRig s(QSize(390, 844));
        InvoiceHeaderEditDialog *dialog = s.openDialog();
        QCOMPARE(dialog->currentLayout(), InvoiceHeaderEditDialog::Layout::fullScreen);
        // Polled because the width may settle a moment after the dialog is created.
        QTRY_COMPARE(dialog->width(), 390);
        QVERIFY(dialog->genderSegments()->isVisible());
        QVERIFY(!dialog->genderDropDown()->isVisible());
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("invoice-header-dialog-390"));
        // Segment 0 stands for no salutation and yields null, segment 1 yields "MALE". The stored
        // value is "FEMALE", so the dialog ends up dirty.
        QTest::mouseClick(dialog->genderSegments()->segment(0), Qt::LeftButton);
        QCOMPARE(dialog->header().value("customerGender"), QJsonValue(QJsonValue::Null));
        QTest::mouseClick(dialog->genderSegments()->segment(1), Qt::LeftButton);
        QCOMPARE(dialog->header().value("customerGender"), QJsonValue("MALE"));
        QVERIFY(dialog->isDirty());
    }
};

// Supplies main() with the application object the widgets need. The .moc include below is required
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(InvoiceHeaderEditDialogTest)
#include "tst_invoice_header_edit_dialog.moc"

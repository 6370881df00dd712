/*
 * Plays customer work through the client's widgets as a user would: browsing, editing, deleting,
 * creating, and picking a customer for an invoice. Each test builds its own JourneyRig, signs in,
 * takes its expected data from the demo service's store and then works by clicks and keys on
 * widgets looked up by key. The client answers asynchronously, so a step waits for its effect
 * before the next one reads the result. The helpers report failure as false, null or empty
 * objects, because a QVERIFY inside them would leave the helper and not the test.
 */
#include "activity/entity_activity_section.h"
#include "customers/customer_detail_page.h"
#include "customers/customer_editor_page.h"
#include "customers/customer_list_page.h"
#include "customers/vat_id_check_field.h"
#include "demo/demo_data.h"
#include "documents/invoice_line_editor.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_editor_page.h"
#include "kit/app_text_field.h"
#include "platform/display_settings.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// Home can be reached while the controller is still loading, and the tests read the selected
// company right afterwards, so both waits are needed. Each has its own ten seconds, and the second
// is not started when the first fails.
bool signInForCustomerJourney(JourneyRig &rig)
{
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    return QTest::qWaitFor([&rig] { return rig.mode() == QLatin1String("home"); }, 10000) &&
           QTest::qWaitFor([&rig] { return !rig.controller().loading(); }, 10000);
}

// A customer of the signed-in company with invoices, and the newest of them; one that can be
// written to at once when asked.
std::pair<QJsonObject, QJsonObject> customerWithInvoices(JourneyRig &rig, bool withMailAndAddress = false)
{
    // Without a selected company the id becomes 0 instead of reading an empty optional; the
    // callers then notice a missing customer through their isEmpty() check.
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    for (const QJsonObject &customer : rig.service->store().customers.ofCompany(companyId)) {
        const qint64 id = customer.value(QStringLiteral("id")).toInteger();
        // A key that is missing or holds something other than text reads as an empty string, so it
        // counts as incomplete just like a blank value.
        bool complete = true;
        for (const char *key : {"email", "addressLine", "postalCode", "city"})
            complete = complete && !customer.value(QLatin1String(key)).toString().isEmpty();
        if (withMailAndAddress && !complete)
            continue;
        // Starts as an empty object whose invoiceDate reads as "", so the first dated invoice of
        // the customer beats it. The dates are compared as text, which gives date order for
        // year-first, zero-padded values: "2024-10-02" is greater than "2024-09-30". On equal
        // dates the earlier one in the list stays.
        QJsonObject newest;
        for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
            if (invoice.value(QStringLiteral("customerId")).toInteger() == id &&
                invoice.value(QStringLiteral("invoiceDate")).toString() >
                    newest.value(QStringLiteral("invoiceDate")).toString())
                newest = invoice;
        }
        // A customer without a dated invoice is passed over, so a returned customer comes with an
        // invoice that belongs to it.
        if (!newest.isEmpty())
            return {customer, newest};
    }
    // Nothing fitted: both halves are empty objects, and testing the customer alone is enough for
    // the caller.
    return {};
}

// Opens the customer list and the customer's detail page through its search and card.
CustomerDetailPage *openCustomerFromList(JourneyRig &rig, const QJsonObject &customer)
{
    rig.click(QStringLiteral("shell-tab-Kunden"));
    if (!QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("customer-search")); }, 10000))
        return nullptr;
    // The search narrows the list by name, but the card is then looked up by id, so a second
    // customer with the same display name cannot be opened by mistake.
    rig.type(QStringLiteral("customer-search"), customer.value(QStringLiteral("displayName")).toString());
    const QString card =
        QStringLiteral("customer-card-") + QString::number(customer.value(QStringLiteral("id")).toInteger());
    if (!QTest::qWaitFor([&] { return rig.shown(card); }, 10000))
        return nullptr;
    rig.click(card);
    CustomerDetailPage *page = nullptr;
    // The page is looked up anew on each poll, since it does not exist right after the click. It
    // counts as open once its delete control is shown too, which the deletion test clicks next.
    const bool opened = QTest::qWaitFor(
        [&] {
            page = rig.shown<CustomerDetailPage>(QStringLiteral("customer-detail-page"));
            return page && rig.shown(QStringLiteral("customer-delete"));
        },
        10000);
    // After a timeout the result is null even if the page itself had appeared, so a half-built
    // page is not handed to a test.
    return opened ? page : nullptr;
}

} // namespace

// A customer created in the editor against the demo service outlives the client: after
// a restart the palette finds it.
class TestCustomerJourneys : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test; the settings object is a shared instance, so the choice
    // holds for all the tests of this program.
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    // Qt calls this after each test, also after a failed one. The rig is a local of the test and
    // is already destroyed by then, which is why the check is a static call.
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    void browseCustomersAndTheirDocuments()
    {
        JourneyRig rig;
        QVERIFY(signInForCustomerJourney(rig));
        const auto [customer, invoice] = customerWithInvoices(rig);
        QVERIFY(!customer.isEmpty());
        QVERIFY(openCustomerFromList(rig, customer));
        // The tile is keyed by the id of the customer's newest invoice, so the test proves that
        // this document is listed and not just some document.
        const QString tile = QStringLiteral("customer-invoice-") +
                             QString::number(invoice.value(QStringLiteral("id")).toInteger());
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(tile), 10000);
        rig.shot(QStringLiteral("e2e-customer-detail-documents"));

        // The document opens its own detail page.
        rig.click(tile);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("invoice-detail-page")), 10000);
    }

    void aChangeShowsInTheCustomersTimeline()
    {
        JourneyRig rig;
        QVERIFY(signInForCustomerJourney(rig));
        // A customer the editor saves as it stands: the form asks for names and an address.
        QJsonObject customer;
        // The shared helper is not used here because it neither checks the two name fields nor
        // allows a customer without invoices. The first candidate with all five fields filled is
        // taken.
        for (const QJsonObject &candidate :
             rig.service->store().customers.ofCompany(rig.controller().selectedCompanyId().value_or(0))) {
            bool complete = true;
            for (const char *key : {"firstName", "lastName", "addressLine", "postalCode", "city"})
                complete = complete && !candidate.value(QLatin1String(key)).toString().isEmpty();
            if (complete) {
                customer = candidate;
                break;
            }
        }
        QVERIFY(!customer.isEmpty());
        QVERIFY(openCustomerFromList(rig, customer));
        EntityActivitySection *timeline = nullptr;
        // The pointer is assigned inside the condition, so each poll looks at the section that is
        // on screen at that moment. The first page must be loaded before the total can serve as a
        // baseline.
        QTRY_VERIFY_WITH_TIMEOUT(
            (timeline = rig.shown<EntityActivitySection>(QStringLiteral("customer-activity"))) &&
                !timeline->isLoadingFirstPage() && !timeline->entries().isEmpty(),
            10000);
        // Read before the edit: if the total is 7 here, the timeline must show exactly 8
        // afterwards, so a change logged twice fails the test as well.
        const int before = timeline->total();

        // A new phone number, saved in the editor.
        rig.click(QStringLiteral("customer-detail-edit"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("customer-edit-phone")), 10000);
        // The key belongs to the field as a whole; the keystrokes have to go to the line edit
        // inside it.
        auto *phone = rig.shown(QStringLiteral("customer-edit-phone"))->findChild<QLineEdit *>();
        QVERIFY(phone);
        phone->setFocus();
        // Selecting the old number makes the typed one replace it. Without this the new digits
        // would be inserted into the old text and the exact comparison of newValue below would
        // fail.
        phone->selectAll();
        QTest::keyClicks(phone, QStringLiteral("+43 1 5550123"));
        rig.click(QStringLiteral("customer-edit-save"));
        // The editor closing is the sign that the save went through; the timeline is read again
        // only after that.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("customer-editor-page")), 10000);

        // Back on the customer, the newest entry of its timeline tells the change.
        QTRY_VERIFY_WITH_TIMEOUT(
            (timeline = rig.shown<EntityActivitySection>(QStringLiteral("customer-activity"))) &&
                !timeline->isLoadingFirstPage() && timeline->total() == before + 1,
            10000);
        // The entry is copied, so later reloads of the timeline do not change what is compared.
        // Taking the first one relies on the list being ordered newest first.
        const EntityActivityEntry newest = timeline->entries().first();
        QCOMPARE(newest.eventType, EntityActivityEventType::customerUpdated);
        QCOMPARE(newest.title, QStringLiteral("Kundendaten geändert"));
        // The description is checked in parts, as the text around the label and the number may
        // also tell the old value; on failure the whole text is printed.
        QVERIFY2(newest.description.contains(QStringLiteral("Telefon: ")) &&
                     newest.description.contains(QStringLiteral("+43 1 5550123")),
                 qPrintable(newest.description));
        // Compared as an optional, so an entry without a new value fails here instead of being
        // read as an empty string.
        QCOMPARE(newest.newValue, std::optional(QStringLiteral("+43 1 5550123")));
        QTRY_VERIFY(rig.shown(QStringLiteral("activity-entry-") + QString::number(newest.id)));
        QWidget *entryView = rig.shown(QStringLiteral("activity-entry-") + QString::number(newest.id));
        // Climbs from the entry to the nearest enclosing scroll area and stops there. The entry is
        // scrolled into view with a margin of 120 pixels above and below, so that the screenshot
        // shows it; with no scroll area around it the loop simply ends.
        for (QWidget *up = entryView->parentWidget(); up; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                scroll->ensureWidgetVisible(entryView, 0, 120);
                break;
            }
        }
        rig.shot(QStringLiteral("e2e-customer-change-in-timeline"));
    }

    void deleteACustomer()
    {
        JourneyRig rig;
        QVERIFY(signInForCustomerJourney(rig));
        const auto [customer, invoice] = customerWithInvoices(rig);
        QVERIFY(!customer.isEmpty());
        // The id comes from the test's own copy of the record, so it can still be used once the
        // store has dropped the customer.
        const qint64 id = customer.value(QStringLiteral("id")).toInteger();
        QVERIFY(openCustomerFromList(rig, customer));
        rig.click(QStringLiteral("customer-delete"));
        QTRY_VERIFY(rig.shown(QStringLiteral("confirm-dialog-confirm")));
        rig.shot(QStringLiteral("e2e-customer-delete-confirm"));
        rig.click(QStringLiteral("confirm-dialog-confirm"));

        // Gone at the service and from the list; its invoices stay.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("customer-detail-page")), 10000);
        // Checked without a wait: the detail page may leave only after the service has carried out
        // the deletion, so a page that closes too early fails here.
        QVERIFY(!rig.service->store().customers.contains(id));
        QVERIFY(rig.service->store().invoices.contains(invoice.value(QStringLiteral("id")).toInteger()));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("customer-search")), 10000);
        // The list can come back before it has been refreshed, hence the wait for the card to go.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("customer-card-") + QString::number(id)), 10000);
    }

    void pickACustomerInTheInvoiceEditor()
    {
        JourneyRig rig;
        QVERIFY(signInForCustomerJourney(rig));
        // Asks for a customer with mail and address, because the address is compared with the
        // editor's field below and an empty one would prove nothing.
        const auto [customer, invoice] = customerWithInvoices(rig, true);
        QVERIFY(!customer.isEmpty());
        const qint64 id = customer.value(QStringLiteral("id")).toInteger();
        const QString name = customer.value(QStringLiteral("displayName")).toString();

        rig.app->openLink(QStringLiteral("/dashboard/rechnungen/neu"));
        InvoiceEditorPage *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (editor = rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page"))), 10000);
        rig.click(QStringLiteral("invoice-pick-customer"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("customer-picker-search")), 10000);
        rig.type(QStringLiteral("customer-picker-search"), name);
        const QString row = QStringLiteral("customer-picker-row-") + QString::number(id);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(row), 10000);
        rig.shot(QStringLiteral("e2e-invoice-customer-picker"));
        // The first successful click closes the picker, so a repeated click would find no row and
        // turn the passed check into a failure. Once picked is true, the || skips clickIfShown.
        bool picked = false; // the check runs once more after it passed
        QTRY_VERIFY_WITH_TIMEOUT(picked = picked || rig.clickIfShown(row), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("customer-picker-search")), 10000);

        // The editor takes the customer as recipient (the pick arrives one turn after the
        // picker closed); the saved invoice is linked to it.
        QTRY_COMPARE_WITH_TIMEOUT(
            editor->linkedCustomer().value_or(QJsonObject()).value(QStringLiteral("id")).toInteger(), id,
            10000);
        // Needs no wait of its own: the linked customer and the address fields are expected to be
        // filled in the same step.
        QCOMPARE(editor->addressField()->text(), customer.value(QStringLiteral("addressLine")).toString());
        // A new invoice is expected to start with one line, so index 0 is there without adding
        // one.
        InvoiceLineEditor *line = editor->lineEditor(0);
        line->descriptionEdit()->setFocus();
        QTest::keyClicks(line->descriptionEdit(), QStringLiteral("Wartung"));
        line->unitPriceEdit()->setFocus();
        // The price field may already hold a value; selecting it first makes the typed 80 replace
        // it.
        line->unitPriceEdit()->selectAll();
        QTest::keyClicks(line->unitPriceEdit(), QStringLiteral("80"));
        rig.click(QStringLiteral("document-action-saveDraft"));
        // This prompt may or may not follow the save. It gets three seconds to appear and is
        // skipped if it does; if it stays away, the test goes on.
        if (QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("service-template-skip")); }, 3000))
            rig.click(QStringLiteral("service-template-skip"));
        // The draft must be stored and the editor idle before the document's id is read, as the
        // store is searched by that id next.
        QTRY_VERIFY_WITH_TIMEOUT(editor->isPersisted() && !editor->isBusy(), 10000);
        // Read from the service's store and not from the editor, so the link is proved to have
        // been sent and kept.
        const QJsonObject stored =
            rig.service->store().invoices.value(editor->document()->value(QStringLiteral("id")).toInteger());
        QCOMPARE(stored.value(QStringLiteral("customerId")).toInteger(), id);
        QCOMPARE(stored.value(QStringLiteral("customerName")).toString(), name);
    }

    void createACustomerAndFindItAfterARestart()
    {
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);

        // "Neuer Kunde" from the palette.
        QTest::keyClick(rig.app.get(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(rig.shown(QStringLiteral("command-palette-field")));
        rig.type(QStringLiteral("command-palette-field"), QStringLiteral("Neuer Kunde"));
        QWidget *action = nullptr;
        // Looks for the palette row by the start and end of its key and leaves the middle open.
        // Hidden rows are found by findChildren too, so the first visible one is taken; null makes
        // the surrounding macro try again.
        QTRY_VERIFY((action = [&rig]() -> QWidget * {
            const QRegularExpression key(QStringLiteral("^command-palette-row-action-.*Neuer Kunde$"));
            for (QWidget *row : rig.app->findChildren<QWidget *>(key)) {
                if (row->isVisible())
                    return row;
            }
            return nullptr;
        }()));
        QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
        QTRY_VERIFY(rig.shown<CustomerEditorPage>(QStringLiteral("customer-editor-page")));
        // Measured with the editor already open. If the depth is 2 here, saving must bring it to
        // 1, which shows that exactly the editor has left the stack.
        const int depth = rig.app->navigator()->depth();

        rig.type(QStringLiteral("customer-edit-firstName"), QStringLiteral("Wilma"));
        rig.type(QStringLiteral("customer-edit-lastName"), QStringLiteral("Quendler"));
        rig.type(QStringLiteral("customer-edit-addressLine"), QStringLiteral("Seeweg 4"));
        rig.type(QStringLiteral("customer-edit-postalCode"), QStringLiteral("5020"));
        // The city was not typed: it is filled in from the postal code, and without a wait, so the
        // lookup has to finish while the code is being entered.
        QCOMPARE(rig.shown<AppTextField>(QStringLiteral("customer-edit-city"))->text(),
                 QStringLiteral("Salzburg"));
        // The register check of a sample number fills nothing over what was typed.
        rig.type(QStringLiteral("customer-edit-uidNumber"), QStringLiteral("ATU12345678"));
        rig.click(QStringLiteral("vat-id-check"));
        QTRY_VERIFY(rig.shown(QStringLiteral("vat-id-result")));
        QCOMPARE(rig.shown<AppTextField>(QStringLiteral("customer-edit-addressLine"))->text(),
                 QStringLiteral("Seeweg 4"));
        rig.shot(QStringLiteral("e2e-customer-editor"));
        rig.click(QStringLiteral("customer-edit-save"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.app->navigator()->depth(), depth - 1, 10000);

        // Stays 0 when no stored customer has the typed last name, which the check after the loop
        // reports. The id is needed to recognise the palette row after the restart.
        qint64 id = 0;
        for (const QJsonObject &customer :
             rig.service->store().customers.ofCompany(rig.controller().selectedCompanyId().value_or(0))) {
            if (customer.value(QStringLiteral("lastName")).toString() == QLatin1String("Quendler"))
                id = customer.value(QStringLiteral("id")).toInteger();
        }
        QVERIFY(id > 0);

        // Close the client and start it again on the same session and service.
        rig.restartClient();
        // The shortcut below needs a window that is on screen. There is no second sign-in: the
        // kept session has to lead to home by itself.
        QVERIFY(QTest::qWaitForWindowExposed(rig.app.get()));
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);

        QTest::keyClick(rig.app.get(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(rig.shown(QStringLiteral("command-palette-field")));
        rig.type(QStringLiteral("command-palette-field"), QStringLiteral("Quendler"));
        // The row key holds the id found in the store, so the hit is the customer created above
        // and not another with a similar name.
        const QString hitKey = QStringLiteral("command-palette-row-customer-") + QString::number(id);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(hitKey), 10000);
        rig.shot(QStringLiteral("e2e-customer-found-after-restart"));
    }
};

// Supplies main() with an application object and runs the private slots. The moc output is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestCustomerJourneys)
#include "tst_customer_journeys.moc"

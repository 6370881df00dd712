/*
 * Checks how a half-finished new offer is kept as a draft: what counts as content, what a copy of
 * an offer starts with, and when the stored text is written, restored and removed. The first tests
 * call plain functions on JSON forms with a fixed day. The later ones type into a real editor page
 * and then read the preferences store behind the rig. That store outlives the window, which is how
 * a draft can pass from one page to the next.
 */
#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "documents/document_line_list.h"
#include "documents/document_recipient_form.h"
#include "documents/invoice_line_editor.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/snack_messenger.h"
#include "offers/offer_editor_draft.h"
#include "offers/offer_editor_page.h"
#include "offers/offer_line_list.h"
#include "platform/navigator.h"
#include "support/controller_rig.h"
#include "support/document_editor_rig.h"
#include "support/fake_stores.h"
#include "support/json_fixture.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Handed to the form functions as their "today", so their results do not depend on the real date.
const QDate kDraftToday(2026, 3, 10);

// The form of an untouched new offer of kDraftToday.
QJsonObject untouchedOfferForm()
{
    // The phone number is filled in on purpose: it alone does not make the form worth keeping, as
    // the row "untouched" shows. The single line has the starting values FLAT, quantity 1, price 0
    // and 20 percent.
    return json(R"({"customerName":"","customerFirstName":"","customerCountry":"Österreich",)"
                R"("offerDate":"10.03.2026","validUntil":"","bindingType":"NON_BINDING","currency":"EUR",)"
                R"("notes":"","customerPhone":"0664 1","lines":[{"position":1,"description":"","quantity":1,)"
                R"("unitType":"FLAT","unitPrice":0,"taxRatePercent":20}]})");
}

// An editor rig with one company and no customers or units of its own. Its short helpers tie the
// general draft functions to the offer kind.
struct OfferDraftRig : DocumentEditorRig<OfferEditorPage>
{
    OfferDraftRig()
    {
        rig.serveCompanies(QJsonArray{json(R"({"id":1,"name":"Tischlerei Holz"})")});
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                       StandInService::json(test::page({})));
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/customers"),
                       StandInService::json(test::page({})));
        rig.signIn();
        showWindow();
    }

    // Returns only when the page has begun to save drafts; anything typed earlier might not reach
    // the store. The rig keeps no pointer to the page itself.
    OfferEditorPage *open(OfferEditorStart start = {})
    {
        OfferEditorPage *opened = push(new OfferEditorPage(*rig.controller, start));
        // The macro contains a plain return, which does not compile in a function that returns a
        // value. Wrapped in a lambda it leaves only the lambda.
        [&] { QTRY_VERIFY(opened->isVisible() && opened->draftSavingEnabled()); }();
        return opened;
    }

    // The class name is needed because this method hides the base method of the same name, which
    // takes the kind.
    QString draftKey() const { return DocumentEditorRig::draftKey(AppDraftKind::offer); }
    // Holds no value when nothing is stored, which is how the tests tell a removed draft from an
    // empty one.
    std::optional<QString> storedText() const { return storedDraftText(AppDraftKind::offer); }
    QJsonObject storedForm() const { return storedDraftForm(AppDraftKind::offer); }
};

} // namespace

class OfferEditorDraftTest : public QObject
{
    Q_OBJECT

private slots:
    // What makes a form worth keeping, against an untouched new offer.
    void content_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("content");
        QTest::newRow("untouched") << QString() << QJsonValue() << false;
        // The full name alone does not count, while the first name in the next row does.
        QTest::newRow("typed name only") << "customerName" << QJsonValue("Huber") << false;
        QTest::newRow("first name") << "customerFirstName" << QJsonValue("Eva") << true;
        QTest::newRow("gender") << "customerGender" << QJsonValue("FEMALE") << true;
        // The country is compared without outer blanks and without regard to case, so this is
        // still the default.
        QTest::newRow("country lower case with blanks")
            << "customerCountry" << QJsonValue("  österreich ") << false;
        QTest::newRow("another country") << "customerCountry" << QJsonValue("Deutschland") << true;
        QTest::newRow("another day") << "offerDate" << QJsonValue("11.03.2026") << true;
        // The same day in another notation is no change: the dates are compared, not their texts.
        QTest::newRow("today as ISO") << "offerDate" << QJsonValue("2026-03-10") << false;
        // There is no 31 February, so this cannot be read as a date. It counts as content, so a
        // mistyped value is not dropped.
        QTest::newRow("unreadable date") << "offerDate" << QJsonValue("31.02.2026") << true;
        QTest::newRow("validity") << "validUntil" << QJsonValue("24.03.2026") << true;
        QTest::newRow("binding") << "bindingType" << QJsonValue("BINDING") << true;
        // The tags are ignored and no text is left, so this is as good as empty.
        QTest::newRow("notes markup only") << "notes" << QJsonValue("<b></b>") << false;
        QTest::newRow("notes") << "notes" << QJsonValue("<b>Danke</b>") << true;
        QTest::newRow("currency") << "currency" << QJsonValue("USD") << false;
    }

    void content()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, content);
        QJsonObject form = untouchedOfferForm();
        // The row "untouched" has an empty key and tests the form as it stands.
        if (!key.isEmpty())
            form.insert(key, value);
        QCOMPARE(offerDraftHasContent(form, std::nullopt, kDraftToday, 20), content);
    }

    void lineContent_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("defaultRate");
        QTest::addColumn<bool>("content");
        QTest::newRow("new line") << QString() << QJsonValue() << 20.0 << false;
        QTest::newRow("hours") << "unitType" << QJsonValue("HOUR") << 20.0 << true;
        // Prices are compared with a small tolerance: 0.0005 still counts as zero.
        QTest::newRow("price below a tenth of a cent") << "unitPrice" << QJsonValue(0.0005) << 20.0 << false;
        QTest::newRow("price") << "unitPrice" << QJsonValue(1.5) << 20.0 << true;
        // The rate is measured against the default handed in, so 0 is no change where the default
        // is 0, and 10 is one where it is 20.
        QTest::newRow("small business default") << "taxRatePercent" << QJsonValue(0) << 0.0 << false;
        QTest::newRow("other rate") << "taxRatePercent" << QJsonValue(10) << 20.0 << true;
    }

    void lineContent()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(double, defaultRate);
        QFETCH(bool, content);
        QJsonObject line = json(R"({"description":"","quantity":1,"unitType":"FLAT","unitPrice":0})");
        // The line starts with the row's own default rate, so that only the changed field can make
        // a difference.
        line.insert("taxRatePercent", defaultRate);
        if (!key.isEmpty())
            line.insert(key, value);
        QCOMPARE(offerDraftLineHasContent(line, defaultRate), content);
        QJsonObject form = untouchedOfferForm();
        // A second line counts as content by itself. This holds even for the row "new line", where
        // neither line has been touched.
        form.insert("lines", QJsonArray{line, line});
        QVERIFY(offerDraftHasContent(form, std::nullopt, kDraftToday, defaultRate)); // two lines
    }

    // A copy is new work of today: no validity, ids or service dates; a small business
    // copies no tax; without a customer the offer's own name fills the recipient.
    void duplicateForm()
    {
        // The input is untidy on purpose: blanks around the address, a gender in lower case, an
        // empty line, and lines stored out of order.
        const QJsonObject offer = json(
            R"({"offerNumber":"AN-7","customerName":"Eva Maria Huber","customerEmail":" eva@huber.at ",)"
            R"("customerGender":"female","bindingType":"BINDING","validUntil":"2026-01-01","notes":"Danke",)"
            R"("lines":[{"id":9,"position":2,"description":"B","unitType":"HOUR","quantity":2,"unitPrice":50,)"
            R"("taxRatePercent":10,"serviceDate":"2026-01-02"},{},{"id":8,"position":1,"description":"A"}]})");
        const QJsonObject form = offerDuplicateDraftForm(offer, std::nullopt, true, 0, kDraftToday);
        // The name is split at its last blank, so "Eva Maria Huber" gives the first name "Eva
        // Maria" and the last name "Huber".
        QCOMPARE(form.value("customerFirstName").toString(), QStringLiteral("Eva Maria"));
        QCOMPARE(form.value("customerLastName").toString(), QStringLiteral("Huber"));
        QCOMPARE(form.value("customerEmail").toString(), QStringLiteral("eva@huber.at"));
        // The lower-case "female" is not taken over; the field becomes null.
        QVERIFY(form.value("customerGender").isNull());
        QCOMPARE(form.value("offerDate").toString(), QStringLiteral("10.03.2026"));
        QCOMPARE(form.value("validUntil").toString(), QString());
        QCOMPARE(form.value("bindingType").toString(), QStringLiteral("BINDING"));
        const QJsonArray lines = form.value("lines").toArray();
        // Three lines go in, and the empty one in the middle is dropped.
        QCOMPARE(lines.size(), 2);
        // Lines are sorted by position, so "A" with position 1 comes first although it stands last
        // in the offer. It has no unit and gets FLAT.
        QCOMPARE(lines.at(0)["description"].toString(), QStringLiteral("A"));
        QCOMPARE(lines.at(0)["unitType"].toString(), QStringLiteral("FLAT"));
        QCOMPARE(lines.at(1)["position"].toInt(), 2);
        // The 10 percent of the source line becomes 0, the rate of a small business.
        QCOMPARE(lines.at(1)["taxRatePercent"].toDouble(), 0.0);
        QCOMPARE(lines.at(1)["serviceDate"].toString(), QString());
        QVERIFY(!lines.at(1).toObject().contains("id"));
    }

    // What is typed is kept after the debounce and also when the page goes before it; the
    // next new offer brings it back.
    void draftSurvivesClosingAndIsRestored_data()
    {
        QTest::addColumn<bool>("waitForTheDebounce");
        QTest::newRow("debounced") << true;
        QTest::newRow("page gone first") << false;
    }

    void draftSurvivesClosingAndIsRestored()
    {
        QFETCH(bool, waitForTheDebounce);
        OfferDraftRig rig;
        QPointer<OfferEditorPage> page = rig.open();
        // Opening the page must not store anything; otherwise the checks below could pass without
        // a typed value.
        QVERIFY(!rig.storedText());
        rig.type(page->recipientForm()->firstNameField()->lineEdit(), QStringLiteral("Eva"));
        rig.type(page->recipientForm()->lastNameField()->lineEdit(), QStringLiteral("Huber"));
        // In the other row the window goes while the save is still waiting, so the stored form can
        // only come from the page's way out.
        if (waitForTheDebounce)
            QTRY_VERIFY(rig.storedText());
        // The window goes as in a quit: the page is destroyed with its save still pending.
        rig.window.reset();
        // Shows that the page is really destroyed and not just hidden, so what is read next comes
        // from the store.
        QVERIFY(!page);
        QCOMPARE(rig.storedForm().value("customerFirstName").toString(), QStringLiteral("Eva"));
        // The full name is put together from the two typed parts.
        QCOMPARE(rig.storedForm().value("customerName").toString(), QStringLiteral("Eva Huber"));

        rig.showPage(new QWidget(), QSize(1280, 900));
        // The messenger belongs to the window, and the first window is gone with its connections,
        // so the new one has to be connected before the page opens.
        QObject::connect(SnackMessenger::of(rig.window.get()), &SnackMessenger::noticeShown, rig.window.get(),
                         [&rig](const AppNotice &notice) { rig.snacks << notice.message; });
        page = rig.open();
        QCOMPARE(page->recipientForm()->lastNameField()->text(), QStringLiteral("Huber"));
        // A restored draft was never saved as an offer, so it counts as unsaved at once.
        QVERIFY(page->hasUnsavedChanges());
        QTRY_VERIFY(rig.snacks.contains(QStringLiteral("Angebotsentwurf wiederhergestellt.")));
    }

    // Saved or discarded, the draft is gone; a draft of another company stays untouched.
    void draftGoesAfterSaveOrDiscard_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("discarded") << false;
    }

    void draftGoesAfterSaveOrDiscard()
    {
        QFETCH(bool, save);
        OfferDraftRig rig;
        // The recipient is typed by hand and has no customer record, so the service has an answer
        // ready for creating one as well as for the offer.
        rig.rig.service.on(QStringLiteral("POST"), QStringLiteral("/api/customers"),
                           StandInService::json(json(R"({"id":12,"firstName":"Eva","lastName":"Huber"})")));
        rig.rig.service.on(QStringLiteral("POST"), QStringLiteral("/api/offers"),
                           StandInService::json(json(R"({"id":77,"offerNumber":"AN-1","version":1})"), 201));
        QPointer<OfferEditorPage> page = rig.open();
        DocumentRecipientForm *form = page->recipientForm();
        rig.type(form->firstNameField()->lineEdit(), QStringLiteral("Eva"));
        rig.type(form->lastNameField()->lineEdit(), QStringLiteral("Huber"));
        rig.type(form->addressField()->lineEdit(), QStringLiteral("Hauptstrasse 1"));
        rig.type(form->postalCodeField()->lineEdit(), QStringLiteral("1010"));
        InvoiceLineEditor *line = page->lineList()->lines()->editor(0);
        rig.type(line->descriptionEdit(), QStringLiteral("Wartung"));
        rig.type(line->unitPriceEdit(), QStringLiteral("100"));
        // Waits until the last typed values have reached the store. Without a draft in place its
        // removal would prove nothing.
        QTRY_VERIFY(rig.storedForm().value("lines").toArray().at(0)["description"].toString() == "Wartung");
        if (save) {
            page->save();
            QTRY_COMPARE(rig.rig.service.count(QStringLiteral("POST"), QStringLiteral("/api/offers")), 1);
        } else {
            QTest::mouseClick(page->discardButton(), Qt::LeftButton);
            ConfirmDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = rig.window->findChild<ConfirmDialog *>()) && dialog->isVisible());
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm-dialog-confirm")),
                              Qt::LeftButton);
        }
        QTRY_VERIFY(!rig.storedText());
        // Gives a delayed save the time to run. If one were still pending after saving or
        // discarding, it would write the draft again and the next check would fail.
        QTest::qWait(450);
        QVERIFY(!rig.storedText());
    }

    // "Werte verwerfen" is there while the form holds something: at once for an offer opened
    // for a customer, for a blank one from the first typed value; not after discarding.
    void discardFollowsTheFormsContent_data()
    {
        QTest::addColumn<bool>("forCustomer");
        QTest::newRow("blank offer") << false;
        QTest::newRow("opened for a customer") << true;
    }
    // The button's state follows the content of the form, not the unsaved changes: for an offer
    // opened for a customer there is something to discard although the user has typed nothing.
    void discardFollowsTheFormsContent()
    {
        QFETCH(bool, forCustomer);
        OfferDraftRig rig;
        OfferEditorStart start;
        if (forCustomer)
            start.initialCustomer = json(R"({"id":12,"companyId":1,"firstName":"Eva","lastName":"Huber"})");
        QPointer<OfferEditorPage> page = rig.open(start);
        QTRY_COMPARE(page->discardButton()->isEnabled(), forCustomer);
        // Values filled in from the start are no change by the user, so leaving the page at this
        // point needs no warning.
        QVERIFY(!page->hasUnsavedChanges());
        if (!forCustomer) {
            rig.type(page->recipientForm()->firstNameField()->lineEdit(), QStringLiteral("Eva"));
            QTRY_VERIFY(page->discardButton()->isEnabled());
        }
        QTest::mouseClick(page->discardButton(), Qt::LeftButton);
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<ConfirmDialog *>()) && dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm-dialog-confirm")),
                          Qt::LeftButton);
        QTRY_VERIFY(rig.snacks.contains(QStringLiteral("Alle Werte wurden verworfen.")));
        // Discarding also lets go of the customer the offer was opened for, not just of the typed
        // fields.
        QVERIFY(!page->linkedCustomer());
        QVERIFY(!page->discardButton()->isEnabled());
    }

    void otherCompanysDraftStays()
    {
        OfferDraftRig rig;
        // The draft names company 9, while the rig is signed in with company 1, yet it lies under
        // the very key this page reads.
        const QString text = QStringLiteral(R"({"form":{"customerFirstName":"Eva"},"selectedCompanyId":9})");
        // Has to be stored before the page opens, since that is when a draft would be restored.
        rig.rig.preferences->setText(rig.draftKey(), text);
        OfferEditorPage *page = rig.open();
        QCOMPARE(page->recipientForm()->firstNameField()->text(), QString());
        // Compares the raw text, so even rewriting the same content in another form would be
        // noticed.
        QCOMPARE(rig.storedText().value_or(QString()), text);
    }
};

QTEST_MAIN(OfferEditorDraftTest)
#include "tst_offer_editor_draft.moc"

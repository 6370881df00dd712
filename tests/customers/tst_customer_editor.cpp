#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "core/keyed_request.h"
#include "customers/customer_editor_page.h"
#include "customers/vat_id_check_field.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/confirm_dialog_summary.h"
#include "kit/labeled_choice_field.h"
#include "kit/snack_messenger.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "platform/page_close_guard.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace torvana;
using namespace torvana::test;

namespace {

// The list, the duplicate check and the create share this path, so tests tell requests apart by
// method and query. A single customer is at the path plus its id, such as /api/customers/7.
const QString kEditorCustomersPath = QStringLiteral("/api/customers");
const QString kVies = QStringLiteral("/api/tools/vies-check");

// A stored customer that opens the form in its edit mode with valid values. Tests rely on them:
// "Linz" plus a typed "x" gives "Linzx", and the VAT number is in capitals so that the same number
// in small letters can be tried against it.
QJsonObject existing()
{
    return json(R"({"id":7,"companyId":1,"displayName":"Eva Huber","firstName":"Eva","lastName":"Huber",)"
                R"("addressLine":"Gasse 2","postalCode":"4020","city":"Linz","country":"Österreich",)"
                R"("uidNumber":"ATU12345678","gender":"FEMALE"})");
}

// The editor pushed over a first page, as the customer list or the palette opens it,
// against a stand-in service with one company.
struct EditorRig : ShellWindowRig
{
    // Sets the answers that signing in needs, so it must run before open(). The duplicate list
    // starts empty, which lets a save pass without a question; a test that wants the question
    // calls serveDuplicateList() again with customers.
    EditorRig()
    {
        applyTestLook();
        // One minute keeps a notice from expiring before a test has read it. The duration is a
        // static setting, shared beyond this rig, which is why cleanup() sets it back.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz")});
        serveDuplicateList({});
    }

    // The customers the duplicate check loads (the list without a sort); the core
    // load's sorted first page stays empty.
    void serveDuplicateList(const QJsonArray &customers)
    {
        // The handler holds its own copy of the list, so the caller's array may be a temporary. It
        // looks at the sort and at nothing else, so the answer is the same for whichever page or
        // company is asked for.
        rig.service.on(GET, kEditorCustomersPath, [customers](const StandInService::Request &request) {
            if (!request.queryValue("sort").isEmpty())
                return StandInService::json(test::page({}));
            return StandInService::json(test::page(customers));
        });
    }

    // Counts by the same rule the handler answers by: a list request without a sort is a duplicate
    // check. The count runs over the rig's whole life, so tests compare it with a total such as 2,
    // not with the loads since the last save.
    int duplicateListLoads() const
    {
        int loads = 0;
        for (const auto &request : rig.service.requests(GET, kEditorCustomersPath))
            loads += request.queryValue("sort").isEmpty() ? 1 : 0;
        return loads;
    }

    // Signs in, shows an empty first page and pushes the editor over it, so the navigator's depth
    // is 2 and closing the editor brings it to 1. Without a customer the page creates one; with a
    // customer it edits that one. Returns once the page can be typed into.
    void open(QSize size, std::optional<QJsonObject> customer = std::nullopt)
    {
        rig.signIn();
        QVERIFY(rig.controller->selectedCompanyId());
        showPage(new QWidget(), size);
        page = new CustomerEditorPage(*rig.controller, customer);
        auto outcome = result;
        // The lambda is a coroutine that outlives this function, so it captures nothing: captures
        // would live in the lambda object, which is gone when open() returns, while parameters are
        // copied into the coroutine's own frame. The shared pointer passed this way keeps the
        // result alive until the push ends.
        auto run = [](Navigator *navigator, QWidget *pushed,
                      std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<void> {
            *out = co_await navigator->push(pushed);
        };
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle. Awaiting it here would block until the page closes.
        run(navigator, page, outcome);
        // Waits for the draft as well as for the page, so that restoring a draft cannot fall
        // between the first keys a test types.
        QTRY_VERIFY(page->isVisible() && page->draftReady());
    }

    // The text field of a form key; suggestion fields hold theirs under "-field".
    AppTextField *field(const QString &name) const
    {
        // For "city" this tries customer-edit-city as a text field and then
        // customer-edit-city-field. Callers use the result at once, so the name must be one the
        // form has.
        if (auto *found = key<AppTextField>("customer-edit-" + name))
            return found;
        return key<AppTextField>("customer-edit-" + name + "-field");
    }

    // Sends key events instead of setting the text, so the page reacts as it does to a user. The
    // keys are added to what the field holds: "x" typed into "Linz" gives "Linzx". Use clear()
    // first to replace a value.
    void type(const QString &name, const QString &text) const
    {
        QLineEdit *line = field(name)->lineEdit();
        line->setFocus();
        QTest::keyClicks(line, text);
    }

    // Selecting everything makes the single Backspace empty the field in one edit, through the
    // same key path as type().
    void clear(const QString &name) const
    {
        QLineEdit *line = field(name)->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
    }

    // The smallest input these tests save a new customer with. The town is left out because the
    // page fills in "Wien" from the post code 1010; later checks of the city depend on that.
    void fillNew() const
    {
        type("firstName", "Eva");
        type("lastName", "Huber");
        type("addressLine", "Hauptstraße 1");
        type("postalCode", "1010");
    }

    // Returns right after the click, while the save may still be running. The button must be
    // enabled, so a test that saves again after a failure or a cancelled question first waits for
    // it.
    void clickSave() const
    {
        auto *save = key<QPushButton>("customer-edit-save");
        QVERIFY(save && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
    }

    // Looks for a visible dialog, because a closed one can still be a child of the window until it
    // is deleted. Null means no question is open, so tests can wait for both its coming and its
    // going; call it again after each step instead of keeping the pointer.
    ConfirmDialog *dialog() const
    {
        ConfirmDialog *found = nullptr;
        for (auto *candidate : window->findChildren<ConfirmDialog *>()) {
            if (candidate->isVisible())
                found = candidate;
        }
        return found;
    }

    std::optional<AppNotice> snackShown() const { return SnackMessenger::of(window.get())->current(); }

    // Reads the store itself, not the page, so it tells what a later page would find. Empty means
    // that no draft is stored.
    std::optional<QString> storedDraft() const
    {
        return await(AppDraftStore::read(*rig.controller, AppDraftKind::customer));
    }

    // Null until open() has run. Tests compare it with the navigator's current page to see that
    // the same page, with its input, is back on top.
    CustomerEditorPage *page = nullptr;
    // The optional tells whether the push has ended, the variant inside what it ended with: the
    // saved customer as JSON, or an invalid variant after the changes were discarded. Closed
    // without a customer is therefore different from still open.
    std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data
// supplies the rows for the slot of the same name without that ending, which then runs once per
// row.
class CustomerEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, failed ones included, so the
    // long duration set by the rig does not leak into the next run.
    void cleanup() { SnackMessenger::setDisplayDuration(std::chrono::milliseconds(4000)); }

    // The full path of a create: check the list, post, close with the service's answer and remove
    // the draft. On the way it pins the query of the duplicate check and the shape of the posted
    // body.
    void createsAfterTheDuplicateCheck()
    {
        EditorRig s;
        s.open(QSize(1280, 900));
        s.rig.service.on(POST, kEditorCustomersPath,
                         StandInService::json(json(R"({"id":41,"displayName":"Eva Huber"})"), 201));
        s.fillNew();
        QCOMPARE(s.field("city")->text(), QStringLiteral("Wien"));
        s.type("uidNumber", "atu12345678");
        QCOMPARE(s.page->vatIdField()->text(), QStringLiteral("ATU12345678"));
        // Signing in has already loaded the companies, so the count is taken before the save and
        // compared afterwards; a fixed number would depend on how often the start loads them.
        const int companyLoads = s.rig.count(GET, "/api/companies");
        s.clickSave();

        QTRY_VERIFY(s.result->has_value());
        QCOMPARE((*s.result)->toJsonObject().value("id").toInt(), 41);
        // The core load asks the same path with a sort, so the first recorded request need not be
        // the duplicate check. The one without a sort is picked out.
        const auto lists = s.rig.service.requests(GET, kEditorCustomersPath);
        const auto check = std::find_if(lists.begin(), lists.end(), [](const auto &request) {
            return request.queryValue("sort").isEmpty();
        });
        QVERIFY(check != lists.end());
        // The check asks for the first 100 customers of the selected company and sends no search
        // text, so finding a match in the list is the editor's own work.
        QCOMPARE(check->queryValue("companyId"), QStringLiteral("1"));
        QCOMPARE(check->queryValue("page"), QStringLiteral("0"));
        QCOMPARE(check->queryValue("size"), QStringLiteral("100"));
        QVERIFY(!check->query.hasQueryItem("search"));

        const QJsonObject body = s.rig.service.requests(POST, kEditorCustomersPath).first().json().toObject();
        // The exact count notices a form field that is added or lost. Empty fields are sent as
        // null and not left out, as the state and the e-mail show.
        QCOMPARE(body.size(), 18);
        QCOMPARE(body.value("companyId").toInt(), 1);
        QCOMPARE(body.value("city").toString(), QStringLiteral("Wien"));
        QCOMPARE(body.value("country").toString(), QStringLiteral("Österreich"));
        QCOMPARE(body.value("uidNumber").toString(), QStringLiteral("ATU12345678"));
        QVERIFY(body.value("federalState").isNull());
        QVERIFY(body.value("email").isNull());
        // The create is followed by a fresh load of the companies. It may come after the page has
        // closed, so it is polled.
        QTRY_VERIFY(s.rig.count(GET, "/api/companies") > companyLoads);
        QVERIFY(!s.storedDraft());
    }

    // The desktop row gives the salutation the room of its longest choice.
    void salutationShowsItsLongestChoice()
    {
        EditorRig s;
        s.open(QSize(1280, 900));
        QComboBox *combo = nullptr;
        QTRY_VERIFY((combo = s.page->findChild<QComboBox *>("customer-edit-gender-input")) &&
                    combo->isVisible());
        QCOMPARE(combo->currentText(), QStringLiteral("Keine Anrede hinterlegt"));
        // The layout settles over several events, so the width is polled. On failure the message
        // shows both widths, actual first and wanted second.
        QTRY_VERIFY2(combo->width() >= combo->sizeHint().width(),
                     qPrintable(QString("%1 < %2").arg(combo->width()).arg(combo->sizeHint().width())));
        saveScreenshot(s.window.get(), "customer-editor-new-1280");
    }

    // Breaks three fields at once: the last name is empty, "101" has three digits instead of four,
    // and so no town was filled in. All three must be marked by one press, before the duplicate
    // check is asked.
    void validationBlocksTheSave()
    {
        EditorRig s;
        s.open(QSize(1280, 900));
        s.type("firstName", "Eva");
        s.type("postalCode", "101");
        s.clickSave();
        QCOMPARE(s.field("lastName")->shownError(), QStringLiteral("Bitte ausfüllen."));
        QCOMPARE(s.field("postalCode")->shownError(),
                 QStringLiteral("Bitte gib eine vierstellige österreichische PLZ ein."));
        QCOMPARE(s.field("city")->shownError(), QStringLiteral("Bitte gib den Ort ein."));
        // Gives a request started by mistake the time to arrive; without the wait, the two zeros
        // below would hold even if one were on its way.
        QTest::qWait(50);
        QCOMPARE(s.duplicateListLoads(), 0);
        QCOMPARE(s.rig.count(POST, kEditorCustomersPath), 0);
    }

    // The page compares the form with the stored customer and does not just remember that a key
    // was pressed: "Linzx" counts as a change, and after Backspace "Linz" does not. Saving an
    // existing customer goes straight to the PUT, without the duplicate check.
    void updatesOnlyWhenChanged()
    {
        EditorRig s;
        s.open(QSize(1280, 900), existing());
        // Looks the badge up on each call, so it also works when the page puts a new badge in
        // place of the old one.
        auto status = [&s] { return s.key<StatusBadge>("customer-edit-status")->label(); };
        auto *save = s.key<QPushButton>("customer-edit-save");
        QCOMPARE(status(), QStringLiteral("Aktueller Stand"));
        QVERIFY(!save->isEnabled());
        s.type("city", "x");
        QCOMPARE(status(), QStringLiteral("Ungespeicherte Änderungen"));
        QVERIFY(s.key<QPushButton>("customer-edit-reset")->isEnabled());
        QTest::keyClick(s.field("city")->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(status(), QStringLiteral("Aktueller Stand"));
        QVERIFY(!s.key<QPushButton>("customer-edit-save")->isEnabled());
        QVERIFY(!s.key<QPushButton>("customer-edit-reset")->isEnabled());

        // Only the letter case of the VAT number: no change.
        s.page->vatIdField()->setText("atu12345678");
        QCOMPARE(status(), QStringLiteral("Aktueller Stand"));

        s.rig.service.on(PUT, kEditorCustomersPath + "/7",
                         StandInService::json(json(R"({"id":7,"city":"Linz-Urfahr"})")));
        s.type("city", "-Urfahr");
        s.clickSave();
        QTRY_VERIFY(s.result->has_value());
        QCOMPARE(s.duplicateListLoads(), 0);
        // The untouched gender is sent along with the changed city, so the body is more than the
        // difference. The id is left out of it and stands in the path.
        const QJsonObject body = s.rig.service.requests(PUT, kEditorCustomersPath + "/7").first().json().toObject();
        QCOMPARE(body.value("city").toString(), QStringLiteral("Linz-Urfahr"));
        QCOMPARE(body.value("gender").toString(), QStringLiteral("FEMALE"));
        QVERIFY(!body.contains("id"));
    }

    // Two refusals of different shape, one with messages per field and one with a single message.
    // Both must leave the page in the same state.
    void failedSaveKeepsTheInput_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("payload");
        QTest::newRow("field messages")
            << 400
            << json(R"({"message":"Bitte prüfe die markierten Felder.",)"
                    R"("code":"VALIDATION_FAILED","fields":{"email":"ungültig"}})");
        QTest::newRow("conflict") << 409 << json(R"({"message":"Der Kunde wurde inzwischen geändert."})");
    }

    // After a refusal the page stays open with its input, including the town the page filled in
    // itself, and the user can press save again.
    void failedSaveKeepsTheInput()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, payload);
        EditorRig s;
        s.open(QSize(1280, 900));
        s.rig.service.on(POST, kEditorCustomersPath, StandInService::error(status, payload));
        s.fillNew();
        s.clickSave();
        QTRY_VERIFY(s.snackShown());
        QCOMPARE(s.snackShown()->severity, FeedbackSeverity::error);
        // An empty result means the push has not ended, so the caller has not been told of any
        // customer.
        QVERIFY(!s.result->has_value());
        QVERIFY(s.page->isVisible());
        QCOMPARE(s.field("lastName")->text(), QStringLiteral("Huber"));
        QCOMPARE(s.field("city")->text(), QStringLiteral("Wien"));
        QTRY_VERIFY(s.key<QPushButton>("customer-edit-save")->isEnabled());
        // The draft stays for the next try.
        QTRY_VERIFY(s.storedDraft());
    }

    // A refusal with field messages marks each field with its own message; editing a field
    // clears its message.
    void serviceFieldMessagesShowAtTheirFields()
    {
        EditorRig s;
        s.open(QSize(1280, 900));
        // The answer also names a field the form does not have; it must not disturb the others.
        // The last name is not mentioned, so it must stay unmarked.
        s.rig.service.on(POST, kEditorCustomersPath,
                         StandInService::error(400, json(R"({"message":"Ungültige Eingaben.",)"
                                                         R"("code":"VALIDATION_FAILED","fields":{)"
                                                         R"("email":"Diese Adresse ist gesperrt.",)"
                                                         R"("uidNumber":"UID unbekannt.",)"
                                                         R"("postalCode":"PLZ passt nicht zum Ort.",)"
                                                         R"("unknownField":"wird nicht gezeigt"}})")));
        s.fillNew();
        s.type("email", "eva@huber.at");
        s.clickSave();
        QTRY_VERIFY(s.snackShown());
        // With field messages present, the notice is the page's own sentence pointing at the
        // fields, not the service's "Ungültige Eingaben.".
        QCOMPARE(s.snackShown()->message, QStringLiteral("Bitte prüfe die markierten Eingaben."));
        QTRY_COMPARE(s.field("email")->shownError(), QStringLiteral("Diese Adresse ist gesperrt."));
        QCOMPARE(s.field("uidNumber")->shownError(), QStringLiteral("UID unbekannt."));
        QCOMPARE(s.field("postalCode")->shownError(), QStringLiteral("PLZ passt nicht zum Ort."));
        QVERIFY(s.field("postalCode")->isVisible());
        QCOMPARE(s.field("lastName")->shownError(), QString());

        s.type("email", "x");
        QCOMPARE(s.field("email")->shownError(), QString());
        QCOMPARE(s.field("postalCode")->shownError(), QStringLiteral("PLZ passt nicht zum Ort."));
    }

    // The listed company shares the typed address but not the name, so the question speaks of the
    // address alone. The test cancels it once, saves again and then accepts.
    void duplicateWarning()
    {
        EditorRig s;
        s.serveDuplicateList(QJsonArray{json(
            R"({"id":5,"displayName":"Huber KG","businessName":"Huber KG","addressLine":"Hauptstraße 1",)"
            R"("postalCode":"1010","city":"Wien"})")});
        s.open(QSize(1280, 900));
        s.rig.service.on(POST, kEditorCustomersPath, StandInService::json(json(R"({"id":42})"), 201));
        s.fillNew();
        s.clickSave();
        QTRY_VERIFY(s.dialog());
        ConfirmDialog *dialog = s.dialog();
        QCOMPARE(dialog->messageLabel()->text(),
                 QStringLiteral("An dieser Adresse ist bereits ein Kunde angelegt."));
        auto *summary = dialog->findChild<ConfirmDialogSummary *>();
        QCOMPARE(summary->titleLabel()->text(), QStringLiteral("Huber KG"));
        QCOMPARE(summary->subtitleLabel()->text(), QStringLiteral("Hauptstraße 1, 1010 Wien"));
        QVERIFY(dialog->findChild<QPushButton *>("customer-duplicate-edit-existing"));
        saveScreenshot(s.window.get(), "customer-editor-duplicate-1280");

        // "Zurück" creates nothing.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        QCOMPARE(s.rig.count(POST, kEditorCustomersPath), 0);
        QTRY_VERIFY(s.key<QPushButton>("customer-edit-save")->isEnabled());

        // Asked again; "Trotzdem anlegen" creates without loading the list again.
        s.clickSave();
        QTRY_VERIFY(s.dialog());
        const int loads = s.duplicateListLoads();
        // Cancelling accepts nothing, so the second press loads the list again: one load for each
        // press makes two. Accepting posts with what was just loaded, and the count stays at two.
        QCOMPARE(loads, 2);
        QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(s.result->has_value());
        QCOMPARE(s.rig.count(POST, kEditorCustomersPath), 1);
        QCOMPARE(s.duplicateListLoads(), loads);
    }

    // An accepted duplicate stays accepted while the address stays the same, even across a refused
    // create. The service refuses with 422 each time, which keeps the page open for the next
    // press.
    void duplicateAcceptanceEndsWithAnAddressChange()
    {
        EditorRig s;
        // Here both name and address equal what fillNew() types, which leads to the other wording
        // of the question.
        s.serveDuplicateList(
            QJsonArray{json(R"({"id":5,"firstName":"Eva","lastName":"Huber",)"
                            R"("addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien"})")});
        s.open(QSize(1280, 900));
        s.rig.service.on(POST, kEditorCustomersPath,
                         StandInService::error(422, QJsonObject{{"message", "Kunde wurde abgelehnt."}}));
        s.fillNew();
        s.clickSave();
        QTRY_VERIFY(s.dialog());
        QCOMPARE(s.dialog()->messageLabel()->text(),
                 QStringLiteral("Ein Kunde mit diesem Namen und dieser Adresse ist bereits angelegt."));
        QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(s.rig.count(POST, kEditorCustomersPath), 1);
        QTRY_VERIFY(s.key<QPushButton>("customer-edit-save")->isEnabled());

        // Only the e-mail changed: straight to the POST.
        s.type("email", "eva@example.at");
        s.clickSave();
        QTRY_COMPARE(s.rig.count(POST, kEditorCustomersPath), 2);
        QCOMPARE(s.duplicateListLoads(), 1);
        QTRY_VERIFY(s.key<QPushButton>("customer-edit-save")->isEnabled());

        // The town changed: checked again.
        s.type("city", " ");
        // The typed blank makes the town "Wien ", which is enough to end the acceptance. The
        // listed "Wien" still matches it, so the question comes back after a second load.
        s.clickSave();
        QTRY_VERIFY(s.dialog());
        QCOMPARE(s.duplicateListLoads(), 2);
        QTest::keyClick(s.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!s.dialog());
    }

    // A create that got no answer may have stored the customer: the note says the outcome is open,
    // and the next press repeats the create under its key with its first body (never a duplicate),
    // followed by the edits made since. A refusal the service answered stored nothing: the next
    // create is a new one, and the acceptance of the duplicate stays.
    void createAfterAFailedCreate_data()
    {
        // With dropped set, the connection breaks without an answer, and the status of 0 is not
        // used. The column repeated is the expectation: whether the second POST must be the first
        // one again.
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("repeated");
        QTest::addColumn<bool>("editedSince");
        QTest::newRow("connection broke") << true << 0 << true << false;
        // A gateway's 504 does not tell whether the service behind it finished the work, so it
        // belongs with the broken connection. The 422 is the service's own answer and leaves
        // nothing open.
        QTest::newRow("gateway") << false << 504 << true << false;
        QTest::newRow("connection broke, edited since") << true << 0 << true << true;
        QTest::newRow("refused") << false << 422 << false << false;
    }

    void createAfterAFailedCreate()
    {
        QFETCH(bool, dropped);
        QFETCH(int, status);
        QFETCH(bool, repeated);
        QFETCH(bool, editedSince);
        EditorRig s;
        const QJsonObject first = json(R"({"id":5,"firstName":"Eva","lastName":"Huber",)"
                                       R"("addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien"})");
        s.serveDuplicateList(QJsonArray{first});
        s.open(QSize(1280, 900));
        // The first POST is lost or refused and the second succeeds with id 43. The sequence is
        // needed because both go to the same path.
        s.rig.service.onSequence(POST, kEditorCustomersPath,
                                 {dropped ? StandInService::dropped() : StandInService::error(status),
                                  StandInService::json(json(R"({"id":43,"lastName":"Huber"})"), 201)});
        // Used by the row with later edits, where the page sends the phone number to the customer
        // the repeated create returned.
        s.rig.service.on(PUT, kEditorCustomersPath + "/43",
                         StandInService::json(json(R"({"id":43,"lastName":"Huber","phone":"0664 123"})")));
        s.fillNew();
        s.clickSave();
        QTRY_VERIFY(s.dialog());
        QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(s.rig.count(POST, kEditorCustomersPath), 1);
        QTRY_VERIFY(s.key<QPushButton>("customer-edit-save")->isEnabled());
        QCOMPARE(s.duplicateListLoads(), 1);
        QTRY_VERIFY(s.snackShown());
        // Compares in both directions: the note about an open outcome must appear after a lost
        // answer and must not appear after a refusal.
        QCOMPARE(s.snackShown()->message == unknownOutcomeNote(), repeated);
        if (editedSince)
            s.type("phone", "0664 123");

        // The lost create did store the customer.
        QJsonObject stored = first;
        stored.insert("id", 42);
        // The list now holds a second match with the same name and address. A new duplicate check
        // would find it, so the missing dialog and the unchanged count of 1 show that neither a
        // repeat nor a new create asks again.
        s.serveDuplicateList(QJsonArray{first, stored});
        s.clickSave();
        QTRY_VERIFY(s.result->has_value());
        QVERIFY(!s.dialog());
        QCOMPARE(s.duplicateListLoads(), 1);
        const auto posts = s.rig.service.requests(POST, kEditorCustomersPath);
        QCOMPARE(posts.size(), 2);
        QVERIFY(posts.at(0).header("Idempotency-Key").startsWith("customer-create-"));
        // The key is how a service can recognise a repeated create. It must be equal after an open
        // outcome and different after a refusal, where the next press is a new request.
        QCOMPARE(posts.at(1).header("Idempotency-Key") == posts.at(0).header("Idempotency-Key"), repeated);
        if (repeated)
            QCOMPARE(posts.at(1).body, posts.at(0).body);
        // In the edited row the repeated body still equals the first one and so lacks the phone
        // number. That follows in a single PUT to id 43; without edits there is no PUT.
        QCOMPARE(s.rig.count(PUT, kEditorCustomersPath + "/43"), editedSince ? 1 : 0);
        if (editedSince) {
            const QJsonObject change =
                s.rig.service.requests(PUT, kEditorCustomersPath + "/43").first().json().toObject();
            QCOMPARE(change.value("phone").toString(), QStringLiteral("0664 123"));
        }
    }

    // Choosing the existing customer in the question leaves the half-filled new one open
    // underneath and creates nothing.
    void duplicateOpensTheExistingCustomer()
    {
        EditorRig s;
        s.serveDuplicateList(QJsonArray{json(R"({"id":5,"lastName":"Maier","addressLine":"Hauptstraße 1",)"
                                             R"("postalCode":"1010","city":"Wien"})")});
        // The full customer for the second editor, under the id the duplicate list names.
        s.rig.service.on(GET, kEditorCustomersPath + "/5",
                         StandInService::json(
                             json(R"({"id":5,"lastName":"Maier","displayName":"Maier",)"
                                  R"("addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien"})")));
        s.open(QSize(1280, 900));
        s.fillNew();
        s.clickSave();
        QTRY_VERIFY(s.dialog());
        QTest::mouseClick(s.dialog()->findChild<QPushButton *>("customer-duplicate-edit-existing"),
                          Qt::LeftButton);
        // Depth 1 is the empty first page, 2 the new customer and 3 the existing one. The name
        // "Maier" then proves that the top page holds the stored customer, not the typed "Huber".
        QTRY_COMPARE(s.navigator->depth(), 3);
        auto *second = qobject_cast<CustomerEditorPage *>(s.navigator->currentPage());
        QVERIFY(second && second->isEditing());
        QCOMPARE(second->currentFormValues().value("lastName").toString(), QStringLiteral("Maier"));
        QCOMPARE(s.rig.count(POST, kEditorCustomersPath), 0);
        // Back on the new customer's page with its input.
        QTest::keyClick(second, Qt::Key_Escape);
        // The second page has no changes, so Escape closes it without a question, and the depth
        // goes from 3 to 2.
        QTRY_COMPARE(s.navigator->depth(), 2);
        QCOMPARE(s.navigator->currentPage(), s.page);
        QCOMPARE(s.page->currentFormValues().value("lastName").toString(), QStringLiteral("Huber"));
    }

    // Each row pairs an answer with the tone and the lines the result box must show. The tone is
    // carried as an int, and vatCheck() casts the box's tone for the comparison.
    void vatCheck_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QStringList>("lines");
        // The address arrives as one string with a line break, which the box shows as a comma:
        // "Musterstraße 1, 1010 Wien".
        QTest::newRow("valid")
            << 200
            << json(R"({"valid":true,"name":"Alpen GmbH","address":"Musterstraße 1\n1010 Wien",)"
                    R"("countryCode":"AT"})")
            << int(VatIdResultBox::Tone::success)
            << QStringList{"Gültig laut EU-Register", "Alpen GmbH", "Musterstraße 1, 1010 Wien"};
        // The register answered that the number does not exist, so this is an error. The rows with
        // an unreachable register say nothing about the number and are warnings.
        QTest::newRow("invalid") << 200 << json(R"({"valid":false,"userError":"INVALID_INPUT"})")
                                 << int(VatIdResultBox::Tone::error)
                                 << QStringList{"Ungültig – im EU-Register nicht gefunden."};
        QTest::newRow("register unavailable")
            << 200 << json(R"({"valid":false,"userError":"MS_UNAVAILABLE"})")
            << int(VatIdResultBox::Tone::warning)
            << QStringList{"VIES derzeit nicht erreichbar. Bitte später erneut versuchen."};
        QTest::newRow("service unavailable with its message")
            << 200
            << json(R"({"valid":false,"userError":"service_unavailable","message":"Wartung bis 14 Uhr."})")
            << int(VatIdResultBox::Tone::warning) << QStringList{"Wartung bis 14 Uhr."};
        // A sentence that tells the user nothing is replaced by the standard text, while the
        // readable messages of the rows before and after are shown as they are.
        QTest::newRow("gateway with generic message")
            << 502 << json(R"({"message":"Anfrage fehlgeschlagen."})") << int(VatIdResultBox::Tone::warning)
            << QStringList{"VIES derzeit nicht erreichbar. Bitte später erneut versuchen."};
        QTest::newRow("refused with its message")
            << 400 << json(R"({"message":"Ländercode fehlt."})") << int(VatIdResultBox::Tone::warning)
            << QStringList{"Ländercode fehlt."};
        // A message that is an HTML page must not reach the box. The last row has a blank in front
        // of its tag, so looking at the first character alone would miss it.
        QTest::newRow("gateway page")
            << 504 << json(R"({"message":"<html><body><h1>504 Gateway Time-out</h1></body></html>"})")
            << int(VatIdResultBox::Tone::warning)
            << QStringList{"VIES derzeit nicht erreichbar. Bitte später erneut versuchen."};
        QTest::newRow("service unavailable with a page")
            << 200 << json(R"({"valid":false,"userError":"SERVICE_UNAVAILABLE","message":" <p>Wartung</p>"})")
            << int(VatIdResultBox::Tone::warning)
            << QStringList{"VIES derzeit nicht erreichbar. Bitte später erneut versuchen."};
    }

    void vatCheck()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(int, tone);
        QFETCH(QStringList, lines);
        EditorRig s;
        s.open(QSize(1280, 900));
        s.rig.service.on(POST, kVies,
                         status == 200 ? StandInService::json(answer)
                                       : StandInService::error(status, answer));
        // Typed before the check so that the answer meets a filled name field, which it must not
        // overwrite on its own.
        s.type("businessName", "Meine Firma");
        // The typed "u 1234 5678" is shown as "U 1234 5678" with its blanks. For the request the
        // blanks go and the country stands apart: AT and U12345678.
        s.type("uidNumber", "u 1234 5678");
        QTest::mouseClick(s.page->vatIdField()->checkButton(), Qt::LeftButton);
        QTRY_VERIFY(s.page->vatIdField()->resultBox());
        VatIdResultBox *box = s.page->vatIdField()->resultBox();
        QCOMPARE(int(box->tone()), tone);
        QCOMPARE(box->lines(), lines);
        QCOMPARE(s.rig.service.requests(POST, kVies).first().json().toObject(),
                 json(R"({"countryCode":"AT","vatNumber":"U12345678"})"));
        QCOMPARE(s.page->vatIdField()->text(), QStringLiteral("U 1234 5678"));
        // Without a confirmed number there is nothing to take over: no button, and the address
        // stays empty. The rest of the test is for the valid row.
        if (box->tone() != VatIdResultBox::Tone::success) {
            QVERIFY(!box->applyButton());
            QCOMPARE(s.field("addressLine")->text(), QString());
            return;
        }
        // The blank address was filled at once; the typed business name stays until taken over.
        QCOMPARE(s.field("addressLine")->text(), QStringLiteral("Musterstraße 1"));
        // The answer's address is split at its line break: the street goes to the address line,
        // and the town from the second line ends up here.
        QCOMPARE(s.field("city")->text(), QStringLiteral("Wien"));
        QCOMPARE(s.field("businessName")->text(), QStringLiteral("Meine Firma"));
        QVERIFY(box->applyButton());
        saveScreenshot(s.window.get(), "customer-editor-vat-1280");
        QTest::mouseClick(box->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(s.field("businessName")->text(), QStringLiteral("Alpen GmbH"));
        // The box is fetched anew because the page may have rebuilt it. It stays visible, but its
        // button goes once no difference is left to take over.
        QTRY_VERIFY(s.page->vatIdField()->resultBox() && !s.page->vatIdField()->resultBox()->applyButton());
    }

    // An answer belongs to the number it was asked for. Here the number changes while the answer
    // is held back, so the answer must fill nothing when it finally arrives.
    void staleVatAnswerIsDropped()
    {
        EditorRig s;
        s.open(QSize(1280, 900));
        s.rig.service.on(POST, kVies,
                         StandInService::json(json(R"({"valid":true,"name":"Alt GmbH"})")).held());
        s.type("uidNumber", "ATU12345678");
        auto *button = s.page->vatIdField()->checkButton();
        QTest::mouseClick(button, Qt::LeftButton);
        // Waits until the service has the request; otherwise the number could change before
        // anything was asked, and no late answer would exist.
        QTRY_COMPARE(s.rig.count(POST, kVies), 1);
        QVERIFY(!button->isEnabled());
        // The number is now "ATU123456789", a different one, so the button is free again at once
        // and does not wait for the running request.
        s.type("uidNumber", "9");
        QVERIFY(button->isEnabled());
        s.rig.service.release();
        // Leaves the released answer time to arrive. That nothing appears cannot be polled for,
        // since it is already true at the start.
        QTest::qWait(100);
        QVERIFY(!s.page->vatIdField()->resultBox());
        QCOMPARE(s.field("businessName")->text(), QString());
        // Typing the old number again does not bring the answer back.
        QTest::keyClick(s.page->vatIdField()->textField()->lineEdit(), Qt::Key_Backspace);
        QVERIFY(!s.page->vatIdField()->resultBox());
    }

    // Two numbers that cannot be checked. The Swiss prefix gets the note about EU numbers; plain
    // digits name no country and get no note. The button stays disabled for both.
    void vatNotes()
    {
        EditorRig s;
        s.open(QSize(1280, 900));
        VatIdCheckField *vat = s.page->vatIdField();
        s.type("uidNumber", "CHE-123.456.789");
        QVERIFY(vat->noteLabel()->isVisible());
        QCOMPARE(vat->noteLabel()->text(), QStringLiteral("Nur EU-UID-Nummern sind prüfbar."));
        QVERIFY(!vat->checkButton()->isEnabled());
        s.clear("uidNumber");
        s.type("uidNumber", "123456789");
        QVERIFY(!vat->noteLabel()->isVisible());
        QVERIFY(!vat->checkButton()->isEnabled());
    }

    void draftIsKeptAndRestored()
    {
        EditorRig s;
        s.open(QSize(1280, 900));
        s.type("firstName", "Eva");
        QTRY_VERIFY(s.storedDraft());
        s.clear("firstName");
        // An emptied form removes the draft instead of storing an empty one, so a later page has
        // nothing to restore.
        QTRY_VERIFY(!s.storedDraft());

        // Input of the last moments before the page closes is written too.
        s.type("lastName", "Huber");
        s.type("postalCode", "1010");
        // Escape comes right after typing, before a delayed write need have run. A new customer's
        // page closes without a question, since the draft keeps the input.
        QTest::keyClick(s.page, Qt::Key_Escape);
        QTRY_COMPARE(s.navigator->depth(), 1);
        const QJsonObject form = json(*s.storedDraft()).value("form").toObject();
        QCOMPARE(form.value("lastName").toString(), QStringLiteral("Huber"));
        QCOMPARE(form.value("companyId").toInt(), 1);
        QVERIFY(form.value("gender").isNull());

        // A second page on the same controller finds the draft. It fills the form and says so in a
        // notice, as the user did not type these values now.
        auto *again = new CustomerEditorPage(*s.rig.controller);
        s.navigator->push(again);
        QTRY_VERIFY(again->draftReady());
        QCOMPARE(again->currentFormValues().value("lastName").toString(), QStringLiteral("Huber"));
        QCOMPARE(again->currentFormValues().value("city").toString(), QStringLiteral("Wien"));
        QTRY_VERIFY(s.snackShown());
        QCOMPARE(s.snackShown()->message, QStringLiteral("Kundenentwurf wiederhergestellt."));
    }

    void defaultCountryDraftRestoresSilently()
    {
        EditorRig s;
        // Does not use open(), because the draft has to be in the store before the page is built
        // and reads it.
        s.rig.signIn();
        await(AppDraftStore::write(*s.rig.controller, AppDraftKind::customer,
                                   R"({"form":{"country":"Österreich","gender":null}})"));
        s.showPage(new QWidget(), QSize(1280, 900));
        auto *page = new CustomerEditorPage(*s.rig.controller);
        s.navigator->push(page);
        QTRY_VERIFY(page->draftReady());
        // Time for a notice to show up by mistake. A draft with nothing but the default country
        // equals an untouched form, so announcing it would only puzzle the user.
        QTest::qWait(50);
        QVERIFY(!s.snackShown());

        // A draft that cannot be parsed must not keep the page from becoming ready, and it is
        // removed so that later pages do not meet it again.
        await(AppDraftStore::write(*s.rig.controller, AppDraftKind::customer, "no json"));
        auto *broken = new CustomerEditorPage(*s.rig.controller);
        s.navigator->push(broken);
        QTRY_VERIFY(broken->draftReady());
        QVERIFY(!s.storedDraft());
    }

    void leavingWithChangesAsks_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("escape") << "escape";
        QTest::newRow("mouse back button") << "mouse back";
    }

    // Both ways of leaving end in the same question. Cancelling keeps the page at depth 2;
    // discarding closes it, and the caller gets an ended push with an invalid variant, so no
    // customer is taken as saved.
    void leavingWithChangesAsks()
    {
        QFETCH(QString, way);
        EditorRig s;
        s.open(QSize(1280, 900), existing());
        s.type("city", "x");
        if (way == QLatin1String("escape"))
            QTest::keyClick(s.page, Qt::Key_Escape);
        else
            QTest::mousePress(s.page, Qt::BackButton);
        QTRY_VERIFY(s.dialog());
        QCOMPARE(s.dialog()->confirmButton()->text(), QStringLiteral("Verwerfen"));
        QTest::mouseClick(s.dialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        QCOMPARE(s.navigator->depth(), 2);
        QTest::keyClick(s.page, Qt::Key_Escape);
        QTRY_VERIFY(s.dialog());
        QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(s.navigator->depth(), 1);
        QTRY_VERIFY(s.result->has_value());
        QVERIFY(!(*s.result)->isValid());
    }

    // What a link from outside asks the page before it replaces the stack.
    void leaveQuestionAsksAboutChanges()
    {
        EditorRig s;
        s.open(QSize(1280, 900), existing());
        auto *guard = s.page->findChild<PageCloseGuard *>();
        QVERIFY(guard);
        QVERIFY(await(guard->confirmLeave())); // nothing changed yet
        s.type("city", "x");
        std::optional<bool> answer;
        // With a change the guard waits for the user, so awaiting it directly would block before
        // the click below. The coroutine runs beside the test instead. Its captured reference
        // stays valid because both the lambda and the answer live to the end of this function.
        auto ask = [&answer](PageCloseGuard *asked) -> QCoro::Task<void> {
            answer = co_await asked->confirmLeave();
        };
        ask(guard);
        QTRY_VERIFY(s.dialog());
        QTest::mouseClick(s.dialog()->cancelButton(), Qt::LeftButton);
        // The optional separates "not answered yet" from the answer "no", which a plain bool could
        // not do.
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!*answer);
        QCOMPARE(s.navigator->currentPage(), s.page);
        QCOMPARE(s.field("city")->text(), QStringLiteral("Linzx"));
    }

    // Pairs a field with the card that holds it, one row for each of three cards, so the expected
    // scroll position differs between rows.
    void handsetPointsAtTheFailingCard_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("card");
        QTest::newRow("e-mail") << "email"
                                << "customer-card-contact";
        QTest::newRow("address line") << "addressLine"
                                      << "customer-card-address";
        QTest::newRow("last name") << "lastName"
                                   << "customer-card-name";
    }

    void handsetPointsAtTheFailingCard()
    {
        QFETCH(QString, broken);
        QFETCH(QString, card);
        EditorRig s;
        // A low window, so that the form is taller than the view and has to scroll.
        s.open(QSize(390, 640));
        QVERIFY(s.page->isHandsetLook());
        // Starts from valid input and then breaks one field, so exactly one card can be the
        // target. "eva@example" fails because its domain has no ending.
        s.fillNew();
        if (broken == "email")
            s.type("email", "eva@example");
        else
            s.clear(broken);
        auto *scroll = s.key<QScrollArea>("customer-edit-scroll");
        // Scrolls to the very end first, so that a page that does not move on a failed save is
        // noticed.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        s.clickSave();
        QWidget *target = s.key<QWidget>(card);
        // Measured against the scrolled content, not the window, so the value does not depend on
        // the current scroll position.
        const int top = target->mapTo(scroll->widget(), QPoint(0, 0)).y();
        // The card's top should sit 2 percent of the view's height below the upper edge, within
        // the scroll range. With a view of 600 and a top at 300 that is 300 - 12 = 288; with a top
        // at 5 the result would be -7 and becomes 0.
        QCOMPARE(scroll->verticalScrollBar()->value(),
                 std::min(scroll->verticalScrollBar()->maximum(),
                          std::max(0, top - int(scroll->viewport()->height() * 0.02))));
        QCOMPARE(s.duplicateListLoads(), 0);
    }

    // Walks through the narrow and wide layouts for pictures. Each rig has its own window and
    // service, so the three can exist side by side.
    void screenshots()
    {
        EditorRig s;
        s.open(QSize(390, 844));
        s.rig.service.on(POST, kVies,
                         StandInService::json(json(
                             R"({"valid":true,"name":"Alpen GmbH","address":"Musterstraße 1\n1010 Wien"})")));
        saveScreenshot(s.window.get(), "customer-editor-new-390");
        s.type("uidNumber", "ATU12345678");
        QTest::mouseClick(s.page->vatIdField()->checkButton(), Qt::LeftButton);
        QTRY_VERIFY(s.page->vatIdField()->resultBox());
        // The result box can lie below the visible part on a narrow screen, so it is scrolled into
        // view before the picture is taken.
        s.key<QScrollArea>("customer-edit-scroll")->ensureWidgetVisible(s.page->vatIdField()->resultBox());
        saveScreenshot(s.window.get(), "customer-editor-vat-390");

        EditorRig edit;
        edit.open(QSize(1280, 900), existing());
        edit.type("city", "x");
        QTest::qWait(20); // the new status badge shows through a queued call
        saveScreenshot(edit.window.get(), "customer-editor-edit-1280");
        EditorRig handsetEdit;
        handsetEdit.open(QSize(390, 844), existing());
        saveScreenshot(handsetEdit.window.get(), "customer-editor-edit-390");
    }
};

// Creates the application object and runs the tests. The moc file is included after the class
// because a Q_OBJECT class declared in a source file needs its generated code in the same
// translation unit.
QTEST_MAIN(CustomerEditorTest)
#include "tst_customer_editor.moc"

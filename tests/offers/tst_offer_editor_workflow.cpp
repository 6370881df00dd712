#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "documents/document_editor_layout.h"
#include "documents/document_email_dialog.h"
#include "documents/document_line_list.h"
#include "documents/document_recipient_form.h"
#include "documents/invoice_line_editor.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/mobile_editor_section.h"
#include "kit/page_directory.h"
#include "kit/snack_messenger.h"
#include "kit/suggestion_fields.h"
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
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kWfGet = QStringLiteral("GET");
const QString kWfPost = QStringLiteral("POST");
const QString kWfPut = QStringLiteral("PUT");
const QString kWfOffers = QStringLiteral("/api/offers");

// A stored draft offer as the service answers it, with the actions it lists.
QJsonObject storedOffer(const QJsonArray &allowed, int version = 3)
{
    // Adjacent raw strings form one JSON text, so the comma between two fields sits at the end of
    // a piece. The amounts agree: one unit at 100 with 20 % tax gives the gross amount of 120.
    QJsonObject offer = json(
        R"({"id":51,"companyId":1,"status":"DRAFT","offerNumber":"AN-2026-0051","customerName":"Huber KG",)"
        R"("customerEmail":"office@huber.at","customerAddressLine":"Gasse 2","customerPostalCode":"4020",)"
        R"("customerCity":"Linz","currency":"EUR","grossAmount":120,"bindingType":"NON_BINDING",)"
        R"("lines":[{"id":5,"position":1,"description":"Wartung","quantity":1,"unitPrice":100,)"
        R"("taxRatePercent":20,"unitType":"FLAT"}]})");
    // The dates move with the current day, so the offer stays inside its two weeks of validity
    // whenever the tests run.
    offer.insert("offerDate", QDate::currentDate().toString(Qt::ISODate));
    offer.insert("validUntil", QDate::currentDate().addDays(14).toString(Qt::ISODate));
    // Tests look for this number again in the bodies of the save and finalise requests.
    offer.insert("version", version);
    // An empty list leaves the key out altogether, which is not the same as sending an empty
    // array. The "no list" row depends on this.
    if (!allowed.isEmpty())
        offer.insert("allowedActions", allowed);
    return offer;
}

// The visible widget of that name in the window, or none.
QWidget *offerWorkflowShown(QWidget *window, const QString &name)
{
    // Pages lower in the stack can hold widgets of the same name, so the first match is not
    // enough; a widget below a hidden parent does not count as visible.
    for (QWidget *widget : window->findChildren<QWidget *>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

struct OfferWorkflowRig : DocumentEditorRig<OfferEditorPage>
{
    OfferWorkflowRig()
    {
        // These answers are in place before a test opens the editor, so its first loads find one
        // company, no custom units and no customers. Tests add further answers before open(), or
        // replace one later on.
        rig.serveCompanies(QJsonArray{json(R"({"id":1,"name":"Tischlerei Holz"})")});
        rig.service.on(kWfGet, QStringLiteral("/api/custom-units"), StandInService::json(test::page({})));
        rig.service.on(kWfGet, QStringLiteral("/api/customers"), StandInService::json(test::page({})));
    }

    // The default start opens a new offer; a start with a document opens that stored offer.
    void open(OfferEditorStart start = {}) { openEditor(start); }

    void openSection(MobileEditorSection *section) const
    {
        // An open section needs no click, so the helper can be called whatever state the section
        // is in.
        if (section->isExpanded())
            return;
        auto *header = section->findChild<QWidget *>(QStringLiteral("mobile-editor-section-header"));
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(40, header->height() / 2));
        // QTRY_VERIFY leaves the function with a plain return when it fails, so helpers that use
        // it have to return void.
        QTRY_VERIFY(section->isExpanded());
    }

    // A typed private recipient and one line.
    void fillNewOffer()
    {
        DocumentRecipientForm *form = page->recipientForm();
        type(form->firstNameField()->lineEdit(), QStringLiteral("Eva"));
        type(form->lastNameField()->lineEdit(), QStringLiteral("Huber"));
        type(form->addressField()->lineEdit(), QStringLiteral("Hauptstrasse 1"));
        type(form->postalCodeField()->lineEdit(), QStringLiteral("1010"));
        // Nothing types the city: the form fills it in from the postal code, and the wait makes
        // sure it is there before the test goes on.
        QTRY_VERIFY(!form->cityField()->text().isEmpty());
        openSection(page->linesSection());
        // A new offer already has one line, so editor 0 exists without pressing add.
        InvoiceLineEditor *line = page->lineList()->lines()->editor(0);
        type(line->descriptionEdit(), QStringLiteral("Wartung"));
        // The quantity and tax rate stay at their defaults, 1 and 20 %. The create test relies on
        // that when it expects net 100 and tax 20.
        type(line->unitPriceEdit(), QStringLiteral("100"));
    }

    void confirm() const
    {
        ConfirmDialog *dialog = nullptr;
        // The assignment sits inside the polled condition, so the lookup is repeated until the
        // dialog exists and is visible. A lookup before the macro could run too early and keep its
        // null.
        QTRY_VERIFY((dialog = window->findChild<ConfirmDialog *>()) && dialog->isVisible());
        QPushButton *yes = dialog->findChild<QPushButton *>(QStringLiteral("confirm-dialog-confirm"));
        QVERIFY(yes);
        // Nothing is awaited after the click; the caller waits for the request or snack that
        // follows from it.
        QTest::mouseClick(yes, Qt::LeftButton);
    }
};

} // namespace

// Test slots build a rig of their own, so recorded requests, snacks and stack entries do not carry
// over from one test to the next.
class OfferEditorWorkflowTest : public QObject
{
    Q_OBJECT

private slots:
    // Which commands the bar offers follows the service's list of allowed actions.
    void commandsFollowTheAllowedActions_data()
    {
        QTest::addColumn<QJsonArray>("allowed");
        QTest::addColumn<QStringList>("shown");
        // Without a list from the service, saving and reviewing are offered, but finalising and
        // sending are not.
        QTest::newRow("no list") << QJsonArray() << QStringList{"saveDraft", "review"};
        // EMAIL_PREPARE is enough for the send command here, although SEND is missing from the
        // list.
        QTest::newRow("draft") << QJsonArray{"EDIT", "FINALIZE", "EMAIL_PREPARE"}
                               << QStringList{"saveDraft", "review", "finalize", "send"};
        // Without EDIT there is no saveDraft, and without FINALIZE no finalize; review is expected
        // in all four rows.
        QTest::newRow("finalised") << QJsonArray{"SEND", "EMAIL_PREPARE", "UNLOCK"}
                                   << QStringList{"review", "send"};
        QTest::newRow("accepted") << QJsonArray{"VIEW_PDF"} << QStringList{"review"};
    }

    void commandsFollowTheAllowedActions()
    {
        QFETCH(QJsonArray, allowed);
        QFETCH(QStringList, shown);
        OfferWorkflowRig rig;
        OfferEditorStart start;
        start.document = storedOffer(allowed);
        rig.open(start);
        // Review is expected in every row, so its presence shows that the bar has been built.
        // Without this wait a missing command could just mean the bar is not there yet.
        QTRY_VERIFY(rig.command("review"));
        // Runs over the four known commands rather than over the shown ones, so a command that
        // should be absent is checked too.
        for (const QString &name : QStringList{"saveDraft", "review", "finalize", "send"})
            QCOMPARE(rig.command(name) != nullptr, shown.contains(name));
    }

    // The first answer is lost after the service stored the offer: the retry carries the same
    // key and body; a core reload that fails afterwards neither reports a failure nor posts again.
    void createIsRetriedUnderItsKey()
    {
        OfferWorkflowRig rig;
        // The typed recipient is stored as a customer before the offer. The id 12 from this answer
        // has to turn up as customerId in the offer's body.
        rig.rig.service.on(kWfPost, QStringLiteral("/api/customers"),
                           StandInService::json(
                               json(R"({"id":12,"firstName":"Eva","lastName":"Huber",)"
                                    R"("addressLine":"Hauptstrasse 1","postalCode":"1010","city":"Wien"})")));
        // The answers are used in order: the first post gets no answer, the second gets 201.
        rig.rig.service.onSequence(
            kWfPost, kWfOffers,
            {StandInService::dropped(),
             StandInService::json(storedOffer({"EDIT", "FINALIZE", "EMAIL_PREPARE"}, 1), 201)});
        rig.open();
        rig.fillNewOffer();
        QTRY_VERIFY(rig.page->hasUnsavedChanges());

        rig.press("saveDraft");
        QTRY_COMPARE(rig.rig.service.count(kWfPost, kWfOffers), 1);
        // The command being enabled again marks the end of the lost attempt; a second press before
        // that could go nowhere. The null check comes first because the command may be missing for
        // a moment.
        QTRY_VERIFY(rig.command("saveDraft") && rig.command("saveDraft")->isEnabled());
        // After a lost answer the editor still holds a new offer with its input, since it cannot
        // know that the service stored anything.
        QVERIFY(!rig.page->isPersisted());
        QCOMPARE(rig.page->recipientForm()->lastNameField()->text(), QStringLiteral("Huber"));

        // The core data cannot be reloaded after the create.
        rig.rig.service.on(kWfGet, QStringLiteral("/api/companies"), StandInService::error(500));
        // The first attempt may have reported its failure. Remembering the snacks so far lets the
        // later check look at those of the retry alone.
        const QStringList before = rig.snacks;
        rig.press("saveDraft");
        QTRY_VERIFY(rig.said(QStringLiteral("Entwurf wurde gespeichert.")));
        const auto posts = rig.rig.service.requests(kWfPost, kWfOffers);
        QCOMPARE(posts.size(), 2);
        // The first key is the reference: the retry must repeat it, not make a new one, or the
        // service could not tell the retry from a second offer.
        const QByteArray key = posts.at(0).header("Idempotency-Key");
        QVERIFY(key.startsWith("offer-create-"));
        QCOMPARE(posts.at(1).header("Idempotency-Key"), key);
        QCOMPARE(posts.at(1).json(), posts.at(0).json());
        const QJsonObject body = posts.at(1).json().toObject();
        QCOMPARE(body.value("status").toString(), QStringLiteral("DRAFT"));
        QCOMPARE(body.value("customerId").toInt(), 12);
        // One unit at 100 and 20 % tax: net 100, tax 20.
        QCOMPARE(body.value("netAmount").toDouble(), 100.0);
        QCOMPARE(body.value("taxAmount").toDouble(), 20.0);
        // isNull() is false for a missing key, so this proves that the open fields are sent as
        // explicit nulls. The version, in contrast, is left out, since a new offer has none.
        QVERIFY(body.value("validUntil").isNull());
        QVERIFY(body.value("notes").isNull());
        QVERIFY(!body.contains("version"));
        // The created offer continues on its detail page; nothing was reported as failed.
        QTRY_VERIFY(!rig.page);
        // Failure texts are recognised by the word "nicht"; mid() skips the snacks from before the
        // retry.
        QCOMPARE(rig.snacks.mid(before.size()).filter(QStringLiteral("nicht")).size(), 0);
        // A request that must not come cannot be polled for, so the test gives it a fixed time to
        // appear and then counts again.
        QTest::qWait(100);
        QCOMPARE(rig.rig.service.count(kWfPost, kWfOffers), 2);
    }

    // The created offer's detail page takes the editor's own place: a page opened over the
    // editor while the create ran stays on top, whether the editor moves on after a save or
    // after a reload that ends a conflict.
    void savedEditorReplacesOnlyItself_data()
    {
        QTest::addColumn<bool>("afterConflict");
        QTest::newRow("created") << false;
        QTest::newRow("reloaded after a conflict") << true;
    }

    void savedEditorReplacesOnlyItself()
    {
        QFETCH(bool, afterConflict);
        OfferWorkflowRig rig;
        // The answer is held back until release(), which leaves time to open another page while
        // the request is still running. Both branches use it: for the create, or for the reload
        // after the conflict.
        StandInService::Answer held = StandInService::json(storedOffer({"EDIT", "FINALIZE"}, 1), 201);
        held.held();
        if (afterConflict) {
            // The rejected save brings up the conflict, and the reload button then asks for the
            // offer, whose answer is held.
            rig.rig.service.on(kWfPut, kWfOffers + "/51",
                               StandInService::error(409, QJsonObject{{"message", "Veraltet"}}));
            rig.rig.service.on(kWfGet, kWfOffers + "/51", held);
            OfferEditorStart start;
            start.document = storedOffer({"EDIT", "FINALIZE", "EMAIL_PREPARE"}, 7);
            rig.open(start);
            rig.type(rig.page->recipientForm()->customerNameField()->lineEdit(), QStringLiteral("Huber OG"));
            rig.press("saveDraft");
            QTRY_VERIFY(rig.page->saveConflict());
            auto *banner = rig.page->findChild<DocumentConflictBanner *>();
            QVERIFY(banner);
            QTest::mouseClick(banner->reloadButton(), Qt::LeftButton);
        } else {
            rig.rig.service.on(
                kWfPost, QStringLiteral("/api/customers"),
                StandInService::json(json(R"({"id":12,"firstName":"Eva","lastName":"Huber"})")));
            rig.rig.service.on(kWfPost, kWfOffers, held);
            rig.open();
            rig.fillNewOffer();
            rig.press("saveDraft");
        }
        // Wait until the request is really waiting at the service. Opening the page earlier would
        // not test a change of pages during a running request.
        QTRY_COMPARE(rig.rig.service.heldCount(), 1);
        QWidget *above = rig.openPageOver();
        rig.rig.service.release();

        // The editor's place below holds its successor; the page above stays shown.
        QTRY_VERIFY(!rig.page);
        QCOMPARE(rig.navigator->currentPage(), above);
        // Index 1 is the editor's old place: one page lies below it and the page opened over it
        // lies above.
        QWidget *successor = rig.navigator->pageAt(1);
        // A create leads to the detail page, a reload to a fresh editor. It cannot be the old one,
        // because rig.page has already become null.
        if (afterConflict)
            QVERIFY(qobject_cast<OfferEditorPage *>(successor));
        else
            QCOMPARE(successor->objectName(), QStringLiteral("offer-detail-page"));
        // Still three entries, so the successor took over the editor's entry instead of adding
        // one.
        QCOMPARE(rig.navigator->depth(), 3);
    }

    // An editor a link opened sits inside the link's page, no stack entry of its own: the saved
    // offer's page opens above it instead of being thrown away.
    void savedEditorInsideALinksPageOpensTheOfferAbove()
    {
        OfferWorkflowRig rig;
        rig.rig.service.on(kWfPost, QStringLiteral("/api/customers"),
                           StandInService::json(json(R"({"id":12,"firstName":"Eva","lastName":"Huber"})")));
        rig.rig.service.on(kWfPost, kWfOffers, StandInService::json(storedOffer({"EDIT", "FINALIZE"}, 1), 201));
        rig.rig.signIn();
        rig.showWindow();
        // open() is not used here, because the editor must sit inside a holder page rather than be
        // a stack entry itself.
        auto *holder = new QWidget();
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        auto *editor = new OfferEditorPage(*rig.rig.controller, OfferEditorStart{});
        column->addWidget(editor);
        rig.push(holder);
        // Set by hand, because fillNewOffer() works on rig.page.
        rig.page = editor;
        QTRY_VERIFY(editor->isVisible());
        rig.fillNewOffer();
        rig.press("saveDraft");
        QTRY_COMPARE(rig.navigator->currentPage()->objectName(), QStringLiteral("offer-detail-page"));
        // The holder keeps index 1 and the detail page is added above it, which makes three.
        QCOMPARE(rig.navigator->depth(), 3);
        QCOMPARE(rig.navigator->pageAt(1), holder);
    }

    // A save names the version it was edited from; a stale one shows the banner and keeps
    // what was typed, without a snack.
    void saveConflictKeepsTheInput()
    {
        OfferWorkflowRig rig;
        rig.rig.service.on(kWfPut, kWfOffers + "/51",
                           StandInService::error(409, QJsonObject{{"message", "Veraltet"}}));
        OfferEditorStart start;
        // Version 7 differs from the default 3 of storedOffer(), so a match in the request can
        // only come from the loaded document.
        start.document = storedOffer({"EDIT", "FINALIZE", "EMAIL_PREPARE"}, 7);
        rig.open(start);
        // The stored offer comes in complete.
        QVERIFY(rig.page->isOfferSectionComplete());
        QVERIFY(rig.page->isCustomerSectionComplete());
        QVERIFY(rig.page->isPositionsSectionComplete());
        rig.type(rig.page->recipientForm()->customerNameField()->lineEdit(),
                 QStringLiteral("Huber und Partner KG"));
        rig.press("saveDraft");
        // Prints the snacks if no conflict shows up, so a save that failed for another reason
        // names itself in the test log.
        QTRY_VERIFY2(rig.page->saveConflict(), qPrintable(rig.snacks.join(" | ")));
        const auto puts = rig.rig.service.requests(kWfPut, kWfOffers + "/51");
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.at(0).json().toObject().value("version").toInt(), 7);
        QCOMPARE(puts.at(0).json().toObject().value("status").toString(), QStringLiteral("DRAFT"));
        QVERIFY(rig.page->findChild<DocumentConflictBanner *>());
        QCOMPARE(rig.page->recipientForm()->customerNameField()->text(),
                 QStringLiteral("Huber und Partner KG"));
        // The rejected text still counts as unsaved, so it can be saved again or the user warned
        // about losing it.
        QVERIFY(rig.page->hasUnsavedChanges());
        // Leaves time for a late snack before checking that none came, neither here nor earlier in
        // the test.
        QTest::qWait(50);
        QVERIFY(rig.snacks.isEmpty());
    }

    // Finalising asks for a fresh review; a lost answer is retried under the same key.
    void finaliseIsRetriedUnderItsKey()
    {
        OfferWorkflowRig rig;
        QJsonObject finalized = storedOffer({"SEND", "EMAIL_PREPARE", "UNLOCK"}, 4);
        finalized.insert("locked", true);
        // The first finalise request loses its answer, the second returns the locked offer.
        rig.rig.service.onSequence(kWfPost, kWfOffers + "/51/finalize",
                                   {StandInService::dropped(), StandInService::json(finalized)});
        OfferEditorStart start;
        start.document = storedOffer({"EDIT", "FINALIZE", "EMAIL_PREPARE"}, 3);
        rig.open(start);
        // Without a finished review the press ends in a hint, with no dialog to confirm. That it
        // posts nothing shows later, when the first confirmed press brings the count to exactly 1.
        rig.press("finalize");
        QTRY_VERIFY(rig.said(QStringLiteral("Prüfe das Angebot vor dem Finalisieren.")));
        rig.press("review");
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);

        rig.press("finalize");
        rig.confirm();
        QTRY_COMPARE(rig.rig.service.count(kWfPost, kWfOffers + "/51/finalize"), 1);
        // As with the create, the retry waits until the command can be pressed again.
        QTRY_VERIFY(rig.command("finalize") && rig.command("finalize")->isEnabled());
        // The lost answer does not use up the review: the retry needs no new one, but it does ask
        // for confirmation again.
        rig.press("finalize");
        rig.confirm();
        QTRY_VERIFY(rig.said(QStringLiteral("Angebot wurde finalisiert.")));
        const auto posts = rig.rig.service.requests(kWfPost, kWfOffers + "/51/finalize");
        QCOMPARE(posts.size(), 2);
        // The key names the offer, so finalising another offer cannot share it.
        QVERIFY(posts.at(0).header("Idempotency-Key").startsWith("offer-51-finalize-"));
        QCOMPARE(posts.at(1).header("Idempotency-Key"), posts.at(0).header("Idempotency-Key"));
        // The whole body is compared: the version the offer was opened with, and nothing else.
        QCOMPARE(posts.at(0).json().toObject(), QJsonObject({{"version", 3}}));
        // Locked now: the editor gives way to the offer's detail page, where nothing can be edited.
        QTRY_VERIFY(!rig.page);
        // The detail page took the editor's place above the first page; had it been pushed on top,
        // the depth would be 3.
        QCOMPARE(rig.navigator->depth(), 2);
        QCOMPARE(rig.navigator->currentPage()->objectName(), QStringLiteral("offer-detail-page"));
        QVERIFY(rig.window->findChildren<OfferEditorPage *>().isEmpty());
    }

    // An editor opened from the offer's own detail page goes back to it once finalised.
    void finalisedEditorReturnsToItsDetailPage()
    {
        OfferWorkflowRig rig;
        QJsonObject finalized = storedOffer({"SEND", "EMAIL_PREPARE", "UNLOCK"}, 4);
        finalized.insert("locked", true);
        finalized.insert("status", "FINALIZED");
        const QJsonObject draft = storedOffer({"EDIT", "FINALIZE", "EMAIL_PREPARE"}, 3);
        rig.rig.service.on(kWfPost, kWfOffers + "/51/finalize", StandInService::json(finalized));
        // The first load returns the draft, whose EDIT action brings the edit button; the next one
        // returns the finalised offer.
        rig.rig.service.onSequence(kWfGet, kWfOffers + "/51",
                                   {StandInService::json(draft), StandInService::json(finalized)});
        rig.rig.service.on(kWfGet, QStringLiteral("/api/email/deliveries/latest"),
                           StandInService::json(QJsonObject()));
        rig.rig.signIn();
        rig.showWindow();
        QWidget *detail = createOfferDetailPage(*rig.rig.controller, 51);
        rig.push(detail);
        const QString edit = QStringLiteral("offer-edit");
        QTRY_VERIFY(offerWorkflowShown(rig.window.get(), edit));
        QTest::mouseClick(offerWorkflowShown(rig.window.get(), edit), Qt::LeftButton);
        // The polled assignment stores the editor once it is the current page, so the steps below
        // work on the one the button opened.
        QTRY_VERIFY((rig.page = qobject_cast<OfferEditorPage *>(rig.navigator->currentPage())));
        rig.press("review");
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);
        rig.press("finalize");
        rig.confirm();
        QTRY_VERIFY(!rig.page);
        QCOMPARE(rig.navigator->depth(), 2);
        // Compares the pointer, so it has to be the same detail page as before, not a new one that
        // looks alike.
        QCOMPARE(rig.navigator->currentPage(), detail);
        // The finalised offer lists no EDIT, so a vanishing button shows that the old page has
        // taken over the new state.
        QTRY_VERIFY(!offerWorkflowShown(rig.window.get(), edit));
    }

    // A delivery the service reports as failed is a failure: the dialog says so, nothing is
    // reported as sent and the address is not stored at the customer.
    void failedDeliveryIsNoSend()
    {
        OfferWorkflowRig rig;
        const QJsonObject customer = json(R"({"id":12,"companyId":1,"businessName":"Huber KG",)"
                                          R"("addressLine":"Gasse 2","postalCode":"4020","city":"Linz"})");
        rig.rig.service.on(kWfGet, QStringLiteral("/api/customers/12"), StandInService::json(customer));
        rig.rig.service.on(
            kWfGet, kWfOffers + "/51/email/preview",
            StandInService::json(QJsonObject{{"subject", "Angebot"}, {"html", "<p>Hallo</p>"}}));
        // The request itself succeeds and the failure stands in the body alone. The editor must
        // therefore read deliveryStatus instead of relying on the HTTP status.
        rig.rig.service.on(kWfPost, kWfOffers + "/51/email",
                           StandInService::json(QJsonObject{{"deliveryStatus", "FAILED"},
                                                            {"recipientEmail", "kunde@stoerung.example"}}));
        OfferEditorStart start;
        QJsonObject offer = storedOffer({"SEND", "EMAIL_PREPARE"}, 5);
        // The offer belongs to a stored customer but has no email address, so the one typed in the
        // dialog is new and could be saved at customer 12.
        offer.insert("customerId", 12);
        offer.insert("customerEmail", QJsonValue::Null);
        start.document = offer;
        start.initialCustomer = customer;
        rig.open(start);
        // The list has no EDIT, so the save command has to go before the test continues.
        QTRY_VERIFY(rig.command("saveDraft") == nullptr);
        rig.press("review");
        QTRY_COMPARE(rig.page->reviewState(), DocumentEditorReviewState::ready);
        rig.press("send");
        DocumentEmailDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<DocumentEmailDialog *>()) && dialog->isVisible());
        dialog->recipientField()->lineEdit()->setText(QStringLiteral("kunde@stoerung.example"));
        QPushButton *send = nullptr;
        // The button may exist before it can be used, so the wait covers being found, visible and
        // enabled.
        QTRY_VERIFY((send = dialog->findChild<QPushButton *>(QStringLiteral("document-email-send"))) &&
                    send->isVisible() && send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(rig.rig.service.count(kWfPost, kWfOffers + "/51/email"), 1);
        QTRY_VERIFY(dialog->errorText());
        QCOMPARE(*dialog->errorText(),
                 QStringLiteral("Der Versand ist fehlgeschlagen. Bitte versuche es erneut."));
        // Storing the address would follow the delivery as a PUT to the customer; the fixed wait
        // gives it time to show up.
        QTest::qWait(100);
        QCOMPARE(rig.rig.service.count(kWfPut, QStringLiteral("/api/customers/12")), 0);
        for (const QString &snack : rig.snacks)
            QVERIFY2(!snack.contains(QStringLiteral("gesendet")), qPrintable(snack));
    }
};

QTEST_MAIN(OfferEditorWorkflowTest)
#include "tst_offer_editor_workflow.moc"

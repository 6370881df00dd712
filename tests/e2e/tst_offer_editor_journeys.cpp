/*
 * Drives the offer editor as a user would: writing and saving offers, finalising and sending them,
 * continuing a local draft, and leaving with unsaved changes. The helpers pick customers, open
 * sections, type lines and press commands, while the tests compare the page with the demo store
 * behind the same rig. Faults planted in the service drop answers, so that a repeated save,
 * finalisation or e-mail can be shown to take effect just once. Sections are opened before their
 * fields are used, and store counts are taken before the step they measure.
 */
#include "core/clock.h"
#include "demo/demo_data.h"
#include "demo/demo_documents.h"
#include "demo/demo_fault.h"
#include "demo/demo_service.h"
#include "documents/document_email_dialog.h"
#include "documents/document_line_list.h"
#include "documents/document_recipient_form.h"
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/rich_notes_field.h"
#include "e2e/journey_offer_steps.h"
#include "e2e/journey_rig.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/date_offset_option.h"
#include "kit/date_offset_quick_select.h"
#include "kit/mobile_editor_section.h"
#include "kit/page_directory.h"
#include "kit/snack_messenger.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "offers/offer_editor_page.h"
#include "offers/offer_line_list.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/readable_texts.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// A private customer of the demo company with a whole address and an e-mail.
QJsonObject completePrivateCustomer(JourneyRig &rig)
{
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    for (const QJsonObject &customer : rig.service->store().customers.ofCompany(companyId)) {
        // An empty business name marks a private customer. One blank field, also one holding only
        // spaces, is enough to rule a customer out. The first complete one is returned, or an
        // empty object when there is none.
        bool complete = customer.value("businessName").toString().isEmpty();
        for (const char *key : {"firstName", "lastName", "email", "addressLine", "postalCode", "city"})
            complete = complete && !customer.value(QLatin1String(key)).toString().trimmed().isEmpty();
        if (complete)
            return customer;
    }
    return {};
}

bool pickCustomer(JourneyRig &rig, const QJsonObject &customer)
{
    const qint64 id = customer.value("id").toInteger();
    rig.click(QStringLiteral("offer-pick-customer"));
    const QString row = QStringLiteral("customer-picker-row-") + QString::number(id);
    // The picker is ready when either the wanted row or its search field is there. A row that is
    // already visible is pressed directly; otherwise the customer's display name is typed to bring
    // it up.
    if (!QTest::qWaitFor(
            [&] { return rig.shown(row) || rig.shown(QStringLiteral("customer-picker-search")); }, 10000))
        return false;
    if (!rig.shown(row))
        rig.type(QStringLiteral("customer-picker-search"), customer.value("displayName").toString());
    if (!QTest::qWaitFor([&] { return rig.shown(row) != nullptr; }, 10000))
        return false;
    rig.click(row);
    // The search field going away is the sign that the picker has closed. Until then, later clicks
    // could meet the picker instead of the editor.
    return QTest::qWaitFor([&] { return !rig.shown(QStringLiteral("customer-picker-search")); }, 10000);
}

void openSection(MobileEditorSection *section)
{
    // An open section is left alone, so the helper can be called without knowing the section's
    // state. It returns void because QVERIFY leaves a function without a value when it fails.
    if (section->isExpanded())
        return;
    auto *header = section->findChild<QWidget *>(QStringLiteral("mobile-editor-section-header"));
    QVERIFY(header);
    // Presses near the left edge at half height, so the click lands on the header's own row
    // whatever its width.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(40, header->height() / 2));
    QTRY_VERIFY(section->isExpanded());
}

void typeLine(InvoiceLineEditor *line, const QString &description, const QString &quantity,
              const QString &price)
{
    line->descriptionEdit()->setFocus();
    QTest::keyClicks(line->descriptionEdit(), description);
    // Quantity and price are selected first so that the typed digits replace what the field holds.
    // Without that, a field already showing 1 could end up as 18 when 8 is typed. The description
    // is not selected, so it is meant for a line that is still empty.
    line->quantityEdit()->setFocus();
    line->quantityEdit()->selectAll();
    QTest::keyClicks(line->quantityEdit(), quantity);
    line->unitPriceEdit()->setFocus();
    line->unitPriceEdit()->selectAll();
    QTest::keyClicks(line->unitPriceEdit(), price);
}

ConfirmDialog *shownDialog(JourneyRig &rig)
{
    // Null while no dialog is shown, which the tests use both ways: to wait for a dialog to open
    // and to wait for it to close.
    return rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"));
}

// The workflow bar rebuilds its buttons: waits for the shown one and presses it.
bool pressCommand(JourneyRig &rig, const QString &name)
{
    const QString key = QStringLiteral("document-action-") + name;
    // The button is fetched anew on every poll, since a pointer kept from before a rebuild would
    // be stale. Waiting for it to be enabled matters too, because a click on a disabled button
    // does nothing.
    if (!QTest::qWaitFor(
            [&] { return rig.shown<QPushButton>(key) && rig.shown<QPushButton>(key)->isEnabled(); }, 10000))
        return false;
    rig.click(key);
    return true;
}

// The stored offer of the company with the highest id.
QJsonObject newestOffer(JourneyRig &rig)
{
    QJsonObject newest;
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    for (const QJsonObject &offer : rig.service->store().offers.ofCompany(companyId)) {
        // The comparison starts with an empty object, whose missing id reads as 0, so the first
        // positive id wins. Nothing here relies on the order in which the store lists its offers.
        // A company without offers gives an empty object.
        if (offer.value("id").toInteger() > newest.value("id").toInteger())
            newest = offer;
    }
    return newest;
}

void restartOfferJourney(JourneyRig &rig)
{
    // Afterwards the caller waits for the home screen, connects to the new client's messenger and
    // looks its pages up again; pointers taken before the restart belong to the old client.
    rig.restartClient();
}

} // namespace

// Each test builds its own rig, signs in and opens its own editor through it, so the tests do not
// depend on the order they run in. What they share is the display setting made once below.
class TestOfferEditorJourneys : public QObject
{
    Q_OBJECT

private slots:
    // The display settings are one instance for the whole process, so setting them once covers
    // every test of the class.
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // The offer's date and validity follow the pinned day, also across the year's end.
    void writeAWholeOffer_data()
    {
        // Each row is one run of writeAWholeOffer, with the instant arriving in its pinnedAt
        // column. The times lie near midnight as well as in the afternoon, so a day worked out in
        // the wrong time zone would show.
        addPinnedInstantRows({pinnedInstant(kPinnedWeekday, QTime(23, 30)),
                              pinnedInstant(kPinnedSpringChange, QTime(0, 30)),
                              pinnedInstant(kPinnedYearEnd, QTime(16, 30))});
    }

    void writeAWholeOffer()
    {
        QFETCH(QDateTime, pinnedAt);
        JourneyRig rig(pinnedAt);
        // The client's day and the demo's are the pinned one.
        const QDate pinnedDay = Clock::today();
        QCOMPARE(rig.service->store().today(), pinnedDay);
        QStringList snacks;
        // Returns null when the editor could not be opened, so every test checks the page before
        // using it. The messages shown from then on are gathered in snacks.
        OfferEditorPage *page = openNewOffer(rig, snacks);
        QVERIFY(page);
        // A new offer: today, no validity, non-binding, one empty line.
        QCOMPARE(page->offerDateField()->text(), pinnedDay.toString(QStringLiteral("dd.MM.yyyy")));
        QVERIFY(page->validUntilField()->text().isEmpty());
        QCOMPARE(page->bindingType(), QStringLiteral("NON_BINDING"));
        QCOMPARE(page->recipientForm()->countryField()->text(), QStringLiteral("Österreich"));
        QCOMPARE(page->lineList()->lines()->count(), 1);
        rig.shot(QStringLiteral("e2e-offer-editor-empty"));

        const QJsonObject customer = completePrivateCustomer(rig);
        QVERIFY(!customer.isEmpty());
        QVERIFY(pickCustomer(rig, customer));
        QTRY_VERIFY(page->showsRecipientSummary());
        QVERIFY(rig.shown(QStringLiteral("offer-recipient-summary")));
        QVERIFY(!rig.shown(QStringLiteral("offer-customer-first-name")));
        // The name fields are hidden behind the summary, yet the form still holds the customer's
        // data and can be read directly.
        QCOMPARE(page->recipientForm()->emailField()->text(), customer.value("email").toString());

        openSection(page->linesSection());
        DocumentLineList *lines = page->lineList()->lines();
        typeLine(lines->editor(0), QStringLiteral("Planung"), QStringLiteral("1"), QStringLiteral("400"));
        rig.click(QStringLiteral("offer-add-line"));
        // The new line's editor is requested only after the count has grown; editor(1) would have
        // nothing to return before that.
        QTRY_COMPARE(lines->count(), 2);
        typeLine(lines->editor(1), QStringLiteral("Montage"), QStringLiteral("8"), QStringLiteral("75"));
        rig.click(QStringLiteral("offer-add-line"));
        QTRY_COMPARE(lines->count(), 3);
        // The price is typed with a decimal comma. Read correctly, it gives 2 × 50.50 = 101 for
        // this line.
        typeLine(lines->editor(2), QStringLiteral("Material"), QStringLiteral("2"), QStringLiteral("50,50"));

        openSection(page->basisSection());
        DateOffsetOption *thirtyDays = page->validityQuickSelect()->option(30);
        QVERIFY(thirtyDays);
        QTest::mouseClick(thirtyDays, Qt::LeftButton, {}, thirtyDays->rect().center());
        // Counts calendar days from the pinned day, so a change of the clocks in between does not
        // move the expected date.
        const QString validUntil = pinnedDay.addDays(30).toString(QStringLiteral("dd.MM.yyyy"));
        QTRY_COMPARE(page->validUntilField()->text(), validUntil);

        openSection(page->closingTextSection());
        QTextEdit *notes = page->notesField()->textEdit();
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("Wir freuen uns auf den Auftrag."));

        // 400 + 600 + 101 net, 20 % tax.
        const InvoiceTotals sums = page->totals();
        QCOMPARE(sums.net, 1101.0);
        // 1101 net and 220.20 tax make 1321.20. QCOMPARE allows for the tiny rounding differences
        // of doubles, so the literal can be written as it stands.
        QCOMPARE(sums.gross, 1321.2);
        QVERIFY(page->isOfferSectionComplete() && page->isCustomerSectionComplete() &&
                page->isPositionsSectionComplete());
        QVERIFY(page->hasUnsavedChanges());
        rig.shot(QStringLiteral("e2e-offer-editor-complete"));

        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        const int before = int(rig.service->store().offers.ofCompany(companyId).size());
        rig.click(QStringLiteral("document-action-saveDraft"));
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Entwurf wurde gespeichert.")), 10000);
        const QList<QJsonObject> offers = rig.service->store().offers.ofCompany(companyId);
        QCOMPARE(int(offers.size()), before + 1);
        // The new offer is recognised by having the highest id, so its position in the list does
        // not matter.
        QJsonObject stored;
        for (const QJsonObject &offer : offers) {
            if (offer.value("id").toInteger() > stored.value("id").toInteger())
                stored = offer;
        }
        QCOMPARE(stored.value("customerId").toInteger(), customer.value("id").toInteger());
        // The store keeps the date in ISO form while the field shows it as dd.MM.yyyy, so both are
        // derived from the same pinned day.
        QCOMPARE(stored.value("validUntil").toString(), pinnedDay.addDays(30).toString(Qt::ISODate));
        QCOMPARE(stored.value("bindingType").toString(), QStringLiteral("NON_BINDING"));
        QVERIFY(stored.value("notes").toString().contains(QStringLiteral("Wir freuen uns auf den Auftrag.")));
        QCOMPARE(stored.value("lines").toArray().size(), 3);
        // The stored gross amount has to match the total the editor showed before saving.
        QCOMPARE(stored.value("grossAmount").toDouble(), 1321.2);
        QVERIFY(!stored.value("offerNumber").toString().isEmpty());
    }

    // Written, saved, finalised and sent: the list shows the offer as sent.
    void writeFinaliseAndSendAnOffer()
    {
        JourneyRig rig;
        QStringList snacks;
        OfferEditorPage *page = openNewOffer(rig, snacks);
        QVERIFY(page);
        const QJsonObject customer = completePrivateCustomer(rig);
        QVERIFY(pickCustomer(rig, customer));
        openSection(page->linesSection());
        typeLine(page->lineList()->lines()->editor(0), QStringLiteral("Badplanung"), QStringLiteral("1"),
                 QStringLiteral("640"));
        openSection(page->basisSection());
        DateOffsetOption *fourteen = page->validityQuickSelect()->option(14);
        QTest::mouseClick(fourteen, Qt::LeftButton, {}, fourteen->rect().center());
        // The validity is awaited here because the section checks that follow depend on the chosen
        // date having reached its field.
        QTRY_VERIFY(!page->validUntilField()->text().isEmpty());
        QTRY_VERIFY(page->isOfferSectionComplete() && page->isCustomerSectionComplete() &&
                    page->isPositionsSectionComplete());
        // Each step's first answer is lost after the service committed it; the retry under the
        // same key is answered with what the first one did.
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // This count is the proof against duplicates: it must be one higher after the lost answer
        // and still only one higher after the retry.
        const int offersBefore = int(rig.service->store().offers.ofCompany(companyId).size());
        rig.service->addFault(*demo::DemoFault::fromText(QStringLiteral("drop,POST,/api/offers,1")));
        QVERIFY(pressCommand(rig, QStringLiteral("saveDraft")));
        QTRY_VERIFY2_WITH_TIMEOUT(int(rig.service->store().offers.ofCompany(companyId).size()) ==
                                      offersBefore + 1,
                                  qPrintable(snacks.join(QStringLiteral(" | "))), 10000);
        // The command can be repeated only once the editor has given up on the lost answer and is
        // no longer busy.
        QTRY_VERIFY2_WITH_TIMEOUT(!page->isBusy(), qPrintable(snacks.join(QStringLiteral(" | "))), 10000);
        // The offer is already stored at this point, but the client has had no answer, so it must
        // not have reported success.
        QVERIFY(!snacks.contains(QStringLiteral("Entwurf wurde gespeichert.")));
        QVERIFY(pressCommand(rig, QStringLiteral("saveDraft")));
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Entwurf wurde gespeichert.")), 10000);
        QCOMPARE(int(rig.service->store().offers.ofCompany(companyId).size()), offersBefore + 1);
        // Read after the retry, when the only offer added is the one this test wrote, so the
        // highest id belongs to it.
        const QJsonObject stored = newestOffer(rig);
        const qint64 id = stored.value("id").toInteger();
        QCOMPARE(stored.value("customerId").toInteger(), customer.value("id").toInteger());
        // The created offer continues on its detail page.
        QTRY_VERIFY(!rig.shown(QStringLiteral("offer-editor-page")));

        // The detail page's "Bearbeiten" opens the stored offer in the editor.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
        // As the detail page loads it: the offer with its version and actions.
        const std::optional<QJsonObject> listed = demo::DemoDocuments::offerView(
            rig.service->store().offers.value(id), rig.service->store().today());
        // The editor gave its place to the detail page; the editor opens above that.
        Navigator *navigator = nullptr;
        // The detail page is found by its class name, namespace included, among the visible
        // widgets. The navigator has to be the one that holds this page, because finalising later
        // returns to the page beneath the editor.
        for (QWidget *shown : rig.app->findChildren<QWidget *>()) {
            if (shown->isVisible() &&
                QByteArray(shown->metaObject()->className()) == "torvana::OfferDetailPage")
                navigator = Navigator::of(shown);
        }
        QVERIFY(navigator);
        // QCoro starts a task when it is called, so the push runs although the returned task is
        // dropped. Both pointers are passed as parameters and not captured, so the coroutine keeps
        // its own copies while it is suspended.
        auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<void> { co_await on->push(pushed); };
        run(navigator, createOfferEditorPage(rig.controller(), *listed));
        QTRY_VERIFY((page = rig.shown<OfferEditorPage>(QStringLiteral("offer-editor-page"))));
        // The review has to reach the ready state before finalising is tried.
        QVERIFY(pressCommand(rig, QStringLiteral("review")));
        QTRY_COMPARE(page->reviewState(), DocumentEditorReviewState::ready);
        // Kept for the check after both attempts: if it is 4 here, it must be 5 at the end. A
        // retry that finalised a second time would make it 6.
        const qint64 version = rig.service->store().offers.value(id).value("version").toInteger();
        rig.service->addFault(
            *demo::DemoFault::fromText(QStringLiteral("drop,POST,/api/offers/:id/finalize,1")));
        // The editor closes itself after the successful attempt. The QPointer lets the loop and
        // the wait below notice this without touching a deleted page.
        QPointer<OfferEditorPage> editor(page);
        // The first round loses its answer and the second repeats the same command. Each goes
        // through the confirmation dialog again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(pressCommand(rig, QStringLiteral("finalize")));
            QTRY_VERIFY(shownDialog(rig));
            // Taken before the click, so that a message shown right away still counts as new.
            // Comparing the number also keeps the first round's message from being mistaken for
            // the second's.
            const qsizetype shownBefore = snacks.size();
            QTest::mouseClick(shownDialog(rig)->confirmButton(), Qt::LeftButton);
            // Each attempt ends with its own message: the lost answer's note, then the success.
            QTRY_VERIFY_WITH_TIMEOUT(snacks.size() > shownBefore, 10000);
            // The round ends when the dialog is gone and the editor is either idle or already
            // deleted. Starting the next one earlier could press a command while the first is
            // still running.
            QTRY_VERIFY_WITH_TIMEOUT(!shownDialog(rig) && (!editor || !editor->isBusy()), 10000);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(snacks.contains(QStringLiteral("Angebot wurde finalisiert.")),
                                  qPrintable(snacks.join(QStringLiteral(" | "))), 10000);
        QVERIFY(rig.service->store().offers.value(id).value("locked").toBool());
        QCOMPARE(rig.service->store().offers.value(id).value("version").toInteger(), version + 1);
        // Locked, the offer can no longer be edited: the editor gave way to the detail page below it.
        QTRY_VERIFY_WITH_TIMEOUT(!editor, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("offer-action-email")) &&
                                     rig.shown(QStringLiteral("offer-action-email"))->isEnabled(),
                                 10000);
        QVERIFY(!rig.shown(QStringLiteral("offer-edit")));
        rig.shot(QStringLiteral("e2e-offer-editor-finalised"));

        rig.click(QStringLiteral("offer-action-email"));
        DocumentEmailDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = rig.shown<DocumentEmailDialog>(QStringLiteral("document-email-dialog"))), 10000);
        const QString email = customer.value("email").toString();
        // The dialog has to fill in the customer's address on its own; the test types nothing
        // here.
        QTRY_COMPARE(dialog->recipientField()->lineEdit()->text(), email);
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.shown<QPushButton>(QStringLiteral("document-email-send")) &&
                rig.shown<QPushButton>(QStringLiteral("document-email-send"))->isEnabled(),
            10000);
        // Counts the mails before the first attempt, since the service already sends one although
        // its answer is lost.
        const int mailsBefore = int(rig.service->store().sentMails.size());
        rig.service->addFault(
            *demo::DemoFault::fromText(QStringLiteral("drop,POST,/api/offers/:id/email,1")));
        rig.click(QStringLiteral("document-email-send"));
        // The lost answer is an unknown outcome: the dialog holds the e-mail and says so.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isLocked(), 10000);
        // The dialog is locked but its send button becomes usable again, so the same e-mail can be
        // repeated without being changed.
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.shown<QPushButton>(QStringLiteral("document-email-send")) &&
                rig.shown<QPushButton>(QStringLiteral("document-email-send"))->isEnabled(),
            10000);
        rig.click(QStringLiteral("document-email-send"));
        const QString sent =
            QStringLiteral("Angebot wurde per E-Mail an ") + email + QStringLiteral(" versendet.");
        // Only the beginning of the message is compared, so any text that follows the address does
        // not matter.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(snacks.cbegin(), snacks.cend(),
                                             [&sent](const QString &said) { return said.startsWith(sent); }),
                                 10000);
        // Send was pressed twice, yet exactly one mail may have gone out.
        QCOMPARE(int(rig.service->store().sentMails.size()), mailsBefore + 1);
        QCOMPARE(rig.service->store().offers.value(id).value("status").toString(), QStringLiteral("SENT"));
        // What went out is final: locked, with its PDF.
        QVERIFY(rig.service->store().offers.value(id).value("locked").toBool());
        QCOMPARE(rig.service->store().offers.value(id).value("pdfState").toString(),
                 QStringLiteral("AVAILABLE"));
        QCOMPARE(rig.service->store().sentMails.last().value("recipientEmail").toString(), email);

        // Back to the offers from the offer's detail page: the list shows it as sent.
        QTRY_VERIFY(rig.shown(QStringLiteral("page-back")));
        rig.click(QStringLiteral("page-back"));
        QTRY_VERIFY(rig.shown(QStringLiteral("shell-tab-Angebote")));
        rig.click(QStringLiteral("shell-tab-Angebote"));
        const QString cardKey = QStringLiteral("offer-card-%1").arg(id);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(cardKey), 10000);
        QStringList shownStatus;
        // The lambda runs anew on every poll and reads the card as it is then. It also leaves the
        // last texts in shownStatus, so a timeout reports what the card really showed.
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                shownStatus.clear();
                shownStatus = readableTexts(rig.shown(cardKey));
                return shownStatus.contains(QStringLiteral("Versendet"));
            }(),
            qPrintable(shownStatus.join(QLatin1Char(','))), 10000);
        rig.shot(QStringLiteral("e2e-offer-list-sent"));
    }

    // Half an offer, then the client goes: the create sheet offers to continue it.
    void halfAnOfferIsContinued()
    {
        JourneyRig rig;
        QStringList snacks;
        OfferEditorPage *page = openNewOffer(rig, snacks);
        QVERIFY(page);
        // Typing waits until drafts are being saved. The offer is never sent to the service in
        // this test, so the local draft is all that the restarted client can offer again.
        QTRY_VERIFY(page->draftSavingEnabled());
        rig.type(QStringLiteral("offer-customer-first-name"), QStringLiteral("Hanna"));
        rig.type(QStringLiteral("offer-customer-last-name"), QStringLiteral("Gruber"));
        openSection(page->linesSection());
        typeLine(page->lineList()->lines()->editor(0), QStringLiteral("Fenster tauschen"),
                 QStringLiteral("3"), QStringLiteral("210"));

        restartOfferJourney(rig);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
        // A second list is needed because the restarted client has a messenger of its own, and the
        // message about the restored draft must come from that one.
        QStringList again;
        QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                         [&again](const AppNotice &notice) { again << notice.message; });
        // The create sheet is the phone's way to a new document.
        rig.app->resize(390, 844);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("shell-create")), 10000);
        rig.click(QStringLiteral("shell-create"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("create-draft-offer")), 10000);
        auto *label =
            rig.shown(QStringLiteral("create-draft-offer"))->findChild<TextLabel *>("create-draft-label");
        QVERIFY(label);
        QVERIFY2(label->text().contains(QStringLiteral("Hanna Gruber")), qPrintable(label->text()));
        rig.shot(QStringLiteral("e2e-offer-draft-offered"));
        rig.click(QStringLiteral("create-draft-offer"));
        OfferEditorPage *restored = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((restored = rig.shown<OfferEditorPage>(QStringLiteral("offer-editor-page"))),
                                 10000);
        QTRY_VERIFY(restored->draftSavingEnabled());
        QTRY_VERIFY(again.contains(QStringLiteral("Angebotsentwurf wiederhergestellt.")));
        QCOMPARE(restored->recipientForm()->lastNameField()->text(), QStringLiteral("Gruber"));
        // The draft is read from the line list itself, which shows that the positions came back
        // along with the recipient. The typed 210 is expected as the number 210.0.
        const InvoiceLineDraft line = restored->lineList()->lines()->drafts().first();
        QCOMPARE(line.descriptionController, QStringLiteral("Fenster tauschen"));
        QCOMPARE(line.unitPrice(), 210.0);
        // Restoring does not count as saving: the offer still exists only on the device, so
        // leaving would lose it.
        QVERIFY(restored->hasUnsavedChanges());
    }

    // Changing the name of a picked customer cuts the link to the stored one, because the text no
    // longer describes that person. What happens to the e-mail depends on where it came from: an
    // address typed by hand stays, while one filled in from the customer is cleared. The test goes
    // through both cases with the same customer.
    void identityEditsUnlinkAndKeepATypedEmail()
    {
        JourneyRig rig;
        QStringList snacks;
        OfferEditorPage *page = openNewOffer(rig, snacks);
        QVERIFY(page);
        const QJsonObject customer = completePrivateCustomer(rig);
        QVERIFY(pickCustomer(rig, customer));
        QTRY_VERIFY(page->showsRecipientSummary());

        // "Daten anpassen" opens the form while the customer stays linked.
        rig.click(QStringLiteral("offer-recipient-edit"));
        QTRY_VERIFY(rig.shown(QStringLiteral("offer-customer-first-name")));
        QVERIFY(page->linkedCustomer());
        QVERIFY(rig.shown(QStringLiteral("offer-recipient-done")));
        // A new address typed first survives fixing the name.
        QLineEdit *email = page->recipientForm()->emailField()->field()->lineEdit();
        email->setFocus();
        // The customer's address is selected first, so that the typed one replaces it and does not
        // get added to it.
        email->selectAll();
        QTest::keyClicks(email, QStringLiteral("neu@kunde.example"));
        rig.type(QStringLiteral("offer-customer-last-name"), QStringLiteral("-Berger"));
        QTRY_VERIFY(!page->linkedCustomer());
        QVERIFY(page->unlinkedByHand());
        QCOMPARE(page->recipientForm()->emailField()->text(), QStringLiteral("neu@kunde.example"));
        // The gender came with the picked customer and goes with the link, as the changed name may
        // belong to somebody else.
        QVERIFY(!page->recipientForm()->gender());
        // The summary card does not come back.
        QVERIFY(!page->showsRecipientSummary());
        QVERIFY(rig.shown(QStringLiteral("offer-customer-first-name")));

        // Picked again and the name changed without a typed address: the customer's e-mail goes.
        QVERIFY(pickCustomer(rig, customer));
        QTRY_VERIFY(page->linkedCustomer());
        rig.click(QStringLiteral("offer-recipient-edit"));
        QTRY_VERIFY(rig.shown(QStringLiteral("offer-customer-first-name")));
        // A single letter is enough to change the identity. This time the e-mail was left
        // untouched, so it is still the customer's own and must not stay with another name.
        rig.type(QStringLiteral("offer-customer-first-name"), QStringLiteral("a"));
        QTRY_VERIFY(!page->linkedCustomer());
        QVERIFY(page->recipientForm()->emailField()->text().isEmpty());
    }

    // Saving with missing data stops in the editor: the faulty fields get their messages, the
    // typed text remains and no offer reaches the store. The name lacks its second half, and the
    // postal code has two digits where four are required.
    void anIncompleteOfferIsNotSent()
    {
        JourneyRig rig;
        QStringList snacks;
        OfferEditorPage *page = openNewOffer(rig, snacks);
        QVERIFY(page);
        rig.type(QStringLiteral("offer-customer-first-name"), QStringLiteral("Anna"));
        rig.type(QStringLiteral("offer-customer-postal-code"), QStringLiteral("12"));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // Counted before the press, so the comparison at the end shows that the refused save
        // stored nothing.
        const int before = int(rig.service->store().offers.ofCompany(companyId).size());
        rig.click(QStringLiteral("document-action-saveDraft"));
        QTRY_VERIFY(snacks.contains(QStringLiteral("Bitte prüfe die markierten Felder.")));
        // The basis is complete, so the recipient and the lines carry the errors.
        QVERIFY(page->isOfferSectionComplete());
        QVERIFY(!page->isCustomerSectionComplete());
        QVERIFY(!page->isPositionsSectionComplete());
        QCOMPARE(page->recipientForm()->lastNameField()->shownError(),
                 QStringLiteral("Bitte gib den Nachnamen ein."));
        QCOMPARE(page->recipientForm()->postalCodeField()->shownError(),
                 QStringLiteral("Bitte gib eine vierstellige österreichische PLZ ein."));
        // What was typed stays.
        QCOMPARE(page->recipientForm()->firstNameField()->text(), QStringLiteral("Anna"));
        QCOMPARE(int(rig.service->store().offers.ofCompany(companyId).size()), before);
        rig.shot(QStringLiteral("e2e-offer-editor-errors"));
    }

    // Both ways out, a link from outside and the editor's own back button, have to pass the same
    // confirmation. The first is declined and the second confirmed, so one run covers staying as
    // well as leaving.
    void leavingWithUnsavedChangesAsks()
    {
        JourneyRig rig;
        QStringList snacks;
        OfferEditorPage *page = openNewOffer(rig, snacks);
        QVERIFY(page);
        rig.type(QStringLiteral("offer-customer-last-name"), QStringLiteral("Huber"));
        QTRY_VERIFY(page->hasUnsavedChanges());

        // A link from outside asks first; staying keeps the page and what was typed.
        rig.app->openLink(QStringLiteral("/dashboard"));
        QTRY_VERIFY(shownDialog(rig));
        QCOMPARE(shownDialog(rig)->messageLabel()->text(),
                 QStringLiteral("Der lokale Angebotsentwurf und alle Änderungen werden verworfen."));
        QTest::mouseClick(shownDialog(rig)->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!shownDialog(rig));
        // That nothing happens cannot be awaited as a condition. The event loop therefore runs for
        // a moment, so that a navigation still under way would show before the page is checked.
        QTest::qWait(50);
        QPointer<OfferEditorPage> still = rig.shown<OfferEditorPage>(QStringLiteral("offer-editor-page"));
        // Comparing the pointers shows that it is the same editor and not a new one opened in its
        // place.
        QCOMPARE(still.data(), page);
        QCOMPARE(page->recipientForm()->lastNameField()->text(), QStringLiteral("Huber"));

        // The page's own close asks too; confirming leaves.
        QPointer<OfferEditorPage> guarded(page);
        rig.click(QStringLiteral("document-editor-back"));
        QTRY_VERIFY(shownDialog(rig));
        QCOMPARE(shownDialog(rig)->confirmButton()->text(), QStringLiteral("Änderungen verwerfen"));
        QTest::mouseClick(shownDialog(rig)->confirmButton(), Qt::LeftButton);
        // The page may be hidden first and deleted later, so either state counts as having left.
        // The null check comes first because the pointer may already be empty.
        QTRY_VERIFY(!guarded || !guarded->isVisible());
    }
};

QTEST_MAIN(TestOfferEditorJourneys)
#include "tst_offer_editor_journeys.moc"

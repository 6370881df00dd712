/*
 * Opens pages through links and checks that their actions and ways back still work when no list or
 * shell lies beneath them. A test signs in, picks a fitting record from the demo service's store,
 * opens its link and presses the page's own buttons, comparing the screen, the store and the
 * navigator's depth. Depth 1 means that the link's page or the shell stands alone; a page opened
 * above it makes 2. Pages are held in QPointers where a test must tell whether the same page
 * survived or was destroyed. Notices are gathered from sign-in on, for checks and failure
 * messages.
 */
#include "core/json_readers.h"
#include "customers/customer_detail_page.h"
#include "demo/demo_data.h"
#include "demo/demo_service.h"
#include "documents/document_contract.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/confirm_dialog.h"
#include "kit/snack_messenger.h"
#include "offers/offer_detail_page.h"
#include "offers/offer_editor_page.h"
#include "offers/offer_list_page.h"
#include "platform/display_settings.h"
#include "recurring/recurring_invoice_detail_page.h"
#include "shell/home_shell.h"

#include <QDate>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

#include <functional>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// Detail pages opened from a link sit inside the link's holder, not on the page stack
// themselves: every action that would put another page in their place must still work.

bool signInForLinkJourney(JourneyRig &rig, QStringList &snacks)
{
    // Returns false when home is not reached or loading does not end in time; in that case no
    // notices are recorded.
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    if (!QTest::qWaitFor([&rig] { return rig.mode() == QLatin1String("home"); }, 10000) ||
        !QTest::qWaitFor([&rig] { return !rig.controller().loading(); }, 10000))
        return false;
    // The list is captured by reference and fills up while the test runs. Notices from the sign-in
    // itself come before the connection and are not in it. The app object is the context, so the
    // connection ends with that object.
    QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                     [&snacks](const AppNotice &notice) { snacks << notice.message; });
    return true;
}

// Takes the first record that fits in the order of the list, or an empty object when none does.
// Callers check isEmpty() before they use the id, which would otherwise read as 0.
QJsonObject linkJourneyRecord(const QList<QJsonObject> &records,
                              const std::function<bool(const QJsonObject &)> &fits)
{
    for (const QJsonObject &record : records)
        if (fits(record))
            return record;
    return {};
}

// Waits for the control to be enabled as well as shown, because a click on a disabled button is
// ignored and the test would then fail later, at a wait that hides the cause.
bool pressLinkJourneyAction(JourneyRig &rig, const QString &key)
{
    if (!QTest::qWaitFor([&] { return rig.shown(key) && rig.shown(key)->isEnabled(); }, 10000))
        return false;
    rig.click(key);
    return true;
}

// Returns right after the click and does not wait for the dialog to close or the action to finish;
// the caller waits for the effect it expects.
bool confirmLinkJourneyDialog(JourneyRig &rig)
{
    const QString key = QStringLiteral("confirm-dialog-confirm");
    if (!QTest::qWaitFor([&] { return rig.shown(key) != nullptr; }, 10000))
        return false;
    rig.click(key);
    return true;
}

// A page from an earlier link has the same key, so the id is compared too; without it the old page
// could be returned while the new one is still on its way. The offer must also be loaded, so an
// unknown id ends in a timeout and null.
OfferDetailPage *openOfferFromLink(JourneyRig &rig, qint64 id)
{
    rig.app->openLink(QStringLiteral("torvana://dashboard/angebote/%1").arg(id));
    OfferDetailPage *page = nullptr;
    const bool opened = QTest::qWaitFor(
        [&] {
            page = rig.shown<OfferDetailPage>(QStringLiteral("offer-detail-page"));
            return page && !page->isLoading() && page->offer() && page->offerId() == id;
        },
        10000);
    return opened ? page : nullptr;
}

// Follows the same contract as the offer version: the page returned shows the invoice asked for
// and has finished loading.
InvoiceDetailPage *openInvoiceFromLink(JourneyRig &rig, qint64 id)
{
    rig.app->openLink(QStringLiteral("torvana://dashboard/rechnungen/%1").arg(id));
    InvoiceDetailPage *page = nullptr;
    const bool opened = QTest::qWaitFor(
        [&] {
            page = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"));
            return page && !page->isLoading() && page->invoice() && page->invoiceId() == id;
        },
        10000);
    return opened ? page : nullptr;
}

// A notice can be on screen already, and so in the recorded list, or still be queued behind
// another one. Both places are searched, and the text must match exactly.
bool linkJourneySaid(JourneyRig &rig, const QStringList &shown, const QString &message)
{
    if (shown.contains(message))
        return true;
    for (const AppNotice &notice : SnackMessenger::of(rig.app.get())->waiting())
        if (notice.message == message)
            return true;
    return false;
}

// The page of the link stays the navigator's only entry (the link's holder), so what a page
// shows after it could not go is what the window shows.
bool linkJourneyStackIsTheLinkAlone(JourneyRig &rig)
{
    return rig.app->navigator()->depth() == 1;
}

} // namespace

// The tests share no rig or record: each starts its own client and service and picks its data
// anew, so deleting or converting a record in one does not disturb the next.
class TestDetailLinkJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // Deleting and duplicating an offer opened from a link.
    void deleteAndDuplicateAnOfferOpenedFromALink()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLinkJourney(rig, snacks));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // Validity is judged by the service's own date and not by the computer's clock, so that
        // the test and the service agree on which offers have expired.
        const QDate today = rig.service->store().today();
        // A draft still valid: an expired one can no longer be deleted.
        const QJsonObject draft = linkJourneyRecord(
            rig.service->store().offers.ofCompany(companyId), [today](const QJsonObject &o) {
                // A missing or unreadable date gives an invalid QDate, which is taken as no
                // expiry. The last day still counts: with today at 10 March, an offer valid until
                // 10 March fits and one until 9 March does not.
                const QDate validUntil = QDate::fromString(o.value("validUntil").toString(), Qt::ISODate);
                return o.value("status").toString() == QLatin1String("DRAFT") &&
                       !o.value("locked").toBool() && (!validUntil.isValid() || validUntil >= today);
            });
        QVERIFY(!draft.isEmpty());
        const qint64 id = draft.value("id").toInteger();

        // The QPointer turns null if the page is destroyed. The later checks of it thus prove that
        // this very page outlived the deletion and now shows the missing offer.
        QPointer<OfferDetailPage> page = openOfferFromLink(rig, id);
        QVERIFY(page);
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("offer-action-delete")));
        QVERIFY(confirmLinkJourneyDialog(rig));
        // The service is asked first, so a page that merely claims the offer is gone does not
        // pass.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.service->store().offers.contains(id), 10000);
        // The page cannot leave the window the link opened; it shows that the offer is gone.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("offer-not-found")), 10000);
        QVERIFY(page);
        QVERIFY(!page->offer());
        QVERIFY(!rig.shown(QStringLiteral("offer-action-delete")));

        // Picked after the deletion from a fresh list, so it cannot be the offer just removed. Any
        // status will do for duplicating.
        const QJsonObject other = linkJourneyRecord(rig.service->store().offers.ofCompany(companyId),
                                                    [](const QJsonObject &o) { return !o.isEmpty(); });
        QVERIFY(!other.isEmpty());
        // The page of the deleted offer may still be in the window; the id check in the helper
        // keeps it from being taken for this one.
        page = openOfferFromLink(rig, other.value("id").toInteger());
        QVERIFY(page);
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("offer-action-duplicate")));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown<OfferEditorPage>(QStringLiteral("offer-editor-page")), 10000);
    }

    // A credit note for an invoice opened from a link opens above it; deleting and duplicating
    // work from a link too.
    void creditDeleteAndDuplicateAnInvoiceOpenedFromALink()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLinkJourney(rig, snacks));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // The document type is checked along with the status, because credit notes are kept in the
        // same store and must not be picked as the invoice to credit.
        const QJsonObject sent =
            linkJourneyRecord(rig.service->store().invoices.ofCompany(companyId), [](const QJsonObject &i) {
                return i.value("status").toString() == QLatin1String("SENT") &&
                       i.value("paymentStatus").toString() == QLatin1String("OPEN") &&
                       i.value("documentType").toString() == QLatin1String("INVOICE");
            });
        QVERIFY(!sent.isEmpty());
        const qint64 id = sent.value("id").toInteger();

        QPointer<InvoiceDetailPage> page = openInvoiceFromLink(rig, id);
        QVERIFY(page);
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("invoice-action-credit-note")));
        QVERIFY(confirmLinkJourneyDialog(rig));
        InvoiceDetailPage *credit = nullptr;
        // The credit note opens in the same kind of page under the same key as the invoice below
        // it. The differing id is what tells them apart; without it the old page would pass at
        // once. On a timeout the recorded notices are printed, as they may tell why.
        QTRY_VERIFY2_WITH_TIMEOUT(
            (credit = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                credit->invoiceId() != id && !credit->isLoading() && credit->invoice(),
            qPrintable(snacks.join(QStringLiteral(" | "))), 10000);
        QCOMPARE(credit->invoice()->value("documentType").toString(), QStringLiteral("CREDIT_NOTE"));
        // The credit note has to name the invoice it was made from, which ties the new document to
        // the one opened by the link.
        QCOMPARE(credit->invoice()->value("creditedInvoiceId").toInteger(), id);
        QVERIFY(page);
        // The invoice's page is still alive beneath the credit note and has to take up the new
        // status by itself, without being opened again.
        QTRY_COMPARE_WITH_TIMEOUT(asString(page->invoice()->value("status")), QStringLiteral("CANCELLED"),
                                  10000);

        // Searched after the credit step and limited to type INVOICE, so a credit note in draft
        // state cannot be picked for the deletion.
        const QJsonObject draft =
            linkJourneyRecord(rig.service->store().invoices.ofCompany(companyId), [](const QJsonObject &i) {
                return i.value("status").toString() == QLatin1String("DRAFT") &&
                       i.value("documentType").toString() == QLatin1String("INVOICE");
            });
        QVERIFY(!draft.isEmpty());
        const qint64 draftId = draft.value("id").toInteger();
        page = openInvoiceFromLink(rig, draftId);
        QVERIFY(page);
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("invoice-action-delete")));
        QVERIFY(confirmLinkJourneyDialog(rig));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.service->store().invoices.contains(draftId), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("invoice-not-found")), 10000);
        // Still the same page object: it has dropped its invoice instead of closing, as there is
        // nothing beneath it to go back to.
        QVERIFY(page);
        QVERIFY(!page->invoice());

        // Goes back to the first invoice, which is cancelled by now, so this also shows that a
        // cancelled invoice can be duplicated.
        page = openInvoiceFromLink(rig, id);
        QVERIFY(page);
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("invoice-action-duplicate")));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page")), 10000);
    }
    // An accepted offer opened from a link becomes an invoice draft: the draft's page opens
    // above the offer's, the client goes on, and the service holds one new invoice.
    void convertAnOfferOpenedFromALink()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLinkJourney(rig, snacks));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // An offer that already has the convertedInvoiceId key is skipped, whatever its value,
        // because it may have been turned into an invoice before.
        const QJsonObject accepted =
            linkJourneyRecord(rig.service->store().offers.ofCompany(companyId), [](const QJsonObject &o) {
                return o.value("status").toString() == QLatin1String("ACCEPTED") &&
                       !o.contains("convertedInvoiceId");
            });
        QVERIFY(!accepted.isEmpty());
        const qint64 id = accepted.value("id").toInteger();
        // The baseline for the count: with 12 invoices here there must be 13 after the conversion,
        // and still 13 once the draft's page has been closed.
        const int invoicesBefore = int(rig.service->store().invoices.ofCompany(companyId).size());

        QPointer<OfferDetailPage> page = openOfferFromLink(rig, id);
        QVERIFY(page);
        QVERIFY(linkJourneyStackIsTheLinkAlone(rig));
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("offer-action-create-invoice")));
        ConfirmDialog *confirm = nullptr;
        // The dialog itself is fetched here instead of using the shared helper, since the wording
        // of its button is checked before it is pressed.
        QTRY_VERIFY_WITH_TIMEOUT((confirm = rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"))),
                                 10000);
        QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("Rechnung als Entwurf erstellen"));
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);

        InvoiceDetailPage *invoicePage = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (invoicePage = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))),
            qPrintable(snacks.join(QStringLiteral(" | "))), 10000);
        // A missing key reads as 0, so the check for a positive id fails when the offer was not
        // linked. No wait is needed, as the invoice page opens after the service has answered.
        const qint64 invoiceId =
            rig.service->store().offers.value(id).value("convertedInvoiceId").toInteger();
        QVERIFY(invoiceId > 0);
        QCOMPARE(invoicePage->invoiceId(), invoiceId);
        QCOMPARE(int(rig.service->store().invoices.ofCompany(companyId).size()), invoicesBefore + 1);
        // Together with the id read above this checks the link in both directions: the offer names
        // the invoice and the invoice names the offer.
        QCOMPARE(rig.service->store().invoices.value(invoiceId).value("sourceOfferId").toInteger(), id);
        QVERIFY(linkJourneySaid(rig, snacks, QStringLiteral("Rechnungsentwurf wurde erstellt.")));
        QTRY_VERIFY_WITH_TIMEOUT(!invoicePage->isLoading() && invoicePage->invoice(), 10000);
        // The draft's page brings up this dialog by itself. It is awaited here so that its later
        // disappearance, when the page is popped, proves something.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("invoice-header-dialog")), 10000);
        rig.shot(QStringLiteral("e2e-link-offer-converted"));
        // The offer's page stays under it, now showing the converted offer.
        QVERIFY(page);
        // Two entries: the link's holder with the offer, and the draft's page above it.
        QCOMPARE(rig.app->navigator()->depth(), 2);
        // The page needs time to load the offer again. An offer without a conversion gives 0 here,
        // which cannot equal the invoice id because that was checked to be positive.
        QTRY_VERIFY_WITH_TIMEOUT(
            page->offer() && documentContract(*page->offer()).convertedInvoiceId.value_or(0) == invoiceId,
            10000);
        // The client still runs and answers: the offer's page returns once the draft's goes,
        // and the draft's dialog goes with its page.
        QVERIFY(rig.app->navigator()->pop());
        // Compared with the pointer held since the start, so the old page must come back and not a
        // newly built one.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown<OfferDetailPage>(QStringLiteral("offer-detail-page")) == page,
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("invoice-header-dialog")), 10000);
        // A converted offer must not offer the conversion again, or a second invoice could be made
        // from it.
        QVERIFY(!rig.shown(QStringLiteral("offer-action-create-invoice")));
        QCOMPARE(int(rig.service->store().invoices.ofCompany(companyId).size()), invoicesBefore + 1);
    }

    // An offer opened from a link at the start leads back into the shell with the offer list in
    // front, where the shell's keys work as on any page.
    void backFromAnOfferOpenedFromALink_data()
    {
        // Each row runs the whole test once with a fresh rig, so the button and the key are tried
        // from the same starting point.
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Zurück") << false;
        QTest::newRow("Alt+Left") << true;
    }
    void backFromAnOfferOpenedFromALink()
    {
        QFETCH(bool, byKey);
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLinkJourney(rig, snacks));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        const QJsonObject offer = linkJourneyRecord(rig.service->store().offers.ofCompany(companyId),
                                                    [](const QJsonObject &o) { return !o.isEmpty(); });
        QVERIFY(!offer.isEmpty());
        // The restart puts the client into the state of a link opened at the start. The offer was
        // picked beforehand and is a copy, so its id remains usable.
        rig.restartClient();
        QTRY_VERIFY_WITH_TIMEOUT(rig.mode() == QLatin1String("home"), 10000);

        QPointer<OfferDetailPage> page = openOfferFromLink(rig, offer.value("id").toInteger());
        QVERIFY(page);
        QVERIFY(linkJourneyStackIsTheLinkAlone(rig));
        // findChild also finds hidden widgets, so this waits until the shell is really destroyed.
        // The way back therefore has to build a new one and cannot just reveal the old.
        QTRY_VERIFY(!rig.app->findChild<HomeShell *>());
        if (byKey) {
            // The key goes to the focused widget, as a real key press would, and to the window
            // when nothing has the focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.app.get(),
                            Qt::Key_Left, Qt::AltModifier);
        } else {
            QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("page-back")));
        }
        HomeShell *shell = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shell = rig.shown<HomeShell>(QStringLiteral("home-shell"))), 10000);
        // The shell must open on the list that belongs to the link's page, not on its usual first
        // page.
        QCOMPARE(shell->shownDestination(), Destination::offers);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<OfferListPage *>(shell->pageFor(Destination::offers)) &&
                                     shell->pageFor(Destination::offers)->isVisible(),
                                 10000);
        // The page may be destroyed a little after it has left the screen, hence the wait for the
        // pointer to turn null.
        QTRY_VERIFY(page.isNull());
        // Still one entry: the shell has replaced the link's holder. Had it been put on top, the
        // depth would be 2 and the old page would still exist.
        QVERIFY(linkJourneyStackIsTheLinkAlone(rig));
        rig.shot(QStringLiteral("e2e-link-offer-back"));

        // Focus is looked up again, because the widget that had it before went away with the old
        // page.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.app.get(), Qt::Key_K,
                        Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("command-palette-field")), 10000);
    }

    // The new-customer form opened from a link leaves as it does from the list: by its back
    // button, Escape or Alt+Left, with nothing typed to lose.
    void backFromTheNewCustomerFormOpenedFromALink_data()
    {
        // The text column selects the branch in the test; a value other than "button" or "escape"
        // falls through to Alt+Left.
        QTest::addColumn<QString>("way");
        QTest::newRow("Zurück") << QStringLiteral("button");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("Alt+Left") << QStringLiteral("alt-left");
    }
    void backFromTheNewCustomerFormOpenedFromALink()
    {
        QFETCH(QString, way);
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLinkJourney(rig, snacks));
        rig.app->openLink(QStringLiteral("torvana://dashboard/kunden/neu"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("customer-editor-page")), 10000);
        // The form must stand alone before it is left, otherwise finding the shell below would not
        // show that leaving had brought it back.
        QTRY_VERIFY(!rig.app->findChild<HomeShell *>());
        // Taken once the form is open, so both keys start from wherever the form has put the focus
        // and have to travel up from there.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : rig.app.get();
        if (way == QLatin1String("button"))
            QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("page-back")));
        else if (way == QLatin1String("escape"))
            QTest::keyClick(target, Qt::Key_Escape);
        else
            QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
        HomeShell *shell = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shell = rig.shown<HomeShell>(QStringLiteral("home-shell"))), 10000);
        // Nothing was typed, so the form must go at once, without a question about unsaved input.
        QVERIFY(!rig.shown(QStringLiteral("customer-editor-page")));
        QVERIFY(linkJourneyStackIsTheLinkAlone(rig));
    }

    // The profile page opened from a link leads back to the overview.
    void backFromTheProfileOpenedFromALink()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLinkJourney(rig, snacks));
        rig.app->openLink(QStringLiteral("torvana://dashboard/profil"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("profile-security-page")), 10000);
        QTRY_VERIFY(!rig.app->findChild<HomeShell *>());
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("page-back")));
        HomeShell *shell = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shell = rig.shown<HomeShell>(QStringLiteral("home-shell"))), 10000);
        // The profile belongs to no list, so the way back ends at the overview, unlike an offer's,
        // which ends at the offer list.
        QCOMPARE(shell->shownDestination(), Destination::overview);
        QVERIFY(linkJourneyStackIsTheLinkAlone(rig));
    }

    // A customer deleted from its page opened from a link: the page cannot leave the link's
    // window, so it drops the customer and says that it is gone.
    void deleteACustomerOpenedFromALink()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLinkJourney(rig, snacks));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        const QJsonObject customer = linkJourneyRecord(rig.service->store().customers.ofCompany(companyId),
                                                       [](const QJsonObject &c) { return !c.isEmpty(); });
        QVERIFY(!customer.isEmpty());
        const qint64 id = customer.value("id").toInteger();

        rig.app->openLink(QStringLiteral("torvana://dashboard/kunden/%1").arg(id));
        QPointer<CustomerDetailPage> page;
        // Besides being on screen the page must hold its customer and have finished loading;
        // otherwise the absence of a customer after the deletion could not be told from a page
        // that was still empty.
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = rig.shown<CustomerDetailPage>(QStringLiteral("customer-detail-page"))) &&
                page->state().customer && !page->state().loading,
            10000);
        QVERIFY(linkJourneyStackIsTheLinkAlone(rig));
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("customer-delete")));
        QVERIFY(confirmLinkJourneyDialog(rig));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.service->store().customers.contains(id), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("customer-not-found")), 10000);
        QVERIFY(page);
        // The page must have dropped the record and left its deleting state as well, so it is not
        // stuck halfway with a busy display or a delete button for a customer that no longer
        // exists.
        QVERIFY(!page->state().customer);
        QVERIFY(!page->isDeleting());
        QVERIFY(!rig.shown(QStringLiteral("customer-delete")));
        QVERIFY(linkJourneyStackIsTheLinkAlone(rig));
        rig.shot(QStringLiteral("e2e-link-customer-deleted"));
    }

    // A recurring series archived from its page opened from a link: the page cannot leave,
    // so it shows the series as archived, with nothing left to archive.
    void archiveASeriesOpenedFromALink()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLinkJourney(rig, snacks));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // QJsonValue tells null from absent: a missing key is undefined, and isNull() is false for
        // it. A series therefore fits only if its deletedAt is stored as an explicit null.
        const QJsonObject series =
            linkJourneyRecord(rig.service->store().recurringInvoices.ofCompany(companyId),
                              [](const QJsonObject &r) { return r.value("deletedAt").isNull(); });
        QVERIFY(!series.isEmpty());
        const qint64 id = series.value("id").toInteger();

        rig.app->openLink(QStringLiteral("torvana://dashboard/rechnungen/wiederkehrend/%1").arg(id));
        QPointer<RecurringInvoiceDetailPage> page;
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = rig.shown<RecurringInvoiceDetailPage>(QStringLiteral("recurring-detail-page"))) &&
                page->series() && !page->isLoading(),
            10000);
        QVERIFY(linkJourneyStackIsTheLinkAlone(rig));
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("recurring-archive")));
        QVERIFY(confirmLinkJourneyDialog(rig));
        // Archiving keeps the record and fills in deletedAt, so the test looks for that value and
        // not for the series to vanish from the store, as it does for a deleted customer or offer.
        QTRY_VERIFY_WITH_TIMEOUT(
            !rig.service->store().recurringInvoices.value(id).value("deletedAt").isNull(), 10000);
        // The page has to reload before it knows of the change. The wait covers the whole idle
        // state, with nothing running and the archived series present, so the checks below read a
        // settled page.
        QTRY_VERIFY_WITH_TIMEOUT(page && !page->isBusy() && !page->isLoading() && page->series() &&
                                     !page->series()->value("deletedAt").isNull(),
                                 10000);
        QVERIFY(!rig.shown(QStringLiteral("recurring-archive")));
        // The helper also searches the queued notices, so the message counts even if another one
        // is still being shown.
        QVERIFY(linkJourneySaid(rig, snacks, QStringLiteral("Rechnungsvorlage wurde archiviert.")));
        QVERIFY(linkJourneyStackIsTheLinkAlone(rig));
        rig.shot(QStringLiteral("e2e-link-series-archived"));
    }
};

// Builds the program's main(); a test with data rows runs once for each of its rows.
QTEST_MAIN(TestDetailLinkJourneys)
#include "tst_detail_link_journeys.moc"

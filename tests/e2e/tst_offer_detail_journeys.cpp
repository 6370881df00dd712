/*
 * Takes one sent offer through acceptance and conversion into an invoice draft, pressing the same
 * tiles and dialogs a user would. The helpers choose a suitable offer straight from the demo store
 * and wait for action tiles; the test then checks each step twice, in the store and on the page.
 * The order matters: the offer has to be accepted and its page reloaded before the invoice action
 * appears, and the company's payment term has to be in the store before the invoice is created.
 */
#include "core/json_readers.h"
#include "core/list_page_loading.h"
#include "demo/demo_data.h"
#include "demo/demo_service.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "kit/confirm_dialog.h"
#include "kit/snack_messenger.h"
#include "offers/offer_detail_page.h"
#include "offers/offer_list_page.h"
#include "platform/display_settings.h"

#include <QDate>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// A sent offer of the signed-in company that is still valid (final, as every sent offer is):
// one a customer can still accept. One of the year the offer list opens on where there is one
// (in January it may be of the year before).
QJsonObject decidableSentOffer(JourneyRig &rig)
{
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    // The day comes from the store and not from the system clock, so validity is judged by the
    // same day the service works with. An offer whose validity ends today still counts, since only
    // earlier dates are skipped.
    const QDate today = rig.service->store().today();
    QJsonObject found;
    for (const QJsonObject &offer : rig.service->store().offers.ofCompany(companyId)) {
        const QDate validUntil = QDate::fromString(offer.value("validUntil").toString(), Qt::ISODate);
        if (offer.value("status").toString() != QLatin1String("SENT") ||
            offer.contains("convertedInvoiceId") || !validUntil.isValid() || validUntil < today)
            continue;
        // An offer of the current year ends the search at once. Otherwise the first eligible one
        // of another year is remembered and returned after the loop; with no eligible offer the
        // result is an empty object, which the test checks for.
        if (recordInYearFilter(offer, QStringLiteral("offerDate"), currentYearFilter()))
            return offer;
        if (found.isEmpty())
            found = offer;
    }
    return found;
}

ConfirmDialog *offerJourneyConfirm(JourneyRig &rig)
{
    // Looks the dialog up afresh on each call and gives null while none is shown, so callers wait
    // for it with QTRY_VERIFY before they use its buttons.
    return rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"));
}

// Waits for the action tile with this id and presses it.
bool pressOfferAction(JourneyRig &rig, const QString &id)
{
    const QString key = QStringLiteral("offer-action-") + id;
    // The tile is looked up again on every poll instead of being held, so one that is replaced
    // while the page reloads is still found. A tile that stays missing or disabled for ten seconds
    // gives false.
    if (!QTest::qWaitFor([&] { return rig.shown(key) && rig.shown(key)->isEnabled(); }, 10000))
        return false;
    rig.click(key);
    return true;
}

} // namespace

class TestOfferDetailJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // A sent offer is accepted on the customer's behalf and turned into an invoice draft,
    // which opens in the offer's place.
    void acceptASentOfferAndInvoiceIt()
    {
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
        QStringList snacks;
        // Messages are collected from here on, because a notice may be gone again before the test
        // looks. The list also serves as the failure text of later waits.
        QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                         [&snacks](const AppNotice &notice) { snacks << notice.message; });

        const QJsonObject offer = decidableSentOffer(rig);
        QVERIFY(!offer.isEmpty());
        const qint64 id = offer.value("id").toInteger();
        const QString number = offer.value("offerNumber").toString();

        // From the offers tab, found by its number (in its year: the list opens on the current one).
        rig.click(QStringLiteral("shell-tab-Angebote"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("offer-search")), 10000);
        const QString year = offer.value("offerDate").toString().left(4);
        // The year is the first four characters of the ISO date, so 2024-12-18 gives 2024. Without
        // switching the filter, the search below would not find an offer of another year.
        if (year != currentYearFilter()) {
            OfferListPage *list = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((list = rig.shown<OfferListPage>(QStringLiteral("offer-list-page"))),
                                     10000);
            list->applyYear(year);
        }
        rig.type(QStringLiteral("offer-search"), number);
        const QString cardKey = QStringLiteral("offer-card-%1").arg(id);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(cardKey), 10000);
        rig.click(cardKey);
        OfferDetailPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = rig.shown<OfferDetailPage>(QStringLiteral("offer-detail-page"))),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->offer(), 10000);
        QCOMPARE(page->offerId(), id);
        QVERIFY(rig.shown(QStringLiteral("offer-conflict-banner")) == nullptr);
        rig.shot(QStringLiteral("e2e-offer-detail-sent"));

        // Accepted on the customer's behalf.
        QVERIFY(pressOfferAction(rig, QStringLiteral("accept")));
        QTRY_VERIFY(offerJourneyConfirm(rig));
        QTest::mouseClick(offerJourneyConfirm(rig)->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(snacks.contains(QStringLiteral("Angebot wurde als angenommen markiert.")),
                                  qPrintable(snacks.join(QStringLiteral(" | "))), 10000);
        // The store shows that the service took the acceptance; the wait after it shows that the
        // page has loaded the new state as well.
        QCOMPARE(rig.service->store().offers.value(id).value("status").toString(),
                 QStringLiteral("ACCEPTED"));
        QTRY_COMPARE_WITH_TIMEOUT(asString(page->offer()->value("effectiveStatus")),
                                  QStringLiteral("ACCEPTED"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !page->isLoading() && rig.shown(QStringLiteral("offer-action-create-invoice")), 10000);
        QVERIFY(!rig.shown(QStringLiteral("offer-action-accept")));
        rig.shot(QStringLiteral("e2e-offer-detail-accepted"));

        // Turned into an invoice draft: its detail page takes the offer's place.
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        // Taken before the conversion, so that exactly one additional invoice can be proved
        // afterwards.
        const int invoicesBefore = int(rig.service->store().invoices.ofCompany(companyId).size());
        // The company pays within three weeks; the invoice takes that term.
        QJsonObject company = rig.service->store().companies.value(companyId);
        company.insert("defaultDueDays", 21);
        rig.service->store().companies.replace(companyId, company);
        // The offer page is destroyed during the conversion. The QPointer turns null at that
        // moment, while the plain page pointer must not be used any more.
        QPointer<OfferDetailPage> offerPage(page);
        QVERIFY(pressOfferAction(rig, QStringLiteral("create-invoice")));
        QTRY_VERIFY(offerJourneyConfirm(rig));
        QCOMPARE(offerJourneyConfirm(rig)->confirmButton()->text(),
                 QStringLiteral("Rechnung als Entwurf erstellen"));
        QTest::mouseClick(offerJourneyConfirm(rig)->confirmButton(), Qt::LeftButton);
        InvoiceDetailPage *invoicePage = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (invoicePage = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))),
            qPrintable(snacks.join(QStringLiteral(" | "))), 10000);
        // Waits until the offer page is really deleted, not merely covered by the invoice page.
        QTRY_VERIFY(!offerPage);
        QVERIFY(rig.said(snacks, QStringLiteral("Rechnungsentwurf wurde erstellt.")));
        QCOMPARE(int(rig.service->store().invoices.ofCompany(companyId).size()), invoicesBefore + 1);
        // The link is checked from both ends: the offer names the invoice it became, and the
        // invoice names its source offer.
        const qint64 invoiceId =
            rig.service->store().offers.value(id).value("convertedInvoiceId").toInteger();
        QVERIFY(invoiceId > 0);
        QCOMPARE(invoicePage->invoiceId(), invoiceId);
        const QJsonObject stored = rig.service->store().invoices.value(invoiceId);
        QCOMPARE(stored.value("sourceOfferId").toInteger(), id);
        QCOMPARE(stored.value("status").toString(), QStringLiteral("DRAFT"));
        // Only the distance between the two dates is compared, so the 21 days set above hold
        // whatever day the test runs on.
        QCOMPARE(QDate::fromString(stored.value("invoiceDate").toString(), Qt::ISODate)
                     .daysTo(QDate::fromString(stored.value("dueDate").toString(), Qt::ISODate)),
                 21);
        QTRY_VERIFY_WITH_TIMEOUT(!invoicePage->isLoading() && invoicePage->invoice(), 10000);
        QCOMPARE(asString(invoicePage->invoice()->value("invoiceNumber")),
                 stored.value("invoiceNumber").toString());
        // The new draft opens with its header dialog, to be checked before it is finalised.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("invoice-header-dialog")), 10000);
        rig.shot(QStringLiteral("e2e-offer-detail-invoice"));
    }
};

QTEST_MAIN(TestOfferDetailJourneys)
#include "tst_offer_detail_journeys.moc"

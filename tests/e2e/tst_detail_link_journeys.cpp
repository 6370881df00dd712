#include "core/json_readers.h"
#include "demo/demo_data.h"
#include "demo/demo_service.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/snack_messenger.h"
#include "offers/offer_detail_page.h"
#include "offers/offer_editor_page.h"
#include "platform/display_settings.h"

#include <QDate>
#include <QJsonObject>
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
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    if (!QTest::qWaitFor([&rig] { return rig.mode() == QLatin1String("home"); }, 10000) ||
        !QTest::qWaitFor([&rig] { return !rig.controller().loading(); }, 10000))
        return false;
    QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                     [&snacks](const AppNotice &notice) { snacks << notice.message; });
    return true;
}

QJsonObject linkJourneyRecord(const QList<QJsonObject> &records,
                              const std::function<bool(const QJsonObject &)> &fits)
{
    for (const QJsonObject &record : records)
        if (fits(record))
            return record;
    return {};
}

bool pressLinkJourneyAction(JourneyRig &rig, const QString &key)
{
    if (!QTest::qWaitFor([&] { return rig.shown(key) && rig.shown(key)->isEnabled(); }, 10000))
        return false;
    rig.click(key);
    return true;
}

bool confirmLinkJourneyDialog(JourneyRig &rig)
{
    const QString key = QStringLiteral("confirm-dialog-confirm");
    if (!QTest::qWaitFor([&] { return rig.shown(key) != nullptr; }, 10000))
        return false;
    rig.click(key);
    return true;
}

OfferDetailPage *openOfferFromLink(JourneyRig &rig, qint64 id)
{
    rig.app->openLink(QStringLiteral("torvana://dashboard/angebote/%1").arg(id));
    OfferDetailPage *page = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            page = rig.shown<OfferDetailPage>(QStringLiteral("offer-detail-page"));
            return page && !page->isLoading() && page->offer() && page->offerId() == id;
        },
        10000);
    return page;
}

InvoiceDetailPage *openInvoiceFromLink(JourneyRig &rig, qint64 id)
{
    rig.app->openLink(QStringLiteral("torvana://dashboard/rechnungen/%1").arg(id));
    InvoiceDetailPage *page = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            page = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"));
            return page && !page->isLoading() && page->invoice() && page->invoiceId() == id;
        },
        10000);
    return page;
}

} // namespace

class TestDetailLinkJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup()
    {
        const QStringList unserved = std::exchange(JourneyRig::unservedRequests(), {});
        QVERIFY2(unserved.isEmpty(), qPrintable(QStringLiteral("the demo could not serve: ") +
                                                unserved.join(QStringLiteral(", "))));
    }

    // Deleting and duplicating an offer opened from a link.
    void deleteAndDuplicateAnOfferOpenedFromALink()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(signInForLinkJourney(rig, snacks));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        const QDate today = rig.service->store().today();
        // A draft still valid: an expired one can no longer be deleted.
        const QJsonObject draft = linkJourneyRecord(
            rig.service->store().offers.ofCompany(companyId), [today](const QJsonObject &o) {
                const QDate validUntil = QDate::fromString(o.value("validUntil").toString(), Qt::ISODate);
                return o.value("status").toString() == QLatin1String("DRAFT") &&
                       !o.value("locked").toBool() && (!validUntil.isValid() || validUntil >= today);
            });
        QVERIFY(!draft.isEmpty());
        const qint64 id = draft.value("id").toInteger();

        QPointer<OfferDetailPage> page = openOfferFromLink(rig, id);
        QVERIFY(page);
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("offer-action-delete")));
        QVERIFY(confirmLinkJourneyDialog(rig));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.service->store().offers.contains(id), 10000);
        // The page cannot leave the window the link opened; it shows that the offer is gone.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("offer-not-found")), 10000);
        QVERIFY(page);
        QVERIFY(!page->offer());
        QVERIFY(!rig.shown(QStringLiteral("offer-action-delete")));

        const QJsonObject other = linkJourneyRecord(rig.service->store().offers.ofCompany(companyId),
                                                    [](const QJsonObject &o) { return !o.isEmpty(); });
        QVERIFY(!other.isEmpty());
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
        QTRY_VERIFY2_WITH_TIMEOUT(
            (credit = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                credit->invoiceId() != id && !credit->isLoading() && credit->invoice(),
            qPrintable(snacks.join(QStringLiteral(" | "))), 10000);
        QCOMPARE(credit->invoice()->value("documentType").toString(), QStringLiteral("CREDIT_NOTE"));
        QCOMPARE(credit->invoice()->value("creditedInvoiceId").toInteger(), id);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(asString(page->invoice()->value("status")), QStringLiteral("CANCELLED"),
                                  10000);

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
        QVERIFY(page);
        QVERIFY(!page->invoice());

        page = openInvoiceFromLink(rig, id);
        QVERIFY(page);
        QVERIFY(pressLinkJourneyAction(rig, QStringLiteral("invoice-action-duplicate")));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page")), 10000);
    }
};

QTEST_MAIN(TestDetailLinkJourneys)
#include "tst_detail_link_journeys.moc"

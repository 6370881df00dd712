#include "core/app_controller.h"
#include "core/json_readers.h"
#include "core/keyed_request.h"
#include "demo/demo_data.h"
#include "demo/demo_documents.h"
#include "documents/document_api.h"
#include "dunning/dunning_api.h"
#include "dunning/dunning_page.h"
#include "dunning/dunning_rules.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_api.h"
#include "kit/destination.h"
#include "kit/page_directory.h"
#include "offers/offer_api.h"
#include "platform/display_settings.h"
#include "shell/home_shell.h"
#include "shell/shell_icon_button.h"
#include "support/await.h"
#include "support/client_idle.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>
#include <QtTest>

#include <functional>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// What a page shows, in a form two moments can be compared by: the texts of its shown labels and
// the accessible names of its shown widgets (cards and painted rows carry their figures there),
// and the bell's count.
QStringList ownChangeShownState(QWidget *root)
{
    QStringList texts;
    // The dunning page builds its cards as they scroll into view: its candidates are what it shows.
    QWidget *dunning = nullptr;
    for (DunningPage *page : root->findChildren<DunningPage *>()) {
        if (page->isVisible()) {
            dunning = page;
            for (const QJsonObject &candidate : page->candidates())
                texts << QString::fromUtf8(QJsonDocument(candidate).toJson(QJsonDocument::Compact));
        }
    }
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || (dunning && dunning->isAncestorOf(widget)))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (!widget->accessibleName().isEmpty())
            texts << widget->accessibleName();
        if (auto *bell = qobject_cast<ShellIconButton *>(widget);
            bell && widget->objectName() == "shell-notifications")
            texts << QStringLiteral("bell:%1").arg(bell->badgeCount());
    }
    texts.sort();
    return texts;
}

// The state once the client has nothing in flight and the page's queued work has run.
QStringList ownChangeSettledState(JourneyRig &rig, QWidget *root)
{
    if (!waitUntilClientIdle(rig.controller().api()))
        qWarning("the client did not come to rest");
    return ownChangeShownState(root);
}

// A change the client makes on a page of its own (here a bare page standing for it, pushed above
// the pages under test), through the area's service calls.
using OwnChange = std::function<QCoro::Task<void>(AppController &, qint64)>;

QCoro::Task<QJsonObject> ownChangeDocument(AppController &controller, DocumentCollection collection,
                                           qint64 id)
{
    const QJsonValue answer = co_await fetchDocument(controller, collection, id);
    co_return asMap(answer);
}

QCoro::Task<void> ownChangePayment(AppController &controller, qint64 invoiceId)
{
    const QJsonObject invoice =
        co_await ownChangeDocument(controller, DocumentCollection::invoices, invoiceId);
    const KeyedRequestPtr request = invoicePaymentStatusRequest(controller, invoiceId);
    co_await markInvoicePaid(controller, request, invoice);
}

QCoro::Task<void> ownChangeOfferAccepted(AppController &controller, qint64 offerId)
{
    const QJsonObject offer = co_await ownChangeDocument(controller, DocumentCollection::offers, offerId);
    const KeyedRequestPtr request = offerStatusRequest(controller, offerId);
    co_await updateOfferStatus(controller, request, offer, QStringLiteral("ACCEPTED"));
}

QCoro::Task<void> ownChangeFinalised(AppController &controller, qint64 invoiceId)
{
    const QJsonObject invoice =
        co_await ownChangeDocument(controller, DocumentCollection::invoices, invoiceId);
    const KeyedRequestPtr request =
        keptRequest(controller, keptActionName(KeptEntity::invoice, invoiceId, KeptAction::finalize));
    co_await finalizeInvoice(controller, request, invoice);
}

QCoro::Task<void> ownChangeCreditNote(AppController &controller, qint64 invoiceId)
{
    const QJsonObject invoice =
        co_await ownChangeDocument(controller, DocumentCollection::invoices, invoiceId);
    const KeyedRequestPtr request =
        keptRequest(controller, keptActionName(KeptEntity::invoice, invoiceId, KeptAction::creditNote));
    co_await createInvoiceCreditNote(controller, request, invoice);
}

QCoro::Task<void> ownChangeConversion(AppController &controller, qint64 offerId)
{
    const QJsonObject offer = co_await ownChangeDocument(controller, DocumentCollection::offers, offerId);
    const KeyedRequestPtr request =
        keptRequest(controller, keptActionName(KeptEntity::offer, offerId, KeptAction::conversion));
    co_await convertOfferToInvoice(controller, request, offer);
}

QCoro::Task<void> ownChangeDunningNotice(AppController &controller, qint64 invoiceId)
{
    const QJsonObject candidate = co_await fetchDunningCandidate(controller, invoiceId);
    const QString level =
        asString(candidate.value(QStringLiteral("nextLevel")), QStringLiteral("PAYMENT_REMINDER"));
    QJsonObject body{
        {QStringLiteral("invoiceId"), invoiceId},
        {QStringLiteral("invoiceVersion"), candidate.value(QStringLiteral("invoiceVersion"))},
        {QStringLiteral("level"), level},
        {QStringLiteral("paymentDeadline"), defaultDunningDeadline(level)},
        {QStringLiteral("openAmount"), candidate.value(QStringLiteral("grossAmount"))},
        {QStringLiteral("feeAmount"), 0},
        {QStringLiteral("interestEnabled"), false},
        {QStringLiteral("interestRatePercent"), QJsonValue::Null},
        {QStringLiteral("message"), dunningDefaultMessage(level)},
        {QStringLiteral("delivery"), QStringLiteral("PDF")},
        {QStringLiteral("recipientEmail"), QJsonValue::Null},
    };
    const KeyedRequestPtr request =
        keptRequest(controller, keptActionName(KeptEntity::invoice, invoiceId, KeptAction::dunning));
    co_await createDunningNotice(controller, request, body);
}

// The first record of the kind, in the order the client lists them (so that the lists' first pages
// show it), whose service view allows the action and that belongs to a customer (so that the
// customer page shows it).
QJsonObject ownChangeRecord(JourneyRig &rig, bool invoice, const QString &action,
                            const std::function<bool(const QJsonObject &)> &fits = {})
{
    const demo::DemoStore &store = rig.service->store();
    const QList<QJsonObject> &listed = invoice ? rig.controller().invoices() : rig.controller().offers();
    for (const QJsonObject &shown : listed) {
        const qint64 id = shown.value(QStringLiteral("id")).toInteger();
        const QJsonObject record = invoice ? store.invoices.value(id) : store.offers.value(id);
        const QJsonObject view = invoice ? demo::DemoDocuments::invoiceView(record, store.today())
                                         : demo::DemoDocuments::offerView(record, store.today());
        if (record.value(QStringLiteral("customerId")).toInteger() < 1)
            continue;
        if (!action.isEmpty() && !view.value(QStringLiteral("allowedActions")).toArray().contains(action))
            continue;
        if (fits && !fits(view))
            continue;
        return record;
    }
    return {};
}

bool ownChangeOverdue(const QJsonObject &view)
{
    return view.value(QStringLiteral("overdueDays")).toInt() > 0 &&
           view.value(QStringLiteral("paymentStatus")).toString() != QLatin1String("PAID");
}

enum class OwnChangeKind { payment, offerStatus, finalise, creditNote, conversion, dunningNotice };

} // namespace

// A change the client makes on one page shows on every page that shows that document or its
// figures once the person comes back to it, without F5: what it shows then is what F5 would show.
class OwnChangeJourneys : public QObject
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

    void pagesShowTheChangeOnTheWayBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("destinations");
        QTest::addColumn<bool>("customerPage");
        QTest::addColumn<QDateTime>("pinnedAt");
        // Each change at an hour of an ordinary weekday, the four hours taken in turn; those that
        // read a due date or a notice's day at all four.
        const QList<PinnedInstant> hours = pinnedHoursOf(kPinnedWeekday);
        int turn = 0;
        const auto row = [&](const char *name, OwnChangeKind kind, QList<Destination> destinations,
                             bool customerPage = true) {
            QList<int> shown;
            for (const Destination destination : destinations)
                shown.append(int(destination));
            const bool everyHour = kind == OwnChangeKind::payment || kind == OwnChangeKind::dunningNotice;
            for (int hour = 0; hour < int(hours.size()); ++hour) {
                if (everyHour || hour == turn % hours.size())
                    QTest::addRow("%s at %s", name, hours.at(hour).name.constData())
                        << int(kind) << shown << customerPage << hours.at(hour).at;
            }
            ++turn;
        };
        // The overview holds the bell; the customer page is the document's customer's.
        row("payment", OwnChangeKind::payment,
            {Destination::overview, Destination::invoices, Destination::dunning});
        row("offer status", OwnChangeKind::offerStatus, {Destination::overview, Destination::offers}, false);
        row("finalise", OwnChangeKind::finalise, {Destination::overview, Destination::invoices});
        row("credit note", OwnChangeKind::creditNote, {Destination::overview, Destination::invoices});
        row("conversion", OwnChangeKind::conversion, {Destination::invoices});
        row("dunning notice", OwnChangeKind::dunningNotice, {Destination::dunning});
    }

    void pagesShowTheChangeOnTheWayBack()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, destinations);
        QFETCH(bool, customerPage);
        QFETCH(QDateTime, pinnedAt);
        JourneyRig rig(pinnedAt);
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        HomeShell *shell = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shell = rig.shown<HomeShell>(QStringLiteral("home-shell"))), 10000);
        AppController &controller = rig.controller();

        QJsonObject record;
        OwnChange change;
        switch (OwnChangeKind(kind)) {
        case OwnChangeKind::payment:
            record = ownChangeRecord(rig, true, QStringLiteral("UPDATE_PAYMENT_STATUS"), ownChangeOverdue);
            change = ownChangePayment;
            break;
        case OwnChangeKind::offerStatus:
            record = ownChangeRecord(rig, false, QStringLiteral("ACCEPT"));
            change = ownChangeOfferAccepted;
            break;
        case OwnChangeKind::finalise:
            record = ownChangeRecord(rig, true, QString(), [](const QJsonObject &view) {
                return view.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT");
            });
            change = ownChangeFinalised;
            break;
        case OwnChangeKind::creditNote:
            record = ownChangeRecord(rig, true, QStringLiteral("CREATE_CREDIT_NOTE"));
            change = ownChangeCreditNote;
            break;
        case OwnChangeKind::conversion:
            record = ownChangeRecord(rig, false, QStringLiteral("CREATE_INVOICE"));
            change = ownChangeConversion;
            break;
        case OwnChangeKind::dunningNotice:
            record = ownChangeRecord(rig, true, QString(), ownChangeOverdue);
            change = ownChangeDunningNotice;
            break;
        }
        QVERIFY2(!record.isEmpty(), "the demo has no record for this change");
        const qint64 id = record.value(QStringLiteral("id")).toInteger();
        const qint64 customerId = record.value(QStringLiteral("customerId")).toInteger();

        // Every page is seen once before the change, then left behind.
        QHash<int, QStringList> before;
        for (const int destination : destinations) {
            QVERIFY(shell->openDestination(Destination(destination)));
            QTRY_VERIFY(shell->pageFor(Destination(destination)) &&
                        shell->pageFor(Destination(destination))->isVisible());
            before.insert(destination, ownChangeSettledState(rig, shell));
        }
        Navigator *navigator = rig.app->navigator();
        QPointer<QWidget> customer;
        QStringList customerBefore;
        if (customerPage) {
            customer = createCustomerDetailPage(controller, customerId);
            navigator->push(customer);
            QTRY_VERIFY(customer->isVisible());
            customerBefore = ownChangeSettledState(rig, customer);
        }

        // The change, made on another page above them.
        auto *other = new QWidget;
        navigator->push(other);
        QTRY_VERIFY(other->isVisible());
        await(change(controller, id));
        QVERIFY(navigator->pop());

        // Each page shows the change when it is in front again, as F5 would show it.
        const auto compareWithRefresh = [&](QWidget *root, const QStringList &seenBefore,
                                            const QString &name) {
            const QStringList back = ownChangeSettledState(rig, root);
            QTest::keyClick(rig.app.get(), Qt::Key_F5);
            const QStringList refreshed = ownChangeSettledState(rig, root);
            QVERIFY2(back == refreshed, qPrintable(name + QStringLiteral(" shows an old state: ") +
                                                   QSet<QString>(refreshed.begin(), refreshed.end())
                                                       .subtract(QSet<QString>(back.begin(), back.end()))
                                                       .values()
                                                       .join(QStringLiteral(" | "))));
            QVERIFY2(back != seenBefore,
                     qPrintable(name + QStringLiteral(" does not show the change at all")));
        };
        if (customer) {
            QTRY_VERIFY(customer->isVisible());
            compareWithRefresh(customer, customerBefore, QStringLiteral("the customer page"));
            if (QTest::currentTestFailed())
                return;
            QVERIFY(navigator->pop());
        }
        for (const int destination : destinations) {
            QVERIFY(shell->openDestination(Destination(destination)));
            QTRY_VERIFY(shell->pageFor(Destination(destination))->isVisible());
            compareWithRefresh(shell, before.value(destination), destinationLabel(Destination(destination)));
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(OwnChangeJourneys)
#include "tst_own_change_journeys.moc"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "core/keyed_request.h"
#include "core/list_page_loading.h"
#include "demo/demo_data.h"
#include "demo/demo_documents.h"
#include "demo/demo_fault.h"
#include "documents/document_api.h"
#include "dunning/dunning_api.h"
#include "dunning/dunning_page.h"
#include "dunning/dunning_rules.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_detail_page.h"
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

// The page shows what F5 would show, and (unless it shows nothing of the changed record) no longer
// what it showed before the change.
void ownChangeCompareWithRefresh(JourneyRig &rig, QWidget *root, const QStringList &seenBefore,
                                 const QString &name, bool showsTheRecord = true)
{
    const QStringList back = ownChangeSettledState(rig, root);
    QTest::keyClick(rig.app.get(), Qt::Key_F5);
    const QStringList refreshed = ownChangeSettledState(rig, root);
    QVERIFY2(back == refreshed, qPrintable(name + QStringLiteral(" shows an old state: ") +
                                           QSet<QString>(refreshed.begin(), refreshed.end())
                                               .subtract(QSet<QString>(back.begin(), back.end()))
                                               .values()
                                               .join(QStringLiteral(" | "))));
    if (showsTheRecord)
        QVERIFY2(back != seenBefore, qPrintable(name + QStringLiteral(" does not show the change at all")));
}

// Every destination shown once before the change, its settled state kept, then left behind.
void ownChangeSeeEveryPage(JourneyRig &rig, HomeShell *shell, const QList<int> &destinations,
                           QHash<int, QStringList> &before)
{
    for (const int destination : destinations) {
        QVERIFY(shell->openDestination(Destination(destination)));
        QTRY_VERIFY(shell->pageFor(Destination(destination)) &&
                    shell->pageFor(Destination(destination))->isVisible());
        before.insert(destination, ownChangeSettledState(rig, shell));
    }
}

// Each destination in turn, in front again, shows the change as F5 would (`apart`: the ones that
// show nothing of the changed record).
void ownChangeCompareEveryPage(JourneyRig &rig, HomeShell *shell, const QList<int> &visits,
                               const QHash<int, QStringList> &before, const QList<int> &apart = {})
{
    for (const int destination : visits) {
        QVERIFY(shell->openDestination(Destination(destination)));
        QTRY_VERIFY(shell->pageFor(Destination(destination))->isVisible());
        ownChangeCompareWithRefresh(rig, shell, before.value(destination),
                                    destinationLabel(Destination(destination)), !apart.contains(destination));
        if (QTest::currentTestFailed())
            return;
    }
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

// Whether the kind's list, which opens on the current year, holds the record: a change of a record
// of last year (the series' oldest invoice in the first half of a year, say) shows neither in its
// rows nor in its year's totals.
bool ownChangeInListedYear(const QJsonObject &record, bool invoice)
{
    return recordInYearFilter(record, invoice ? QStringLiteral("invoiceDate") : QStringLiteral("offerDate"),
                              currentYearFilter());
}

// The lists that show nothing of a change of the record: its kind's list when the record is not of
// the year the list opens on.
QList<int> ownChangeListsApart(const QJsonObject &record, bool invoice)
{
    if (ownChangeInListedYear(record, invoice))
        return {};
    return {int(invoice ? Destination::invoices : Destination::offers)};
}

// The year of the customer's newest invoice, offer or dunning notice: the year its page opens on.
int ownChangeCustomerYear(const demo::DemoStore &store, qint64 customerId)
{
    int newest = 0;
    const auto look = [&](const QList<QJsonObject> &records, const QString &dateKey) {
        for (const QJsonObject &record : records)
            if (record.value(QStringLiteral("customerId")).toInteger() == customerId)
                newest = std::max(newest, record.value(dateKey).toString().left(4).toInt());
    };
    look(store.invoices.all(), QStringLiteral("invoiceDate"));
    look(store.offers.all(), QStringLiteral("offerDate"));
    look(store.dunningNotices.all(), QStringLiteral("noticeDate"));
    return newest;
}

// The first record of the kind, in the order the client lists them (so that the lists' first pages
// show it), whose service view allows the action and that belongs to a customer (so that the
// customer page shows it): one of the year its list opens on where there is one, else one of the
// year its customer's page opens on (early in January there may be none of the current year).
QJsonObject ownChangeRecord(JourneyRig &rig, bool invoice, const QString &action,
                            const std::function<bool(const QJsonObject &)> &fits = {})
{
    const demo::DemoStore &store = rig.service->store();
    const QList<QJsonObject> &listed = invoice ? rig.controller().invoices() : rig.controller().offers();
    for (const int pass : {0, 1, 2}) {
        for (const QJsonObject &shown : listed) {
            const qint64 id = shown.value(QStringLiteral("id")).toInteger();
            const QJsonObject record = invoice ? store.invoices.value(id) : store.offers.value(id);
            const QJsonObject view = invoice ? demo::DemoDocuments::invoiceView(record, store.today())
                                             : demo::DemoDocuments::offerView(record, store.today());
            const qint64 customerId = record.value(QStringLiteral("customerId")).toInteger();
            if (customerId < 1)
                continue;
            if (pass == 0 && !ownChangeInListedYear(record, invoice))
                continue;
            const QString dateKey = invoice ? QStringLiteral("invoiceDate") : QStringLiteral("offerDate");
            if (pass == 1 &&
                record.value(dateKey).toString().left(4).toInt() != ownChangeCustomerYear(store, customerId))
                continue;
            if (!action.isEmpty() && !view.value(QStringLiteral("allowedActions")).toArray().contains(action))
                continue;
            if (fits && !fits(view))
                continue;
            return record;
        }
    }
    return {};
}

bool ownChangeOverdue(const QJsonObject &view)
{
    return view.value(QStringLiteral("overdueDays")).toInt() > 0 &&
           view.value(QStringLiteral("paymentStatus")).toString() != QLatin1String("PAID");
}

enum class OwnChangeKind { payment, offerStatus, finalise, creditNote, conversion, dunningNotice };

// A change made through a detail page's own controls whose answer lands only after the person went
// back from that page.
enum class LateChangeKind {
    payment,
    unpay,
    offerStatus,
    finalise,
    creditNote,
    conversion,
    dunningNotice,
    seriesInvoice
};

bool ownChangePaid(const QJsonObject &view)
{
    return view.value(QStringLiteral("paymentStatus")).toString() == QLatin1String("PAID");
}

bool ownChangeDraft(const QJsonObject &view)
{
    return view.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT");
}

// Presses the first of `keys` that is shown and enabled, as a person would.
bool lateChangePress(JourneyRig &rig, const QStringList &keys)
{
    QString found;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (const QString &key : keys) {
                if (QWidget *target = rig.shown(key); target && target->isEnabled()) {
                    found = key;
                    return true;
                }
            }
            return false;
        },
        10000);
    if (!shown)
        return false;
    rig.click(found);
    return true;
}

// Confirms the step's question when it asks one.
void lateChangeConfirm(JourneyRig &rig)
{
    const QString key = QStringLiteral("confirm-dialog-confirm");
    if (QTest::qWaitFor([&] { return rig.shown(key) != nullptr; }, 3000))
        rig.click(key);
}

// The demo answers the step's request only after `delayMs`; it is served (and stored) at once.
void lateChangeSlowRoute(JourneyRig &rig, const QString &method, const QString &path)
{
    demo::DemoFault slow;
    slow.kind = demo::DemoFault::Kind::delay;
    slow.method = method;
    slow.path = path;
    slow.delayMs = 2500;
    slow.times = 1;
    rig.service->addFault(slow);
}

} // namespace

// A change the client makes on one page shows on every page that shows that document or its
// figures once the person comes back to it, without F5: what it shows then is what F5 would show.
class OwnChangeJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    void pagesShowTheChangeOnTheWayBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("destinations");
        QTest::addColumn<bool>("customerPage");
        QTest::addColumn<QDateTime>("pinnedAt");
        // Each change at an hour of an ordinary weekday, the four hours taken in turn; those that
        // read a due date or a notice's day at all four.
        const QList<PinnedInstant> hours = pinnedOrReplayed(pinnedHoursOf(kPinnedWeekday));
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
        ownChangeSeeEveryPage(rig, shell, destinations, before);
        if (QTest::currentTestFailed())
            return;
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
        if (customer) {
            QTRY_VERIFY(customer->isVisible());
            ownChangeCompareWithRefresh(rig, customer, customerBefore, QStringLiteral("the customer page"));
            if (QTest::currentTestFailed())
                return;
            QVERIFY(navigator->pop());
        }
        ownChangeCompareEveryPage(
            rig, shell, destinations, before,
            ownChangeListsApart(record, OwnChangeKind(kind) != OwnChangeKind::offerStatus &&
                                            OwnChangeKind(kind) != OwnChangeKind::conversion));
    }
    // The same changes made through the detail page's own controls, whose answer lands after the
    // person went back from it: the page in front then, and every other page that shows the
    // document or its figures, shows the change without F5, and still does after leaving and
    // coming back.
    void pagesShowAChangeWhoseAnswerLandsAfterGoingBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("destinations");
        QTest::addColumn<bool>("customerPage");
        QTest::addColumn<QDateTime>("pinnedAt");
        // Each change on a day of the matrix, the days and hours taken in turn; the payment and the
        // series invoice also in the second half of a month, when the series' invoices are paid.
        const QList<PinnedInstant> days = pinnedDaysInTurn();
        int turn = 0;
        const auto row = [&](const char *name, LateChangeKind kind, QList<Destination> destinations,
                             bool customerPage = true) {
            QList<int> shown;
            for (const Destination destination : destinations)
                shown.append(int(destination));
            QList<PinnedInstant> instants{days.at(turn++ % days.size())};
            if (kind == LateChangeKind::payment || kind == LateChangeKind::seriesInvoice)
                instants.append(pinnedInstant(kPinnedMonthSecondHalf, QTime(12, 0)));
            for (const PinnedInstant &instant : pinnedOrReplayed(instants))
                QTest::addRow("%s at %s", name, instant.name.constData())
                    << int(kind) << shown << customerPage << instant.at;
        };
        row("payment", LateChangeKind::payment,
            {Destination::overview, Destination::invoices, Destination::dunning});
        row("unpay", LateChangeKind::unpay, {Destination::overview, Destination::invoices});
        row("offer status", LateChangeKind::offerStatus, {Destination::overview, Destination::offers}, false);
        row("finalise", LateChangeKind::finalise, {Destination::overview, Destination::invoices});
        row("credit note", LateChangeKind::creditNote, {Destination::overview, Destination::invoices});
        row("conversion", LateChangeKind::conversion, {Destination::invoices});
        row("dunning notice", LateChangeKind::dunningNotice, {Destination::dunning});
        // The series page stands in front of the shell, where the customer page stands otherwise.
        row("series invoice", LateChangeKind::seriesInvoice, {Destination::overview, Destination::invoices},
            false);
    }

    void pagesShowAChangeWhoseAnswerLandsAfterGoingBack()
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
        bool invoice = true;
        QString method = QStringLiteral("PATCH");
        QString route;
        QStringList controls;
        switch (LateChangeKind(kind)) {
        case LateChangeKind::payment:
            record = ownChangeRecord(rig, true, QStringLiteral("UPDATE_PAYMENT_STATUS"), ownChangeOverdue);
            route = QStringLiteral("/api/invoices/:id/payment-status");
            controls = {QStringLiteral("invoice-action-payment-toggle")};
            break;
        case LateChangeKind::unpay:
            record = ownChangeRecord(rig, true, QStringLiteral("UPDATE_PAYMENT_STATUS"), ownChangePaid);
            route = QStringLiteral("/api/invoices/:id/payment-status");
            controls = {QStringLiteral("invoice-action-payment-toggle")};
            break;
        case LateChangeKind::offerStatus:
            invoice = false;
            record = ownChangeRecord(rig, false, QStringLiteral("ACCEPT"));
            route = QStringLiteral("/api/offers/:id/status");
            controls = {QStringLiteral("offer-action-accept"), QStringLiteral("offer-accept-action")};
            break;
        case LateChangeKind::finalise:
            record = ownChangeRecord(rig, true, QString(), [](const QJsonObject &view) {
                return ownChangeDraft(view) &&
                       view.value(QStringLiteral("recurringInvoiceId")).toInteger() < 1;
            });
            route = QStringLiteral("/api/invoices/:id/finalize");
            controls = {QStringLiteral("invoice-action-finalize")};
            break;
        case LateChangeKind::seriesInvoice: {
            // An invoice a series wrote, paid on its page opened from the series page (or marked
            // unpaid, when the series holds only paid ones): one of the year the invoice list opens
            // on. From a month's 16th on, the series' invoice of the 1st is due and paid, and in
            // the first half of a year the first one the series wrote is of the year before, which
            // the list (its rows and its year's totals) does not show.
            const qint64 companyId = controller.selectedCompanyId().value_or(0);
            int best = -1;
            for (const QJsonObject &written : rig.service->store().invoices.ofCompany(companyId)) {
                if (written.value(QStringLiteral("recurringInvoiceId")).toInteger() < 1)
                    continue;
                const bool open =
                    written.value(QStringLiteral("paymentStatus")).toString() != QLatin1String("PAID");
                const int rank = (ownChangeInListedYear(written, true) ? 2 : 0) + (open ? 1 : 0);
                if (rank > best) {
                    best = rank;
                    record = written;
                }
            }
            route = QStringLiteral("/api/invoices/:id/payment-status");
            controls = {QStringLiteral("invoice-action-payment-toggle")};
            break;
        }
        case LateChangeKind::creditNote:
            record = ownChangeRecord(rig, true, QStringLiteral("CREATE_CREDIT_NOTE"));
            method = QStringLiteral("POST");
            route = QStringLiteral("/api/invoices/:id/credit-note");
            controls = {QStringLiteral("invoice-action-credit-note")};
            break;
        case LateChangeKind::conversion:
            invoice = false;
            record = ownChangeRecord(rig, false, QStringLiteral("CREATE_INVOICE"));
            method = QStringLiteral("POST");
            route = QStringLiteral("/api/offers/:id/invoice");
            controls = {QStringLiteral("offer-action-create-invoice")};
            break;
        case LateChangeKind::dunningNotice:
            // One without a notice of today: a second notice of the same day would not tell which
            // one is the last.
            record = ownChangeRecord(rig, true, QString(), [&rig](const QJsonObject &view) {
                const qint64 invoiceId = view.value(QStringLiteral("id")).toInteger();
                const QString today = rig.service->store().today().toString(Qt::ISODate);
                for (const QJsonObject &notice : rig.service->store().dunningNotices.all())
                    if (notice.value(QStringLiteral("invoiceId")).toInteger() == invoiceId &&
                        QString::fromUtf8(QJsonDocument(notice).toJson(QJsonDocument::Compact))
                            .contains(today))
                        return false;
                return ownChangeOverdue(view);
            });
            method = QStringLiteral("POST");
            route = QStringLiteral("/api/dunning/notices");
            controls = {QStringLiteral("invoice-action-dunning")};
            break;
        }
        QVERIFY2(!record.isEmpty(), "the demo has no record for this change");
        qint64 id = record.value(QStringLiteral("id")).toInteger();
        const qint64 customerId = record.value(QStringLiteral("customerId")).toInteger();

        // Every page is seen once before the change, then left behind.
        QHash<int, QStringList> before;
        ownChangeSeeEveryPage(rig, shell, destinations, before);
        if (QTest::currentTestFailed())
            return;
        Navigator *navigator = rig.app->navigator();
        // The page in front when the answer lands: the customer page, the series page, or the shell.
        QPointer<QWidget> front;
        if (customerPage)
            front = createCustomerDetailPage(controller, customerId);
        else if (LateChangeKind(kind) == LateChangeKind::seriesInvoice)
            front = createRecurringInvoiceDetailPage(
                controller, record.value(QStringLiteral("recurringInvoiceId")).toInteger());
        QStringList frontBefore;
        if (front) {
            navigator->push(front);
            QTRY_VERIFY(front->isVisible());
            frontBefore = ownChangeSettledState(rig, front);
        }

        // The document's page, opened as a person opens it; its step is pressed and answered late.
        QPointer<QWidget> detail;
        if (LateChangeKind(kind) == LateChangeKind::seriesInvoice) {
            // A draft the series wrote, as its card names it.
            const QString key = QStringLiteral("recurring-history-invoice");
            const QString number = record.value(QStringLiteral("invoiceNumber")).toString();
            const QString title = number.isEmpty() ? QStringLiteral("Rechnungsentwurf") : number;
            QWidget *card = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (QWidget *link : front->findChildren<QWidget *>(key))
                        if (link->isVisible() && link->accessibleName().contains(title))
                            card = link;
                    return card != nullptr;
                }(),
                10000);
            QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
            InvoiceDetailPage *opened = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                (opened = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))) &&
                    !opened->isLoading(),
                10000);
            detail = opened;
            id = opened->invoiceId();
        } else {
            detail =
                invoice ? createInvoiceDetailPage(controller, id) : createOfferDetailPage(controller, id);
            navigator->push(detail);
        }
        QTRY_VERIFY_WITH_TIMEOUT(detail && detail->isVisible(), 10000);
        lateChangeSlowRoute(rig, method, route);
        QVERIFY2(lateChangePress(rig, controls), qPrintable(controls.join(QLatin1Char('/'))));
        if (LateChangeKind(kind) == LateChangeKind::dunningNotice) {
            QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-dialog")), 10000);
            rig.click(QStringLiteral("dunning-next"));
            QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-send")) &&
                                         rig.shown(QStringLiteral("dunning-send"))->isEnabled(),
                                     10000);
            rig.click(QStringLiteral("dunning-send"));
        } else {
            lateChangeConfirm(rig);
        }
        const QString subject = keptSubject(invoice ? KeptEntity::invoice : KeptEntity::offer, id);
        QTRY_VERIFY_WITH_TIMEOUT(changeRuns(controller, subject), 10000);

        // "Zurück" while it runs: the page that made the change goes.
        QVERIFY(navigator->requestPop() || navigator->pop());
        QTRY_VERIFY(!detail);
        QVERIFY(changeRuns(controller, subject));
        QTRY_VERIFY_WITH_TIMEOUT(!changeRuns(controller, subject), 15000);

        // What is in front when the answer lands shows it as F5 would, and still does when the person
        // leaves it and comes back.
        if (front) {
            QVERIFY(front->isVisible());
            ownChangeCompareWithRefresh(rig, front, frontBefore, QStringLiteral("the page in front"));
            if (QTest::currentTestFailed())
                return;
            auto *away = new QWidget;
            navigator->push(away);
            QTRY_VERIFY(away->isVisible());
            QVERIFY(navigator->pop());
            QTRY_VERIFY(front->isVisible());
            ownChangeCompareWithRefresh(rig, front, frontBefore,
                                        QStringLiteral("the page in front, come back to"));
            if (QTest::currentTestFailed())
                return;
            QVERIFY(navigator->pop());
        }
        QList<int> visits = destinations;
        if (!front && !destinations.isEmpty())
            visits.prepend(destinations.last()); // the one in front when the answer landed, first
        if (destinations.size() > 1)
            visits.append(destinations.first()); // left and come back to
        ownChangeCompareEveryPage(rig, shell, visits, before, ownChangeListsApart(record, invoice));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!snacks.contains(QStringLiteral("Angebot wurde zwischenzeitlich geändert")),
                 "the client's own change met as someone else's");
    }
};

QTEST_MAIN(OwnChangeJourneys)
#include "tst_own_change_journeys.moc"

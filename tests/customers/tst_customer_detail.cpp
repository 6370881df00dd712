#include "core/app_controller.h"
#include "core/clock.h"
#include "customers/customer_action_bar.h"
#include "customers/customer_api.h"
#include "customers/customer_detail_page.h"
#include "customers/customer_document_card.h"
#include "customers/customer_hero_card.h"
#include "customers/customer_metric_grid.h"
#include "documents/document_kept_steps.h"
#include "kit/app_menu_row.h"
#include "kit/app_segmented.h"
#include "kit/confirm_dialog.h"
#include "kit/confirm_dialog_summary.h"
#include "kit/entity_card.h"
#include "kit/payment_ring_chart.h"
#include "kit/revenue_bar_chart.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/external_url.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/mouse_wheel.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;

namespace {

// The 7 is the customer's id in the fixtures and in DetailRig::open() as well; the three have to
// change together.
const QString kCustomer = QStringLiteral("/api/customers/7");
const QString kInvoices = QStringLiteral("/api/invoices");
const QString kOffers = QStringLiteral("/api/offers");
const QString kNotices = QStringLiteral("/api/dunning/notices");

QJsonObject customer()
{
    // The phone number ends in an extension and the address matches the one on offer 33;
    // contactLinks() and the offer count depend on these.
    return json(
        R"({"id":7,"companyId":1,"displayName":"Tischlerei Holzmann GmbH",)"
        R"("businessName":"Tischlerei Holzmann GmbH","contactPerson":"Martin Holzmann",)"
        R"("email":"office@holzmann.at","phone":"+43 664 1234567 Durchwahl 12",)"
        R"("addressLine":"Industriestraße 14","postalCode":"4600","city":"Wels","country":"Österreich",)"
        R"("uidNumber":"ATU12345678","commercialRegisterNumber":"FN 123456 a",)"
        R"("notes":"Zahlt verlässlich, bevorzugt Rechnung per E-Mail."})");
}

// The due date is the invoice date plus dueDays: 2025-05-22 with the default 14 gives 2025-06-05.
// The id also makes the number, padded to four digits, so 11 becomes "RE-0011".
QJsonObject invoiceOf(int id, const QString &date, double gross, const QString &status,
                      const QString &payment, int dueDays = 14)
{
    const QDate day = QDate::fromString(date, Qt::ISODate);
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("customerId"), 7},
        {QStringLiteral("invoiceNumber"), QStringLiteral("RE-%1").arg(id, 4, 10, QLatin1Char('0'))},
        {QStringLiteral("invoiceDate"), date},
        {QStringLiteral("dueDate"), day.addDays(dueDays).toString(Qt::ISODate)},
        {QStringLiteral("grossAmount"), gross},
        {QStringLiteral("currency"), QStringLiteral("EUR")},
        {QStringLiteral("status"), status},
        {QStringLiteral("paymentStatus"), payment}};
}

// A year and a half of a good customer; today is 15 June 2025.
QJsonArray invoices()
{
    QJsonArray list;
    int id = 1;
    // Ids follow the order of the rows, from 1 to 14, and the tests name cards by id. A row put in
    // between would shift the later ones. Five rows are from 2024 and nine, ids 6 to 14, from
    // 2025.
    const QList<std::tuple<QString, double, QString, QString>> rows{
        {"2024-02-12", 1840.00, "SENT", "PAID"},      {"2024-04-03", 2360.40, "SENT", "PAID"},
        {"2024-06-21", 980.00, "SENT", "PAID"},       {"2024-09-09", 3120.00, "SENT", "PAID"},
        {"2024-11-28", 1450.80, "CANCELLED", "OPEN"}, {"2025-01-15", 2210.00, "SENT", "PAID"},
        {"2025-02-20", 1760.00, "SENT", "PAID"},      {"2025-03-18", 2890.50, "SENT", "PAID"},
        {"2025-04-07", 1320.00, "SENT", "PAID"},      {"2025-05-06", 2480.00, "SENT", "PARTIALLY_PAID"},
        {"2025-05-22", 1180.00, "SENT", "OPEN"},      {"2025-06-04", 3470.00, "SENT", "OPEN"},
        {"2025-06-12", 640.00, "FINALIZED", "OPEN"},  {"2025-06-14", 1900.00, "DRAFT", "OPEN"}};
    for (const auto &[date, gross, status, payment] : rows)
        list.append(invoiceOf(id++, date, gross, status, payment));
    // Id 15, dated 2024, with the amount of the cancelled invoice 5 turned negative. It counts as
    // an invoice, which makes 15 in all.
    QJsonObject credit = invoiceOf(id++, QStringLiteral("2024-12-02"), -1450.80, QStringLiteral("SENT"),
                                   QStringLiteral("PAID"));
    credit.insert(QStringLiteral("documentType"), QStringLiteral("CREDIT_NOTE"));
    credit.insert(QStringLiteral("invoiceNumber"), QStringLiteral("GS-0001"));
    list.append(credit);
    // Index 10 is the invoice with id 11. toObject() gives a copy, so the changed object has to be
    // put back into the list.
    QJsonObject bounced = list.at(10).toObject();
    bounced.insert(QStringLiteral("latestEmailDelivery"),
                   QJsonObject{{QStringLiteral("status"), QStringLiteral("BOUNCED")},
                               {QStringLiteral("statusDescription"), QStringLiteral("Postfach voll")}});
    list.replace(10, bounced);
    // Another customer's invoice with the same name must stay out.
    QJsonObject other =
        invoiceOf(90, QStringLiteral("2025-03-01"), 999, QStringLiteral("SENT"), QStringLiteral("OPEN"));
    // The id decides although the name is equal. Offer 33 is the opposite case: it has no customer
    // id and still belongs to the customer.
    other.insert(QStringLiteral("customerId"), 8);
    other.insert(QStringLiteral("customerName"), QStringLiteral("Tischlerei Holzmann GmbH"));
    list.append(other);
    return list;
}

QJsonArray offers()
{
    // Offer 33 can be matched only through the name, written in lower case, or the e-mail address.
    // Offer 31 is still open and valid until 20 June, five days after the fixed day; offer 32 is
    // accepted and past its date.
    return json(
               R"({"items":[)"
               R"({"id":31,"customerId":7,"offerNumber":"AN-0031","offerDate":"2025-06-02","validUntil":"2025-06-20",)"
               R"("status":"SENT","grossAmount":4200,"currency":"EUR"},)"
               R"({"id":32,"customerId":7,"offerNumber":"AN-0032","offerDate":"2025-04-11","validUntil":"2025-05-11",)"
               R"("status":"ACCEPTED","grossAmount":2890.5,"currency":"EUR"},)"
               R"({"id":33,"customerName":"tischlerei holzmann gmbh","customerEmail":"office@holzmann.at",)"
               R"("offerNumber":"AN-0033","offerDate":"2024-10-01","status":"DECLINED","grossAmount":1200}]})")
        .value(QStringLiteral("items"))
        .toArray();
}

QJsonArray notices()
{
    // One notice from 2025 and one from 2024: the section's title counts both, the list under the
    // 2025 filter shows one.
    return json(
               R"({"items":[)"
               R"({"id":5,"customerId":7,"invoiceId":12,"invoiceNumber":"RE-0012","level":"PAYMENT_REMINDER",)"
               R"("noticeDate":"2025-05-30","delivery":"EMAIL","recipientEmail":"office@holzmann.at",)"
               R"("emailDelivery":{"statusLabel":"Zugestellt"},"totalAmount":1180,"currency":"EUR"},)"
               R"({"id":4,"customerId":7,"invoiceId":5,"invoiceNumber":"RE-0005","level":"FIRST_DUNNING",)"
               R"("noticeDate":"2024-12-20","delivery":"PDF","totalAmount":1455.8}]})")
        .value(QStringLiteral("items"))
        .toArray();
}

// The shown widget of that name (a rebuilt page leaves its old widgets hidden until they go).
template <typename T> T *visibleChild(QWidget *window, const QString &name)
{
    for (T *widget : window->findChildren<T *>(name))
        if (widget->isVisible())
            return widget;
    // Null also means "not there yet", so callers poll this while the page rebuilds.
    return nullptr;
}

// The detail page pushed over a first page, against a stand-in with one company.
struct DetailRig : ShellWindowRig
{
    DetailRig()
    {
        applyTestLook();
        // Overdue and due-in days are counted from this moment. It has to be fixed before the page
        // is built.
        Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        // A full minute, so that a notice does not vanish before a test has read it.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        // Defaults for a load that succeeds. A test that needs another answer registers it again
        // for the same path before open().
        rig.serveCompanies(QJsonArray{company(1, "Huber Grafik")});
        rig.service.on(GET, kCustomer, StandInService::json(customer()));
        serveLists(invoices(), offers());
        rig.service.on(GET, kNotices, StandInService::json(test::page(notices())));
    }

    // The clock is shared by the whole process, so the real time is put back for whatever runs
    // next.
    ~DetailRig() { Clock::setNowForTesting(std::nullopt); }

    // The company's lists as the page reads them (no sort); the core load's sorted pages stay empty.
    void serveLists(const QJsonArray &invoiceList, const QJsonArray &offerList)
    {
        for (const auto &[path, list] : {std::pair{kInvoices, invoiceList}, std::pair{kOffers, offerList}}) {
            // The handler answers long after this loop has ended, so it keeps a copy of the list.
            const QJsonArray items = list;
            rig.service.on(GET, path, [items](const StandInService::Request &request) {
                if (!request.queryValue("sort").isEmpty())
                    return StandInService::json(test::page({}));
                return StandInService::json(test::page(items));
            });
        }
    }

    void open(QSize size, bool waitForLoad = true)
    {
        rig.signIn();
        // An empty first page lies below, so the navigator has something to return to after a
        // deletion.
        showPage(new QWidget(), size);
        // Cleared after signing in and before the page exists, so that the page's first requests
        // are all in the log.
        rig.service.clearLog();
        page = new CustomerDetailPage(*rig.controller, 7);
        navigator->push(page);
        // A test that holds back an answer passes false, since the load could not end here.
        if (waitForLoad)
            QTRY_VERIFY(!page->state().loading);
    }

    QList<QString> pageRequests() const
    {
        QList<QString> paths;
        // Keeps the order of arrival. Lists with a sort belong to the core load and are left out,
        // as is any other path.
        for (const auto &request : rig.service.requests()) {
            if (request.path == kCustomer || request.path == kNotices ||
                ((request.path == kInvoices || request.path == kOffers) &&
                 request.queryValue("sort").isEmpty()))
                paths.append(request.path);
        }
        return paths;
    }

    ConfirmDialog *dialog() const
    {
        // A closed dialog may still exist as a hidden child, so only a visible one counts; null
        // means none is open.
        for (auto *candidate : window->findChildren<ConfirmDialog *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    QStringList shownTitles(const QString &prefix) const
    {
        QStringList titles;
        for (auto *card : window->findChildren<QWidget *>()) {
            // Only names ending in a number are cards: "customer-invoice-11" counts,
            // "customer-invoice-list" does not.
            static const QRegularExpression numbered(QStringLiteral("-\\d+$"));
            if (card->isVisible() && card->objectName().startsWith(prefix) &&
                numbered.match(card->objectName()).hasMatch()) {
                // Cards of the wide layout give their title, any other kind its object name, so
                // the number of entries is right for both.
                if (auto *entity = qobject_cast<EntityCard *>(card))
                    titles.append(entity->titleLabel()->text());
                else
                    titles.append(card->objectName());
            }
        }
        return titles;
    }

    std::optional<AppNotice> snackShown() const { return SnackMessenger::of(window.get())->current(); }

    // Turns null when the navigator deletes the page, which lets a test ask whether it is gone.
    QPointer<CustomerDetailPage> page;
};

// Keeps the links the page wants opened and reports the set answer, so no phone or mail program
// starts.
class RecordingOpener : public ExternalUrlOpener
{
public:
    QCoro::Task<bool> open(QUrl url) override
    {
        opened.append(url);
        co_return answer;
    }
    QList<QUrl> opened;
    bool answer = true;
};

} // namespace

class TestCustomerDetail : public QObject
{
    Q_OBJECT

private slots:
    // The openers are locals of the tests and must not stay registered after them.
    void cleanup() { setExternalUrlOpener(nullptr); }

    void loadsInOrderAndShowsOwnDocuments();
    void failingDunningLeavesTheRest();
    void failingListKeepsNotFound();
    void noCompanyRequestsNoDocuments();
    void yearFilterAndMore();
    void wheelOverTheYearScrollsThePage();
    void staleLoadIsDropped();
    void deleteAsksFirst();
    void deleteFailureReenables();
    void deleteWaitsForAChangeElsewhere_data();
    void deleteWaitsForAChangeElsewhere();
    void contactLinks();
    void phoneWithoutDigitsOpensNothing();
    void layoutFollowsWidth();
    void handsetPage();
};

void TestCustomerDetail::loadsInOrderAndShowsOwnDocuments()
{
    DetailRig s;
    s.open(QSize(1280, 2600));
    // The customer comes first and the notices last. The two lists in between may arrive in either
    // order, so only their presence is checked.
    const QList<QString> order = s.pageRequests();
    QCOMPARE(order.size(), 4);
    QCOMPARE(order.first(), kCustomer);
    QCOMPARE(order.last(), kNotices);
    QVERIFY(order.contains(kInvoices) && order.contains(kOffers));
    const auto invoiceRequest = s.rig.service.requests(GET, kInvoices).last();
    QCOMPARE(invoiceRequest.queryValue("companyId"), QStringLiteral("1"));
    QCOMPARE(invoiceRequest.queryValue("page"), QStringLiteral("0"));
    QCOMPARE(invoiceRequest.queryValue("size"), QStringLiteral("100"));
    const auto noticeRequest = s.rig.service.requests(GET, kNotices).last();
    QCOMPARE(noticeRequest.queryValue("customerId"), QStringLiteral("7"));
    QCOMPARE(noticeRequest.queryValue("size"), QStringLiteral("100"));

    // The other customer's invoice with the same name is not counted; the page opens on 2025.
    QCOMPARE(s.page->state().invoices.size(), 15);
    QCOMPARE(s.page->state().yearFilter, QStringLiteral("2025"));
    auto *section = s.key<AppSegmented>("customer-document-section");
    QVERIFY(section);
    // The titles count the documents of all years, while the list below follows the year filter:
    // 15 invoices in the title, but 9 cards, ids 6 to 14.
    QCOMPARE(section->segment(0)->accessibleName(), QStringLiteral("Rechnungen (15)"));
    QCOMPARE(section->segment(1)->accessibleName(), QStringLiteral("Angebote (3)"));
    QCOMPARE(section->segment(2)->accessibleName(), QStringLiteral("Mahnungen (2)"));
    QCOMPARE(s.shownTitles("customer-invoice-").size(), 9);
    QVERIFY(!s.key<QWidget>("customer-invoice-90"));

    // Invoice 11 of 22 May was due on 5 June, ten days before the fixed day. Its bounced e-mail
    // shows as a warning with the description the service sent.
    auto *bounced = s.key<EntityCard>("customer-invoice-11");
    QVERIFY(bounced);
    QCOMPARE(bounced->warningLabel()->text(), QStringLiteral("Postfach voll"));
    QCOMPARE(bounced->detailLabels().at(1).second->text(),
             QStringLiteral("05.06.2025 · seit 10 Tagen überfällig"));

    auto *chart = s.key<RevenueBarChart>("revenue-bar-chart");
    QVERIFY(chart);
    QCOMPARE(chart->buckets().size(), 12);
    auto *ring = s.key<PaymentRingChart>("payment-ring-chart");
    // The ring covers 2025. Open are 10 to 13, with the partly paid one among them; paid are 6 to
    // 9. The draft 14 is in neither count.
    QCOMPARE(ring->openCount(), 4);
    QCOMPARE(ring->paidCount(), 4);
    // Header: contact buttons and the master-data tiles.
    QVERIFY(s.key<QWidget>("customer-call"));
    QVERIFY(s.key<QWidget>("customer-info-Firmenbuch"));
    QVERIFY(!s.key<QWidget>("customer-missing-data"));
    saveScreenshot(s.window.get(), "customer-detail-1280");
}

void TestCustomerDetail::failingDunningLeavesTheRest()
{
    DetailRig s;
    // Only the notices fail. The documents must still appear and no message may pop up; the
    // failure is shown within the notices section itself.
    s.rig.service.on(GET, kNotices, StandInService::error(500));
    s.open(QSize(1280, 1000));
    QCOMPARE(s.page->state().invoices.size(), 15);
    QVERIFY(s.page->state().dunningLoadFailed);
    QVERIFY(s.key<QWidget>("customer-invoice-12"));
    QVERIFY(!s.snackShown());
    s.key<AppSegmented>("customer-document-section")->segment(2)->click();
    QTRY_VERIFY(s.key<QWidget>("customer-dunning-failed") &&
                s.key<QWidget>("customer-dunning-failed")->isVisible());

    // The next load that reaches the notices clears the mark.
    s.rig.service.on(GET, kNotices, StandInService::json(test::page(notices())));
    // The wait below makes sense because the click has already set the page to loading. Otherwise
    // it would pass at once and the old failure mark would be read.
    QTest::mouseClick(s.key<QToolButton>("customer-detail-refresh"), Qt::LeftButton);
    QTRY_VERIFY(!s.page->state().loading);
    QVERIFY(!s.page->state().dunningLoadFailed);
    QTRY_COMPARE(s.shownTitles("dunning-notice-").size(), 1); // the one of 2025
}

void TestCustomerDetail::failingListKeepsNotFound()
{
    DetailRig s;
    // The core load's sorted request still succeeds; just the page's own one fails, with a message
    // in the body.
    s.rig.service.on(GET, kOffers, [](const StandInService::Request &request) {
        if (!request.queryValue("sort").isEmpty())
            return StandInService::json(test::page({}));
        return StandInService::error(500, json(R"({"message":"Angebote nicht verfügbar."})"));
    });
    s.open(QSize(1280, 900));
    // The customer's own request succeeded, yet the page keeps nothing of a load whose lists
    // failed and shows "not found". The service's message reaches the user as a notice.
    QVERIFY(!s.page->state().customer);
    QVERIFY(s.key<QWidget>("customer-not-found"));
    QTRY_VERIFY(s.snackShown());
    QCOMPARE(s.snackShown()->message, QStringLiteral("Angebote nicht verfügbar."));
    // The notices are asked for after the lists, so a load that fails there never gets to them. It
    // is not repeated on its own either: loadCount is 1.
    QCOMPARE(s.rig.service.count(GET, kNotices), 0);
    QCOMPARE(s.page->state().loadCount, 1);
}

void TestCustomerDetail::noCompanyRequestsNoDocuments()
{
    DetailRig s;
    // Both places a company could come from are emptied, the list of companies and the customer's
    // own companyId.
    s.rig.serveCompanies(QJsonArray{});
    QJsonObject loose = customer();
    loose.remove(QStringLiteral("companyId"));
    s.rig.service.on(GET, kCustomer, StandInService::json(loose));
    s.open(QSize(1280, 900));
    QVERIFY(s.page->state().customer);
    // Without a company the page goes straight from the customer to the notices, which are asked
    // for by customer. The extra brackets keep the macro from splitting the list at its comma.
    QCOMPARE(s.pageRequests(), (QList<QString>{kCustomer, kNotices}));
    QVERIFY(s.page->state().invoices.isEmpty());
}

void TestCustomerDetail::yearFilterAndMore()
{
    DetailRig s;
    QJsonArray many;
    // 25 invoices in January 2025 and three in 2023. None is from 2024, a year the filter still
    // offers because of an offer.
    for (int i = 1; i <= 25; ++i)
        many.append(
            invoiceOf(i, QStringLiteral("2025-01-%1").arg(i, 2, 10, QLatin1Char('0')), 100, "SENT", "PAID"));
    for (int i = 26; i <= 28; ++i)
        many.append(invoiceOf(i, QStringLiteral("2023-05-01"), 100, "SENT", "PAID"));
    s.serveLists(many, offers());
    s.open(QSize(1280, 1200));
    QCOMPARE(s.shownTitles("customer-invoice-").size(), 10);
    // Looks the button up anew on each use, since the page replaces its widgets when the list
    // grows; it gives null once nothing more is left to show.
    auto more = [&s] { return s.key<QPushButton>("customer-documents-more"); };
    // Ten cards are shown at a time: 25 less 10 leaves 15, the next click leaves 5, and the last
    // one shows all and removes the button.
    QCOMPARE(more()->text(), QStringLiteral("Mehr anzeigen (15 weitere)"));
    QTest::mouseClick(more(), Qt::LeftButton);
    QTRY_COMPARE(s.shownTitles("customer-invoice-").size(), 20);
    QCOMPARE(more()->text(), QStringLiteral("Mehr anzeigen (5 weitere)"));
    QTest::mouseClick(more(), Qt::LeftButton);
    QTRY_COMPARE(s.shownTitles("customer-invoice-").size(), 25);
    QVERIFY(!more());

    auto *years = s.key<QComboBox>("customer-year-filter");
    QCOMPARE(years->count(), 4); // every year, 2025, 2024 (offer), 2023
    QCOMPARE(years->currentText(), QStringLiteral("2025"));
    years->setFocus();
    QTest::keyClick(years, Qt::Key_Down);
    QTRY_COMPARE(s.page->state().yearFilter, QStringLiteral("2024"));
    // 2024 is offered but has no invoices: the list is still there, with no cards in it.
    QTRY_VERIFY(s.key<QWidget>("customer-invoice-list"));
    QTRY_COMPARE(s.shownTitles("customer-invoice-").size(), 0);
    // Setting the index from code does not emit activated(), the signal a user's choice sends, so
    // it is emitted by hand.
    s.key<QComboBox>("customer-year-filter")->setCurrentIndex(0);
    emit s.key<QComboBox>("customer-year-filter")->activated(0);
    QTRY_COMPARE(s.page->state().yearFilter, QStringLiteral("ALL"));
    // Changing the year starts again with ten cards, although 25 had been opened before and 28 now
    // match.
    QTRY_COMPARE(s.shownTitles("customer-invoice-").size(), 10);

    // A reload keeps "Alle Jahre".
    QTest::mouseClick(s.key<QToolButton>("customer-detail-refresh"), Qt::LeftButton);
    QTRY_VERIFY(!s.page->state().loading);
    QCOMPARE(s.page->state().yearFilter, QStringLiteral("ALL"));
}

// Scrolling the page past the year's drop-down moves the page; the drop-down takes the
// wheel only once it has the focus.
void TestCustomerDetail::wheelOverTheYearScrollsThePage()
{
    DetailRig s;
    // Low enough that the page has to scroll; the check of the bar's maximum makes sure of it.
    s.open(QSize(1280, 700));
    auto *years = s.key<QComboBox>("customer-year-filter");
    QCOMPARE(years->currentText(), QStringLiteral("2025"));
    QScrollArea *scroll = nullptr;
    // Walks up from the drop-down to the nearest scroll area around it, the one that has to move.
    for (QWidget *parent = years->parentWidget(); parent && !scroll; parent = parent->parentWidget())
        scroll = qobject_cast<QScrollArea *>(parent);
    QVERIFY(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const int before = bar->value();
    // The page's own requests: the core load that signing in started may still be answering.
    const int requests = int(s.pageRequests().size());

    test::turnWheel(years, -1);
    QCOMPARE(years->currentText(), QStringLiteral("2025"));
    QVERIFY(!years->hasFocus());
    QVERIFY(bar->value() > before);
    // Gives a wrongly started filter change or request time to appear before the checks that
    // nothing happened.
    QTest::qWait(20);
    QCOMPARE(s.page->state().yearFilter, QStringLiteral("2025"));
    QCOMPARE(int(s.pageRequests().size()), requests);

    // Focused (here by Tab's way of setting it), the wheel chooses.
    years = s.key<QComboBox>("customer-year-filter");
    years->setFocus(Qt::TabFocusReason);
    // The same turn that moved the page down now picks the next entry, from 2025 to 2024.
    test::turnWheel(years, -1);
    QTRY_COMPARE(s.page->state().yearFilter, QStringLiteral("2024"));
}

void TestCustomerDetail::staleLoadIsDropped()
{
    DetailRig s;
    QJsonObject renamed = customer();
    renamed.insert(QStringLiteral("displayName"), QStringLiteral("Holzmann Neu"));
    // The first request for the customer gets the old name and is held back, the second is
    // answered at once with the new one.
    s.rig.service.onSequence(GET, kCustomer,
                             {StandInService::json(customer()).held(), StandInService::json(renamed)});
    s.open(QSize(1280, 900), false);
    // The first load must have taken the held answer before the second starts; otherwise the two
    // answers would change places.
    QTRY_COMPARE(s.rig.service.heldCount(), 1);
    s.page->load();
    QTRY_VERIFY(!s.page->state().loading);
    QCOMPARE(s.page->state().customer->value(QStringLiteral("displayName")).toString(),
             QStringLiteral("Holzmann Neu"));
    // Only now does the older answer arrive, after the newer load has filled the page.
    s.rig.service.release();
    QTRY_COMPARE(s.page->state().loadCount, 2);
    // Leaves time for the late answer to do harm; the name must still be the new one and the page
    // must not go back to loading.
    QTest::qWait(50);
    QCOMPARE(s.page->state().customer->value(QStringLiteral("displayName")).toString(),
             QStringLiteral("Holzmann Neu"));
    QVERIFY(!s.page->state().loading);
}

void TestCustomerDetail::deleteAsksFirst()
{
    DetailRig s;
    s.rig.service.on(DELETE, kCustomer, StandInService::empty());
    s.open(QSize(1280, 2600));
    auto *remove = s.key<QPushButton>("customer-delete");
    QTest::mouseClick(remove, Qt::LeftButton);
    QTRY_VERIFY(s.dialog());
    auto *summary = s.dialog()->findChild<ConfirmDialogSummary *>();
    // The summary counts the customer's documents of all years, not just those of the 2025 filter.
    QCOMPARE(summary->titleLabel()->text(), QStringLiteral("Tischlerei Holzmann GmbH"));
    QCOMPARE(summary->subtitleLabel()->text(), QStringLiteral("Industriestraße 14, 4600 Wels, Österreich"));
    QCOMPARE(summary->valueLabel()->text(), QStringLiteral("15 Rechnungen · 3 Angebote"));
    saveScreenshot(s.window.get(), "customer-detail-delete-1280");
    QTest::mouseClick(s.dialog()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!s.dialog());
    // Cancelling sends nothing and leaves the page ready, which the second attempt below relies
    // on.
    QCOMPARE(s.rig.service.count(DELETE, kCustomer), 0);
    QVERIFY(!s.page->isDeleting());

    // The button is looked up again, because the page may have been rebuilt since the first click.
    QTest::mouseClick(s.key<QPushButton>("customer-delete"), Qt::LeftButton);
    QTRY_VERIFY(s.dialog());
    QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(s.rig.service.count(DELETE, kCustomer), 1);
    // The page may already be destroyed or still be on its way out; both count as closed. A depth
    // of 1 means just the first page from open() is left.
    QTRY_VERIFY(!s.page || !s.page->isVisible());
    QCOMPARE(s.navigator->depth(), 1);
}

void TestCustomerDetail::deleteFailureReenables()
{
    DetailRig s;
    // The service refuses. The page has to stay, report the error and offer the deletion again
    // with its usual text.
    s.rig.service.on(
        DELETE, kCustomer,
        StandInService::error(409, json(R"({"message":"Kunde wird noch verwendet.","code":"CONFLICT"})")));
    s.open(QSize(1280, 2600));
    QTest::mouseClick(s.key<QPushButton>("customer-delete"), Qt::LeftButton);
    QTRY_VERIFY(s.dialog());
    QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(s.snackShown());
    QCOMPARE(s.snackShown()->severity, FeedbackSeverity::error);
    // The lookup is checked for null first, as the button can be missing for a moment during a
    // rebuild.
    QTRY_VERIFY(s.key<QPushButton>("customer-delete") && s.key<QPushButton>("customer-delete")->isEnabled());
    QCOMPARE(s.key<QPushButton>("customer-delete")->text(), QStringLiteral("Kunde löschen"));
    QVERIFY(s.page && s.page->isVisible());
}

// A change of the customer made elsewhere (here a deletion the service refuses) runs: the page's
// deletion waits for it, from the button or the handset's sheet, and is offered again once it has
// ended, although nothing changed.
void TestCustomerDetail::deleteWaitsForAChangeElsewhere_data()
{
    QTest::addColumn<bool>("handset");
    QTest::newRow("desktop") << false;
    QTest::newRow("handset") << true;
}

void TestCustomerDetail::deleteWaitsForAChangeElsewhere()
{
    QFETCH(bool, handset);
    DetailRig s;
    // Held back, so that the deletion elsewhere runs for as long as the test needs it to.
    s.rig.service.on(
        DELETE, kCustomer,
        StandInService::error(409, json(R"({"message":"Kunde wird noch verwendet.","code":"CONFLICT"})"))
            .held());
    s.open(handset ? QSize(390, 2400) : QSize(1280, 2600));
    // Whether the page offers its deletion: the button, or the sheet's row (the sheet is closed
    // again by its refresh).
    const auto offersDeletion = [&]() -> std::optional<bool> {
        // Returns no value as long as the answer cannot be told, for instance during a rebuild.
        // The QTRY_COMPARE around it then asks again and does not mistake this for "not offered".
        if (!handset) {
            QPushButton *button =
                visibleChild<QPushButton>(s.window.get(), QStringLiteral("customer-delete"));
            return button ? std::optional<bool>(button->isEnabled()) : std::nullopt;
        }
        QToolButton *more = visibleChild<QToolButton>(s.window.get(), QStringLiteral("customer-detail-more"));
        if (!more || !more->isEnabled())
            return std::nullopt;
        // The handset answer needs the sheet open, and each poll opens it anew, so every
        // successful round has to end with the sheet closed.
        QTest::mouseClick(more, Qt::LeftButton);
        AppMenuRow *row = nullptr;
        if (!QTest::qWaitFor([&] {
                return (
                    row = visibleChild<AppMenuRow>(s.window.get(), QStringLiteral("customer-action-delete")));
            }))
            return std::nullopt;
        // While a change runs the row stays in the sheet; it is the busy text in its subtitle that
        // tells the state.
        const bool offered = row->subtitleLabel()->text() != documentChangeBusyText();
        AppMenuRow *refresh =
            visibleChild<AppMenuRow>(s.window.get(), QStringLiteral("customer-action-refresh"));
        if (!refresh)
            return std::nullopt;
        // Refresh closes the sheet and deletes nothing, but it also starts a load. Waiting for the
        // sheet to go and the load to end gives the next poll a settled page.
        QTest::mouseClick(refresh, Qt::LeftButton);
        if (!QTest::qWaitFor([&] {
                return !visibleChild<AppMenuRow>(s.window.get(), QStringLiteral("customer-action-refresh"));
            }))
            return std::nullopt;
        if (!QTest::qWaitFor([&] { return !s.page->state().loading; }))
            return std::nullopt;
        return offered;
    };
    QTRY_COMPARE(offersDeletion(), std::optional<bool>(true));
    // Started but not awaited: the request goes out now, and the task is kept to collect its error
    // later.
    QCoro::Task<void> elsewhere = deleteCustomer(*s.rig.controller, 7);
    QTRY_COMPARE(s.rig.service.heldCount(), 1);
    QTRY_COMPARE(offersDeletion(), std::optional<bool>(false));
    // Has to come before the await, which would otherwise wait for an answer that is still held.
    s.rig.service.release();
    bool refused = false;
    try {
        await(std::move(elsewhere));
    } catch (...) {
        // The refusal arrives as an exception from the await. Its kind does not matter here, just
        // that the deletion failed.
        refused = true;
    }
    QVERIFY(refused);
    QTRY_COMPARE(offersDeletion(), std::optional<bool>(true));
}

void TestCustomerDetail::contactLinks()
{
    DetailRig s;
    RecordingOpener opener;
    setExternalUrlOpener(&opener);
    QJsonObject odd = customer();
    // Holds the characters that separate parts of a link, so an address pasted in unescaped would
    // turn partly into a query.
    odd.insert(QStringLiteral("email"), QStringLiteral("a&b?x=1@holz.at"));
    s.rig.service.on(GET, kCustomer, StandInService::json(odd));
    s.open(QSize(1280, 1400));
    qobject_cast<Card *>(s.key<QWidget>("customer-call"))->tap();
    QTRY_COMPARE(opener.opened.size(), 1);
    // The extension after "Durchwahl" is not dialled.
    QCOMPARE(opener.opened.at(0).scheme(), QStringLiteral("tel"));
    // "+43 664 1234567 Durchwahl 12" loses its spaces and everything from the word on. Taking all
    // digits would add the 12 to the number.
    QCOMPARE(opener.opened.at(0).path(), QStringLiteral("+436641234567"));
    // From here on the opener reports failure. The link is still handed over, and the notice
    // follows.
    opener.answer = false;
    qobject_cast<Card *>(s.key<QWidget>("customer-mail"))->tap();
    QTRY_COMPARE(opener.opened.size(), 2);
    // The address stays the link's path: nothing in it becomes a query.
    QCOMPARE(opener.opened.at(1).scheme(), QStringLiteral("mailto"));
    QCOMPARE(opener.opened.at(1).path(), QStringLiteral("a&b?x=1@holz.at"));
    QVERIFY(!opener.opened.at(1).hasQuery());
    QTRY_VERIFY(s.snackShown());
    QCOMPARE(s.snackShown()->message, QStringLiteral("E-Mail-Programm konnte nicht geöffnet werden."));
}

void TestCustomerDetail::phoneWithoutDigitsOpensNothing()
{
    DetailRig s;
    RecordingOpener opener;
    setExternalUrlOpener(&opener);
    QJsonObject odd = customer();
    // Without a digit no number can be dialled, so the contact button is left out while the tile
    // stays.
    odd.insert(QStringLiteral("phone"), QStringLiteral("auf Anfrage"));
    s.rig.service.on(GET, kCustomer, StandInService::json(odd));
    s.open(QSize(1280, 1400));
    // The text still shows; there is no call to offer.
    auto *tile = s.key<QWidget>("customer-info-Telefon");
    QVERIFY(tile);
    QVERIFY(!s.key<QWidget>("customer-call"));
    QTest::mouseClick(tile, Qt::LeftButton);
    QTest::keyClick(tile, Qt::Key_Return);
    // An opening that came late would be seen after this wait; click and Return key must both do
    // nothing.
    QTest::qWait(20);
    QVERIFY(opener.opened.isEmpty());
}

void TestCustomerDetail::layoutFollowsWidth()
{
    DetailRig s;
    // 900 is the narrowest width of the desktop layout; one pixel less switches the open page to
    // the handset one.
    s.open(QSize(900, 900));
    QVERIFY(!s.page->isHandsetLook());
    QVERIFY(s.key<QWidget>("customer-delete"));
    s.window->resize(899, 900);
    QTRY_VERIFY(s.page->isHandsetLook());
    QTRY_VERIFY(s.key<QWidget>("customer-hero-card"));
    QCOMPARE(s.page->state().yearFilter, QStringLiteral("2025"));
}

void TestCustomerDetail::handsetPage()
{
    DetailRig s;
    // Tall enough for the action bar to dock, which the check on the scroll area below needs.
    s.open(QSize(390, 2400));
    QVERIFY(s.page->isHandsetLook());
    auto *hero = s.key<CustomerHeroCard>("customer-hero-card");
    QCOMPARE(hero->subtitleLabel()->text(), QStringLiteral("Kontaktperson: Martin Holzmann"));
    QVERIFY(s.key<QWidget>("customer-contact-call") && s.key<QWidget>("customer-contact-mail"));
    // Docked at the bottom on a tall window, so not inside the scrolling column.
    auto *bar = s.key<CustomerActionBar>("customer-action-bar");
    QVERIFY(bar && !s.key<QScrollArea>("customer-detail-scroll")->isAncestorOf(bar));

    // The fixed day is 15 June. Invoice 11 was due on 5 June and is ten days late, in the first of
    // three line colours.
    auto *late = s.key<CustomerDocumentCard>("customer-invoice-11");
    QCOMPARE(late->dateLineLabel()->text(), QStringLiteral("seit 10 Tagen überfällig"));
    QCOMPARE(late->dateLineLabel()->textColor(), QColor(0xD1, 0x1F, 0x35));
    QCOMPARE(late->warningLabel()->text(), QStringLiteral("Postfach voll"));
    // Sent on 4 June and due on the 18th, so three days are left, in the second colour.
    auto *open = s.key<CustomerDocumentCard>("customer-invoice-12");
    QCOMPARE(open->dateLineLabel()->text(), QStringLiteral("fällig in 3 Tagen"));
    QCOMPARE(open->dateLineLabel()->textColor(), QColor(0xB4, 0x53, 0x09));
    // A draft has a due date in the data, but the card must not announce it.
    auto *draft = s.key<CustomerDocumentCard>("customer-invoice-14");
    QCOMPARE(draft->dateLineLabel()->text(), QStringLiteral("Noch nicht ausgestellt"));
    // Due on 26 June, eleven days ahead, in the third colour. The change from the second colour
    // thus lies somewhere between three and eleven days.
    auto *soon = s.key<CustomerDocumentCard>("customer-invoice-13");
    QCOMPARE(soon->dateLineLabel()->text(), QStringLiteral("fällig in 11 Tagen"));
    QCOMPARE(soon->dateLineLabel()->textColor(), QColor(0x5D, 0x69, 0x85));
    QVERIFY(s.key<QWidget>("customer-revenue-chart"));
    QVERIFY(s.key<QWidget>("customer-master-data"));
    saveScreenshot(s.window.get(), "customer-detail-390");

    // The year sheet: choosing every year lists all invoices.
    s.tap("customer-year-button");
    QWidget *all = nullptr;
    // The sheet opens a moment after the tap, so the entry is polled until it is visible. Its
    // object name ends in the filter's value, the same text the state holds afterwards.
    QTRY_VERIFY((all = s.key<QWidget>("customer-choice-ALL")) && all->isVisible());
    QTest::mouseClick(all, Qt::LeftButton);
    QTRY_COMPARE(s.page->state().yearFilter, QStringLiteral("ALL"));
    QTRY_COMPARE(s.key<QAbstractButton>("customer-year-button")->accessibleName(),
                 QStringLiteral("Dokumentjahr: Alle Jahre"));
    QTRY_VERIFY(s.key<QWidget>("customer-invoice-15")); // the credit note of 2024

    // Offers with their validity lines.
    s.key<AppSegmented>("customer-document-section")->segment(1)->click();
    QTRY_VERIFY(s.key<CustomerDocumentCard>("customer-offer-31"));
    auto *offer = s.key<CustomerDocumentCard>("customer-offer-31");
    // An open offer shows how long it is valid. With five days left it has the colour of the
    // invoice due in three days.
    QCOMPARE(offer->dateLineLabel()->text(), QStringLiteral("gültig bis 20.06.2025"));
    QCOMPARE(offer->dateLineLabel()->textColor(), QColor(0xB4, 0x53, 0x09));
    // The accepted offer ended on 11 May, but its line is the plain offer date of 11 April:
    // validity no longer matters once it is accepted.
    QCOMPARE(s.key<CustomerDocumentCard>("customer-offer-32")->dateLineLabel()->text(),
             QStringLiteral("11.04.2025"));
    QTest::qWait(100); // let the rebuilt cards settle before the picture
    saveScreenshot(s.window.get(), "customer-detail-offers-390");
}

QTEST_MAIN(TestCustomerDetail)
#include "tst_customer_detail.moc"

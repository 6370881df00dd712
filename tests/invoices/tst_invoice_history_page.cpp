#include "core/clock.h"
#include "customers/customer_detail_page.h"
#include "invoices/invoice_history_entry_tile.h"
#include "invoices/invoice_history_page.h"
#include "kit/data_list_error.h"
#include "kit/info_box.h"
#include "kit/linked_text_view.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The id 42 in both paths has to be the one open() hands to the page, or the page's requests would
// miss these answers.
const QString kHistoryInvoice = QStringLiteral("/api/invoices/42");
const QString kTimeline = QStringLiteral("/api/invoices/42/timeline");
const QString kCustomers = QStringLiteral("/api/customers");
const QString kOffers = QStringLiteral("/api/offers");

// Names the customer by text only, without an id, so the customer link depends on finding that
// name in the customer list. The offer comes with its id.
QJsonObject historyInvoice()
{
    return json(R"({"id":42,"companyId":1,"companyName":"Huber Grafik e.U.","invoiceNumber":"RE-2025-0042",
                    "customerName":"Tischlerei Holzmann GmbH","invoiceDate":"2025-06-02",
                    "sourceOfferNumber":"AN-2025-0007","sourceOfferId":7})");
}

// Newest first, as the service lists them; the times are UTC.
QJsonArray timeline()
{
    // The entries cover different cases: 9 has the wording for the paid badge, 8 is of the type
    // that stays hidden, 7 has just an e-mail address as its author, 6 and 5 have no author, 5
    // names a related invoice, and 4 repeats the company in its title and description.
    return json(R"({"items":[
        {"id":9,"eventType":"PAYMENT_STATUS_CHANGED","title":"Zahlungsstatus geändert",
         "description":"Zahlungsstatus auf bezahlt gesetzt","createdAt":"2025-06-14T13:20:00Z",
         "changedByName":"Anna Huber"},
        {"id":8,"eventType":"PDF_STORED","title":"PDF gespeichert","createdAt":"2025-06-14T12:00:00Z"},
        {"id":7,"eventType":"DUNNING_SENT","title":"Mahnung versendet",
         "description":"Zahlungserinnerung an Tischlerei Holzmann GmbH","createdAt":"2025-06-14T08:00:00Z",
         "changedByEmail":"anna@huber.at"},
        {"id":6,"eventType":"EMAIL_SENT","title":"Per E-Mail versendet",
         "description":"RE-2025-0042 an office@holzmann.at versendet","createdAt":"2025-06-03T09:00:00Z"},
        {"id":5,"eventType":"CREDIT_NOTE_CREATED","title":"Gutschrift erstellt","description":"Storno mit GS-2025-0003",
         "relatedInvoiceId":43,"relatedInvoiceNumber":"GS-2025-0003","createdAt":"2025-06-02T15:00:00Z"},
        {"id":4,"eventType":"CREATED","title":"Rechnung erstellt · Huber Grafik e.U.",
         "description":"Unternehmen: Huber Grafik e.U.\nAus Angebot AN-2025-0007 für Tischlerei Holzmann GmbH",
         "createdAt":"2025-06-02T07:30:00Z","changedByName":"Anna Huber"}]})")
        .value(QStringLiteral("items"))
        .toArray();
}

// Serves both as the answer for customer 7 and as the single row of the customer list, so the
// link's target and the page it opens agree on the id.
QJsonObject customer()
{
    return json(R"({"id":7,"companyId":1,"displayName":"Tischlerei Holzmann GmbH",
                    "businessName":"Tischlerei Holzmann GmbH"})");
}

// The tests rely on a later registration for the same path replacing the one made in this
// constructor; it has to happen before open(), which starts the load.
struct HistoryRig : ShellWindowRig
{
    HistoryRig()
    {
        // tzset() makes the C library take up the changed variable. Vienna is two hours ahead of
        // UTC in June, so 13:20 UTC is expected as 15:20.
        qputenv("TZ", "Europe/Vienna");
        tzset();
        applyTestLook();
        Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        rig.serveCompanies(QJsonArray{company(1, "Huber Grafik e.U.")});
        rig.service.on(GET, kHistoryInvoice, StandInService::json(historyInvoice()));
        rig.service.on(GET, kTimeline, StandInService::json(QJsonObject{{"items", timeline()}}));
        rig.service.on(GET, QStringLiteral("/api/customers/7"), StandInService::json(customer()));
        serveList(kCustomers, QJsonArray{customer()});
        // json() gives an object, so the list is wrapped under a key and taken out again.
        serveList(kOffers, json(R"({"a":[{"id":7,"offerNumber":"AN-2025-0007"}]})").value("a").toArray());
    }

    // The testing clock lives outside this object; without the reset the next test would still
    // start on 15 June 2025.
    ~HistoryRig() { Clock::setNowForTesting(std::nullopt); }

    // The unsorted company lists the history reads; the core load's sorted pages stay empty.
    void serveList(const QString &path, const QJsonArray &items)
    {
        // The handler keeps its own copy of the items, because it answers requests long after this
        // call has returned.
        rig.service.on(GET, path, [items](const StandInService::Request &request) {
            if (!request.queryValue("sort").isEmpty())
                return StandInService::json(test::page({}));
            return StandInService::json(test::page(items));
        });
    }

    // The empty page is depth 1 and the history page depth 2, so a followed link is expected at
    // depth 3. The log is cleared after the sign-in and before the page exists, so that the
    // request counts cover the history page's load and not the core load.
    void open(QSize size)
    {
        rig.signIn();
        showPage(new QWidget(), size);
        rig.service.clearLog();
        page = new InvoiceHistoryPage(*rig.controller, 42);
        navigator->push(page);
        QTRY_VERIFY(!page->isLoading());
    }

    // findChildren() returns hidden labels too, hence the visibility check. The texts come in the
    // order of the object tree, which the tests compare with the order on the page.
    QStringList visibleTexts(const QString &name) const
    {
        QStringList texts;
        for (auto *label : window->findChildren<TextLabel *>(name)) {
            if (label->isVisible())
                texts.append(label->text());
        }
        return texts;
    }

    // Compares the whole label with exact case and returns the first visible view that has it as a
    // link, or null. Text that merely contains the words without a link does not count, which lets
    // a test prove that a link is missing.
    LinkedTextView *linkedText(const QString &linkLabel) const
    {
        for (auto *view : window->findChildren<LinkedTextView *>()) {
            for (int i = 0; i < view->linkCount(); ++i) {
                if (view->isVisible() && view->linkText(i) == linkLabel)
                    return view;
            }
        }
        return nullptr;
    }

    // Clicks the first shown link with the label, where a person sees it.
    void clickLink(const QString &linkLabel)
    {
        LinkedTextView *view = linkedText(linkLabel);
        QVERIFY2(view, qPrintable(linkLabel));
        // One view can hold several links, so the index is looked up again and the click goes to
        // the middle of that link's rectangle.
        for (int i = 0; i < view->linkCount(); ++i) {
            if (view->linkText(i) == linkLabel) {
                QTest::mouseClick(view, Qt::LeftButton, {}, view->linkRect(i).center());
                return;
            }
        }
    }

    // Null until open() has run. The page is deleted after it is popped, so a test that leaves it
    // has to watch it through a QPointer.
    InvoiceHistoryPage *page = nullptr;
};

} // namespace

class InvoiceHistoryPageTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheTimelineByDay()
    {
        HistoryRig rig;
        rig.open(QSize(1280, 860));
        QCOMPARE(rig.rig.count(GET, kHistoryInvoice), 1);
        QCOMPARE(rig.rig.count(GET, kTimeline), 1);
        // The customers supply labels for links; they are asked for by company and in pages of
        // 100.
        const auto customers = rig.rig.service.requests(GET, kCustomers);
        QVERIFY(!customers.isEmpty());
        QCOMPARE(customers.first().queryValue("companyId"), QStringLiteral("1"));
        QCOMPARE(customers.first().queryValue("size"), QStringLiteral("100"));

        // The visible entries fall on three days, newest first: two on 14 June, one on 3 June and
        // two on 2 June.
        QCOMPARE(rig.visibleTexts("invoice-history-day"),
                 QStringList({"14.06.2025", "03.06.2025", "02.06.2025"}));
        // The stored PDF is bookkeeping, not history.
        QStringList titles;
        for (auto *view : rig.window->findChildren<LinkedTextView *>("invoice-history-title"))
            titles.append(view->text());
        // Five of the six titles remain. The last one has lost its ending " · Huber Grafik e.U.",
        // which only repeats the invoice's own company.
        QCOMPARE(titles, QStringList({"Zahlungsstatus geändert", "Mahnung versendet", "Per E-Mail versendet",
                                      "Gutschrift erstellt", "Rechnung erstellt"}));
        // Local times, with the author's name or else e-mail.
        QCOMPARE(rig.visibleTexts("invoice-history-meta"),
                 QStringList({"15:20 · Anna Huber", "10:00 · anna@huber.at", "11:00", "17:00",
                              "09:30 · Anna Huber"}));
        // Of the five shown entries only number 9 says that the invoice was set to paid.
        QCOMPARE(rig.window->findChildren<StatusBadge *>("invoice-history-paid-badge").size(), 1);
        // The description has two lines in the data; the first, naming the company, is dropped, so
        // the text starts with the offer.
        auto *created = rig.linkedText("AN-2025-0007");
        QVERIFY(created);
        QCOMPARE(created->text(), QStringLiteral("Aus Angebot AN-2025-0007 für Tischlerei Holzmann GmbH"));

        auto *summary = rig.window->findChild<LinkedTextView *>("invoice-history-summary");
        QCOMPARE(summary->text(), QStringLiteral("RE-2025-0042 · Tischlerei Holzmann GmbH · 02.06.2025"));
        // The invoice number and the customer are links, the date is plain text.
        QCOMPARE(summary->linkCount(), 2);
        saveScreenshot(rig.window.get(), "invoice-history-desktop");
    }

    void linksOpenTheirDocuments()
    {
        HistoryRig rig;
        rig.open(QSize(390, 844));
        saveScreenshot(rig.window.get(), "invoice-history-handset");

        rig.clickLink("Tischlerei Holzmann GmbH");
        QTRY_VERIFY(qobject_cast<CustomerDetailPage *>(rig.navigator->currentPage()));
        QCOMPARE(qobject_cast<CustomerDetailPage *>(rig.navigator->currentPage())->customerId(), 7);
        // The history page has to be back before the next click, since linkedText() finds visible
        // views only.
        rig.navigator->pop();
        QTRY_COMPARE(rig.navigator->currentPage(), rig.page);

        rig.clickLink("AN-2025-0007");
        QTRY_COMPARE(rig.navigator->depth(), 3);
        QVERIFY(rig.navigator->currentPage() != rig.page);
        rig.navigator->pop();
        QTRY_COMPARE(rig.navigator->currentPage(), rig.page);

        // The related credit note opens its own page; the button reads as a person sees it.
        QAbstractButton *related = rig.window->findChild<QAbstractButton *>("invoice-history-related");
        QCOMPARE(related->text(), QStringLiteral("Verknüpfter Beleg: GS-2025-0003"));
        QTest::mouseClick(related, Qt::LeftButton);
        QTRY_COMPARE(rig.navigator->depth(), 3);
        rig.navigator->pop();
        QTRY_COMPARE(rig.navigator->currentPage(), rig.page);

        // The invoice's own number leads back to where the history was opened.
        const QPointer<InvoiceHistoryPage> page = rig.page;
        // The QPointer turns null when the page is deleted, while rig.page would keep the old
        // address. Depth 1 shows that the history page was popped; a new page on top of it would
        // have given 3.
        rig.clickLink("RE-2025-0042");
        QTRY_COMPARE(rig.navigator->depth(), 1);
        QTRY_VERIFY(!page);
    }

    void failedLoadOffersRetry()
    {
        HistoryRig rig;
        rig.rig.service.on(GET, kTimeline, StandInService::error(500, json(R"({"message":"Kaputt"})")));
        rig.open(QSize(1280, 860));
        auto *error = rig.window->findChild<DataListError *>("invoice-history-error");
        QVERIFY(error && error->isVisible());
        // A failed timeline ends the load before the customers are asked for.
        QCOMPARE(rig.rig.count(GET, kCustomers), 0);

        // The good answer has to be in place before the click, which starts the new request.
        rig.rig.service.on(GET, kTimeline, StandInService::json(QJsonArray{}));
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        // Both conditions are needed: the failed state is not loading either, and only the
        // vanished error tells the retry's result from it.
        QTRY_VERIFY(!rig.page->isLoading() && !rig.page->errorText());
        // A bare list is a timeline too; here it holds nothing.
        auto *empty = rig.window->findChild<InfoBox *>("invoice-history-empty");
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->titleLabel()->text(), QStringLiteral("Keine Einträge"));
    }

    // Customers only supply labels, so their failure must not become an error of the page. The
    // offer keeps its link because the invoice itself carries the number AN-2025-0007 together
    // with the id 7.
    void customersThatFailOnlyLoseTheirLinks()
    {
        HistoryRig rig;
        rig.rig.service.on(GET, kCustomers, StandInService::error(503));
        rig.open(QSize(1280, 860));
        QVERIFY(!rig.page->errorText());
        QVERIFY(!rig.linkedText("Tischlerei Holzmann GmbH"));
        QVERIFY(rig.linkedText("AN-2025-0007"));
    }
};

QTEST_MAIN(InvoiceHistoryPageTest)
#include "tst_invoice_history_page.moc"

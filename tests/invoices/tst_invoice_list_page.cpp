#include "core/app_controller.h"
#include "core/clock.h"
#include "core/keyed_request.h"
#include "documents/document_files.h"
#include "invoices/invoice_batch_send_dialog.h"
#include "invoices/invoice_batch_send_run.h"
#include "invoices/invoice_filter_sheet.h"
#include "invoices/invoice_list_card.h"
#include "invoices/invoice_list_page.h"
#include "invoices/invoice_selection_bar.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/data_list_error.h"
#include "kit/document_list_card.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/sheet_choice_chip.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/document_list_rig.h"
#include "support/json_fixture.h"
#include "support/mouse_wheel.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kInvoices = QStringLiteral("/api/invoices");
const QString kSummary = QStringLiteral("/api/invoices/summary");
const QSize kDesktop = kDocumentListDesktop;
const QSize kHandset = kDocumentListHandset;

// sampleDocument() supplies the fields the document lists share, among them the version 3 that
// marking as paid has to send back. An empty due stands for an invoice without a due date.
// Inserting a key again replaces its value, so a caller can still change single fields.
QJsonObject invoice(qint64 id, const QString &status, const QString &date, const QString &due = QString(),
                    const QString &payment = QStringLiteral("OPEN"))
{
    QJsonObject made = sampleDocument(id, status, "invoiceDate", date, "invoiceNumber", "RE");
    made.insert("dueDate", due);
    made.insert("paymentStatus", payment);
    return made;
}

// A mix of the states a company has in March 2026.
QList<QJsonObject> sampleInvoices()
{
    // Open are 1, 3 and 6; of these only 3 is overdue, being due on 1 March. 4 is paid, 5 is
    // cancelled, and the drafts 2 and 7 have no due date. Expected counts and ids in the tests
    // rest on this mix.
    return {invoice(1, "SENT", "2026-03-04", "2026-03-18"),
            invoice(2, "DRAFT", "2026-03-02", ""),
            invoice(3, "FINALIZED", "2026-02-20", "2026-03-01"),
            invoice(4, "SENT", "2026-02-11", "2026-02-25", "PAID"),
            invoice(5, "CANCELLED", "2026-01-28", "2026-02-11"),
            invoice(6, "SENT", "2026-01-15", "2026-03-30", "PARTIALLY_PAID"),
            invoice(7, "DRAFT", "2026-01-09", "")};
}

struct ListRig : DocumentListRig
{
    ListRig() : DocumentListRig(kInvoices)
    {
        rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz")});
        // Both sources start out equal. A test that changes just one of them can tell from the
        // shown ids where the page took its rows.
        core = sampleInvoices();
        service = sampleInvoices();
        countAnswer = [](const StandInService::Request &request) {
            // A count request with a status is answered with 2, while the core records hold 3 open
            // invoices. The number on the page thus tells whether it came from these requests or
            // from the device.
            return documentCountAnswer(request.queryValue("status").isEmpty() ? 7 : 2);
        };
        // Without a summary the page has counts but no amounts. A test that needs the amounts
        // replaces this answer through serveSummary() or one of its own.
        rig.service.on(GET, kSummary, StandInService::error(500));
    }

    void open(QSize size)
    {
        // The factory stores the page while the list is being built, so page is null until
        // openList() has called it.
        openList(size,
                 [this](AppController &controller) { return page = new InvoiceListPage(controller, false); });
    }

    // A summary with the amounts of the open, overdue and paid invoices.
    void serveSummary()
    {
        // May also be called while the list is open; the amounts then appear with the next load.
        rig.service.on(
            GET, kSummary,
            StandInService::json(json(R"({"all":{"count":7},"open":{"count":3,"amounts":[{"amount":)"
                                      R"(1250.5}]},"overdue":{"count":1,"amounts":[{"amount":300.5}]},)"
                                      R"("paid":{"count":1,"amounts":[{"amount":400.5}]}})")));
    }

    InvoiceListPage *page = nullptr;
};

// Counts the cards of the list's body painted before they had their place: narrower than the body.
struct InvoiceCardPaintProbe : QObject
{
    // The filter sits on the application and not on single cards, because the cards a reload
    // creates do not exist yet when the probe is set up.
    explicit InvoiceCardPaintProbe(QWidget *listBody) : body(listBody) { qApp->installEventFilter(this); }
    ~InvoiceCardPaintProbe() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Counts direct children of the body whose object name marks them as invoice cards. widget
        // is null when the event goes to an object that is no widget.
        if (event->type() == QEvent::Paint && widget && widget->parentWidget() == body &&
            widget->objectName().startsWith("invoice-card-")) {
            ++painted;
            // Compared at the very moment of painting; after the layout pass the width would be
            // right and the squeezed frame no longer visible.
            if (widget->width() != body->width())
                ++squeezed;
        }
        // Letting the event through keeps the painting as it would be without the probe.
        return false;
    }

    QPointer<QWidget> body;
    int painted = 0;
    int squeezed = 0;
};

} // namespace

class InvoiceListPageTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithCoreInvoicesThenLoadsTheServicePage()
    {
        ListRig s;
        // Invoice 41 is not among the core records, so its id on screen proves that the service's
        // page has replaced them.
        s.service = {invoice(41, "SENT", "2026-03-05", "2026-03-19")};
        s.open(kDesktop);
        // The core invoices of this year show at once.
        QCOMPARE(s.page->pageResult().totalItems, 7);
        QTRY_COMPARE(shownDocumentIds(s.page), QList<qint64>{41});
        const auto first = s.listRequests().first();
        QCOMPARE(first.queryValue("companyId"), "1");
        QCOMPARE(first.queryValue("year"), "2026");
        QCOMPARE(first.queryValue("sort"), "invoiceDate,desc");
        QCOMPARE(first.queryValue("page"), "0");
        // The choice of all states is expressed by leaving the item out, not by sending a word for
        // it.
        QVERIFY(!first.query.hasQueryItem("status"));
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-41"));
    }

    // The search waits for a pause after the last key, so five letters have to lead to one request
    // and not to five.
    void typingSendsOneRequestAfterThePause()
    {
        ListRig s;
        s.open(kDesktop);
        QTRY_COMPARE(s.listRequests().size(), 1);
        auto *search = s.shown<QLineEdit>("invoice-search");
        search->setFocus();
        QTest::keyClicks(search, "Huber");
        // After 200 ms the pause is still running, so the first load is the only request so far.
        // The later wait of 450 ms shows that no further request follows the one for the whole
        // word.
        QTest::qWait(200);
        QCOMPARE(s.listRequests().size(), 1);
        QTRY_COMPARE(s.listRequests().size(), 2);
        QTest::qWait(450);
        QCOMPARE(s.listRequests().size(), 2);
        QCOMPARE(s.listRequests().last().queryValue("search"), "Huber");
        QCOMPARE(s.listRequests().last().queryValue("page"), "0");
    }

    void filterControlsBecomeTheQuery_data()
    {
        addFilterQueryColumns();
        // A row names the control, the value chosen in it, the query item it affects and the value
        // expected there; an empty one means that the item carries nothing.
        addFilterQueryRow("overdue", "invoice-status-filter", "OVERDUE", "status", "OVERDUE");
        addFilterQueryRow("every year sends no year", "invoice-year-filter", "ALL", "year", "");
        addFilterQueryRow("older year", "invoice-year-filter", "2024", "year", "2024");
        addFilterQueryRow("sort by due date", "invoice-sort", "dueDate,asc", "sort", "dueDate,asc");
    }

    void filterControlsBecomeTheQuery()
    {
        ListRig s;
        s.open(kDesktop);
        // The shared check reads the current data row itself, which is why nothing is fetched
        // here. The reset runs afterwards on the changed filter.
        chooseAndExpectQuery(s);
        resetAndExpectDefaults(s);
    }

    void aPageBeyondTheEndShowsTheLastPage()
    {
        ListRig s;
        // Opening is handed over as a function, so the helper decides when the page starts to
        // load.
        loadBeyondTheEndAndExpectTheLastPage(
            s, [](qint64 id) { return invoice(id, "SENT", "2026-01-01", "2026-04-01"); },
            [&s] { s.open(kDesktop); }, 2);
    }

    // The cards of a reload are painted in their place, never squeezed for a frame.
    void aReloadPaintsEveryCardInItsPlace()
    {
        ListRig s;
        s.open(kDesktop);
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        QTRY_VERIFY(!s.page->isLoading());
        // The first load has to be painted completely before the probe exists, since its cards
        // would be counted too.
        QTest::qWait(50);
        InvoiceCardPaintProbe probe(s.page->findChild<QWidget *>("invoice-list-body"));
        // New ids ask for new cards, which is where a card could be painted before it has its
        // width.
        s.service = {invoice(11, "SENT", "2026-03-05", "2026-03-19"), invoice(12, "DRAFT", "2026-03-06")};
        s.listAnswer = [&s](const StandInService::Request &) {
            // The delay of 30 ms lets the event loop run, and paint, between the request and its
            // answer.
            return StandInService::json(documentListPage(s.service, 0, int(s.service.size()))).delayed(30);
        };
        s.page->refreshList();
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-12"));
        QTest::qWait(100);
        // With no card painted, zero squeezed ones would prove nothing.
        QVERIFY(probe.painted > 0);
        QCOMPARE(probe.squeezed, 0);
    }

    // A picture taken while the list reloads shows the first card as it is when idle: at every
    // moment a person could see, while the request waits and after the answer, before and after
    // the event loop's layout pass.
    void theFirstCardKeepsItsSizeThroughAReload_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("answer");
        // Two sizes and four answers give eight rows, with names such as "handset, fewer rows".
        // The name also goes into that of the screenshots.
        for (const auto &[name, size] : {std::pair{"desktop", kDesktop}, std::pair{"handset", kHandset}})
            for (const char *answer : {"same rows", "more rows", "fewer rows", "summary arrives"})
                QTest::addRow("%s, %s", name, answer) << size << QString::fromLatin1(answer);
    }

    void theFirstCardKeepsItsSizeThroughAReload()
    {
        QFETCH(QSize, size);
        QFETCH(QString, answer);
        ListRig s;
        s.open(size);
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        QTRY_VERIFY(!s.page->isLoading());
        // The counts come through requests of their own; arriving late, they would change the page
        // during the reload that is being watched.
        QTRY_VERIFY(s.page->statCounts().has_value());
        QTest::qWait(100);
        // Only the service changes here; the open page learns of it with the reload. Invoice 1
        // stays first in each case: the added ones are dated before 9 January and sort behind the
        // rest, and the shortened list keeps the first two. "same rows" changes nothing.
        if (answer == "more rows")
            s.service << invoice(8, "SENT", "2026-01-05", "2026-01-19") << invoice(9, "DRAFT", "2026-01-04")
                      << invoice(10, "SENT", "2026-01-02", "2026-01-16", "PAID");
        else if (answer == "fewer rows")
            s.service = s.service.mid(0, 2);
        else if (answer == "summary arrives")
            s.serveSummary();
        // The last argument waits for what a reload brings besides the rows. Only the summary adds
        // something, so for the other answers it returns at once.
        reloadWatchingTheFirstCard(s, "invoice-card-",
                                   QStringLiteral("invoice-list-reload-") + QTest::currentDataTag(),
                                   [&s, answer] {
                                       if (answer == "summary arrives")
                                           QTRY_VERIFY(s.shown<QWidget>("invoice-summary-OPEN"));
                                   });
    }

    void aStaleAnswerIsDropped()
    {
        ListRig s;
        s.open(kDesktop);
        QTRY_COMPARE(s.listRequests().size(), 1);
        // With the first load finished, the two searches are the only requests whose answers can
        // cross.
        QTRY_VERIFY(!s.page->isLoading());
        answerOldSearchLate(s, [](qint64 id) { return invoice(id, "SENT", "2026-01-01"); });
        auto *search = s.shown<QLineEdit>("invoice-search");
        search->setText("alt");
        // The request for "alt" has to be on its way before the next search starts; otherwise
        // there would be no old answer to arrive late.
        QTRY_COMPARE(s.listRequests().size(), 2);
        searchAgainAndExpectTheNewestAnswer(s, search);
    }

    // A failed load is recorded, but as long as the device holds invoices the page shows those in
    // place of the error card.
    void aFailedLoadPagesTheCoreInvoicesAndKeepsTheError()
    {
        ListRig s;
        s.listAnswer = [](const StandInService::Request &) { return StandInService::error(503); };
        s.open(kHandset);
        QTRY_VERIFY(s.page->hasLoadError());
        QCOMPARE(s.page->pageResult().totalItems, 7);
        QVERIFY(!s.shown<DataListError>("invoice-list-error"));
        // The fallback follows the search and the sort on the device.
        auto *search = s.shown<QLineEdit>("invoice-search");
        // Only invoice 6 is PARTIALLY_PAID, so the search on the device has to reach the German
        // wording of that state and not just numbers and names.
        search->setText("teilweise");
        QTRY_COMPARE(s.listRequests().size(), 2);
        QTRY_COMPARE(shownDocumentIds(s.page), QList<qint64>{6});
        QVERIFY(s.page->hasLoadError());
        search->setText(QString());
        // Each change still asks the service first, fails again and falls back again; hence the
        // third request.
        QTRY_COMPARE(s.listRequests().size(), 3);
        QTRY_COMPARE(s.page->pageResult().totalItems, 7);
        // The device works out what is overdue by itself: invoice 3 is unpaid and was due on 1
        // March.
        s.page->selectStatusFilter("OVERDUE");
        QTRY_COMPARE(shownDocumentIds(s.page), QList<qint64>{3});
    }

    void withoutCoreInvoicesAFailedLoadShowsTheErrorCard()
    {
        ListRig s;
        // With no core invoices there is nothing to fall back to, so the same failure brings up
        // the error card that stays hidden while there are some.
        failedLoadWithoutCoreRecordsShowsTheError(
            s, [&s] { s.open(kDesktop); }, "invoice");
    }

    void totalsAndTheirFallbacks_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("countsFail");
        QTest::addColumn<int>("open");
        QTest::addColumn<QString>("openAmount");
        QTest::addColumn<int>("countRequests");
        // A usable summary supplies the count 4 and the amount 250 directly, so no count requests
        // are sent.
        QTest::newRow("summary") << R"({"all":{"count":9,"amounts":[]},"open":{"count":4,)"
                                    R"("amounts":[{"amount":250,"currency":"EUR"}]},"overdue":{"count":1}})"
                                 << false << 4 << QString::fromUtf8("€ 250,00") << 0;
        // Without "all" the summary is not used at all, not even its open count of 4. Five count
        // requests follow, and their answer gives 2.
        QTest::newRow("summary without all") << R"({"open":{"count":4}})" << false << 2 << QString() << 5;
        // A member of the wrong type rejects the whole summary as well, with the same five
        // requests as a result.
        QTest::newRow("amounts not a list")
            << R"({"all":{"count":3},"open":{"amounts":"viel"}})" << false << 2 << QString() << 5;
        // When the five requests fail too, the count comes from the core invoices: 1, 3 and 6 are
        // open, which makes 3.
        QTest::newRow("everything failed") << QString() << true << 3 << QString() << 5;
    }

    void totalsAndTheirFallbacks()
    {
        QFETCH(QString, summary);
        QFETCH(bool, countsFail);
        QFETCH(int, open);
        QFETCH(QString, openAmount);
        QFETCH(int, countRequests);
        ListRig s;
        // An empty text leaves the error from the rig's constructor in place.
        if (!summary.isEmpty())
            s.rig.service.on(GET, kSummary, StandInService::json(json(summary)));
        if (countsFail)
            s.countAnswer = [](const StandInService::Request &) { return StandInService::error(502); };
        s.open(kDesktop);
        QTRY_VERIFY(s.page->statCounts().has_value());
        QTRY_COMPARE(s.page->statCounts()->value("OPEN"), open);
        // The formatted amount has a no-break space behind the currency sign; it is replaced so
        // that the table can use an ordinary one.
        QCOMPARE(s.page->amountTexts().value("OPEN").replace(QChar(0xA0), ' '), openAmount);
        int counts = 0;
        // Count requests and list requests go to the same path. A count asks for a page of size 1
        // and names no sort, which tells the two apart.
        for (const auto &request : s.rig.service.requests(GET, kInvoices))
            if (request.queryValue("size") == "1" && !request.query.hasQueryItem("sort")) {
                ++counts;
                QCOMPARE(request.queryValue("page"), "0");
                QCOMPARE(request.queryValue("year"), "2026");
            }
        QCOMPARE(counts, countRequests);
        QCOMPARE(s.rig.service.requests(GET, kSummary).first().queryValue("year"), "2026");
        // The tile depends on an amount: counts without a summary leave it hidden.
        QTRY_COMPARE(bool(s.shown<QWidget>("invoice-summary-OPEN")), !openAmount.isEmpty());
    }

    void markingPaidSendsTheVersion()
    {
        ListRig s;
        QJsonObject paid = invoice(1, "SENT", "2026-03-04", "2026-03-18", "PAID");
        paid.insert("version", 4);
        // The answer carries version 4, so it can be told from the version the request has to
        // send.
        s.rig.service.on(PATCH, "/api/invoices/1/payment-status", StandInService::json(paid));
        s.open(kDesktop);
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        auto *card = s.shown<InvoiceListCard>("invoice-card-1");
        QVERIFY(card->markPaidButton());
        QVERIFY(!s.shown<InvoiceListCard>("invoice-card-4")->markPaidButton()); // already paid
        QVERIFY(!s.shown<InvoiceListCard>("invoice-card-2")->markPaidButton()); // draft
        QTest::mouseClick(card->markPaidButton(), Qt::LeftButton);
        QPushButton *confirm = nullptr;
        // The assignment is repeated on each try, since the button does not exist until the dialog
        // is shown. The outer parentheses mark it as intended and not as a comparison.
        QTRY_VERIFY((confirm = s.shown<QPushButton>("confirm-dialog-confirm")));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(s.rig.service.count(PATCH, "/api/invoices/1/payment-status"), 1);
        const QJsonObject body =
            s.rig.service.requests(PATCH, "/api/invoices/1/payment-status").first().json().toObject();
        QCOMPARE(body.value("paymentStatus").toString(), "PAID");
        // The request names the version of the invoice on screen, by which the service can tell
        // that it was changed meanwhile. 4 exists only in the answer.
        QCOMPARE(body.value("version").toInt(), 3);
        QTRY_VERIFY(s.snacks().contains("Rechnung RE-2026-001 wurde als bezahlt markiert."));
    }

    void aStaleVersionOffersToReload()
    {
        ListRig s;
        // 409 stands for a conflict: the invoice was changed since the list was loaded, so sending
        // the same version again would not help.
        s.rig.service.on(PATCH, "/api/invoices/1/payment-status",
                         StandInService::error(409, json(R"({"message":"Geändert"})")));
        s.open(kDesktop);
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        QTest::mouseClick(s.shown<InvoiceListCard>("invoice-card-1")->markPaidButton(), Qt::LeftButton);
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = s.shown<QPushButton>("confirm-dialog-confirm")));
        QTest::mouseClick(confirm, Qt::LeftButton);
        // The request is awaited first because the conflict question has the same object name as
        // the question before it; a dialog found earlier could still be the first one.
        QTRY_COMPARE(s.rig.service.count(PATCH, "/api/invoices/1/payment-status"), 1);
        // The conflict question replaces the error snack.
        QTRY_VERIFY(s.shown<QWidget>("confirm-dialog"));
        QVERIFY(!s.snacks().contains("Geändert"));
    }

    void aFailedMarkShowsTheServiceMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("retryAfter");
        // A refusal with a clear outcome shows the service's words unchanged, here and in the next
        // row.
        QTest::newRow("refused") << 422 << "Zahlungsstatus ist gesperrt."
                                 << "Zahlungsstatus ist gesperrt." << QByteArray();
        QTest::newRow("bad request") << 400 << "Rechnung ist storniert."
                                     << "Rechnung ist storniert." << QByteArray();
        // A gateway's page leaves open whether the change arrived: the note, never the page.
        QTest::newRow("gateway page")
            << 502 << "<html><body>Bad Gateway</body></html>" << unknownOutcomeNote() << QByteArray();
        // Its own words belong on the page, with the note of an answer: the outcome stays open all
        // the same.
        QTest::newRow("gateway with words")
            << 502 << "Der Zahlungsdienst ist vorübergehend nicht erreichbar."
            << QStringLiteral("Der Zahlungsdienst ist vorübergehend nicht erreichbar. ") +
                   answeredOutcomeNote()
            << QByteArray();
        // Too many requests: how long to wait, as every page says it.
        QTest::newRow("too many") << 429 << "Zu viele Anfragen."
                                  << "Zu viele Anfragen. Bitte versuche es in 30 Sekunden erneut."
                                  << QByteArray("30");
    }

    void aFailedMarkShowsTheServiceMessage()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(QByteArray, retryAfter);
        ListRig s;
        QJsonObject body;
        body.insert("message", message);
        // The answer is built first and gets its header afterwards, because only the row for too
        // many requests has one. Its value 30 is where the seconds in the expected text come from.
        StandInService::Answer refusal = StandInService::error(status, body);
        if (!retryAfter.isEmpty())
            refusal.withHeader("Retry-After", retryAfter);
        s.rig.service.on(PATCH, "/api/invoices/1/payment-status", refusal);
        s.open(kDesktop);
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        QTest::mouseClick(s.shown<InvoiceListCard>("invoice-card-1")->markPaidButton(), Qt::LeftButton);
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = s.shown<QPushButton>("confirm-dialog-confirm")));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(s.snacks().contains(shown));
    }

    void exportWritesWhatASpreadsheetReads()
    {
        ListRig s;
        QString written;
        // Catches the path instead of starting a program. Returning true reports the file as
        // opened.
        setDocumentFileOpenerForTesting([&written](const QString &path) {
            written = path;
            return true;
        });
        s.open(kDesktop);
        QTRY_VERIFY(!s.page->isLoading());
        // Choosing all years decides both the ending "alle" in the file name and the absence of a
        // year in the export's requests.
        s.choose("invoice-year-filter", "ALL");
        QTRY_VERIFY(!s.page->isLoading());
        // The list's counts may still be on their way; the export's own requests are told by
        // their page size.
        s.rig.service.clearLog();
        await(s.page->exportCsv());
        QCOMPARE(QFileInfo(written).fileName(), "rechnungen-alle.csv");
        QList<StandInService::Request> exported;
        for (const auto &request : s.rig.service.requests(GET, kInvoices))
            if (request.queryValue("size") == "100")
                exported.append(request);
        QVERIFY(!exported.isEmpty());
        for (const auto &request : exported)
            QVERIFY(!request.query.hasQueryItem("year"));
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Skips three bytes, the length of a UTF-8 byte order mark, so that the first header field
        // compares without it. Lines end in CR and LF, and the empty part behind the last one is
        // dropped.
        const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 8);
        // Amounts have a decimal comma, so the fields are parted by semicolons.
        QCOMPARE(lines.at(1).split(';').at(7), "100,50");
        // Invoice 2 is the draft, and the file holds its state in German and not as DRAFT.
        QCOMPARE(lines.at(2).split(';').at(9), "Entwurf");
        QVERIFY(s.snacks().contains("7 Rechnungen exportiert."));
        QVERIFY(!s.page->isExporting());
    }

    void handsetFilterSheetAndSelection()
    {
        ListRig s;
        // The amounts have to be served before opening, so that the first load already brings the
        // summary tiles.
        s.serveSummary();
        s.open(kHandset);
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        QTRY_VERIFY(s.shown<QWidget>("invoice-summary-OPEN"));
        saveScreenshot(s.window.get(), "invoice-list-handset");

        // The sheet hands its choice back only with "Anwenden".
        s.press("invoice-filter-summary");
        InvoiceFilterSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = s.shown<InvoiceFilterSheet>("invoice-filter-sheet")));
        QVERIFY(sheet->chip("year", "2026")->isChosen());
        // 2011 is on offer although all sample invoices are from 2026, so the years do not depend
        // on the loaded rows.
        QCOMPARE(sheet->chip("year", "2011") != nullptr, true);
        QTest::mouseClick(sheet->chip("status", "FINALIZED"), Qt::LeftButton);
        QTest::mouseClick(sheet->chip("year", "ALL"), Qt::LeftButton);
        // Within a row a new choice takes the place of the old one.
        QVERIFY(sheet->chip("year", "ALL")->isChosen());
        QVERIFY(!sheet->chip("year", "2026")->isChosen());
        QTest::qWait(50); // the chosen pills take their new widths
        saveScreenshot(s.window.get(), "invoice-filter-sheet-handset");
        // Two filters change in the sheet, but applying them sends a single request with both.
        const int before = s.listRequests().size();
        QTest::mouseClick(s.shown<QPushButton>("invoice-filter-apply"), Qt::LeftButton);
        QTRY_COMPARE(s.listRequests().size(), before + 1);
        QCOMPARE(s.listRequests().last().queryValue("status"), "FINALIZED");
        QVERIFY(!s.listRequests().last().query.hasQueryItem("year"));
        auto *chips = s.shown<ListFilterChipBar>("invoice-status-chips");
        // The bar is looked up anew on each try and has to hold the chip of the chosen state
        // before its selection is read.
        QTRY_VERIFY((chips = s.shown<ListFilterChipBar>("invoice-status-chips")) && chips->chip("FINALIZED"));
        QCOMPARE(chips->selectedValue(), "FINALIZED");
        s.page->resetFilters();
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));

        // Selection survives paging and filtering; drafts cannot be chosen.
        s.press("invoice-select-toggle");
        QTRY_VERIFY(s.page->isSelecting());
        s.press("invoice-card-5"); // cancelled: locked
        QVERIFY(s.page->selection().isEmpty());
        s.press("invoice-card-1");
        s.press("invoice-card-3");
        // The cancelled invoice 5 was refused, so only 1 and 3 count.
        QCOMPARE(s.page->selection().size(), 2);
        InvoiceSelectionBar *bar = nullptr;
        QTRY_VERIFY((bar = s.shown<InvoiceSelectionBar>("invoice-selection-bar")));
        QCOMPARE(bar->countLabel()->text(), "2 ausgewählt");
        QVERIFY(bar->sendButton()->isEnabled());
        QVERIFY(bar->sendButton()->toolTip().isEmpty());
        s.page->selectStatusFilter("PAID");
        QTRY_COMPARE(s.listRequests().last().queryValue("status"), "PAID");
        // The selection is kept apart from the rows on screen, so another filter leaves both ids
        // in it.
        QCOMPARE(s.page->selection().size(), 2);
        s.page->selectStatusFilter("ALL");
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        saveScreenshot(s.window.get(), "invoice-list-selection-handset");
        // Clearing does more than empty the selection: it ends the selection mode, and the bar
        // goes with it.
        QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.shown<InvoiceSelectionBar>("invoice-selection-bar"));
        QVERIFY(!s.page->isSelecting());
    }

    // The year row of the filter sheet is wider than a handset or tablet: a mouse reaches
    // its far end through the wheel or the scroll bar below it.
    void filterSheetYearsReachableByMouse_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("handset") << kHandset;
        QTest::newRow("tablet") << QSize(800, 1000);
    }

    void filterSheetYearsReachableByMouse()
    {
        QFETCH(QSize, size);
        ListRig s;
        s.open(size);
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        s.press("invoice-filter-summary");
        InvoiceFilterSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = s.shown<InvoiceFilterSheet>("invoice-filter-sheet")));
        QScrollArea *row = sheet->yearRow();
        QScrollBar *bar = row->horizontalScrollBar();
        // A maximum above zero means that the chips are wider than the viewport; otherwise the
        // test would pass without any scrolling. The layout sets it, so it is awaited.
        QTRY_VERIFY(bar->maximum() > 0);
        QVERIFY(bar->isVisible());
        // The chips keep their whole height above the bar.
        SheetChoiceChip *last = sheet->chip("year", "2011");
        QVERIFY(last->height() <= row->viewport()->height());

        // The chip has to lie wholly inside the viewport, measured in the viewport's own
        // coordinates; one cut off at the edge does not count.
        const auto reachable = [row, last] {
            const QRect shown(last->mapTo(row->viewport(), QPoint(0, 0)), last->size());
            return row->viewport()->rect().contains(shown);
        };
        // Starts at the left end with the year 2011 out of reach, so that it is the wheel that
        // brings it into view.
        bar->setValue(0);
        QVERIFY(!reachable());
        // Turns one notch at a time until the chip is in view. After 40 notches the loop gives up
        // and the check below fails, so a wheel without effect cannot hang the test.
        for (int notch = 0; notch < 40 && !reachable(); ++notch)
            test::turnWheel(row->viewport(), -1, QPoint(4, 4));
        QVERIFY(reachable());
        // A real click at the chip's place shows that it can be used there and not just seen.
        QTest::mouseClick(last, Qt::LeftButton);
        QVERIFY(last->isChosen());
        QTest::qWait(50);
        saveScreenshot(s.window.get(),
                       QStringLiteral("invoice-filter-sheet-years-") + QTest::currentDataTag());
    }

    // "Suche löschen" empties the search and takes its icon with it.
    void clearingTheSearchTakesItsIcon()
    {
        ListRig s;
        s.open(kDesktop);
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        auto *search = s.shown<QLineEdit>("invoice-search");
        QVERIFY(search);
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("RE-1"));
        // QLineEdit wraps an action added to it in a tool button of its own, so the button is
        // found through the action's object name.
        QToolButton *clear = nullptr;
        for (auto *button : search->findChildren<QToolButton *>())
            if (button->defaultAction() && button->defaultAction()->objectName() == "invoice-search-clear")
                clear = button;
        QVERIFY(clear);
        // The icon appears only once there is text to clear, which makes its disappearance below
        // meaningful.
        QTRY_VERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        // Looks the field up again after the click, and so does the loop below, so both judge the
        // field the page shows now.
        QTRY_VERIFY(s.shown<QLineEdit>("invoice-search") &&
                    s.shown<QLineEdit>("invoice-search")->text().isEmpty());
        for (auto *button : s.shown<QLineEdit>("invoice-search")->findChildren<QToolButton *>())
            if (button->defaultAction() && button->defaultAction()->objectName() == "invoice-search-clear")
                QVERIFY(!button->isVisible());
    }

    void selectionDownloadsAndSends()
    {
        ListRig s;
        // The placeholder in the path covers all ids, and the body repeats the requested path, so
        // the documents differ from one another.
        s.rig.service.on(GET, "/api/invoices/:id/pdf", [](const StandInService::Request &request) {
            StandInService::Answer answer;
            answer.body = "%PDF-1.4 " + request.path.toUtf8();
            answer.contentType = "application/pdf";
            return answer;
        });
        // A draft has to be finalized before it can go out, so sending invoice 2 needs this
        // answer.
        QJsonObject finalized = invoice(2, "FINALIZED", "2026-03-02", "2026-03-16");
        s.rig.service.on(PATCH, "/api/invoices/2/finalize", StandInService::json(finalized));
        s.rig.service.on("POST", "/api/invoices/:id/email",
                         StandInService::json(QJsonObject{{"deliveryStatus", "ACCEPTED_BY_MAIL_SERVER"}}));
        // Collects the opened paths in a list, so that the number of openings can be checked too.
        QStringList opened;
        setDocumentFileOpenerForTesting([&opened](const QString &path) {
            opened.append(path);
            return true;
        });
        s.open(kDesktop);
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        s.press("invoice-select-toggle");
        for (const QString card : {"invoice-card-1", "invoice-card-2", "invoice-card-3"})
            s.press(card);
        InvoiceSelectionBar *bar = nullptr;
        QTRY_VERIFY((bar = s.shown<InvoiceSelectionBar>("invoice-selection-bar")));
        // Three invoices are selected, but the draft 2 has no PDF, so the button counts 1 and 3.
        QCOMPARE(bar->pdfButton()->text(), "PDF herunterladen (2)");
        QCOMPARE(bar->sendButton()->text(), "E-Mail senden");

        // The button counts the download; meanwhile nothing else can start.
        s.rig.service.on(GET, "/api/invoices/3/pdf",
                         StandInService::text("%PDF-1.4 3", 200, "application/pdf").held());
        QTest::mouseClick(bar->pdfButton(), Qt::LeftButton);
        // Invoice 3 is held back by the service while 1 has already arrived. The run thus stands
        // still at the second of two, and the locked buttons can be checked without a race.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QCOMPARE(bar->pdfButton()->text(), "PDF 2/2");
        QVERIFY(!bar->pdfButton()->isEnabled());
        QVERIFY(!bar->sendButton()->isEnabled());
        QVERIFY(!bar->clearButton()->isEnabled());
        QVERIFY(!s.shown<QPushButton>("invoice-select-toggle")->isEnabled());
        s.rig.service.release();
        // The opener is called once for the whole download, not once for each invoice.
        QTRY_COMPARE(opened.size(), 1);
        QTRY_VERIFY(s.snacks().contains(
            QString::fromUtf8("2 Rechnungen heruntergeladen. 1 Entwurf ohne PDF übersprungen.")));
        QTRY_COMPARE(bar->pdfButton()->text(), "PDF herunterladen (2)");
        QVERIFY(bar->sendButton()->isEnabled());
        // A download keeps the selection, including the skipped draft, so the same invoices can be
        // sent next.
        QCOMPARE(s.page->selection().size(), 3);

        // All three go out; the list then forgets the selection and reloads.
        QTest::mouseClick(bar->sendButton(), Qt::LeftButton);
        InvoiceBatchSendDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = s.shown<InvoiceBatchSendDialog>("invoice-batch-send-dialog")));
        // The addresses are typed only after the recipients have been loaded, so that typing and
        // loading do not meet in the same field.
        QTRY_VERIFY(!dialog->run()->loadingRecipients());
        for (const qint64 id : {1, 2, 3}) {
            QLineEdit *input = dialog->emailField(id)->lineEdit();
            input->setFocus();
            QTest::keyClicks(input, QStringLiteral("kunde%1@example.at").arg(id));
        }
        // Taken just before sending, so that the reload afterwards shows as a larger number.
        const int listLoads = int(s.listRequests().size());
        QTest::mouseClick(s.shown<QPushButton>("batch-send-submit"), Qt::LeftButton);
        QTRY_VERIFY(s.shown<QPushButton>("batch-send-done"));
        // Only the draft is finalized, and only once; 1 and 3 were past that state already.
        QCOMPARE(s.rig.count(PATCH, "/api/invoices/2/finalize"), 1);
        // The selection ends when the finished dialog is closed.
        QTest::mouseClick(s.shown<QPushButton>("batch-send-done"), Qt::LeftButton);
        QTRY_VERIFY(!s.page->isSelecting());
        QVERIFY(s.page->selection().isEmpty());
        QTRY_VERIFY(s.listRequests().size() > listLoads);
        QTRY_VERIFY(!s.shown<InvoiceSelectionBar>("invoice-selection-bar"));
    }

    // Takes the desktop pictures of the list, first idle and then with a selection, and checks the
    // texts of the selection bar on the way.
    void desktopLooksFinished()
    {
        ListRig s;
        s.serveSummary();
        s.open(kDesktop);
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        QTRY_VERIFY(s.shown<QWidget>("invoice-summary-OPEN"));
        saveScreenshot(s.window.get(), "invoice-list-desktop");
        s.press("invoice-select-toggle");
        QTRY_VERIFY(s.shown<QWidget>("invoice-card-1"));
        s.press("invoice-card-1");
        s.press("invoice-card-2");
        QTRY_VERIFY(s.shown<InvoiceSelectionBar>("invoice-selection-bar"));
        auto *bar = s.shown<InvoiceSelectionBar>("invoice-selection-bar");
        QCOMPARE(bar->arrangement(), 1);
        // Invoice 1 has a PDF and the draft 2 has none: the button counts one, and the hint
        // explains the other.
        QCOMPARE(bar->pdfButton()->text(), "PDF herunterladen (1)");
        QCOMPARE(bar->hintLabel()->text(), QString::fromUtf8("1 Entwurf hat noch kein PDF."));
        // Gives the bar time to settle in its place before the picture is taken.
        QTest::qWait(50);
        saveScreenshot(s.window.get(), "invoice-list-selection-desktop");
    }
};

QTEST_MAIN(InvoiceListPageTest)
#include "tst_invoice_list_page.moc"

#include "core/app_controller.h"
#include "core/clock.h"
#include "documents/document_email_dialog.h"
#include "documents/document_email_progress.h"
#include "documents/document_files.h"
#include "invoices/invoice_detail_page.h"
#include "kit/app_menu_row.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/snack_messenger.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/readable_texts.h"
#include "support/screenshot.h"
#include "support/scroll_view.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <ctime>

using namespace torvana;
using namespace torvana::test;

namespace {

// Used for reading (GET), moving a line (PUT) and deleting. The 7 has to match the id in
// openInvoice() and the one DetailRig::open() gives the page.
const QString kInvoice = QStringLiteral("/api/invoices/7");
// The invoice is named in the query (documentType, documentId) and not in the path, so one
// registered answer serves whatever document is asked for.
const QString kLatest = QStringLiteral("/api/email/deliveries/latest");

// A sent, locked invoice, due in two weeks and not paid; today is 15 June 2025.
QJsonObject openInvoice()
{
    // The sums agree: 4 hours at 75 plus one piece at 700 make 1000 net, 20 % tax adds 200, and
    // the line totals 360 and 840 give 1200 gross. The lines come with position 2 before position
    // 1. Version 3 is what the tests expect back in the bodies of change requests.
    return json(
        R"({"id":7,"companyId":1,"customerId":5,"invoiceNumber":"RE-2025-0042","documentType":"INVOICE",)"
        R"("customerName":"Tischlerei Holzmann GmbH","customerPersonName":"Martin Holzmann","customerGender":"MALE",)"
        R"("customerEmail":"office@holzmann.at","customerAddressLine":"Industriestraße 14","customerPostalCode":"4600",)"
        R"("customerCity":"Wels","invoiceDate":"2025-06-01","dueDate":"2025-06-29","status":"SENT","locked":true,)"
        R"("paymentStatus":"OPEN","deliveryStatus":"DELIVERED","currency":"EUR","netAmount":1000,"taxAmount":200,)"
        R"("grossAmount":1200,"version":3,"snapshotState":"CREATED","pdfState":"AVAILABLE",)"
        R"("pdfStoredAt":"2025-06-01T08:30:00Z","sourceOfferId":31,"sourceOfferNumber":"AN-2025-0031",)"
        R"("notes":"Zahlbar ohne Abzug. Erstellt aus Angebot AN-2025-0031.",)"
        R"("allowedActions":["VIEW_PDF","SEND","EMAIL_PREPARE","UPDATE_PAYMENT_STATUS","UNLOCK","CREATE_CREDIT_NOTE"],)"
        R"("lines":[{"id":2,"position":2,"description":"Montage vor Ort","quantity":4,"unitType":"HOUR",)"
        R"("unitPrice":75,"taxRatePercent":20,"grossAmount":360,"serviceDate":"2025-05-28"},)"
        R"({"id":1,"position":1,"description":"Eichentisch nach Maß","quantity":1,"unitType":"PIECE",)"
        R"("unitPrice":700,"taxRatePercent":20,"grossAmount":840,"serviceDetails":"Massivholz, geölt"}]})");
}

// The same invoice before it is finalised. It is derived from openInvoice(), so customer, lines
// and amounts stay equal and a change to them reaches both.
QJsonObject draftInvoice()
{
    QJsonObject invoice = openInvoice();
    // These keys are taken out altogether, while paymentStatus below stays as an explicit null;
    // the page meets both forms of "no value" here.
    for (const char *key : {"invoiceNumber", "pdfStoredAt", "sourceOfferId", "sourceOfferNumber"})
        invoice.remove(QLatin1String(key));
    invoice.insert("status", "DRAFT");
    invoice.insert("locked", false);
    invoice.insert("paymentStatus", QJsonValue::Null);
    invoice.insert("deliveryStatus", "NOT_SENT");
    invoice.insert("snapshotState", "NOT_CREATED");
    invoice.insert("pdfState", "NOT_CREATED");
    // A lower version than the sent invoice's 3, so a finalise request can be recognised by the
    // version 1 it carries.
    invoice.insert("version", 1);
    // The page offers its actions from this list: EDIT and DELETE are here and missing from the
    // sent invoice, which is why the editing and deleting tests start from the draft.
    invoice.insert("allowedActions", QJsonArray{"EDIT", "FINALIZE", "DELETE"});
    return invoice;
}

// Still unpaid, with a due date 26 days before the rig's fixed day of 15 June, and its last e-mail
// came back.
QJsonObject overdueInvoice()
{
    QJsonObject invoice = openInvoice();
    invoice.insert("dueDate", "2025-05-20");
    // The delivery is part of the invoice itself. The rig answers the separate request for the
    // latest delivery with an empty object, so the bounce shown comes from here.
    invoice.insert(
        "latestEmailDelivery",
        json(R"({"status":"BOUNCED","statusLabel":"Postfach voll","recipientEmail":"office@holzmann.at",)"
             R"("sentAt":"2025-06-01T09:15:00Z"})"));
    return invoice;
}

// Differs from the open invoice in the payment status and in the actions: UNLOCK is no longer
// allowed.
QJsonObject paidInvoice()
{
    QJsonObject invoice = openInvoice();
    invoice.insert("paymentStatus", "PAID");
    invoice.insert("allowedActions", QJsonArray{"VIEW_PDF", "SEND", "EMAIL_PREPARE", "UPDATE_PAYMENT_STATUS",
                                                "CREATE_CREDIT_NOTE"});
    return invoice;
}

// Sets up the window, the signed-in service and the process-wide test hooks for one test.
// Declaring it as a local variable is enough: the destructor takes the fixed clock and the file
// opener away again, also when a failed check returns early.
struct DetailRig : ShellWindowRig
{
    DetailRig()
    {
        applyTestLook();
        // Due dates are judged against this moment: 29 June lies two weeks ahead, 20 May is past.
        // Without it the expected states would depend on the day the tests run.
        Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        // One minute is longer than the waits in these tests, the longest being ten seconds, so a
        // message cannot vanish before it is checked.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{company(1, "Huber Grafik")});
        // Defaults that let a page load in full. A test that needs another answer registers its
        // own for the same path before it opens the page.
        rig.service.on(GET, kLatest, StandInService::json(QJsonObject()));
        rig.service.on(
            GET, QStringLiteral("/api/customers/5"),
            StandInService::json(json(R"({"id":5,"companyId":1,"displayName":"Tischlerei Holzmann GmbH",)"
                                      R"("email":"office@holzmann.at"})")));
        rig.service.on(
            GET, QStringLiteral("/api/invoices/7/email/preview"),
            StandInService::json(json(R"({"subject":"Rechnung RE-2025-0042","html":"<p>Hallo</p>"})")));
        // Records the path and reports success in place of opening the file in another program.
        // The lambda holds this rig's address, so it must not outlive the rig.
        setDocumentFileOpenerForTesting([this](const QString &path) {
            opened.append(path);
            return true;
        });
    }

    // The opener captured this object and has to go before the members it writes to are destroyed.
    ~DetailRig()
    {
        setDocumentFileOpenerForTesting({});
        Clock::setNowForTesting(std::nullopt);
    }

    // Signs in and pushes the page for invoice 7, by default returning once its first load has
    // ended. The given invoice becomes the answer to GET and replaces one registered earlier, so a
    // test that needs a failing first load builds the page itself.
    void open(const QJsonObject &invoice, QSize size, bool waitForLoad = true)
    {
        rig.service.on(GET, kInvoice, StandInService::json(invoice));
        rig.signIn();
        // A plain page goes underneath, so that there is something to return to when the invoice
        // page is closed, deleted or popped.
        showPage(new QWidget(), size);
        // Drops the requests of the sign-in. Those of the page's own first load come afterwards
        // and stay in the log, so tests can count them.
        rig.service.clearLog();
        page = new InvoiceDetailPage(*rig.controller, 7);
        navigator->push(page);
        if (waitForLoad)
            QTRY_VERIFY(!page->isLoading());
    }

    // Looks at visibility because a closed dialog can remain a child of the window until it is
    // deleted. Gives null when no confirmation is open, which tests also use to show that none was
    // asked.
    ConfirmDialog *dialog() const
    {
        for (auto *candidate : window->findChildren<ConfirmDialog *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // Answers the visible confirmation, after checking its title.
    void confirm(const QString &title)
    {
        // The dialog is searched anew for each step, so no pointer to it is held across the click
        // that closes it.
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->accessibleName(), title);
        QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
        // Waiting for it to go keeps a second confirm() in the same test from finding the first
        // dialog.
        QTRY_VERIFY(!dialog());
    }

    // Filters by visibility for the same reason as dialog(). A test that must know the dialog was
    // really deleted searches the window's children itself.
    DocumentEmailDialog *emailDialog() const
    {
        for (auto *candidate : window->findChildren<DocumentEmailDialog *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // Finds the first visible widget of that object name, or null; hidden namesakes are passed
    // over. A widget scrolled out of sight still counts as visible to Qt, so this does not prove
    // that the user can see it.
    QWidget *shown(const QString &key) const
    {
        for (QWidget *widget : window->findChildren<QWidget *>(key)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Waits for the widget, insists that it is enabled and clicks its centre. The event is sent to
    // the widget itself, so it need not be scrolled into view first.
    void tapShown(const QString &key)
    {
        QWidget *target = nullptr;
        // The assignment inside the macro repeats the search on each try, so the click goes to the
        // widget found last, also if the page was rebuilt in between.
        QTRY_VERIFY((target = shown(key)));
        QVERIFY2(target->isEnabled(), qPrintable(key));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Empty while no message is up. Tests check for emptiness to show that an unknown outcome or a
    // conflict is not reported as a failure.
    std::optional<AppNotice> snackShown() const { return SnackMessenger::of(window.get())->current(); }

    // Becomes null when the page is deleted, so tests wait for !page to see that it has left the
    // stack. After that it must not be dereferenced.
    QPointer<InvoiceDetailPage> page;
    // Paths handed to the file opener, in the order of the calls.
    QStringList opened;
};

// Reads the key by which a service can recognise a repeated request. Equal keys mean the page
// repeats the same attempt, different keys that it has begun a new one.
QByteArray keyOf(const StandInService::Request &request)
{
    return request.header("Idempotency-Key");
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for its namesake. The tests share no state through this class: each builds its own rig.
class TestInvoiceDetailPage : public QObject
{
    Q_OBJECT

private slots:
    void loadsInvoiceWithLatestDelivery();
    void failedFirstLoadOffersRetry();
    void markPaidConfirmsAndReloads();
    void choosingTheCurrentStatusChangesNothing();
    void finalizeKeepsItsKeyForRetry();
    void oneChangeAtATime_data();
    void oneChangeAtATime();
    void conflictBannerStaysUntilReloadSucceeds();
    void conflictBannerComesIntoView();
    void activityLoadsOncePerView();
    void timesAreViennasWhateverTheMachinesZone();
    void creditNoteKeepsKeyAndOpensCreditNote();
    void creditNoteReplacesOnlyItsOwnPage();
    void deleteLeavesThePage();
    void sendRetriesDroppedAnswerWithSameKey();
    void draftIsFinalisedThenSent();
    void conflictDuringSendClosesDialog();
    void emailDialogGoesWithItsPage_data();
    void emailDialogGoesWithItsPage();
    void pageGoneAfterFinaliseShowsNoSuccess();
    void laterRefusalAfterFinalisingDropsTheKey();
    void handsetMainButtonAndSheet();
    void layouts_data();
    void layouts();
};

// Covers the first load as a whole: the invoice, its latest delivery, the linked customer, the
// offered actions and the XML download.
void TestInvoiceDetailPage::loadsInvoiceWithLatestDelivery()
{
    DetailRig s;
    // Registered between building the rig and opening the page, so it replaces the rig's empty
    // default in time for the first load.
    s.rig.service.on(GET, kLatest,
                     StandInService::json(
                         json(R"({"status":"DELIVERED","statusLabel":"Zugestellt",)"
                              R"("recipientEmail":"office@holzmann.at","sentAt":"2025-06-02T07:00:00Z"})")));
    s.open(openInvoice(), QSize(1280, 2400));
    const auto latest = s.rig.service.requests(GET, kLatest);
    QCOMPARE(latest.size(), 1);
    QCOMPARE(latest.first().queryValue("documentType"), QStringLiteral("INVOICE"));
    QCOMPARE(latest.first().queryValue("documentId"), QStringLiteral("7"));
    // The fixture has no latestEmailDelivery, so this label can only have come from the separate
    // request, whose answer the page puts into its invoice.
    QCOMPARE(s.page->invoice()->value("latestEmailDelivery").toObject().value("statusLabel").toString(),
             QStringLiteral("Zugestellt"));
    QVERIFY(s.shown("invoice-delivery-card"));
    QTRY_VERIFY(s.page->linkedCustomer());
    // The customer arrives after the invoice by a request of its own; that does not count as
    // another load.
    QCOMPARE(s.page->loadGeneration(), 1);

    // The tiles follow the service's list; the relation leads to the offer.
    for (const char *id : {"payment-toggle", "payment-choose", "send", "preview", "pdf", "xml", "duplicate",
                           "recurring", "unlock", "credit-note"})
        QVERIFY2(s.shown(QStringLiteral("invoice-action-") + QLatin1String(id)), id);
    // DELETE is not among the fixture's allowed actions.
    QVERIFY(!s.shown("invoice-action-delete"));
    QVERIFY(s.shown("invoice-relation-offer-open"));
    QVERIFY(s.shown("invoice-locked-note"));
    // 1200 in the German manner: a point between thousands and a comma before the cents.
    QCOMPARE(s.key<TextLabel>("invoice-gross-amount")->text(), QStringLiteral("€ 1.200,00"));
    QVERIFY(s.shown("invoice-line-0") && s.shown("invoice-line-1"));

    // The XML goes through the file helper under the invoice's number.
    s.rig.service.on(GET, QStringLiteral("/api/invoices/7/xml"),
                     StandInService::text(QStringLiteral("<Invoice/>"), 200, "application/xml"));
    s.tapShown("invoice-action-xml");
    QTRY_COMPARE(s.opened.size(), 1);
    QVERIFY(s.opened.first().endsWith(QStringLiteral("/RE-2025-0042.xml")));
    // The path given to the opener must already hold the finished file, so its content is read
    // back and compared.
    QFile saved(s.opened.first());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("<Invoice/>"));
}

// A page whose first load fails has no invoice at all. It has to show a note with a retry, and the
// retry has to lead to the full page.
void TestInvoiceDetailPage::failedFirstLoadOffersRetry()
{
    DetailRig s;
    s.rig.service.on(GET, kInvoice, StandInService::error(500, json(R"({"message":"kaputt"})")));
    s.rig.signIn();
    // These are the steps of open() without its registration of a good answer, which would replace
    // the 500 set above.
    s.showPage(new QWidget(), QSize(390, 844));
    s.page = new InvoiceDetailPage(*s.rig.controller, 7);
    s.navigator->push(s.page);
    // Loading ends on failure too, so this wait alone does not tell success from failure; the
    // missing invoice in the next check does.
    QTRY_VERIFY(!s.page->isLoading());
    QVERIFY(!s.page->invoice());
    QVERIFY(s.shown("invoice-not-found"));
    QTRY_VERIFY(s.snackShown());
    QCOMPARE(s.snackShown()->severity, FeedbackSeverity::error);

    s.rig.service.on(GET, kInvoice, StandInService::json(openInvoice()));
    s.tapShown("invoice-load-retry");
    QTRY_VERIFY(s.page->invoice());
    QTRY_VERIFY(s.shown("invoice-status-card"));
}

void TestInvoiceDetailPage::markPaidConfirmsAndReloads()
{
    DetailRig s;
    s.open(openInvoice(), QSize(1280, 1400));
    QJsonObject paid = paidInvoice();
    // The service moves the version from 3 to 4 with the change, while the request below must
    // still carry the 3 the page had loaded.
    paid.insert("version", 4);
    s.rig.service.on(PATCH, "/api/invoices/7/payment-status", StandInService::json(paid));
    // Empties the log after the first load, so that a GET found at the end must be the reading
    // that follows the change.
    s.rig.service.clearLog();
    s.tapShown("invoice-action-payment-toggle");
    s.confirm(QStringLiteral("Rechnung als bezahlt markieren?"));
    QTRY_COMPARE(s.rig.service.count(PATCH, "/api/invoices/7/payment-status"), 1);
    const auto request = s.rig.service.requests(PATCH, "/api/invoices/7/payment-status").first();
    // Compares the whole body, so an additional field would fail as well.
    QCOMPARE(request.json().toObject(), json(R"({"paymentStatus":"PAID","version":3})"));
    // A payment change carries no key, unlike finalising, crediting and sending, which are
    // repeated with theirs.
    QVERIFY(!request.hasHeader("Idempotency-Key"));
    QTRY_VERIFY(s.snackShown() &&
                s.snackShown()->message == QStringLiteral("Zahlungsstatus wurde geändert."));
    // The answer was taken and the invoice read again.
    QVERIFY(s.rig.service.count(GET, kInvoice) >= 1);
    QVERIFY(!s.page->hasConflict());
}

void TestInvoiceDetailPage::choosingTheCurrentStatusChangesNothing()
{
    DetailRig s;
    s.open(openInvoice(), QSize(1280, 1400));
    s.rig.service.clearLog();
    s.tapShown("invoice-action-payment-choose");
    s.tapShown("invoice-payment-status-OPEN");
    QTRY_VERIFY(!s.shown("invoice-payment-status-OPEN"));
    // That nothing happens cannot be polled for. The short wait gives a wrong dialog or request
    // time to appear before the checks.
    QTest::qWait(50);
    QVERIFY(!s.dialog());
    QCOMPARE(s.rig.service.count(PATCH, "/api/invoices/7/payment-status"), 0);

    // Another status asks first and then sends it.
    s.rig.service.on(PATCH, "/api/invoices/7/payment-status", StandInService::json(openInvoice()));
    s.tapShown("invoice-action-payment-choose");
    s.tapShown("invoice-payment-status-PARTIALLY_PAID");
    s.confirm(QStringLiteral("Zahlungsstatus ändern?"));
    QTRY_COMPARE(s.rig.service.count(PATCH, "/api/invoices/7/payment-status"), 1);
    QCOMPARE(s.rig.service.requests(PATCH, "/api/invoices/7/payment-status")
                 .first()
                 .json()
                 .toObject()
                 .value("paymentStatus"),
             QJsonValue("PARTIALLY_PAID"));
}

// Follows three attempts: the first ends in a 500, the second succeeds, the third starts over on a
// fresh draft. The first two must share a key and the third must have a new one.
void TestInvoiceDetailPage::finalizeKeepsItsKeyForRetry()
{
    DetailRig s;
    s.open(draftInvoice(), QSize(1280, 1400));
    const QString path = QStringLiteral("/api/invoices/7/finalize");
    // One answer per request, in this order. The last may well be an error, as only the key of the
    // third request is looked at.
    s.rig.service.onSequence(
        PATCH, path,
        {StandInService::error(500), StandInService::json(openInvoice()), StandInService::error(500)});
    s.tapShown("invoice-action-finalize");
    s.confirm(QStringLiteral("Rechnung finalisieren?"));
    QTRY_COMPARE(s.rig.service.count(PATCH, path), 1);
    // A lost answer is an unknown outcome: the page says the request waits, it reports no failure.
    QTRY_VERIFY(s.shown("invoice-unknown-outcome"));
    QVERIFY(!s.snackShown());
    // The page must not assume success either: it keeps showing the draft until an answer says
    // otherwise.
    QVERIFY(s.page->invoice()->value("status") == QJsonValue("DRAFT"));

    // The page reads the invoice again after the change; the service then has it finalised.
    s.rig.service.on(GET, kInvoice, StandInService::json(openInvoice()));
    s.tapShown("invoice-action-finalize");
    s.confirm(QStringLiteral("Rechnung finalisieren?"));
    QTRY_COMPARE(s.rig.service.count(PATCH, path), 2);
    const auto attempts = s.rig.service.requests(PATCH, path);
    // The key names the invoice and the kind of change before its own part, so keys of different
    // actions cannot be mistaken for each other.
    QVERIFY(keyOf(attempts.at(0)).startsWith("invoice-7-finalize-"));
    QCOMPARE(keyOf(attempts.at(1)), keyOf(attempts.at(0)));
    // The repeat sends version 1 again, since the page has seen no newer one.
    QCOMPARE(attempts.at(1).json().toObject(), json(R"({"version":1})"));
    // The page shows the answer, and the note goes with the outcome.
    QTRY_COMPARE(s.page->invoice()->value("status").toString(), QStringLiteral("SENT"));
    QTRY_VERIFY(!s.shown("invoice-unknown-outcome"));

    // A finalisation that succeeded spends its key.
    QTRY_VERIFY(!s.page->isLoading());
    // Serving a draft again makes the page offer the action once more. The wait above comes first,
    // so that the load after the change does not pick up this answer.
    s.rig.service.on(GET, kInvoice, StandInService::json(draftInvoice()));
    s.page->load();
    QTRY_VERIFY(s.shown("invoice-action-finalize"));
    s.tapShown("invoice-action-finalize");
    s.confirm(QStringLiteral("Rechnung finalisieren?"));
    QTRY_COMPARE(s.rig.service.count(PATCH, path), 3);
    QVERIFY(keyOf(s.rig.service.requests(PATCH, path).at(2)) != keyOf(attempts.at(0)));
}

// The three changes take different routes: finalising is a PATCH and deleting a DELETE, both after
// a confirmation, while moving a line is a PUT sent at once.
void TestInvoiceDetailPage::oneChangeAtATime_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("finalising") << QStringLiteral("finalize");
    QTest::newRow("moving a line") << QStringLiteral("move");
    QTest::newRow("deleting") << QStringLiteral("delete");
}

// While a change of the invoice runs, nothing else that would change it can start (it would meet
// the version the first one moves); looking at it and its PDF go on.
void TestInvoiceDetailPage::oneChangeAtATime()
{
    QFETCH(QString, step);
    DetailRig s;
    s.open(draftInvoice(), QSize(1280, 1400));
    // Controls that start a change of the draft. All of them must be disabled during a change,
    // including the one that was pressed.
    const QStringList changes{"invoice-edit-header", "invoice-line-edit-0",     "invoice-line-move-down-0",
                              "invoice-add-line",    "invoice-action-finalize", "invoice-action-delete"};
    for (const QString &key : changes) {
        QTRY_VERIFY2(s.shown(key), qPrintable(key));
        // Checked before the change starts; otherwise a control that is always disabled would pass
        // the later check.
        QVERIFY2(s.shown(key)->isEnabled(), qPrintable(key));
    }
    // A held answer leaves its request open until release(), which keeps the change running for as
    // long as the checks need. All three are registered, though each row uses one.
    s.rig.service.on(PATCH, "/api/invoices/7/finalize", StandInService::json(openInvoice()).held());
    s.rig.service.on(PUT, kInvoice, StandInService::json(draftInvoice()).held());
    s.rig.service.on(DELETE, kInvoice, StandInService::empty().held());
    if (step == QLatin1String("finalize")) {
        s.tapShown("invoice-action-finalize");
        s.confirm(QStringLiteral("Rechnung finalisieren?"));
    } else if (step == QLatin1String("move")) {
        s.tapShown("invoice-line-move-down-0");
    } else {
        s.tapShown("invoice-action-delete");
        s.confirm(QStringLiteral("Rechnung löschen?"));
    }
    // The service has received the request and holds its answer, so from here on the change is
    // certainly under way.
    QTRY_COMPARE(s.rig.service.heldCount(), 1);
    QTRY_VERIFY(s.page->isChanging());
    for (const QString &key : changes) {
        QTRY_VERIFY2(s.shown(key), qPrintable(key));
        // Looked up by name again and polled, because the page may replace its widgets when the
        // change begins.
        QTRY_VERIFY2(!s.shown(key)->isEnabled(), qPrintable(key));
    }
    saveScreenshot(s.window.get(), QStringLiteral("invoice-detail-change-running-") + step);
    // A press that gets through anyway sends nothing.
    s.page->addLine();
    // Calls the page directly, past the disabled buttons, so the page's own guard is what is
    // tested.
    s.page->runAction(QStringLiteral("finalize"));
    QTest::qWait(50);
    QVERIFY(!s.dialog());
    QCOMPARE(s.rig.service.heldCount(), 1);

    s.rig.service.release();
    // A successful delete closes the page, so there is nothing left to check and the pointer is
    // null.
    if (step == QLatin1String("delete")) {
        QTRY_VERIFY(!s.page);
        return;
    }
    QTRY_VERIFY(!s.page->isChanging() && !s.page->isLoading());
    if (step == QLatin1String("move")) {
        QTRY_VERIFY(s.shown("invoice-edit-header") && s.shown("invoice-edit-header")->isEnabled());
        QVERIFY(s.shown("invoice-line-edit-0")->isEnabled());
    }
    QCOMPARE(s.rig.service.count(PATCH, "/api/invoices/7/finalize") + s.rig.service.count(PUT, kInvoice), 1);
}

// A 409 says that the invoice was changed elsewhere. The page shows this as a banner and not as a
// snack, and only a successful reload may take the banner away.
void TestInvoiceDetailPage::conflictBannerStaysUntilReloadSucceeds()
{
    DetailRig s;
    s.open(openInvoice(), QSize(1280, 1400));
    s.rig.service.on(PATCH, "/api/invoices/7/payment-status",
                     StandInService::error(409, json(R"({"message":"Version veraltet"})")));
    s.tapShown("invoice-action-payment-toggle");
    s.confirm(QStringLiteral("Rechnung als bezahlt markieren?"));
    QTRY_VERIFY(s.page->hasConflict());
    QTRY_VERIFY(s.shown("invoice-conflict-banner"));
    QVERIFY(!s.snackShown());

    // A reload that fails leaves the banner up.
    s.rig.service.on(GET, kInvoice, StandInService::error(500));
    QTest::mouseClick(s.key<DocumentConflictBanner>("invoice-conflict-banner")->reloadButton(),
                      Qt::LeftButton);
    // The reload has ended, here by failing, and the conflict must have survived it.
    QTRY_VERIFY(!s.page->isReloadingAfterConflict());
    QVERIFY(s.page->hasConflict());
    QTRY_VERIFY(s.shown("invoice-conflict-banner"));

    s.rig.service.on(GET, kInvoice, StandInService::json(openInvoice()));
    QTest::mouseClick(s.key<DocumentConflictBanner>("invoice-conflict-banner")->reloadButton(),
                      Qt::LeftButton);
    QTRY_VERIFY(!s.page->hasConflict());
    QTRY_VERIFY(!s.shown("invoice-conflict-banner"));
}

// The action was taken far down the page; its conflict banner on top scrolls into view.
void TestInvoiceDetailPage::conflictBannerComesIntoView()
{
    DetailRig s;
    // Only 700 high, so that the page has to scroll and the banner on top can be out of sight.
    s.open(openInvoice(), QSize(1280, 700));
    // The customer's arrival rebuilds the page. Waiting for it keeps that from disturbing the
    // scroll position set below.
    QTRY_VERIFY(s.page->linkedCustomer());
    QScrollBar *bar = nullptr;
    for (auto *area : s.page->findChildren<QScrollArea *>()) {
        // A maximum above 0 means there is content beyond the view; areas that fit entirely cannot
        // be scrolled and are skipped.
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0)
            bar = area->verticalScrollBar();
    }
    QVERIFY(bar);
    bar->setValue(bar->maximum());
    s.rig.service.on(PATCH, "/api/invoices/7/payment-status",
                     StandInService::error(409, json(R"({"message":"Version veraltet"})")));
    s.tapShown("invoice-action-payment-toggle");
    s.confirm(QStringLiteral("Rechnung als bezahlt markieren?"));
    QTRY_VERIFY(s.shown("invoice-conflict-banner"));
    // shown() would also accept a banner outside the visible part, hence this second check of its
    // position.
    QTRY_VERIFY(inScrolledView(s.shown("invoice-conflict-banner")));
    // And it stays there once the page has settled.
    QTest::qWait(50);
    QVERIFY(inScrolledView(s.shown("invoice-conflict-banner")));
}

// The activity card loads once per view; a rebuild of the page (a new width, the linked
// customer arriving) keeps the card as it is. A new load of the invoice reloads it.
void TestInvoiceDetailPage::activityLoadsOncePerView()
{
    DetailRig s;
    const QString activities = QStringLiteral("/api/invoices/7/activities");
    s.rig.service.on(
        GET, activities,
        StandInService::json(json(R"({"content":[{"id":1,"eventType":"INVOICE_SENT","severity":"INFO",)"
                                  R"("actorType":"USER","actorName":"Anna Huber","title":"Versendet",)"
                                  R"("createdAt":"2025-06-01T09:15:00Z"}],"page":0,"size":20,)"
                                  R"("totalElements":1,"totalPages":1})")));
    s.open(openInvoice(), QSize(1280, 2400));
    QTRY_VERIFY(s.page->linkedCustomer());
    QTRY_VERIFY(s.shown("invoice-activity"));
    // The address is kept to compare after the resize: the same pointer means that the card was
    // carried over and not built anew.
    QWidget *card = s.shown("invoice-activity");
    QTest::qWait(50);
    QCOMPARE(s.rig.service.count(GET, activities), 1);

    // From 1280 to 390 the page changes to its handset look, which forces a rebuild.
    s.window->resize(390, 2400);
    QTest::qWait(100);
    QTRY_VERIFY(s.shown("invoice-activity"));
    QCOMPARE(s.shown("invoice-activity"), card);
    QCOMPARE(s.rig.service.count(GET, activities), 1);

    s.page->load();
    QTRY_COMPARE(s.rig.service.count(GET, activities), 2);
    // Leaves time for a surplus third request, which the count would then reveal.
    QTest::qWait(50);
    QCOMPARE(s.rig.service.count(GET, activities), 2);
}

// On a machine set to New York the stored PDF's line, the last e-mail and the timeline all
// show the Vienna time of the same instants (08:30 UTC is 10:30 in Vienna, 04:30 in New York).
void TestInvoiceDetailPage::timesAreViennasWhateverTheMachinesZone()
{
    // The zone belongs to the whole process, so the old value is kept for the tests that follow.
    const QByteArray zoneBefore = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    // The C library takes up a changed TZ with this call.
    tzset();
    // Runs however the test ends, also when a failed check returns early. An empty value is
    // treated as unset, since qgetenv() gives the same for both.
    const auto restoreZone = qScopeGuard([&zoneBefore] {
        if (zoneBefore.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", zoneBefore);
        tzset();
    });
    // Makes sure the change of zone took effect: New York is four hours behind UTC in June.
    // Otherwise the test could pass without testing anything.
    QCOMPARE(QDateTime(QDate(2025, 6, 1), QTime(8, 30), Qt::UTC).toLocalTime().time(), QTime(4, 30));
    DetailRig s;
    s.rig.service.on(
        GET, QStringLiteral("/api/invoices/7/activities"),
        StandInService::json(json(R"({"content":[{"id":1,"eventType":"INVOICE_SENT","severity":"INFO",)"
                                  R"("actorType":"USER","actorName":"Anna Huber","title":"Versendet",)"
                                  R"("createdAt":"2025-06-01T08:30:00Z"}],"page":0,"size":20,)"
                                  R"("totalElements":1,"totalPages":1})")));
    QJsonObject invoice = openInvoice();
    // The same instant as the stored PDF and the activity, so all three places must show 10:30.
    invoice.insert("latestEmailDelivery",
                   json(R"({"status":"DELIVERED","recipientEmail":"office@holzmann.at",)"
                        R"("sentAt":"2025-06-01T08:30:00Z"})"));
    s.open(invoice, QSize(1280, 2400));
    QTRY_VERIFY(s.shown("invoice-activity"));
    QStringList times;
    // The timeline loads on its own, so the texts are collected afresh on each try until its entry
    // is there. The list is cleared first, as texts of earlier tries would add up and spoil the
    // count of one.
    QTRY_VERIFY([&] {
        times.clear();
        for (const QString &text : readableTexts(s.window.get())) {
            if (text.contains(QStringLiteral(":30")))
                times.append(text);
        }
        return times.filter(QStringLiteral("10:30 · Anna Huber")).size() == 1;
    }());
    QVERIFY2(!times.filter(QStringLiteral("Gespeichert am 01.06.2025 10:30")).isEmpty(),
             qPrintable(times.join(" | ")));
    // Filtering twice finds a text that holds both the time and the words for the sending.
    QVERIFY2(
        !times.filter(QStringLiteral("01.06.2025 10:30")).filter(QStringLiteral("Versendet am")).isEmpty(),
        qPrintable(times.join(" | ")));
    // Neither the machine's local time nor plain UTC may be left anywhere on the page.
    QVERIFY2(times.filter(QStringLiteral("04:30")).isEmpty() &&
                 times.filter(QStringLiteral("08:30")).isEmpty(),
             qPrintable(times.join(" | ")));
}

// The first answer is lost on the way, so the page cannot know whether a credit note exists.
// Repeating with the same key and version is what lets the service avoid making a second one.
void TestInvoiceDetailPage::creditNoteKeepsKeyAndOpensCreditNote()
{
    DetailRig s;
    s.open(openInvoice(), QSize(1280, 1400));
    const QString path = QStringLiteral("/api/invoices/7/credit-note");
    QJsonObject credit = openInvoice();
    credit.insert("id", 99);
    credit.insert("documentType", "CREDIT_NOTE");
    credit.insert("invoiceNumber", "GS-2025-0001");
    credit.insert("creditedInvoiceId", 7);
    credit.insert("creditedInvoiceNumber", "RE-2025-0042");
    s.rig.service.onSequence(POST, path, {StandInService::dropped(), StandInService::json(credit, 201)});
    // The new page loads invoice 99 by itself, so its path needs an answer too.
    s.rig.service.on(GET, QStringLiteral("/api/invoices/99"), StandInService::json(credit));

    s.tapShown("invoice-action-credit-note");
    s.confirm(QStringLiteral("Gutschrift erstellen?"));
    QTRY_COMPARE(s.rig.service.count(POST, path), 1);
    QTRY_VERIFY(s.shown("invoice-unknown-outcome"));
    QVERIFY(!s.snackShown());

    s.tapShown("invoice-action-credit-note");
    s.confirm(QStringLiteral("Gutschrift erstellen?"));
    QTRY_COMPARE(s.rig.service.count(POST, path), 2);
    const auto attempts = s.rig.service.requests(POST, path);
    QVERIFY(keyOf(attempts.at(0)).startsWith("invoice-7-credit-note-"));
    QCOMPARE(keyOf(attempts.at(1)), keyOf(attempts.at(0)));
    QCOMPARE(attempts.at(1).json().toObject(), json(R"({"version":3})"));

    // The credit note takes the page's place.
    const auto top = [&s] {
        // The cast gives null for any other kind of page, so the polling goes on until an invoice
        // page with the new id is on top.
        return qobject_cast<InvoiceDetailPage *>(s.navigator->pageAt(s.navigator->depth() - 1));
    };
    QTRY_VERIFY(top() && top()->invoiceId() == 99);
    QTRY_VERIFY(!s.page);
    QTRY_VERIFY(s.shown("invoice-relation-credited-open"));
}

// The credit note has to replace the page that asked for it, wherever that now lies in the stack,
// and leave a page opened since then alone.
void TestInvoiceDetailPage::creditNoteReplacesOnlyItsOwnPage()
{
    DetailRig s;
    s.open(openInvoice(), QSize(1280, 1400));
    const QString path = QStringLiteral("/api/invoices/7/credit-note");
    QJsonObject credit = openInvoice();
    credit.insert("id", 99);
    credit.insert("documentType", "CREDIT_NOTE");
    // Held, so that the other page can be pushed while the request is still open.
    s.rig.service.on(POST, path, StandInService::json(credit, 201).held());
    s.rig.service.on(GET, QStringLiteral("/api/invoices/99"), StandInService::json(credit));

    s.tapShown("invoice-action-credit-note");
    s.confirm(QStringLiteral("Gutschrift erstellen?"));
    QTRY_COMPARE(s.rig.service.count(POST, path), 1);
    // Another page is opened while the credit note is made.
    auto *opened = new QWidget;
    opened->setObjectName(QStringLiteral("opened-meanwhile"));
    s.navigator->push(opened);
    const int depth = s.navigator->depth();
    s.rig.service.release();

    QTRY_VERIFY(!s.page);
    // An equal depth shows a replacement: one page went and one came, in the same place.
    QCOMPARE(s.navigator->depth(), depth);
    QCOMPARE(s.navigator->currentPage(), opened);
    // Positions count from 0 and the top is depth - 1, so depth - 2 is the page right below it.
    // With three pages that is position 1.
    auto *below = qobject_cast<InvoiceDetailPage *>(s.navigator->pageAt(depth - 2));
    QVERIFY(below && below->invoiceId() == 99);
}

void TestInvoiceDetailPage::deleteLeavesThePage()
{
    DetailRig s;
    s.open(draftInvoice(), QSize(1280, 1400));
    s.rig.service.on(QStringLiteral("DELETE"), kInvoice, StandInService::empty());
    s.tapShown("invoice-action-delete");
    s.confirm(QStringLiteral("Rechnung löschen?"));
    QTRY_COMPARE(s.rig.service.count(QStringLiteral("DELETE"), kInvoice), 1);
    // The delete request is sent without a body, and so without a version.
    QVERIFY(s.rig.service.requests(QStringLiteral("DELETE"), kInvoice).first().body.isEmpty());
    QTRY_VERIFY(!s.page);
}

// The first answer to the e-mail is lost. The dialog must stay open with its request and send the
// same one again, or the customer could get the invoice twice.
void TestInvoiceDetailPage::sendRetriesDroppedAnswerWithSameKey()
{
    DetailRig s;
    s.open(openInvoice(), QSize(1280, 1000));
    const QString path = QStringLiteral("/api/invoices/7/email");
    s.rig.service.onSequence(
        POST, path,
        {StandInService::dropped(),
         StandInService::json(
             json(R"({"deliveryStatus":"ACCEPTED_BY_MAIL_SERVER","recipientEmail":"office@holzmann.at"})"))});
    QTRY_VERIFY(s.page->linkedCustomer());
    s.tapShown("invoice-action-send");
    QTRY_VERIFY(s.emailDialog());
    // Sending counts from the opening of the dialog, before anything has gone out.
    QVERIFY(s.page->isSending());
    QCOMPARE(s.emailDialog()->recipientField()->lineEdit()->text(), QStringLiteral("office@holzmann.at"));
    QPushButton *sendButton = nullptr;
    QTRY_VERIFY(
        (sendButton = s.emailDialog()->findChild<QPushButton *>(QStringLiteral("document-email-send"))));
    QTest::mouseClick(sendButton, Qt::LeftButton);
    // A lost answer is an unknown outcome: the dialog holds the request and says so.
    QTRY_VERIFY(s.emailDialog() && s.emailDialog()->isLocked());
    // Searched for again, as the dialog may have rebuilt its buttons on being locked.
    QTRY_VERIFY(
        (sendButton = s.emailDialog()->findChild<QPushButton *>(QStringLiteral("document-email-send"))) &&
        sendButton->isVisible());
    QTest::mouseClick(sendButton, Qt::LeftButton);
    // Ten seconds in place of the macro's usual five, as the dialog can take its time between the
    // steps of a send.
    QTRY_COMPARE_WITH_TIMEOUT(s.rig.service.count(POST, path), 2, 10000);
    const auto attempts = s.rig.service.requests(POST, path);
    QVERIFY(keyOf(attempts.at(0)).startsWith("invoice-7-email-"));
    QCOMPARE(keyOf(attempts.at(1)), keyOf(attempts.at(0)));
    QCOMPARE(attempts.at(1).json().toObject().value("version"), QJsonValue(3));
    QTRY_VERIFY_WITH_TIMEOUT(!s.page->isSending(), 10000);
    QTRY_VERIFY(s.snackShown() &&
                s.snackShown()->message ==
                    QStringLiteral("Rechnung wurde per E-Mail an office@holzmann.at versendet."));
}

// A draft cannot be sent as it is, so the dialog's send button first finalises it and then sends
// the e-mail, each with its own request.
void TestInvoiceDetailPage::draftIsFinalisedThenSent()
{
    DetailRig s;
    s.open(draftInvoice(), QSize(1280, 1000));
    // The service's answer to finalising: the version goes from 1 to 2, which the e-mail must then
    // carry.
    QJsonObject finalized = draftInvoice();
    finalized.insert("status", "FINALIZED");
    finalized.insert("locked", true);
    finalized.insert("version", 2);
    finalized.insert("allowedActions", QJsonArray{"VIEW_PDF", "SEND", "EMAIL_PREPARE"});
    s.rig.service.on(PATCH, "/api/invoices/7/finalize", StandInService::json(finalized));
    s.rig.service.on(
        POST, "/api/invoices/7/email",
        StandInService::json(json(R"({"deliveryStatus":"QUEUED","recipientEmail":"office@holzmann.at"})")));
    s.rig.service.clearLog();
    s.tapShown("invoice-action-send");
    QTRY_VERIFY(s.emailDialog());
    QPushButton *sendButton = nullptr;
    QTRY_VERIFY(
        (sendButton = s.emailDialog()->findChild<QPushButton *>(QStringLiteral("document-email-send"))));
    QTest::mouseClick(sendButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!s.page->isSending(), 10000);
    // Reads are left out, because only the order of the changing requests matters here.
    QStringList order;
    for (const auto &request : s.rig.service.requests()) {
        if (request.method != GET)
            order.append(request.method + QLatin1Char(' ') + request.path);
    }
    QCOMPARE(order, (QStringList{"PATCH /api/invoices/7/finalize", "POST /api/invoices/7/email"}));
    QVERIFY(keyOf(s.rig.service.requests(PATCH, "/api/invoices/7/finalize").first())
                .startsWith("invoice-7-finalize-"));
    // The e-mail carries the finalised version.
    QCOMPARE(s.rig.service.requests(POST, "/api/invoices/7/email").first().json().toObject().value("version"),
             QJsonValue(2));
    QTRY_VERIFY(s.snackShown() && s.snackShown()->severity == FeedbackSeverity::success);
}

// A conflict cannot be solved inside the dialog. It closes, and the page takes over with its
// banner, without a snack.
void TestInvoiceDetailPage::conflictDuringSendClosesDialog()
{
    DetailRig s;
    s.open(openInvoice(), QSize(1280, 1000));
    s.rig.service.on(POST, "/api/invoices/7/email", StandInService::error(409));
    s.tapShown("invoice-action-send");
    QTRY_VERIFY(s.emailDialog());
    QPushButton *sendButton = nullptr;
    QTRY_VERIFY(
        (sendButton = s.emailDialog()->findChild<QPushButton *>(QStringLiteral("document-email-send"))));
    QTest::mouseClick(sendButton, Qt::LeftButton);
    QTRY_VERIFY(!s.emailDialog());
    QTRY_VERIFY(!s.page->isSending());
    QVERIFY(s.page->hasConflict());
    QTRY_VERIFY(s.shown("invoice-conflict-banner"));
    QVERIFY(!s.snackShown());
}

namespace {

// Gives the button only when it can be pressed, else null, so that a test can poll until the
// dialog is ready. A locked or busy dialog thus makes the caller wait.
QPushButton *emailSendButton(const DetailRig &s)
{
    DocumentEmailDialog *dialog = s.emailDialog();
    QPushButton *button =
        dialog ? dialog->findChild<QPushButton *>(QStringLiteral("document-email-send")) : nullptr;
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}

// The draft as the service returns it after finalising: locked, at version 2, and with SEND still
// allowed so that the e-mail can follow.
QJsonObject finalizedDraft()
{
    QJsonObject finalized = draftInvoice();
    finalized.insert("status", "FINALIZED");
    finalized.insert("locked", true);
    finalized.insert("version", 2);
    finalized.insert("allowedActions", QJsonArray{"VIEW_PDF", "SEND", "EMAIL_PREPARE"});
    return finalized;
}

} // namespace

// A sign-out closes the pages above the first one; a link replaces the whole stack. Either
// way the page's e-mail dialog goes with it and nothing is sent for a page that is gone.
void TestInvoiceDetailPage::emailDialogGoesWithItsPage_data()
{
    QTest::addColumn<bool>("wholeStack");
    QTest::newRow("pages above the first closed") << false;
    QTest::newRow("stack replaced by a link") << true;
}

void TestInvoiceDetailPage::emailDialogGoesWithItsPage()
{
    QFETCH(bool, wholeStack);
    DetailRig s;
    s.open(openInvoice(), QSize(1280, 1000));
    // A send would succeed and be counted, so the 0 at the end means that none was tried.
    s.rig.service.on(POST, "/api/invoices/7/email",
                     StandInService::json(json(R"({"deliveryStatus":"QUEUED"})")));
    s.tapShown("invoice-action-send");
    QTRY_VERIFY(emailSendButton(s));
    if (wholeStack)
        s.navigator->resetTo(new QWidget());
    else
        s.navigator->popToFirst();
    QTRY_VERIFY(!s.page);
    // Asks for all dialogs, hidden ones too: being closed is not enough, they must have been
    // deleted.
    QTRY_VERIFY(s.window->findChildren<DocumentEmailDialog *>().isEmpty());
    QTest::qWait(100);
    QCOMPARE(s.rig.service.count(POST, "/api/invoices/7/email"), 0);
}

// The page goes while the automatic finalise runs: the e-mail is not sent for it, and no
// dialog reports a send.
void TestInvoiceDetailPage::pageGoneAfterFinaliseShowsNoSuccess()
{
    DetailRig s;
    s.open(draftInvoice(), QSize(1280, 1000));
    // Held, so that the page can be closed between finalising and sending.
    s.rig.service.on(PATCH, "/api/invoices/7/finalize", StandInService::json(finalizedDraft()).held());
    s.rig.service.on(POST, "/api/invoices/7/email",
                     StandInService::json(json(R"({"deliveryStatus":"QUEUED"})")));
    s.tapShown("invoice-action-send");
    QPushButton *send = nullptr;
    QTRY_VERIFY((send = emailSendButton(s)));
    // The dialog may be deleted with its page. This pointer turns null then, and the checks below
    // accept that as well as a hidden dialog that does not report success.
    QPointer<DocumentEmailDialog> dialog = s.emailDialog();
    QTest::mouseClick(send, Qt::LeftButton);
    // Finalising has reached the service and waits for its answer; the e-mail has not been sent
    // yet.
    QTRY_COMPARE(s.rig.service.heldCount(), 1);
    s.navigator->popToFirst();
    QTRY_VERIFY(!s.page);
    s.rig.service.release();
    // Three steps of the progress display, time enough for a wrongly continued send to show
    // itself.
    QTest::qWait(DocumentEmailSendProgress::stepMs * 3);
    QVERIFY(!dialog || dialog->sendState() != DocumentEmailDialog::SendState::sent);
    QVERIFY(!dialog || !dialog->isVisible());
    QCOMPARE(s.rig.service.count(POST, "/api/invoices/7/email"), 0);
}

// Finalised by the first attempt whose e-mail hit a gateway: an unknown outcome, the key stays
// for the repeat. The repeat is refused (422): that refusal is the attempt's own and drops the key.
void TestInvoiceDetailPage::laterRefusalAfterFinalisingDropsTheKey()
{
    DetailRig s;
    s.open(draftInvoice(), QSize(1280, 1000));
    s.rig.service.on(PATCH, "/api/invoices/7/finalize", StandInService::json(finalizedDraft()));
    s.rig.service.on(GET, kInvoice, StandInService::json(finalizedDraft()));
    // The 502 leaves it open whether the mail went out, the 422 is a clear refusal, and the third
    // attempt succeeds.
    s.rig.service.onSequence(
        POST, "/api/invoices/7/email",
        {StandInService::error(502),
         StandInService::error(422, QJsonObject{{"message", "Schlüssel bereits verwendet."}}),
         StandInService::json(json(R"({"deliveryStatus":"QUEUED","recipientEmail":"office@holzmann.at"})"))});
    s.tapShown("invoice-action-send");
    // The send button is found anew for each attempt. Between them the dialog shows the
    // difference: after the 502 it is locked and names no error, after the 422 it shows one.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QPushButton *send = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((send = emailSendButton(s)), 10000);
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s.rig.service.count(POST, "/api/invoices/7/email"), attempt, 10000);
        if (attempt == 1)
            QTRY_VERIFY_WITH_TIMEOUT(
                s.emailDialog() && s.emailDialog()->isLocked() && !s.emailDialog()->errorText(), 10000);
        if (attempt == 2)
            QTRY_VERIFY_WITH_TIMEOUT(s.emailDialog() && s.emailDialog()->errorText(), 10000);
    }
    // Three attempts to send, but only the first finalises; the later ones start from the
    // finalised invoice.
    QCOMPARE(s.rig.service.count(PATCH, "/api/invoices/7/finalize"), 1);
    const auto attempts = s.rig.service.requests(POST, "/api/invoices/7/email");
    QCOMPARE(keyOf(attempts.at(1)), keyOf(attempts.at(0)));
    // Keeping the key after the refusal would tie the new attempt to the refused one.
    QVERIFY(keyOf(attempts.at(2)) != keyOf(attempts.at(1)));
    QTRY_VERIFY_WITH_TIMEOUT(!s.page->isSending(), 10000);
}

// On a narrow screen the most urgent action becomes the main button, and the others move to a
// sheet. For an overdue invoice that is the reminder.
void TestInvoiceDetailPage::handsetMainButtonAndSheet()
{
    DetailRig s;
    s.open(overdueInvoice(), QSize(390, 844));
    QVERIFY(s.page->isHandsetLook());
    auto *main = qobject_cast<QPushButton *>(s.shown("invoice-primary-action"));
    QVERIFY(main);
    QCOMPARE(main->text(), QStringLiteral("Mahnen"));
    QCOMPARE(qobject_cast<QPushButton *>(s.shown("invoice-preview-action"))->text(), QStringLiteral("PDF"));

    s.tapShown("invoice-more-actions");
    QTRY_VERIFY(s.shown("invoice-action-payment-toggle"));
    // The reminder is already the main button, so the sheet does not repeat it.
    QVERIFY(!s.shown("invoice-action-dunning"));
    // Deleting is not allowed here, but the sheet still lists it, disabled and with the reason as
    // its second line.
    auto *locked = qobject_cast<AppMenuRow *>(s.shown("invoice-action-delete-locked"));
    QVERIFY(locked);
    QVERIFY(!locked->isEnabled());
    QCOMPARE(locked->subtitleLabel()->text(), QStringLiteral("Erst nach dem Entsperren möglich."));
    saveScreenshot(s.window.get(), "invoice-detail-sheet-390");
}

void TestInvoiceDetailPage::layouts_data()
{
    QTest::addColumn<QJsonObject>("invoice");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    // Two widths by four states make eight rows, with names such as "overdue-390".
    for (int width : {1280, 390}) {
        const QString suffix = QStringLiteral("-") + QString::number(width);
        QTest::newRow(qPrintable("draft" + suffix)) << draftInvoice() << "draft" << width;
        QTest::newRow(qPrintable("open" + suffix)) << openInvoice() << "open" << width;
        QTest::newRow(qPrintable("overdue" + suffix)) << overdueInvoice() << "overdue" << width;
        QTest::newRow(qPrintable("paid" + suffix)) << paidInvoice() << "paid" << width;
    }
}

void TestInvoiceDetailPage::layouts()
{
    QFETCH(QJsonObject, invoice);
    QFETCH(QString, name);
    QFETCH(int, width);
    DetailRig s;
    // The page changes its look at a width of 900. The narrow layout stacks its cards, so it gets
    // more height for the picture.
    s.open(invoice, QSize(width, width > 900 ? 2000 : 2400));
    QTRY_VERIFY(s.page->linkedCustomer());
    QCOMPARE(s.page->isHandsetLook(), width < 900);
    // Brought about by the bounced delivery inside the overdue fixture.
    if (name == QLatin1String("overdue"))
        QTRY_VERIFY(s.shown("invoice-delivery-trouble"));
    if (name == QLatin1String("draft") && width > 900)
        QVERIFY(s.shown("invoice-payment-needs-finalize"));
    // Lets the last layout changes settle, so that the picture shows the finished page.
    QTest::qWait(50);
    saveScreenshot(s.window.get(), QStringLiteral("invoice-detail-%1-%2").arg(name).arg(width));
}

// Supplies main() with an application object and runs the slots. The moc output is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestInvoiceDetailPage)
#include "tst_invoice_detail_page.moc"

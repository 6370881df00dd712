#include "core/app_controller.h"
#include "core/clock.h"
#include "documents/document_detail_page.h"
#include "documents/document_email_dialog.h"
#include "documents/document_kept_steps.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_line_editor_sheet.h"
#include "invoices/invoice_detail_page.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "offers/offer_detail_page.h"
#include "platform/navigator.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace torvana;
using namespace torvana::test;

namespace {

// A sent, locked and unpaid invoice with one line of 1000 net and 200 tax. Its version 3 matches
// the starting version of DetailServiceStep, which keyless changes are checked against.
QJsonObject detailInvoiceOpen()
{
    return json(
        R"({"id":7,"companyId":1,"customerId":5,"invoiceNumber":"RE-2025-0042","documentType":"INVOICE",)"
        R"("customerName":"Tischlerei Holzmann GmbH","customerEmail":"office@holzmann.at",)"
        R"("invoiceDate":"2025-06-01","dueDate":"2025-06-29","status":"SENT","locked":true,)"
        R"("paymentStatus":"OPEN","deliveryStatus":"DELIVERED","currency":"EUR","netAmount":1000,"taxAmount":200,)"
        R"("grossAmount":1200,"version":3,"snapshotState":"CREATED","pdfState":"AVAILABLE",)"
        R"("allowedActions":["VIEW_PDF","SEND","EMAIL_PREPARE","UPDATE_PAYMENT_STATUS","UNLOCK","CREATE_CREDIT_NOTE"],)"
        R"("lines":[{"id":1,"position":1,"description":"Eichentisch nach Maß","quantity":1,"unitType":"PIECE",)"
        R"("unitPrice":1000,"taxRatePercent":20,"grossAmount":1200}]})");
}

// The same invoice before finalising: no number, unlocked, version 1. Id, customer and lines are
// kept, so it is served under the same path and shows the same content.
QJsonObject detailInvoiceDraft()
{
    QJsonObject invoice = detailInvoiceOpen();
    invoice.remove("invoiceNumber");
    invoice.insert("status", "DRAFT");
    invoice.insert("locked", false);
    invoice.insert("paymentStatus", QJsonValue::Null);
    invoice.insert("snapshotState", "NOT_CREATED");
    invoice.insert("pdfState", "NOT_CREATED");
    invoice.insert("version", 1);
    invoice.insert("allowedActions", QJsonArray{"EDIT", "FINALIZE", "DELETE"});
    return invoice;
}

// An open offer that may still be edited. Its line has no stored gross amount, unlike the
// invoice's line.
QJsonObject detailOfferSent()
{
    return json(
        R"({"id":4,"companyId":1,"customerId":5,"offerNumber":"AN-2025-0004","customerName":"Tischlerei Holzmann GmbH",)"
        R"("customerEmail":"office@holzmann.at","offerDate":"2025-06-01","validUntil":"2025-07-01",)"
        R"("bindingType":"BINDING","status":"SENT","effectiveStatus":"SENT","currency":"EUR","netAmount":1000,)"
        R"("taxAmount":200,"grossAmount":1200,"version":3,"locked":false,)"
        R"("allowedActions":["EDIT","SEND","EMAIL_PREPARE","VIEW_PDF","ACCEPT","DECLINE","FINALIZE"],)"
        R"("lines":[{"id":1,"position":1,"description":"Eichentisch nach Maß","quantity":1,"unitType":"PIECE",)"
        R"("unitPrice":1000,"taxRatePercent":20}]})");
}

QJsonObject detailOfferDraft()
{
    QJsonObject offer = detailOfferSent();
    offer.insert("status", "DRAFT");
    offer.insert("effectiveStatus", "DRAFT");
    offer.insert("version", 1);
    offer.insert("allowedActions", QJsonArray{"EDIT", "FINALIZE", "DELETE"});
    return offer;
}

// The locked form has lost EDIT and FINALIZE and gained UNLOCK, so the unlock step can start from
// it.
QJsonObject detailOfferLocked()
{
    QJsonObject offer = detailOfferSent();
    offer.insert("locked", true);
    offer.insert("allowedActions", QJsonArray{"VIEW_PDF", "UNLOCK", "SEND", "EMAIL_PREPARE"});
    return offer;
}

// An accepted offer allows CREATE_INVOICE, which the conversion step needs.
QJsonObject detailOfferAccepted()
{
    QJsonObject offer = detailOfferSent();
    offer.insert("status", "ACCEPTED");
    offer.insert("effectiveStatus", "ACCEPTED");
    offer.insert("allowedActions", QJsonArray{"VIEW_PDF", "CREATE_INVOICE"});
    return offer;
}

// Takes the document by value, so the caller's object keeps its version.
QJsonObject withVersion(QJsonObject document, int version)
{
    document.insert("version", version);
    return document;
}

// The kind under test: which page, at which path, and how its document is called.
struct DetailKind
{
    bool invoice = true;
    // The ids 7 and 4 are those in the fixtures and those given to the pages in openPage; the
    // three places have to change together.
    QString path() const
    {
        return invoice ? QStringLiteral("/api/invoices/7") : QStringLiteral("/api/offers/4");
    }
    // Begins the object names of the page's widgets, as in "invoice-conflict-banner", and also the
    // idempotency keys, as in "offer-4-finalize-".
    QString key() const { return invoice ? QStringLiteral("invoice") : QStringLiteral("offer"); }
};

// Any text other than "invoice" gives the offer kind, so a misspelt row would quietly test offers.
DetailKind detailKindOf(const QString &kind)
{
    return DetailKind{kind == QLatin1String("invoice")};
}

// A service that acts once per key: the first attempt of a key takes effect; a repeat under
// the same key answers what the first one made (or refuses the reused key, when asked to).
// A request without a key is checked against the document's version.
struct DetailServiceStep
{
    // How often an action really took effect. The tests want 1 here even where two requests
    // arrived.
    int effects = 0;
    // The service's own idea of the current version; it grows with each effect and is separate
    // from the document served on GET.
    int version = 3;
    // Loses the answer to the first attempt after it took effect. This is on by default, so a test
    // that wants a normal answer must turn it off before the first press.
    bool dropFirst = true;
    // Keeps the first answer back until the test releases it, so the step can be observed while it
    // runs. It has no effect on a dropped answer.
    bool holdFirst = false;
    bool refuseReuse = false;
    // What a successful attempt answers: the changed document, a newly made one or a delivery,
    // depending on the step.
    QJsonObject made;
    // The remembered answers by idempotency key. An entry also marks its key as used.
    QHash<QByteArray, QJsonObject> answers;

    StandInService::Answer answer(const StandInService::Request &request)
    {
        const QByteArray key = request.header("Idempotency-Key");
        // Known keys are handled before the version check. A repeat carrying an old version is
        // therefore still answered with the first result, and neither `effects` nor `version`
        // moves.
        if (!key.isEmpty() && answers.contains(key)) {
            if (refuseReuse)
                return StandInService::error(422, QJsonObject{{"message", "Schlüssel bereits verwendet."}});
            return StandInService::json(answers.value(key));
        }
        // Without a key the version is the one protection against acting twice. The first request
        // with version 3 is taken and moves the service to 4, so its repeat, still saying 3, meets
        // a 409.
        if (key.isEmpty() && request.json().toObject().value("version").toInt() != version)
            return StandInService::error(409, QJsonObject{{"message", "Version veraltet"}});
        ++effects;
        ++version;
        // Remembered before the answer may be dropped below. Otherwise a repeat would count as new
        // and act a second time.
        if (!key.isEmpty())
            answers.insert(key, made);
        // The effect has already been counted, so the client is left in real doubt: the change was
        // made but no answer says so.
        if (dropFirst) {
            dropFirst = false;
            return StandInService::dropped();
        }
        StandInService::Answer answered = StandInService::json(made);
        // Reads and clears the flag in one step, so a later answer is not held as well.
        answered.hold = std::exchange(holdFirst, false);
        return answered;
    }
};

struct DetailPageRig : ShellWindowRig
{
    // Serves what the pages ask for besides the document itself: the company, the latest delivery,
    // the customer and the e-mail previews. These routes stay in place for the whole test.
    DetailPageRig()
    {
        applyTestLook();
        // The 15th of June 2025 lies before the invoice's due date of 29 June and the offer's last
        // valid day of 1 July, so neither is past its date whatever day the test runs on.
        Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        // A message stays for 60 seconds, so it cannot vanish before a check looks for it, and a
        // check that none is shown is not met merely by its having timed out.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{company(1, "Huber Grafik")});
        rig.service.on(GET, QStringLiteral("/api/email/deliveries/latest"),
                       StandInService::json(QJsonObject()));
        rig.service.on(
            GET, QStringLiteral("/api/customers/5"),
            StandInService::json(json(R"({"id":5,"companyId":1,"displayName":"Tischlerei Holzmann GmbH",)"
                                      R"("email":"office@holzmann.at"})")));
        for (const QString &path :
             {QStringLiteral("/api/invoices/7/email/preview"), QStringLiteral("/api/offers/4/email/preview")})
            rig.service.on(GET, path,
                           StandInService::json(json(R"({"subject":"Ihr Dokument","html":"<p>Hallo</p>"})")));
        // Ids 81 and 99 are what the conversion and credit note steps answer, so a page opened for
        // the new document finds something to load.
        rig.service.on(
            GET, QStringLiteral("/api/invoices/81"),
            StandInService::json(json(R"({"id":81,"invoiceNumber":"RE-2025-0081","status":"DRAFT"})")));
        rig.service.on(GET, QStringLiteral("/api/invoices/99"),
                       StandInService::json(json(R"({"id":99,"invoiceNumber":"GS-2025-0001",)"
                                                 R"("documentType":"CREDIT_NOTE","status":"SENT"})")));
    }
    ~DetailPageRig() { Clock::setNowForTesting(std::nullopt); }

    // Sets what the next load gets. Tests call it again midway to play an edit made elsewhere or a
    // change that has reached the store.
    void serve(const DetailKind &kind, const QJsonObject &document)
    {
        rig.service.on(GET, kind.path(), StandInService::json(document));
    }

    // The document is served before signing in, and an empty page is shown first so that reopen()
    // has something to go back to. The log is cleared last, so requests made by signing in do not
    // count.
    void open(const DetailKind &kind, const QJsonObject &document, QSize size = QSize(1280, 2000))
    {
        serve(kind, document);
        rig.signIn();
        showPage(new QWidget(), size);
        rig.service.clearLog();
        openPage(kind);
    }

    void openPage(const DetailKind &kind)
    {
        if (kind.invoice)
            page = new InvoiceDetailPage(*rig.controller, 7);
        else
            page = new OfferDetailPage(*rig.controller, 4);
        navigator->push(page);
        // A failed check in a helper returns from the helper alone; the calling test carries on
        // unless it looks at the result itself.
        QTRY_VERIFY(!page->isLoading());
    }

    // Closes the page and opens it again.
    void reopen(const DetailKind &kind)
    {
        navigator->popToFirst();
        // The pointer turns null when the old page is destroyed. Waiting for that makes sure that
        // the new page does not share state with a page still closing.
        QTRY_VERIFY(!page);
        openPage(kind);
    }

    // Looks for a visible widget, since a hidden one may exist under the same name. A null result
    // means that nothing with that name is shown, which several tests check for.
    QWidget *shown(const QString &key) const
    {
        for (QWidget *widget : window->findChildren<QWidget *>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    ConfirmDialog *confirmation() const
    {
        for (auto *candidate : window->findChildren<ConfirmDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Accepts the confirmation and waits until it has closed, so a later check for no confirmation
    // cannot mistake this one for a new one.
    void confirm()
    {
        QTRY_VERIFY(confirmation());
        QTest::mouseClick(confirmation()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!confirmation());
    }

    DocumentEmailDialog *emailDialog() const
    {
        for (auto *candidate : window->findChildren<DocumentEmailDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Gives the send button just when it could be pressed, and null while the dialog is missing or
    // the button is hidden or disabled. Callers poll it until the dialog has finished loading.
    QPushButton *emailSend() const
    {
        DocumentEmailDialog *dialog = emailDialog();
        auto *button =
            dialog ? dialog->findChild<QPushButton *>(QStringLiteral("document-email-send")) : nullptr;
        return button && button->isVisible() && button->isEnabled() ? button : nullptr;
    }

    // Starts the page's action as its tile does; an e-mail is sent from its dialog.
    void start(const QString &action, bool email)
    {
        // An e-mail has no confirmation of its own; the dialog's send button takes that place,
        // hence the two ways below.
        page->runAction(action);
        if (!email) {
            confirm();
            return;
        }
        QPushButton *send = nullptr;
        // The assignment sits inside the polled condition, so `send` is the button from the try
        // that succeeded. The longer limit leaves time for the dialog to fetch its content.
        QTRY_VERIFY_WITH_TIMEOUT((send = emailSend()), 10000);
        QTest::mouseClick(send, Qt::LeftButton);
    }

    InvoiceLineEditorSheet *sheet() const
    {
        for (auto *candidate : window->findChildren<InvoiceLineEditorSheet *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Empty when no message is up. Tests call it twice in one condition, first for presence and
    // then for the content.
    std::optional<AppNotice> snackShown() const { return SnackMessenger::of(window.get())->current(); }

    // A guarded pointer, because the page is destroyed when it leaves the navigator and some steps
    // may lead away from it. Tests that continue after such a step check it first.
    QPointer<DocumentDetailPage> page;
};

} // namespace

class TestDocumentDetailPage : public QObject
{
    Q_OBJECT

private slots:
    void conflictReloadsTheDocument_data();
    void conflictReloadsTheDocument();
    void emailSendFinalisesFirst_data();
    void emailSendFinalisesFirst();
    void lineEditedInPlace_data();
    void lineEditedInPlace();
    void lineWithoutStoredAmounts_data();
    void lineWithoutStoredAmounts();
    void lostAnswerRepeatsTheHeldRequest_data();
    void lostAnswerRepeatsTheHeldRequest();
    void keptStepWaitsAndEndsOnEvidence_data();
    void keptStepWaitsAndEndsOnEvidence();
    void refusedKeyIsAFailure_data();
    void refusedKeyIsAFailure();
    void lostStatusAnswerCountsAsDone_data();
    void lostStatusAnswerCountsAsDone();
};

namespace {

// One row for each page kind, for tests whose steps are the same on both.
void addDetailKindRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("invoice") << "invoice";
    QTest::newRow("offer") << "offer";
}

} // namespace

void TestDocumentDetailPage::conflictReloadsTheDocument_data()
{
    addDetailKindRows();
}

// A change that meets a 409 shows the banner and nothing else; its reload brings the stored
// document and the banner goes.
void TestDocumentDetailPage::conflictReloadsTheDocument()
{
    QFETCH(QString, kind);
    const DetailKind k = detailKindOf(kind);
    DetailPageRig s;
    // Both documents allow the change tested here, so the 409 comes from the service and not from
    // a disabled action.
    s.open(k, k.invoice ? detailInvoiceOpen() : detailOfferSent());
    const QString statusPath =
        k.path() + (k.invoice ? QStringLiteral("/payment-status") : QStringLiteral("/status"));
    s.rig.service.on(PATCH, statusPath,
                     StandInService::error(409, json(R"({"message":"Version veraltet"})")));
    s.start(k.invoice ? QStringLiteral("payment-toggle") : QStringLiteral("accept"), false);
    const QString banner = k.key() + QStringLiteral("-conflict-banner");
    QTRY_VERIFY(s.page->hasConflict());
    QTRY_VERIFY(s.shown(banner));
    // The banner explains the conflict and offers the way out; a message on top of it would report
    // the same thing twice.
    QVERIFY(!s.snackShown());

    s.serve(k, withVersion(k.invoice ? detailInvoiceOpen() : detailOfferSent(), 5));
    // Cleared so that the GET counted below must come from the reload button.
    s.rig.service.clearLog();
    QTest::mouseClick(s.key<DocumentConflictBanner>(banner)->reloadButton(), Qt::LeftButton);
    QTRY_VERIFY(!s.page->hasConflict());
    QTRY_VERIFY(!s.shown(banner));
    QVERIFY(s.rig.service.count(GET, k.path()) >= 1);
    // Version 5 exists just in the document served after the conflict, so seeing it proves that
    // the page took over the reloaded one.
    QCOMPARE(s.page->document()->value("version").toInt(), 5);
}

void TestDocumentDetailPage::emailSendFinalisesFirst_data()
{
    addDetailKindRows();
}

// A draft is finalised under its kept key, then sent with the finalised version.
void TestDocumentDetailPage::emailSendFinalisesFirst()
{
    QFETCH(QString, kind);
    const DetailKind k = detailKindOf(kind);
    DetailPageRig s;
    s.open(k, k.invoice ? detailInvoiceDraft() : detailOfferDraft());
    // The finalised document moves from the draft's version 1 to 2. The test later looks for that
    // 2 in the e-mail request.
    QJsonObject finalized = k.invoice ? detailInvoiceDraft() : detailOfferDraft();
    finalized.insert("status", "FINALIZED");
    finalized.insert("locked", true);
    finalized.insert("version", 2);
    finalized.insert("allowedActions", QJsonArray{"VIEW_PDF", "SEND", "EMAIL_PREPARE"});
    // Invoices are finalised by PATCH and offers by POST; the path ending is the same.
    const QString finalizeMethod = k.invoice ? PATCH : POST;
    const QString finalizePath = k.path() + QStringLiteral("/finalize");
    s.rig.service.on(finalizeMethod, finalizePath, StandInService::json(finalized));
    s.rig.service.on(
        POST, k.path() + QStringLiteral("/email"),
        StandInService::json(json(R"({"deliveryStatus":"QUEUED","recipientEmail":"office@holzmann.at"})")));
    s.rig.service.clearLog();
    s.start(k.invoice ? QStringLiteral("send") : QStringLiteral("email"), true);
    QTRY_VERIFY_WITH_TIMEOUT(!s.page->isSending(), 10000);
    // Reads are left out, since the page may load data in between. What counts is that finalising
    // comes first and the e-mail second, each once.
    QStringList order;
    for (const auto &request : s.rig.service.requests())
        if (request.method != GET)
            order.append(request.method + QLatin1Char(' ') + request.path);
    QCOMPARE(order, (QStringList{finalizeMethod + QLatin1Char(' ') + finalizePath,
                                 QStringLiteral("POST ") + k.path() + QStringLiteral("/email")}));
    const auto finalise = s.rig.service.requests(finalizeMethod, finalizePath).first();
    // For the invoice this gives "invoice-7-finalize-". The time and random part behind it differ
    // on each run, so just the beginning is compared.
    const QString prefix =
        k.key() + (k.invoice ? QStringLiteral("-7-") : QStringLiteral("-4-")) + QStringLiteral("finalize-");
    QVERIFY(finalise.header("Idempotency-Key").startsWith(prefix.toLatin1()));
    // The e-mail must carry the version from the finalising answer. With the draft's version 1 it
    // would refer to a state that no longer exists.
    QCOMPARE(s.rig.service.requests(POST, k.path() + QStringLiteral("/email"))
                 .first()
                 .json()
                 .toObject()
                 .value("version"),
             QJsonValue(2));
    QTRY_VERIFY(s.snackShown() && s.snackShown()->severity == FeedbackSeverity::success);
}

void TestDocumentDetailPage::lineEditedInPlace_data()
{
    addDetailKindRows();
}

// A line edited on the page is saved at once with the whole document.
void TestDocumentDetailPage::lineEditedInPlace()
{
    QFETCH(QString, kind);
    const DetailKind k = detailKindOf(kind);
    DetailPageRig s;
    // The offer is edited while already sent, which its EDIT action permits; the invoice needs its
    // draft, because the open one is locked.
    const QJsonObject draft = k.invoice ? detailInvoiceDraft() : detailOfferSent();
    s.open(k, draft);
    QJsonObject saved = draft;
    // Answers like a service that stored the change: the lines come back as sent and the version
    // is one higher. The rest of the document stays the same.
    s.rig.service.on(PUT, k.path(), [&saved](const StandInService::Request &request) {
        QJsonObject answer = saved;
        answer.insert("lines", request.json().toObject().value("lines"));
        answer.insert("version", answer.value("version").toInt() + 1);
        return StandInService::json(answer);
    });
    s.page->editLine(0);
    QTRY_VERIFY(s.sheet());
    QLineEdit *description = s.sheet()->editor()->descriptionEdit();
    // Selects the present text first, so typing replaces it instead of adding to it.
    description->selectAll();
    QTest::keyClicks(description, QStringLiteral("Eichentisch lackiert"));
    QTest::mouseClick(s.sheet()->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(s.rig.service.count(PUT, k.path()), 1);
    // The request holds the complete document with the new line in place, together with the
    // version the page had loaded, so an edit made elsewhere in the meantime can be noticed.
    const QJsonObject body = s.rig.service.requests(PUT, k.path()).first().json().toObject();
    QCOMPARE(body.value("lines").toArray().at(0).toObject().value("description").toString(),
             QStringLiteral("Eichentisch lackiert"));
    QCOMPARE(body.value("version").toInt(), draft.value("version").toInt());
    // Three separate ends are awaited: the sheet closes, the page stops saving, and the success
    // message appears.
    QTRY_VERIFY(!s.sheet());
    QTRY_VERIFY(!s.page->isSavingLines());
    QTRY_VERIFY(s.snackShown() && s.snackShown()->message.contains(QStringLiteral("gespeichert")));
}

void TestDocumentDetailPage::lineWithoutStoredAmounts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("computed");
    QTest::addColumn<QString>("stored");
    // The handset's offer rows show the net amount, the other layouts the gross.
    QTest::newRow("invoice") << "invoice" << QSize(1280, 2000) << QStringLiteral("€ 360,00")
                             << QStringLiteral("€ 1.199,99");
    QTest::newRow("invoice handset") << "invoice" << QSize(390, 2000) << QStringLiteral("€ 360,00")
                                     << QStringLiteral("€ 1.199,99");
    QTest::newRow("offer") << "offer" << QSize(1280, 2000) << QStringLiteral("€ 360,00")
                           << QStringLiteral("€ 1.199,99");
    // Two hours at 150 make 300 net, and 20 percent tax makes 360 gross. This row shows the net
    // amount, so it expects 300,00 where the others expect 360,00.
    QTest::newRow("offer handset") << "offer" << QSize(390, 2000) << QStringLiteral("€ 300,00")
                                   << QStringLiteral("€ 999,99");
}

// A line that carries only quantity, price and tax rate shows its computed amount; a line
// with stored amounts shows those.
void TestDocumentDetailPage::lineWithoutStoredAmounts()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QString, computed);
    QFETCH(QString, stored);
    const DetailKind k = detailKindOf(kind);
    DetailPageRig s;
    QJsonObject document = k.invoice ? detailInvoiceOpen() : detailOfferSent();
    // The second line's stored gross of 1199.99 is a cent below the 1200 that quantity, price and
    // tax rate would give. A page that recomputed stored amounts would show the wrong one and
    // fail.
    document.insert("lines",
                    QJsonArray{json(R"({"id":1,"position":1,"description":"Planung","quantity":2,)"
                                    R"("unitType":"HOUR","unitPrice":150,"taxRatePercent":20})"),
                               json(R"({"id":2,"position":2,"description":"Eichentisch","quantity":1,)"
                                    R"("unitType":"PIECE","unitPrice":1000,"taxRatePercent":20,)"
                                    R"("netAmount":999.99,"taxAmount":200,"grossAmount":1199.99})")});
    s.open(k, document, size);
    // Looks the line up anew on each call, because the polling below may start before the row
    // exists. A missing line gives an empty list rather than a crash.
    const auto lineTexts = [&s, &k](int index) {
        QStringList texts;
        QWidget *line = s.shown(k.key() + QStringLiteral("-line-") + QString::number(index));
        if (line) {
            for (TextLabel *label : line->findChildren<TextLabel *>())
                texts.append(label->text());
        }
        return texts;
    };
    QTRY_VERIFY(lineTexts(0).contains(computed));
    // A missing stored amount must not be read as zero and shown beside the computed one.
    QVERIFY2(!lineTexts(0).contains(QStringLiteral("€ 0,00")), qPrintable(lineTexts(0).join(" | ")));
    QVERIFY2(lineTexts(1).contains(stored), qPrintable(lineTexts(1).join(" | ")));
    saveScreenshot(s.window.get(), QStringLiteral("detail-lines-computed-") + kind.replace(' ', '-') +
                                       QStringLiteral("-") + QString::number(size.width()));
}

namespace {

// The rows of every keyed step of the detail pages: the page, its document, the action, where
// it goes and what the service makes of it.
void addKeyedStepColumns()
{
    // The order of these columns is the order in which the tests stream a KeyedStepRow into
    // newRow; a column added by a test itself comes after them.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("document");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QJsonObject>("made");
}

// One keyed step as plain data, so that three tests can build their own rows from the same list.
struct KeyedStepRow
{
    const char *name;
    QString kind;
    QJsonObject document;
    QString action;
    QString method;
    QString step;
    QJsonObject made;
};

// Each row pairs a document whose allowed actions include the step with the answer the service
// makes of it. Changed documents come back one version higher: the draft invoice goes from 1 to 2,
// the offers from 3 to 4.
QList<KeyedStepRow> keyedStepRows()
{
    QJsonObject finalizedInvoice = detailInvoiceOpen();
    finalizedInvoice.insert("version", 2);
    QJsonObject finalizedOffer = detailOfferLocked();
    finalizedOffer.insert("version", 4);
    QJsonObject unlockedOffer = detailOfferSent();
    unlockedOffer.insert("version", 4);
    const QJsonObject delivery = json(R"({"deliveryStatus":"QUEUED","recipientEmail":"office@holzmann.at"})");
    // The steps answer in different ways. Finalising and unlocking return the document itself, a
    // credit note and a conversion return a new document with its own id, and an e-mail returns a
    // delivery.
    return {
        {"invoice finalise", "invoice", detailInvoiceDraft(), "finalize", PATCH, "finalize",
         finalizedInvoice},
        {"invoice credit note", "invoice", detailInvoiceOpen(), "credit-note", POST, "credit-note",
         json(R"({"id":99,"documentType":"CREDIT_NOTE"})")},
        {"invoice e-mail", "invoice", detailInvoiceOpen(), "send", POST, "email", delivery},
        {"offer finalise", "offer", detailOfferSent(), "finalize", POST, "finalize", finalizedOffer},
        {"offer unlock", "offer", detailOfferLocked(), "unlock", POST, "unlock", unlockedOffer},
        {"offer conversion", "offer", detailOfferAccepted(), "create-invoice", POST, "invoice",
         json(R"({"id":81,"invoiceNumber":"RE-2025-0081"})")},
        {"offer e-mail", "offer", detailOfferSent(), "email", POST, "email", delivery},
    };
}

// A keyed step of the row under way: the page open on the row's document, the step's route
// served by `service`, the action pressed once and its first attempt received (in the e-mail
// dialog, which then waits locked).
struct KeyedStepStart
{
    DetailKind kind;
    QJsonObject document;
    QString action;
    QString method;
    QString path;
    // E-mails are sent from a dialog that stays open, so they are started, checked and repeated
    // differently from steps confirmed on the page.
    bool email = false;
    // Shared with the route's handler, which may still be called while the test reads the
    // counters.
    std::shared_ptr<DetailServiceStep> service = std::make_shared<DetailServiceStep>();

    // The attempts of the step the service received.
    int attempts(const DetailPageRig &s) const { return s.rig.service.count(method, path); }
};

// Its checks end it early: the caller looks at QTest::currentTestFailed() afterwards.
void startKeyedStep(DetailPageRig &s, KeyedStepStart &started, bool refuseReuse)
{
    // QFETCH reads the row of the running test, so this works in a helper as long as the test has
    // called addKeyedStepColumns.
    QFETCH(QString, kind);
    QFETCH(QJsonObject, document);
    QFETCH(QString, action);
    QFETCH(QString, method);
    QFETCH(QString, step);
    QFETCH(QJsonObject, made);
    started.kind = detailKindOf(kind);
    started.document = document;
    started.action = action;
    started.method = method;
    started.path = started.kind.path() + QLatin1Char('/') + step;
    started.email = step == QLatin1String("email");
    started.service->made = made;
    started.service->refuseReuse = refuseReuse;
    s.open(started.kind, document);
    // The handler captures its own copy of the shared pointer and does not depend on `started`
    // staying where it is.
    const std::shared_ptr<DetailServiceStep> service = started.service;
    s.rig.service.on(method, started.path,
                     [service](const StandInService::Request &request) { return service->answer(request); });
    s.start(action, started.email);
    // Waits for the request to arrive, not for its answer. What follows depends on the flags set
    // beforehand: lost, or held back.
    QTRY_COMPARE(started.attempts(s), 1);
    // A locked dialog keeps its recipient and text from being changed, so the repeat can send the
    // same content again.
    if (started.email)
        QTRY_VERIFY_WITH_TIMEOUT(s.emailDialog() && s.emailDialog()->isLocked(), 10000);
}

} // namespace

void TestDocumentDetailPage::lostAnswerRepeatsTheHeldRequest_data()
{
    addKeyedStepColumns();
    QTest::addColumn<QString>("meanwhile");
    // Seven steps in three situations make 21 rows. The row's name joins step and situation, which
    // makes a failing combination readable in the log.
    for (const KeyedStepRow &row : keyedStepRows()) {
        for (const char *meanwhile : {"nothing", "reload", "reopen"}) {
            QTest::newRow(
                qPrintable(QString::fromLatin1(row.name) + QStringLiteral(", ") + QLatin1String(meanwhile)))
                << row.kind << row.document << row.action << row.method << row.step << row.made
                << QString::fromLatin1(meanwhile);
        }
    }
}

// The first attempt takes effect and its answer is lost: the page shows an unknown outcome,
// no failure. Whatever happens meanwhile, the next press repeats the held request byte for
// byte under its key, and the service acts once.
void TestDocumentDetailPage::lostAnswerRepeatsTheHeldRequest()
{
    QFETCH(QString, meanwhile);
    DetailPageRig s;
    KeyedStepStart started;
    startKeyedStep(s, started, false);
    // A failed check inside startKeyedStep ended that helper alone. Going on with a half-started
    // step would only add misleading failures.
    if (QTest::currentTestFailed())
        return;
    const DetailKind k = started.kind;
    const QJsonObject document = started.document;
    const QString action = started.action;
    const QString method = started.method;
    const QString path = started.path;
    const bool email = started.email;
    // The dialog itself stands for the unknown outcome of an e-mail, so what is checked there is
    // that it shows no error. The other steps show a note on the page.
    if (email) {
        QVERIFY(!s.emailDialog()->errorText());
    } else {
        QTRY_VERIFY(s.shown(k.key() + QStringLiteral("-unknown-outcome")));
        if (meanwhile == QLatin1String("nothing") && action.contains(QLatin1String("finalize")))
            saveScreenshot(s.window.get(), k.key() + QStringLiteral("-detail-unknown-outcome"));
    }
    // Neither success nor failure may be reported while the outcome is open.
    QVERIFY(!s.snackShown());

    // Meanwhile another edit moved the stored version on.
    s.serve(k, withVersion(document, 5));
    if (meanwhile == QLatin1String("reload")) {
        s.page->load();
        QTRY_VERIFY(!s.page->isLoading());
        QCOMPARE(s.page->document()->value("version").toInt(), 5);
    } else if (meanwhile == QLatin1String("reopen")) {
        // The dialog lies over the page and is closed first, and the page has to stop sending,
        // before it can be left.
        if (email) {
            s.emailDialog()->reject();
            QTRY_VERIFY(!s.emailDialog());
            QTRY_VERIFY(!s.page->isSending());
        }
        s.reopen(k);
        // The note is back on a newly made page, so the held request must outlive the page it was
        // started from.
        if (!email)
            QTRY_VERIFY(s.shown(k.key() + QStringLiteral("-unknown-outcome")));
    }
    // With the dialog still open its send button repeats the request. After reopening the page a
    // new dialog is needed, which start() opens.
    if (email && meanwhile != QLatin1String("reopen")) {
        QPushButton *send = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((send = s.emailSend()), 10000);
        QTest::mouseClick(send, Qt::LeftButton);
    } else {
        s.start(action, email);
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.rig.service.count(method, path), 2, 10000);
    const auto attempts = s.rig.service.requests(method, path);
    QVERIFY(!attempts.at(0).header("Idempotency-Key").isEmpty());
    QCOMPARE(attempts.at(1).header("Idempotency-Key"), attempts.at(0).header("Idempotency-Key"));
    // The stored document is at version 5 by now. A request built afresh from a reloaded page
    // would carry that 5, so equal bodies prove that the held request was sent again.
    QCOMPARE(attempts.at(1).body, attempts.at(0).body);
    // Two requests, one effect: the second was recognised by its key and answered from memory.
    QCOMPARE(started.service->effects, 1);
    // The outcome is known now: no note stays behind.
    if (s.page && !email)
        QTRY_VERIFY(!s.shown(k.key() + QStringLiteral("-unknown-outcome")));
    // Once the client has nothing left to do, a third request can no longer follow, so the count
    // is final.
    QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
    QCOMPARE(s.rig.service.count(method, path), 2);
}

void TestDocumentDetailPage::keptStepWaitsAndEndsOnEvidence_data()
{
    addKeyedStepColumns();
    QTest::addColumn<QString>("meanwhile");
    for (const KeyedStepRow &row : keyedStepRows()) {
        // E-mails are left out, since their unknown outcome is shown by the dialog and not by a
        // note that a reload could remove. Five steps in two situations remain.
        if (row.step == QLatin1String("email"))
            continue;
        for (const char *meanwhile : {"second press", "reload shows it done"}) {
            QTest::newRow(
                qPrintable(QString::fromLatin1(row.name) + QStringLiteral(", ") + QLatin1String(meanwhile)))
                << row.kind << row.document << row.action << row.method << row.step << row.made
                << QString::fromLatin1(meanwhile);
        }
    }
}

// While a step runs, pressing it again sends nothing: the steps wait. A step whose answer was
// lost ends once a reload shows it done: the note goes, and nothing is repeated.
void TestDocumentDetailPage::keptStepWaitsAndEndsOnEvidence()
{
    QFETCH(QString, meanwhile);
    DetailPageRig s;
    KeyedStepStart started;
    const bool secondPress = meanwhile == QLatin1String("second press");
    // Set before startKeyedStep, because the first attempt is already answered in there. A second
    // press needs a step that is still running, the reload a step whose answer was lost.
    started.service->dropFirst = !secondPress;
    started.service->holdFirst = secondPress;
    startKeyedStep(s, started, false);
    if (QTest::currentTestFailed())
        return;
    const DetailKind k = started.kind;
    const QString action = started.action;
    // The conversion is kept under a name that differs from its action; the other steps use the
    // action's name. A wrong name here would give a request the page does not use, and the state
    // checks would fail.
    const QString keptName =
        action == QLatin1String("create-invoice") ? QStringLiteral("conversion") : action;
    const DocumentCollection collection =
        k.key() == QLatin1String("offer") ? DocumentCollection::offers : DocumentCollection::invoices;
    // Looks up the page's own kept request by controller, collection, document and step, so the
    // test can see whether it is running or held.
    const KeyedRequestPtr kept =
        keptRequest(*s.rig.controller, documentStepKeptName(collection, s.page->documentId(), keptName));
    if (secondPress) {
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(kept->isRunning());
        // The tile need not be shown in each layout or state, but if it is there it must be
        // disabled while the step runs.
        QWidget *tile = s.shown(k.key() + QStringLiteral("-action-") + action);
        QVERIFY(!tile || !tile->isEnabled());
        // Asked anyway, the step does not start: no confirmation, no second attempt.
        s.page->runAction(action);
        QVERIFY(!s.confirmation());
        // Lets the held answer go. The first press then ends normally, and the counts show that
        // the second one left no trace.
        s.rig.service.release();
        QTRY_VERIFY_WITH_TIMEOUT(s.snackShown() && s.snackShown()->severity == FeedbackSeverity::success,
                                 10000);
        QVERIFY(!kept->isRunning());
        QCOMPARE(started.attempts(s), 1);
        QCOMPARE(started.service->effects, 1);
        return;
    }
    QTRY_VERIFY(s.shown(k.key() + QStringLiteral("-unknown-outcome")));
    // After a lost answer the request is held rather than running: it waits for a repeat or for
    // evidence.
    QVERIFY(kept->isHeld());
    // For finalising and unlocking, the answer is the finished document and can be served as it
    // is. A credit note or a conversion answers with another document, so there the original one
    // is marked instead, with creditNoteId 99 or convertedInvoiceId 81.
    QJsonObject done = started.service->made;
    if (action == QLatin1String("credit-note")) {
        done = started.document;
        done.insert("creditNoteId", 99);
        done.insert("status", "CANCELLED");
    } else if (action == QLatin1String("create-invoice")) {
        done = started.document;
        done.insert("convertedInvoiceId", 81);
    }
    done.insert("id", s.page->documentId());
    s.serve(k, done);
    s.page->load();
    QTRY_VERIFY(!s.page->isLoading());
    QTRY_VERIFY(!s.shown(k.key() + QStringLiteral("-unknown-outcome")));
    // The loaded document proves that the step is done, so its request is given up. Were it still
    // held, a later press would repeat a finished step.
    QVERIFY(!kept->isHeld());
    // A message is allowed here, for instance one of success, but not an error.
    QVERIFY(!s.snackShown() || s.snackShown()->severity != FeedbackSeverity::error);
    QCOMPARE(started.attempts(s), 1);
    QCOMPARE(started.service->effects, 1);
}

void TestDocumentDetailPage::refusedKeyIsAFailure_data()
{
    // One row per step without variations; the situation is the same for each of them.
    addKeyedStepColumns();
    for (const KeyedStepRow &row : keyedStepRows())
        QTest::newRow(row.name) << row.kind << row.document << row.action << row.method << row.step
                                << row.made;
}

// A repeat whose key the service refuses (422) is a failure to report, and nothing more is sent.
void TestDocumentDetailPage::refusedKeyIsAFailure()
{
    DetailPageRig s;
    KeyedStepStart started;
    // With refuseReuse set, the service answers a used key with 422 instead of the first result.
    // The first attempt still takes effect and its answer is still lost.
    startKeyedStep(s, started, true);
    if (QTest::currentTestFailed())
        return;
    if (started.email) {
        QPushButton *send = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((send = s.emailSend()), 10000);
        QTest::mouseClick(send, Qt::LeftButton);
        // The e-mail's failure is shown in the dialog, while the other steps report theirs as an
        // error message on the page.
        QTRY_VERIFY_WITH_TIMEOUT(s.emailDialog() && s.emailDialog()->errorText(), 10000);
    } else {
        const QString note = started.kind.key() + QStringLiteral("-unknown-outcome");
        QTRY_VERIFY(s.shown(note));
        s.start(started.action, false);
        QTRY_VERIFY(s.snackShown() && s.snackShown()->severity == FeedbackSeverity::error);
        // The refusal is an answer, so the outcome no longer counts as unknown and the note goes.
        QVERIFY(!s.shown(note));
    }
    QTRY_COMPARE(started.attempts(s), 2);
    QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
    QCOMPARE(started.attempts(s), 2);
    // The count stays at 1: the refused repeat never gets as far as the line that counts an
    // effect.
    QCOMPARE(started.service->effects, 1);
}

void TestDocumentDetailPage::lostStatusAnswerCountsAsDone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("meanwhile");
    const QList<std::pair<const char *, const char *>> changes{
        {"invoice", "payment status"}, {"offer", "status"}, {"invoice", "unlock"}};
    // Three changes in five situations make 15 rows. Offers have no unlock row, because unlocking
    // an offer carries a key and is covered by the keyed steps.
    for (const auto &[kind, change] : changes) {
        for (const char *meanwhile : {"nothing", "reload", "reopen", "changed elsewhere", "second press"})
            QTest::newRow(qPrintable(QString::fromLatin1(kind) + QLatin1Char(' ') + QLatin1String(change) +
                                     QStringLiteral(", ") + QLatin1String(meanwhile)))
                << QString::fromLatin1(kind) << QString::fromLatin1(change) << QString::fromLatin1(meanwhile);
    }
}

// A versioned change the service takes without a key (a status, an invoice's unlock). Its answer
// is lost after the service took it: the repeat meets a 409, and the reloaded document already
// holds the change, so it counts as done. Where someone else changed the document instead, the
// banner says so. While it runs, a second press sends nothing.
void TestDocumentDetailPage::lostStatusAnswerCountsAsDone()
{
    QFETCH(QString, kind);
    QFETCH(QString, change);
    QFETCH(QString, meanwhile);
    const DetailKind k = detailKindOf(kind);
    DetailPageRig s;
    const bool unlock = change == QLatin1String("unlock");
    const QJsonObject before = k.invoice ? detailInvoiceOpen() : detailOfferSent();
    s.open(k, before);
    // The field by which the change is recognised later. Unlocking an invoice shows in its status,
    // which goes back to DRAFT, and not in its payment status.
    const QString field = k.invoice && !unlock ? QStringLiteral("paymentStatus") : QStringLiteral("status");
    const QString target =
        unlock ? QStringLiteral("DRAFT") : (k.invoice ? QStringLiteral("PAID") : QStringLiteral("ACCEPTED"));
    const QString action = unlock ? QStringLiteral("unlock")
                                  : (k.invoice ? QStringLiteral("payment-toggle") : QStringLiteral("accept"));
    const QString path =
        k.path() + (unlock ? QStringLiteral("/unlock")
                           : (k.invoice ? QStringLiteral("/payment-status") : QStringLiteral("/status")));
    // The stored document after the change: one version above the fixture's 3, as the service
    // counts it, with the target value set.
    QJsonObject after = withVersion(before, 4);
    after.insert(field, target);
    if (unlock)
        after.insert("locked", false);
    if (!k.invoice)
        after.insert("effectiveStatus", target);
    const bool elsewhere = meanwhile == QLatin1String("changed elsewhere");
    const bool secondPress = meanwhile == QLatin1String("second press");
    // No key is sent for these changes, so this service goes by the version and refuses the repeat
    // instead of answering it from memory.
    auto service = std::make_shared<DetailServiceStep>();
    service->made = after;
    service->dropFirst = !secondPress;
    service->holdFirst = secondPress;
    s.rig.service.on(PATCH, path,
                     [service](const StandInService::Request &request) { return service->answer(request); });
    s.start(action, false);
    QTRY_COMPARE(s.rig.service.count(PATCH, path), 1);
    const QString done = unlock      ? QStringLiteral("Rechnung wurde entsperrt.")
                         : k.invoice ? QStringLiteral("Zahlungsstatus wurde geändert.")
                                     : QStringLiteral("Angebot wurde als angenommen markiert.");
    if (secondPress) {
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        // The answer is still held back, so the page must ignore this press: no confirmation opens
        // and the count further down stays at 1.
        s.page->runAction(action);
        QVERIFY(!s.confirmation());
        s.rig.service.release();
        QTRY_VERIFY(s.snackShown() && s.snackShown()->message == done);
        QCOMPARE(s.rig.service.count(PATCH, path), 1);
        QCOMPARE(service->effects, 1);
        return;
    }
    QTRY_VERIFY(s.shown(k.key() + QStringLiteral("-unknown-outcome")));
    QVERIFY(!s.snackShown());
    // A lost answer is not a conflict. The banner may come just after the service has refused a
    // version.
    QVERIFY(!s.page->hasConflict());

    // The service holds the change; or, where the change was undone elsewhere, a newer version
    // without it.
    QJsonObject stored = elsewhere ? withVersion(before, 5) : after;
    s.serve(k, stored);
    // A fresh load already shows the target value, so the change is taken as done: the note is
    // gone and nothing was sent a second time.
    if (meanwhile == QLatin1String("reload") || meanwhile == QLatin1String("reopen")) {
        if (meanwhile == QLatin1String("reload"))
            s.page->load();
        else
            s.reopen(k);
        QTRY_VERIFY(!s.page->isLoading());
        QCOMPARE(s.page->document()->value(field).toString(), target);
        QVERIFY(!s.shown(k.key() + QStringLiteral("-unknown-outcome")));
        QVERIFY(!s.page->hasConflict());
        QCOMPARE(s.rig.service.count(PATCH, path), 1);
        QCOMPARE(service->effects, 1);
        return;
    }
    // The repeat's look at the stored document comes late: until the page shows what it says, the
    // page is still changing the document.
    auto looks = std::make_shared<int>(0);
    // Holds back the first look at the stored document and answers later ones at once. Where the
    // change was undone elsewhere, the plain route set by serve() stays in use.
    if (!elsewhere)
        s.rig.service.on(GET, k.path(), [looks, stored](const StandInService::Request &) {
            StandInService::Answer answer = StandInService::json(stored);
            if ((*looks)++ == 0)
                answer.held();
            return answer;
        });
    s.start(action, false);
    // The repeat still names version 3, while the service moved to 4 with the first attempt, so it
    // is refused with a 409.
    QTRY_COMPARE(s.rig.service.count(PATCH, path), 2);
    if (!elsewhere) {
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        // The page has its 409 but not yet the document that explains it. Until that arrives it
        // must neither count as finished nor report anything.
        QVERIFY(s.page->isChanging());
        QVERIFY(!s.snackShown());
        s.rig.service.release();
    }
    const auto attempts = s.rig.service.requests(PATCH, path);
    QVERIFY(!attempts.at(0).hasHeader("Idempotency-Key"));
    // Same body, same old version. This makes the service refuse the repeat instead of making the
    // change twice.
    QCOMPARE(attempts.at(1).body, attempts.at(0).body);
    QCOMPARE(service->effects, 1);
    if (elsewhere) {
        // The stored document is at version 5 without the target value, so the 409 cannot be
        // explained by the page's own change and is shown as a conflict.
        QTRY_VERIFY(s.page->hasConflict());
        QTRY_VERIFY(s.shown(k.key() + QStringLiteral("-conflict-banner")));
    } else {
        // The stored document holds the target value, so the user gets the usual success message,
        // worded as if the first answer had arrived.
        QTRY_VERIFY(s.snackShown() && s.snackShown()->message == done);
        QTRY_COMPARE(s.page->document()->value(field).toString(), target);
        QVERIFY(!s.page->hasConflict());
        QVERIFY(!s.shown(k.key() + QStringLiteral("-conflict-banner")));
    }
    // Both ways settle the question, so the note is gone whether the change counted as done or as
    // a conflict.
    QVERIFY(!s.shown(k.key() + QStringLiteral("-unknown-outcome")));
}

QTEST_MAIN(TestDocumentDetailPage)
#include "tst_document_detail_page.moc"

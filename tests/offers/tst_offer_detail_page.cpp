#include "core/app_controller.h"
#include "core/clock.h"
#include "documents/document_editor_icons.h"
#include "documents/invoice_line_editor.h"
#include "documents/document_email_dialog.h"
#include "documents/invoice_line_editor_sheet.h"
#include "kit/icons.h"
#include "kit/confirm_dialog.h"
#include "kit/snack_messenger.h"
#include "kit/theme_tokens.h"
#include "offers/offer_detail_page.h"
#include "platform/navigator.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kOfferGet = QStringLiteral("GET");
const QString kOfferPost = QStringLiteral("POST");
const QString kOfferPatch = QStringLiteral("PATCH");
const QString kOfferPut = QStringLiteral("PUT");
// The same path serves two routes: GET loads the offer and PUT saves its lines. The 4 has to agree
// with the id in offerPageSent() and with the one open() gives the page.
const QString kOfferPath = QStringLiteral("/api/offers/4");

// Base offer for the other fixtures, which copy it and replace single fields. The sums agree with
// the lines: 1 × 700 + 4 × 75 = 1000 net, 20 percent of that is 200 tax, together 1200 gross.
// Version 3 is what the request bodies are later compared with.
QJsonObject offerPageSent()
{
    return json(
        R"({"id":4,"companyId":1,"customerId":5,"offerNumber":"AN-2025-0004","customerName":"Tischlerei Holzmann GmbH",)"
        R"("customerEmail":"office@holzmann.at","customerGender":"MALE","offerDate":"2025-06-01",)"
        R"("validUntil":"2025-07-01","bindingType":"BINDING","status":"SENT","effectiveStatus":"SENT",)"
        R"("currency":"EUR","netAmount":1000,"taxAmount":200,"grossAmount":1200,"version":3,"locked":false,)"
        R"("allowedActions":["EDIT","SEND","EMAIL_PREPARE","VIEW_PDF","ACCEPT","DECLINE","FINALIZE"],)"
        R"("lines":[{"id":1,"position":1,"description":"Eichentisch nach Maß","quantity":1,"unitType":"PIECE",)"
        R"("unitPrice":700,"taxRatePercent":20},{"id":2,"position":2,"description":"Montage vor Ort",)"
        R"("quantity":4,"unitType":"HOUR","unitPrice":75,"taxRatePercent":20}]})");
}

// Both status fields change together, and the list of allowed actions is replaced as a whole, so
// only the PDF and the conversion remain. Id, version and lines are still those of the sent offer.
QJsonObject offerPageAccepted()
{
    QJsonObject offer = offerPageSent();
    offer.insert("status", "ACCEPTED");
    offer.insert("effectiveStatus", "ACCEPTED");
    offer.insert("allowedActions", QJsonArray{"VIEW_PDF", "CREATE_INVOICE"});
    return offer;
}

// Surroundings of one test: a signed-in window, the service's standard answers and the page
// itself. The find helpers search the window afresh on each call and return null when nothing
// visible matches, so they serve to wait for a widget to appear as well as to go.
struct OfferPageRig : ShellWindowRig
{
    OfferPageRig()
    {
        applyTestLook();
        // The fixed day lies between the offer's date of 1 June and its validity of 1 July,
        // whatever day the tests run on.
        Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        // A notice stays up for a minute, far longer than the five seconds a QTRY macro waits by
        // default, so messages() still finds it when a test looks.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{company(1, "Huber Grafik")});
        rig.service.on(kOfferGet, QStringLiteral("/api/email/deliveries/latest"),
                       StandInService::json(QJsonObject()));
        rig.service.on(
            kOfferGet, QStringLiteral("/api/customers/5"),
            StandInService::json(json(R"({"id":5,"companyId":1,"displayName":"Tischlerei Holzmann GmbH"})")));
        rig.service.on(
            kOfferGet, QStringLiteral("/api/offers/4/email/preview"),
            StandInService::json(json(R"({"subject":"Angebot AN-2025-0004","html":"<p>Hallo</p>"})")));
        // Id 81 is the one the conversion answers hand back, so the invoice page that follows
        // finds something to load.
        rig.service.on(
            kOfferGet, QStringLiteral("/api/invoices/81"),
            StandInService::json(json(R"({"id":81,"invoiceNumber":"RE-2025-0081","status":"DRAFT"})")));
    }
    // The test clock is set through a static call and would otherwise carry over into whatever
    // runs after this rig.
    ~OfferPageRig() { Clock::setNowForTesting(std::nullopt); }

    // The order matters: the offer's route is set before the page exists, and sign-in comes before
    // the window is shown. The log is cleared just before the page is created, so later request
    // counts start with the page's own traffic.
    void open(const QJsonObject &offer, QSize size)
    {
        rig.service.on(kOfferGet, kOfferPath, StandInService::json(offer));
        rig.signIn();
        showPage(new QWidget(), size);
        rig.service.clearLog();
        page = new OfferDetailPage(*rig.controller, 4);
        navigator->push(page);
        // On failure a QTRY macro leaves the enclosing function with a plain return, which is why
        // the helpers that use one return void.
        QTRY_VERIFY(!page->isLoading());
    }

    // Several widgets can carry the same object name, for instance a hidden one next to the one in
    // use, so the first visible match counts. A widget inside a hidden parent is not visible
    // either.
    QWidget *shown(const QString &key) const
    {
        for (QWidget *widget : window->findChildren<QWidget *>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    void confirmVisible()
    {
        ConfirmDialog *dialog = nullptr;
        // The macro evaluates its expression again and again until it holds. The search therefore
        // sits in a lambda, and the assignment inside the condition keeps the dialog that the last
        // round found.
        QTRY_VERIFY((dialog = [this]() -> ConfirmDialog * {
            for (auto *candidate : window->findChildren<ConfirmDialog *>())
                if (candidate->isVisible())
                    return candidate;
            return nullptr;
        }()));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }

    // Clicks the visible control with this key, once it is there.
    void tapShown(const QString &key)
    {
        // The null check comes first because the control may not be there yet in the first rounds.
        // The key is the failure message, so a timeout names the control that was missing or
        // disabled.
        QTRY_VERIFY2(shown(key) && shown(key)->isEnabled(), qPrintable(key));
        QWidget *target = shown(key);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Null means that no e-mail dialog is visible, even if a hidden one still exists in the
    // window.
    DocumentEmailDialog *emailDialog() const
    {
        for (auto *candidate : window->findChildren<DocumentEmailDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Every message shown or waiting to be shown.
    QStringList messages() const
    {
        QStringList all;
        SnackMessenger *messenger = SnackMessenger::of(window.get());
        if (messenger->current())
            all.append(messenger->current()->message);
        // With a display time of a minute a second notice would stay queued behind the first, so
        // the waiting ones are collected too. Without them a test for silence could miss a
        // message.
        for (const AppNotice &notice : messenger->waiting())
            all.append(notice.message);
        return all;
    }

    InvoiceLineEditorSheet *sheet() const
    {
        for (auto *candidate : window->findChildren<InvoiceLineEditorSheet *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Turns null when the page is destroyed. The conversion test relies on that to see that the
    // offer page has gone.
    QPointer<OfferDetailPage> page;
};

} // namespace

class TestOfferDetailPage : public QObject
{
    Q_OBJECT

private slots:
    void conflictShowsBannerAndDropsKeys_data();
    void conflictShowsBannerAndDropsKeys();
    void otherConflictsKeepHeldRequests_data();
    void otherConflictsKeepHeldRequests();
    void conversionRetriesWithSameKeyAndOpensInvoice();
    void lockConfirmationsShowTheirIconOnTheButton_data();
    void lockConfirmationsShowTheirIconOnTheButton();
    void handsetMoreSheetRunsAnAction();
    void failedLineSaveKeepsTheEdit();
    void layouts_data();
    void layouts();
};

// Each row names a page action and the request it has to cause. Accepting is a plain status change
// by PATCH, while finalising and converting are POST requests that carry an idempotency key.
void TestOfferDetailPage::conflictShowsBannerAndDropsKeys_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("accept") << "accept" << kOfferPatch << "/api/offers/4/status";
    QTest::newRow("finalize") << "finalize" << kOfferPost << "/api/offers/4/finalize";
    QTest::newRow("conversion") << "create-invoice" << kOfferPost << "/api/offers/4/invoice";
}

void TestOfferDetailPage::conflictShowsBannerAndDropsKeys()
{
    QFETCH(QString, action);
    QFETCH(QString, method);
    QFETCH(QString, path);
    OfferPageRig s;
    QJsonObject offer = offerPageSent();
    // The sent offer does not list CREATE_INVOICE among its allowed actions, so the conversion row
    // needs the accepted one.
    if (action == QLatin1String("create-invoice"))
        offer = offerPageAccepted();
    s.open(offer, QSize(1280, 2000));
    // Set only after the page has loaded, and left in place, so the second attempt below meets the
    // same conflict.
    s.rig.service.on(method, path, StandInService::error(409, json(R"({"message":"Version veraltet"})")));
    s.page->runAction(action);
    s.confirmVisible();
    QTRY_VERIFY(s.page->hasConflict());
    QTRY_VERIFY(s.shown("offer-conflict-banner"));
    // The banner alone reports the conflict; a notice on top of it would say the same thing twice.
    QVERIFY(!SnackMessenger::of(s.window.get())->current());
    // A second attempt after the conflict goes out under a new key.
    s.page->runAction(action);
    s.confirmVisible();
    QTRY_COMPARE(s.rig.service.requests(method, path).size(), 2);
    const auto sent = s.rig.service.requests(method, path);
    // Both sides are booleans: the key must be missing for accept and present for the other two
    // actions. Only those two can then be compared for a fresh key.
    QCOMPARE(sent.at(0).header("Idempotency-Key").isEmpty(), action == QLatin1String("accept"));
    if (action != QLatin1String("accept"))
        QVERIFY(sent.at(0).header("Idempotency-Key") != sent.at(1).header("Idempotency-Key"));
}

// The first two rows go through a confirm dialog. The rows "email" and "line" have their own
// dialog or sheet and are handled in separate branches of the test.
void TestOfferDetailPage::otherConflictsKeepHeldRequests_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("decline") << "decline" << kOfferPatch << "/api/offers/4/status";
    QTest::newRow("unlock") << "unlock" << kOfferPost << "/api/offers/4/unlock";
    QTest::newRow("e-mail send") << "email" << kOfferPost << "/api/offers/4/email";
    QTest::newRow("line save") << "line" << kOfferPut << "/api/offers/4";
}

// A conversion whose answer was lost stays held through the conflict of any other change: a
// conflict ends only its own request, and the next conversion repeats the held one unchanged.
void TestOfferDetailPage::otherConflictsKeepHeldRequests()
{
    QFETCH(QString, change);
    QFETCH(QString, method);
    QFETCH(QString, path);
    OfferPageRig s;
    QJsonObject offer = offerPageSent();
    // The conversion has to be allowed next to the other changes, so that both can run on one page
    // without loading a different offer.
    offer.insert("allowedActions", QJsonArray{"EDIT", "SEND", "EMAIL_PREPARE", "VIEW_PDF", "ACCEPT",
                                              "DECLINE", "CREATE_INVOICE"});
    // Unlocking needs an offer that is locked and lists UNLOCK, so this row replaces the action
    // list set above.
    if (change == QLatin1String("unlock")) {
        offer.insert("locked", true);
        offer.insert("allowedActions", QJsonArray{"VIEW_PDF", "UNLOCK", "DECLINE", "CREATE_INVOICE"});
    }
    s.open(offer, QSize(1280, 2000));
    const QString conversion = QStringLiteral("/api/offers/4/invoice");
    // The request reaches the log but gets no answer, so the page cannot know whether the invoice
    // was created. That is what makes it hold on to the request.
    s.rig.service.on(kOfferPost, conversion, StandInService::dropped());
    s.page->runAction("create-invoice");
    s.confirmVisible();
    QTRY_COMPARE(s.rig.service.requests(kOfferPost, conversion).size(), 1);
    // An unknown outcome, no failure.
    QTRY_VERIFY(s.shown("offer-unknown-outcome"));
    QVERIFY(s.messages().isEmpty());

    // Only the other change's route answers with a conflict; the conversion's route is left as it
    // was until its second attempt.
    s.rig.service.on(method, path, StandInService::error(409, json(R"({"message":"Version veraltet"})")));
    if (change == QLatin1String("line")) {
        s.page->editLine(0);
        QTRY_VERIFY(s.sheet());
        QLineEdit *description = s.sheet()->editor()->descriptionEdit();
        // Selecting the old text first makes the typed text replace it instead of being added to
        // it.
        description->selectAll();
        QTest::keyClicks(description, QStringLiteral("Eichentisch lackiert"));
        QTest::mouseClick(s.sheet()->saveButton(), Qt::LeftButton);
    } else if (change == QLatin1String("email")) {
        s.page->runAction(change);
        QTRY_VERIFY(s.emailDialog());
        QPushButton *send = nullptr;
        // The button can be there before it may be pressed, so the wait covers both finding it and
        // its being enabled.
        QTRY_VERIFY(
            (send = s.emailDialog()->findChild<QPushButton *>(QStringLiteral("document-email-send"))) &&
            send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
    } else {
        s.page->runAction(change);
        s.confirmVisible();
    }
    QTRY_COMPARE(s.rig.service.requests(method, path).size(), 1);
    QTRY_VERIFY(s.page->hasConflict());
    QTRY_VERIFY(s.shown("offer-conflict-banner"));
    // The conflict closes what it came from and says nothing more than the banner.
    QTRY_VERIFY(!s.emailDialog() && !s.sheet());
    QTRY_VERIFY(!s.page->isSendingEmail() && !s.page->isSavingLines());
    QVERIFY(s.messages().isEmpty());
    // The conflict must not clear the notice about the conversion, whose outcome is still open.
    QVERIFY(s.shown("offer-unknown-outcome"));

    s.rig.service.on(kOfferPost, conversion, StandInService::json(json(R"({"id":81})"), 201));
    s.page->runAction("create-invoice");
    s.confirmVisible();
    QTRY_COMPARE(s.rig.service.requests(kOfferPost, conversion).size(), 2);
    const auto sent = s.rig.service.requests(kOfferPost, conversion);
    // Checked before the comparison, because two missing headers would count as equal too.
    QVERIFY(!sent.at(1).header("Idempotency-Key").isEmpty());
    QCOMPARE(sent.at(1).header("Idempotency-Key"), sent.at(0).header("Idempotency-Key"));
    // The body has to match as well: a repeat under the same key stands for the same request, so
    // nothing in it may have changed.
    QCOMPARE(sent.at(1).body, sent.at(0).body);
}

// First attempt: the answer is lost, and the page reports an unknown outcome without a notice.
// Second attempt: the same key goes out again, the service answers 201 with invoice 81, and the
// page gives way to that invoice.
void TestOfferDetailPage::conversionRetriesWithSameKeyAndOpensInvoice()
{
    OfferPageRig s;
    s.open(offerPageAccepted(), QSize(1280, 2000));
    const QString path = QStringLiteral("/api/offers/4/invoice");
    s.rig.service.on(kOfferPost, path, StandInService::dropped());
    s.page->runAction("create-invoice");
    s.confirmVisible();
    QTRY_COMPARE(s.rig.service.requests(kOfferPost, path).size(), 1);
    QTRY_VERIFY(s.shown("offer-unknown-outcome"));
    QVERIFY(!SnackMessenger::of(s.window.get())->current());
    s.rig.service.on(kOfferPost, path,
                     StandInService::json(json(R"({"id":81,"invoiceNumber":"RE-2025-0081"})"), 201));
    s.page->runAction("create-invoice");
    s.confirmVisible();
    QTRY_COMPARE(s.rig.service.requests(kOfferPost, path).size(), 2);
    const auto sent = s.rig.service.requests(kOfferPost, path);
    QCOMPARE(sent.at(0).header("Idempotency-Key"), sent.at(1).header("Idempotency-Key"));
    // The invoice opens in the offer's place.
    QTRY_VERIFY(!s.page);
    QTRY_COMPARE(s.navigator->currentPage()->objectName(), QStringLiteral("invoice-detail-page"));
}

// Finalising starts from an open offer and shows the closed lock; unlocking starts from a locked
// one and shows the open lock.
void TestOfferDetailPage::lockConfirmationsShowTheirIconOnTheButton_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("locked");
    QTest::newRow("finalize") << "finalize" << false;
    QTest::newRow("unlock") << "unlock" << true;
}

// The step's lock or open lock stands on the confirm button as well as in the head.
void TestOfferDetailPage::lockConfirmationsShowTheirIconOnTheButton()
{
    QFETCH(QString, action);
    QFETCH(bool, locked);
    OfferPageRig s;
    QJsonObject offer = offerPageSent();
    if (locked) {
        offer.insert("locked", true);
        offer.insert("allowedActions", QJsonArray{"VIEW_PDF", "UNLOCK"});
    }
    s.open(offer, QSize(1280, 2000));
    s.page->runAction(action);
    ConfirmDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = s.window->findChild<ConfirmDialog *>()) && dialog->isVisible());
    // The two symbols come from different enums. Wrapping both in Icon gives them one type, so
    // they can be compared and passed to kitIcon().
    const Icon expected = locked ? Icon(IconKind::lockOpen) : Icon(DocumentEditorIcon::lock);
    const Icon other = locked ? Icon(DocumentEditorIcon::lock) : Icon(IconKind::lockOpen);
    QCOMPARE(dialog->headerIcon(), expected);
    // The button's icon is compared pixel by pixel with a freshly drawn one of the same size and
    // colour. The null check comes first because two null images would be equal.
    const QImage shown = dialog->confirmButton()->icon().pixmap(QSize(18, 18)).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, kitIcon(expected, colors::white).pixmap(QSize(18, 18)).toImage());
    // Shows that the comparison can tell the two locks apart; otherwise the match above would
    // prove little.
    QVERIFY(shown != kitIcon(other, colors::white).pixmap(QSize(18, 18)).toImage());
    // Leaves by cancel, so the confirmed step does not run.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
}

// A server error during a line save must not cost the user what was typed. The test also reads the
// request that failed, to see that the edit was really sent.
void TestOfferDetailPage::failedLineSaveKeepsTheEdit()
{
    OfferPageRig s;
    s.open(offerPageSent(), QSize(1280, 2000));
    s.rig.service.on(kOfferPut, kOfferPath, StandInService::error(500, json(R"({"message":"Kaputt"})")));
    // Lines are counted from zero here: 1 is the second line, "Montage vor Ort", which has
    // position 2 in the JSON.
    s.page->editLine(1);
    QTRY_VERIFY(s.sheet());
    QLineEdit *description = s.sheet()->editor()->descriptionEdit();
    description->selectAll();
    QTest::keyClicks(description, QStringLiteral("Montage und Anfahrt"));
    QTest::mouseClick(s.sheet()->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(s.rig.service.requests(kOfferPut, kOfferPath).size(), 1);
    // The sheet comes back with what was typed.
    QTRY_VERIFY(s.sheet() &&
                s.sheet()->editor()->descriptionEdit()->text() == QStringLiteral("Montage und Anfahrt"));
    const QJsonObject body = s.rig.service.requests(kOfferPut, kOfferPath).first().json().toObject();
    QCOMPARE(body.value("lines").toArray().at(1).toObject().value("description").toString(),
             QStringLiteral("Montage und Anfahrt"));
    // The version loaded with the offer goes along, so the service can notice a change made in
    // between.
    QCOMPARE(body.value("version").toInteger(), 3);
    QTest::mouseClick(s.sheet()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!s.sheet());
}

// On a handset the bar holds the decision; the rest waits in the "more" sheet, from which it
// runs as its tile would.
void TestOfferDetailPage::handsetMoreSheetRunsAnAction()
{
    OfferPageRig s;
    s.open(offerPageSent(), QSize(390, 844));
    QVERIFY(s.page->isHandsetLook());
    QVERIFY(s.shown("offer-accept-action") && s.shown("offer-decline-action"));
    // What the service answers once finalising worked: locked, version 4 instead of 3, and without
    // the actions FINALIZE, ACCEPT and DECLINE.
    QJsonObject finalized = offerPageSent();
    finalized.insert("locked", true);
    finalized.insert("version", 4);
    finalized.insert("allowedActions", QJsonArray{"VIEW_PDF", "SEND", "EMAIL_PREPARE", "UNLOCK"});
    s.rig.service.on(kOfferPost, QStringLiteral("/api/offers/4/finalize"), StandInService::json(finalized));

    s.tapShown("offer-more-actions");
    QTRY_VERIFY(s.shown("app-action-sheet"));
    QWidget *sheet = s.shown("app-action-sheet");
    // What the bar offers is not repeated in the sheet.
    QVERIFY(!sheet->findChild<QWidget *>("offer-action-accept"));
    QVERIFY(!sheet->findChild<QWidget *>("offer-action-decline"));
    QVERIFY(s.shown("offer-action-email"));
    // Lets the event loop run for a moment, so the sheet can be painted before the picture is
    // taken.
    QTest::qWait(50);
    saveScreenshot(s.window.get(), QStringLiteral("offer-detail-more-sheet"));
    // The page reads the offer again after the change; the service then has it finalised.
    s.rig.service.on(kOfferGet, kOfferPath, StandInService::json(finalized));
    s.tapShown("offer-action-finalize");
    s.confirmVisible();
    QTRY_COMPARE(s.rig.service.requests(kOfferPost, QStringLiteral("/api/offers/4/finalize")).size(), 1);
    const auto sent = s.rig.service.requests(kOfferPost, QStringLiteral("/api/offers/4/finalize"));
    QVERIFY(sent.first().header("Idempotency-Key").startsWith("offer-4-finalize-"));
    // The request carries version 3, the state the user saw; 4 exists only in the answer.
    QCOMPARE(sent.first().json().toObject().value("version").toInteger(), 3);
    QTRY_VERIFY(s.messages().contains(QStringLiteral("Angebot wurde finalisiert.")));
    QTRY_VERIFY(!s.shown("app-action-sheet"));
    QTRY_VERIFY(s.page->offer() && s.page->offer()->value("locked").toBool());
}

// One sent offer in both widths, plus a locked one with a stored PDF on the handset. The row names
// end up in the screenshot names, so they should stay distinct.
void TestOfferDetailPage::layouts_data()
{
    QTest::addColumn<QJsonObject>("offer");
    QTest::addColumn<int>("width");
    QTest::newRow("sent-desktop") << offerPageSent() << 1280;
    QTest::newRow("sent-handset") << offerPageSent() << 390;
    QJsonObject locked = offerPageSent();
    locked.insert("locked", true);
    locked.insert("pdfStoredAt", "2025-06-01T08:30:00Z");
    locked.insert("allowedActions", QJsonArray{"VIEW_PDF", "UNLOCK", "ACCEPT", "DECLINE"});
    QTest::newRow("locked-handset") << locked << 390;
}

void TestOfferDetailPage::layouts()
{
    QFETCH(QJsonObject, offer);
    QFETCH(int, width);
    OfferPageRig s;
    s.open(offer, QSize(width, width > 900 ? 1800 : 1700));
    // The rows use 390 and 1280, one on either side of 900, so the page must choose the handset
    // look for the first only.
    QCOMPARE(s.page->isHandsetLook(), width < 900);
    if (width < 900) {
        QVERIFY(s.shown("offer-accept-action"));
        QCOMPARE(static_cast<QPushButton *>(s.shown("offer-accept-action"))->text(),
                 QStringLiteral("Als angenommen markieren"));
        QVERIFY(s.shown("offer-decline-action"));
    } else {
        QVERIFY(s.shown("offer-action-finalize"));
    }
    QTest::qWait(50);
    // The row's name becomes part of the file name, for example "offer-detail-sent-desktop", so
    // rows do not overwrite each other's picture.
    saveScreenshot(s.window.get(),
                   QStringLiteral("offer-detail-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
}

QTEST_MAIN(TestOfferDetailPage)
#include "tst_offer_detail_page.moc"

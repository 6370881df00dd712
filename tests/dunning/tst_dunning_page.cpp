#include "core/app_controller.h"
#include "core/clock.h"
#include "core/keyed_request.h"
#include "dunning/dunning_bulk_dialog.h"
#include "dunning/dunning_dialog.h"
#include "dunning/dunning_page.h"
#include "dunning/dunning_rules.h"
#include "invoices/invoice_api.h"
#include "kit/app_segmented.h"
#include "kit/card.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "support/await.h"
#include "support/checked_wait.h"
#include "support/client_idle.h"
#include "support/kit_fields.h"
#include "support/pending_parse.h"
#include "support/readable_texts.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Both paths serve as handler address and as counting key, so a test that replaces an answer and
// one that counts requests speak of the same endpoint. Creating a notice is a POST to the same
// path that lists the notices.
const QString kCandidatesPath = QStringLiteral("/api/dunning/candidates");
const QString kNoticesPath = QStringLiteral("/api/dunning/notices");

// Builds one candidate as the service would send it. The number is derived from the id, padded to
// four digits: id 11 becomes RE-2026-0011, and the skip notice test relies on that. Version 2 and
// the rate of 4.0 are fixed here and are expected again in the bulk request body.
QJsonObject pageCandidate(qint64 id, const QString &customer, double gross, const QString &email,
                          const QString &currency = QStringLiteral("EUR"), int overdue = 12)
{
    return QJsonObject{
        {QStringLiteral("invoiceId"), id},
        {QStringLiteral("invoiceVersion"), 2},
        {QStringLiteral("invoiceNumber"), QStringLiteral("RE-2026-%1").arg(id, 4, 10, QLatin1Char('0'))},
        {QStringLiteral("customerName"), customer},
        {QStringLiteral("customerEmail"), email},
        {QStringLiteral("grossAmount"), gross},
        {QStringLiteral("currency"), currency},
        {QStringLiteral("overdueDays"), overdue},
        {QStringLiteral("suggestedInterestRatePercent"), 4.0}};
}

// The standard list, on whose figures many expectations rest: 1200.5 + 480 + 99.9 gives the sum
// 1.780,40, and 45 days is the oldest. The order counts too, since tests take the first entry as
// invoice 11, remove index 0 or replace index 1.
QJsonArray threeCandidates()
{
    // Invoice 12 is the only one with an earlier notice. Its next level is therefore
    // FIRST_DUNNING, while 11 and 13 start with the payment reminder.
    QJsonObject reminded =
        pageCandidate(12, QStringLiteral("Hausbau GmbH"), 480.0, QStringLiteral("buero@hausbau.at"));
    reminded.insert(QStringLiteral("lastLevel"), QStringLiteral("PAYMENT_REMINDER"));
    reminded.insert(QStringLiteral("lastNoticeDate"), QStringLiteral("2026-03-01"));
    return QJsonArray{pageCandidate(11, QStringLiteral("Berger Bau GmbH"), 1200.5,
                                    QStringLiteral("office@berger.at"), QStringLiteral("EUR"), 45),
                      reminded,
                      pageCandidate(13, QStringLiteral("Anna Berg"), 99.9, QStringLiteral("anna@berg.at"))};
}

// Whether every shown card has the height its contents need at its width. A rebuilt list
// reaches its size over a few passes of the event loop; until then the scroll area squeezes it.
bool dunningPageCardsLaidOut(QWidget *window)
{
    // Stays false while no card is visible, so a waiting test does not take a still empty window
    // for a finished layout.
    bool any = false;
    for (Card *card : window->findChildren<Card *>()) {
        if (!card->isVisible())
            continue;
        any = true;
        // A card with wrapping content needs a height that depends on its width; for the others
        // the minimum size hint is the measure. Comparing against the current width keeps the
        // check valid after the window was resized.
        const int needed = card->hasHeightForWidth() ? card->heightForWidth(card->width())
                                                     : card->minimumSizeHint().height();
        if (card->height() < needed)
            return false;
    }
    return any;
}

// Adds to the shell rig what the dunning tests share: the served data, opening the page, and
// finding and operating widgets by their object name. Each test makes its own, so request counts
// start afresh and replaced handlers do not leak into the next test.
struct DunningPageRig : ShellWindowRig
{
    // Takes any JSON value, not just an array, so that a test can also serve the candidates
    // wrapped in an object. The handlers are registered before signing in, so they are ready for
    // whatever the client asks from then on.
    explicit DunningPageRig(const QJsonValue &candidates = threeCandidates())
    {
        applyTestLook();
        // Two companies are needed for the test that switches between them. Requests of the first
        // page carry company 1.
        rig.serveCompanies(
            QJsonArray{company(1, QStringLiteral("Tischlerei Holz")), company(2, QStringLiteral("Zweite"))});
        rig.service.on(QStringLiteral("GET"), kCandidatesPath, StandInService::json(candidates));
        rig.service.on(QStringLiteral("GET"), kNoticesPath, StandInService::json(page({})));
        rig.signIn();
    }

    // Shows a new page and returns once its first candidates have arrived. Each call creates
    // another page and another load, so a test that counts requests calls it once, or goes through
    // openBulk, which calls it itself.
    DunningPage *open(QSize size = QSize(1100, 800), bool embedded = false)
    {
        auto *page = new DunningPage(*rig.controller, embedded);
        showPage(page, size);
        waitForOrFail(
            [&] {
                // Both halves are needed: not loading alone would also hold before the first
                // request has gone out, and the count alone would hold while the answer is still
                // on its way.
                return !page->candidatesLoading() && rig.count(QStringLiteral("GET"), kCandidatesPath) >= 1;
            },
            "the dunning candidates load");
        // The data is there, but the widgets made from it appear in later turns of the event loop.
        QTest::qWait(20);
        return page;
    }

    // Reads the text of the first visible widget with that name: a label's own text, or for a
    // container the readable texts inside it, without empty ones, joined by a bar. The result is
    // empty when no such widget is visible, so a check that a text is missing should first make
    // sure that there is some text.
    QString textOf(const QString &key) const
    {
        // Rebuilt lists leave their old widgets hidden until they are deleted.
        for (QWidget *widget : window->findChildren<QWidget *>(key)) {
            if (!widget->isVisible())
                continue;
            if (auto *label = qobject_cast<TextLabel *>(widget))
                return label->text();
            QStringList texts = readableTexts(widget);
            texts.removeAll(QString());
            return texts.join(QLatin1Char('|'));
        }
        return QString();
    }

    // Opens the bulk dialog for the given candidates as a person does: selection mode, ticks, button.
    DunningBulkDialog *openBulk(const QList<qint64> &ids)
    {
        // The page is opened here, so a caller sets up its own handlers first and does not open a
        // page beforehand.
        DunningPage *page = open();
        page->toggleSelecting();
        for (qint64 id : ids)
            page->toggleSelected(id);
        page->remindSelected();
        DunningBulkDialog *dialog = nullptr;
        // The assignment inside the condition keeps the dialog that ended the wait. On a timeout
        // the caller gets null and has to check it, as QVERIFY cannot be used in a function that
        // returns a value.
        if (!QTest::qWaitFor([&] { return (dialog = window->findChild<DunningBulkDialog *>()) != nullptr; }))
            return nullptr;
        QTest::qWait(20);
        return dialog;
    }

    // Finds the line edit inside a kit field, as the object name belongs to the field around it
    // and not to the input.
    QLineEdit *bulkLine(const QString &key) const { return kitFieldLine(window->findChild<QWidget *>(key)); }

    // The error shown at a field. The placeholder text keeps a lookup without a result apart from
    // a field whose error is empty, and it shows up readably in a failed comparison.
    QString bulkError(const QString &key) const
    {
        return kitFieldError(window->findChild<QWidget *>(key)).value_or(QStringLiteral("<no field>"));
    }

    // Replaces the field's text as a person does: select everything, then type.
    void typeIntoBulk(const QString &key, const QString &text) const
    {
        // Looked up anew on each call, so no pointer outlives a rebuilt dialog.
        QLineEdit *input = bulkLine(key);
        QVERIFY2(input, qPrintable(key));
        input->setFocus();
        input->selectAll();
        // Typing an empty text would send no key at all and leave the selected text standing, so
        // clearing the field takes a Backspace on the selection.
        if (text.isEmpty())
            QTest::keyClick(input, Qt::Key_Backspace);
        else
            QTest::keyClicks(input, text);
    }

    // Clicks the visible button of that name with the mouse, so the test takes the same way as a
    // person. It returns nothing because a failed QVERIFY2 leaves the function with a plain
    // return.
    void click(const QString &key) const
    {
        QAbstractButton *button = nullptr;
        // Hidden buttons left over from a rebuilt list can carry the same name and are passed
        // over. If several are visible, the last one found is used.
        for (QAbstractButton *candidate : window->findChildren<QAbstractButton *>(key))
            if (candidate->isVisible())
                button = candidate;
        QVERIFY2(button, qPrintable(key));
        // A mouse click on a disabled button has no effect. Checking first makes the test fail
        // here with the button's name instead of later in some wait that runs out.
        QVERIFY2(button->isEnabled(), qPrintable(key));
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

} // namespace

// Qt Test runs the private slots; a slot ending in _data fills the rows for the slot of the same
// name without that ending. The QTRY macros keep the event loop turning until their condition
// holds, which the asynchronous requests and the delayed rebuilding of lists both need.
class DunningPageTest : public QObject
{
    Q_OBJECT

private slots:
    // Redirects the standard paths to test locations, so running the tests does not touch the
    // settings or data of the person at the machine.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Today is 14 March 2026 in every test. The expected deadlines follow from it: the default of
    // 24 March is ten days on, and 12 June is the 90th day.
    void init() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 14), QTime(10, 0))); }
    // Gives the real clock back even when the test failed, since cleanup runs after each test and
    // each data row.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // The candidates may come as a bare array or inside an object under "items" or "content". An
    // object with neither name counts as an empty list, not as an error.
    void answerShapes_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<int>("count");
        QTest::newRow("array") << QJsonValue(threeCandidates()) << 3;
        QTest::newRow("items") << QJsonValue(QJsonObject{{QStringLiteral("items"), threeCandidates()}}) << 3;
        QTest::newRow("content") << QJsonValue(QJsonObject{{QStringLiteral("content"), threeCandidates()}})
                                 << 3;
        QTest::newRow("neither") << QJsonValue(QJsonObject{{QStringLiteral("data"), threeCandidates()}}) << 0;
    }

    void answerShapes()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(int, count);
        DunningPageRig rig(answer);
        DunningPage *page = rig.open();
        // The same count has to show in two places, in the page's data and in the label of the
        // view switch: "Zu mahnen 3" for the readable shapes, "Zu mahnen 0" for the unknown one.
        QCOMPARE(page->candidates().size(), count);
        auto *view = rig.key<AppSegmented>(QStringLiteral("dunning-view"));
        QVERIFY(view);
        QCOMPARE(rig.textOf(QStringLiteral("dunning-view"))
                     .contains(QStringLiteral("Zu mahnen ") + QString::number(count)),
                 true);
        // An empty list replaces the overview with the empty state, so the test checks that one is
        // there and the other is not.
        if (count == 0) {
            QVERIFY(rig.key<QWidget>(QStringLiteral("dunning-candidates-empty")));
            QVERIFY(!rig.key<QWidget>(QStringLiteral("dunning-overview")));
        } else {
            QCOMPARE(rig.textOf(QStringLiteral("dunning-overview-count")),
                     QStringLiteral("3 Rechnungen überfällig"));
            QCOMPARE(rig.textOf(QStringLiteral("dunning-overview-sum")), QStringLiteral("€ 1.780,40"));
            QCOMPARE(rig.textOf(QStringLiteral("dunning-overview-oldest")),
                     QStringLiteral("Älteste seit 45 Tagen überfällig"));
        }
    }

    // Amounts in EUR and CHF cannot be added, so one franc invoice beside three euro ones removes
    // the sum. The count and the oldest due date do not depend on the currency and stay.
    void mixedCurrenciesShowNoSum()
    {
        QJsonArray candidates = threeCandidates();
        candidates.append(pageCandidate(14, QStringLiteral("Swiss AG"), 300, QStringLiteral("a@b.ch"),
                                        QStringLiteral("CHF"), 1));
        DunningPageRig rig(candidates);
        rig.open();
        QCOMPARE(rig.textOf(QStringLiteral("dunning-overview-count")),
                 QStringLiteral("4 Rechnungen überfällig"));
        QVERIFY(!rig.key<QWidget>(QStringLiteral("dunning-overview-sum")));
        QVERIFY(rig.key<QWidget>(QStringLiteral("dunning-overview-oldest")));
    }

    void noticesLoadLazilyAndAfterCreationAgain()
    {
        DunningPageRig rig;
        DunningPage *page = rig.open();
        // Opening the page loads the candidates only; the notices wait until their view is chosen
        // for the first time.
        QCOMPARE(rig.rig.count(QStringLiteral("GET"), kNoticesPath), 0);
        page->selectView(DunningPage::historyView);
        // The optional is empty until an answer has arrived, which keeps "not loaded yet" apart
        // from the empty list that is served here.
        QTRY_VERIFY(page->notices().has_value());
        QCOMPARE(rig.rig.count(QStringLiteral("GET"), kNoticesPath), 1);
        const auto request = rig.rig.service.requests(QStringLiteral("GET"), kNoticesPath).first();
        QCOMPARE(request.queryValue(QStringLiteral("companyId")), QStringLiteral("1"));
        QCOMPARE(request.queryValue(QStringLiteral("size")), QStringLiteral("100"));
        // A rebuilt list shows its new widgets on the next pass of the event loop.
        QTRY_VERIFY(rig.textOf(QStringLiteral("dunning-notice-list"))
                        .contains(QStringLiteral("Noch keine Mahnungen")));
        // Back and forth without a creation: no second load.
        page->selectView(DunningPage::candidatesView);
        page->selectView(DunningPage::historyView);
        // A second request would need a moment to reach the service. Without this pause the count
        // would still be 1 even if one had just been started.
        QTest::qWait(30);
        QCOMPARE(rig.rig.count(QStringLiteral("GET"), kNoticesPath), 1);
    }

    // "Aktualisieren" and F5 reload the candidates, and the notices once they were loaded:
    // an invoice paid elsewhere leaves the list.
    void refreshReloadsWhatTheServiceHolds_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("pushed, top bar") << false;
        QTest::newRow("embedded in the shell") << true;
    }
    // Goes through both ways of reloading, the key and the button, and counts the requests after
    // each: one load from opening, a second from F5, a third from the button.
    void refreshReloadsWhatTheServiceHolds()
    {
        QFETCH(bool, embedded);
        DunningPageRig rig;
        DunningPage *page = rig.open(QSize(1100, 800), embedded);
        QCOMPARE(page->candidates().size(), 3);
        // The history has to be visited once, since a reload leaves notices alone that were never
        // asked for. Going back afterwards makes the candidate cards visible again for the checks
        // below.
        page->selectView(DunningPage::historyView);
        QTRY_VERIFY(page->notices().has_value());
        page->selectView(DunningPage::candidatesView);
        // From now on the service answers as if invoice 11 had been paid: only 12 and 13 remain.
        // The page does not know this until it asks again.
        QJsonArray rest = threeCandidates();
        rest.removeAt(0);
        rig.rig.service.on(QStringLiteral("GET"), kCandidatesPath, StandInService::json(rest));

        // The key goes to the page itself, which needs the focus for its shortcut in both
        // placements.
        page->setFocus();
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_COMPARE(rig.rig.count(QStringLiteral("GET"), kCandidatesPath), 2);
        QTRY_COMPARE(page->candidates().size(), 2);
        // The card may already be deleted or may still wait, hidden, for its deletion. Both count
        // as gone.
        QTRY_VERIFY(!rig.key<QWidget>(QStringLiteral("dunning-candidate-11")) ||
                    !rig.key<QWidget>(QStringLiteral("dunning-candidate-11"))->isVisible());
        QTRY_COMPARE(rig.rig.count(QStringLiteral("GET"), kNoticesPath), 2);

        // The F5 reload has to end first; otherwise the click below could fall into a running
        // load, and the third request could not be told apart from it.
        QTRY_VERIFY(!page->candidatesLoading() && !page->noticesLoading());
        // Inside the shell the header's "Aktualisieren" is the page's one; pushed, the top bar has it.
        if (embedded) {
            QVERIFY(!rig.key<QWidget>(QStringLiteral("dunning-refresh")));
            return;
        }
        // Searches all widgets of that name, because a hidden one may come first, and waits until
        // one is both visible and enabled, which is what the click helper demands.
        QTRY_VERIFY([&rig] {
            for (QWidget *button : rig.window->findChildren<QWidget *>(QStringLiteral("dunning-refresh")))
                if (button->isVisible() && button->isEnabled())
                    return true;
            return false;
        }());
        rig.click(QStringLiteral("dunning-refresh"));
        QTRY_COMPARE(rig.rig.count(QStringLiteral("GET"), kCandidatesPath), 3);
        QTRY_COMPARE(rig.rig.count(QStringLiteral("GET"), kNoticesPath), 3);
    }

    // A notice the service refuses because the invoice was paid meanwhile says so, not "a newer
    // state", and the list under the dialog is loaded again.
    void aNoticeOnAnInvoicePaidMeanwhileSaysSo()
    {
        DunningPageRig rig;
        // The refusal and the paid invoice belong together: the 409 says that the notice was not
        // accepted, and the invoice served below gives the reason that the dialog has to name.
        rig.rig.service.on(QStringLiteral("POST"), kNoticesPath, StandInService::error(409));
        rig.rig.service.on(
            QStringLiteral("GET"), QStringLiteral("/api/invoices/11"),
            StandInService::json(QJsonObject{{QStringLiteral("id"), 11},
                                             {QStringLiteral("status"), QStringLiteral("FINALIZED")},
                                             {QStringLiteral("paymentStatus"), QStringLiteral("PAID")}}));
        DunningPage *page = rig.open();
        QCOMPARE(page->candidates().first().value(QStringLiteral("invoiceId")).toInteger(), 11);
        page->remind(page->candidates().first());
        DunningDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<DunningDialog *>()) != nullptr);
        // The dialog sends from its second step, number 1, so the test moves on before it sends.
        dialog->next();
        QTRY_COMPARE(dialog->step(), 1);
        QJsonArray rest = threeCandidates();
        rest.removeAt(0);
        // The shorter list is set only after the page has opened with all three candidates, so a
        // drop to two proves that the page asked again after the refusal.
        rig.rig.service.on(QStringLiteral("GET"), kCandidatesPath, StandInService::json(rest));
        // Counted before sending, so that exactly one further load can be credited to the refusal.
        const int loads = rig.rig.count(QStringLiteral("GET"), kCandidatesPath);
        dialog->send();
        QTRY_COMPARE(dialog->errorText().value_or(QString()),
                     QStringLiteral(
                         "Die Rechnung wurde inzwischen als bezahlt markiert und braucht keine Mahnung mehr. "
                         "Die Ansicht wird neu geladen."));
        QTRY_COMPARE(rig.rig.count(QStringLiteral("GET"), kCandidatesPath), loads + 1);
        QTRY_COMPARE(page->candidates().size(), 2);
        // A refused notice leaves the dialog open with its error, so the test closes it itself.
        dialog->reject();
    }

    // A change of a candidate's invoice made elsewhere (here a finalisation the service refuses)
    // runs: its card offers no notice, whether it was shown before the change began or built while
    // it ran, and offers one again once it has ended, although nothing changed.
    void cardWaitsForAChangeOfItsInvoice_data()
    {
        QTest::addColumn<bool>("openedWhileRunning");
        QTest::newRow("shown before the change") << false;
        QTest::newRow("built while it runs") << true;
    }

    void cardWaitsForAChangeOfItsInvoice()
    {
        QFETCH(bool, openedWhileRunning);
        DunningPageRig rig;
        // Held, the answer stays with the service until the release below. That keeps the
        // finalisation running for as long as the test needs to look at the cards, and the 409
        // then makes it end without a change.
        rig.rig.service.on(QStringLiteral("PATCH"), QStringLiteral("/api/invoices/11/finalize"),
                           StandInService::error(409).held());
        AppController &controller = *rig.rig.controller;
        // Starts the finalisation the way another part of the program would, under the kept
        // request name of invoice 11. The page is not told directly and has to notice the running
        // change by itself.
        const auto elsewhere = [&controller] {
            return finalizeInvoice(
                controller,
                keptRequest(controller, keptActionName(KeptEntity::invoice, 11, KeptAction::finalize)),
                QJsonObject{{QStringLiteral("id"), 11}, {QStringLiteral("version"), 2}});
        };
        // Looks the button up on each call, since the cards can be rebuilt at any time and an
        // older pointer might then belong to a hidden card.
        const auto remindButton = [&rig](qint64 id) -> QAbstractButton * {
            for (QAbstractButton *button :
                 rig.window->findChildren<QAbstractButton *>(QStringLiteral("dunning-remind-%1").arg(id)))
                if (button->isVisible())
                    return button;
            return nullptr;
        };
        // The task is started at one of two places, before or after the page opens, but has to
        // live until it is awaited at the end. The optional holds it across both branches.
        std::optional<QCoro::Task<QJsonValue>> change;
        if (openedWhileRunning) {
            change.emplace(elsewhere());
            // One held answer means that the request has arrived and the change is under way.
            // Opening the page earlier could build the card before the change began, which is the
            // other row's case.
            QTRY_COMPARE(rig.rig.service.heldCount(), 1);
        }
        rig.open();
        QTRY_VERIFY(remindButton(11) && remindButton(13));
        if (!openedWhileRunning) {
            // Without this check the button might have been disabled from the start, and the later
            // wait would prove nothing.
            QVERIFY(remindButton(11)->isEnabled());
            change.emplace(elsewhere());
            QTRY_COMPARE(rig.rig.service.heldCount(), 1);
        }
        QTRY_VERIFY(!remindButton(11)->isEnabled());
        // Only the card of the changing invoice is blocked. Invoice 13 can still be dunned.
        QVERIFY(remindButton(13)->isEnabled());

        rig.rig.service.release();
        bool refused = false;
        try {
            // Awaiting the task rethrows its failure here. The test requires that failure, since a
            // finalisation that succeeded would not show that a card recovers from a change that
            // came to nothing.
            await(std::move(*change));
        } catch (...) {
            refused = true;
        }
        QVERIFY(refused);
        QTRY_VERIFY(remindButton(11) && remindButton(11)->isEnabled());
        // Enabled has to mean usable as well: the click must open the dialog.
        QTest::mouseClick(remindButton(11), Qt::LeftButton);
        DunningDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<DunningDialog *>()) != nullptr);
        dialog->reject();
    }

    // Dunning a claim again fills a new dialog from the old notice, as there is no invoice to take
    // the data from. The level moves from PAYMENT_REMINDER to FIRST_DUNNING, and recipient, title
    // and due date are carried over.
    void remindAgainOffersTheClaimAtTheNextLevel()
    {
        DunningPageRig rig;
        // A claim is a notice whose invoiceId is null. The open amount of 340 and the total of 345
        // differ on purpose for the test: the new notice must start from the open amount, not from
        // the total.
        const QJsonObject claimNotice{
            {QStringLiteral("id"), 71},
            {QStringLiteral("invoiceId"), QJsonValue()},
            {QStringLiteral("customerId"), QJsonValue()},
            {QStringLiteral("customerName"), QStringLiteral("Hofer Installationen")},
            {QStringLiteral("recipientAddress"), QStringLiteral("Hauptplatz 1\n8010 Graz")},
            {QStringLiteral("claimTitle"), QStringLiteral("Reparatur Heizung")},
            {QStringLiteral("claimDueDate"), QStringLiteral("2026-02-01")},
            {QStringLiteral("openAmount"), 340.0},
            {QStringLiteral("totalAmount"), 345.0},
            {QStringLiteral("level"), QStringLiteral("PAYMENT_REMINDER")},
            {QStringLiteral("delivery"), QStringLiteral("PDF")},
            {QStringLiteral("noticeDate"), QStringLiteral("2026-03-02")}};
        const QJsonObject invoiceNotice{
            {QStringLiteral("id"), 72},
            {QStringLiteral("invoiceId"), 11},
            {QStringLiteral("invoiceNumber"), QStringLiteral("RE-2026-0011")},
            {QStringLiteral("customerName"), QStringLiteral("Berger Bau GmbH")},
            {QStringLiteral("totalAmount"), 1200.5},
            {QStringLiteral("level"), QStringLiteral("FIRST_DUNNING")},
            {QStringLiteral("delivery"), QStringLiteral("EMAIL")},
            {QStringLiteral("recipientEmail"), QStringLiteral("office@berger.at")},
            {QStringLiteral("noticeDate"), QStringLiteral("2026-03-03")}};
        rig.rig.service.on(QStringLiteral("GET"), kNoticesPath,
                           StandInService::json(page({claimNotice, invoiceNotice})));
        DunningPage *dunning = rig.open();
        dunning->selectView(DunningPage::historyView);
        QTRY_VERIFY(
            rig.textOf(QStringLiteral("dunning-notice-71")).contains(QStringLiteral("Erneut mahnen")));
        // Only a claim is dunned again from here; an invoice is dunned from its candidate.
        QVERIFY(!rig.textOf(QStringLiteral("dunning-notice-72")).isEmpty());
        QVERIFY(!rig.textOf(QStringLiteral("dunning-notice-72")).contains(QStringLiteral("Erneut mahnen")));
        // The button's name is the same whatever the notice, so it is searched inside the visible
        // card of notice 71.
        QAbstractButton *again = nullptr;
        for (auto *card : rig.window->findChildren<QWidget *>(QStringLiteral("dunning-notice-71")))
            if (card->isVisible())
                again = card->findChild<QAbstractButton *>(QStringLiteral("dunning-notice-remind"));
        QVERIFY(again);
        QTest::mouseClick(again, Qt::LeftButton);

        DunningDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<DunningDialog *>()) != nullptr);
        QCOMPARE(dialog->level(), QStringLiteral("FIRST_DUNNING"));
        // The notice has no customer id, so the dialog must not invent one; name and address
        // travel as plain text instead.
        QCOMPARE(dialog->claimCustomerId(), std::nullopt);
        const QJsonObject body = dialog->requestBody();
        QVERIFY(body.value(QStringLiteral("invoiceId")).isNull());
        QCOMPARE(body.value(QStringLiteral("recipientName")).toString(),
                 QStringLiteral("Hofer Installationen"));
        QCOMPARE(body.value(QStringLiteral("recipientAddress")).toString(),
                 QStringLiteral("Hauptplatz 1\n8010 Graz"));
        QCOMPARE(body.value(QStringLiteral("claimTitle")).toString(), QStringLiteral("Reparatur Heizung"));
        QCOMPARE(body.value(QStringLiteral("claimDueDate")).toString(), QStringLiteral("2026-02-01"));
        QCOMPARE(body.value(QStringLiteral("openAmount")).toDouble(), 340.0);
        QCOMPARE(body.value(QStringLiteral("level")).toString(), QStringLiteral("FIRST_DUNNING"));
        // A first dunning charges interest by default, unlike the reminder before it.
        QCOMPARE(body.value(QStringLiteral("interestEnabled")).toBool(), true);
        dialog->reject();
    }

    // The rows cover three moments for the late answer of the old company: handled after the
    // switch when small, parsed after the switch when large, and already being parsed when the
    // switch happens.
    void companySwitchDropsLateAnswer_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("switchWhileParsing");
        QTest::newRow("small answer") << false << false;
        // An answer this large is parsed on a worker and comes back a turn later.
        QTest::newRow("large answer parsed after the switch") << true << false;
        QTest::newRow("switch while the large answer is parsed") << true << true;
    }

    void companySwitchDropsLateAnswer()
    {
        QFETCH(bool, large);
        QFETCH(bool, switchWhileParsing);
        DunningPageRig rig;
        DunningPage *page = rig.open();
        QCOMPARE(page->candidates().size(), 3);
        // The stale answer has 3 candidates when small and 3903 when large, ids 100 to 3999 being
        // added. Neither can be mistaken for the single candidate of the second company.
        QJsonArray stale = threeCandidates();
        for (int id = 100; large && id < 4000; ++id)
            stale.append(pageCandidate(id, QStringLiteral("Alt GmbH"), 10, QStringLiteral("alt@alt.at")));
        // The first company's next answer is held; the second company's comes at once.
        rig.rig.service.on(QStringLiteral("GET"), kCandidatesPath,
                           [stale](const StandInService::Request &request) {
                               // The answer depends on the company in the request, so the order of
                               // the two answers is set by the test alone. The list is captured by
                               // value because the handler runs later.
                               if (request.queryValue(QStringLiteral("companyId")) == QLatin1String("1"))
                                   return StandInService::json(stale).held();
                               return StandInService::json(
                                   QJsonArray{pageCandidate(21, QStringLiteral("Neu KG"), 10, QString())});
                           });
        page->refresh();
        QTRY_COMPARE(rig.rig.service.heldCount(), 1);
        // Here the old answer is let go first, and the switch has to come while its parse is
        // pending. The check makes sure that this moment was really met.
        if (switchWhileParsing) {
            rig.rig.service.release();
            QVERIFY(untilParsePending(rig.rig.controller->api()));
        }
        await(rig.rig.controller->setSelectedCompany(2));
        QTRY_COMPARE(page->candidates().size(), 1);
        // The other order: company 2 is already shown when the old answer is released. For the
        // large one the pending parse shows that it got past the network and was not just slow.
        if (!switchWhileParsing) {
            rig.rig.service.release();
            if (large)
                QVERIFY(untilParsePending(rig.rig.controller->api()));
        }
        // The stale answer needs its full chance to do harm before the final check. No parse is
        // left, and the pause lets a result that was handed back be delivered.
        QTRY_COMPARE(rig.rig.controller->api().pendingParses(), 0);
        QTest::qWait(80);
        QCOMPARE(page->candidates().size(), 1);
        // Size and id together show that the list still belongs to company 2.
        QCOMPARE(page->candidates().first().value(QStringLiteral("invoiceId")).toInt(), 21);
    }

    void selectionAndBulkRunWithDroppedAnswer()
    {
        DunningPageRig rig;
        // The second invoice's first answer is lost after the service created the notice.
        auto created = std::make_shared<QHash<QString, int>>();
        auto perInvoice = std::make_shared<QHash<qint64, int>>();
        rig.rig.service.on(
            QStringLiteral("POST"), kNoticesPath,
            [created, perInvoice](const StandInService::Request &request) {
                const QString key = QString::fromUtf8(request.header("Idempotency-Key"));
                const qint64 invoice =
                    request.json().toObject().value(QStringLiteral("invoiceId")).toInteger();
                // Plays a service that honours the idempotency key: a key seen before creates
                // nothing new. Had the repeat used a fresh key, the count for invoice 12 would end
                // at 2 instead of 1.
                const bool first = !created->contains(key);
                if (first) {
                    created->insert(key, 1);
                    (*perInvoice)[invoice] += 1;
                }
                // Dropped only after the notice was counted as created, so the client cannot know
                // whether its request took effect.
                if (invoice == 12 && first)
                    return StandInService::dropped();
                return StandInService::json(QJsonObject{{QStringLiteral("id"), 500 + invoice}}, 201);
            });
        DunningPage *page = rig.open();
        rig.click(QStringLiteral("dunning-select-toggle"));
        QTRY_VERIFY(page->isSelecting());
        QTest::qWait(20);
        rig.click(QStringLiteral("dunning-check-11"));
        rig.click(QStringLiteral("dunning-check-12"));
        rig.click(QStringLiteral("dunning-check-13"));
        QCOMPARE(page->selected().size(), 3);
        QTRY_COMPARE(rig.textOf(QStringLiteral("dunning-selection-hint")),
                     QStringLiteral("3 Rechnungen ausgewählt"));
        QTRY_VERIFY(dunningPageCardsLaidOut(rig.window.get()));
        saveScreenshot(rig.window.get(), QStringLiteral("dunning-page-selection"));
        rig.click(QStringLiteral("dunning-bulk-button"));
        DunningBulkDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<DunningBulkDialog *>()));
        QTest::qWait(30);
        saveScreenshot(rig.window.get(), QStringLiteral("dunning-bulk-settings"));
        rig.click(QStringLiteral("dunning-bulk-send"));
        QTRY_VERIFY(dialog->isDone());
        QCOMPARE(dialog->rowState(11), DunningBulkDialog::RowState::sent);
        // A lost answer is no failure: the row waits to be repeated, with the note.
        QCOMPARE(dialog->rowState(12), DunningBulkDialog::RowState::unknown);
        QCOMPARE(dialog->rowError(12), unknownOutcomeNote());
        QCOMPARE(dialog->rowState(13), DunningBulkDialog::RowState::sent);
        // Invoices 11 and 13 got a reminder, hence 2 in the text. The first dunning for 12 is not
        // counted while its outcome is unknown.
        QTRY_COMPARE(rig.textOf(QStringLiteral("dunning-bulk-result")),
                     QStringLiteral("2 Mahnungen gesendet (2 × Zahlungserinnerung)."));
        saveScreenshot(rig.window.get(), QStringLiteral("dunning-bulk-done"));
        const auto firstTry = rig.rig.service.requests(QStringLiteral("POST"), kNoticesPath);
        QCOMPARE(firstTry.size(), 3);
        // The run follows the list, so index 1 is invoice 12. Its earlier reminder makes this a
        // first dunning, although it goes out in the same run as two reminders.
        QCOMPARE(firstTry.at(1).json().toObject().value(QStringLiteral("level")).toString(),
                 QStringLiteral("FIRST_DUNNING"));
        // The first run's end has reloaded the candidates once the client is at rest.
        QVERIFY(waitUntilClientIdle(rig.rig.controller->api()));
        const int loadsBeforeRetry = rig.rig.count(QStringLiteral("GET"), kCandidatesPath);
        rig.click(QStringLiteral("dunning-bulk-retry"));
        QTRY_VERIFY(dialog->isDone());
        QCOMPARE(dialog->rowState(12), DunningBulkDialog::RowState::sent);
        const auto all = rig.rig.service.requests(QStringLiteral("POST"), kNoticesPath);
        // Only the unknown row is sent again: three requests and one more make four. Key and body
        // equal those of the lost attempt, by which the service recognises the repeat.
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.at(3).header("Idempotency-Key"), firstTry.at(1).header("Idempotency-Key"));
        QCOMPARE(all.at(3).body, firstTry.at(1).body);
        // The proof over the whole run: one notice for each invoice, although 12 was sent twice.
        for (qint64 invoice : {11, 12, 13})
            QCOMPARE(perInvoice->value(invoice), 1);
        rig.click(QStringLiteral("dunning-bulk-done"));
        QTRY_VERIFY(!rig.window->findChild<DunningBulkDialog *>());
        QTRY_VERIFY(!page->isSelecting());
        // The repeat's end reloads the page once, whether it lands before or after the dialog closed.
        QTRY_COMPARE(rig.rig.count(QStringLiteral("GET"), kCandidatesPath) - loadsBeforeRetry, 1);
        // The wait above ends as soon as the count reaches one. Letting the client come to rest
        // and comparing once more rules out a second reload that follows.
        QVERIFY(waitUntilClientIdle(rig.rig.controller->api()));
        QCOMPARE(rig.rig.count(QStringLiteral("GET"), kCandidatesPath) - loadsBeforeRetry, 1);
    }

    // A bulk notice whose answer was lost is the invoice's kept request: the dialog opened
    // for that invoice afterwards repeats it unchanged, and one notice results.
    void bulkLostAnswerIsRepeatedByTheNextDialog()
    {
        DunningPageRig rig;
        // Counts requests by idempotency key, so its size at the end is the number of different
        // notices and not the number of attempts.
        auto notices = std::make_shared<QHash<QByteArray, int>>();
        rig.rig.service.on(QStringLiteral("POST"), kNoticesPath,
                           [notices](const StandInService::Request &request) {
                               const QByteArray key = request.header("Idempotency-Key");
                               const bool first = !notices->contains(key);
                               (*notices)[key] += 1;
                               if (first)
                                   return StandInService::dropped();
                               return StandInService::json(
                                   QJsonObject{{QStringLiteral("id"), 612},
                                               {QStringLiteral("delivery"), QStringLiteral("EMAIL")}},
                                   201);
                           });
        DunningBulkDialog *bulk = rig.openBulk({12});
        QVERIFY(bulk);
        // A fee unlike the default of 0 marks this request. Finding 7 again in the next dialog
        // shows that it took over the waiting request and did not build a new one.
        rig.typeIntoBulk(QStringLiteral("dunning-bulk-fee"), QStringLiteral("7"));
        rig.click(QStringLiteral("dunning-bulk-send"));
        QTRY_VERIFY(bulk->isDone());
        QCOMPARE(bulk->rowState(12), DunningBulkDialog::RowState::unknown);
        QVERIFY(rig.textOf(QStringLiteral("dunning-bulk-error")).contains(unknownOutcomeNote()));
        rig.click(QStringLiteral("dunning-bulk-done"));
        QTRY_VERIFY(!rig.window->findChild<DunningBulkDialog *>());

        // Leave the selection, as a person would, to reach the card's own "Mahnen".
        DunningPage *page = rig.window->findChild<DunningPage *>();
        QVERIFY(page);
        // Depending on how the bulk run ended, the page may still be in selection mode, so the
        // switch is only used when needed.
        if (page->isSelecting())
            page->toggleSelecting();
        QTRY_VERIFY(rig.window->findChild<QWidget *>(QStringLiteral("dunning-remind-12")) &&
                    rig.window->findChild<QWidget *>(QStringLiteral("dunning-remind-12"))->isVisible());
        rig.click(QStringLiteral("dunning-remind-12"));
        DunningDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<DunningDialog *>()));
        // Locked, the dialog cannot change what it sends. A changed body under the same key would
        // no longer be the same request.
        QVERIFY(dialog->isLocked());
        QCOMPARE(dialog->requestBody().value(QStringLiteral("feeAmount")).toDouble(), 7.0);
        rig.click(QStringLiteral("dunning-send"));
        // A successful notice closes the dialog by itself, so its disappearance is the sign that
        // the repeat was accepted.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window->findChild<DunningDialog *>(), 8000);
        const auto sent = rig.rig.service.requests(QStringLiteral("POST"), kNoticesPath);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(notices->size(), 1);
        QCOMPARE(sent.at(1).header("Idempotency-Key"), sent.at(0).header("Idempotency-Key"));
        QCOMPARE(sent.at(1).body, sent.at(0).body);
    }

    // A first notice whose answer was lost waits for its repeat, while the page offers the last
    // notice for that invoice by now. The bulk dialog repeats the waiting one, and its row and
    // its result name the level that went out, not the one the page offers.
    void bulkHeldRowShowsTheLevelItRepeats()
    {
        DunningPageRig rig;
        auto notices = std::make_shared<QHash<QByteArray, int>>();
        rig.rig.service.on(
            QStringLiteral("POST"), kNoticesPath, [notices](const StandInService::Request &request) {
                const QByteArray key = request.header("Idempotency-Key");
                const bool first = !notices->contains(key);
                (*notices)[key] += 1;
                const qint64 invoice =
                    request.json().toObject().value(QStringLiteral("invoiceId")).toInteger();
                // Only invoice 12 loses its first answer. Invoice 13 goes through at once and
                // gives the result a second level to name.
                if (first && invoice == 12)
                    return StandInService::dropped();
                return StandInService::json(QJsonObject{{QStringLiteral("id"), 500 + invoice}}, 201);
            });
        DunningPage *page = rig.open();
        QTRY_VERIFY(rig.window->findChild<QWidget *>(QStringLiteral("dunning-remind-12")) &&
                    rig.window->findChild<QWidget *>(QStringLiteral("dunning-remind-12"))->isVisible());
        rig.click(QStringLiteral("dunning-remind-12"));
        DunningDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<DunningDialog *>()));
        QTest::qWait(20);
        rig.click(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        rig.click(QStringLiteral("dunning-send"));
        // Locked and no longer sending is the state after a lost answer: the attempt is over, but
        // its request waits to be repeated.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isLocked() && !dialog->isSending(), 5000);
        const auto lost = rig.rig.service.requests(QStringLiteral("POST"), kNoticesPath);
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first().json().toObject().value(QStringLiteral("level")).toString(),
                 QStringLiteral("FIRST_DUNNING"));
        rig.click(QStringLiteral("dunning-dialog-close"));
        QTRY_VERIFY(!rig.window->findChild<DunningDialog *>());

        // The list read again offers the last notice for that invoice.
        QJsonArray offered = threeCandidates();
        // Reading an array element gives a copy, so the changed object has to be put back below.
        // With FIRST_DUNNING as its last level, a new notice for this invoice would be "Letzte
        // Mahnung".
        QJsonObject dunned = offered.at(1).toObject();
        dunned.insert(QStringLiteral("lastLevel"), QStringLiteral("FIRST_DUNNING"));
        offered.replace(1, dunned);
        rig.rig.service.on(QStringLiteral("GET"), kCandidatesPath, StandInService::json(offered));
        const int loads = rig.rig.count(QStringLiteral("GET"), kCandidatesPath);
        QTest::keyClick(page, Qt::Key_F5);
        // A greater count shows that F5 started a load, and the second half that it ended.
        // Selecting earlier could still work on the old list.
        QTRY_VERIFY(rig.rig.count(QStringLiteral("GET"), kCandidatesPath) > loads &&
                    !page->candidatesLoading());
        QTest::qWait(20);

        page->toggleSelecting();
        page->toggleSelected(12);
        page->toggleSelected(13);
        page->remindSelected();
        DunningBulkDialog *bulk = nullptr;
        QTRY_VERIFY((bulk = rig.window->findChild<DunningBulkDialog *>()));
        QTest::qWait(20);
        // The row starts out as unknown before anything is sent, since the dialog finds the
        // waiting request of invoice 12 when it opens.
        QCOMPARE(bulk->rowState(12), DunningBulkDialog::RowState::unknown);
        QVERIFY(rig.textOf(QStringLiteral("dunning-bulk-row-12")).contains(QStringLiteral("1. Mahnung")));
        QVERIFY(
            !rig.textOf(QStringLiteral("dunning-bulk-row-12")).contains(QStringLiteral("Letzte Mahnung")));
        rig.click(QStringLiteral("dunning-bulk-send"));
        QTRY_VERIFY(bulk->isDone());
        QCOMPARE(bulk->rowState(12), DunningBulkDialog::RowState::sent);
        QCOMPARE(bulk->rowState(13), DunningBulkDialog::RowState::sent);
        const QString row = rig.textOf(QStringLiteral("dunning-bulk-row-12"));
        // Checked again after sending, because the row is updated with the result and must not
        // fall back to the level that the page offers. The row's text is printed on failure.
        QVERIFY2(row.contains(QStringLiteral("1. Mahnung")) &&
                     !row.contains(QStringLiteral("Letzte Mahnung")),
                 qPrintable(row));
        // One notice of each level is named without a number, unlike the "2 ×" of two equal ones.
        // The reminder for 13 stands first although 12 went out before it.
        QTRY_COMPARE(rig.textOf(QStringLiteral("dunning-bulk-result")),
                     QStringLiteral("2 Mahnungen gesendet (Zahlungserinnerung, 1. Mahnung)."));
        saveScreenshot(rig.window.get(), QStringLiteral("dunning-bulk-held-level"));

        // What went out for the invoice is the waiting notice, unchanged.
        const auto sent = rig.rig.service.requests(QStringLiteral("POST"), kNoticesPath);
        // The lost attempt, its repeat and the notice for 13 make three requests but only two
        // keys.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(1).header("Idempotency-Key"), lost.first().header("Idempotency-Key"));
        QCOMPARE(sent.at(1).body, lost.first().body);
        QCOMPARE(notices->size(), 2);
    }

    // An empty deadline or fee means that the field is left untouched, so the first row checks the
    // dialog's defaults. The fee is read the German way, comma for decimals and dot for thousands,
    // and rounded to cents: 1.234,567 is sent as 1234.57. The date of that row, 12 June, is the
    // last one allowed.
    void bulkBodyFollowsTheSettings_data()
    {
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<bool>("interest");
        QTest::addColumn<QString>("sentDeadline");
        QTest::addColumn<double>("sentFee");
        QTest::newRow("defaults") << QString() << QString() << false << "2026-03-24" << 0.0;
        QTest::newRow("fee with comma, interest on") << "21.03.2026"
                                                     << "12,5" << true << "2026-03-21" << 12.5;
        QTest::newRow("fee with thousands, rounded") << "12.06.2026"
                                                     << "1.234,567" << false << "2026-06-12" << 1234.57;
    }

    void bulkBodyFollowsTheSettings()
    {
        QFETCH(QString, deadline);
        QFETCH(QString, fee);
        QFETCH(bool, interest);
        QFETCH(QString, sentDeadline);
        QFETCH(double, sentFee);
        DunningPageRig rig;
        rig.rig.service.on(QStringLiteral("POST"), kNoticesPath,
                           StandInService::json(QJsonObject{{QStringLiteral("id"), 1}}, 201));
        DunningBulkDialog *dialog = rig.openBulk({12});
        QVERIFY(dialog);
        if (!deadline.isEmpty())
            rig.typeIntoBulk(QStringLiteral("dunning-bulk-deadline"), deadline);
        if (!fee.isEmpty())
            rig.typeIntoBulk(QStringLiteral("dunning-bulk-fee"), fee);
        if (interest)
            rig.click(QStringLiteral("dunning-bulk-interest"));
        rig.click(QStringLiteral("dunning-bulk-send"));
        QTRY_VERIFY(dialog->isDone());
        const auto sent = rig.rig.service.requests(QStringLiteral("POST"), kNoticesPath);
        QCOMPARE(sent.size(), 1);
        // The key names the invoice it belongs to, which ties a kept request to its invoice.
        QVERIFY(sent.at(0).header("Idempotency-Key").startsWith("dunning-12-"));
        const QJsonObject body = sent.at(0).json().toObject();
        // The eleven fields are the ones compared below, so a field added to the request makes
        // this test fail until it is checked here too.
        QCOMPARE(body.keys().size(), 11);
        QCOMPARE(body.value(QStringLiteral("invoiceId")).toInteger(), 12);
        QCOMPARE(body.value(QStringLiteral("invoiceVersion")).toInteger(), 2);
        // The candidate was reminded once: the next notice is the first dunning.
        QCOMPARE(body.value(QStringLiteral("level")).toString(), QStringLiteral("FIRST_DUNNING"));
        QCOMPARE(body.value(QStringLiteral("paymentDeadline")).toString(), sentDeadline);
        QCOMPARE(body.value(QStringLiteral("openAmount")).toDouble(), 480.0);
        QCOMPARE(body.value(QStringLiteral("feeAmount")).toDouble(), sentFee);
        QCOMPARE(body.value(QStringLiteral("interestEnabled")).toBool(), interest);
        // The rate is the one suggested by the candidate. Without interest the field is still
        // sent, as an explicit null; a missing field would read as undefined, for which isNull is
        // false.
        if (interest)
            QCOMPARE(body.value(QStringLiteral("interestRatePercent")).toDouble(), 4.0);
        else
            QVERIFY(body.value(QStringLiteral("interestRatePercent")).isNull());
        QCOMPARE(body.value(QStringLiteral("message")).toString(),
                 dunningDefaultMessage(QStringLiteral("FIRST_DUNNING")));
        QCOMPARE(body.value(QStringLiteral("delivery")).toString(), QStringLiteral("EMAIL"));
        QCOMPARE(body.value(QStringLiteral("recipientEmail")).toString(), QStringLiteral("buero@hausbau.at"));
    }

    // Each row breaks a single rule, by the smallest step where there is a limit: one day before
    // today, day 91 instead of 90, one cent above 10.000. The field it breaks must show the
    // matching message.
    void bulkInvalidSettingsSendNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("deadline yesterday") << "dunning-bulk-deadline"
                                            << "13.03.2026"
                                            << "Die Frist darf nicht in der Vergangenheit liegen.";
        QTest::newRow("deadline in 91 days") << "dunning-bulk-deadline"
                                             << "13.06.2026"
                                             << "Höchstens 90 Tage ab heute.";
        QTest::newRow("deadline empty") << "dunning-bulk-deadline"
                                        << ""
                                        << "Bitte gib ein gültiges Datum ein.";
        QTest::newRow("fee above limit") << "dunning-bulk-fee"
                                         << "10000,01"
                                         << "Höchstens 10.000.";
    }

    void bulkInvalidSettingsSendNothing()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, message);
        DunningPageRig rig;
        rig.rig.service.on(QStringLiteral("POST"), kNoticesPath,
                           StandInService::json(QJsonObject{{QStringLiteral("id"), 1}}, 201));
        // Both invoices have an e-mail address and would be sent with valid settings, so nothing
        // but the setting can hold the run back.
        DunningBulkDialog *dialog = rig.openBulk({11, 13});
        QVERIFY(dialog);
        rig.typeIntoBulk(key, text);
        rig.click(QStringLiteral("dunning-bulk-send"));
        QTRY_COMPARE(rig.bulkError(key), message);
        // Requests start asynchronously, so the test waits a moment before it trusts that the
        // count of zero is final.
        QTest::qWait(50);
        QVERIFY(!dialog->isDone());
        QCOMPARE(rig.rig.count(QStringLiteral("POST"), kNoticesPath), 0);
    }

    // The rows go from no skipped invoice to two and so cover the general hint, the singular and
    // the plural. The button counts only what will be sent, down to the singular "1 Mahnung
    // senden".
    void bulkSkipNoticeAndCounts_data()
    {
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("send");
        const QString tail = QStringLiteral(" Diese kannst du einzeln als PDF mahnen.");
        QTest::newRow("all with e-mail")
            << QStringList{QStringLiteral("a@b.at"), QStringLiteral("c@d.at"), QStringLiteral("e@f.at")}
            << QStringLiteral("Sammelmahnungen gehen per E-Mail. Rechnungen ohne E-Mail-Adresse werden "
                              "übersprungen.") +
                   tail
            << "3 Mahnungen senden";
        QTest::newRow("one without")
            << QStringList{QStringLiteral("a@b.at"), QStringLiteral("  "), QStringLiteral("e@f.at")}
            << QStringLiteral("1 Rechnung hat keine E-Mail-Adresse und wird übersprungen: RE-2026-0022.") +
                   tail
            << "2 Mahnungen senden";
        QTest::newRow("two without")
            << QStringList{QString(), QStringLiteral("c@d.at"), QString()}
            << QStringLiteral("2 Rechnungen haben keine E-Mail-Adresse und werden übersprungen: "
                              "RE-2026-0021, RE-2026-0023.") +
                   tail
            << "1 Mahnung senden";
    }

    void bulkSkipNoticeAndCounts()
    {
        QFETCH(QStringList, emails);
        QFETCH(QString, notice);
        QFETCH(QString, send);
        QJsonArray candidates;
        // Ids start at 21, so the second address belongs to RE-2026-0022, the number named in the
        // expected notice.
        for (int i = 0; i < emails.size(); ++i)
            candidates.append(pageCandidate(21 + i, QStringLiteral("Kunde %1").arg(i), 100.0, emails.at(i)));
        DunningPageRig rig(candidates);
        DunningBulkDialog *dialog = rig.openBulk({21, 22, 23});
        QVERIFY(dialog);
        // The title counts all selected invoices, including those that will be skipped; only the
        // button leaves them out.
        QCOMPARE(rig.textOf(QStringLiteral("dunning-bulk-title")), QStringLiteral("3 Rechnungen mahnen"));
        QTRY_COMPARE(rig.textOf(QStringLiteral("dunning-bulk-skip-notice")), notice);
        QPushButton *sendButton = nullptr;
        for (QPushButton *button :
             rig.window->findChildren<QPushButton *>(QStringLiteral("dunning-bulk-send")))
            if (button->isVisible())
                sendButton = button;
        QVERIFY(sendButton);
        QCOMPARE(sendButton->text(), send);
    }

    // A run sends one notice after the other. When its dialog disappears during the first, the
    // remaining two must not go out.
    void closingTheDialogStopsTheRun()
    {
        DunningPageRig rig;
        rig.rig.service.on(QStringLiteral("POST"), kNoticesPath,
                           StandInService::json(QJsonObject{{QStringLiteral("id"), 1}}, 201).held());
        DunningPage *page = rig.open();
        page->toggleSelecting();
        for (qint64 id : {11, 12, 13})
            page->toggleSelected(id);
        page->remindSelected();
        DunningBulkDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<DunningBulkDialog *>()));
        rig.click(QStringLiteral("dunning-bulk-send"));
        // The first notice is now at the service and its answer is held, so the run stands still
        // between the first invoice and the second.
        QTRY_COMPARE(rig.rig.service.heldCount(), 1);
        // Escape is refused while sending; the page going away takes the dialog with it.
        dialog->reject();
        QVERIFY(rig.window->findChild<DunningBulkDialog *>());
        rig.showPage(new QWidget(), QSize(1100, 800));
        QTRY_VERIFY(!rig.window->findChild<DunningBulkDialog *>());
        // The answer arrives when the dialog is already gone. A run still alive would now go on to
        // the next invoice, which the pause gives it time to do.
        rig.rig.service.release();
        QTest::qWait(100);
        QCOMPARE(rig.rig.count(QStringLiteral("POST"), kNoticesPath), 1);
    }

    // Takes the pictures of the page in three states: wide, with a selection, and at handset
    // width. Before each one it waits until the cards have their proper height, as a picture of a
    // squeezed list would differ from run to run.
    void screenshots()
    {
        DunningPageRig rig;
        DunningPage *page = rig.open();
        QTRY_VERIFY(dunningPageCardsLaidOut(rig.window.get()));
        // The cards come a few per turn: the picture waits for all of them.
        const QRegularExpression candidateCard(QStringLiteral("^dunning-candidate-\\d+$"));
        QTRY_COMPARE(rig.window->findChildren<Card *>(candidateCard).size(), page->candidates().size());
        // An unselected candidate is the plain white card with its line, not an invalid fill.
        auto *card = rig.window->findChild<Card *>(QStringLiteral("dunning-candidate-11"));
        QVERIFY(card);
        QCOMPARE(card->fill(), QColor(colors::white));
        QCOMPARE(card->borderColor(), QColor(colors::line));
        saveScreenshot(rig.window.get(), QStringLiteral("dunning-page-desktop"));
        rig.click(QStringLiteral("dunning-select-toggle"));
        QTRY_VERIFY(rig.window->findChild<QWidget *>(QStringLiteral("dunning-check-12")));
        page->toggleSelected(12);
        // The pause comes before the layout check, because right after the change the old cards
        // could still satisfy it.
        QTest::qWait(50);
        QTRY_VERIFY(dunningPageCardsLaidOut(rig.window.get()));
        saveScreenshot(rig.window.get(), QStringLiteral("dunning-page-selection"));
        // Leaves selection mode, so the narrow picture shows the plain list.
        rig.click(QStringLiteral("dunning-select-toggle"));
        QTest::qWait(50);
        // At 390 pixels the texts wrap more and the cards grow taller, so their heights have to
        // settle once more.
        rig.window->resize(390, 800);
        QTest::qWait(50);
        QTRY_VERIFY(dunningPageCardsLaidOut(rig.window.get()));
        saveScreenshot(rig.window.get(), QStringLiteral("dunning-page-handset"));
    }
};

// Supplies the main function with a widget application. The moc output is included below because
// the test class with its Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(DunningPageTest)
#include "tst_dunning_page.moc"

/*
 * Drives the dunning of overdue invoices through the app's own screens, against a demo service
 * held in the same process. Each test builds its own rig, signs in, picks an invoice from the
 * service's store and works the dialogs by object name. It then compares two sides: what the user
 * sees (snacks, cards, dialog states) and how many notices the store holds for the invoice. Notice
 * counts are taken before the first send, because the checks are about the difference. Three tests
 * run once per pinned instant from their `_data` slot; the other two cover an unclear outcome and
 * its repeat.
 */
#include "demo/demo_data.h"
#include "demo/demo_documents.h"
#include "demo/demo_fault.h"
#include "documents/document_files.h"
#include "dunning/dunning_bulk_dialog.h"
#include "dunning/dunning_dialog.h"
#include "dunning/dunning_page.h"
#include "dunning/dunning_rules.h"
#include "e2e/journey_invoice_steps.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "support/readable_texts.h"

#include <QJsonObject>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// An overdue invoice of the signed-in company, with or without a customer e-mail.
QJsonObject overdueInvoiceForDunning(JourneyRig &rig, bool withEmail, qint64 except = 0)
{
    // Invoices are looked up for the company selected in the app, so the rig has to be signed in
    // before this is called.
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    const QDate today = rig.service->store().today();
    for (const QJsonObject &invoice : rig.service->store().invoices.ofCompany(companyId)) {
        // A missing customerId reads as 0 and is rejected with the others. `except` works the same
        // way: its default 0 rules out no invoice that has a positive id.
        if (invoice.value(QStringLiteral("documentType")).toString() != QLatin1String("INVOICE") ||
            !demo::DemoDocuments::isOverdueInvoice(invoice, today) ||
            invoice.value(QStringLiteral("id")).toInteger() == except ||
            invoice.value(QStringLiteral("customerId")).toInteger() <= 0)
            continue;
        // Both sides are booleans, so `withEmail` false means strictly without an address, not
        // "either". For an empty address the right side is false: the invoice is returned for
        // `withEmail` false and passed over for true.
        if (withEmail == !invoice.value(QStringLiteral("customerEmail")).toString().isEmpty())
            return invoice;
    }
    // An empty object means that no invoice matched; it is no error here, and one caller uses it
    // to fall back to the other kind.
    return {};
}

// Counts in the service's store, not on the screen, so a notice whose answer never reached the app
// is counted too. An invoice may have notices from the start, which is why callers compare with an
// earlier count.
int noticesOf(JourneyRig &rig, qint64 invoiceId)
{
    int count = 0;
    for (const QJsonObject &notice : rig.service->store().dunningNotices.all())
        if (notice.value(QStringLiteral("invoiceId")).toInteger() == invoiceId)
            ++count;
    return count;
}

} // namespace

class DunningJourneys : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the standard paths at separate test locations, so files written there stay
    // out of the user's own folders. It has to be set before a test asks for such a path.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test runs this after every test function and every data row, so an unserved request is
    // reported next to the run that caused it.
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // At the hours of the day the clocks change to summer time.
    void dunByEmailThenSeeTheNotice_data() { addPinnedInstantRows(pinnedHoursOf(kPinnedSpringChange)); }

    // Sends one notice by e-mail and follows it through four places: the store, the snack, the
    // invoice's history and the customer's page.
    void dunByEmailThenSeeTheNotice()
    {
        // The name and type must match the column that the `_data` slot adds, since QFETCH looks
        // the value up by the variable's name.
        QFETCH(QDateTime, pinnedAt);
        JourneyRig rig(pinnedAt);
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const QJsonObject invoice = overdueInvoiceForDunning(rig, true);
        QVERIFY(!invoice.isEmpty());
        const qint64 id = invoice.value(QStringLiteral("id")).toInteger();
        const QString email = invoice.value(QStringLiteral("customerEmail")).toString();
        // Has to be read before the dialog sends anything; the check below expects exactly one
        // more.
        const int before = noticesOf(rig, id);
        QVERIFY(openInvoiceByLink(rig, id));

        rig.click(QStringLiteral("invoice-action-dunning"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-dialog")), 10000);
        rig.shot(QStringLiteral("e2e-dunning-letter"));
        rig.click(QStringLiteral("dunning-next"));
        // The label can be there before its text is, so both are awaited. The order matters: the
        // text is read only once the label has been found.
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.shown<TextLabel>(QStringLiteral("dunning-email-subject")) &&
                !rig.shown<TextLabel>(QStringLiteral("dunning-email-subject"))->text().isEmpty(),
            10000);
        rig.shot(QStringLiteral("e2e-dunning-delivery"));
        auto *dialog = rig.shown<DunningDialog>(QStringLiteral("dunning-dialog"));
        // The level is read while the dialog is still open, because the snack and the history
        // title checked below are built from it after the dialog has gone.
        const QString label = dunningLevelLabel(dialog->level());
        rig.click(QStringLiteral("dunning-send"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("dunning-dialog")), 15000);
        // Compared without waiting: once the dialog has closed, the notice must already be stored.
        QCOMPARE(noticesOf(rig, id), before + 1);
        const QString message = label + QStringLiteral(" an ") + email + QStringLiteral(" gesendet.");
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(message), 10000);
        QCOMPARE(rig.service->store().sentMails.last().value(QStringLiteral("documentType")).toString(),
                 QStringLiteral("DUNNING"));

        // The invoice's history names the notice after the page reloaded.
        const QString title = label + QStringLiteral(" an ") + email;
        // The title holds no line break, so joining with one keeps a match inside a single text;
        // two neighbouring labels cannot form it together.
        QTRY_VERIFY_WITH_TIMEOUT(readableTexts(rig.app.get()).join(QLatin1Char('\n')).contains(title), 15000);

        // And the customer's page lists it.
        const qint64 customerId = invoice.value(QStringLiteral("customerId")).toInteger();
        rig.app->openLink(QStringLiteral("/dashboard/kunden/%1").arg(customerId));
        // The store is searched for the invoice's highest notice id, taken as the newest. With
        // notices 4 and 9 for this invoice the card looked for is `dunning-notice-9`.
        qint64 noticeId = 0;
        for (const QJsonObject &notice : rig.service->store().dunningNotices.all())
            if (notice.value(QStringLiteral("invoiceId")).toInteger() == id)
                noticeId = std::max(noticeId, notice.value(QStringLiteral("id")).toInteger());
        // The third section of the customer's documents: its dunning notices.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("customer-document-section")), 15000);
        QTRY_VERIFY(rig.shown(QStringLiteral("app-segment-2")));
        rig.click(QStringLiteral("app-segment-2"));
        const QString card = QStringLiteral("dunning-notice-") + QString::number(noticeId);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(card), 15000);
        rig.shot(QStringLiteral("e2e-dunning-customer-notices"));
    }

    // At the hours of the day the clocks change back.
    void dunAsPdfAndGetTheFile_data() { addPinnedInstantRows(pinnedHoursOf(kPinnedAutumnChange)); }

    // Creates the notice as a PDF instead of an e-mail and checks the file itself, not just the
    // message about it.
    void dunAsPdfAndGetTheFile()
    {
        QFETCH(QDateTime, pinnedAt);
        JourneyRig rig(pinnedAt);
        QStringList snacks;
        QStringList opened;
        // This opener just records the path it is given, so the test can count the openings and
        // read the file on its own.
        setDocumentFileOpenerForTesting([&opened](const QString &path) {
            opened.append(path);
            return true;
        });
        QVERIFY(rig.signInCollectingSnacks(snacks));
        QJsonObject invoice = overdueInvoiceForDunning(rig, false);
        // An invoice without an address is preferred, as it shows that a PDF needs none. If the
        // demo has no such invoice, one with an address serves as well, because the test chooses
        // PDF delivery itself.
        if (invoice.isEmpty())
            invoice = overdueInvoiceForDunning(rig, true);
        QVERIFY(!invoice.isEmpty());
        const qint64 id = invoice.value(QStringLiteral("id")).toInteger();
        QVERIFY(openInvoiceByLink(rig, id));
        rig.click(QStringLiteral("invoice-action-dunning"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-dialog")), 10000);
        rig.click(QStringLiteral("dunning-next"));
        QTRY_VERIFY(rig.shown(QStringLiteral("dunning-delivery-PDF")));
        rig.click(QStringLiteral("dunning-delivery-PDF"));
        // The button's text follows the chosen delivery. Waiting for it makes sure that the click
        // below creates a PDF and does not send an e-mail.
        QTRY_COMPARE(rig.shown<QPushButton>(QStringLiteral("dunning-send"))->text(),
                     QStringLiteral("PDF erstellen"));
        rig.click(QStringLiteral("dunning-send"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("dunning-dialog")), 15000);
        // The file can be opened later than the dialog closes, so this waits for it before
        // `first()` is used.
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        QVERIFY(opened.first().endsWith(QStringLiteral(".pdf")));
        QFile file(opened.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // PDF files begin with this marker; an error page or an empty file saved under a `.pdf`
        // name would fail here.
        QVERIFY(file.readAll().startsWith("%PDF"));
        // The message starts with a part that this test does not read from the dialog, so its
        // ending alone is compared.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(snacks.cbegin(), snacks.cend(),
                                             [](const QString &text) {
                                                 return text.endsWith(QStringLiteral(" als PDF erstellt."));
                                             }),
                                 10000);
        setDocumentFileOpenerForTesting({});
    }

    // Sends to an address whose first delivery ends in an unclear outcome, then presses send again
    // in the same dialog. Across both attempts the invoice gains one notice.
    void failingDeliveryKeepsTheLetterAndRetries()
    {
        JourneyRig rig;
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const QJsonObject invoice = overdueInvoiceForDunning(rig, true);
        const qint64 id = invoice.value(QStringLiteral("id")).toInteger();
        const int before = noticesOf(rig, id);
        QVERIFY(openInvoiceByLink(rig, id));
        rig.click(QStringLiteral("invoice-action-dunning"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-dialog")), 10000);
        rig.click(QStringLiteral("dunning-next"));
        QTRY_VERIFY(rig.shown(QStringLiteral("dunning-recipient-email")));
        // The object name belongs to a surrounding widget; the line edit that takes the keys is a
        // child of it.
        QLineEdit *email =
            rig.shown<QWidget>(QStringLiteral("dunning-recipient-email"))->findChild<QLineEdit *>();
        email->setFocus();
        // Selecting the text first lets the typed address replace whatever the field already holds
        // instead of being added to it.
        email->selectAll();
        QTest::keyClicks(email, QStringLiteral("kunde@stoerung.example"));
        rig.click(QStringLiteral("dunning-send"));
        // A gateway's 502 leaves open whether the notice went out: no failure, the letter locked.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-dialog-unknown-outcome")), 15000);
        QVERIFY(!rig.shown(QStringLiteral("dunning-dialog-error")));
        auto *dialog = rig.shown<DunningDialog>(QStringLiteral("dunning-dialog"));
        QVERIFY(dialog->isLocked());
        // The dialog must still hold its key while the outcome is open: a repeat can be recognised
        // as the same attempt only if it carries the same key.
        QVERIFY(dialog->idempotencyKey());
        // Nothing was stored by this attempt, unlike in the lost-answer test below, where the
        // notice exists although the dialog shows the same state.
        QCOMPARE(noticesOf(rig, id), before);
        rig.shot(QStringLiteral("e2e-dunning-failed"));
        // The same attempt again goes through.
        rig.click(QStringLiteral("dunning-send"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("dunning-dialog")), 15000);
        QCOMPARE(noticesOf(rig, id), before + 1);
    }

    // "Nur PDF", "PDF erstellen": the service stores the notice and the answer is lost. The
    // dialog says the outcome is open; closed and opened again for the invoice, it repeats the
    // request, and the invoice has one notice, whose PDF opens.
    void lostNoticeAnswerRepeatedAfterReopening()
    {
        JourneyRig rig;
        QStringList snacks;
        QStringList opened;
        setDocumentFileOpenerForTesting([&opened](const QString &path) {
            opened.append(path);
            return true;
        });
        QVERIFY(rig.signInCollectingSnacks(snacks));
        const QJsonObject invoice = overdueInvoiceForDunning(rig, true);
        QVERIFY(!invoice.isEmpty());
        const qint64 id = invoice.value(QStringLiteral("id")).toInteger();
        const int before = noticesOf(rig, id);
        // The fault is meant for the first request alone: the repeat at the end of the test has to
        // get its answer.
        const std::optional<demo::DemoFault> fault =
            demo::DemoFault::fromText(QStringLiteral("drop,POST,/api/dunning/notices,1"));
        // Parsing gives an optional, which must hold a value before it is dereferenced in the next
        // line.
        QVERIFY(fault);
        rig.service->addFault(*fault);
        QVERIFY(openInvoiceByLink(rig, id));

        rig.click(QStringLiteral("invoice-action-dunning"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-dialog")), 10000);
        rig.click(QStringLiteral("dunning-next"));
        QTRY_VERIFY(rig.shown(QStringLiteral("dunning-delivery-PDF")));
        rig.click(QStringLiteral("dunning-delivery-PDF"));
        QTRY_COMPARE(rig.shown<QPushButton>(QStringLiteral("dunning-send"))->text(),
                     QStringLiteral("PDF erstellen"));
        rig.click(QStringLiteral("dunning-send"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-dialog-unknown-outcome")), 15000);
        // The count has already gone up although the dialog cannot know it. With 0 notices before,
        // it is 1 here and must still be 1 after the repeat.
        QCOMPARE(noticesOf(rig, id), before + 1);
        QVERIFY(!rig.shown(QStringLiteral("dunning-dialog-error")));
        rig.shot(QStringLiteral("e2e-dunning-answer-lost"));

        rig.click(QStringLiteral("dunning-dialog-close"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("dunning-dialog")), 10000);
        // No answer, no file: the single opening expected at the end can therefore come from the
        // repeat alone.
        QCOMPARE(opened.size(), 0);
        QTRY_VERIFY(rig.shown(QStringLiteral("invoice-action-dunning")));
        rig.click(QStringLiteral("invoice-action-dunning"));
        // The reopened dialog shows the open outcome at once, without a click on `dunning-next`.
        // The unfinished request thus outlives the dialog that sent it.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("dunning-dialog-unknown-outcome")), 10000);
        auto *dialog = rig.shown<DunningDialog>(QStringLiteral("dunning-dialog"));
        QVERIFY(dialog->isLocked());
        // Nobody chose a delivery after reopening, so this value must come from the kept request.
        // A repeat with another delivery would not be the same request.
        QCOMPARE(dialog->delivery(), QStringLiteral("PDF"));
        rig.click(QStringLiteral("dunning-send"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("dunning-dialog")), 15000);
        // Still one more than at the start, not two: the repeat led to the notice that was already
        // stored.
        QCOMPARE(noticesOf(rig, id), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(snacks.cbegin(), snacks.cend(),
                                             [](const QString &text) {
                                                 return text.endsWith(QStringLiteral(" als PDF erstellt."));
                                             }),
                                 10000);
        setDocumentFileOpenerForTesting({});
    }

    // At the hours of the year's last day.
    void dunThreeInBulkThenSeeThemInTheHistory_data() { addPinnedInstantRows(pinnedHoursOf(kPinnedYearEnd)); }

    // Selects three candidates on the dunning page, sends them in one run and then looks for each
    // new notice in the page's history view.
    void dunThreeInBulkThenSeeThemInTheHistory()
    {
        QFETCH(QDateTime, pinnedAt);
        JourneyRig rig(pinnedAt);
        QStringList snacks;
        QVERIFY(rig.signInCollectingSnacks(snacks));
        rig.app->openLink(QStringLiteral("/dashboard/mahnungen"));
        DunningPage *page = nullptr;
        // The page is assigned inside the condition, so each try looks it up afresh, and the `&&`
        // keeps the later calls from using a null page. An empty list counts as not ready yet.
        QTRY_VERIFY_WITH_TIMEOUT((page = rig.shown<DunningPage>(QStringLiteral("dunning-page"))) &&
                                     !page->candidatesLoading() && !page->candidates().isEmpty(),
                                 10000);
        // Three overdue invoices whose customers take e-mail without a failing gateway.
        QList<qint64> chosen;
        for (const QJsonObject &candidate : page->candidates()) {
            const QString email = candidate.value(QStringLiteral("customerEmail")).toString();
            // The size check keeps the first three matches in the page's order; later candidates
            // are passed over.
            if (chosen.size() < 3 && !email.isEmpty() && !email.endsWith(QStringLiteral("@stoerung.example")))
                chosen.append(candidate.value(QStringLiteral("invoiceId")).toInteger());
        }
        // The demo data must offer at least three such candidates, since the button text and the
        // snack below name the number 3.
        QCOMPARE(chosen.size(), 3);
        // One count per invoice, because each may start with a different number of notices.
        QHash<qint64, int> before;
        for (qint64 id : chosen)
            before.insert(id, noticesOf(rig, id));

        // The list shows its rebuilt controls after the answer.
        QTRY_VERIFY(rig.shown(QStringLiteral("dunning-select-toggle")));
        rig.click(QStringLiteral("dunning-select-toggle"));
        // The check boxes are looked for only after the page has entered selection mode.
        QTRY_VERIFY(page->isSelecting());
        for (qint64 id : chosen) {
            const QString check = QStringLiteral("dunning-check-") + QString::number(id);
            QTRY_VERIFY(rig.shown(check));
            rig.click(check);
        }
        QCOMPARE(page->selected().size(), 3);
        // The button is looked up anew on each try instead of being kept in a pointer, as the bar
        // that holds it can be rebuilt meanwhile.
        QTRY_VERIFY(rig.shown<QPushButton>(QStringLiteral("dunning-bulk-button")) &&
                    rig.shown<QPushButton>(QStringLiteral("dunning-bulk-button"))->text() ==
                        QStringLiteral("3 mahnen"));
        rig.shot(QStringLiteral("e2e-dunning-bulk-selection"));
        // A change of the controller's data rebuilds the bar between two turns. QTRY_VERIFY
        // evaluates its condition once more at the end: the button is clicked only once.
        bool bulkClicked = false;
        // While the button is missing, `clickIfShown` gives false and the macro tries again. The
        // first true is stored in `bulkClicked`, and from then on the `||` skips the call.
        QTRY_VERIFY(bulkClicked || (bulkClicked = rig.clickIfShown(QStringLiteral("dunning-bulk-button"))));
        DunningBulkDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = rig.shown<DunningBulkDialog>(QStringLiteral("dunning-bulk-dialog"))), 10000);
        rig.click(QStringLiteral("dunning-bulk-send"));
        // Being done says that the run has ended, not that it went well, so each row's state is
        // checked next. The dialog stays open until its done button is clicked, which keeps the
        // rows readable.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isDone(), 20000);
        for (qint64 id : chosen)
            QCOMPARE(dialog->rowState(id), DunningBulkDialog::RowState::sent);
        rig.shot(QStringLiteral("e2e-dunning-bulk-done"));
        rig.click(QStringLiteral("dunning-bulk-done"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("dunning-bulk-dialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("3 Mahnungen gesendet.")), 10000);

        // Exactly one new notice per invoice, each shown in the history.
        QStringList cards;
        for (qint64 id : chosen) {
            QCOMPARE(noticesOf(rig, id), before.value(id) + 1);
            qint64 noticeId = 0;
            for (const QJsonObject &notice : rig.service->store().dunningNotices.all())
                if (notice.value(QStringLiteral("invoiceId")).toInteger() == id)
                    noticeId = std::max(noticeId, notice.value(QStringLiteral("id")).toInteger());
            cards.append(QStringLiteral("dunning-notice-") + QString::number(noticeId));
        }
        // Lets the reload of the candidates finish first, so the segment is not clicked while the
        // page is still changing.
        QTRY_VERIFY_WITH_TIMEOUT(!page->candidatesLoading(), 10000);
        QTRY_VERIFY(rig.shown(QStringLiteral("app-segment-1")));
        rig.click(QStringLiteral("app-segment-1"));
        // The enum value is cast so that both sides of the comparison are of type int.
        QTRY_COMPARE(page->view(), int(DunningPage::historyView));
        // Each card gets its own wait, and its name is the failure message, which tells which of
        // the three notices is missing.
        for (const QString &card : cards)
            QTRY_VERIFY2_WITH_TIMEOUT(rig.shown(card), qPrintable(card), 15000);
        rig.shot(QStringLiteral("e2e-dunning-bulk-history"));
    }
};

// Supplies `main()` with the application object that widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(DunningJourneys)
#include "tst_dunning_journeys.moc"

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/keyed_request.h"
#include "documents/document_email_preview.h"
#include "documents/document_files.h"
#include "documents/rich_notes_field.h"
#include "dunning/dunning_api.h"
#include "dunning/dunning_dialog.h"
#include "dunning/dunning_rules.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/decimal_text_field.h"
#include "kit/document_email_alert.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/client_idle.h"
#include "support/kit_fields.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kPreviewPath = QStringLiteral("/api/dunning/preview/email");
const QString kDialogNoticesPath = QStringLiteral("/api/dunning/notices");
const QString kPost = QStringLiteral("POST");

// An overdue invoice as the service lists it. Without lastLevel there was no notice yet and the
// dialog starts with a payment reminder; with it the date of the last notice is added too. The due
// date, the 30 overdue days and the fixed clock belong together: 16 days left in February plus 14
// in March. Change one and the others have to follow.
QJsonObject dunningCandidate(const QString &lastLevel = QString(),
                             const QString &email = QStringLiteral("office@berger.at"))
{
    QJsonObject candidate{{QStringLiteral("invoiceId"), 42},
                          {QStringLiteral("invoiceVersion"), 3},
                          {QStringLiteral("invoiceNumber"), QStringLiteral("RE-2026-0042")},
                          {QStringLiteral("customerName"), QStringLiteral("Berger Bau GmbH")},
                          {QStringLiteral("customerEmail"), email},
                          {QStringLiteral("grossAmount"), 1200.5},
                          {QStringLiteral("currency"), QStringLiteral("EUR")},
                          {QStringLiteral("dueDate"), QStringLiteral("2026-02-12")},
                          {QStringLiteral("overdueDays"), 30},
                          {QStringLiteral("suggestedInterestRatePercent"), 10.65},
                          {QStringLiteral("salutation"), QStringLiteral("Sehr geehrte Frau Berger")}};
    if (!lastLevel.isEmpty()) {
        candidate.insert(QStringLiteral("lastLevel"), lastLevel);
        candidate.insert(QStringLiteral("lastNoticeDate"), QStringLiteral("2026-02-22"));
    }
    return candidate;
}

// An empty notice is a valid result, as closing without sending returns it, so a separate flag has
// to tell that the dialog is finished.
struct DunningOutcome
{
    bool done = false;
    std::optional<QJsonObject> notice;
};

// The candidate, the draft and the outcome are taken by value, so they live in the coroutine's
// frame while it is suspended. References to the caller's temporaries would dangle after the first
// suspension. The context and the controller are plain pointers and have to outlive the dialog.
QCoro::Task<void> openDunning(QWidget *context, AppController *controller,
                              std::optional<QJsonObject> candidate, std::optional<DunningClaimDraft> draft,
                              std::shared_ptr<DunningOutcome> outcome)
{
    outcome->notice =
        co_await showDunningDialog(context, *controller, std::move(candidate), std::move(draft));
    // Set after the notice, so a test that sees done can read the final notice.
    outcome->done = true;
}

// One company with an e-mail, two customers in the cached lists; the dialog opens over a
// plain first page.
struct DunningRig : ShellWindowRig
{
    DunningRig()
    {
        applyTestLook();
        // The company gets an e-mail address on top of what the helper fills in.
        QJsonObject firm = company(1, QStringLiteral("Tischlerei Holz"));
        firm.insert(QStringLiteral("email"), QStringLiteral("office@holz.at"));
        rig.serveCompanies(QJsonArray{firm});
        // The two customers differ in what the dialog derives from them. The first has a business
        // name and only a city; the second is a person with first name, last name and gender,
        // which leads to another interest rate and a personal salutation.
        const QJsonArray customers{
            QJsonObject{{QStringLiteral("id"), 21},
                        {QStringLiteral("businessName"), QStringLiteral("Hausbau GmbH")},
                        {QStringLiteral("email"), QStringLiteral("buero@hausbau.at")},
                        {QStringLiteral("city"), QStringLiteral("Wien")}},
            QJsonObject{{QStringLiteral("id"), 22},
                        {QStringLiteral("firstName"), QStringLiteral("Anna")},
                        {QStringLiteral("lastName"), QStringLiteral("Berg")},
                        {QStringLiteral("gender"), QStringLiteral("FEMALE")},
                        {QStringLiteral("email"), QStringLiteral("anna@berg.at")}}};
        // Only a request with a sort parameter gets the customers; others get an empty page.
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/customers"),
                       [customers](const StandInService::Request &request) {
                           if (!request.queryValue(QStringLiteral("sort")).isEmpty())
                               return StandInService::json(test::page(customers));
                           return StandInService::json(test::page({}));
                       });
        // The recipient of the request comes back in the subject, so a test can read from the
        // screen which request the displayed preview belongs to.
        rig.service.on(kPost, kPreviewPath, [](const StandInService::Request &request) {
            const QString to = request.json().toObject().value(QStringLiteral("recipientEmail")).toString();
            return StandInService::json(
                QJsonObject{{QStringLiteral("subject"), QStringLiteral("Mahnung an ") + to},
                            {QStringLiteral("text"), QStringLiteral("Guten Tag")}});
        });
        rig.signIn();
    }

    // Returns the dialog without waiting for it to appear: the coroutine runs up to its first
    // suspension inside the call, and the dialog must exist by then. The short wait afterwards
    // lets the event loop show and lay it out. The pointer is null if no dialog came up, and is
    // not to be used once the dialog has closed.
    DunningDialog *open(QSize size, std::optional<QJsonObject> candidate,
                        std::optional<DunningClaimDraft> draft = std::nullopt)
    {
        showPage(new QWidget(), size);
        openDunning(navigator->currentPage(), rig.controller.get(), std::move(candidate), std::move(draft),
                    outcome);
        auto *dialog = window->findChild<DunningDialog *>();
        QTest::qWait(30);
        return dialog;
    }

    // Null when the field is not in the window, which tests also use to check that a field is
    // absent.
    QLineEdit *line(const QString &key) const { return kitFieldLine(window->findChild<QWidget *>(key)); }

    // Asks the kit field first and then looks for a notes field, whose object name carries an
    // extra "-field". A field that is found without an error gives an empty string. A field that
    // is missing gives a marker text instead, so a mistyped key cannot pass as "no error".
    QString errorAt(const QString &key) const
    {
        if (const std::optional<QString> error = kitFieldError(window->findChild<QWidget *>(key)))
            return *error;
        // Visibility is asked relative to the notes field, so the result does not depend on
        // whether a parent further up is hidden.
        if (auto *notes = window->findChild<RichNotesField *>(key + QStringLiteral("-field")))
            return notes->errorLabel()->isVisibleTo(notes) ? notes->errorLabel()->text() : QString();
        return QStringLiteral("<no field>");
    }

    // Replaces the field's text as a person does: select everything, then type.
    void typeInto(const QString &key, const QString &text) const
    {
        QLineEdit *input = line(key);
        // A failed check returns from this helper only, not from the test that called it. The test
        // is marked as failed but carries on with its next line.
        QVERIFY2(input, qPrintable(key));
        input->setFocus();
        input->selectAll();
        // Typing an empty text sends no key at all and would leave the selected text standing, so
        // clearing a field needs a Backspace.
        if (text.isEmpty())
            QTest::keyClick(input, Qt::Key_Backspace);
        else
            QTest::keyClicks(input, text);
    }

    // Shared with the running coroutine, which keeps its own reference. A test can put a fresh
    // outcome here for a second dialog while the first one still writes to the old.
    std::shared_ptr<DunningOutcome> outcome = std::make_shared<DunningOutcome>();
};

} // namespace

class DunningDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // In test mode QStandardPaths points to separate folders, so files and settings of the person
    // running the tests stay untouched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each data row, not just once. Today is 14 March at ten o'clock for the whole
    // document; a deadline of 21 March is seven days ahead and 24 March is ten.
    void init() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 14), QTime(10, 0))); }
    // Qt Test calls this after a failed test as well, so a fixed time does not carry over into the
    // next one.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // Each row types one text into one field and names the message that must follow; an empty
    // message means the dialog goes on to the next step. The claim flag chooses between an empty
    // claim and an invoice whose other fields are all valid. The limits are tried on both sides
    // where it matters, so moving one by a cent or a day breaks a row.
    void fieldChecks_data()
    {
        QTest::addColumn<bool>("claim");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString past = QStringLiteral("Die Frist darf nicht in der Vergangenheit liegen.");
        const QString rate = QStringLiteral("Bitte einen Zinssatz bis 30 % angeben.");
        // The invoice's gross amount is 1200.50, so a single cent more is refused. The limit in
        // the message comes from the invoice, not from a constant.
        QTest::newRow("amount above gross") << false << "dunning-open-amount"
                                            << "1200,51"
                                            << "Höchstens € 1.200,50.";
        QTest::newRow("amount zero") << false << "dunning-open-amount"
                                     << "0"
                                     << "Bitte gib den offenen Betrag ein.";
        QTest::newRow("amount below gross") << false << "dunning-open-amount"
                                            << "1000"
                                            << "";
        QTest::newRow("fee above limit") << false << "dunning-fee"
                                         << "10000,01"
                                         << "Höchstens 10.000.";
        QTest::newRow("fee at limit") << false << "dunning-fee"
                                      << "10000"
                                      << "";
        // The fee is optional: left empty, it raises no message, unlike the open amount.
        QTest::newRow("fee empty") << false << "dunning-fee"
                                   << ""
                                   << "";
        QTest::newRow("rate above 30") << false << "dunning-interest-rate"
                                       << "30,01" << rate;
        // Zero is as wrong as a value above the limit and gets the same message. Someone who wants
        // no interest switches it off instead of typing 0.
        QTest::newRow("rate zero") << false << "dunning-interest-rate"
                                   << "0" << rate;
        QTest::newRow("rate 30") << false << "dunning-interest-rate"
                                 << "30"
                                 << "";
        QTest::newRow("deadline yesterday") << false << "dunning-deadline"
                                            << "13.03.2026" << past;
        QTest::newRow("deadline today") << false << "dunning-deadline"
                                        << "14.03.2026"
                                        << "";
        // 90 days from 14 March: 17 to the end of March, 30 in April, 31 in May and 12 in June.
        // The 90th day is allowed, the next one is not.
        QTest::newRow("deadline in 90 days") << false << "dunning-deadline"
                                             << "12.06.2026"
                                             << "";
        QTest::newRow("deadline in 91 days") << false << "dunning-deadline"
                                             << "13.06.2026"
                                             << "Höchstens 90 Tage ab heute.";
        // Well formed but not in the calendar, so it needs its own message and must not roll over
        // into March.
        QTest::newRow("deadline impossible") << false << "dunning-deadline"
                                             << "31.02.2026"
                                             << "Bitte gib ein gültiges Datum ein.";
        QTest::newRow("claim without name") << true << "dunning-recipient-name"
                                            << ""
                                            << "Bitte gib an, wer gemahnt wird.";
        QTest::newRow("claim without title") << true << "dunning-claim-title"
                                             << ""
                                             << "Bitte gib an, worum es geht.";
        // One day after the fixed today. A claim has no invoice behind it, so the dialog itself
        // has to check that the due date is not still to come.
        QTest::newRow("claim due tomorrow") << true << "dunning-claim-due-date"
                                            << "15.03.2026"
                                            << "Die Forderung muss bereits fällig sein.";
        QTest::newRow("claim without amount") << true << "dunning-open-amount"
                                              << ""
                                              << "Bitte gib den offenen Betrag ein.";
    }

    void fieldChecks()
    {
        QFETCH(bool, claim);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, message);
        DunningRig s;
        // A first dunning before: the final level with interest on.
        DunningDialog *dialog =
            s.open(QSize(1280, 900), claim ? std::nullopt : std::optional(dunningCandidate("FIRST_DUNNING")));
        QVERIFY(dialog);
        // In the claim rows the other required fields stay empty as well. That does no harm, since
        // only the error of the typed field is read and each claim row expects one.
        s.typeInto(key, text);
        // Nothing shows before the first try to go on.
        QCOMPARE(s.errorAt(key), QString());
        s.tap(QStringLiteral("dunning-next"));
        if (message.isEmpty()) {
            // Every other field of the candidate is fine, so the dialog goes on.
            QTRY_COMPARE(dialog->step(), 1);
            return;
        }
        QTRY_COMPARE(s.errorAt(key), message);
        // An error has to keep the dialog on the letter step, not just show a text.
        QCOMPARE(dialog->step(), 0);
    }

    void invoiceFillInAndHints()
    {
        DunningRig s;
        DunningDialog *dialog = s.open(QSize(1280, 900), dunningCandidate("FIRST_DUNNING"));
        // After a first dunning comes the final one. That level is the reason for the shorter
        // deadline of seven days and for the interest being switched on from the start.
        QCOMPARE(dialog->level(), QStringLiteral("FINAL_DUNNING"));
        QCOMPARE(s.line("dunning-deadline")->text(), QStringLiteral("21.03.2026"));
        QCOMPARE(s.line("dunning-open-amount")->text(), QStringLiteral("1200,50"));
        QCOMPARE(s.line("dunning-interest-rate")->text(), QStringLiteral("10,65"));
        QCOMPARE(s.key<TextLabel>("dunning-last-level")->text(),
                 QStringLiteral("Zuletzt: 1. Mahnung am 22.02.2026"));
        QCOMPARE(s.key<TextLabel>("dunning-dialog-overdue")->text(),
                 QStringLiteral("seit 30 Tagen überfällig"));
        QCOMPARE(s.key<TextLabel>("dunning-salutation")->text(), QStringLiteral("Sehr geehrte Frau Berger,"));
        // 1200.50 × 10.65 % × 30 days = 10.51 interest.
        QCOMPARE(s.key<TextLabel>("dunning-total")->text(), QStringLiteral("€ 1.211,01"));
        // The day count on screen is the one the interest is worked out from. The year has 365
        // days: 1200.50 × 0.1065 × 30 / 365 = 10.508, rounded to 10.51. A year of 360 days would
        // give 10.65 and another total.
        QCOMPARE(s.key<TextLabel>("dunning-interest-days")->text(),
                 QStringLiteral("30 Tage seit Fälligkeit"));
        // The hint names the invoice amount only while the open amount differs from it. Right
        // after opening both are equal, so it stays hidden.
        QVERIFY(!s.key<TextLabel>("dunning-gross-hint")->isVisible());
        s.typeInto(QStringLiteral("dunning-open-amount"), QStringLiteral("1000"));
        QVERIFY(s.key<TextLabel>("dunning-gross-hint")->isVisible());
        QCOMPARE(s.key<TextLabel>("dunning-gross-hint")->text(), QStringLiteral("Rechnung: € 1.200,50"));
        // To the cent this is the gross amount again, so the hint has to go. Comparing the raw
        // numbers would still see a difference of 0.004.
        s.typeInto(QStringLiteral("dunning-open-amount"), QStringLiteral("1200,504"));
        QVERIFY(!s.key<TextLabel>("dunning-gross-hint")->isVisible());
        // Switching interest off takes the row out of the summary and the rate out of the checks.
        s.typeInto(QStringLiteral("dunning-open-amount"), QStringLiteral("1000"));
        // 99 is above the limit of 30, so the letter step can only be valid below if the rate is
        // no longer checked once interest is off.
        s.typeInto(QStringLiteral("dunning-interest-rate"), QStringLiteral("99"));
        s.tap(QStringLiteral("dunning-interest-switch"));
        QTRY_VERIFY(!s.key<QWidget>("dunning-interest-rate"));
        QVERIFY(!s.key<QWidget>("dunning-summary-interest"));
        QVERIFY(dialog->letterStepValid());
    }

    // A next level the dialog knows is taken as it is, even if it repeats the last one. An unknown
    // value is ignored and the level follows from the last notice: the final dunning after a first
    // one, a payment reminder when there was none.
    void unknownNextLevelIsRefused_data()
    {
        QTest::addColumn<QString>("nextLevel");
        QTest::addColumn<QString>("lastLevel");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("shown");
        QTest::newRow("known next level wins") << "FIRST_DUNNING"
                                               << "FIRST_DUNNING"
                                               << "FIRST_DUNNING"
                                               << "1. Mahnung";
        QTest::newRow("unknown after a first dunning") << "SECOND_DUNNING"
                                                       << "FIRST_DUNNING"
                                                       << "FINAL_DUNNING"
                                                       << "Letzte Mahnung";
        QTest::newRow("unknown without a notice") << "inkasso"
                                                  << ""
                                                  << "PAYMENT_REMINDER"
                                                  << "Zahlungserinnerung";
    }

    // What the level choice shows is the level that is sent.
    void unknownNextLevelIsRefused()
    {
        QFETCH(QString, nextLevel);
        QFETCH(QString, lastLevel);
        QFETCH(QString, level);
        QFETCH(QString, shown);
        DunningRig s;
        QJsonObject candidate = dunningCandidate(lastLevel);
        candidate.insert(QStringLiteral("nextLevel"), nextLevel);
        DunningDialog *dialog = s.open(QSize(1280, 900), candidate);
        QCOMPARE(dialog->level(), level);
        QCOMPARE(s.key<QComboBox>("dunning-level")->currentText(), shown);
        QCOMPARE(s.key<TextLabel>("dunning-dialog-title")->text(), shown);
        // The title and the choice could look right while the unknown value still went to the
        // service, so the request body is checked too.
        QCOMPARE(dialog->requestBody().value(QStringLiteral("level")).toString(), level);
    }

    // The handset delivery bar puts "Zurück" beside the send button from 300 pixels of bar
    // width, and decides again whenever the bar's width changes.
    void handsetBarStacksOnTheBarWidth()
    {
        DunningRig s;
        // Both positions are mapped to the window, so they can be compared whatever parents the
        // buttons have. Stacked means the send button is above and both start at the same left
        // edge.
        const auto stacked = [&s] {
            auto *send = s.key<QPushButton>("dunning-send");
            auto *back = s.key<QPushButton>("dunning-back");
            const QPoint sendAt = send->mapTo(s.window.get(), QPoint(0, 0));
            const QPoint backAt = back->mapTo(s.window.get(), QPoint(0, 0));
            return sendAt.y() < backAt.y() && sendAt.x() == backAt.x();
        };
        // Beside each other means equal height, with the back button ending before the send button
        // begins. Comparing the left edges alone would let overlapping buttons pass.
        const auto besides = [&s] {
            auto *send = s.key<QPushButton>("dunning-send");
            auto *back = s.key<QPushButton>("dunning-back");
            const QPoint sendAt = send->mapTo(s.window.get(), QPoint(0, 0));
            const QPoint backAt = back->mapTo(s.window.get(), QPoint(0, 0));
            return sendAt.y() == backAt.y() && backAt.x() + back->width() < sendAt.x();
        };
        DunningDialog *dialog = s.open(QSize(320, 760), dunningCandidate());
        QVERIFY(!dialog->isDialogFrame());
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        QTRY_VERIFY(s.key<QWidget>("dunning-bottom-bar"));
        // The bar spans the full window, so the window sizes used here are also the bar widths:
        // 320 is above the limit of 300, 298 below it.
        QCOMPARE(s.key<QWidget>("dunning-bottom-bar")->width(), 320);
        QTRY_VERIFY(besides());
        saveScreenshot(s.window.get(), QStringLiteral("dunning-dialog-handset-bar-320"));
        s.window->resize(298, 760);
        QTRY_VERIFY(stacked());
        // When stacked, both buttons take the same width.
        QCOMPARE(s.key<QPushButton>("dunning-send")->width(), s.key<QPushButton>("dunning-back")->width());
        saveScreenshot(s.window.get(), QStringLiteral("dunning-dialog-handset-bar-298"));
        // Back over the limit, to show that the layout changes in both directions and is not
        // settled once.
        s.window->resize(420, 760);
        QTRY_VERIFY(besides());
    }

    void tooLongLetterBlocksNext()
    {
        DunningRig s;
        DunningDialog *dialog = s.open(QSize(1280, 900), dunningCandidate());
        auto *edit = s.key<QTextEdit>("dunning-message");
        edit->setFocus();
        edit->moveCursor(QTextCursor::End);
        // The text goes in behind the default letter. 4001 characters are too many by themselves,
        // so the test holds whatever the length of that letter. One insertion also saves thousands
        // of key events.
        edit->insertPlainText(QString(4001, QLatin1Char('x')));
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(s.errorAt(QStringLiteral("dunning-message")),
                     QStringLiteral("Höchstens 4.000 Zeichen."));
        QCOMPARE(dialog->step(), 0);
    }

    void levelChangeReplacesOnlyUntouchedDefaults()
    {
        DunningRig s;
        DunningDialog *dialog = s.open(QSize(1280, 900), dunningCandidate());
        QCOMPARE(dialog->level(), QStringLiteral("PAYMENT_REMINDER"));
        // Ten days after the fixed today, the default for a reminder, against seven for a final
        // dunning. The difference is what shows below that the deadline follows the level.
        QCOMPARE(s.line("dunning-deadline")->text(), QStringLiteral("24.03.2026"));
        QVERIFY(!s.key<QWidget>("dunning-interest-rate"));

        // Index 2 is the final dunning and index 0 the payment reminder. Nothing has been edited
        // yet, so the letter, the deadline and the interest switch all move to the new level's
        // defaults.
        s.key<QComboBox>("dunning-level")->setCurrentIndex(2);
        QTRY_COMPARE(dialog->level(), QStringLiteral("FINAL_DUNNING"));
        QCOMPARE(s.key<QTextEdit>("dunning-message")->toPlainText(),
                 dunningDefaultMessage(QStringLiteral("FINAL_DUNNING")));
        QCOMPARE(s.line("dunning-deadline")->text(), QStringLiteral("21.03.2026"));
        QTRY_VERIFY(s.key<QWidget>("dunning-interest-rate"));

        // The user's own text and deadline stay; the untouched switch still follows.
        auto *edit = s.key<QTextEdit>("dunning-message");
        edit->setFocus();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, QStringLiteral(" Danke."));
        // Picking an offset counts as the user's own deadline, just as typing a date would: 14
        // March plus 14 days is 28 March, and it has to survive the next change of level.
        s.tap(QStringLiteral("date-offset-14"));
        QCOMPARE(s.line("dunning-deadline")->text(), QStringLiteral("28.03.2026"));
        s.key<QComboBox>("dunning-level")->setCurrentIndex(0);
        QTRY_COMPARE(dialog->level(), QStringLiteral("PAYMENT_REMINDER"));
        QVERIFY(s.key<QTextEdit>("dunning-message")->toPlainText().endsWith(QStringLiteral(" Danke.")));
        QCOMPARE(s.line("dunning-deadline")->text(), QStringLiteral("28.03.2026"));
        QTRY_VERIFY(!s.key<QWidget>("dunning-interest-rate"));
    }

    void customerPickSetsRateAndEmailAndTypingUnlinks()
    {
        DunningRig s;
        DunningDialog *dialog = s.open(QSize(420, 860), std::nullopt);
        QVERIFY(!dialog->isDialogFrame());
        // Nothing is known about the recipient yet, so without an e-mail address the delivery
        // starts as PDF.
        QCOMPARE(dialog->delivery(), QStringLiteral("PDF"));
        QCOMPARE(s.line("dunning-interest-rate"), nullptr); // a reminder starts without interest
        QCOMPARE(s.key<TextLabel>("dunning-salutation")->text(), QStringLiteral("Guten Tag,"));
        auto *address = s.key<AppTextField>("dunning-recipient-address");
        QVERIFY(address);
        address->textEdit()->setFocus();
        // Typed before a customer is picked, to see later that the text is only put aside while
        // the customer's own address is in use.
        QTest::keyClicks(address->textEdit(), QStringLiteral("Ringstrasse 1"));

        s.tap(QStringLiteral("dunning-pick-customer"));
        QTRY_VERIFY(s.key<QWidget>("customer-picker-row-21"));
        QTest::mouseClick(s.key<QWidget>("customer-picker-row-21"), Qt::LeftButton);
        // The link to the customer, the closing of the picker and the filled name are each waited
        // for, as they need not happen in the same pass of the event loop.
        QTRY_COMPARE(dialog->claimCustomerId(), std::optional<qint64>(21));
        QTRY_VERIFY(!s.key<QWidget>("customer-picker-panel"));
        QTRY_COMPARE(s.line("dunning-recipient-name")->text(), QStringLiteral("Hausbau GmbH"));
        // The picked customer has an e-mail address, so the delivery changes from PDF by itself.
        // The typed address field gives way to the customer's address, which here consists of the
        // city and the added country.
        QCOMPARE(dialog->delivery(), QStringLiteral("EMAIL"));
        QVERIFY(!s.key<QWidget>("dunning-recipient-address"));
        QCOMPARE(s.key<TextLabel>("dunning-customer-address")->text(), QStringLiteral("Wien, Österreich"));
        // A business customer gets the company's suggested rate (no settings: 10,65).
        const QJsonObject body = dialog->requestBody();
        QCOMPARE(body.value(QStringLiteral("customerId")).toInteger(), 21);
        // A linked customer is sent by id, and the address as an explicit null. The text typed
        // earlier must not slip into the request although the dialog still remembers it.
        QVERIFY(body.value(QStringLiteral("recipientAddress")).isNull());
        QCOMPARE(body.value(QStringLiteral("recipientEmail")).toString(), QStringLiteral("buero@hausbau.at"));
        // A reminder has interest switched off, so the rate field has to be brought up first to
        // see which rate the customer set.
        s.tap(QStringLiteral("dunning-interest-switch"));
        QTRY_VERIFY(s.line("dunning-interest-rate"));
        QCOMPARE(s.line("dunning-interest-rate")->text(), QStringLiteral("10,65"));

        // Typing another name unlinks the customer and shows the address field again.
        QLineEdit *name = s.line("dunning-recipient-name");
        name->setFocus();
        // Moves the cursor to the end without selecting. If taking the focus had selected the
        // text, the key would replace the name instead of adding to it.
        name->end(false);
        QTest::keyClick(name, Qt::Key_X);
        QTRY_VERIFY(s.key<QWidget>("dunning-recipient-address"));
        QVERIFY(!dialog->claimCustomerId());
        // The address typed before the pick is back, so it was kept while the field was gone.
        QCOMPARE(s.key<AppTextField>("dunning-recipient-address")->text(), QStringLiteral("Ringstrasse 1"));
        QCOMPARE(s.line("dunning-recipient-name")->text(), QStringLiteral("Hausbau GmbHx"));
        // The form changes around the name field while someone is typing in it, and the focus has
        // to stay there or the following keys would be lost.
        QVERIFY(QApplication::focusWidget() == s.line("dunning-recipient-name"));

        // A typed e-mail stays when another customer is picked; the rate follows the customer.
        s.typeInto(QStringLiteral("dunning-claim-title"), QStringLiteral("Miete Maerz"));
        // A day before the fixed today, as the claim must already be due. Title, due date and
        // amount are needed here only to get past the letter step to the e-mail field.
        s.typeInto(QStringLiteral("dunning-claim-due-date"), QStringLiteral("01.03.2026"));
        s.typeInto(QStringLiteral("dunning-open-amount"), QStringLiteral("850"));
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        s.typeInto(QStringLiteral("dunning-recipient-email"), QStringLiteral("mahnung@example.at"));
        s.tap(QStringLiteral("dunning-back"));
        QTRY_COMPARE(dialog->step(), 0);
        s.tap(QStringLiteral("dunning-pick-customer"));
        QTRY_VERIFY(s.key<QWidget>("customer-picker-row-22"));
        QTest::mouseClick(s.key<QWidget>("customer-picker-row-22"), Qt::LeftButton);
        QTRY_COMPARE(dialog->claimCustomerId(), std::optional<qint64>(22));
        QTRY_VERIFY(!s.key<QWidget>("customer-picker-panel"));
        // The second customer has an address too, but the one typed by hand wins over it.
        QCOMPARE(dialog->requestBody().value(QStringLiteral("recipientEmail")).toString(),
                 QStringLiteral("mahnung@example.at"));
        // The second customer is a person, not a business, and so gets 4 percent. The rate was
        // filled in by the dialog, never typed, which is why it may be replaced while the typed
        // e-mail may not. The gender in the record leads to the personal salutation.
        QCOMPARE(s.line("dunning-interest-rate")->text(), QStringLiteral("4"));
        QCOMPARE(s.key<TextLabel>("dunning-salutation")->text(),
                 QStringLiteral("Sehr geehrte Frau Anna Berg,"));
    }

    void previewDebouncedAndNewestWins()
    {
        DunningRig s;
        DunningDialog *dialog = s.open(QSize(1280, 900), dunningCandidate());
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        // Entering the delivery step asks at once.
        QTRY_COMPARE(s.rig.count(kPost, kPreviewPath), 1);
        QTRY_COMPARE(s.key<TextLabel>("dunning-email-subject")->text(),
                     QStringLiteral("Mahnung an office@berger.at"));

        QLineEdit *email = s.line("dunning-recipient-email");
        email->setFocus();
        // Keeps the old address and puts the cursor behind it, so the keys are added to it.
        email->end(false);
        // Three keys 50 ms apart, faster than the pause the dialog waits for. After another 250 ms
        // there is still no new request; the second one follows only when the typing has rested
        // long enough.
        QTest::keyClicks(email, QStringLiteral("xyz"), Qt::NoModifier, 50);
        QTest::qWait(250);
        QCOMPARE(s.rig.count(kPost, kPreviewPath), 1);
        QTRY_COMPARE(s.rig.count(kPost, kPreviewPath), 2);
        // One request for the whole burst, with the newest text.
        QCOMPARE(s.rig.service.requests(kPost, kPreviewPath).last().json().toObject().value("recipientEmail"),
                 QJsonValue(QStringLiteral("office@berger.atxyz")));
        // Leaves time for a late extra request, as a missing one can only be noticed by waiting.
        QTest::qWait(500);
        QCOMPARE(s.rig.count(kPost, kPreviewPath), 2);
        QTRY_COMPARE(s.key<TextLabel>("dunning-email-subject")->text(),
                     QStringLiteral("Mahnung an office@berger.atxyz"));

        // An older answer that arrives last is dropped.
        s.rig.service.on(kPost, kPreviewPath, [](const StandInService::Request &request) {
            const QString to = request.json().toObject().value(QStringLiteral("recipientEmail")).toString();
            StandInService::Answer answer = StandInService::json(
                QJsonObject{{QStringLiteral("subject"), QStringLiteral("Mahnung an ") + to}});
            // Answers for an address ending in 1 are held back, others go out at once. That turns
            // the order round: the request for "xyz1" is asked first but answered last.
            if (to.endsWith(QLatin1String("1")))
                answer.held();
            return answer;
        });
        QTest::keyClick(email, Qt::Key_1);
        // The first request has to be on its way before the next key is typed. Otherwise the pause
        // would merge both keys into one request and there would be no older answer to drop.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QTest::keyClick(email, Qt::Key_2);
        QTRY_COMPARE(s.key<TextLabel>("dunning-email-subject")->text(),
                     QStringLiteral("Mahnung an office@berger.atxyz12"));
        s.rig.service.release();
        // The subject is right already before the old answer is released, so the test has to give
        // that answer time to arrive and do damage.
        QTest::qWait(200);
        QCOMPARE(s.key<TextLabel>("dunning-email-subject")->text(),
                 QStringLiteral("Mahnung an office@berger.atxyz12"));

        // No preview for a PDF.
        const int asked = s.rig.count(kPost, kPreviewPath);
        s.tap(QStringLiteral("dunning-delivery-PDF"));
        QTest::qWait(500);
        QCOMPARE(s.rig.count(kPost, kPreviewPath), asked);
    }

    void createBodyAndKeyRules()
    {
        DunningRig s;
        DunningDialog *dialog = s.open(QSize(1280, 900), dunningCandidate());
        s.typeInto(QStringLiteral("dunning-fee"), QStringLiteral("5"));
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        // The key is made when sending starts, not when the dialog opens or the delivery step is
        // entered.
        QVERIFY(!dialog->idempotencyKey());

        // A dropped answer keeps the key: the repeat carries the same one.
        s.rig.service.onSequence(kPost, kDialogNoticesPath,
                                 {StandInService::dropped(),
                                  StandInService::error(422, QJsonObject{{QStringLiteral("message"),
                                                                          QStringLiteral("Abgelehnt.")}}),
                                  StandInService::error(409), StandInService::json(QJsonObject{}).held()});
        // The four answers are used up one per send: a dropped connection, a refusal with 422, a
        // conflict with 409 and a success that is held back. The first leaves open whether a
        // notice was created, so the key must stay; the refusals settle it, and the next send is a
        // new request.
        s.tap(QStringLiteral("dunning-send"));
        QTRY_COMPARE(s.rig.count(kPost, kDialogNoticesPath), 1);
        QTRY_VERIFY(s.key<DocumentEmailAlert>("dunning-dialog-unknown-outcome"));
        // A lost answer is not reported as an error, because the notice may have been created.
        QVERIFY(!dialog->errorText());
        QCOMPARE(dialog->step(), 1);
        QVERIFY(dialog->idempotencyKey());
        const QString first = *dialog->idempotencyKey();
        // The key names the invoice it belongs to, here 42, in front of the part that changes from
        // request to request.
        QVERIFY(first.startsWith(QStringLiteral("dunning-42-")));
        // The letter survives the failure.
        QCOMPARE(dialog->requestBody().value(QStringLiteral("feeAmount")).toDouble(), 5.0);

        s.tap(QStringLiteral("dunning-send"));
        QTRY_COMPARE(s.rig.count(kPost, kDialogNoticesPath), 2);
        QTRY_VERIFY(!dialog->idempotencyKey()); // 422 drops it
        QTRY_COMPARE(s.key<DocumentEmailAlert>("dunning-dialog-error")->message(),
                     QStringLiteral("Bitte prüfe die markierten Eingaben."));

        s.tap(QStringLiteral("dunning-send"));
        QTRY_COMPARE(s.rig.count(kPost, kDialogNoticesPath), 3);
        // Waiting only for the third request would be too early: the dialog is still busy with the
        // conflict, and an edit has to wait until it is done.
        QTRY_VERIFY(!dialog->isSending());
        // Read from the request the service received, as the dialog may have dropped the key by
        // now.
        const QString third = QString::fromLatin1(
            s.rig.service.requests(kPost, kDialogNoticesPath).at(2).header("Idempotency-Key"));
        // An edit drops the key too.
        s.typeInto(QStringLiteral("dunning-recipient-email"), QStringLiteral("buchhaltung@berger.at"));
        QVERIFY(!dialog->idempotencyKey());

        // Started before the tap, so the time measured below contains the whole wait of the user.
        QElapsedTimer pressed;
        pressed.start();
        s.tap(QStringLiteral("dunning-send"));
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(dialog->isSending());
        // Closing is refused while the notice is created.
        QVERIFY(!s.key<QWidget>("dunning-dialog-close")->isEnabled());
        // The disabled close button covers only one way out. Calling reject() directly shows that
        // the dialog itself refuses to close while it is sending.
        dialog->reject();
        QVERIFY(dialog->isVisible());
        QTest::qWait(200);
        s.rig.service.release();
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, 5000);
        // After a success the dialog stays for a while before it closes: at least 1350 + 1100 ms
        // from the press, less 50 ms of tolerance, so 2400 ms. The held answer accounts for only
        // about 200 ms of that.
        QVERIFY(pressed.elapsed() >= 1350 + 1100 - 50);
        QVERIFY(s.outcome->notice);

        const QList<StandInService::Request> sent = s.rig.service.requests(kPost, kDialogNoticesPath);
        QCOMPARE(sent.size(), 4);
        // The first two requests share a key because the first outcome was unknown. The third must
        // have a new one after the 422, and the fourth after the conflict and the edit.
        QCOMPARE(QString::fromLatin1(sent.at(0).header("Idempotency-Key")), first);
        QCOMPARE(QString::fromLatin1(sent.at(1).header("Idempotency-Key")), first);
        QVERIFY(third != first);
        QVERIFY(QString::fromLatin1(sent.at(3).header("Idempotency-Key")) != third);
        const QJsonObject body = sent.at(3).json().toObject();
        // The whole object is compared, so an additional field fails as well as a missing one. The
        // rate is an explicit null since interest is off, and the deadline goes out as an ISO
        // date, not in the form the field shows.
        const QJsonObject expected{
            {QStringLiteral("invoiceId"), 42},
            {QStringLiteral("invoiceVersion"), 3},
            {QStringLiteral("level"), QStringLiteral("PAYMENT_REMINDER")},
            {QStringLiteral("paymentDeadline"), QStringLiteral("2026-03-24")},
            {QStringLiteral("openAmount"), 1200.5},
            {QStringLiteral("feeAmount"), 5},
            {QStringLiteral("interestEnabled"), false},
            {QStringLiteral("interestRatePercent"), QJsonValue()},
            {QStringLiteral("message"), dunningDefaultMessage(QStringLiteral("PAYMENT_REMINDER"))},
            {QStringLiteral("delivery"), QStringLiteral("EMAIL")},
            {QStringLiteral("recipientEmail"), QStringLiteral("buchhaltung@berger.at")}};
        QCOMPARE(body, expected);
    }

    // A 409 asks the service what changed before it shows the outcome: until it shows it, the dialog
    // still reports sending, offers no way out and no second send, and then it shows the outcome
    // with the letter to send again.
    void conflictStaysSendingUntilItsOutcomeShows()
    {
        DunningRig s;
        DunningDialog *dialog = s.open(QSize(1280, 900), dunningCandidate());
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        s.rig.service.on(kPost, kDialogNoticesPath, StandInService::error(409));
        // The invoice as the service knows it now. Being paid in the meantime is the change that
        // the dialog has to find out and put into words.
        QJsonObject paid = dunningCandidate();
        paid.insert(QStringLiteral("id"), 42);
        paid.insert(QStringLiteral("paymentStatus"), QStringLiteral("PAID"));
        s.rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/invoices/42"),
                         StandInService::json(paid).held());

        s.tap(QStringLiteral("dunning-send"));
        // The held request is the look at the invoice, so at this point the 409 has arrived but
        // its reason is not yet known. That is the moment in which a careless dialog would already
        // call itself finished.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(dialog->isSending());
        QVERIFY(!dialog->errorText());
        QVERIFY(!s.key<DocumentEmailAlert>("dunning-dialog-error"));
        dialog->reject();
        QVERIFY(dialog->isVisible());

        s.rig.service.release();
        QTRY_VERIFY(!dialog->isSending());
        // What it says is on screen the moment it says it is done.
        QVERIFY(dialog->errorText());
        QVERIFY(dialog->errorText()->contains(QStringLiteral("als bezahlt markiert")));
        QVERIFY(s.key<DocumentEmailAlert>("dunning-dialog-error"));
        // Looks at all widgets of that name instead of the first one, so a hidden button cannot
        // stand in for the usable one.
        const QList<QWidget *> sends = s.window->findChildren<QWidget *>(QStringLiteral("dunning-send"));
        QVERIFY(std::any_of(sends.begin(), sends.end(),
                            [](const QWidget *send) { return send->isVisible() && send->isEnabled(); }));
        QCOMPARE(dialog->step(), 1);
        // The dialog offers to send again but does not do so by itself.
        QCOMPARE(s.rig.count(kPost, kDialogNoticesPath), 1);
    }

    // Escape closes the dialog, as its close button does, wherever the keyboard focus is after
    // what a person did in it.
    void escapeCloses_data()
    {
        // The column done names what the user did before pressing Escape; it is not the done flag
        // of the outcome. Each action leaves the keyboard focus somewhere else, and the handset
        // size uses the other frame.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("done");
        QTest::newRow("just opened") << QSize(1280, 900) << QString();
        QTest::newRow("after typing") << QSize(1280, 900) << QStringLiteral("type");
        QTest::newRow("on the letter") << QSize(1280, 900) << QStringLiteral("next");
        QTest::newRow("back from the letter") << QSize(1280, 900) << QStringLiteral("back");
        QTest::newRow("handset, on the letter") << QSize(390, 800) << QStringLiteral("next");
    }

    void escapeCloses()
    {
        QFETCH(QSize, size);
        QFETCH(QString, done);
        DunningRig s;
        DunningDialog *dialog = s.open(size, dunningCandidate());
        QVERIFY(dialog);
        if (done == QLatin1String("type"))
            s.typeInto(QStringLiteral("dunning-fee"), QStringLiteral("5"));
        if (done == QLatin1String("next") || done == QLatin1String("back")) {
            s.tap(QStringLiteral("dunning-next"));
            QTRY_COMPARE(dialog->step(), 1);
        }
        if (done == QLatin1String("back")) {
            s.tap(QStringLiteral("dunning-back"));
            QTRY_COMPARE(dialog->step(), 0);
        }
        // Changing steps can leave events in the queue, so they run before the focus is read.
        // Otherwise the key might go to a widget that is about to lose the focus.
        QCoreApplication::processEvents();
        QWidget *focused = QApplication::focusWidget();
        // Only used in the failure message, to tell which widget swallowed the key.
        const QString focus = focused ? focused->objectName() + QLatin1Char(' ') +
                                            QString::fromLatin1(focused->metaObject()->className())
                                      : QStringLiteral("no focus");
        // Where the key goes: the focused widget, else the window.
        QTest::keyClick(focused ? focused : s.window.get(), Qt::Key_Escape);
        QTRY_VERIFY2(s.outcome->done, qPrintable(focus));
        QVERIFY(!s.outcome->notice);
        // Closing must not send anything, whatever step the dialog was on.
        QCOMPARE(s.rig.count(kPost, kDialogNoticesPath), 0);
    }

    // Closing the letter's preview gives the keyboard back to the dialog under it, and closing
    // the dialog gives it to the page beneath: Escape works at once, without a click first.
    void letterPreviewGivesTheKeyboardBack_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1280, 900);
        QTest::newRow("handset") << QSize(390, 800);
    }

    void letterPreviewGivesTheKeyboardBack()
    {
        QFETCH(QSize, size);
        DunningRig s;
        s.rig.service.on(kPost, QStringLiteral("/api/dunning/preview/pdf"),
                         StandInService::text(QStringLiteral("%PDF-1.4 x"), 200, "application/pdf"));
        DunningDialog *dialog = s.open(size, dunningCandidate());
        QVERIFY(dialog);
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // checks on the focus would fail without this.
        s.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
        // The focus may rest on the widget itself or on something inside it; for handing the
        // keyboard back both are fine.
        const auto holds = [](const QWidget *widget) {
            const QWidget *focus = QApplication::focusWidget();
            return widget && focus && (focus == widget || widget->isAncestorOf(focus));
        };
        // Takes the visible button of that name, or null. The waits below poll it, so it also
        // serves to tell when the preview has opened and when it has gone.
        const auto shown = [&s](const QString &key) -> QAbstractButton * {
            for (auto *button : s.window->findChildren<QAbstractButton *>(key)) {
                if (button->isVisible())
                    return button;
            }
            return nullptr;
        };
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        QAbstractButton *show = nullptr;
        QTRY_VERIFY((show = shown(QStringLiteral("dunning-pdf-preview"))));
        QTest::mouseClick(show, Qt::LeftButton);
        QAbstractButton *close = nullptr;
        QTRY_VERIFY((close = shown(QStringLiteral("dunning-pdf-preview-close"))));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!shown(QStringLiteral("dunning-pdf-preview-close")));

        QTRY_VERIFY(holds(dialog));
        // The key goes to the focused widget, not to the dialog, so it only works if the focus has
        // really come back from the preview.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(!s.outcome->notice);
        QTRY_VERIFY(holds(s.navigator->currentPage()));
    }

    void lostAnswerLocksTheLetterAndRepeatsIt_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection drops after the notice was made
        QTest::addColumn<QString>("then");
        // What the answer said: nothing, the mail gateway's own words, or a gateway's HTML page.
        QTest::addColumn<QString>("said");
        // Three kinds of loss times three things the user may do give nine rows, and three more
        // follow in which the answer has a text. A gateway error counts as a loss because the
        // service behind it may have done the work.
        for (const int status : {0, 502, 504}) {
            for (const char *then : {"nothing", "edit", "reopen"})
                QTest::addRow("%d then %s", status, then) << status << QString::fromLatin1(then) << QString();
        }
        const QString gateway = QStringLiteral("Der Mailserver ist vorübergehend nicht erreichbar.");
        QTest::newRow("502 with words then nothing") << 502 << QStringLiteral("nothing") << gateway;
        QTest::newRow("502 with words then reopen") << 502 << QStringLiteral("reopen") << gateway;
        QTest::newRow("502 page then reopen")
            << 502 << QStringLiteral("reopen")
            << QStringLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>");
    }

    // The service makes the notice and its answer is lost. Whatever the user does next (an
    // edit, closing and pressing "Mahnen" again, nothing), the next send repeats the first
    // request byte for byte and the service holds one notice.
    void lostAnswerLocksTheLetterAndRepeatsIt()
    {
        QFETCH(int, status);
        QFETCH(QString, then);
        QFETCH(QString, said);
        DunningRig s;
        // Counts the requests for each idempotency key. The number of keys stands for the number
        // of notices, so a repeat with the same key adds none.
        auto notices = std::make_shared<QHash<QByteArray, int>>();
        s.rig.service.on(
            kPost, kDialogNoticesPath, [notices, status, said](const StandInService::Request &request) {
                const QByteArray key = request.header("Idempotency-Key");
                // Only the first request with a given key loses its answer. A repeat with that key
                // gets the created notice, while a send with a new key would be lost again and
                // would show up as a second entry.
                const bool first = !notices->contains(key);
                (*notices)[key] += 1;
                if (first && said.startsWith(QLatin1Char('<')))
                    return StandInService::text(said, status, "text/html; charset=utf-8");
                if (first && !said.isEmpty())
                    return StandInService::error(status, QJsonObject{{QStringLiteral("message"), said}});
                if (first)
                    return status == 0 ? StandInService::dropped() : StandInService::error(status);
                return StandInService::json(
                    QJsonObject{{QStringLiteral("id"), 900},
                                {QStringLiteral("level"), QStringLiteral("PAYMENT_REMINDER")},
                                {QStringLiteral("delivery"), QStringLiteral("EMAIL")},
                                {QStringLiteral("recipientEmail"), QStringLiteral("office@berger.at")}},
                    201);
            });
        DunningDialog *dialog = s.open(QSize(1280, 900), dunningCandidate());
        s.typeInto(QStringLiteral("dunning-fee"), QStringLiteral("5"));
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        s.tap(QStringLiteral("dunning-send"));
        QTRY_VERIFY_WITH_TIMEOUT(s.key<DocumentEmailAlert>("dunning-dialog-unknown-outcome"), 5000);
        // No failure: the notice may well exist.
        QVERIFY(!s.key<QWidget>("dunning-dialog-error"));
        // The answer's own words stand before the note; a page of markup is no message.
        const QString note = said.isEmpty() || said.startsWith(QLatin1Char('<'))
                                 ? unknownOutcomeNote()
                                 : said + QLatin1Char(' ') + answeredOutcomeNote();
        QCOMPARE(s.key<DocumentEmailAlert>("dunning-dialog-unknown-outcome")->message(), note);
        // Locked and sending are different states. The letter can no longer be changed, but the
        // dialog is at rest, so it can be closed and the same request can be sent again.
        QVERIFY(dialog->isLocked());
        QVERIFY(!dialog->isSending());
        QVERIFY(!s.key<QWidget>("dunning-delivery-PDF")->isEnabled());
        QVERIFY(s.line("dunning-recipient-email")->isReadOnly() ||
                !s.key<QWidget>("dunning-recipient-email")->isEnabled());
        saveScreenshot(s.window.get(), QStringLiteral("dunning-dialog-unknown-outcome"));

        if (then == QLatin1String("edit")) {
            s.tap(QStringLiteral("dunning-back"));
            QTRY_COMPARE(dialog->step(), 0);
            // Remembers the text as displayed, because the field may have put the typed 5 into
            // another form. The check that follows is that typing changes nothing.
            const QString feeShown = s.line("dunning-fee")->text();
            QVERIFY(feeShown.startsWith(QLatin1Char('5')));
            s.typeInto(QStringLiteral("dunning-fee"), QStringLiteral("9"));
            QCOMPARE(s.line("dunning-fee")->text(), feeShown);
            QVERIFY(!s.key<QComboBox>("dunning-level")->isEnabled());
            QVERIFY(s.key<QTextEdit>("dunning-message")->isReadOnly());
            // Goes past the disabled choice and calls the method itself, so the lock has to hold
            // there and not just in the controls.
            dialog->changeLevel(QStringLiteral("FINAL_DUNNING"));
            QCOMPARE(dialog->level(), QStringLiteral("PAYMENT_REMINDER"));
            s.tap(QStringLiteral("dunning-next"));
            QTRY_COMPARE(dialog->step(), 1);
        } else if (then == QLatin1String("reopen")) {
            s.tap(QStringLiteral("dunning-dialog-close"));
            QTRY_VERIFY(s.outcome->done);
            QVERIFY(!s.outcome->notice);
            // The old dialog has to be gone first, or the search below would find it instead of
            // the new one.
            QTRY_VERIFY(!s.window->findChild<DunningDialog *>());
            // The old outcome is done already; reusing it would end the final wait before anything
            // was sent.
            s.outcome = std::make_shared<DunningOutcome>();
            // Opened by hand rather than through the rig, so the page stays the same. The
            // controller has to be the same as well, because the unanswered request is kept with
            // it and not in the closed dialog.
            openDunning(s.navigator->currentPage(), s.rig.controller.get(), dunningCandidate(), std::nullopt,
                        s.outcome);
            QTRY_VERIFY((dialog = s.window->findChild<DunningDialog *>()));
            // The letter that went out, locked, on the delivery step.
            QVERIFY(dialog->isLocked());
            QCOMPARE(dialog->step(), 1);
            QTRY_VERIFY(s.key<DocumentEmailAlert>("dunning-dialog-unknown-outcome"));
            QCOMPARE(s.key<DocumentEmailAlert>("dunning-dialog-unknown-outcome")->message(), note);
            // The candidate passed in knows no fee, so the 5 can only come from the kept letter.
            QCOMPARE(dialog->requestBody().value(QStringLiteral("feeAmount")).toDouble(), 5.0);
        }
        s.tap(QStringLiteral("dunning-send"));
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, 5000);
        QVERIFY(s.outcome->notice);
        QCOMPARE(s.outcome->notice->value(QStringLiteral("id")).toInt(), 900);

        const QList<StandInService::Request> sent = s.rig.service.requests(kPost, kDialogNoticesPath);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(notices->size(), 1);
        QVERIFY(sent.at(0).header("Idempotency-Key").startsWith("dunning-42-"));
        QCOMPARE(sent.at(1).header("Idempotency-Key"), sent.at(0).header("Idempotency-Key"));
        // Comparing the raw bytes is stricter than comparing the JSON: a repeat that builds the
        // body anew with another order or number format would fail here.
        QCOMPARE(sent.at(1).body, sent.at(0).body);
        QCOMPARE(sent.at(0).json().toObject().value(QStringLiteral("feeAmount")).toDouble(), 5.0);
        // Known now: the next notice for this invoice is a new one.
        QVERIFY(!isDunningNoticeHeld(*s.rig.controller, 42));
        // Once the answer is known, nothing may be left behind for this controller, or a later
        // notice would be taken for a repeat.
        QCOMPARE(keptRequestCount(*s.rig.controller), 0);
    }

    // A reused key the service refuses ends the request: the failure shows, the letter may be
    // changed again, and nothing more goes out on its own.
    void refusedRepeatShowsTheFailure()
    {
        DunningRig s;
        s.rig.service.onSequence(
            kPost, kDialogNoticesPath,
            {StandInService::dropped(),
             StandInService::error(422,
                                   QJsonObject{{QStringLiteral("message"),
                                                QStringLiteral("Dieser Schlüssel gehört zu einer anderen "
                                                               "Anfrage.")}})});
        DunningDialog *dialog = s.open(QSize(1280, 900), dunningCandidate());
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        s.tap(QStringLiteral("dunning-send"));
        // Both conditions are needed before the second tap: the first answer must be known to be
        // lost, and the dialog must be free to send again.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isLocked() && !dialog->isSending(), 5000);
        s.tap(QStringLiteral("dunning-send"));
        QTRY_VERIFY_WITH_TIMEOUT(s.key<DocumentEmailAlert>("dunning-dialog-error"), 5000);
        // A 422 shows the dialog's own text, not the message the service sent along.
        QCOMPARE(s.key<DocumentEmailAlert>("dunning-dialog-error")->message(),
                 QStringLiteral("Bitte prüfe die markierten Eingaben."));
        QVERIFY(!dialog->isLocked());
        QVERIFY(!s.key<QWidget>("dunning-dialog-unknown-outcome"));
        QVERIFY(s.key<QWidget>("dunning-delivery-PDF")->isEnabled());
        // Lets requests that are still running come to an end, so the count of two is final and a
        // third one sent without a tap would be noticed.
        QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
        QCOMPARE(s.rig.count(kPost, kDialogNoticesPath), 2);
        QVERIFY(!s.outcome->done);
    }

    void invalidEmailStopsSendAndPastDeadlineReturnsToLetter()
    {
        DunningRig s;
        DunningDialog *dialog = s.open(QSize(1280, 900), dunningCandidate(QString(), QString()));
        // Without an address in the candidate the delivery starts as PDF, so the test has to
        // switch to e-mail to reach the address field.
        QCOMPARE(dialog->delivery(), QStringLiteral("PDF"));
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        s.tap(QStringLiteral("dunning-delivery-EMAIL"));
        QTRY_VERIFY(s.key<QWidget>("dunning-no-customer-email"));
        s.typeInto(QStringLiteral("dunning-recipient-email"), QStringLiteral("kein-at"));
        s.tap(QStringLiteral("dunning-send"));
        QTRY_COMPARE(s.errorAt(QStringLiteral("dunning-recipient-email")),
                     QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein."));
        QCOMPARE(s.rig.count(kPost, kDialogNoticesPath), 0);
        // The address is checked before a key is made, so a send that is stopped here leaves no
        // trace of a request.
        QVERIFY(!dialog->idempotencyKey());

        // Left open past midnight: the deadline is now in the past.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 25), QTime(0, 5)));
        s.tap(QStringLiteral("dunning-send"));
        // Sending checks the letter again, not only the delivery step. The default deadline of 24
        // March is one day old by now, and the dialog goes back to the field that needs changing
        // although the e-mail address is still wrong too.
        QTRY_COMPARE(dialog->step(), 0);
        QTRY_COMPARE(s.errorAt(QStringLiteral("dunning-deadline")),
                     QStringLiteral("Die Frist darf nicht in der Vergangenheit liegen."));
    }

    void pdfDeliveryClosesAfterAnswerAndOpensFile()
    {
        DunningRig s;
        QStringList opened;
        // Replaces the opening of files with a list, so no viewer starts on the machine. Returning
        // true reports the file as opened.
        setDocumentFileOpenerForTesting([&opened](const QString &path) {
            opened.append(path);
            return true;
        });
        s.rig.service.on(
            kPost, kDialogNoticesPath,
            StandInService::json(QJsonObject{{QStringLiteral("id"), 77},
                                             {QStringLiteral("level"), QStringLiteral("PAYMENT_REMINDER")},
                                             {QStringLiteral("delivery"), QStringLiteral("PDF")}}));
        s.rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/dunning/notices/77/pdf"),
                         StandInService::text(QStringLiteral("%PDF-1.4 x"), 200, "application/pdf"));
        DunningDialog *dialog = s.open(QSize(1280, 900), dunningCandidate(QString(), QString()));
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        QCOMPARE(s.key<QPushButton>("dunning-send")->text(), QStringLiteral("PDF erstellen"));
        s.tap(QStringLiteral("dunning-send"));
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, 3000);
        // With PDF chosen from the start the delivery step has no e-mail to preview, so none is
        // asked for. The file itself is fetched once, by the id from the create answer.
        QCOMPARE(s.rig.count(kPost, kPreviewPath), 0);
        QCOMPARE(s.rig.count(QStringLiteral("GET"), QStringLiteral("/api/dunning/notices/77/pdf")), 1);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().endsWith(QStringLiteral("/Mahnung.pdf")));
        QCOMPARE(dunningCreatedMessage(*s.outcome->notice),
                 QStringLiteral("Zahlungserinnerung als PDF erstellt."));
        // The opener refers to the local list above and is not part of the rig, so it has to be
        // removed before the list goes out of scope.
        setDocumentFileOpenerForTesting({});
    }

    void framesAndScreenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("claim");
        // The sizes lie on both sides of the two limits checked below: 390 is under 600 and fills
        // the window, 760 gets a dialog frame but not the wide layout, and 1280 gets both.
        QTest::newRow("desktop") << QSize(1280, 900) << false;
        QTest::newRow("desktop-claim") << QSize(1280, 900) << true;
        QTest::newRow("tablet") << QSize(760, 900) << false;
        QTest::newRow("handset") << QSize(390, 844) << false;
        QTest::newRow("handset-claim") << QSize(390, 844) << true;
    }

    void framesAndScreenshots()
    {
        QFETCH(QSize, size);
        QFETCH(bool, claim);
        DunningRig s;
        // Passed in all rows, but it only counts when there is no candidate. The invoice rows
        // still show the final dunning that follows from the candidate.
        DunningClaimDraft draft;
        draft.customerName = QStringLiteral("Hausverwaltung Ost");
        draft.claimTitle = QStringLiteral("Mietrückstand März 2026");
        draft.claimDueDate = QStringLiteral("2026-03-01");
        draft.openAmount = 850;
        draft.recipientEmail = QStringLiteral("office@hv-ost.at");
        DunningDialog *dialog =
            s.open(size, claim ? std::nullopt : std::optional(dunningCandidate("FIRST_DUNNING")), draft);
        QCOMPARE(dialog->isDialogFrame(), size.width() >= 600);
        QCOMPARE(dialog->isWide(), size.width() >= 900);
        // The row's tag goes into the file name, so the rows do not overwrite each other's
        // pictures.
        const QString name = QStringLiteral("dunning-dialog-") + QString::fromLatin1(QTest::currentDataTag());
        QTest::qWait(100);
        saveScreenshot(s.window.get(), name + QStringLiteral("-letter"));
        s.tap(QStringLiteral("dunning-next"));
        QTRY_COMPARE(dialog->step(), 1);
        // Both kinds have an e-mail address and so get a preview. Waiting for its text keeps a
        // half-loaded pane out of the picture.
        QTRY_VERIFY(!dialog->preview()->shownText().isEmpty());
        QTest::qWait(100);
        saveScreenshot(s.window.get(), name + QStringLiteral("-delivery"));
        QVERIFY(s.key<QLabel>("dunning-running-summary"));
        // The invoice rows are final dunnings with seven days to pay and end on 21 March; the
        // claim rows are reminders with ten days and end on 24 March.
        QVERIFY(dialog->runningSummary(false).contains(QStringLiteral(" bis 21.03.2026")) ||
                dialog->runningSummary(false).contains(QStringLiteral(" bis 24.03.2026")));
        // The send button names the level together with the delivery, so it tells the two kinds
        // apart as well.
        QCOMPARE(s.key<QPushButton>("dunning-send")->text(), claim
                                                                 ? QStringLiteral("Zahlungserinnerung senden")
                                                                 : QStringLiteral("Letzte Mahnung senden"));
    }
};

QTEST_MAIN(DunningDialogTest)
#include "tst_dunning_dialog.moc"

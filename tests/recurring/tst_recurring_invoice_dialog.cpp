#include "core/clock.h"
#include "core/keyed_request.h"
#include "kit/app_choice_card.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/document_email_alert.h"
#include "kit/sheet_choice_chip.h"
#include "kit/text_label.h"
#include "recurring/recurring_invoice_dialog.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kPost = QStringLiteral("POST");
const QString kPut = QStringLiteral("PUT");
const QString kSeriesPath = QStringLiteral("/api/recurring-invoices");

// An invoice that is already numbered, finalized and paid, so a test can see which of these the
// dialog resets for the series. The spaces around the customer name are deliberate: the title and
// the prefilled name drop them, while the posted template keeps them. An empty e-mail is passed to
// test the refusal to send.
QJsonObject invoiceTemplate(const QString &email = QStringLiteral("office@muster.at"))
{
    return {{"companyId", 1},
            {"customerName", " Muster GmbH "},
            {"customerEmail", email},
            {"invoiceNumber", "RE-2026-0007"},
            {"status", "FINALIZED"},
            {"paymentStatus", "PAID"},
            {"invoiceDate", "2026-03-10"},
            {"currency", "EUR"},
            {"grossAmount", 120},
            {"lines", QJsonArray{QJsonObject{
                          {"description", "Wartung {monat}"}, {"quantity", 1}, {"unitPrice", 100}}}}};
}

// A paused series that runs every three weeks, a rhythm the dialog opens as a custom one. Its
// empty end date goes back to the service as null, and its version goes along with the change.
QJsonObject storedSeries()
{
    return {{"id", 9},
            {"companyId", 1},
            {"name", "Wartung Musterhaus"},
            {"interval", "WEEKLY"},
            {"intervalCount", 3},
            {"startDate", "2026-01-05"},
            {"endDate", ""},
            {"nextRunDate", "2026-03-30"},
            {"mode", "SEND"},
            {"active", false},
            {"version", 5},
            {"generatedInvoiceCount", 4}};
}

struct DialogOutcome
{
    // Needed because an empty series can mean either that the dialog is still open or that it
    // closed without a result.
    bool done = false;
    std::optional<QJsonObject> series;
};

// Existing series, template and outcome are taken by value, so they survive the wait for the
// dialog. The context and the controller are not copied and must outlive it.
QCoro::Task<void> openDialog(QWidget *context, AppController &controller, std::optional<QJsonObject> existing,
                             QJsonObject templ, std::shared_ptr<DialogOutcome> outcome)
{
    // Every opening passes the same creation name. The tests that close and reopen the dialog
    // expect the second one to repeat the first one's unanswered create.
    outcome->series = co_await openRecurringInvoiceDialog(
        context, controller, std::move(existing), std::move(templ), keptSeriesCreationName(7, QString()));
    outcome->done = true;
}

// Types through key events, because setText() would not raise textEdited as a user's typing does.
// With an empty text the Backspace alone clears the field.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

struct RecurringDialogRig : ShellWindowRig
{
    explicit RecurringDialogRig(QSize size = QSize(1280, 860))
    {
        // This one company has the id 1, which the dialog falls back to when a template names no
        // company.
        rig.serveCompanies({company(1, QStringLiteral("Tischlerei Holz"))});
        rig.signIn();
        showPage(new QWidget, size);
    }

    // Opens the dialog and remembers it for the lookups below, which need a dialog that was found.
    // To open a second one, wait until the first is gone and set a new outcome, or the old results
    // are taken for the new ones.
    RecurringInvoiceDialog *open(std::optional<QJsonObject> existing = std::nullopt,
                                 QJsonObject templ = invoiceTemplate())
    {
        openDialog(window.get(), *rig.controller, std::move(existing), std::move(templ), outcome);
        // The coroutine runs up to its first wait inside the call above, so the dialog can be
        // looked for straight away. The short wait after it lets the layout settle.
        auto *found = window->findChild<RecurringInvoiceDialog *>();
        if (found)
            QTest::qWait(20);
        dialog = found;
        return found;
    }

    // The shown control with the name; replaced parts linger hidden until they are deleted.
    template <typename T = QWidget> T *part(const QString &name) const
    {
        const QList<T *> found = dialog->findChildren<T *>(name);
        for (T *widget : found)
            if (widget->isVisible())
                return widget;
        // With no visible match the first hidden one is returned, so that a test can check that a
        // control is hidden. Null means there is none with that name.
        return found.isEmpty() ? nullptr : found.first();
    }
    QLineEdit *line(const QString &name) const { return part(name)->findChild<QLineEdit *>(); }
    // Unwraps a date field to the text field inside it, so text and error are read the same way
    // for both kinds. The result is null for any other control.
    AppTextField *field(const QString &name) const
    {
        QWidget *found = part(name);
        if (auto *date = qobject_cast<AustrianDateField *>(found))
            return date->field();
        return qobject_cast<AppTextField *>(found);
    }
    void press(const QString &name) const
    {
        QWidget *target = part(name);
        // A failed check here leaves only this helper. The test is marked as failed but goes on
        // with its next line.
        QVERIFY2(target && target->isVisible() && target->isEnabled(), qPrintable(name));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
    // Looks only at visible ones, since a confirmation that is closing may still be a child of the
    // window.
    ConfirmDialog *confirm() const
    {
        for (ConfirmDialog *candidate : window->findChildren<ConfirmDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    // The note for an unknown outcome is a separate part from the error below, so a test can tell
    // a lost answer from a failure.
    DocumentEmailAlert *note() const
    {
        auto *alert = part<DocumentEmailAlert>(QStringLiteral("recurring-unknown-outcome"));
        return alert && alert->isVisible() ? alert : nullptr;
    }
    // Empty when no error is shown, so the tests can use it both as a check and as the text.
    QString error() const
    {
        auto *alert = part<DocumentEmailAlert>(QStringLiteral("recurring-error"));
        return alert && alert->isVisible() ? alert->message() : QString();
    }

    // Shared with the coroutine, which may finish later. A test that opens the dialog twice
    // replaces it in between.
    std::shared_ptr<DialogOutcome> outcome = std::make_shared<DialogOutcome>();
    RecurringInvoiceDialog *dialog = nullptr;
};

} // namespace

class RecurringInvoiceDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook();
        // Set once before all tests, so the default start date and "today" in the preview do not
        // change with the day of the run.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }

    void validators_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // The start date that an end date is checked against; the other validators ignore it. An
        // empty message in the last column means the text is valid.
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("message");
        QTest::newRow("name blank") << "name"
                                    << "   "
                                    << ""
                                    << "Bitte gib eine Bezeichnung ein.";
        QTest::newRow("name 121") << "name" << QString(121, QLatin1Char('x')) << ""
                                  << "Maximal 120 Zeichen.";
        QTest::newRow("name 120") << "name" << QString(120, QLatin1Char('x')) << ""
                                  << "";
        QTest::newRow("count letters") << "count"
                                       << "ab"
                                       << ""
                                       << "Mindestens 1.";
        QTest::newRow("count 0") << "count"
                                 << "0"
                                 << ""
                                 << "Mindestens 1.";
        // The spaces are ignored, and 120 is the highest count allowed; the next row goes one over
        // it.
        QTest::newRow("count 120") << "count"
                                   << " 120 "
                                   << ""
                                   << "";
        QTest::newRow("count 121") << "count"
                                   << "121"
                                   << ""
                                   << "Maximal 120.";
        QTest::newRow("end empty") << "end"
                                   << " "
                                   << "01.02.2026"
                                   << "";
        QTest::newRow("end impossible") << "end"
                                        << "31.02.2026"
                                        << "01.02.2026"
                                        << "Bitte gib ein gültiges Datum ein.";
        QTest::newRow("end before start") << "end"
                                          << "31.01.2026"
                                          << "01.02.2026"
                                          << "Das Enddatum muss am oder nach dem Startdatum liegen.";
        QTest::newRow("end same day") << "end"
                                      << "01.02.2026"
                                      << "01.02.2026"
                                      << "";
        // With an unreadable start there is nothing to compare, so the end date itself gets no
        // error.
        QTest::newRow("end, start unreadable") << "end"
                                               << "01.01.2026"
                                               << "xx"
                                               << "";
    }

    void validators()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, other);
        QFETCH(QString, message);
        std::optional<QString> result;
        if (field == QLatin1String("name"))
            result = recurringNameError(text);
        else if (field == QLatin1String("count"))
            result = recurringCountError(text);
        else
            result = recurringEndDateError(text, other);
        // A validator returns an empty optional for valid text, which is compared as an empty
        // message here.
        QCOMPARE(result.value_or(QString()), message);
    }

    // A new series from an invoice: the prefilled form, then the exact create request.
    void newSeriesPostsTheSeriesWithItsTemplate()
    {
        RecurringDialogRig s;
        s.rig.service.on(kPost, kSeriesPath,
                         StandInService::json(QJsonObject{{"id", 41}, {"name", "x"}}, 201));
        RecurringInvoiceDialog *dialog = s.open();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Serie einrichten"));
        QCOMPARE(dialog->subtitle(), QStringLiteral("Vorlage: Muster GmbH · € 120,00"));
        QCOMPARE(s.field("recurring-name")->text(), QStringLiteral("Rechnung für Muster GmbH"));
        QVERIFY(s.part<SheetChoiceChip>("recurring-rhythm-MONTHLY-1")->isChosen());
        QVERIFY(!s.part("recurring-count")->isVisible());
        QCOMPARE(s.field("recurring-start")->text(), QStringLiteral("10.03.2026"));
        QCOMPARE(s.field("recurring-end")->text(), QString());
        QVERIFY(s.part<AppChoiceCard>("recurring-mode-DRAFT")->isChosen());
        // Three dates are previewed, one month apart from the start on 10 March. Without an end
        // date the hint says that the series goes on.
        QCOMPARE(dialog->scheduleDates(), (QStringList{"2026-03-10", "2026-04-10", "2026-05-10"}));
        QCOMPARE(dialog->previewHints(), QStringList{"Danach weiter monatlich."});
        saveScreenshot(s.window.get(), QStringLiteral("recurring-dialog-desktop"));

        s.press(QStringLiteral("recurring-save"));
        QTRY_VERIFY(s.outcome->done);
        // The result is the service's answer with its id 41, not the content of the form.
        QCOMPARE(s.outcome->series->value("id").toInt(), 41);
        QCOMPARE(s.rig.count(kPost, kSeriesPath), 1);
        const StandInService::Request sent = s.rig.service.requests(kPost, kSeriesPath).first();
        QVERIFY(sent.header("Idempotency-Key").startsWith("recurring-create-"));
        // Only these three values differ from the source invoice: the number is cleared, and the
        // status and payment status go back to those of a fresh draft. Everything else must be
        // sent as it was.
        QJsonObject expectedTemplate = invoiceTemplate();
        expectedTemplate.insert("invoiceNumber", QJsonValue::Null);
        expectedTemplate.insert("status", "DRAFT");
        expectedTemplate.insert("paymentStatus", "OPEN");
        // The whole body is compared, so an additional or missing field fails too. The empty end
        // date is sent as null and not as an empty text.
        QCOMPARE(sent.json().toObject(), (QJsonObject{{"name", "Rechnung für Muster GmbH"},
                                                      {"interval", "MONTHLY"},
                                                      {"intervalCount", 1},
                                                      {"startDate", "2026-03-10"},
                                                      {"endDate", QJsonValue::Null},
                                                      {"mode", "DRAFT"},
                                                      {"active", true},
                                                      {"companyId", 1},
                                                      {"template", expectedTemplate}}));
    }

    // A paused existing series: its custom rhythm opens as typed, saving "SEND" asks nothing
    // and keeps it paused, and the change goes out as a PUT with its version.
    void existingSeriesPutsTheChange()
    {
        RecurringDialogRig s;
        s.rig.service.on(kPut, kSeriesPath + QStringLiteral("/9"), StandInService::json(storedSeries()));
        QJsonObject templ = invoiceTemplate();
        // Taken out so that the request has to use the selected company.
        templ.remove("companyId");
        RecurringInvoiceDialog *dialog = s.open(storedSeries(), templ);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Serie bearbeiten"));
        QVERIFY(s.part<SheetChoiceChip>("recurring-rhythm-CUSTOM")->isChosen());
        QCOMPARE(s.field("recurring-count")->text(), QStringLiteral("3"));
        QCOMPARE(s.part("recurring-unit")->findChild<QComboBox *>()->currentText(), QStringLiteral("Wochen"));
        QVERIFY(s.part<AppChoiceCard>("recurring-mode-SEND")->isChosen());
        // Produced invoices, unchanged schedule: previewed from the next run.
        QCOMPARE(dialog->scheduleDates().first(), QStringLiteral("2026-03-30"));

        // A preset and back keeps the count and unit last entered.
        s.press(QStringLiteral("recurring-rhythm-MONTHLY-6"));
        QCOMPARE(dialog->interval(), QStringLiteral("MONTHLY"));
        QCOMPARE(dialog->intervalCount(), 6);
        s.press(QStringLiteral("recurring-rhythm-CUSTOM"));
        QCOMPARE(dialog->intervalCount(), 3);
        QCOMPARE(dialog->interval(), QStringLiteral("WEEKLY"));
        // A changed schedule previews from today.
        retype(s.line(QStringLiteral("recurring-count")), QStringLiteral("2"));
        // Every two weeks from 5 January gives 19 January, 2 and 16 February, 2, 16 and 30 March.
        // The first of these not before today, 10 March, is 16 March.
        QCOMPARE(dialog->scheduleDates().first(), QStringLiteral("2026-03-16"));
        QCOMPARE(dialog->scheduleDates().at(1), QStringLiteral("2026-03-30"));
        retype(s.line(QStringLiteral("recurring-name")), QStringLiteral("Wartung neu"));

        s.press(QStringLiteral("recurring-save"));
        QTRY_VERIFY(s.outcome->done);
        // The series is paused, so nothing would be sent out now and no confirmation is asked for.
        QVERIFY(!s.confirm());
        QCOMPARE(s.rig.count(kPut, kSeriesPath + QStringLiteral("/9")), 1);
        const QJsonObject body =
            s.rig.service.requests(kPut, kSeriesPath + QStringLiteral("/9")).first().json().toObject();
        QCOMPARE(body.value("name").toString(), QStringLiteral("Wartung neu"));
        QCOMPARE(body.value("interval").toString(), QStringLiteral("WEEKLY"));
        QCOMPARE(body.value("intervalCount").toInt(), 2);
        // The stored start is kept, although the preview begins at a later date.
        QCOMPARE(body.value("startDate").toString(), QStringLiteral("2026-01-05"));
        QCOMPARE(body.value("endDate"), QJsonValue(QJsonValue::Null));
        QCOMPARE(body.value("mode").toString(), QStringLiteral("SEND"));
        QCOMPARE(body.value("active"), QJsonValue(false));
        QCOMPARE(body.value("version"), QJsonValue(5));
        // The template has no company: the selected one.
        QCOMPARE(body.value("companyId"), QJsonValue(1));
        // A change carries no key: the version in its body is what lets the service refuse an
        // outdated one.
        QVERIFY(s.rig.service.requests(kPut, kSeriesPath + QStringLiteral("/9"))
                    .first()
                    .header("Idempotency-Key")
                    .isEmpty());
    }

    // A customer name of 200 characters: the prefill is cut to 120.
    void longNamePrefillIsCut()
    {
        RecurringDialogRig s;
        QJsonObject templ = invoiceTemplate();
        templ.insert("customerName", QString(200, QLatin1Char('M')));
        s.open(std::nullopt, templ);
        // "Rechnung für " takes 13 characters, so 107 of the 200 letters are left within the 120.
        QCOMPARE(s.field("recurring-name")->text(),
                 (QStringLiteral("Rechnung für ") + QString(200, 'M')).left(120));
        QVERIFY(s.field("recurring-name")->shownError().isEmpty());
    }

    // Nothing is checked before the first save; after it every change is checked again.
    void validatorsShowAfterTheFirstSave()
    {
        RecurringDialogRig s;
        RecurringInvoiceDialog *dialog = s.open();
        retype(s.line(QStringLiteral("recurring-name")), QString());
        s.press(QStringLiteral("recurring-rhythm-CUSTOM"));
        retype(s.line(QStringLiteral("recurring-count")), QStringLiteral("0"));
        // 1 March lies before the prefilled start on 10 March, so three fields are wrong at once
        // and none of them says so yet.
        retype(s.line(QStringLiteral("recurring-end")), QStringLiteral("01.03.2026"));
        QVERIFY(s.field("recurring-name")->shownError().isEmpty());
        QVERIFY(s.field("recurring-count")->shownError().isEmpty());
        QVERIFY(s.field("recurring-end")->shownError().isEmpty());
        // The preview does not wait for the save: a count of 0 and an end before the start leave
        // it without dates right away.
        QVERIFY(dialog->scheduleDates().isEmpty());
        QCOMPARE(dialog->previewHints().first(),
                 QStringLiteral("Termine erscheinen nach Eingabe von Startdatum und Wiederholung."));

        s.press(QStringLiteral("recurring-save"));
        QCOMPARE(s.field("recurring-name")->shownError(), QStringLiteral("Bitte gib eine Bezeichnung ein."));
        QCOMPARE(s.field("recurring-count")->shownError(), QStringLiteral("Mindestens 1."));
        QCOMPARE(s.field("recurring-end")->shownError(),
                 QStringLiteral("Das Enddatum muss am oder nach dem Startdatum liegen."));
        // All three errors are shown together, and nothing is sent while one of them stands.
        QCOMPARE(s.rig.count(kPost, kSeriesPath), 0);

        // Moving the start fixes the end date's message at once; 121 says its limit and still previews.
        retype(s.line(QStringLiteral("recurring-start")), QStringLiteral("01.03.2026"));
        // The start now equals the end, which is allowed, and the end's error goes although only
        // the start was touched.
        QVERIFY(s.field("recurring-end")->shownError().isEmpty());
        retype(s.line(QStringLiteral("recurring-count")), QStringLiteral("121"));
        QCOMPARE(s.field("recurring-count")->shownError(), QStringLiteral("Maximal 120."));
        // The end falls on the start, so the first date is also the last. That is why a count over
        // the limit still previews, and why no hint about further dates follows.
        QCOMPARE(dialog->scheduleDates(), QStringList{"2026-03-01"});
        QCOMPARE(dialog->previewHints(), QStringList());
        QVERIFY(!s.outcome->done);
    }

    // The preview's dates and hints follow the input.
    void previewFollowsTheInput_data()
    {
        QTest::addColumn<QString>("rhythm");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QStringList>("hints");
        // Each date is counted from the start and not from the date before it: after 28 February
        // comes 31 March, where going on from the 28th would give 28 March.
        QTest::newRow("month end") << "MONTHLY-1"
                                   << "31.01.2026"
                                   << "" << QStringList{"2026-01-31", "2026-02-28", "2026-03-31"}
                                   << QStringList{"Danach weiter monatlich.",
                                                  "In Monaten ohne den 31. gilt der letzte Tag des Monats."};
        QTest::newRow("weekly, no month-end hint")
            << "WEEKLY-1"
            << "31.01.2026"
            << "" << QStringList{"2026-01-31", "2026-02-07", "2026-02-14"}
            << QStringList{"Danach weiter wöchentlich."};
        // The end date itself still counts, so one date remains, and no hint says that the series
        // goes on.
        QTest::newRow("end equals start") << "MONTHLY-1"
                                          << "10.03.2026"
                                          << "10.03.2026" << QStringList{"2026-03-10"} << QStringList();
        QTest::newRow("end before start")
            << "MONTHLY-1"
            << "10.03.2026"
            << "09.03.2026" << QStringList()
            << QStringList{"Termine erscheinen nach Eingabe von Startdatum und Wiederholung."};
    }

    void previewFollowsTheInput()
    {
        QFETCH(QString, rhythm);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, dates);
        QFETCH(QStringList, hints);
        RecurringDialogRig s;
        RecurringInvoiceDialog *dialog = s.open();
        s.press(QStringLiteral("recurring-rhythm-") + rhythm);
        // The January starts lie before today. A new series is previewed from its start even then,
        // unlike a changed series that already has invoices.
        retype(s.line(QStringLiteral("recurring-start")), start);
        retype(s.line(QStringLiteral("recurring-end")), end);
        QCOMPARE(dialog->scheduleDates(), dates);
        QCOMPARE(dialog->previewHints(), hints);
        QTRY_VERIFY(s.part(QStringLiteral("recurring-schedule-preview")) &&
                    s.part(QStringLiteral("recurring-schedule-preview"))->isVisible());
        // Counts the entries drawn inside the visible preview, so the picture is checked against
        // the dates and not only the dates themselves.
        QCOMPARE(s.part(QStringLiteral("recurring-schedule-preview"))
                     ->findChildren<QWidget *>(QStringLiteral("recurring-preview-date"))
                     .size(),
                 dates.size());
    }

    // A create whose answer was lost is repeated with its key and first body, so the service
    // makes one series; an edit made meanwhile follows as a change of that series.
    void lostCreateAnswerIsRetriedUnderItsKey_data()
    {
        // The three flags combine freely: a changed name, a dialog closed and opened again, and an
        // invoice corrected before the second opening. Each row still expects two posts under one
        // key.
        QTest::addColumn<bool>("editInBetween");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<bool>("invoiceCorrected");
        QTest::newRow("retried as it was") << false << false << false;
        QTest::newRow("edited before the retry") << true << false << false;
        QTest::newRow("closed and opened again") << false << true << false;
        QTest::newRow("opened again and edited") << true << true << false;
        // The same invoice, corrected in its editor: still its one series, then corrected.
        QTest::newRow("invoice corrected, opened again") << false << true << true;
    }

    void lostCreateAnswerIsRetriedUnderItsKey()
    {
        QFETCH(bool, editInBetween);
        QFETCH(bool, reopen);
        QFETCH(bool, invoiceCorrected);
        RecurringDialogRig s;
        QJsonObject corrected = invoiceTemplate();
        corrected.insert("grossAmount", 240);
        corrected.insert(
            "lines",
            QJsonArray{QJsonObject{{"description", "Wartung {monat}"}, {"quantity", 2}, {"unitPrice", 100}}});
        // Collects the keys the service has seen. A size of 1 after two posts shows that the
        // second attempt used the first one's key.
        QSet<QByteArray> created;
        int answers = 0;
        s.rig.service.on(kPost, kSeriesPath, [&](const StandInService::Request &request) {
            const bool fresh = !created.contains(request.header("Idempotency-Key"));
            created.insert(request.header("Idempotency-Key"));
            Q_UNUSED(fresh);
            // Only the first post loses its answer; every later one is told that series 41 exists
            // in version 1.
            if (++answers == 1)
                return StandInService::dropped();
            return StandInService::json(
                QJsonObject{{"id", 41}, {"version", 1}, {"name", "Rechnung für Muster GmbH"}}, 201);
        });
        s.rig.service.on(
            kPut, kSeriesPath + QStringLiteral("/41"),
            StandInService::json(QJsonObject{{"id", 41}, {"version", 2}, {"name", "Neu benannt"}}));
        RecurringInvoiceDialog *dialog = s.open();
        s.press(QStringLiteral("recurring-save"));
        // The series may exist: a note, no failure.
        QTRY_VERIFY(s.note());
        QCOMPARE(s.note()->message(), unknownOutcomeNote());
        QVERIFY(s.error().isEmpty());
        // The dialog must be usable again, since saving once more is how the user finds out what
        // happened.
        QVERIFY(!dialog->isSaving());
        QVERIFY(s.part<QPushButton>("recurring-save")->isEnabled());
        if (reopen) {
            s.press(QStringLiteral("recurring-cancel"));
            QTRY_VERIFY(s.outcome->done);
            // At this point nobody knows whether the series exists, so closing hands back nothing.
            QVERIFY(!s.outcome->series);
            // open() takes the first dialog it finds in the window, so the closed one has to be
            // gone before the next is opened.
            QTRY_VERIFY(!s.window->findChild<RecurringInvoiceDialog *>());
            // The old outcome is already done and would end the later wait at once.
            s.outcome = std::make_shared<DialogOutcome>();
            dialog = s.open(std::nullopt, invoiceCorrected ? corrected : invoiceTemplate());
            QVERIFY(dialog);
        }
        if (editInBetween)
            retype(s.line(QStringLiteral("recurring-name")), QStringLiteral("Neu benannt"));
        s.press(QStringLiteral("recurring-save"));
        QTRY_VERIFY(s.outcome->done);

        const QList<StandInService::Request> posts = s.rig.service.requests(kPost, kSeriesPath);
        QCOMPARE(posts.size(), 2);
        QCOMPARE(created.size(), 1);
        // The retry repeats the first body byte for byte, even after an edit. The edit is left for
        // the change request that follows.
        QCOMPARE(posts.at(1).body, posts.at(0).body);
        // An edited name or a corrected invoice leads to exactly one change request, and an
        // untouched retry to none.
        const bool changed = editInBetween || invoiceCorrected;
        QCOMPARE(s.rig.count(kPut, kSeriesPath + QStringLiteral("/41")), changed ? 1 : 0);
        if (invoiceCorrected) {
            const QJsonObject change =
                s.rig.service.requests(kPut, kSeriesPath + QStringLiteral("/41")).first().json().toObject();
            QCOMPARE(change.value("template").toObject().value("grossAmount").toInt(), 240);
            // The version comes from the answer to the repeated create, so the change can go out
            // without loading the series first.
            QCOMPARE(change.value("version"), QJsonValue(1));
        } else if (editInBetween) {
            const QJsonObject change =
                s.rig.service.requests(kPut, kSeriesPath + QStringLiteral("/41")).first().json().toObject();
            QCOMPARE(change.value("name").toString(), QStringLiteral("Neu benannt"));
            QCOMPARE(change.value("version"), QJsonValue(1));
            // After a change the caller gets the answer to the change, not the one to the create.
            QCOMPARE(s.outcome->series->value("name").toString(), QStringLiteral("Neu benannt"));
        } else {
            QCOMPARE(s.outcome->series->value("id").toInt(), 41);
        }
    }

    // The series exists once the repeated create answered, even when the edit after it fails:
    // the dialog then edits that series, and leaving it hands the series to the caller.
    void failedEditAfterRecoveredCreateKeepsTheSeries()
    {
        RecurringDialogRig s;
        // The first post gets no answer and the second succeeds, while the change that follows
        // fails with a server error.
        s.rig.service.onSequence(
            kPost, kSeriesPath,
            {StandInService::dropped(), StandInService::json(QJsonObject{{"id", 41}, {"version", 1}}, 201)});
        s.rig.service.on(kPut, kSeriesPath + QStringLiteral("/41"), StandInService::error(500));
        RecurringInvoiceDialog *dialog = s.open();
        s.press(QStringLiteral("recurring-save"));
        QTRY_VERIFY(s.note());
        retype(s.line(QStringLiteral("recurring-name")), QStringLiteral("Neu benannt"));
        s.press(QStringLiteral("recurring-save"));
        QTRY_COMPARE(s.rig.count(kPut, kSeriesPath + QStringLiteral("/41")), 1);
        QTRY_VERIFY(!dialog->isSaving());
        // The notice is shown with the dialog's next layout pass.
        QTRY_VERIFY(!s.error().isEmpty());
        // The dialog has switched from setting up to editing, because the series is known to exist
        // now. The typed name is still there for another try.
        QCOMPARE(dialog->title(), QStringLiteral("Serie bearbeiten"));
        QCOMPARE(s.field("recurring-name")->text(), QStringLiteral("Neu benannt"));
        s.press(QStringLiteral("recurring-cancel"));
        QTRY_VERIFY(s.outcome->done);
        // Cancelling hands over the series this time, unlike cancelling after a lost answer,
        // because its existence is certain.
        QCOMPARE(s.outcome->series->value("id").toInt(), 41);
        QCOMPARE(s.rig.count(kPost, kSeriesPath), 2);
    }

    // A refused create is no lost answer: the next attempt is a new request with a new key.
    void refusedCreateTakesANewKey()
    {
        RecurringDialogRig s;
        // A 400 is a clear answer that no series was made, so the kept key would serve no purpose.
        s.rig.service.onSequence(kPost, kSeriesPath,
                                 {StandInService::error(400, QJsonObject{{"message", "Ungültige Angaben."}}),
                                  StandInService::json(QJsonObject{{"id", 41}}, 201)});
        s.open();
        s.press(QStringLiteral("recurring-save"));
        QTRY_VERIFY(!s.error().isEmpty());
        s.press(QStringLiteral("recurring-save"));
        QTRY_VERIFY(s.outcome->done);
        const QList<StandInService::Request> posts = s.rig.service.requests(kPost, kSeriesPath);
        QCOMPARE(posts.size(), 2);
        QVERIFY(posts.at(0).header("Idempotency-Key") != posts.at(1).header("Idempotency-Key"));
    }

    // A stale version: the conflict text on top, the dialog open, every input kept.
    void conflictKeepsTheInput()
    {
        RecurringDialogRig s;
        // The service's own message is not what is shown: the dialog puts a fixed text in its
        // place.
        s.rig.service.on(kPut, kSeriesPath + QStringLiteral("/9"),
                         StandInService::error(409, QJsonObject{{"message", "Veraltet."}}));
        RecurringInvoiceDialog *dialog = s.open(storedSeries());
        retype(s.line(QStringLiteral("recurring-name")), QStringLiteral("Wartung 2026"));
        s.press(QStringLiteral("recurring-mode-DRAFT"));
        s.press(QStringLiteral("recurring-save"));
        QTRY_VERIFY(!s.error().isEmpty());
        QCOMPARE(s.error(), QStringLiteral("Der Server enthält bereits einen neueren Stand."));
        QVERIFY(!s.outcome->done);
        QCOMPARE(s.field("recurring-name")->text(), QStringLiteral("Wartung 2026"));
        QCOMPARE(dialog->mode(), QStringLiteral("DRAFT"));
        QCOMPARE(s.field("recurring-count")->text(), QStringLiteral("3"));
        QVERIFY(s.part<QPushButton>("recurring-save")->isEnabled());
        // A conflict is not repeated by itself; saving again is left to the user.
        QCOMPARE(s.rig.count(kPut, kSeriesPath + QStringLiteral("/9")), 1);
    }

    // "Sofort versenden": refused without a template e-mail; else a confirmation that names the
    // catching up when the start lies in the past; cancelling it changes nothing.
    void sendingNeedsAnEmailAndAConfirmation()
    {
        RecurringDialogRig s;
        s.open(std::nullopt, invoiceTemplate(QString()));
        auto *send = s.part<AppChoiceCard>("recurring-mode-SEND");
        QVERIFY(send->subtitleLabel()->text().contains(QStringLiteral("per E-Mail an den Kunden gesendet")));
        s.press(QStringLiteral("recurring-mode-SEND"));
        // Choosing to send is accepted at first, and the missing address is reported only by the
        // save.
        QVERIFY(!s.part("recurring-mode-error")->isVisible());
        s.press(QStringLiteral("recurring-save"));
        QTRY_VERIFY(s.part("recurring-mode-error")->isVisible());
        QCOMPARE(s.part<TextLabel>("recurring-mode-error")->text(),
                 QStringLiteral("Für den automatischen Versand ist eine Kunden-E-Mail erforderlich."));
        QVERIFY(!s.confirm());
        // The check comes before both the confirmation and the request, so neither of them
        // happens.
        QCOMPARE(s.rig.count(kPost, kSeriesPath), 0);
        s.press(QStringLiteral("recurring-dialog-close"));
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(!s.outcome->series);

        // A second rig with its own window and service, so that the counts below start from zero.
        RecurringDialogRig t;
        t.rig.service.on(kPost, kSeriesPath, StandInService::json(QJsonObject{{"id", 41}}, 201));
        t.open();
        // 1 February lies before today, 10 March, so dates are already due and the confirmation
        // must mention that they are caught up on.
        retype(t.line(QStringLiteral("recurring-start")), QStringLiteral("01.02.2026"));
        t.press(QStringLiteral("recurring-mode-SEND"));
        t.press(QStringLiteral("recurring-save"));
        ConfirmDialog *confirm = nullptr;
        // The assignment inside the condition is repeated until a confirmation is visible, and
        // leaves its pointer for the lines below.
        QTRY_VERIFY((confirm = t.confirm()));
        QCOMPARE(confirm->messageLabel()->text(),
                 QStringLiteral(
                     "Rechnungen werden zu den festgelegten Terminen automatisch finalisiert und an "
                     "office@muster.at versendet. Bereits fällige Termine werden nachgeholt und ebenfalls "
                     "versendet. Bereits versendete Rechnungen können nicht zurückgeholt werden."));
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!t.confirm());
        // Leaves time for a request that should not be sent, so the count of 0 below means
        // something.
        QTest::qWait(100);
        QVERIFY(!t.dialog->isSaving());
        QVERIFY(t.error().isEmpty());
        QCOMPARE(t.rig.count(kPost, kSeriesPath), 0);
        // After a cancelled confirmation the save starts over and asks again, so the earlier
        // answer is not remembered.
        t.press(QStringLiteral("recurring-save"));
        QTRY_VERIFY((confirm = t.confirm()));
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(t.outcome->done);
        QCOMPARE(
            t.rig.service.requests(kPost, kSeriesPath).first().json().toObject().value("mode").toString(),
            QStringLiteral("SEND"));
    }

    // Below 600 pixels the dialog fills the window with the flow header and bottom bar.
    void handsetFillsTheWindow()
    {
        // 390 pixels wide, which is below the limit for the full-screen form.
        RecurringDialogRig s(QSize(390, 844));
        RecurringInvoiceDialog *dialog = s.open(storedSeries());
        QVERIFY(dialog->isFullScreen());
        // The width follows with a layout pass, so it is awaited.
        QTRY_COMPARE(dialog->width(), s.window->width());
        saveScreenshot(s.window.get(), QStringLiteral("recurring-dialog-handset"));
        s.press(QStringLiteral("recurring-rhythm-WEEKLY-2"));
        saveScreenshot(s.window.get(), QStringLiteral("recurring-dialog-handset-preset"));
        // Escape closes the full-screen form as well, and the chosen preset is given up without a
        // result.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(s.outcome->done);
        QVERIFY(!s.outcome->series);
    }
};

QTEST_MAIN(RecurringInvoiceDialogTest)
#include "tst_recurring_invoice_dialog.moc"

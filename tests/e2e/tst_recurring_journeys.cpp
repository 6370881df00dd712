/*
 * Drives the client through the life of one recurring invoice: an invoice is typed in the editor,
 * saved as a monthly series, found again in the list, paused, resumed and followed to the invoice
 * it wrote. Widgets are reached by key through JourneyRig, and what the pages show is compared
 * with the records in the demo service's store. The journey runs once per pinned instant, each
 * time with a new rig. Its steps build on each other: the id read from the detail page after
 * saving is the one all later store checks use.
 */
#include "demo/demo_data.h"
#include "documents/invoice_line_editor.h"
#include "e2e/journey_invoice_steps.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/confirm_dialog.h"
#include "kit/snack_messenger.h"
#include "platform/display_settings.h"
#include "recurring/recurring_invoice_detail_page.h"
#include "recurring/recurring_invoice_dialog.h"
#include "recurring/recurring_invoice_list_page.h"

#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// Confirms the visible confirmation dialog.
bool confirmShown(JourneyRig &rig)
{
    ConfirmDialog *dialog = nullptr;
    // The wait is a plain call and not QTRY_VERIFY, because that macro returns without a value and
    // so cannot stand in a function that returns bool. The caller wraps the result in QVERIFY
    // instead.
    const bool shown = QTest::qWaitFor([&] {
        // A dialog that was closed earlier can still be a child of the window, so only a visible
        // one counts. If several were visible, the last one found would win.
        for (ConfirmDialog *candidate : rig.app->findChildren<ConfirmDialog *>())
            if (candidate->isVisible())
                dialog = candidate;
        return dialog != nullptr;
    });
    if (!shown)
        return false;
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    return true;
}

// "Gehe zu Wiederkehrende Rechnungen" from the command palette.
bool openSeriesList(JourneyRig &rig)
{
    QTest::keyClick(rig.app.get(), Qt::Key_K, Qt::ControlModifier);
    // Each step waits for the widget the next one needs: first the field, then the result row,
    // then the page. A false result tells the caller that one of them did not appear in time.
    if (!QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("command-palette-field")); }))
        return false;
    rig.type(QStringLiteral("command-palette-field"), QStringLiteral("Wiederkehrende"));
    // The key holds the group and the full label of the row, while only the first word was typed.
    // The row therefore has to come from the palette's own search.
    const QString key = QStringLiteral("command-palette-row-action-Gehe zu-Wiederkehrende Rechnungen");
    if (!QTest::qWaitFor([&rig, &key] { return rig.shown(key); }))
        return false;
    rig.click(key);
    return QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("recurring-list-page")); });
}

} // namespace

class TestRecurringJourneys : public QObject
{
    Q_OBJECT

private slots:
    // The settings object is shared by the whole process, so setting it once before the first row
    // holds for every row.
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    // QTest calls this after each data row, a failed one included. The row's rig is already
    // destroyed by then, so the check is a static call that needs no rig.
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // On a weekday, just after the clocks changed back and at the year's last hour, when a month's run is
    // next.
    void setUpAMonthlySeriesAndManageIt_data()
    {
        // QTest pairs this function with the test by its name and the suffix _data. The test then
        // runs once for each instant, which it fetches as pinnedAt.
        addPinnedInstantRows({pinnedInstant(kPinnedWeekday, QTime(12, 0)),
                              pinnedInstant(kPinnedAutumnChange, QTime(0, 30)),
                              pinnedInstant(kPinnedYearEnd, QTime(23, 30))});
    }

    // From the invoice editor a monthly series is set up; it shows in the list, is paused and
    // resumed, and the invoice its first run wrote opens.
    void setUpAMonthlySeriesAndManageIt()
    {
        QFETCH(QDateTime, pinnedAt);
        JourneyRig rig(pinnedAt);
        QStringList snacks;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        // Reaching the home mode does not by itself show that the first load has ended, so both
        // are awaited before the editor opens.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
        // Notices are collected from here on, before anything is saved. The save message is then
        // still found in the list after it has left the screen.
        QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                         [&snacks](const AppNotice &notice) { snacks << notice.message; });

        InvoiceEditorPage *editor = openNewInvoice(rig);
        QVERIFY(editor);
        // The automatic number may arrive after the editor is shown, so the typing starts only
        // once it is there.
        QTRY_VERIFY(!editor->automaticInvoiceNumber().isEmpty());
        rig.type(QStringLiteral("invoice-customer-first-name"), QStringLiteral("Rita"));
        rig.type(QStringLiteral("invoice-customer-last-name"), QStringLiteral("Serienkundin"));
        rig.type(QStringLiteral("invoice-customer-email"), QStringLiteral("rita@serie.example"));
        rig.type(QStringLiteral("invoice-customer-address"), QStringLiteral("Ringgasse 9"));
        rig.type(QStringLiteral("invoice-customer-postal-code"), QStringLiteral("4600"));
        InvoiceLineEditor *line = editor->lineEditor(0);
        line->descriptionEdit()->setFocus();
        QTest::keyClicks(line->descriptionEdit(), QStringLiteral("Wartung {monat}"));
        line->unitPriceEdit()->setFocus();
        // The digits have to replace what the field holds. With a preset such as 0,00 they would
        // otherwise be added to it and give another price.
        line->unitPriceEdit()->selectAll();
        QTest::keyClicks(line->unitPriceEdit(), QStringLiteral("80"));

        rig.click(QStringLiteral("document-action-setupRecurring"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-dialog")), 10000);
        // No rhythm is clicked in this journey, so the MONTHLY found in the store below comes from
        // this preselected choice.
        QVERIFY(rig.shown<QAbstractButton>(QStringLiteral("recurring-rhythm-MONTHLY-1"))->isChecked());
        rig.shot(QStringLiteral("e2e-recurring-dialog"));
        rig.click(QStringLiteral("recurring-save"));

        // The editor gives its place to the new series; its first run (today) wrote a draft.
        RecurringInvoiceDetailPage *detail = nullptr;
        // The assignment is repeated on each poll and leaves the page in detail. When the wait
        // fails, the macro ends the test, so the pointer is not null below.
        QTRY_VERIFY_WITH_TIMEOUT(
            (detail = rig.shown<RecurringInvoiceDetailPage>(QStringLiteral("recurring-detail-page"))), 10000);
        QVERIFY(!rig.shown(QStringLiteral("invoice-editor-page")));
        QTRY_VERIFY(snacks.contains(QStringLiteral("Wiederkehrende Rechnung wurde gespeichert.")));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-history-invoice")), 10000);
        // The id ties the page to the store. The object read with it is a copy from this moment,
        // which is why the later checks of the active flag ask the store again.
        const qint64 seriesId = detail->series()->value(QStringLiteral("id")).toInteger();
        const QJsonObject stored = rig.service->store().recurringInvoices.value(seriesId);
        QCOMPARE(stored.value(QStringLiteral("interval")).toString(), QStringLiteral("MONTHLY"));
        // No name was typed in the dialog. It is made from the customer's first and last name,
        // here Rita and Serienkundin.
        QCOMPARE(stored.value(QStringLiteral("name")).toString(),
                 QStringLiteral("Rechnung für Rita Serienkundin"));
        QCOMPARE(stored.value(QStringLiteral("generatedInvoiceCount")).toInt(), 1);
        rig.shot(QStringLiteral("e2e-recurring-detail"));

        // The list shows it.
        rig.click(QStringLiteral("page-back"));
        QVERIFY(openSeriesList(rig));
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            ([&] {
                // All cards share one object name, so the right one is picked by its accessible
                // name. The lambda runs anew on each poll, and card keeps the hit for the click
                // that follows.
                for (QWidget *candidate :
                     rig.app->findChildren<QWidget *>(QStringLiteral("recurring-series-card")))
                    if (candidate->isVisible() &&
                        candidate->accessibleName() == QStringLiteral("Rechnung für Rita Serienkundin"))
                        card = candidate;
                return card != nullptr;
            }()),
            10000);
        rig.shot(QStringLiteral("e2e-recurring-list"));
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("recurring-toggle")), 10000);

        // Pause, then resume.
        QCOMPARE(rig.shown<QPushButton>(QStringLiteral("recurring-toggle"))->text(),
                 QStringLiteral("Pausieren"));
        rig.click(QStringLiteral("recurring-toggle"));
        QVERIFY(confirmShown(rig));
        // The button is looked up afresh on each poll and tested for null before its text is read,
        // as it may be away for a moment. Its label names the next action, so "Fortsetzen" means
        // that the series is paused.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown<QPushButton>(QStringLiteral("recurring-toggle")) &&
                                     rig.shown<QPushButton>(QStringLiteral("recurring-toggle"))->text() ==
                                         QStringLiteral("Fortsetzen"),
                                 10000);
        // The store is read at once, without a wait. The label may therefore change only after the
        // service has recorded the pause; the same holds for resuming below.
        QVERIFY(
            !rig.service->store().recurringInvoices.value(seriesId).value(QStringLiteral("active")).toBool());
        rig.click(QStringLiteral("recurring-toggle"));
        QVERIFY(confirmShown(rig));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown<QPushButton>(QStringLiteral("recurring-toggle")) &&
                                     rig.shown<QPushButton>(QStringLiteral("recurring-toggle"))->text() ==
                                         QStringLiteral("Pausieren"),
                                 10000);
        QVERIFY(
            rig.service->store().recurringInvoices.value(seriesId).value(QStringLiteral("active")).toBool());

        // The invoice the series wrote opens.
        QTRY_VERIFY(rig.shown(QStringLiteral("recurring-history-invoice")));
        rig.click(QStringLiteral("recurring-history-invoice"));
        InvoiceDetailPage *invoice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (invoice = rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"))), 10000);
        // The link back to the series is awaited apart from the page, since it may appear later
        // than the page itself.
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("invoice-recurring-link")), 10000);
        rig.shot(QStringLiteral("e2e-recurring-invoice"));
    }
};

// The macro supplies main() with a QApplication. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRecurringJourneys)
#include "tst_recurring_journeys.moc"

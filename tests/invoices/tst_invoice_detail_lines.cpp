#include "core/app_controller.h"
#include "core/clock.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_line_editor_sheet.h"
#include "invoices/invoice_detail_page.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/info_box.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/readable_texts.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The number has to agree with the id in detailLinesDraft() and with the one that LinesRig::open()
// gives to the page.
const QString kDetailLinesInvoice = QStringLiteral("/api/invoices/7");

// The gross follows from the fixed 20 percent rate: 3 pieces at 100 give 360. The position is a
// value of its own and need not match the place in the array.
QJsonObject line(qint64 id, int position, const QString &description, double quantity = 1, double price = 100)
{
    return QJsonObject{{"id", id},
                       {"position", position},
                       {"description", description},
                       {"quantity", quantity},
                       {"unitType", "PIECE"},
                       {"unitPrice", price},
                       {"taxRatePercent", 20},
                       {"grossAmount", quantity * price * 1.2}};
}

// An editable draft of company 1 with two lines; today is 15 June 2025.
QJsonObject detailLinesDraft()
{
    // The header totals agree with the two lines: 700 + 3 × 100 = 1000 net, 200 tax, 1200 gross.
    // EDIT among the allowed actions is what opens the line controls; version 4 is the number that
    // a save has to send back.
    QJsonObject invoice = json(
        R"({"id":7,"companyId":1,"customerId":5,"documentType":"INVOICE","customerName":"Tischlerei Holzmann GmbH",)"
        R"("customerPersonName":"Martin Holzmann","customerGender":"MALE","customerEmail":"office@holzmann.at",)"
        R"("customerAddressLine":"Industriestraße 14","customerPostalCode":"4600","customerCity":"Wels",)"
        R"("invoiceDate":"2025-06-01","dueDate":"2025-06-29","status":"DRAFT","locked":false,)"
        R"("paymentStatus":null,"deliveryStatus":"NOT_SENT","currency":"EUR","netAmount":1000,"taxAmount":200,)"
        R"("grossAmount":1200,"version":4,"notes":"Zahlbar ohne Abzug.",)"
        R"("allowedActions":["EDIT","FINALIZE","DELETE"]})");
    invoice.insert("lines", QJsonArray{line(11, 1, "Eichentisch nach Maß", 1, 700),
                                       line(12, 2, "Montage vor Ort", 3, 100)});
    return invoice;
}

// Works on a copy, so the caller's invoice keeps its own lines. The totals in the header are not
// recalculated, which lets tests see that a save derives them from the lines.
QJsonObject withLines(QJsonObject invoice, const QJsonArray &lines)
{
    invoice.insert("lines", lines);
    return invoice;
}

// The fixed clock is global state: the constructor sets it and the destructor releases it, so one
// rig at a time should be alive.
struct LinesRig : ShellWindowRig
{
    explicit LinesRig(const QJsonArray &companies = QJsonArray{company(1, "Huber Grafik")})
    {
        applyTestLook();
        Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        // Tests read the message some time after the save, so it has to outlast their waits.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(companies);
        // Answers for the requests that the detail page makes besides the invoice itself: the
        // latest email delivery and customer 5.
        rig.service.on(GET, QStringLiteral("/api/email/deliveries/latest"),
                       StandInService::json(QJsonObject()));
        rig.service.on(
            GET, QStringLiteral("/api/customers/5"),
            StandInService::json(json(R"({"id":5,"companyId":1,"displayName":"Tischlerei Holzmann GmbH"})")));
    }

    // Without the reset, the date pinned here would carry over into whatever runs next in the same
    // process.
    ~LinesRig() { Clock::setNowForTesting(std::nullopt); }

    // Registers the invoice before the page exists, because the page loads it on its own. A test
    // that needs another answer for a save registers it after this call.
    void open(const QJsonObject &invoice, QSize size = QSize(1280, 2200))
    {
        rig.service.on(GET, kDetailLinesInvoice, StandInService::json(invoice));
        rig.signIn();
        showPage(new QWidget(), size);
        page = new InvoiceDetailPage(*rig.controller, 7);
        navigator->push(page);
        QTRY_VERIFY(!page->isLoading());
        // Cleared once the first load is done, so that later counts cover just what the test
        // caused; a GET counted after a save is then a real reload.
        rig.service.clearLog();
    }

    // Skips widgets that are hidden or waiting for deletion under the same name. Null means not
    // shown, and tests rely on that to check that a control is absent.
    QWidget *shown(const QString &key) const
    {
        for (QWidget *widget : window->findChildren<QWidget *>(key)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Waits for the control, since the line list can be rebuilt after a save. The assignment
    // inside the macro runs again on each poll, so target is the widget found last. A disabled
    // control would ignore the click, so that is reported here and not as a missing request later.
    void tapShown(const QString &key)
    {
        QWidget *target = nullptr;
        QTRY_VERIFY2((target = shown(key)), qPrintable(key));
        QVERIFY2(target->isEnabled(), qPrintable(key));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Null while no editor sheet is open, so it serves to wait for both opening and closing.
    InvoiceLineEditorSheet *sheet() const
    {
        for (auto *candidate : window->findChildren<InvoiceLineEditorSheet *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // Types as a user would, which fires textEdited, a signal that setText() does not send.
    // Backspace clears the old content first, so an empty text would leave the field empty.
    static void retype(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // The body of the only save sent so far.
    QJsonObject savedBody() const
    {
        // With several saves this is the newest, which failedSaveKeepsTheEdits uses to look at the
        // move that follows a repeat. Before any save it is an empty object.
        const auto saves = rig.service.requests(PUT, kDetailLinesInvoice);
        return saves.isEmpty() ? QJsonObject() : saves.last().json().toObject();
    }

    // Keeps the order of the array as sent, so it shows the order of the lines independently of
    // their position numbers.
    QStringList savedDescriptions() const
    {
        QStringList list;
        for (const QJsonValue &entry : savedBody().value("lines").toArray())
            list.append(entry.toObject().value("description").toString());
        return list;
    }

    // Read apart from the descriptions, so that a test can tell a wrong order from a wrong
    // renumbering.
    QList<int> savedPositions() const
    {
        QList<int> list;
        for (const QJsonValue &entry : savedBody().value("lines").toArray())
            list.append(entry.toObject().value("position").toInt());
        return list;
    }

    // Empty when no message is up, so callers check it before reading the text or the severity.
    std::optional<AppNotice> snackShown() const { return SnackMessenger::of(window.get())->current(); }

    QPointer<InvoiceDetailPage> page;
};

} // namespace

class TestInvoiceDetailLines : public QObject
{
    Q_OBJECT

private slots:
    void addingTheFirstLineSavesTheWholeInvoice();
    void movingTheThirdOfFourUpRenumbers();
    void moveButtonsAtTheEnds_data();
    void moveButtonsAtTheEnds();
    void editSavesWithTheInvoicesOwnCompany();
    void failedSaveKeepsTheEdits_data();
    void failedSaveKeepsTheEdits();
    void lostSaveFoundStoredCountsAsDone();
    void conflictRaisesTheBanner();
    void lockedInvoiceHasNoControls();
    void aiContextNamesTheOtherLines();
};

// Starts from an invoice without lines, where the totals block is hidden, and follows the first
// line from the sheet into the saved body.
void TestInvoiceDetailLines::addingTheFirstLineSavesTheWholeInvoice()
{
    LinesRig s;
    const QJsonObject empty = withLines(detailLinesDraft(), QJsonArray());
    s.open(empty);
    QVERIFY(s.shown("invoice-no-lines"));
    QVERIFY(!s.shown("invoice-totals"));
    // The answer carries id 21 and version 5, as if the service had stored the line; neither may
    // appear in the request that is checked below.
    QJsonObject saved = withLines(detailLinesDraft(), QJsonArray{line(21, 1, "Beratung", 2, 90)});
    saved.insert("version", 5);
    s.rig.service.on(PUT, kDetailLinesInvoice, StandInService::json(saved));

    s.tapShown("invoice-add-line");
    QTRY_VERIFY(s.sheet());
    QCOMPARE(s.sheet()->scaffold()->titleLabel()->text(), QStringLiteral("Position hinzufügen"));
    s.retype(s.sheet()->editor()->descriptionEdit(), QStringLiteral("Beratung"));
    s.retype(s.sheet()->editor()->quantityEdit(), QStringLiteral("2"));
    s.retype(s.sheet()->editor()->unitPriceEdit(), QStringLiteral("90"));
    QTest::mouseClick(s.sheet()->saveButton(), Qt::LeftButton);

    QTRY_COMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), 1);
    const QJsonObject body = s.savedBody();
    // Every header field again from the stored invoice; totals from the lines; no gross.
    QJsonObject expected = json(
        R"({"companyId":1,"customerId":5,"invoiceNumber":null,"customerName":"Tischlerei Holzmann GmbH",)"
        R"("customerPersonName":"Martin Holzmann","customerEmail":"office@holzmann.at","customerGender":"MALE",)"
        R"("customerUidNumber":null,"customerCommercialRegisterNumber":null,)"
        R"("customerAddressLine":"Industriestraße 14","customerPostalCode":"4600","customerCity":"Wels",)"
        R"("customerCountry":"Österreich","invoiceDate":"2025-06-01","dueDate":"2025-06-29","status":"DRAFT",)"
        R"("paymentStatus":"OPEN","currency":"EUR","netAmount":180,"taxAmount":36,"notes":"Zahlbar ohne Abzug.",)"
        R"("version":4})");
    // Comparing the whole header, not single keys, also catches a field that is sent but should
    // not be.
    QJsonObject header = body;
    header.remove("lines");
    QCOMPARE(header, expected);
    const QJsonArray lines = body.value("lines").toArray();
    QCOMPARE(lines.size(), 1);
    const QJsonObject first = lines.first().toObject();
    QCOMPARE(first.value("position"), QJsonValue(1));
    // A new line has no id until the service gives it one, so sending one would claim a line that
    // does not exist yet.
    QVERIFY(!first.contains("id"));
    QCOMPARE(first.value("description"), QJsonValue("Beratung"));
    QCOMPARE(first.value("taxRatePercent"), QJsonValue(20));
    QVERIFY(!first.contains("grossAmount"));

    // The answer is shown, then the invoice read again, then the message.
    QTRY_VERIFY(s.snackShown() &&
                s.snackShown()->message == QStringLiteral("Rechnungsposition wurde hinzugefügt."));
    // The log was cleared at the end of open(), so this GET is the reload after the save.
    QVERIFY(s.rig.service.count(GET, kDetailLinesInvoice) >= 1);
    QVERIFY(!s.page->isSavingLines());
    QVERIFY(!s.page->pendingLineDrafts());
}

// The service delivers D, A, C, B with positions 40, 10, 30 and 20. Sorted by position this is A,
// B, C, D, so the control with index 2 belongs to C, and moving it up gives A, C, B, D.
void TestInvoiceDetailLines::movingTheThirdOfFourUpRenumbers()
{
    LinesRig s;
    s.open(withLines(detailLinesDraft(),
                     QJsonArray{line(4, 40, "D"), line(1, 10, "A"), line(3, 30, "C"), line(2, 20, "B")}));
    // The answer is held back so that the page stays in its saving state until the test releases
    // it.
    s.rig.service.on(PUT, kDetailLinesInvoice, StandInService::json(detailLinesDraft()).held());
    s.tapShown("invoice-line-move-up-2");
    QTRY_COMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), 1);
    QCOMPARE(s.savedDescriptions(), (QStringList{"A", "C", "B", "D"}));
    // The old positions in tens are replaced by 1 to 4 in the new order, without gaps.
    QCOMPARE(s.savedPositions(), (QList<int>{1, 2, 3, 4}));
    QList<qint64> ids;
    for (const QJsonValue &entry : s.savedBody().value("lines").toArray())
        ids.append(entry.toObject().value("id").toInteger());
    // The ids travel with their lines: C keeps 3 and B keeps 2, so the service sees moved lines
    // and not rewritten ones.
    QCOMPARE(ids, (QList<qint64>{1, 3, 2, 4}));

    // While the save runs, every line control waits.
    QTRY_VERIFY(s.page->isSavingLines());
    QTRY_VERIFY(s.shown("invoice-line-edit-0"));
    QVERIFY(!s.shown("invoice-line-edit-0")->isEnabled());
    QVERIFY(!s.shown("invoice-line-move-down-0")->isEnabled());
    QVERIFY(!s.shown("invoice-add-line")->isEnabled());
    s.rig.service.release();
    QTRY_VERIFY(s.snackShown() &&
                s.snackShown()->message ==
                    QStringLiteral("Reihenfolge der Rechnungspositionen wurde gespeichert."));
    QTRY_VERIFY(!s.page->isSavingLines());
}

// One line is the case where the first and the last coincide, so both move controls have to be
// off.
void TestInvoiceDetailLines::moveButtonsAtTheEnds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::newRow("three lines, desktop") << 3 << 1280;
    QTest::newRow("three lines, handset") << 3 << 390;
    QTest::newRow("one line, desktop") << 1 << 1280;
}

// Up is enabled from index 1 on and down until count - 2. With three lines, that gives the first
// just down, the middle both, and the last just up.
void TestInvoiceDetailLines::moveButtonsAtTheEnds()
{
    QFETCH(int, count);
    QFETCH(int, width);
    LinesRig s;
    QJsonArray lines;
    for (int i = 0; i < count; ++i)
        lines.append(line(i + 1, i + 1, QStringLiteral("Position %1").arg(i + 1)));
    s.open(withLines(detailLinesDraft(), lines), QSize(width, 2400));
    for (int i = 0; i < count; ++i) {
        const QString index = QString::number(i);
        QWidget *up = s.shown("invoice-line-move-up-" + index);
        QWidget *down = s.shown("invoice-line-move-down-" + index);
        QVERIFY(up && down && s.shown("invoice-line-edit-" + index));
        QCOMPARE(up->isEnabled(), i > 0);
        QCOMPARE(down->isEnabled(), i < count - 1);
        // The move controls need a name for screen readers, which is checked apart from their
        // state.
        QCOMPARE(up->accessibleName(), QStringLiteral("Nach oben"));
        QCOMPARE(down->accessibleName(), QStringLiteral("Nach unten"));
    }
    QVERIFY(s.shown("invoice-add-line"));
    // Pictures are taken for the rows with three lines; the width picks the file name for the
    // desktop section or the handset card.
    if (count == 3) {
        QTest::qWait(50);
        saveScreenshot(s.shown("invoice-lines"), width > 900
                                                     ? QStringLiteral("invoice-detail-lines-section-1280")
                                                     : QStringLiteral("invoice-detail-lines-card-390"));
    }
}

// Tax has to follow the company that owns the invoice and not the one selected in the application,
// so the two are set up to differ.
void TestInvoiceDetailLines::editSavesWithTheInvoicesOwnCompany()
{
    // The invoice belongs to company 2, a small business; the selected company 1 is not one.
    QJsonObject own = company(2, "Kleinbetrieb Berger");
    own.insert("smallBusiness", true);
    LinesRig s(QJsonArray{company(1, "Huber Grafik"), own});
    QJsonObject invoice = detailLinesDraft();
    invoice.insert("companyId", 2);
    // A status of blanks counts as no status: the key must be missing from the saved body.
    invoice.insert("status", "  ");
    s.open(invoice);
    QCOMPARE(s.rig.controller->selectedCompanyId(), std::optional<qint64>(1));
    s.rig.service.on(PUT, kDetailLinesInvoice, StandInService::json(invoice));

    s.tapShown("invoice-line-edit-1");
    QTRY_VERIFY(s.sheet());
    QCOMPARE(s.sheet()->scaffold()->titleLabel()->text(), QStringLiteral("Position 2 bearbeiten"));
    s.retype(s.sheet()->editor()->quantityEdit(), QStringLiteral("5"));
    QTest::mouseClick(s.sheet()->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), 1);
    const QJsonObject body = s.savedBody();
    QCOMPARE(body.value("companyId"), QJsonValue(2));
    QCOMPARE(body.value("customerName"), QJsonValue("Tischlerei Holzmann GmbH"));
    QVERIFY(!body.contains("status"));
    QCOMPARE(body.value("version"), QJsonValue(4));
    // 700 + 5 × 100, without tax for the small business.
    QCOMPARE(body.value("netAmount"), QJsonValue(1200));
    QCOMPARE(body.value("taxAmount"), QJsonValue(0));
    const QJsonArray lines = body.value("lines").toArray();
    // The edited line keeps id 12 and carries the new quantity as a number, although it was typed
    // as text.
    QCOMPARE(lines.at(1).toObject().value("quantity"), QJsonValue(5));
    QCOMPARE(lines.at(1).toObject().value("id"), QJsonValue(12));
    // The line that was not edited changes as well: its stored rate of 20 goes out as 0, because
    // the whole invoice is saved under the small business rule.
    QCOMPARE(lines.at(0).toObject().value("taxRatePercent"), QJsonValue(0));
    QTRY_VERIFY(s.snackShown() &&
                s.snackShown()->message == QStringLiteral("Rechnungsposition wurde gespeichert."));

    // Cancelling the sheet sends nothing.
    QTRY_VERIFY(!s.page->isSavingLines());
    s.tapShown("invoice-line-edit-0");
    QTRY_VERIFY(s.sheet());
    s.retype(s.sheet()->editor()->descriptionEdit(), QStringLiteral("Verworfen"));
    // The description was changed before cancelling, so a sheet that saved on closing would show
    // up as a second PUT.
    QTest::mouseClick(s.sheet()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!s.sheet());
    // Waits for the client to finish its open requests, so that a stray save would be in the log
    // before the count is checked.
    QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
    QCOMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), 1);
}

// A save whose answer was lost did store the lines. Saved again, it meets a stale version; the
// reloaded invoice holds the lines sent, so the save counts as done, not as someone else's change.
void TestInvoiceDetailLines::lostSaveFoundStoredCountsAsDone()
{
    LinesRig s;
    s.open(detailLinesDraft());
    QJsonObject stored = detailLinesDraft();
    // Plays a service with version checking. The first save sends version 4, which matches: the
    // lines are stored, the version becomes 5, and the connection drops without an answer. A
    // second save with version 4 then gets a 409.
    s.rig.service.on(PUT, kDetailLinesInvoice, [&stored](const StandInService::Request &request) {
        const QJsonObject body = request.json().toObject();
        if (body.value("version").toInt() != stored.value("version").toInt())
            return StandInService::error(409, json(R"({"message":"Version veraltet"})"));
        stored.insert("lines", body.value("lines"));
        stored.insert("version", stored.value("version").toInt() + 1);
        return StandInService::dropped();
    });
    s.tapShown("invoice-line-edit-0");
    QTRY_VERIFY(s.sheet());
    s.retype(s.sheet()->editor()->descriptionEdit(), QStringLiteral("Esstisch aus Eiche"));
    QTest::mouseClick(s.sheet()->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), 1);
    QTRY_VERIFY(!s.page->isSavingLines());
    // The page cannot know whether the lost save was stored, so it shows a note instead of
    // reporting success or failure.
    QTRY_VERIFY(s.shown("invoice-unknown-outcome"));

    // The same edit again: the service refuses the old version, and holds the lines.
    s.rig.service.on(GET, kDetailLinesInvoice, StandInService::json(stored));
    // The new GET answer is a copy of stored taken at this point, so it holds version 5 and the
    // lines of the lost save. That is what the page compares after the refusal.
    s.tapShown("invoice-line-edit-0");
    QTRY_VERIFY(s.sheet());
    // The sheet opens with the kept edit and not with the loaded text, so saving it unchanged
    // sends the same lines again.
    QCOMPARE(s.sheet()->editor()->descriptionEdit()->text(), QStringLiteral("Esstisch aus Eiche"));
    QTest::mouseClick(s.sheet()->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), 2);
    QTRY_VERIFY(!s.page->isSavingLines());
    // The 409 must not surface as an error or a conflict, because the lines on the service are the
    // ones the user wanted.
    QTRY_VERIFY(s.snackShown() && s.snackShown()->severity != FeedbackSeverity::error);
    QVERIFY(!s.page->hasConflict());
    QVERIFY(!s.shown("invoice-conflict-banner"));
    QTRY_VERIFY(!s.shown("invoice-unknown-outcome"));
    QCOMPARE(s.page->invoice()->value("lines").toArray().first().toObject().value("description"),
             QJsonValue("Esstisch aus Eiche"));
}

// A 422 is a definite refusal, while a 500 can come after the lines were stored; the page has to
// treat the two differently.
void TestInvoiceDetailLines::failedSaveKeepsTheEdits_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("lost"); // whether the answer leaves the outcome open
    QTest::newRow("refused") << 422 << false;
    QTest::newRow("answer lost") << 500 << true;
}

// Follows one edit through failure, retry, a second failure, a reload and the question before
// finalising. Both rows share these steps and differ in the notice shown and in the number of
// saves.
void TestInvoiceDetailLines::failedSaveKeepsTheEdits()
{
    QFETCH(int, status);
    QFETCH(bool, lost);
    LinesRig s;
    s.open(detailLinesDraft());
    s.rig.service.on(PUT, kDetailLinesInvoice,
                     StandInService::error(status, json(R"({"message":"kaputt"})")));
    s.tapShown("invoice-line-edit-0");
    QTRY_VERIFY(s.sheet());
    s.retype(s.sheet()->editor()->descriptionEdit(), QStringLiteral("Esstisch aus Eiche"));
    QTest::mouseClick(s.sheet()->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), 1);
    QTRY_VERIFY(!s.page->isSavingLines());
    if (lost) {
        // The service may have stored the lines: the note of an open outcome, no failure.
        QTRY_VERIFY(s.shown("invoice-unknown-outcome"));
        QVERIFY(!s.snackShown() || s.snackShown()->severity != FeedbackSeverity::error);
    } else {
        QTRY_VERIFY(s.snackShown() && s.snackShown()->severity == FeedbackSeverity::error);
    }

    // The edit stays on screen, marked as not saved; the stored invoice is unchanged.
    QVERIFY(s.page->pendingLineDrafts());
    // The section shows the draft text while invoice() still returns the stored one, so the drafts
    // have to be kept apart from the loaded invoice.
    QTRY_VERIFY(s.shown("invoice-lines-unsaved"));
    QVERIFY(readableTexts(s.shown("invoice-lines")).contains(QStringLiteral("Esstisch aus Eiche")));
    QTest::qWait(50);
    saveScreenshot(s.shown("invoice-lines"), QStringLiteral("invoice-detail-lines-unsaved-1280"));
    QCOMPARE(s.page->invoice()->value("lines").toArray().first().toObject().value("description"),
             QJsonValue("Eichentisch nach Maß"));

    // The next change starts from the kept edit, so it is sent again.
    QJsonObject saved = detailLinesDraft();
    // The answer to the retry has version 5, one above the draft, as a successful save would
    // return.
    saved.insert("version", 5);
    s.rig.service.on(PUT, kDetailLinesInvoice, StandInService::json(saved));
    s.tapShown("invoice-line-move-down-0");
    // After a lost answer the held save goes first, byte for byte; the move follows as a save of
    // its own on the version the repeat made.
    const int sent = lost ? 3 : 2;
    // A refused save is not repeated: the first attempt and the move make 2. After a lost answer
    // the first attempt, its repeat and the move make 3.
    QTRY_COMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), sent);
    if (lost) {
        const auto saves = s.rig.service.requests(PUT, kDetailLinesInvoice);
        // Compares the raw bytes and not the parsed JSON, so even a different key order in the
        // repeat would fail.
        QCOMPARE(saves.at(1).body, saves.at(0).body);
    }
    // This reads the newest save: the edited first line has moved to second place with its new
    // text, so the edit and the move both went out.
    QCOMPARE(s.savedDescriptions(), (QStringList{"Montage vor Ort", "Esstisch aus Eiche"}));
    QTRY_VERIFY(!s.page->isSavingLines());
    QVERIFY(!s.page->pendingLineDrafts());
    QVERIFY(!s.shown("invoice-lines-unsaved"));

    // A reload of the same stored state keeps the edits that failed to save.
    s.rig.service.on(PUT, kDetailLinesInvoice, StandInService::error(502));
    // The new 502 answer makes this move fail too, which creates drafts again for the reload and
    // the finalise steps below.
    s.tapShown("invoice-line-move-down-0");
    QTRY_COMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), sent + 1);
    QTRY_VERIFY(!s.page->isSavingLines());
    QVERIFY(s.page->pendingLineDrafts());
    const int loads = s.rig.service.count(GET, kDetailLinesInvoice);
    s.tapShown("invoice-refresh");
    // The reload returns the same version 4 draft as before, so there is no newer state that would
    // replace the edits.
    QTRY_COMPARE(s.rig.service.count(GET, kDetailLinesInvoice), loads + 1);
    QTRY_VERIFY(!s.page->isLoading());
    QVERIFY(s.page->pendingLineDrafts());
    QTRY_VERIFY(s.shown("invoice-lines-unsaved"));

    // "Finalisieren" works on the stored lines: it asks before the edits go, and staying keeps them.
    const auto question = [&s](const QString &title) -> ConfirmDialog * {
        // Matches on the title as well as on visibility, since one question can follow another and
        // a dialog that is closing may still be among the children.
        for (auto *dialog : s.window->findChildren<ConfirmDialog *>())
            if (dialog->isVisible() && dialog->accessibleName() == title)
                return dialog;
        return nullptr;
    };
    const auto dropQuestion = [&question] { return question("Nicht gespeicherte Positionen verwerfen?"); };
    s.tapShown("invoice-action-finalize");
    QTRY_VERIFY(dropQuestion());
    // First pass: declining leaves the drafts and their marker in place, and finalising does not
    // go on.
    QTest::mouseClick(dropQuestion()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!dropQuestion());
    QVERIFY(s.page->pendingLineDrafts());
    QVERIFY(s.shown("invoice-lines-unsaved"));

    s.tapShown("invoice-action-finalize");
    QTRY_VERIFY(dropQuestion());
    // Second pass: confirming drops the drafts first, so that the finalise question refers to the
    // stored lines.
    QTest::mouseClick(dropQuestion()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!s.page->pendingLineDrafts());
    QTRY_VERIFY(!s.shown("invoice-lines-unsaved"));
    // The finalise question follows.
    QTRY_VERIFY(question("Rechnung finalisieren?"));
}

// The invoice read again after the 409 still has the old order, so the save was not stored, unlike
// in lostSaveFoundStoredCountsAsDone. The page shows the banner, drops the moved lines and sends
// no separate message.
void TestInvoiceDetailLines::conflictRaisesTheBanner()
{
    LinesRig s;
    s.open(detailLinesDraft());
    s.rig.service.on(PUT, kDetailLinesInvoice,
                     StandInService::error(409, json(R"({"message":"Version veraltet"})")));
    s.tapShown("invoice-line-move-down-0");
    QTRY_COMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), 1);
    QTRY_VERIFY(s.page->hasConflict());
    QTRY_VERIFY(s.shown("invoice-conflict-banner"));
    QVERIFY(!s.page->isSavingLines());
    QVERIFY(!s.page->pendingLineDrafts());
    QVERIFY(!s.snackShown());
    // The stored order is shown as it was.
    QVERIFY(readableTexts(s.shown("invoice-line-0")).contains(QStringLiteral("Eichentisch nach Maß")));
}

// Without allowed actions the lines are readable but have no controls, at both widths. The handset
// pass also checks the note and its unlock control.
void TestInvoiceDetailLines::lockedInvoiceHasNoControls()
{
    QJsonObject locked = detailLinesDraft();
    locked.remove("allowedActions");
    locked.insert("status", "SENT");
    locked.insert("locked", true);
    locked.insert("invoiceNumber", "RE-2025-0042");
    // Each width gets its own rig, so the unlock request counted in the narrow pass starts from an
    // empty log.
    for (int width : {1280, 390}) {
        LinesRig s;
        s.open(locked, QSize(width, 2400));
        QVERIFY(s.shown("invoice-line-0") && s.shown("invoice-line-1"));
        QVERIFY(!s.shown("invoice-add-line"));
        QVERIFY(!s.shown("invoice-line-edit-0"));
        QVERIFY(!s.shown("invoice-line-move-up-1"));
        if (width == 390) {
            auto *note = qobject_cast<InfoBox *>(s.shown("invoice-locked-note"));
            QVERIFY(note);
            QCOMPARE(note->titleLabel()->text(), QStringLiteral("Rechnung gesperrt"));
            QCOMPARE(
                note->messageLabel()->text(),
                QStringLiteral("Das gespeicherte PDF ist der verbindliche Stand. Kopfdaten, Positionen und "
                               "Löschen sind bis zur Entsperrung deaktiviert."));
            QTest::qWait(50);
            saveScreenshot(s.shown("invoice-lines"), QStringLiteral("invoice-detail-lines-card-locked-390"));
            // "Entsperren" runs the page's unlock.
            s.rig.service.on(QStringLiteral("PATCH"), kDetailLinesInvoice + QStringLiteral("/unlock"),
                             StandInService::json(detailLinesDraft()));
            s.tapShown("invoice-unlock-inline");
            ConfirmDialog *dialog = nullptr;
            // The lookup is repeated on each poll because the dialog appears some time after the
            // click; the assignment keeps the one found for the next line.
            QTRY_VERIFY((dialog = s.window->findChild<ConfirmDialog *>()) && dialog->isVisible());
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
            QTRY_COMPARE(
                s.rig.service.count(QStringLiteral("PATCH"), kDetailLinesInvoice + QStringLiteral("/unlock")),
                1);
        }
    }

    // A credit note is not unlocked from the note.
    QJsonObject credit = locked;
    // Built from the same locked invoice, so the document type is the one difference that can
    // remove the unlock control.
    credit.insert("documentType", "CREDIT_NOTE");
    LinesRig s;
    s.open(credit, QSize(390, 2400));
    QVERIFY(s.shown("invoice-locked-note"));
    QVERIFY(!s.shown("invoice-unlock-inline"));
}

// Seven lines are enough to show both rules of the context: the line being edited is left out, and
// the list of the others stops after five.
void TestInvoiceDetailLines::aiContextNamesTheOtherLines()
{
    LinesRig s;
    QJsonArray lines;
    for (int i = 0; i < 7; ++i)
        lines.append(line(i + 1, i + 1, QStringLiteral("Leistung %1").arg(i + 1)));
    s.open(withLines(detailLinesDraft(), lines));
    const QString improve = QStringLiteral("/api/ai/text-improvement");
    s.rig.service.on(POST, improve,
                     StandInService::json(json(R"({"serviceDetails":"Genauer beschrieben"})")));
    // Index 1 is "Leistung 2", the line that has to be missing from the list of other lines.
    s.tapShown("invoice-line-edit-1");
    QTRY_VERIFY(s.sheet());
    QTest::mouseClick(s.sheet()->editor()->improveButton(), Qt::LeftButton);
    QTRY_COMPARE(s.rig.service.count(POST, improve), 1);
    const QJsonObject body = s.rig.service.requests(POST, improve).first().json().toObject();
    QCOMPARE(body.value("context"), QJsonValue("INVOICE_LINE"));
    QCOMPARE(
        body.value("documentContext").toString(),
        QStringLiteral("Dokument: Rechnung\nAnbieter: Huber Grafik\nKunde: Tischlerei Holzmann GmbH\n"
                       "Rechnungsdatum: 01.06.2025\nFällig bis: 29.06.2025\nNotizen: Zahlbar ohne Abzug.\n"
                       "Weitere Rechnungspositionen: Leistung 1; Leistung 3; Leistung 4; Leistung 5; "
                       "Leistung 6"));
    // The sheet is closed after the answer has been handled, so the cancel does not overlap with a
    // running request.
    QTRY_VERIFY(!s.sheet()->isImproving());
    QTest::mouseClick(s.sheet()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!s.sheet());
    // The improved text goes into the sheet alone; cancelling it must leave the invoice unsaved.
    QCOMPARE(s.rig.service.count(PUT, kDetailLinesInvoice), 0);
}

// As the test class is declared in this .cpp, its moc output has to be included here for the slots
// to be found.
QTEST_MAIN(TestInvoiceDetailLines)
#include "tst_invoice_detail_lines.moc"

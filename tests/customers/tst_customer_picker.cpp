/*
 * Tests choosing a customer, from the plain helpers for merging, sorting and labels up to the
 * picker in a window. PickerRig signs in against a StandInService whose handler tells the core
 * load from picker searches, then starts the picker as a coroutine that leaves its outcome in
 * `result`. The window tests type or click in the panel, wait for the delayed search and compare
 * the visible rows. A test sets `remote` before it types, because the answer is read when the
 * search arrives.
 */
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "customers/customer_api.h"
#include "customers/customer_editor_page.h"
#include "customers/customer_picker.h"
#include "customers/customer_picker_page.h"
#include "customers/customer_picker_panel.h"
#include "customers/customer_picker_row.h"
#include "customers/customer_picker_rules.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_text_field.h"
#include "kit/on_screen_keyboard.h"
#include "kit/snack_bar.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kPickerCustomers = QStringLiteral("/api/customers");

// An empty city leaves the key out altogether, so a record without a city can be built as well.
QJsonObject person(qint64 id, const QString &first, const QString &last, const QString &city = QString())
{
    QJsonObject record{
        {"id", id}, {"firstName", first}, {"lastName", last}, {"displayName", first + " " + last}};
    if (!city.isEmpty())
        record.insert("city", city);
    return record;
}

// A record without an id comes out as 0, which the merge test counts on.
QList<qint64> ids(const QList<QJsonObject> &customers)
{
    QList<qint64> found;
    for (const QJsonObject &customer : customers)
        found.append(asInt(customer.value("id")));
    return found;
}

// A window with one company whose cached customers the core load fills; the service's
// search answers what the test puts in `remote`.
struct PickerRig : ShellWindowRig
{
    // The service handler holds its own copy of this pointer, so a test can still set the answer
    // after construction. While the optional is empty, searches get an empty page.
    std::shared_ptr<std::optional<StandInService::Answer>> remote =
        std::make_shared<std::optional<StandInService::Answer>>();
    // The outer optional is filled once the picker has finished, the inner one only if it returned
    // a customer. Closing the picker therefore gives a filled outside with an empty inside.
    std::shared_ptr<std::optional<std::optional<QJsonObject>>> result =
        std::make_shared<std::optional<std::optional<QJsonObject>>>();

    explicit PickerRig(const QJsonArray &cached)
    {
        applyTestLook();
        rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz")});
        auto answer = remote;
        rig.service.on(GET, kPickerCustomers, [answer, cached](const StandInService::Request &request) {
            // Size 50 marks a picker search, a sort parameter the load that fills the cache. The
            // size is tested first, so a size-50 request gets the remote answer even if it is
            // sorted too.
            if (request.queryValue("size") == "50")
                return answer->value_or(StandInService::json(test::page({})));
            if (!request.queryValue("sort").isEmpty())
                return StandInService::json(test::page(cached));
            return StandInService::json(test::page({}));
        });
        // Comes last, because signing in starts the core load, which needs the company and the
        // customer handler in place.
        rig.signIn();
    }

    void open(QSize size, bool allowCreate, std::optional<QJsonObject> selected = std::nullopt)
    {
        showPage(new QWidget(), size);
        // The coroutine below outlives open(). Its lambda captures nothing and takes what it needs
        // as parameters: those are copied into the coroutine's frame, whereas captures would die
        // with the lambda object. The shared pointer keeps the place for the result alive as long
        // as the picker runs.
        auto out = result;
        auto run = [](QWidget *context, AppController *controller, bool create,
                      std::optional<QJsonObject> marked,
                      std::shared_ptr<std::optional<std::optional<QJsonObject>>> sink) -> QCoro::Task<void> {
            *sink = co_await openCustomerPicker(context, *controller, create, std::move(marked));
        };
        run(navigator->currentPage(), rig.controller.get(), allowCreate, std::move(selected), out);
        QTRY_VERIFY(panel() && panel()->isVisible());
    }

    CustomerPickerPanel *panel() const { return window->findChild<CustomerPickerPanel *>(); }
    // Counts picker searches alone; requests to the same path with another size are left out.
    int searches() const
    {
        int count = 0;
        for (const auto &request : rig.service.requests(GET, kPickerCustomers))
            count += request.queryValue("size") == "50" ? 1 : 0;
        return count;
    }
    // The loop runs to the end, so the latest search wins. Without any search the result is a
    // default-constructed request.
    StandInService::Request lastSearch() const
    {
        StandInService::Request found;
        for (const auto &request : rig.service.requests(GET, kPickerCustomers)) {
            if (request.queryValue("size") == "50")
                found = request;
        }
        return found;
    }
    void type(const QString &text) const
    {
        QLineEdit *search = panel()->searchField();
        // keyClicks sends a press and a release per character, so the panel sees one text change
        // after another.
        search->setFocus();
        QTest::keyClicks(search, text);
    }
    QStringList rowNames() const
    {
        // Handles pending events before the rows are read. A row can be hidden and still be a
        // child of the window, hence the visibility check below.
        QCoreApplication::processEvents();
        QStringList names;
        for (auto *row : window->findChildren<CustomerPickerRow *>()) {
            if (row->isVisible())
                names.append(row->accessibleName());
        }
        return names;
    }
};

// Holds a lower-case name for the sort, two Hubers for a search with several hits, a city to
// search by ("graz") and a record without a city.
const QJsonArray kCached{person(1, "anna", "klein", "Wien"), person(12, "Bernd", "Gruber", "Graz"),
                         person(3, "Clara", "Huber", "Linz"), person(4, "Doris", "Huber")};

} // namespace

class TestCustomerPicker : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test and data row, even a failed one. The keyboard is a shared instance, so
    // a height left set would leak into the next test.
    void cleanup() { OnScreenKeyboard::instance().setHeightForTesting(std::nullopt); }

    void mergeKeepsRemoteRecords()
    {
        QJsonObject remoteBernd = person(12, "Bernd", "Gruber", "Salzburg");
        // Remote records come first, then the cached ones whose id is new. Here the cached 12 is
        // dropped and 5 is added. Records with a missing or zero id are no duplicates of each
        // other, so six inputs give five results, three of them with id 0.
        const QList<QJsonObject> merged =
            mergePickerCustomers({remoteBernd, QJsonObject{{"displayName", "Ohne Id"}},
                                  QJsonObject{{"id", 0}, {"displayName", "Null"}}},
                                 {person(12, "Bernd", "Gruber", "Graz"),
                                  QJsonObject{{"displayName", "Ohne Id"}}, person(5, "E", "F")});
        QCOMPARE(ids(merged), (QList<qint64>{12, 0, 0, 0, 5}));
        QCOMPARE(merged.first().value("city").toString(), QString("Salzburg"));

        QList<QJsonObject> sorted = {person(1, "anna", "klein"), person(2, "Zoe", "Z"),
                                     person(3, "Bernd", "B")};
        // By code unit "B" is 66, "Z" 90 and "a" 97, so anna comes last although a dictionary
        // would put her first.
        sortPickerCustomers(sorted);
        // Capitals first, code unit by code unit.
        QCOMPARE(ids(sorted), (QList<qint64>{3, 2, 1}));

        // Parts are trimmed and joined by a dot; a part that is absent leaves no separator behind.
        QCOMPARE(customerPickerSubtitle(json(R"({"city":" Wien ","email":"a@b.at"})")),
                 QString("Wien · a@b.at"));
        QCOMPARE(customerPickerSubtitle(json(R"({"phone":"0664"})")), QString("0664"));
        QCOMPARE(customerPickerSubtitle(QJsonObject{}), QString());
        QCOMPARE(pickerCountText(1), QString("1 Kunde"));
        QCOMPARE(pickerCountText(0), QString("0 Kunden"));
    }

    void searchSendsTrimmedQuery()
    {
        PickerRig s(kCached);
        // A query of blanks alone gives an empty list without asking the service, which the count
        // of 0 confirms.
        QVERIFY(await(searchDocumentCustomers(*s.rig.controller, "   ")).isEmpty());
        QCOMPARE(s.searches(), 0);
        s.remote->emplace(StandInService::json(test::page(QJsonArray{person(9, "Ida", "Ibs")})));
        // Only the outer blanks go; the case of "HuBer" is sent as typed. Ida Ibs does not contain
        // the query and is still returned, so the service's hits are not filtered again here.
        const QList<QJsonObject> found = await(searchDocumentCustomers(*s.rig.controller, "  HuBer "));
        QCOMPARE(ids(found), QList<qint64>{9});
        const auto request = s.lastSearch();
        QCOMPARE(request.queryValue("search"), QString("HuBer"));
        QCOMPARE(request.queryValue("page"), QString("0"));
        QCOMPARE(request.queryValue("companyId"), QString("1"));
    }

    void localAndRemoteResults()
    {
        PickerRig s(kCached);
        // Clara (3) is also cached, with another city, while Emil (20) is known to the service
        // only: one checks replacing, the other adding.
        s.remote->emplace(StandInService::json(
            test::page(QJsonArray{person(3, "Clara", "Huber", "Salzburg"), person(20, "Emil", "Huber")})));
        s.open(QSize(1280, 860), true, person(12, "Bernd", "Gruber"));
        QVERIFY(s.window->findChild<CustomerPickerPage *>());
        QCOMPARE(s.rowNames(), (QStringList{"Bernd Gruber", "Clara Huber", "Doris Huber", "anna klein"}));
        QCOMPARE(s.panel()->statusLabel()->text(), QString("4 Kunden"));
        auto *marked = s.window->findChild<CustomerPickerRow *>("customer-picker-row-12");
        QVERIFY(marked && marked->isSelectedRow() && marked->isChecked());
        QVERIFY(!s.window->findChild<CustomerPickerRow *>("customer-picker-row-1")->isSelectedRow());
        QTRY_VERIFY(s.panel()->searchField()->hasFocus());
        saveScreenshot(s.window.get(), "customer-picker-page");

        // Two keystrokes within the pause send one request; the local filter follows at once.
        s.type("HU");
        QCOMPARE(s.rowNames(), (QStringList{"Clara Huber", "Doris Huber"}));
        // Holds only while the typing pause lasts, so nothing that waits may be put between the
        // keystrokes and this check.
        QCOMPARE(s.searches(), 0);
        QTRY_COMPARE(s.searches(), 1);
        QCOMPARE(s.lastSearch().queryValue("search"), QString("HU"));
        QTRY_VERIFY(!s.panel()->isSearching());
        QCOMPARE(s.rowNames(), (QStringList{"Clara Huber", "Doris Huber", "Emil Huber"}));
        // The remote record of Clara replaced the cached one.
        for (const QJsonObject &customer : s.panel()->listed()) {
            if (asInt(customer.value("id")) == 3)
                QCOMPARE(customer.value("city").toString(), QString("Salzburg"));
        }
        QCOMPARE(s.panel()->statusLabel()->text(), QString("3 Kunden"));

        QTest::mouseClick(s.window->findChild<CustomerPickerRow *>("customer-picker-row-20"), Qt::LeftButton);
        QTRY_VERIFY(s.result->has_value());
        // The layers are the shared pointer, the finished picker and the chosen customer. Id 20
        // was never cached, so a record known only from the search can be picked too.
        QCOMPARE(asInt((**s.result)->value("id")), 20);
        QVERIFY(!s.window->findChild<CustomerPickerPage *>());
    }

    void clearingDropsTheRunningSearch()
    {
        PickerRig s(kCached);
        StandInService::Answer held =
            StandInService::json(test::page(QJsonArray{person(30, "Zora", "Zorn")}));
        // Has to precede emplace, which stores a copy; set afterwards, the hold would not reach
        // the answer the service gives.
        held.held();
        s.remote->emplace(held);
        s.open(QSize(1280, 860), false);
        s.type("zorn");
        // Waits until the request has reached the service. Clearing the field earlier could not
        // show that a running search is dropped.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(s.panel()->isSearching());
        QCOMPARE(s.window->findChild<TextLabel *>("customer-picker-empty-title")->text(),
                 QString("Kein Kunde gefunden"));
        QCOMPARE(s.panel()->statusLabel()->text(), QString("0 Kunden"));

        // The search state must end at once, while the answer is still held back, so the checks
        // that follow do not wait.
        s.panel()->searchField()->clear();
        QVERIFY(!s.panel()->isSearching());
        QVERIFY(s.panel()->window()->findChild<QProgressBar *>("customer-picker-progress")->isHidden());
        s.rig.service.release();
        // Nothing signals that a late answer was ignored, so it gets 100 ms to arrive before the
        // test checks that Zora's row stays away.
        QTest::qWait(100);
        QCOMPARE(s.rowNames().size(), 4);
        QVERIFY(!s.window->findChild<CustomerPickerRow *>("customer-picker-row-30"));
        // No footer without creation.
        QVERIFY(!s.window->findChild<QWidget *>("customer-picker-create"));
    }

    void failedSearchKeepsLocalMatches()
    {
        PickerRig s(kCached);
        s.remote->emplace(StandInService::error(500, QJsonObject{{"message", "Kaputt"}}));
        s.open(QSize(390, 844), true);
        // "graz" is Bernd's city and no part of his name, so the local filter has to look at more
        // than names.
        s.type("graz");
        // The request is awaited first, so that the next wait refers to a search that was really
        // sent.
        QTRY_COMPARE(s.searches(), 1);
        QTRY_VERIFY(!s.panel()->isSearching());
        QCOMPARE(s.rowNames(), QStringList{"Bernd Gruber"});
        // The failure stays silent: the local row remains and no message is shown.
        QVERIFY(!s.window->findChild<SnackBar *>());
    }

    void formFollowsWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sheet");
        // The rows sit on both sides of the limit: 599 still gives the sheet, 600 already the
        // page.
        QTest::newRow("599 sheet") << 599 << true;
        QTest::newRow("600 page") << 600 << false;
    }

    void formFollowsWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sheet);
        PickerRig s(kCached);
        s.open(QSize(width, 844), true);
        QCOMPARE(bool(AppBottomSheet::of(s.panel())), sheet);
        QCOMPARE(bool(s.window->findChild<CustomerPickerPage *>()), !sheet);
        if (sheet) {
            // Unlike the page, which focuses the search field by itself, the sheet leaves it alone
            // when it opens.
            QVERIFY(!s.panel()->searchField()->hasFocus());
            QVERIFY(s.window->findChild<TextLabel *>("customer-picker-title"));
            QTRY_VERIFY(s.panel()->footer()->isVisible());
            // The footer gives way to an open on-screen keyboard.
            OnScreenKeyboard::instance().setHeightForTesting(300);
            QVERIFY(!s.panel()->footer()->isVisible());
            // Zero stands for a closed keyboard but is still an override; only nullopt, as in
            // cleanup(), removes it.
            OnScreenKeyboard::instance().setHeightForTesting(0);
            QVERIFY(s.panel()->footer()->isVisible());
            saveScreenshot(s.window.get(), "customer-picker-sheet");
            QTest::mouseClick(s.window->findChild<QWidget *>("customer-picker-close"), Qt::LeftButton);
        } else {
            QTest::mouseClick(s.window->findChild<QWidget *>("customer-picker-close"), Qt::LeftButton);
        }
        // Closing has to finish the coroutine in both forms, otherwise a caller awaiting the
        // picker would never go on.
        QTRY_VERIFY(s.result->has_value());
        QVERIFY(!s.result->value().has_value());
    }

    void createReturnsTheSavedCustomer_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("left") << false;
    }

    void createReturnsTheSavedCustomer()
    {
        QFETCH(bool, save);
        PickerRig s(kCached);
        // Id 77 exists only in this answer, not in the typed form, so finding it later proves that
        // the picker hands back the record the service returned.
        s.rig.service.on(
            POST, kPickerCustomers,
            StandInService::json(json(R"({"id":77,"displayName":"Neu Kunde","lastName":"Kunde"})"), 201));
        s.open(QSize(1280, 860), true);
        QTest::mouseClick(s.window->findChild<QPushButton *>("customer-picker-create"), Qt::LeftButton);
        CustomerEditorPage *editor = nullptr;
        // The assignment sits inside the condition because QTRY_VERIFY evaluates it again on every
        // try, until the editor has been created. Typing starts only once draftReady() holds.
        QTRY_VERIFY((editor = s.window->findChild<CustomerEditorPage *>()) && editor->isVisible() &&
                    editor->draftReady());
        // Opening the editor does not finish the picker; the outcome waits until the editor is
        // saved or left.
        QVERIFY(!s.result->has_value());
        if (save) {
            // The first pair spells out its type because the compiler cannot deduce one from the
            // bare braces of the others. The keys complete the object names, as in
            // "customer-edit-firstName".
            for (const auto &[key, text] : {std::pair<QString, QString>{"firstName", "Neu"},
                                            {"lastName", "Kunde"},
                                            {"addressLine", "Hauptstraße 1"},
                                            {"postalCode", "1010"}}) {
                auto *field = s.window->findChild<AppTextField *>("customer-edit-" + key);
                // Prints the key, since the bare condition would not tell which of the four fields
                // was not found.
                QVERIFY2(field, qPrintable(key));
                field->lineEdit()->setFocus();
                QTest::keyClicks(field->lineEdit(), text);
            }
            QTest::mouseClick(s.window->findChild<QPushButton *>("customer-edit-save"), Qt::LeftButton);
            QTRY_VERIFY(s.result->has_value());
            QCOMPARE(asInt((**s.result)->value("id")), 77);
        } else {
            // Leaving the editor ends the picker as well, with an empty outcome, rather than going
            // back to the list.
            editor->requestClose();
            QTRY_VERIFY(s.result->has_value());
            QVERIFY(!s.result->value().has_value());
        }
    }
};

// QTEST_MAIN creates the application object that widgets need. Rigs are therefore built inside the
// tests, while the constants at file level hold plain data.
QTEST_MAIN(TestCustomerPicker)
#include "tst_customer_picker.moc"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "customers/customer_detail_page.h"
#include "customers/customer_filter_chips.h"
#include "customers/customer_list_page.h"
#include "customers/customer_list_rules.h"
#include "kit/app_choice_card.h"
#include "kit/data_list_error.h"
#include "kit/empty_state.h"
#include "kit/initials_avatar.h"
#include "kit/labeled_choice_field.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/list_group_header.h"
#include "kit/list_pagination_footer.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/frame_probe.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <memory>

using namespace torvana;
using namespace torvana::test;

namespace {

// The core load and the list page both ask this path, so only the "size" parameter tells their
// requests apart.
const QString kCustomers = QStringLiteral("/api/customers");

// Builds one customer as the service would send it. City and e-mail are left out of the record
// when empty, not sent as empty strings, so a test can make a customer without address or contact
// by omitting the arguments.
QJsonObject customerListRecord(qint64 id, const QString &first, const QString &last,
                               const QString &city = QString(), const QString &email = QString())
{
    // The day is id % 28 + 1, which stays between 01 and 28 and so is a valid January date for
    // every positive id. Id 27 gives the 28th and id 28 starts again at the 1st, so later ids are
    // not always newer.
    QJsonObject record{
        {"id", id},
        {"companyId", 1},
        {"firstName", first},
        {"lastName", last},
        {"displayName", first + " " + last},
        {"updatedAt", QString("2024-01-%1T10:00:00Z").arg(id % 28 + 1, 2, 10, QLatin1Char('0'))}};
    // Street, postal code and city come together or not at all, so a record made here has either a
    // full address or none.
    if (!city.isEmpty()) {
        record.insert("addressLine", "Gasse " + QString::number(id));
        record.insert("postalCode", "1010");
        record.insert("city", city);
    }
    if (!email.isEmpty())
        record.insert("email", email);
    return record;
}

// The stand-in's customer list: searches the display name, pages by "size". List pages of
// the page (size 10) can be made to fail or be held; the core load (size 100) always answers.
struct CustomerStore
{
    QList<QJsonObject> customers;
    // While set, this replaces the reply to every request of size 10; resetting it brings back
    // answers from the customers.
    std::optional<StandInService::Answer> listAnswer;
    // Lower-case display names, with the same index as the customers. Mutable because the const
    // answer() fills it on demand.
    mutable QStringList names;

    // Handles search and paging only. The "sort" and "profileStatus" parameters are not read, so
    // customers come back in store order and tests of sorting or filtering have to look at the
    // request that was sent, not at the rows it brings.
    StandInService::Answer answer(const StandInService::Request &request) const
    {
        const int size = request.queryValue("size").toInt();
        if (size == 10 && listAnswer)
            return *listAnswer;
        const QString search = request.queryValue("search").toLower();
        // The names are read once: the stand-in answers in the client's thread, and its own
        // time must not count against the page's frames.
        if (names.size() != customers.size()) {
            names.clear();
            for (const QJsonObject &record : customers)
                names.append(record.value("displayName").toString().toLower());
        }
        // Holds indexes into the customers rather than copies, so only the records of the asked
        // page are put into the answer.
        QList<int> found;
        for (int i = 0; i < names.size(); ++i) {
            if (search.isEmpty() || names.at(i).contains(search))
                found.append(i);
        }
        const int page = request.queryValue("page").toInt();
        QJsonArray shown;
        // A page past the end gives an empty list while the total stays true: with 15 matches,
        // page 2 of size 10 would start at index 20, so nothing is added, but the total still says
        // 15.
        for (int i = page * size; i < std::min<int>(found.size(), (page + 1) * size); ++i)
            shown.append(customers.at(found.at(i)));
        QJsonObject body = test::page(shown, found.size());
        body.insert("page", page);
        body.insert("size", size);
        // Rounds up: 15 matches at size 10 give 24 / 10 = 2 pages, and no matches give 9 / 10 = 0.
        // A missing size reads as 0, and the check avoids dividing by it.
        body.insert("totalPages", size > 0 ? (int(found.size()) + size - 1) / size : 0);
        return StandInService::json(body);
    }
};

// Adds the customer list to the shell window rig. The constructor only prepares the service, so a
// test can still set up the store before open() signs in and shows the page.
struct ListRig : ShellWindowRig
{
    std::shared_ptr<CustomerStore> store = std::make_shared<CustomerStore>();
    CustomerListPage *list = nullptr;

    ListRig()
    {
        applyTestLook();
        rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz")});
        // The handler keeps its own share of the store, so it does not depend on this rig's
        // members, yet it sees every later change a test makes through the same pointer.
        auto data = store;
        rig.service.on(GET, kCustomers,
                       [data](const StandInService::Request &request) { return data->answer(request); });
    }

    void open(QSize size, bool embedded = false)
    {
        rig.signIn();
        QVERIFY(rig.controller->selectedCompanyId());
        // Drops what signing in has logged, so that the counts start with the page's own requests.
        rig.service.clearLog();
        list = new CustomerListPage(*rig.controller, embedded);
        showPage(list, size);
        // Both halves matter: a page that has not sent its request yet may also report that it is
        // not loading. A failed first load satisfies the condition too, which the error tests rely
        // on.
        QTRY_VERIFY(listLoads() >= 1 && !list->isLoading());
        settle();
    }

    // Lets the freshly built cards show.
    void settle() const { QTest::qWait(10); }

    // Moves one page on, but first waits for the button, because it may be missing or hidden until
    // an answer with further pages has been shown. The caller has to wait for the new page itself.
    void next() const
    {
        QTRY_VERIFY(key<QWidget>("list-pagination-next") &&
                    key<QWidget>("list-pagination-next")->isVisible());
        tap("list-pagination-next");
    }

    // Requests of the list page in the order they were sent, without the core load of size 100.
    // Tests take the count first and later use it as the index of the first request that followed.
    QList<StandInService::Request> listRequests() const
    {
        QList<StandInService::Request> found;
        for (const auto &request : rig.service.requests(GET, kCustomers)) {
            if (request.queryValue("size") == "10")
                found.append(request);
        }
        return found;
    }
    int listLoads() const { return int(listRequests().size()); }

    QStringList shownNames() const
    {
        // Cards added to a shown list appear on the next turn of the event loop.
        QCoreApplication::processEvents();
        QStringList names;
        // Hidden labels are skipped, since a card can stay in the window without showing a
        // customer.
        for (auto *label : window->findChildren<TextLabel *>("customer-card-name")) {
            if (label->isVisible())
                names.append(label->text());
        }
        return names;
    }

    // Sends one key event per character, so the page sees each intermediate text ("h", "hu",
    // "hub") as it would from a user.
    void type(const QString &text) const
    {
        QLineEdit *search = list->searchField();
        search->setFocus();
        QTest::keyClicks(search, text);
    }
};

// Numbered customers with a predictable spread: the last name repeats every 14 ids, the city every
// 6 and a missing e-mail every 3. Ids 14 and 28 are called Huber, ids 5, 11 and 17 have no
// address, and ids 3, 6 and 9 have no e-mail. None has a phone number, so a customer without
// e-mail has no contact at all.
QList<QJsonObject> manyCustomers(int count)
{
    static const QStringList lasts = {"Huber", "Bauer",  "Gruber", "Wagner", "Pichler", "Moser", "Steiner",
                                      "Hofer", "Berger", "Fuchs",  "Eder",   "Leitner", "Mayer", "Schmid"};
    static const QStringList cities = {"Wien", "Graz", "Linz", "Salzburg", "Innsbruck", ""};
    QList<QJsonObject> list;
    for (int i = 1; i <= count; ++i)
        list.append(customerListRecord(i, "Kunde" + QString::number(i), lasts.at(i % lasts.size()),
                                       cities.at(i % cities.size()),
                                       i % 3 ? QString("k%1@example.at").arg(i) : QString()));
    return list;
}

} // namespace

// Each slot is one test, run in the order declared here; a slot ending in _data fills the table of
// rows for its namesake. Every test that needs a window builds its own ListRig, so no state passes
// from one to the next.
class TestCustomerList : public QObject
{
    Q_OBJECT

private slots:
    void letters_data();
    void letters();
    void letterRuns_data();
    void letterRuns();
    void localFallbackOrder();
    void cardTexts();

    void searchWaitsForQuietTyping();
    void filterAndSortQueries();
    void pageBeyondEndLoadsLastPage();
    void failureFallsBackToCache();
    void failureWithoutCacheShowsError_data();
    void failureWithoutCacheShowsError();
    void staleAnswerDropped();
    void handsetLetterGroups();
    void typingStaysResponsive();
    void cardsShowEachAnswersCustomerWhole();
    void chosenChipIsFilledAndChecked();
    void clearingTheSearchTakesItsIcon();
};

// Leading blanks are skipped and lower case is raised. The umlauts count as their base letter,
// while other accented letters, the sharp s, digits and an empty name all go under "#".
void TestCustomerList::letters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");
    QTest::newRow("plain") << "Huber"
                           << "H";
    QTest::newRow("umlaut O") << "Öztürk GmbH"
                              << "O";
    QTest::newRow("umlaut U") << "überall"
                              << "U";
    QTest::newRow("blanks and small m") << "   maier"
                                        << "M";
    QTest::newRow("digit") << "3D Druck"
                           << "#";
    QTest::newRow("sharp s") << "ßtudio"
                             << "#";
    QTest::newRow("accented") << "Élan"
                              << "#";
    QTest::newRow("empty") << ""
                           << "#";
}

void TestCustomerList::letters()
{
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QCOMPARE(customerListLetter(QJsonObject{{"displayName", name}}), letter);
}

// Grouped means that each letter forms one unbroken run. In A, B, A the letter A returns after B,
// which would need a second heading for A; an empty list has nothing to break and counts as
// grouped.
void TestCustomerList::letterRuns_data()
{
    QTest::addColumn<QStringList>("letters");
    QTest::addColumn<bool>("grouped");
    QTest::newRow("runs") << QStringList{"A", "A", "B", "C", "C"} << true;
    QTest::newRow("interleaved") << QStringList{"A", "B", "A"} << false;
    QTest::newRow("empty") << QStringList{} << true;
}

void TestCustomerList::letterRuns()
{
    QFETCH(QStringList, letters);
    QFETCH(bool, grouped);
    QCOMPARE(customerLettersAreGrouped(letters), grouped);
}

// Checks the ordering, filtering and paging done on cached customers, without a service, which the
// page needs when a load fails.
void TestCustomerList::localFallbackOrder()
{
    QList<QJsonObject> cached;
    cached.append(
        QJsonObject{{"id", 1}, {"displayName", "Anna"}, {"updatedAt", "2024-02-01"}, {"email", "a@x.at"}});
    cached.append(QJsonObject{{"id", 3}, {"displayName", "Bert"}, {"updatedAt", "2024-03-01"}});
    cached.append(QJsonObject{{"id", 2}, {"displayName", "Cleo"}, {"updatedAt", "2024-03-01"}});
    cached.append(
        QJsonObject{{"id", 4}, {"displayName", "Dora"}, {"lastName", ""}, {"updatedAt", "2023-01-01"}});

    CustomerListQuery query;
    query.sort = "updatedAt,desc";
    QList<qint64> ids;
    for (const QJsonObject &item : customerLocalPage(cached, query, 0).items)
        ids.append(asInt(item.value("id")));
    // Newest first, equal texts by id descending.
    QCOMPARE(ids, (QList<qint64>{3, 2, 1, 4}));

    // An empty last name sorts as empty, before every name.
    query.sort = "lastName,asc";
    QCOMPARE(asInt(customerLocalPage(cached, query, 0).items.first().value("id")), 4);

    // Bert, Cleo and Dora have neither e-mail nor phone, and the search leaves only Cleo, so
    // blanks around the text and its case must not count. Page 5 does not exist for one match, and
    // the result falls back to page 0.
    query.filter = "CONTACT_MISSING";
    query.search = "  CLE ";
    const PageResult filtered = customerLocalPage(cached, query, 5);
    QCOMPARE(filtered.totalItems, 1);
    QCOMPARE(filtered.page, 0);
    // A filter the rules do not know matches nobody. The search still fits Cleo, so the zero can
    // only come from the filter.
    query.filter = "UNKNOWN";
    QCOMPARE(customerLocalPage(cached, query, 0).totalItems, 0);
}

void TestCustomerList::cardTexts()
{
    // Holds blanks on purpose: those around the contact person are cut off, and a register number
    // made of one blank counts as missing, so only the UID is shown. The phone is left out because
    // name and e-mail already fill the contact line.
    const QJsonObject full =
        json(R"({"contactPerson":" Eva ","email":"e@x.at","phone":"1","addressLine":"Gasse 1",)"
             R"("postalCode":"1010","city":"Wien","uidNumber":"ATU1","commercialRegisterNumber":" "})");
    QCOMPARE(customerContactPreview(full), QString("Eva - e@x.at"));
    QCOMPARE(customerAddressPreview(full), QString("Gasse 1, 1010 Wien"));
    QCOMPARE(customerRegisterText(full), QString("UID ATU1"));
    // A number typed as the editor's hint shows it keeps its one prefix.
    for (const auto &[typed, shown] :
         {std::pair{"FN 123456a", "FN 123456a"}, std::pair{"fn123456a", "fn123456a"},
          std::pair{"123456a", "FN 123456a"}, std::pair{"FNX-7", "FN FNX-7"}}) {
        QJsonObject withRegister;
        withRegister.insert("commercialRegisterNumber", typed);
        QCOMPARE(customerRegisterText(withRegister), QString(shown));
    }
    QCOMPARE(customerCardWarning(full), QString());
    // A city alone is enough for the preview line but not for a complete address, so the card
    // shows "Graz" and still warns. The phone alone does count as contact.
    const QJsonObject bare = json(R"({"phone":"0664 1","city":"Graz"})");
    QCOMPARE(customerContactPreview(bare), QString("0664 1"));
    QCOMPARE(customerAddressPreview(bare), QString("Graz"));
    QCOMPARE(customerCardWarning(bare), QString("Adresse fehlt"));
    QCOMPARE(customerContactPreview(QJsonObject{}), QString("Kontakt fehlt"));
    QCOMPARE(customerAddressPreview(QJsonObject{}), QString("Adresse fehlt"));
    QCOMPARE(customerCardWarning(QJsonObject{}), QString("Adresse und Kontakt fehlen"));
    QVERIFY(!hasCustomerRegisterData(bare));
}

void TestCustomerList::searchWaitsForQuietTyping()
{
    ListRig s;
    s.store->customers = manyCustomers(40);
    s.open(QSize(1280, 860));
    QCOMPARE(s.shownNames().size(), 10);

    // Page 3 stays on screen while typing; one request for page 0 follows the quiet time.
    s.next();
    QTRY_COMPARE(s.list->page(), 1);
    // Taken only after page index 1 is reached, so the load caused by turning the page is already
    // counted.
    const int before = s.listLoads();
    const QStringList shown = s.shownNames();
    s.type("hub");
    // Shorter than the quiet time: neither a request nor a change of the shown cards may have
    // happened by now.
    QTest::qWait(200);
    QCOMPARE(s.listLoads(), before);
    QCOMPARE(s.shownNames(), shown);
    QTRY_COMPARE(s.listLoads(), before + 1);
    const auto request = s.listRequests().last();
    // The one request carries the full text, not a first part of it, and starts from page 0
    // although page 1 was open.
    QCOMPARE(request.queryValue("search"), QString("hub"));
    QCOMPARE(request.queryValue("page"), QString("0"));
    QTRY_VERIFY(!s.list->isLoading());
    QVERIFY(!s.shownNames().isEmpty());
    for (const QString &name : s.shownNames())
        QVERIFY(name.contains("Huber"));
    // Long enough for a second delayed request to show itself, had the three keys started more
    // than one.
    QTest::qWait(450);
    QCOMPARE(s.listLoads(), before + 1);
}

void TestCustomerList::filterAndSortQueries()
{
    ListRig s;
    s.store->customers = manyCustomers(12);
    s.open(QSize(1280, 860));
    // Without a filter the parameter is absent from the query, not sent as an empty value.
    QCOMPARE(s.listRequests().last().query.hasQueryItem("profileStatus"), false);
    QCOMPARE(s.listRequests().last().queryValue("sort"), QString("lastName,asc"));

    auto *chips = s.window->findChild<CustomerFilterChips *>();
    QVERIFY(chips);
    QTest::mouseClick(chips->chip("CONTACT_MISSING"), Qt::LeftButton);
    QTRY_COMPARE(s.listRequests().last().queryValue("profileStatus"), QString("CONTACT_MISSING"));
    QTRY_VERIFY(!s.list->isLoading());
    QVERIFY(s.key<QWidget>("customer-list-reset")->isVisible());

    auto *sort = s.key<LabeledChoiceField>("customer-sort");
    QVERIFY(sort);
    const int loads = s.listLoads();
    // Setting the index from code does not emit activated(), which Qt keeps for choices made by
    // the user, so the test emits it itself.
    sort->comboBox()->setCurrentIndex(2);
    sort->comboBox()->activated(2);
    QTRY_COMPARE(s.listLoads(), loads + 1);
    QCOMPARE(s.listRequests().last().queryValue("sort"), QString("updatedAt,desc"));
    QCOMPARE(s.listRequests().last().queryValue("page"), QString("0"));

    // Choosing the current filter again sends nothing; "Alle" drops the parameter.
    QTest::mouseClick(chips->chip("CONTACT_MISSING"), Qt::LeftButton);
    // Gives an unwanted request time to arrive before the count is compared; checking at once
    // would prove nothing.
    QTest::qWait(50);
    QCOMPARE(s.listLoads(), loads + 1);
    s.tap("customer-list-reset");
    // Reset restores filter and sorting together with a single request, not one for each.
    QTRY_COMPARE(s.listLoads(), loads + 2);
    QVERIFY(!s.listRequests().last().query.hasQueryItem("profileStatus"));
    QCOMPARE(s.listRequests().last().queryValue("sort"), QString("lastName,asc"));
}

void TestCustomerList::pageBeyondEndLoadsLastPage()
{
    ListRig s;
    s.store->customers = manyCustomers(30);
    s.open(QSize(1280, 860));
    s.next();
    QTRY_COMPARE(s.list->page(), 1);
    s.next();
    QTRY_COMPARE(s.list->page(), 2);
    QTRY_VERIFY(!s.list->isLoading());

    // The last page's customers were removed elsewhere: reloading it shows the new last page.
    s.store->customers = manyCustomers(15);
    const int loads = s.listLoads();
    await(s.list->loadPage());
    // The first request asks for page 2 and gets no rows but a total of 15; the second asks for
    // page 1, the last one that exists, and gets the remaining 5. The awaited call ends only after
    // both.
    QCOMPARE(s.listLoads(), loads + 2);
    QCOMPARE(s.listRequests().at(loads).queryValue("page"), QString("2"));
    QCOMPARE(s.listRequests().last().queryValue("page"), QString("1"));
    QCOMPARE(s.list->page(), 1);
    QCOMPARE(s.shownNames().size(), 5);

    // Nobody left: the empty answer is shown.
    s.store->customers.clear();
    await(s.list->loadPage());
    QCOMPARE(s.list->pageResult().totalItems, 0);
    QTRY_VERIFY(s.key<EmptyState>("customer-list-empty") &&
                s.key<EmptyState>("customer-list-empty")->isVisible());
    QCOMPARE(s.key<EmptyState>("customer-list-empty")->titleLabel()->text(),
             QString("Noch keine Kunden angelegt"));
}

void TestCustomerList::failureFallsBackToCache()
{
    ListRig s;
    s.store->customers = manyCustomers(30);
    s.open(QSize(1280, 860));
    // The core load during sign-in has put all 30 customers into the controller, and these are
    // what the list falls back to.
    QCOMPARE(s.rig.controller->customers().size(), 30);

    // Affects the list page alone, since the core load uses another size.
    s.store->listAnswer = StandInService::error(503, QJsonObject{{"message", "Wartung"}});
    QTest::mouseClick(s.window->findChild<CustomerFilterChips *>()->chip("CONTACT_MISSING"), Qt::LeftButton);
    QTRY_VERIFY(!s.list->isLoading() && s.list->errorMessage());
    QCOMPARE(*s.list->errorMessage(), QString("Wartung"));
    // Every third customer has no e-mail and no phone: 10 of 30, sorted by last name.
    QCOMPARE(s.list->pageResult().totalItems, 10);
    const QStringList names = s.shownNames();
    QCOMPARE(names.size(), 10);
    QStringList lasts;
    for (const QJsonObject &item : s.list->pageResult().items) {
        QVERIFY(item.value("email").toString().isEmpty());
        lasts.append(item.value("lastName").toString().toLower());
    }
    QVERIFY(std::is_sorted(lasts.begin(), lasts.end()));
    // With cached customers to show, the message is kept but the full error view does not take the
    // place of the cards.
    QVERIFY(!s.key<DataListError>("customer-list-error"));
    QVERIFY(s.window->findChild<ListPaginationFooter *>());
}

// A readable message from the service is shown as it is. A blank one and an HTML page from a
// gateway are no use to the reader, so the general hint takes their place.
void TestCustomerList::failureWithoutCacheShowsError_data()
{
    QTest::addColumn<QJsonValue>("payload");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("service message") << QJsonValue(QJsonObject{{"message", "Dienst nicht erreichbar."}})
                                     << 503 << "Dienst nicht erreichbar.";
    QTest::newRow("blank message") << QJsonValue(QJsonObject{{"message", "  "}}) << 500
                                   << "Bitte prüfe die Verbindung und versuche es erneut.";
    QTest::newRow("gateway page")
        << QJsonValue(QJsonObject{{"message", "<html><head><title>502 Bad Gateway</title></head></html>"}})
        << 502 << "Bitte prüfe die Verbindung und versuche es erneut.";
}

void TestCustomerList::failureWithoutCacheShowsError()
{
    QFETCH(QJsonValue, payload);
    QFETCH(int, status);
    QFETCH(QString, message);
    ListRig s;
    // The store has no customers either, so the core load leaves the cache empty and there is
    // nothing to fall back to.
    s.store->listAnswer = StandInService::error(status, payload);
    s.open(QSize(1280, 860));
    auto *error = s.key<DataListError>("customer-list-error");
    // The assignment inside the check is meant: it looks the widget up again on each try until it
    // exists.
    QTRY_VERIFY(error = s.key<DataListError>("customer-list-error"));
    QCOMPARE(error->messageLabel()->text(), message);

    // Retry loads the page again and shows the answer.
    s.store->listAnswer.reset();
    s.store->customers = manyCustomers(3);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(s.shownNames().size(), 3);
}

void TestCustomerList::staleAnswerDropped()
{
    ListRig s;
    s.store->customers = manyCustomers(20);
    s.open(QSize(1280, 860));
    // Prepares a genuine answer for page 1, with customers 11 to 20. It differs from page 0 in
    // both page number and names, so it would be noticed if it were ever applied.
    s.store->listAnswer = s.store->answer([&] {
        StandInService::Request request;
        request.query.addQueryItem("size", "10");
        request.query.addQueryItem("page", "1");
        return request;
    }());
    s.store->listAnswer->held();
    QTest::mouseClick(s.window->findChild<CustomerFilterChips *>()->chip("ADDRESS_COMPLETE"), Qt::LeftButton);
    // The first request must have reached the service and be waiting there before the prepared
    // answer is removed; otherwise it would be answered normally and nothing would arrive late.
    QTRY_COMPARE(s.rig.service.heldCount(), 1);
    s.store->listAnswer.reset();
    QTest::mouseClick(s.window->findChild<CustomerFilterChips *>()->chip("ALL"), Qt::LeftButton);
    QTRY_VERIFY(!s.list->isLoading());
    const QStringList fresh = s.shownNames();
    QCOMPARE(s.list->page(), 0);
    // The older answer arrives now, after the newer one is on screen, and must change neither page
    // nor cards.
    s.rig.service.release();
    QTest::qWait(100);
    QCOMPARE(s.list->page(), 0);
    QCOMPARE(s.shownNames(), fresh);
}

void TestCustomerList::handsetLetterGroups()
{
    ListRig s;
    s.store->customers = {
        customerListRecord(1, "Anna", "Auer", "Wien", "a@x.at"), customerListRecord(2, "Axel", "Amon"),
        customerListRecord(3, "Berta", "Bauer", "Graz"), customerListRecord(4, "Otto", "Öller", "", "o@x.at"),
        customerListRecord(5, "Olga", "Ober", "Linz", "o2@x.at")};
    // The group letter is taken from the display name, so the last name has to come first. The
    // order is then A, A, B, O, O, with Öller and Ober under one heading.
    for (QJsonObject &record : s.store->customers)
        record.insert("displayName",
                      record.value("lastName").toString() + " " + record.value("firstName").toString());
    s.open(QSize(390, 844));
    QStringList headers;
    for (auto *header : s.window->findChildren<ListGroupHeader *>()) {
        if (header->isVisible())
            headers.append(header->text());
    }
    QCOMPARE(headers, (QStringList{"A", "B", "O"}));
    QVERIFY(s.key<QWidget>("customer-card-4"));
    QVERIFY(s.key<QWidget>("customer-sort-button")->isVisible());
    saveScreenshot(s.window.get(), "customer-list-handset");

    // Sorting by date in the sheet reloads page 0 and shows no headings.
    s.tap("customer-sort-button");
    AppChoiceCard *byDate = nullptr;
    // The card belongs to the sheet that the tap opens, so it is looked up on each try until it is
    // there and visible.
    QTRY_VERIFY((byDate = s.window->findChild<AppChoiceCard *>("customer-choice-updatedAt,desc")) &&
                byDate->isVisible());
    const int loads = s.listLoads();
    QTest::mouseClick(byDate, Qt::LeftButton);
    QTRY_COMPARE(s.listLoads(), loads + 1);
    QCOMPARE(s.listRequests().last().queryValue("sort"), QString("updatedAt,desc"));
    QTRY_VERIFY(!s.list->isLoading());
    QCoreApplication::processEvents();
    for (auto *header : s.window->findChildren<ListGroupHeader *>())
        QVERIFY(!header->isVisible());
    QCOMPARE(s.key<QAbstractButton>("customer-sort-button")->text(), QString("Zuletzt geändert"));
}

void TestCustomerList::typingStaysResponsive()
{
    ListRig s;
    s.store->customers = manyCustomers(2000);
    s.open(QSize(1280, 860));
    saveScreenshot(s.window.get(), "customer-list-desktop");

    // The longest stretch the event loop was blocked while typing and showing the answers:
    // a zero-interval timer notes the gaps between its turns. Other work on a busy machine
    // stretches single gaps, so the best of three rounds counts: a frame our own code blocks
    // shows up in every round. The suite runs tests side by side, under the sanitizers, on
    // machines of any size, so the default bound only catches a list that blocks for good; a
    // quiet run with TORVANA_STRICT_FRAMES holds 16 ms.
    const qint64 bound = strictFrames() ? 16 : frameLimitMs();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer frames;
    frames.setInterval(0);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    QLineEdit *search = s.list->searchField();
    search->setFocus();
    qint64 best = std::numeric_limits<qint64>::max();
    // Each word leaves enough matches for the two page turns below: of the 2000 customers 1111 fit
    // "kunde1", 112 fit "kunde2" and 111 fit "kunde3".
    const QStringList words = {"kunde1", "kunde2", "kunde3"};
    for (const QString &word : words) {
        search->clear();
        // Measuring starts afresh for each word, so time spent between the rounds is not taken for
        // a blocked frame.
        const int loads = s.listLoads();
        worst = 0;
        last = clock.elapsed();
        frames.start();
        for (const QChar c : word) {
            QTest::keyClick(search, c.toLatin1());
            // Lets the event loop turn between keys. The pause is shorter than the quiet time of
            // the search, so the whole word brings one request.
            QTest::qWait(40);
        }
        QTRY_VERIFY(s.listLoads() == loads + 1 && !s.list->isLoading());
        // Turns to page 1 and then page 2, so that refilling the cards is measured as well as
        // typing.
        for (int round = 1; round < 3; ++round) {
            s.next();
            QTRY_VERIFY(s.list->page() == round && !s.list->isLoading());
            QTest::qWait(20);
        }
        frames.stop();
        // Keeps the smallest of the rounds' worst gaps; the start value is the largest possible,
        // so the first round always replaces it.
        best = std::min(best, worst);
    }
    qInfo("longest blocked stretch (best of three rounds): %lld ms", best);
    QVERIFY(!s.shownNames().isEmpty());
    QVERIFY2(best <= bound, qPrintable(QString::number(best)));
}

// The desktop cards stay from answer to answer: each shows its new customer whole, without
// the parts the customer before had, and opens the new one.
void TestCustomerList::cardsShowEachAnswersCustomerWhole()
{
    ListRig s;
    // Has everything a card can lose in this test: address, e-mail, phone and UID. The other two
    // customers have none of these.
    QJsonObject rich = customerListRecord(1, "Anna", "Reich", "Wien", "anna@reich.at");
    rich.insert("phone", "+43 1 234567");
    rich.insert("uidNumber", "ATU12345678");
    s.store->customers = {rich, customerListRecord(2, "Bernd", "Bar"),
                          customerListRecord(3, "Clara", "Reich")};
    s.open(QSize(1280, 860));
    QCOMPARE(s.shownNames(), (QStringList{"Anna Reich", "Bernd Bar", "Clara Reich"}));
    QVERIFY(s.key("customer-card-1")->findChild<QWidget *>("customer-call-button")->isVisible());
    QVERIFY(s.key("customer-card-1")->findChild<QWidget *>("customer-pill-register")->isVisible());

    const int loads = s.listLoads();
    s.type("bernd");
    QTRY_VERIFY(s.listLoads() == loads + 1 && !s.list->isLoading());
    QCOMPARE(s.shownNames(), QStringList{"Bernd Bar"});
    for (const char *gone : {"customer-card-1", "customer-card-3"})
        QVERIFY2(!s.key(gone), gone);
    QWidget *card = s.key("customer-card-2");
    QVERIFY(card && card->isVisible());
    QCOMPARE(card->accessibleName(), QString("Bernd Bar"));
    // The button and the register pill still exist in the card and are only hidden, so they can be
    // found and asked for their visibility.
    QVERIFY(!card->findChild<QWidget *>("customer-call-button")->isVisible());
    QVERIFY(!card->findChild<QWidget *>("customer-pill-register")->isVisible());
    QCOMPARE(card->findChild<TextLabel *>("customer-pill-contact-text")->text(), customerContactPreview({}));
    QCOMPARE(card->findChild<InitialsAvatar *>()->initialsText(), QString("BB"));

    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 6));
    CustomerDetailPage *detail = nullptr;
    QTRY_VERIFY((detail = s.key<CustomerDetailPage>("customer-detail-page")));
    // Proves that the click opens the customer the card shows now, not one from an earlier answer.
    QCOMPARE(detail->customerId(), qint64(2));
}

namespace {

// The button a line edit shows for one of its actions.
QToolButton *actionButton(QLineEdit *field, const QString &action)
{
    for (auto *button : field->findChildren<QToolButton *>()) {
        if (button->defaultAction() && button->defaultAction()->objectName() == action)
            return button;
    }
    return nullptr;
}

// Near-white pixels (a white stroke, smoothed) in the rectangle of the image.
int whitePixels(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.red() >= 250 && pixel.green() >= 250 && pixel.blue() >= 250 ? 1 : 0;
        }
    return count;
}

} // namespace

// The chip of the current filter is filled in the accent blue with a white check mark
// before its white caption; the others are pale, without a mark.
void TestCustomerList::chosenChipIsFilledAndChecked()
{
    ListRig s;
    s.store->customers = manyCustomers(12);
    s.open(QSize(1280, 860));
    auto *chips = s.window->findChild<CustomerFilterChips *>();
    QVERIFY(chips);
    QTest::mouseClick(chips->chip("CONTACT_MISSING"), Qt::LeftButton);
    QTRY_COMPARE(s.listRequests().last().queryValue("profileStatus"), QString("CONTACT_MISSING"));
    QTRY_VERIFY(!s.list->isLoading());
    // Looked up again so that the pixels are read from the chips the window holds after the
    // reload.
    chips = s.window->findChild<CustomerFilterChips *>();
    // The pointer moves on, so that no hover tint is read.
    QTest::mouseMove(s.window.get(), QPoint(2, s.window->height() - 2));
    QTest::qWait(20);

    const auto look = [](QAbstractButton *chip) {
        const QImage image = chip->grab().toImage();
        // The grabbed image is in device pixels while the widget's sizes are logical, so every
        // position below is multiplied by this ratio.
        const double dpr = image.devicePixelRatio();
        // The left part of the chip, inside its rounded ends and left of the caption.
        const double caption = QFontMetricsF(kitFont(14, 700)).horizontalAdvance(chip->accessibleName());
        // Takes the caption and the 22 pixels before it as one centred block. For a chip 140 wide
        // with a caption of 80, the caption starts at (140 + 22 - 80) / 2 = 41. The rectangle then
        // runs from 14 over 25 pixels to 39, ending 2 short of the caption, so that white letters
        // are not counted as the mark.
        const int captionLeft = int((chip->width() + 22 - caption) / 2);
        const QRect mark(int(14 * dpr), int(8 * dpr), int((captionLeft - 16) * dpr),
                         int((chip->height() - 16) * dpr));
        // The fill is read at x = 8 and half height, left of where the mark rectangle begins.
        return std::pair{image.pixelColor(int(8 * dpr), image.height() / 2),
                         whitePixels(image, mark)};
    };
    const auto [chosenFill, chosenWhite] = look(chips->chip("CONTACT_MISSING"));
    QCOMPARE(chosenFill, colors::primary);
    QVERIFY2(chosenWhite > 5, qPrintable(QString::number(chosenWhite)));
    const auto [otherFill, otherWhite] = look(chips->chip("ALL"));
    QCOMPARE(otherFill, colors::tile);
    QCOMPARE(otherWhite, 0);
    saveScreenshot(chips->parentWidget(), "customer-list-filter-chips");
}

// "Suche löschen" empties the search and takes its own icon away with it.
void TestCustomerList::clearingTheSearchTakesItsIcon()
{
    ListRig s;
    s.store->customers = manyCustomers(12);
    s.open(QSize(1280, 860));
    QLineEdit *search = s.list->searchField();
    // The button exists from the start and is merely hidden while the field is empty.
    QVERIFY(!actionButton(search, "customer-search-clear")->isVisible());
    s.type("hub");
    QToolButton *clear = actionButton(search, "customer-search-clear");
    QTRY_VERIFY(clear->isVisible());
    // Waits until the typed search has been sent; a request still to come would otherwise be
    // counted as the one caused by clearing.
    QTRY_VERIFY(s.listRequests().last().queryValue("search") == QString("hub"));
    const int loads = s.listLoads();
    QTest::mouseClick(clear, Qt::LeftButton);
    QTRY_COMPARE(s.listLoads(), loads + 1);
    QVERIFY(s.list->searchField()->text().isEmpty());
    QVERIFY(!actionButton(s.list->searchField(), "customer-search-clear")->isVisible());
}

QTEST_MAIN(TestCustomerList)
#include "tst_customer_list.moc"

#include "support/document_list_rig.h"

#include "core/app_controller.h"
#include "core/clock.h"
#include "documents/document_files.h"
#include "documents/document_list_page.h"
#include "kit/data_list_error.h"
#include "kit/snack_messenger.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

namespace torvana::test {

// For id 7 and prefix "R" the number is "R-2026-007", the customer is entry 7 % 5 = 2, "Gasthof
// Post", and the gross amount 700.5 is the net 560 plus the tax 140.5. The id must not be
// negative, or the remainder would index before the list.
QJsonObject sampleDocument(qint64 id, const QString &status, const QString &dateKey, const QString &date,
                           const QString &numberKey, const QString &numberPrefix)
{
    static const QStringList names{"Tischlerei Holz", "Bäckerei Mayr", "Gasthof Post", "Elektro Wagner",
                                   "Anna Huber"};
    return QJsonObject{{"id", id},
                       {numberKey, QStringLiteral("%1-2026-%2").arg(numberPrefix).arg(id, 3, 10, QChar('0'))},
                       {"customerName", names.at(int(id % names.size()))},
                       {dateKey, date},
                       {"grossAmount", 100.0 * double(id) + 0.5},
                       {"netAmount", 80.0 * double(id)},
                       {"taxAmount", 20.0 * double(id) + 0.5},
                       {"currency", "EUR"},
                       {"status", status},
                       {"version", 3}};
}

QJsonArray documentArray(const QList<QJsonObject> &items)
{
    QJsonArray list;
    for (const QJsonObject &item : items)
        list.append(item);
    return list;
}

// `totalPages` rounds up: with size 10, a total of 20 gives 29 / 10 = 2, 21 gives 3 and 0 gives 0.
// `size` must not be zero, and `total` is independent of how many items are passed.
QJsonObject documentListPage(const QList<QJsonObject> &items, int page, int total, int size)
{
    return QJsonObject{{"content", documentArray(items)},
                       {"page", page},
                       {"size", size},
                       {"totalElements", total},
                       {"totalPages", (total + size - 1) / size}};
}

// The content stays empty whatever the total: the number travels in `totalElements` alone.
StandInService::Answer documentCountAnswer(int total)
{
    return StandInService::json(QJsonObject{{"content", QJsonArray()}, {"totalElements", total}});
}

// Reads the page's result, not its cards, so it can be polled while the cards are being rebuilt.
QList<qint64> shownDocumentIds(const DocumentListPage *page)
{
    QList<qint64> ids;
    for (const QJsonObject &item : page->pageResult().items)
        ids.append(item.value("id").toInteger());
    return ids;
}

DocumentListRig::DocumentListRig(const QString &listPath) : path(listPath)
{
    QStandardPaths::setTestModeEnabled(true);
    applyTestLook();
    Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // A minute on screen, so that a snack does not run out before a test reads it.
    SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
    // Pages count from 0: page 2 answers the records at positions 20 to 29. A page past the end is
    // empty, but still carries the full total.
    listAnswer = [this](const StandInService::Request &request) {
        const int page = request.queryValue("page").toInt();
        return StandInService::json(documentListPage(service.mid(page * 10, 10), page, int(service.size())));
    };
    // The order decides: a page of ten goes to `listAnswer` even when it filters by status.
    // `countAnswer` has no default here, and calling an empty std::function throws, so a test
    // whose list asks for counts sets it first.
    rig.service.on(GET, path, [this](const StandInService::Request &request) {
        const QString size = request.queryValue("size");
        if (size == "10")
            return listAnswer(request);
        // The list's own counts carry no sort; the core load's overdue count does.
        if (size == "1" && !request.query.hasQueryItem("sort"))
            return countAnswer(request);
        // Without an `exportAnswer`, a request with a status falls through to the core records.
        if (exportAnswer && request.query.hasQueryItem("status"))
            return exportAnswer(request);
        return StandInService::json(test::page(documentArray(core)));
    });
}

DocumentListRig::~DocumentListRig()
{
    // The handlers read this rig's lists; the service outlives them.
    window.reset();
    setDocumentFileOpenerForTesting({});
    rig.service.on(GET, path, StandInService::json(test::page({})));
}

// Signing in comes first because the page is built for a controller that already has a company
// selected. If that check fails, `list` stays null.
void DocumentListRig::openList(QSize size, const std::function<DocumentListPage *(AppController &)> &make)
{
    rig.signIn();
    QVERIFY(rig.controller->selectedCompanyId());
    list = make(*rig.controller);
    showPage(list, size);
}

QList<StandInService::Request> DocumentListRig::listRequests() const
{
    QList<StandInService::Request> found;
    for (const auto &request : rig.service.requests(GET, path))
        if (request.queryValue("size") == "10")
            found.append(request);
    return found;
}

// The condition has to match the one in the route, or requests would be counted that `countAnswer`
// never saw.
QList<StandInService::Request> DocumentListRig::countRequests() const
{
    QList<StandInService::Request> found;
    for (const auto &request : rig.service.requests(GET, path))
        if (request.queryValue("size") == "1" && !request.query.hasQueryItem("sort"))
            found.append(request);
    return found;
}

QStringList DocumentListRig::snacks() const
{
    QStringList messages;
    auto *messenger = SnackMessenger::of(list);
    if (messenger->current())
        messages << messenger->current()->message;
    for (const AppNotice &notice : messenger->waiting())
        messages << notice.message;
    return messages;
}

// The widget is looked up again for the click: the wait runs the event loop, and a pointer taken
// before it could belong to a card rebuilt meanwhile.
void DocumentListRig::press(const QString &name) const
{
    QTRY_VERIFY2(shown<QWidget>(name), qPrintable(name));
    QTest::mouseClick(shown<QWidget>(name), Qt::LeftButton);
}

void DocumentListRig::choose(const QString &select, const QString &value) const
{
    QTRY_VERIFY2(shown<QComboBox>(select), qPrintable(select));
    auto *combo = shown<QComboBox>(select);
    // Searches the entries' data, not their visible text; a value that is not offered gives -1.
    const int index = combo->findData(value);
    QVERIFY2(index >= 0, qPrintable(value));
    combo->setCurrentIndex(index);
    // `setCurrentIndex` does not emit `activated`, which Qt keeps for a choice made by the user,
    // so it is sent by hand.
    emit combo->activated(index);
}

// The idle size is taken before the filter is installed, so `look` has it to compare with from the
// first event on. Without a card it stays an invalid size.
FirstCardProbe::FirstCardProbe(QWidget *listBody, const QString &cardPrefix)
    : body(listBody), prefix(cardPrefix)
{
    if (QWidget *card = firstCard())
        idle = card->size();
    qApp->installEventFilter(this);
}

FirstCardProbe::~FirstCardProbe()
{
    qApp->removeEventFilter(this);
}

QWidget *FirstCardProbe::firstCard() const
{
    QWidget *first = nullptr;
    int top = 0;
    if (!body)
        return nullptr;
    // The order of the children need not be their order on screen, so the smallest y within the
    // body wins: of cards at 120 and 40, the one at 40.
    for (QWidget *card : body->findChildren<QWidget *>()) {
        if (!card->objectName().startsWith(prefix) || !card->isVisibleTo(body))
            continue;
        const int y = card->mapTo(body, QPoint(0, 0)).y();
        if (!first || y < top) {
            first = card;
            top = y;
        }
    }
    return first;
}

void FirstCardProbe::look(const QString &moment)
{
    QWidget *card = firstCard();
    if (!card)
        return;
    // Only looks that found a card count, so a list without cards cannot pass for one that was
    // watched.
    ++looks;
    // Only the height: the width follows the scroll bar, which comes and goes with the rows.
    if (card->height() == idle.height())
        return;
    const QString seen = QStringLiteral("%1: %2 %3 px high (idle %4)")
                             .arg(moment, card->objectName())
                             .arg(card->height())
                             .arg(idle.height());
    // The same moment can come round many times; each distinct line is reported once.
    if (!squeezes.contains(seen))
        squeezes << seen;
}

void addFilterQueryColumns()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sent");
}

void addFilterQueryRow(const char *name, const QString &select, const QString &value, const QString &key,
                       const QString &sent)
{
    QTest::newRow(name) << select << value << key << sent;
}

// The first load has to be over before the choice, so that the second page request can be put down
// to it.
void chooseAndExpectQuery(DocumentListRig &s)
{
    QFETCH(QString, select);
    QFETCH(QString, value);
    QFETCH(QString, key);
    QFETCH(QString, sent);
    QTRY_COMPARE(s.listRequests().size(), 1);
    QTRY_VERIFY(!s.list->isLoading());
    s.choose(select, value);
    QTRY_COMPARE(s.listRequests().size(), 2);
    QCOMPARE(s.listRequests().last().query.hasQueryItem(key), !sent.isEmpty());
    QCOMPARE(s.listRequests().last().queryValue(key), sent);
    QCOMPARE(s.listRequests().last().queryValue("page"), "0");
}

void resetAndExpectDefaults(DocumentListRig &s)
{
    const int before = int(s.listRequests().size());
    // "offer-list-page" becomes "offer-reset-filters". `objectName` returns a copy, so the page
    // keeps its name.
    s.press(s.list->objectName().replace(QStringLiteral("-list-page"), QStringLiteral("-reset-filters")));
    QTRY_COMPARE(s.listRequests().size(), before + 1);
    QCOMPARE(s.listRequests().last().queryValue("year"), "2026");
    QVERIFY(!s.list->filtersActive());
}

void reloadWatchingTheFirstCard(DocumentListRig &s, const QString &cardPrefix, const QString &shotName,
                                const std::function<void()> &answered)
{
    const QString body = s.list->objectName().replace(QStringLiteral("-page"), QStringLiteral("-body"));
    FirstCardProbe probe(s.list->findChild<QWidget *>(body), cardPrefix);
    QVERIFY(probe.idle.isValid());
    // The answer is held until `release`, so the waiting state lasts as long as the looks need.
    s.listAnswer = [&s](const StandInService::Request &) {
        return StandInService::json(documentListPage(s.service, 0, int(s.service.size()))).held();
    };

    probe.step = QStringLiteral("waiting");
    s.list->refreshList();
    probe.look(QStringLiteral("request sent"));
    QTRY_COMPARE(s.rig.service.heldCount(), 1);
    QTest::qWait(50);
    probe.look(QStringLiteral("waiting, after the layout pass"));
    // The answer is applied in the event the loop delivers it with; the probe looks again before
    // the next event, the layout pass among them.
    probe.step = QStringLiteral("answered");
    s.rig.service.release();
    QTRY_VERIFY(!s.list->isLoading());
    if (answered)
        answered();
    probe.look(QStringLiteral("answered"));
    saveScreenshot(s.window.get(), shotName);
    QTest::qWait(100);
    probe.look(QStringLiteral("answered, after the layout pass"));
    // This function looks four times itself, so more than four proves that the event filter looked
    // too.
    QVERIFY(probe.looks > 4);
    QVERIFY2(probe.squeezes.isEmpty(), qPrintable(probe.squeezes.join(QLatin1Char('\n'))));
}

// An application-wide filter runs before the receiver gets the event, so each look sees what the
// previous event left behind. Returning false lets the event go on to its receiver.
bool FirstCardProbe::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // What is painted is what a person sees.
        if (auto *widget = qobject_cast<QWidget *>(watched);
            widget && body && body->isAncestorOf(widget) && widget->objectName().startsWith(prefix))
            look(step + QStringLiteral(", painted"));
        break;
    case QEvent::LayoutRequest:
        look(step + QStringLiteral(", before a layout request"));
        break;
    case QEvent::UpdateRequest:
        look(step + QStringLiteral(", before a repaint"));
        break;
    case QEvent::MetaCall:
    case QEvent::Timer:
    case QEvent::SockAct:
        look(step + QStringLiteral(", before another event"));
        break;
    default:
        break;
    }
    return false;
}

void loadBeyondTheEndAndExpectTheLastPage(DocumentListRig &s,
                                          const std::function<QJsonObject(qint64 id)> &record,
                                          const std::function<void()> &open, int beyond)
{
    // A total of 20 in tens makes pages 0 and 1, so the last page holds id 100 + 1 = 101.
    s.listAnswer = [record](const StandInService::Request &request) {
        const int page = request.queryValue("page").toInt();
        if (page >= 2)
            return StandInService::json(documentListPage({}, page, 20));
        return StandInService::json(documentListPage({record(100 + page)}, page, 20));
    };
    open();
    QTRY_COMPARE(s.listRequests().size(), 1);
    QTRY_VERIFY(!s.list->isLoading());
    await(s.list->loadPage(beyond));
    QCOMPARE(s.listRequests().last().queryValue("page"), "1");
    QCOMPARE(s.list->page(), 1);
    QCOMPARE(shownDocumentIds(s.list), QList<qint64>{101});
}

void answerOldSearchLate(DocumentListRig &s, const std::function<QJsonObject(qint64 id)> &record)
{
    s.listAnswer = [record](const StandInService::Request &request) {
        if (request.queryValue("search") == "alt")
            return StandInService::json(documentListPage({record(1)}, 0, 1)).delayed(400);
        return StandInService::json(documentListPage({record(2)}, 0, 1));
    };
}

void searchAgainAndExpectTheNewestAnswer(DocumentListRig &s, QLineEdit *search)
{
    const int before = int(s.listRequests().size());
    search->setText("neu");
    QTRY_COMPARE(s.listRequests().size(), before + 1);
    QTRY_COMPARE(shownDocumentIds(s.list), QList<qint64>{2});
    // Longer than the 400 ms by which the answer to "alt" is delayed, so it is due before the
    // second comparison.
    QTest::qWait(500);
    QCOMPARE(shownDocumentIds(s.list), QList<qint64>{2});
}

void failedLoadWithoutCoreRecordsShowsTheError(DocumentListRig &s, const std::function<void()> &open,
                                               const QString &keyPrefix)
{
    // Cleared before `open`, since the core load reads these records. Only the page request fails;
    // the core load still succeeds, with an empty array.
    s.core.clear();
    s.listAnswer = [](const StandInService::Request &) {
        return StandInService::error(500, QJsonObject{{"message", "Wartungsarbeiten"}});
    };
    open();
    QTRY_VERIFY(s.shown<DataListError>(keyPrefix + QStringLiteral("-list-error")));
    QCOMPARE(s.list->pageErrorMessage(), "Wartungsarbeiten");
    QVERIFY(!s.list->canExportCsv());
}

} // namespace torvana::test

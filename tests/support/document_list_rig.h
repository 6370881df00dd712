#pragma once

#include "support/shell_window_rig.h"
#include "support/stand_in_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;

namespace torvana {
class DocumentListPage;
} // namespace torvana

namespace torvana::test {

inline const QSize kDocumentListDesktop(1280, 900);
inline const QSize kDocumentListHandset(390, 844);

// A record of the sample company: its number "<numberPrefix>-2026-<id, three digits>" under
// `numberKey`, one of five customers by its id, its date under `dateKey`, amounts that grow with the
// id, in euro, the status and version 3.
QJsonObject sampleDocument(qint64 id, const QString &status, const QString &dateKey, const QString &date,
                           const QString &numberKey, const QString &numberPrefix);

// The records as a JSON array, and as one page of the service's list.
QJsonArray documentArray(const QList<QJsonObject> &items);
QJsonObject documentListPage(const QList<QJsonObject> &items, int page, int total, int size = 10);

// The answer to a request for the count of some records: a one-item page of that total.
StandInService::Answer documentCountAnswer(int total);

// The ids of the records the page shows, in order.
QList<qint64> shownDocumentIds(const DocumentListPage *page);

// A window for a document list against the stand-in service in March 2026, with one company.
// The service's list answers pages of ten from `service` (`listAnswer`), one-item pages without a
// sort (the list's own counts) with `countAnswer`, requests with a status with `exportAnswer`
// when set, and every other request with `core`, the core load's records.
struct DocumentListRig : ShellWindowRig
{
    using Answer = std::function<StandInService::Answer(const StandInService::Request &)>;

    // `path` is the list's ("/api/offers").
    explicit DocumentListRig(const QString &path);
    ~DocumentListRig();

    // Signs in and shows the page the factory builds for the controller.
    void openList(QSize size, const std::function<DocumentListPage *(AppController &)> &make);

    // The requests for a page of ten, and those for the counts.
    QList<StandInService::Request> listRequests() const;
    QList<StandInService::Request> countRequests() const;
    // The snack shown and those waiting.
    QStringList snacks() const;

    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *candidate : window->findChildren<T *>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    // Taps the control once it is shown; lists rebuild their cards after every change.
    void press(const QString &name) const;
    // Picks the value in the visible drop-down as a person would.
    void choose(const QString &select, const QString &value) const;

    QString path;
    QList<QJsonObject> core;
    QList<QJsonObject> service;
    Answer listAnswer;
    Answer countAnswer;
    Answer exportAnswer;
    DocumentListPage *list = nullptr;
};

// Watches the first card of a list's body (its cards' names begin with `cardPrefix`) at every
// point a person could see it: each paint, and each event the loop delivers (a paint can follow
// any of them). Records each kind of look whose card is not the height it had when idle.
struct FirstCardProbe : QObject
{
    FirstCardProbe(QWidget *listBody, const QString &cardPrefix);
    ~FirstCardProbe() override;

    // The first card, by its place in the body.
    QWidget *firstCard() const;
    // Compares the first card with its idle size now; `step` names the moment in the report.
    void look(const QString &step);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QWidget> body;
    QString prefix;
    QSize idle;
    QString step = QStringLiteral("idle");
    int looks = 0;
    QStringList squeezes;
};

// A table of drop-down choices: the drop-down, the value chosen, the query key and what it sends
// (empty: the key stays out).
void addFilterQueryColumns();
void addFilterQueryRow(const char *name, const QString &select, const QString &value, const QString &key,
                       const QString &sent);
// Picks the row's value once the first load is done; the next page request sends it, from page 0.
void chooseAndExpectQuery(DocumentListRig &s);
// "Filter zurücksetzen" brings the defaults back: the year is the current one again.
void resetAndExpectDefaults(DocumentListRig &s);

// The service lists two pages of one record each (`record` makes them, ids 100 and 101) and nothing
// beyond. Once `open` showed the list, loading the page `beyond` (2 or more) shows the last page.
void loadBeyondTheEndAndExpectTheLastPage(DocumentListRig &s,
                                          const std::function<QJsonObject(qint64 id)> &record,
                                          const std::function<void()> &open, int beyond);

// Answers a search for "alt" late, with the record `record` makes for id 1, and every other list
// request at once, with id 2.
void answerOldSearchLate(DocumentListRig &s, const std::function<QJsonObject(qint64 id)> &record);
// After the search for "alt" went out: searching for "neu" in `search` shows only its answer, also
// once the late answer to "alt" arrived.
void searchAgainAndExpectTheNewestAnswer(DocumentListRig &s, QLineEdit *search);

// Without core records a failed load shows the error card ("<keyPrefix>-list-error") with the
// service's message, and nothing can be exported.
void failedLoadWithoutCoreRecordsShowsTheError(DocumentListRig &s, const std::function<void()> &open,
                                               const QString &keyPrefix);

// Reloads the list (totals and page) while a FirstCardProbe watches its first card: the request
// waits, then its answer (`service`) is applied; `answered` waits for what else the answer
// brings. Fails with every look at a card that was not its idle size.
void reloadWatchingTheFirstCard(DocumentListRig &s, const QString &cardPrefix, const QString &shotName,
                                const std::function<void()> &answered = {});

} // namespace torvana::test

#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTimer;

namespace torvana {

class AppController;

// How a change of service data ended.
enum class ChangeOutcome {
    // The service made it.
    done,
    // The service said it did nothing (a refusal, a conflict, a busy name): nothing changed.
    refused,
    // The answer was lost (no answer, 408, 5xx): the service may have made it.
    open,
    // The session that asked has ended: its answer changes nothing any more.
    dropped,
};

// Whether pages that show service data must look again after a change that ended so.
inline bool changeMayHaveChanged(ChangeOutcome outcome)
{
    return outcome == ChangeOutcome::done || outcome == ChangeOutcome::open;
}

// The one notifier of the client's own changes of service data, one per controller. Every change
// begins and ends here, kept or not: the request gateway counts every call other than GET that
// changes data (`RequestOptions::changesData`), and `sendKeyed` counts its attempts (their
// requests pass the gateway uncounted), so no page can forget one.
//
// - The subject of a change is the record it changes ("invoice-7", see `keptSubject`), or the
//   collection a new record goes into ("invoices"); `changeRuns` asks whether one of a record runs.
// - The end of a change that was made or whose answer was lost moves `revision()` and reaches every
//   page through `ended`, wherever its answer lands (also after the page that started it has gone).
// - Ends that follow each other while other changes still run are one burst: once the last change
//   of it has ended (checked a turn of the event loop later, so that a run of changes one after the
//   other stays one burst), the core data are asked for once and `settled` tells the pages in sight
//   to reload. A burst of N changes costs one core load (two when one was running already).
class DataChanges : public QObject
{
    Q_OBJECT

public:
    explicit DataChanges(AppController &controller);
    ~DataChanges() override;

    // Moves with every end that may have changed data: pages out of sight meanwhile reload when shown.
    quint64 revision() const { return m_revision; }

    // A change of `subject` starts; `name` is its kept request's name (empty for an unkept change).
    // Answers the change's id for `end`.
    quint64 begin(const QString &name, const QString &subject);
    // The change `id` ended so; `shownBy` are the pages that show this end themselves (they take
    // the answer, or reload themselves); pages registered with `showsChangeEnds` for its subject
    // are added.
    void end(quint64 id, ChangeOutcome outcome, const QList<QObject *> &shownBy = {});

    // Whether a change of `subject` runs, leaving out the kept request named `except`.
    bool runs(const QString &subject, const QString &except = {}) const;
    // Whether any change runs.
    bool anyRuns() const { return !m_running.isEmpty(); }

    // Keeps `page` among those that show the ends of changes of `subject` while the answer lives.
    std::shared_ptr<void> showEnds(const QString &subject, QObject *page);

signals:
    void started(const QString &name, const QString &subject);
    // `shownBy`: the pages still there that show this end themselves.
    void ended(const QString &name, const QString &subject, ChangeOutcome outcome,
               const QList<QObject *> &shownBy);
    // The burst of changes has ended and at least one of them may have changed data.
    void settled();

private:
    struct Running
    {
        QString name;
        QString subject;
    };
    struct Shown
    {
        QString subject;
        QPointer<QObject> page;
    };

    void settleSoon();
    void settleNow();

    AppController &m_controller;
    quint64 m_revision = 0;
    quint64 m_nextId = 0;
    QHash<quint64, Running> m_running;
    QList<std::shared_ptr<Shown>> m_shown;
    bool m_unsettled = false;
    QTimer *m_settle = nullptr;
};

// The controller's notifier (made with it, goes with it).
DataChanges &dataChanges(const AppController &controller);

// The one ask of every page before it offers a change of a record: whether a change of `subject`
// ("invoice-7", `keptSubject`) runs now, kept or not, whichever page or dialog started it. `except`
// leaves one kept request out (an editor's own save, during which its fields stay open).
bool changeRuns(const AppController &controller, const QString &subject, const QString &except = {});

// While the answer lives, `page` shows the ends of the changes of `subject` itself (a deletion the
// page leaves for, a dialog's save it reloads for): those ends leave it out of the pages that follow.
[[nodiscard]] std::shared_ptr<void> showsChangeEnds(const AppController &controller, const QString &subject,
                                                    QObject *page);

// The subject of an unkept change by its path: "/api/invoices/7…" is "invoice-7" (as `keptSubject`
// names it), "/api/customers/3" "customer-3", any other record "<collection>-<id>", and a path
// without a record its collection ("invoices", "companies").
QString changeSubjectOfPath(const QString &path);

} // namespace torvana

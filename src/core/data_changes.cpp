/*
 * Keeps the running changes by id and turns their ends into one reload per burst. `begin` stores a
 * change; `end` removes it, notes whether data may have changed, emits `ended` and starts a
 * zero-length timer. When that fires with nothing running, the core data load starts and `settled`
 * goes out. The free functions reach the notifier through the controller's children.
 */
#include "core/data_changes.h"

#include "core/app_controller.h"

#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace torvana {

namespace {

// The core data catch up after a burst of changes; a failure shows with the next load.
QCoro::Task<void> reloadCoreDataAfterChanges(QPointer<AppController> controller)
{
    CoreLoadOptions options;
    options.silent = true;
    try {
        co_await controller->loadCoreData(options);
    } catch (...) {
    }
}

} // namespace

DataChanges::DataChanges(AppController &controller) : QObject(&controller), m_controller(controller)
{
    // `dataChanges` finds the notifier by this name; with another one, each call would create a
    // further notifier.
    setObjectName(QStringLiteral("data-changes"));
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(0);
    connect(m_settle, &QTimer::timeout, this, [this] { settleNow(); });
}

DataChanges::~DataChanges() = default;

quint64 DataChanges::begin(const QString &name, const QString &subject)
{
    const quint64 id = ++m_nextId;
    m_running.insert(id, Running{name, subject});
    emit started(name, subject);
    return id;
}

void DataChanges::end(quint64 id, ChangeOutcome outcome, const QList<QObject *> &shownBy)
{
    const auto found = m_running.constFind(id);
    // An unknown or already ended id is ignored, so a second `end` moves and emits nothing.
    if (found == m_running.constEnd())
        return;
    // Copied because erasing invalidates the iterator; erased before `ended` goes out, so a slot
    // that calls `runs` no longer counts this change.
    const Running change = *found;
    m_running.erase(found);
    const bool mayHaveChanged = changeMayHaveChanged(outcome);
    if (mayHaveChanged) {
        ++m_revision;
        m_unsettled = true;
    }
    QList<QObject *> pages = shownBy;
    m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(),
                                 [](const std::shared_ptr<Shown> &shown) { return !shown->page; }),
                  m_shown.end());
    for (const std::shared_ptr<Shown> &shown : std::as_const(m_shown))
        if (shown->subject == change.subject && !pages.contains(shown->page.data()))
            pages.append(shown->page.data());
    emit ended(change.name, change.subject, outcome, pages);
    // Asked after a refusal too: if A was made and B, the last one running, is refused, B's end
    // must still settle A.
    settleSoon();
}

bool DataChanges::runs(const QString &subject, const QString &except) const
{
    if (subject.isEmpty())
        return false;
    return std::any_of(m_running.cbegin(), m_running.cend(), [&](const Running &change) {
        // Unkept changes have an empty name, so an empty `except` must not be compared or it would
        // leave them out.
        return change.subject == subject && (except.isEmpty() || change.name != except);
    });
}

std::shared_ptr<void> DataChanges::showEnds(const QString &subject, QObject *page)
{
    auto shown = std::make_shared<Shown>(Shown{subject, QPointer<QObject>(page)});
    m_shown.append(shown);
    // The registration ends with the answer's last holder.
    QPointer<DataChanges> self(this);
    // The pointer is null, but its deleter still runs when the last copy goes. `self` covers an
    // answer that outlives the notifier.
    return std::shared_ptr<void>(nullptr, [self, shown](void *) {
        if (self)
            self->m_shown.removeAll(shown);
    });
}

void DataChanges::settleSoon()
{
    if (m_unsettled && m_running.isEmpty())
        m_settle->start();
}

void DataChanges::settleNow()
{
    // A change that started since the last end belongs to the same burst: its end settles it.
    if (!m_unsettled || !m_running.isEmpty())
        return;
    // Cleared first, so that a change ending during the steps below marks a new burst.
    m_unsettled = false;
    // Without a session (the change's own answer ended it) there is nothing to load.
    if (m_controller.token())
        reloadCoreDataAfterChanges(QPointer<AppController>(&m_controller));
    emit settled();
}

DataChanges &dataChanges(const AppController &controller)
{
    static const QString name = QStringLiteral("data-changes");
    for (QObject *child : controller.children())
        if (child->objectName() == name)
            if (auto *changes = qobject_cast<DataChanges *>(child))
                return *changes;
    // The notifier goes with the controller; it is no part of the controller's own state.
    return *new DataChanges(const_cast<AppController &>(controller));
}

bool changeRuns(const AppController &controller, const QString &subject, const QString &except)
{
    return dataChanges(controller).runs(subject, except);
}

std::shared_ptr<void> showsChangeEnds(const AppController &controller, const QString &subject, QObject *page)
{
    return dataChanges(controller).showEnds(subject, page);
}

QString changeSubjectOfPath(const QString &path)
{
    // "/api/invoices/7/pdf" gives "invoice-7" and "/api/companies/3" gives "companies-3"; a path
    // outside "/api/" gives an empty subject, which `runs` never matches.
    static const QRegularExpression shape(QStringLiteral("^/api/([a-z-]+)(?:/(\\d+))?"));
    const QRegularExpressionMatch match = shape.match(path);
    if (!match.hasMatch())
        return {};
    const QString collection = match.captured(1);
    const QString id = match.captured(2);
    if (id.isEmpty())
        return collection;
    // The words of `keptSubject` for the records kept requests change too.
    static const QHash<QString, QString> entityWords{
        {QStringLiteral("invoices"), QStringLiteral("invoice")},
        {QStringLiteral("offers"), QStringLiteral("offer")},
        {QStringLiteral("customers"), QStringLiteral("customer")},
        {QStringLiteral("recurring-invoices"), QStringLiteral("recurring")},
    };
    return entityWords.value(collection, collection) + QLatin1Char('-') + id;
}

} // namespace torvana

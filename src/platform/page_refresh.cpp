#include "platform/page_refresh.h"

#include "core/app_controller.h"
#include "core/data_changes.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace torvana {

PageRefresh::PageRefresh(QWidget *page, std::function<void()> reload)
    : QObject(page), m_page(page), m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("page-refresh"));
}

PageRefresh::PageRefresh(QWidget *page, const AppController &controller, std::function<void()> reload)
    : PageRefresh(page, std::move(reload))
{
    m_controller = &controller;
    m_seenRevision = controller.dataRevision();
    if (page)
        page->installEventFilter(this);
    // A change that ends while the page is in sight, made elsewhere (another page, one that has
    // gone, a dialog), shows once its burst has settled; an end the page shows itself counts as seen
    // when nothing else was left unseen before it.
    DataChanges &changes = dataChanges(controller);
    connect(&changes, &DataChanges::ended, this,
            [this](const QString &, const QString &, ChangeOutcome outcome, const QList<QObject *> &shownBy) {
                if (!m_controller || !changeMayHaveChanged(outcome))
                    return;
                if (m_page && shownBy.contains(m_page.data()) &&
                    m_seenRevision + 1 == m_controller->dataRevision())
                    m_seenRevision = m_controller->dataRevision();
            });
    connect(&changes, &DataChanges::settled, this, [this] { reloadIfStale(); });
}

void PageRefresh::reload() const
{
    if (m_controller)
        m_seenRevision = m_controller->dataRevision();
    if (m_reload) {
        const auto run = m_reload; // the load may replace the page and this object with it
        run();
    }
}

void PageRefresh::reloadWhenShown()
{
    if (inSight()) {
        m_pending = false;
        reload();
        return;
    }
    m_pending = true;
    if (m_page)
        m_page->installEventFilter(this);
}

bool PageRefresh::inSight() const
{
    return m_page && m_page->isVisible();
}

bool PageRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page) {
        // The check after a show runs once the page is laid out and in sight; a page hidden again
        // before that keeps what it has not seen for its next show.
        auto *check = findChild<QTimer *>(QStringLiteral("page-refresh-check"), Qt::FindDirectChildrenOnly);
        const bool checkPending = check && check->isActive();
        if (event->type() == QEvent::Show && !checkPending) {
            if (!check) {
                check = new QTimer(this);
                check->setObjectName(QStringLiteral("page-refresh-check"));
                check->setSingleShot(true);
                check->setInterval(0);
                connect(check, &QTimer::timeout, this, [this] { reloadIfStale(); });
            }
            check->start();
        }
    }
    return QObject::eventFilter(watched, event);
}

void PageRefresh::reloadIfStale()
{
    if (!inSight())
        return;
    bool stale = std::exchange(m_pending, false);
    if (m_controller && m_controller->dataRevision() != m_seenRevision) {
        m_seenRevision = m_controller->dataRevision();
        stale = true;
    }
    if (stale)
        reload();
}

PageRefresh *PageRefresh::shownIn(QWidget *front)
{
    if (!front)
        return nullptr;
    // Level by level, so a shell's own refresh is found before those of the pages it holds;
    // hidden widgets (the shell's other destinations) and separate windows are passed over.
    QList<QObject *> level{front};
    while (!level.isEmpty()) {
        QList<QObject *> next;
        for (QObject *parent : std::as_const(level)) {
            for (QObject *child : parent->children()) {
                if (auto *refresh = qobject_cast<PageRefresh *>(child))
                    return refresh;
                auto *widget = qobject_cast<QWidget *>(child);
                if (widget && !widget->isWindow() && !widget->isHidden())
                    next.append(widget);
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

bool PageRefresh::reloadShownIn(QWidget *front)
{
    PageRefresh *refresh = shownIn(front);
    if (!refresh)
        return false;
    refresh->reload();
    return true;
}

} // namespace torvana

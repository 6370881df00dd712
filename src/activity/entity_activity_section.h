#pragma once

#include "activity/entity_activity_entry.h"
#include "activity/entity_activity_kind.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QTimer;
class QVBoxLayout;

namespace torvana {

class AppController;
class Card;
class TextLabel;
class ViewportTracker;

// The card "Aktivitätsverlauf" of a detail page: the entity's activity timeline, newest
// first and grouped by day, paged by 20. Its first load goes with the reload token it is
// built with; only a new token reloads its first page. The show-all action, when given,
// sits behind the link "Gesamten Verlauf anzeigen".
class EntityActivitySection : public QWidget
{
    Q_OBJECT

public:
    EntityActivitySection(AppController &controller, EntityActivityKind kind, qint64 entityId,
                          bool initiallyExpanded, std::function<void()> onShowAll = {},
                          QWidget *parent = nullptr, int reloadToken = 0);

    void setReloadToken(int token);
    int reloadToken() const { return m_reloadToken; }

    const QList<EntityActivityEntry> &entries() const { return m_entries; }
    bool isExpanded() const { return m_expanded; }
    bool isLoadingFirstPage() const { return m_loadingFirst; }
    bool isLoadingMore() const { return m_loadingMore; }
    std::optional<QString> errorText() const { return m_error; }
    int page() const { return m_page; }
    int total() const { return m_total; }
    bool hasMore() const { return m_page + 1 < m_totalPages; }

    // Page 0 in place of the list.
    QCoro::Task<void> loadFirstPage();
    // The page after the last one loaded, when there is one and none is loading.
    QCoro::Task<void> loadNextPage();
    void setExpanded(bool expanded);
    void toggleEntry(const QString &key);
    // The timer's tick: refetches, in one request of at most 100, what has been paged in so
    // far; only while the card is on the top page of an active application and nothing
    // else is loading.
    QCoro::Task<void> poll();
    bool canPoll() const;

    // The key of the entry at its position in the list (its id, else time and position).
    static QString entryKey(const EntityActivityEntry &entry, int position);

private:
    QCoro::Task<void> loadPage(int page, bool first);
    QCoro::Task<void> openRelated(EntityActivityKind kind, qint64 id);
    bool canOpenRelated(const EntityActivityEntry &entry) const;
    bool isCut() const;
    QString collapsedSubtitle() const;
    QString emptyMessage() const;

    void rebuild();
    QWidget *desktopHeader(QWidget *parent);
    QWidget *handsetHeader(QWidget *parent);
    Card *headerToggle(QWidget *header);
    TextLabel *collapsedSubtitleLabel(int maxLines, QWidget *parent);
    QWidget *refreshControl(QWidget *parent);
    QWidget *body(QWidget *parent);
    QWidget *entryView(const EntityActivityEntry &entry, const QString &key, QWidget *parent);
    QWidget *entryDetails(const EntityActivityEntry &entry, QWidget *parent);
    QWidget *description(const QString &key, const QString &text, QWidget *parent);
    QWidget *loadMoreButton(QWidget *parent);

    AppController &m_controller;
    EntityActivityKind m_kind;
    qint64 m_entityId;
    std::function<void()> m_onShowAll;
    int m_reloadToken = 0;

    QList<EntityActivityEntry> m_entries;
    QSet<QString> m_expandedKeys;
    QSet<QString> m_allLinesKeys;
    // What the next rebuild opens or closes with a motion: the body, and entries by key.
    bool m_animateBody = false;
    QSet<QString> m_animatedKeys;
    bool m_expanded;
    bool m_showAll = false;
    bool m_loadingFirst = true;
    bool m_loadingMore = false;
    std::optional<QString> m_error;
    bool m_errorOnFirstPage = false;
    int m_page = 0;
    int m_total = 0;
    int m_totalPages = 0;
    int m_generation = 0;
    bool m_polling = false;

    QVBoxLayout *m_column;
    QPointer<Card> m_card;
    ViewportTracker *m_viewport;
    QTimer *m_pollTimer;
    bool m_desktop = false;
};

} // namespace torvana

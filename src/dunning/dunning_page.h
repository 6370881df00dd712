#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class QTimer;
class QVBoxLayout;

namespace torvana {

class AppController;
class DunningCandidateCard;
class PageScrollArea;
struct DunningClaimDraft;

// The working list of dunning: the selected company's overdue invoices that can be
// dunned, one at a time or several at once, claims without an invoice, and the history of
// the notices already created. Embedded as the shell's destination it has no top bar.
class DunningPage : public QWidget
{
    Q_OBJECT

public:
    enum View { candidatesView = 0, historyView = 1 };

    DunningPage(AppController &controller, bool embedded, QWidget *parent = nullptr);
    ~DunningPage() override;

    // The person's actions.
    void selectView(int view);
    void toggleSelecting();
    void toggleSelected(qint64 invoiceId);
    QCoro::Task<void> refresh();
    QCoro::Task<void> remind(QJsonObject candidate);
    QCoro::Task<void> remindSelected();
    QCoro::Task<void> remindClaim(std::optional<DunningClaimDraft> draft);
    QCoro::Task<void> openInvoice(qint64 invoiceId);

    int view() const { return m_view; }
    bool isSelecting() const { return m_selecting; }
    QSet<qint64> selected() const { return m_selected; }
    QList<QJsonObject> candidates() const { return m_candidates; }
    std::optional<QList<QJsonObject>> notices() const { return m_notices; }
    bool candidatesLoading() const { return m_candidatesLoading; }
    bool noticesLoading() const { return m_noticesLoading; }

private:
    void handleAppChanged();
    QCoro::Task<void> loadCandidates();
    QCoro::Task<void> loadNotices();
    // Whether a change of the invoice runs now, on any page: its card offers no notice meanwhile.
    bool invoiceChanging(qint64 invoiceId) const;
    void rebuild();
    void rebuildBottomBar();
    void buildOverview(QVBoxLayout *column);
    // With `cardsAtOnce` the first cards are built now, else in the next turn of the loop.
    void buildCandidates(QVBoxLayout *column, bool cardsAtOnce);
    void showMoreCards();
    void appendCandidateCards(bool withinBudget = true);
    void queueCardPass();
    void buildHistory(QVBoxLayout *column);
    QString candidatesTabLabel() const;

    AppController &m_controller;
    int m_view = candidatesView;
    QList<QJsonObject> m_candidates;
    bool m_candidatesLoading = false;
    std::exception_ptr m_candidatesError;
    std::optional<QList<QJsonObject>> m_notices;
    bool m_noticesLoading = false;
    std::exception_ptr m_noticesError;
    bool m_selecting = false;
    QSet<qint64> m_selected;
    std::optional<qint64> m_lastCompanyId;
    bool m_started = false;
    bool m_companySeen = false;
    int m_candidateLoad = 0;
    int m_noticeLoad = 0;

    QVBoxLayout *m_body;
    PageScrollArea *m_scroll;
    QWidget *m_list = nullptr;
    QWidget *m_bottomHolder;
    QVBoxLayout *m_bottomColumn;
    QHash<qint64, QPointer<DunningCandidateCard>> m_cards;
    // Cards are built in batches as the list scrolls towards its end: thousands of
    // candidates would otherwise stall the window on every rebuild.
    QVBoxLayout *m_cardColumn = nullptr;
    qsizetype m_cardsWanted = 0;
    QTimer *m_cardPass = nullptr;
    qsizetype m_cardsBuilt = 0;
    // The overview's figures, worked out once per answer.
    QString m_candidatesTotal; // empty for mixed currencies
    qint64 m_oldestOverdueDays = 0;
};

} // namespace torvana

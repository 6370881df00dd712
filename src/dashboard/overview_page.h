#pragma once

#include "core/list_page_loading.h"
#include "dashboard/dashboard_focus.h"
#include "kit/page_directory.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace torvana {

class AppController;
class PageScrollArea;
struct OverviewBuild;

// "Übersicht", the first page after sign-in: the greeting, the first-use guide of a new
// company, the key figures, what needs doing next, expected payments, revenue and the
// recently edited documents. Everything but the two offer figures is computed from the
// controller's data on every rebuild; the offer figures are asked from the service once
// per finished load and per company.
class OverviewPage : public QWidget
{
    Q_OBJECT

public:
    enum class State { loading, error, noCompany, firstUse, dashboard };

    OverviewPage(AppController &controller, OpenDestination openDestination, QWidget *parent = nullptr);

    State state() const { return m_state; }
    bool isDesktopBuild() const { return m_builtDesktop; }
    // The service's number of active offers; none before its answer or without a company.
    std::optional<qint64> activeOfferTotal() const { return m_activeOfferTotal; }
    const QList<QJsonObject> &expiringOffers() const { return m_expiringOffers; }

    // Reloads the core data, then the offer figures (the error card's retry).
    QCoro::Task<void> refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void afterFirstFrame();
    void handleAppChanged();
    void scheduleRebuild();
    void rebuild();

    QWidget *greeting(bool desktop, bool guide, bool withAction, QWidget *parent);
    void addDesktopSections(QVBoxLayout *column, const OverviewBuild &build, bool withFigures,
                            QWidget *parent);
    void addHandsetSections(QVBoxLayout *column, const OverviewBuild &build, QWidget *parent);
    QWidget *recentDocumentCard(const DashboardRecentDocument &document, QWidget *parent);

    QCoro::Task<void> loadOfferMetrics();
    QCoro::Task<void> reloadCoreData();
    QCoro::Task<void> openAndReload(QWidget *page);
    void openArea(Destination destination, const std::function<QWidget *()> &build);
    void openInvoices();
    void openOffers();
    void openCustomers();
    void openFocus(const DashboardFocus &focus);
    void openTask(const DashboardTask &task);
    void openTarget(int target);

    AppController &m_controller;
    OpenDestination m_openDestination;
    PageScrollArea *m_scroll;
    QPointer<QWidget> m_body;
    State m_state = State::loading;
    bool m_builtDesktop = false;
    bool m_rebuildPending = false;
    // The first desktop dashboard after loading paints its tasks before its key figures and
    // revenue are computed and built; this panel's first paint brings them.
    QPointer<QWidget> m_figuresAfterPaintOf;

    int m_lastRevision = -1;
    std::optional<qint64> m_lastCompany;
    std::optional<qint64> m_activeOfferTotal;
    std::optional<qint64> m_expiringOfferTotal;
    QList<QJsonObject> m_expiringOffers;
    NewestLoadCounter m_offerLoads;
};

} // namespace torvana

#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace torvana {

class AppController;

// Asks, then pauses an active series or resumes a paused one; completes with the updated
// series, or nothing when the user declined or the change failed (shown as a snack).
QCoro::Task<std::optional<QJsonObject>> toggleRecurringSeries(QWidget *context, AppController &controller,
                                                              QJsonObject series);

// One recurring series: its status and coming dates, its details, the invoices it wrote,
// and pausing, resuming, changing and archiving it. Closes with true after archiving.
class RecurringInvoiceDetailPage : public QWidget
{
    Q_OBJECT

public:
    RecurringInvoiceDetailPage(AppController &controller, qint64 seriesId, QWidget *parent = nullptr);

    std::optional<QJsonObject> series() const { return m_series; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }

    QCoro::Task<void> load();

private:
    QCoro::Task<void> editSchedule();
    QCoro::Task<void> editTemplate();
    QCoro::Task<void> toggle();
    QCoro::Task<void> archive();
    QCoro::Task<void> openInvoice(qint64 invoiceId);
    void rebuild();
    QWidget *content();
    QWidget *statusCard();
    QWidget *detailsCard();
    QWidget *history();
    QWidget *archiveSection();
    QWidget *bottomBar();

    AppController &m_controller;
    qint64 m_seriesId;
    std::optional<QJsonObject> m_series;
    std::optional<QList<QJsonObject>> m_invoices;
    bool m_loading = true;
    bool m_invoicesError = false;
    bool m_busy = false;
    int m_loadSerial = 0;
    QVBoxLayout *m_column;
};

} // namespace torvana

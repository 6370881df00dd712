#pragma once

#include "dashboard/dashboard_figures.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// What needs doing next, in two forms: the grouped focus items and one task row per
// document. Both are computed from the documents the controller holds on every rebuild.

// In the order the focus list emits them.
enum class DashboardFocusKind {
    overdueInvoices,
    bouncedInvoiceEmails,
    bouncedOfferEmails,
    dueInvoices,
    draftInvoices,
    expiringOffers
};

struct DashboardFocus
{
    DashboardFocusKind kind = DashboardFocusKind::overdueInvoices;
    QString title;
    QString detail;
    // The document's id when the item covers exactly one document.
    std::optional<qint64> documentId;
};

// Shared by tasks, focus items and notices; shown red, amber, blue and slate.
enum class DashboardTaskTone { error, warning, primary, neutral };

struct DashboardTask
{
    DashboardTaskKind kind = DashboardTaskKind::invoice;
    qint64 documentId = 0;
    QString title;
    QString subtitle;
    QString amount;
    DashboardTaskTone tone = DashboardTaskTone::neutral;
};

// At most six items; `expiringOffers` is the overview's own list (already filtered),
// `expiringTotal` the service's count of them (see dashboardExpiringOfferCount).
QList<DashboardFocus> buildDashboardFocus(const QList<QJsonObject> &invoices,
                                          const QList<QJsonObject> &expiringOffers,
                                          const QList<QJsonObject> &offers,
                                          std::optional<qint64> expiringTotal = std::nullopt);
// Overdue, due within a week, expiring offers, drafts; unlimited.
QList<DashboardTask> buildDashboardTasks(const QList<QJsonObject> &invoices,
                                         const QList<QJsonObject> &expiringOffers);

// Open receivables with a due date, most overdue first; equal days keep their order.
QList<QJsonObject> dashboardReceivablesByDueDate(const QList<QJsonObject> &invoices);
// Drafts by lifecycle status, newest invoice date first.
QList<QJsonObject> dashboardDraftInvoices(const QList<QJsonObject> &invoices);
// "Heute fällig", "Morgen fällig", "Fällig in n Tagen".
QString dashboardDueText(int days);

} // namespace torvana

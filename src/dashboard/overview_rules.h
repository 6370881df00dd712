#pragma once

#include "dashboard/dashboard_figures.h"
#include "kit/icons.h"

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvana {

// The overview page's rules without widgets: the greeting, the first-use steps, the key
// figures of both layouts and the width rules of its grids. The page recomputes them on
// every rebuild from the controller's data.

// "Freitag, 02.01.2026".
QString overviewDateLabel(const QDate &date);
// "Guten Tag, Anna", or "Guten Tag" without a name.
QString overviewGreetingTitle(const QString &name);

// What a control of the overview opens.
enum class OverviewTarget {
    none,
    invoices,
    offers,
    customers,
    checklist,
    newCustomer,
    newInvoice,
};

struct FirstUseStep
{
    QString title;
    QString message;
    bool done = false;
    QString actionLabel;
    OverviewTarget action = OverviewTarget::none;

    // Not done and nothing to do about it yet.
    bool locked() const { return !done && action == OverviewTarget::none; }
};

// Always three: the company (done), the first customer, the first document.
QList<FirstUseStep> overviewFirstUseSteps(qint64 customerCount, bool hasDocument);
int firstUseDoneCount(const QList<FirstUseStep> &steps);
// The first step not done; -1 when all are.
int firstUseCurrentStep(const QList<FirstUseStep> &steps);

// What the figures are computed from; the page fills it from the controller.
struct OverviewFigureInput
{
    QList<QJsonObject> invoices;
    QList<QJsonObject> offers;
    QList<QJsonObject> expiringOffers;
    // The complete invoice list is loaded (else `invoices` is the first page).
    bool invoicesLoadedInFull = false;
    qint64 invoiceCount = 0;
    qint64 offerCount = 0;
    qint64 customerCount = 0;
    // The service's number of active offers; none before its answer.
    std::optional<qint64> activeOfferTotal;
    // The service's number of offers that run out soon; none before its answer.
    std::optional<qint64> expiringOfferTotal;
};

struct OverviewFigures
{
    QList<QJsonObject> openInvoices;
    int overdueCount = 0;
    DashboardRevenue revenue;
    qint64 offerTotal = 0;
};

// The revenue is the current year's on the client's clock.
OverviewFigures overviewFigures(const OverviewFigureInput &input);

// One key-figure tile of the handset layout.
struct OverviewKpi
{
    QString key; // "invoices", "revenue", "offers", "customers"
    QString label;
    QStringList values;
    QString hint;
    QString detail;
    QColor detailColor;
    QString actionLabel;
    OverviewTarget target = OverviewTarget::none;
};

// One metric tile of the desktop layout.
struct OverviewMetric
{
    QString key;
    QString label;
    QString value;
    QString hint;
    Icon icon = IconKind::info;
    QColor accent;
    OverviewTarget target = OverviewTarget::none;
};

// Open invoices, revenue, open offers, customers.
QList<OverviewKpi> overviewKpis(const OverviewFigureInput &input, const OverviewFigures &figures);
QList<OverviewMetric> overviewMetrics(const OverviewFigureInput &input, const OverviewFigures &figures);

// Tiles per row of the handset key figures: up to four from 700 wide, else two when the
// width divided by the text scale is at least 260, else one.
int overviewKpiColumns(double width, int tileCount, double textScale);
// Tiles per row of the desktop metrics: all from 980 wide, else two from 300, else one.
int overviewMetricColumns(double width, int tileCount);

// The month the charts highlight: the current one in the current year, else -1.
int overviewHighlightMonth(int revenueYear, const QDate &today);
// "Jän" … "Dez" and "Jänner" … "Dezember", index 0 = January.
const QStringList &overviewMonthShortNames();
const QStringList &overviewMonthLongNames();

// The rounded axis of the handset chart for the largest stacked month (above 0):
// four equal steps from a row of round factors.
struct OverviewRevenueAxis
{
    double step = 0;
    double top = 0;
    bool thousands = false;
    QStringList labels; // five, from 0 upwards
};
OverviewRevenueAxis overviewRevenueAxis(double largest);

} // namespace torvana

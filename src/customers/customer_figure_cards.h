#pragma once

#include "customers/customer_stats.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace torvana {

// The figure cards and charts of the customer page, built from its year-filtered lists.

// "Umsatz nach Jahr", or "Monatsumsatz " and the year.
QString customerRevenuePanelTitle(const QString &yearFilter);
// "3 ausgestellte Rechnungen".
QString customerIssuedSubtitle(qint64 issued);
// "2 offen, 5 bezahlt".
QString customerPaymentSubtitle(qint64 open, qint64 paid);
// The chart's title and each bar with a total, e.g. "Monatsumsatz 2025: Jänner 1.200,00 €, …."
QString customerRevenueSemanticLabel(const QList<CustomerRevenueBar> &bars, const QString &yearFilter,
                                     const QString &currency);
// The current month when the chosen year is this year.
std::optional<int> customerRevenueHighlight(const QString &yearFilter);

// Desktop: "Rechnungen und Umsatz", "Auswertung" and "Angebote".
QWidget *customerInvoiceSummaryCard(const QList<QJsonObject> &invoices, const QString &yearFilter,
                                    QWidget *parent);
QWidget *customerOfferSummaryCard(const QList<QJsonObject> &offers, QWidget *parent);
QWidget *customerInvoiceAnalyticsCard(const QList<QJsonObject> &invoices, const QString &yearFilter,
                                      QWidget *parent);
// Handset: the "Auswertung" card under the invoice list.
QWidget *customerHandsetAnalyticsCard(const CustomerInvoiceStats &stats, const QString &yearFilter,
                                      QWidget *parent);

} // namespace torvana

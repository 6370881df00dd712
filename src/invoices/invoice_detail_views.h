#pragma once

#include <QJsonObject>

#include <functional>

class QWidget;

namespace torvana {

// The cards of the invoice detail page that show the invoice itself. Each is built from
// the invoice map alone and rebuilt with the page.

// Desktop: the status bar, header, status and delivery lines, amount box, fact tiles and
// lifecycle lines.
QWidget *invoiceSummaryCard(const QJsonObject &invoice, bool taxFree, QWidget *parent);

// Handset: the status pills, the amount, the due date and the last delivery.
QWidget *invoiceHandsetStatusCard(const QJsonObject &invoice, QWidget *parent);
// Handset: dates, payment and lifecycle; the link to the recurring series when given.
QWidget *invoiceHandsetFactsCard(const QJsonObject &invoice, std::function<void()> openSeries,
                                 QWidget *parent);
// Handset: net, tax and total.
QWidget *invoiceHandsetTotalsCard(const QJsonObject &invoice, bool taxFree, QWidget *parent);

} // namespace torvana

#pragma once

#include <QJsonObject>

class QPushButton;
class QWidget;

namespace torvana {

// The lines of a saved invoice as the detail page shows them: on the desktop a section of
// line tiles above the totals, on narrower windows a card of rows headed by the lock
// note. Editing controls join them where the invoice may be edited.

QWidget *invoiceLinesSection(const QJsonObject &invoice, bool taxFree, bool smallBusiness, QWidget *parent);
// `unlock` ends the lock note; none when the invoice cannot be unlocked.
QWidget *invoiceHandsetLinesCard(const QJsonObject &invoice, bool taxFree, bool smallBusiness,
                                 QPushButton *unlock, QWidget *parent);

// "2,00 Stunden × € 80,00 · USt. 20 %" for a line of the invoice.
QString invoiceLineSummary(const QJsonObject &line, const QString &currency, bool taxFree);
// The service date and the details, joined by " · ".
QString invoiceLineDetail(const QJsonObject &line);

} // namespace torvana

#pragma once

#include <QJsonObject>

#include <functional>

class QPushButton;
class QWidget;

namespace torvana {

// The lines of a saved invoice as the detail page shows them: on the desktop a section of
// line tiles above the totals, on narrower windows a card of rows headed by the lock
// note. Editing controls join them where the invoice may be edited.

// What the page lets a person do with the lines, and how far it got.
struct InvoiceLineControls
{
    bool editable = false;
    // A save runs: every control waits.
    bool saving = false;
    // Another change of the invoice runs (a step, a status, the header): every control waits.
    bool changing = false;
    // The lines shown hold edits whose save failed.
    bool unsaved = false;
    std::function<void()> add;
    std::function<void(int index, int delta)> move;
    std::function<void(int index)> edit;
};

QWidget *invoiceLinesSection(const QJsonObject &invoice, bool taxFree, bool smallBusiness,
                             const InvoiceLineControls &controls, QWidget *parent);
// `unlock` ends the lock note; none when the invoice cannot be unlocked.
QWidget *invoiceHandsetLinesCard(const QJsonObject &invoice, bool taxFree, bool smallBusiness,
                                 const InvoiceLineControls &controls, QPushButton *unlock, QWidget *parent);
// "Nach oben", "Nach unten" and "Bearbeiten" for the line at `index` of `count`.
QWidget *invoiceLineActions(int index, int count, const InvoiceLineControls &controls, QWidget *parent);

// "2,00 Stunden × € 80,00 · USt. 20 %" for a line of the invoice.
QString invoiceLineSummary(const QJsonObject &line, const QString &currency, bool taxFree);
// The service date and the details, joined by " · ".
QString invoiceLineDetail(const QJsonObject &line);

} // namespace torvana

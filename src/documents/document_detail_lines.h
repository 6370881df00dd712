#pragma once

#include "documents/invoice_line_draft.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace torvana {

// The line parts of the detail pages that invoices and offers show alike. `keyPrefix` is the
// page's word ("invoice", "offer"), which the controls' keys begin with.

// Moves the line at `index` by `delta` places; false (nothing moved) when either end lies
// outside the list.
bool moveLineDraft(QList<InvoiceLineDraft> &drafts, int index, int delta);

// What the controls of one line do and whether they wait for a save.
struct DocumentLineActions
{
    bool saving = false;
    // Another change of the document runs (a step, a status, the header): the controls wait too.
    bool changing = false;
    std::function<void(int index, int delta)> move;
    std::function<void(int index)> edit;
};

// "Nach oben", "Nach unten" and "Bearbeiten" for the line at `index` of `count`.
QWidget *documentLineActionRow(const QString &keyPrefix, int index, int count, const DocumentLineActions &actions,
                               QWidget *parent);

} // namespace torvana

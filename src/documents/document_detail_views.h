#pragma once

#include <QColor>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace torvana {

class Card;
class TextLabel;

// The cards of the detail pages that invoices and offers build alike. `keyPrefix` is the
// page's word ("invoice", "offer"), which the widgets' keys begin with.

// A wrapping text of the detail cards in the given type and colour, keyed by `key` when given.
TextLabel *documentDetailText(const QString &value, double size, int weight, const QColor &color, QWidget *parent,
                              const QString &key = QString());

// The desktop summary card: a strip in the status colour along its top edge, then the card's
// padding. The page adds its header, amounts and facts to `column`.
struct DocumentSummaryCard
{
    Card *card;
    QVBoxLayout *column;
};
DocumentSummaryCard documentSummaryCard(const QString &keyPrefix, const QColor &statusColor, QWidget *parent);

// The tinted panel of the document's value: its caption and the gross amount in large type
// (keyed "<prefix>-gross-amount"), which wraps to two lines at most when `wrapGross`, else
// never. The page adds what follows the amount to `column`.
struct DocumentAmountPanel
{
    Card *card;
    QVBoxLayout *column;
};
DocumentAmountPanel documentAmountPanel(const QString &key, const QString &keyPrefix, const QString &caption,
                                        const QString &gross, bool wrapGross, QWidget *parent);

// The grid of fact tiles under the summary ("<prefix>-facts"), four columns of equal width.
QGridLayout *documentFactsGrid(const QString &keyPrefix, int spacing, QWidget *parent);

// The handset card of the document's state ("<prefix>-status-card"); `pills` is the row on
// top, which the page fills and ends with a stretch.
struct DocumentHandsetStatusCard
{
    Card *card;
    QVBoxLayout *column;
    QHBoxLayout *pills;
};
DocumentHandsetStatusCard documentHandsetStatusCard(const QString &keyPrefix, QWidget *parent);

} // namespace torvana

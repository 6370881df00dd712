/*
 * Builds a column of row views, a divider and a total row once in the constructor, and paints the
 * rounded panel behind them itself. The views are children of the block, which therefore deletes
 * them; the stored pointers only give access to them.
 */
#include "documents/document_amounts_block.h"

#include "documents/document_amount_row_view.h"
#include "kit/horizontal_divider.h"
#include "kit/theme_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

DocumentAmountsBlock::DocumentAmountsBlock(const QList<DocumentAmountRow> &rows,
                                           const DocumentAmountRow &totalRow, const QString &semanticLabel,
                                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("document-amounts-block"));
    setAccessibleName(semanticLabel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    for (const DocumentAmountRow &row : rows) {
        auto *view = new DocumentAmountRowView(row, {}, this);
        m_rows.append(view);
        column->addWidget(view);
    }
    column->addWidget(new HorizontalDivider(9, this));
    // Only the type sizes, weights and label colour differ from the default style; the limit for
    // stacking stays the same as for the other rows. Without the explicit label colour the total's
    // label would fall back to the muted one.
    DocumentAmountRowView::Style total;
    total.fontSize = 17;
    total.labelWeight = 700;
    total.valueWeight = 700;
    total.labelColor = colors::ink;
    m_total = new DocumentAmountRowView(totalRow, total, this);
    // Replaces the name the row view gave itself, so the total can be found apart from the other
    // rows.
    m_total->setObjectName(QStringLiteral("document-amounts-total"));
    column->addWidget(m_total);
}

void DocumentAmountsBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themePrimaryTones(this).light);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace torvana

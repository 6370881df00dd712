/*
 * Lays out the totals as a tinted panel inside a transparent outer widget and adapts the panel's
 * width to the window. The constructor chooses the rows, turns them into views, adds the divider
 * and the gross total, and then applies the width rule, which runs again on every resize. The
 * amounts are only formatted, not added up or checked against each other, so the caller must pass
 * matching figures.
 */
#include "documents/document_totals_summary.h"

#include "core/formatting.h"
#include "documents/document_amount_row_view.h"
#include "documents/document_amount_texts.h"
#include "kit/horizontal_divider.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The tinted surface the rows stand on.
class TintedPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors::line, 1));
        painter.setBrush(colors::tile);
        // The half-pixel inset keeps the one-pixel border from being cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

DocumentTotalsSummary::DocumentTotalsSummary(const Values &values, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("document-totals-summary"));
    setAccessibleName(QStringLiteral("Summen"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_panel = new TintedPanel(this);
    m_panel->setObjectName(QStringLiteral("document-totals-summary-panel"));
    outer->addWidget(m_panel);

    auto *column = new QVBoxLayout(m_panel);
    column->setSpacing(6);
    QList<DocumentAmountRow> rows;
    // The tax-free case replaces both the net and the tax row with one note, so there is one row
    // instead of two.
    if (isSmallBusinessTaxFree(values.lineTaxRates, values.smallBusiness, values.tax)) {
        rows.append({QStringLiteral("Umsatzsteuer"), QStringLiteral("entfällt (Kleinunternehmer)"), true});
    } else {
        rows.append({QStringLiteral("Nettobetrag"), formatMoney(values.net, values.currency), false});
        rows.append({documentTaxLabel(values.lineTaxRates), formatMoney(values.tax, values.currency), false});
    }
    for (const DocumentAmountRow &row : rows) {
        auto *view = new DocumentAmountRowView(row, {}, m_panel);
        // The gross total is kept apart and does not appear in this list.
        m_rows.append(view);
        column->addWidget(view);
    }
    column->addWidget(new HorizontalDivider(9, m_panel));
    DocumentAmountRowView::Style total;
    total.fontSize = 17;
    total.labelWeight = 700;
    total.valueWeight = 700;
    total.labelColor = colors::ink;
    total.valueColor = themePrimaryTones(this).primary;
    m_total = new DocumentAmountRowView(
        {QStringLiteral("Gesamtbetrag"), formatMoney(values.gross, values.currency), false}, total, m_panel);
    m_total->setObjectName(QStringLiteral("document-totals-summary-total"));
    column->addWidget(m_total);
    // This has to come last, since it needs the panel and its layout.
    applyWidth();
}

void DocumentTotalsSummary::applyWidth()
{
    const QWidget *top = window();
    // The window decides, not this widget's own width. A summary that is itself the window takes
    // the full-width branch.
    const bool wide = top && top != this && top->width() >= 600;
    if (wide) {
        // The panel takes the available width up to 360: 300 stays 300 and 500 becomes 360. The
        // lower bound of 1 covers a widget that has no width yet.
        m_panel->setFixedWidth(std::min(360, std::max(width(), 1)));
        layout()->setAlignment(m_panel, Qt::AlignRight | Qt::AlignTop);
    } else {
        // A fixed width sets both minimum and maximum, so both must be released before the panel
        // can fill the row again.
        m_panel->setMinimumWidth(0);
        m_panel->setMaximumWidth(QWIDGETSIZE_MAX);
        layout()->setAlignment(m_panel, Qt::Alignment());
    }
    const int side = isCompactLayout(this) ? 12 : 14;
    m_panel->layout()->setContentsMargins(side, 12, side, 12);
}

void DocumentTotalsSummary::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

} // namespace torvana

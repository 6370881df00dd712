/*
 * Builds and sizes the editor's header card. The slot's show() compares the displayed values with
 * those of the last call and swaps in a new card only when they differ, while the host widget
 * around it stays the same. The card lays out icon, texts and badges once in its constructor. Its
 * metric tiles are arranged again on every resize: below 520 inner pixels they form one row that
 * scrolls sideways, from 520 on a grid whose columns come from documentHeaderMetricColumns(). The
 * free functions supply the amounts, column count and tile width that depend on text size.
 */
#include "documents/document_editor_header.h"

#include "core/formatting.h"
#include "documents/document_metric_grid.h"
#include "kit/icon_tile.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace torvana {

QWidget *DocumentEditorHeaderSlot::show(const QString &key, const QString &title, const QString &subtitle,
                                        const QString &status, const QColor &statusColor,
                                        const QList<DocumentEditorHeaderMetric> &metrics,
                                        DocumentEditorReviewState reviewState)
{
    // Everything that can trigger a new card goes into this list. Of each metric only the value
    // counts, so a different caption or emphasis alone leaves the present card standing.
    QStringList shown{title, subtitle, status, statusColor.name(), QString::number(int(reviewState))};
    for (const DocumentEditorHeaderMetric &metric : metrics)
        shown << metric.value;
    // The host is created without a parent and returned by every later call, so a page can keep it
    // in its layout while the card inside changes.
    if (!m_host) {
        m_host = new QWidget;
        m_host->setObjectName(key);
        auto *column = new QVBoxLayout(m_host);
        column->setContentsMargins(0, 0, 0, 0);
    }
    if (shown != m_shown) {
        m_shown = shown;
        auto *card = new DocumentEditorHeader(Icon(IconKind::receipt), title, subtitle, status, statusColor,
                                              metrics, reviewState, m_host);
        if (m_card) {
            // replaceWidget() hands back the old layout item, which the caller then owns, hence
            // the delete. It does not delete the old card itself; that is hidden at once and
            // removed later from the event loop.
            delete m_host->layout()->replaceWidget(m_card, card);
            m_card->hide();
            m_card->deleteLater();
        } else {
            m_host->layout()->addWidget(card);
        }
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        card->show();
        m_card = card;
    }
    return m_host;
}

QList<DocumentEditorHeaderMetric> documentEditorAmountMetrics(double net, double tax, double gross,
                                                              const QString &currency, bool smallBusiness)
{
    // Only the gross amount is emphasized. For a small business the tax argument is ignored and
    // replaced by the word, whatever its value.
    return {{QStringLiteral("Netto"), formatMoney(net, currency), false},
            {QStringLiteral("USt."), smallBusiness ? QStringLiteral("entfällt") : formatMoney(tax, currency),
             false},
            {QStringLiteral("Brutto"), formatMoney(gross, currency), true}};
}

int documentHeaderMetricColumns(int metricCount, int innerWidth, double textScale)
{
    // Three metrics at 700 pixels give 3 columns at text scale 1.0 but 2 at scale 1.5. The result
    // is at least 1, even for a count of 0.
    if (innerWidth >= 520 && textScale < 1.5)
        return std::max(1, metricCount);
    return std::min(2, std::max(1, metricCount));
}

int documentHeaderScrollingTileWidth(double textScale)
{
    return textScale >= 1.5 ? 176 : 124;
}

namespace {

// Must stay equal to the 520 in documentHeaderMetricColumns(), so that the grid mode starts
// exactly where all tiles may share a row.
constexpr int kNarrowMetrics = 520;

} // namespace

DocumentEditorHeader::DocumentEditorHeader(Icon icon, const QString &title, const QString &subtitle,
                                           const QString &statusLabel, const QColor &statusColor,
                                           const QList<DocumentEditorHeaderMetric> &metrics,
                                           DocumentEditorReviewState reviewState, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("document-editor-header"));
    // Padding, fonts and icon size are chosen once, from the parent if there is one. A later
    // resize rearranges only the metrics.
    const bool desktop = isDesktopLayout(parent ? parent : this);
    const int padding = desktop ? 16 : 10;
    m_padding = padding;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(desktop ? 12 : 8);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new IconTile(icon, desktop ? 48 : 40, desktop ? 24 : 20, statusColor, this), 0,
                   Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new TextLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("document-editor-header-title"));
    titleLabel->setTextFont(desktop ? 20 : 17, 700);
    titleLabel->setTextColor(colors::ink);
    titleLabel->setMaxLines(1);
    auto *subtitleLabel = new TextLabel(subtitle, this);
    subtitleLabel->setTextFont(13, 400);
    subtitleLabel->setTextColor(colors::muted);
    subtitleLabel->setMaxLines(2);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(6);
    const auto addBadge = [&](const QString &label, const QColor &color) {
        auto *badge = new StatusBadge(label, color, this);
        // Badges keep their words whole; the title gives way instead.
        badge->labelWidget()->setWrapping(false);
        badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        badges->addWidget(badge, 0, Qt::AlignTop);
    };
    addBadge(statusLabel, statusColor);
    if (reviewState == DocumentEditorReviewState::ready)
        addBadge(QStringLiteral("Geprüft"), colors::reviewGreen);
    else if (reviewState == DocumentEditorReviewState::issues)
        addBadge(QStringLiteral("Prüfung offen"), colors::fieldError);
    row->addLayout(badges);
    column->addLayout(row);

    if (!metrics.isEmpty()) {
        const int count = int(metrics.size());
        // The count is captured by value because the grid keeps the function beyond this
        // constructor; the text scale is read anew on each call.
        m_metrics = new DocumentMetricGrid(
            metrics,
            [count](int width) {
                return documentHeaderMetricColumns(count, width, DisplaySettings::instance().textScale());
            },
            this);
        m_metricsScroll = new QScrollArea(this);
        m_metricsScroll->setObjectName(QStringLiteral("document-editor-header-metrics"));
        m_metricsScroll->setFrameShape(QFrame::NoFrame);
        m_metricsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_metricsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_metricsScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_metricsScroll->viewport()->setAutoFillBackground(false);
        m_metricsScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        m_metricsScroll->setWidget(m_metrics);
        // Has to follow setWidget(), which turns the background filling of its widget on; before
        // it, the call would have no effect.
        m_metrics->setAutoFillBackground(false);
        column->addWidget(m_metricsScroll);
    }
}

bool DocumentEditorHeader::metricsScroll(int innerWidth) const
{
    return innerWidth < kNarrowMetrics;
}

void DocumentEditorHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeMetrics();
}

void DocumentEditorHeader::arrangeMetrics()
{
    if (!m_metrics)
        return;
    // With 16 pixels of padding, a card 540 wide has 508 inside and scrolls, while one 560 wide
    // has 528 and uses the grid.
    const int inner = std::max(0, width() - 2 * m_padding);
    int height = 0;
    if (metricsScroll(inner)) {
        m_metrics->setFixedTileWidth(
            documentHeaderScrollingTileWidth(DisplaySettings::instance().textScale()));
        // Without automatic resizing the tiles keep their hinted width, which may exceed the
        // viewport and so gives the scroll bar its range.
        m_metricsScroll->setWidgetResizable(false);
        const QSize row = m_metrics->sizeHint();
        m_metrics->resize(row);
        height = row.height();
        // Room for the scroll bar under the tiles rather than over them.
        if (row.width() > inner)
            height += m_metricsScroll->horizontalScrollBar()->sizeHint().height() + 2;
    } else {
        // Undoes the scrolling settings, since a resize can cross the limit in either direction.
        m_metrics->setFixedTileWidth(0);
        m_metricsScroll->setWidgetResizable(true);
        height = m_metrics->heightForWidth(inner);
    }
    // Setting the height triggers a new layout pass, so it is skipped when nothing changed.
    if (m_metricsScroll->height() != height)
        m_metricsScroll->setFixedHeight(height);
}

void DocumentEditorHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::line, 1));
    painter.setBrush(colors::white);
    // A pen one pixel wide is centred on its path; the half-pixel inset keeps the border inside
    // the widget and sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace torvana

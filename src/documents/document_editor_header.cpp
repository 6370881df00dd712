#include "documents/document_editor_header.h"

#include "documents/document_metric_grid.h"
#include "kit/icon_tile.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>

namespace torvana {

int documentHeaderMetricColumns(int metricCount, int innerWidth, double textScale)
{
    if (innerWidth >= 520 && textScale < 1.5)
        return std::max(1, metricCount);
    return std::min(2, std::max(1, metricCount));
}

DocumentEditorHeader::DocumentEditorHeader(Icon icon, const QString &title, const QString &subtitle,
                                           const QString &statusLabel, const QColor &statusColor,
                                           const QList<DocumentEditorHeaderMetric> &metrics,
                                           DocumentEditorReviewState reviewState, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("document-editor-header"));
    const bool desktop = isDesktopLayout(parent ? parent : this);
    const int padding = desktop ? 16 : 10;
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
        m_metrics = new DocumentMetricGrid(
            metrics,
            [count](int width) {
                return documentHeaderMetricColumns(count, width, DisplaySettings::instance().textScale());
            },
            this);
        column->addWidget(m_metrics);
    }
}

void DocumentEditorHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::line, 1));
    painter.setBrush(colors::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace torvana

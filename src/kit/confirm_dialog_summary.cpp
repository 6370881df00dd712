/*
 * Lays out a row of labels, with the title and subtitle taking the free width and the value at the
 * end, and paints a rounded box behind them. The constructor reads the data once and keeps no copy
 * of it. Labels for a blank subtitle or value are not created, so their pointers stay null.
 */
#include "kit/confirm_dialog_summary.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

ConfirmDialogSummary::ConfirmDialogSummary(const ConfirmDialogSummaryData &data, QWidget *parent)
    : QWidget(parent), m_title(new TextLabel(data.title, this))
{
    setObjectName(QStringLiteral("confirm-dialog-summary"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("confirm-dialog-summary-title"));
    m_title->setTextFont(15, 700);
    m_title->setTextColor(colors::ink);
    texts->addWidget(m_title);
    const QString subtitle = data.subtitle.trimmed();
    if (!subtitle.isEmpty()) {
        m_subtitle = new TextLabel(subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("confirm-dialog-summary-subtitle"));
        m_subtitle->setTextFont(13.5, 600);
        m_subtitle->setTextColor(colors::muted);
        texts->addWidget(m_subtitle);
    }
    row->addLayout(texts, 1);

    // A missing value and one of spaces only both become an empty string here, and so get no label
    // and no gap in the row.
    const QString value = data.value.value_or(QString()).trimmed();
    if (!value.isEmpty()) {
        m_value = new TextLabel(value, this);
        m_value->setObjectName(QStringLiteral("confirm-dialog-summary-value"));
        // Without wrapping and with a fixed width the value stays on one line; when space is
        // short, the texts on the left give way and wrap.
        m_value->setWrapping(false);
        m_value->setTextFont(15.5, 700);
        m_value->setTextColor(colors::ink);
        m_value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(m_value, 0, Qt::AlignVCenter);
    }
}

void ConfirmDialogSummary::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::line, 1));
    painter.setBrush(colors::pageBackground);
    // A pen 1 wide is centred on its path. Moving the path in by 0.5 keeps the line within the
    // widget and on whole pixels: at width 100 it runs from 0.5 to 99.5 and covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace torvana

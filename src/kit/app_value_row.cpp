/*
 * Lays two labels side by side and paints the dividing line itself, inside the top margin, where
 * the labels do not cover it.
 */
#include "kit/app_value_row.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>

namespace torvana {

AppValueRow::AppValueRow(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(label, this)), m_value(new TextLabel(value, this))
{
    setObjectName(QStringLiteral("app-value-row"));
    m_label->setObjectName(QStringLiteral("app-value-row-label"));
    m_label->setTextFont(14.5, 400);
    m_label->setTextColor(colors::muted);
    m_label->setLineHeight(1.3);
    m_value->setObjectName(QStringLiteral("app-value-row-value"));
    m_value->setTextFont(14.5, 600);
    m_value->setTextColor(colors::ink);
    m_value->setLineHeight(1.3);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 11, 0, 10); // 1 of them is the line above
    row->setSpacing(16);
    // Equal stretch factors share the width left after the gap. Both labels sit at the top, so a
    // taller text on one side does not move the other down.
    row->addWidget(m_label, 1, Qt::AlignTop);
    row->addWidget(m_value, 1, Qt::AlignTop);
}

void AppValueRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), QColor(0xEE, 0xF2, 0xF8));
}

} // namespace torvana

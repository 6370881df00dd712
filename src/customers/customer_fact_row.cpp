/*
 * Lays out a label and its value by hand, without a QLayout. One routine, place(), does the
 * arithmetic for both measuring and moving: heightForWidth() and the two size hints call it for
 * the height alone, and resizeEvent() calls it to set the geometry. Because both uses share one
 * calculation, the height reported to a parent layout matches the space the texts take later.
 */
#include "customers/customer_fact_row.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QPainter>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kTop = 10;
constexpr int kBottom = 10;
const QColor ruleColor{0xEE, 0xF2, 0xF8};

} // namespace

CustomerFactRow::CustomerFactRow(const QString &label, const QString &value, bool stacked, QWidget *parent)
    : QWidget(parent), m_stacked(stacked), m_label(new TextLabel(label, this)),
      m_value(new TextLabel(value, this))
{
    m_label->setTextFont(14.4, 400);
    m_label->setTextColor(colors::muted);
    m_label->setWrapping(true);
    m_value->setTextFont(14.4, 600);
    m_value->setTextColor(colors::ink);
    m_value->setWrapping(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool CustomerFactRow::isStackedAt(int width) const
{
    return m_stacked || DisplaySettings::instance().scaledWidth(width) < 260;
}

int CustomerFactRow::place(int width, bool move) const
{
    if (isStackedAt(width)) {
        m_value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int labelHeight = m_label->heightForWidth(width);
        const int valueHeight = m_value->heightForWidth(width);
        if (move) {
            m_label->setGeometry(0, kTop, width, labelHeight);
            m_value->setGeometry(0, kTop + labelHeight + 2, width, valueHeight);
        }
        return kTop + labelHeight + 2 + valueHeight + kBottom;
    }
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The label keeps its natural width up to half the row, and the value gets the rest after a 16
    // pixel gap. At width 320 a label of 90 leaves 214 for the value; one of 200 is held to 160,
    // wraps, and leaves 144.
    const int labelWidth = std::min(width / 2, m_label->sizeHint().width());
    const int valueWidth = std::max(0, width - labelWidth - 16);
    const int labelHeight = m_label->heightForWidth(labelWidth);
    const int valueHeight = m_value->heightForWidth(valueWidth);
    if (move) {
        m_label->setGeometry(0, kTop, labelWidth, labelHeight);
        m_value->setGeometry(labelWidth + 16, kTop, valueWidth, valueHeight);
    }
    return kTop + std::max(labelHeight, valueHeight) + kBottom;
}

int CustomerFactRow::heightForWidth(int width) const
{
    return place(width, false);
}

QSize CustomerFactRow::sizeHint() const
{
    return {320, heightForWidth(320)};
}

QSize CustomerFactRow::minimumSizeHint() const
{
    return {80, heightForWidth(80)};
}

void CustomerFactRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The rule lies inside the kTop margin, so it doesn't touch the texts.
    painter.fillRect(QRect(0, 0, width(), 1), ruleColor);
}

void CustomerFactRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
}

} // namespace torvana

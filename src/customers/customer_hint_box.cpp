/*
 * Lays out a note with icon, texts and an optional control, and paints its rounded ground itself.
 * The warning flag picks colours in two places: in the constructor for icon and title, and on each
 * paint for ground and border.
 */
#include "customers/customer_hint_box.h"

#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace torvana {

CustomerHintBox::CustomerHintBox(const QString &message, const std::optional<QString> &title, Icon icon,
                                 bool warning, QWidget *action, const QString &key, QWidget *parent)
    : QWidget(parent), m_warning(warning)
{
    setObjectName(key);
    const PrimaryTones tones = themePrimaryTones(parent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    // The icon keeps the tone found at construction, while paintEvent asks the theme anew.
    row->addWidget(new IconView(icon, 20, warning ? colors::warningIcon : tones.primary, this), 0,
                   Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    // An empty title counts as none and leaves titleLabel() null.
    if (title && !title->isEmpty()) {
        m_title = new TextLabel(*title, this);
        m_title->setTextFont(14, 700);
        m_title->setTextColor(warning ? colors::warningInk : colors::ink);
        m_title->setWrapping(true);
        column->addWidget(m_title);
    }
    m_message = new TextLabel(message, this);
    m_message->setTextFont(14, 400);
    m_message->setTextColor(colors::ink);
    m_message->setWrapping(true);
    column->addWidget(m_message);
    if (action) {
        // The box becomes the parent and deletes the control with itself; null means no control.
        action->setParent(this);
        column->addWidget(action, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
}

void CustomerHintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = themePrimaryTones(this).primary;
    QPainterPath path;
    // The inset by half a pixel keeps the whole border line within the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, m_warning ? colors::warningGround : colors::tile);
    painter.setPen(
        QPen(m_warning ? withAlpha(colors::warningIcon, 60) : blend(primary, colors::white, 0.78), 1));
    painter.drawPath(path);
}

} // namespace torvana

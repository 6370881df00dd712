#include "kit/document_info_card.h"

#include "kit/flow_layout.h"
#include "kit/horizontal_divider.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace torvana {

namespace {

// Below this width the label goes above the value, so long values keep their room.
constexpr int kStackBelowWidth = 360;
constexpr int kLabelWidth = 150;

} // namespace

DocumentInfoRow::DocumentInfoRow(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(label)), m_value(new TextLabel(value)),
      m_line(new QBoxLayout(QBoxLayout::LeftToRight))
{
    m_label->setTextFont(14, 400);
    m_label->setTextColor(colors::muted);
    m_label->setWrapping(true);
    m_value->setTextFont(14, 600);
    m_value->setTextColor(colors::ink);
    m_value->setWrapping(true);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new HorizontalDivider(1));
    m_line->setContentsMargins(0, 10, 0, 10);
    m_line->addWidget(m_label);
    m_line->addWidget(m_value, 1);
    column->addLayout(m_line);
    updateDirection(width());
}

QString DocumentInfoRow::label() const
{
    return m_label->text();
}
QString DocumentInfoRow::value() const
{
    return m_value->text();
}
bool DocumentInfoRow::isStacked() const
{
    return m_line->direction() == QBoxLayout::TopToBottom;
}

void DocumentInfoRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateDirection(event->size().width());
}

void DocumentInfoRow::updateDirection(int width)
{
    const bool stacked = DisplaySettings::instance().scaledWidth(width) < kStackBelowWidth;
    if (m_directionSet && stacked == isStacked())
        return;
    m_directionSet = true;
    m_line->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_line->setSpacing(stacked ? 2 : 12);
    if (stacked) {
        m_label->setMinimumWidth(0);
        m_label->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        m_label->setFixedWidth(kLabelWidth);
    }
}

DocumentInfoCard::DocumentInfoCard(const QString &title, QWidget *trailing, const QList<QWidget *> &content,
                                   int titleSpacing, int bottomPadding, QWidget *parent)
    : Card(parent), m_title(new TextLabel(title)), m_trailing(trailing), m_bottomPadding(bottomPadding)
{
    m_title->setTextFont(16, 700);
    m_title->setTextColor(colors::ink);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, bottomPadding);
    column->setSpacing(0);

    // A flow keeps the control on the title's line and wraps it below when there is no room.
    auto *header = new FlowLayout(12, 8);
    header->addWidget(m_title);
    if (m_trailing)
        header->addWidget(m_trailing);
    column->addLayout(header);
    if (!content.isEmpty())
        column->addSpacing(titleSpacing);
    for (QWidget *widget : content)
        column->addWidget(widget);
}

QString DocumentInfoCard::title() const
{
    return m_title->text();
}

} // namespace torvana

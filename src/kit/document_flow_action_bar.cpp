/*
 * Lays out one or two buttons above the bottom edge of a dialog and switches between a row and a
 * stack as room changes. Construction, resizing and a change of the display settings all lead to
 * arrange(), which rebuilds the layout only when the form differs. Tab order is set along with the
 * visual order.
 */
#include "kit/document_flow_action_bar.h"

#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace torvana {

namespace {

// Two buttons side by side need this much room at the normal text size.
constexpr double sideBySideWidth = 280;

} // namespace

DocumentFlowActionBar::DocumentFlowActionBar(QPushButton *primary, QPushButton *secondary, QWidget *parent)
    : QWidget(parent), m_primary(primary), m_secondary(secondary),
      m_row(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    setObjectName(QStringLiteral("document-flow-action-bar"));
    m_row->setContentsMargins(16, 13, 16, 12);
    m_primary->setParent(this);
    if (m_secondary)
        m_secondary->setParent(this);
    for (QPushButton *button : {m_primary, m_secondary})
        if (button)
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, &DocumentFlowActionBar::arrange);
    arrange();
}

// The layout's own margins are subtracted first. If scaledWidth() returns its input unchanged, a
// bar 311 wide leaves 311 - 32 = 279 and stacks, while 312 leaves 280 and stays side by side.
void DocumentFlowActionBar::arrange()
{
    const QMargins margins = m_row->contentsMargins();
    const double available = width() - margins.left() - margins.right();
    const bool stacked = m_secondary && DisplaySettings::instance().scaledWidth(available) < sideBySideWidth;
    // The count check lets the first call through: m_stacked starts as false, so an empty row
    // would otherwise look already arranged.
    if (m_row->count() > 0 && stacked == m_stacked)
        return;
    m_stacked = stacked;
    // Deleting a layout item does not delete its widget, so both buttons survive to be added
    // again.
    while (m_row->count() > 0)
        delete m_row->takeAt(0);
    if (!m_secondary) {
        m_row->addWidget(m_primary);
    } else if (stacked) {
        m_row->setDirection(QBoxLayout::TopToBottom);
        m_row->setSpacing(8);
        m_row->addWidget(m_primary);
        m_row->addWidget(m_secondary);
    } else {
        m_row->setDirection(QBoxLayout::LeftToRight);
        m_row->setSpacing(12);
        m_row->addWidget(m_secondary, 1);
        m_row->addWidget(m_primary, 1);
    }
    // The order of the controls for Tab follows what is shown.
    if (m_secondary) {
        if (stacked)
            setTabOrder(m_primary, m_secondary);
        else
            setTabOrder(m_secondary, m_primary);
    }
    // A stack is taller than a row, so the parent layout has to ask for the size again.
    updateGeometry();
}

void DocumentFlowActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void DocumentFlowActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana

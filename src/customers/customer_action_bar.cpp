/*
 * Lays out one or two buttons in a single box layout that switches between a row and a stack.
 * arrange makes that choice from the bar's width, and runs at construction, on each resize and
 * when the display settings change. The bar becomes the parent of both controls.
 */
#include "customers/customer_action_bar.h"

#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QPainter>

namespace torvana {

CustomerActionBar::CustomerActionBar(QWidget *primary, QWidget *secondary, bool equalWidths, bool inlineBar,
                                     QWidget *parent)
    : QWidget(parent), m_primary(primary), m_secondary(secondary), m_equalWidths(equalWidths),
      m_inline(inlineBar), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    setObjectName(QStringLiteral("customer-action-bar"));
    if (m_inline)
        m_layout->setContentsMargins(0, 0, 0, 0);
    else
        m_layout->setContentsMargins(16, 12, 16, 12);
    if (m_primary)
        m_primary->setParent(this);
    if (m_secondary)
        m_secondary->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    arrange();
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] { arrange(); });
}

bool CustomerActionBar::docked(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return true;
    // Dividing by the text scale measures the height in lines of text rather than pixels: a window
    // 600 high at scale 2 counts as 300 and still docks, one 580 high counts as 290 and does not.
    return window->height() / DisplaySettings::instance().textScale() >= 300;
}

bool CustomerActionBar::sideBySide(int width, bool equalWidths)
{
    return DisplaySettings::instance().scaledWidth(width) >= (equalWidths ? 300 : 340);
}

void CustomerActionBar::arrange()
{
    // The width the bar is given decides, padding included.
    const bool row = m_secondary && sideBySide(width(), m_equalWidths);
    // Resizes come often, so the layout is refilled on the first run and afterwards when the
    // choice flips.
    if (m_arranged && row == m_sideBySide)
        return;
    m_arranged = true;
    m_sideBySide = row;
    // takeAt gives up the layout item, which has to be deleted here; the widget inside it lives
    // on.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    if (!m_secondary) {
        m_layout->addWidget(m_primary);
        return;
    }
    if (row) {
        m_layout->setDirection(QBoxLayout::LeftToRight);
        m_layout->setSpacing(12);
        // In a row the secondary stands first. With stretch 0 it keeps its own width and the
        // primary takes the rest.
        m_layout->addWidget(m_secondary, m_equalWidths ? 1 : 0);
        m_layout->addWidget(m_primary, 1);
    } else {
        m_layout->setDirection(QBoxLayout::TopToBottom);
        m_layout->setSpacing(8);
        m_layout->addWidget(m_primary);
        m_layout->addWidget(m_secondary);
    }
}

void CustomerActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void CustomerActionBar::paintEvent(QPaintEvent *)
{
    if (m_inline)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana

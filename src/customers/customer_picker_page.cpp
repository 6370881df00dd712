/*
 * Stacks a title bar above the panel it is given and paints the ground white. Search and result
 * stay with the panel; the page adds the frame and a close button, which the panel lacks when
 * built with `compact` false.
 */
#include "customers/customer_picker_page.h"

#include "customers/customer_picker_panel.h"
#include "kit/adaptive_content_frame.h"
#include "kit/page_top_bar.h"
#include "kit/theme_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

CustomerPickerPage::CustomerPickerPage(CustomerPickerPanel *panel, QWidget *parent)
    : QWidget(parent), m_panel(panel)
{
    setObjectName(QStringLiteral("customer-picker-page"));
    setAccessibleName(QStringLiteral("Kunde auswählen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new PageTopBar(QStringLiteral("Kunde auswählen"), QString(), this);
    bar->addCloseButton(this)->setObjectName(QStringLiteral("customer-picker-close"));
    column->addWidget(bar);
    // Stretch 1 gives the panel's frame the height left by the bar.
    column->addWidget(new AdaptiveContentFrame(panel, 820, this), 1);
}

void CustomerPickerPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
}

} // namespace torvana

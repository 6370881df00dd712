/*
 * Keeps one action widget in a padded row and refits it whenever the bar is resized or the
 * on-screen keyboard reports a change. Both paths run apply, which works everything out afresh
 * from the current keyboard, window and bar sizes.
 */
#include "kit/tools_bottom_action_bar.h"

#include "kit/on_screen_keyboard.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>

namespace torvana {

namespace {

constexpr int kWideFromWindowWidth = 600;
constexpr int kWideActionWidth = 420;

} // namespace

ToolsBottomActionBar::ToolsBottomActionBar(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    setObjectName(QStringLiteral("tools-bottom-action-bar"));
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(0);
    child->setParent(this);
    m_row->addWidget(child);
    connect(&OnScreenKeyboard::instance(), &OnScreenKeyboard::changed, this, [this] { apply(); });
    apply();
}

void ToolsBottomActionBar::apply()
{
    // The bar's own bottom room is the keyboard's height, so the action stays above it.
    const OnScreenKeyboard &keyboard = OnScreenKeyboard::instance();
    // With an open keyboard 300 high the bottom margin is 312.
    const QMargins margins(16, 12, 16, (keyboard.isOpen() ? 12 : 20) + keyboard.height());
    m_row->setContentsMargins(margins);
    const QWidget *top = window();
    // The window's width decides, not the bar's, so a narrow bar in a wide window still uses the
    // wide form.
    m_stretched = (top ? top->width() : width()) < kWideFromWindowWidth;
    if (m_stretched) {
        // Lifts the fixed width that the wide form may have set earlier.
        m_child->setMinimumWidth(0);
        m_child->setMaximumWidth(QWIDGETSIZE_MAX);
        m_row->setAlignment(m_child, Qt::Alignment());
    } else {
        // A bar 700 wide leaves 668, so the action gets 420; one 300 wide leaves 268, and the
        // action takes that.
        const int inner = std::max(0, width() - margins.left() - margins.right());
        m_child->setFixedWidth(std::min(kWideActionWidth, inner));
        m_row->setAlignment(m_child, Qt::AlignRight);
    }
}

void ToolsBottomActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    apply();
}

void ToolsBottomActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana

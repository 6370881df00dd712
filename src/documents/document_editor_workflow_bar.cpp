/*
 * Shows a document's total next to or above a scrolling row of workflow buttons. New content is
 * stored first, the buttons are rebuilt only if something visible about them changed, and the
 * geometry is then arranged again. Keyboard and display changes rebuild and arrange as well, while
 * a resize only arranges. Rebuilding has to come before arranging, because it refreshes the button
 * list and the remembered keyboard state that arranging reads.
 */
#include "documents/document_editor_workflow_bar.h"

#include "documents/document_workflow_button.h"
#include "kit/on_screen_keyboard.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kTotalWidth = 210;

int sidePadding(const QWidget *bar)
{
    // The width of the window decides, not that of the bar: 359 pixels give 10, 360 give 12.
    return bar->window()->width() < 360 ? 10 : 12;
}

// Names the steps that may stay while the keyboard is open. rebuildButtons() stops after the first
// match, so the order of the commands decides between the two.
bool keepsWithKeyboard(DocumentEditorWorkflowAction action)
{
    return action == DocumentEditorWorkflowAction::saveDraft ||
           action == DocumentEditorWorkflowAction::setupRecurring;
}

} // namespace

DocumentEditorWorkflowBar::DocumentEditorWorkflowBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("document-workflow-bar"));
    m_total = new QWidget(this);
    m_total->setObjectName(QStringLiteral("document-workflow-total"));
    auto *totalColumn = new QVBoxLayout(m_total);
    totalColumn->setContentsMargins(0, 0, 0, 0);
    totalColumn->setSpacing(2);
    m_label = new TextLabel(QString(), m_total);
    m_label->setTextFont(11, 700);
    m_label->setTextColor(colors::muted);
    m_label->setWrapping(false);
    m_value = new TextLabel(QString(), m_total);
    m_value->setTextFont(17, 700);
    m_value->setTextColor(colors::ink);
    m_value->setMaxLines(2);
    totalColumn->addWidget(m_label);
    totalColumn->addWidget(m_value);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("document-workflow-actions"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setObjectName(QStringLiteral("document-workflow-viewport"));
    m_scroll->setStyleSheet(QStringLiteral("#document-workflow-actions, #document-workflow-viewport, "
                                           "#document-workflow-row { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_buttonRow = new QWidget;
    m_buttonRow->setObjectName(QStringLiteral("document-workflow-row"));
    m_buttonRow->setAutoFillBackground(false);
    m_buttonLayout = new QHBoxLayout(m_buttonRow);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(8);
    m_scroll->setWidget(m_buttonRow);

    m_outer = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_outer->setSpacing(8);
    m_outer->addWidget(m_total);
    m_outer->addWidget(m_scroll, 1);

    connect(&OnScreenKeyboard::instance(), &OnScreenKeyboard::changed, this, [this] {
        rebuildButtons();
        arrange();
    });
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] {
        rebuildButtons();
        arrange();
    });
    arrange();
}

void DocumentEditorWorkflowBar::setContent(const QString &totalLabel, const QString &totalValue,
                                           const QList<DocumentEditorWorkflowCommand> &commands)
{
    m_totalLabel = totalLabel;
    m_totalValue = totalValue;
    m_commands = commands;
    m_label->setText(totalLabel);
    m_value->setText(totalValue);
    m_total->setAccessibleName(totalLabel + QStringLiteral(": ") + totalValue);
    // Editors set their content on every edit, also while a button is being pressed (a field
    // losing the focus): unchanged buttons stay, and run the newest command when pressed.
    QStringList shown;
    // One string per command sums up what its button shows. The fourth part packs two flags into a
    // number: primary and busy gives 3, primary alone 2, busy alone 1. Of the callback only its
    // presence is noted, as two std::function objects cannot be compared.
    for (const DocumentEditorWorkflowCommand &command : commands)
        shown << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(int(command.action))
                     .arg(command.shownLabel(), command.description)
                     .arg(int(command.isPrimary()) * 2 + int(command.busy))
                     .arg(bool(command.onPressed));
    // m_keyboardOpen is the state the present buttons were made for. If it is out of date, the set
    // of buttons may be wrong even though the commands are the same.
    if (shown != m_shown || m_keyboardOpen != OnScreenKeyboard::instance().isOpen()) {
        m_shown = shown;
        rebuildButtons();
    }
    arrange();
}

// Looks the command up at the moment of the click, so a kept button reaches the callback set last.
// The first command with this action and a callback wins; if there is none, the click does
// nothing.
void DocumentEditorWorkflowBar::press(DocumentEditorWorkflowAction action) const
{
    for (const DocumentEditorWorkflowCommand &command : m_commands) {
        if (command.action == action && command.onPressed) {
            // A copy: the command may set a new content while it runs.
            const std::function<void()> run = command.onPressed;
            run();
            return;
        }
    }
}

bool DocumentEditorWorkflowBar::showsTotal() const
{
    // Answers from the state remembered at the last rebuild and does not ask the keyboard itself.
    return !m_keyboardOpen;
}

void DocumentEditorWorkflowBar::rebuildButtons()
{
    // Taking an item out of the layout does not delete its widget. This loop frees the layout
    // items, including the trailing stretch, and the buttons themselves are deleted after it.
    while (QLayoutItem *item = m_buttonLayout->takeAt(0))
        delete item;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_keyboardOpen = OnScreenKeyboard::instance().isOpen();
    for (const DocumentEditorWorkflowCommand &command : m_commands) {
        if (m_keyboardOpen && !keepsWithKeyboard(command.action))
            continue;
        DocumentEditorWorkflowCommand shown = command;
        // The button gets a detour through press() and not the callback itself. A command without
        // a callback keeps its empty one, so the button can still tell that the step is disabled.
        if (shown.onPressed)
            shown.onPressed = [this, action = command.action] { press(action); };
        auto *button = new DocumentWorkflowButton(shown, DocumentWorkflowButton::Emphasis::fromCommand, true,
                                                  m_buttonRow);
        m_buttonLayout->addWidget(button);
        // Shown now, so that the row's height below counts it.
        button->show();
        m_buttons.append(button);
        m_buttonLayout->setStretch(m_buttonLayout->count() - 1, 0);
        if (m_keyboardOpen)
            break; // only the first save step stays while typing
    }
    // The trailing stretch takes the spare width and keeps the buttons together at the start of
    // the row.
    m_buttonLayout->addStretch(1);
}

void DocumentEditorWorkflowBar::arrange()
{
    const int side = sidePadding(this);
    m_outer->setContentsMargins(side, 10, side, 9); // one of the top pixels is the rule
    m_total->setVisible(!m_keyboardOpen);
    // With the keyboard open and no save step among the commands there are no buttons, and the
    // empty scroll area is hidden.
    m_scroll->setVisible(!m_buttons.isEmpty());
    const double scale = DisplaySettings::instance().textScale();
    // At normal text size a window of 200 pixels gives 160, one of 1000 gives the upper limit of
    // 180, and one of 190 is raised to 156. Large text lifts the upper limit to 220.
    const int buttonWidth = std::clamp(window()->width() - 40, 156, scale >= 1.5 ? 220 : 180);
    for (DocumentWorkflowButton *button : m_buttons)
        button->setFixedWidth(buttonWidth);
    // The padding is taken off first: with 12 pixels on each side a bar of 924 reaches the 900 and
    // one of 923 does not.
    m_sideBySide = !m_keyboardOpen && width() - 2 * side >= 900;
    m_outer->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_outer->setSpacing(m_sideBySide ? 16 : 8);
    if (m_sideBySide)
        m_total->setFixedWidth(kTotalWidth);
    else {
        // setFixedWidth() sets both the minimum and the maximum, so both must be released here, or
        // the total would stay at its fixed width after the bar has become narrow.
        m_total->setMinimumWidth(0);
        m_total->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const int rowHeight = m_buttonRow->sizeHint().height();
    // A visible scroll bar takes its height from the scroll area, so that height is added to keep
    // the buttons from being cut off.
    const int bar =
        m_scroll->horizontalScrollBar()->isVisible() ? m_scroll->horizontalScrollBar()->height() : 0;
    m_scroll->setFixedHeight(rowHeight + bar);
}

void DocumentEditorWorkflowBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both the padding and the choice between the two directions depend on widths, so they are
    // worked out again on each resize.
    arrange();
}

void DocumentEditorWorkflowBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana

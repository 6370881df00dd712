/*
 * Turns a workflow command into a push button and fits its label to the width. The constructor
 * takes label, look, icon, availability and busy state from the command once; a separate
 * busy-state object manages the last three. On every resize the shown text is worked out anew from
 * the stored label, never from the text on display, so an earlier line break disappears once there
 * is room.
 */
#include "documents/document_workflow_button.h"

#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/theme_tokens.h"

#include <QFontMetrics>

namespace torvana {

DocumentWorkflowButton::DocumentWorkflowButton(const DocumentEditorWorkflowCommand &command,
                                               Emphasis emphasis, bool withIcon, QWidget *parent)
    : QPushButton(command.shownLabel(), parent)
{
    m_label = command.shownLabel();
    setObjectName(QStringLiteral("document-action-") + documentWorkflowActionName(command.action));
    // An explicit emphasis wins; only fromCommand asks the command whether it is primary.
    m_filled = emphasis == Emphasis::filled || (emphasis == Emphasis::fromCommand && command.isPrimary());
    setButtonVariant(this, m_filled ? ButtonVariant::filled : ButtonVariant::outlined);
    setAccessibleName(command.shownLabel());
    setMinimumHeight(48);
    m_busy = new ButtonBusyState(this);
    if (withIcon || command.busy)
        m_busy->setIdleIcon(withIcon ? kitIcon(documentWorkflowActionIcon(command.action),
                                               m_filled ? colors::white : colors::primary)
                                     : QIcon());
    // A command without a handler counts as not available.
    m_busy->setAvailable(bool(command.onPressed));
    m_busy->setBusy(command.busy);
    // The handler is copied, so the command need not outlive the button.
    if (command.onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed = command.onPressed] { onPressed(); });
}

void DocumentWorkflowButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // Long labels take a second line rather than being cut: break at the blank nearest
    // the middle when the label does not fit on one line.
    const QFontMetrics metrics(font());
    // What is left for text after padding and icon: 200 wide with an 18 wide icon gives 200 - 28 -
    // 24 = 148.
    const int room = width() - 28 - (icon().isNull() ? 0 : iconSize().width() + 6);
    QString shown = m_label;
    if (metrics.horizontalAdvance(m_label) > room) {
        int best = -1;
        for (int i = 0; i < m_label.size(); ++i) {
            // In "Rechnung als bezahlt markieren" the middle is 15 and the blanks are at 8, 12 and
            // 20, so the break falls at 12.
            if (m_label.at(i) == QLatin1Char(' ') &&
                (best < 0 || qAbs(i - m_label.size() / 2) < qAbs(best - m_label.size() / 2)))
                best = i;
        }
        if (best > 0)
            shown = m_label.left(best) + QLatin1Char('\n') + m_label.mid(best + 1);
    }
    // Setting text can ask for a new layout, so an unchanged text is not set again.
    if (text() != shown)
        setText(shown);
}

bool DocumentWorkflowButton::isBusy() const
{
    return m_busy->isBusy();
}

} // namespace torvana

#include "documents/document_workflow_button.h"

#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/theme_tokens.h"

namespace torvana {

DocumentWorkflowButton::DocumentWorkflowButton(const DocumentEditorWorkflowCommand &command,
                                               Emphasis emphasis, bool withIcon, QWidget *parent)
    : QPushButton(command.shownLabel(), parent)
{
    setObjectName(QStringLiteral("document-action-") + documentWorkflowActionName(command.action));
    m_filled = emphasis == Emphasis::filled || (emphasis == Emphasis::fromCommand && command.isPrimary());
    setButtonVariant(this, m_filled ? ButtonVariant::filled : ButtonVariant::outlined);
    setAccessibleName(command.shownLabel());
    setMinimumHeight(48);
    m_busy = new ButtonBusyState(this);
    if (withIcon || command.busy)
        m_busy->setIdleIcon(withIcon ? kitIcon(documentWorkflowActionIcon(command.action),
                                               m_filled ? colors::white : colors::primary)
                                     : QIcon());
    m_busy->setAvailable(bool(command.onPressed));
    m_busy->setBusy(command.busy);
    if (command.onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed = command.onPressed] { onPressed(); });
}

bool DocumentWorkflowButton::isBusy() const
{
    return m_busy->isBusy();
}

} // namespace torvana

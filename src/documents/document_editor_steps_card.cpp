/*
 * Turns workflow commands into menu rows and passes them to the base card as its content. The rows
 * have to exist before the base is constructed, so a free function builds them inside the
 * initialiser list, and the constructor body then looks them up again.
 */
#include "documents/document_editor_steps_card.h"

#include "kit/app_menu_row.h"

namespace torvana {

namespace {

QList<QWidget *> stepRows(const QList<DocumentEditorWorkflowCommand> &commands)
{
    QList<QWidget *> rows;
    for (const DocumentEditorWorkflowCommand &command : commands) {
        AppMenuRow::Options options;
        options.subtitle = command.description;
        // Without a tap the row greys itself and ignores clicks.
        if (command.isEnabled())
            options.onTap = command.onPressed;
        // Gives keys such as "document-action-saveDraft", independent of the label shown.
        options.key = QStringLiteral("document-action-") + documentWorkflowActionName(command.action);
        rows.append(new AppMenuRow(documentWorkflowActionIcon(command.action), command.shownLabel(),
                                   std::move(options)));
    }
    return rows;
}

} // namespace

DocumentEditorStepsCard::DocumentEditorStepsCard(const QString &title,
                                                 const QList<DocumentEditorWorkflowCommand> &commands,
                                                 QWidget *parent)
    : DocumentEditorCard(title, false, DocumentEditorCardStatus::none, {}, stepRows(commands), parent)
{
    setObjectName(QStringLiteral("document-editor-steps-card"));
    // Only direct children of the card are found; a row placed inside a nested widget would be
    // missing from rows().
    m_rows = findChildren<AppMenuRow *>(QString(), Qt::FindDirectChildrenOnly);
    // The last row's highlight follows the card's rounded bottom.
    if (!m_rows.isEmpty())
        m_rows.last()->setRoundedCorners(false, true, 16);
}

} // namespace torvana

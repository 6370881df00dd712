#pragma once

#include "documents/document_editor_card.h"
#include "documents/document_editor_workflow_command.h"

#include <QList>

namespace torvana {

class AppMenuRow;

// The phone editors' card of the less frequent workflow steps: one menu row per step,
// each with its explanation; a step that is running or not available now is greyed.
class DocumentEditorStepsCard : public DocumentEditorCard
{
    Q_OBJECT

public:
    DocumentEditorStepsCard(const QString &title, const QList<DocumentEditorWorkflowCommand> &commands,
                            QWidget *parent = nullptr);

    QList<AppMenuRow *> rows() const { return m_rows; }

private:
    QList<AppMenuRow *> m_rows;
};

} // namespace torvana

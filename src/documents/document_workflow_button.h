#pragma once

#include "documents/document_editor_workflow_command.h"

#include <QPushButton>

namespace torvana {

class ButtonBusyState;

// One workflow step as a button keyed "document-action-<name>": filled when primary,
// else outlined; disabled while busy or when the step is not available now.
class DocumentWorkflowButton : public QPushButton
{
    Q_OBJECT

public:
    enum class Emphasis { fromCommand, filled, outlined };

    DocumentWorkflowButton(const DocumentEditorWorkflowCommand &command, Emphasis emphasis, bool withIcon,
                           QWidget *parent = nullptr);

    bool isFilled() const { return m_filled; }
    bool isBusy() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_label;
    bool m_filled;
    ButtonBusyState *m_busy;
};

} // namespace torvana

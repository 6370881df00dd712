#pragma once

#include "documents/document_editor_workflow_command.h"

#include <QIcon>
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
    // Whether the label only fits with tighter sides, a smaller text or without its icon.
    bool isFitted() const { return m_fitted; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitLabel();

    QString m_label;
    QIcon m_idleIcon;
    int m_basePixelSize = 14;
    bool m_fitted = false;
    bool m_iconShown = true;
    bool m_filled;
    ButtonBusyState *m_busy;
};

} // namespace torvana

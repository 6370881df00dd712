#pragma once

#include "documents/document_editor_frame.h"

namespace torvana {

class DocumentEditorWorkflowBar;
class TextLabel;

// The desktop and tablet frame of the document editors: app bar, one scrolling column
// (banner, header, review card, sections) and the workflow bar at the bottom.
class DocumentEditorLayout : public DocumentEditorFrame
{
    Q_OBJECT

public:
    explicit DocumentEditorLayout(QWidget *parent = nullptr);

    void setContent(DocumentEditorLayoutContent content);

    DocumentEditorWorkflowBar *workflowBar() const { return m_bar; }

private:
    TextLabel *m_title;
    DocumentEditorWorkflowBar *m_bar;
};

} // namespace torvana

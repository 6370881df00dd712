#pragma once

#include "documents/document_editor_layout_content.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace torvana {

class DocumentEditorReviewCard;
class DocumentEditorWorkflowBar;
class PageScrollArea;
class TextLabel;

// The desktop and tablet frame of the document editors: app bar, one scrolling column
// (banner, header, review card, sections) and the workflow bar at the bottom.
class DocumentEditorLayout : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentEditorLayout(QWidget *parent = nullptr);

    void setContent(DocumentEditorLayoutContent content);

    // Back key, Escape and the back button end here: the page closes only while the
    // editor allows it, and the editor hears of every attempt.
    void requestClose(const QVariant &result = {});

    DocumentEditorReviewCard *reviewCard() const { return m_reviewCard; }
    DocumentEditorWorkflowBar *workflowBar() const { return m_bar; }
    PageScrollArea *scrollArea() const { return m_scroll; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    DocumentEditorLayoutContent m_content;
    QWidget *m_appBar;
    TextLabel *m_title;
    QHBoxLayout *m_actions;
    PageScrollArea *m_scroll;
    DocumentEditorReviewCard *m_reviewCard = nullptr;
    DocumentEditorWorkflowBar *m_bar;
    QList<QPointer<QWidget>> m_owned;
};

} // namespace torvana

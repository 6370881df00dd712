#pragma once

#include "documents/document_editor_frame.h"

namespace torvana {

class AppBarTitle;
class DocumentEditorHandsetBar;

// The phone frame of the document editors: a close button and the title over the
// subtitle, one scrolling column (banner, review card, section cards) and the handset
// bar at the bottom. There is no header card on phones.
class DocumentEditorHandsetLayout : public DocumentEditorFrame
{
    Q_OBJECT

public:
    explicit DocumentEditorHandsetLayout(QWidget *parent = nullptr);

    void setContent(DocumentEditorLayoutContent content);

    AppBarTitle *titleView() const { return m_title; }
    DocumentEditorHandsetBar *handsetBar() const { return m_bar; }

private:
    AppBarTitle *m_title = nullptr;
    DocumentEditorHandsetBar *m_bar;
};

} // namespace torvana

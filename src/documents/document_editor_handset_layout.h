#pragma once

#include "documents/document_editor_layout_content.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace torvana {

class AppBarTitle;
class DocumentEditorHandsetBar;
class DocumentEditorReviewCard;
class LiveAnnouncer;
class PageScrollArea;

// The phone frame of the document editors: a close button and the title over the
// subtitle, one scrolling column (banner, review card, section cards) and the handset
// bar at the bottom. There is no header card on phones.
class DocumentEditorHandsetLayout : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentEditorHandsetLayout(QWidget *parent = nullptr);

    void setContent(DocumentEditorLayoutContent content);

    // Every way out ends here (the close button, Escape, the navigator's back, the shell
    // leaving for another destination): the page closes only while the editor allows it,
    // and the editor hears of every attempt.
    void requestClose(const QVariant &result = {});

    AppBarTitle *titleView() const { return m_title; }
    DocumentEditorReviewCard *reviewCard() const { return m_reviewCard; }
    DocumentEditorHandsetBar *handsetBar() const { return m_bar; }
    PageScrollArea *scrollArea() const { return m_scroll; }
    LiveAnnouncer *announcer() const { return m_announcer; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    DocumentEditorLayoutContent m_content;
    QWidget *m_appBar;
    QHBoxLayout *m_appBarRow;
    AppBarTitle *m_title = nullptr;
    QHBoxLayout *m_actions;
    PageScrollArea *m_scroll;
    DocumentEditorReviewCard *m_reviewCard = nullptr;
    DocumentEditorHandsetBar *m_bar;
    LiveAnnouncer *m_announcer;
    QString m_announcedReview;
    QList<QPointer<QWidget>> m_owned;
};

} // namespace torvana

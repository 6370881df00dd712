#pragma once

#include "documents/document_editor_layout_content.h"
#include "kit/icons.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace torvana {

class DocumentEditorReviewCard;
class LiveAnnouncer;
class PageScrollArea;

// What the desktop and the phone frame of the document editors share: an app bar with a
// leading button, the actions at its end, one scrolling column, a bar at the bottom, the
// closing guard and the read-out of review results.
class DocumentEditorFrame : public QWidget
{
    Q_OBJECT

public:
    // How a frame's app bar looks and what its leading button is.
    struct AppBarStyle
    {
        QMargins margins;
        int spacing = 0;
        IconKind leadingIcon = IconKind::close;
        QString leadingKey;
        QString leadingLabel;
        bool white = false;
    };

    // Every way out ends here (the leading button, Escape, the navigator's back, the shell
    // leaving for another destination): the page closes only while the editor allows it,
    // and the editor hears of every attempt.
    void requestClose(const QVariant &result = {});

    DocumentEditorReviewCard *reviewCard() const { return m_reviewCard; }
    PageScrollArea *scrollArea() const { return m_scroll; }
    LiveAnnouncer *announcer() const { return m_announcer; }

protected:
    DocumentEditorFrame(const QString &key, const AppBarStyle &style, QWidget *parent);

    QWidget *appBar() const { return m_appBar; }
    QHBoxLayout *appBarRow() const { return m_appBarRow; }
    void setBottomBar(QWidget *bar);

    const DocumentEditorLayoutContent &content() const { return m_content; }
    // Takes the new content: deletes the widgets of the old one it no longer names, puts the
    // actions into the app bar and empties the scrolling column, which it returns.
    QVBoxLayout *beginContent(DocumentEditorLayoutContent content);
    // Puts a given widget into the column; the frame owns it from now on.
    void placeInColumn(QWidget *widget);
    // The review card of the content, or none before the first review.
    DocumentEditorReviewCard *createReviewCard();
    // Reads out the review result when it differs from the last one read out.
    void announceReview();

    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    DocumentEditorLayoutContent m_content;
    QVBoxLayout *m_column;
    QWidget *m_appBar;
    QHBoxLayout *m_appBarRow;
    QHBoxLayout *m_actions;
    PageScrollArea *m_scroll;
    DocumentEditorReviewCard *m_reviewCard = nullptr;
    LiveAnnouncer *m_announcer;
    QString m_announcedReview;
    bool m_whiteAppBar;
    QList<QPointer<QWidget>> m_owned;
};

} // namespace torvana

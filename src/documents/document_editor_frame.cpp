/*
 * Provides the page shell of an editor: an app bar, a scrolling column and an optional bottom bar,
 * with contents that are replaced on each rebuild. A rebuild starts with beginContent, which
 * empties the column; placeInColumn and createReviewCard then append in call order, and
 * announceReview reads the resulting card. The leading button, the Escape and Back keys and the
 * close guard all end in requestClose.
 */
#include "documents/document_editor_frame.h"

#include "documents/document_editor_review_card.h"
#include "kit/button_style.h"
#include "kit/live_announcer.h"
#include "kit/page_scroll_area.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"
#include "platform/page_close_guard.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace torvana {

namespace {

// Deletes only the layout items; the widgets they held live on and can be placed again.
void takeAll(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
}

} // namespace

DocumentEditorFrame::DocumentEditorFrame(const QString &key, const AppBarStyle &style, QWidget *parent)
    : QWidget(parent), m_whiteAppBar(style.white)
{
    setObjectName(key);
    // Lets the frame hold the focus itself, so keyPressEvent works even when no child has it.
    setFocusPolicy(Qt::StrongFocus);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_appBar = new QWidget(this);
    m_appBar->setObjectName(QStringLiteral("document-editor-app-bar"));
    m_appBarRow = new QHBoxLayout(m_appBar);
    m_appBarRow->setContentsMargins(style.margins);
    m_appBarRow->setSpacing(style.spacing);
    auto *leading = createButton(QString(), ButtonVariant::text, style.leadingIcon, m_appBar);
    leading->setObjectName(style.leadingKey);
    leading->setToolTip(style.leadingLabel);
    leading->setAccessibleName(style.leadingLabel);
    leading->setFixedSize(44, 44);
    connect(leading, &QPushButton::clicked, this, [this] { requestClose(); });
    m_appBarRow->addWidget(leading);
    // The frame's title goes between the leading button and the actions.
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    m_appBarRow->addLayout(m_actions);
    m_column->addWidget(m_appBar);

    m_scroll = new PageScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("document-editor-scroll"));
    m_column->addWidget(m_scroll, 1);

    m_announcer = new LiveAnnouncer(this);
    m_announcer->move(0, 0);
    new PageCloseGuard(this, [this] { requestClose(); });
}

// Appends below the scroll area and does not remove a bar added earlier.
void DocumentEditorFrame::setBottomBar(QWidget *bar)
{
    m_column->addWidget(bar);
}

QVBoxLayout *DocumentEditorFrame::beginContent(DocumentEditorLayoutContent content)
{
    m_content = std::move(content);
    // While a change of the document runs, nothing typed could be saved with it.
    for (QWidget *section : std::as_const(m_content.sections))
        if (section)
            section->setEnabled(!m_content.documentChanging);
    if (m_content.documentChanging)
        for (DocumentEditorWorkflowCommand &command : m_content.commands)
            command.onPressed = nullptr;
    m_scroll->content()->setObjectName(m_content.formKey.isEmpty() ? QStringLiteral("page-content")
                                                                   : m_content.formKey);

    // Widgets handed in again must survive the cleanup: with A and B owned and B and C given, only
    // A goes.
    QList<QWidget *> given = m_content.actions;
    given << m_content.header << m_content.banner << m_content.sections;
    for (const QPointer<QWidget> &old : std::as_const(m_owned)) {
        if (old && !given.contains(old.data()))
            old->deleteLater();
    }
    m_owned.clear();

    takeAll(m_actions);
    for (QWidget *action : std::as_const(m_content.actions)) {
        action->setParent(m_appBar);
        m_actions->addWidget(action);
        // Reparenting hides a widget, so it has to be shown again.
        action->show();
        m_owned.append(action);
    }

    QVBoxLayout *body = m_scroll->contentLayout();
    takeAll(body);
    // The review card is not in m_owned, so it is removed here; the null pointer then tells
    // announceReview that there is no card unless a new one is made.
    delete m_reviewCard;
    m_reviewCard = nullptr;
    return body;
}

// Adding the widget to m_owned is what lets a later beginContent delete it once it is no longer
// given.
void DocumentEditorFrame::placeInColumn(QWidget *widget)
{
    widget->setParent(m_scroll->content());
    m_scroll->contentLayout()->addWidget(widget);
    widget->show();
    m_owned.append(widget);
}

// The card lands at the current end of the column, so the moment of the call decides its position.
// Returns null when there is no review to show.
DocumentEditorReviewCard *DocumentEditorFrame::createReviewCard()
{
    if (m_content.reviewState == DocumentEditorReviewState::notReviewed)
        return nullptr;
    m_reviewCard = new DocumentEditorReviewCard(
        m_content.reviewState, m_content.validation, m_content.onPreviewPdf, m_content.issues,
        m_content.summaryMetrics, m_content.onIssueAction, m_scroll->content());
    m_scroll->contentLayout()->addWidget(m_reviewCard);
    return m_reviewCard;
}

void DocumentEditorFrame::announceReview()
{
    // Rebuilds happen for many reasons; only a new review result is read out.
    const QString review = m_reviewCard ? m_reviewCard->accessibleName() : QString();
    if (review != m_announcedReview)
        m_announcer->announce(review);
    // Without a card this stores an empty text, so the same result is read out again when it
    // returns later.
    m_announcedReview = review;
}

// With canPop false no pop is tried. The callback runs either way and learns from didPop whether
// the page was left.
void DocumentEditorFrame::requestClose(const QVariant &result)
{
    bool didPop = false;
    if (m_content.canPop) {
        if (Navigator *navigator = Navigator::of(this))
            didPop = navigator->pop(result);
    }
    if (m_content.onPopInvoked)
        m_content.onPopInvoked(didPop, result);
}

void DocumentEditorFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DocumentEditorFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
    if (m_whiteAppBar)
        painter.fillRect(m_appBar->geometry(), colors::white);
    // QRect::bottom() is the last row inside the bar, so a bar 56 high at the top gets its line at
    // y = 55. It is drawn last to stay above the white fill.
    painter.fillRect(QRect(0, m_appBar->geometry().bottom(), width(), 1), colors::line);
}

} // namespace torvana

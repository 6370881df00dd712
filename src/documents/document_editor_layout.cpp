/*
 * Fills the desktop frame: setContent() passes the new content to the base frame, then stacks
 * banner, header, review card and sections into the scrolling column and updates the title and
 * bottom bar. It can run again on every redraw, since the title label and the bar are created once
 * and only get new values.
 */
#include "documents/document_editor_layout.h"

#include "documents/document_editor_workflow_bar.h"
#include "kit/page_scroll_area.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QBoxLayout>

namespace torvana {

namespace {

DocumentEditorFrame::AppBarStyle desktopAppBar()
{
    DocumentEditorFrame::AppBarStyle style;
    style.margins = QMargins(8, 8, 12, 8);
    style.spacing = 8;
    style.leadingIcon = IconKind::arrowBack;
    style.leadingKey = QStringLiteral("document-editor-back");
    style.leadingLabel = QStringLiteral("Zurück");
    return style;
}

} // namespace

DocumentEditorLayout::DocumentEditorLayout(QWidget *parent)
    : DocumentEditorFrame(QStringLiteral("document-editor-layout"), desktopAppBar(), parent)
{
    m_title = new TextLabel(QString(), appBar());
    m_title->setTextFont(18, 700);
    m_title->setTextColor(colors::ink);
    m_title->setMaxLines(1);
    // Index 1 puts the title right after the leading back button; its stretch takes the free
    // width.
    appBarRow()->insertWidget(1, m_title, 1, Qt::AlignVCenter);

    m_bar = new DocumentEditorWorkflowBar(this);
    setBottomBar(m_bar);
}

void DocumentEditorLayout::setContent(DocumentEditorLayoutContent content)
{
    QVBoxLayout *body = beginContent(std::move(content));
    // The parameter has been moved from, so everything below must read the frame's stored content
    // instead.
    const DocumentEditorLayoutContent &shown = this->content();
    m_title->setText(shown.title);

    if (shown.banner) {
        placeInColumn(shown.banner);
        body->addSpacing(10);
    }
    if (shown.header)
        placeInColumn(shown.header);
    if (shown.reviewState != DocumentEditorReviewState::notReviewed) {
        body->addSpacing(10);
        createReviewCard();
    }
    body->addSpacing(10);
    for (QWidget *section : shown.sections) {
        placeInColumn(section);
        body->addSpacing(10);
    }
    body->addSpacing(6); // 16 below the last section
    // Takes up spare height, so that short forms stay at the top.
    body->addStretch(1);

    m_bar->setContent(shown.totalLabel, shown.totalValue, shown.commands);
    announceReview();
}

} // namespace torvana

/*
 * Fills the common editor frame for phones. The constructor sets up the title and the bottom bar
 * once; setContent then runs for each new state of the document. It hands the content to the frame
 * first, reads it back from there, and refreshes title, column and bar before the review result is
 * read out.
 */
#include "documents/document_editor_handset_layout.h"

#include "documents/document_editor_handset_bar.h"
#include "documents/document_editor_review_card.h"
#include "kit/app_bar_title.h"
#include "kit/text_label.h"

#include <QBoxLayout>

namespace torvana {

namespace {

constexpr int kItemGap = 16;

DocumentEditorFrame::AppBarStyle handsetAppBar()
{
    DocumentEditorFrame::AppBarStyle style;
    style.margins = QMargins(4, 6, 8, 6);
    style.spacing = 4;
    style.leadingIcon = IconKind::close;
    style.leadingKey = QStringLiteral("document-editor-close");
    style.leadingLabel = QStringLiteral("Schließen");
    style.white = true;
    return style;
}

} // namespace

DocumentEditorHandsetLayout::DocumentEditorHandsetLayout(QWidget *parent)
    : DocumentEditorFrame(QStringLiteral("document-editor-handset-layout"), handsetAppBar(), parent)
{
    m_title = new AppBarTitle(QString(), QString(), appBar());
    // The stretch of 1 gives the title the free width of the row.
    appBarRow()->insertWidget(1, m_title, 1);

    m_bar = new DocumentEditorHandsetBar(this);
    setBottomBar(m_bar);
}

void DocumentEditorHandsetLayout::setContent(DocumentEditorLayoutContent content)
{
    // The argument is moved away here and must not be read afterwards. The method of the same name
    // is hidden by it, hence this->content() below.
    QVBoxLayout *body = beginContent(std::move(content));
    const DocumentEditorLayoutContent &shown = this->content();

    // Rebuilds come with every keystroke; the title is replaced only when it reads differently.
    const QString shownSubtitle = m_title->subtitleLabel() ? m_title->subtitleLabel()->text() : QString();
    if (m_title->titleLabel()->text() != shown.title || shownSubtitle != shown.subtitle) {
        auto *title = new AppBarTitle(shown.title, shown.subtitle, appBar());
        delete appBarRow()->replaceWidget(m_title, title); // the old title's layout item
        // replaceWidget takes the old title out of the layout but does not delete it.
        delete m_title;
        m_title = title;
        // A child created under a visible parent starts hidden.
        m_title->show();
    }

    // Banner, review card and sections stand one gap apart.
    bool first = true;
    const auto gap = [&] {
        // No gap precedes the first block, whichever it is: a banner and two sections get two gaps
        // of 16.
        if (!first)
            body->addSpacing(kItemGap);
        first = false;
    };
    if (shown.banner) {
        gap();
        placeInColumn(shown.banner);
    }
    if (shown.reviewState != DocumentEditorReviewState::notReviewed) {
        gap();
        createReviewCard();
    }
    for (QWidget *section : shown.sections) {
        gap();
        placeInColumn(section);
    }
    // Takes up the spare height, so short content stays at the top instead of being spread out.
    body->addStretch(1);

    m_bar->setContent(shown.totalLabel, shown.totalValue, shown.commands);
    announceReview();
}

} // namespace torvana

#include "documents/document_editor_handset_layout.h"

#include "documents/document_editor_handset_bar.h"
#include "documents/document_editor_review_card.h"
#include "kit/app_bar_title.h"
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

constexpr int kItemGap = 16;

void takeAll(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
}

} // namespace

DocumentEditorHandsetLayout::DocumentEditorHandsetLayout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("document-editor-handset-layout"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar = new QWidget(this);
    m_appBar->setObjectName(QStringLiteral("document-editor-app-bar"));
    m_appBarRow = new QHBoxLayout(m_appBar);
    m_appBarRow->setContentsMargins(4, 6, 8, 6);
    m_appBarRow->setSpacing(4);
    auto *close = createButton(QString(), ButtonVariant::text, IconKind::close, m_appBar);
    close->setObjectName(QStringLiteral("document-editor-close"));
    close->setToolTip(QStringLiteral("Schließen"));
    close->setAccessibleName(QStringLiteral("Schließen"));
    close->setFixedSize(44, 44);
    connect(close, &QPushButton::clicked, this, [this] { requestClose(); });
    m_appBarRow->addWidget(close);
    m_title = new AppBarTitle(QString(), QString(), m_appBar);
    m_appBarRow->addWidget(m_title, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    m_appBarRow->addLayout(m_actions);
    column->addWidget(m_appBar);

    m_scroll = new PageScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("document-editor-scroll"));
    column->addWidget(m_scroll, 1);

    m_bar = new DocumentEditorHandsetBar(this);
    column->addWidget(m_bar);

    m_announcer = new LiveAnnouncer(this);
    m_announcer->move(0, 0);
    new PageCloseGuard(this, [this] { requestClose(); });
}

void DocumentEditorHandsetLayout::setContent(DocumentEditorLayoutContent content)
{
    m_content = std::move(content);
    m_scroll->content()->setObjectName(m_content.formKey.isEmpty() ? QStringLiteral("page-content")
                                                                   : m_content.formKey);

    auto *title = new AppBarTitle(m_content.title, m_content.subtitle, m_appBar);
    delete m_appBarRow->replaceWidget(m_title, title); // the old title's layout item
    delete m_title;
    m_title = title;

    QList<QWidget *> given = m_content.actions;
    given << m_content.banner << m_content.sections;
    for (const QPointer<QWidget> &old : std::as_const(m_owned)) {
        if (old && !given.contains(old.data()))
            old->deleteLater();
    }
    m_owned.clear();

    takeAll(m_actions);
    for (QWidget *action : std::as_const(m_content.actions)) {
        action->setParent(m_appBar);
        m_actions->addWidget(action);
        action->show();
        m_owned.append(action);
    }

    QVBoxLayout *body = m_scroll->contentLayout();
    takeAll(body);
    delete m_reviewCard;
    m_reviewCard = nullptr;
    QWidget *column = m_scroll->content();
    QList<QWidget *> items;
    if (m_content.banner)
        items << m_content.banner;
    if (m_content.reviewState != DocumentEditorReviewState::notReviewed) {
        m_reviewCard = new DocumentEditorReviewCard(
            m_content.reviewState, m_content.validation, m_content.onPreviewPdf, m_content.issues,
            m_content.summaryMetrics, m_content.onIssueAction, column);
        items << m_reviewCard;
    }
    items << m_content.sections;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QWidget *item = items.at(i);
        if (i > 0)
            body->addSpacing(kItemGap);
        item->setParent(column);
        body->addWidget(item);
        item->show();
        if (item != m_reviewCard)
            m_owned.append(item);
    }
    body->addStretch(1);

    m_bar->setContent(m_content.totalLabel, m_content.totalValue, m_content.commands);

    // Rebuilds happen for many reasons; only a new review result is read out.
    const QString review = m_reviewCard ? m_reviewCard->accessibleName() : QString();
    if (review != m_announcedReview)
        m_announcer->announce(review);
    m_announcedReview = review;
}

void DocumentEditorHandsetLayout::requestClose(const QVariant &result)
{
    bool didPop = false;
    if (m_content.canPop) {
        if (Navigator *navigator = Navigator::of(this))
            didPop = navigator->pop(result);
    }
    if (m_content.onPopInvoked)
        m_content.onPopInvoked(didPop, result);
}

void DocumentEditorHandsetLayout::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DocumentEditorHandsetLayout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
    painter.fillRect(m_appBar->geometry(), colors::white);
    painter.fillRect(QRect(0, m_appBar->geometry().bottom(), width(), 1), colors::line);
}

} // namespace torvana

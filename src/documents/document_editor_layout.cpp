#include "documents/document_editor_layout.h"

#include "documents/document_editor_review_card.h"
#include "documents/document_editor_workflow_bar.h"
#include "kit/button_style.h"
#include "kit/page_scroll_area.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace torvana {

namespace {

void takeAll(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
}

} // namespace

DocumentEditorLayout::DocumentEditorLayout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("document-editor-layout"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar = new QWidget(this);
    m_appBar->setObjectName(QStringLiteral("document-editor-app-bar"));
    auto *bar = new QHBoxLayout(m_appBar);
    bar->setContentsMargins(8, 8, 12, 8);
    bar->setSpacing(8);
    auto *back = createButton(QString(), ButtonVariant::text, IconKind::arrowBack, m_appBar);
    back->setObjectName(QStringLiteral("document-editor-back"));
    back->setToolTip(QStringLiteral("Zurück"));
    back->setAccessibleName(QStringLiteral("Zurück"));
    back->setFixedSize(44, 44);
    connect(back, &QPushButton::clicked, this, [this] { requestClose(); });
    bar->addWidget(back);
    m_title = new TextLabel(QString(), m_appBar);
    m_title->setTextFont(18, 700);
    m_title->setTextColor(colors::ink);
    m_title->setMaxLines(1);
    bar->addWidget(m_title, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    bar->addLayout(m_actions);
    column->addWidget(m_appBar);

    m_scroll = new PageScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("document-editor-scroll"));
    column->addWidget(m_scroll, 1);

    m_bar = new DocumentEditorWorkflowBar(this);
    column->addWidget(m_bar);
}

void DocumentEditorLayout::setContent(DocumentEditorLayoutContent content)
{
    m_content = std::move(content);
    m_title->setText(m_content.title);
    m_scroll->content()->setObjectName(m_content.formKey.isEmpty() ? QStringLiteral("page-content")
                                                                   : m_content.formKey);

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
        action->show();
        m_owned.append(action);
    }

    QVBoxLayout *body = m_scroll->contentLayout();
    takeAll(body);
    delete m_reviewCard;
    m_reviewCard = nullptr;
    QWidget *column = m_scroll->content();
    const auto place = [&](QWidget *widget) {
        widget->setParent(column);
        body->addWidget(widget);
        widget->show();
        m_owned.append(widget);
    };
    if (m_content.banner) {
        place(m_content.banner);
        body->addSpacing(10);
    }
    if (m_content.header)
        place(m_content.header);
    if (m_content.reviewState != DocumentEditorReviewState::notReviewed) {
        body->addSpacing(10);
        m_reviewCard = new DocumentEditorReviewCard(
            m_content.reviewState, m_content.validation, m_content.onPreviewPdf, m_content.issues,
            m_content.summaryMetrics, m_content.onIssueAction, column);
        body->addWidget(m_reviewCard);
    }
    body->addSpacing(10);
    for (QWidget *section : std::as_const(m_content.sections)) {
        place(section);
        body->addSpacing(10);
    }
    body->addSpacing(6); // 16 below the last section
    body->addStretch(1);

    m_bar->setContent(m_content.totalLabel, m_content.totalValue, m_content.commands);
}

void DocumentEditorLayout::requestClose(const QVariant &result)
{
    const bool allowed = m_content.canPop;
    bool didPop = false;
    if (allowed) {
        if (Navigator *navigator = Navigator::of(this))
            didPop = navigator->pop(result);
    }
    if (m_content.onPopInvoked)
        m_content.onPopInvoked(didPop, result);
}

void DocumentEditorLayout::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DocumentEditorLayout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
    painter.fillRect(QRect(0, m_appBar->geometry().bottom(), width(), 1), colors::line);
}

} // namespace torvana

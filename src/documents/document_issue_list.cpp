/*
 * Builds all rows once in the constructor from the given issues and paints the white rounded frame
 * behind them. A row holds a toned icon beside a text column with the title, then the message and
 * the action button where the issue has them. Tapping a button passes that row's issue to the
 * caller's callback; the list itself keeps no state and does not update its rows.
 */
#include "documents/document_issue_list.h"

#include "documents/document_review_tone_look.h"
#include "kit/button_style.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

DocumentIssueList::DocumentIssueList(const QList<DocumentReviewIssue> &issues,
                                     std::function<void(const DocumentReviewIssue &)> onAction,
                                     QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    // One pixel stays free on each side for the border that paintEvent() draws.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    // The buttons' handlers share this one callback; the shared pointer keeps it alive after the
    // constructor returns.
    auto shared = std::make_shared<std::function<void(const DocumentReviewIssue &)>>(std::move(onAction));
    for (qsizetype index = 0; index < issues.size(); ++index) {
        const DocumentReviewIssue &issue = issues.at(index);
        if (index > 0)
            column->addWidget(new HorizontalDivider(1, this));
        auto *item = new QWidget(this);
        item->setObjectName(QStringLiteral("document-issue-") + issue.id);
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        auto *icon = new IconView(documentReviewToneIcon(issue.tone), 20,
                                  documentReviewToneListColor(issue.tone), item);
        icon->setAccessibleName(documentReviewToneWord(issue.tone));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        auto *title = new TextLabel(issue.title, item);
        title->setTextFont(14, 700);
        title->setTextColor(colors::ink);
        text->addWidget(title);
        if (!issue.message.isEmpty()) {
            auto *message = new TextLabel(issue.message, item);
            message->setTextFont(13, 400);
            message->setTextColor(colors::muted);
            text->addWidget(message);
        }
        if (issue.hasAction()) {
            auto *action = createButton(issue.actionLabel, ButtonVariant::text, std::nullopt, item);
            action->setObjectName(QStringLiteral("document-issue-action-") + issue.id);
            action->setMinimumHeight(44);
            // The issue is captured by value, because the reference into the caller's list may not
            // outlive the constructor.
            connect(action, &QPushButton::clicked, this, [shared, issue] {
                if (*shared)
                    (*shared)(issue);
            });
            text->addWidget(action, 0, Qt::AlignLeft);
        }
        row->addLayout(text, 1);
        column->addWidget(item);
    }
}

void DocumentIssueList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::line, 1));
    painter.setBrush(colors::white);
    // Insetting by half the pen width puts the one-pixel line on whole pixels inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace torvana

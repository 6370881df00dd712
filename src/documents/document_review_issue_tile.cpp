/*
 * Shows one review finding as an icon beside a column of title, optional message and optional
 * action button, on a tinted rounded background. The finding's tone decides the icon, its spoken
 * word and the colour, which the constructor uses for the icon and painting uses for border and
 * fill. The tile keeps its own copy of the finding, and that copy is what the callback receives on
 * a click.
 */
#include "documents/document_review_issue_tile.h"

#include "documents/document_review_tone_look.h"
#include "kit/button_style.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

DocumentReviewIssueTile::DocumentReviewIssueTile(DocumentReviewIssue issue,
                                                 std::function<void(const DocumentReviewIssue &)> onAction,
                                                 QWidget *parent)
    : QWidget(parent), m_issue(std::move(issue))
{
    // The constructor's argument has been moved from by now, so everything below reads the member.
    setObjectName(QStringLiteral("document-review-issue-") + m_issue.id);
    const QColor color = documentReviewToneCardColor(m_issue.tone);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new IconView(documentReviewToneIcon(m_issue.tone), 20, color, this);
    // The word carries the tone to screen readers, which cannot see icon or colour.
    icon->setAccessibleName(documentReviewToneWord(m_issue.tone));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    auto *title = new TextLabel(m_issue.title, this);
    title->setTextFont(14, 700);
    title->setTextColor(colors::ink);
    column->addWidget(title);
    if (!m_issue.message.isEmpty()) {
        auto *message = new TextLabel(m_issue.message, this);
        message->setTextFont(13, 400);
        message->setTextColor(colors::muted);
        column->addWidget(message);
    }
    // Both are needed: without a callback a button would do nothing. The pointer then stays null.
    if (m_issue.hasAction() && onAction) {
        m_action = createButton(m_issue.actionLabel, ButtonVariant::outlined, std::nullopt, this);
        m_action->setObjectName(QStringLiteral("document-review-issue-action-") + m_issue.id);
        m_action->setMinimumHeight(48);
        // The maximum policy keeps the button from growing wider than its size hint.
        m_action->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        connect(m_action, &QPushButton::clicked, this,
                [this, onAction = std::move(onAction)] { onAction(m_issue); });
        column->addSpacing(6);
        column->addWidget(m_action, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
}

void DocumentReviewIssueTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = documentReviewToneCardColor(m_issue.tone);
    painter.setPen(QPen(withAlpha(color, 110), 1));
    painter.setBrush(withAlpha(color, 22));
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole border
    // inside: for a width of 100 the path runs from 0.5 to 99.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace torvana

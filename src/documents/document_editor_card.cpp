#include "documents/document_editor_card.h"

#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QBoxLayout>
#include <QPainter>

namespace torvana {

bool isDocumentEditorHandset(const QWidget *context)
{
    return context && context->window()->width() < 600;
}

DocumentEditorCard::DocumentEditorCard(const QString &title, bool optional, DocumentEditorCardStatus status,
                                       const QList<QWidget *> &children, const QList<QWidget *> &footer,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("document-editor-card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *titleLabel = new TextLabel(optional ? title + QStringLiteral(" (optional)") : title, this);
    titleLabel->setObjectName(QStringLiteral("document-editor-card-title"));
    titleLabel->setTextFont(16, 700);
    titleLabel->setTextColor(colors::ink);
    titleLabel->setAccessibleDescription(QStringLiteral("heading"));
    titleRow->addWidget(titleLabel, 1);
    if (status != DocumentEditorCardStatus::none) {
        const bool complete = status == DocumentEditorCardStatus::complete;
        auto *icon = new IconView(complete ? Icon(IconKind::checkCircle) : Icon(IconKind::errorOutline), 22,
                                  complete ? colors::successInk : colors::red, this);
        icon->setObjectName(QStringLiteral("document-editor-card-status"));
        icon->setAccessibleName(complete ? QStringLiteral("Vollständig") : QStringLiteral("Unvollständig"));
        titleRow->addWidget(icon, 0, Qt::AlignVCenter);
        m_statusIcon = icon;
    }
    body->addLayout(titleRow);
    if (!children.isEmpty()) {
        body->addSpacing(16);
        for (QWidget *child : children) {
            child->setParent(this);
            body->addWidget(child);
        }
    }
    column->addLayout(body);
    for (QWidget *row : footer) {
        column->addWidget(new HorizontalDivider(1, this));
        row->setParent(this);
        column->addWidget(row);
    }
}

void DocumentEditorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::line, 1));
    painter.setBrush(colors::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace torvana

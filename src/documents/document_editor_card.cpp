/*
 * Lays out one section of an editor page as a widget: a title row with a status icon, the caller's
 * body widgets, then footer rows that each get a divider above them. The constructor builds
 * everything once and takes over the widgets it is given; afterwards only the status icon and the
 * visibility of the dividers change. Each footer row and its divider are kept as a pair, and an
 * event filter on the row passes its showing or hiding on to the divider.
 */
#include "documents/document_editor_card.h"

#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

namespace torvana {

// Measures the top-level window, not the widget itself, so a narrow column in a wide window does
// not count. A null context gives false.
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
    m_statusIcon = new IconView(IconKind::checkCircle, 22, colors::successInk, this);
    m_statusIcon->setObjectName(QStringLiteral("document-editor-card-status"));
    titleRow->addWidget(m_statusIcon, 0, Qt::AlignVCenter);
    // Needs m_statusIcon to exist already, because setStatus dereferences it.
    setStatus(status);
    body->addLayout(titleRow);
    if (!children.isEmpty()) {
        body->addSpacing(16);
        for (QWidget *child : children) {
            // The card becomes the parent and so the owner of the child; null entries are not
            // allowed.
            child->setParent(this);
            body->addWidget(child);
        }
    }
    column->addLayout(body);
    for (QWidget *row : footer) {
        // A row its owner hid stays hidden, and so does its rule.
        const bool hidden = row->testAttribute(Qt::WA_WState_ExplicitShowHide) && row->isHidden();
        // The hidden flag is read above, before setParent, because reparenting itself makes a
        // widget invisible.
        auto *rule = new HorizontalDivider(1, this);
        column->addWidget(rule);
        row->setParent(this);
        column->addWidget(row);
        if (hidden) {
            row->hide();
            rule->hide();
        }
        // Installed after the initial hide, which is why the rule is hidden by hand there.
        row->installEventFilter(this);
        m_footerRules.append({row, rule});
    }
}

void DocumentEditorCard::setStatus(DocumentEditorCardStatus status)
{
    m_status = status;
    const bool complete = status == DocumentEditorCardStatus::complete;
    m_statusIcon->setIcon(complete ? Icon(IconKind::checkCircle) : Icon(IconKind::errorOutline));
    m_statusIcon->setColor(complete ? colors::successInk : colors::red);
    m_statusIcon->setAccessibleName(complete ? QStringLiteral("Vollständig")
                                             : QStringLiteral("Unvollständig"));
    // For none the icon still gets the error look above, but it stays hidden.
    m_statusIcon->setHidden(status == DocumentEditorCardStatus::none);
}

QWidget *DocumentEditorCard::statusIcon() const
{
    return m_status == DocumentEditorCardStatus::none ? nullptr : m_statusIcon;
}

bool DocumentEditorCard::eventFilter(QObject *watched, QEvent *event)
{
    // These events report the row's own show or hide, so hiding the whole card leaves the rules
    // alone.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        for (const auto &[row, rule] : std::as_const(m_footerRules)) {
            if (row == watched)
                rule->setHidden(event->type() == QEvent::HideToParent);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentEditorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::line, 1));
    painter.setBrush(colors::white);
    // The half-pixel inset keeps the 1-wide outline inside the widget: at width 100 it is centred
    // on 0.5 and 99.5 and covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace torvana

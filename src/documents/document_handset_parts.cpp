/*
 * Supplies the building blocks of the phone cards: content hosts, recipient buttons and the
 * lending of form widgets. A host comes without a parent, and its content is swapped through
 * replaceDocumentHandsetContent(). Lent widgets move between form and cards by reparenting, so a
 * lent widget must be out of old card content before that content's deferred deletion runs, or it
 * is deleted along with it.
 */
#include "documents/document_handset_parts.h"

#include "documents/line_editor_icons.h"
#include "kit/button_style.h"
#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>

namespace torvana {

QWidget *documentHandsetHost(const QMargins &margins, const QString &key)
{
    auto *box = new QWidget;
    if (!key.isEmpty())
        box->setObjectName(key);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    return box;
}

// The box must already have a layout, as documentHandsetHost() gives it. A null content just
// empties the box. The new content must not be the widget already inside, since that one is
// scheduled for deletion.
void replaceDocumentHandsetContent(QWidget *box, QWidget *content)
{
    QLayout *layout = box->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Until the deferred deletion the old widget remains a child of the box, so without
            // hide() it would show together with the new content.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (content) {
        layout->addWidget(content);
        content->show();
    }
}

QPushButton *documentCustomerButton(const QString &label, LineEditorIcon icon, const QString &key)
{
    QPushButton *button = createButton(label, ButtonVariant::outlined, std::nullopt);
    button->setObjectName(key);
    button->setIcon(kitIcon(Icon(icon), colors::primary));
    button->setIconSize(QSize(18, 18));
    button->setMinimumHeight(48);
    return button;
}

DocumentCustomerActionGrid::DocumentCustomerActionGrid(QPushButton *pick, QPushButton *create)
    : m_buttons{pick, create}
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    for (QPushButton *button : m_buttons)
        button->setParent(this);
    // The width is not known yet, so two columns are assumed; resizeEvent() corrects this.
    arrange(true);
}

void DocumentCustomerActionGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width() >= 330);
}

void DocumentCustomerActionGrid::arrange(bool twoColumns)
{
    // Resizes within the same arrangement stop here. m_arranged lets the constructor's first call
    // through although m_twoColumns already starts as true.
    if (m_arranged && twoColumns == m_twoColumns)
        return;
    m_arranged = true;
    m_twoColumns = twoColumns;
    for (QPushButton *button : m_buttons)
        m_grid->removeWidget(button);
    m_grid->addWidget(m_buttons[0], 0, 0);
    m_grid->addWidget(m_buttons[1], twoColumns ? 0 : 1, twoColumns ? 1 : 0);
    // In one column the empty second column gets no stretch, leaving the full width to the
    // buttons.
    m_grid->setColumnStretch(1, twoColumns ? 1 : 0);
    m_grid->setColumnStretch(0, 1);
}

QWidget *DocumentHandsetLender::lend(QWidget *widget)
{
    // A repeated lend must not record again: the widget now stands in a card, and its place in the
    // form would be overwritten.
    const bool lentAlready = std::any_of(m_lent.cbegin(), m_lent.cend(),
                                         [widget](const Lent &lent) { return lent.widget == widget; });
    if (!lentAlready) {
        Lent lent;
        lent.widget = widget;
        // Without a box layout on the parent, no place is recorded and returnAll() leaves the
        // widget where it is.
        if (QWidget *parent = widget->parentWidget())
            lent.layout = qobject_cast<QBoxLayout *>(parent->layout());
        if (lent.layout) {
            // The index counts what is still in the layout. With A, B, C, lending and moving A
            // records 0, then B also records 0. Returning B first gives B, C, then A, B, C. This
            // works only if each widget is moved out before the next is lent.
            lent.index = lent.layout->indexOf(widget);
            lent.stretch = lent.index >= 0 ? lent.layout->stretch(lent.index) : 0;
            if (lent.index >= 0)
                lent.alignment = lent.layout->itemAt(lent.index)->alignment();
            lent.index = std::max(lent.index, 0);
        }
        m_lent.append(lent);
    }
    widget->show();
    return widget;
}

void DocumentHandsetLender::returnAll()
{
    // The last lent goes back first, so every widget finds its old place.
    for (auto it = m_lent.crbegin(); it != m_lent.crend(); ++it) {
        if (!it->widget || !it->layout)
            continue;
        // The cap appends the widget if the layout has become shorter than the recorded index.
        it->layout->insertWidget(std::min(it->index, it->layout->count()), it->widget, it->stretch,
                                 it->alignment);
        it->widget->show();
    }
    m_lent.clear();
}

bool isDocumentHandsetBarCommand(const DocumentEditorWorkflowCommand &command)
{
    switch (command.action) {
    case DocumentEditorWorkflowAction::saveDraft:
    case DocumentEditorWorkflowAction::review:
        return true;
    case DocumentEditorWorkflowAction::setupRecurring:
        // An unset primary counts as true and keeps the command in the bar; only an explicit false
        // sends it to the card.
        return command.primary.value_or(true);
    default:
        return false;
    }
}

} // namespace torvana

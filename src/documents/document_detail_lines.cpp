/*
 * Provides the controls for ordering and opening a document's lines, and the list operation behind
 * a move. The action row only reports an index and a delta to the callbacks it was given and
 * changes no drafts itself. Its indexes are fixed when it is built, so it has to be built again
 * once the lines change.
 */
#include "documents/document_detail_lines.h"

#include "documents/line_editor_icons.h"
#include "kit/button_style.h"
#include "kit/icons.h"
#include "kit/list_square_icon_button.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace torvana {

namespace {

ListSquareIconButton *documentDetailLineMoveButton(Icon icon, const QString &tooltip, const QString &key,
                                                   bool enabled, std::function<void()> action, QWidget *parent)
{
    auto painter = [icon](QPainter &p, const QRectF &rect, const QColor &shown) { paintIcon(p, icon, rect, shown); };
    auto *button = new ListSquareIconButton(painter, tooltip, std::move(action), colors::muted, key, parent);
    button->setAccessibleName(tooltip);
    button->setEnabled(enabled);
    return button;
}

} // namespace

bool moveLineDraft(QList<InvoiceLineDraft> &drafts, int index, int delta)
{
    // QList::move needs two valid indexes, so both ends are checked first. With three drafts,
    // index 2 and delta 1 give target 3 and nothing moves; index 2 and delta -1 give target 1.
    const int target = index + delta;
    if (index < 0 || index >= drafts.size() || target < 0 || target >= drafts.size())
        return false;
    drafts.move(index, target);
    return true;
}

QWidget *documentLineActionRow(const QString &keyPrefix, int index, int count, const DocumentLineActions &actions,
                               QWidget *parent)
{
    const QString suffix = QString::number(index);
    auto *row = new QWidget(parent);
    row->setObjectName(keyPrefix + QStringLiteral("-line-actions-") + suffix);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const bool waiting = actions.saving || actions.changing;
    // Copied, because the buttons outlive this call while the actions reference may name a
    // temporary.
    const std::function<void(int, int)> move = actions.move;
    const std::function<void(int)> edit = actions.edit;
    const auto moveBy = [move, index](int delta) {
        return [move, index, delta] {
            if (move)
                move(index, delta);
        };
    };
    // The first line cannot go up and the last cannot go down: of three lines, index 0 has only
    // its down arrow enabled and index 2 only its up arrow. While a save or change runs, both
    // wait.
    layout->addWidget(documentDetailLineMoveButton(Icon(LineEditorIcon::arrowUp), QStringLiteral("Nach oben"),
                                                   keyPrefix + QStringLiteral("-line-move-up-") + suffix,
                                                   !waiting && index > 0, moveBy(-1), row));
    layout->addWidget(documentDetailLineMoveButton(Icon(LineEditorIcon::arrowDown),
                                                   QStringLiteral("Nach unten"),
                                                   keyPrefix + QStringLiteral("-line-move-down-") + suffix,
                                                   !waiting && index < count - 1, moveBy(1), row));
    QPushButton *editButton = createButton(QStringLiteral("Bearbeiten"), ButtonVariant::text, IconKind::edit, row);
    editButton->setObjectName(keyPrefix + QStringLiteral("-line-edit-") + suffix);
    editButton->setEnabled(!waiting);
    QObject::connect(editButton, &QPushButton::clicked, editButton, [edit, index] {
        if (edit)
            edit(index);
    });
    layout->addWidget(editButton);
    return row;
}

} // namespace torvana

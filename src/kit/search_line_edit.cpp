/*
 * Adds a leading search icon and a trailing clear action to a line edit, and ties the action's
 * visibility to the text.
 */
#include "kit/search_line_edit.h"

#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QAction>
#include <QLineEdit>

namespace torvana {

QAction *decorateSearchField(QLineEdit *field, const QString &clearKey)
{
    field->setMinimumHeight(44);
    field->addAction(kitIcon(IconKind::search, colors::muted), QLineEdit::LeadingPosition);
    QAction *clear = field->addAction(kitIcon(IconKind::close, colors::muted), QLineEdit::TrailingPosition);
    clear->setObjectName(clearKey);
    clear->setToolTip(QStringLiteral("Suche zurücksetzen"));
    clear->setVisible(false);
    QObject::connect(clear, &QAction::triggered, field, &QLineEdit::clear);
    // The text is trimmed first, so blanks alone do not show the control. textChanged also fires
    // for setText(), so changes made by code count too.
    QObject::connect(field, &QLineEdit::textChanged, clear,
                     [field, clear] { clear->setVisible(!field->text().trimmed().isEmpty()); });
    return clear;
}

} // namespace torvana

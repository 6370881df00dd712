#pragma once

#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/decimal_text_field.h"
#include "kit/suggestion_fields.h"

#include <QLineEdit>
#include <QString>

#include <optional>

namespace torvana::test {

// The line a person types into, of a kit field found by its key; nullptr for other widgets.
inline QLineEdit *kitFieldLine(QWidget *field)
{
    if (auto *decimal = qobject_cast<DecimalTextField *>(field))
        return decimal->lineEdit();
    if (auto *date = qobject_cast<AustrianDateField *>(field))
        return date->lineEdit();
    if (auto *email = qobject_cast<EmailSuggestionField *>(field))
        return email->lineEdit();
    if (auto *text = qobject_cast<AppTextField *>(field))
        return text->lineEdit();
    return nullptr;
}

// The message shown under a kit field; none for other widgets.
inline std::optional<QString> kitFieldError(QWidget *field)
{
    if (auto *decimal = qobject_cast<DecimalTextField *>(field))
        return decimal->field()->shownError();
    if (auto *date = qobject_cast<AustrianDateField *>(field))
        return date->field()->shownError();
    if (auto *email = qobject_cast<EmailSuggestionField *>(field))
        return email->field()->shownError();
    if (auto *text = qobject_cast<AppTextField *>(field))
        return text->shownError();
    return std::nullopt;
}

} // namespace torvana::test

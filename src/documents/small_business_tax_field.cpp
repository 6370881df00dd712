/*
 * Builds a read-only tax-rate display from a text field and a caption below it, both children of
 * one box that is returned to the caller.
 */
#include "documents/small_business_tax_field.h"

#include "kit/app_text_field.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QVBoxLayout>

namespace torvana {

QWidget *createSmallBusinessTaxField(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("small-business-tax-rate"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppTextFieldOptions fixed;
    fixed.label = QStringLiteral("USt. %");
    fixed.enabled = false;
    auto *field = new AppTextField(fixed, box);
    // The value is set here because the disabled field takes no typing, and deleting the box
    // deletes it too.
    field->setText(QStringLiteral("0"));
    column->addWidget(field);
    auto *note = new TextLabel(QStringLiteral("Kleinunternehmer"), box);
    note->setTextFont(12, 400);
    note->setTextColor(colors::muted);
    column->addWidget(note);
    return box;
}

} // namespace torvana

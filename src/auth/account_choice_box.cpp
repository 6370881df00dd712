#include "auth/account_choice_box.h"

namespace torvana {

AccountChoiceBox::AccountChoiceBox(QWidget *parent) : AppComboBox(parent)
{
    // As tall as the account forms' fields; the look is every drop-down's.
    setMinimumHeight(48);
}

} // namespace torvana

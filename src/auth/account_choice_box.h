#pragma once

#include "kit/app_combo_box.h"

namespace torvana {

// A drop-down of the account pages, as tall as the form fields beside it.
class AccountChoiceBox : public AppComboBox
{
    Q_OBJECT

public:
    explicit AccountChoiceBox(QWidget *parent = nullptr);
};

} // namespace torvana

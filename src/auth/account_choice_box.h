#pragma once

#include "kit/app_combo_box.h"

namespace torvana {

// A drop-down of the account pages, dressed like the form fields beside it, with a
// chevron at its end.
class AccountChoiceBox : public AppComboBox
{
    Q_OBJECT

public:
    explicit AccountChoiceBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace torvana

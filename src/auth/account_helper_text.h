#pragma once

#include "kit/text_label.h"

namespace torvana {

// A hint under a button on the account pages, set off from it by a small gap.
class AccountHelperText : public TextLabel
{
    Q_OBJECT

public:
    explicit AccountHelperText(const QString &text, QWidget *parent = nullptr);
};

} // namespace torvana

#pragma once

#include "kit/text_label.h"

namespace torvana {

// The caption above a choice on the account pages, where the choice has no label of
// its own.
class AccountFieldLabel : public TextLabel
{
    Q_OBJECT

public:
    explicit AccountFieldLabel(const QString &text, QWidget *parent = nullptr);
};

} // namespace torvana

#pragma once

#include "kit/text_label.h"

namespace torvana {

// The caption above a group of rows: upper case, small, bold and spaced, announced as a
// heading.
class AppGroupLabel : public TextLabel
{
    Q_OBJECT

public:
    explicit AppGroupLabel(const QString &label, QWidget *parent = nullptr);
};

} // namespace torvana

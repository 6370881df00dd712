#pragma once

#include "kit/text_label.h"

namespace torvana {

// A short, small hint in the given colour (the grey of secondary texts by default).
class BillingHintText : public TextLabel
{
    Q_OBJECT

public:
    explicit BillingHintText(const QString &text, const QColor &color = QColor(), QWidget *parent = nullptr);
};

} // namespace torvana

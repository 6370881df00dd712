#pragma once

#include <QString>

namespace torvana {

// One row of an amounts block: a label and its value; a muted value is a remark in
// grey (such as why there is no tax) rather than an amount.
struct DocumentAmountRow
{
    QString label;
    QString value;
    bool muted = false;

    bool operator==(const DocumentAmountRow &) const = default;
};

} // namespace torvana

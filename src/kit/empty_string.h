#pragma once

#include <QString>

namespace torvana {

// The text itself (untrimmed) when it holds anything but white space, else the
// replacement: how a blank value from the service is shown with a dash or a default.
inline QString ifEmpty(const QString &text, const QString &replacement)
{
    return text.trimmed().isEmpty() ? replacement : text;
}

} // namespace torvana

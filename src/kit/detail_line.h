#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace torvana {

// One label/value line of an entity card; the value is drawn in its colour or in ink.
struct DetailLine
{
    QString label;
    QString value;
    std::optional<QColor> valueColor;
};

} // namespace torvana

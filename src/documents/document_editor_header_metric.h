#pragma once

#include <QString>

namespace torvana {

// A caption and its formatted value in an editor's header or review summary.
struct DocumentEditorHeaderMetric
{
    QString label;
    QString value;
    bool emphasized = false;
};

} // namespace torvana

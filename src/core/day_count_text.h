#pragma once

#include <QString>

namespace torvana {

// "1 Tag", "3 Tagen": the dative that follows "seit" and "in" in due and overdue texts.
QString customerDayCountText(qint64 days);

} // namespace torvana

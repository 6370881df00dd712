/*
 * Uses the singular only for exactly 1, so 0 gives "0 Tagen".
 */
#include "core/day_count_text.h"

namespace torvana {

QString customerDayCountText(qint64 days)
{
    return QString::number(days) + (days == 1 ? QStringLiteral(" Tag") : QStringLiteral(" Tagen"));
}

} // namespace torvana

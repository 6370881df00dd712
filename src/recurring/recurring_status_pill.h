#pragma once

#include "kit/status_pill.h"
#include "kit/theme_tokens.h"
#include "recurring/recurring_rules.h"

namespace torvana {

// The status pill of a series. An ended or archived series is grey in tones of its own
// slate, not the muted tone the other documents' pills share.
inline StatusPill *recurringStatusPill(const QString &status, QWidget *parent)
{
    const StatusTone tone = recurringStatusTone(status);
    if (tone == StatusTone::muted)
        return new StatusPill(status, accentPillTone(colors::slate), parent);
    return new StatusPill(status, tone, parent);
}

} // namespace torvana

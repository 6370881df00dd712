#pragma once

#include "core/status_tone.h"

#include <QtTest>

namespace torvana {

// Tones by name in test failure messages (found by argument-dependent lookup).
inline char *toString(StatusTone tone)
{
    switch (tone) {
    case StatusTone::neutral:
        return qstrdup("neutral");
    case StatusTone::muted:
        return qstrdup("muted");
    case StatusTone::info:
        return qstrdup("info");
    case StatusTone::success:
        return qstrdup("success");
    case StatusTone::warning:
        return qstrdup("warning");
    case StatusTone::danger:
        return qstrdup("danger");
    }
    return qstrdup("?");
}

} // namespace torvana

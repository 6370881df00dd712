#pragma once

#include "core/status_tone.h"

#include <QColor>

namespace torvana {

// The four colours of a status pill.
struct StatusPillTone
{
    QColor border;
    QColor dot;
    QColor fill;
    QColor text;

    bool operator==(const StatusPillTone &) const = default;
};

// The colour that stands for a status tone where it is drawn plainly (text, dots, tints).
QColor statusToneColor(StatusTone tone);
// The calm, readable pill colours of a status tone.
StatusPillTone statusPillTone(StatusTone tone);
// Pill colours for an accent that is no status tone: border at alpha 66, fill at alpha 24.
StatusPillTone accentPillTone(const QColor &accent);

} // namespace torvana

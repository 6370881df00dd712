#pragma once

namespace torvana {

// What a status means to the reader. Rules name the tone; the kit alone decides
// how each tone looks, so nothing has to recognise a status by its colour.
enum class StatusTone {
    neutral, // not yet in play: drafts, paused series
    muted,   // out of play or not set: ended, cancelled in headers
    info,    // under way: sent, partly paid
    success, // done well: paid, accepted, delivered
    warning, // needs an eye: finalised, expired, complaints
    danger,  // needs action: overdue, declined, bounced
};

} // namespace torvana

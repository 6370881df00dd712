#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// The sign-in screens' icons in the kit's catalogue.
enum class AuthIcon {
    eye,         // password is hidden: show it
    eyeOff,      // password is shown: hide it
    timer,       // a challenge is running
    timerOff,    // the challenge ran out
    quote,       // offers
    apple,       // Apple sign-in
    lock,        // code and password inputs
    emptyCircle, // a rule not met yet
};

void drawIcon(QPainter &painter, AuthIcon icon);

} // namespace torvana

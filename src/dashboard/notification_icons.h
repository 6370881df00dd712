#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// The notices' icons that the catalogue lacks.
enum class NotificationIcon {
    unreadMail, // an envelope with a dot: a mail that did not arrive
    doneAll,    // two check marks: everything read
};

void drawIcon(QPainter &painter, NotificationIcon icon);

} // namespace torvana

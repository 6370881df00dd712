#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// Icons of the export and feedback pages; the star has a filled form for a given rating.
enum class ServiceIcon { archive, bug, star };

void drawIcon(QPainter &painter, ServiceIcon icon, IconForm form = IconForm::outlined);

} // namespace torvana

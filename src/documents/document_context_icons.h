#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// The icons of a document's recipient rows and contact buttons in the kit's catalogue.
enum class DocumentContextIcon { atSign, badge, bank, locationPin, notes, phone };

void drawIcon(QPainter &painter, DocumentContextIcon icon);

} // namespace torvana

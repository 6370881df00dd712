#pragma once

#include "kit/icons.h"

namespace torvana {

// The glyphs of the company pages that the kit's catalogue lacks.
enum class CompanyIcon { lock, save, image, upload };

void drawIcon(QPainter &painter, CompanyIcon icon);

} // namespace torvana

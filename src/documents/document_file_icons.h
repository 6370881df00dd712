#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// Icons of the PDF preview and the service-template sheets in the kit's catalogue.
enum class DocumentFileIcon { print, share, pdf, list, searchOff, save, skip };

void drawIcon(QPainter &painter, DocumentFileIcon icon);

} // namespace torvana

#pragma once

class QPainter;

namespace torvana {

// The invoice designer's icons in the kit's catalogue: the preview eye, the code
// brackets of a template and the palette of the layouts.
enum class DesignerIcon { preview, code, palette };

void drawIcon(QPainter &painter, DesignerIcon icon);

} // namespace torvana

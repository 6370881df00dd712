#pragma once

class QPainter;

namespace torvana {

// The glyphs of the tool-style pages that the kit's catalogue lacks.
enum class ToolsIcon { lock, gavel, verifiedBadge, checklist };

void drawIcon(QPainter &painter, ToolsIcon icon);

} // namespace torvana

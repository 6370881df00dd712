#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// The document editors' workflow and review icons in the kit's catalogue.
enum class DocumentEditorIcon { save, factCheck, lock, repeat, verified, cancel, pdf };

void drawIcon(QPainter &painter, DocumentEditorIcon icon);

} // namespace torvana

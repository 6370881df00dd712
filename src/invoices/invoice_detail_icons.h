#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// Icons of the invoice detail page's actions and relations that the catalogue lacks.
enum class InvoiceDetailIcon { code, circle, creditNote };

void drawIcon(QPainter &painter, InvoiceDetailIcon icon);

} // namespace torvana

#pragma once

#include "kit/icons.h"

#include <QString>

#include <optional>

class QPainter;

namespace torvana {

// The trade icons of the offer wizard's catalogue and the wizard's own marks.
enum class OfferWizardIcon {
    construction,
    formatPaint,
    gridView,
    roofing,
    electricalServices,
    plumbing,
    carpenter,
    yard,
    cleaningServices,
    computer,
    handyman,
    checklist,
};

void drawIcon(QPainter &painter, OfferWizardIcon icon);

// The icon of a trade card by the catalogue's icon name, compared exactly; the handyman otherwise.
OfferWizardIcon offerWizardTradeIcon(const std::optional<QString> &name);

} // namespace torvana

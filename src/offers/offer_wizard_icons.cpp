/*
 * Draws line icons from hard-coded coordinates and picks one for a catalogue name. The shapes lie
 * roughly between 2 and 22 on both axes, with y growing downwards, and drawIcon sets no pen, brush
 * or scale itself, so the caller prepares the painter. A name goes through offerWizardTradeIcon
 * first, and the enumerator it returns can then be handed to drawIcon.
 */
#include "offers/offer_wizard_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

using namespace glyph;

void drawIcon(QPainter &p, OfferWizardIcon icon)
{
    // There is no default branch: an enumerator without a case draws nothing, and compilers can
    // warn about it.
    switch (icon) {
    case OfferWizardIcon::construction:
        // A barrier on two legs.
        p.drawRoundedRect(QRectF(3, 7, 18, 6), 1, 1);
        // The bar spans y 7 to 13, so both stripes run from edge to edge and the legs start at its
        // lower side.
        p.drawLine(QPointF(7, 7), QPointF(11, 13));
        p.drawLine(QPointF(13, 7), QPointF(17, 13));
        p.drawLine(QPointF(6, 13), QPointF(6, 20));
        p.drawLine(QPointF(18, 13), QPointF(18, 20));
        return;
    case OfferWizardIcon::formatPaint:
        // A paint roller.
        p.drawRoundedRect(QRectF(4, 3, 14, 5), 1.5, 1.5);
        // The arm starts at the roller's right edge, 4 + 14 = 18, at half its height, 3 + 2.5 =
        // 5.5, and ends above the middle of the grip, 10.5 + 1.5 = 12.
        p.drawPath(polyline({{18, 5.5}, {20, 5.5}, {20, 11}, {12, 11}, {12, 14}}));
        p.drawRoundedRect(QRectF(10.5, 14, 3, 7), 1, 1);
        return;
    case OfferWizardIcon::gridView:
        // Two columns times two rows give four squares, at 4 to 11 and 13 to 20, with a gap of 2.
        for (const double x : {4.0, 13.0})
            for (const double y : {4.0, 13.0})
                p.drawRoundedRect(QRectF(x, y, 7, 7), 1, 1);
        return;
    case OfferWizardIcon::roofing:
        p.drawPath(polyline({{2, 12}, {12, 4}, {22, 12}}));
        p.drawPath(polyline({{6, 10}, {6, 20}, {18, 20}, {18, 10}}));
        p.drawRect(QRectF(10, 14, 4, 6));
        return;
    // The first point is repeated at the end, which closes the outline.
    case OfferWizardIcon::electricalServices:
        // A lightning bolt.
        p.drawPath(polyline({{13, 2}, {6, 13}, {12, 13}, {10, 22}, {18, 10}, {12, 10}, {13, 2}}));
        return;
    case OfferWizardIcon::plumbing: {
        // A pipe with a tap.
        p.drawPath(polyline({{3, 8}, {15, 8}, {15, 14}}));
        // The inner wall lies 4 below the outer one and turns down at x 11 instead of 15, so the
        // outlet is centred on x 13, where the drops fall.
        p.drawLine(QPointF(3, 12), QPointF(11, 12));
        p.drawLine(QPointF(11, 12), QPointF(11, 14));
        p.drawLine(QPointF(9, 4), QPointF(9, 8));
        p.drawLine(QPointF(6, 4), QPointF(12, 4));
        dot(p, 13, 18, 1.2);
        dot(p, 13, 21, 1.2);
        return;
    }
    case OfferWizardIcon::carpenter:
        // A saw.
        p.drawPath(polyline({{4, 18}, {16, 6}, {20, 10}, {8, 22}}));
        p.drawRoundedRect(QRectF(15, 2, 6, 5), 1, 1);
        return;
    // The braces are required: without them, later case labels would jump past the initialisation
    // of leaf, which does not compile.
    case OfferWizardIcon::yard: {
        // A plant.
        p.drawLine(QPointF(12, 21), QPointF(12, 10));
        QPainterPath leaf;
        leaf.moveTo(12, 12);
        leaf.quadTo(4, 12, 5, 4);
        leaf.quadTo(12, 4, 12, 12);
        // Starts a separate leaf instead of continuing at (12, 12). It mirrors the first about x
        // 12 and sits 3 lower: the tip (5, 4) becomes (19, 7).
        leaf.moveTo(12, 15);
        leaf.quadTo(20, 15, 19, 7);
        leaf.quadTo(12, 7, 12, 15);
        p.drawPath(leaf);
        p.drawLine(QPointF(6, 21), QPointF(18, 21));
        return;
    }
    case OfferWizardIcon::cleaningServices:
        // A broom.
        p.drawLine(QPointF(12, 2), QPointF(12, 11));
        p.drawPath(polyline({{7, 11}, {17, 11}, {19, 21}, {5, 21}, {7, 11}}));
        p.drawLine(QPointF(10, 15), QPointF(9.5, 21));
        p.drawLine(QPointF(14, 15), QPointF(14.5, 21));
        return;
    case OfferWizardIcon::computer:
        p.drawRoundedRect(QRectF(4, 5, 16, 11), 1.5, 1.5);
        p.drawLine(QPointF(2, 19), QPointF(22, 19));
        return;
    case OfferWizardIcon::handyman:
        // A hammer crossed with a wrench.
        p.drawLine(QPointF(5, 20), QPointF(15, 10));
        p.drawPath(polyline({{12, 7}, {15, 4}, {20, 9}, {17, 12}}));
        p.drawLine(QPointF(19, 20), QPointF(10, 11));
        // The circle's centre is 2.5 away from the handle's end (10, 11) on both axes, about 3.54
        // in all, so the handle meets the rim of radius 3.5.
        p.drawEllipse(QPointF(7.5, 8.5), 3.5, 3.5);
        return;
    case OfferWizardIcon::checklist:
        for (const double y : {6.0, 12.0, 18.0})
            p.drawLine(QPointF(11, y), QPointF(21, y));
        // Each tick is centred on its row, from 2 above to 2 below, and the next one is the same
        // shape moved down by 6.
        p.drawPath(polyline({{3, 6}, {5, 8}, {8, 4}}));
        p.drawPath(polyline({{3, 12}, {5, 14}, {8, 10}}));
        p.drawPath(polyline({{3, 18}, {5, 20}, {8, 16}}));
        return;
    }
}

OfferWizardIcon offerWizardTradeIcon(const std::optional<QString> &name)
{
    // Built once, on the first call, and shared by later ones.
    static const QList<std::pair<QString, OfferWizardIcon>> named{
        {QStringLiteral("construction"), OfferWizardIcon::construction},
        {QStringLiteral("format_paint"), OfferWizardIcon::formatPaint},
        {QStringLiteral("grid_view"), OfferWizardIcon::gridView},
        {QStringLiteral("roofing"), OfferWizardIcon::roofing},
        {QStringLiteral("electrical_services"), OfferWizardIcon::electricalServices},
        {QStringLiteral("plumbing"), OfferWizardIcon::plumbing},
        {QStringLiteral("carpenter"), OfferWizardIcon::carpenter},
        {QStringLiteral("yard"), OfferWizardIcon::yard},
        {QStringLiteral("cleaning_services"), OfferWizardIcon::cleaningServices},
        {QStringLiteral("computer"), OfferWizardIcon::computer},
    };
    if (name) {
        for (const auto &[text, icon] : named)
            if (text == *name)
                return icon;
    }
    // Reached without a name and for names outside the table: "Roofing" ends here because of its
    // capital, and "handyman" itself needs no entry.
    return OfferWizardIcon::handyman;
}

} // namespace torvana

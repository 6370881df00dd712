#pragma once

#include <QColor>

class QPainter;
class QRect;

namespace torvana {

// How a rounded surface looks: its fill, an optional border inside its edge and, for a raised
// surface, a soft shadow in the two pixels under its lower edge.
struct SurfaceLook
{
    QColor fill;
    QColor border; // none when invalid
    double borderWidth = 1;
    bool shadow = false;
};

// The rows under a raised surface that its shadow takes.
constexpr int kSurfaceShadowRoom = 2;

// Paints the surface with antialiased round corners. Where whole pixels stay whole on the
// device, its straight parts are painted as rectangles and its corners from a kept image, to the
// same pixels: a curve filled across a whole card went to Qt's fill threads, whose wake-ups
// cost more than the fill and were most of a list's repaint.
void paintRoundedSurface(QPainter &painter, const QRect &surface, double radius, const SurfaceLook &look);

} // namespace torvana

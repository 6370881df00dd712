/*
 * Builds closed outlines for filling: a box with separate top and bottom radii, made of quadratic
 * curves, and a chart bar, made of arcs.
 */
#include "kit/rounded_path.h"

#include <algorithm>

namespace torvana {

QPainterPath roundedBoxPath(const QRectF &box, double topRadius, double bottomRadius)
{
    const double rt = topRadius;
    const double rb = bottomRadius;
    QPainterPath path;
    // Runs clockwise from the end of the top left curve. Each curve has the square corner as its
    // control point, so a radius of 0 gives a sharp corner.
    path.moveTo(box.left() + rt, box.top());
    path.lineTo(box.right() + 1 - rt, box.top());
    path.quadTo(box.right() + 1, box.top(), box.right() + 1, box.top() + rt);
    path.lineTo(box.right() + 1, box.bottom() + 1 - rb);
    path.quadTo(box.right() + 1, box.bottom() + 1, box.right() + 1 - rb, box.bottom() + 1);
    path.lineTo(box.left() + rb, box.bottom() + 1);
    path.quadTo(box.left(), box.bottom() + 1, box.left(), box.bottom() + 1 - rb);
    path.lineTo(box.left(), box.top() + rt);
    path.quadTo(box.left(), box.top(), box.left() + rt, box.top());
    return path;
}

QPainterPath topRoundedBarPath(const QRectF &bar, double radius)
{
    // A bar 22 wide and 3 high with radius 5 gets 1.5, so the arcs never reach below the base
    // line.
    const double r = std::max(0.0, std::min(radius, std::min(bar.width(), bar.height()) / 2));
    QPainterPath path;
    path.moveTo(bar.bottomLeft());
    path.lineTo(bar.left(), bar.top() + r);
    path.arcTo(QRectF(bar.left(), bar.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(bar.right() - r, bar.top());
    path.arcTo(QRectF(bar.right() - 2 * r, bar.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(bar.bottomRight());
    path.closeSubpath();
    return path;
}

} // namespace torvana

#pragma once

#include <QPainterPath>
#include <QRectF>

namespace torvana {

// The outline of a box whose top and bottom corners are rounded apart, so that stacked
// rows can round only the ends of their group. The right and bottom edges reach one
// pixel past the box, as the rows' fills always have.
QPainterPath roundedBoxPath(const QRectF &box, double topRadius, double bottomRadius);
// A chart bar standing on its base line: round top corners (the radius kept within half
// the bar's width and height), square bottom corners.
QPainterPath topRoundedBarPath(const QRectF &bar, double radius);

} // namespace torvana

/*
 * Draws each document icon as line art around the centre (12, 12), using the shared glyph helpers
 * for polylines and dots. Pen and brush are not set here, so the caller's painter decides colour,
 * line width and filling.
 */
#include "documents/document_editor_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

using namespace glyph;

void drawIcon(QPainter &p, DocumentEditorIcon icon)
{
    // There is no default branch, which lets compilers warn when a new enum value has no drawing
    // yet.
    switch (icon) {
    case DocumentEditorIcon::save:
        // The second argument closes the outline back to its first point; polylines without it
        // stay open.
        p.drawPath(polyline({{4, 4}, {16, 4}, {20, 8}, {20, 20}, {4, 20}}, true));
        p.drawPath(polyline({{8, 4}, {8, 9}, {15, 9}, {15, 4}}));
        p.drawEllipse(QPointF(12, 15), 2.2, 2.2);
        return;
    case DocumentEditorIcon::factCheck:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawLine(QPointF(6, 9), QPointF(11, 9));
        p.drawLine(QPointF(6, 13), QPointF(10, 13));
        p.drawPath(polyline({{12.5, 14}, {14.5, 16}, {18.5, 11}}));
        return;
    case DocumentEditorIcon::lock:
        p.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        {
            QPainterPath shackle;
            shackle.moveTo(8, 10);
            shackle.lineTo(8, 7.5);
            // The arc starts at the left end (8, 7.5), where the line before it stopped. The
            // negative sweep runs clockwise over the top to (16, 7.5), from where the last line
            // goes down to the body.
            shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
            shackle.lineTo(16, 10);
            p.drawPath(shackle);
        }
        dot(p, 12, 15.5, 1.3);
        return;
    case DocumentEditorIcon::repeat:
        p.drawPath(polyline({{5, 11}, {5, 7}, {18, 7}}));
        // The arrowhead's middle point (18, 7) is the end of the line above, so both must move
        // together.
        p.drawPath(polyline({{15, 4}, {18, 7}, {15, 10}}));
        p.drawPath(polyline({{19, 13}, {19, 17}, {6, 17}}));
        p.drawPath(polyline({{9, 14}, {6, 17}, {9, 20}}));
        return;
    case DocumentEditorIcon::verified:
        // Sixteen points, mirrored on both axes: x values such as 14.8 and 9.2 add up to 24. Keep
        // the pairs when changing one.
        p.drawPath(polyline({{12, 2.5},
                             {14.8, 4.6},
                             {18.3, 4.6},
                             {19.4, 8},
                             {21.5, 12},
                             {19.4, 16},
                             {18.3, 19.4},
                             {14.8, 19.4},
                             {12, 21.5},
                             {9.2, 19.4},
                             {5.7, 19.4},
                             {4.6, 16},
                             {2.5, 12},
                             {4.6, 8},
                             {5.7, 4.6},
                             {9.2, 4.6}},
                            true));
        p.drawPath(polyline({{8, 12.2}, {10.8, 15}, {16, 9.5}}));
        return;
    case DocumentEditorIcon::cancel:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(8.8, 8.8), QPointF(15.2, 15.2));
        p.drawLine(QPointF(15.2, 8.8), QPointF(8.8, 15.2));
        return;
    case DocumentEditorIcon::pdf:
        p.drawPath(polyline({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}}, true));
        // The fold shares the points (14, 3) and (19, 8) with the page outline.
        p.drawPath(polyline({{14, 3}, {14, 8}, {19, 8}}));
        p.drawLine(QPointF(9, 13), QPointF(16, 13));
        p.drawLine(QPointF(9, 17), QPointF(14, 17));
        return;
    }
}

} // namespace torvana

#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace torvana {

// The glyphs of the shell's navigation and header. Each destination has a plain
// (outlined) and a selected (filled) form.
enum class ShellIcon {
    house,
    receipt,
    requestQuote,
    notificationImportant,
    people,
    statistics,
    designTools,
    moreHorizontal,
    bell,
    search,
    add,
    back,
    refresh,
};

void paintShellIcon(QPainter &painter, ShellIcon icon, bool filled, const QRectF &rect, const QColor &color);
// The glyph as a button icon in the colour, sharp at every size.
QIcon shellIcon(ShellIcon icon, bool filled, const QColor &color);

} // namespace torvana

#pragma once

#include <QColor>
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

} // namespace torvana

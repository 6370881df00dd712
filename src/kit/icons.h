// full and follow it (rules, test rules, build dirs, no git commits).
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace torvana {

// The client's icons, drawn as outlines on a 24-unit grid so that they stay sharp at
// every size and take any colour.
enum class IconKind {
    info,
    checkCircle,
    checkCircleFilled,
    warning,
    errorOutline,
    help,
    deleteBin,
    cloudOff,
    refresh,
    arrowForward,
    arrowBack,
    openInNew,
    chevronRight,
    close,
    check,
    add,
    search,
    document,
    receipt,
    person,
    business,
    calendar,
    mail,
    euro,
    inbox,
    schedule,
    send,
    download,
    edit,
    moreHorizontal,
};

void paintIcon(QPainter &painter, IconKind kind, const QRectF &rect, const QColor &color);
// An icon of the kind for buttons and actions, sharp at every size and pixel density.
QIcon kitIcon(IconKind kind, const QColor &color);

} // namespace torvana

#pragma once

#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace torvana::test {

// The nearest scroll area around the widget, if any.
inline QScrollArea *scrollAreaAround(QWidget *widget)
{
    for (QWidget *parent = widget ? widget->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            return area;
    }
    return nullptr;
}

// True when the whole widget lies in the visible part of the scroll area around it.
inline bool inScrolledView(QWidget *widget)
{
    QScrollArea *area = scrollAreaAround(widget);
    if (!widget || !area || !widget->isVisible())
        return false;
    const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
    return area->viewport()->rect().contains(shown);
}

} // namespace torvana::test

/*
 * Places and stacks the overlays of one window. addOverlay() keeps a list sorted by level, and
 * both relayout() and restack() walk it from the front, so its order decides placement as well as
 * what covers what. The event filter on the window then drives both: size and layout events place
 * the overlays again, a new child widget stacks them again.
 */
#include "platform/overlay_host.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace torvana {

OverlayHost::OverlayHost(QWidget *window) : QObject(window)
{
    setObjectName(QStringLiteral("overlay-host"));
    window->installEventFilter(this);
}

OverlayHost *OverlayHost::of(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    if (auto *host = window->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new OverlayHost(window);
}

QWidget *OverlayHost::hostWindow() const
{
    return static_cast<QWidget *>(parent());
}

OverlayHost::Placement OverlayHost::fill()
{
    return [](const QRect &area, QWidget *) { return area; };
}

void OverlayHost::addOverlay(QWidget *overlay, int level, Placement placement)
{
    if (!overlay)
        return;
    // Reparenting sends ChildAdded while the overlay is not listed yet, so only the restack() at
    // the end lifts it into place. setParent() also hides the widget; showing it is up to the
    // caller.
    if (overlay->parentWidget() != hostWindow())
        overlay->setParent(hostWindow());
    // With levels 200 and 300 listed, another 200 goes to index 1, above the first 200 and below
    // the 300.
    Item item{overlay, level, std::move(placement)};
    // Same level: the newest stays on top.
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), level,
                                     [](int l, const Item &existing) { return l < existing.level; });
    m_items.insert(at, std::move(item));
    // Every overlay again: a snack's place depends on the dialogs beneath it.
    relayout();
    restack();
}

void OverlayHost::relayout()
{
    // Placing a modal layer places its content, which asks for this again.
    if (m_relayouting)
        return;
    m_relayouting = true;
    // Walked by index, with the size read each round, because a placement can run code that adds
    // an overlay and moves the vector's storage.
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        if (QWidget *widget = m_items[index].widget)
            relayout(widget);
    }
    m_relayouting = false;
}

void OverlayHost::relayout(QWidget *overlay)
{
    const QRect area = hostWindow()->rect();
    for (const Item &item : m_items) {
        if (item.widget == overlay && item.placement) {
            overlay->setGeometry(item.placement(area, overlay));
            return;
        }
    }
}

QList<QWidget *> OverlayHost::overlays() const
{
    QList<QWidget *> result;
    for (const Item &item : m_items) {
        if (item.widget)
            result.append(item.widget);
    }
    return result;
}

void OverlayHost::restack()
{
    m_restacking = true;
    // Deleted overlays leave null pointers, which must go before raise() is called through them.
    m_items.erase(
        std::remove_if(m_items.begin(), m_items.end(), [](const Item &i) { return i.widget.isNull(); }),
        m_items.end());
    for (const Item &item : m_items)
        item.widget->raise();
    m_restacking = false;
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            relayout();
            break;
        case QEvent::ChildAdded:
            // Content added to the window later must not cover the overlays.
            if (!m_restacking && static_cast<QChildEvent *>(event)->child()->isWidgetType())
                restack();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace torvana

/*
 * Carries the scroll position and focus across the replacement of a page's content. retireFrame
 * reads both from the old frame, and the page hands the result to restoreAfterFrameSwap after
 * putting in the new one.
 */
#include "kit/frame_swap.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace torvana {

FrameSwapMemory retireFrame(QWidget *page, QWidget *frame, QScrollArea *scroll)
{
    FrameSwapMemory memory;
    memory.scrolled = scroll ? scroll->verticalScrollBar()->value() : 0;
    // Read before hide(), since hiding a widget moves the focus out of it.
    memory.hadFocus = frame && frame->isAncestorOf(page->focusWidget());
    if (frame) {
        frame->hide();
        frame->deleteLater();
    }
    return memory;
}

void restoreAfterFrameSwap(QWidget *page, QScrollArea *scroll, const FrameSwapMemory &memory)
{
    if (memory.hadFocus)
        page->setFocus(Qt::OtherFocusReason);
    if (scroll && memory.scrolled > 0) {
        const QPointer<QScrollArea> target = scroll;
        const int scrolled = memory.scrolled;
        // Waits for the event loop, because setValue clamps to the scroll bar's current range,
        // which new content widens only when laid out.
        QTimer::singleShot(0, page, [target, scrolled] {
            if (target)
                target->verticalScrollBar()->setValue(scrolled);
        });
    }
}

} // namespace torvana

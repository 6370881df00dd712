#pragma once

class QScrollArea;
class QWidget;

namespace torvana {

// A page that rebuilds its whole frame (a layout switch, new data) keeps where the person
// was: the scroll position and whether the focus was inside the page.
struct FrameSwapMemory
{
    int scrolled = 0;
    bool hadFocus = false;
};

// Notes what to keep, then hides the old frame and deletes it once its events are done.
FrameSwapMemory retireFrame(QWidget *page, QWidget *frame, QScrollArea *scroll);
// Gives the focus back to the page and scrolls the new frame to where the old one was,
// once its layout has settled.
void restoreAfterFrameSwap(QWidget *page, QScrollArea *scroll, const FrameSwapMemory &memory);

} // namespace torvana

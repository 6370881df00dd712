#pragma once

namespace torvana {

// Lets the heap the window grows into at start be backed by large pages, where the
// system offers them: the start touches a few megabytes of fresh memory (widgets, the
// window's picture, glyphs, shadow images), and on virtual machines each first touch of
// a small page can cost more than the work done in it. Call it early on the interface
// thread; later calls do nothing.
void prepareStartMemory();

// The same for the heap of the calling worker thread, for a thread that allocates a few
// megabytes at start (the font loader). Call it first on that thread.
void prepareThreadStartMemory();

} // namespace torvana

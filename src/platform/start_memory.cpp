#include "platform/start_memory.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

#if defined(Q_OS_LINUX) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define TORVANA_START_MEMORY 1
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace torvana {

namespace {

#ifdef TORVANA_START_MEMORY
// Pictures up to a large window's (a 1920x1080 backing store is 8 MB) come from the heap
// instead of a mapping of their own, and a heap is not given back to the system after
// each of them, so that what was touched once stays in place.
void keepLargeBlocksInTheHeap()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// Grows the calling thread's heap by `size` in one step, marks the part of it made of
// whole large pages for large pages (the system backs one only when it is first touched)
// and answers a block that holds the stretch below the first of them. The heap hands out
// its free end from the bottom, so what the thread allocates next lands in large pages
// as long as that block is held. Nothing of the stretch is written, so holding it takes
// no memory.
void *reserveLargePages(std::size_t size)
{
    keepLargeBlocksInTheHeap();
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    void *block = std::malloc(size);
    if (!block)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = (start + size) & ~(kLargePage - 1);
    const bool marked =
        to > from && madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE) == 0;
    std::free(block);
    // The held block ends a little short of the first large page: the next block's header
    // (16 bytes) goes in front of it, on a small page already in use.
    constexpr std::size_t kHeaderRoom = 32;
    return marked && from - start > 2 * kHeaderRoom ? std::malloc(from - start - kHeaderRoom) : nullptr;
}
#endif

} // namespace

void prepareStartMemory()
{
#ifdef TORVANA_START_MEMORY
    // About what the start to the shell allocates on this thread; held for good, since the
    // interface thread goes on allocating.
    static void *const held = reserveLargePages(std::size_t(24) << 20);
    Q_UNUSED(held);
#endif
}

void prepareThreadStartMemory()
{
#ifdef TORVANA_START_MEMORY
    // A worker's heap is its own (glibc gives each thread an arena); the held block goes
    // back to it with the thread's other memory when the thread's work is done.
    thread_local struct Held
    {
        void *block = reserveLargePages(std::size_t(8) << 20);
        ~Held() { std::free(block); }
    } held;
    Q_UNUSED(held);
#endif
}

} // namespace torvana

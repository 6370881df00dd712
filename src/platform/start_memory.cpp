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

void prepareStartMemory()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
#ifdef TORVANA_START_MEMORY
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    // About what the start to the shell allocates on this thread.
    constexpr std::size_t kReserve = std::size_t(24) << 20;
    // Pictures up to a large window's (a 1920x1080 backing store is 8 MB) come from the
    // heap instead of a mapping of their own, and the heap is not given back to the
    // system after each of them, so that what was touched once stays in place.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Grows the heap by the reserve in one step and marks it for large pages; the system
    // backs a large page only when the start first touches it.
    void *block = std::malloc(kReserve);
    if (!block)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = (start + kReserve) & ~(kLargePage - 1);
    if (to <= from || madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE) != 0) {
        std::free(block);
        return;
    }
    std::free(block);
    // The heap hands out its free end from the bottom: the stretch below the first large
    // page is held for good (never written, so it takes no memory), and what the start
    // allocates next lands in large pages.
    static void *const below = from - start > 64 ? std::malloc(from - start - 32) : nullptr;
    Q_UNUSED(below);
#endif
}

} // namespace torvana

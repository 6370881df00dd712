#include "heap_peak.h"

#include <atomic>
#include <cstddef>
#include <malloc.h>

// glibc's own allocator under the wrappers below: the wrappers replace malloc for the
// whole process, Qt's containers included, so a figure counts every heap byte.
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
void __libc_free(void *);
}

namespace {

// Signed: a block that some other allocator handed out may still be freed here.
std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};
std::atomic<bool> counting{true};

void added(void *block)
{
    if (!block || !counting.load(std::memory_order_relaxed))
        return;
    const long long size = static_cast<long long>(malloc_usable_size(block));
    const long long now = inUse.fetch_add(size, std::memory_order_relaxed) + size;
    long long seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void removed(void *block)
{
    if (block && counting.load(std::memory_order_relaxed))
        inUse.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void *malloc(std::size_t size)
{
    void *block = __libc_malloc(size);
    added(block);
    return block;
}

void *calloc(std::size_t count, std::size_t size)
{
    void *block = __libc_calloc(count, size);
    added(block);
    return block;
}

void *realloc(void *old, std::size_t size)
{
    removed(old);
    void *block = __libc_realloc(old, size);
    if (block)
        added(block);
    else if (old && size != 0)
        added(old); // the old block stays when growing fails
    return block;
}

void *memalign(std::size_t alignment, std::size_t size)
{
    void *block = __libc_memalign(alignment, size);
    added(block);
    return block;
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void **out, std::size_t alignment, std::size_t size)
{
    void *block = __libc_memalign(alignment, size);
    if (!block)
        return 12; // ENOMEM
    added(block);
    *out = block;
    return 0;
}

void free(void *block)
{
    removed(block);
    __libc_free(block);
}

} // extern "C"

namespace torvana::bench {

long long heapInUse()
{
    return inUse.load();
}

long long heapPeak()
{
    return peak.load();
}

void resetHeapPeak()
{
    peak.store(inUse.load());
}

void setHeapCounting(bool on)
{
    counting.store(on);
}

} // namespace torvana::bench

#pragma once

namespace torvana::bench {

// The process's heap through malloc, counted by the wrappers in heap_peak.cpp: the bytes
// in use now and the most in use since the last reset.
long long heapInUse();
long long heapPeak();
void resetHeapPeak();
// Counting costs every allocation a little. It is on when the process starts; a process that
// measures peaks only here and there switches it off and counts within a scope. The figures
// above are differences taken while counting.
void setHeapCounting(bool on);

struct HeapCountingScope
{
    HeapCountingScope() { setHeapCounting(true); }
    ~HeapCountingScope() { setHeapCounting(false); }
    HeapCountingScope(const HeapCountingScope &) = delete;
    HeapCountingScope &operator=(const HeapCountingScope &) = delete;
};

} // namespace torvana::bench

#pragma once

namespace torvana::bench {

// The process's heap through malloc, counted by the wrappers in heap_peak.cpp: the bytes
// in use now and the most in use since the last reset.
long long heapInUse();
long long heapPeak();
void resetHeapPeak();

} // namespace torvana::bench

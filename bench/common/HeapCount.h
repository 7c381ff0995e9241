// Heap allocations counted by replacements of the global allocation functions (HeapCount.cpp): a benchmark
// that links HeapCount.cpp reads the count before and after the work it measures.
#pragma once

long long HeapAllocations();

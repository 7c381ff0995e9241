#pragma once
// Memory for megabytes that are written once from start to end and then read (a program's text and its line
// table). Where the system has large pages, such a block asks for them, so that filling it costs a few page
// faults instead of one for every 4 KiB; smaller blocks come from the ordinary heap.

#include <cstddef>
#include <memory>

namespace plat {

struct LargeBufferFree {
    void operator()(char* block) const;
};
using LargeBuffer = std::unique_ptr<char[], LargeBufferFree>;

// A block of at least size bytes, not cleared; null when there is no memory for it.
LargeBuffer AllocateLargeBuffer(std::size_t size);

}  // namespace plat

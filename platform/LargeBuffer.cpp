#include "platform/LargeBuffer.h"

#include <sys/mman.h>

#include <cstdlib>

namespace plat {

namespace {

constexpr std::size_t kLargePageSize = std::size_t{1} << 21;  // x86-64's large page: 2 MiB

}  // namespace

void LargeBufferFree::operator()(char* block) const { std::free(block); }

LargeBuffer AllocateLargeBuffer(std::size_t size)
{
    if (size < kLargePageSize) return LargeBuffer(static_cast<char*>(std::malloc(size > 0 ? size : 1)));
    const std::size_t rounded = (size + kLargePageSize - 1) & ~(kLargePageSize - 1);
    if (rounded < size) return nullptr;  // a size at the end of the address range
    void* block = nullptr;
    if (::posix_memalign(&block, kLargePageSize, rounded) != 0) return nullptr;
    // Advice only: where large pages are off or none is free, the block works as any other.
    ::madvise(block, rounded, MADV_HUGEPAGE);
    return LargeBuffer(static_cast<char*>(block));
}

}  // namespace plat

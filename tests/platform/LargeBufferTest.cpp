// Blocks on either side of the large-page size hold every byte asked for (the sanitizer build sees a block
// rounded short), and each is a block of its own.
#include "platform/LargeBuffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

TEST(LargeBuffer, HoldsEveryByteAskedFor)
{
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, (std::size_t{1} << 21) - 1,
                                   std::size_t{1} << 21, (std::size_t{1} << 21) + 1, std::size_t{5} << 20}) {
        SCOPED_TRACE(size);
        plat::LargeBuffer a = plat::AllocateLargeBuffer(size);
        plat::LargeBuffer b = plat::AllocateLargeBuffer(size);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.get(), b.get());
        if (size == 0) continue;
        std::memset(a.get(), 0x5A, size);
        std::memset(b.get(), 0xA5, size);
        EXPECT_EQ(a[size - 1], 0x5A);
        EXPECT_EQ(static_cast<unsigned char>(b[0]), 0xA5);
    }
}

}  // namespace

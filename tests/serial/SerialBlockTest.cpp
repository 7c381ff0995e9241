#include "serial/SerialBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The buffer is reused from block to block: a short block must never carry a byte of an earlier, longer one.
TEST(SerialBlock, ShortBlocksGetATerminatorAndFullBlocksNone) {
  struct Case {
    std::size_t n, length;
  } cases[] = {{0, 1}, {3, 4}, {4095, 4096}, {4096, 4096}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> buffer(kSerialBlockSize, 'x');
    EXPECT_EQ(terminateBlock(buffer, c.n), c.length) << c.n;
    if (c.n < kSerialBlockSize) {
      EXPECT_EQ(buffer[c.n], 0) << c.n;
    }
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), c.n < kSerialBlockSize ? 1 : 0) << c.n;
  }
}

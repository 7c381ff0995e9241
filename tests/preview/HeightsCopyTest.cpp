#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "preview/Heights.h"

namespace preview {
namespace {

// Heights all different from one another (whole numbers, exact in a float below 2^24).
Heights Numbered(std::size_t count, float first) {
  Heights h;
  h.assign(count, 0);
  for (std::size_t k = 0; k < count; ++k) h[k] = first + static_cast<float>(k);
  return h;
}

std::size_t FirstDifference(const Heights& a, const Heights& b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) return k;
  return a.size();
}

// A large copy is shared out to threads in parts of whole pages: every height arrives, the first and the last of
// each part too, whether the copy fills new room, room of the same size or room of another size; small copies stay
// on the calling thread.
TEST(HeightsThreads, CopiesEveryHeightWhateverTheSize) {
  const std::size_t sizes[] = {0, 1, 1023, 262144, 262145, 262144 + 1024 * 7 + 13, 1 << 21, (1 << 21) + 4093};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const Heights source = Numbered(size, 1);
    const Heights fresh(source);
    EXPECT_EQ(FirstDifference(fresh, source), size);
    Heights same = Numbered(size, -7);
    same = source;
    EXPECT_EQ(FirstDifference(same, source), size);
    Heights other = Numbered(size / 2 + 5, -7);
    other = source;
    EXPECT_EQ(FirstDifference(other, source), size);
    const Heights& itself = other;
    other = itself;
    EXPECT_EQ(FirstDifference(other, source), size);
  }
}

// A moved-from field's heights are empty, so that copying into them again makes new room.
TEST(Heights, MovedFromHeightsAreEmptyAndTakeACopyAgain) {
  Heights source = Numbered(1000, 3);
  const Heights kept(source);
  Heights taken(std::move(source));
  EXPECT_EQ(source.size(), 0u);  // NOLINT(bugprone-use-after-move): what is left is the point
  EXPECT_EQ(source.data(), nullptr);
  source = kept;
  EXPECT_EQ(FirstDifference(source, kept), kept.size());
  Heights assigned;
  assigned = std::move(taken);
  EXPECT_EQ(taken.size(), 0u);
  EXPECT_EQ(FirstDifference(assigned, kept), kept.size());
}

}  // namespace
}  // namespace preview

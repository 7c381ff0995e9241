// Where the lathes' floating verification window goes when a run shows it: clear of the operator's floating bars.
#include <gtest/gtest.h>

#include "verify/turning/ui/TurnVerifyPlacement.h"

namespace {

// Zorlathe's first-start layout at 1280 x 1024: the program's area under the tool bars, the panel and Machine Info
// in the bottom row, the position window and the jog bar at the top right.
const QRect kClient(0, 95, 1280, 929);
const std::vector<QRect> kLatheBars = {QRect(0, 805, 648, 200), QRect(648, 805, 432, 200),
                                       QRect(1080, 97, 200, 66), QRect(1080, 163, 200, 212)};

TEST(TurnVerifyPlacement, AWindowOverThePanelGoesToTheLowerRightAboveTheBottomRow) {
  const QRect wanted(0, 659, 360, 327);  // where it first floats: over Cycle Start and Feed Hold
  const QRect placed = PlaceClearOfBars(kClient, wanted, kLatheBars);
  EXPECT_EQ(placed, QRect(920, 478, 360, 327));
  for (const QRect& bar : kLatheBars) EXPECT_FALSE(placed.intersects(bar)) << bar.x() << "," << bar.y();
}

TEST(TurnVerifyPlacement, AWindowClearOfTheBarsStaysAndOneWithoutRoomStaysInTheArea) {
  const QRect clear(100, 200, 360, 327);
  EXPECT_EQ(PlaceClearOfBars(kClient, clear, kLatheBars), clear);
  EXPECT_EQ(PlaceClearOfBars(kClient, QRect(0, 700, 360, 327), {}), QRect(0, 700, 360, 327));
  // Bars over the whole area: no place is clear, and the window keeps its size inside the area.
  const QRect small(0, 0, 400, 300);
  const QRect placed = PlaceClearOfBars(small, QRect(50, 50, 200, 100), {QRect(0, 0, 400, 300)});
  EXPECT_EQ(placed.size(), QSize(200, 100));
  EXPECT_TRUE(small.contains(placed));
}

}  // namespace

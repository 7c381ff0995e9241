// The step-clamp pose as the Kavmill's and the router's cells and clamp dialogs take it: one table of cases over
// the four uses, and the sizes the kit has not.
#include "cellview/scene/StepClampPose.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PoseCase {
    const char* name;
    PoseOptions options;
    StepClampInput in;
    int step;
    double along, up, clamped;
    double stud;
};

class StepClampPoseTable : public ::testing::TestWithParam<PoseCase> {};

TEST_P(StepClampPoseTable, StepTiltAndStud)
{
    const PoseCase& c = GetParam();
    const std::optional<StepClampPose> pose = PoseStepClamp(c.in, c.options);
    ASSERT_TRUE(pose);
    EXPECT_EQ(pose->step, c.step);
    EXPECT_NEAR(pose->along, c.along, 1e-9);
    EXPECT_NEAR(pose->up, c.up, 1e-9);
    EXPECT_NEAR(pose->clamped, c.clamped, 1e-9);
    EXPECT_NEAR(pose->tilt, std::asin((c.clamped - c.up) / pose->length) / 0.0174532, 1e-9);
    EXPECT_DOUBLE_EQ(pose->stud, c.stud);
}

// A small clamp (L 0.0572, F 0.0125) unless named; the stud is the first of the kit's longer than v + F + 0.013.
INSTANTIATE_TEST_SUITE_P(
    FourUses, StepClampPoseTable,
    ::testing::Values(
        // 10 mm of stock on a small block: E 0.01 on step 4.
        PoseCase{"kavmill_cell_on_step_4", kKavmillCellPose, {0, 0, 0.01, true, 0}, 4, 0.0068, 0.0108, 0.01, 0.0508},
        // An open clamp rests on step 1, nose slightly down.
        PoseCase{"kavmill_cell_open", kKavmillCellPose, {0, 0, 0.01, false, 0}, 1, 0.0017, 0.0027, 0, 0.0508},
        // Stock higher than the block reaches: step 1.
        PoseCase{"kavmill_cell_too_high", kKavmillCellPose, {0, 0, 0.025, true, 0}, 1, 0.0017, 0.0027, 0, 0.0508},
        // 20 mm of stock in the dialog: half a millimetre of play, step 8; the closed flag plays no part.
        PoseCase{"kavmill_dialog_play", kKavmillDialogPose, {0, 0, 0.02, false, 0}, 8, 0.0136, 0.0216, 0.0205, 0.0508},
        // The large block lets a small clamp climb past its slot: back on step 1.
        PoseCase{"kavmill_dialog_slot_too_short", kKavmillDialogPose, {0, 2, 0.05, true, 0}, 1, 0.0017, 0.0027, 0, 0.0508},
        // A large clamp (F 0.019) on a large block 60 mm up: step 23, a stud of 4 inches.
        PoseCase{"router_cell_large", kRouterCellPose, {2, 2, 0.06, true, 0}, 23, 0.0391, 0.0621, 0.0605, 0.1016},
        PoseCase{"router_cell_open", kRouterCellPose, {1, 1, 0.01, false, 0}, 1, 0.0017, 0.0027, 0, 0.0508},
        PoseCase{"router_dialog_ignores_open", kRouterDialogPose, {1, 1, 0.01, false, 0}, 4, 0.0068, 0.0108, 0.0105, 0.0508}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StepClampPose, TheShiftEntersTheSlotInItsOwnUnitAndStopsAtTheSlotsEnd)
{
    // Medium clamp (L 0.0935, N 0.026, T 0.03) on step 1: slot from 0.0283 to 0.0658.
    StepClampInput in{1, 1, 0.05, true, 0};
    const StepClampPose metres = *PoseStepClamp({1, 1, 0.05, true, 0.006}, kKavmillCellPose);
    EXPECT_NEAR(metres.slotStart, 0.0283, 1e-9);
    EXPECT_NEAR(metres.slotEnd, 0.0658, 1e-9);
    EXPECT_NEAR(metres.slot, 0.0343, 1e-9);
    in.shift = 0.5;  // inches on the router
    EXPECT_NEAR(PoseStepClamp(in, kRouterCellPose)->slot, 0.0283 + 0.0127, 1e-9);
    in.shift = 10;
    EXPECT_NEAR(PoseStepClamp(in, kRouterCellPose)->slot, 0.0658, 1e-9);
    // The router's dialog lays the shift on later: the slot position is the slot's start.
    EXPECT_NEAR(PoseStepClamp(in, kRouterDialogPose)->slot, 0.0283, 1e-9);
}

TEST(StepClampPose, SizesTheKitHasNotGiveNoPose)
{
    for (const StepClampInput& in : {StepClampInput{3, 0, 0.01, true, 0}, StepClampInput{-1, 0, 0.01, true, 0},
                                     StepClampInput{0, 3, 0.01, true, 0}, StepClampInput{0, -2, 0.01, true, 0}}) {
        EXPECT_FALSE(PoseStepClamp(in, kKavmillCellPose)) << in.clampSize << " " << in.blockSize;
        EXPECT_FALSE(PoseStepClamp(in, kRouterDialogPose)) << in.clampSize << " " << in.blockSize;
    }
}

}  // namespace

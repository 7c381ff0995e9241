// The 3D cell following the board's outputs: stations rise, the drawbar hands the tool holder between the
// spindle and the one raised station, and the spindle's tool brings its cutting data.
#include "BoardRig.h"

#include "core/machine/CToolLibrary.h"
#include "core/testing/RecordingCellModel.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// With no delay the emulated sensors follow their outputs at once, so a station or drawbar call
// already sees the new state when it checks.
emu::EmulatedAccessoryBoard::Settings Instant()
{
    emu::EmulatedAccessoryBoard::Settings s;
    s.stationDelay = 0ms;
    s.drawbarDelay = 0ms;
    return s;
}

class AccessoryAnimation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(AccOpen(0), 1);
        // The rig is declared before the state and so outlives it. TearDown takes this pointer
        // back, and the active library's, before either object is destroyed.
        rig.context.toolChanger = state.get();
        library.SetToolCount(6);
        library.GetTool(3).Set(3, "", "bull", 0.5, 0, 1, 2, 2, 0.05, 0);
        library.GetTool(5).Set(5, "", "taper", 0.25, 0, 1, 2, 2, 30, 0.5);
        SetActiveToolLibrary(&library);
        // Station s is part 301 + s and starts out with holder 101 + s, so station 1 is part 302
        // with holder 102.
        for (int s = 0; s < 4; ++s) model.Attach(301 + s, 101 + s);
        model.SetPartSize(112, {1, 2, 1}, {0.5, 2, 0.5});
        model.ClearCalls();
    }
    void TearDown() override
    {
        SetActiveToolLibrary(nullptr);
        rig.context.toolChanger = nullptr;
    }
    // Returns the changes made to the model since the last call and empties the record. Queries
    // are left out. Some tests call it only to discard what their preparation recorded.
    std::vector<std::string> Changes()
    {
        std::vector<std::string> out;
        for (const std::string& c : model.Calls())
            if (c.rfind("joint", 0) == 0 || c.rfind("attach", 0) == 0 || c.rfind("cutting", 0) == 0 ||
                c.rfind("SETRENDER", 0) == 0 || c == "RENDER")
                out.push_back(c);
        model.ClearCalls();
        return out;
    }

    BoardRig rig{Instant()};
    std::unique_ptr<AtcState> state = CreateAtcState();
    CToolLibrary library;
    RecordingCellModel model;
    // Declared last so that it is destroyed first, while the model it points to still exists.
    ScopedCellModel use{&model};
};

TEST_F(AccessoryAnimation, StationsRiseAndFallInTheirOwnY)
{
    // Outputs 6 to 9 are the stations, so output 7 is station 1 and moves joint 302.
    AccSetOutput(7, 1);
    AccSetOutput(7, 0);
    EXPECT_EQ(Changes(), (std::vector<std::string>{"joint 302 0 0.053 0", "joint 302 0 0 0"}));
}

TEST_F(AccessoryAnimation, TheDrawbarHandsTheHolderBetweenSpindleAndTheRaisedStation)
{
    state->stationTool[1] = 3;
    AccSetStation(1, 1);
    Changes();

    // The change is bracketed by SETRENDER 0 and 1 with one RENDER at the end. The zeroed cutting
    // data must come along, or the empty spindle would go on cutting.
    AccSetDrawbar(1);   // unclamp: the holder of station 1 goes to its station, nothing cuts
    EXPECT_EQ(Changes(), (std::vector<std::string>{"SETRENDER 0", "attach 102 to 302 at 322", "cutting 1 0 0 0",
                                                   "SETRENDER 1", "RENDER"}));
    EXPECT_TRUE(model.HoldsPart(302, 102));

    AccSetDrawbar(0);   // clamp: into the spindle with the station's tool's cutting data
    const std::vector<std::string> clamp = Changes();
    // Fatal, because clamp[1] is read next.
    ASSERT_EQ(clamp.size(), 5u);
    EXPECT_EQ(clamp[1], "attach 102 to 100 at 121");
    EXPECT_TRUE(model.HoldsPart(100, 102));
    const ToolCuttingData bull = model.CuttingData();
    EXPECT_DOUBLE_EQ(bull.lengthFactor, 0.5) << "the shape's scale across";
    EXPECT_DOUBLE_EQ(bull.radius, 0.05 * 0.0254) << "corner radius in metres";
    EXPECT_EQ(bull.angle, 0.0);
    EXPECT_EQ(bull.shapeTag, 112);

    // The holder is in the spindle at this point, so it has to be put down before it can be picked
    // up again. The clamp then brings the data of the tool now entered for station 1.
    state->stationTool[1] = 5;
    AccSetDrawbar(1);
    AccSetDrawbar(0);
    const ToolCuttingData taper = model.CuttingData();
    EXPECT_DOUBLE_EQ(taper.lengthFactor, 1.0);
    // Half the 0.25 inch diameter in metres: 0.003175.
    EXPECT_DOUBLE_EQ(taper.radius, 0.25 * 0.0254 * 0.5);
    // The library holds 30 for this tool; the cutting data carries 60 degrees, in radians.
    EXPECT_DOUBLE_EQ(taper.angle, 60.0 * std::numbers::pi / 180.0);
}

TEST_F(AccessoryAnimation, TheDrawbarMovesNothingUnlessExactlyOneStationWithAHolderIsRaised)
{
    AccSetDrawbar(1);
    AccSetDrawbar(0);
    EXPECT_TRUE(Changes().empty()) << "no station raised";

    AccSetStation(0, 1);
    AccSetStation(2, 1);
    Changes();
    AccSetDrawbar(1);
    EXPECT_TRUE(Changes().empty()) << "two stations raised";
    // Clamp again before changing the stations, so that the next unclamp is a real change of the
    // output.
    AccSetDrawbar(0);
    AccSetStation(2, 0);
    // Station 0 is now the only one raised, which would be enough for a hand-over, but its holder
    // is gone.
    model.Detach(301, 101);
    Changes();
    AccSetDrawbar(1);
    EXPECT_TRUE(Changes().empty()) << "the raised station's holder is not in the model";

    AccSetDrawbar(0);
    // With the machine model hidden even a station's own rise is not passed on, though the board
    // still switches the output.
    model.SetShowsMachineModel(false);
    AccSetStation(3, 1);
    EXPECT_TRUE(Changes().empty()) << "the cell does not show the machine model";
}

}  // namespace

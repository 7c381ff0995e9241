// The lathe tool library: its storage in the program INI, what the client wrappers raise, and the routines the
// machine context answers the tool questions with.
#include "tests/lathe/LatheRig.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/testing/RecordingOperator.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/ToolLibraryError.h"
#include "core/machine/ToolProfile.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class LatheToolLibrary : public ::testing::Test {
protected:
    LatheToolLibrary()
    {
        ini = fs::temp_directory_path() / ("wkav-lathe-tools-" + std::to_string(::getpid()) + ".ini");
        Write("[Settings]\nUnits=0\n[LatheTools]\nCount=4\n"
              "[LatheTool01]\nName=Turning\nDesc=Right-hand turning tool\nOffsetZ=0.125\nOffsetX=-0.25\nStation=3\n"
              "RadiusComp=1\nShape=2\nOutline=0,0 0.3,0.05 0.3,0.15 0,0.15\n"
              "[LatheTool02]\nName=Parting\nOffsetZ=1\nStation=0\n");
    }
    ~LatheToolLibrary() override
    {
        SetLatheToolLibrary(nullptr);
        plat::Profile::Forget(ini);
        fs::remove(ini);
    }
    void Write(const std::string& text)
    {
        std::ofstream(ini, std::ios::binary) << text;
        plat::Profile::Forget(ini);
    }
    std::string Text() const
    {
        std::ifstream in(ini);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path ini;
    RecordingOperator op;
    ScopedOperator useOp{op};
};

TEST_F(LatheToolLibrary, ToolsComeFromTheProgramIniAndGoBackUnchanged)
{
    CTToolLibrary library;
    ASSERT_TRUE(StartLatheToolLibrary(library, ini));
    EXPECT_EQ(library.GetCount(), 4);
    const CTTool turning = library.GetTool(1);
    EXPECT_EQ(turning.GetName(), "Turning");
    EXPECT_EQ(turning.GetOffset0(), 0.125);
    EXPECT_EQ(turning.GetOffset1(), -0.25);
    EXPECT_EQ(turning.GetStation(), 3);
    EXPECT_EQ(turning.IsRadiusCompensated(), 1);
    EXPECT_EQ(turning.GetShapeIndex(), 2);
    EXPECT_EQ(turning.GetDescription(0),
              "Right-hand turning tool\nOffsets: Z 0.1250  X -0.2500 in\nStation 3, nose radius compensated");
    EXPECT_EQ(turning.GetDescription(1),
              "Right-hand turning tool\nOffsets: Z 3.175  X -6.350 mm\nStation 3, nose radius compensated");
    EXPECT_EQ(library.GetTool(2).GetDescription(0), "Parting\nOffsets: Z 1.0000  X 0.0000 in\nNo station, no radius "
                                                    "compensation");
    ToolExtents extents;
    ASSERT_TRUE(turning.GetExtents(extents));
    EXPECT_EQ(extents.maxX, 0.3);
    EXPECT_EQ(extents.maxY, 0.15);
    std::vector<ToolPoint> outline;
    EXPECT_EQ(turning.GetShapeData(outline), 4);
    EXPECT_FALSE(library.GetTool(3).GetExtents(extents)) << "a tool without an outline has no extents";
    EXPECT_EQ(library.GetTool(3).IsDefined(), 0);
    EXPECT_EQ(library.GetTool(0).IsDefined(), 1) << "the reference tool";

    // Unchanged, nothing is written at exit; changed, the library goes back to the INI and reads the same.
    const std::string before = Text();
    EXPECT_TRUE(SaveLatheToolLibraryAtExit(library, ini));
    EXPECT_EQ(Text(), before);
    LatheToolRecord tool;
    ASSERT_EQ(library.Server()->Tool(1, tool), kToolOk);
    tool.offset1 = -0.3;
    ASSERT_EQ(library.Server()->SetTool(1, tool), kToolOk);
    EXPECT_EQ(library.IsModified(), 1);
    EXPECT_TRUE(SaveLatheToolLibraryAtExit(library, ini));
    EXPECT_EQ(library.IsModified(), 0);
    CTToolLibrary again;
    ASSERT_TRUE(StartLatheToolLibrary(again, ini));
    LatheToolRecord read;
    ASSERT_EQ(again.Server()->Tool(1, read), kToolOk);
    EXPECT_EQ(read, tool);
    EXPECT_NE(Text().find("[Settings]"), std::string::npos) << "the rest of the INI stays";
}

TEST_F(LatheToolLibrary, FailuresRaiseTheResultAndTheInterface)
{
    CTToolLibrary none;
    try {
        none.GetCount();
        FAIL() << "a handle without a library raises";
    } catch (const ToolLibraryError& e) {
        EXPECT_EQ(e.Result(), kToolPointer);
        EXPECT_STREQ(e.InterfaceId(), kToolLibraryInterfaceId);
    }
    try {
        CTTool().GetName();
        FAIL() << "an empty tool raises";
    } catch (const ToolLibraryError& e) {
        EXPECT_EQ(e.Result(), kToolPointer);
        EXPECT_STREQ(e.InterfaceId(), kToolInterfaceId);
    }
    CTToolLibrary library = CTToolLibrary::Create();
    EXPECT_THROW(library.GetTool(21), ToolLibraryError) << "the starting library has tools 0 to 20";

    // A library that cannot be read: the operator is told, start-up goes on with the starting library.
    EXPECT_FALSE(StartLatheToolLibrary(library, ini.string() + ".missing"));
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, kToolLibraryLoadError);
    EXPECT_EQ(library.GetCount(), 21);
}

// What the turret, the interpreter and the context ask: counts, stations and offsets, also beyond the library
// and without one (an empty library: the reference tool alone).
TEST_F(LatheToolLibrary, TheContextsToolRoutinesAnswerAsTheLibrary)
{
    CTToolLibrary library;
    ASSERT_TRUE(StartLatheToolLibrary(library, ini));
    SetLatheToolLibrary(&library);
    EXPECT_EQ(GetLatheToolCount(), 3);
    struct Case {
        int tool;
        int defined;
        int station;
        double offset0, offset1;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0},           // the reference tool: station index 0 whatever the library says
        {1, 1, 2, 0.125, -0.25},   // station 3
        {2, 1, -1, 1, 0},          // no station
        {3, 0, -1, 0, 0},          // not defined
        {4, 0, -1, 0, 0},          // beyond the count: no offsets
        {-1, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(IsLatheToolDefined(c.tool), c.defined);
        EXPECT_EQ(GetToolStationIndex(c.tool), c.station);
        double offsets[4] = {9, 9, 9, 9};
        GetLatheToolOffsetVector(c.tool, offsets);
        EXPECT_EQ(offsets[0], c.offset0);
        EXPECT_EQ(offsets[1], c.offset1);
        EXPECT_EQ(offsets[2], 0);
    }
    SetLatheToolLibrary(nullptr);
    EXPECT_EQ(GetLatheToolCount(), 0);
    EXPECT_EQ(IsLatheToolDefined(0), 1);
    EXPECT_EQ(IsLatheToolDefined(1), 0);
}

// The outline as the pictures draw it: closed, centred in the room, the tool's X upwards, the tip crossed; the
// scale from the extents, the smaller of the two sides.
TEST_F(LatheToolLibrary, TheOutlineIsDrawnToScaleAroundItsTip)
{
    struct Recorder final : ToolCanvas {
        std::vector<std::string> strokes;
        void moveTo(int x, int y) override { strokes.push_back("M" + std::to_string(x) + "," + std::to_string(y)); }
        void lineTo(int x, int y) override { strokes.push_back("L" + std::to_string(x) + "," + std::to_string(y)); }
        void arc(int, int, int, int, int, int, int, int) override { strokes.push_back("arc"); }
    };
    CTToolLibrary library;
    ASSERT_TRUE(StartLatheToolLibrary(library, ini));
    const CTTool turning = library.GetTool(1);   // 0,0 0.3,0.05 0.3,0.15 0,0.15
    ToolExtents extents;
    ASSERT_TRUE(turning.GetExtents(extents));
    // A room 60 wide and 60 high: 60 / 0.3 against 60 / 0.15.
    const double scale = OutlinePictureScale(&extents, 60, 60);
    EXPECT_DOUBLE_EQ(scale, 200);
    Recorder canvas;
    turning.Draw(canvas, 0, 0, 60, 60, scale);
    // Centred: x 0 .. 0.3 over 0 .. 60, y 0 .. 0.15 over 45 .. 15.
    EXPECT_EQ(canvas.strokes, (std::vector<std::string>{"M0,15", "L0,45", "L60,35", "L60,15", "L0,15", "M-3,45", "L3,45",
                                                        "M0,42", "L0,48"}));
    Recorder none;
    library.GetTool(2).Draw(none, 0, 0, 60, 60, 1);
    EXPECT_TRUE(none.strokes.empty()) << "a tool without an outline draws nothing";

    const struct {
        const char* name;
        ToolExtents extents;
        double scale;
    } cases[] = {
        {"the width decides", {0, 0, 2, 0.5}, 50},
        {"the height decides", {-0.1, 0, 0.1, 1}, 100},
        {"a flat outline by its width", {0, 0.2, 0.5, 0.2}, 200},
        {"a single point: 1", {0.3, 0.3, 0.3, 0.3}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(OutlinePictureScale(&c.extents, 100, 100), c.scale);
    }
    EXPECT_DOUBLE_EQ(OutlinePictureScale(nullptr, 100, 100), 1) << "no tool";
}

// Current Z and Current X: the offset that puts the touching tip where the operator says it is, from the Position
// window's reading. Each case measures twice at the same place (the second time with the first offset in force) and
// must give the same offset, whichever tool is in use and whatever offset the tool had; with it in force the
// Position window reads the touched place. X is touched on a diameter and counts the radius.
TEST(LatheToolMeasuring, TheSamePlaceGivesTheSameOffset)
{
    const struct {
        const char* name;
        int axis;
        double machine, work, toolInUse, touched;
        double offset, reading;  // the measured offset, and the Position window's reading with it in force
    } cases[] = {
        {"Z on the face at Z 0, the tool's own offsets 0", 0, 0, -0.76, 0, 0, 0.76, 0},
        {"the same place with another tool in use (offset 0.3)", 0, 0, -0.76, 0.3, 0, 0.76, 0},
        {"a tool in use with a negative offset", 0, 0, -0.76, -1.25, 0, 0.76, 0},
        {"Z on a face at Z 0.1", 0, 0, -0.76, 0, 0.1, 0.66, 0.1},
        {"Z on a shoulder at Z -1 in a G92-shifted zero", 0, -2.5, -1.25, 0.125, -1, -0.25, -1},
        {"X on the axis (diameter 0)", 1, 0, -0.032, 0, 0, 0.032, 0},
        {"X on a diameter of 2: the tip at X 1", 1, 1.2, -0.032, 0, 2, 0.232, 1},
        {"X on a diameter of 2 with another tool in use", 1, 1.2, -0.032, -0.4, 2, 0.232, 1},
        {"X in a bore of 0.5 (X 0.25)", 1, 0.5, 0.1, 0.05, 0.5, 0.15, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double first = LatheMeasuredOffset(c.axis, LatheShownPosition(c.machine, c.work, c.toolInUse),
                                                 c.toolInUse, c.touched);
        EXPECT_NEAR(first, c.offset, 1e-12);
        const double reading = LatheShownPosition(c.machine, c.work, first);
        EXPECT_NEAR(reading, c.reading, 1e-12);
        // Measured again where the Position window now reads the place: not a bit different.
        EXPECT_EQ(LatheMeasuredOffset(c.axis, reading, first, c.touched), first);
    }
}

// "Setup Library...": the editor sees the axes as the Position window shows them (machine - work offset - the
// current tool's offset) in the program's units; cancelled it changes nothing; a current tool it undefined is
// dropped and the operator is told.
TEST(LatheToolLibraryEditor, TheEditorsDataSide)
{
    LatheMachine m(kControllerTest);
    ASSERT_TRUE(m.started);
    m.context.coordSystems[1] = {0.5, -1, 0, 0};
    m.context.currentCoordSystem.store(1);
    m.context.currentTool.store(1);   // offsets Z 0.125, X -0.25
    const double machine[4] = {2, 3, 0, 0};
    SetMachinePosition(&m.context, machine);
    struct Seen {
        double z = 0, x = 0;
        bool inch = false;
        int answer = -999;
        bool undefine = false;
    };
    Seen seen;
    ToolLibraryServer* server = m.tools.Server();
    server->SetEditor([server, &seen](int, void*, double z, double x, bool inch) {
        seen.z = z;
        seen.x = x;
        seen.inch = inch;
        if (seen.undefine) server->SetTool(1, LatheToolRecord{});
        return seen.answer;
    });
    EXPECT_TRUE(EditLatheToolLibrary(&m.context, nullptr).cancelled);
    EXPECT_DOUBLE_EQ(seen.z, 2 - 0.5 - 0.125);
    EXPECT_DOUBLE_EQ(seen.x, 3 + 1 + 0.25);
    ApplyActiveOffsets(&m.context);
    EXPECT_EQ(seen.z, machine[0] - m.context.activeOffset[0]) << "the Position window's reading, to the last bit";
    EXPECT_EQ(seen.x, machine[1] - m.context.activeOffset[1]);
    EXPECT_TRUE(seen.inch);
    EXPECT_EQ(m.context.currentTool.load(), 1);

    seen.answer = 1;
    seen.undefine = true;
    const LibraryEditResult result = EditLatheToolLibrary(&m.context, nullptr);
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.currentToolChanged);
    EXPECT_EQ(m.context.currentTool.load(), 0);
    ASSERT_FALSE(m.op.Boxes().empty());
    EXPECT_EQ(m.op.Boxes().back().text, kCurrentToolChanged);
    EXPECT_EQ(m.tools.IsModified(), 1) << "saved at exit";
}

}  // namespace

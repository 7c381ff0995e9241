/*
 * Checks the tool library: its tools and materials, how they are read from and written to the
 * program INI, and the values the machine context takes from them. Loading fills a fixed range of
 * tools and repairs values that cannot be used, and saving writes the library back so that a
 * second load gives the same one. Most file tests write the INI text, load it and compare the
 * fields. The context functions reach the library through one shared active pointer, which has to
 * be set before they are used and cleared before that library goes away.
 */
#include "core/machine/CToolLibrary.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/context/MachineContext.h"
#include "platform/Profile.h"
#include "tests/core/machine/ProgramIniFixture.h"

namespace {

namespace fs = std::filesystem;

// Adds the library to the INI fixture and clears the active library, so that no later test reads
// through a pointer left by this one.
class ToolLibraryTest : public ProgramIniFixture {
protected:
    ToolLibraryTest() : ProgramIniFixture("tools") {}
    void TearDown() override {
        SetActiveToolLibrary(nullptr);
        ProgramIniFixture::TearDown();
    }
    // Uses EXPECT because gtest's fatal ASSERT macros work only in functions that return void.
    CToolLibrary Load(const std::string& text) {
        WriteIni(text);
        CToolLibrary library;
        EXPECT_EQ(LoadToolLibrary(&library, ini), 1);
        return library;
    }
};

TEST_F(ToolLibraryTest, StartingLibraryLoadsTwentyOneTools) {
    const CToolLibrary library = Load(kStartingToolLibrary);
    ASSERT_EQ(library.ToolCount(), 21);
    ASSERT_EQ(library.MaterialCount(), 2);
    EXPECT_EQ(library.GetMaterial(0), (ToolMaterial{"High Speed Steel", 0, 1}));
    EXPECT_EQ(library.GetMaterial(1), (ToolMaterial{"Carbide", 1, 1}));
    CTool one;
    // The arguments are type, material, description, diameter, diameter offset, height, station,
    // teeth, corner value and outer diameter.
    one.Set(kToolEndMill, "High Speed Steel", "Tool #1", 0.125, 0, 0.5, 1, 4, 0, 0);
    EXPECT_EQ(library.GetTool(1), one);
    EXPECT_EQ(library.GetTool(0).description, "None/Reference");
    EXPECT_EQ(library.GetTool(0).diameter, 0.125);
    for (int i = 2; i <= 20; ++i) EXPECT_FALSE(library.GetTool(i).IsDefined()) << i;
    EXPECT_EQ(library.ShaftHeight(), 1);
    EXPECT_EQ(library.EffectiveShaftHeight(), 1);
    // Tools are numbered 0 to 20, so 21 is the first number refused.
    EXPECT_THROW(library.GetTool(21), std::invalid_argument);
    EXPECT_THROW(library.GetTool(-1), std::invalid_argument);
    EXPECT_THROW(library.GetMaterial(2), std::invalid_argument);
}

TEST_F(ToolLibraryTest, LoadingMendsOddValues) {
    const CToolLibrary library = Load(
        "[ToolMaterials]\nToolMaterialCount=1\n[Material01]\nName=Cobalt\nCategory=5\n"
        "[Tool00]\nType=2\nDesc=Mine\nStation=3\nHeight=1.2\nDiam=0.5\n"
        "[Tool04]\nType=1\nDiam=0\n[Tool05]\nType=1\nDiam=-3\n");
    // Category 5 is replaced by 0, and the third value, missing from the section, becomes 1.
    EXPECT_EQ(library.GetMaterial(0), (ToolMaterial{"Cobalt", 0, 1}));
    const CTool& reference = library.GetTool(0);
    EXPECT_EQ(reference.type, kToolBallMill);
    // Tool 0 is the reference: it keeps the type from the file, but station 3 and height 1.2
    // become 0 and its description is replaced.
    EXPECT_EQ(reference.station, 0);
    EXPECT_EQ(reference.height, 0);
    EXPECT_EQ(reference.description, "None/Reference");
    // Zero and negative diameters are both raised to the smallest one allowed.
    EXPECT_EQ(library.GetTool(4).diameter, kMinToolDiameter);
    EXPECT_EQ(library.GetTool(5).diameter, kMinToolDiameter);

    // The count is limited on both sides: -3 gives 0 and 2000000000 gives 99, so a damaged number
    // cannot set the amount of work.
    EXPECT_EQ(Load("[ToolMaterials]\nToolMaterialCount=-3\n").MaterialCount(), 0);
    EXPECT_EQ(Load("[ToolMaterials]\nToolMaterialCount=2000000000\n[Material01]\nName=A\n").MaterialCount(), 99)
        << "a damaged count reads no further than the sections present";
}

TEST_F(ToolLibraryTest, UndefinedReferenceToolBecomesAnEndMill) {
    CTool expected;
    // With no Tool00 section, the reference takes the first listed material, here Carbide, and a
    // diameter of 0.25 with one tooth.
    expected.Set(kToolEndMill, "Carbide", "None/Reference", 0.25, 0, 0, 0, 1, 0, 0);
    const CToolLibrary withMaterials =
        Load("[ToolMaterials]\nToolMaterialCount=2\n[Material01]\nName=Carbide\n[Material02]\nName=Steel\n");
    EXPECT_EQ(withMaterials.GetTool(0), expected);
}

TEST_F(ToolLibraryTest, FreshIniLoadsWithoutThrowingAndKeepsTheMaterialWarning) {
    for (const char* text : {"", "[Settings]\nNumAxes=3\n"}) {
        WriteIni(text);
        CToolLibrary library;
        int result = 0;
        // The result is assigned inside the macro, so an exception is reported as a failure and
        // the value can still be checked afterwards.
        EXPECT_NO_THROW(result = LoadToolLibrary(&library, ini));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(library.ToolCount(), 21);
        EXPECT_EQ(library.MaterialCount(), 0);
        // With no materials listed, the reference tool falls back to this name, and bit 1 of
        // CheckMaterials still reports the empty list.
        EXPECT_EQ(library.GetTool(0).material, "High Speed Steel");
        EXPECT_EQ(library.CheckMaterials() & 1, 1);
    }
    CToolLibrary missing;
    // A file that does not exist loads like an empty one and returns 1.
    EXPECT_EQ(LoadToolLibrary(&missing, folder / "none.ini"), 1);
    EXPECT_EQ(missing.GetTool(0).type, kToolEndMill);
}

TEST_F(ToolLibraryTest, SavedLibraryReloadsUnchanged) {
    CToolLibrary library = Load(kStartingToolLibrary);
    // Between them, the three tools use a negative height, a diameter offset, a corner value and
    // an outer diameter, so a field lost on the way shows up in the comparison.
    library.GetTool(3).Set(kToolBullMill, "carbide", "Roughing", 0.375, 0.01, -0.25, 3, 3, 0.0625, 0);
    library.GetTool(9).Set(kToolTaperedEndMill, "High Speed Steel", "Engraver", 0.02, 0, 1.5, 9, 2, 15, 0.25);
    library.GetTool(20).Set(kToolDrill, "Carbide", "Spot drill", 0.1875, 0, 0.75, 20, 2, 0, 0);
    library.SetShaftHeight(1.5);
    ASSERT_EQ(library.AddMaterial(std::make_unique<ToolMaterial>(ToolMaterial{"Cobalt", 0, 1.25})), 1);
    // The name differs from Cobalt only in case, so it counts as a duplicate and is refused.
    EXPECT_EQ(library.AddMaterial(std::make_unique<ToolMaterial>(ToolMaterial{"COBALT", 1, 2})), 0);
    ASSERT_EQ(SaveToolLibrary(&library, ini), 1);

    CToolLibrary again;
    // Drops the cached profile, so the load reads what really reached the file.
    plat::Profile::Forget(ini);
    ASSERT_EQ(LoadToolLibrary(&again, ini), 1);
    ASSERT_EQ(again.ToolCount(), library.ToolCount());
    for (int i = 0; i < library.ToolCount(); ++i) EXPECT_EQ(again.GetTool(i), library.GetTool(i)) << i;
    ASSERT_EQ(again.MaterialCount(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(again.GetMaterial(k), library.GetMaterial(k)) << k;
    EXPECT_EQ(again.ShaftHeight(), 1.5);
    // The lowest tool hangs at -0.25, so 1.5 + 0.25 = 1.75.
    EXPECT_EQ(again.EffectiveShaftHeight(), 1.75);
    EXPECT_EQ(again.CheckMaterials(), 0) << "material names match without regard to case";
}

TEST_F(ToolLibraryTest, SavingAnUndefinedToolRemovesItsSection) {
    CToolLibrary library = Load(std::string(kStartingToolLibrary) + "\r\n[Tool07]\r\nType=1\r\nDiam=1\r\n");
    ASSERT_TRUE(library.GetTool(7).IsDefined());
    // Saving has to delete the old section; if it only skipped the tool, the next load would bring
    // it back.
    library.GetTool(7).Reset();
    ASSERT_EQ(SaveToolLibrary(&library, ini), 1);
    EXPECT_EQ(ReadIni().find("[Tool07]"), std::string::npos);
    EXPECT_NE(ReadIni().find("[Tool01]"), std::string::npos);
}

TEST_F(ToolLibraryTest, SaveToAReadOnlyFileFailsAndLeavesIt) {
    CToolLibrary library = Load(kStartingToolLibrary);
    // Gives the save a real change to write, so the unchanged file below shows that nothing got
    // through.
    library.GetTool(1).height = 0.75;
    // Replaces the permissions with read only for the owner; the fixture restores them before it
    // removes the folder.
    fs::permissions(ini, fs::perms::owner_read);
    EXPECT_EQ(SaveToolLibrary(&library, ini), 0);
    EXPECT_EQ(ReadIni(), kStartingToolLibrary);
}

TEST(ToolLibrary, ShaftHeightAndToolHeights) {
    CToolLibrary library;
    library.SetToolCount(21);
    library.SetShaftHeight(1);
    EXPECT_EQ(library.UpdateShaftHeight(), 1) << "no defined tool";
    library.GetTool(0).Set(kToolEndMill, "", "", 0.25, 0, 0, 0, 1, 0, 0);
    library.GetTool(1).Set(kToolEndMill, "", "", 0.25, 0, 0.5, 1, 1, 0, 0);
    library.GetTool(2).Set(kToolEndMill, "", "", 0.25, 0, -0.25, 2, 1, 0, 0);
    library.GetTool(3).Set(kToolEndMill, "", "", 0.25, 0, 1.0, 3, 1, 0, 0);
    // The lowest height is -0.25, and 1 - (-0.25) = 1.25. Positive heights do not lower the
    // result.
    EXPECT_EQ(library.UpdateShaftHeight(), 1.25);

    // Tool 0 is the reference and stays at 0, tool 4 is undefined, and 21 and -1 are out of range.
    for (int i : {0, 4, 21, -1}) {
        EXPECT_EQ(library.SetToolHeight(i, 3), 0) << i;
    }
    EXPECT_EQ(library.GetTool(0).height, 0);
    EXPECT_FALSE(library.GetTool(4).IsDefined());
    EXPECT_EQ(library.SetToolHeight(2, 0.1), 1);
    // Tool 2 rose from -0.25 to 0.1, so nothing hangs below 0 and the result is back to the shaft
    // height. SetToolHeight refreshes it without a call to UpdateShaftHeight.
    EXPECT_EQ(library.EffectiveShaftHeight(), 1);

    CToolLibrary copy;
    copy = library;
    library.GetTool(1).height = 9;
    EXPECT_EQ(copy.GetTool(1).height, 0.5) << "the copy owns its tools";
    EXPECT_EQ(copy.EffectiveShaftHeight(), 1);
}

// While the tool-height wizard measures a tool, only the offset it brings into force is 0: the library, and the
// tool the 3D cell draws from it, keep its height.
TEST(ToolLibrary, AToolMeasuredHasOnlyItsOffsetOutOfForce) {
    CToolLibrary library;
    library.SetToolCount(21);
    library.SetShaftHeight(1);
    library.GetTool(2).Set(kToolEndMill, "", "", 0.25, 0, 0.25, 2, 1, 0, 0);
    library.GetTool(3).Set(kToolEndMill, "", "", 0.25, 0, -0.25, 3, 1, 0, 0);
    library.UpdateShaftHeight();
    SetActiveToolLibrary(&library);
    // Asks for the offset by three routes, the library, the context vector and the length offset,
    // and requires them to agree. The 9s show up if an element that is checked was not written.
    const auto inForce = [&library](int tool) {
        double vector[4] = {9, 9, 9, 9};
        library.ToolOffsetVector(tool, vector);
        double context[4] = {9, 9, 9, 9};
        GetToolOffsetVector(tool, context);
        EXPECT_EQ(vector[2], context[2]) << tool;
        EXPECT_EQ(GetToolLengthOffset(tool), vector[2]) << tool;
        return vector[2];
    };
    for (int measured : {2, 3}) {
        SCOPED_TRACE(measured);
        library.SetToolMeasured(measured);
        EXPECT_EQ(inForce(measured), 0);
        // 5 - measured gives 3 for 2 and 2 for 3. On the second pass this also shows that naming a
        // new tool puts the earlier one back in force.
        EXPECT_EQ(inForce(5 - measured), library.GetTool(5 - measured).height) << "the other tool";
        EXPECT_EQ(library.GetTool(2).height, 0.25);
        EXPECT_EQ(library.GetTool(3).height, -0.25);
        // Even while tool 3 is measured, its stored -0.25 counts: 1 + 0.25 = 1.25.
        EXPECT_EQ(library.UpdateShaftHeight(), 1.25) << "the tools hang as before";
    }

    // An assignment (a dialog's working copy taken back, the file loaded again) keeps the measuring; a copy
    // starts without it.
    CToolLibrary copy = library;
    // 0 means that no tool is being measured, so the copy has its full offset in force.
    EXPECT_EQ(copy.MeasuredTool(), 0);
    EXPECT_EQ(copy.HeightInForce(3), -0.25);
    copy.GetTool(3).height = -0.5;
    // The assignment brings in the new height of -0.5 but not the copy's measuring state. The
    // height comes into force only once measuring ends.
    library = copy;
    EXPECT_EQ(library.MeasuredTool(), 3);
    EXPECT_EQ(inForce(3), 0);
    library.SetToolMeasured(0);
    EXPECT_EQ(inForce(3), -0.5);
    EXPECT_EQ(inForce(21), 0) << "beyond the library";
    // The library is a local, so the shared pointer has to be cleared before the function returns.
    SetActiveToolLibrary(nullptr);
}

TEST(ToolLibrary, MaterialChecks) {
    CToolLibrary library;
    library.SetToolCount(21);
    // Result 1 means the material list is empty; the undefined tools themselves raise nothing.
    EXPECT_EQ(library.CheckMaterials(), 1);
    library.AddMaterial(std::make_unique<ToolMaterial>(ToolMaterial{"Carbide", 1, 1}));
    library.GetTool(5).Set(kToolDrill, "carbide", "", 0.1, 0, 0, 0, 2, 0, 0);
    EXPECT_EQ(library.CheckMaterials(), 0);
    // Returns a pointer to the entry in the library, not to a copy. Case is ignored, but the whole
    // name must match, so Carb finds nothing.
    EXPECT_EQ(library.FindMaterial("CARBIDE"), &library.GetMaterial(0));
    EXPECT_EQ(library.FindMaterial("Carb"), nullptr);
    library.GetTool(6).Set(kToolDrill, "Diamond", "", 0.1, 0, 0, 0, 2, 0, 0);
    // Result 2 means that a defined tool names a material missing from the list.
    EXPECT_EQ(library.CheckMaterials(), 2);
}

TEST(ToolLibrary, Descriptions) {
    struct Case {
        int type;
        int metric;
        std::string expected;
    };
    // Metric output multiplies lengths by 25.4: 0.5 gives 12.7, 0.1 gives 2.54 and 0.25 gives
    // 6.35. Station and teeth stay as they are, and a type outside the known ones gives an empty
    // text.
    const std::vector<Case> cases = {
        {kToolUndefined, 0, "Undefined Tool"},
        {kToolEndMill, 1, "End Mill\nHeight: 25.4\nDiameter: 12.7\nStation: 2\n# Teeth: 4"},
        {kToolBallMill, 0, "Ball Mill\nHeight: 1\nDiameter: 0.5\nStation: 2\n# Teeth: 4"},
        {kToolBullMill, 1, "Bull Mill\nHeight: 25.4\nDiameter: 12.7\nCorner Rad: 2.54\nStation: 2\n# Teeth: 4"},
        {kToolDrill, 0, "Drilll\nHeight: 1\nDiameter: 0.5\nStation: 2\n# Teeth: 4"},
        {kToolTaperedEndMill, 1, "Tapered End Mill\nHeight: 25.4\nDiameter: 12.7\nOuter Diam: 6.35\nStation: 2\n# Teeth: 4"},
        {6, 0, ""},
        {-1, 0, ""},
    };
    for (const Case& k : cases) {
        CTool tool;
        tool.Set(k.type, "", "", 0.5, 0, 1, 2, 4, 0.1, 0.25);
        EXPECT_EQ(tool.FormatDescription(k.metric), k.expected) << k.type;
    }
}

TEST(ToolLibrary, MachineContextReadsTheActiveLibrary) {
    CToolLibrary library;
    library.SetToolCount(21);
    library.GetTool(4).Set(kToolEndMill, "", "", 0.5, 0.02, 1.25, 6, 2, 0, 0);
    SetActiveToolLibrary(&library);
    // The highest number is one less than the count of 21.
    EXPECT_EQ(GetMaxToolNumber(), 20);
    EXPECT_EQ(IsToolDefined(4), 1);
    EXPECT_EQ(IsToolDefined(5), 0);
    EXPECT_EQ(IsToolDefined(40), 0);
    EXPECT_EQ(GetToolDiameter(4), 0.5);
    EXPECT_EQ(GetToolDiameterOffset(4), 0.02);
    EXPECT_EQ(GetToolType(4), kToolEndMill);
    // The context gives the station as one less than the library stores: 6 becomes 5.
    EXPECT_EQ(GetToolStation(4), 5);
    double v[4] = {9, 9, 9, 9};
    GetToolOffsetVector(4, v);
    // The height goes into the third element and the others are set to 0.
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{0, 0, 1.25, 0}));

    // The same values are read through the base interface, where a tool beyond the library gives
    // zeros and does not throw as GetTool does.
    const ToolDataSource& data = library;
    EXPECT_EQ(data.MaxToolNumber(), 20);
    EXPECT_EQ(data.ToolDiameterOffset(4), 0.02);
    EXPECT_EQ(data.ToolDiameterOffset(99), 0);
    data.ToolOffsetVector(99, v);
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>(4, 0.0)));
    SetActiveToolLibrary(nullptr);
    // With no active library, no tool counts as defined.
    EXPECT_EQ(IsToolDefined(4), 0);
}

}  // namespace

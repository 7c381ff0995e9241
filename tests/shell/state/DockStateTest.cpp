// The docking state's text and the "FloatWindow" entries.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/Profile.h"
#include "shell/state/DockState.h"

namespace {

// The lists hold no repeated bar and end in one zero, the form CleanDockState leaves, so a state
// read back can be compared whole. The hidden bar 59405 covers the invisible case.
DockState Sample()
{
    DockState state;
    state.screenWidth = 1280;
    state.screenHeight = 1024;
    state.dockBars = {{kDockBarTop, {59392, 0, 59399, 59398, 0}},
                      {kDockBarRight, {59400, 59401 | kPlaceholderBit, 0}}};
    state.bars = {{59392, true, 0, 0, 600, 36}, {59400, true, 1080, 90, 200, 140}, {59405, false, 0, 0, 0, 0}};
    return state;
}

TEST(DockStateText, WrittenStateReadsBackAndOldSectionsGo)
{
    TempFolder folder;
    plat::Profile file(folder / "ZORMILL.INI");
    // A longer state before: its extra sections must not linger.
    DockState longer = Sample();
    longer.bars.push_back({59401, true, 1, 2, 3, 4});
    longer.bars.push_back({59403, true, 1, 2, 3, 4});
    plat::ProfileBatch first;
    WriteDockState(first, file, "TBMain", longer);
    // Applied before the second batch is built, so the file already holds the longer state's seven
    // sections when WriteDockState is given it again.
    ASSERT_TRUE(file.Apply(first));
    plat::ProfileBatch second;
    WriteDockState(second, file, "TBMain", Sample());
    ASSERT_TRUE(file.Apply(second));
    EXPECT_EQ(ReadDockState(file, "TBMain"), Sample());
    // Two dock bars and three bars share one numbering, Bar0 to Bar4, so Bar5 and Bar6 could only
    // be left over from the longer state.
    EXPECT_EQ(file.GetInt("TBMain-Summary", "Bars", 0), 5);
    EXPECT_FALSE(file.HasKey("TBMain-Bar5", "BarID"));
    EXPECT_FALSE(file.HasKey("TBMain-Bar6", "BarID"));
    // Nothing stored: nothing read.
    EXPECT_TRUE(ReadDockState(plat::Profile(folder / "NONE.INI"), "TBMain").Empty());
}

TEST(DockStateText, CleaningBeforeTheWrite)
{
    DockState state;
    // 59401 sits on the left and holds places on the top and right; 59403 floats with places on the top
    // and the bottom; the top lists 59392 twice; the right ends in zeros.
    state.dockBars = {{kDockBarTop, {59392, 59401 | kPlaceholderBit, 59392, 59403 | kPlaceholderBit, 0}},
                      {kDockBarLeft, {59401}},
                      {kDockBarRight, {59401 | kPlaceholderBit, 59400, 0, 0, 0}},
                      {kDockBarBottom, {59403 | kPlaceholderBit}},
                      {kDockBarTop + 100, {}}};
    CleanDockState(state);
    // 59401 itself sits on the left, so its place here goes; the second 59392 goes as a repeat;
    // 59403 keeps only its last place, the one at the bottom.
    EXPECT_EQ(state.dockBars[0].entries, (std::vector<std::uint32_t>{59392, 0}));
    // A list without a closing zero gets one, while the empty list checked last stays empty.
    EXPECT_EQ(state.dockBars[1].entries, (std::vector<std::uint32_t>{59401, 0}));
    EXPECT_EQ(state.dockBars[2].entries, (std::vector<std::uint32_t>{59400, 0}));
    EXPECT_EQ(state.dockBars[3].entries, (std::vector<std::uint32_t>{59403 | kPlaceholderBit, 0}));
    EXPECT_TRUE(state.dockBars[4].entries.empty());
}

TEST(DockStateText, CheckCutsADockBarAtItsFirstRepeat)
{
    TempFolder folder;
    const auto path = folder / "ZORMILL.INI";
    TempFolder::Write(path,
                      "[TBMain-Summary]\nBars=2\n"
                      "[TBMain-Bar0]\nBarID=59419\nBars=6\nBar#0=59392\nBar#1=0\nBar#2=59399\nBar#3=0\n"
                      "Bar#4=59392\nBar#5=59398\n"
                      "[TBMain-Bar1]\nBarID=59421\nBars=2\nBar#0=59400\nBar#1=0\n");
    plat::Profile file(path);
    // True means the file was changed. Zeros may repeat, but the second 59392, at index 4, cuts
    // the count from 6 to 4, and 59398 behind it goes too although it occurs once.
    EXPECT_TRUE(CheckDockState(file, "TBMain"));
    EXPECT_EQ(file.GetInt("TBMain-Bar0", "Bars", 0), 4);
    EXPECT_FALSE(file.HasKey("TBMain-Bar0", "Bar#4"));
    EXPECT_FALSE(file.HasKey("TBMain-Bar0", "Bar#5"));
    EXPECT_EQ(ReadDockState(file, "TBMain").DockBar(kDockBarTop)->entries,
              (std::vector<std::uint32_t>{59392, 0, 59399, 0}));
    // A clean state stays as it is.
    EXPECT_FALSE(CheckDockState(file, "TBMain"));
}

TEST(DockStateText, HostileTextIsHeldToItsLimits)
{
    TempFolder folder;
    const auto path = folder / "ZORMILL.INI";
    TempFolder::Write(path,
                      "[TBMain-Summary]\nBars=2000000000\n"
                      "[TBMain-Bar0]\nBarID=59419\nBars=99999999\nBar#0=-5\nBar#1=0x20000\nBar#2=59392\n"
                      "[TBMain-Bar1]\nBarID=junk\n"
                      "[TBMain-Bar2]\nBarID=59419\nBars=1\nBar#0=59398\n"
                      "[TBMain-Bar3]\nBarID=59400\nWidth=-40\nVisible=0\n"
                      "[TBMain-Bar4]\nBarID=70000\n");
    // Bar1 and Bar4 give no usable BarID and are passed over without ending the read, so Bar3
    // still counts.
    const DockState state = ReadDockState(plat::Profile(path), "TBMain");
    ASSERT_EQ(state.dockBars.size(), 1u);  // the first section of an edge holds
    EXPECT_EQ(state.dockBars[0].entries.size(), static_cast<std::size_t>(kMaxDockEntries));
    // -5 and 0x20000 read as 0 but keep their slots, so 59392 stays at index 2.
    EXPECT_EQ(state.dockBars[0].entries[0], 0u);
    EXPECT_EQ(state.dockBars[0].entries[1], 0u);
    EXPECT_EQ(state.dockBars[0].entries[2], 59392u);
    ASSERT_EQ(state.bars.size(), 1u);
    EXPECT_EQ(state.bars[0].id, 59400);
    EXPECT_FALSE(state.bars[0].visible);
    EXPECT_EQ(state.bars[0].width, 0);
}

TEST(FloatWindow, EntryText)
{
    FloatWindowEntry entry;
    entry.child = {10, 20, 210, 160};
    entry.dockBar = kDockBarRight;
    entry.floating = {300, 400, 520, 580};
    entry.docked = false;
    entry.visible = true;
    // Eleven numbers: four for the child rectangle, the dock bar's id, four for the floating
    // rectangle, then docked and visible as 0 or 1.
    EXPECT_EQ(entry.Format(), "10,20,210,160,59421,300,400,520,580,0,1");
    EXPECT_EQ(FloatWindowEntry::Parse(entry.Format()), entry);
    // Text after the eleventh number is ignored; the next check shows that a space before a number
    // is accepted.
    EXPECT_EQ(FloatWindowEntry::Parse("1,2,3,4,0,5,6,7,8,1,0 trailing")->visible, false);
    EXPECT_EQ(FloatWindowEntry::Parse("-1, -2,3,4,0,5,6,7,8,1,1")->child[1], -2);
    // Too few numbers, a letter in a number's place or another separator give no entry at all, not
    // a partly filled one.
    for (const char* bad : {"", "1,2,3,4,0,5,6,7,8,1", "1,2,3,4,0,5,6,7,8,1,x", "a,2,3,4,0,5,6,7,8,1,1", "1;2;3"})
        EXPECT_FALSE(FloatWindowEntry::Parse(bad).has_value()) << bad;
}

}  // namespace

/*
 * Checks how a machine's configuration is read from an INI file into a context and how its
 * settings are saved back. Most tests write a file, read it into a new context and compare fields;
 * the save tests then read the same file into a second context to see what survived. Length
 * offsets are written only when the context's change mark is set, and the mark is cleared only by
 * a save that succeeds. The axis limit and the registered callbacks are global, so they have to be
 * put back after use.
 */
#include "core/machine/MachineConfig.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/ProfileSettingsReader.h"
#include "platform/Trace.h"
#include "tests/core/machine/ProgramIniFixture.h"

namespace {

namespace fs = std::filesystem;

// A program INI in a folder of its own, and contexts reading it.
class MachineConfigTest : public ProgramIniFixture {
protected:
    MachineConfigTest() : ProgramIniFixture("config") {}
    void TearDown() override {
        // The axis limit belongs to the global extensions, and one test lowers it to 3; left so,
        // it would cap the axis count in later tests.
        GetContextExtensions().maxAxes = 4;
        ProgramIniFixture::TearDown();
    }
    // A new context reading the file; mode 0 (simulation).
    std::unique_ptr<MachineContext> Read(int* result = nullptr) {
        // The context holds only a plain pointer to its reader, so the fixture keeps the readers
        // until the test ends. They are held by unique_ptr because a growing vector would
        // otherwise move them and leave older contexts pointing at nothing.
        auto context = std::make_unique<MachineContext>();
        readers.push_back(std::make_unique<ProfileSettingsReader>(ini));
        context->settings = readers.back().get();
        const int r = ReadMachineConfig(context.get(), 0);
        if (result) *result = r;
        return context;
    }

    std::vector<std::unique_ptr<ProfileSettingsReader>> readers;
};

TEST_F(MachineConfigTest, EmptyIniGivesTheDefaults) {
    WriteIni("");
    int result = 0;
    auto c = Read(&result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(c->axisCount, 3);
    // The soft limits follow from the stroke and the homing direction. X homes in the negative
    // direction and travels from 0 to 6; the other two travel from -6 to 0.
    const double softNeg[] = {0, -6, -6}, softPos[] = {6, 0, 0};
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(c->axes[d].letter, 'X' + d);
        EXPECT_EQ(c->axes[d].index, d);
        EXPECT_EQ(c->axes[d].bit, 1 << d);
        EXPECT_EQ(c->axes[d].stroke, 6);
        EXPECT_EQ(c->axes[d].homeNegDir, d == 0 ? 1 : 0);
        EXPECT_EQ(c->axes[d].softLimitNeg, softNeg[d]) << d;
        EXPECT_EQ(c->axes[d].softLimitPos, softPos[d]) << d;
    }
    ASSERT_EQ(c->inputEntries.size(), 5u);
    ASSERT_EQ(c->outputEntries.size(), 5u);
    for (int d = 0; d < 5; ++d) {
        EXPECT_EQ(c->inputEntries[d].number, d);
        EXPECT_EQ(c->outputEntries[d].number, d);
        EXPECT_TRUE(c->inputs.valid.TestBit(d));
        EXPECT_TRUE(c->outputs.valid.TestBit(d));
    }
    EXPECT_FALSE(c->inputs.valid.TestBit(5));
    EXPECT_EQ(c->flags.load(), uint32_t{kFlagSoftLimits});
    EXPECT_EQ(c->capabilities, 3u);
    EXPECT_EQ(c->ioCapabilities, 255);
    EXPECT_EQ(c->maxSpindleSpeed, 5400);
    EXPECT_EQ(c->spindleSection, "Spindle");
    EXPECT_EQ(c->coordSystems.size(), 7u);
    EXPECT_EQ(c->lengthOffsets, std::vector<double>(200, 0.0));
    EXPECT_EQ(c->defaultLFactor, -1);
    EXPECT_EQ(c->degreesPerUnit, 50);
    // Axis numbers, not letters: Z homes first, then X, then Y.
    EXPECT_EQ(c->homingOrder, (std::vector<uint8_t>{2, 0, 1}));
    const std::array<uint8_t, 11> quadrant{3, 2, 3, 1, 0, 1, 3, 2, 3, 4, 4};
    EXPECT_TRUE(std::equal(quadrant.begin(), quadrant.end(), c->quadrantAxes.begin()));
    EXPECT_EQ(c->quadrantAxes[11], 0);
    EXPECT_EQ(c->description, "Simulation Mode");
    EXPECT_EQ(MachineDefaults::kMaxSpindleSpeedMap, 5000);
}

TEST_F(MachineConfigTest, QuadrantTablesHoldOnlyTheMachinesAxes) {
    // A damaged table names axes the machine lacks (and numbers past a byte): only the machine's axes stay.
    WriteIni("[Settings]\nNumAxes=3\nQuadrantAxes=255 8 7 -1 12 1\nQuadrantNeg=255 8 260\n");
    auto c = Read();
    // Each number is cut to one bit per axis. With three axes the mask is 7, so 255 and -1 become
    // 7, 8 becomes 0 and 12 becomes 4. In the second table 260 is 0x104, which leaves 4.
    const std::array<uint8_t, 6> axes{7, 0, 7, 7, 4, 1};
    EXPECT_TRUE(std::equal(axes.begin(), axes.end(), c->quadrantAxes.begin()));
    const std::array<uint8_t, 3> neg{7, 0, 4};
    EXPECT_TRUE(std::equal(neg.begin(), neg.end(), c->quadrantNeg.begin()));
    WriteIni("[Settings]\nNumAxes=4\nQuadrantAxes4=255 8\n");
    c = Read();
    // A four-axis machine reads its table from the key ending in 4, and its mask is 15: 255
    // becomes 15 and 8 stays.
    EXPECT_EQ(c->quadrantAxes[0], 15);
    EXPECT_EQ(c->quadrantAxes[1], 8);
}

TEST_F(MachineConfigTest, FlagWordsKeepOnlyThePersistentBitsAndReadAnyBase) {
    // The first two texts set all 32 bits and so show the whole mask of kept bits. 23 is 0x17, of
    // which only 0x4 is in the mask. A leading 0 means octal, so 02000 is 0x400. A text that is no
    // number gives the default 0x4, while a plain 0 clears every flag.
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"0xFFFFFFFF", 0x203d0c04}, {"4294967295", 0x203d0c04}, {"23", 0x4}, {"0x400", 0x400},
        {"02000", 0x400},           {"banana", 0x4},            {"0", 0},
    };
    for (const auto& [text, expected] : cases) {
        WriteIni("[Settings]\nFlags=" + text + "\nCapabilities=0x43\nEnableATC=0\n");
        auto c = Read();
        EXPECT_EQ(c->flags.load(), expected) << text;
        EXPECT_EQ(c->capabilities, 0x3u) << "EnableATC replaces bit 0x40";
    }
    WriteIni("[Settings]\nEnableATC=1\n");
    // With no Capabilities key the default 0x3 applies, and EnableATC=1 adds 0x40 to it.
    EXPECT_EQ(Read()->capabilities, 0x43u);
}

TEST_F(MachineConfigTest, AxisCountIsHeldToTheAxesTheProgramHas) {
    struct Case {
        int maxAxes;
        std::string numAxes;
        int expected;
        bool traced;
    };
    // A count is held between 1 and the program's limit, and a trace line is written only when it
    // had to be changed. The lower limit of 3 shows that the upper bound isn't fixed at 4.
    const std::vector<Case> cases = {
        {4, "0", 1, true},  {4, "-2", 1, true}, {4, "5", 4, true},  {4, "200", 4, true},
        {4, "4", 4, false}, {4, "1", 1, false}, {3, "4", 3, true},  {3, "3", 3, false},
    };
    for (const Case& k : cases) {
        GetContextExtensions().maxAxes = k.maxAxes;
        // Both lists name more axes than the machine can have, so each case also shows that
        // entries past the axis count are dropped.
        WriteIni("[Settings]\nNumAxes=" + k.numAxes + "\nBacklashDist=1 2 3 4 5 6\n[Homing]\nOrder=3 2 1 0 4 5\n");
        auto trace = std::make_shared<plat::RecordingTraceSink>();
        // A new sink for each case keeps the trace of an earlier case from answering for this one.
        plat::ScopedTraceSink use(trace);
        int result = 0;
        auto c = Read(&result);
        EXPECT_EQ(result, 1) << k.numAxes;
        EXPECT_EQ(c->axisCount, k.expected) << k.numAxes;
        EXPECT_EQ(trace->contains("NumAxes"), k.traced) << k.numAxes;
        EXPECT_EQ(static_cast<int>(c->homingOrder.size()), k.expected);
        for (int d = 0; d < k.expected; ++d) EXPECT_EQ(c->axes[d].letter, 'X' + d);
        for (int d = k.expected; d < 4; ++d) EXPECT_EQ(c->backlash[d], 0) << "beyond the axis count";
    }
}

TEST_F(MachineConfigTest, ZeroInputOrOutputCountStopsAfterTheSettings) {
    // Reading stops before the axis sections. Units, from the settings, has arrived, but the
    // stroke of 9 has not and the default 6 remains. The result starts at 1, so a 0 must come from
    // the reader.
    for (const char* key : {"NumInputs", "NumOutputs"}) {
        WriteIni(std::string("[Settings]\nUnits=1\n") + key + "=0\n[Axis0]\nStroke=9\n");
        int result = 1;
        auto c = Read(&result);
        EXPECT_EQ(result, 0) << key;
        EXPECT_EQ(c->units.load(), 1) << key;
        EXPECT_EQ(c->axes[0].stroke, 6) << key;
    }
}

TEST_F(MachineConfigTest, InputsAndOutputsWithIgnoredEntriesTextsAndValidLists) {
    WriteIni(
        "[Settings]\nValidIN0=8, 0x10;017\nValidIN1=200\nValidIN3=201\nValidOUT0=300 40\n"
        "[INPUT1]\nMapTo=11\nTBBtn=-1\nDesc=This description is thirty ch\nOnDesc=Up\n"
        "[INPUT2]\nIgnore=1\nMapTo=99\n"
        "[OUTPUT4]\nMapTo=14\nControlInput=3\nOffDesc=Down\n");
    auto c = Read();
    // An ignored input gets no entry, so the later ones move up: entry 2 is input 3. Its MapTo
    // number 99 isn't marked valid either.
    ASSERT_EQ(c->inputEntries.size(), 4u);
    const int numbers[] = {0, 11, 3, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c->inputEntries[i].number, numbers[i]);
    EXPECT_EQ(c->inputEntries[1].button, -1);
    // Without a TBBtn key, input 3 gets button 3; the -1 given for input 1 is kept as it is.
    EXPECT_EQ(c->inputEntries[2].button, 3);
    EXPECT_FALSE(c->inputs.valid.TestBit(99));
    // The description is cut to 17 characters, the last of them a blank. A text the file doesn't
    // give has no entry in its map at all.
    EXPECT_EQ(c->inputTexts.desc.at(11), "This description ");
    EXPECT_EQ(c->inputTexts.onDesc.at(11), "Up");
    EXPECT_EQ(c->inputTexts.offDesc.count(11), 0u);
    // ValidIN0 mixes separators and bases: 0x10 is 16 and 017 is octal 15. ValidIN2 is missing, so
    // ValidIN3 with its 201 is never reached.
    for (int n : {8, 16, 15, 200}) EXPECT_TRUE(c->inputs.valid.TestBit(n)) << n;
    EXPECT_FALSE(c->inputs.valid.TestBit(201)) << "the lists end at the first missing number";
    EXPECT_TRUE(c->outputs.valid.TestBit(40));
    ASSERT_EQ(c->outputEntries.size(), 5u);
    EXPECT_EQ(c->outputEntries[4].number, 14);
    EXPECT_EQ(c->outputEntries[4].controlInput, 3);
    EXPECT_EQ(c->outputTexts.offDesc.at(14), "Down");
}

// Holds what a careless rewrite would lose: CRLF line ends, comments, a key and a section the
// program doesn't know, and blanks around "=". The two offsets are there to be removed or kept,
// depending on the change mark.
const char* const kCommentedIni =
    "; machine of room 12\r\n"
    "[Settings]\r\n"
    "NumAxes=4\r\n"
    "Wiring=left cabinet, do not touch\r\n"
    "; the flags below are written by the program\r\n"
    "Flags=4\r\n"
    "\r\n"
    "[Offsets]\r\n"
    "Offset3=0.5\r\n"
    "Offset150=2\r\n"
    "[Mine]\r\n"
    "Key = kept as it is \r\n";

TEST_F(MachineConfigTest, SavedSettingsReadBackEqualAndTheRestOfTheFileStays) {
    WriteIni(kCommentedIni);
    auto a = Read();
    ASSERT_EQ(a->axisCount, 4);
    a->backlash = {0.001, 0.002, 0.003, 0.004};
    a->backlashFeed = 7.5;
    a->units.store(1);
    a->linearFeed = 12.25;
    // The running flag describes the moment and must not be saved; it is missing from the flags
    // expected after reading back.
    a->flags.store(kFlagSoftLimits | kFlagSubPrograms | kFlagRunning | kFlagArcCentersAbsolute);
    a->flags2.store(0x1234);
    for (int d = 0; d < 4; ++d) {
        a->axes[d].position.store(1.5 + d);
        a->axes[d].softLimitNeg = -2.25 - d;
        a->axes[d].softLimitPos = 3.125 + d;
    }
    a->currentCoordSystem.store(3);
    // Rows start at 1, so row 0 keeps what was read. The numbers are short decimals that come back
    // from text unchanged, which is why the checks below can compare doubles exactly.
    for (int row = 1; row <= 6; ++row) a->coordSystems[row] = {0.5 * row, -0.25 * row, 1.0 / 8 * row, 45.0 * row};
    a->activeOffset = {1, 2, 3, 4};
    a->g92Offset = {-1, -2, -3, -4};
    a->spindleSpeed = 2500;
    a->lengthOffsets[3] = 0;
    a->lengthOffsets[150] = 1e-9;  // within the geometry tolerance of 0
    a->lengthOffsets[7] = 1.75;
    a->lengthOffsets[199] = -0.5;
    // Without this mark the save would leave the offsets in the file untouched. A successful save
    // clears it.
    a->extraFlags.fetch_or(kExtraOffsetsChanged);
    ASSERT_EQ(SaveMachineSettings(a.get()), 1);
    EXPECT_EQ(a->extraFlags.load() & kExtraOffsetsChanged, 0u);

    auto b = Read();
    EXPECT_EQ(b->backlash, a->backlash);
    EXPECT_EQ(b->backlashFeed, 7.5);
    EXPECT_EQ(b->units.load(), 1);
    EXPECT_EQ(b->linearFeed, 12.25);
    EXPECT_EQ(b->flags.load(), uint32_t{kFlagSoftLimits | kFlagSubPrograms | kFlagArcCentersAbsolute});
    EXPECT_EQ(b->flags2.load(), 0x1234u);
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(b->axes[d].position.load(), a->axes[d].position.load());
        EXPECT_EQ(b->axes[d].softLimitNeg, a->axes[d].softLimitNeg);
        EXPECT_EQ(b->axes[d].softLimitPos, a->axes[d].softLimitPos);
    }
    EXPECT_EQ(b->currentCoordSystem.load(), 3);
    EXPECT_EQ(b->coordSystems, a->coordSystems);
    EXPECT_EQ(b->activeOffset, a->activeOffset);
    EXPECT_EQ(b->g92Offset, a->g92Offset);
    EXPECT_EQ(b->spindleSpeed, 2500);
    // The 1e-9 counted as 0 and was not written, so the expected list is adjusted before the
    // comparison.
    a->lengthOffsets[150] = 0;
    EXPECT_EQ(b->lengthOffsets, a->lengthOffsets);

    const std::string text = ReadIni();
    for (const char* line : {"; machine of room 12\r\n", "Wiring=left cabinet, do not touch\r\n",
                             "; the flags below are written by the program\r\n", "[Mine]\r\nKey = kept as it is \r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(text.find("Offset3="), std::string::npos) << "the old offset keys are removed";
    EXPECT_EQ(text.find("Offset150="), std::string::npos);
    EXPECT_NE(text.find("Offset7=1.75"), std::string::npos);
}

TEST_F(MachineConfigTest, OffsetsAreLeftAloneUnlessChanged) {
    WriteIni(kCommentedIni);
    auto a = Read();
    a->lengthOffsets[3] = 9;
    // The mark isn't set, so the 9 exists only in the context and the file keeps its old offsets.
    // Code that changes an offset has to set the mark itself.
    ASSERT_EQ(SaveMachineSettings(a.get()), 1);
    EXPECT_NE(ReadIni().find("Offset3=0.5\r\n"), std::string::npos);
    EXPECT_NE(ReadIni().find("Offset150=2\r\n"), std::string::npos);
}

TEST_F(MachineConfigTest, AFailedWriteIsReportedAndTheOffsetsStayMarked) {
    WriteIni(kCommentedIni);
    auto a = Read();
    a->lengthOffsets[5] = 2.5;
    a->axes[0].position.store(4);
    a->extraFlags.fetch_or(kExtraOffsetsChanged);
    const std::string before = ReadIni();
    // Taking away the write permission is what makes the save fail; reading still works, so the
    // file can be compared afterwards.
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto trace = std::make_shared<plat::RecordingTraceSink>();
    plat::ScopedTraceSink use(trace);
    EXPECT_EQ(SaveMachineSettings(a.get()), 0);
    // The mark has to survive the failure, or the next save would skip the offsets and the 2.5
    // would be lost.
    EXPECT_NE(a->extraFlags.load() & kExtraOffsetsChanged, 0u);
    EXPECT_EQ(ReadIni(), before);
    EXPECT_TRUE(trace->contains("could not be written"));

    fs::permissions(ini, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(SaveMachineSettings(a.get()), 1) << "the next save writes the offsets";
    EXPECT_EQ(Read()->lengthOffsets[5], 2.5);
}

TEST_F(MachineConfigTest, ContextSetUpReadsAndWritesThroughTheConfiguration) {
    WriteIni("[Settings]\nNumAxes=2\n[Axis1]\nID=Q\nPos=0.75\n");
    // Fills the read and write callbacks of the global extensions. The test calls through them, as
    // code that knows only the extensions would, and clears them at the end so that later tests
    // don't find them set.
    RegisterMachineConfig();
    ContextExtensions& ext = GetContextExtensions();
    auto reader = std::make_unique<ProfileSettingsReader>(ini);
    auto c = std::make_unique<MachineContext>();
    c->settings = reader.get();
    EXPECT_EQ(ext.readMachineDescription(c.get()), 1);
    EXPECT_EQ(c->axisCount, 2);
    // The ID key replaces the default letter, which would be Y for axis 1.
    EXPECT_EQ(c->axes[1].letter, 'Q');
    c->axes[1].position.store(1.25);
    EXPECT_EQ(ext.writeMachineSettings(c.get()), 1);
    EXPECT_EQ(Read()->axes[1].position.load(), 1.25);
    ext.readMachineDescription = nullptr;
    ext.writeMachineSettings = nullptr;
}

TEST(MachineConfigValues, NumberListsAndCardKeys) {
    // The three parsers treat strange text differently. The first skips the x and still reads the
    // 9. The byte parser stops at the x, so the 1 behind it is not read and the rest is 0. The
    // double parser fills up with 0 to the count asked for.
    EXPECT_EQ(ParseSettingNumbers("8, 0x10 017;x9"), (std::vector<long>{8, 16, 15, 9}));
    EXPECT_EQ(ParseSettingDoubles("1.5 -2", 3), (std::vector<double>{1.5, -2, 0}));
    EXPECT_EQ(ParseSettingBytes("3 2 x 1", 4), (std::vector<uint8_t>{3, 2, 0, 0}));
    const double v[] = {0.5, -1, 1e-7};
    EXPECT_EQ(FormatSettingDoubles(v, 3), "0.5 -1 1e-07");
    for (long d : {16L, 32L, 64L, 128L}) EXPECT_EQ(NormalizeClockDivisor(d), d);
    // A divisor outside the four accepted ones becomes 16 and is not rounded to the nearest: 100
    // and 256 both give 16.
    for (long d : {0L, 8L, 100L, 256L, -16L}) EXPECT_EQ(NormalizeClockDivisor(d), 16) << d;
    // The rate is held to the range 10 to 500.
    EXPECT_EQ(ClampRampUpdateRate(5), 10);
    EXPECT_EQ(ClampRampUpdateRate(50), 50);
    EXPECT_EQ(ClampRampUpdateRate(501), 500);
}

}  // namespace

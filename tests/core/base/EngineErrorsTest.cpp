/*
 * Checks that engine error codes lead to message texts in two steps: a code gives a string id, and
 * the id gives a text from the string table. Block codes, such as 8, and NC codes, such as 1024,
 * form separate ranges. Resource text can replace a default by its string id, and further block
 * codes can be registered while the program runs. The string table is global, so a test that loads
 * resource text clears it again.
 */
#include "core/base/EngineErrors.h"
#include "core/base/SupportRoutines.h"
#include "core/testing/RecordingOperator.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EngineErrors, EveryListedCodeHasItsText)
{
    // Two codes may share a string id: 14 and 15 both lead to 8532, and 8 and 1024 both to 8546,
    // so an id cannot be turned back into a code.
    const struct {
        int code;
        int stringId;
        const char* text;
    } cases[] = {
        {1, 8226, "Unknown Error!"},
        {2, 8515, "Unable to open file"},
        {6, 8519, "Bad Arc!  Unable to continue."},
        {8, 8546, "Out of Memory Error"},
        {10, 8528, "Specified cycle requires Z Code"},
        {14, 8532, "No Intersection found where one was required"},
        {15, 8532, "No Intersection found where one was required"},
        {19, 8536, "'Q' Value is too small."},
        {21, 8544, "'Z' CODE Required."},
        {24, 8595, "ERROR! Motion will cause overcutting."},
        {25, 8801, "Motion Exceeds Soft Limits!\nCorrect program, or change or disable Soft Limits."},
        {1024, 8546, "Out of Memory Error"},
        {1027, 8549, "Unknown Code"},
        {1031, 8578, "SKIP Function not valid in Cutter Comp"},
        {1038, 8485, "M22 Command Format Error"},
        {1052, 8754, "Invalid Message.  Enclose message in ()'s"},
        {1057, 8800, "Error: You must set the height of all tools in your library to zero before using G43 or G44."},
        {1058, 8802, "Invalid character in line: NUL (code 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ErrorStringId(c.code), c.stringId);
        EXPECT_EQ(InterpErrorText(c.code), c.text);
    }
}

TEST(EngineErrors, EveryCodeOfBothRangesHasAText)
{
    // This range is tested just for a non-empty text, because code 1 has "Unknown Error!" as its
    // proper text; the NC range below must avoid that text.
    for (int code = 1; code <= kLastBlockError; ++code) EXPECT_FALSE(InterpErrorText(code).empty()) << code;
    for (int code = kFirstNcError; code <= kLastNcError; ++code) EXPECT_NE(ErrorStringId(code), 0) << code;
    for (int code = kFirstNcError; code <= kLastNcError; ++code)
        EXPECT_NE(InterpErrorText(code), "Unknown Error!") << code;
}

TEST(EngineErrors, ZeroIsEmptyAndUnlistedCodesAreUnknown)
{
    EXPECT_EQ(InterpErrorText(0), "");
    // 1023 and 1059 lie directly beside the listed codes 1024 and 1058. 29 follows the codes 26 to
    // 28 that another test registers, so its answer does not depend on which test runs first.
    for (int code : {-1, 29, 63, 64, 1023, 1059, int(WarningFirst), int(GroupHandled), int(HookDone), 1 << 30})
        EXPECT_EQ(InterpErrorText(code), "Unknown Error!") << code;
}

TEST(EngineErrors, LowAndHighCodesComeFromDifferentTables)
{
    EXPECT_NE(InterpErrorText(1), InterpErrorText(1024));
    EXPECT_EQ(InterpErrorText(8), InterpErrorText(1024));
    EXPECT_EQ(InterpErrorText(14), InterpErrorText(15));
}

TEST(EngineErrors, BufferFormIsBoundedAndTerminated)
{
    // Eight bytes take the seven characters of "Bad Arc" and the terminator; the rest of the text
    // is cut.
    char small[8];
    EXPECT_EQ(InterpErrorText(ErrBadArc, small), small);
    EXPECT_EQ(std::string(small), "Bad Arc");
    char big[200];
    InterpErrorText(ErrSoftLimits, big);
    EXPECT_EQ(std::string(big), "Motion Exceeds Soft Limits!\nCorrect program, or change or disable Soft Limits.");
    // Starts non-empty, so the check fails if code 0 leaves the buffer unwritten.
    char zero[4] = "abc";
    InterpErrorText(0, zero);
    EXPECT_EQ(zero[0], '\0');
}

TEST(EngineErrors, AResourceLibraryReplacesTextsByStringNumber)
{
    EXPECT_EQ(InterpErrorText(ErrBadArc), "Bad Arc!  Unable to continue.");
    // The keys are string ids, not error codes: 8519 belongs to code 6.
    ASSERT_TRUE(plat::StringTable::global().loadResourceText("8519=Arc impossible\n8549=Code unknown"));
    EXPECT_EQ(InterpErrorText(ErrBadArc), "Arc impossible");
    EXPECT_EQ(InterpErrorText(ErrUnknownCode), "Code unknown");
    EXPECT_EQ(InterpErrorText(ErrNeedP), "'P' CODE Required.");  // numbers the library lacks keep their default
    plat::StringTable::global().clearResources();
    EXPECT_EQ(InterpErrorText(ErrBadArc), "Bad Arc!  Unable to continue.");
}

TEST(EngineErrors, LineBreakSurvivesIntoTheMessageBox)
{
    RecordingOperator op;
    ScopedOperator installed(op);
    ShowMessageText(InterpErrorText(ErrSoftLimits));
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, "Motion Exceeds Soft Limits!\nCorrect program, or change or disable Soft Limits.");
}

TEST(EngineErrors, ABuildAddsItsOwnBlockErrors)
{
    // Has to come before the registration of the same code, which is 28 as the lookup below shows.
    EXPECT_EQ(InterpErrorText(ErrTaperTooLarge), "Unknown Error!");
    EXPECT_TRUE(RegisterBlockErrorString(ErrArcCycleRadii, 9001, "G72/73 Arc radii differ by too much."));
    EXPECT_TRUE(RegisterBlockErrorString(ErrArcCycleQuadrant, 9002, "G72/73 Arc must be contained in a single quadrant."));
    EXPECT_TRUE(RegisterBlockErrorString(ErrTaperTooLarge, 9003, "Taper amount is larger than the total depth."));
    EXPECT_EQ(InterpErrorText(26), "G72/73 Arc radii differ by too much.");
    EXPECT_EQ(InterpErrorText(28), "Taper amount is larger than the total depth.");
    EXPECT_EQ(ErrorStringId(27), 9002);
    // Refused are 0, which stands for no error, the slot count itself, and 1024, an NC code whose
    // own text must stay.
    EXPECT_FALSE(RegisterBlockErrorString(0, 9004));
    EXPECT_FALSE(RegisterBlockErrorString(kMaxBlockErrorSlots, 9004));
    EXPECT_FALSE(RegisterBlockErrorString(1024, 9004));
    EXPECT_EQ(InterpErrorText(1024), "Out of Memory Error");
}

}  // namespace

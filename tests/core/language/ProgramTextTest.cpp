/*
 * Drives a program text through inserting, replacing and reading lines, then through having no
 * text server, and checks what outlives a status call or a string lookup. The operator and the
 * string table are global, so a test here changes state beyond its own locals.
 */
#include "core/language/ProgramText.h"

#include "core/language/CTSEdit.h"
#include "core/testing/RecordingOperator.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProgramText, LinesThroughEachServer)
{
    ProgramText* text = CreateProgramText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(GetProgramLineCount(text), 1);
    InsertProgramLine(text, 0, "G0 X1\n");
    InsertProgramLine(text, -1, "M30\n");
    // Both inserted lines bring their own line end, so the empty line after the last one counts
    // too: "G0 X1", "M30" and "" make 3.
    EXPECT_EQ(GetProgramLineCount(text), 3);
    char line[kProgramLineSize];
    GetProgramLine(text, 1, line);
    EXPECT_STREQ(line, "M30");
    SelectAllProgramText(text);
    DeleteProgramSelection(text);

    std::string longLine(200, 'X');
    SetProgramTextString(text, ("G1\n" + longLine + "\nM30").c_str());
    EXPECT_EQ(GetProgramLineCount(text), 3);
    EXPECT_EQ(GetProgramLine(text, 1, line), 127);
    EXPECT_EQ(std::string(line), longLine.substr(0, 127));
    GetProgramLine(text, 7, line);
    EXPECT_STREQ(line, "");

    // Without a server the calls still answer, as for an empty text: one line, and that line is
    // "".
    SetTextServer(text, nullptr);
    EXPECT_EQ(GetProgramLineCount(text), 1);
    GetProgramLine(text, 0, line);
    EXPECT_STREQ(line, "");
    FreeProgramText(text);
}

TEST(ProgramText, StatusTextIsACopy)
{
    RecordingOperator op;
    SetOperator(&op);
    char buffer[16] = "Running";
    SendStatusText(buffer);
    buffer[0] = 'X';
    // The operator is a local of this test, so it must be uninstalled before it goes out of scope.
    SetOperator(nullptr);
    auto calls = op.CallsOf("status");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Running");
}

TEST(ProgramText, StringRingReusesItsSlotsAfter32)
{
    plat::StringTable::global().addDefault(61001, "first");
    plat::StringTable::global().addDefault(61002, "second");
    const char* first = RingString(61001);
    // The first call and these 31 fill 32 slots, so the next call wraps round.
    for (int i = 0; i < 31; ++i) EXPECT_STREQ(RingString(61002), "second");
    EXPECT_STREQ(first, "first");  // still valid after 31 further calls
    const char* again = RingString(61002);
    EXPECT_EQ(again, first);       // the 33rd call takes the first slot
    EXPECT_STREQ(first, "second");
    // An unknown id keeps the slot's previous text; a buffer gets a copy and the ring stays.
    char copy[4];
    EXPECT_EQ(LoadRingString(61999, copy, sizeof copy), copy);
    EXPECT_STREQ(copy, "sec");
}

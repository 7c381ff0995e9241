/*
 * Checks small helpers for command lines, number texts, bounded string copies, file names and
 * message boxes. The bounded copies end with a terminator even when the text is cut, and the end
 * pointer that some of them return shows where a further copy can continue. The kept arguments
 * outlive the call that stores them, and the message test needs a recording operator in place to
 * catch the boxes.
 */
#include "core/base/SupportRoutines.h"
#include "core/testing/RecordingOperator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(SupportRoutines, FindCommandOption)
{
    const Args args = {"PART.NC", "/mT", "-DS12", "-simatc", "other.nc"};
    const struct {
        const char* name;
        bool withValue;
        bool found;
        const char* value;
    } cases[] = {
        {"M", true, true, "T"},          // slash, lower-case m, the value copied
        {"DS", true, true, "12"},
        {"ds", true, true, "12"},
        {"SIMATC", false, true, ""},     // without a value the whole argument must be the name
        {"SIM", false, false, ""},
        {"SIM", true, true, "atc"},     // the value keeps its case
        {"TD", true, false, ""},
        {"PART", true, false, ""},       // an argument without a sign is never an option
        {"", true, true, "PART.NC"},     // the first argument that is not an option
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string value = "untouched";
        // The null pointer selects the stricter match: SIM without a value must equal the whole of
        // -simatc and fails, while with a value it matches the front and yields atc.
        EXPECT_EQ(FindCommandOption(args, c.name, c.withValue ? &value : nullptr), c.found);
        if (c.withValue && c.found) {
            EXPECT_EQ(value, c.value);
        }
    }
    std::string value;
    EXPECT_FALSE(FindCommandOption(Args{"-M"}, "MT", &value));
    // A lone sign does not count as a plain argument, so neither one answers the empty name, which
    // asks for the first argument that is not an option.
    EXPECT_FALSE(FindCommandOption(Args{"-", "/"}, "", &value));
}

TEST(SupportRoutines, SplitCommandLineKeepsArgumentsAndSkipsBlankRuns)
{
    // The words are added behind the arguments already there; spaces and tabs in a row make no
    // empty argument.
    const struct {
        Args before;
        const char* text;
        Args after;
    } cases[] = {
        {{}, "-MT  PART.NC", {"-MT", "PART.NC"}},
        {{"prog"}, "  a \t b  ", {"prog", "a", "b"}},
        {{"prog"}, "", {"prog"}},
        {{}, "     ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitCommandLine(c.before, c.text), c.after);
    }
    // A long command line is taken whole, word by word, without a fixed limit.
    std::string many;
    for (int i = 0; i < 100; ++i) many += "-W" + std::to_string(i) + " ";
    EXPECT_EQ(SplitCommandLine({}, many).size(), 100u);
}

TEST(SupportRoutines, TrimNumberText)
{
    // Zeros are dropped at the end of a decimal fraction, and the point goes with them when
    // nothing is left behind it: 2.000000 gives 2, but 100 and 1.5e+100 stay.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"1.500000", "1.5"}, {"2.000000", "2"}, {"-0.250", "-0.25"}, {"100", "100"}, {"0", "0"},
        {"10.0", "10"},      {"1.5e+100", "1.5e+100"}, {"", ""},   {"0.000", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        TrimNumberText(s);
        EXPECT_EQ(s, c.out);
        char buffer[32];
        // The second form works in a char array and must agree with the string form.
        std::strcpy(buffer, c.in);
        EXPECT_STREQ(TrimNumberText(buffer), c.out);
    }
}

TEST(SupportRoutines, QuotedTextIsAlwaysAnOwnedCopy)
{
    // The text between the first two quotes counts; with a missing closing quote it runs to the
    // end, and without quotes the whole input is returned.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"(PLAY "door.wav" now)", "door.wav"}, {R"("")", ""}, {"no quotes", "no quotes"},
        {R"(x "open to the end)", "open to the end"}, {R"("a" "b")", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuotedText(c.in), c.out) << c.in;
    // Two empty results are separate strings: changing one leaves the other alone.
    std::string a = QuotedText(R"("")"), b = QuotedText(R"("")");
    a += "x";
    EXPECT_EQ(b, "");
    EXPECT_EQ(StrDup(nullptr), "");
    EXPECT_EQ(StrDup("abc"), "abc");
}

TEST(SupportRoutines, BoundedCopiesReturnTheEndOfTheCopy)
{
    char buffer[8];
    char* end = StrCopyEnd(buffer, "abc");
    EXPECT_EQ(end, buffer + 3);
    EXPECT_EQ(*end, '\0');
    // Starting at the old terminator joins the copies. Five bytes are left, so defg and the new
    // terminator fit, and the end is 3 + 4 = 7.
    end = StrCopyEnd(std::span(buffer).subspan(3), "defghijk");  // chained copy, cut to fit
    EXPECT_EQ(end, buffer + 7);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(StrCopyEnd(buffer, nullptr), buffer);
    EXPECT_STREQ(buffer, "");

    char text[16] = "N";
    // Begins at index 1 to overwrite the terminator behind N; six characters in the result put the
    // end at text + 6.
    end = AppendNumber(std::span(text).subspan(1), -1234);
    EXPECT_STREQ(text, "N-1234");
    EXPECT_EQ(end, text + 6);
    char tiny[4];
    AppendNumber(tiny, 123456);
    EXPECT_STREQ(tiny, "123");

    // One byte more than the limit of 5, which counts characters without the terminator.
    char dest[6];
    EXPECT_STREQ(CopyBounded(dest, "abcdefgh", 5), "abcde");
    EXPECT_STREQ(CopyBounded(dest, nullptr, 5), "");
}

TEST(SupportRoutines, FileNamePartAndKeptArguments)
{
    // Both kinds of separator count, and a trailing one leaves an empty name.
    EXPECT_EQ(FileNamePart(R"(C:\WORK\A.NC)"), "A.NC");
    EXPECT_EQ(FileNamePart("/home/u/b.nc"), "b.nc");
    EXPECT_EQ(FileNamePart("plain.nc"), "plain.nc");
    EXPECT_EQ(FileNamePart("dir/"), "");

    Args args = {"zormill", "-MT"};
    StoreArgs(args);
    // Changed after storing, to show that StoreArgs keeps a copy of its own.
    args[1] = "changed";
    EXPECT_EQ(GetArgs(), (Args{"zormill", "-MT"}));
}

TEST(SupportRoutines, ShowMessageTextBreaksLinesAtTildesAndCuts)
{
    RecordingOperator op;
    ScopedOperator installed(op);
    EXPECT_EQ(ShowMessageText("LIMIT HIT!~Move away"), 1);
    // The queued Cancel answers the next box, and ShowMessageText turns it into 0; the first box
    // gave 1 without a queued answer.
    op.QueueAnswer(AnswerCancel);
    EXPECT_EQ(ShowMessageText(std::string(300, 'x')), 0);
    auto boxes = op.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "LIMIT HIT!\nMove away");
    EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(boxes[1].text.size(), 255u);
}

}  // namespace

/*
 * Checks a table of texts by number that has two layers: defaults added in code and resource texts
 * loaded over them. A lookup tries the loaded texts first, then the defaults, then the caller's
 * fallback. Each successful load replaces the whole loaded layer, and a failed one leaves it as it
 * was, so the tests load twice to tell the two apart.
 */
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST(StringTable, LoadedTextsOverrideDefaultsUntilCleared)
{
    plat::StringTable table;
    table.addDefaults({{2154, "Unknown"}, {1024, "Syntax Error"}});
    table.addDefault(1024, "Syntax error");  // a later default replaces
    EXPECT_EQ(table.text(2154), "Unknown");
    EXPECT_EQ(table.text(1024), "Syntax error");
    EXPECT_EQ(table.text(9, "fallback"), "fallback");
    EXPECT_EQ(table.find(9), std::nullopt);

    ASSERT_TRUE(table.loadResourceText("2154=Unbekannt\n9=Neu\n"));
    EXPECT_EQ(table.text(2154), "Unbekannt");
    EXPECT_EQ(table.text(9), "Neu");
    EXPECT_EQ(table.text(1024), "Syntax error");  // not in the file: the default answers

    // A second load replaces the first one's texts.
    ASSERT_TRUE(table.loadResourceText("1024=Fehler\n"));
    // The second text has no 2154, so "Unbekannt" is gone and the default answers again.
    EXPECT_EQ(table.text(2154), "Unknown");
    EXPECT_EQ(table.text(1024), "Fehler");

    table.clearResources();
    EXPECT_EQ(table.text(1024), "Syntax error");
}

TEST(StringTable, ResourceLinesParse)
{
    plat::StringTable table;
    ASSERT_TRUE(table.loadResourceText("; comment\r\n"
                                       "# another\n"
                                       "\n"
                                       "1=Line one\\nLine two\r\n"
                                       "2=Tab\\there \\\"q\\\" back\\\\slash\n"
                                       "3=\n"
                                       "4= keeps = signs and blanks \n"
                                       "65535=last"));
    // The file holds a backslash and an n, which the loader turns into one line feed.
    EXPECT_EQ(table.text(1), "Line one\nLine two");
    EXPECT_EQ(table.text(2), "Tab\there \"q\" back\\slash");
    // Present but empty is an empty string, while an unknown number gives nullopt.
    EXPECT_EQ(table.find(3), std::string());
    // Only the first '=' separates; later ones and the outer blanks belong to the text.
    EXPECT_EQ(table.text(4), " keeps = signs and blanks ");
    EXPECT_EQ(table.text(65535), "last");
}

TEST(StringTable, BadFileIsRefusedWholeWithItsLine)
{
    struct Case {
        const char* content;
        const char* error;
    };
    const Case cases[] = {
        {"1=ok\nabc=x\n", "line 2: no number"},
        {"1=ok\n12 x\n", "line 2: '=' expected"},
        {"70000=too big\n", "line 1: number out of range"},
        {"99999999999999999999=x\n", "line 1: number out of range"},
        {"1=ends in \\", "line 1: '\\' at the end"},
        {"1=bad \\q escape", "line 1: unknown escape"},
        {"1=a\n1=b\n", "line 2: number 1 given twice"},
        {" 1=leading blank\n", "line 1: no number"},
    };
    for (const Case& c : cases) {
        plat::StringTable table;
        // Loaded first so that a partly applied file would show: several rows start with a valid
        // "1=ok", which must not replace "before".
        ASSERT_TRUE(table.loadResourceText("1=before\n"));
        std::string error;
        EXPECT_FALSE(table.loadResourceText(c.content, &error)) << c.content;
        // Looks for a part of the message, so more text around it is allowed.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(table.text(1), "before");
    }
}

TEST(StringTable, LoadsFromFile)
{
    // The process id keeps test runs at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("strings-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner block closes the stream, which flushes the line before the table reads it.
        std::ofstream out(path);
        out << "1130=Warning! Cutter Comp should be cancelled before Program End\n";
    }
    plat::StringTable table;
    std::string error;
    EXPECT_TRUE(table.loadResourceFile(path, &error)) << error;
    EXPECT_EQ(table.text(1130), "Warning! Cutter Comp should be cancelled before Program End");
    std::filesystem::remove(path);
    // With the file gone the load fails, and the text loaded earlier must still answer.
    EXPECT_FALSE(table.loadResourceFile(path, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    EXPECT_EQ(table.text(1130), "Warning! Cutter Comp should be cancelled before Program End");
}

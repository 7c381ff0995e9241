/*
 * Covers the text rewriting through RenumberText alone and then the whole path of cmd::Renumber in
 * a started shell. The first two tests supply the label lookup and the answer about unknown
 * targets as lambdas. The last one answers the options through askRenumber and follows the result
 * into the editor, the document's modified flag and TEMP.000.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <fstream>

#include "QtTestMain.h"
#include "ShellRig.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "shell/CMainFrame.h"
#include "shell/CommandIds.h"
#include "shell/EditorControl.h"
#include "shell/NCDocFrame.h"
#include "shell/NCDocument.h"
#include "shell/Renumber.h"

namespace {

RenumberResult Renumbered(const std::vector<std::string>& lines, RenumberOptions o, bool keep = true)
{
    // Gives the line index of a label, or -1 if there is none.
    const auto label = [](int n) { return n == 30 ? 5 : -1; };  // N30 stands on line 5
    return RenumberText(lines, o, "(;", label, [keep] { return keep; });
}

TEST(Renumber, LinesRewrittenByTheOptions)
{
    const struct {
        const char* what;
        int nMode, blankMode;
        bool strip;
        std::vector<std::string> in;
        const char* out;
    } cases[] = {
        {"numbers with blanks", 0, 0, false, {"G01 X1", "N5 G00", "M30"}, "N10 G01 X1\nN20 G00\nN30 M30"},
        {"blanks removed", 0, 1, false, {"G01 X1"}, "N10G01X1"},
        {"a number already right stays", 0, 2, false, {"N10 G0"}, "N10 G0"},
        {"empty lines: all but the last numbered", 0, 0, false, {"", "G0", ""}, "N10\nN20 G0\n"},
        {"a comment-only line keeps its comment", 0, 0, true, {"(hello)"}, "N10 (hello)"},
        {"comments stripped after a block", 0, 2, true, {"G0 X1 (fast)"}, "N10G0 X1"},
        {"N words removed", 1, 2, false, {"N5 G0 X1", "G1"}, "G0 X1\nG1"},
        {"nothing to do", 2, 2, false, {"N5 G0", "G1 X2"}, "N5 G0\nG1 X2"},
        {"the line after M20 is a file name", 0, 0, false, {"M20", "next file"}, "N10 M20\nnext file"},
        {"return target follows its label", 0, 0, false, {"M99 P30"}, "N10 M99 P60"},
        {"an unknown target is kept", 0, 0, false, {"M99 P7"}, "N10 M99 P7"},
    };
    for (const auto& c : cases) {
        RenumberOptions o;
        o.nMode = c.nMode;
        o.blankMode = c.blankMode;
        o.stripComments = c.strip;
        // The new number is start + index * increment. Label N30 is on index 5, so P30 becomes 10
        // + 5 * 10 = 60.
        o.start = 10;
        o.increment = 10;
        const RenumberResult r = Renumbered(c.in, o);
        EXPECT_EQ(r.text, c.out) << c.what;
        EXPECT_FALSE(r.stopped) << c.what;
    }
}

TEST(Renumber, ChangedOnlyWhenALineChangedAndStoppedOnRequest)
{
    RenumberOptions o;
    o.nMode = 2;
    o.blankMode = 2;
    // Modes 2 and 2 leave both lines as they are, so changed stays false; with nMode 0 the same
    // lines gain numbers.
    EXPECT_FALSE(Renumbered({"G0 X1", "M30"}, o).changed);
    o.nMode = 0;
    EXPECT_TRUE(Renumbered({"G0 X1", "M30"}, o).changed);
    // The unknown P7 raises the question, and the answer false ends the work there.
    const RenumberResult stopped = Renumbered({"G0", "M99 P7", "M30"}, o, false);
    EXPECT_TRUE(stopped.stopped);
}

TEST(Renumber, TheCommandRewritesTheEditorAndKeepsItsOptions)
{
    ShellRig rig;
    auto app = rig.Started();
    ASSERT_NE(app, nullptr);
    CMDIOwnerDrawChildWnd* window = app->MainFrame()->NewDocument();
    window->Editor()->setText("G0 X1\nM30");
    window->askRenumber = [](RenumberOptions& o) {
        o.start = 100;
        o.increment = 5;
        return true;
    };
    ASSERT_TRUE(app->MainFrame()->Commands().Execute(cmd::Renumber));
    EXPECT_EQ(window->Editor()->GetWholeText(), "N100 G0 X1\r\nN105 M30");
    EXPECT_TRUE(window->Document()->IsModified());
    // After a pass that changed the text the file has been removed, so finding it below can only
    // be the second pass's doing.
    EXPECT_FALSE(std::filesystem::exists(rig.DataFolder() / "TEMP.000"));
    // The options are kept for the next time; a text that does not change leaves the file behind.
    window->askRenumber = [](RenumberOptions& o) { return o.start == 100 && o.increment == 5; };
    ASSERT_TRUE(app->MainFrame()->Commands().Execute(cmd::Renumber));
    EXPECT_EQ(window->Editor()->GetWholeText(), "N100 G0 X1\r\nN105 M30");
    EXPECT_TRUE(std::filesystem::exists(rig.DataFolder() / "TEMP.000"));
    // Cleared so that the document does not count as unsaved when the application exits.
    window->Document()->SetModifiedFlag(false);
    app->ExitInstance();
}

}  // namespace

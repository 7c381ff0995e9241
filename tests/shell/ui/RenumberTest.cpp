/*
 * Checks renumbering at two levels. The first tests hand lines and options straight to
 * RenumberText, with lambdas standing in for the label lookup, the question about an unknown
 * return target and the progress report. The later ones start the shell through ShellRig, fill a
 * new document and execute cmd::Renumber, with askRenumber taking the place of the options dialog.
 * There the outcome is read from the editor text, the modified flag, the message boxes and the
 * TEMP.000 file in the data folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "platform/Clock.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorControl.h"
#include "shell/editor/Renumber.h"
#include "shell/widgets/CDlgStatus.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

// Runs RenumberText without a progress callback. The label lookup answers -1 for a number that no
// line carries, and keep is the answer given when such a target turns up: true goes on, false
// stops.
RenumberResult Renumbered(const std::vector<std::string>& lines, RenumberOptions o, bool keep = true)
{
    const auto label = [](int n) { return n == 30 ? 5 : -1; };  // N30 stands on line 5
    return RenumberText(lines, o, "(;", label, [keep] { return keep; });
}

TEST(Renumber, LinesRewrittenByTheOptions)
{
    const struct {
        const char* what;
        // As the rows show, nMode 0 numbers the lines, 1 removes the N words and 2 leaves them.
        // blankMode 0 sets a blank after the number, 1 takes the blanks out and 2 leaves the
        // spacing alone, so a new number then stands directly before the block.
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
    EXPECT_FALSE(Renumbered({"G0 X1", "M30"}, o).changed);
    o.nMode = 0;
    EXPECT_TRUE(Renumbered({"G0 X1", "M30"}, o).changed);
    // P7 has no label, so the question is asked and keep = false stops the work at that line.
    const RenumberResult stopped = Renumbered({"G0", "M99 P7", "M30"}, o, false);
    EXPECT_TRUE(stopped.stopped);
}

TEST(Renumber, ProgressIsReportedAndACancelStopsAfterTheLine)
{
    RenumberOptions o;
    std::vector<int> reported;
    const RenumberResult whole = RenumberText({"G0", "G1", "G2", "M30"}, o, "(;", [](int) { return -1; },
                                              [] { return true; }, [&](int percent) {
                                                  reported.push_back(percent);
                                                  return true;
                                              });
    // The percentage is the line's index over the count: 0/4, 1/4, 2/4 and 3/4. 100 is not
    // reported.
    EXPECT_EQ(reported, (std::vector<int>{0, 25, 50, 75}));
    EXPECT_FALSE(whole.cancelled);
    // The callback refuses at 25, the report for the second line. That line is still in the
    // result, so two of the four lines come back, numbered with the default start and increment of
    // 1.
    const RenumberResult cancelled = RenumberText({"G0", "G1", "G2", "M30"}, o, "(;", [](int) { return -1; },
                                                  [] { return true; }, [](int percent) { return percent < 25; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.text, "N1 G0\nN2 G1");
}

TEST(Renumber, CancelInTheProgressDialogChangesNothing)
{
    // A long renumbering shows its progress dialog after a second; its Stop ends the work with the editor
    // unchanged and no word of success.
    ShellRig rig;
    // Declared before app, so the clock outlives the application that reads it.
    plat::VirtualClock clock;
    rig.env.clock = &clock;
    auto app = rig.Started();
    ASSERT_NE(app, nullptr);
    SetOperator(app->Operator());
    // The question about an unknown return target comes while the renumbering runs: a second passes and
    // the operator presses Stop as soon as the progress dialog shows.
    app->Operator()->SetMessageBoxAnswerer([&](const MessageBoxRequest&) {
        clock.advance(std::chrono::seconds(2));
        // Queued rather than called here, because the click has to wait until the answer is
        // returned and events are handled again.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* status = qobject_cast<CDlgStatus*>(w)) status->StopButton()->click();
        });
        return int(AnswerYes);
    });
    CMDIOwnerDrawChildWnd* window = app->MainFrame()->NewDocument();
    const std::string program = "G0 X1\r\nM99 P7\r\nG1 X2\r\nG1 X3\r\nG1 X4\r\nM30";
    window->Editor()->SetWholeText(program);
    window->askRenumber = [](RenumberOptions& o) { return o.nMode = 0, true; };
    ASSERT_TRUE(app->MainFrame()->Commands().Execute(cmd::Renumber));
    EXPECT_EQ(window->Editor()->GetWholeText(), program);
    EXPECT_NE(app->MainFrame()->StatusText(), "Renumbering Successful");
    window->Document()->SetModifiedFlag(false);
    app->ExitInstance();
    SetOperator(&rig.op);
}

TEST(Renumber, AFileThatDoesNotReadBackLeavesTheProgramAsItWas)
{
    ShellRig rig;
    auto app = rig.Started();
    ASSERT_NE(app, nullptr);
    // Where the rewritten program should go, a folder stands: nothing can be written there.
    std::filesystem::create_directories(rig.DataFolder() / "TEMP.000");
    CMDIOwnerDrawChildWnd* window = app->MainFrame()->NewDocument();
    window->Editor()->setText("G0 X1\nM30");
    window->askRenumber = [](RenumberOptions&) { return true; };
    ASSERT_TRUE(app->MainFrame()->Commands().Execute(cmd::Renumber));
    EXPECT_EQ(window->Editor()->GetWholeText(), "G0 X1\r\nM30");
    ASSERT_FALSE(rig.BoxTexts().empty());
    // The expected sentence is 31 characters long; whatever the box says after it is not compared.
    EXPECT_EQ(rig.BoxTexts().back().substr(0, 31), "Unable to reload modified file.");
    window->Document()->SetModifiedFlag(false);
    app->ExitInstance();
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
    EXPECT_FALSE(std::filesystem::exists(rig.DataFolder() / "TEMP.000"));
    // The options are kept for the next time; a text that does not change leaves the file behind.
    window->askRenumber = [](RenumberOptions& o) { return o.start == 100 && o.increment == 5; };
    ASSERT_TRUE(app->MainFrame()->Commands().Execute(cmd::Renumber));
    EXPECT_EQ(window->Editor()->GetWholeText(), "N100 G0 X1\r\nN105 M30");
    // The editor text would look the same had the command done nothing. The file, absent after the
    // first pass, is what proves that the second one ran.
    EXPECT_TRUE(std::filesystem::exists(rig.DataFolder() / "TEMP.000"));
    window->Document()->SetModifiedFlag(false);
    app->ExitInstance();
}

}  // namespace

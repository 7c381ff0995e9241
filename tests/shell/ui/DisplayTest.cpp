// The position window and the status bar.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <cmath>
#include <QTest>

#include "core/base/AppProfile.h"
#include "core/context/MachineContext.h"
#include "core/context/PositionServer.h"
#include "core/language/ProgramText.h"
#include "core/machine/CControl.h"
#include "shell/app/CCustomStatBar.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "shell/displays/CInfoManager.h"
#include "shell/displays/CMachineInfoView.h"
#include "shell/displays/CWndPosView.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorControl.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

// Each case gives one value and the exact row expected, so padding, rounding and loss of decimals
// are checked together.
TEST(PositionRow, Formatting)
{
    const struct {
        char letter;
        int slot;
        double value;
        int decimals;
        // Multiplies the value before it is rounded: 1.0 at 25.4 with three decimals gives 25.400.
        double scale;
        // Picks the unit text and converts nothing; the cases with scale 1.0 and false print the
        // value unchanged as mm.
        bool inch;
        // Characters in the whole row. Width 12 less the letter and " in" leaves 8 for the value,
        // so -123.4567, which needs 9, becomes -123.457. " deg" leaves 7. A whole number that
        // still does not fit is replaced by # signs: -25400000 needs 9.
        int width;
        const char* row;
    } cases[] = {
        {'X', 0, 1.0, 4, 1.0, true, 12, "X  1.0000 in"},
        {'X', 0, 1.0, 3, 25.4, false, 12, "X  25.400 mm"},
        {'Y', 1, -1.0, 4, 1.0, true, 12, "Y -1.0000 in"},
        {'Z', 2, -12.5, 4, 1.0, true, 12, "Z-12.5000 in"},
        {'X', 0, -0.0005, 3, 1.0, false, 12, "X   0.000 mm"},  // rounds half up, no "-0"
        {'X', 0, 0.0005, 3, 1.0, false, 12, "X   0.001 mm"},
        {'X', 0, -0.0006, 3, 1.0, false, 12, "X  -0.001 mm"},
        {'A', 3, 90.0, 2, 1.0, true, 12, "A  90.00 deg"},
        {'X', 0, 0.0, 4, 1.0, true, 15, "X     0.0000 in"},
        // At the edge of the room between the letter and the unit: the value takes all of it, then loses decimals
        // (rounded), never its leading digits.
        {'X', 0, 123.4567, 4, 1.0, true, 12, "X123.4567 in"},
        {'X', 0, -123.4567, 4, 1.0, true, 12, "X-123.457 in"},
        {'X', 0, 999.99996, 4, 1.0, true, 12, "X1000.000 in"},
        {'Z', 2, -999.99996, 4, 1.0, true, 12, "Z-1000.00 in"},
        {'X', 0, 9999.9999, 4, 1.0, true, 13, "X9999.9999 in"},
        {'A', 3, 12345.678, 2, 1.0, true, 12, "A12345.7 deg"},
        // Set Position's largest value, 1000000 inches, in both units and negative.
        {'X', 0, 1000000.0, 4, 1.0, true, 12, "X 1000000 in"},
        {'X', 0, -1000000.0, 4, 1.0, true, 12, "X-1000000 in"},
        {'X', 0, 1000000.0, 3, 25.4, false, 12, "X25400000 mm"},
        {'X', 0, -1000000.0, 3, 25.4, false, 12, "X######## mm"},
        {'Y', 1, 1000000.0, 4, 1.0, true, 15, "Y1000000.000 in"},
        {'Y', 1, -1000000.0, 3, 25.4, false, 15, "Y-25400000.0 mm"},
        {'X', 0, 1000000.0, 4, 1.0, true, 10, "X###### in"},
        {'X', 0, -12345.0, 4, 1.0, true, 10, "X-12345 in"},
        // What no count of digits can hold.
        {'X', 0, 1e300, 4, 1.0, true, 12, "X######## in"},
        {'X', 0, std::nan(""), 4, 1.0, true, 12, "X######## in"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPositionRow(c.letter, c.slot, c.value, c.decimals, c.scale, c.inch, c.width), c.row) << c.row;
    // The width is held between 10 and 15 characters; a value inside that range is kept.
    EXPECT_EQ(PositionDisplayWidth(20), 15);
    EXPECT_EQ(PositionDisplayWidth(5), 10);
    EXPECT_EQ(PositionDisplayWidth(12), 12);
}

// Starts the whole application for each test and hands out its main frame and machine context.
// Both are plain pointers obtained from app, so they must not be used after it has gone.
class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = rig.Started();
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_NE(app, nullptr);
        frame = app->MainFrame();
        context = app->Control()->Context();
    }
    void TearDown() override
    {
        // The check covers a start that failed in SetUp and left app null.
        if (app) app->ExitInstance();
    }
    // Declared before app so that it is destroyed after it.
    ShellRig rig;
    std::unique_ptr<CWKAV32App> app;
    CMainFrame* frame = nullptr;
    MachineContext* context = nullptr;
};

TEST_F(DisplayFixture, PositionWindowFollowsTheMachineAndRepaintsWhatChanged)
{
    CWndPosView* view = frame->PositionView();
    ASSERT_NE(view, nullptr);
    const double where[kMaxAxes] = {1.0, 0.0, 0.0, 0.0};
    ASSERT_TRUE(SetAxisPositions(context, where));  // the work position, through the offsets
    // The handler is called directly, so the test need not wait for the window to be told of the
    // change.
    view->OnPositionsChanged();
    EXPECT_EQ(view->RowText(0), "X  1.0000 in");
    EXPECT_EQ(view->RowText(1), "Y  0.0000 in");
    // Units change every row, and only the characters that differ are repainted.
    app->Control()->SetInchMode(false, false);
    view->OnPositionsChanged();
    EXPECT_EQ(view->RowText(0), "X  25.400 mm");
    // From "X  1.0000 in" to "X  25.400 mm" four characters of the number and both letters of the
    // unit differ. The last two zeros stay in place and are not counted.
    EXPECT_EQ(view->ChangedCharacters(0), 6);
    EXPECT_EQ(view->RowText(1), "Y   0.000 mm");
    // Nothing changed: nothing formatted again.
    view->OnPositionsChanged();
    // Comparing the row with itself would have given 0, so a count still at 6 shows that the row
    // was left alone.
    EXPECT_EQ(view->ChangedCharacters(0), 6);
}

TEST_F(DisplayFixture, MachineInfoCellsAndRunningLines)
{
    CMachineInfoView* info = frame->MachineInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->CellName(7), "   of");
    const struct {
        int system;
        const char* name;
    } systems[] = {{0, "Work"}, {1, "G54"}, {6, "G59"}, {7, "U01"}};
    // 0 is the work system, 1 to 6 run from G54 to G59, and numbering starts again at U01 from 7.
    for (const auto& c : systems) {
        info->OnCoordSystem(c.system);
        EXPECT_EQ(info->CellValue(5), c.name) << c.system;
    }
    info->OnPass(3, true);
    EXPECT_EQ(info->CellValue(4), "*003");
    info->OnFeed(12.5, false);
    // The two trailing spaces make the text seven characters long, the same as "*RAPID*".
    EXPECT_EQ(info->CellValue(2), "12.50  ");
    info->OnFeed(12.5, true);
    EXPECT_EQ(info->CellValue(2), "*RAPID*");
    // The lines around the running one come from the engine's program text.
    SetProgramTextString(context->program, "G0 X1\nG1\tX2 F5\nM30\n");
    // The flag is set only while the lines are read. fetch_or and fetch_and change this one bit
    // and leave the others, and clearing it comes before the checks so that TearDown does not shut
    // down a control marked as running.
    context->flags.fetch_or(kFlagRunning);
    info->OnLine(1);
    const auto lines = info->ProgramLines();
    context->flags.fetch_and(~uint32_t(kFlagRunning));
    EXPECT_EQ(lines[0], "    1 G0 X1");
    // The tab in the program text is drawn as a single space.
    EXPECT_EQ(lines[1], "    2 G1 X2 F5");
    EXPECT_EQ(lines[2], "    3 M30");
    EXPECT_EQ(info->CellValue(6), "     2");
}

TEST_F(DisplayFixture, StatusPanesFollowTheActiveEditor)
{
    CCustomStatBar* bar = frame->StatusBarPanes();
    // A pane counts as enabled when its disabled bit is clear. Styles are kept by position, so the
    // command number is turned into an index first.
    const auto enabled = [bar](int id) { return !(bar->GetPaneStyle(bar->CommandToIndex(id)) & CCustomStatBar::kDisabled); };
    frame->UpdateStatusPanes();
    EXPECT_FALSE(enabled(1801));  // no editor: the line pane is grey
    EXPECT_FALSE(enabled(1805));  // not homed
    EXPECT_EQ(bar->PaneText(bar->CommandToIndex(1805)), "Homed");  // its text stays
    CMDIOwnerDrawChildWnd* window = frame->NewDocument();
    window->Editor()->setText("G0 X1\nG0 X2\nM30\n");
    window->Editor()->setCursorPosition(1, 0);
    // The panes describe the active window's editor, so the new window has to be made active
    // before the update.
    frame->Client()->setActiveSubWindow(window);
    frame->UpdateStatusPanes();
    EXPECT_TRUE(enabled(1801));
    // The cursor row 1 counts from 0 and shows as 2. The total is 4 because the newline after M30
    // opens an empty last line.
    EXPECT_EQ(bar->PaneText(bar->CommandToIndex(1801)), "     2 :      4");
    EXPECT_TRUE(enabled(1806));
    EXPECT_FALSE(enabled(1803));
    window->Editor()->SetReadOnlyState(true);
    // Taking the count also resets it, so the check below sees the repaints of the next update
    // alone.
    bar->TakeRepaintCount();
    frame->UpdateStatusPanes();
    EXPECT_TRUE(enabled(1803));
    EXPECT_EQ(bar->TakeRepaintCount(), 1);  // the LOCK pane alone; equal texts repaint nothing
    frame->SetStatusText("Ready");
    EXPECT_EQ(frame->StatusText(), "Ready");
}

TEST(StatusBar, DoubleClicksSendTheirPanesCommands)
{
    TestApplication();
    CCustomStatBar bar;
    bar.SetIndicators(CCustomStatBar::kMainPanes);
    // Wide enough to give each pane a rectangle that a click can land in.
    bar.resize(1400, 24);
    std::vector<int> sent;
    bar.sendCommand = [&](int id) { sent.push_back(id); };
    for (int id : {1805, 1804, 1801, 1803, 1806})
        QTest::mouseDClick(&bar, Qt::LeftButton, {}, bar.GetItemRect(bar.CommandToIndex(id)).center());
    // Five panes are clicked and three commands arrive, in click order: the other two panes have
    // none to send.
    EXPECT_EQ(sent, (std::vector<int>{32855, 32832, 32781}));
    EXPECT_EQ(bar.TipOf(1801), "Current Line : Total Lines");
    bar.SetIndicators(CCustomStatBar::kPreviewPanes);
    // Cleared so that the last check covers the preview pane's click alone.
    sent.clear();
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, bar.GetItemRect(bar.CommandToIndex(1816)).center());
    EXPECT_TRUE(sent.empty());
}

// A display that writes down what it was told.
class RecordingDisplay : public CInfoDisplay {
public:
    explicit RecordingDisplay(uint16_t mask) : CInfoDisplay(mask) {}
    // A rapid move is stored as -1, which keeps feeds and rapids in one list in the order they
    // came.
    void OnFeed(double feed, bool rapid) override { feeds.push_back(rapid ? -1 : feed); }
    void OnTool(int tool) override { tools.push_back(tool); }
    std::vector<double> feeds;
    std::vector<int> tools;
};

TEST(InfoManager, FeedsRapidsAndUnitsReachTheDisplaysOfTheMode)
{
    CInfoManager manager;
    RecordingDisplay display(CMachineInfoView::kInterestMask);
    manager.AddDisplay(&display);
    InfoSnapshot s;
    s.running = true;
    s.maxFeed = 50;
    s.block = InfoSnapshot::Block::Feed;
    s.blockFeed = 10;
    manager.Poll(s);  // the first poll hands out everything
    s.block = InfoSnapshot::Block::Rapid;
    // The block feed is still 10 in the snapshot, but the rapid block takes its place.
    manager.Poll(s);
    manager.Poll(s);  // "*RAPID*" once
    s.block = InfoSnapshot::Block::Feed;
    // The manager therefore cannot compare feed numbers alone: 10 follows 10, but the display was
    // showing the rapid text in between.
    manager.Poll(s);  // the same feed as before the rapid move is shown again
    s.blockFeed = 80;
    // 80 is cut to the maxFeed of 50 before it is handed out.
    manager.Poll(s);  // held to the maximum feed
    s.metric = true;
    s.blockFeed = 10;
    // 10 times 25.4 gives 254. That is above the bare number 50 and is still not cut, so feed and
    // limit are compared in the same unit.
    manager.Poll(s);
    EXPECT_EQ(display.feeds, (std::vector<double>{10, -1, 10, 50, 254}));
    // Six polls with the same tool deliver it once.
    EXPECT_EQ(display.tools, (std::vector<int>{0}));
    // The estimate is no mode of the Machine Info window.
    manager.SetRunMode(2);
    s.tool = 4;
    manager.Poll(s);
    // The tool changed to 4 while the display's mode was off, so it heard nothing.
    EXPECT_EQ(display.tools, (std::vector<int>{0}));
    manager.SetRunMode(1);
    manager.Poll(s);
    // Back in mode 1 the display catches up, though the snapshot has not changed since the last
    // poll. A change made in another mode must not be marked as delivered to it.
    EXPECT_EQ(display.tools, (std::vector<int>{0, 4}));
    // The display is declared after the manager and is destroyed first, so it is taken out before
    // it goes. Removing it a second time finds nothing and answers false.
    EXPECT_TRUE(manager.RemoveDisplay(&display));
    EXPECT_FALSE(manager.RemoveDisplay(&display));
}

}  // namespace

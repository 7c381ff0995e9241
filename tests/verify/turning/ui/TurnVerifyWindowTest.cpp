// The lathes' verification window in Zorlathe and Kavlathe started in simulation: each lathe sample verified from
// the Program menu leaves the turned profile worked out by hand from the program; a run with "Verify While
// Running" draws the same; the window's commands (stop redraw, reset while hidden, pan, centre, zoom and its
// limit, speed) and its place in the program (bar 59402, its menu, refused set-up while running).
#include <QMenu>

#include "TurnVerifyRig.h"
#include "verify/turning/ui/TurnVerifyCommands.h"

namespace {

using namespace turnrig;

struct TurnVerifyWindow : TurnVerifyRig {};

TEST_F(TurnVerifyWindow, EachSampleShowsTheProfileWorkedOutFromItsProgram) {
  Start();
  EXPECT_EQ(verifyFrame->objectName(), "59402");
  EXPECT_EQ(verifyFrame->windowTitle(), "Verify");
  for (const TurnSampleProfile& sample : TurnSampleProfiles()) {
    SCOPED_TRACE(sample.program);
    boxes.clear();
    ASSERT_TRUE(VerifySample(sample.program));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Normal Program Stop"}));
    EXPECT_GT(view->Playback().RecordsPlayed(), 0);
    CheckSample(sample);
  }
}

TEST_F(TurnVerifyWindow, KavlatheDrawsTheSameAndTheMillsKeepTheirOwnWindow) {
  Start(ProgramId::Kavlathe);
  ASSERT_TRUE(VerifySample("lathe-turn.nc"));
  CheckSample(TurnSampleProfiles()[0]);
  EXPECT_EQ(frame->findChild<CVerifyFrame*>(), nullptr);
}

// The turning sample with its feeds fifty times as fast (the same path in a fraction of the time), run on the
// simulated machine with "Verify While Running" (the Run Settings' check box): the window draws it as it goes,
// from where the machine stands, and leaves the same profile.
TEST_F(TurnVerifyWindow, AVerifyWhileRunningDrawsTheSame) {
  Start(ProgramId::Zorlathe, {{"Settings", "RapidFeed", "400"}, {"Settings", "MaxFeed", "400"}});
  std::ifstream in(kSamples / "lathe-turn.nc");
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  for (auto [from, to] : {std::pair{"F4\n", "F200\n"}, std::pair{"F5\n", "F250\n"}})
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, std::strlen(from), to);
  ASSERT_TRUE(Open("fast-turn.nc", text));
  MachineContext* context = app->Control()->Context();
  SetMachineFlags(context, kFlagVerifyWhileRunning, 1);
  ASSERT_TRUE(RunCommand(cmd::RunContinue));
  EXPECT_EQ(boxes.back(), "Normal Program Stop");
  EXPECT_FALSE(view->Playback().Hooked());
  CheckSample(TurnSampleProfiles()[0]);
  // The initial tool position of the settings is the window's own again.
  EXPECT_EQ(view->Playback().Player()->Settings().initToolPos, (ProfilePair{0.5, 1.5}));
}

TEST_F(TurnVerifyWindow, StopRedrawResetWhileHiddenAndTheMenu) {
  Start();
  ASSERT_TRUE(VerifySample("lathe-turn.nc"));
  TurnPlayback& playback = view->Playback();
  const long length = playback.Recorder()->GetLength();
  ASSERT_GT(length, 0);
  // Stop Redraw right after a replay was asked for: the playback stands at the recording's end.
  ASSERT_TRUE(frame->Commands().Execute(tcmd::Redraw));
  ASSERT_TRUE(PumpUntil([&playback] { return !playback.RestartQueued(); }));
  ASSERT_TRUE(frame->Commands().Execute(tcmd::StopRedraw));
  EXPECT_EQ(playback.ReplayPosition(), length);
  EXPECT_FALSE(playback.Replaying());

  // Reset while hidden: nothing yet; shown again, an empty recording and an uncut stock.
  verifyFrame->ShowBar(false);
  ASSERT_TRUE(frame->Commands().Execute(tcmd::Reset));
  EXPECT_EQ(playback.Recorder()->GetLength(), length);
  verifyFrame->ShowBar(true);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(playback.Recorder()->GetLength(), 0);
  const RadiusRuns whole = Profile(Shown()).RunsAbove(-0.75);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_NEAR(whole[0].second, 1.0, 0.03);

  // The right button's menu.
  QMenu* menu = verifyFrame->VerifyMenu();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"Set&up...", "Re&draw", "S&top Redraw", "&Reset", "&Hide"}));
}

TEST_F(TurnVerifyWindow, PanCentreZoomAndSpeed) {
  Start();
  TurnVerifySetup& s = view->Playback().Player()->Settings();
  const ProfilePair min = s.viewMin, max = s.viewMax;
  // Pan right by a tenth of the view's width, up by a tenth of its height.
  ASSERT_TRUE(frame->Commands().Execute(tcmd::PanRight));
  ASSERT_TRUE(frame->Commands().Execute(tcmd::PanUp));
  ASSERT_TRUE(Settled());
  EXPECT_NEAR(s.viewMin[0] - min[0], 0.1 * (max[0] - min[0]), 1e-9);
  EXPECT_NEAR(s.viewMin[1] - min[1], 0.1 * (max[1] - min[1]), 1e-9);
  // Center Stock: the stock's middle on the axis (origin -2, length 2.1) in the window's middle.
  ASSERT_TRUE(frame->Commands().Execute(tcmd::CenterStock));
  ASSERT_TRUE(Settled());
  EXPECT_NEAR((s.viewMin[0] + s.viewMax[0]) / 2, -2 + 2.1 / 2, 1e-9);
  EXPECT_NEAR((s.viewMin[1] + s.viewMax[1]) / 2, 0, 1e-9);
  // Zoom in shows less, zoom out more; at a window a thousandth wide it stops with its message.
  double before = 0, after = 0;
  view->Playback().Player()->Viewport()->GetSize(&before, nullptr);
  ASSERT_TRUE(frame->Commands().Execute(tcmd::ZoomIn));
  ASSERT_TRUE(Settled());
  view->Playback().Player()->Viewport()->GetSize(&after, nullptr);
  EXPECT_NEAR(after, before / 1.1, before * 1e-6);
  for (int i = 0; i < 200 && boxes.empty(); ++i) frame->Commands().Execute(tcmd::ZoomIn);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Maximum Zoom Reached"}));
  view->Playback().Player()->Viewport()->GetSize(&after, nullptr);
  EXPECT_GT(after, 0.001);
  EXPECT_LE(after * 0.9090909090909091, 0.001);
  ASSERT_TRUE(frame->Commands().Execute(tcmd::ZoomOut));
  // Faster up to 100, then no further; the speed goes with the settings at the window's close.
  frame->Commands().UpdateAll();
  EXPECT_FALSE(frame->Commands().State(tcmd::Faster).enabled);
  EXPECT_TRUE(frame->Commands().State(tcmd::Slower).enabled);
  ASSERT_TRUE(frame->Commands().Execute(tcmd::Slower));
  EXPECT_EQ(s.updateSpeed, 94);
  view->SyncSettings(true);
  EXPECT_EQ(rig->ReadProgramIni("Verify", "UpdateSpeed"), "94");
}

TEST_F(TurnVerifyWindow, SetupIsRefusedWhileAProgramRuns) {
  Start();
  int sheets = 0;
  CDlgTurnVerSetup::ShowModal() = [&sheets](CDlgTurnVerSetup&) {
    ++sheets;
    return int(QDialog::Rejected);
  };
  SetMachineFlags(app->Control()->Context(), kFlagRunning, 1);
  frame->Commands().UpdateAll();
  EXPECT_FALSE(frame->Commands().State(tcmd::Setup).enabled);
  EXPECT_EQ(view->Setup(), 0);
  SetMachineFlags(app->Control()->Context(), kFlagRunning, 0);
  EXPECT_EQ(sheets, 0);
  EXPECT_EQ(view->Setup(), 0);  // cancelled
  EXPECT_EQ(sheets, 1);
}

}  // namespace

// The lathes' verification as a new user meets it: Zorlathe and Kavlathe started on the build tree's installation
// at their first start, with nothing written by hand; the turning sample opened from the user's samples folder and
// verified (the question answered with its defaults). The verification window comes up clear of the floating
// operator panel and Machine Info of the lathe layout (not over Cycle Start), and shows the profile worked out by
// hand from the program in the stock a first start places. A plain run is drawn too, from a blank stock as it goes;
// the stock set in Verify Settings is the 3D cell's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "core/testing/RecordingOperator.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "tests/support/TurnPictureProfile.h"
#include "tests/support/TurnProfile.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/support/XDisplayApp.h"
#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/LatheScene.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"
#include "gfx/Clump.h"
#include "verify/turning/ui/CDlgTurnVerSetup.h"
#include "verify/turning/ui/CPropTurnStock.h"
#include "verify/turning/ui/CTurnVerifyFrame.h"
#include "verify/turning/ui/CTurnVerifyView.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("latheverify_tests"));

QRect FrameRect(const CDockFloat& bar) {
  return bar.FloatingFrame() ? bar.FloatingFrame()->frameGeometry() : QRect();
}

class LatheVerifyFirstStart : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
 protected:
  LatheVerifyFirstStart() : FirstStartFixture("latheverify") {}
};

TEST_P(LatheVerifyFirstStart, TheTurningSampleIsDrawnClearOfThePanel) {
  // Before the start: a first start's notice is answered like every other box.
  std::vector<std::string> boxes;
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam(), [&] {
    app_->Operator()->SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& box) {
      boxes.push_back(box.text);
      return DefaultAnswer(box);
    });
  }));
  SetOperator(app_->Operator());
  CMainFrame* frame = app_->MainFrame();
  frame->runStartAnswer = [](RunStartChoice&) { return true; };
  QCoreApplication::processEvents();

  const auto path = app_->DocumentsFolder() / "Samples" / "lathe-turn.nc";
  CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(path);
  ASSERT_NE(window, nullptr);
  frame->Client()->setActiveSubWindow(window);
  frame->Commands().UpdateAll();
  boxes.clear();
  ASSERT_TRUE(frame->Commands().Execute(cmd::Verify));
  auto* bar = dynamic_cast<CTurnVerifyFrame*>(frame->DockingBar(CMainFrame::Docking::Verify));
  ASSERT_NE(bar, nullptr);
  CTurnVerifyView* view = bar->View();
  ASSERT_NE(view, nullptr);
  TurnPlayback& playback = view->Playback();
  ASSERT_TRUE(PumpUntil(
      [&playback] {
        return !IsRunInProgress() && !DocumentInUse() && !playback.RestartQueued() && !playback.Replaying();
      },
      120000));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Normal Program Stop"}));

  // Where it came up: clear of the bottom row's floating bars.
  ASSERT_TRUE(bar->IsBarVisible());
  const QRect shown = bar->IsDocked() ? QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()) : FrameRect(*bar);
  for (CMainFrame::Docking which : {CMainFrame::Docking::Panel, CMainFrame::Docking::Info}) {
    const CDockFloat* other = frame->DockingBar(which);
    if (other && !other->IsDocked() && other->IsBarVisible()) {
      EXPECT_FALSE(shown.intersects(FrameRect(*other))) << "over bar " << static_cast<int>(which);
    }
  }

  // What it shows: the profile of the program, in the first start's stock.
  QCoreApplication::processEvents();
  const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const TurnProfile profile = TurnPictureProfile(picture, playback.Player()->Settings());
  double width = 0;
  playback.Player()->Viewport()->GetSize(&width, nullptr);
  const double tolerance = 3 * width / picture.width();
  for (const TurnSampleProfile& sample : TurnSampleProfiles()) {
    if (std::string(sample.program) != "lathe-turn.nc") continue;
    for (const TurnSampleCheck& check : sample.checks) {
      std::string text;
      EXPECT_TRUE(TurnProfile::Match(profile.Runs(check.z, -1), check.runs, tolerance, text))
          << "at Z" << check.z << ": " << text;
    }
  }
}

// A plain run after a Verify: the verification window, hidden meanwhile, shows again, starts its picture anew
// (the bar's stock whole where the Verify had turned it) and draws the run as it goes (the run is stopped once the
// turning shows).
TEST_P(LatheVerifyFirstStart, ARunAfterAVerifyIsDrawnFromABlankStockAsItGoes) {
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam()));
  SetOperator(app_->Operator());
  std::vector<std::string> boxes;
  app_->Operator()->SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& box) {
    boxes.push_back(box.text);
    return DefaultAnswer(box);
  });
  CMainFrame* frame = app_->MainFrame();
  frame->runStartAnswer = [](RunStartChoice&) { return true; };
  CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(app_->DocumentsFolder() / "Samples" / "lathe-turn.nc");
  ASSERT_NE(window, nullptr);
  frame->Client()->setActiveSubWindow(window);
  auto* bar = dynamic_cast<CTurnVerifyFrame*>(frame->DockingBar(CMainFrame::Docking::Verify));
  ASSERT_NE(bar, nullptr);
  CTurnVerifyView* view = bar->View();
  TurnPlayback& playback = view->Playback();
  auto settled = [&playback] {
    return !IsRunInProgress() && !DocumentInUse() && !playback.RestartQueued() && !playback.Replaying();
  };
  // The radius the picture shows at Z-0.75, where the sample turns the bar down to 0.8.
  auto shown = [view, &playback] {
    QCoreApplication::processEvents();
    const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TurnProfile profile(
        [&picture](int x, int y) {
          if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return ColourRef{0xFFFFFFFF};
          const QRgb p = picture.pixel(x, y);
          return static_cast<ColourRef>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
        },
        picture.width(), picture.height(), playback.Player()->Settings(), TurnColours::stock.load());
    const RadiusRuns runs = profile.Runs(-0.75, -1);
    return runs.empty() ? 0.0 : runs.front().second;
  };

  frame->Commands().UpdateAll();
  ASSERT_TRUE(frame->Commands().Execute(cmd::Verify));
  ASSERT_TRUE(PumpUntil(settled, 120000));
  EXPECT_NEAR(shown(), 0.8, 0.03);

  bar->ShowBar(false);
  QCoreApplication::processEvents();
  boxes.clear();
  frame->Commands().UpdateAll();
  ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
  EXPECT_TRUE(bar->IsBarVisible()) << "the run shows the window";
  // While the run goes: the picture started anew, the bar whole at first, and the moves drawn as they are made.
  double first = -1, later = 2;
  long recorded = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (!IsRunInProgress()) return true;
        const double now = shown();
        if (first < 0) first = now;
        later = now;
        recorded = playback.Recorder()->GetLength();
        return now < 0.95 && recorded > 0;
      },
      120000));
  EXPECT_NEAR(first, 1.0, 0.03) << "the picture starts from a blank stock";
  EXPECT_TRUE(IsRunInProgress()) << "the turning was drawn before the run ended";
  EXPECT_LT(later, 0.95);
  frame->Commands().UpdateAll();
  ASSERT_TRUE(frame->Commands().Execute(cmd::Stop));
  ASSERT_TRUE(PumpUntil(settled, 60000));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Operator Requested Stop"}));
}

// The stock set in Verify Settings is the 3D cell's: a bar made 3 inches long and 1.5 across there is, on OK, the
// ring stock of that length and diameter in the chuck, starting where the bar of the first start started.
TEST_P(LatheVerifyFirstStart, TheStockOfVerifySettingsIsTheCellsStock) {
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam()));
  SetOperator(app_->Operator());
  CMainFrame* frame = app_->MainFrame();
  auto* bar = dynamic_cast<CTurnVerifyFrame*>(frame->DockingBar(CMainFrame::Docking::Verify));
  ASSERT_NE(bar, nullptr);
  auto stock = [] {
    CCNC3DFrame* cell = CellWindowFrame();
    LatheScene* lathe = cell ? cell->Doc().Lathe() : nullptr;
    gfx::Clump* machine = lathe ? lathe->Machine() : nullptr;
    return machine ? machine->findTagged(400) : nullptr;
  };
  // The rings' extent along the spindle and their diameter, in inches.
  struct Extent {
    int rings = 0;
    double from = 0, to = 0, diameter = 0;
  };
  auto extent = [&stock] {
    Extent e;
    gfx::Clump* s = stock();
    if (!s) return e;
    e.rings = s->childCount();
    e.from = 1e9;
    e.to = -1e9;
    for (int k = 0; k < e.rings; ++k)
      if (gfx::Clump* ring = s->findTagged(401 + k)) {
        const gfx::Box b = ring->worldBounds();
        e.from = std::min(e.from, double(b.min.x) / 0.0254);
        e.to = std::max(e.to, double(b.max.x) / 0.0254);
        e.diameter = (b.max.y - b.min.y) / 0.0254;
      }
    return e;
  };
  const Extent before = extent();
  ASSERT_GT(before.rings, 100);
  EXPECT_NEAR(before.to - before.from, 2.1, 0.001);
  EXPECT_NEAR(before.diameter, 2.0, 0.001);

  CDlgTurnVerSetup::ShowModal() = [](CDlgTurnVerSetup& sheet) {
    sheet.show();
    sheet.SetActivePage(1);
    QCoreApplication::processEvents();
    auto field = [&sheet](int id) { return sheet.StockPage()->findChild<QLineEdit*>(QString::number(id)); };
    // Shorter and thinner: a longer bar would reach the tool where a first start leaves it, and the cell's next
    // position would rightly end in an impact.
    field(CPropTurnStock::kStockLength)->setText("1.5");
    field(CPropTurnStock::kStockDiameter)->setText("1.5");
    sheet.accept();
    return sheet.result();
  };
  frame->Commands().UpdateAll();
  EXPECT_TRUE(frame->Commands().Execute(cmd::VerifySettings));
  CDlgTurnVerSetup::ShowModal() = [](CDlgTurnVerSetup& sheet) { return sheet.exec(); };
  QCoreApplication::processEvents();
  const Extent after = extent();
  EXPECT_EQ(after.rings, 75);
  EXPECT_NEAR(after.from, before.from, 0.001) << "held in the chuck as before";
  EXPECT_NEAR(after.to - after.from, 1.5, 0.001);
  EXPECT_NEAR(after.diameter, 1.5, 0.001);
}

INSTANTIATE_TEST_SUITE_P(BothLathes, LatheVerifyFirstStart,
                         ::testing::Values(ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return info.param == ProgramId::Zorlathe ? "zorlathe" : "kavlathe"; });

}  // namespace

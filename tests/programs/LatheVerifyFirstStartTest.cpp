// The lathes' verification as a new user meets it: Zorlathe and Kavlathe started on the build tree's installation
// at their first start, with nothing written by hand; the turning sample opened from the user's samples folder and
// verified (the question answered with its defaults). The verification window comes up clear of the floating
// operator panel and Machine Info of the lathe layout (not over Cycle Start), and shows the profile worked out by
// hand from the program in the stock a first start places.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QScreen>
#include <QThread>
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
#include "tests/support/TurnProfile.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/support/XDisplayApp.h"
#include "verify/ui/CTurnVerifyFrame.h"
#include "verify/ui/CTurnVerifyView.h"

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
  const TurnProfile profile(
      [&picture](int x, int y) {
        if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return ColourRef{0xFFFFFFFF};
        const QRgb p = picture.pixel(x, y);
        return static_cast<ColourRef>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
      },
      picture.width(), picture.height(), playback.Player()->Settings(), TurnColours::stock.load());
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

INSTANTIATE_TEST_SUITE_P(BothLathes, LatheVerifyFirstStart,
                         ::testing::Values(ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return info.param == ProgramId::Zorlathe ? "zorlathe" : "kavlathe"; });

}  // namespace

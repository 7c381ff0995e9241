// Zorlathe as a new user sees it, with the lathe samples' machine: the verification window after the turning
// sample was verified (its button bar with a picture and a tip for every command, the turned profile), its
// "Verify" menu, and the three pages of "Verify Settings". No text is cut short. With WKAV_SCREENSHOTS naming a
// folder each is written there as a PNG.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>

#include "core/run/RunControl.h"
#include "shell/app/CMainFrame.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/CDlgRunStart.h"
#include "tests/support/EventPump.h"
#include "tests/support/ShellRig.h"
#include "tests/support/TextFit.h"
#include "tests/support/XDisplayApp.h"
#include "verify/install/InstallVerifyWindow.h"
#include "verify/turning/ui/CDlgTurnVerSetup.h"
#include "verify/turning/ui/CTurnVerifyFrame.h"
#include "verify/turning/ui/CTurnVerifyView.h"
#include "verify/turning/ui/CTurnVerifyViewParent.h"
#include "verify/turning/ui/TurnVerifyCommands.h"

namespace {

namespace fs = std::filesystem;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("turnverifylook_tests"));

// A widget, or the whole screen (null).
void Shoot(const QString& name, QWidget* widget) {
  const char* folder = std::getenv("WKAV_SCREENSHOTS");
  if (!folder) return;
  QDir().mkpath(folder);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  const QPixmap picture = widget ? widget->grab() : QGuiApplication::primaryScreen()->grabWindow(0);
  picture.save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

void ExpectFits(const QWidget* window) {
  std::vector<std::string> problems;
  CheckWindow(window, problems);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Bounded by time, not by passes: a pass with no event waiting returns at once.
bool Pump(const std::function<bool()>& condition) { return PumpEventsUntil(condition, 60000); }

TEST(TurnVerifyLook, TheWindowItsMenuAndTheSettingsSheet) {
  ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
  InstallVerifyWindow();
  ShellRig rig(ProgramId::Zorlathe, 1);
  const fs::path samples = fs::path(WKAV_SOURCE_DIR) / "resources/samples";
  // The stock is the one a first start places; only the drawing's speed is set, so that the picture is whole.
  rig.WriteProgramIni("Verify", "UpdateSpeed", "100");
  std::unique_ptr<CWKAV32App> app = rig.Started();
  ASSERT_NE(app, nullptr);
  SetOperator(app->Operator());
  std::vector<std::string> boxes;
  app->Operator()->SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& box) {
    boxes.push_back(box.text);
    return DefaultAnswer(box);
  });
  CMainFrame* frame = app->MainFrame();
  frame->runStartAnswer = [](RunStartChoice& choice) {
    choice.startLine = 1;
    return true;
  };
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  frame->setGeometry(screen);
  frame->show();
  auto* bar = frame->findChild<CTurnVerifyFrame*>();
  ASSERT_NE(bar, nullptr);
  CTurnVerifyView* view = bar->View();
  fs::copy_file(samples / "lathe-turn.nc", rig.root / "lathe-turn.nc");
  ASSERT_TRUE(frame->OpenDocumentFile(rig.root / "lathe-turn.nc"));
  ASSERT_TRUE(frame->Commands().Execute(cmd::Verify));
  TurnPlayback& playback = view->Playback();
  ASSERT_TRUE(Pump([&playback] {
    return !IsRunInProgress() && !DocumentInUse() && !playback.RestartQueued() && !playback.Replaying();
  }));

  // The window where the program puts it, then floating at a size that shows the part well.
  Shoot(QString("zorlathe-verify-%1x%2").arg(screen.width()).arg(screen.height()), nullptr);
  bar->PlaceFloating(QRect(screen.left() + 60, screen.top() + 80, 640, 460), true);
  ASSERT_TRUE(Pump([&playback] { return !playback.RestartQueued() && !playback.Replaying(); }));
  QWidget* window = bar->ViewParent();
  ExpectFits(window);
  // Every command of the button bar has its picture, its tip and its prompt, and none is cut off.
  QToolBar* buttons = bar->ViewParent()->ButtonBar();
  ASSERT_NE(buttons, nullptr);
  int commands = 0;
  for (QAction* action : buttons->actions()) {
    if (action->isSeparator()) continue;
    ++commands;
    EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    EXPECT_FALSE(action->toolTip().isEmpty()) << action->data().toInt();
    EXPECT_FALSE(action->statusTip().isEmpty()) << action->toolTip().toStdString();
    QWidget* button = buttons->widgetForAction(action);
    EXPECT_TRUE(button && button->isVisible()) << action->toolTip().toStdString() << " is not on the bar";
  }
  EXPECT_EQ(commands, 13);
  Shoot("turn-verify-window", bar->FloatingFrame() ? static_cast<QWidget*>(bar->FloatingFrame()) : window);

  // The "Verify" menu of the right button.
  QMenu* menu = bar->VerifyMenu();
  menu->popup(view->mapToGlobal(QPoint(40, 40)));
  QCoreApplication::processEvents();
  ExpectFits(menu);
  Shoot("turn-verify-menu", menu);
  menu->hide();

  // The three pages of the settings sheet, each as it first shows.
  CDlgTurnVerSetup::ShowModal() = [](CDlgTurnVerSetup& sheet) {
    sheet.show();
    const char* names[] = {"dialog-turn-verify-view", "dialog-turn-verify-stock", "dialog-turn-verify-options"};
    for (int page = 0; page < 3; ++page) {
      sheet.SetActivePage(page);
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      ExpectFits(&sheet);
      Shoot(names[page], &sheet);
    }
    return int(QDialog::Rejected);
  };
  EXPECT_EQ(view->Setup(), 0);
  CDlgTurnVerSetup::ShowModal() = [](CDlgTurnVerSetup& sheet) { return sheet.exec(); };
  EXPECT_EQ(boxes, (std::vector<std::string>{"Normal Program Stop"}));
  app->ExitInstance();
  SetOperator(&rig.op);
}

}  // namespace

// The lathes' "Verify Settings" sheet from the window: Cancel puts every colour back; changed colours alone, or
// an initial tool position alone, ask for a redraw; the origin fields show the machine's 0,0 from the stock's
// left centre; "All" fits the stock; a drag in the preview pans and Esc puts the view back; OK writes "Verify".
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "TurnVerifyRig.h"
#include "verify/turning/ui/CPropTurnStock.h"
#include "verify/turning/ui/CPropTurnVerDisp.h"
#include "verify/turning/ui/CPropTurnVerTool.h"
#include "verify/turning/ui/TurnPreviewButton.h"

namespace {

using namespace turnrig;

struct TurnVerifySheet : TurnVerifyRig {
  // Runs the sheet (from the window's Setup) with the test's hands on it; the sheet's result.
  int Sheet(std::function<int(CDlgTurnVerSetup&)> hands) {
    CDlgTurnVerSetup::ShowModal() = [hands](CDlgTurnVerSetup& sheet) {
      sheet.show();
      QCoreApplication::processEvents();
      return hands(sheet);
    };
    return view->Setup();
  }
};

int Ok(CDlgTurnVerSetup& sheet) {
  sheet.accept();
  return sheet.result();
}

TEST_F(TurnVerifySheet, CancelPutsTheColoursBackAndColoursAloneAskForARedraw) {
  Start();
  EXPECT_EQ(Sheet([](CDlgTurnVerSetup& sheet) {
              sheet.ViewPage()->OnColour(CPropTurnVerDisp::kBackground, 0x000000);
              sheet.ViewPage()->OnColour(CPropTurnVerDisp::kStock, 0x00FF00);
              sheet.ViewPage()->OnColour(CPropTurnVerDisp::kTool, 0x0000FF);
              EXPECT_EQ(TurnColours::stock.load(), 0x00FF00u);
              return int(QDialog::Rejected);
            }),
            0);
  EXPECT_EQ(TurnColours::background.load(), TurnColours::kBackground);
  EXPECT_EQ(TurnColours::stock.load(), TurnColours::kStock);
  EXPECT_EQ(TurnColours::tool.load(), TurnColours::kTool);

  bool redraw = false;
  EXPECT_EQ(Sheet([&redraw](CDlgTurnVerSetup& sheet) {
              sheet.ViewPage()->OnColour(CPropTurnVerDisp::kStock, 0x00C000);
              const int r = Ok(sheet);
              redraw = sheet.NeedsRedraw();
              return r;
            }),
            1);
  EXPECT_TRUE(redraw);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(rig->ReadProgramIni("Verify", "StockColor"), std::to_string(0x00C000));
  // The window shows the stock in the new colour (a green, the same in either byte order).
  const QImage shown = Shown();
  const PixelPoint inStock = view->Playback().Player()->WorldToPixel({-1, 0.5});
  EXPECT_EQ(shown.pixel(inStock.x, inStock.y) & 0xFFFFFF, 0x00C000u);
  TurnColours::stock = TurnColours::kStock;
}

// The sheet's speed slider is not connected: it shows the window's speed and changes nothing.
TEST_F(TurnVerifySheet, TheSpeedIsTheWindowsOwn) {
  Start();
  const int speed = view->Playback().Player()->Settings().updateSpeed;
  bool redraw = true;
  EXPECT_EQ(Sheet([&redraw, speed](CDlgTurnVerSetup& sheet) {
              auto* slider = sheet.ViewPage()->findChild<QSlider*>(QString::number(CPropTurnVerDisp::kSpeed));
              EXPECT_NE(slider, nullptr);
              if (!slider) return int(QDialog::Rejected);
              EXPECT_EQ(slider->value(), speed);
              EXPECT_FALSE(slider->isEnabled());
              slider->setValue(speed > 50 ? 10 : 90);
              const int r = Ok(sheet);
              redraw = sheet.NeedsRedraw();
              return r;
            }),
            1);
  EXPECT_FALSE(redraw);
  EXPECT_EQ(view->Playback().Player()->Settings().updateSpeed, speed);
}

TEST_F(TurnVerifySheet, TheStockPageShowsTheOriginNegatedAndTheToolPositionAsksForARedraw) {
  Start();
  bool needsRedraw = false;
  EXPECT_EQ(Sheet([&needsRedraw](CDlgTurnVerSetup& sheet) {
              EXPECT_TRUE(sheet.SetActivePage(1));
              QCoreApplication::processEvents();
              CPropTurnStock* stock = sheet.StockPage();
              auto field = [stock](int id) { return stock->findChild<QLineEdit*>(QString::number(id)); };
              EXPECT_EQ(field(CPropTurnStock::kOriginZ)->text(), "2");
              EXPECT_EQ(field(CPropTurnStock::kStockLength)->text(), "2.1");
              EXPECT_EQ(field(CPropTurnStock::kStartX)->text(), "1.5");
              field(CPropTurnStock::kStartX)->setText("1.25");
              const int r = Ok(sheet);
              needsRedraw = sheet.NeedsRedraw();
              return r;
            }),
            1);
  EXPECT_TRUE(needsRedraw);
  EXPECT_EQ(view->Playback().Player()->Settings().initToolPos, (ProfilePair{0.5, 1.25}));
  EXPECT_EQ(rig->ReadProgramIni("Verify", "InitToolPos"), "0.5,1.25");
  // A length beyond 12 inches keeps the sheet open with the edit field's message.
  EXPECT_EQ(Sheet([](CDlgTurnVerSetup& sheet) {
              sheet.SetActivePage(1);
              QCoreApplication::processEvents();
              sheet.StockPage()->findChild<QLineEdit*>(QString::number(CPropTurnStock::kStockLength))->setText("13");
              sheet.accept();
              EXPECT_TRUE(sheet.isVisible());
              return int(QDialog::Rejected);
            }),
            0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("Please enter a number between"), std::string::npos) << boxes.back();
  EXPECT_EQ(view->Playback().Player()->Settings().stockDim, (ProfilePair{2.1, 2}));
}

TEST_F(TurnVerifySheet, AllFitsTheStockAndADragPansUntilEscPutsItBack) {
  Start();
  EXPECT_EQ(Sheet([](CDlgTurnVerSetup& sheet) {
              QCoreApplication::processEvents();
              CTurnSolidPlayer* player = sheet.ViewPage()->Player();
              sheet.ViewPage()->ShowAll();
              // The stock box (Z -2 .. 0.1, X -1 .. 1) on the preview, then a tenth larger.
              const TurnVerifySetup& s = player->Settings();
              EXPECT_LE(s.viewMin[0], -2.0);
              EXPECT_GE(s.viewMax[0], 0.1);
              EXPECT_LE(s.viewMin[1], -1.0);
              EXPECT_GE(s.viewMax[1], 1.0);
              const double width = s.viewMax[0] - s.viewMin[0], height = s.viewMax[1] - s.viewMin[1];
              EXPECT_TRUE(std::fabs(width - 2.1 * 1.1) < 0.05 || std::fabs(height - 2.0 * 1.1) < 0.05)
                  << width << " x " << height;
              sheet.ViewPage()->SetModified(false);

              // A drag pans with the mouse; Esc puts the view and the page's state back.
              lathe::CVerPreviewButton* preview = sheet.ViewPage()->Preview();
              const ProfilePair min = s.viewMin;
              QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(50, 50));
              QTest::mouseMove(preview, QPoint(80, 50));
              QMouseEvent move(QEvent::MouseMove, QPointF(80, 50), QPointF(80, 50), Qt::NoButton, Qt::LeftButton,
                               Qt::NoModifier);
              QCoreApplication::sendEvent(preview, &move);
              EXPECT_LT(s.viewMin[0], min[0]) << "the picture follows the mouse to the right";
              EXPECT_TRUE(sheet.ViewPage()->IsModified());
              QTest::keyClick(preview, Qt::Key_Escape);
              EXPECT_EQ(s.viewMin, min);
              EXPECT_FALSE(sheet.ViewPage()->IsModified());
              return int(QDialog::Rejected);
            }),
            0);
}

TEST_F(TurnVerifySheet, TheOptionsPutTheToolAboveTheStock) {
  Start();
  EXPECT_EQ(Sheet([](CDlgTurnVerSetup& sheet) {
              sheet.SetActivePage(2);
              QCoreApplication::processEvents();
              sheet.OptionsPage()->findChild<QRadioButton*>(QString::number(CPropTurnVerTool::kAbove))->click();
              return Ok(sheet);
            }),
            1);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(rig->ReadProgramIni("Verify", "ToolAboveStock"), "1");
  // The tool at its initial position (X 1.5) now stands above the axis.
  CTurnSolidPlayer* player = view->Playback().Player();
  EXPECT_LT(player->ToolPixel().y, player->AxisPixel().y);
}

}  // namespace

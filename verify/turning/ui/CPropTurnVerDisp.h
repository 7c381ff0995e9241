#pragma once
// CPropTurnVerDisp: the "View" page of the lathes' "Verify Settings" sheet: the three colours (background, stock,
// tool) in colour wells, the zoom buttons (+, -, All), the arrows that move the view a tenth of its size, "O"
// that centres it on the stock, and the drawing speed as the window has it (set there: the slider is not
// connected).

#include "verify/turning/ui/CPropTurnVerifyBase.h"

class QSlider;
class TurnColourWell;

class CPropTurnVerDisp : public CPropTurnVerifyBase {
  Q_OBJECT
 public:
  enum Control : int {
    kBackground = 1108, kStock = 1109, kTool = 1110,
    kZoomIn = 1117, kZoomOut = 1118, kAll = 1119,
    kUp = 1120, kLeft = 1121, kRight = 1122, kDown = 1123, kCentre = 1124,
    kSpeed = 1107,
  };

  explicit CPropTurnVerDisp(CTurnSolidPlayer* player, QWidget* parent = nullptr);

  // The well's message: the colour of the well's kind becomes the players' colour.
  void OnColour(int id, ColourRef colour);
  void ZoomBy(double factor);
  void ShowAll();
  // By a tenth of the view: z across (+1 right), x up (+1 up).
  void Move(int z, int x);
  void CentreOnStock();

 protected:
  bool DoDataExchange(bool save) override;

 private:
  TurnColourWell* wells_[3] = {nullptr, nullptr, nullptr};
  QSlider* speed_ = nullptr;
};

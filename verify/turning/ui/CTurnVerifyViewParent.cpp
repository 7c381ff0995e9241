/*
 * Supplies the shared button-bar parent with this window's command list, texts, pictures and view,
 * and leaves the building to CreateWithButtons.
 */
#include "verify/turning/ui/CTurnVerifyViewParent.h"

#include "verify/turning/ui/CTurnVerifyView.h"
#include "verify/turning/ui/TurnVerifyCommands.h"

const std::vector<int>& CTurnVerifyViewParent::ButtonIds() {
  // Thirteen commands and four separators, in the order shown; a command added here also widens
  // the bar, which the 16-pixel pictures in CreateWindow are chosen to fit.
  static const std::vector<int> ids = {tcmd::Redraw,   tcmd::StopRedraw, 0,          tcmd::Faster,      tcmd::Slower,
                                       0,              tcmd::ZoomIn,     tcmd::ZoomOut, tcmd::PanLeft,  tcmd::PanUp,
                                       tcmd::PanDown,  tcmd::PanRight,   0,          tcmd::CenterStock, 0,
                                       tcmd::Setup,    tcmd::Reset};
  return ids;
}

CTurnVerifyViewParent::CTurnVerifyViewParent(VerifyEnvironment environment, CommandTable& commands, QWidget* parent)
    : VerifyViewBarParent(std::move(environment), commands, parent) {}

// Null while there is no client or when it is of another type, so callers must check.
CTurnVerifyView* CTurnVerifyViewParent::View() const { return qobject_cast<CTurnVerifyView*>(Client()); }

QWidget* CTurnVerifyViewParent::CreateClient(const QRect& rect) { return CreatedView<CTurnVerifyView>(rect); }

bool CTurnVerifyViewParent::CreateWindow() {
  // Thirteen commands: at 16 pixels they fit the width the window gets docked beside the position display.
  return CreateWithButtons(ButtonIds(), TurnVerifyCommandText, TurnVerifyCommandPicture, 16);
}

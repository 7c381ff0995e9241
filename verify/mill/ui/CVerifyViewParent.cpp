/*
 * Builds the inside of the verification window on a base class that does the common work.
 * CreateWindow hands that base the button list and the function giving each button its text, and
 * CreateClient supplies the view that View later finds again as the client.
 */
#include "verify/mill/ui/CVerifyViewParent.h"

#include "verify/mill/ui/CVerifyView.h"
#include "verify/mill/ui/VerifyCommands.h"

const std::vector<int>& CVerifyViewParent::ButtonIds() {
  static const std::vector<int> ids = {vcmd::Solid,    vcmd::Centerline, 0,          vcmd::Faster,     vcmd::Slower,
                                       0,              vcmd::ZoomIn,     vcmd::ZoomOut, vcmd::RotateCw, vcmd::TiltUp,
                                       vcmd::TiltDown, vcmd::RotateCcw,  0,          vcmd::Settings,   0,
                                       vcmd::Redraw,   vcmd::StopRedraw, vcmd::Reset};
  return ids;
}

CVerifyViewParent::CVerifyViewParent(VerifyEnvironment environment, CommandTable& commands, QWidget* parent)
    : VerifyViewBarParent(std::move(environment), commands, parent) {}

// The cast gives null when there is no client or it is another kind of widget, so callers check
// the result.
CVerifyView* CVerifyViewParent::View() const { return qobject_cast<CVerifyView*>(Client()); }

QWidget* CVerifyViewParent::CreateClient(const QRect& rect) { return CreatedView<CVerifyView>(rect); }

bool CVerifyViewParent::CreateWindow() {
  return CreateWithButtons(ButtonIds(), VerifyCommandText, nullptr, 20);
}

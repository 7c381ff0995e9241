#pragma once
// The stock set-up's dialogs in turn: "Graphic"/"ViseType" picks the first (the clamps for 0, the vise dialog
// for a vise); a dialog that ends with kChangeType hands over to the other with the type chosen in it, until one
// ends with OK or Cancel. Without the small clamps' dialog, the clamps end the turns (with a trace line).
#include "cellview/setup/StockSetupEnvironment.h"

#include <functional>

class QDialog;
class QWidget;

// True when the last dialog ended with OK.
bool RunStockSetupDialogs(const StockSetupEnvironment& environment, QWidget* parent);

// How the set-up dialogs (these and the 3D verifier's) are shown: exec() unless a test puts its own in.
std::function<int(QDialog&)>& SetupDialogShowModal();

#pragma once
// The verification set-up (command 32816, from the Program menu, the window's
// button bar and menu, the run-start dialog and a double click in the window):
// nothing while a program runs or verifies; otherwise the set-up sheet on the
// three settings sections of the program INI. OK writes them and gives the
// window (when there is one) the new settings, replaying the recording when
// the sheet asks for it; Cancel changes nothing.

#include "verify/ui/VerifyEnvironment.h"

class CVerifyView;
class QWidget;

// 1 after OK, 0 otherwise.
int RunVerifySetup(CVerifyView* view, const VerifyEnvironment& environment, QWidget* parent);

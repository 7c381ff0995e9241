#include "verify/install/InstallVerifyWindow.h"

#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "verify/mill/ui/CVerifyFrame.h"
#include "verify/turning/ui/CTurnVerifyFrame.h"

void InstallVerifyWindow() {
  CMainFrame::SetVerifyFrameFactory([](CMainFrame& frame) {
    CWKAV32App* app = CWKAV32App::Instance();
    if (!app) return true;
    // The lathes draw the turned profile in a window of their own.
    if (app->Build().lathe) return CTurnVerifyFrame::Create(frame) != nullptr;
    return CVerifyFrame::Create(frame) != nullptr;
  });
}

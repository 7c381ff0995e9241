/*
 * Runs the set-up sheet as a round trip through the program INI. The view's settings are written
 * there first, the sheet's copies are read from it, and OK writes them back before the view is
 * told to apply them. The sheet never touches the view's settings directly.
 */
#include "verify/mill/ui/RunVerifySetup.h"

#include "core/context/MachineContext.h"
#include "platform/Profile.h"
#include "verify/mill/ui/CDlgVerSetup.h"
#include "verify/mill/ui/CVerifyView.h"

namespace {

// The page shown last when the sheet was closed with OK.
int g_lastPage = 0;

}  // namespace

int RunVerifySetup(CVerifyView* view, const VerifyEnvironment& environment, QWidget* parent) {
  MachineContext* context = GetMachineContext();
  if (context && (context->flags.load() & kFlagRunning)) return 0;
  if (view) {
    view->SetPauseFlag(true);
    view->ResetDataReady();
    // Must come before the sheet reads the INI, or the sheet would show stored values older than
    // the window's.
    view->SyncSettings(true);
  }
  CDlgVerSetup sheet(environment.programIni, environment.edition, parent);
  {
    const plat::Profile ini(environment.programIni);
    sheet.SettingsCopy().Read(ini);
    sheet.CLineCopy().Read(ini);
    sheet.SolidCopy().Read(ini);
  }
  if (sheet.DoModal(g_lastPage) == QDialog::Rejected) {
    if (view) view->SignalDataReady();
    return 0;
  }
  g_lastPage = sheet.ActivePage();
  {
    plat::Profile ini(environment.programIni);
    sheet.SettingsCopy().Write(ini);
    sheet.CLineCopy().Write(ini);
    sheet.SolidCopy().Write(ini);
  }
  // Without a window the written INI is the whole result, and it still counts as OK.
  if (!view) return 1;
  view->ApplySetup(sheet.SettingsCopy().playerType, sheet.ReplayNeeded());
  return 1;
}

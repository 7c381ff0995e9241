/*
 * Runs the set-up dialogs one after another until one ends with something other than a change of
 * type. The fixture type is read from the settings once; after that it passes in memory from the
 * dialog just ended to the choice of the next.
 */
#include "cellview/setup/StockSetupDialogs.h"

#include "cellview/setup/CDlgSetupClamps.h"
#include "cellview/setup/CDlgSetupRouterClamps.h"
#include "cellview/setup/CDlgSetupSmallClamps.h"
#include "cellview/setup/CDlgSetupVise.h"
#include "cellview/setup/StockSetupSettings.h"

#include "platform/Trace.h"

// The reference is to one static function object, so a replacement assigned through it stays in
// force for later dialogs until another is assigned.
std::function<int(QDialog&)>& SetupDialogShowModal()
{
    static std::function<int(QDialog&)> show = [](QDialog& dialog) { return dialog.exec(); };
    return show;
}

bool RunStockSetupDialogs(const StockSetupEnvironment& environment, QWidget* parent)
{
    int type = stocksetup::ReadViseType(environment.programIni);
    for (;;) {
        // Type 1 is a clamp type for the router but a vise for the mills. A Kavmill dialog that
        // ends with type 2 chosen makes this false on the next turn, and the vise dialog opens
        // with type 2.
        const bool clampDialog = environment.family == visesetup::ViseFamily::Router ? type == 0 || type == 1 : type == 0;
        if (clampDialog && environment.family == visesetup::ViseFamily::Kavmill) {
            CDlgSetupClamps dialog(environment, parent);
            const int result = SetupDialogShowModal()(dialog);
            if (result != CDlgSetupClamps::kChangeType) return result == QDialog::Accepted;
            type = dialog.viseType;
            continue;
        }
        if (clampDialog && environment.family == visesetup::ViseFamily::Router) {
            CDlgSetupRouterClamps dialog(environment, type, parent);
            const int result = SetupDialogShowModal()(dialog);
            if (result != CDlgSetupRouterClamps::kChangeType) return result == QDialog::Accepted;
            type = dialog.viseType;
            continue;
        }
        // Stands after the Kavmill and router branches, so smallClamps has no effect on those two.
        // The caller gets false, the same as for Cancel.
        if (clampDialog && !environment.smallClamps) {
            plat::trace("this program's step clamps are set up by a dialog of its own, which is not built here");
            return false;
        }
        if (clampDialog) {
            CDlgSetupSmallClamps dialog(environment, parent);
            const int result = SetupDialogShowModal()(dialog);
            if (result != CDlgSetupSmallClamps::kChangeType) return result == QDialog::Accepted;
            type = dialog.viseType;
        } else {
            CDlgSetupVise dialog(environment, type, parent);
            const int result = SetupDialogShowModal()(dialog);
            if (result != CDlgSetupVise::kChangeType) return result == QDialog::Accepted;
            // Has to be taken here, while the dialog still exists; the loop then goes round with
            // the new type.
            type = dialog.ViseType();
        }
    }
}

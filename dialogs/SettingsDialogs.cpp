/*
 * Connects the frame's settings commands to their dialogs and supplies the texts they use.
 * Registration stores the strings and hands the installer to the frame's extensions; the installer
 * then gives each command a handler and an enabling rule. Handlers fetch the machine context when
 * the command is used, so they follow the control the application has at that moment.
 */
#include "dialogs/SettingsDialogs.h"

#include <algorithm>

#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "dialogs/CDlgGoto.h"
#include "dialogs/CDlgOffsets.h"
#include "dialogs/CDlgSetupCS.h"
#include "dialogs/CDlgSoftLimits.h"
#include "dialogs/CDlgSpindle.h"
#include "dialogs/CDlgZeroposAdv.h"
#include "platform/StringTable.h"
#include "shell/CMainFrame.h"
#include "shell/CWKAV32App.h"
#include "shell/CommandIds.h"
#include "shell/FrameExtensions.h"

namespace {

MachineContext* AppContext(CWKAV32App& app)
{
    return app.Control() ? app.Control()->Context() : nullptr;
}

// The user systems (rows 1 .. count of the machine's table) and the G92 offset go to the dialog; the system it
// leaves active becomes current (its last row, the work system, is the machine's system 0).
void SetupCoordSystems(CWKAV32App& app, CMainFrame* frame)
{
    MachineContext* context = AppContext(app);
    if (!context) return;
    // Row 0 is not a user system, so at most size - 1 rows can be offered. A count of 12 with 10
    // rows gives 9; an empty table gives -1, which is raised to 0.
    const int count = std::max(0, std::min<int>(context->coordSystemCount,
                                                static_cast<int>(context->coordSystems.size()) - 1));
    CDlgSetupCS dialog(context, frame);
    for (int row = 1; row <= count; ++row) dialog.table.push_back(context->coordSystems[static_cast<std::size_t>(row)]);
    dialog.table.push_back(context->g92Offset);
    const int current = context->currentCoordSystem.load();
    // Dialog rows start at 0 while user systems start at 1. With 9 user systems, system 3 is row
    // 2, and system 0 or an out-of-range value selects row 9.
    dialog.active = current >= 1 && current <= count ? current - 1 : count;
    const int result = dialog.Run();
    if (result == CDlgSetupCS::kCancel) return;
    // The edited rows go back before SelectCoordSystem, so the selection finds the new values in
    // the table.
    for (int row = 1; row <= count; ++row)
        context->coordSystems[static_cast<std::size_t>(row)] = dialog.table[static_cast<std::size_t>(row - 1)];
    context->g92Offset = dialog.table[static_cast<std::size_t>(count)];
    app.Control()->SelectCoordSystem(dialog.active >= count ? 0 : dialog.active + 1);
    // Runs last because activeOffset should be read after the new system was selected.
    if (result == CDlgSetupCS::kGoToOffset) CDlgGoto::RunDialog(context, context->activeOffset.data(), frame);
}

void RegisterSettingsStrings()
{
    // In the command entries the text before the line break is the description and the text after
    // it the short name.
    plat::StringTable::global().addDefaults({
        {2001, "%s - User CS %d"},
        {2002, "Work CS"},
        {32828, "Set the tool length offsets of the registers\nOffsets"},
        {32790, "Set up the coordinate systems and choose the active one\nCoordinate Systems"},
        {32829, "Set the spindle's speed, switch it on or off, lock it or reverse it\nSpindle"},
        {32857, "Set the soft limits of the axes and switch them on or off\nSoft Limits"},
        {33020, "Set the work zero of one axis where the tool touches the stock\nSet Axis To Zero"},
        {2144, "The machine position currently exceeds one or more Soft Limits.\nSoft Limits cannot be enabled "
               "until you are within the Soft Limits."},
    });
}

}  // namespace

void RegisterSettingsDialogs()
{
    RegisterSettingsStrings();
    RegisterFrameExtension(InstallSettingsDialogs);
}

void InstallSettingsDialogs(CWKAV32App& app)
{
    CMainFrame* frame = app.MainFrame();
    if (!frame) return;
    CommandTarget& target = frame->FrameTarget();
    // Builds one enabling rule per command; the id is copied into it because the rule runs long
    // after this call.
    const auto idle = [frame](int id) { return [frame, id](CommandUi& ui) { ui.enabled = frame->IdleRule(id); }; };

    target.On(cmd::Offsets, [&app, frame] { CDlgOffsets::RunDialog(AppContext(app), frame); }, idle(cmd::Offsets));
    target.On(cmd::Spindle, [&app, frame] { CDlgSpindle::RunDialog(AppContext(app), frame); }, idle(cmd::Spindle));
    target.On(cmd::SoftLimits, [&app, frame] { CDlgSoftLimits::RunDialog(AppContext(app), frame); },
              idle(cmd::SoftLimits));
    // Lathe builds get neither of these two commands here.
    if (!app.Build().lathe) {
        target.On(cmd::CoordSetup, [&app, frame] { SetupCoordSystems(app, frame); }, idle(cmd::CoordSetup));
        target.On(cmd::SetAxisToZero, [&app, frame] { SetAxisToZero(AppContext(app), frame); },
                  idle(cmd::SetAxisToZero));
    }
    // Applies the rules just attached to the commands' present state.
    frame->Commands().UpdateAll();
}

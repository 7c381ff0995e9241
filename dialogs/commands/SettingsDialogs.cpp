/*
 * Connects the settings dialogs of the Setup menu to the main window and supplies the default
 * texts they and the Security page use. Registration fills the string table and queues the
 * installer; the installer then binds each command to a handler that fetches the machine context
 * when it runs. Most handlers just open a dialog. The coordinate systems are edited on a copy that
 * is written back unless cancelled, and Preferences may first ask for the administrator's
 * password.
 */
#include "dialogs/commands/SettingsDialogs.h"

#include "dialogs/commands/LatheCommands.h"

#include <algorithm>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "dialogs/preferences/CDlgPassword.h"
#include "dialogs/preferences/CDlgPrefs.h"
#include "dialogs/setup/CDlgGoto.h"
#include "dialogs/setup/CDlgOffsets.h"
#include "dialogs/setup/CDlgSetupCS.h"
#include "dialogs/setup/CDlgSoftLimits.h"
#include "dialogs/setup/CDlgSpindle.h"
#include "dialogs/setup/CDlgZeroposAdv.h"
#include "platform/StringTable.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/FrameExtensions.h"
#include "shell/base/CommandIds.h"
#include "shell/base/ShellStrings.h"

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
    // Row 0 of the machine's table is not offered, so at most size - 1 rows can be edited. With 7
    // rows and a stated count of 9 the result is 6; an empty table gives -1, which is raised to 0,
    // and the dialog then shows the G92 row alone.
    const int count = std::max(0, std::min<int>(context->coordSystemCount,
                                                static_cast<int>(context->coordSystems.size()) - 1));
    CDlgSetupCS dialog(context, frame);
    for (int row = 1; row <= count; ++row) dialog.table.push_back(context->coordSystems[static_cast<std::size_t>(row)]);
    dialog.table.push_back(context->g92Offset);
    const int current = context->currentCoordSystem.load();
    // Dialog rows start at 0 and user systems at 1, with the G92 row last. With count 6, system 3
    // becomes row 2, while system 0 or a number outside 1 to 6 becomes row 6.
    dialog.active = current >= 1 && current <= count ? current - 1 : count;
    const int result = dialog.Run();
    // Up to here only the dialog's copy has changed, so leaving now keeps the machine's values as
    // they were.
    if (result == CDlgSetupCS::kCancel) return;
    // The copy back relies on the dialog returning the rows in the same number and order: row - 1
    // for a user system and index count for the G92 offset.
    for (int row = 1; row <= count; ++row)
        context->coordSystems[static_cast<std::size_t>(row)] = dialog.table[static_cast<std::size_t>(row - 1)];
    context->g92Offset = dialog.table[static_cast<std::size_t>(count)];
    // This reverses the mapping above: with count 6, row 2 selects system 3 and row 6 selects
    // system 0. The edited rows are stored first, so the machine's table already holds the new
    // values when the selection is made.
    app.Control()->SelectCoordSystem(dialog.active >= count ? 0 : dialog.active + 1);
    // The active offset is read after the selection, so the move is offered to the origin of the
    // system just chosen and not of the previous one.
    if (result == CDlgSetupCS::kGoToOffset) CDlgGoto::RunDialog(context, context->activeOffset.data(), frame);
}

// Preferences: a user whom the table forbids it gets in with the administrator's password, which also puts
// the table in administrator mode.
void OpenPreferences(CWKAV32App& app, CMainFrame* frame)
{
    SecurityTable& security = app.Security();
    if (!security.IsAllowed(cmd::Preferences)) {
        if (::Operator().MessageBox({StdStr(2016), {}, MsgButtons::OkCancel, MsgIcon::Question, 0}) != AnswerOk) return;
        // Without a profile there is no password to compare with, so the request ends here just as
        // it does after a wrong one. The mode is raised only after the check has passed.
        if (!app.Profile() || !CheckAdminPassword(*app.Profile(), frame)) return;
        security.SetMode(1);
    }
    RunPreferencesDialog(AppContext(app), frame);
    // Both the administrator mode and the preferences can change which commands are allowed, so
    // their states are worked out again at once.
    frame->Commands().UpdateAll();
}

void RegisterSettingsStrings()
{
    // In the entries that belong to commands, the text before the line break is the prompt and the
    // text after it the short name. Both parts must stay in that order.
    plat::StringTable::global().addDefaults({
        {2001, "%s - User CS %d"},
        {2002, "Work CS"},
        {32828, "Set the tool length offsets of the registers\nOffsets"},
        {32790, "Set up the coordinate systems and choose the active one\nCoordinate Systems"},
        {32829, "Set the spindle's speed, switch it on or off, lock it or reverse it\nSpindle"},
        {32857, "Set the soft limits of the axes and switch them on or off\nSoft Limits"},
        {33020, "Set the work zero of one axis where the tool touches the stock\nSet Axis To Zero"},
        {2017, "Preferences"},
        {2028, "(Current Mode: User)"},
        {2029, "(Current Mode: Administrator)"},
        {2030, "You cannot modify security settings while in User Mode."},
        {2108, "You entered an incorrect 'Current Password'."},
        {2109, "You must enter the same password in the 'New Password' and the 'Verify Password' boxes."},
        {2151, "You entered an Incorrect Password!"},
        {2144, "The machine position currently exceeds one or more Soft Limits.\nSoft Limits cannot be enabled "
               "until you are within the Soft Limits."},
    });
}

// The names and prompts of the commands the Security page lists, where no other part of the program gave
// them: a command without a text would be listed as "Unknown".
void RegisterSecuredCommandTexts()
{
    static const std::pair<std::uint32_t, const char*> kTexts[] = {
        {32827, "Set the backlash distances of the axes\nBacklash"},
        {32789, "Edit the tool library\nTool Library"},
        {32777, "Set how programs run\nRun Settings"},
        {32816, "Set up the verification of programs\nVerify Settings"},
        {32786, "Move the machine to a position\nGo To Position"},
        {32788, "Change the preferences and the user lock\nPreferences"},
        {32787, "Set the jog steps and speeds\nJog Settings"},
        {32862, "Save the program's settings to a backup\nSave Settings"},
        {32863, "Restore the program's settings from a backup\nRestore Settings"},
        {32793, "Choose the font of the program windows\nSelect Font"},
        {32783, "Estimate how long the active program runs\nEstimate Runtime"},
        {32858, "Run the active program at once, without the run options\nQuick Run"},
        {32859, "Verify the active program at once, without the run options\nQuick Verify"},
        {32886, "Measure the heights of the tools with the tool wizard\nTool Wizard"},
        {32865, "Choose the tool in the spindle\nSelect Tool"},
        {32791, "Operate the automatic tool changer\nOperate ATC"},
        {32851, "Set the location of tool station 1\nSet Station 1 Location"},
        {32852, "Set the location of tool station 2\nSet Station 2 Location"},
        {32853, "Set the location of tool station 3\nSet Station 3 Location"},
        {32854, "Set the location of tool station 4\nSet Station 4 Location"},
        {32973, "Operate the tool turret\nOperate Turret"},
    };
    plat::StringTable& table = plat::StringTable::global();
    // A text already in the table wins over the one here, so this must run after the registrations
    // that are meant to take precedence, such as RegisterSettingsStrings just before it.
    for (const auto& [id, text] : kTexts)
        if (!table.find(id)) table.addDefault(id, text);
}

}  // namespace

void RegisterSettingsDialogs()
{
    RegisterSettingsStrings();
    RegisterSecuredCommandTexts();
    RegisterFrameExtension(InstallSettingsDialogs);
    // The lathes' commands over the shared ones, after them.
    RegisterLatheCommands();
}

void InstallSettingsDialogs(CWKAV32App& app)
{
    CMainFrame* frame = app.MainFrame();
    if (!frame) return;
    CommandTarget& target = frame->FrameTarget();
    // Makes the enable rule for one command. The frame pointer and the id are captured by value
    // because the rule is kept and called long after this function has returned.
    const auto idle = [frame](int id) { return [frame, id](CommandUi& ui) { ui.enabled = frame->IdleRule(id); }; };

    target.On(cmd::Offsets, [&app, frame] { CDlgOffsets::RunDialog(AppContext(app), frame); }, idle(cmd::Offsets));
    target.On(cmd::Spindle, [&app, frame] { CDlgSpindle::RunDialog(AppContext(app), frame); }, idle(cmd::Spindle));
    target.On(cmd::SoftLimits, [&app, frame] { CDlgSoftLimits::RunDialog(AppContext(app), frame); },
              idle(cmd::SoftLimits));
    // The command stays enabled even for a user the security table refuses, since the password
    // question that lets such a user in is asked by the handler itself.
    target.On(cmd::Preferences, [&app, frame] { OpenPreferences(app, frame); }, [](CommandUi& ui) { ui.enabled = true; });
    // A lathe build gets neither of these two handlers from here.
    if (!app.Build().lathe) {
        target.On(cmd::CoordSetup, [&app, frame] { SetupCoordSystems(app, frame); }, idle(cmd::CoordSetup));
        target.On(cmd::SetAxisToZero, [&app, frame] { SetAxisToZero(AppContext(app), frame); },
                  idle(cmd::SetAxisToZero));
    }
    frame->Commands().UpdateAll();
}

#pragma once
// The Setup menu's settings dialogs join the control programs' main window: RegisterSettingsDialogs (in main(),
// before the application starts) makes InitInstance install their commands with their enable rules.
//
//   &Offsets...                CDlgOffsets
//   Coordinate Systems &Setup  CDlgSetupCS on a copy of the user systems and the G92 offset; the chosen system
//                              made current; "&Go To Offset" then opens Go To Position at its origin (mills)
//   &Spindle...                CDlgSpindle
//   Soft &Limits...            CDlgSoftLimits
//   Set &Axis To Zero          CDlgZeroposAdv after ConfirmAtcUnconfigured; the chosen axis's work position
//                              from the side the tool touches and its radius (mills)
//   Pr&eferences...            RunPreferencesDialog; when the command-security table forbids it, only after
//                              the administrator's password (string 2016 first)
// Every command but Preferences follows the idle rule: no program runs or verifies, the command-security
// table allows it and no wizard is open.

class CWKAV32App;

void RegisterSettingsDialogs();
void InstallSettingsDialogs(CWKAV32App& app);

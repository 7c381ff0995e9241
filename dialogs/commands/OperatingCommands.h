#pragma once
// The bars the operator runs the machine with join every control program's main window: the jog bar
// (CJogBar) and the operator panel (CPanelBar) as docking windows, the Outputs and Inputs tool bars, and
// the commands that go with them:
//
//   View > Inputs, Outputs   show or hide the bar
//   Activate Jog (F4)        shows the jog bar when hidden and turns keyboard jogging on
//   &Jog Settings...         the jog pad's speeds and steps (the command-security table decides)
//   Setup Tool &Wizard...    the tool-height wizard (idle rule)
// and the reference-point wizard behind Set/Check Home's "Set Home" (Zormill and Zorlathe). While a wizard
// is open the idle rule disables the commands and the main window cannot be closed.
//
//   RegisterOperatingBars();          // in main(), before the application starts (RegisterSetupDialogs does it)

class CWKAV32App;
class CDlgJog;
class CDlgPanel;
class CWndIoBar;

void RegisterOperatingBars();
void InstallOperatingBars(CWKAV32App& app);

// The bars of the application's main window (null before they are made).
CDlgJog* JogPadOf(CWKAV32App& app);
CDlgPanel* PanelOf(CWKAV32App& app);
CWndIoBar* InputsBarOf(CWKAV32App& app);
CWndIoBar* OutputsBarOf(CWKAV32App& app);

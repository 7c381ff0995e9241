#pragma once
// The two set-up wizards of the main window: the tool-height wizard ("Setup Tool &Wizard...") and the
// reference-point wizard behind Set/Check Home's "Set Home" (Zormill and Zorlathe only).

class CWKAV32App;

void InstallOperatingWizards(CWKAV32App& app);

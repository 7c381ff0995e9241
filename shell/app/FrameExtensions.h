#pragma once
// The libraries above the shell that join every control program's main window (the set-up and tool-changer
// dialogs with their commands): each registers its function before the application starts, and InitInstance
// runs them, in the order registered, once the machine is connected, the tool library loaded and the main
// window made. A function registered twice runs once.
//
//   RegisterFrameExtension(InstallSetupDialogs);   // in main(), before CWKAV32App::InitInstance

class CWKAV32App;

using FrameExtension = void (*)(CWKAV32App& app);
void RegisterFrameExtension(FrameExtension extension);
void RunFrameExtensions(CWKAV32App& app);

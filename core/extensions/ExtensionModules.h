// Extension modules: shared objects named in the program INI ("DLLExtension"/"Ext0", "Ext1", ...), loaded at
// the end of the machine context's set-up and unloaded at its shut-down, on the user-interface thread.
//
//   RegisterExtensionModules();     // the context's set-up and shut-down now load and unload them
//
// Loading, for n = 0, 1, 2 ... until a key is empty: a path whose file does not exist is skipped; a file
// the system cannot load shows the system's text in a message box and is skipped; then InitExtEx (instance,
// 0) is called, or InitExt () when the module has no InitExtEx. A result of 0 keeps the module; any other
// result, an exception, or a module with neither entry point unloads it at once (without ExitExt).
// Unloading calls each kept module's ExitExt (an exception is ignored) and unloads it, in load order.
//
// The program that links these (wkav_exports, with wkav_link_exports in CMake) exports the functions of
// core/extensions/ExtensionApi.h, which the modules bind to.
#pragma once

#include <string>
#include <vector>

struct MachineContext;

// Loads the modules the context's settings name. Modules still loaded from an earlier set-up are unloaded
// first. Returns the number of modules kept.
int LoadExtensions(MachineContext* context);
void UnloadExtensions();
// Paths of the modules kept, in load order.
std::vector<std::string> LoadedExtensions();

// Sets the context's extension points to LoadExtensions and UnloadExtensions.
void RegisterExtensionModules();

// The handle GetMainWindow hands out (the shell sets it once its main window exists; null before).
void SetMainWindowHandle(void* window);

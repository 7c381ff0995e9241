/*
 * Loads the shared objects named in the settings, starts them and keeps a list of those that
 * agreed to stay. LoadExtensions empties the list, then fills it in key order; UnloadExtensions
 * ends each module and closes it. One mutex guards the list and stays held while module entries
 * run, so an entry must not call back into these functions. RegisterExtensionModules ties both
 * ends to the context's set-up and shut-down.
 */
#include "core/extensions/ExtensionModules.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/base/IOperator.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "core/extensions/ExtensionApi.h"
#include "platform/Trace.h"

namespace {

struct LoadedModule {
    std::string path;
    void* handle = nullptr;
    ExitExtFunction exitExt = nullptr;
};

std::mutex g_lock;
std::vector<LoadedModule> g_modules;

// The program's own image stands for the application's instance handle.
void* ApplicationInstance()
{
    // Opened once, on first use, and kept for the life of the process, so each module gets the
    // same handle.
    static void* const instance = dlopen(nullptr, RTLD_LAZY);
    return instance;
}

template <class F>
F Entry(void* handle, const char* name)
{
    // Null when the module lacks the symbol; callers test for that.
    return reinterpret_cast<F>(dlsym(handle, name));
}

// Calls the module's start entry: true when it asks to stay loaded.
bool StartModule(void* handle)
{
    auto initEx = Entry<InitExtExFunction>(handle, "InitExtEx");
    auto init = Entry<InitExtFunction>(handle, "InitExt");
    if (!initEx && !init) return false;
    try {
        // InitExtEx wins when a module has both entries, and InitExt is then not called.
        return (initEx ? initEx(ApplicationInstance(), 0) : init()) == 0;
    } catch (...) {
        return false;
    }
}

void ShowLoadFailure(const char* text)
{
    MessageBoxRequest box;
    box.text = text ? text : "The module could not be loaded.";
    box.icon = MsgIcon::Error;
    Operator().MessageBox(box);
}

// The caller holds g_lock. ExitExt must run before dlclose, which may unmap its code.
void UnloadLocked()
{
    for (LoadedModule& module : g_modules) {
        if (module.exitExt) {
            try {
                module.exitExt();
            } catch (...) {
            }
        }
        dlclose(module.handle);
    }
    g_modules.clear();
}

// The count is never negative, so set-up succeeds even when no module was kept.
int LoadExtensionsHook(MachineContext* context) { return LoadExtensions(context) >= 0; }

}  // namespace

int LoadExtensions(MachineContext* context)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // A set-up that is repeated (Retry after a failure) must not start the same modules twice.
    UnloadLocked();
    for (int n = 0;; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "Ext%d", n);
        const std::string path = ReadSettingString(context, "DLLExtension", key, "");
        // A gap ends the list: with Ext0 and Ext2 set but Ext1 empty, Ext2 is not read. A missing
        // file only skips its own key.
        if (path.empty()) break;
        std::error_code error;
        if (!std::filesystem::exists(path, error)) continue;

        // RTLD_NOW makes an unresolved function fail here, not at its first call later; RTLD_LOCAL
        // keeps one module's symbols from binding into the next.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            ShowLoadFailure(dlerror());
            continue;
        }
        if (!StartModule(handle)) {
            plat::tracef("Extension module %s did not start; unloaded\n", path.c_str());
            dlclose(handle);
            continue;
        }
        g_modules.push_back({path, handle, Entry<ExitExtFunction>(handle, "ExitExt")});
    }
    return static_cast<int>(g_modules.size());
}

void UnloadExtensions()
{
    std::lock_guard<std::mutex> guard(g_lock);
    UnloadLocked();
}

std::vector<std::string> LoadedExtensions()
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<std::string> paths;
    for (const LoadedModule& module : g_modules) paths.push_back(module.path);
    return paths;
}

void RegisterExtensionModules()
{
    ContextExtensions& ext = GetContextExtensions();
    ext.loadExtensionModules = LoadExtensionsHook;
    ext.unloadExtensionModules = [](MachineContext*) { UnloadExtensions(); };
}

/*
 * Finds a serial port library at run time, binds its two entry points and forwards calls to them.
 * processSerialLibrary gives one shared object, whose initSerialPort loads the library on demand
 * from the given folders or else by the system's search; exitSerialPort acts only after a load has
 * succeeded.
 */
#include "sim3d/control/Wyser32Library.h"

#include "sim3d/engine/EngineGlobals.h"

#include <dlfcn.h>

#include <filesystem>

namespace sim3d {

namespace {

std::string folderOf(const std::string& file)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return folder.empty() ? folder : folder + "/";
}

}  // namespace

Wyser32Library::Wyser32Library(std::vector<std::string> folders) : folders_(std::move(folders)) {}

std::vector<std::string> Wyser32Library::processFolders()
{
    std::vector<std::string> folders;
    Dl_info info{};
    // dladdr names the module that holds this code; its folder is searched before the
    // executable's.
    if (::dladdr(reinterpret_cast<const void*>(&processSerialLibrary), &info) != 0 && info.dli_fname)
        folders.push_back(folderOf(info.dli_fname));
    folders.push_back(executableFolder());
    return folders;
}

bool Wyser32Library::load()
{
    // init_ doubles as the mark of a finished load, so a failed one is tried again at the next
    // call.
    if (init_) return true;
    void* handle = nullptr;
    for (const std::string& folder : folders_) {
        if (folder.empty()) continue;
        std::string candidate = folder;
        if (candidate.back() != '/') candidate += '/';
        candidate += kFileName;
        if (!std::filesystem::exists(candidate)) continue;
        // Local binding: its own names stay its own, while the names it shares with the process (the platform
        // layer's message channel) bind to the process's first.
        handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            path_ = candidate;
            break;
        }
    }
    // A bare name makes dlopen use its own search order; path_ is not set in this case.
    if (!handle) handle = ::dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    auto init = reinterpret_cast<int (*)(std::uint64_t)>(::dlsym(handle, "InitSerialPort"));
    auto exit = reinterpret_cast<void (*)()>(::dlsym(handle, "ExitSerialPort"));
    // Both entry points must be found before either member is set, so exit_ is never set without
    // init_.
    if (!init || !exit) {
        ::dlclose(handle);
        path_.clear();
        return false;
    }
    init_ = init;
    exit_ = exit;
    return true;
}

int Wyser32Library::initSerialPort(std::uint64_t receiver)
{
    return load() ? init_(receiver) : 0;
}

void Wyser32Library::exitSerialPort()
{
    if (exit_) exit_();
}

Wyser32Library& processSerialLibrary()
{
    // Never destroyed: the library it loaded stays loaded until the process ends.
    static Wyser32Library* library = new Wyser32Library(Wyser32Library::processFolders());
    return *library;
}

}  // namespace sim3d

/*
 * Keeps one process-wide binding to the solid engine: either functions handed in or entry points
 * looked up in a shared library. Load fills the function table and then raises the loaded flag;
 * Unload closes an open view, clears the table and frees the library. The view's flag, line number
 * and last position live in the same binding, so callers share them.
 */
#include "verify/mill/SolidEngine.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

struct Binding {
  std::mutex lock;  // loading and unloading
  std::string path;
  void* module = nullptr;
  const SolidEngineFunctions* injected = nullptr;
  SolidEngineFunctions functions;
  std::atomic<bool> loaded{false};
  std::atomic<bool> viewOpen{false};
  long sequence = 1;
  std::array<double, 3> last{0, 0, 0};
};

// A plain global rather than a function's static: no guard is looked at on
// every call (the player asks for the sequence number and the view's state on
// every line). Nothing uses the engine before main runs.
Binding g_solidEngineBinding;

Binding& Engine() { return g_solidEngineBinding; }

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

template <class F>
bool Bind(void* module, const char* name, F& target) {
  target = reinterpret_cast<F>(dlsym(module, name));
  return target != nullptr;
}

}  // namespace

void SolidEngine::SetLibraryPath(std::string path) {
  std::lock_guard<std::mutex> g(Engine().lock);
  Engine().path = std::move(path);
}

void SolidEngine::UseFunctions(const SolidEngineFunctions* functions) {
  // Unload takes the same lock, which is not recursive, so it has to finish before the lock is
  // taken here. The new choice takes effect at the next Load.
  Unload();
  std::lock_guard<std::mutex> g(Engine().lock);
  Engine().injected = functions;
}

bool SolidEngine::Load() {
  Binding& b = Engine();
  std::lock_guard<std::mutex> g(b.lock);
  if (b.loaded) return true;
  // No module is kept on this path, so Unload has nothing to free; the injected pointer outlasts
  // Unload and is used again by a later Load.
  if (b.injected) {
    b.functions = *b.injected;
    b.loaded = true;
    return true;
  }
  void* module = nullptr;
  if (!b.path.empty()) {
    module = dlopen(b.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  } else {
    const std::filesystem::path beside = ProgramFolder() / kLibraryName;
    std::error_code error;
    if (!beside.empty() && std::filesystem::exists(beside, error))
      module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Also reached when a library in the program's folder exists but fails to load.
    if (!module) module = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  }
  if (!module) return false;
  // Bound into a local table first, so a library lacking one entry point leaves the binding
  // untouched.
  SolidEngineFunctions f;
  if (!Bind(module, PREVIEW_OPEN_ENTRY, f.open) || !Bind(module, PREVIEW_CLOSE_ENTRY, f.close) ||
      !Bind(module, PREVIEW_REFRESH_ENTRY, f.refresh) || !Bind(module, PREVIEW_ANGLES_ENTRY, f.setViewAngles) ||
      !Bind(module, PREVIEW_EXECUTE_ENTRY, f.execute)) {
    dlclose(module);
    return false;
  }
  b.module = module;
  b.functions = f;
  // Raised last: Loaded reads the flag without the lock, and the table must be filled by then.
  b.loaded = true;
  return true;
}

void SolidEngine::Unload() {
  Binding& b = Engine();
  std::lock_guard<std::mutex> g(b.lock);
  if (!b.loaded) return;
  // The exchange lowers the flag as it tests it, so the view is closed once, while the library's
  // code is still mapped.
  if (b.viewOpen.exchange(false) && b.functions.close) b.functions.close();
  b.loaded = false;
  b.functions = SolidEngineFunctions{};
  if (b.module) dlclose(b.module);
  b.module = nullptr;
}

bool SolidEngine::Loaded() { return Engine().loaded; }
const SolidEngineFunctions& SolidEngine::Functions() { return Engine().functions; }
bool SolidEngine::ViewOpen() { return Engine().loaded && Engine().viewOpen; }
void SolidEngine::SetViewOpen(bool open) { Engine().viewOpen = open; }
long SolidEngine::NextSequence() { return Engine().sequence++; }
void SolidEngine::RestartSequence() { Engine().sequence = 1; }
std::array<double, 3>& SolidEngine::LastPosition() { return Engine().last; }

#pragma once
// The solid-verification engine as the solid player reaches it: the shared
// library "libpreview.so", loaded on first use and bound by the names of its
// five entry points (preview/PreviewApi.h), and the state of its one solid
// view: open or not, the next line's sequence number, the last position sent.
//
// The library is looked for where SetLibraryPath says, else in the program's
// own folder, else by the ordinary search of the dynamic linker. Tests can
// put functions of their own in its place.
//
// One solid view per process. Loading, unloading and opening happen on the
// user-interface thread; lines are sent from the playback thread while the
// view is open, and refreshes from the user-interface thread's paint.

#include <array>
#include <atomic>
#include <string>

#include "preview/PreviewApi.h"

struct SolidEngineFunctions {
  int (*open)(const char* projectFile, const PreviewWindow* window, int width, int height) = nullptr;
  void (*close)() = nullptr;
  void (*refresh)() = nullptr;
  void (*setViewAngles)(float azimuth, float elevation) = nullptr;
  int (*execute)(const char* line) = nullptr;
};

class SolidEngine {
 public:
  static constexpr const char* kLibraryName = "libpreview.so";

  // The library to load (a path); empty: the program's folder, then the search.
  static void SetLibraryPath(std::string path);
  // Functions to use in place of the library (null: the library again).
  static void UseFunctions(const SolidEngineFunctions* functions);

  // Loads and binds the library when it is not loaded; false when it cannot
  // be loaded or lacks an entry point.
  static bool Load();
  // Closes an open view and frees the library.
  static void Unload();
  static bool Loaded();
  static const SolidEngineFunctions& Functions();

  // The view's state.
  static bool ViewOpen();
  static void SetViewOpen(bool open);
  static long NextSequence();  // the number of the next line, then one more
  static void RestartSequence();
  static std::array<double, 3>& LastPosition();
};
